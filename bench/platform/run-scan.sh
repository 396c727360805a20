#!/usr/bin/env bash
# Measures one desktop scan of the platform layer (top-level windows + running processes) with
# 500 extra windows and 2,000 extra processes, and compares its median with
#   (a) the command-line tools: xdotool search --name HLDS + pgrep hlds.exe   goal: at most 0.2x
#   (b) the floor program floor_scan (batched xcb, one read per cmdline)      goal: at most 1.5x
#
#   bench/platform/run-scan.sh [build-dir]     (default build/bench: Release, no sanitizers)
# RUNS, WINDOWS and PROCESSES in the environment change the load. Without DISPLAY it runs itself
# under scripts/with-display.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

if [[ -z ${DISPLAY:-} ]]; then
    exec "$root/scripts/with-display" "$0" "$@"
fi

build=${1:-$root/build/bench}
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_platform_scan floor_scan >/dev/null

bench=$(find "$build" -type f -name bench_platform_scan -perm -u+x | head -n1)
[[ -n $bench ]] || { echo "run-scan: bench_platform_scan not built" >&2; exit 1; }

out=$("$bench" --runs "${RUNS:-31}" --windows "${WINDOWS:-500}" --processes "${PROCESSES:-2000}")
value() { awk -v k="$1" '$1 == k { print $2 }' <<<"$out"; }

echo "scan with $(value windows) top-level windows and $(value processes) processes, median of $(value runs) runs"
echo "ours: windows $(value ours_windows_ms) ms + processes $(value ours_processes_ms) ms"
printf '%-34s %10s %12s %8s %8s %s\n' name ours_ms baseline_ms ratio goal verdict
row() {
    awk -v name="$1" -v ours="$2" -v base="$3" -v goal="$4" 'BEGIN {
        ratio = base > 0 ? ours / base : 0
        printf "%-34s %10.2f %12.2f %8.3f %8s %s\n", name, ours, base, ratio, "<=" goal,
               (base > 0 && ratio <= goal) ? "met" : "MISSED"
    }'
}
row "scan vs xdotool search + pgrep" "$(value ours_ms)" "$(value tools_ms)" 0.2
row "scan vs floor_scan" "$(value ours_ms)" "$(value floor_ms)" 1.5

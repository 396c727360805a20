#!/usr/bin/env bash
# run-wine-start.sh MAP_WATCH WINDOWS_BUILD DEMO_COPY: cold start to mapped window of tarnwick.exe
# under Wine (in DEMO_COPY) against bare_window.exe, both from WINDOWS_BUILD/bin, alternating,
# START_RUNS (default 11) times each after one untimed start of each. Prints
#   ours_ms <median>
#   baseline_ms <median>
# Uses WINDOWS_BUILD/wineprefix-bench as its Wine prefix and stops its Wine server at the end.
set -euo pipefail
watch=$1 build=$2 demo=$3
export WINEDEBUG=-all WINEPREFIX="$build/wineprefix-bench" WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true' EXIT
wineserver -p
wineboot -i >/dev/null 2>&1

value() { awk -v k="$1" '$1 == k { print $2 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

launcher=$build/bin/tarnwick.exe bare=$build/bin/bare_window.exe
wine=$(command -v wine) # map_watch starts a program by its path, without a PATH search
"$watch" --cwd "$demo" "$wine" "$launcher" >/dev/null
"$watch" "$wine" "$bare" >/dev/null
ours=() base=()
for ((i = 0; i < ${START_RUNS:-11}; i++)); do
    ours+=("$("$watch" --cwd "$demo" "$wine" "$launcher" | value mapped_ms)")
    base+=("$("$watch" "$wine" "$bare" | value mapped_ms)")
done
echo "ours_ms $(printf '%s\n' "${ours[@]}" | median)"
echo "baseline_ms $(printf '%s\n' "${base[@]}" | median)"

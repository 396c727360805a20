#!/usr/bin/env bash
# tests/reliability/soak.sh: the reliability suite at soak strength, on the sanitized test build
# (build/test, as scripts/test makes it): 100 watchdog kills, 3,000 killed writers and ten times
# the random input. About 15 minutes. Extra arguments go to ctest.
#   SOAK_KILLS, TORN_KILLS, FUZZ_ROUNDS and TARNWICK_FUZZ_SEED change the strength and the seed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/test}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_WERROR=ON -DTARNWICK_SANITIZE=ON >/dev/null
cmake --build "$build" -j 2 --target torn_writer tst_reliability_tornwrites tst_reliability_hostiledisks \
    tst_reliability_readerfuzz tst_reliability_servercfgfixedpoint tst_reliability_watchdogsoak \
    tst_reliability_injection standin-hlds

export TARNWICK_SOAK_KILLS=${SOAK_KILLS:-100}
export TARNWICK_TORN_KILLS=${TORN_KILLS:-3000}
export TARNWICK_FUZZ_ROUNDS=${FUZZ_ROUNDS:-30000}
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=xcb
"$root/scripts/with-display" ctest --test-dir "$build" -R '^tst_reliability_' \
    --output-on-failure "$@"

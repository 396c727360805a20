#!/usr/bin/env bash
# check-systemd-unit.sh CMAKE TEMPLATE CONFIGURE
# Writes the systemd unit of the headless supervisor from TEMPLATE with the CONFIGURE script, as the
# install does, for a stand-in program that prints its arguments, and checks it without a running
# systemd (this may run in a container where systemd is not process 1):
# - `systemd-analyze verify` says nothing about it (it checks that the programs the unit runs exist);
# - the command the unit runs hands the program `--start`, and `--folder FOLDER` only when the
#   environment file sets TARNWICK_FOLDER to a folder: FOLDER as one argument, its blanks, quotes and
#   shell characters untouched and never run.
set -euo pipefail
cmake=$1 template=$2 configure=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

command -v systemd-analyze >/dev/null || {
    echo "FAIL: no systemd-analyze (Debian package systemd; scripts/install-deps installs it)"
    exit 1
}

program="$scratch/bin/tarnwickd"
mkdir -p "$scratch/bin" "$scratch/units" "$scratch/work"
printf '#!/bin/sh\nfor argument in "$@"; do printf "[%%s]\\n" "$argument"; done\n' >"$program"
chmod +x "$program"
unit="$scratch/units/tarnwickd@.service"
"$cmake" -DTEMPLATE="$template" -DTARNWICKD="$program" -DOUTPUT="$unit" -P "$configure"

# Every line verify prints is a warning or an error; --man=no: the unit names no manual pages.
verify_output=$(systemd-analyze verify --man=no "$unit" 2>&1) || fail "systemd-analyze verify failed"
[[ -z $verify_output ]] || fail "systemd-analyze verify says: $verify_output"

# The command as systemd runs it: `/bin/sh -c 'SCRIPT' "PROGRAM"`, with systemd's "$$" read as "$".
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
pattern="^(/bin/sh) -c '([^'%\\\\]*)' \"([^\"]*)\"\$"
if [[ $exec_start =~ $pattern ]]; then
    shell=${BASH_REMATCH[1]} script=${BASH_REMATCH[2]//'$$'/'$'} started=${BASH_REMATCH[3]}
    # A lone "$" is systemd's own: it would paste the variable's value into the script as code.
    unescaped=${BASH_REMATCH[2]//'$$'/}
    [[ $unescaped != *'$'* ]] || fail "the script has a variable that systemd fills in: ${BASH_REMATCH[2]}"
    [[ $started == "$program" ]] || fail "ExecStart runs '$started', not '$program'"
    folder='/srv/my hlds/"it'\''s" $(touch ran) `touch ran`;*'
    check() { # check NAME EXPECTED [VARIABLE=VALUE]
        local name=$1 expected=$2
        shift 2
        local got
        got=$(cd "$scratch/work" && env -i PATH=/usr/bin:/bin "$@" "$shell" -c "$script" "$started" 2>&1) ||
            fail "$name: the command failed: $got"
        [[ $got == "$expected" ]] || fail "$name: the program got
$got
instead of
$expected"
    }
    check "no folder" "[--start]"
    check "an empty folder" "[--start]" TARNWICK_FOLDER=
    check "a folder" "[--start]
[--folder]
[$folder]" TARNWICK_FOLDER="$folder"
    [[ ! -e $scratch/work/ran ]] || fail "a command inside the folder's name was run"
else
    fail "ExecStart is not of the form /bin/sh -c '...' \"PROGRAM\": $exec_start"
fi

if ((failures)); then
    echo "--- $unit"
    cat "$unit"
    exit 1
fi
echo "ok: systemd-analyze verify is silent; the program gets --start and --folder FOLDER as meant"

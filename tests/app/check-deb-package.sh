#!/usr/bin/env bash
# check-deb-package.sh BUILD HAS_TARNWICKD: builds the Debian package of BUILD with cpack into a
# scratch folder, unpacks it into a scratch root and checks what an installed launcher needs, and the
# systemd unit of the headless supervisor with the program it runs (HAS_TARNWICKD is 1 when BUILD
# builds that program).
set -euo pipefail
build=$1
has_tarnwickd=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    exit 1
}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$scratch/out/tarnwick_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || { ls "$scratch/out"; echo "FAIL: no $deb"; exit 1; }

root="$scratch/root"
dpkg -x "$deb" "$root"

[[ -x $root/usr/bin/tarnwick && -f $root/usr/bin/tarnwick ]] || fail "usr/bin/tarnwick is not an executable file"
# The window is a module of its own that the installed program loads from the package's library
# folder: it opens a window (offscreen here, ended by the timeout) instead of saying it cannot.
module=$(find "$root/usr/lib" -name tarnwick_window.so -path "*/tarnwick/*" | head -n 1)
if [[ -n $module ]]; then
    home="$scratch/home"
    mkdir -p "$home"
    status=0
    (cd "$home" && HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        timeout 5 "$root/usr/bin/tarnwick" >"$scratch/window.log" 2>&1) || status=$?
    ((status == 124)) || fail "the installed tarnwick did not keep a window open (status $status): $(cat "$scratch/window.log")"
else
    fail "no tarnwick/tarnwick_window.so below usr/lib"
fi
desktop="$root/usr/share/applications/tarnwick.desktop"
if [[ -f $desktop ]]; then
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [[ -x $root/usr/bin/${exec_line%% *} ]] || fail "desktop entry runs '$exec_line', which the package does not hold"
    [[ -n $icon ]] || fail "desktop entry names no icon"
    found_icon=$(find "$root/usr/share/icons/hicolor" -path "*/apps/$icon.*" 2>/dev/null | head -n 1)
    [[ -n $found_icon ]] || fail "no icon named '$icon' in the hicolor theme"
else
    fail "no usr/share/applications/tarnwick.desktop"
fi

# The unit as cpack's install wrote it: for the program below the package's prefix.
unit="$root/usr/lib/systemd/system/tarnwickd@.service"
if [[ -f $unit ]]; then
    runs=$(sed -n 's/^ExecStart=.* "\([^"]*\)"$/\1/p' "$unit")
    [[ $runs == /usr/bin/tarnwickd ]] || fail "the systemd unit runs '$runs', not /usr/bin/tarnwickd"
    if ((has_tarnwickd)); then
        [[ -x $root$runs && -f $root$runs ]] || fail "the systemd unit runs $runs, which the package does not hold"
    fi
else
    fail "no usr/lib/systemd/system/tarnwickd@.service"
fi
# dpkg runs only maintainer scripts it may execute.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf -)
for script in postinst postrm; do
    grep -Eq "^-rwxr-xr-x .* \./$script\$" <<<"$control" || fail "the package's $script is missing or not executable"
done

[[ $(dpkg-deb -f "$deb" Package) == tarnwick ]] || fail "package name is not tarnwick"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6network6 libqt6core6 libxcb1 libc6; do
    # one entry of the comma-separated list, with or without a version
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

# Debian's own checks of the package: no error and no warning.
if ! checked=$(lintian --fail-on error,warning "$deb" 2>&1); then
    fail "lintian: $(grep -v 'root privileges' <<<"$checked")"
fi

if ((failures)); then
    echo "--- contents"
    dpkg-deb -c "$deb"
    exit 1
fi
echo "ok: $(basename "$deb"), Depends: $depends"

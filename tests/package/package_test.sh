#!/usr/bin/env bash
# Makes the .deb with cpack from the build tree BUILD, unpacks it with
# dpkg-deb -x into a temporary root, checks where its files are, and runs the
# unpacked configurator (--help, --version, a batch read-all) against the
# unpacked simulator.
# Usage: package_test.sh BUILD CPACK
set -euo pipefail
BUILD=$1
CPACK=$2
WORK=$(mktemp -d)
SIM_PID=""
cleanup() {
    [ -z "$SIM_PID" ] || kill "$SIM_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log" >&2; fail "cpack"; }
ARCH=$(dpkg --print-architecture)
DEBS=("$WORK"/out/velmar-config_*_"$ARCH".deb)
[ -f "${DEBS[0]}" ] || fail "no velmar-config_<version>_$ARCH.deb in: $(ls "$WORK/out")"
DEB=${DEBS[0]}
VERSION=$(dpkg-deb -f "$DEB" Version)
[ "$(basename "$DEB")" = "velmar-config_${VERSION}_$ARCH.deb" ] || fail "file name $(basename "$DEB")"
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
for lib in libqt6widgets6 libqt6serialport6 libc6 qt6-qpa-plugins; do
    [[ $DEPENDS == *"$lib"* ]] || fail "Depends lacks $lib: $DEPENDS"
done

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
for f in usr/bin/velmar-config usr/bin/velmar-panel-sim; do
    [ -x "$ROOT/$f" ] || fail "$f missing or not executable"
done
for f in usr/share/applications/velmar-config.desktop \
         usr/share/icons/hicolor/scalable/apps/velmar-config.svg \
         usr/share/man/man1/velmar-config.1.gz usr/share/man/man1/velmar-panel-sim.1.gz \
         usr/share/doc/velmar-config/copyright usr/share/doc/velmar-config/README.md \
         usr/share/doc/velmar-config/changelog.gz; do
    [ -f "$ROOT/$f" ] || fail "$f missing"
done
[ -d "$ROOT/usr/share/velmar-config/firmware" ] || fail "no firmware folder"
if find "$ROOT/usr/share/velmar-config/firmware" -type f | grep -q .; then
    fail "the package carries firmware images"
fi
desktop-file-validate "$ROOT/usr/share/applications/velmar-config.desktop" ||
    fail "desktop-file-validate"
grep -q '^Exec=velmar-config$' "$ROOT/usr/share/applications/velmar-config.desktop" ||
    fail "desktop Exec"
grep -q '^Icon=velmar-config$' "$ROOT/usr/share/applications/velmar-config.desktop" ||
    fail "desktop Icon"
zcat "$ROOT/usr/share/man/man1/velmar-config.1.gz" | grep -q 'read\\-all' ||
    fail "the manual page does not list --read-all"

APP=$ROOT/usr/bin/velmar-config
"$APP" --help >"$WORK/help.txt" || fail "--help exit status"
grep -q -- '--read-all' "$WORK/help.txt" || fail "--help text"
"$APP" --version >"$WORK/version.txt" || fail "--version exit status"
grep -Eq "^velmar-config ${VERSION//./\\.}( \([0-9a-f]+\))?$" "$WORK/version.txt" ||
    fail "--version printed: $(cat "$WORK/version.txt")"

# The unpacked simulator prints its pty on its first line; wait for that line.
exec 3< <(exec "$ROOT/usr/bin/velmar-panel-sim" --exit-on-close)
SIM_PID=$!
read -r -t 30 -u 3 PTY || fail "the simulator printed no port"
[ -e "$PTY" ] || fail "the simulator's port $PTY"

HOME_DIR=$WORK/home
mkdir -p "$HOME_DIR"
HOME=$HOME_DIR XDG_CONFIG_HOME=$HOME_DIR/.config \
    "$APP" --port "$PTY" --read-all --save "$WORK/read.ini" --quit -platform offscreen \
    >"$WORK/batch.out" 2>"$WORK/batch.err" ||
    { cat "$WORK/batch.err" >&2; fail "batch read-all exit status"; }
grep -q '^\[formCommon\]' "$WORK/read.ini" || fail "the saved settings have no general page"
# An installed program keeps its configuration in the user's folder.
[ -f "$HOME_DIR/.config/velmar-config/current.ini" ] || fail "no current.ini in the user's folder"
[ ! -e "$ROOT/usr/bin/current.ini" ] || fail "current.ini written beside the program"
echo "package ok: $(basename "$DEB")"

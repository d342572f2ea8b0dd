#!/usr/bin/env bash
# Pictures of the program for the installer's guide: starts the panel
# simulator and the configurator under Xvfb at one screen size, reads all
# settings, and has the program save a picture of the window with each page
# of the tree, the connection dialog and the About box (VELMAR_GRAB_DIR).
#
# Usage: scripts/screenshots.sh [OUT_DIR] [WIDTHxHEIGHT]
#   OUT_DIR defaults to build/screenshots, the size to 1366x768.
#   GUIDE=1 also copies the guide's pictures, made smaller, to docs/images.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-build/screenshots}")
SIZE=${2:-1366x768}
BUILD_DIR=${BUILD_DIR:-build}
./scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target velmar-config velmar-panel-sim >/dev/null

WORK=$(mktemp -d)
SIM_PID=""
cleanup() {
    [ -z "$SIM_PID" ] || kill "$SIM_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

# A panel with some history to show; the simulator prints its port on its first line.
echo '{"history": {"pointer": 300, "generate": 300}}' >"$WORK/panel.json"
exec 3< <(exec "$BUILD_DIR/sim/velmar-panel-sim" --state "$WORK/panel.json")
SIM_PID=$!
read -r -t 30 -u 3 PORT || { echo "the panel simulator did not start" >&2; exit 1; }

rm -rf "$OUT"
mkdir -p "$OUT"
# A fresh configuration folder: the first start's placement at this size.
VELMAR_GRAB_DIR=$OUT LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 ${SIZE}x24" \
    "$BUILD_DIR/src/app/velmar-config" --config-dir "$WORK/config" \
    --sms-template "$PWD/sim/samples/sms_sample.txt" --port "$PORT" --read-all
ls "$OUT"

if [ "${GUIDE:-0}" = 1 ]; then
    mkdir -p docs/images
    # The guide's pictures by page code, small enough to keep in the repository.
    rm -f docs/images/*.png
    for shot in connect "*-16" "*-12" "*-15" "*-29"; do
        for f in "$OUT"/$shot.png; do
            [ -f "$f" ] || continue
            name=$(basename "$f" .png)
            name=${name#*-}
            [ "$name" = connect ] || name=page-$name
            convert "$f" -resize '960x960>' -colors 64 -strip "PNG8:docs/images/$name.png"
        done
    done
    ls -l docs/images
fi

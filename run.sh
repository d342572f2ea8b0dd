#!/usr/bin/env bash
# Installs what is missing, builds, and starts the configurator. Without
# --port it first starts the panel simulator and connects to its pty.
# Usage: ./run.sh [--port PORT] [-- app options]
set -euo pipefail
cd "$(dirname "$0")"
PORT=""
APP_ARGS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --port) PORT="$2"; shift 2 ;;
        --port=*) PORT="${1#--port=}"; shift ;;
        --) shift; APP_ARGS+=("$@"); break ;;
        *) APP_ARGS+=("$1"); shift ;;
    esac
done
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" >/dev/null

SIM_PID=""
cleanup() { [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "$PORT" ]; then
    SIM_OUT=$(mktemp)
    "$BUILD_DIR/sim/velmar-panel-sim" >"$SIM_OUT" &
    SIM_PID=$!
    for _ in $(seq 100); do
        PORT=$(head -n1 "$SIM_OUT" 2>/dev/null || true)
        [ -n "$PORT" ] && break
        sleep 0.05
    done
    rm -f "$SIM_OUT"
    [ -n "$PORT" ] || { echo "the panel simulator did not start" >&2; exit 1; }
    echo "Simulated panel on $PORT" >&2
    # The test firmware images go to the simulator only, never to a real panel.
    APP_ARGS=(--firmware-dir "$BUILD_DIR/testdata/firmware" "${APP_ARGS[@]}")
    # The demo shows the simulator's sample SMS texts for this run only.
    APP_ARGS=(--sms-template "$PWD/sim/samples/sms_sample.txt" "${APP_ARGS[@]}")
fi
"$BUILD_DIR/src/app/velmar-config" --port "$PORT" "${APP_ARGS[@]}"

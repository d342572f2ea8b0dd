#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) in
# build-fuzz/ and runs each one for SECONDS (default 60), starting from seeds
# taken from the test tables. Installs clang and libFuzzer when missing (the
# normal build and CI do not need them).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# FUZZ_RUNS=N runs N inputs per target instead of a time limit.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECS=${1:-60}
shift || true
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
JOBS=${JOBS:-2}

have_fuzzer() {
    command -v clang++ >/dev/null 2>&1 || return 1
    local probe
    probe=$(mktemp -d)
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' \
        >"$probe/p.cpp"
    clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1
    local ok=$?
    rm -rf "$probe"
    return $ok
}

if ! have_fuzzer; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    echo "Installing clang and libFuzzer" >&2
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq >/dev/null
    $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-dev >/dev/null
    have_fuzzer || { echo "fuzz.sh: clang cannot build libFuzzer targets" >&2; exit 2; }
fi
./scripts/install-deps.sh

LAUNCHER=()
command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMAR_FUZZ=ON "${LAUNCHER[@]}" >/dev/null
CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT} cmake --build "$BUILD" --target velmar_fuzz -j "$JOBS"

python3 fuzz/seeds_from_tests.py "$ROOT" "$BUILD/fuzz/seeds"

if [ $# -gt 0 ]; then
    TARGETS=("$@")
else
    TARGETS=()
    for f in fuzz/fuzz_*.cpp; do TARGETS+=("$(basename "$f" .cpp)"); done
fi

export QT_QPA_PLATFORM=offscreen
status=0
for t in "${TARGETS[@]}"; do
    corpus="$BUILD/fuzz/corpus/$t"
    mkdir -p "$corpus" "$BUILD/fuzz/crashes/$t"
    limit=(-max_total_time="$SECS")
    [ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")
    log="$BUILD/fuzz/$t.log"
    start=$(date +%s)
    # The kept corpus (fuzz/corpus/<target>/) is read, never written: new
    # inputs go to the build folder's corpus.
    kept=()
    [ -d "fuzz/corpus/$t" ] && kept=("fuzz/corpus/$t")
    if "$BUILD/fuzz/$t" "${limit[@]}" -max_len=4096 -rss_limit_mb=2048 \
        -artifact_prefix="$BUILD/fuzz/crashes/$t/" "$corpus" "$BUILD/fuzz/seeds/$t" "${kept[@]}" \
        >"$log" 2>&1; then
        result=ok
    else
        result=FAILED
        status=1
    fi
    runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | grep -Eo '[0-9]+' || echo "?")
    echo "$t: $result, $runs runs in $(($(date +%s) - start)) s (log: $log)"
done
exit $status

#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs the test suite
# there. Any report fails the test that caused it.
#   scripts/sanitize.sh [ctest arguments, e.g. -R inifile]
#   TARGETS="test_inifile test_exchange" scripts/sanitize.sh -R 'inifile|exchange'
# Run it before resolving an issue that touches the link, the settings files
# or any decoder of outside data. It is a second full build: JOBS (default 2)
# limits its compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}
JOBS=${JOBS:-2}
./scripts/install-deps.sh

LAUNCHER=()
command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMAR_SANITIZE=ON \
    "${LAUNCHER[@]}" >/dev/null
# TARGETS="test_a test_b" builds only those tests (and what they link): the
# whole sanitizer build is long on a small machine.
read -r -a TARGET_ARGS <<<"${TARGETS:-}"
if [ ${#TARGET_ARGS[@]} -gt 0 ]; then
    TARGET_ARGS=(--target "${TARGET_ARGS[@]}")
fi
# Paths relative to the checkout, so another clone of the same tree hits the
# compiler cache (the build folder's path would otherwise be part of each key).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT} CCACHE_NOHASHDIR=1
cmake --build "$BUILD" -j "$JOBS" "${TARGET_ARGS[@]}"

# Leaks inside system libraries (fonts, plugins) are theirs, not ours.
export LSAN_OPTIONS="suppressions=$ROOT/scripts/sanitize-leaks.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" -LE bench "$@"

#!/usr/bin/env bash
# Builds the Debian package velmar-config_<version>_<arch>.deb into the
# checkout's top folder and checks it with lintian.
# Usage: scripts/package.sh   (BUILD_DIR=build by default; JOBS compile jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the package holds; an existing build tree is reused as it is.
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" \
    --target velmar-config velmar-panel-sim velmar_package_files
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
ARCH=$(dpkg --print-architecture)
DEB=$(ls -t "$BUILD_DIR"/package/velmar-config_*_"$ARCH".deb | head -n1)
cp "$DEB" .
DEB=$(basename "$DEB")
echo "$DEB"
if command -v lintian >/dev/null; then
    lintian --fail-on error "$DEB"
fi

#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and run.sh need.
# Idempotent; prints nothing when everything is already there.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6serialport6
    qt6-qpa-plugins libgl-dev qt6-translations-l10n
    xvfb xauth imagemagick
    python3 python3-xlrd python3-openpyxl poppler-utils
    libxlsxwriter-dev
    libqt6sql6-sqlite libqt6sql6-psql libsodium-dev
    postgresql postgresql-client
    fonts-dejavu-core
    dpkg-dev fakeroot help2man lintian desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

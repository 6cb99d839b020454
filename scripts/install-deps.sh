#!/usr/bin/env bash
# Installs every Debian package needed to build, generate the assets, run and test Skyduel.
# Idempotent: packages already present are skipped, and apt is not touched at all when nothing
# is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev
    libpng-dev zlib1g-dev libvorbis-dev libogg-dev
    libcairo2-dev libfontconfig1-dev fonts-ipafont-gothic fonts-dejavu-core
    libgtest-dev googletest libenet-dev
    xvfb xauth xdotool clang-format
    appstream desktop-file-utils lintian
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

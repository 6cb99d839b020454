#!/usr/bin/env bash
# Installs every Debian package needed to build, generate the assets, run and test Skyduel.
# Idempotent: packages already present are skipped, and apt is not touched at all when nothing
# is missing.
set -euo pipefail

packages=(
    # building
    build-essential cmake ninja-build pkg-config git
    # the game: window (and the X display's own answers about full screen), sound, pictures,
    # and the faces it draws its text in (Japanese, Latin)
    libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev
    libpng-dev zlib1g-dev libfontconfig1-dev fonts-ipafont-gothic fonts-dejavu-core
    # online play
    libenet-dev
    # the asset generator: pictures (lettered in the same Latin face), music and sounds
    libcairo2-dev libvorbis-dev libogg-dev
    # tests (the layers' include test is a Python script), the fuzz targets (clang's
    # libFuzzer), `make format`
    libgtest-dev googletest python3 clang libclang-rt-14-dev clang-format
    # `make bench` and the golden replays: a virtual display and key presses sent to it; a small
    # window manager, so full screen is tested with one as well as without
    xvfb xauth xdotool openbox
    # the network rig (tests/netlab/, `make netlab`): namespaces, links delayed by vde hubs and
    # wirefilters, loss, partitions and home routers in nftables, its UDP probes and pings
    iproute2 vde2 nftables python3 iputils-ping
    # `make deb`: the package's metadata checks
    appstream desktop-file-utils lintian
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
# Several builds on one machine may reach this at once: wait for dpkg's lock instead of failing.
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"

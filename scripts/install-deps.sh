#!/usr/bin/env bash
# Installs the Debian packages Skyduel needs, in groups:
#
#   game   building the game and its assets, and playing it (`make run` installs only this)
#   test   the tests, the fuzz targets, the benchmarks, `make format` (`make test` adds it)
#   deb    `make deb`'s package checks (`make test` adds it too: the suite checks the package)
#
#   scripts/install-deps.sh              every group (what `make test` and `make build` use)
#   scripts/install-deps.sh game [...]   only the groups named
#
# A package belongs to the first group that needs it: a library the game links goes into
# `game` even when only one mode uses it; a server or tool that only tests start goes into
# `test`. Idempotent: packages already present are skipped, and apt is not touched at all when
# nothing is missing.
set -euo pipefail

game=(
    # building
    build-essential cmake ninja-build pkg-config git
    # the window (and the X display's own answers about full screen), sound, pictures, and the
    # faces the text is drawn in (Japanese, Latin)
    libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev
    libpng-dev zlib1g-dev libfontconfig1-dev fonts-ipafont-gothic fonts-dejavu-core
    # online play: the key exchange and the sealed datagrams; the lobby server's shared rooms
    # (skyduel-lobby --redis); the host's router asked to open the game port (UPnP-IGD, NAT-PMP)
    libsodium-dev libhiredis-dev libminiupnpc-dev libnatpmp-dev
    # the asset generator: pictures (lettered in the same Latin face), music and sounds
    libcairo2-dev libvorbis-dev libogg-dev
)

test=(
    # the suites (the layers' include test is a Python script), the fuzz targets (clang's
    # libFuzzer), `make format`
    libgtest-dev googletest python3 clang libclang-rt-14-dev clang-format
    # the window tests, `make bench` and the golden replays: a virtual display and key presses
    # sent to it; a small window manager, so full screen is tested with one as well as without
    xvfb xauth xdotool openbox
    # `make bench`'s input latency: key presses sent to the display, told when the window changes
    libxtst-dev libxdamage-dev
    # the network rig (tests/netlab/, `make netlab`): namespaces, links delayed by vde hubs and
    # wirefilters, loss, partitions and home routers in nftables, its UDP probes and pings; a
    # home router's UPnP-IGD and NAT-PMP (miniupnpd, run by the rig in a router's namespace,
    # never as the system's service; the package ships no service and no configuration, so
    # installing it starts nothing) for the rig's battles and the port mapping's tests
    iproute2 vde2 nftables python3 iputils-ping miniupnpd-nftables
    # the lobby's tests: the relay (coturn, started by the test on the loopback with the sample
    # configuration, never the system's service) and its test client; Redis for two lobby
    # instances sharing their rooms (started by the test on a loopback port of its own)
    coturn redis-server redis-tools
)

deb=(
    # `make deb`: the package's metadata checks
    appstream desktop-file-utils lintian
)

groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then
    groups=(game test deb)
fi

packages=()
for group in "${groups[@]}"; do
    case "$group" in
        game) packages+=("${game[@]}") ;;
        test) packages+=("${test[@]}") ;;
        deb) packages+=("${deb[@]}") ;;
        *)
            echo "install-deps: no group named '$group' (game, test, deb)" >&2
            exit 2
            ;;
    esac
done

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

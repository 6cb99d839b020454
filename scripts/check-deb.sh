#!/bin/bash
# Checks the Debian package as a player's machine gets it: installs it with apt, starts the
# installed game in a virtual display until it has shown its title (its own recording says
# so), then removes the package and checks that none of its files is left.
#
#   scripts/check-deb.sh PACKAGE_FOLDER      (make deb-check runs it after make deb)
#
# Needs root or sudo, and xvfb-run. Refuses to run when skyduel is already installed from a
# package, so that it never removes a player's own installation.
set -euo pipefail

FOLDER=$(realpath "${1:?usage: $0 PACKAGE_FOLDER}")
shopt -s nullglob
packages=("$FOLDER"/skyduel_*.deb)
if [ ${#packages[@]} -ne 1 ]; then
    echo "check-deb: expected one skyduel_*.deb in $FOLDER, found ${#packages[@]}" >&2
    exit 1
fi
PACKAGE=${packages[0]}
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if dpkg-query -W -f='${Status}' skyduel 2>/dev/null | grep -q 'install ok installed'; then
    echo "check-deb: skyduel is installed here already; remove it first" >&2
    exit 1
fi

WORK=$(mktemp -d)
cleanup() {
    rm -rf "$WORK"
    if dpkg-query -W -f='${Status}' skyduel 2>/dev/null | grep -q 'install ok installed'; then
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq skyduel >/dev/null || true
    fi
}
trap cleanup EXIT

echo "check-deb: installing $(basename "$PACKAGE")"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "$PACKAGE" >"$WORK/apt-install.log"
dpkg-query -L skyduel | sort >"$WORK/files.txt"
# /usr/games is on a player's PATH, not always on root's: the package says where it put it.
GAME=$(grep -E '/(games|bin)/skyduel$' "$WORK/files.txt" | head -1)
if [ -z "$GAME" ] || [ ! -x "$GAME" ]; then
    echo "check-deb: the package installed no skyduel program" >&2
    exit 1
fi
echo "check-deb: starting $GAME in a virtual display"

# The game records itself into a fresh data home: the checkpoint of its first frame says that the
# title (screen 1) was presented. The first line of stderr must be the one naming the recording:
# a missing asset would be named there too.
export XDG_DATA_HOME="$WORK/data"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    SDL_AUDIODRIVER=dummy "$1" --record 2>"$2/game.err" &
    game=$!
    for ((i = 0; i < 600; i++)); do
        if grep -qs "^check 1 gameState=0 screen=1 " "$2"/data/skyduel/replays/*.txt; then break; fi
        kill -0 $game 2>/dev/null || break
        sleep 0.1
    done
    # Closed as a window is closed (SDL turns SIGTERM into that); a game that will not end is
    # ended after ten seconds.
    kill -TERM $game 2>/dev/null
    for ((i = 0; i < 100; i++)); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
    kill -KILL $game 2>/dev/null || true
    wait $game
' check "$GAME" "$WORK"
recordings=("$WORK"/data/skyduel/replays/*.txt)
if [ ${#recordings[@]} -ne 1 ] || ! grep -q "^check 1 gameState=0 screen=1 " "${recordings[0]}"; then
    echo "check-deb: the installed game did not show its title" >&2
    cat "$WORK/game.err" >&2
    exit 1
fi
if grep -v "^skyduel: recording this game into " "$WORK/game.err" | grep -q .; then
    echo "check-deb: the installed game complained:" >&2
    cat "$WORK/game.err" >&2
    exit 1
fi
echo "check-deb: the title was shown ($(grep -c '^check ' "${recordings[0]}") checkpoints recorded)"

echo "check-deb: removing the package"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq skyduel >"$WORK/apt-purge.log"
left=0
while read -r path; do
    # Folders the package shares with others (/usr, /usr/share/...) stay, as they should.
    if [ -e "$path" ] && [ ! -d "$path" ]; then
        echo "check-deb: left behind: $path" >&2
        left=1
    fi
done <"$WORK/files.txt"
for folder in /usr/share/games/skyduel /usr/share/doc/skyduel; do
    if [ -e "$folder" ]; then
        echo "check-deb: left behind: $folder" >&2
        left=1
    fi
done
if [ $left -ne 0 ]; then exit 1; fi
echo "check-deb: installed, started and removed cleanly"

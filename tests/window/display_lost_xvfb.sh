#!/bin/sh
# The display goes away under a running game, in the real window: the X server is killed, or
# the window is destroyed from outside (xdotool windowclose). Either way the game ends cleanly:
# no abort (status 134), one line on stderr at most, the recording it was making finished so
# that skyduel-sim replays it, and the settings file left as it was.
#
# usage: display_lost_xvfb.sh SKYDUEL SKYDUEL_SIM BUILD_DIR
# Exits 77 (skipped) where Xvfb or xdotool is missing.
set -u
SKYDUEL=$1
SIM=$2
BUILD=$3
XVFB_LIB=$(dirname "$0")/xvfb_lib.sh
. "$XVFB_LIB"
needs Xvfb xdotool timeout
make_work
status=0

# One game on a display of its own: $1 is how the display goes away (kill | windowclose).
lose_display() {
    how=$1
    home=$WORK/$how
    mkdir -p "$home/config/skyduel"
    printf '# mine\n[sound]\nmusic = 70\n' >"$home/config/skyduel/settings.ini"
    cp "$home/config/skyduel/settings.ini" "$home/settings.before"
    start_xvfb
    xvfb=$XVFB
    display=:$XVFB_DISPLAY
    HOME=$home XDG_CONFIG_HOME=$home/config SDL_AUDIODRIVER=dummy DISPLAY=$display \
        "$SKYDUEL" --data "$BUILD" --record "$home/game.txt" >"$home/out.log" 2>&1 &
    game=$!
    window=$(DISPLAY=$display timeout 60 xdotool search --sync --name '^Skyduel$' | head -1)
    sleep 1.5
    if [ "$how" = kill ]; then
        kill "$xvfb"
    else
        DISPLAY=$display xdotool windowclose "$window"
    fi
    timeout 30 sh -c "while kill -0 $game 2>/dev/null; do sleep 0.1; done"
    wait "$game"
    code=$?
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    if [ "$code" -ge 128 ]; then
        echo "FAIL ($how): the game died of signal $((code - 128))"
        status=1
    fi
    if grep -qiE 'abort|munmap|invalid pointer|X Error' "$home/out.log"; then
        echo "FAIL ($how): the game wrote:"
        cat "$home/out.log"
        status=1
    fi
    if ! tail -n 1 "$home/game.txt" | grep -q '^frames [0-9]'; then
        echo "FAIL ($how): the recording was not finished"
        tail -n 3 "$home/game.txt"
        status=1
    fi
    if ! (cd "$BUILD" && "$SIM" "$home/game.txt" >/dev/null); then
        echo "FAIL ($how): the recording does not replay"
        status=1
    fi
    if ! cmp -s "$home/settings.before" "$home/config/skyduel/settings.ini"; then
        echo "FAIL ($how): settings.ini changed"
        status=1
    fi
    echo "$how: exit status $code, $(wc -l <"$home/out.log") line(s) on stderr"
}

lose_display kill
lose_display windowclose
exit $status

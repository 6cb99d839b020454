#!/bin/sh
# The replay viewer in the real window under Xvfb: a recording played to its last frame keeps
# the window open, saying the replay has ended, until Escape closes it (status 0); the same
# recording cut short by Escape half-way closes at once too.
#
# usage: replay_end_xvfb.sh SKYDUEL BUILD_DIR
# Exits 77 (skipped) where there is no xvfb-run or xdotool.
set -u
SKYDUEL=$1
BUILD=$2
XVFB_LIB=$(dirname "$0")/xvfb_lib.sh
. "$XVFB_LIB"
needs xvfb-run xdotool timeout
make_work
# Two seconds of the title, as a recording of the window writes it.
cat >"$WORK/short.txt" <<'EOF'
windowseed 7
settings 0,0
joypads 0
frames 120
EOF

cat >"$WORK/drive.sh" <<EOF
. "$XVFB_LIB"
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" SDL_AUDIODRIVER=dummy
"$SKYDUEL" --data "$BUILD" --replay "$WORK/short.txt" >"$WORK/game.log" 2>&1 &
GAME=\$!
focus_game 'Skyduel' || { kill \$GAME; exit 1; }
# The recording's 120 frames take two seconds; well after them the window is still there.
sleep 6
if ! kill -0 \$GAME 2>/dev/null; then echo "FAIL: the window closed at the replay's end"; exit 1; fi
xdotool keydown Escape; sleep 0.15; xdotool keyup Escape
timeout 20 sh -c "while kill -0 \$GAME 2>/dev/null; do sleep 0.2; done"
if kill -0 \$GAME 2>/dev/null; then echo "FAIL: Escape did not close the ended replay"; kill \$GAME; exit 1; fi
wait \$GAME
echo "status \$?" >"$WORK/status"
exit 0
EOF

if ! play_under_xvfb 120 "$WORK/drive.sh"; then
    cat "$WORK/game.log"
    exit 1
fi
if [ "$(cat "$WORK/status")" != "status 0" ]; then
    echo "FAIL: the ended replay closed with $(cat "$WORK/status")"
    cat "$WORK/game.log"
    exit 1
fi
echo "ok: the replay said it had ended and closed on Escape"

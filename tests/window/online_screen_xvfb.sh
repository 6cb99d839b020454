#!/bin/sh
# The online screen in the real game under Xvfb, driven by xdotool. N on the title opens it;
# Direct address, an address typed with its port (one where nothing answers on this machine),
# Enter: the game looks for it and, when nobody answers, says so on the screen's own page and
# stays there (the window open, the words on the terminal too). Escape backs out page by page
# to the title, whose Exit then ends the game normally: the screen gave the title back as it
# found it. A picture of the page with the words is left in the build folder
# (online-screen-nobody.png) where ImageMagick's `import` is installed.
#
# usage: online_screen_xvfb.sh SKYDUEL BUILD_DIR
# Exits 77 (skipped) where there is no xvfb-run or xdotool.
set -u
SKYDUEL=$1
BUILD=$2
XVFB_LIB=$(dirname "$0")/xvfb_lib.sh
. "$XVFB_LIB"
needs xvfb-run xdotool timeout
make_work
# A loopback port nothing listens on: the join finds nobody there.
PORT=$((20000 + $$ % 20000))

cat >"$WORK/drive.sh" <<EOF
. "$XVFB_LIB"
HOME="$WORK" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" SDL_AUDIODRIVER=dummy \\
    "$SKYDUEL" --data "$BUILD" >"$WORK/game.log" 2>&1 &
GAME=\$!
focus_game '^Skyduel\$' || { kill \$GAME; exit 0; }
sleep 2
tap n; sleep 0.5
# Up from the first row goes round to the last: Back, Watch a game, Direct address.
tap Up; tap Up; tap Up
tap z; sleep 0.3
# Typed as a player types: the colon with Shift, which goes down with it.
xdotool type --delay 150 "127.0.0.1:$PORT"
sleep 0.3
tap Return
# The join gives up after eight seconds.
sleep 11
if command -v import >/dev/null 2>&1; then import -window root "$BUILD/online-screen-nobody.png"; fi
kill -0 \$GAME 2>/dev/null && echo alive >"$WORK/alive"
# The words' page, the address entry, the menu: back on the title, whose Exit is below Versus.
tap Escape; tap Escape; tap Escape
sleep 0.5
tap Down; tap z
timeout 20 sh -c "while kill -0 \$GAME 2>/dev/null; do sleep 0.2; done"
if kill -0 \$GAME 2>/dev/null; then
    stop_game \$GAME
    echo "still running" >"$WORK/status"
else
    wait \$GAME
    echo \$? >"$WORK/status"
fi
exit 0
EOF

if ! play_under_xvfb 120 "$WORK/drive.sh"; then
    echo "the game could not be played under Xvfb"
    exit 1
fi

status=0
fail() {
    echo "FAIL: $1"
    status=1
}
[ -f "$WORK/alive" ] || fail "the game did not stay on the screen after the join failed"
grep -q "Nobody answered at 127.0.0.1:$PORT" "$WORK/game.log" ||
    fail "the failed join was not told in words"
[ "$(cat "$WORK/status" 2>/dev/null)" = 0 ] ||
    fail "Escape did not lead back to the title, whose Exit ends the game ($(cat "$WORK/status" 2>/dev/null))"
if [ $status -ne 0 ]; then
    echo "--- the game said"
    cat "$WORK/game.log"
fi
exit $status

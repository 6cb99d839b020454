#!/bin/sh
# Training in the real game under Xvfb, driven by xdotool: T on the title, both characters
# chosen, then 4, Left held, jump, 4 again: the recording is written to
# $XDG_DATA_HOME/skyduel/training/slot1.ini with the left run and the jump in it. A second game
# starts training with that file and a hostile slot 2 (a megabyte of noise) and a slot 3 that is
# a folder: it names both on the terminal, keeps slot 1 and plays on until it is closed.
#
# usage: training_xvfb.sh SKYDUEL BUILD_DIR
# Exits 77 (skipped) where there is no xvfb-run or xdotool.
set -u
SKYDUEL=$1
BUILD=$2
XVFB_LIB=$(dirname "$0")/xvfb_lib.sh
. "$XVFB_LIB"
needs xvfb-run xdotool timeout
make_work
SLOTS="$WORK/data/skyduel/training"

cat >"$WORK/drive.sh" <<EOF
. "$XVFB_LIB"
# One game (its log \$1.log): training opened and the characters chosen, then \$2 run.
play() {
    HOME="$WORK" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" SDL_AUDIODRIVER=dummy \\
        "$SKYDUEL" --data "$BUILD" >"$WORK/\$1.log" 2>&1 &
    GAME=\$!
    focus_game '^Skyduel\$' || { kill \$GAME; return; }
    sleep 2
    tap t; sleep 1; tap z; tap z; sleep 6
    \$2
    kill -0 \$GAME 2>/dev/null && echo alive >"$WORK/\$1.alive"
    stop_game \$GAME
    echo \$? >"$WORK/\$1.status"
}
record() { tap 4; hold Left 0.8; tap z; sleep 0.3; tap 4; sleep 0.5; }
again() { tap 5; tap 6; tap 5; tap 8; sleep 2; }
play first record
mkdir -p "$SLOTS/slot3.ini"
head -c 1048576 /dev/urandom >"$SLOTS/slot2.ini"
play second again
exit 0
EOF

if ! play_under_xvfb 200 "$WORK/drive.sh"; then
    echo "the game could not be played under Xvfb"
    exit 1
fi

status=0
fail() {
    echo "FAIL: $1"
    status=1
}
for case in first second; do
    [ -f "$WORK/$case.alive" ] || fail "$case: the game did not go on"
    [ "$(cat "$WORK/$case.status" 2>/dev/null)" = 0 ] ||
        fail "$case: the game ended with status $(cat "$WORK/$case.status" 2>/dev/null)"
done
slot="$SLOTS/slot1.ini"
[ -f "$slot" ] || fail "the recording was not written"
grep -q '^\[recording\]$' "$slot" || fail "the recording has no [recording] section"
grep -Eq '^hold = left [0-9]+$' "$slot" || fail "the left run is not in the recording"
grep -Eq '^hold = jump [0-9]+$' "$slot" || fail "the jump is not in the recording"
frames=$(sed -n 's/^hold = [a-z+]* \([0-9]*\)$/\1/p' "$slot" | awk '{n += $1} END {print n}')
[ "${frames:-0}" -gt 0 ] && [ "${frames:-0}" -le 600 ] || fail "the recording holds $frames frames"
leftover=$(ls -A "$SLOTS" | grep -v '^slot[123].ini$')
[ -z "$leftover" ] || fail "left beside the recordings: $leftover"
grep -q "slot2.ini: larger than 64 KiB, not read" "$WORK/second.log" ||
    fail "the hostile slot 2 was not named"
grep -q "slot3.ini: not a regular file, not read" "$WORK/second.log" ||
    fail "the folder in slot 3's place was not named"
if grep -q "slot1.ini" "$WORK/second.log"; then fail "slot 1 was not read back"; fi

if [ $status -ne 0 ]; then
    for case in first second; do
        echo "--- $case: the game said"
        cat "$WORK/$case.log"
    done
    echo "--- the recording"
    cat "$slot"
fi
exit $status

#!/bin/sh
# Two players on one keyboard, in the real window under Xvfb: a game for two humans without a
# joypad, both sides choosing their characters with their own keys, then the pairs and triples
# of keys a fight presses together (a walk and a jump, a jump and a boost...), for each player
# alone and for both at once, and a pause. The game records what it read; every combination
# must be in the recording as held together, no key may light anything it should not, and the
# recording must replay in skyduel-sim.
#
# usage: keyboard_for_two_xvfb.sh SKYDUEL SKYDUEL_SIM BUILD_DIR
# Exits 77 (skipped) where there is no xvfb-run or xdotool.
set -u
SKYDUEL=$1
SIM=$2
BUILD=$3
XVFB_LIB=$(dirname "$0")/xvfb_lib.sh
. "$XVFB_LIB"
needs xvfb-run xdotool timeout awk
make_work
RECORDING=$WORK/two.txt

# The key combinations, as xdotool names them; the recording names them by the game's keys.
cat >"$WORK/combos" <<'EOF'
Left z|Left Z
Right c|Right C
Up x|Up X
Down Shift_L|Down LShift
j f|J F
l h|L H
i g|I G
k t|K T
Left z x|Left Z X
Right Up c|Right Up C
j f g|J F G
l i h|L I H
Left z j f|Left Z J F
Right x l g|Right X L G
Up c i h|Up C I H
EOF

cat >"$WORK/drive.sh" <<EOF
. "$XVFB_LIB"
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" SDL_AUDIODRIVER=dummy
"$SKYDUEL" --data "$BUILD" --record "$RECORDING" >"$WORK/game.log" 2>&1 &
GAME=\$!
focus_game '^Skyduel\$' || { kill \$GAME; exit 1; }
sleep 2
# Versus (the arrow starts on level 2 without a joypad), up twice to the game for two humans.
tap z; tap Up; tap Up; tap z; sleep 1
# 1P decides on the first character, 2P moves down one and decides with its own keys.
tap z; tap k; tap f
# The count-down: 211 frames.
sleep 6
while IFS='|' read -r keys names; do
    xdotool keydown \$keys
    sleep 0.4
    xdotool keyup \$keys
    sleep 0.4
done <"$WORK/combos"
tap Return; sleep 0.5; tap Return; sleep 0.5
# Back to the title and out through its Exit item.
tap Escape; sleep 1.5; tap Down; tap z
timeout 30 sh -c "while kill -0 \$GAME 2>/dev/null; do sleep 0.2; done"
kill \$GAME 2>/dev/null
exit 0
EOF

if ! play_under_xvfb 200 "$WORK/drive.sh"; then
    echo "the game could not be played under Xvfb"
    cat "$WORK/game.log"
    exit 1
fi
if [ ! -s "$RECORDING" ]; then
    echo "no recording was written"
    cat "$WORK/game.log"
    exit 1
fi

status=0
# Each combination's keys held together on at least one frame.
while IFS='|' read -r keys names; do
    if ! awk -v names="$names" '
        $1 == "key" { split($2, r, "-"); n = ++count[$3]; from[$3, n] = r[1]; to[$3, n] = r[2] }
        END {
            k = split(names, want, " ")
            for (i = 1; i <= count[want[1]]; i++) {
                for (f = from[want[1], i]; f <= to[want[1], i]; f++) {
                    all = 1
                    for (j = 2; j <= k && all; j++) {
                        held = 0
                        for (m = 1; m <= count[want[j]]; m++)
                            if (from[want[j], m] <= f && f <= to[want[j], m]) held = 1
                        all = held
                    }
                    if (all) exit 0
                }
            }
            exit 1
        }' "$RECORDING"; then
        echo "FAIL: $names were never read together"
        status=1
    fi
done <"$WORK/combos"

# Nothing but the keys pressed was read (a key lighting another control would show here).
unexpected=$(awk '$1 == "key" { print $3 }' "$RECORDING" | sort -u |
    grep -vxE 'Up|Down|Left|Right|Z|X|C|LShift|I|J|K|L|F|G|H|T|Enter|Escape')
if [ -n "$unexpected" ]; then
    echo "FAIL: keys read that were not pressed: $unexpected"
    status=1
fi
if ! grep -q 'screen=4' "$RECORDING"; then
    echo "FAIL: the battle was never reached"
    status=1
fi

# The recording, pause included, replays with every checkpoint.
if ! (cd "$BUILD" && "$SIM" "$RECORDING" >/dev/null); then
    echo "FAIL: the recording does not replay"
    status=1
fi
[ $status -eq 0 ] || cat "$RECORDING"
exit $status

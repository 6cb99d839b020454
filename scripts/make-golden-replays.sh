#!/bin/bash
# Records the golden replays: the real game plays in a virtual X display (Xvfb) with its record
# option on, driven by xdotool key presses. Each game is watched through its own recording (the
# checkpoint lines name the screen) so the keys go in when the right screen is up.
#
#   scripts/make-golden-replays.sh BUILD_DIR OUT_DIR [NAME...]
#
# NAME is versus-field0 .. versus-field9 (one CPU-against-CPU versus battle on that field) or
# story-char1 .. story-char3 (one story, the computer playing the hero, to its ending, to the
# game over, or until STORY_MINUTES of real time have passed, default 60, when the window is
# closed); without names, all thirteen. Games run several at once (JOBS, default 4), each in
# its own display. A versus battle takes up to about four minutes; the computer seldom beats the
# boss, so a story usually runs its full time.
# Needs: xvfb (xvfb-run) and xdotool.
set -euo pipefail

BUILD=$(realpath "${1:?usage: $0 BUILD_DIR OUT_DIR [NAME...]}")
OUT=$(realpath -m "${2:?usage: $0 BUILD_DIR OUT_DIR [NAME...]}")
shift 2
JOBS=${JOBS:-4}
mkdir -p "$OUT"

# Screens as the checkpoint lines number them.
SCREEN_TITLE=1
SCREEN_VERSUS_SELECT=2
SCREEN_BATTLE=4
SCREEN_CONTINUE=5

# --- one game, run inside its own xvfb-run ------------------------------------------------------

# Presses and releases a key; the game samples keys once a frame and menus act on the release.
tap() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
    sleep 0.25
}

taps() {
    local key=$1 count=$2
    for ((i = 0; i < count; i++)); do tap "$key"; done
}

# The screen of the last checkpoint written so far.
current_screen() {
    grep '^check ' "$RECORDING" | tail -1 | sed -n 's/.* screen=\([0-9]*\) .*/\1/p'
}

# Waits until the game shows screen $1 (the recording says so), at most $2 seconds.
wait_screen() {
    local screen=$1 limit=${2:-900}
    for ((waited = 0; waited < limit * 4; waited++)); do
        [[ "$(current_screen)" == "$screen" ]] && return 0
        kill -0 "$GAME" 2>/dev/null || return 1
        sleep 0.25
    done
    echo "timed out waiting for screen $screen" >&2
    return 1
}

start_game() {
    "$BUILD/skyduel" --record "$RECORDING" 2>"$RECORDING.log" &
    GAME=$!
    local window=""
    for ((i = 0; i < 100; i++)); do
        window=$(xdotool search --name Skyduel 2>/dev/null | head -1 || true)
        [[ -n "$window" ]] && break
        sleep 0.1
    done
    xdotool windowfocus --sync "$window"
    wait_screen $SCREEN_TITLE 30
    sleep 0.5
}

# From the title (arrow on the versus item): down to quit, decide; the game ends by itself.
quit_from_title() {
    wait_screen $SCREEN_TITLE 60
    sleep 0.5
    tap Down
    tap z
    wait "$GAME"
}

# A versus battle against the computer on field $1: side 0 plays character $2, the computer
# character $3 at level $4; W hands side 0 to the computer as well.
versus_game() {
    local field=$1 mine=$2 theirs=$3 level=$4
    start_game
    tap z                                     # versus menu; the arrow is on level 2
    case $level in 1) tap Up ;; 3) tap Down ;; esac
    tap z
    wait_screen $SCREEN_VERSUS_SELECT 30
    sleep 0.5
    taps Right "$field"
    taps Down $((mine - 1))
    tap z
    taps Down $(((theirs - mine + 6) % 6))
    tap z
    wait_screen $SCREEN_BATTLE 30
    sleep 1
    tap w
    # The next versus battle starts with the selection; the game is ended there as a player
    # closes the window (SDL takes a TERM signal for a quit request).
    wait_screen $SCREEN_VERSUS_SELECT 1200
    sleep 0.5
    kill -TERM "$GAME"
    wait "$GAME"
}

# A story of character $1 at level $2: left Shift held runs the scenes on, W held makes the
# computer play the hero; a lost battle is continued.
story_game() {
    local hero=$1 level=$2
    start_game
    tap Up                                    # one-player item
    tap z                                     # the arrow is on level 2
    case $level in 1) tap Up ;; 3) tap Down ;; esac
    tap z
    sleep 1
    taps Down $((hero - 1))
    tap z
    xdotool keydown shift keydown w
    local seen_battle=0
    local deadline=$((SECONDS + ${STORY_MINUTES:-60} * 60))
    while kill -0 "$GAME" 2>/dev/null; do
        if ((SECONDS > deadline)); then
            # Closed as a player closes the window (SDL takes a TERM signal for a quit request).
            kill -TERM "$GAME"
            wait "$GAME"
            return
        fi
        case "$(current_screen)" in
            "$SCREEN_BATTLE") seen_battle=1 ;;
            "$SCREEN_CONTINUE") tap z ;;
            "$SCREEN_TITLE") [[ $seen_battle == 1 ]] && break ;;
        esac
        sleep 0.5
    done
    xdotool keyup w keyup shift
    quit_from_title
}

record_one() {
    local name=$1
    RECORDING=$OUT/$name.txt.part
    rm -f "$RECORDING"
    case $name in
        versus-field[0-9])
            local field=${name#versus-field}
            # Every character on both sides over the ten fields, and every level.
            versus_game "$field" $((field % 5 + 1)) $(((field + 2) % 5 + 1)) \
                $(((field % 3 + 1) % 3 + 1))
            ;;
        story-char[1-3])
            story_game "${name#story-char}" 2
            ;;
        *)
            echo "unknown golden replay '$name'" >&2
            return 2
            ;;
    esac
    mv "$RECORDING" "$OUT/$name.txt"
    rm -f "$RECORDING.log"
}

if [[ "${1:-}" == "--one" ]]; then
    record_one "$2"
    exit
fi

# --- all of them, a few at a time, each in its own display --------------------------------

names=("$@")
if ((${#names[@]} == 0)); then
    names=(story-char1 story-char2 story-char3)
    for field in 0 1 2 3 4 5 6 7 8 9; do names+=("versus-field$field"); done
fi
for name in "${names[@]}"; do
    while (($(jobs -rp | wc -l) >= JOBS)); do sleep 1; done
    echo "recording $name"
    xvfb-run -a -s "-screen 0 800x600x24" "$0" "$BUILD" "$OUT" --one "$name" &
    sleep 2  # xvfb-run -a picks a free display; starting them apart avoids a race for one
done
wait
echo "recordings in $OUT"

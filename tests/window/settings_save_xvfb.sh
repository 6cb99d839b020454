#!/bin/sh
# The options screen's save in the real game under Xvfb, driven by xdotool: the music volume
# turned down one step (O, Left, then X to leave, which saves), in four settings folders:
#  - a file size limit (prlimit --fsize) smaller than the settings: the game goes on, says the
#    options are not saved, keeps the old file and leaves no temporary file (nor the stale one
#    a killed save left before the game started);
#  - settings.ini a link to the player's notes: nothing saved, the notes and their mode kept;
#  - settings.ini a link to a private settings file of the player's own with a comment and a
#    section of a later version: saved through the link, the mode, the comment and the section
#    kept, and no empty battle section written.
#
# usage: settings_save_xvfb.sh SKYDUEL BUILD_DIR
# Exits 77 (skipped) where there is no xvfb-run, xdotool or prlimit.
set -u
SKYDUEL=$1
BUILD=$2
XVFB_LIB=$(dirname "$0")/xvfb_lib.sh
. "$XVFB_LIB"
needs xvfb-run xdotool prlimit timeout
make_work

# limit: an old settings file, and what a save killed halfway left beside it.
mkdir -p "$WORK/limit/skyduel"
printf '[sound]\nmusic = 100\n' >"$WORK/limit/skyduel/settings.ini"
printf '[sound]\nmus' >"$WORK/limit/skyduel/.settings.ini.Ab12Cd"
# notes: a link to a file that holds no settings.
mkdir -p "$WORK/notes/skyduel"
printf 'Buy milk.\nThe bike lock is 4711.\n' >"$WORK/notes.txt"
chmod 600 "$WORK/notes.txt"
ln -s "$WORK/notes.txt" "$WORK/notes/skyduel/settings.ini"
# keep: a link into the player's own dotfiles.
mkdir -p "$WORK/keep/skyduel" "$WORK/dotfiles"
printf '# mine\n[sound]\nmusic = 100 # loud\n[future]\nshiny = yes\n[battle]\n' \
    >"$WORK/dotfiles/skyduel.ini"
chmod 600 "$WORK/dotfiles/skyduel.ini"
ln -s "$WORK/dotfiles/skyduel.ini" "$WORK/keep/skyduel/settings.ini"

cat >"$WORK/drive.sh" <<EOF
. "$XVFB_LIB"
# One game in settings folder \$1 (its command before the game's: \$2): the music one step
# down in the options, left with X; its exit status goes to \$1.status, "alive" to \$1.alive
# when it was still running after the save.
play() {
    HOME="$WORK/\$1" XDG_CONFIG_HOME="$WORK/\$1" SDL_AUDIODRIVER=dummy \\
        \$2 "$SKYDUEL" --data "$BUILD" >"$WORK/\$1.log" 2>&1 &
    GAME=\$!
    focus_game '^Skyduel\$' || { kill \$GAME; return; }
    sleep 2
    tap o; sleep 1; tap Left; tap x; sleep 1.5
    kill -0 \$GAME 2>/dev/null && echo alive >"$WORK/\$1.alive"
    stop_game \$GAME
    echo \$? >"$WORK/\$1.status"
}
play limit "prlimit --fsize=300"
play notes ""
play keep ""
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
for case in limit notes keep; do
    [ -f "$WORK/$case.alive" ] || fail "$case: the game did not go on after the save"
    [ "$(cat "$WORK/$case.status" 2>/dev/null)" = 0 ] ||
        fail "$case: the game ended with status $(cat "$WORK/$case.status" 2>/dev/null)"
done

grep -q 'the options are not saved: .*File too large' "$WORK/limit.log" ||
    fail "limit: the game did not say why the options were not saved"
[ "$(cat "$WORK/limit/skyduel/settings.ini")" = "$(printf '[sound]\nmusic = 100')" ] ||
    fail "limit: the old settings file changed"
leftover=$(ls -A "$WORK/limit/skyduel" | grep -v '^settings.ini$')
[ -z "$leftover" ] || fail "limit: left beside the settings: $leftover"

grep -q "the options are not saved: $WORK/notes.txt holds no settings" "$WORK/notes.log" ||
    fail "notes: the game did not say why the options were not saved"
[ "$(cat "$WORK/notes.txt")" = "$(printf 'Buy milk.\nThe bike lock is 4711.')" ] ||
    fail "notes: the notes changed"
[ "$(stat -c %a "$WORK/notes.txt")" = 600 ] || fail "notes: the notes' mode changed"
[ -L "$WORK/notes/skyduel/settings.ini" ] || fail "notes: the link was replaced"

saved=$(cat "$WORK/dotfiles/skyduel.ini")
case "$saved" in
"$(printf '# mine\n[sound]\nmusic = 90 # loud\neffects = 100\n[future]\nshiny = yes\n\n[display]')"*) ;;
*) fail "keep: the file saved is not the player's file with the new volume" ;;
esac
case "$saved" in
*"[battle]"*) fail "keep: an empty battle section was written" ;;
esac
[ "$(stat -c %a "$WORK/dotfiles/skyduel.ini")" = 600 ] || fail "keep: the file's mode changed"
[ -L "$WORK/keep/skyduel/settings.ini" ] || fail "keep: the link was replaced"

if [ $status -ne 0 ]; then
    for case in limit notes keep; do
        echo "--- $case: the game said"
        cat "$WORK/$case.log"
    done
    echo "--- keep: the file saved"
    cat "$WORK/dotfiles/skyduel.ini"
fi
exit $status

# Sourced by the window tests that play the real game on a virtual X display, and by the
# driver scripts they hand to xvfb-run (POSIX sh). A test sets XVFB_LIB to this file's path
# before sourcing it, so that its driver can source it as well.

# needs TOOL...: exits 77 (skipped) unless every one is installed.
needs() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
            exit 77
        fi
    done
}

# make_work: a scratch folder in WORK, removed when the script exits.
make_work() {
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
}

# start_xvfb: a fresh 1024x768 X server that picks a free display number itself (-displayfd),
# so runs side by side never share one, and that does not reset between windows (-noreset: a
# reset refuses new windows a moment). XVFB is its process, XVFB_DISPLAY its number (empty
# when it did not start within 10 seconds).
start_xvfb() {
    xvfb_number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$xvfb_number" 2>/dev/null &
    XVFB=$!
    xvfb_wait=0
    while [ ! -s "$xvfb_number" ] && [ $xvfb_wait -lt 200 ]; do
        sleep 0.05
        xvfb_wait=$((xvfb_wait + 1))
    done
    XVFB_DISPLAY=$(cat "$xvfb_number")
    rm -f "$xvfb_number"
}

# play_under_xvfb SECONDS DRIVER: runs the driver script under xvfb-run, for SECONDS at most.
play_under_xvfb() {
    timeout "$1" xvfb-run -a -s "-screen 0 1024x768x24" sh "$2"
}

# --- in a driver script ---------------------------------------------------------------------

tap() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
    sleep 0.35
}
# hold KEY SECONDS
hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
    sleep 0.2
}

# focus_game NAME: waits up to 60 seconds for the game's window (NAME a pattern of its title),
# puts it in WINDOW and gives it the keyboard. False, saying so, when no window opened.
focus_game() {
    WINDOW=$(timeout 60 xdotool search --sync --name "$1" | head -1)
    if [ -z "$WINDOW" ]; then
        echo "the game window did not open"
        return 1
    fi
    xdotool windowfocus "$WINDOW"
}

# stop_game PID: closes the game as closing its window does (SIGTERM; a job started with &
# ignores SIGINT), killing it after 20 seconds; its exit status is the function's.
stop_game() {
    kill -TERM "$1"
    timeout 20 sh -c "while kill -0 $1 2>/dev/null; do sleep 0.2; done" || kill -KILL "$1"
    wait "$1"
}

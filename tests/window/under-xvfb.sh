#!/bin/sh
# under-xvfb.sh WINDOW_MANAGER PROGRAM [ARG...]: runs PROGRAM on a fresh 1024x768 virtual X
# display, with WINDOW_MANAGER running on it ("" for none: a bare X server). The server picks a
# free display number itself (-displayfd), so runs started side by side never share one, and it
# does not reset between the program's windows (-noreset): a reset refuses new windows a moment.
set -eu
. "$(dirname "$0")/xvfb_lib.sh"
wm=$1
shift
start_xvfb
xvfb=$XVFB
display=$XVFB_DISPLAY
if [ -z "$display" ]; then
    echo "under-xvfb: Xvfb did not start" >&2
    kill "$xvfb" 2>/dev/null || true
    exit 1
fi
export DISPLAY=":$display"
wm_pid=""
if [ -n "$wm" ]; then
    "$wm" >/dev/null 2>&1 &
    wm_pid=$!
    # Until the window manager has named itself on the root window, at most 10 seconds.
    i=0
    while [ $i -lt 200 ]; do
        if command -v xprop >/dev/null; then
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        fi
        sleep 0.05
        i=$((i + 1))
    done
fi
status=0
"$@" || status=$?
if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
kill "$xvfb" 2>/dev/null || true
wait 2>/dev/null || true
exit $status

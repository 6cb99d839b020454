#!/bin/sh
# under-xvfb.sh WINDOW_MANAGER PROGRAM [ARG...]: runs PROGRAM on a fresh 1024x768 virtual X
# display, with WINDOW_MANAGER running on it ("" for none: a bare X server).
set -eu
wm=$1
shift
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
wm=$1
shift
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
if [ -n "$wm" ]; then kill "$wm_pid" 2>/dev/null || true; fi
exit $status
' sh "$wm" "$@"

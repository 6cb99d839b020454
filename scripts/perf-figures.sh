#!/usr/bin/env bash
# The performance figures side by side, as one table for the README: `make bench` runs this.
# The headless frame rates come from skyduel-bench; the window figures from
# skyduel-perf-window, which needs a display: without one (a server, CI) it runs under a
# private Xvfb, as the figures in the README were measured.
#
#   scripts/perf-figures.sh [BUILD-FOLDER]     (default: build)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
cd "$build"

xvfb_pid=""
stop_xvfb() { if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap stop_xvfb EXIT

if [[ -z "${DISPLAY:-}" ]]; then
    # The first free display number from :90 on.
    display=90
    while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$display"
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
fi

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
echo "Machine: $(nproc) cores ($cpu), $(grep -m1 PRETTY_NAME /etc/os-release | cut -d'"' -f2)," \
     "no GPU in use (SDL software renderer), display ${DISPLAY}$([[ -n "$xvfb_pid" ]] && echo ' (Xvfb)')"
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Figure | Measured | Target | Met |"
echo "|---|---|---|---|"
./skyduel-bench
# The per-battle details go to stderr; the game's own complaints (a missing file) stay there too.
./skyduel-perf-window
echo
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

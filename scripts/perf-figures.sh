#!/usr/bin/env bash
# The performance figures side by side, as one table, from one run: `make bench` runs this. It
# prints the table and writes it into docs/PERFORMANCE.md (between the bench markers) with the
# date, the machine and how busy the machine was, so the figures there are from a run of the
# current code.
# The headless frame rates come from skyduel-bench; the window figures from
# skyduel-perf-window (with skyduel-perf-bare beside it), which needs a display: without one
# (a server, CI) it runs under a private Xvfb, as the published figures are measured.
#
#   scripts/perf-figures.sh [BUILD-FOLDER]     (default: build)
#   WRITE=0 scripts/perf-figures.sh ...        prints the table only
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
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

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
table=$(mktemp)
trap 'stop_xvfb; rm -f "$table"' EXIT
{
    echo "| Figure | Measured | Target | Met |"
    echo "|---|---|---|---|"
    ./skyduel-bench
    # The per-battle details go to stderr; the game's own complaints (a missing file) stay there.
    ./skyduel-perf-window
    # Key press to picture in the real skyduel window (built where XTest and DAMAGE are).
    if [[ -x ./skyduel-perf-latency ]]; then ./skyduel-perf-latency; fi
    # The lobby server's core: messages per second and memory per waiting room.
    ./skyduel-lobby-bench
    # The host of an online battle watched by eight spectators (three-process loopback run).
    bash "$source_dir/tests/online/watch.sh" ./skyduel-sim eight-spectators "$build" 2>/dev/null | tail -1
} > "$table"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
os=$(grep -m1 PRETTY_NAME /etc/os-release | cut -d'"' -f2)
screen="display ${DISPLAY}$([[ -n "$xvfb_pid" ]] && echo ' (a private Xvfb at 1024x768x24)')"
commit=$(git -C "$source_dir" rev-parse --short HEAD 2>/dev/null || echo "unknown")
summary="Measured by \`make bench\` on $(date -u +%Y-%m-%d) (commit $commit): $(nproc) cores ($cpu),"
summary+=" $os, no GPU in use (SDL's software renderer), $screen."
summary+=" Load average $load_before before the run and $load_after after it (1, 5 and 15"
summary+=" minutes; 1 per busy core)."

echo "$summary"
echo
cat "$table"

if [[ "${WRITE:-1}" != "0" ]]; then
    figures="$source_dir/docs/PERFORMANCE.md"
    if grep -q '^<!-- bench: begin -->$' "$figures" && grep -q '^<!-- bench: end -->$' "$figures"; then
        # Between the markers: the summary line (wrapped), a blank line and the table.
        block=$(mktemp)
        { echo "$summary" | fold -s -w 96 | sed 's/ *$//'; echo; cat "$table"; } > "$block"
        awk -v block="$block" '
            /^<!-- bench: begin -->$/ { print; while ((getline line < block) > 0) print line; skip = 1; next }
            /^<!-- bench: end -->$/ { skip = 0 }
            !skip { print }
        ' "$figures" > "$figures.new"
        mv "$figures.new" "$figures"
        rm -f "$block"
        echo
        echo "(written into $figures)"
    fi
fi

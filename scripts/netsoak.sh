#!/usr/bin/env bash
# `make netsoak`: 50 online battles between two skyduel-sim processes over the loopback, through
# the lossy shim (100 ms round trip, 10 ms jitter, 2% loss, 1% reordered), over all ten versus
# fields, every character and level: half of them the computer on both machines, half a
# scripted player on the host against the computer on the joiner (whose guesses of the host's
# input go wrong and are rolled back). Every battle must end on both machines with the same
# trace and no desync. Not part of CI: it takes several minutes.
#
#   scripts/netsoak.sh [BUILD-FOLDER] [BATTLES]
set -uo pipefail

build=$(cd "${1:-build}" && pwd)
battles=${2:-50}
cd "$build" || exit 1
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; [[ -n "${KEEP:-}" ]] || rm -rf "$tmp"' EXIT
lossy="net lossy delay=50 jitter=10 loss=2 reorder=1"
base=$((30000 + ($$ % 500) * 40))

# One battle: writes its verdict to $tmp/N.result.
battle() {
    local n=$1 port=$((base + $1))
    local field=$((n % 10)) p0=$((n % 5 + 1)) p1=$(((n * 3 + 1) % 5 + 1)) level=$((n % 3 + 1))
    local line="battle field=$field difficulty=$level p0=$p0 p1=$p1 hp0=90 hp1=90"
    local dir="$tmp/$n"
    mkdir -p "$dir"
    printf '%s\n' "net host $port" "$lossy seed=$((n * 2 + 1))" "$line" "trace battle" \
        "frames 400000" "seed $((n + 7))" > "$dir/host.txt"
    printf '%s\n' "net join 127.0.0.1:$port" "$lossy seed=$((n * 2 + 2))" "$line" \
        "trace battle" "frames 400000" "net cpu $level" > "$dir/join.txt"
    if ((n % 2 == 0)); then
        echo "net cpu $level" >> "$dir/host.txt"
    else
        # A player pressing keys: a walk, jumps, boost and specials, over and over.
        local frame=215 keys=(Left Right Z C X LShift Up Down) i
        for i in $(seq 0 400); do
            echo "key $frame-$((frame + 2 + (i * 7 + n) % 28)) ${keys[$(((i * 5 + n) % 8))]}"
            frame=$((frame + 3 + (i * 11 + n) % 19))
        done >> "$dir/host.txt"
    fi
    timeout 300 ./skyduel-sim "$dir/host.txt" > "$dir/host.out" 2> "$dir/host.err" &
    local host=$!
    sleep 0.3
    timeout 300 ./skyduel-sim "$dir/join.txt" > "$dir/join.out" 2> "$dir/join.err"
    local join_status=$?
    wait $host
    local host_status=$?
    local verdict=ok
    if grep -q "went out of step" "$dir/host.err" "$dir/join.err"; then
        verdict=desync
    elif [[ $host_status != 0 || $join_status != 0 ]]; then
        verdict="failed (exit $host_status/$join_status)"
    elif ! cmp -s "$dir/host.out" "$dir/join.out"; then
        verdict="traces differ"
    fi
    local rollbacks frames
    rollbacks=$(sed -n 's/.* \([0-9]*\) rollbacks ran \([0-9]*\) frames again.*/\1 \2/p' "$dir/join.err")
    frames=$(grep -c '"fieldType"' "$dir/host.out")
    echo "$verdict|$line|$frames|$rollbacks" > "$tmp/$n.result"
}

echo "netsoak: $battles online battles over the loopback ($lossy)"
start=$(date +%s)
first=${FIRST:-0}
for ((n = first; n < battles; n += 2)); do
    battle $n &
    if ((n + 1 < battles)); then battle $((n + 1)) & fi
    wait
done
ok=0 desyncs=0 failed=0 frames=0 rollbacks=0 again=0
for ((n = first; n < battles; n++)); do
    IFS='|' read -r verdict line f rb < "$tmp/$n.result"
    read -r r a <<< "${rb:-0 0}"
    frames=$((frames + f)) rollbacks=$((rollbacks + ${r:-0})) again=$((again + ${a:-0}))
    case "$verdict" in
        ok) ok=$((ok + 1)) ;;
        desync) desyncs=$((desyncs + 1)); echo "  DESYNC: $line" ;;
        *) failed=$((failed + 1)); echo "  ${verdict^^}: $line" ;;
    esac
done
echo "battles: $battles, ended alike on both machines: $ok, desyncs: $desyncs, failed: $failed"
echo "battle frames: $frames; the joiners rolled back $rollbacks times, running $again frames again"
echo "wall time: $(($(date +%s) - start)) s"
[[ $ok == $((battles - first)) ]] && echo "netsoak passed" || { echo "netsoak FAILED"; exit 1; }

#!/usr/bin/env bash
# Online games between two skyduel-sim processes over the loopback, with the lossy shim in
# place of a real network: 100 ms round trip (50 ms each way), 10 ms jitter, 2% loss, 1%
# reordered. Each case runs on ports of its own and is bounded in time (a stuck process is
# killed; the test then fails).
#
#   tests/online/loopback.sh SIM CASE [WORKDIR]
#
# CASE: cpu-battle, rollback-battle, peer-killed, refused-version, refused-data, recordings,
# out-of-step, nobody-there, realtime-loopback, realtime-delayed, ipv6-join, junk-flood.
# WORKDIR holds DATA (the build folder; default: the folder of SIM).
set -uo pipefail

SIM=$(realpath "${1:?usage: $0 SIM CASE [WORKDIR]}")
CASE=${2:?usage: $0 SIM CASE [WORKDIR]}
WORK=$(realpath "${3:-$(dirname "$SIM")}")
cd "$WORK" || exit 1
TMP=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$TMP"' EXIT
BOUND=${BOUND:-90}  # seconds a process may run at most

# A port of this case's own: cases differ by their offset, runs by their process id.
case_offset() {
    case "$1" in
        cpu-battle) echo 0 ;; rollback-battle) echo 1 ;; peer-killed) echo 2 ;;
        refused-version) echo 3 ;; refused-data) echo 4 ;; recordings) echo 5 ;;
        out-of-step) echo 6 ;; nobody-there) echo 7 ;; realtime-loopback) echo 8 ;;
        realtime-delayed) echo 9 ;; ipv6-join) echo 10 ;; junk-flood) echo 11 ;; *) echo 12 ;;
    esac
}
# Below the kernel's ephemeral range (32768 and up), where a socket some other test opened may
# already hold the port.
PORT=$((20000 + ($$ * 8 + $(case_offset "$CASE") * 997) % 6000))

fail() {
    echo "FAIL ($CASE): $*"
    for f in "$TMP"/*.err; do echo "--- $f"; grep -v "cannot load" "$f" | tail -5; done
    exit 1
}

LOSSY="net lossy delay=50 jitter=10 loss=2 reorder=1"

# The two scenarios: the battle line (or none), then a line more for each side ("" for none).
write_pair() {
    local battle=$1 extra_host=$2 extra_join=$3
    printf '%s\n' "net host $PORT" "$LOSSY seed=11" "$battle" "trace battle" "trace screens" \
        "frames 200000" "$extra_host" > "$TMP/host.txt"
    printf '%s\n' "net join 127.0.0.1:$PORT" "$LOSSY seed=22" "$battle" "trace battle" \
        "trace screens" "frames 200000" "$extra_join" > "$TMP/join.txt"
}

# Runs both sides; their exit statuses in HOST_STATUS and JOIN_STATUS.
run_pair() {
    local join_dir=${1:-$WORK}
    timeout "$BOUND" "$SIM" "$TMP/host.txt" > "$TMP/host.out" 2> "$TMP/host.err" &
    local host=$!
    sleep 0.3
    (cd "$join_dir" && timeout "$BOUND" "$SIM" "$TMP/join.txt" > "$TMP/join.out" 2> "$TMP/join.err")
    JOIN_STATUS=$?
    wait $host
    HOST_STATUS=$?
}

same_traces() {
    [[ -s "$TMP/host.out" ]] || fail "the host traced nothing"
    cmp -s "$TMP/host.out" "$TMP/join.out" || fail "the traces differ: $(diff "$TMP/host.out" "$TMP/join.out" | head -3)"
    grep -q '"screen":"battle"' "$TMP/host.out" || fail "no battle was traced"
}

# The figure NAME= of the end-of-run line in SIDE's stderr.
figure() {
    grep -o "\b$2=[0-9]*" "$TMP/$1.err" | tail -1 | cut -d= -f2
}

# Both sides paced by the real clock, the computer playing each side on its own machine (so
# each predicts the other): the battle plays to its end with the same traces, and the round
# trip each shows lies within ROUND TRIP ± SLACK ms. Extra lines (the shim) in $1.
realtime_pair() {
    local extra=$1 trip=$2 slack=$3
    # The same character at the same level on both sides: either side's input changes as often.
    local battle="battle field=3 difficulty=2 p0=2 p1=2 hp0=30 hp1=30"
    printf '%s\n' "net host $PORT" "net realtime" "net cpu 3" "$extra seed=11" "$battle" \
        "trace battle" "frames 200000" | grep -v '^ seed' > "$TMP/host.txt"
    printf '%s\n' "net join 127.0.0.1:$PORT" "net realtime" "net cpu 3" "$extra seed=22" "$battle" \
        "trace battle" "frames 200000" | grep -v '^ seed' > "$TMP/join.txt"
    run_pair
    [[ $HOST_STATUS == 0 && $JOIN_STATUS == 0 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
    cmp -s "$TMP/host.out" "$TMP/join.out" || fail "the traces differ"
    ended_at_result host
    for side in host join; do
        local rtt
        rtt=$(figure $side rtt)
        [[ -n "$rtt" ]] || fail "$side gave no figures"
        ((rtt >= trip - slack && rtt <= trip + slack)) ||
            fail "$side showed a round trip of $rtt ms, not $trip ± $slack"
    done
}

ended_at_result() {
    # The battle reached its end: some fighter's hit points, or the time, ran out.
    local last
    last=$(grep '"fieldType"' "$TMP/$1.out" | tail -1)
    [[ "$last" =~ \"hp\":0, || "$last" =~ \"roundTimer\":0, ]] || fail "$1's last battle frame is not an ended battle"
}

case "$CASE" in
    cpu-battle)
        # The computer plays both sides, one on each machine, to the battle's end.
        write_pair "battle field=3 difficulty=2 p0=1 p1=4 hp0=50 hp1=50" "net cpu 2" "net cpu 3"
        run_pair
        [[ $HOST_STATUS == 0 && $JOIN_STATUS == 0 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
        same_traces
        ended_at_result host
        ;;
    rollback-battle)
        # A player on the host pressing keys against the computer on the joiner: the joiner
        # guesses the host's input, guesses wrong, and goes back; the traces still agree.
        keys=()
        frame=220
        names=(Left Right Z C X LShift Up Down)
        for i in $(seq 0 140); do
            keys+=("key $frame-$((frame + 3 + (i * 7) % 25)) ${names[$((i * 5 % 8))]}")
            frame=$((frame + 2 + (i * 11) % 17))
        done
        write_pair "battle field=1 difficulty=2 p0=2 p1=3 hp0=40 hp1=40" "" "net cpu 3"
        printf '%s\n' "${keys[@]}" >> "$TMP/host.txt"
        run_pair
        [[ $HOST_STATUS == 0 && $JOIN_STATUS == 0 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
        same_traces
        ended_at_result host
        grep -Eq " [1-9][0-9]* rollbacks" "$TMP/join.err" || fail "the joiner never rolled back"
        ;;
    peer-killed)
        # The host disappears in the middle of the battle: the joiner tells its player and is
        # back at its title (the session gives the other machine five seconds).
        write_pair "battle field=0 difficulty=2 p0=3 p1=5" "net cpu 2" "net cpu 2"
        "$SIM" "$TMP/host.txt" > "$TMP/host.out" 2> "$TMP/host.err" &
        host=$!
        sleep 0.3
        timeout "$BOUND" "$SIM" "$TMP/join.txt" > "$TMP/join.out" 2> "$TMP/join.err" &
        join=$!
        for _ in $(seq 200); do
            grep -q '"fightBegun":1' "$TMP/join.out" 2>/dev/null && break
            sleep 0.1
        done
        kill -9 $host
        killed_at=$(date +%s%N)
        wait $host 2>/dev/null
        wait $join
        JOIN_STATUS=$?
        back_ms=$((($(date +%s%N) - killed_at) / 1000000))
        [[ $JOIN_STATUS == 4 ]] || fail "the joiner's exit status is $JOIN_STATUS"
        ((back_ms <= 6000)) || fail "the joiner took $back_ms ms to get back to its title"
        grep -q "The other player stopped answering." "$TMP/join.err" || fail "no message"
        tail -2 "$TMP/join.out" | grep -q '"screen":"title"' || fail "the joiner is not back at its title"
        ;;
    refused-version)
        write_pair "" "" "net protocol 9"
        run_pair
        [[ $HOST_STATUS == 4 && $JOIN_STATUS == 4 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
        for side in host join; do
            grep -q "speaks another version of the online game" "$TMP/$side.err" || fail "$side was not told"
        done
        ! grep -q '"screen":"versus-select"' "$TMP/host.out" || fail "the game began anyway"
        ;;
    refused-data)
        # The joiner's DATA has one picture changed.
        mkdir -p "$TMP/other"
        cp -r "$WORK/DATA" "$TMP/other/DATA"
        printf 'x' >> "$TMP/other/DATA/title.png"
        write_pair "" "" ""
        run_pair "$TMP/other"
        [[ $HOST_STATUS == 4 && $JOIN_STATUS == 4 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
        for side in host join; do
            grep -q "game files (DATA) differ" "$TMP/$side.err" || fail "$side was not told"
        done
        ;;
    recordings)
        # Both machines record the game; each recording replays to the same checkpoints.
        write_pair "battle field=5 difficulty=1 p0=4 p1=2 hp0=40 hp1=40" \
            "net record $TMP/host.rec" "net record $TMP/join.rec"
        echo "net cpu 1" >> "$TMP/host.txt"
        echo "net cpu 2" >> "$TMP/join.txt"
        run_pair
        [[ $HOST_STATUS == 0 && $JOIN_STATUS == 0 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
        diff <(grep '^check' "$TMP/host.rec") <(grep '^check' "$TMP/join.rec") > /dev/null ||
            fail "the recordings' checkpoints differ"
        [[ $(grep -c '^check' "$TMP/host.rec") -gt 5 ]] || fail "too few checkpoints"
        for side in host join; do
            timeout "$BOUND" "$SIM" "$TMP/$side.rec" > /dev/null 2> "$TMP/$side-replay.err" ||
                fail "$side's recording does not replay: $(grep -v 'cannot load' "$TMP/$side-replay.err" | head -3)"
        done
        ;;
    out-of-step)
        # The joiner's game goes its own way at frame 300, one of the frames whose state hash
        # the two machines compare: both stop and write a report with both states. Nobody
        # presses anything, so no guess is wrong and no rollback takes the change back.
        write_pair "battle field=2 difficulty=2 p0=5 p1=1" "" ""
        echo "net upset 300" >> "$TMP/join.txt"
        export XDG_CACHE_HOME="$TMP/cache"
        run_pair
        [[ $HOST_STATUS == 4 && $JOIN_STATUS == 4 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
        for side in host join; do
            grep -q "The two games went out of step. Report: $TMP/cache/skyduel/" "$TMP/$side.err" ||
                fail "$side was not told"
        done
        reports=("$TMP"/cache/skyduel/out-of-step-*-frame300-*.txt)
        [[ ${#reports[@]} == 2 ]] || fail "expected two reports, found ${#reports[@]}"
        grep -q "fieldObjects\[15\].clock=0 | 1" "${reports[0]}" "${reports[1]}" ||
            fail "the reports do not name the value that differs"
        ;;
    nobody-there)
        # A join that finds nobody gives up by itself (within 10 seconds) and says so.
        printf '%s\n' "net join 127.0.0.1:$PORT" "trace screens" "frames 200000" > "$TMP/join.txt"
        started_at=$(date +%s%N)
        timeout "$BOUND" "$SIM" "$TMP/join.txt" > "$TMP/join.out" 2> "$TMP/join.err"
        JOIN_STATUS=$?
        gave_up_ms=$((($(date +%s%N) - started_at) / 1000000))
        ((gave_up_ms < 10000)) || fail "the joiner took $gave_up_ms ms to give up"
        [[ $JOIN_STATUS == 4 ]] || fail "the joiner's exit status is $JOIN_STATUS"
        grep -q "Nobody answered at 127.0.0.1:$PORT." "$TMP/join.err" || fail "no message"
        tail -1 "$TMP/join.out" | grep -q '"screen":"title"' || fail "not back at the title"
        ;;
    realtime-loopback)
        # On the bare loopback (well under a millisecond) the round trip shown is within 2 ms;
        # a millisecond more is allowed for a machine busy with the rest of the suite.
        realtime_pair "" 0 3
        ;;
    realtime-delayed)
        # 50 ms each way through the shim: within 5 ms of 100 (3 more for a busy machine). The
        # host starts the game half a trip before the joiner, three frames ahead; the time sync
        # brings the clocks together, so each side guesses wrong about as often as the other:
        # the rollbacks of one are within a factor of 1.5 of the other's (a quiet machine; this
        # short battle beside the rest of the suite is allowed 2).
        realtime_pair "net lossy delay=50" 100 8
        host=$(figure host rollbacks)
        join=$(figure join rollbacks)
        ((host > 0 && join > 0)) || fail "rollbacks $host and $join: a side never guessed wrong"
        ((host <= 2 * join && join <= 2 * host)) ||
            fail "rollbacks $host and $join: one side takes them all"
        ;;
    ipv6-join)
        # The host waits on both families; the joiner names it by its IPv6 loopback address.
        if ! ip -6 addr show dev lo 2>/dev/null | grep -q "::1/128"; then
            echo "skipped ($CASE): this machine's loopback has no IPv6 address"
            exit 0
        fi
        write_pair "battle field=3 difficulty=2 p0=2 p1=2 hp0=20 hp1=20" "net cpu 3" "net cpu 3"
        sed -i "s/^net join 127.0.0.1:/net join [::1]:/" "$TMP/join.txt"
        run_pair
        [[ $HOST_STATUS == 0 && $JOIN_STATUS == 0 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
        same_traces
        ended_at_result host
        ;;
    junk-flood)
        # While two machines play in real time, strangers on 20 ports send the host junk,
        # openings, and datagrams dressed as ours with nothing behind them: the game plays on to
        # its end with the same traces, the host waits for nothing, and counts what it dropped.
        cat > "$TMP/junk.py" << 'PY'
import os, random, socket, sys, time
port, seconds = int(sys.argv[1]), float(sys.argv[2])
socks = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(20)]
rng = random.Random(5)
kinds = [lambda: bytes(rng.randrange(256) for _ in range(rng.randrange(80))),
         lambda: b"SK\x01" + os.urandom(32), lambda: b"SK\x02" + os.urandom(64),
         lambda: b"SK\x04" + os.urandom(rng.randrange(60)),
         lambda: b"SK\x05" + os.urandom(rng.randrange(100))]
end = time.time() + seconds
while time.time() < end:
    for s in socks:
        s.sendto(rng.choice(kinds)(), ("127.0.0.1", port))
    time.sleep(0.005)
PY
        battle="battle field=3 difficulty=2 p0=2 p1=2 hp0=10 hp1=10"
        printf '%s\n' "net host $PORT" "net realtime" "net cpu 3" "$battle" "trace battle" \
            "frames 200000" > "$TMP/host.txt"
        printf '%s\n' "net join 127.0.0.1:$PORT" "net realtime" "net cpu 3" "$battle" \
            "trace battle" "frames 200000" > "$TMP/join.txt"
        timeout "$BOUND" "$SIM" "$TMP/host.txt" > "$TMP/host.out" 2> "$TMP/host.err" &
        host=$!
        sleep 0.3
        python3 "$TMP/junk.py" "$PORT" 8 &
        timeout "$BOUND" "$SIM" "$TMP/join.txt" > "$TMP/join.out" 2> "$TMP/join.err"
        JOIN_STATUS=$?
        wait $host
        HOST_STATUS=$?
        [[ $HOST_STATUS == 0 && $JOIN_STATUS == 0 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
        cmp -s "$TMP/host.out" "$TMP/join.out" || fail "the traces differ"
        ended_at_result host
        (($(figure host dropped) > 1000)) || fail "the host counted $(figure host dropped) dropped"
        (($(figure host waited) <= 10)) || fail "the host waited $(figure host waited) frames"
        ;;
    *)
        echo "unknown case $CASE"
        exit 2
        ;;
esac
echo "ok ($CASE)"

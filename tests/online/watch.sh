#!/usr/bin/env bash
# Spectators of an online game: two skyduel-sim players and spectators, all over the loopback,
# paced by the real clock. Each case runs on ports of its own and is bounded in time (a stuck
# process is killed; the test then fails).
#
#   tests/online/watch.sh SIM CASE [WORKDIR]
#
# CASE: watch-battle, late-arrival, watch-code (with the skyduel-lobby beside SIM),
# hostile-spectators, refused; eight-spectators (the bench's row, not a test).
# WORKDIR holds DATA (the build folder; default: the folder of SIM).
set -uo pipefail

SIM=$(realpath "${1:?usage: $0 SIM CASE [WORKDIR]}")
CASE=${2:?usage: $0 SIM CASE [WORKDIR]}
WORK=$(realpath "${3:-$(dirname "$SIM")}")
cd "$WORK" || exit 1
TMP=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$TMP"' EXIT
BOUND=${BOUND:-120}  # seconds a process may run at most

case_offset() {
    case "$1" in
        watch-battle) echo 0 ;; hostile-spectators) echo 1 ;; refused) echo 2 ;;
        late-arrival) echo 4 ;; watch-code) echo 5 ;; *) echo 3 ;;
    esac
}
# Even, so the spectators' port (the game's + 1) is this case's too.
PORT=$((30000 + (($$ * 8 + $(case_offset "$CASE") * 997) % 30000) / 2 * 2))

fail() {
    echo "FAIL ($CASE): $*"
    for f in "$TMP"/*.err; do echo "--- $f"; grep -v "cannot load" "$f" | tail -5; done
    exit 1
}

# The figure NAME= of the end-of-run line in FILE.err.
figure() {
    grep -o "\b$2=[0-9]*" "$TMP/$1.err" | tail -1 | cut -d= -f2
}

# Key presses for the host's player against an idle joiner: a short battle. (Not the same
# battle from run to run: a key line counts presented frames, the waiting screen's included.)
host_keys() {
    local frame=220 names=(Left Right Z C X LShift Up Down)
    for i in $(seq 0 300); do
        echo "key $frame-$((frame + 3 + (i * 7) % 25)) ${names[$((i * 5 % 8))]}"
        frame=$((frame + 2 + (i * 11) % 17))
    done
}

# The players' scenarios. $1: the battle; $2: "keys" (the host presses keys, the joiner
# nothing) or "cpu" (the computer plays each side on its own machine); $3: the host's extra line.
write_players() {
    local battle=$1 who=$2 extra=$3
    printf '%s\n' "net host $PORT" "net realtime" "$battle" "trace battle" "frames 200000" \
        "$extra" > "$TMP/host.txt"
    printf '%s\n' "net join 127.0.0.1:$PORT" "net realtime" "$battle" "trace battle" \
        "frames 200000" > "$TMP/join.txt"
    if [[ $who == keys ]]; then
        host_keys >> "$TMP/host.txt"
    else
        echo "net cpu 3" >> "$TMP/host.txt"
        echo "net cpu 2" >> "$TMP/join.txt"
    fi
}

# A spectator's scenario NAME.txt; extra lines after the name.
write_watcher() {
    local name=$1
    shift
    printf '%s\n' "net watch 127.0.0.1:$PORT" "net realtime" "trace battle" "frames 200000" "$@" \
        > "$TMP/$name.txt"
}

start_players() {
    timeout "$BOUND" "$SIM" "$TMP/host.txt" > "$TMP/host.out" 2> "$TMP/host.err" &
    HOST_PID=$!
    sleep 0.3
    timeout "$BOUND" "$SIM" "$TMP/join.txt" > "$TMP/join.out" 2> "$TMP/join.err" &
    JOIN_PID=$!
}

wait_players() {
    wait "$HOST_PID"
    HOST_STATUS=$?
    wait "$JOIN_PID"
    JOIN_STATUS=$?
    [[ $HOST_STATUS == 0 && $JOIN_STATUS == 0 ]] || fail "players' exit statuses $HOST_STATUS $JOIN_STATUS"
    [[ -s "$TMP/host.out" ]] || fail "the host traced nothing"
    cmp -s "$TMP/host.out" "$TMP/join.out" || fail "the players' traces differ"
}

# The spectator NAME's run in the background.
start_watcher() {
    timeout "$BOUND" "$SIM" "$TMP/$1.txt" > "$TMP/$1.out" 2> "$TMP/$1.err" &
    eval "${1}_PID=$!"
}

# The first frame NAME showed.
first_frame() {
    head -1 "$TMP/$1.out" | grep -o '"frame":[0-9]*' | cut -d: -f2
}

# NAME showed every frame the players settled from the one it started at (the first, or the
# one after the game as it stood when it arrived mid-battle), the same.
same_as_players() {
    local name=$1 first from
    first=$(first_frame "$name")
    [[ -n $first ]] || fail "$name showed nothing"
    from=$(grep -n "^{\"frame\":$first," "$TMP/host.out" | cut -d: -f1)
    [[ -n $from ]] || fail "the players never settled $name's first frame $first"
    cmp -s <(tail -n "+$from" "$TMP/host.out") "$TMP/$name.out" ||
        fail "$name's trace differs from the players' from frame $first: $(diff <(tail -n "+$from" "$TMP/host.out") "$TMP/$name.out" | head -3 | cut -c1-200)"
}

# A spectator saw the game as the players did and was told it was over.
watched_it_all() {
    local name=$1 status=$2
    [[ $status == 0 ]] || fail "$name's exit status $status"
    same_as_players "$name"
    grep -q "The game you watched is over." "$TMP/$name.err" || fail "$name was not told the game is over"
}

case "$CASE" in
    watch-battle)
        # A spectator who arrives two seconds into the game (mid-battle) sees every settled
        # frame as the players do, and its recording replays to the host's checkpoints.
        write_players "battle field=3 difficulty=2 p0=2 p1=4 hp0=30 hp1=30" cpu "net spectators"
        echo "net record $TMP/host.rec" >> "$TMP/host.txt"
        write_watcher late "net record $TMP/late.rec"
        start_players
        sleep 2
        start_watcher late
        wait "$late_PID"
        late_status=$?
        wait_players
        watched_it_all late "$late_status"
        grep -q '"fightBegun":1' "$TMP/host.out" || fail "the battle never began"
        # It records, so it was sent every frame from the first.
        [[ $(first_frame late) == $(first_frame host) ]] ||
            fail "the spectator's first frame is not the players' first"
        diff <(grep '^check' "$TMP/host.rec") <(grep '^check' "$TMP/late.rec") > /dev/null ||
            fail "the spectator's recording's checkpoints differ from the host's"
        [[ $(grep -c '^check' "$TMP/late.rec") -gt 5 ]] || fail "too few checkpoints"
        timeout "$BOUND" "$SIM" "$TMP/late.rec" > /dev/null 2> "$TMP/late-replay.err" ||
            fail "the spectator's recording does not replay"
        [[ $(figure host spectators) == 1 ]] || fail "the host did not count its spectator"
        # Both players' screens said so: the joiner was told by the host.
        [[ $(figure host watched) == 1 && $(figure join watched) == 1 ]] ||
            fail "the players were not both shown \"1 watching\" ($(figure host watched), $(figure join watched))"
        ;;
    late-arrival)
        # A spectator who arrives once the battle has run for a while starts from the game as
        # it stands after a recent settled frame: from there on it shows what the players
        # settled, frame for frame, to the end; before it, nothing.
        write_players "battle field=6 difficulty=2 p0=2 p1=4 hp0=60 hp1=60" cpu "net spectators"
        write_watcher late
        start_players
        # Until the players have settled some 400 frames (the fight began at 211; the field
        # has sent its objects in).
        for _ in $(seq 200); do
            (($(wc -l < "$TMP/host.out") >= 400)) && break
            sleep 0.05
        done
        start_watcher late
        wait "$late_PID"
        late_status=$?
        wait_players
        watched_it_all late "$late_status"
        (($(first_frame late) > 400)) ||
            fail "the spectator started at frame $(first_frame late), not from a state past 400"
        [[ $(figure host spectators) == 1 ]] || fail "the host did not count its spectator"
        ;;
    watch-code)
        # Spectators who know only the room's code ask a real skyduel-lobby on the loopback:
        # the host's spectators' socket shows the room there while the game runs, and the
        # lobby sends the spectator to it (and tells it one is coming). The spectator watches
        # the battle as the players settle it; one asking for a code nobody hosts is told so.
        LOBBY=$(dirname "$SIM")/skyduel-lobby
        LOBBY_PORT=$((PORT + 2))
        "$LOBBY" --listen "127.0.0.1:$LOBBY_PORT" > "$TMP/lobby.log" 2>&1 &
        sleep 0.3
        battle="battle field=3 difficulty=2 p0=2 p1=4 hp0=60 hp1=60"
        meet=("net lobby 127.0.0.1:$LOBBY_PORT" "net port-mapping off" "net realtime" "$battle"
            "trace battle" "frames 200000")
        printf '%s\n' "${meet[@]}" "net host-room $PORT" "net spectators" "net cpu 3" > "$TMP/host.txt"
        timeout "$BOUND" "$SIM" "$TMP/host.txt" > "$TMP/host.out" 2> "$TMP/host.err" &
        HOST_PID=$!
        code=""
        for _ in $(seq 100); do
            code=$(head -1 "$TMP/host.out" 2>/dev/null | sed -n 's/^{"room":"\([2-9A-Z]\{6\}\)"}$/\1/p')
            [[ -n $code ]] && break
            sleep 0.1
        done
        [[ -n $code ]] || fail "the host printed no room code"
        printf '%s\n' "${meet[@]}" "net join-room $code" "net cpu 2" > "$TMP/join.txt"
        timeout "$BOUND" "$SIM" "$TMP/join.txt" > "$TMP/join.out" 2> "$TMP/join.err" &
        JOIN_PID=$!
        for _ in $(seq 200); do
            (($(wc -l < "$TMP/join.out") >= 300)) && break
            sleep 0.05
        done
        printf '%s\n' "net lobby 127.0.0.1:$LOBBY_PORT" "net watch-code $code" "net realtime" \
            "trace battle" "frames 200000" > "$TMP/bycode.txt"
        start_watcher bycode
        # A code in the right form that no room has (the host's own code changed).
        other=$([[ ${code:0:1} == 2 ]] && echo "3${code:1}" || echo "2${code:1}")
        printf '%s\n' "net lobby 127.0.0.1:$LOBBY_PORT" "net watch-code $other" "frames 200000" \
            > "$TMP/nobody.txt"
        timeout 30 "$SIM" "$TMP/nobody.txt" > "$TMP/nobody.out" 2> "$TMP/nobody.err"
        nobody_status=$?
        wait "$bycode_PID"
        bycode_status=$?
        wait "$HOST_PID"
        host_status=$?
        wait "$JOIN_PID"
        join_status=$?
        [[ $host_status == 0 && $join_status == 0 ]] || fail "players' exit statuses $host_status $join_status"
        # The host's first line is its room's code; its trace follows.
        sed -i 1d "$TMP/host.out"
        cmp -s "$TMP/host.out" "$TMP/join.out" || fail "the players' traces differ"
        watched_it_all bycode "$bycode_status"
        [[ $(figure host spectators) == 1 ]] || fail "the host did not count its spectator"
        [[ $nobody_status == 4 ]] || fail "the spectator of nobody's room: exit status $nobody_status, not 4"
        grep -q "Nobody is hosting room $other" "$TMP/nobody.err" ||
            fail "the spectator of nobody's room was not told so: $(tail -1 "$TMP/nobody.err")"
        ;;
    hostile-spectators)
        # The same battle twice: alone, then with a spectator killed mid-battle, one that
        # sends garbage, and one behind a link that loses 5% each way. Anything a spectator
        # changed in the host's game would put it out of step with the joiner's: both still
        # trace alike, to the battle's end, and waited no more than a few frames longer than
        # alone; the lossy one saw every frame from the one it started at.
        write_players "battle field=1 difficulty=2 p0=2 p1=3 hp0=10 hp1=3" keys "net spectators"
        start_players
        wait_players
        mv "$TMP/host.out" "$TMP/alone.out"
        for side in host join; do cp "$TMP/$side.err" "$TMP/alone-$side.err"; done
        write_watcher killed
        write_watcher lossy "net lossy loss=5 seed=7"
        start_players
        sleep 1
        # Without `timeout` between: the signal must reach the spectator itself.
        "$SIM" "$TMP/killed.txt" > "$TMP/killed.out" 2> "$TMP/killed.err" &
        killed_PID=$!
        start_watcher lossy
        python3 - "$PORT" > "$TMP/garbage.err" 2>&1 <<'PY' &
import os, random, socket, sys, time
# Junk at the spectators' port for six seconds: random bytes, openings of the right shape
# with other keys, and cut ones, from a socket that never completes anything.
port = int(sys.argv[1]) + 1
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
r = random.Random(5)
end = time.monotonic() + 6
sent = 0
while time.monotonic() < end and sent < 20000:
    kind = sent % 3
    if kind == 0:
        data = os.urandom(r.randint(1, 1500))
    elif kind == 1:
        data = b"SW\x02\x01" + os.urandom(48) + b"\x00"
    else:
        data = b"SW\x02\x03" + os.urandom(r.randint(0, 40))
    s.sendto(data, ("127.0.0.1", port))
    sent += 1
    time.sleep(0.002)
print("sent", sent)
PY
        garbage=$!
        sleep 2
        kill -9 "$killed_PID" 2>/dev/null
        wait "$killed_PID" 2>/dev/null
        [[ -s "$TMP/killed.out" ]] || fail "the spectator to be killed saw nothing before it was"
        wait "$lossy_PID"
        lossy_status=$?
        wait "$garbage"
        wait_players
        grep -q '"hp":0,' <(tail -1 "$TMP/host.out") || fail "the battle did not end with a knock-out"
        (($(figure host spectators) == 2)) || fail "the host did not see both spectators"
        watched_it_all lossy "$lossy_status"
        for side in host join; do
            alone=$(grep -o "\bwaited=[0-9]*" "$TMP/alone-$side.err" | cut -d= -f2)
            now=$(figure $side waited)
            ((now <= alone + 10)) || fail "$side waited $now frames with spectators, $alone alone"
        done
        (($(figure host spectator-junk) > 100)) || fail "the host counted no junk"
        ;;
    refused)
        # A host whose player turned spectators away says so; the spectator leaves with the
        # message, and the game goes on unwatched.
        write_players "battle field=3 difficulty=2 p0=2 p1=4 hp0=5 hp1=5" cpu "net spectators off"
        write_watcher turned
        start_players
        sleep 1
        start_watcher turned
        wait "$turned_PID"
        turned_status=$?
        wait_players
        [[ $turned_status == 4 ]] || fail "the spectator's exit status $turned_status, not 4"
        grep -q "takes no spectators" "$TMP/turned.err" || fail "the spectator was not told why"
        ;;
    eight-spectators)
        # The bench: the host's processor time per settled frame (the whole process, start-up
        # included) and its upload to the spectators per second of play, with eight spectators
        # from the start, against the same battle unwatched. Prints one row of the bench table.
        battle="battle field=3 difficulty=2 p0=2 p1=4 hp0=60 hp1=60"
        write_players "$battle" cpu "net spectators"
        start_players
        wait_players
        alone_us=$(($(figure host cpu-ms) * 1000 / $(figure host frames)))
        start_players
        for i in 1 2 3 4 5 6 7 8; do
            write_watcher "w$i"
            (sleep 0.5; exec timeout "$BOUND" "$SIM" "$TMP/w$i.txt" > "$TMP/w$i.out" 2> "$TMP/w$i.err") &
        done
        wait_players
        wait
        for i in 1 2 3 4 5 6 7 8; do
            same_as_players "w$i"
        done
        [[ $(figure host spectators) == 8 ]] || fail "the host had $(figure host spectators) spectators at most, not 8"
        frames=$(figure host frames)
        watched_us=$(($(figure host cpu-ms) * 1000 / frames))
        upload=$(($(figure host spectator-bytes) * 60 / frames / 1024))
        met=no
        ((watched_us <= alone_us + 1000 && upload <= 64)) && met=yes
        echo "| Host of an online battle with 8 spectators on the loopback: processor time per frame (whole process; unwatched in brackets) and upload to them | $((watched_us / 1000)).$(printf '%03d' $((watched_us % 1000))) ms ($((alone_us / 1000)).$(printf '%03d' $((alone_us % 1000))) ms); ${upload} KiB/s | <= 1 ms more; <= 64 KiB/s | $met |"
        exit 0
        ;;
    *)
        echo "unknown case $CASE"
        exit 2
        ;;
esac
echo "ok ($CASE)"

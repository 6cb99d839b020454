#!/usr/bin/env bash
# Players who know no address meet through a real skyduel-lobby on the loopback, each a
# skyduel-sim process talking to it from its own game socket, and play the battle to its end.
#
#   tests/online/lobby_meeting.sh SIM LOBBY CASE [WORKDIR]
#
# CASE: room-battle (host-room, then join-room with the code it printed: equal traces, both
# sides say path=lan, as the loopback is one machine behind one "router"), quick-pair (two
# quick-match players are paired and play), lobby-killed (the lobby dies as the battle begins:
# the battle goes on to its end), wrong-code (a code no room has: the words, exit 4),
# silent-lobby (nobody at the lobby's address: the words within a few seconds, exit 4).
# WORKDIR holds DATA (the build folder; default: the folder of SIM).
set -uo pipefail

SIM=$(realpath "${1:?usage: $0 SIM LOBBY CASE [WORKDIR]}")
LOBBY=$(realpath "${2:?usage: $0 SIM LOBBY CASE [WORKDIR]}")
CASE=${3:?usage: $0 SIM LOBBY CASE [WORKDIR]}
WORK=$(realpath "${4:-$(dirname "$SIM")}")
cd "$WORK" || exit 1
TMP=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$TMP"' EXIT
BOUND=${BOUND:-90}  # seconds a process may run at most

case_offset() {
    case "$1" in
        room-battle) echo 0 ;; quick-pair) echo 1 ;; lobby-killed) echo 2 ;; wrong-code) echo 3 ;;
        silent-lobby) echo 4 ;; *) echo 5 ;;
    esac
}
# Below the kernel's ephemeral range, apart from loopback.sh's ports (20000-25999).
BASE=$((26000 + ($$ * 4 + $(case_offset "$CASE") * 1009) % 6000))
LOBBY_PORT=$BASE
GAME_PORT=$((BASE + 1))

fail() {
    echo "FAIL ($CASE): $*"
    for f in "$TMP"/*.err; do echo "--- $f"; grep -v "cannot load" "$f" | tail -5; done
    exit 1
}

start_lobby() {
    "$LOBBY" --listen "127.0.0.1:$LOBBY_PORT" > "$TMP/lobby.log" 2>&1 &
    LOBBY_PID=$!
    sleep 0.3
}

BATTLE="battle field=3 difficulty=2 p0=1 p1=4 hp0=30 hp1=30"
# A scenario: its meeting line, its computer level, then any more lines.
scenario() {
    local file=$1 meet=$2 level=$3
    shift 3
    printf '%s\n' "net lobby 127.0.0.1:$LOBBY_PORT" "$meet" "net cpu $level" "$BATTLE" \
        "trace battle" "frames 200000" "$@" > "$TMP/$file.txt"
}

# The room code the host printed on its first line, once it has.
room_code() {
    local code=""
    for _ in $(seq 100); do
        code=$(head -1 "$TMP/host.out" 2>/dev/null | sed -n 's/^{"room":"\([2-9A-Z]\{6\}\)"}$/\1/p')
        [[ -n "$code" ]] && break
        sleep 0.1
    done
    echo "$code"
}

path_of() {
    grep -o '\bpath=[a-z]*' "$TMP/$1.err" | tail -1 | cut -d= -f2
}

ended_at_result() {
    local last
    last=$(grep '"fieldType"' "$TMP/$1.out" | tail -1)
    [[ "$last" =~ \"hp\":0, || "$last" =~ \"roundTimer\":0, ]] || fail "$1's last battle frame is not an ended battle"
}

# The host's trace after its room line against the joiner's.
same_traces() {
    tail -n +2 "$TMP/host.out" > "$TMP/host.trace"
    [[ -s "$TMP/host.trace" ]] || fail "the host traced nothing"
    cmp -s "$TMP/host.trace" "$TMP/join.out" || fail "the traces differ: $(diff "$TMP/host.trace" "$TMP/join.out" | head -3)"
}

# Host a room, join it by the code it printed; statuses in HOST_STATUS and JOIN_STATUS.
room_pair() {
    scenario host "net host-room $GAME_PORT" 2
    timeout "$BOUND" "$SIM" "$TMP/host.txt" > "$TMP/host.out" 2> "$TMP/host.err" &
    local host=$!
    local code
    code=$(room_code)
    [[ -n "$code" ]] || fail "the host printed no room code"
    scenario join "net join-room $code" 3
    timeout "$BOUND" "$SIM" "$TMP/join.txt" > "$TMP/join.out" 2> "$TMP/join.err" &
    local join=$!
    JOIN_PID=$join
    [[ -n "${1:-}" ]] && "$1"
    wait $join
    JOIN_STATUS=$?
    wait $host
    HOST_STATUS=$?
}

kill_lobby_when_battle_begins() {
    for _ in $(seq 200); do
        grep -q '"fieldType"' "$TMP/join.out" 2>/dev/null && break
        sleep 0.05
    done
    kill "$LOBBY_PID"
    wait "$LOBBY_PID" 2>/dev/null
    # Killed while the battle was still being played, not after it.
    kill -0 "$JOIN_PID" 2>/dev/null && LOBBY_KILLED=1
}

case "$CASE" in
    room-battle)
        start_lobby
        room_pair
        [[ $HOST_STATUS == 0 && $JOIN_STATUS == 0 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
        same_traces
        ended_at_result join
        for side in host join; do
            [[ $(path_of $side) == lan ]] || fail "$side's path is '$(path_of $side)', not lan"
        done
        ;;
    lobby-killed)
        start_lobby
        LOBBY_KILLED=0
        # Paced by the real clock, so the battle lasts long after the lobby is gone.
        BATTLE="battle field=3 difficulty=2 p0=1 p1=4 hp0=6 hp1=6"$'\n'"net realtime"
        room_pair kill_lobby_when_battle_begins
        [[ $LOBBY_KILLED == 1 ]] || fail "the lobby was not killed during the battle"
        [[ $HOST_STATUS == 0 && $JOIN_STATUS == 0 ]] || fail "exit statuses $HOST_STATUS $JOIN_STATUS"
        same_traces
        ended_at_result join
        ;;
    quick-pair)
        start_lobby
        # Two players who asked for anyone: the first waits, the second is paired with it.
        scenario first "net quick $GAME_PORT" 2
        scenario second "net quick $GAME_PORT" 3
        timeout "$BOUND" "$SIM" "$TMP/first.txt" > "$TMP/first.out" 2> "$TMP/first.err" &
        first=$!
        sleep 0.5
        timeout "$BOUND" "$SIM" "$TMP/second.txt" > "$TMP/second.out" 2> "$TMP/second.err"
        second_status=$?
        wait $first
        first_status=$?
        [[ $first_status == 0 && $second_status == 0 ]] || fail "exit statuses $first_status $second_status"
        [[ -s "$TMP/first.out" ]] || fail "nothing was traced"
        cmp -s "$TMP/first.out" "$TMP/second.out" || fail "the traces differ"
        ended_at_result first
        [[ $(path_of first) == lan && $(path_of second) == lan ]] ||
            fail "paths '$(path_of first)' and '$(path_of second)', not lan"
        ;;
    wrong-code)
        start_lobby
        scenario join "net join-room 22XXQQ" 3
        timeout 30 "$SIM" "$TMP/join.txt" > "$TMP/join.out" 2> "$TMP/join.err"
        status=$?
        [[ $status == 4 ]] || fail "exit status $status, not 4"
        grep -q "skyduel-sim: No game has the code 22XXQQ" "$TMP/join.err" || fail "no words for the wrong code"
        # Not six characters of the codes' alphabet: said before the lobby is asked.
        scenario bad "net join-room K0O1" 3
        timeout 30 "$SIM" "$TMP/bad.txt" > /dev/null 2> "$TMP/bad.err"
        status=$?
        [[ $status == 4 ]] || fail "exit status $status for a malformed code, not 4"
        grep -q "A room code has 6 letters and digits" "$TMP/bad.err" || fail "no words for the malformed code"
        ;;
    silent-lobby)
        # Nobody listens at the lobby's port: the join gives up with the words.
        scenario join "net join-room K7QM2X" 3
        timeout 30 "$SIM" "$TMP/join.txt" > "$TMP/join.out" 2> "$TMP/join.err"
        status=$?
        [[ $status == 4 ]] || fail "exit status $status, not 4"
        grep -q "The lobby at 127.0.0.1:$LOBBY_PORT does not answer." "$TMP/join.err" ||
            fail "no words for the silent lobby"
        ;;
    *)
        echo "unknown case $CASE"
        exit 2
        ;;
esac
echo "ok ($CASE)"

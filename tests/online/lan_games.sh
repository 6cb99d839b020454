#!/usr/bin/env bash
# LAN games: two skyduel-sim processes on one LAN (machines in network namespaces of their own
# behind the rig's home router, on its LAN bridge), the host announcing its game (`net host` +
# `net announce`), the joiner joining the first game it hears of (`net lan`). Made and removed
# by the test, as root; exits 77 with the reason where the namespaces cannot be made.
#
#   tests/online/lan_games.sh SIM CASE [WORKDIR]
#
# CASE battle: the joiner listens before the host is there; the battle plays to its end with
#   the same traces on both, and the joiner's end-of-run line says path=lan.
# CASE room: a room hosted through a lobby that never answers (`net host-room` + `net announce`)
#   is still announced and joined on the LAN, both sides saying path=lan.
# CASE forged: a stranger on the LAN broadcasts junk and another build's game all along: a
#   joiner that hears only those says so; with the real host there it joins the real game; a
#   second listener on the joiner's machine hears the host too, and hears no more once the
#   game has begun.
# WORKDIR holds DATA (the build folder; default: the folder of SIM).
set -uo pipefail

SIM=$(realpath "${1:?usage: $0 SIM CASE [WORKDIR]}")
CASE=${2:?usage: $0 SIM CASE [WORKDIR]}
WORK=$(realpath "${3:-$(dirname "$SIM")}")
HERE=$(dirname "$(realpath "$0")")
source "$HERE/../netlab/rig.sh"
rig_require || exit 77
RIG_BOUND_S=180
rig_start "lan$$r$RANDOM-"
cd "$WORK" || exit 1
BOUND=90  # seconds a simulator may run at most
HOST_IP=192.168.1.10
BATTLE="battle field=3 difficulty=2 p0=1 p1=2 hp0=20 hp1=20"

fail() {
    echo "FAIL ($CASE): $*"
    for f in "$RIG_DIR"/*.err; do echo "--- $f"; grep -v "cannot load" "$f" | tail -5; done
    exit 1
}

# One LAN, 192.168.1.0/24, behind a home router: the host, the joiner and a stranger.
rig_router home 30 cone 1
rig_lan_host host home 1 10
rig_lan_host join home 1 20
rig_lan_host stranger home 1 30

# The two scenarios; extra lines for both in $1.
write_pair() {
    local extra=$1
    printf '%s\n' "net host 7650" "net announce" "net cpu 3" "$BATTLE" "trace battle" \
        "frames 200000" "$extra" > "$RIG_DIR/host.txt"
    printf '%s\n' "net lan" "net cpu 3" "$BATTLE" "trace battle" "frames 200000" "$extra" \
        > "$RIG_DIR/join.txt"
}

# A simulator on machine NS with scenario NAME.txt; its pid in SIM_PID.
start_sim() {
    local ns=$1 name=$2
    rig_exec "$ns" timeout "$BOUND" "$SIM" "$RIG_DIR/$name.txt" > "$RIG_DIR/$name.out" \
        2> "$RIG_DIR/$name.err" &
    SIM_PID=$!
}

# Both ended well, joined the host's game, with the same battle to its end and path=lan.
played_over_lan() {
    local host_status=$1 join_status=$2 last
    [[ $host_status == 0 && $join_status == 0 ]] ||
        fail "exit statuses: host $host_status, joiner $join_status"
    grep -q "joining the LAN game \".*\" at $HOST_IP:7650\$" "$RIG_DIR/join.err" ||
        fail "the joiner did not join the host's game"
    grep -q '"fieldType"' "$RIG_DIR/host.out" || fail "no battle was traced"
    cmp -s "$RIG_DIR/host.out" "$RIG_DIR/join.out" ||
        fail "the traces differ: $(diff "$RIG_DIR/host.out" "$RIG_DIR/join.out" | head -3)"
    last=$(grep '"fieldType"' "$RIG_DIR/host.out" | tail -1)
    [[ "$last" =~ \"hp\":0, || "$last" =~ \"roundTimer\":0, ]] ||
        fail "the last battle frame is not an ended battle"
    grep -q '^frames=.* path=lan$' "$RIG_DIR/join.err" ||
        fail "the joiner's end-of-run line does not say path=lan"
}

# Lines in FILE (0 when it does not exist yet).
lines() { [[ -f $1 ]] && wc -l < "$1" || echo 0; }

case "$CASE" in
    battle)
        write_pair ""
        # The joiner first: it listens for a game while the host is still starting.
        start_sim join join
        join=$SIM_PID
        sleep 1
        start_sim host host
        host=$SIM_PID
        wait $join
        join_status=$?
        wait $host
        played_over_lan $? $join_status
        ;;
    forged)
        rig_spawn stranger "$RIG_DIR/stranger.log" python3 "$HERE/lan_stranger.py" forge \
            192.168.1.255 100
        sleep 0.5
        # Only the stranger speaks: junk, and a game of another build.
        printf '%s\n' "net lan" "frames 200000" > "$RIG_DIR/alone.txt"
        start_sim join alone
        wait $SIM_PID
        status=$?
        [[ $status == 4 ]] || fail "a joiner that heard only strangers ended with status $status"
        grep -q "only games of another version were announced on the local network" \
            "$RIG_DIR/alone.err" || fail "the joiner did not say what it heard"

        # The real host beside the stranger, both paced by the clock, so the battle lasts while
        # the listener listens (a shorter one than the other case's: seconds of real time).
        BATTLE="battle field=3 difficulty=2 p0=3 p1=5 hp0=5 hp1=5"
        write_pair "net realtime"
        rig_spawn join "$RIG_DIR/heard.log" python3 "$HERE/lan_stranger.py" listen "$HOST_IP" 90
        sleep 0.3
        start_sim host host
        host=$SIM_PID
        start_sim join join
        join=$SIM_PID
        for _ in $(seq 100); do
            grep -q "joining the LAN game" "$RIG_DIR/join.err" 2> /dev/null && break
            sleep 0.1
        done
        grep -q "joining the LAN game" "$RIG_DIR/join.err" || fail "the joiner found no game"
        # A second or more into the game: the host has stopped announcing. Two and a half
        # announcement periods later the listener has still heard nothing more.
        sleep 1
        before=$(lines "$RIG_DIR/heard.log")
        sleep 2.5
        after=$(lines "$RIG_DIR/heard.log")
        ((before >= 1)) || fail "a second listener on the joiner's machine never heard the host"
        ((after == before)) || fail "the host went on announcing after its game began"
        kill -0 $host 2> /dev/null || fail "the game ended before the listener could tell"
        wait $join
        join_status=$?
        wait $host
        played_over_lan $? $join_status
        ;;
    room)
        # A room hosted through a lobby that never answers (nothing listens at its address):
        # the host says so and goes on announcing its game, and a LAN player joins it there.
        write_pair ""
        sed -i 's/^net host 7650$/net host-room 7650\nnet lobby 127.0.0.1:9/' "$RIG_DIR/host.txt"
        start_sim host host
        host=$SIM_PID
        # Past the five seconds the host gives its lobby: it waits on for LAN players alone.
        for _ in $(seq 80); do
            grep -q "does not answer" "$RIG_DIR/host.err" 2> /dev/null && break
            sleep 0.1
        done
        start_sim join join
        join=$SIM_PID
        wait $join
        join_status=$?
        wait $host
        host_status=$?
        grep -q "The lobby at 127.0.0.1:9 does not answer. Only players on this network can join." \
            "$RIG_DIR/host.err" || fail "the host did not say that its lobby is silent"
        played_over_lan $host_status $join_status
        grep -q '^frames=.* path=lan$' "$RIG_DIR/host.err" ||
            fail "the host's end-of-run line does not say path=lan"
        ;;
    *)
        echo "unknown case $CASE"
        exit 2
        ;;
esac
echo "PASS ($CASE)"

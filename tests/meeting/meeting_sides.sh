# The two players of a meeting on the network rig, sourced by battles.sh and join_bench.sh after
# tests/netlab/rig.sh: the rigs they meet on, their scenarios, their runs and how a run is read.
# Expects SIM (skyduel-sim) and RIG_LOBBY (skyduel-lobby); DIR is where each run's files go.

LOBBY_PORT=7651
BATTLE_HP=${BATTLE_HP:-20}  # short battles: a case is about meeting, not about fighting
# Seconds a side may take at most: meeting (a few seconds a path) plus a short battle.
SIDE_BOUND=${SIDE_BOUND:-120}

# --- what this simulator can do --------------------------------------------------------------

# Exits 77 unless the simulator takes the scenario line LINE. It is tried in an empty namespace
# of its own, where nothing answers, for at most 3 s: only the parser's word counts.
needs() {
    local line=$1 ns="mtprobe$$r$RANDOM" file said
    file=$(mktemp /tmp/mtprobe-XXXX.txt)
    # No lobby name to look up: nothing leaves the namespace, not even a DNS query.
    printf '%s\n' "$line" "net lobby 127.0.0.1:9" "frames 1" > "$file"
    ip netns add "$ns" || { rm -f "$file"; echo "SKIP: cannot make a namespace"; exit 77; }
    ip netns exec "$ns" ip link set lo up
    said=$(cd "$(dirname "$SIM")" && timeout 3 ip netns exec "$ns" "$SIM" "$file" 2>&1 > /dev/null)
    ip netns del "$ns"
    if grep -q "^$file:1:" <<< "$said"; then
        rm -f "$file"
        echo "SKIP: this skyduel-sim does not take '$line' yet"
        exit 77
    fi
    rm -f "$file"
}

# --- the rigs ----------------------------------------------------------------------------------

# The servers every case has: the lobby at 198.51.100.10 with coturn at .12 behind it.
TURN_SECRET=""
start_servers() {
    local redis=${1:-}
    TURN_SECRET=$(python3 -c 'import secrets; print(secrets.token_hex(16))')
    (umask 077 && printf '%s\n' "$TURN_SECRET" > "$RIG_DIR/turn-secret")
    rig_turn turn "$TURN_SECRET" || return 1
    local options=(--turn "$(rig_v4 turn):3478" --turn-secret-file "$RIG_DIR/turn-secret")
    if [[ -n $redis ]]; then
        rig_redis redis || return 1
        options+=(--redis "redis://$(rig_v4 redis):6379")
        rig_lobby lobby2 "$LOBBY_PORT" "${options[@]}" || return 1
    fi
    rig_lobby lobby "$LOBBY_PORT" "${options[@]}" || return 1
    LOBBY_PID=$RIG_LAST_PID
}

# The host at 192.168.1.10 behind router "ha" (KIND_A, at 100.128.0.30), the joiner at
# 192.168.2.10 behind "hb" (KIND_B, at .40). EXTRA: "upnp" runs miniupnpd on the host's router;
# "two-lobbies" adds a second lobby at 198.51.100.11 and Redis at .13 under both.
build_homes() {
    local kind_a=$1 kind_b=$2 extra=${3:-}
    {
        rig_public lobby 10 && rig_public turn 12 &&
            rig_router ha 30 "$kind_a" 1 && rig_lan_host pa ha 1 10 &&
            rig_router hb 40 "$kind_b" 2 && rig_lan_host pb hb 2 10 || return 1
        if [[ $extra == two-lobbies ]]; then
            rig_public lobby2 11 && rig_public redis 13 || return 1
        fi
        rig_pin_neighbours
        [[ $extra == upnp ]] && { rig_upnp ha || return 1; }
        start_servers "$([[ $extra == two-lobbies ]] && echo redis)"
    } > "$DIR/rig.log" 2>&1 || { cat "$DIR/rig.log"; echo "FAIL: the rig could not be built"; exit 1; }
    HOST_NS=pa JOIN_NS=pb
    HOST_LOBBY=$(rig_v4 lobby):$LOBBY_PORT JOIN_LOBBY=$HOST_LOBBY
}

# Both players on one LAN behind router "ha": the host at 192.168.1.10, the joiner at .11.
build_one_lan() {
    {
        rig_public lobby 10 && rig_public turn 12 &&
            rig_router ha 30 cone 1 && rig_lan_host pa ha 1 10 && rig_lan_host pa2 ha 1 11 &&
            rig_pin_neighbours && start_servers
    } > "$DIR/rig.log" 2>&1 || { cat "$DIR/rig.log"; echo "FAIL: the rig could not be built"; exit 1; }
    HOST_NS=pa JOIN_NS=pa2
    HOST_LOBBY=$(rig_v4 lobby):$LOBBY_PORT JOIN_LOBBY=$HOST_LOBBY
}

# --- the sides ---------------------------------------------------------------------------------

# The scenario of a player who meets by HOW ("net host-room", "net join-room CODE", "net quick",
# "net lan") through LOBBY ("" for none); a host or quick-match player asks its router to open
# the game port, as the game does. Both sides fight the same short battle, the computer keying
# each on its own machine, paced by the real clock.
write_scenario() {
    local how=$1 lobby=$2
    [[ -n $lobby ]] && echo "net lobby $lobby"
    echo "$how"
    # As the game does unless a player turns it off (the simulator's own default is off).
    [[ $how == "net host-room" || $how == "net quick" ]] && echo "net port-mapping on"
    echo "battle field=3 difficulty=2 p0=1 p1=1 hp0=$BATTLE_HP hp1=$BATTLE_HP"
    printf '%s\n' "trace battle" "trace screens" "frames ${FRAMES:-200000}" "net realtime" "net cpu 3"
}

# Runs side NAME's SCENARIO in namespace NS until it ends (at most BOUND s); its exit status.
run_side() {
    local ns=$1 name=$2 scenario=$3 bound=${4:-$SIDE_BOUND}
    # exec: the pid of a side started in the background is that of its `timeout`, which passes
    # a TERM on to the simulator.
    (cd "$(dirname "$SIM")" &&
        exec ip netns exec "$RIG$ns" timeout "$bound" "$SIM" "$scenario" \
            > "$DIR/$name.out" 2> "$DIR/$name.err")
}

# Starts side NAME in the background; its pid in SIDE_PID.
start_side() {
    run_side "$@" &
    SIDE_PID=$!
}

# The room code the host printed, once it has (at most 20 s), or nothing.
wait_for_code() {
    local i code
    for i in $(seq 200); do
        code=$(sed -n 's/^{"room":"\([0-9A-Z]*\)"}$/\1/p' "$DIR/host.out" 2> /dev/null | head -1)
        [[ -n $code ]] && { echo "$code"; return 0; }
        sleep 0.1
    done
    return 1
}

# True once the host's trace shows the fight under way (waits at most 90 s).
wait_for_fight() {
    local i
    for i in $(seq 900); do
        grep -q '"fightBegun":1' "$DIR/host.out" 2> /dev/null && return 0
        sleep 0.1
    done
    return 1
}

# The host makes a room, the joiner joins it by the code the host printed; MEDDLER (a function)
# runs beside them. Both statuses end up in DIR/host.status and DIR/join.status.
play_by_code() {
    local meddler=${1:-}
    write_scenario "net host-room" "$HOST_LOBBY" > "$DIR/host.txt"
    start_side "$HOST_NS" host "$DIR/host.txt"
    local host=$SIDE_PID code
    if ! code=$(wait_for_code); then
        kill "$host" 2> /dev/null
        wait "$host"
        fail "the host printed no room code: $(tail -3 "$DIR/host.err" | tr '\n' ' ')"
        return 1
    fi
    echo "room code $code"
    write_scenario "net join-room $code" "$JOIN_LOBBY" > "$DIR/join.txt"
    [[ -n $meddler ]] && { "$meddler" & }
    local meddling=$!
    local status=0
    run_side "$JOIN_NS" join "$DIR/join.txt" || status=$?
    echo "$status" > "$DIR/join.status"
    status=0
    wait "$host" || status=$?
    echo "$status" > "$DIR/host.status"
    [[ -n $meddler ]] && wait "$meddling"
    return 0
}

# Both players ask for a quick match, a moment apart.
play_quick() {
    write_scenario "net quick" "$HOST_LOBBY" > "$DIR/host.txt"
    write_scenario "net quick" "$JOIN_LOBBY" > "$DIR/join.txt"
    start_side "$HOST_NS" host "$DIR/host.txt"
    local host=$SIDE_PID status=0
    sleep 0.5
    run_side "$JOIN_NS" join "$DIR/join.txt" || status=$?
    echo "$status" > "$DIR/join.status"
    status=0
    wait "$host" || status=$?
    echo "$status" > "$DIR/host.status"
}

# The host announces its game on its LAN, with no lobby at all; the joiner takes the first game
# it hears of there.
play_found_on_lan() {
    write_scenario "net host 7650" "" > "$DIR/host.txt"
    echo "net announce" >> "$DIR/host.txt"
    write_scenario "net lan" "" > "$DIR/join.txt"
    start_side "$HOST_NS" host "$DIR/host.txt"
    local host=$SIDE_PID status=0
    sleep 0.5
    run_side "$JOIN_NS" join "$DIR/join.txt" || status=$?
    echo "$status" > "$DIR/join.status"
    status=0
    wait "$host" || status=$?
    echo "$status" > "$DIR/host.status"
}

# --- reading a run -----------------------------------------------------------------------------

# NAME's value in the end-of-run line of SIDE, "-" when it does not give it.
figure() {
    local value
    value=$(grep -o "\b$2=[^ ]*" "$DIR/$1.err" 2> /dev/null | tail -1 | cut -d= -f2)
    echo "${value:--}"
}

# SIDE's battle trace: its stdout without the room code line.
battle_trace() { grep -v '^{"room":' "$DIR/$1.out" 2> /dev/null; }

# The battle reached its end on SIDE: some fighter's hit points, or the time, ran out.
battle_ended() {
    local last
    last=$(grep '"fieldType"' "$DIR/$1.out" 2> /dev/null | tail -1)
    [[ "$last" =~ \"hp\":0, || "$last" =~ \"roundTimer\":0, ]]
}

# Judges a played battle: both sides ended well, fought a battle to its end with equal traces,
# and each took PATH (any path, the same on both, when PATH is "").
judge_battle() { judge_battle_paths "$1" "$1"; }

# The same with the path each side must name: HOST_PATH and JOIN_PATH.
judge_battle_paths() {
    local want_host=$1 want_join=$2 side hs js hp jp
    hs=$(cat "$DIR/host.status" 2> /dev/null || echo -)
    js=$(cat "$DIR/join.status" 2> /dev/null || echo -)
    hp=$(figure host path) jp=$(figure join path)
    echo "host: exit $hs, path $hp, $(figure host frames) frames;" \
        "joiner: exit $js, path $jp, $(figure join frames) frames," \
        "first battle frame after $(figure join first_frame_ms) ms"
    for side in host join; do
        grep '^skyduel-sim: ' "$DIR/$side.err" 2> /dev/null | sed "s/^/  $side: /" | tail -4
    done
    [[ $hs == 0 && $js == 0 ]] || fail "a side did not end well (host $hs, joiner $js)"
    grep -q '"fieldType"' "$DIR/host.out" 2> /dev/null &&
        grep -q '"fieldType"' "$DIR/join.out" 2> /dev/null || { fail "no battle was fought"; return; }
    cmp -s <(battle_trace host) <(battle_trace join) ||
        fail "the two sides' battle traces differ"
    battle_ended host && battle_ended join || fail "the battle did not reach its end"
    grep -q "went out of step" "$DIR/host.err" "$DIR/join.err" && fail "the sides went out of step"
    if [[ -n $want_host ]]; then
        [[ $hp == "$want_host" && $jp == "$want_join" ]] ||
            fail "the path was host $hp, joiner $jp, not $want_host and $want_join"
    else
        [[ $hp != - && $hp == "$jp" ]] || fail "the sides took different paths: $hp and $jp"
    fi
}

# --- what happens beside a battle --------------------------------------------------------------

# Once the fight is under way, what miniupnpd holds on the host's router.
watch_mapping() {
    wait_for_fight && rig_upnp_mappings ha > "$DIR/mapping.during"
}

# Once the fight is under way, the lobby dies at once (SIGKILL, no goodbye to anyone).
kill_lobby_in_fight() {
    wait_for_fight || return 0
    sleep 1
    local lobby
    for lobby in $(pgrep -P "$LOBBY_PID"); do kill -KILL "$lobby"; done
    kill -KILL "$LOBBY_PID" 2> /dev/null
    # How far the host's battle had come: the fight must go on well past it.
    grep -c '"fieldType"' "$DIR/host.out" > "$DIR/lobby.killed"
}

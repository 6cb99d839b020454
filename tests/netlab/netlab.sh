#!/usr/bin/env bash
# `make netlab`: online battles between two skyduel-sim processes, the host and the joiner each
# in a network namespace of its own, over the rig's links (tests/netlab/rig.sh): real delay,
# jitter, loss and partitions. One battle per row of LINKS; a table of what each side saw.
#
#   tests/netlab/netlab.sh SIM [--short | --forger] [--write DOC] [--battle HP] [ROW...]
#
# --short runs the rows CI runs (a short battle on two links) and fails unless each connected,
# ended alike on both machines and never went out of step. --forger runs the forger's rows and
# the same link without it (short battles too), and fails unless the forger ended nothing, the
# host waited within 10 frames of the clean run and counted every forged datagram as dropped. --write puts the table into DOC
# between "<!-- netlab: begin -->" and "<!-- netlab: end -->". ROW names rows of LINKS (all by
# default). Exits 77 where the rig cannot be built. The simulator's DATA is the folder of SIM.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/rig.sh"

# name     up ms  down ms  jitter ms  loss %  cut s  how
LINKS=(
    "loopback  0    0    0   0  0  loopback"
    "20ms      10   10   0   0  0  -"
    "100ms     50   50   0   0  0  -"
    "200ms     100  100  0   0  0  -"
    "jitter    50   50   10  0  0  -"
    "loss2     50   50   0   2  0  -"
    "loss5     50   50   0   5  0  -"
    "asym      20   150  0   0  0  -"
    "cut2      50   50   0   0  2  -"
    "cut6      50   50   0   0  6  -"
    "ipv6      50   50   0   0  0  ipv6"
    "ipv6lo    0    0    0   0  0  loopback6"
    "junk      50   50   0   0  0  forger:junk"
    "replayed  50   50   0   0  0  forger:replay"
    "bye       50   50   0   0  0  forger:bye"
)
SHORT_ROWS=(20ms loss2)
FORGER_ROWS=(100ms junk replayed bye)
CLEAN_ROW=100ms   # the forger's rows are judged against this one
PORT=7650
BATTLE_HP=${BATTLE_HP:-50}
# The battle of every row: the computer at level 3 plays fighter 1 on both sides (at level 2
# their battles online mostly run until the time is up, three minutes a row).
P0=${P0:-1} P1=${P1:-1} LEVEL=${LEVEL:-3}
PARALLEL=${PARALLEL:-3}  # rows at once: more would load the machine and stretch the delays

usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

# --- what this simulator can do --------------------------------------------------------------

# True when the simulator takes a scenario line (its parser names the line it refuses).
sim_knows() {
    local file="$WORK/probe-$RANDOM.txt" said
    printf '%s\n' "$1" "frames 1" > "$file"
    said=$(cd "$SIM_DIR" && timeout 10 "$SIM" "$file" 2>&1 > /dev/null)
    ! grep -q "^$file:1:" <<< "$said"
}

# True when the simulator can aim at an IPv6 address (tried in a namespace of its own, where
# nobody answers).
sim_joins_ipv6() {
    local ns="nl$RUN_ID-probe" said
    ip netns add "$ns" || return 1
    ip netns exec "$ns" ip link set lo up
    printf '%s\n' "net join [::1]:$PORT" "frames 1" > "$WORK/probe-v6.txt"
    said=$(cd "$SIM_DIR" && timeout 3 ip netns exec "$ns" "$SIM" "$WORK/probe-v6.txt" 2>&1 > /dev/null)
    ip netns del "$ns"
    ! grep -q "cannot find the host" <<< "$said"
}

detect_features() {
    REALTIME=no
    sim_knows "net realtime" && REALTIME=yes
    # A computer that decides this machine's side only arrives with `net realtime`: before it,
    # `net cpu` on both machines ran the computer on both and nothing was ever predicted, so the
    # host's side is a scripted player instead.
    BOTH_KEYED=$REALTIME
    IPV6=no
    sim_joins_ipv6 && IPV6=yes
}

# --- one row ---------------------------------------------------------------------------------

# The scenario of SIDE (host or join) for a row, the joiner aiming at ADDRESS.
write_scenario() {
    local side=$1 address=$2 file=$3
    {
        if [[ $side == host ]]; then echo "net host $PORT"; else echo "net join $address:$PORT"; fi
        # The same fighter on both sides at one level, so each side's rollbacks measure the
        # clocks rather than how often two different fighters change their keys.
        echo "battle field=3 difficulty=2 p0=$P0 p1=$P1 hp0=$BATTLE_HP hp1=$BATTLE_HP"
        printf '%s\n' "trace battle" "trace screens" "frames 200000"
        [[ $REALTIME == yes ]] && echo "net realtime"
        if [[ $side == join || $BOTH_KEYED == yes ]]; then
            echo "net cpu $LEVEL"
        else
            scripted_keys
        fi
    } > "$file"
}

# A player pressing keys: walks, jumps, boosts and specials, over and over.
scripted_keys() {
    local frame=220 i names=(Left Right Z C X LShift Up Down)
    for i in $(seq 0 400); do
        echo "key $frame-$((frame + 3 + (i * 7) % 25)) ${names[$((i * 5 % 8))]}"
        frame=$((frame + 2 + (i * 11) % 17))
    done
}

# Builds the row's hosts: HOST_NS and JOIN_NS, the address the joiner aims at in TARGET.
build_row() {
    local up=$1 down=$2 jitter=$3 loss=$4 how=$5
    rig_start "$ROW_PREFIX"
    if [[ $how == loopback* ]]; then
        rig_ns solo
        HOST_NS=solo JOIN_NS=solo TARGET=127.0.0.1
        [[ $how == loopback6 ]] && TARGET="[::1]"
        return 0
    fi
    rig_public host 10
    rig_public join 20
    [[ $how == forger:* ]] && rig_public forger 66
    HOST_NS=host JOIN_NS=join TARGET=$(rig_v4 host)
    [[ $how == ipv6 ]] && TARGET="[$(rig_v6 host)]"
    ((up + down + jitter > 0)) && { rig_shape join "$up" "$down" "$jitter" || return 1; }
    ((loss > 0)) && rig_loss join "$loss"
    rig_pin_neighbours
}

# The mean ping round trip from the joiner to the host, ms.
ping_ms() {
    local to=${TARGET//[\[\]]/}
    rig_exec "$JOIN_NS" ping -c 20 -i 0.05 -q -W 1 "$to" 2> /dev/null |
        sed -n 's|.*= [0-9.]*/\([0-9.]*\)/.*|\1|p' | awk '{ printf "%.1f", $1 }'
}

# Waits (bounded) until the host's trace shows the fight under way.
wait_for_fight() {
    local i
    for ((i = 0; i < 600; i++)); do
        grep -q '"fightBegun":1' "$DIR/host.out" 2> /dev/null && return 0
        sleep 0.1
    done
    return 1
}

# What happens to the link during the battle: a partition, a forger, or nothing.
during_battle() {
    local cut=$1 how=$2
    if ((cut > 0)); then
        wait_for_fight && sleep 2 && rig_partition join "$cut"
    elif [[ $how == forger:* ]]; then
        wait_for_fight && sleep 1 && forge_at_host "${how#forger:}"
    fi
}

# From the forger's namespace, with the joiner's address, WHAT (junk, replay or bye: see
# forger.py), built on the joiner's own datagrams captured on its link.
forge_at_host() {
    local what=$1 forger="python3 $HERE/forger.py" capture="$DIR/capture.txt"
    rig_exec net $forger capture p-join "$(rig_v4 join)" "$(rig_v4 host)" "$PORT" 200 4 \
        > "$capture" 2> "$DIR/forger.err"
    rig_exec forger $forger forge "$(rig_v4 join)" "$(rig_v4 host)" "$PORT" "$capture" "$what" \
        >> "$DIR/forger.log" 2>> "$DIR/forger.err"
}

run_sides() {
    local bound=$(($(rig_time_left) - 10))
    rig_exec "$HOST_NS" timeout "$bound" "$SIM" "$DIR/host.txt" > "$DIR/host.out" 2> "$DIR/host.err" &
    local host=$!
    sleep 0.3
    rig_exec "$JOIN_NS" timeout "$bound" "$SIM" "$DIR/join.txt" > "$DIR/join.out" 2> "$DIR/join.err"
    echo $? > "$DIR/join.status"
    wait $host
    echo $? > "$DIR/host.status"
}

# One row, its figures written to $DIR/result: name=value words.
run_row() {
    local name=$1 up=$2 down=$3 jitter=$4 loss=$5 cut=$6 how=$7
    DIR="$WORK/$name"
    mkdir -p "$DIR"
    ROW_PREFIX="nl$RUN_ID-$name-"
    RIG_BOUND_S=$((BATTLE_BOUND + 60))
    build_row "$up" "$down" "$jitter" "$loss" "$how" > "$DIR/rig.log" 2>&1 ||
        { echo "row=$name connected=rig-failed" > "$DIR/result"; return; }
    local ping
    ping=$(ping_ms)
    write_scenario host "$TARGET" "$DIR/host.txt"
    write_scenario join "$TARGET" "$DIR/join.txt"
    (cd "$SIM_DIR" && during_battle "$cut" "$how") &
    local meddler=$!
    (cd "$SIM_DIR" && run_sides)
    wait $meddler
    summarize "$name" "${ping:--}" > "$DIR/result"
}

# --- reading the outcome -------------------------------------------------------------------

# NAME's value in the end-of-run line of SIDE, "-" when the line does not give it. The line
# is "name=value" words; older simulators wrote a sentence, from which what it holds is read.
figure() {
    local side=$1 name=$2 err="$DIR/$1.err" value
    value=$(grep -o "\b$name=[^ ]*" "$err" 2> /dev/null | tail -1 | cut -d= -f2)
    if [[ -z "$value" ]]; then
        local line
        line=$(grep "online game over after" "$err" 2> /dev/null | tail -1)
        case "$name" in
            frames) value=$(sed -n 's/.*after \([0-9]*\) frames.*/\1/p' <<< "$line") ;;
            rollbacks) value=$(sed -n 's/.*; \([0-9]*\) rollbacks.*/\1/p' <<< "$line") ;;
            resimulated) value=$(sed -n 's/.*ran \([0-9]*\) frames again.*/\1/p' <<< "$line") ;;
            deepest) value=$(sed -n 's/.*(deepest \([0-9]*\)).*/\1/p' <<< "$line") ;;
            rtt) value=$(sed -n 's/.*round trip \([0-9]*\) ms.*/\1/p' <<< "$line") ;;
        esac
    fi
    echo "${value:--}"
}

# The battle reached its end on SIDE: some fighter's hit points, or the time, ran out.
ended() {
    local last
    last=$(grep '"fieldType"' "$DIR/$1.out" 2> /dev/null | tail -1)
    [[ "$last" =~ \"hp\":0, || "$last" =~ \"roundTimer\":0, ]]
}

summarize() {
    local name=$1 ping=$2 connected=no equal=no end=no desync=no side
    grep -q '"fieldType"' "$DIR/host.out" 2> /dev/null &&
        grep -q '"fieldType"' "$DIR/join.out" 2> /dev/null && connected=yes
    if [[ $connected == yes ]]; then
        if cmp -s "$DIR/host.out" "$DIR/join.out"; then
            equal=yes
        # A game that ended early (a partition past the 5 s of silence that ends it): one side
        # may have settled frames the other never heard of, and each then shows its title on
        # frames of its own, but every battle frame both settled must agree.
        else
            grep '"fieldType"' "$DIR/host.out" > "$DIR/host.battle"
            grep '"fieldType"' "$DIR/join.out" > "$DIR/join.battle"
            # cmp says "EOF on" the shorter file when it is the start of the longer one.
            local compared
            compared=$(cmp "$DIR/host.battle" "$DIR/join.battle" 2>&1)
            [[ -z $compared || $compared == "cmp: EOF on "* ]] && equal=prefix
            rm -f "$DIR/host.battle" "$DIR/join.battle"
        fi
    fi
    ended host && ended join && end=yes
    grep -q "went out of step" "$DIR/host.err" "$DIR/join.err" 2> /dev/null && desync=yes
    printf 'row=%s connected=%s equal=%s ended=%s desync=%s ping=%s' \
        "$name" "$connected" "$equal" "$end" "$desync" "$ping"
    for side in host join; do
        printf ' %s.status=%s' "$side" "$(cat "$DIR/$side.status" 2> /dev/null || echo -)"
        for f in frames rollbacks resimulated deepest waited rtt dropped path; do
            printf ' %s.%s=%s' "$side" "$f" "$(figure "$side" "$f")"
        done
        printf ' %s.said=%s' "$side" "$(said "$side")"
    done
    echo
}

# The last thing SIDE told its player, "nothing" if nothing (spaces as underscores).
said() {
    local words
    words=$(grep '^skyduel-sim: ' "$DIR/$1.err" 2> /dev/null | grep -v "online game over" |
        tail -1 | sed 's/^skyduel-sim: //; s/ /_/g' | cut -c1-70)
    echo "${words:-nothing}"
}

# --- the table -----------------------------------------------------------------------------

value() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<< " $2"; }

table() {
    echo "| link | connected | traces equal | ended | desync | rollbacks (deepest) host / joiner | frames waited host / joiner | round trip shown host / joiner, ping (ms) | dropped host | the host was told |"
    echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"
    local r
    for r in "$@"; do
        [[ -f "$WORK/$r/result" ]] || continue
        local line
        line=$(cat "$WORK/$r/result")
        printf '| %s | %s | %s | %s | %s | %s (%s) / %s (%s) | %s / %s | %s / %s, %s | %s | %s |\n' \
            "$(describe "$r")" "$(value connected "$line")" "$(value equal "$line")" \
            "$(value ended "$line")" "$(value desync "$line")" \
            "$(value host.rollbacks "$line")" "$(value host.deepest "$line")" \
            "$(value join.rollbacks "$line")" "$(value join.deepest "$line")" \
            "$(value host.waited "$line")" "$(value join.waited "$line")" \
            "$(value host.rtt "$line")" "$(value join.rtt "$line")" "$(value ping "$line")" \
            "$(value host.dropped "$line")" "$(value host.said "$line" | tr _ ' ')"
    done
}

# A row's link in words.
describe() {
    local entry f
    for entry in "${LINKS[@]}"; do
        read -r -a f <<< "$entry"
        [[ ${f[0]} == "$1" ]] || continue
        case "${f[6]}" in
            loopback) echo "loopback"; return ;;
            loopback6) echo "IPv6 loopback, --join [::1]"; return ;;
            ipv6) echo "IPv6, $((f[1] + f[2])) ms"; return ;;
            forger:junk) echo "$((f[1] + f[2])) ms, forged junk at the host"; return ;;
            forger:replay) echo "$((f[1] + f[2])) ms, the joiner's datagrams replayed"; return ;;
            forger:bye) echo "$((f[1] + f[2])) ms, a forged disconnect"; return ;;
        esac
        local words="$((f[1] + f[2])) ms"
        ((f[1] != f[2])) && words="${f[1]}/${f[2]} ms"
        ((f[3] > 0)) && words+=" +- ${f[3]} each way"
        ((f[4] > 0)) && words+=", ${f[4]}% loss each way"
        ((f[5] > 0)) && words+=", cut ${f[5]} s"
        echo "$words"
    done
}

# For each forger's row, beside the same link without the forger: whether the battle went on
# to its end, the host's frames waited against the clean run's, and what it dropped.
forger_verdicts() {
    local clean r line clean_waited
    clean=$(cat "$WORK/$CLEAN_ROW/result" 2> /dev/null) || return 0
    clean_waited=$(value host.waited "$clean")
    for r in "$@"; do
        [[ $(row_entry "$r") == *forger:* && -f "$WORK/$r/result" ]] || continue
        line=$(cat "$WORK/$r/result")
        local waited dropped sent ends=no near=- counted=-
        waited=$(value host.waited "$line")
        dropped=$(value host.dropped "$line")
        [[ $(value ended "$line") == yes && $(value equal "$line") == yes &&
            $(value host.status "$line") == 0 ]] && ends=yes
        [[ $waited != - && $clean_waited != - ]] &&
            near=$( ((waited - clean_waited <= 10 && clean_waited - waited <= 10)) && echo yes || echo no)
        # Every datagram the forger sent must be among those the host dropped.
        sent=$(grep -oE '(junk|replay|bye)=[0-9]+' "$WORK/$r/forger.log" 2> /dev/null | cut -d= -f2 |
            awk '{ n += $1 } END { print n + 0 }')
        [[ $dropped != - ]] && counted=$( ((dropped >= ${sent:-1} && dropped > 0)) && echo yes || echo no)
        echo "- $(describe "$r"): battle to its end $ends; host waited $waited frames against" \
            "$clean_waited without the forger (within 10: $near); dropped $dropped of ${sent:-?} forged" \
            "(all counted: $counted)" |
            fold -s -w 94 | sed '2,$s/^/  /; s/ *$//'
        [[ $ends == yes && $near == yes && $counted == yes ]] || FORGER_FAILED=1
    done
}

# The goals the table is read against, each with its figures: "yes", "no", or "-" where a
# figure is missing.
goal_verdicts() {
    local line h j hw jw hf jf hr jr p row bound
    if line=$(result_of 100ms); then
        h=$(value host.rollbacks "$line") j=$(value join.rollbacks "$line")
        echo "- 100 ms, rollbacks host $h, joiner $j; within a factor of 1.5 of each other:" \
            "$(judge "max($h, $j) <= 1.5 * min($h, $j)" "$h" "$j")"
    fi
    if line=$(result_of asym); then
        hw=$(value host.waited "$line") jw=$(value join.waited "$line")
        hf=$(value host.frames "$line") jf=$(value join.frames "$line")
        echo "- 20/150 ms, frames waited host $hw of $hf, joiner $jw of $jf; neither over 5%:" \
            "$(judge "$hw <= 0.05 * $hf and $jw <= 0.05 * $jf" "$hw" "$jw" "$hf" "$jf")"
    fi
    # Cut off for longer than the 5 s of silence that ends a game: both machines must end it
    # saying why, and agree on every frame both settled.
    if line=$(result_of cut6); then
        local hs js
        hs=$(value host.said "$line") js=$(value join.said "$line")
        echo "- $(describe cut6): both games ended saying the other player stopped answering," \
            "over the same frames (traces $(value equal "$line")):" \
            "$([[ $hs == *stopped_answering* && $js == *stopped_answering* &&
                $(value equal "$line") =~ ^(yes|prefix)$ && $(value desync "$line") == no ]] &&
                echo yes || echo no)"
    fi
    for row in loopback:2 100ms:5; do
        line=$(result_of "${row%:*}") || continue
        bound=${row#*:}
        hr=$(value host.rtt "$line") jr=$(value join.rtt "$line") p=$(value ping "$line")
        echo "- $(describe "${row%:*}"), round trip shown host $hr, joiner $jr, ping $p ms;" \
            "both within $bound ms: $(judge "abs($hr - $p) <= $bound and abs($jr - $p) <= $bound" \
                "$hr" "$jr" "$p")"
    done
}

result_of() { cat "$WORK/$1/result" 2> /dev/null; }

# judge CONDITION FIGURE...: "-" when a figure is missing, else whether CONDITION holds.
judge() {
    local condition=$1
    shift
    [[ " $* " == *" - "* || -z "$*" ]] && { echo "-"; return; }
    python3 -c "import sys; sys.exit(0 if ($condition) else 1)" 2> /dev/null && echo yes || echo no
}

write_doc() {
    local doc=$1 block="$WORK/block.md"
    {
        echo
        echo "Measured by \`make netlab\` on $(date -u +%Y-%m-%d) (commit" \
            "$(git -C "$HERE" rev-parse --short HEAD 2> /dev/null || echo unknown)), $(nproc) cores;" \
            "the simulator $( [[ $REALTIME == yes ]] &&
            echo "paced by the real clock (\`net realtime\`)" || echo "on its virtual clock")," \
            "$( [[ $BOTH_KEYED == yes ]] && echo "the computer keying each side on its own machine" ||
                echo "a scripted player on the host against the computer on the joiner")," \
            "battles of $BATTLE_HP hit points a side; \"-\": this simulator does not report it." |
            fold -s -w 96 | sed 's/ *$//'
        echo
        table "$@"
        echo
        local verdicts
        verdicts=$(goal_verdicts)
        [[ -n "$verdicts" ]] && printf 'Against the goals:\n\n%s\n\n' "$verdicts"
        verdicts=$(forger_verdicts "$@")
        [[ -n "$verdicts" ]] && printf 'A forger on the internet, with the joiner'"'"'s address:\n\n%s\n\n' "$verdicts"
    } > "$block"
    if ! grep -q '^<!-- netlab: begin -->$' "$doc" || ! grep -q '^<!-- netlab: end -->$' "$doc"; then
        echo "netlab: $doc has no netlab markers; the table is only printed" >&2
        return 1
    fi
    awk -v block="$block" '
        /^<!-- netlab: begin -->$/ { print; while ((getline line < block) > 0) print line; skip = 1; next }
        /^<!-- netlab: end -->$/ { skip = 0 }
        !skip { print }' "$doc" > "$doc.new" && mv "$doc.new" "$doc"
    echo "netlab: table written into $doc"
}

# --- the run -------------------------------------------------------------------------------

# The row's verdict for --short: connected, equal traces, ended, never out of step.
row_ok() {
    local line
    line=$(cat "$WORK/$1/result" 2> /dev/null)
    [[ $(value connected "$line") == yes && $(value equal "$line") == yes &&
        $(value ended "$line") == yes && $(value desync "$line") == no ]]
}

row_entry() {
    local entry
    for entry in "${LINKS[@]}"; do
        [[ ${entry%% *} == "$1" ]] && { echo "$entry"; return 0; }
    done
    return 1
}

main() {
    [[ $# -ge 1 ]] || usage
    SIM=$(realpath "$1")
    SIM_DIR=$(dirname "$SIM")
    shift
    local short=no forger=no doc="" rows=()
    while [[ $# -gt 0 ]]; do
        case "$1" in
            --short) short=yes ;;
            --forger) forger=yes ;;
            --write) doc=$(realpath "$2"); shift ;;
            --battle) BATTLE_HP=$2; shift ;;
            -*) usage ;;
            *) rows+=("$1") ;;
        esac
        shift
    done
    if [[ ${#rows[@]} -eq 0 ]]; then
        if [[ $short == yes ]]; then
            rows=("${SHORT_ROWS[@]}")
        elif [[ $forger == yes ]]; then
            rows=("${FORGER_ROWS[@]}")
        else
            for entry in "${LINKS[@]}"; do rows+=("${entry%% *}"); done
        fi
    fi
    if [[ $short == yes || $forger == yes ]]; then
        # CI's battles: short, all rows at once, within CTest's time-out, so that the rows' own
        # clean-up always runs.
        [[ $BATTLE_HP == 50 ]] && BATTLE_HP=20
        PARALLEL=4
        BATTLE_BOUND=${BATTLE_BOUND:-120}
    fi
    rig_require || exit 77
    WORK=$(mktemp -d /tmp/netlab-XXXX)
    trap '[[ -n "${KEEP:-}" ]] && echo "netlab: kept $WORK" || rm -rf "$WORK"' EXIT
    BATTLE_BOUND=${BATTLE_BOUND:-300}  # seconds a row's battle may take at most
    RUN_ID=$$r$RANDOM  # namespaces of parallel runs never meet, in any process namespace
    detect_features
    echo "netlab: real clock $REALTIME, both sides keyed $BOTH_KEYED, IPv6 join $IPV6"
    local r entry running=0
    for r in "${rows[@]}"; do
        entry=$(row_entry "$r") || { echo "netlab: no row $r" >&2; exit 2; }
        [[ $r == ipv6* && $IPV6 == no ]] && { echo "netlab: $r skipped (no IPv6 join yet)"; continue; }
        read -r -a f <<< "$entry"
        (run_row "${f[@]}") &
        running=$((running + 1))
        if ((running >= PARALLEL)); then wait -n; running=$((running - 1)); fi
    done
    wait
    table "${rows[@]}"
    goal_verdicts
    FORGER_FAILED=0
    forger_verdicts "${rows[@]}"
    [[ -n "$doc" ]] && write_doc "$doc" "${rows[@]}"
    local failed=0
    for r in "${rows[@]}"; do
        [[ -f "$WORK/$r/result" ]] || continue
        row_ok "$r" || { echo "netlab: row $r: $(cat "$WORK/$r/result")"; failed=1; }
    done
    if [[ $short == yes ]]; then
        ((failed == 0)) && echo "netlab passed" || { echo "netlab FAILED"; exit 1; }
    fi
    if [[ $forger == yes ]]; then
        ((FORGER_FAILED == 0)) && echo "netlab: the forger ended nothing" ||
            { echo "netlab: the forger got through"; exit 1; }
    fi
}

main "$@"

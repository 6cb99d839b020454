#!/usr/bin/env bash
# Two players who know no address meet through the lobby and fight an online battle to its end:
# two skyduel-sim processes, each in a namespace of its own on a LAN behind a home router of the
# network rig (tests/netlab/rig.sh), the lobby and coturn on the rig's internet. Each case ends
# with the path both sides took and the two sides' battle traces compared.
#
#   tests/meeting/battles.sh SIM LOBBY CASE
#
#   punched       both behind cone routers: through the holes the probes punched
#   mapped        the host's router runs miniupnpd: through the port it opened, gone at the end
#   relayed       both behind symmetric routers: through coturn's relay
#   lan           both behind one home router: over their own network
#   lan-found     both behind one router, no lobby: the joiner finds the game the host
#                 announces on the LAN
#   quick         two players waiting for a quick match are paired
#   two-lobbies   two lobby instances on one Redis: hosted on one, joined by code on the other
#   lobby-killed  the lobby is killed once the fight is under way: the battle goes on
#   wrong-code    a code no room has: the joiner is told so, in words
#
# Exits 0 when the case held, 1 when it did not, 77 (skipped, with the reason) where the rig
# cannot be built or the simulator does not know the directives the case needs yet. KEEP=1
# keeps the scenarios, traces and logs. A code that expired is refused with the same reason as
# one never made; the lobby's own tests turn its clock past the ten minutes.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../netlab/rig.sh"
source "$HERE/meeting_sides.sh"

usage() { sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

# --- the cases ---------------------------------------------------------------------------------

# Each builds its rig, plays, and judges; `fail WHY` marks the case failed and goes on judging.
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

case_punched() {
    build_homes cone cone
    play_by_code
    judge_battle punched
}

case_mapped() {
    build_homes cone cone upnp
    play_by_code watch_mapping
    judge_battle mapped
    [[ -s "$DIR/mapping.during" ]] ||
        fail "miniupnpd held no mapping for the host while the fight was under way"
    # The host removes its mapping when its game ends, before its process does.
    local left
    left=$(rig_upnp_mappings ha)
    [[ -z "$left" ]] || fail "the mapping outlived the game: $left"
    echo "mapping while fighting: $(cat "$DIR/mapping.during" 2> /dev/null); after: ${left:-none}"
}

case_relayed() {
    build_homes symmetric symmetric
    local turn
    turn=$(rig_v4 turn)
    rig_core_counter to-host "$turn" "$(rig_v4 ha)"
    rig_core_counter to-joiner "$turn" "$(rig_v4 hb)"
    play_by_code
    judge_battle relayed
    # The battle's datagrams came through coturn to both homes: one or more a frame each way.
    local host joiner frames
    host=$(rig_core_count to-host) joiner=$(rig_core_count to-joiner)
    frames=$(figure host frames)
    echo "from the relay: $host datagrams to the host's router, $joiner to the joiner's," \
        "over $frames frames"
    [[ $frames != - ]] && ((host >= frames / 2 && joiner >= frames / 2)) ||
        fail "the battle did not go through the relay"
}

case_lan() {
    build_one_lan
    play_by_code
    judge_battle lan
}

case_lan_found() {
    needs "net lan"
    build_one_lan
    play_found_on_lan
    # The host let in an opening from its own network: its side says "direct", as for any
    # game joined by address; the joiner found it on the LAN.
    judge_battle_paths direct lan
}

case_quick() {
    needs "net quick"
    build_homes cone cone
    play_quick
    judge_battle "" # either path, the same on both sides
}

case_two_lobbies() {
    build_homes cone cone two-lobbies
    JOIN_LOBBY=$(rig_v4 lobby2):$LOBBY_PORT
    play_by_code
    judge_battle punched
}

case_lobby_killed() {
    build_homes cone cone
    play_by_code kill_lobby_in_fight
    judge_battle punched
    local at all
    at=$(cat "$DIR/lobby.killed" 2> /dev/null || echo -)
    all=$(grep -c '"fieldType"' "$DIR/host.out")
    echo "the lobby was killed at the host's battle frame $at of $all"
    [[ $at != - ]] && ((at + 60 < all)) || fail "the lobby was not killed well before the end"
}

case_wrong_code() {
    build_homes cone cone
    local code=ZX7K2Q status=0
    write_scenario "net join-room $code" "$JOIN_LOBBY" > "$DIR/join.txt"
    run_side pb join "$DIR/join.txt" 40 || status=$?
    local said
    said=$(grep '^skyduel-sim: ' "$DIR/join.err" | tail -1)
    echo "joiner exit $status, told: $said"
    ((status != 0)) || fail "the joiner's run ended as if it had played"
    grep -q "No game has the code $code" "$DIR/join.err" ||
        fail "the joiner was not told that no game has the code $code"
    grep -q '"fieldType"' "$DIR/join.out" && fail "the joiner played a battle"
    return 0
}

# --- the run -----------------------------------------------------------------------------------

main() {
    [[ $# -eq 3 ]] || usage
    SIM=$(realpath "$1")
    RIG_LOBBY=$(realpath "$2")
    local name=$3
    declare -F "case_${name//-/_}" > /dev/null || usage
    rig_require || exit 77
    needs "net host-room"
    needs "net join-room K7QM2X"
    RIG_BOUND_S=170
    rig_start "mt$$r$RANDOM-"
    DIR=$RIG_DIR
    [[ -n "${KEEP:-}" ]] && RIG_KEEP=1 && echo "meeting: keeping $DIR"
    echo "meeting: case $name"
    "case_${name//-/_}"
    ((FAILED == 0)) && echo "meeting: $name passed" || { echo "meeting: $name FAILED"; exit 1; }
}

main "$@"

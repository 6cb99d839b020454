#!/usr/bin/env bash
# The lobby as players behind home routers meet it: skyduel-lobby on the rig's internet, two
# players each on a LAN behind a NAT router, and the lobby tells each the other's router
# address (the port its own game socket was mapped to) and LAN address, as the game needs them
# to reach the other. Skipped (77) where the rig cannot be made.
#
#   behind_routers.sh SKYDUEL_LOBBY
# Not -e: the rig's cleanup on exit goes on past a process already gone.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lobby_program=$(realpath "$1")
source "$here/../netlab/rig.sh"
rig_require || exit 77
RIG_BOUND_S=90
rig_start "lb$$r$RANDOM-"

{
    rig_public lobby 10 &&
        rig_router homea 30 cone 1 &&
        rig_router homeb 40 cone 2 &&
        rig_lan_host pa homea 1 10 &&
        rig_lan_host pb homeb 2 10 &&
        rig_pin_neighbours
} || { echo "FAIL: the rig could not be built"; exit 1; }

RIG_LOBBY=$lobby_program
rig_lobby lobby 7660 || { echo "FAIL: the lobby did not start"; exit 1; }

client="$here/rig_client.py"
rig_spawn pa "$RIG_DIR/host.log" python3 "$client" host 198.51.100.10:7660 192.168.1.10 "$RIG_DIR/code"
host_pid=$RIG_LAST_PID
for _ in $(seq 50); do
    [[ -s "$RIG_DIR/code" ]] && break
    sleep 0.1
done
[[ -s "$RIG_DIR/code" ]] || { echo "FAIL: the host got no code"; cat "$RIG_DIR/host.log"; exit 1; }
code=$(cat "$RIG_DIR/code")
joined=0
rig_exec pb timeout 30 python3 "$client" join 198.51.100.10:7660 192.168.2.10 "$code" > "$RIG_DIR/join.log" 2>&1 || joined=$?
hosted=0
wait "$host_pid" || hosted=$?
cat "$RIG_DIR/host.log" "$RIG_DIR/join.log"
[[ $joined == 0 && $hosted == 0 ]] || { echo "FAIL: host $hosted, joiner $joined"; exit 1; }
# Each was told the other's router address with the port its game socket kept, and its LAN one.
homea=$(rig_v4 homea) homeb=$(rig_v4 homeb)
grep -q "peer $homeb:7650 private 192.168.2.10:7650 me $homea:7650" "$RIG_DIR/host.log" ||
    { echo "FAIL: the host was told the wrong addresses"; exit 1; }
grep -q "peer $homea:7650 private 192.168.1.10:7650 me $homeb:7650" "$RIG_DIR/join.log" ||
    { echo "FAIL: the joiner was told the wrong addresses"; exit 1; }
echo "ok: each was told the other behind two cone routers"

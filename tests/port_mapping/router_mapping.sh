#!/usr/bin/env bash
# A host's game asks its home router to open the game port, as it does before showing a room
# code: a machine on a LAN behind a router in network namespaces, the router running Debian's
# miniupnpd (UPnP-IGD and NAT-PMP, or NAT-PMP alone), a silent router, or one that is itself
# behind a carrier's NAT. skyduel-port-map is the game's mapping code on the machine; a host on
# the "internet" sends to the address the router gave, and must reach the game socket while the
# mapping stands and no more once it is removed. Skipped (77) where the namespaces cannot be
# made.
#
#   router_mapping.sh SKYDUEL_PORT_MAP CASE
#
#   upnp         UPnP maps the game port and the watch port (+1); one removed by "remove",
#                the other by the program ending (the destructor); the router's rules are gone
#   nat-pmp      the router speaks NAT-PMP only; mapped, reached, removed
#   renewed      a short lease is renewed while held
#   taken        the port is another LAN machine's: the router gives another, which reaches it
#   too-late     given up before the router answered: the mapping it then makes is removed
#   silent       the router answers neither: "no mapping", given up within the budget
#   behind-nat   the router's own address is a carrier's (100.64/10): "no mapping"
# Not -e: the rig's cleanup on exit goes on past a process already gone.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
case_name=$2
source "$here/../netlab/rig.sh"
rig_require || exit 77
command -v miniupnpd > /dev/null ||
    { echo "SKIP: miniupnpd is not installed (scripts/install-deps.sh test)"; exit 77; }
RIG_BOUND_S=90
rig_start "pm$$r$RANDOM-"
probe="$here/../netlab/udp_probe.py"

fail() {
    echo "FAIL: $*"
    for log in "$RIG_DIR"/*.log; do echo "--- $(basename "$log")"; tail -20 "$log"; done
    exit 1
}

# The home router GW: its internet side on the bridge at EXTERNAL/24, the LAN 192.168.1.0/24
# behind it, masquerading, forwarding in only what miniupnpd lets in (its chains, as its
# configuration names them, are made here: Debian's nft_init.sh needs a file the package does
# not ship). The internet host "far" gets an address on the same network. miniupnpd refuses
# to map when its external address is a reserved one, documentation ranges included: the
# router is at 100.128.0.30, an ordinary unicast address that never leaves these namespaces.
home_router() {
    local external=$1 net=${1%.*}
    rig_public far 10
    rig_exec far ip addr add "$net.10/24" dev eth0
    rig_ns gw
    ip link add p-gw netns "${RIG}net" type veth peer name eth0 netns "${RIG}gw"
    rig_exec gw ip addr add "$external/24" dev eth0
    rig_exec gw ip link set eth0 up
    rig_exec net ip link set p-gw master br0 up
    rig_exec gw ip link add lan0 type bridge
    rig_exec gw ip addr add 192.168.1.1/24 dev lan0
    rig_exec gw ip link set lan0 up
    rig_exec gw sysctl -qw net.ipv4.ip_forward=1
    rig_exec gw nft -f - << 'EOF'
table inet filter {
    chain forward {
        type filter hook forward priority filter; policy drop;
        iifname "lan0" accept
        ct state established,related accept
        jump miniupnpd
    }
    chain miniupnpd { }
}
table inet nat {
    chain prerouting { type nat hook prerouting priority dstnat; jump prerouting_miniupnpd; }
    chain postrouting {
        type nat hook postrouting priority srcnat
        jump postrouting_miniupnpd
        oifname "eth0" masquerade
    }
    chain prerouting_miniupnpd { }
    chain postrouting_miniupnpd { }
}
EOF
    rig_lan_host pc gw 1 10
}

# miniupnpd on the router's LAN side; PROTOCOLS "upnp+nat-pmp" or "nat-pmp".
start_miniupnpd() {
    local upnp=yes
    [[ $1 == nat-pmp ]] && upnp=no
    cat > "$RIG_DIR/miniupnpd.conf" << EOF
ext_ifname=eth0
listening_ip=lan0
http_port=0
enable_upnp=$upnp
enable_natpmp=yes
secure_mode=yes
system_uptime=yes
uuid=6b0e9f4e-1c7a-4d2b-9a55-5d1e2c3b4a01
upnp_table_name=filter
upnp_nat_table_name=nat
upnp_forward_chain=miniupnpd
upnp_nat_chain=prerouting_miniupnpd
upnp_nat_postrouting_chain=postrouting_miniupnpd
lease_file=$RIG_DIR/upnp.leases
allow 1024-65535 192.168.1.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
EOF
    rig_spawn gw "$RIG_DIR/miniupnpd.log" miniupnpd -d -f "$RIG_DIR/miniupnpd.conf" \
        -P "$RIG_DIR/miniupnpd.pid"
    for _ in $(seq 50); do
        grep -qs "Listening for NAT-PMP" "$RIG_DIR/miniupnpd.log" && return 0
        sleep 0.1
    done
    fail "miniupnpd did not start"
}

# The redirections the router holds toward PORT of the LAN machine at 192.168.1.I (10 unless
# given).
rules_for() {
    rig_exec gw nft list chain inet nat prerouting_miniupnpd | grep -c "192.168.1.${2:-10}:$1"
}

# skyduel-port-map holding a mapping on the LAN machine (pc unless HELPER_NS says another), its
# commands through a FIFO on file descriptor HELPER_FD[NAME], its output in NAME.log.
declare -A HELPER_FD HELPER_PID
start_helper() {
    local name=$1
    shift
    mkfifo "$RIG_DIR/$name.in"
    ip netns exec "${RIG}${HELPER_NS:-pc}" timeout 60 "$program" --hold "$@" \
        < "$RIG_DIR/$name.in" > "$RIG_DIR/$name.log" 2>&1 &
    HELPER_PID[$name]=$!
    exec {fd}> "$RIG_DIR/$name.in"
    HELPER_FD[$name]=$fd
}
tell() { echo "$2" >&"${HELPER_FD[$1]}"; }
wait_line() {
    local name=$1 pattern=$2
    for _ in $(seq 100); do
        grep -q -- "$pattern" "$RIG_DIR/$name.log" && return 0
        sleep 0.1
    done
    return 1
}

# From the internet host, one datagram to ADDR:PORT from LOCAL_PORT: what came back, or "none".
# Each probe goes from a port of its own: the router's connection tracking keeps a flow it has
# already redirected going even after the rule is gone, as any Linux router does.
ask_from_far() { rig_exec far python3 "$probe" ask "$1" "$2"; }

# Mapped, reached from the internet, removed by COMMAND ("remove" or "quit"), and then gone:
# the router holds no rule, and a new datagram no longer reaches the machine.
check_mapped_reached_removed() {
    local name=$1 port=$2 protocol=$3 command=$4 local_port=$5
    wait_line "$name" '"mapping"' || fail "$name: no answer from the mapping"
    grep -q "\"mapping\":\"mapped\",\"external\":\"100.128.0.30:$port\",\"protocol\":\"$protocol\"" \
        "$RIG_DIR/$name.log" || fail "$name: not mapped to 100.128.0.30:$port by $protocol"
    [[ $(rules_for "$port") == 1 ]] || fail "$name: the router holds no rule for port $port"
    [[ $(ask_from_far "$local_port" "100.128.0.30:$port") == "echo ?" ]] ||
        fail "$name: a datagram to the mapped address did not reach the game socket"
    grep -q "received ? from 100.128.0.10:$local_port" "$RIG_DIR/$name.log" ||
        fail "$name: the game socket did not see the sender's own address"
    tell "$name" "$command"
    if [[ $command == remove ]]; then
        wait_line "$name" "removed yes" || fail "$name: the router did not confirm the removal"
    else
        wait "${HELPER_PID[$name]}"
        [[ $? == 0 ]] || fail "$name: the program did not end well"
    fi
    [[ $(rules_for "$port") == 0 ]] || fail "$name: the router still holds the rule for $port"
    [[ $(ask_from_far "$((local_port + 1))" "100.128.0.30:$port") == none ]] ||
        fail "$name: the port still answers after the mapping was removed"
    [[ $(grep -c "^received" "$RIG_DIR/$name.log") == 1 ]] ||
        fail "$name: a datagram reached the game socket after the mapping was removed"
}

# No mapping, in words, and the program ends by itself with status 1.
check_no_mapping() {
    local words=$1 status=0
    rig_exec pc timeout 10 "$program" --port 7650 > "$RIG_DIR/none.log" 2>&1 || status=$?
    [[ $status == 1 ]] || fail "status $status (1 expected: no mapping; 124: it hung)"
    grep -q '"mapping":"none","why":"no mapping' "$RIG_DIR/none.log" || fail "no words"
    grep -q -- "$words" "$RIG_DIR/none.log" || fail "the words do not say: $words"
}

case "$case_name" in
    upnp)
        home_router 100.128.0.30 && rig_pin_neighbours || fail "the rig could not be built"
        start_miniupnpd upnp+nat-pmp
        start_helper game --port 7650
        start_helper watch --port 7651
        check_mapped_reached_removed game 7650 upnp remove 40000
        check_mapped_reached_removed watch 7651 upnp quit 41000
        grep -q "for: Skyduel leaseduration=7200" "$RIG_DIR/miniupnpd.log" ||
            fail "the mapping was not asked with its description and a 2 hour lease"
        tell game quit
        ;;
    nat-pmp)
        home_router 100.128.0.30 && rig_pin_neighbours || fail "the rig could not be built"
        start_miniupnpd nat-pmp
        start_helper game --port 7650
        check_mapped_reached_removed game 7650 nat-pmp remove 40000
        tell game quit
        ;;
    renewed)
        # A lease of 4 s is renewed at its half (and one second), while the mapping is held.
        home_router 100.128.0.30 && rig_pin_neighbours || fail "the rig could not be built"
        start_miniupnpd upnp+nat-pmp
        start_helper game --port 7650 --lease 4
        wait_line game '"mapping":"mapped"' || fail "not mapped"
        for _ in $(seq 100); do
            (($(grep -c "AddPortMapping: ext port 7650 .*leaseduration=4 " \
                "$RIG_DIR/miniupnpd.log") >= 2)) && break
            sleep 0.1
        done
        (($(grep -c "AddPortMapping: ext port 7650 .*leaseduration=4 " \
            "$RIG_DIR/miniupnpd.log") >= 2)) || fail "the lease was not renewed"
        tell game remove
        wait_line game "removed yes" || fail "not removed"
        [[ $(rules_for 7650) == 0 ]] || fail "the router still holds the rule"
        tell game quit
        ;;
    taken)
        # Two machines of one home host on 7650: the second is given another external port by
        # the router (the asked one is taken), and that port reaches it.
        home_router 100.128.0.30 && rig_lan_host pc2 gw 1 11 && rig_pin_neighbours ||
            fail "the rig could not be built"
        start_miniupnpd upnp+nat-pmp
        start_helper first --port 7650
        wait_line first '"external":"100.128.0.30:7650"' || fail "the first machine got no 7650"
        HELPER_NS=pc2 start_helper second --port 7650
        wait_line second '"mapping"' || fail "no answer for the second machine"
        other=$(sed -n 's/.*"external":"100.128.0.30:\([0-9]*\)","protocol":"upnp".*/\1/p' \
            "$RIG_DIR/second.log")
        [[ -n $other && $other != 7650 ]] || fail "the second machine got no port of its own"
        [[ $(rules_for 7650 11) == 1 ]] || fail "the router holds no rule toward the second"
        [[ $(ask_from_far 40000 "100.128.0.30:$other") == "echo ?" ]] ||
            fail "port $other does not reach the second machine"
        grep -q "received ? from 100.128.0.10:40000" "$RIG_DIR/second.log" ||
            fail "the datagram reached the wrong machine"
        [[ $(ask_from_far 40001 100.128.0.30:7650) == "echo ?" ]] &&
            grep -q "received ? from 100.128.0.10:40001" "$RIG_DIR/first.log" ||
            fail "7650 no longer reaches the first machine"
        tell first quit
        tell second quit
        wait "${HELPER_PID[first]}" "${HELPER_PID[second]}"
        [[ $(rules_for 7650) == 0 && $(rules_for 7650 11) == 0 ]] ||
            fail "the router still holds a rule"
        ;;
    too-late)
        # Given up before the router could answer (a budget shorter than the SSDP search): the
        # player is told there is no mapping, and the one the router then makes is removed at
        # once, never left behind.
        home_router 100.128.0.30 && rig_pin_neighbours || fail "the rig could not be built"
        start_miniupnpd upnp+nat-pmp
        start_helper game --port 7650 --budget 300
        wait_line game '"mapping":"none","why":"no mapping: the router did not answer in time"' ||
            fail "not given up within its budget"
        for _ in $(seq 100); do
            grep -qs "DeletePortMapping: external port: 7650" "$RIG_DIR/miniupnpd.log" && break
            sleep 0.1
        done
        grep -q "AddPortMapping: ext port 7650" "$RIG_DIR/miniupnpd.log" ||
            fail "the router was never asked (the case tests nothing)"
        grep -q "DeletePortMapping: external port: 7650" "$RIG_DIR/miniupnpd.log" ||
            fail "the late mapping was not removed"
        [[ $(rules_for 7650) == 0 ]] || fail "the router still holds the late mapping"
        tell game quit
        ;;
    silent)
        # Nothing answers SSDP, and NAT-PMP's port drops what comes in without a word.
        home_router 100.128.0.30 && rig_pin_neighbours || fail "the rig could not be built"
        rig_exec gw nft add table inet quiet
        rig_exec gw nft add chain inet quiet input "{ type filter hook input priority 0; }"
        rig_exec gw nft add rule inet quiet input udp dport 5351 drop
        check_no_mapping "no UPnP router answered"
        ;;
    behind-nat)
        home_router 100.64.0.30 && rig_pin_neighbours || fail "the rig could not be built"
        start_miniupnpd upnp+nat-pmp
        check_no_mapping "cannot be reached from the internet"
        grep -q "behind another router" "$RIG_DIR/none.log" ||
            fail "NAT-PMP's refusal is not in the words"
        ;;
    *)
        echo "router_mapping.sh: no case named '$case_name'" >&2
        exit 2
        ;;
esac
echo "ok: $case_name"

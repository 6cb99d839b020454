# The network rig: hosts in network namespaces of their own on a "public internet", links with
# real delay, jitter, loss and partitions, home routers doing NAT with a LAN behind them, and the
# servers two players meet through. Sourced by the netlab and meeting scripts; everything it
# makes is named with $RIG (unique to the run) and removed again by rig_cleanup, which rig_start
# installs on EXIT.
#
#   source tests/netlab/rig.sh
#   rig_require || exit 77              # prints why it cannot run
#   rig_start [PREFIX]               # namespace names begin with PREFIX (default nlPIDrRANDOM-)
#   rig_public host 10                  # 198.51.100.10 and fd00:198:51:100::10 on the internet
#   rig_public join 20
#   rig_shape join 10 10 2              # 10 ms each way, 2 ms jitter, on join's access link
#   rig_loss join 2                     # 2% of what crosses join's link, each way
#   rig_router home 30 cone 1           # NAT at 100.128.0.30, LAN 192.168.1.0/24 behind it
#   rig_upnp home                       # ... with miniupnpd on it (UPnP-IGD and NAT-PMP)
#   rig_lan_host pc home 1 10           # 192.168.1.10 behind it
#   rig_pin_neighbours                  # once every public host exists
#   rig_exec join ping -c 3 198.51.100.10
#   rig_public lobby 10; rig_lobby lobby 7651 [OPTION...]   # the servers, on public hosts
#   rig_public turn 12; rig_turn turn SECRET
#   rig_public redis 13; rig_redis redis
#
# The internet is one namespace, "${RIG}net", holding the bridge br0 every public host's link
# plugs into: the servers' net, 198.51.100.0/24. A shaped link goes through a vde hub and two
# wirefilters, one per direction, each dropping the other direction entirely: one wirefilter
# given both directions releases the slower one in bursts. Loss and partitions are nftables
# rules on the internet's bridges. Home routers are not on that bridge: each has an access link
# of its own to the core router "${RIG}core" (198.51.100.1 on br0), so a datagram from one home
# to another crosses its own router, the core and the other router, and one sent with a TTL of
# 2 dies at the core, after its own router and before the other's.
#
# Addresses are documentation and unique-local ranges that exist only inside these namespaces,
# except the homes' public side, 100.128.0.0/16: ordinary unicast, because miniupnpd refuses to
# map ports on a router whose own address is a documentation or private one. Nothing in the rig
# has a way out of its namespaces, so no datagram to those addresses ever leaves the machine.

RIG_V4_NET=198.51.100
RIG_V6_NET=fd00:198:51:100
RIG_HOME_NET=100.128.0        # the home routers' public addresses, 100.128.0.N
RIG_CORE_V4=$RIG_V4_NET.1     # the core router on the servers' net
RIG_CORE_HOME=$RIG_HOME_NET.1 # and its end of every home's access link
RIG_BOUND_S=${RIG_BOUND_S:-600}  # no rig outlives this many seconds

# Tells why the rig cannot be built here (and returns 1), or returns 0.
rig_require() {
    local why=""
    if [[ $(id -u) != 0 ]]; then
        why="not root (network namespaces need it)"
    elif ! ip netns list > /dev/null 2>&1; then
        why="'ip netns' does not work here"
    elif [[ ! -c /dev/net/tun ]]; then
        why="no /dev/net/tun for the delayed links"
    else
        local tool
        for tool in nft vde_switch wirefilter python3 ping; do
            command -v "$tool" > /dev/null || { why="$tool is not installed (make deps)"; break; }
        done
    fi
    if [[ -z "$why" ]]; then
        local probe="nlprobe-$$"
        if ! ip netns add "$probe" 2> /dev/null; then
            why="cannot make a network namespace"
        else
            ip netns exec "$probe" nft add table bridge probe 2> /dev/null ||
                why="nftables cannot filter bridges in a namespace"
            ip netns del "$probe"
        fi
    fi
    [[ -z "$why" ]] && return 0
    echo "SKIP: the network rig cannot run here: $why"
    return 1
}

# --- the run: names, folder, processes, cleanup ------------------------------------------------

rig_start() {
    RIG=${1:-${RIG:-nl$$r$RANDOM-}}
    RIG_DIR=$(mktemp -d "/tmp/${RIG}XXXX")
    RIG_PIDS=()
    RIG_NAMESPACES=()
    RIG_PUBLIC=()       # "name v4 v6 mac" of every host on the internet
    RIG_HOMES=()        # "name v4 lan" of every home router (lan: its 192.168.K)
    RIG_STARTED=$(date +%s)
    # Held open read-write, this FIFO is a standard input that never ends: wirefilter and
    # vde_switch read commands from theirs and stop at its end.
    mkfifo "$RIG_DIR/hold"
    exec {RIG_HOLD}<> "$RIG_DIR/hold"
    trap rig_cleanup EXIT
    trap 'exit 130' INT TERM
    rig_ns net
    rig_exec net ip link add br0 type bridge
    rig_exec net ip link set br0 up
}

rig_cleanup() {
    local pid ns
    for pid in "${RIG_PIDS[@]}"; do kill "$pid" 2> /dev/null; done
    for pid in "${RIG_PIDS[@]}"; do
        for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2> /dev/null
    done
    for ns in "${RIG_NAMESPACES[@]}"; do ip netns del "$ns" 2> /dev/null; done
    [[ -n "${RIG_HOLD:-}" ]] && exec {RIG_HOLD}>&-
    [[ -n "${RIG_KEEP:-}" ]] || rm -rf "$RIG_DIR"
}

# Seconds left of the rig's bound (0 once it is spent): every wait in the scripts uses it.
rig_time_left() {
    local left=$((RIG_BOUND_S - ($(date +%s) - RIG_STARTED)))
    echo $((left > 0 ? left : 0))
}

rig_ns() {
    ip netns add "$RIG$1"
    RIG_NAMESPACES+=("$RIG$1")
    ip netns exec "$RIG$1" ip link set lo up
}

rig_exec() {
    local ns=$1
    shift
    ip netns exec "$RIG$ns" "$@"
}

# Starts a long-running command in namespace NS, its output in LOG; its pid is kept for the
# cleanup and left in RIG_LAST_PID. It stops by itself when the rig's time is up, even if this
# script was killed before its cleanup could run.
rig_spawn() {
    local ns=$1 log=$2
    shift 2
    ip netns exec "$RIG$ns" timeout "$(rig_time_left)" "$@" <&"$RIG_HOLD" > "$log" 2>&1 &
    RIG_LAST_PID=$!
    RIG_PIDS+=("$RIG_LAST_PID")
}

# Waits (up to 5 s) for a network device to appear in a namespace.
rig_wait_device() {
    local ns=$1 dev=$2
    for _ in $(seq 50); do
        rig_exec "$ns" ip link show "$dev" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "rig: $dev never appeared in $RIG$ns" >&2
    return 1
}


# --- hosts on the internet ---------------------------------------------------------------------

# A host NAME on the internet at .N of both the IPv4 and the IPv6 network, its link "eth0"
# plugged into br0 through the port "p-NAME".
rig_public() {
    local name=$1 n=$2 mac
    mac=$(printf '02:6e:6c:00:00:%02x' "$n")
    [[ -e /run/netns/$RIG$name ]] || rig_ns "$name"
    ip link add "p-$name" netns "${RIG}net" type veth peer name eth0 netns "$RIG$name"
    rig_exec "$name" ip link set eth0 address "$mac"
    rig_exec "$name" ip addr add "$RIG_V4_NET.$n/24" dev eth0
    rig_exec "$name" ip -6 addr add "$RIG_V6_NET::$n/64" dev eth0 nodad
    rig_exec "$name" ip link set eth0 up
    rig_exec net ip link set "p-$name" master br0 up
    RIG_PUBLIC+=("$name $RIG_V4_NET.$n $RIG_V6_NET::$n $mac")
    [[ $name != core && -e /run/netns/${RIG}core ]] && rig_route_homes "$name"
    return 0
}

# Public host NAME reaches the homes through the core router.
rig_route_homes() {
    rig_exec "$1" ip route replace "$RIG_HOME_NET.0/16" via "$RIG_CORE_V4" dev eth0
}

rig_v4() { rig_public_field "$1" 2 || rig_home_field "$1" 2; }
rig_v6() { rig_public_field "$1" 3; }
rig_mac() { rig_public_field "$1" 4; }
rig_public_field() {
    local entry
    for entry in "${RIG_PUBLIC[@]}"; do
        read -r -a f <<< "$entry"
        [[ ${f[0]} == "$1" ]] && { echo "${f[$(($2 - 1))]}"; return 0; }
    done
    return 1
}

rig_home_field() {
    local entry
    for entry in "${RIG_HOMES[@]}"; do
        read -r -a f <<< "$entry"
        [[ ${f[0]} == "$1" ]] && { echo "${f[$(($2 - 1))]}"; return 0; }
    done
    return 1
}

# Every public host knows every other's hardware address: no ARP or neighbour discovery
# crosses a delayed or lossy link, or stalls behind a partition.
rig_pin_neighbours() {
    local a b
    for a in "${RIG_PUBLIC[@]}"; do
        read -r -a fa <<< "$a"
        for b in "${RIG_PUBLIC[@]}"; do
            read -r -a fb <<< "$b"
            [[ ${fa[0]} == "${fb[0]}" ]] && continue
            rig_exec "${fa[0]}" ip neigh replace "${fb[1]}" lladdr "${fb[3]}" dev eth0 nud permanent
            rig_exec "${fa[0]}" ip -6 neigh replace "${fb[2]}" lladdr "${fb[3]}" dev eth0 nud permanent
        done
    done
}

# --- delay and jitter --------------------------------------------------------------------------

# Delays what NAME sends by UP ms and what it receives by DOWN ms, each +- JITTER ms (uniform;
# packets keep their order). The port p-NAME moves from br0 to a bridge of its own, "br-NAME".
# Each way has a vde hub with a tap on br-NAME and a wirefilter from that hub to a tap on br0:
#
#   p-NAME - br-NAME - hu-NAME = hub up   - wirefilter (LR: UP ms)   - wu-NAME - br0
#                    - hd-NAME = hub down - wirefilter (RL: DOWN ms) - wd-NAME - br0
#
# A wirefilter drops the way it does not carry. No frame may come back up the way it went
# down, or broadcasts circle for ever: on br-NAME the two hub taps are isolated from each other
# (what comes down reaches p-NAME only), and br0 floods nothing into wd-NAME and learns nothing
# on wu-NAME, sending frames for NAME's address to wd-NAME alone (the neighbours are pinned).
rig_shape() {
    local name=$1 up=$2 down=$3 jitter=${4:-0} mac
    mac=$(rig_mac "$name")
    rig_exec net ip link add "br-$name" type bridge
    rig_exec net ip link set "p-$name" nomaster
    rig_exec net ip link set "p-$name" master "br-$name"
    rig_exec net ip link set "br-$name" up
    rig_way "$name" up "hu-$name" "wu-$name" -d "LR$up+${jitter}U" -l RL100 || return 1
    rig_way "$name" down "hd-$name" "wd-$name" -d "RL$down+${jitter}U" -l LR100 || return 1
    rig_exec net bridge link set dev "hu-$name" isolated on
    rig_exec net bridge link set dev "hd-$name" isolated on learning off
    rig_exec net bridge link set dev "wu-$name" learning off
    rig_exec net bridge link set dev "wd-$name" learning off flood off mcast_flood off bcast_flood off
    rig_exec net bridge fdb replace "$mac" dev "wd-$name" master static
}

# One way of NAME's shaped link: a hub with the tap HUB_TAP on br-NAME, a wirefilter (with the
# options that follow) from the hub to the tap WIRE_TAP on br0.
rig_way() {
    local name=$1 way=$2 hub_tap=$3 wire_tap=$4 hub="$RIG_DIR/$2-$1"
    shift 4
    rig_spawn net "$hub.hub.log" vde_switch --hub --tap "$hub_tap" --sock "$hub"
    rig_wait_device net "$hub_tap" || return 1
    rig_exec net ip link set "$hub_tap" master "br-$name" up
    rig_spawn net "$hub.wire.log" wirefilter -v "$hub:tap://$wire_tap" "$@"
    rig_wait_device net "$wire_tap" || return 1
    rig_exec net ip link set "$wire_tap" master br0 up
}

# --- loss and partitions -----------------------------------------------------------------------

# The bridge filter every loss and partition rule goes into (made on first use).
rig_filter() {
    rig_exec net nft list chain bridge rig forward > /dev/null 2>&1 && return 0
    rig_exec net nft -f - << 'EOF'
table bridge rig {
    chain forward { type filter hook forward priority 0; policy accept; }
}
EOF
}

# Loses PCT% of the frames that cross NAME's link, each way, at random.
rig_loss() {
    local name=$1 pct=$2
    rig_filter
    rig_exec net nft add rule bridge rig forward iifname "p-$name" numgen random mod 100 "<" "$pct" \
        counter drop comment "\"loss-$name\""
    rig_exec net nft add rule bridge rig forward oifname "p-$name" numgen random mod 100 "<" "$pct" \
        counter drop comment "\"loss-$name\""
}

# Cuts NAME off the internet for SECONDS, both ways, then joins it again.
rig_partition() {
    local name=$1 seconds=$2 handle
    rig_filter
    rig_exec net nft insert rule bridge rig forward iifname "p-$name" counter drop \
        comment "\"cut-$name\""
    rig_exec net nft insert rule bridge rig forward oifname "p-$name" counter drop \
        comment "\"cut-$name\""
    sleep "$seconds"
    for handle in $(rig_exec net nft -a list chain bridge rig forward |
        sed -n "s/.*comment \"cut-$name\" # handle \([0-9]*\)/\1/p"); do
        rig_exec net nft delete rule bridge rig forward handle "$handle"
    done
}

# --- home routers ------------------------------------------------------------------------------

# The core router: 198.51.100.1 on the servers' net and the far end of every home's access link.
# Made with the first home router; every public host then reaches the homes through it.
rig_core() {
    [[ -e /run/netns/${RIG}core ]] && return 0
    rig_public core 1
    rig_exec core sysctl -qw net.ipv4.ip_forward=1
    local entry
    for entry in "${RIG_PUBLIC[@]}"; do
        [[ ${entry%% *} == core ]] || rig_route_homes "${entry%% *}"
    done
}

# Counts, from now on, the datagrams the core router forwards from address FROM to address TO,
# under NAME; rig_core_count NAME reads the count.
rig_core_counter() {
    local name=$1 from=$2 to=$3
    rig_exec core nft list chain inet counts forward > /dev/null 2>&1 ||
        rig_exec core nft -f - << 'EOF'
table inet counts {
    chain forward { type filter hook forward priority 0; policy accept; }
}
EOF
    rig_exec core nft add rule inet counts forward ip saddr "$from" ip daddr "$to" counter \
        comment "\"$name\""
}

rig_core_count() {
    rig_exec core nft list chain inet counts forward |
        sed -n "s/.*counter packets \([0-9]*\) bytes.*comment \"$1\".*/\1/p"
}

# A home router NAME at 100.128.0.N, on an access link "eth0" of its own to the core router, with
# the LAN 192.168.K.0/24 behind it (itself at .1 on the bridge "lan0"), doing NAT for that LAN.
# KIND "cone" keeps each LAN socket's port and uses one mapping for every destination (Linux's
# masquerade keeps the port when it is free); "symmetric" maps each new destination to a random
# port. Either way only answers to what the LAN sent come back in: a datagram from anywhere
# else, or from another port of a host the LAN wrote to, goes no further than the router.
# The router's own input is not filtered, as on many home routers: a datagram that reaches it
# before its LAN wrote to the sender leaves a connection entry behind, and the LAN's mapping to
# that sender then takes another port. A first datagram with a low TTL is how a game avoids that.
#
# The chains upnp_prerouting, upnp_postrouting and upnp_forward stay empty unless rig_upnp runs
# miniupnpd on the router, which puts the mappings it is asked for there.
rig_router() {
    local name=$1 n=$2 kind=$3 k=$4 how
    case "$kind" in
        cone) how="masquerade" ;;
        symmetric) how="masquerade fully-random" ;;
        *) echo "rig: unknown router kind $kind" >&2; return 1 ;;
    esac
    rig_core
    rig_ns "$name"
    ip link add "h-$name" netns "${RIG}core" type veth peer name eth0 netns "$RIG$name"
    rig_exec core ip addr add "$RIG_CORE_HOME/32" dev "h-$name"
    rig_exec core ip link set "h-$name" up
    rig_exec core ip route add "$RIG_HOME_NET.$n/32" dev "h-$name"
    rig_exec "$name" ip addr add "$RIG_HOME_NET.$n/32" dev eth0
    rig_exec "$name" ip link set eth0 up
    rig_exec "$name" ip route add "$RIG_CORE_HOME/32" dev eth0
    rig_exec "$name" ip route add default via "$RIG_CORE_HOME" dev eth0
    RIG_HOMES+=("$name $RIG_HOME_NET.$n 192.168.$k")
    rig_exec "$name" ip link add lan0 type bridge
    rig_exec "$name" ip addr add "192.168.$k.1/24" dev lan0
    rig_exec "$name" ip link set lan0 up
    rig_exec "$name" sysctl -qw net.ipv4.ip_forward=1
    rig_exec "$name" nft -f - << EOF
table inet home {
    chain prerouting { type nat hook prerouting priority dstnat; jump upnp_prerouting; }
    chain postrouting {
        type nat hook postrouting priority srcnat;
        jump upnp_postrouting
        oifname "eth0" $how
    }
    chain forward {
        type filter hook forward priority 0; policy drop;
        iifname "lan0" accept
        ct state established,related accept
        jump upnp_forward
    }
    chain upnp_prerouting { }
    chain upnp_postrouting { }
    chain upnp_forward { }
}
EOF
}

# miniupnpd on home router ROUTER: UPnP-IGD (SSDP on the LAN, its control over HTTP) and NAT-PMP
# on port 5351; each machine of the LAN may open ports above 1023 to itself alone. Its mappings
# show in ROUTER's chain upnp_prerouting (rig_upnp_mappings); its log is $RIG_DIR/upnp-ROUTER.log.
rig_upnp() {
    local router=$1 lan conf="$RIG_DIR/upnp-$1.conf"
    lan=$(rig_home_field "$router" 3) || { echo "rig: no home router $router" >&2; return 1; }
    command -v miniupnpd > /dev/null || { echo "rig: miniupnpd is not installed" >&2; return 1; }
    cat > "$conf" << EOF
ext_ifname=eth0
listening_ip=lan0
enable_upnp=yes
enable_natpmp=yes
secure_mode=yes
uuid=$(python3 -c 'import uuid; print(uuid.uuid4())')
upnp_table_name=home
upnp_nat_table_name=home
upnp_forward_chain=upnp_forward
upnp_nat_chain=upnp_prerouting
upnp_nat_postrouting_chain=upnp_postrouting
allow 1024-65535 $lan.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
EOF
    rig_spawn "$router" "$RIG_DIR/upnp-$router.log" \
        miniupnpd -d -f "$conf" -P "$RIG_DIR/upnp-$router.pid"
    local i
    for i in $(seq 50); do
        grep -q "Listening for NAT-PMP" "$RIG_DIR/upnp-$router.log" 2> /dev/null && return 0
        sleep 0.1
    done
    echo "rig: miniupnpd did not start on $router" >&2
    cat "$RIG_DIR/upnp-$router.log" >&2
    return 1
}

# The port mappings miniupnpd holds on ROUTER, one "PORT -> 192.168.K.I:PORT" line each.
rig_upnp_mappings() {
    rig_exec "$1" nft list chain inet home upnp_prerouting |
        sed -n 's/.*dport \([0-9]*\) dnat ip to \([0-9.:]*\).*/\1 -> \2/p'
}

# A machine NAME at 192.168.K.I on the LAN behind ROUTER.
rig_lan_host() {
    local name=$1 router=$2 k=$3 i=$4
    rig_ns "$name"
    ip link add "l-$name" netns "$RIG$router" type veth peer name eth0 netns "$RIG$name"
    rig_exec "$router" ip link set "l-$name" master lan0 up
    rig_exec "$name" ip addr add "192.168.$k.$i/24" dev eth0
    rig_exec "$name" ip link set eth0 up
    rig_exec "$name" ip route add default via "192.168.$k.1"
}

# --- the servers two players meet through --------------------------------------------------------

RIG_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Waits (up to 10 s) until COMMAND... succeeds; returns 1 if it never does.
rig_wait_for() {
    local i
    for i in $(seq 100); do
        "$@" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# skyduel-lobby ($RIG_LOBBY) on public host NS, listening on its address and PORT, with the
# OPTIONs after them (--redis, --turn...). Its pid is left in RIG_LAST_PID, its log is
# $RIG_DIR/lobby-NS.log.
rig_lobby() {
    local ns=$1 port=$2 log="$RIG_DIR/lobby-$1.log"
    shift 2
    [[ -x ${RIG_LOBBY:-} ]] || { echo "rig: RIG_LOBBY names no lobby program" >&2; return 1; }
    rig_spawn "$ns" "$log" "$RIG_LOBBY" --listen "$(rig_v4 "$ns"):$port" "$@"
    local pid=$RIG_LAST_PID
    rig_wait_for grep -q "listening on" "$log" ||
        { echo "rig: the lobby did not start on $ns" >&2; cat "$log" >&2; return 1; }
    RIG_LAST_PID=$pid
}

# coturn on public host NS: STUN and TURN on its address, port 3478, relaying from the same
# address, with the configuration the game's package ships and the REST-API SECRET the lobby is
# given too. The secret goes into a configuration file only this run can read, never onto a
# command line. Its log is $RIG_DIR/turn-NS.log.
rig_turn() {
    local ns=$1 secret=$2 ip conf="$RIG_DIR/turn-$1.conf"
    ip=$(rig_v4 "$ns")
    command -v turnserver > /dev/null || { echo "rig: coturn is not installed" >&2; return 1; }
    (
        umask 077
        grep -v -E '^(log-file|simple-log|no-stdout-log|static-auth-secret)' \
            "$RIG_SOURCE_DIR/packaging/lobby/turnserver.conf"
        printf '%s\n' "listening-ip=$ip" "relay-ip=$ip" "static-auth-secret=$secret" \
            "pidfile=$RIG_DIR/turn-$ns.pid" "userdb=$RIG_DIR/turn-$ns.db" \
            "log-file=$RIG_DIR/turn-$ns.log" "simple-log" "no-stdout-log"
    ) > "$conf"
    rig_spawn "$ns" "$RIG_DIR/turn-$ns.out" turnserver -c "$conf"
    local pid=$RIG_LAST_PID
    rig_wait_for rig_exec "$ns" python3 "$RIG_SOURCE_DIR/tests/netlab/udp_probe.py" stun "$ip:3478" ||
        { echo "rig: coturn did not answer on $ns" >&2; cat "$RIG_DIR/turn-$ns.log" >&2; return 1; }
    RIG_LAST_PID=$pid
}

rig_redis_answers() { rig_exec "$1" redis-cli -h "$2" -p 6379 ping 2> /dev/null | grep -q PONG; }

# redis-server on public host NS, port 6379 of its address, keeping nothing on disk. The lobby
# speaks to Redis without a password, so Redis's protected mode (loopback only, then) is off:
# only the rig's own namespaces can reach it.
rig_redis() {
    local ns=$1 ip
    ip=$(rig_v4 "$ns")
    command -v redis-server > /dev/null || { echo "rig: redis-server is not installed" >&2; return 1; }
    mkdir -p "$RIG_DIR/redis-$ns"
    rig_spawn "$ns" "$RIG_DIR/redis-$ns.log" redis-server --bind "$ip" --port 6379 --save "" \
        --appendonly no --dir "$RIG_DIR/redis-$ns" --daemonize no --protected-mode no
    local pid=$RIG_LAST_PID
    rig_wait_for rig_redis_answers "$ns" "$ip" ||
        { echo "rig: redis did not start on $ns" >&2; cat "$RIG_DIR/redis-$ns.log" >&2; return 1; }
    RIG_LAST_PID=$pid
}

#!/usr/bin/env bash
# The network rig measured: each piece of tests/netlab/rig.sh against what it was asked for,
# with bounds wide enough for a busy machine (a delay line can only add time under load, so
# the floors are tight and the ceilings loose). Exits 77 (skipped) where namespaces cannot be
# made. About 30 seconds.
#
#   tests/netlab/selftest.sh
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/rig.sh"
rig_require || exit 77
PROBE="python3 $HERE/udp_probe.py"
FAILED=0

# check WHAT MEASURED CONDITION: one line per piece, the figures it was judged by.
check() {
    local what=$1 measured=$2 condition=$3
    if python3 -c "import sys; sys.exit(0 if ($condition) else 1)"; then
        echo "ok   $what: $measured"
    else
        echo "FAIL $what: $measured (wanted $condition)"
        FAILED=1
    fi
}

# "min avg max mdev" of a ping run, or "-1 -1 -1 -1" when nothing came back.
ping_rtt() {
    local figures
    figures=$(rig_exec "$@" 2> /dev/null | sed -n 's|.*= \([0-9.]*\)/\([0-9.]*\)/\([0-9.]*\)/\([0-9.]*\) ms.*|\1 \2 \3 \4|p')
    echo "${figures:--1 -1 -1 -1}"
}

ping_loss() {
    rig_exec "$@" 2> /dev/null | sed -n 's/.* \([0-9.]*\)% packet loss.*/\1/p'
}

# One-way delays from FROM to TO's port 9000: "received= min= median= max= bunched=".
one_way() {
    local from=$1 to=$2 out="$RIG_DIR/sink-$1-$2"
    rig_exec "$to" $PROBE sink 9000 100 8 > "$out" &
    local sink=$!
    sleep 0.5
    rig_exec "$from" $PROBE send "$(rig_v4 "$to"):9000" 100 16
    wait $sink
    cat "$out"
}

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<< "$2"; }

build() {
    rig_start
    rig_public a 10
    rig_public b 20    # 10 ms each way
    rig_public c 30    # 20 ms up, 150 ms down
    rig_public d 40    # 5 +- 3 ms each way, 5% loss each way
    rig_public s 50    # two echo servers for the routers' mappings
    rig_public t 60
    rig_router rc 70 cone 1
    rig_router rs 80 symmetric 2
    rig_router rm 90 cone 3   # with miniupnpd
    rig_lan_host pc rc 1 10
    rig_lan_host ps rs 2 10
    rig_lan_host pm rm 3 10
    rig_upnp rm
    rig_shape b 10 10 0
    rig_shape c 20 150 0
    rig_shape d 5 5 3
    rig_loss d 5
    rig_pin_neighbours
}

check_delay() {
    local r
    read -r -a r <<< "$(ping_rtt a ping -c 50 -i 0.02 -q 198.51.100.20)"
    check "round trip, 10 ms each way" "ping min ${r[0]} avg ${r[1]} max ${r[2]} ms" \
        "${r[0]} >= 19 and ${r[1]} <= 45"
    read -r -a r <<< "$(ping_rtt a ping -6 -c 20 -i 0.02 -q fd00:198:51:100::20)"
    check "round trip over IPv6" "ping min ${r[0]} avg ${r[1]} ms" \
        "${r[0]} >= 19 and ${r[1]} <= 45"
}

check_asymmetric() {
    local up down
    up=$(one_way c a)
    down=$(one_way a c)
    check "one way up, 20 ms" "$up" \
        "$(field received "$up") >= 95 and $(field min "$up") >= 19 and $(field median "$up") <= 45"
    check "one way down, 150 ms, never in bursts" "$down" \
        "$(field received "$down") >= 95 and $(field min "$down") >= 149 and \
         $(field median "$down") <= 175 and $(field bunched "$down") <= 10"
}

check_jitter_and_loss() {
    local r loss
    # 5 +- 3 ms each way: round trips from 4 to 16 ms, spread out.
    read -r -a r <<< "$(ping_rtt a ping -c 100 -i 0.01 -q 198.51.100.40)"
    check "jitter, 5 +- 3 ms each way" "ping min ${r[0]} avg ${r[1]} max ${r[2]} mdev ${r[3]} ms" \
        "${r[0]} >= 3.5 and ${r[3]} >= 0.8 and ${r[1]} <= 35"
    # 5% each way loses 1 - 0.95^2 = 9.75% of round trips; 400 of them put 3 sigma at +-4.5%.
    loss=$(ping_loss a ping -c 400 -i 0.005 -q -W 1 198.51.100.40)
    check "loss, 5% each way (9.75% of round trips)" "${loss:-?}% of 400 pings lost" \
        "${loss:--1} >= 4 and ${loss:--1} <= 16"
}

check_partition() {
    local during after
    rig_partition b 2 &
    local cut=$!
    sleep 0.3
    during=$(ping_loss a ping -c 5 -i 0.2 -q -W 1 198.51.100.20)
    wait $cut
    after=$(ping_loss a ping -c 5 -i 0.1 -q -W 1 198.51.100.20)
    check "partition of 2 s" "${during:-?}% lost during, ${after:-?}% after" \
        "${during:--1} == 100 and ${after:--1} == 0"
}

check_routers() {
    local cone symmetric stranger unknown rc rs
    rc=$(rig_v4 rc) rs=$(rig_v4 rs)
    rig_spawn s "$RIG_DIR/echo-s" $PROBE echo 7000 20
    rig_spawn t "$RIG_DIR/echo-t" $PROBE echo 7000 20
    sleep 0.5
    cone=$(rig_exec pc $PROBE ask 40000 198.51.100.50:7000 198.51.100.60:7000 | tr '\n' ' ')
    symmetric=$(rig_exec ps $PROBE ask 40000 198.51.100.50:7000 198.51.100.60:7000 | tr '\n' ' ')
    # Writing to the cone router's mapping: a host the LAN wrote to, from another port, and a
    # host it never wrote to. Only an answer to what went out may come in, or a game's hole
    # punching would prove nothing here.
    stranger=$(rig_exec t $PROBE ask 7001 "$rc:40000")
    unknown=$(rig_exec a $PROBE ask 7000 "$rc:40000")
    check "cone router: one mapping, the port kept" "$cone" "'$cone' == '$rc:40000 $rc:40000 '"
    read -r -a seen <<< "$symmetric"
    check "symmetric router: a port per destination" "$symmetric" \
        "'${seen[0]:-none}'.startswith('$rs:') and '${seen[1]:-none}'.startswith('$rs:') \
         and '${seen[0]:-}' != '${seen[1]:-}'"
    check "router: nothing unasked comes in" \
        "another port of a host written to got '$stranger', a host never written to '$unknown'" \
        "'$stranger' == 'none' and '$unknown' == 'none'"
}

# The internet is routed: from one home, a datagram with a TTL of 2 gets past its own router to
# the core and no further; 3 reaches the other home's router, and so does the system's own TTL.
check_routed_hop() {
    local core two three full
    core=$(ttl_reaches pc core "$RIG_CORE_V4" 2)
    two=$(ttl_reaches pc rs "$(rig_v4 rs)" 2)
    three=$(ttl_reaches pc rs "$(rig_v4 rs)" 3)
    full=$(ttl_reaches pc rs "$(rig_v4 rs)" "")
    check "routed hop: TTL 2 dies after the own router, before the other's" \
        "of 10, TTL 2 reached the core $core, the other router $two; TTL 3 $three, the system's $full" \
        "$core == 10 and $two == 0 and $three == 10 and $full == 10"
}

# How many of 10 datagrams FROM sends to ADDRESS (in namespace TO) with TTL arrive.
ttl_reaches() {
    local from=$1 to=$2 address=$3 ttl=$4 out="$RIG_DIR/ttl-$1-$2-$4"
    rig_exec "$to" $PROBE sink 9100 10 2 > "$out" &
    local sink=$!
    sleep 0.3
    rig_exec "$from" $PROBE send "$address:9100" 10 10 $ttl
    wait $sink
    field received "$(cat "$out")"
}

# The router with miniupnpd answers its LAN's search for a gateway and maps a port by NAT-PMP;
# a datagram from anywhere then reaches the LAN machine through it, until the mapping is
# removed. The router without one answers neither.
check_upnp() {
    local found mapped through removed left after none_found none_mapped rm
    rm=$(rig_v4 rm)
    found=$(rig_exec pm $PROBE igd)
    mapped=$(rig_exec pm $PROBE pmp 192.168.3.1 41000 60)
    through=$(reaches_lan pm "$rm:41000")
    removed=$(rig_exec pm $PROBE pmp 192.168.3.1 41000 0)
    left=$(rig_upnp_mappings rm | wc -l)
    after=$(reaches_lan pm "$rm:41000")
    none_found=$(rig_exec pc $PROBE igd)
    none_mapped=$(rig_exec pc $PROBE pmp 192.168.1.1 41000 60)
    check "UPnP router: found, maps, lets in, unmaps" \
        "found '$found', '$mapped', $through of 10 in, '$removed' ($left left), then $after in" \
        "'$found'.startswith('http://192.168.3.1:') and '$mapped' == 'mapped $rm:41000' and \
         $through == 10 and '$removed' == 'removed' and $left == 0 and $after == 0"
    check "router without UPnP: neither found nor mapping" "'$none_found', '$none_mapped'" \
        "'$none_found' == 'none' and '$none_mapped' == 'none'"
}

# How many of 10 datagrams from a host on the internet reach LAN machine NS at ADDRESS.
reaches_lan() {
    local ns=$1 address=$2 out="$RIG_DIR/lan-$1-$RANDOM"
    rig_exec "$ns" $PROBE sink "${address##*:}" 10 2 > "$out" &
    local sink=$!
    sleep 0.3
    rig_exec t $PROBE send "$address" 10 10
    wait $sink
    field received "$(cat "$out")"
}

build
check_delay
check_asymmetric
check_jitter_and_loss
check_partition
check_routers
check_routed_hop
check_upnp
((FAILED == 0)) && echo "the rig measured as asked" || { echo "the rig FAILED"; exit 1; }

#!/bin/sh
# The online screen in the real game under Xvfb against a real skyduel-lobby, all inside a
# network namespace of the test's own (only its loopback: nothing the game sends can leave, and
# the game's port 7650 is free whatever else runs on this machine). Two games, driven by
# xdotool:
#   unknown-code  Join by code, a code typed that no room has: the lobby's words on the screen
#                 (and the terminal), which stays until Escape; Escape backs out to the title,
#                 whose Exit ends the game normally.
#   host-joined   Host a game: the room code shown (and told on the terminal); a skyduel-sim
#                 joins that room by its code (`net join-room`), and the two machines start
#                 the online game: both reach the versus selection over the met path. Then
#                 Host a game again, and a skyduel-sim that knows neither code nor address
#                 joins the first game it hears of on the local network (`net lan`).
#   watch-code    Two skyduel-sims meet in a room and fight; Watch a game, By room code, that
#                 room's code typed: the window watches their battle to its end ("The game you
#                 watched is over." on the terminal), then the title comes back.
#   lan-join      A skyduel-sim hosts and announces its game on the namespace's own network (a
#                 pair of linked interfaces); LAN games lists it, and choosing
#                 it starts the online game with that host.
# Pictures of the pages are left in the build folder (online-screen-unknown-code.png,
# online-screen-hosting.png, online-screen-watching.png, online-screen-lan.png) where ImageMagick's `import` is installed.
#
# usage: online_lobby_xvfb.sh SKYDUEL SKYDUEL_SIM SKYDUEL_LOBBY BUILD_DIR
# Exits 77 (skipped) where there is no xvfb-run, xdotool or ip, or namespaces cannot be made.
set -u
SKYDUEL=$1
SIM=$2
LOBBY=$3
BUILD=$4
XVFB_LIB=$(dirname "$0")/xvfb_lib.sh
. "$XVFB_LIB"
needs xvfb-run xdotool timeout ip
make_work
NS="skyscr$$"
if ! ip netns add "$NS" 2>/dev/null; then
    echo "skipped: no network namespace can be made here (needs root)"
    exit 77
fi
trap 'ip netns pids "$NS" 2>/dev/null | xargs -r kill -9 2>/dev/null; ip netns del "$NS"; rm -rf "$WORK"' EXIT
ip netns exec "$NS" ip link set lo up
# A network of its own to announce LAN games on (a pair of linked interfaces, both in the
# namespace): broadcasts sent there come back to this machine's own listeners, nowhere else.
ip netns exec "$NS" ip link add lan0 type veth peer name lan1
ip netns exec "$NS" ip addr add 10.77.0.1/24 brd + dev lan0
ip netns exec "$NS" ip link set lan0 up
ip netns exec "$NS" ip link set lan1 up
LOBBY_PORT=7660
# The player's settings: this lobby, and no asking a router for a port (there is none).
mkdir -p "$WORK/config/skyduel"
printf '[online]\nlobby = 127.0.0.1:%s\nport_mapping = off\n' "$LOBBY_PORT" \
    >"$WORK/config/skyduel/settings.ini"

cat >"$WORK/drive.sh" <<EOF
. "$XVFB_LIB"
"$LOBBY" --listen 127.0.0.1:$LOBBY_PORT >"$WORK/lobby.log" 2>&1 &
LOBBY_PID=\$!
sleep 0.3
start_game() {
    HOME="$WORK" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" SDL_AUDIODRIVER=dummy \\
        "$SKYDUEL" --data "$BUILD" >"$WORK/\$1.log" 2>&1 &
    GAME=\$!
    focus_game '^Skyduel\$' || { kill \$GAME; return 1; }
    sleep 2
}
# Back on the title: Exit is below Versus; the game ends by itself, its status in \$1.status.
exit_from_title() {
    sleep 0.5
    tap Down; tap z
    timeout 20 sh -c "while kill -0 \$GAME 2>/dev/null; do sleep 0.2; done"
    if kill -0 \$GAME 2>/dev/null; then
        stop_game \$GAME
        echo "still running" >"$WORK/\$1.status"
    else
        wait \$GAME
        echo \$? >"$WORK/\$1.status"
    fi
}

if start_game unknown-code; then
    tap n; sleep 0.5
    tap Down; tap z; sleep 0.3      # Join by code
    xdotool type --delay 150 "k7qm2x"
    tap Return
    sleep 4
    if command -v import >/dev/null 2>&1; then
        import -window root "$BUILD/online-screen-unknown-code.png"
    fi
    kill -0 \$GAME 2>/dev/null && echo alive >"$WORK/unknown-code.alive"
    tap Escape; tap Escape; tap Escape
    exit_from_title unknown-code
fi

if start_game host-joined; then
    tap n; sleep 0.5
    tap z                           # Host a game
    code=""
    for i in \$(seq 50); do
        code=\$(sed -n 's/^skyduel: hosting the room \([2-9A-Z]\{6\}\):.*/\1/p' "$WORK/host-joined.log")
        [ -n "\$code" ] && break
        sleep 0.2
    done
    if command -v import >/dev/null 2>&1; then
        import -window root "$BUILD/online-screen-hosting.png"
    fi
    if [ -n "\$code" ]; then
        printf '%s\n' "net lobby 127.0.0.1:$LOBBY_PORT" "net join-room \$code" "net realtime" \\
            "trace screens" "frames 300" >"$WORK/join.txt"
        # A spectator who knows only the code watches the room's game: the host shows it at
        # the lobby while the game runs.
        # (Its own frames outlast the joiner's, so it sees the game end.)
        printf '%s\n' "net lobby 127.0.0.1:$LOBBY_PORT" "net watch-code \$code" "net realtime" \\
            "trace screens" "frames 3000" >"$WORK/watch.txt"
        (sleep 2; cd "$BUILD" && timeout 60 "$SIM" "$WORK/watch.txt" >"$WORK/watch.out" \\
            2>"$WORK/watch.err"; echo \$? >"$WORK/watch.status") &
        WATCH_JOB=\$!
        (cd "$BUILD" && timeout 60 "$SIM" "$WORK/join.txt" >"$WORK/join.out" 2>"$WORK/join.err")
        echo \$? >"$WORK/join.status"
        wait \$WATCH_JOB
    fi
    # The joiner has left: the host is told so over the title. It hosts again, heard on the
    # namespace's own network this time.
    sleep 4
    tap n; sleep 0.5
    tap z
    sleep 1
    printf '%s\n' "net lan" "net realtime" "trace screens" "frames 300" >"$WORK/lanjoin.txt"
    (cd "$BUILD" && timeout 60 "$SIM" "$WORK/lanjoin.txt" >"$WORK/lanjoin.out" 2>"$WORK/lanjoin.err")
    echo \$? >"$WORK/lanjoin.status"
    sleep 3
    exit_from_title host-joined
fi
if start_game watch-code; then
    battle="battle field=3 difficulty=2 p0=2 p1=4 hp0=40 hp1=40"
    printf '%s\n' "net lobby 127.0.0.1:$LOBBY_PORT" "net host-room 7700" "net spectators" \
        "net cpu 3" "net realtime" "\$battle" "frames 200000" >"$WORK/players-host.txt"
    (cd "$BUILD" && timeout 90 "$SIM" "$WORK/players-host.txt" >"$WORK/players-host.out" \
        2>"$WORK/players-host.err"; echo \$? >"$WORK/players-host.status") &
    HOST_JOB=\$!
    code=""
    for i in \$(seq 50); do
        code=\$(head -1 "$WORK/players-host.out" | sed -n 's/^{"room":"\([2-9A-Z]\{6\}\)"}\$/\1/p')
        [ -n "\$code" ] && break
        sleep 0.2
    done
    printf '%s\n' "net lobby 127.0.0.1:$LOBBY_PORT" "net join-room \$code" "net cpu 2" \
        "net realtime" "\$battle" "frames 200000" >"$WORK/players-join.txt"
    (cd "$BUILD" && timeout 90 "$SIM" "$WORK/players-join.txt" >/dev/null 2>"$WORK/players-join.err") &
    JOIN_JOB=\$!
    sleep 2
    tap n; sleep 0.5
    tap Up; tap Up; tap z; sleep 0.3   # Watch a game
    tap z; sleep 0.3                   # By room code
    xdotool type --delay 150 "\$code"
    tap Return
    sleep 5
    if command -v import >/dev/null 2>&1; then import -window root "$BUILD/online-screen-watching.png"; fi
    wait \$HOST_JOB
    wait \$JOIN_JOB
    sleep 4
    exit_from_title watch-code
fi

if start_game lan-join; then
    printf '%s\n' "net host 7650" "net announce" "net realtime" "trace screens" "frames 400" \
        >"$WORK/lanhost.txt"
    (cd "$BUILD" && timeout 60 "$SIM" "$WORK/lanhost.txt" >"$WORK/lanhost.out" 2>"$WORK/lanhost.err"; \
        echo \$? >"$WORK/lanhost.status") &
    SIM_JOB=\$!
    tap n; sleep 0.5
    tap Down; tap Down; tap Down; tap z   # LAN games
    sleep 2.5
    if command -v import >/dev/null 2>&1; then import -window root "$BUILD/online-screen-lan.png"; fi
    tap z
    wait \$SIM_JOB
    sleep 3
    exit_from_title lan-join
fi
kill \$LOBBY_PID
exit 0
EOF

if ! ip netns exec "$NS" timeout 280 xvfb-run -a -s "-screen 0 1024x768x24" sh "$WORK/drive.sh"; then
    echo "the game could not be played under Xvfb"
    exit 1
fi

status=0
fail() {
    echo "FAIL: $1"
    status=1
}
# unknown-code
[ -f "$WORK/unknown-code.alive" ] || fail "unknown-code: the game did not stay on the screen"
grep -q "skyduel: .*K7QM2X" "$WORK/unknown-code.log" ||
    fail "unknown-code: the lobby's words were not told"
[ "$(cat "$WORK/unknown-code.status" 2>/dev/null)" = 0 ] ||
    fail "unknown-code: Escape did not lead back to the title ($(cat "$WORK/unknown-code.status" 2>/dev/null))"
# host-joined
grep -q "^skyduel: hosting the room [2-9A-Z]\{6\}:" "$WORK/host-joined.log" ||
    fail "host-joined: no room code was shown"
[ "$(cat "$WORK/join.status" 2>/dev/null)" = 0 ] ||
    fail "host-joined: the joining simulator ended with $(cat "$WORK/join.status" 2>/dev/null)"
grep -q '"screen":"versus-select"' "$WORK/join.out" 2>/dev/null ||
    fail "host-joined: the joiner's game did not start"
grep -q ' path=lan' "$WORK/join.err" 2>/dev/null ||
    fail "host-joined: the joiner did not say it met on the local network (path=lan)"
[ "$(cat "$WORK/watch.status" 2>/dev/null)" = 0 ] ||
    fail "host-joined: the spectator by code ended with $(cat "$WORK/watch.status" 2>/dev/null)"
grep -q '"screen":"versus-select"' "$WORK/watch.out" 2>/dev/null ||
    fail "host-joined: the spectator by code did not see the game"
grep -q "The game you watched is over." "$WORK/watch.err" 2>/dev/null ||
    fail "host-joined: the spectator by code was not told the game is over"
[ "$(cat "$WORK/lanjoin.status" 2>/dev/null)" = 0 ] ||
    fail "host-joined: the simulator joining on the local network ended with $(cat "$WORK/lanjoin.status" 2>/dev/null)"
grep -q '"screen":"versus-select"' "$WORK/lanjoin.out" 2>/dev/null ||
    fail "host-joined: the game hosted from the screen was not found on the local network"
[ "$(cat "$WORK/host-joined.status" 2>/dev/null)" = 0 ] ||
    fail "host-joined: the host's title did not come back ($(cat "$WORK/host-joined.status" 2>/dev/null))"
# watch-code
[ "$(cat "$WORK/players-host.status" 2>/dev/null)" = 0 ] ||
    fail "watch-code: the players' host ended with $(cat "$WORK/players-host.status" 2>/dev/null)"
grep -q "The game you watched is over." "$WORK/watch-code.log" ||
    fail "watch-code: the window did not watch the game to its end"
[ "$(cat "$WORK/watch-code.status" 2>/dev/null)" = 0 ] ||
    fail "watch-code: the title did not come back ($(cat "$WORK/watch-code.status" 2>/dev/null))"
# lan-join
[ "$(cat "$WORK/lanhost.status" 2>/dev/null)" = 0 ] ||
    fail "lan-join: the announcing simulator ended with $(cat "$WORK/lanhost.status" 2>/dev/null)"
grep -q '"screen":"versus-select"' "$WORK/lanhost.out" 2>/dev/null ||
    fail "lan-join: the game picked from LAN games did not start"
[ "$(cat "$WORK/lan-join.status" 2>/dev/null)" = 0 ] ||
    fail "lan-join: the joiner's title did not come back ($(cat "$WORK/lan-join.status" 2>/dev/null))"
if [ $status -ne 0 ]; then
    for f in unknown-code.log host-joined.log join.err watch.err lanjoin.err watch-code.log players-host.err \
        lan-join.log lanhost.err lobby.log; do
        echo "--- $f"
        cat "$WORK/$f" 2>/dev/null
    done
fi
exit $status

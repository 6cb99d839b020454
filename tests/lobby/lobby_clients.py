#!/usr/bin/env python3
"""skyduel-lobby as players and strangers meet it: a real lobby process on the loopback, and
clients on addresses of their own within 127.0.0.0/8 (so each is its own player to the lobby's
rate limits). Every message is written here by hand from the wire format, not by the lobby's
own encoder.

    lobby_clients.py SKYDUEL_LOBBY CASE      CASE: meet, quick, watch, hostile, guessing,
                                                   secret, redis
    lobby_clients.py SKYDUEL_LOBBY relay TURNSERVER_CONF   (coturn with the sample config)
"""
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile

HEADER = b"SKLB\x02"
HOST, JOIN, QUICK, LEAVE, WATCH, SHOW = 1, 2, 3, 4, 5, 6
ROOM_MADE, WAITING, MATCHED, REFUSED, WATCHABLE, WATCHER_COMING, SHOWN = 16, 17, 18, 19, 20, 21, 22
ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ"
REASONS = {1: "unknown code", 2: "room full", 3: "too many joins", 4: "too many rooms",
           5: "lobby full", 6: "not watchable"}
# Requests that may be answered with a pairing are zero-padded to the largest pairing (header
# 6, nonce 4, role 1, five IPv6 addresses of 19, key 16, a relay of 1 + 19 + 2 * 65), and a
# watch request to the largest answer to it (6 + 4 + 3 * 19), so no answer outgrows its request.
PADDED = 6 + 4 + 1 + 5 * 19 + 16 + 1 + 19 + 2 * 65
WATCH_PADDED = 6 + 4 + 3 * 19
UNKNOWN = b"\x00"


# Every socket of these tests takes a port above the kernel's ephemeral range (32768-60999) and
# above the ports the online loopback tests choose (20000-59999), so tests running beside these
# never find their port taken by one of ours.
OWN_PORTS = (61000, 65535)


def bind_own(sock, ip):
    import random
    for _ in range(50):
        port = random.randint(*OWN_PORTS)
        try:
            sock.bind((ip, port))
            return port
        except OSError:
            continue
    fail("no free port of our own on %s" % ip)


def fail(why):
    print("FAIL: " + why, file=sys.stderr)
    sys.exit(1)


def addr(ip, port):
    return b"\x04" + socket.inet_aton(ip) + struct.pack(">H", port)


def padded(data, size=PADDED):
    return data + b"\x00" * (size - len(data))


def host_room(nonce, private=UNKNOWN, mapped=UNKNOWN, relay=UNKNOWN):
    return padded(HEADER + bytes([HOST]) + struct.pack(">I", nonce) + private + mapped + relay)


def join_room(nonce, code, private=UNKNOWN):
    return padded(HEADER + bytes([JOIN]) + struct.pack(">I", nonce) + code.encode() + private)


def quick(nonce, build, private=UNKNOWN, mapped=UNKNOWN, relay=UNKNOWN):
    return padded(HEADER + bytes([QUICK]) + struct.pack(">IQ", nonce, build) + private + mapped +
                  relay)


def leave(nonce):
    return HEADER + bytes([LEAVE]) + struct.pack(">I", nonce)


def watch_room(nonce, code):
    return padded(HEADER + bytes([WATCH]) + struct.pack(">I", nonce) + code.encode(),
                  WATCH_PADDED)


def show_room(nonce, code, private=UNKNOWN):
    return HEADER + bytes([SHOW]) + struct.pack(">I", nonce) + code.encode() + private


def read_addr(data, at):
    family = data[at]
    if family == 0:
        return None, at + 1
    if family != 4:
        fail("an IPv6 address where the loopback test expects IPv4")
    ip = socket.inet_ntoa(data[at + 1:at + 5])
    (port,) = struct.unpack(">H", data[at + 5:at + 7])
    return (ip, port), at + 7


def read_turn(data, at):
    """The optional relay: (server, user name, password) or None, and where it ends."""
    if data[at] == 0:
        return None, at + 1
    server, at = read_addr(data, at + 1)
    user = data[at + 1:at + 1 + data[at]].decode()
    at += 1 + data[at]
    password = data[at + 1:at + 1 + data[at]].decode()
    at += 1 + data[at]
    return (server, user, password), at


def parse(data):
    """The lobby's answer as (kind, fields); anything else fails the test."""
    if data[:5] != HEADER or len(data) < 10:
        fail("the lobby sent what a game cannot read: %r" % data)
    kind = data[5]
    (nonce,) = struct.unpack(">I", data[6:10])
    fields = {"nonce": nonce}
    if kind == ROOM_MADE:
        fields["code"] = data[10:16].decode()
        fields["seconds"] = struct.unpack(">H", data[16:18])[0]
        fields["turn"], at = read_turn(data, 18)
    elif kind == WAITING:
        fields["turn"], at = read_turn(data, 10)
    elif kind == REFUSED:
        fields["reason"], at = REASONS.get(data[10], "?"), 11
    elif kind == MATCHED:
        fields["role"] = data[10]
        at = 11
        for name in ("peer_public", "peer_private", "peer_mapped", "peer_relay", "your_public"):
            fields[name], at = read_addr(data, at)
        fields["key"], at = data[at:at + 16], at + 16
        fields["turn"], at = read_turn(data, at)
    elif kind == WATCHABLE:
        at = 10
        for name in ("host_public", "host_private", "your_public"):
            fields[name], at = read_addr(data, at)
    elif kind == WATCHER_COMING:
        fields["spectator"], at = read_addr(data, 10)
    elif kind == SHOWN:
        fields["seconds"], at = struct.unpack(">H", data[10:12])[0], 12
    else:
        fail("unknown kind %d from the lobby" % kind)
    if at != len(data):
        fail("kind %d from the lobby is %d bytes, its fields %d" % (kind, len(data), at))
    return kind, fields


class Client:
    def __init__(self, ip, lobby):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        bind_own(self.sock, ip)
        self.sock.settimeout(2.0)
        self.lobby = lobby
        self.address = self.sock.getsockname()

    def send(self, data):
        self.sock.sendto(data, self.lobby)

    def ask(self, data):
        """Sends and waits for one answer, asking again up to three times (UDP)."""
        for _ in range(3):
            self.send(data)
            try:
                reply, source = self.sock.recvfrom(2048)
            except socket.timeout:
                continue
            if source != self.lobby:
                fail("an answer from %r, not the lobby" % (source,))
            return parse(reply)
        fail("the lobby did not answer %r" % self.address[0])

    def receive(self):
        try:
            reply, _ = self.sock.recvfrom(2048)
        except socket.timeout:
            fail("no message for %r" % (self.address,))
        return parse(reply)


class Lobby:
    def __init__(self, program, extra=(), env=None):
        import random
        for _ in range(20):
            listen = "127.0.0.1:%d" % random.randint(*OWN_PORTS)
            self.process = subprocess.Popen([program, "--listen", listen, *extra],
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                            env=env, text=True)
            line = self.process.stdout.readline()
            if "listening on 127.0.0.1:" in line:
                break
            self.process.wait(timeout=10)
        else:
            fail("the lobby did not start: %r %r" % (line, self.process.stderr.read()))
        self.ready_line = line
        port = int(line.split("listening on 127.0.0.1:")[1].split(",")[0].split()[0])
        self.address = ("127.0.0.1", port)

    def rss_kib(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def stop(self):
        if self.process.poll() is not None:
            fail("the lobby died: %r" % self.process.stderr.read())
        self.process.send_signal(signal.SIGTERM)
        try:
            out, err = self.process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("the lobby did not stop on SIGTERM")
        if self.process.returncode != 0:
            fail("the lobby ended with %d: %s" % (self.process.returncode, err))
        return self.ready_line + out + err


def expect(kind_fields, kind, **fields):
    got_kind, got = kind_fields
    if got_kind != kind:
        fail("expected kind %d, got %d %r" % (kind, got_kind, got))
    for name, value in fields.items():
        if got.get(name) != value:
            fail("%s: expected %r, got %r" % (name, value, got.get(name)))
    return got


def meet(program):
    """A host gets a code; a joiner with it meets the host; each learns where the other is,
    as the lobby saw it and as it said it was at home."""
    lobby = Lobby(program)
    host = Client("127.0.0.2", lobby.address)
    joiner = Client("127.0.0.3", lobby.address)
    made = expect(host.ask(host_room(7, addr("192.168.1.20", 7650))), ROOM_MADE, nonce=7,
                  seconds=600, turn=None)
    code = made["code"]
    if len(code) != 6 or any(c not in ALPHABET for c in code):
        fail("the code %r is not six characters of the alphabet" % code)
    # The host found a port opened on its router and a relay: the same request again, with
    # them, keeps the room and hands them to whoever joins.
    expect(host.ask(host_room(7, addr("192.168.1.20", 7650), addr("203.0.113.5", 7650),
                              addr("198.51.100.1", 49152))), ROOM_MADE, nonce=7, code=code)
    m = expect(joiner.ask(join_room(9, code, addr("192.168.7.30", 7650))), MATCHED, nonce=9,
               role=1, peer_public=host.address, peer_private=("192.168.1.20", 7650),
               peer_mapped=("203.0.113.5", 7650), peer_relay=("198.51.100.1", 49152),
               your_public=joiner.address, turn=None)
    h = expect(host.receive(), MATCHED, nonce=7, role=0, peer_public=joiner.address,
               peer_private=("192.168.7.30", 7650), peer_mapped=None, peer_relay=None,
               your_public=host.address)
    if len(m["key"]) != 16 or m["key"] != h["key"]:
        fail("the two sides were given different pairing keys: %r %r" % (m["key"], h["key"]))
    third = Client("127.0.0.4", lobby.address)
    expect(third.ask(join_room(1, code)), REFUSED, reason="room full")
    expect(third.ask(join_room(2, "ZZZZZZ")), REFUSED, reason="unknown code")
    del m
    lobby.stop()


def watch(program):
    """A spectator with a room's code is sent to the host's watch socket (another port of the
    host's machine), before and after the room is paired, and the watch socket hears who
    comes; a stranger cannot show the room, and a room not shown, an unknown code or a showing
    ended is "not watchable"."""
    lobby = Lobby(program)
    host = Client("127.0.0.23", lobby.address)
    watch_socket = Client("127.0.0.23", lobby.address)
    stranger = Client("127.0.0.24", lobby.address)
    spectator = Client("127.0.0.25", lobby.address)
    joiner = Client("127.0.0.26", lobby.address)
    code = expect(host.ask(host_room(3)), ROOM_MADE)["code"]
    expect(spectator.ask(watch_room(40, code)), REFUSED, nonce=40, reason="not watchable")
    expect(stranger.ask(show_room(41, code)), REFUSED, nonce=41, reason="not watchable")
    expect(watch_socket.ask(show_room(42, code, addr("192.168.1.20", 7651))), SHOWN, nonce=42,
           seconds=30)
    expect(joiner.ask(join_room(5, code)), MATCHED, role=1, peer_public=host.address)
    expect(host.receive(), MATCHED, role=0)
    # The game runs: the code now leads spectators to the watch socket.
    expect(spectator.ask(watch_room(43, code)), WATCHABLE, nonce=43,
           host_public=watch_socket.address, host_private=("192.168.1.20", 7651),
           your_public=spectator.address)
    expect(watch_socket.receive(), WATCHER_COMING, nonce=42, spectator=spectator.address)
    other = Client("127.0.0.27", lobby.address)
    unknown = "ZZZZZZ" if code != "ZZZZZZ" else "YYYYYY"
    expect(other.ask(watch_room(44, unknown)), REFUSED, reason="not watchable")
    # The host stops showing it (a Leave from the watch socket): no more spectators.
    watch_socket.send(leave(42))
    expect(other.ask(watch_room(45, code)), REFUSED, reason="not watchable")
    lobby.stop()


def quick_match(program):
    """Two players who asked for a quick match are paired; the first to wait hosts."""
    lobby = Lobby(program)
    first = Client("127.0.0.5", lobby.address)
    second = Client("127.0.0.6", lobby.address)
    expect(first.ask(quick(1, 0x1234)), WAITING, nonce=1, turn=None)
    # Still waiting, now with a relay address to offer: the one who comes is told it.
    expect(first.ask(quick(1, 0x1234, addr("192.168.1.20", 7650), UNKNOWN,
                           addr("198.51.100.1", 49153))), WAITING, nonce=1)
    m = expect(second.ask(quick(2, 0x1234)), MATCHED, nonce=2, role=1, peer_public=first.address,
               peer_private=("192.168.1.20", 7650), peer_mapped=None,
               peer_relay=("198.51.100.1", 49153))
    h = expect(first.receive(), MATCHED, nonce=1, role=0, peer_public=second.address,
               peer_relay=None)
    if m["key"] != h["key"]:
        fail("a quick-match pair was given two pairing keys")
    lobby.stop()


def hostile(program):
    """Junk, oversized datagrams, a flood from one address and messages from thousands of
    addresses: the lobby stays up, its memory stays bounded, and a player is still served."""
    lobby = Lobby(program)
    start_rss = lobby.rss_kib()
    stranger = Client("127.0.0.7", lobby.address)
    junk = [b"", b"\x00", b"SKLB", b"SKLB\x02", b"SKLB\x01\x01\x00\x00\x00\x01\x00",
            host_room(1)[:-1] + b"\x01", host_room(1)[:PADDED - 1], padded(join_room(1, "K7QM2X")[:18]),
            HEADER + bytes([ROOM_MADE]) + b"\x00\x00\x00\x01K7QM2X\x02\x58",
            join_room(1, "K7QM2O"), join_room(1, "k7qm2x"), host_room(1, b"\x04\x01"),
            host_room(1) + b"\x00", HEADER + bytes([99]) + b"\x00" * 4]
    for i in range(3000):
        stranger.send(junk[i % len(junk)])
    for _ in range(50):
        stranger.send(b"\xff" * 65000)
    # Many addresses, each opening rooms until refused: the lobby's tables fill to their
    # bounds, not past them.
    for n in range(2000):
        ip = "127.1.%d.%d" % (n // 250, n % 250 + 1)
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        bind_own(s, ip)
        for k in range(6):
            s.sendto(host_room(k + 1), lobby.address)
        s.close()
    player = Client("127.0.0.8", lobby.address)
    expect(player.ask(host_room(3)), ROOM_MADE, nonce=3)
    grown = lobby.rss_kib() - start_rss
    # Each address's record and its rooms are a few hundred bytes; 2,000 addresses with 4
    # rooms each are well under this.
    if grown > 32 * 1024:
        fail("the lobby grew by %d KiB under the flood" % grown)
    stats = lobby.stop()
    if "malformed=" not in stats:
        fail("no counts at the end: %r" % stats)
    print(stats.strip())


def guessing(program):
    """Guessing codes from one address: ten a minute, then refused, even the right code; the
    real joiner, from elsewhere, still gets in."""
    lobby = Lobby(program)
    host = Client("127.0.0.9", lobby.address)
    code = expect(host.ask(host_room(1)), ROOM_MADE)["code"]
    guesser = Client("127.0.0.10", lobby.address)
    wrong = [c for c in (ALPHABET[i] * 6 for i in range(12)) if c != code][:10]
    for n, guess in enumerate(wrong):
        expect(guesser.ask(join_room(100 + n, guess)), REFUSED, reason="unknown code")
    expect(guesser.ask(join_room(200, code)), REFUSED, reason="too many joins")
    joiner = Client("127.0.0.11", lobby.address)
    expect(joiner.ask(join_room(5, code)), MATCHED, role=1, peer_public=host.address)
    lobby.stop()


def secret(program):
    """The relay's secret is in no process list, no output and no message; the credentials
    it yields are coturn's: base64(HMAC-SHA1(secret, "expiry:tag"))."""
    import base64
    import hashlib
    import hmac
    value = "lobby-test-secret-7f3a"
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "turn-secret")
        with open(path, "w") as f:
            f.write(value + "\n")
        runs = [("--turn-secret", value, None), ("--turn-secret-file", path, None),
                (None, None, dict(os.environ, SKYDUEL_TURN_SECRET=value))]
        for option, given, env in runs:
            extra = ["--turn", "198.51.100.1:3478"] + ([option, given] if option else [])
            lobby = Lobby(program, extra, env)
            with open("/proc/%d/cmdline" % lobby.process.pid, "rb") as f:
                if value.encode() in f.read():
                    fail("the secret is in the process list with %s" % option)
            host = Client("127.0.0.12", lobby.address)
            joiner = Client("127.0.0.13", lobby.address)
            made = expect(host.ask(host_room(1)), ROOM_MADE)
            code = made["code"]
            # The host's first answer already carries its relay credentials.
            server, user, password = made["turn"]
            want = base64.b64encode(hmac.new(value.encode(), user.encode(),
                                             hashlib.sha1).digest()).decode()
            if not user.endswith(":" + code + "h") or password != want:
                fail("the host's early relay credentials %r %r are not the relay's" %
                     (user, password))
            joiner.send(join_room(2, code))
            raw, _ = joiner.sock.recvfrom(2048)
            if value.encode() in raw:
                fail("the secret went out in a message")
            m = expect(parse(raw), MATCHED)
            server, user, password = m["turn"]
            if server != ("198.51.100.1", 3478) or not user.endswith(":" + code + "j"):
                fail("unexpected relay or user name %r %r" % (server, user))
            want = base64.b64encode(hmac.new(value.encode(), user.encode(),
                                             hashlib.sha1).digest()).decode()
            if password != want:
                fail("the password is not the relay's: %r, want %r" % (password, want))
            output = lobby.stop()
            if value in output:
                fail("the secret was printed")


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        return bind_own(s, "127.0.0.1")


def turn_allocates(port, user, password):
    """Whether coturn's own test client gets an allocation with these credentials."""
    run = subprocess.run(["turnutils_uclient", "-v", "-c", "-y", "-n", "1", "-m", "1",
                          "-p", str(port), "-u", user, "-w", password, "127.0.0.1"],
                         capture_output=True, text=True, timeout=20)
    return "success" in run.stdout + run.stderr


def relay(program, sample_config):
    """The credentials a pair is handed open an allocation on coturn run with the repo's
    sample configuration and the same secret; a changed password does not."""
    import shutil
    import time
    if not shutil.which("turnserver") or not shutil.which("turnutils_uclient"):
        print("SKIP: coturn is not installed (scripts/install-deps.sh test)")
        sys.exit(0)
    value = "relay-test-secret-91c2"
    with tempfile.TemporaryDirectory() as folder:
        secret_path = os.path.join(folder, "turn-secret")
        with open(secret_path, "w") as f:
            f.write(value + "\n")
        port = free_udp_port()
        with open(os.path.join(folder, "turn.out"), "w") as log:
            turn = subprocess.Popen(
                ["turnserver", "-c", sample_config, "--listening-ip", "127.0.0.1",
                 "--relay-ip", "127.0.0.1", "--listening-port", str(port),
                 "--min-port", str(OWN_PORTS[0]), "--max-port", str(OWN_PORTS[1]),
                 "--static-auth-secret", value, "--pidfile", os.path.join(folder, "pid"),
                 "--userdb", os.path.join(folder, "turndb"),
                 "--log-file", os.path.join(folder, "turn.log")],
                stdout=log, stderr=log)
        try:
            lobby = Lobby(program, ["--turn", "127.0.0.1:%d" % port,
                                    "--turn-secret-file", secret_path])
            host = Client("127.0.0.14", lobby.address)
            joiner = Client("127.0.0.15", lobby.address)
            made = expect(host.ask(host_room(1)), ROOM_MADE)
            code = made["code"]
            # coturn takes a moment to open its port: a few tries, a second apart at most. The
            # host allocates with its room's credentials before anyone joins.
            _, early_user, early_password = made["turn"]
            for _ in range(8):
                if turn_allocates(port, early_user, early_password):
                    break
                time.sleep(0.5)
            else:
                fail("coturn refused the credentials of the host's room")
            m = expect(joiner.ask(join_room(2, code)), MATCHED)
            server, user, password = m["turn"]
            if server != ("127.0.0.1", port):
                fail("the pair was sent to relay %r" % (server,))
            if not turn_allocates(port, user, password):
                fail("coturn refused the lobby's credentials")
            wrong = ("A" if password[0] != "A" else "B") + password[1:]
            if turn_allocates(port, user, wrong):
                fail("coturn took a changed password: the relay serves anyone")
            lobby.stop()
        finally:
            turn.terminate()
            turn.wait(timeout=10)


def free_tcp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def redis(program):
    """Two lobby instances on one Redis serve one population: a host's room on one is found
    by a joiner on the other, each hears of the other from the instance it talks to, and a
    third player finds the room full on either; quick match pairs players across the two."""
    import shutil
    import time
    if not shutil.which("redis-server"):
        print("SKIP: redis-server is not installed (scripts/install-deps.sh test)")
        sys.exit(0)
    with tempfile.TemporaryDirectory() as folder:
        port = free_tcp_port()
        with open(os.path.join(folder, "redis.out"), "w") as log:
            server = subprocess.Popen(
                ["redis-server", "--port", str(port), "--bind", "127.0.0.1", "--save", "",
                 "--appendonly", "no", "--dir", folder, "--daemonize", "no"],
                stdout=log, stderr=log)
        try:
            # Ready once it takes a connection: a few tries, a tenth of a second apart.
            for _ in range(50):
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=1).close()
                    break
                except OSError:
                    time.sleep(0.1)
            else:
                fail("redis-server did not start")
            url = "redis://127.0.0.1:%d" % port
            first = Lobby(program, ["--redis", url])
            second = Lobby(program, ["--redis", url])
            host = Client("127.0.0.16", first.address)
            joiner = Client("127.0.0.17", second.address)
            code = expect(host.ask(host_room(4, addr("192.168.1.20", 7650))), ROOM_MADE,
                          nonce=4)["code"]
            expect(joiner.ask(join_room(5, code, addr("192.168.7.30", 7650))), MATCHED, nonce=5,
                   role=1, peer_public=host.address, peer_private=("192.168.1.20", 7650),
                   your_public=joiner.address)
            expect(host.receive(), MATCHED, nonce=4, role=0, peer_public=joiner.address,
                   peer_private=("192.168.7.30", 7650), your_public=host.address)
            # The host asking again hears the same from its own instance.
            expect(host.ask(host_room(4, addr("192.168.1.20", 7650))), MATCHED, nonce=4,
                   peer_public=joiner.address)
            for lobby in (first, second):
                third = Client("127.0.0.18", lobby.address)
                expect(third.ask(join_room(6, code)), REFUSED, reason="room full")
                expect(third.ask(join_room(7, "ZZZZZZ" if code != "ZZZZZZ" else "YYYYYY")),
                       REFUSED, reason="unknown code")
                third.sock.close()
            # The host's watch socket talks to the second instance, which finds the room in
            # Redis; a spectator on the first is sent there, and the watch socket hears of it
            # through the second.
            watch_socket = Client("127.0.0.16", second.address)
            expect(watch_socket.ask(show_room(12, code, addr("192.168.1.20", 7651))), SHOWN,
                   nonce=12, seconds=30)
            spectator = Client("127.0.0.23", first.address)
            expect(spectator.ask(watch_room(13, code)), WATCHABLE, nonce=13,
                   host_public=watch_socket.address, host_private=("192.168.1.20", 7651),
                   your_public=spectator.address)
            expect(watch_socket.receive(), WATCHER_COMING, nonce=12,
                   spectator=spectator.address)
            stranger = Client("127.0.0.24", first.address)
            expect(stranger.ask(show_room(14, code)), REFUSED, reason="not watchable")
            # And the other way round: a room on the second, joined on the first.
            host2 = Client("127.0.0.19", second.address)
            code2 = expect(host2.ask(host_room(8)), ROOM_MADE)["code"]
            if code2 == code:
                fail("two instances handed out one code")
            joiner2 = Client("127.0.0.20", first.address)
            expect(joiner2.ask(join_room(9, code2)), MATCHED, role=1, peer_public=host2.address)
            expect(host2.receive(), MATCHED, role=0, peer_public=joiner2.address)
            # Quick match across the two: one waits on the first, the next arrives on the second.
            waiting = Client("127.0.0.21", first.address)
            arriving = Client("127.0.0.22", second.address)
            expect(waiting.ask(quick(10, 0x77)), WAITING, nonce=10)
            expect(arriving.ask(quick(11, 0x77)), MATCHED, nonce=11, role=1,
                   peer_public=waiting.address)
            expect(waiting.receive(), MATCHED, nonce=10, role=0, peer_public=arriving.address)
            first.stop()
            second.stop()
        finally:
            server.terminate()
            server.wait(timeout=10)


CASES = {"meet": meet, "quick": quick_match, "watch": watch, "hostile": hostile,
         "guessing": guessing,
         "secret": secret, "redis": redis, "relay": None}

if __name__ == "__main__":
    if len(sys.argv) not in (3, 4) or sys.argv[2] not in CASES:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    if sys.argv[2] == "relay":
        if len(sys.argv) != 4:
            fail("relay needs the sample coturn configuration's path")
        relay(sys.argv[1], sys.argv[3])
    else:
        CASES[sys.argv[2]](sys.argv[1])
    print("ok: " + sys.argv[2])

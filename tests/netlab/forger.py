#!/usr/bin/env python3
"""A stranger on the rig's internet who forges the joiner's address, each step bounded.

  forger.py capture IFACE FROM_IP TO_IP TO_PORT COUNT SECONDS
      Prints "PORT HEX" for each UDP datagram FROM_IP sends to TO_IP:TO_PORT seen on IFACE
      (an AF_PACKET socket: run it where the joiner's link is, in the internet's namespace).
  forger.py forge FROM_IP TO_IP TO_PORT CAPTURE [WHAT,...]
      From a raw socket, with FROM_IP and the captured source port as the sender, in turn:
      "junk" (random datagrams, and captured ones with a byte changed or their end cut),
      "replay" (every captured datagram again, twice), "bye" (the link's end forged: ENet's
      disconnect on a captured header, or for the game's sealed link goodbyes numbered past
      the joiner's and a new opening); all three by default. Prints what it sent.

Nothing here is addressed outside the rig: TO_IP is the host in its namespace.
"""
import random
import socket
import struct
import sys
import time

# Every frame: a bridge's port hands frames to the bridge before taps of one protocol see them.
ETH_P_ALL = 0x0003
JUNK = 60          # junk datagrams, 20 ms apart
CHANGED = 40       # captured datagrams with a byte changed or their end cut
DISCONNECTS = 3

# ENet's header: the peer's id with its flags and session bits, then the send time if flagged.
ENET_SENT_TIME = 0x8000
ENET_DISCONNECT = 4
ENET_CONTROL_CHANNEL = 0xFF
# The game's own link: "SK", a kind, then for a sealed datagram its number (8 bytes, least
# significant first) and the sealed bytes with their tag.
SEALED = b"SK\x04"
CONNECT = b"SK\x01"


def capture(iface, from_ip, to_ip, to_port, count, seconds):
    s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    s.bind((iface, ETH_P_ALL))
    want_src, want_dst, port = socket.inet_aton(from_ip), socket.inet_aton(to_ip), int(to_port)
    end, seen = time.monotonic() + float(seconds), 0
    while seen < int(count) and (left := end - time.monotonic()) > 0:
        s.settimeout(left)
        try:
            frame = s.recv(65535)
        except socket.timeout:
            break
        ip = frame[14:]
        if frame[12:14] != b"\x08\x00" or len(ip) < 28 or ip[9] != 17 or ip[12:16] != want_src or ip[16:20] != want_dst:
            continue
        udp = ip[(ip[0] & 0x0F) * 4:]
        src_port, dst_port, length = struct.unpack("!HHH", udp[:6])
        if dst_port != port:
            continue
        print(src_port, udp[8:length].hex(), flush=True)
        seen += 1


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack(f"!{len(data) // 2}H", data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def datagram(src, sport, dst, dport, payload):
    length = 8 + len(payload)
    pseudo = socket.inet_aton(src) + socket.inet_aton(dst) + struct.pack("!BBH", 0, 17, length)
    header = struct.pack("!HHHH", sport, dport, length, 0)
    udp = struct.pack("!HHHH", sport, dport, length, checksum(pseudo + header + payload) or 0xFFFF)
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + length, random.randrange(65536), 0x4000, 64,
                     17, 0, socket.inet_aton(src), socket.inet_aton(dst))
    ip = ip[:10] + struct.pack("!H", checksum(ip)) + ip[12:]
    return ip + udp + payload


def enet_disconnect(captured):
    """A disconnect command behind the header of a datagram the joiner really sent."""
    header_len = 4 if struct.unpack("!H", captured[:2])[0] & ENET_SENT_TIME else 2
    return captured[:header_len] + struct.pack("!BBHI", ENET_DISCONNECT, ENET_CONTROL_CHANNEL,
                                               random.randrange(65536), 0)


def sealed_goodbyes(captured, rng):
    """For the game's own sealed link: datagrams numbered past anything the joiner sent (so no
    replay window refuses them), carrying a captured datagram's sealed bytes or random ones of
    a goodbye's length, which no key opens; and a fresh opening with a key of the forger's."""
    sealed = [c for c in captured if c[:3] == SEALED]
    if not sealed:
        return []
    newest = max(struct.unpack("<Q", c[3:11])[0] for c in sealed)
    forged = []
    for step in range(1, DISCONNECTS + 1):
        sequence = struct.pack("<Q", newest + 1000 * step)
        forged.append(SEALED + sequence + rng.choice(sealed)[11:])
        forged.append(SEALED + sequence + bytes(rng.randrange(256) for _ in range(20)))
    forged.append(CONNECT + bytes(rng.randrange(256) for _ in range(32)))
    return forged


def goodbyes(captured, rng):
    """Forged ends of the link, in the form the captured datagrams show the link speaks."""
    return sealed_goodbyes(captured, rng) or [enet_disconnect(captured[-1])] * DISCONNECTS


def changed(captured, rng):
    data = bytearray(captured)
    if rng.random() < 0.5 and len(data) > 1:
        return bytes(data[: rng.randrange(1, len(data))])
    data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
    return bytes(data)


def forge(from_ip, to_ip, to_port, capture_file, what="junk,replay,bye"):
    what = what.split(",")
    with open(capture_file) as f:
        captured = [(int(p), bytes.fromhex(h)) for p, h in (line.split() for line in f if " " in line)]
    if not captured:
        print("forged=0 (nothing captured)")
        return
    sport, dport = captured[0][0], int(to_port)
    s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)
    rng = random.Random(7)

    def send(payload, gap):
        s.sendto(datagram(from_ip, sport, to_ip, dport, payload), (to_ip, 0))
        time.sleep(gap)

    sent = {"junk": 0, "replay": 0, "bye": 0}
    if "junk" in what:
        for _ in range(JUNK):
            send(bytes(rng.randrange(256) for _ in range(rng.randrange(1, 300))), 0.02)
        for _ in range(CHANGED):
            send(changed(rng.choice(captured)[1], rng), 0.02)
        sent["junk"] = JUNK + CHANGED
    if "replay" in what:
        for _ in range(2):
            for _, payload in captured:
                send(payload, 0.005)
        sent["replay"] = 2 * len(captured)
    if "bye" in what:
        for payload in goodbyes([c for _, c in captured], rng):
            send(payload, 0.1)
            sent["bye"] += 1
    print(" ".join(f"{k}={v}" for k, v in sent.items()), f"from={from_ip}:{sport}")


if __name__ == "__main__":
    commands = {"capture": capture, "forge": forge}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])

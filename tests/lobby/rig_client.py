#!/usr/bin/env python3
"""A player behind a home router in the lobby's rig test: from one game socket (port 7650) it
hosts a room or joins one by code and prints what the lobby told it. Every wait is bounded.

    rig_client.py host LOBBY PRIVATE_IP CODE_FILE
    rig_client.py join LOBBY PRIVATE_IP CODE
"""
import os
import socket
import struct
import sys
import time

HEADER = b"SKLB\x02"
# Requests that may be answered with a pairing are zero-padded to the largest pairing.
PADDED = 6 + 4 + 1 + 5 * 19 + 16 + 1 + 19 + 2 * 65


def addr(ip, port):
    return b"\x04" + socket.inet_aton(ip) + struct.pack(">H", port)


def read_addr(data, at):
    if data[at] == 0:
        return "unknown", at + 1
    ip = socket.inet_ntoa(data[at + 1:at + 5])
    (port,) = struct.unpack(">H", data[at + 5:at + 7])
    return "%s:%d" % (ip, port), at + 7


def main():
    role, lobby_text, private_ip, extra = sys.argv[1:5]
    lobby_ip, lobby_port = lobby_text.rsplit(":", 1)
    lobby = (lobby_ip, int(lobby_port))
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("0.0.0.0", 7650))
    sock.settimeout(0.5)
    private = addr(private_ip, 7650)
    if role == "host":
        request = HEADER + bytes([1]) + struct.pack(">I", 41) + private + b"\x00\x00"
    else:
        request = HEADER + bytes([2]) + struct.pack(">I", 42) + extra.encode() + private
    request += b"\x00" * (PADDED - len(request))
    deadline = time.monotonic() + 15
    matched = None
    while matched is None:
        if time.monotonic() > deadline:
            sys.exit("no pairing from the lobby")
        sock.sendto(request, lobby)
        try:
            data, source = sock.recvfrom(2048)
        except socket.timeout:
            continue
        if source != lobby or data[:5] != HEADER:
            continue
        if data[5] == 16 and role == "host":
            with open(extra + ".part", "w") as f:
                f.write(data[10:16].decode())
            os.rename(extra + ".part", extra)
        elif data[5] == 18:
            matched = data
        elif data[5] == 19:
            sys.exit("refused, reason %d" % data[10])
    peer, at = read_addr(matched, 11)
    peer_private, at = read_addr(matched, at)
    _mapped, at = read_addr(matched, at)
    _relay, at = read_addr(matched, at)
    me, at = read_addr(matched, at)
    print("peer %s private %s me %s" % (peer, peer_private, me), flush=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A stranger on the LAN of tests/online/lan_games.sh, each step bounded.

  lan_stranger.py forge BROADCAST SECONDS
      Broadcasts, every 50 ms for SECONDS, what is no LAN game: datagrams cut short, with the
      wrong magic or version, a name too long or unprintable, port 0, one too big to be an
      announcement, and a well-formed announcement of another build (port 7651, where nothing
      waits).
  lan_stranger.py listen FROM_IP SECONDS
      Listens on UDP port 7649 beside any other listener on the machine (SO_REUSEPORT), and
      prints one line, flushed, for each announcement FROM_IP sends.

Nothing here leaves the test's namespaces: BROADCAST is the broadcast address of their LAN.
"""
import socket
import struct
import sys
import time

LAN_PORT = 7649
MAGIC = b"SKYDUEL LAN"


def announcement(version, build, port, name):
    return MAGIC + struct.pack(">BQHB", version, build, port, len(name)) + name


def strangers():
    good = announcement(1, 0x1234, 7650, b"stranger")
    return [
        b"",
        MAGIC,
        good[:-1],
        good + b"!",
        b"SKYDUEL LAM" + good[len(MAGIC):],
        announcement(2, 0x1234, 7650, b"next year"),
        announcement(1, 0x1234, 0, b"no port"),
        announcement(1, 0x1234, 7650, b"n" * 25),
        announcement(1, 0x1234, 7650, b"bell\x07"),
        announcement(1, 0x1234, 7650, b"caf\xc3\xa9"),
        good + b"x" * 1500,
        # Well formed, but no build of this game is numbered 1: listed as another version.
        announcement(1, 1, 7651, b"another build"),
    ]


def forge(broadcast, seconds):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    end = time.monotonic() + seconds
    sent = 0
    while time.monotonic() < end:
        for datagram in strangers():
            s.sendto(datagram, (broadcast, LAN_PORT))
            sent += 1
        time.sleep(0.05)
    print(f"sent {sent}", flush=True)


def listen(from_ip, seconds):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    s.bind(("", LAN_PORT))
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        s.settimeout(max(0.01, end - time.monotonic()))
        try:
            datagram, (ip, _) = s.recvfrom(2048)
        except socket.timeout:
            break
        if ip == from_ip and datagram.startswith(MAGIC):
            print(f"heard {len(datagram)}", flush=True)


if __name__ == "__main__":
    what = sys.argv[1] if len(sys.argv) > 1 else ""
    if what == "forge" and len(sys.argv) == 4:
        forge(sys.argv[2], float(sys.argv[3]))
    elif what == "listen" and len(sys.argv) == 4:
        listen(sys.argv[2], float(sys.argv[3]))
    else:
        sys.exit(__doc__)

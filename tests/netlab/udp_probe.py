#!/usr/bin/env python3
"""Tiny UDP probes for the network rig, each bounded in time.

  udp_probe.py echo PORT SECONDS          answer each datagram with the address it came from
  udp_probe.py ask LOCAL_PORT DEST...     from one local port, ask each echo DEST (ADDR:PORT)
                                          what address it saw; one line each ("none" if silent)
  udp_probe.py send DEST COUNT GAP_MS     COUNT datagrams stamped with the send time
  udp_probe.py sink PORT COUNT SECONDS    one-way delays of stamped datagrams, in ms:
                                          "received=N min= median= max= bunched="

All namespaces of one machine share its monotonic clock, so a stamp read on arrival gives the
one-way delay. "bunched" counts arrivals less than a quarter of the sending gap after the one
before: a delay line that holds packets and lets them go in bursts shows there.
"""
import socket
import statistics
import sys
import time


def parse(dest):
    host, _, port = dest.rpartition(":")
    return host.strip("[]"), int(port)


def dual_socket(port):
    s = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
    s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
    s.bind(("::", port))
    return s


def plain(address):
    host = address[0]
    return host[7:] if host.startswith("::ffff:") else host


def echo(port, seconds):
    s = dual_socket(int(port))
    end = time.monotonic() + float(seconds)
    while (left := end - time.monotonic()) > 0:
        s.settimeout(left)
        try:
            _, peer = s.recvfrom(2048)
        except socket.timeout:
            break
        s.sendto(f"{plain(peer)}:{peer[1]}".encode(), peer)


def ask(local_port, *dests):
    s = dual_socket(int(local_port))
    s.settimeout(2.0)
    for dest in dests:
        host, port = parse(dest)
        target = ("::ffff:" + host if ":" not in host else host, port)
        s.sendto(b"?", target)
        try:
            data, _ = s.recvfrom(2048)
            print(data.decode())
        except socket.timeout:
            print("none")


def send(dest, count, gap_ms):
    host, port = parse(dest)
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    s = socket.socket(family, socket.SOCK_DGRAM)
    for _ in range(int(count)):
        s.sendto(str(time.monotonic_ns()).encode(), (host, port))
        time.sleep(float(gap_ms) / 1000)


def sink(port, count, seconds):
    s = dual_socket(int(port))
    end = time.monotonic() + float(seconds)
    delays, arrivals = [], []
    while len(delays) < int(count) and (left := end - time.monotonic()) > 0:
        s.settimeout(left)
        try:
            data, _ = s.recvfrom(2048)
        except socket.timeout:
            break
        now = time.monotonic_ns()
        delays.append((now - int(data)) / 1e6)
        arrivals.append(now / 1e6)
    if not delays:
        print("received=0")
        return
    gaps = [b - a for a, b in zip(arrivals, arrivals[1:])]
    typical = statistics.median(gaps) if gaps else 0
    bunched = sum(1 for g in gaps if g < typical / 4)
    print(f"received={len(delays)} min={min(delays):.1f} median={statistics.median(delays):.1f} "
          f"max={max(delays):.1f} bunched={bunched}")


if __name__ == "__main__":
    commands = {"echo": echo, "ask": ask, "send": send, "sink": sink}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])

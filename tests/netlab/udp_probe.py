#!/usr/bin/env python3
"""Tiny UDP probes for the network rig, each bounded in time.

  udp_probe.py echo PORT SECONDS          answer each datagram with the address it came from
  udp_probe.py ask LOCAL_PORT DEST...     from one local port, ask each echo DEST (ADDR:PORT)
                                          what address it saw; one line each ("none" if silent)
  udp_probe.py send DEST COUNT GAP_MS [TTL]
                                          COUNT datagrams stamped with the send time, each
                                          with TTL hops to live (the system's own by default)
  udp_probe.py sink PORT COUNT SECONDS    one-way delays of stamped datagrams, in ms:
                                          "received=N min= median= max= bunched="
  udp_probe.py stun DEST                  a STUN binding request: the address the server saw
                                          ("none" if it never answered; exits 1 then)
  udp_probe.py igd                        an SSDP search for a UPnP internet gateway on the
                                          LAN: its description's address, or "none"
  udp_probe.py pmp GATEWAY PORT LIFETIME  asks GATEWAY by NAT-PMP to map UDP PORT to this
                                          machine for LIFETIME s (0 removes it): "mapped
                                          EXTERNAL_IP:PORT", "removed", or "none"

All namespaces of one machine share its monotonic clock, so a stamp read on arrival gives the
one-way delay. "bunched" counts arrivals less than a quarter of the sending gap after the one
before: a delay line that holds packets and lets them go in bursts shows there.
"""
import os
import socket
import statistics
import struct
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


def send(dest, count, gap_ms, ttl=None):
    host, port = parse(dest)
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    s = socket.socket(family, socket.SOCK_DGRAM)
    if ttl is not None:
        if family == socket.AF_INET:
            s.setsockopt(socket.IPPROTO_IP, socket.IP_TTL, int(ttl))
        else:
            s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_UNICAST_HOPS, int(ttl))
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


STUN_COOKIE = 0x2112A442


def stun(dest):
    host, port = parse(dest)
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(0.5)
    transaction = os.urandom(12)
    request = struct.pack(">HHI", 0x0001, 0, STUN_COOKIE) + transaction
    for _ in range(3):
        s.sendto(request, (host, port))
        try:
            data, _ = s.recvfrom(2048)
        except socket.timeout:
            continue
        if len(data) < 20 or data[8:20] != transaction:
            continue
        at = 20
        while at + 4 <= len(data):
            kind, length = struct.unpack(">HH", data[at:at + 4])
            value = data[at + 4:at + 4 + length]
            if kind == 0x0020 and len(value) >= 8 and value[1] == 1:  # XOR-MAPPED-ADDRESS
                (xport,) = struct.unpack(">H", value[2:4])
                (xip,) = struct.unpack(">I", value[4:8])
                print("%s:%d" % (socket.inet_ntoa(struct.pack(">I", xip ^ STUN_COOKIE)),
                                 xport ^ (STUN_COOKIE >> 16)))
                return
            at += 4 + (length + 3) // 4 * 4
    print("none")
    sys.exit(1)


def igd():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 2)
    s.settimeout(2.0)
    search = ("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\n"
              "MX: 1\r\nST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n\r\n")
    s.sendto(search.encode(), ("239.255.255.250", 1900))
    try:
        data, _ = s.recvfrom(4096)
    except socket.timeout:
        print("none")
        return
    for line in data.decode(errors="replace").split("\r\n"):
        if line.lower().startswith("location:"):
            print(line.split(":", 1)[1].strip())
            return
    print("none")


def pmp(gateway, port, lifetime):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(1.0)
    try:
        s.sendto(b"\x00\x00", (gateway, 5351))
        data, _ = s.recvfrom(64)
        external = socket.inet_ntoa(data[8:12])
        s.sendto(struct.pack(">BBHHHI", 0, 1, 0, int(port), int(port), int(lifetime)),
                 (gateway, 5351))
        data, _ = s.recvfrom(64)
    except (socket.timeout, ConnectionRefusedError):
        print("none")
        return
    _, _, result, _, _, mapped, granted = struct.unpack(">BBHIHHI", data[:16])
    if result != 0:
        print("none")
    elif int(lifetime) == 0:
        print("removed")
    else:
        print("mapped %s:%d" % (external, mapped))


if __name__ == "__main__":
    commands = {"echo": echo, "ask": ask, "send": send, "sink": sink, "stun": stun, "igd": igd,
                "pmp": pmp}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])

#!/usr/bin/env python3
"""Fails on any #include "..." in src/ that runs against the layers of layers.txt.

Usage: check_includes.py SRC_DIR LAYERS_FILE. Prints one line per include against the layers
(file:line, what it includes, and which rule it breaks) and exits 1; exits 0 when every include
points down.
"""
import fnmatch
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table(path):
    rooms, may, excepted, generated, problems = [], {}, {}, {}, []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            kind, rest = words[0], words[1:]
            if kind == "room" and len(rest) >= 2:
                rooms.append((rest[0], rest[1:]))
            elif kind == "may" and len(rest) >= 1:
                may[rest[0]] = set(rest[1:])
            elif kind == "except" and len(rest) == 2:
                excepted[(rest[0], rest[1])] = number
            elif kind == "generated" and len(rest) == 2:
                generated[rest[0]] = rest[1]
            else:
                problems.append(f"{path}:{number}: cannot read this line")
    names = {name for name, _ in rooms}
    for name, targets in may.items():
        for target in targets:
            if "/" not in target and "." not in target and target not in names:
                problems.append(f"{path}: 'may {name}' names no room called {target}")
    return rooms, may, excepted, generated, problems


def room_of(rooms, relative):
    for name, patterns in rooms:
        for pattern in patterns:
            if pattern.endswith("/"):
                if relative.startswith(pattern):
                    return name
            elif fnmatch.fnmatchcase(relative, pattern):
                return name
    return None


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src, table_path = sys.argv[1], sys.argv[2]
    rooms, may, excepted, generated, faults = read_table(table_path)
    used_exceptions = set()
    sources = []
    for folder, _, files in os.walk(src):
        for name in files:
            if name.endswith((".cpp", ".h")):
                sources.append(os.path.relpath(os.path.join(folder, name), src))
    for relative in sorted(sources):
        room = room_of(rooms, relative)
        if room is None:
            faults.append(f"src/{relative}: in no room of {table_path}: add it to a room line")
            continue
        allowed = may.get(room, set())
        with open(os.path.join(src, relative), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                found = INCLUDE.match(line)
                if not found:
                    continue
                header = found.group(1)
                where = f"src/{relative}:{number}: includes {header}"
                if not os.path.isfile(os.path.join(src, header)):
                    if generated.get(header) != room:
                        faults.append(f"{where}, which is not in src/ nor a generated header "
                                      f"of {room}")
                    continue
                target = room_of(rooms, header)
                if header in allowed or target in allowed:
                    continue
                if (relative, header) in excepted:
                    used_exceptions.add((relative, header))
                    continue
                faults.append(f"{where}: {room} may not include {target} "
                              f"(only: {' '.join(sorted(allowed))})")
    for (relative, header), number in sorted(excepted.items()):
        if (relative, header) not in used_exceptions:
            faults.append(f"{table_path}:{number}: src/{relative} no longer includes {header} "
                          f"against the layers: remove this except line")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers; see docs/MAINTAINERS.md, Layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

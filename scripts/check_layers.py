#!/usr/bin/env python3
"""Checks that includes point down the floors of each wing.

Each wing's rooms are listed top floor first; a file may include its own
room, rooms on its own floor and rooms on lower floors, and the shared
interface (include/orm). The host wing includes nothing of the driver's.
Exit 1 and a line per offending include when any points up."""
import pathlib
import re
import sys

WINGS = {
    "driver": [
        ["entry"],
        ["cursor"],
        ["table"],
        ["schema", "filter"],
        ["layout"],
        ["convert", "charset"],
        ["textfile"],
        ["binding", "state"],
    ],
    "host": [
        ["engine", "registry", "collation"],
        ["platform"],
    ],
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    faults = []
    for wing, floors in WINGS.items():
        level = {room: i for i, rooms in enumerate(floors) for room in rooms}
        for path in sorted((root / wing).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            room = path.relative_to(root / wing).parts[0]
            if room not in level:
                faults.append(f"{path.relative_to(root)}: room '{room}' is on no floor")
                continue
            for target in INCLUDE.findall(path.read_text()):
                if target == "orm":
                    continue
                if target not in level or level[target] < level[room]:
                    faults.append(f"{path.relative_to(root)}: includes {target}/ from {room}/")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

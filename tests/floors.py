#!/usr/bin/env python3
"""Checks the engine's floors: a source file may include headers of its own folder and of the
folders below it, never of a folder above. Names every include that breaks the rule, and every
folder that has no floor yet, and fails on any."""
import os
import re
import sys

# Lowest first. hostlib replaces the host call-backs for the callable library and sits on top.
FLOORS = ["core", "model", "compiler", "generator", "solve", "commands", "hostlib"]
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"/]+)/')


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "engine")
    floor = {name: i for i, name in enumerate(FLOORS)}
    faults = 0
    for folder in sorted(os.listdir(root)):
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        if folder not in floor:
            print(f"{folder}/: a folder with no floor (add it to {os.path.basename(__file__)})")
            faults += 1
            continue
        for dirpath, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(dirpath, name)
                with open(file, encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and floor.get(m.group(1), -1) > floor[folder]:
                            print(f"{os.path.relpath(file, root)}:{n}: {folder} includes from {m.group(1)}, "
                                  f"a higher floor: {line.strip()}")
                            faults += 1
    if faults:
        print(f"{faults} fault(s) against the floors " + " < ".join(FLOORS))
        return 1
    print("floors hold: " + " < ".join(FLOORS))
    return 0


if __name__ == "__main__":
    sys.exit(main())

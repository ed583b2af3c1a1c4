#!/usr/bin/env python3
"""Checks the floors of the engine and the rooms of the solver library: a source file may include
headers of its own folder and of the folders below it, never of a folder above; and the built
objects of a folder may call only what their own floor or a lower one defines. Names every
include and every call that breaks the rule, and every folder that has no floor yet, and fails
on any.

Usage: floors.py SOURCES [OBJECT_DIR ...], SOURCES the engine's folder or the solver library's
(perva/src). Each object directory holds the objects of a build under one subfolder per source
folder (core/, model/, ... or api/, lp/, ...); without one only the includes are read."""
import os
import re
import subprocess
import sys

# Lowest first. hostlib replaces the host call-backs for the callable library and sits on top.
FLOORS = ["core", "model", "compiler", "generator", "solve", "commands", "hostlib"]
# The solver library's rooms, lowest first; another room includes only a room's own header,
# ROOM/ROOM.h.
ROOMS = ["api", "input", "form", "exact", "interval", "nlp", "lp", "mip", "global", "minlp",
         "diagnose", "dispatch"]
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"/]+)/([^"]+)"')


def include_faults(root, floor, rooms=False):
    """Prints every include of a higher floor, every folder without a floor and every source
    outside the folders; of the solver library's rooms also every include of another room's
    header but the one named after the room (what it offers the others); their count."""
    faults = 0
    for folder in sorted(os.listdir(root)):
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            if folder.endswith((".h", ".cpp")):
                print(f"{folder}: a source in no folder (move it into the folder of its floor)")
                faults += 1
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
                        elif (m and rooms and m.group(1) in floor and m.group(1) != folder
                              and m.group(2) != m.group(1) + ".h"):
                            print(f"{os.path.relpath(file, root)}:{n}: {folder} includes a header of "
                                  f"{m.group(1)} other than {m.group(1)}/{m.group(1)}.h: {line.strip()}")
                            faults += 1
    return faults


def objects(objdirs, floor):
    """The built objects of the engine's folders: (folder, path) pairs."""
    found = []
    for base in objdirs:
        for folder in floor:
            path = os.path.join(base, folder)
            if not os.path.isdir(path):
                continue
            for dirpath, _, files in os.walk(path):
                found += [(folder, os.path.join(dirpath, f)) for f in sorted(files) if f.endswith(".o")]
    return found


def symbols(paths):
    """For each object, the symbols it defines and those it leaves undefined."""
    out = subprocess.run(["nm", "-A", "-P", *paths], check=True, capture_output=True, text=True).stdout
    table = {p: (set(), set()) for p in paths}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 3:
            continue
        path, name, kind = parts[0].rstrip(":"), parts[1], parts[2]
        defined, undefined = table[path]
        if kind in "Uwv":
            undefined.add(name)
        elif (kind.isupper() and kind not in "AN") or kind == "u":   # a local symbol serves its own object
            defined.add(name)
    return table


def host_callbacks(root):
    """The host's call-backs, which the engine imports by name (core/hostcb.h): the callable
    library's host layer defines them in the host's place, so a call to one is no call up. The
    solver library has none."""
    if not os.path.exists(os.path.join(root, "core", "hostcb.h")):
        return set()
    with open(os.path.join(root, "core", "hostcb.h"), encoding="utf-8") as f:
        text = "\n".join(line for line in f if not line.lstrip().startswith("//"))
    return set(re.findall(r"\b([A-Z][A-Z0-9_]*)\s*\(", text))


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return out.splitlines() if out else list(names)


def call_faults(root, objdirs, floor):
    """Prints every undefined symbol of an object whose lowest definition in the engine is in a
    higher floor; their count. A routine that a lower floor defines weakly and a higher one
    replaces (the callable library's host layer) counts as the lower floor's."""
    objs = objects(objdirs, floor)
    if not objs:
        print("no built objects under " + ", ".join(objdirs) + ": build the engine first")
        return 1
    table = symbols([path for _, path in objs])
    host = host_callbacks(root)
    lowest = {}
    for folder, path in objs:
        for name in table[path][0]:
            if name not in lowest or floor[folder] < floor[lowest[name][0]]:
                lowest[name] = (folder, path)
    bad = []
    for folder, path in objs:
        for name in sorted(table[path][1] - host):
            owner = lowest.get(name)
            if owner and floor[owner[0]] > floor[folder]:
                bad.append((folder, path, name, owner))
    for (folder, path, _, owner), shown in zip(bad, demangle([b[2] for b in bad])):
        print(f"{folder}/{os.path.basename(path)[:-2]} calls {shown}, defined in "
              f"{owner[0]}/{os.path.basename(owner[1])[:-2]}, a higher floor")
    return len(bad)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "engine")
    order = ROOMS if os.path.basename(os.path.normpath(root)) == "src" else FLOORS
    floor = {name: i for i, name in enumerate(order)}
    faults = include_faults(root, floor, order is ROOMS)
    if len(sys.argv) > 2:
        faults += call_faults(root, sys.argv[2:], floor)
    if faults:
        print(f"{faults} fault(s) against the floors " + " < ".join(order))
        return 1
    print("floors hold: " + " < ".join(order))
    return 0


if __name__ == "__main__":
    sys.exit(main())

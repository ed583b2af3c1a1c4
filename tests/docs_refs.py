#!/usr/bin/env python3
"""docs_refs.py - every file that docs/HACKING.md names exists, and holds the symbols named with it.

A name in backticks that ends in a source suffix (or holds a "/") is a file: a path from the top
of the tree, a path within the folder of the last full path named before it, the last full path
named before it with that file name, or a file name that only one file of the tree bears. Every
other name in backticks that reads as an identifier (`apply`, `ctx.MSGLKP`,
`IntervalRow::forward`, `SETSLVPAR`; `C_` a prefix) is a symbol. In the steps of the "Adding"
sections a symbol must stand as a word in one of the files named in the same step; elsewhere in
one of the files named in its paragraph or anywhere in the guide (or, a test's name, in
tests/CMakeLists.txt). Names in a paragraph without a file are not checked.

usage: docs_refs.py ROOT
"""
import os
import re
import sys

SUFFIXES = (".cpp", ".h", ".def", ".txt", ".py", ".md", ".inc", ".map", ".dyn", ".sh", ".cmake")
SKIP_DIRS = {"build", "build-asan", ".git"}


def tree_files(root):
    out = {}
    for d, dirs, files in os.walk(root):
        dirs[:] = [x for x in dirs if x not in SKIP_DIRS and not x.startswith("build")]
        for f in files:
            out.setdefault(f, []).append(os.path.relpath(os.path.join(d, f), root))
    return out


def blocks(text):
    """The steps, table rows and paragraphs of the guide, with their first line numbers."""
    cur, start = [], 1
    for n, line in enumerate(text.split("\n"), 1):
        new_item = re.match(r"^\s*(\d+\.|-|\|)\s", line) or line.startswith("#") or not line.strip()
        if new_item and cur:
            yield start, " ".join(cur)
            cur = []
        if line.strip() and not line.startswith("#"):
            if not cur:
                start = n
            cur.append(line)
    if cur:
        yield start, " ".join(cur)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    guide = os.path.join(root, "docs", "HACKING.md")
    with open(guide, encoding="utf-8") as f:
        text = f.read()
    byname = tree_files(root)
    faults, files_checked, symbols_checked = [], set(), 0
    lastdir, seen, named, pending = "", [], [], []
    section = ""
    for line, block in blocks(text):
        sect = [l for l in text.split("\n")[:line] if l.startswith("## ")]
        section = sect[-1] if sect else ""
        names = re.findall(r"`([^`]+)`", block)
        files, symbols = [], []
        for nm in names:
            if " " in nm:
                continue   # a command line, not a name
            if nm.endswith(SUFFIXES) or "/" in nm:
                if nm.startswith("build/") or "*" in nm:
                    continue
                path = None
                same = [p for p in seen if os.path.basename(p) == nm]
                if os.path.exists(os.path.join(root, nm)):
                    path = nm
                    lastdir = os.path.dirname(nm)
                    seen.append(nm)
                elif lastdir and os.path.exists(os.path.join(root, lastdir, nm)):
                    path = os.path.join(lastdir, nm)
                elif same:
                    path = same[-1]
                elif len(byname.get(os.path.basename(nm), [])) == 1:
                    path = byname[os.path.basename(nm)][0]
                if path is None:
                    faults.append(f"HACKING.md:{line}: no file {nm}")
                    continue
                if os.path.isdir(os.path.join(root, path)):
                    continue
                files.append(path)
                files_checked.add(path)
            else:
                m = re.fullmatch(r"(?:ctx\.)?([A-Za-z_][A-Za-z0-9_]*(?:::[A-Za-z_][A-Za-z0-9_]*)?)(?:\(.*\))?", nm)
                if m:
                    symbols.append(m.group(1))
        if not files:
            continue
        named.extend(files)
        pending.append((line, section.startswith("## Adding"), files, symbols))
    cache = {}

    def body(p):
        if p not in cache:
            with open(os.path.join(root, p), encoding="utf-8", errors="replace") as f:
                cache[p] = f.read()
        return cache[p]

    def holds(sym, paths):
        parts = sym.split("::")
        pats = [re.escape(x) + (r"\w+" if x.endswith("_") else r"\b") for x in parts]
        return any(all(re.search(r"\b" + pt, body(p)) for pt in pats) for p in paths)

    for line, strict, files, symbols in pending:
        for sym in symbols:
            symbols_checked += 1
            if holds(sym, files) or (not strict and holds(sym, set(named) | {"tests/CMakeLists.txt"})):
                continue
            faults.append(f"HACKING.md:{line}: `{sym}` is in none of " + ", ".join(files))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} reference(s) of docs/HACKING.md do not hold")
        return 1
    print(f"docs/HACKING.md: {len(files_checked)} files and {symbols_checked} symbols hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())

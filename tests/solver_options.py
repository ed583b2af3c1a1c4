#!/usr/bin/env python3
"""Checks that the engine names every solver library parameter and information item it hands
the library: the id of each call that sets or reads one is a PVPAR_ or PVINF_ name of
perva/include/perva.h (or a variable that carries one), never a number. Names every call, table
entry and id array that holds a number there, and fails on any.

    tests/solver_options.py SOURCE_DIR

The library's functions that take an id are read from perva.h (their parameter "id" or
"item"). An engine routine that passes one of its own parameters on as that id counts as such a
function too, and a field passed on as an id (p.id) makes every table of the structure that
declares it carry ids in that place. An id taken from an array (items[k]) makes the array's
initialiser carry ids."""
import os
import re
import sys

KEYWORDS = {"if", "for", "while", "switch", "return", "catch", "sizeof", "alignof", "decltype",
            "static_assert", "defined", "case"}
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
NUMBER = re.compile(r"(?<![\w.])(?:0[xX][0-9a-fA-F]+|\d+)(?![\w.])")
QUALIFIERS = re.compile(r"\s*(?:const|noexcept|override|final)\b")


def strip(text):
    """The text with comments, strings and character literals blanked, its lines kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
        else:
            out.append(c)
            i += 1
            continue
        out.append(re.sub(r"[^\n]", " ", text[i:j]))
        i = j
    return "".join(out)


def closing(text, start, open_, close):
    """The index just past the bracket that closes the one at start."""
    depth = 0
    for k in range(start, len(text)):
        if text[k] == open_:
            depth += 1
        elif text[k] == close:
            depth -= 1
            if depth == 0:
                return k + 1
    return len(text)


def split_top(text):
    """The comma-separated parts of text outside any bracket, stripped."""
    parts, depth, last = [], 0, 0
    for k, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[last:k].strip())
            last = k + 1
    tail = text[last:].strip()
    if tail or parts:
        parts.append(tail)
    return parts


def calls(text):
    """Every call in text: (name, arguments, offset)."""
    for m in CALL.finditer(text):
        if m.group(1) in KEYWORDS:
            continue
        p = m.end() - 1
        end = closing(text, p, "(", ")")
        yield m.group(1), split_top(text[p + 1:end - 1]), m.start(), end


def library_ids(header):
    """The library functions that take an id: name -> the position of their id."""
    with open(header, encoding="utf-8") as f:
        text = strip(f.read())
    found = {}
    for name, args, _, _ in calls(text):
        if not name.startswith("PV"):
            continue
        for k, a in enumerate(args):
            if re.search(r"\bint\s+(id|item)$", a):
                found[name] = k
    return found


def definitions(text):
    """Every function defined in text: (name, parameter names, body)."""
    for name, args, _, end in calls(text):
        q = end
        while True:
            m = QUALIFIERS.match(text, q)
            if not m:
                break
            q = m.end()
        rest = text[q:q + 200].lstrip()
        if not rest.startswith("{"):
            continue
        b = text.index("{", q)
        params = []
        for a in args:
            a = a.split("=")[0].strip()
            m = re.search(r"(\w+)\s*(?:\[[^\]]*\])?$", a)
            params.append(m.group(1) if m else "")
        yield name, params, text[b:closing(text, b, "{", "}")]


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    targets = library_ids(os.path.join(root, "perva", "include", "perva.h"))
    if not targets:
        print("perva.h declares no function that takes a parameter id: the check reads it wrongly")
        return 1
    sources = {}
    for dirpath, _, files in os.walk(os.path.join(root, "engine")):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    sources[os.path.relpath(path, root)] = strip(f.read())

    # the engine's routines that hand one of their parameters on as an id, and the fields that
    # are handed on as ids
    fields = set()
    changed = True
    while changed:
        changed = False
        for text in sources.values():
            for name, params, body in definitions(text):
                for callee, args, _, _ in calls(body):
                    pos = targets.get(callee)
                    if pos is None or pos >= len(args):
                        continue
                    arg = args[pos]
                    if arg in params and params.index(arg) != targets.get(name):
                        targets[name] = params.index(arg)
                        changed = True
                    m = re.fullmatch(r"\w+\s*(?:\.|->)\s*(\w+)", arg)
                    if m:
                        fields.add(m.group(1))

    faults, checked = [], 0
    arrays = set()
    for file, text in sources.items():
        for callee, args, at, _ in calls(text):
            pos = targets.get(callee)
            if pos is None or pos >= len(args):
                continue
            checked += 1
            if NUMBER.search(args[pos]):
                faults.append(f"{file}:{line_of(text, at)}: the parameter id {args[pos]!r} of {callee} "
                              f"holds a number: use the name perva.h gives it")
            arrays.update((file, a) for a in re.findall(r"(\w+)\s*\[", args[pos]))

    # tables of the structures whose id field is handed on
    for file, text in sources.items():
        for m in re.finditer(r"\bstruct\s+(\w+)\s*\{", text):
            b = text.index("{", m.start())
            body = text[b + 1:closing(text, b, "{", "}") - 1]
            members = [re.search(r"(\w+)\s*(?:\[[^\]]*\])?\s*$", d.split("=")[0])
                       for d in body.split(";") if d.strip()]
            names = [x.group(1) if x else "" for x in members]
            for field in fields & set(names):
                pos = names.index(field)
                table = re.compile(r"\b" + m.group(1) + r"\s+(\w+)\s*\[[^\]]*\]\s*=\s*\{")
                for other, otext in sources.items():
                    for t in table.finditer(otext):
                        b2 = otext.index("{", t.end() - 1)
                        entries = split_top(otext[b2 + 1:closing(otext, b2, "{", "}") - 1])
                        for e in entries:
                            if not e.startswith("{"):
                                continue
                            parts = split_top(e[1:-1])
                            checked += 1
                            if pos < len(parts) and NUMBER.search(parts[pos]):
                                at = b2 + otext[b2:].find(e)
                                faults.append(f"{other}:{line_of(otext, at)}: the table {t.group(1)} "
                                              f"gives the library parameter as the number {parts[pos]!r}")

    # arrays that ids are taken from
    for file, name in sorted(arrays):
        text = sources[file]
        for d in re.finditer(r"\b" + name + r"\s*\[[^\]]*\]\s*=\s*\{", text):
            b = text.index("{", d.end() - 1)
            for e in split_top(text[b + 1:closing(text, b, "{", "}") - 1]):
                checked += 1
                if NUMBER.search(e):
                    faults.append(f"{file}:{line_of(text, d.start())}: the array {name} of ids "
                                  f"holds the number {e!r}")

    for f in faults:
        print(f)
    if checked == 0:
        print("no call that hands the library a parameter id was found: the check reads the engine wrongly")
        return 1
    if faults:
        print(f"{len(faults)} solver parameter id(s) given as numbers")
        return 1
    print(f"{checked} solver parameter ids in engine/, each by its name")
    return 0


if __name__ == "__main__":
    sys.exit(main())

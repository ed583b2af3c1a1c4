#!/usr/bin/env python3
"""gengrammar.py - writes the statement compiler's parser tables from their readable sources.

Reads engine/compiler/grammar.txt (the tokens and the states) and the FN rows of
perva/ops/operations.def (the @function tokens), and writes two files:
  statab_tokens.h    the counts NTOKEN, NTOKCH, NSTATE, NTRANS and the token names (TOKNUM)
  statab_tables.inc  TOKTXT_C, TOKBEG_C, STCNT_C and STTRAN_C, included by statab.cpp
Every count is computed here; a fault in a source is reported with its file and line.
With --next it writes nothing and prints the numbers a new @function takes: the next code of
operations.def, the next token (after grammar.txt's and the FN rows') and the next opcode
(after engine/model/modcod.h's words and the FN rows').

usage: gengrammar.py GRAMMAR OPERATIONS OUTDIR
       gengrammar.py --next GRAMMAR OPERATIONS MODCOD
"""
import os
import re
import sys

ARROW = "\u2192"


def fail(where, text):
    sys.exit(f"{where}: {text}")


ROW = re.compile(r'^(OP|FN)\(\s*(\w+)\s*,\s*(\d+)\s*,\s*(-?\d+)\s*,\s*(\w+)\s*,\s*(\d+)\s*,\s*([01])\s*'
                 r'(?:\)|,\s*"([^"]+)"\s*,\s*(\d+)\s*,\s*(\w+)\s*,\s*(\d+)\s*,\s*"([^"]*)"\s*,\s*([01])\s*\))')


def read_operations(path):
    """Every row: (kind, code, token, token text, opcode, run flag, line); the last four None
    for an OP row."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if not line.startswith(("OP(", "FN(")):
                continue
            m = ROW.match(line)
            if not m or (m.group(1) == "FN") != (m.group(8) is not None):
                fail(f"{path}:{n}", "a row is OP(NAME, code, arity, inline, coupling, linear) or "
                                    "FN(NAME, code, arity, inline, coupling, linear, \"@TEXT(\", "
                                    "token, ENGINE_NAME, opcode, \"MNEMONIC\", run)")
            fn = m.group(1) == "FN"
            rows.append((m.group(1), int(m.group(3)), int(m.group(9)) if fn else None, m.group(8),
                         int(m.group(11)) if fn else None, m.group(13) == "1", f"{path}:{n}"))
    return rows


def read_functions(path):
    """FN rows: (token number, token text, run flag, line) in file order."""
    return [(tok, tx, run, w) for kind, _, tok, tx, _, run, w in read_operations(path) if kind == "FN"]


def next_free(grammar, operations, modcod):
    """The line that names the next free code, token and opcode."""
    rows = read_operations(operations)
    tokens, _ = read_grammar(grammar)
    with open(modcod, encoding="utf-8") as f:
        words = re.search(r"enum OPCODE[^{]*\{(.*?)\};", f.read(), re.S)
    if not words:
        fail(modcod, "no enum OPCODE")
    opcodes = [int(v) for v in re.findall(r"\b[A-Z][A-Z0-9_]*\s*=\s*(-?\d+)", words.group(1))]
    code = max(r[1] for r in rows) + 1
    token = max([t[0] for t in tokens] + [r[2] for r in rows if r[0] == "FN"]) + 1
    opcode = max(opcodes + [r[4] for r in rows if r[0] == "FN"]) + 1
    return f"Next free numbers for a new @function: code {code}, token {token}, opcode {opcode}"


def read_grammar(path):
    """The token rows and the state rows (number, items, line) of the grammar file."""
    tokens, states, section, cur = [], [], None, None
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            where = f"{path}:{n}"
            if line.startswith("//") or not line.strip():
                continue
            if line in ("tokens", "states"):
                section = line
                continue
            if section == "tokens":
                parts = line.split()
                if len(parts) != 3 or not parts[0].isdigit():
                    fail(where, "a token row is: number text name (- for no name)")
                tokens.append((int(parts[0]), parts[1], None if parts[2] == "-" else parts[2], where))
            elif section == "states":
                if line[0] in " \t":
                    if cur is None:
                        fail(where, "a continuation line before the first state")
                    cur[1].extend(line.split())
                    continue
                parts = line.split()
                if not parts[0].isdigit():
                    fail(where, "a state row begins with the state's number")
                cur = (int(parts[0]), parts[1:], where)
                states.append(cur)
            else:
                fail(where, "text before the 'tokens' line")
    return tokens, states


def main():
    if sys.argv[1] == "--next":
        print(next_free(*sys.argv[2:5]))
        return
    grammar, operations, outdir = sys.argv[1:4]
    tokens, states = read_grammar(grammar)
    functions = read_functions(operations)

    text = {}      # token number -> text
    where = {}
    names = {}
    for num, tx, name, w in tokens:
        if num in text:
            fail(w, f"token {num} is also {where[num]}")
        text[num], where[num] = tx, w
        if name:
            names[num] = name
    for num, tx, run, w in functions:
        if num in text:
            fail(w, f"token {num} of {tx} is already {text[num]} ({where[num]})")
        text[num], where[num] = tx, w
        names[num] = "TK" + re.sub(r"[^A-Z0-9]", "", tx)
    ntoken = max(text)
    missing = [t for t in range(1, ntoken + 1) if t not in text]
    if missing:
        fail(grammar, f"token numbers run 1 to {ntoken} without a gap: {missing} missing")
    bytext = {}
    for t in range(1, ntoken + 1):
        if text[t] in bytext:
            fail(where[t], f"the text {text[t]} is also token {bytext[text[t]]}")
        bytext[text[t]] = t
    seen = {}
    for t, nm in names.items():
        if nm in seen:
            fail(where[t], f"the name {nm} is also token {seen[nm]}")
        seen[nm] = t

    run = [t for t, _, r, _ in sorted(functions) if r]
    nstate = len(states)
    for k, (s, _, w) in enumerate(states, 1):
        if s != k:
            fail(w, f"state {s} where state {k} was due: states run 1, 2, 3 ... in order")
    counts, trans = [], []
    for s, items, w in states:
        row = []
        if items != ["none"]:
            for it in items:
                if it == "F":
                    row.extend((t, 7) for t in run)
                    continue
                tx, arrow, nxt = it.rpartition(ARROW)
                if not arrow or not nxt.isdigit():
                    fail(w, f"state {s}: '{it}' is not TOKEN{ARROW}NEXT")
                if tx not in bytext:
                    fail(w, f"state {s}: no token has the text {tx}")
                if not 1 <= int(nxt) <= nstate:
                    fail(w, f"state {s}: {it} enters a state beyond {nstate}")
                row.append((bytext[tx], int(nxt)))
        toks = [t for t, _ in row]
        if len(set(toks)) != len(toks):
            fail(w, f"state {s} accepts a token twice")
        counts.append(len(row))
        trans.append((s, row))

    alltext = "".join(text[t] for t in range(1, ntoken + 1))
    beg, pos = [], 1
    for t in range(1, ntoken + 1):
        beg.append(pos)
        pos += len(text[t])
    beg.append(pos)
    ntrans = sum(counts)

    os.makedirs(outdir, exist_ok=True)
    src = os.path.relpath(grammar, os.path.dirname(os.path.dirname(os.path.dirname(grammar))))
    hdr = [f"// Written by gengrammar.py from {src} and operations.def: do not edit.",
           "#pragma once", "#include <cstdint>", "",
           f"constexpr int32_t NTOKEN = {ntoken};    // tokens",
           f"constexpr int32_t NTOKCH = {len(alltext)};   // characters of all token texts",
           f"constexpr int32_t NSTATE = {nstate};    // parser states",
           f"constexpr int32_t NTRANS = {ntrans};   // transitions", "",
           "// Token numbers by name.", "enum TOKNUM : int32_t {"]
    hdr += [f"    {names[t]} = {t}," for t in sorted(names)]
    hdr += ["};", ""]
    inc = [f"// Written by gengrammar.py from {src} and operations.def: do not edit.", "",
           "// TOKTXT - the token texts back to back.",
           "constexpr char TOKTXT_C[NTOKCH + 1] ="]
    for k in range(0, len(alltext), 90):
        inc.append('    "' + alltext[k:k + 90].replace("\\", "\\\\").replace('"', '\\"') + '"')
    inc[-1] += ";"
    inc += ["", "// TOKBEG - 1-based start of token t in TOKTXT (entry NTOKEN + 1 is one past the end).",
            "constexpr int32_t TOKBEG_C[NTOKEN + 2] = {0,"]
    for k in range(0, len(beg), 16):
        inc.append("    " + ", ".join(str(b) for b in beg[k:k + 16]) + ",")
    inc += ["};", "", "// STCNT - the number of transitions of each state.",
            "constexpr int32_t STCNT_C[NSTATE + 1] = {0,"]
    for k in range(0, len(counts), 20):
        inc.append("    " + ", ".join(str(c) for c in counts[k:k + 20]) + ",")
    inc += ["};", "", "// STTRAN - the transitions, state by state, in the order the scanner tries them.",
            "constexpr STTRANS STTRAN_C[NTRANS] = {"]
    for s, row in trans:
        inc.append(f"    // {s}" + ("" if row else ": none"))
        for k in range(0, len(row), 12):
            inc.append("    " + " ".join(f"{{{t},{n}}}," for t, n in row[k:k + 12]))
    inc += ["};", ""]
    for name, lines in (("statab_tokens.h", hdr), ("statab_tables.inc", inc)):
        path = os.path.join(outdir, name)
        body = "\n".join(lines)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != body:
            with open(path, "w", encoding="utf-8") as f:
                f.write(body)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Names every function of the sources that passes LIMIT lines without a reason at its head, and
fails on any. A reason is a comment line just above the function that begins "Long:" (after the
comment's slashes), saying why the function is better read whole.

    tests/long_functions.py SOURCE_DIR [--list]

--list prints every function over the limit, with or without a reason.
"""
import pathlib
import re
import sys

LIMIT = 120
FOLDERS = ["engine", "perva/src", "frontend", "links", "host"]
SKIP = re.compile(r"/(tests?|build[^/]*)/")
REASON = re.compile(r"^\s*//\s*Long:")
# A block that is not a function body: a type, a namespace or an initialiser.

# the starts of what strip blanks; between them the text is copied whole
_START = re.compile(r'//|/\*|R"|["\']')
_BODY = {q: re.compile(r'(?:\\[\s\S]|[^\\%s\n])*' % q) for q in "\"'"}
_LINES = re.compile(r"[^\n]+")


def _blank(s):
    """_blank - s with every character but the line feeds a space."""
    return _LINES.sub(lambda m: " " * len(m.group(0)), s)


def strip(text):
    """strip - the text with comments, strings and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while True:
        m = _START.search(text, i)
        if not m:
            out.append(text[i:])
            break
        p = m.start()
        out.append(text[i:p])
        tok = m.group(0)
        if tok == "//":
            j = text.find("\n", p)
            j = n if j < 0 else j
            out.append(" " * (j - p))
            i = j
        elif tok == "/*":
            j = text.find("*/", p + 2)
            j = n if j < 0 else j + 2
            out.append(_blank(text[p:j]))
            i = j
        elif tok == 'R"':
            if p > 0 and (text[p - 1].isalnum() or text[p - 1] == "_"):
                out.append("R")       # a name ending in R: the quote opens a plain string
                i = p + 1
                continue
            k = text.find("(", p)
            delim = ")" + text[p + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append(_blank(text[p:j]))
            i = j
        else:
            j = _BODY[tok].match(text, p + 1).end()
            if j == n - 1 and text[j] == "\\":
                j = n + 1             # a backslash at the very end passes the end
            out.append(tok + " " * (min(j, n) - p - 1) + (tok if j < n else ""))
            i = j + 1
            if i >= n:
                break
    return "".join(out)


def functions(path):
    """functions - (name, first line, last line) of each function body of the file: a brace block
    headed by a parameter list and opened where only namespaces, linkage blocks and type bodies
    are open."""
    raw = path.read_text(errors="replace")
    text = strip(raw)
    stack = []         # the open braces: "scope" (holds functions), "func" or "block"
    inner = 0          # how many of them are not "scope"
    head_start = 0     # where the text before the next brace at scope level begins
    found = []
    for m in re.finditer(r"[{};]", text):
        ch, pos = m.group(0), m.start()
        outer = inner == 0
        if ch == ";":
            if outer:
                head_start = pos + 1
            continue
        if ch == "{":
            entry = ("block", None)
            if outer:
                head = text[head_start:pos]
                body = "\n".join(l for l in head.split("\n") if not l.lstrip().startswith("#")).strip()
                if re.match(r"(?:template\s*<.*?>\s*)?(?:typedef\s+)?(?:struct|class|union|namespace)\b"
                            r"|extern\s*\"", body, re.S) and not body.rstrip().endswith("="):
                    entry = ("scope", None)
                elif "(" in body and not re.search(r"=\s*$|\benum\b", body):
                    skip = len(head) - len(head.lstrip())
                    lines = head[skip:].split("\n")
                    lead = next((i for i, l in enumerate(lines) if l.strip() and not l.lstrip().startswith("#")), 0)
                    entry = ("func", (name_of(body), text.count("\n", 0, head_start + skip) + lead + 1))
            stack.append(entry)
            inner += entry[0] != "scope"
            head_start = pos + 1
            continue
        if not stack:
            continue
        kind, info = stack.pop()
        inner -= kind != "scope"
        if kind == "func":
            found.append((info[0], info[1], text.count("\n", 0, pos) + 1))
        if inner == 0:
            head_start = pos + 1
    return found, raw.split("\n")


def name_of(head):
    """name_of - the function's name: the word before its first parameter list."""
    m = re.search(r"(operator\s*\S+?|[~\w:]+)\s*\(", head)
    return m.group(1) if m else head[:40]


def reasoned(lines, first):
    """reasoned - true when the comment block just above line first gives a reason."""
    i = first - 2
    while i >= 0 and lines[i].lstrip().startswith(("//", "template")):
        if REASON.match(lines[i]):
            return True
        i -= 1
    return False


def main():
    src = pathlib.Path(sys.argv[1])
    listing = "--list" in sys.argv[2:]
    faults = 0
    for folder in FOLDERS:
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".cc", ".hpp") or SKIP.search(str(path.relative_to(src))):
                continue
            found, lines = functions(path)
            for name, first, last in found:
                size = last - first + 1
                if size <= LIMIT:
                    continue
                ok = reasoned(lines, first)
                if not ok or listing:
                    print("%s:%d: %s, %d lines%s" % (path.relative_to(src), first, name, size,
                                                     "" if ok else ", no reason at its head"))
                faults += 0 if ok else 1
    if faults:
        print("%d function(s) over %d lines without a reason at the head (a comment line "
              "\"// Long: why\" above the function)" % (faults, LIMIT))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

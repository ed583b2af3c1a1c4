#!/usr/bin/env python3
"""Every message of the message table is reached by some test, or named below: as unreachable
with the reason, or as not yet tested with what a case would take.

    tests/messages_reached.py SOURCE_DIR [--list]

A message counts as reached when the first words of its text (the longest fixed piece of its
first line) appear in an expected output of the end-to-end or callable cases, or in the source of
a unit or front-end test that checks for it, or when such a test checks for its number as the
last message written (LASTMSG) or names it (MSG_...). --list prints each message with its verdict.
"""
import pathlib
import re
import sys

# Messages no test can reach, with the reason. A number here or in UNTESTED that a test reaches
# fails too, so that neither list keeps numbers that are covered.
UNREACHABLE = {
    1: "needs a model text of 2,147,483,639 lines, more than a test can hold",
    2: "needs a model text of 2,147,483,639 characters (2 GB), more than a test can hold",
    64: "the compiler refuses set loops nested past its set stack of 12 (message 18) long before "
        "the executor's 32 @FOR levels are reached",
    126: "the one @ODBC output item that is no model object, a quoted text, is refused when the "
         "model is compiled (message 45)",
    166: "the callers check first: @OLE output of objects of different lengths is message 143, "
         "and the front end's export gives each item a range of its own",
    167: "the callers check first: @OLE output with fewer ranges than items is refused when the "
         "model is compiled (message 33), and the front end's export gives each item a range",
    148: "no host offers fewer functions than the full set: every host kind is 13, which takes @OLE",
    150: "no host offers fewer functions than the full set: every host kind is 13, which takes @ODBC",
    151: "no host offers fewer functions than the full set: every host kind is 13, which takes @POINTER",
    67: "the structural analysis never ends with the code that names it: the executor's "
        "statuses map to other codes, and its memory failures are message 62",
    133: "written only when the spreadsheet link's object cannot be allocated, in the link "
         "module, whose allocations the fault library does not fail; a workbook that cannot be "
         "written is message 101",
    194: "written only by the windowed front end when the solver environment cannot be made at "
         "start-up; no test can make the library refuse it",
}

# Messages that no routine writes: the situation they name is reported otherwise or cannot
# arise. Each is unreachable.
NO_WRITER = {
    76: "each generation failure has a message of its own",
    80: "the generator's work space grows as needed; its failures are messages 0 and 62",
    84: "linear forms grow as needed; their failures are message 0",
    89: "the solver library's failures are message 191, with the routine and its code",
    91: "SET reports a value outside the parameter's range as message 129",
    93: "the console host answers an unknown switch with its usage line before the engine starts",
    103: "worksheet output (@WKX) is refused when the model is compiled (message 192)",
    105: "worksheet output through a template file is refused when the model is compiled "
         "(message 192)",
    109: "a solve that reaches the iteration limit ends as interrupted (message 95)",
    115: "the command readers take the words a command needs and leave the rest",
    116: "a file name past the command line's length is cut (message 3) and cannot be opened "
         "(message 7)",
    120: "FREEZE reports its failure as message 131",
    127: "no command or output function compares a variable's dimension with another's",
    137: "the spreadsheet link reports a workbook it cannot read as message 48",
    155: "the compiler reads a derived set's data as member names (message 39 when they are "
         "not its parents' members)",
    173: "a numeric failure of the solver is message 69 (the row) or 191",
    174: "the solver library's memory failures are messages 175 and 191",
    176: "the solver library's memory failures are messages 175 and 191",
    183: "the MPS reader takes quadratic sections",
    200: "dual values come with the solve; its failures are message 191",
}
UNREACHABLE.update({n: "no routine writes it: " + why for n, why in NO_WRITER.items()})

# Messages a test could reach but none does yet, with what it would take: the backlog of cases
# to write. A new message must be reached or named here or above. (Failures of a heap
# allocation or of the solver library are reached through tests/faults: the e2e/faults/fault_* cases.)
UNTESTED = {}

C_STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')


def msgnames(src):
    """msgnames - message name -> number, from the table's header."""
    return {m.group(1): int(m.group(2)) for m in
            re.finditer(r"\b(MSG_\w+)\s*=\s*(-?\d+)", (src / "engine/core/msgtab.h").read_text())}


def table(src):
    """table - message number -> the C string literals of its lines, in order (a body written by
    a routine: the literals of that routine)."""
    text = (src / "engine/core/msgtab.cpp").read_text()
    names = msgnames(src)
    bodies = {}
    for m in re.finditer(r"^MsgEnd (body\d+)\(.*?^}", text, re.S | re.M):
        bodies[m.group(1)] = C_STRING.findall(m.group(0))
    start = text.index("MSGTAB[] = {")
    end = text.index("\n};", start)
    entries = re.split(r"\bmsg\((\w+),", text[start:end])
    messages = {}
    for number, items in zip(entries[1::2], entries[2::2]):
        found = []
        for call in re.finditer(r'\b(?:(fm|fr|lit)\(\s*"((?:[^"\\]|\\.)*)"|body\((\w+)\))', items):
            if call.group(3):
                found += bodies.get(call.group(3), [])
            else:
                found.append(call.group(2))
        number = names[number] if number in names else int(number)
        messages[number] = [s.encode().decode("unicode_escape") for s in found]
    return messages


def signature(literals):
    """signature - the longest fixed piece among the first few pieces of a message's text, with
    its runs of blanks kept as they are printed."""
    pieces = [p.strip() for p in literals[:3] if len(p.strip()) >= 6]
    return max(pieces, key=len) if pieces else None


def corpus(src):
    """corpus - the texts a test compares: expected outputs and the sources of unit tests."""
    texts = []
    for pattern in ("tests/e2e/*/*.out", "tests/callable/**/*.out", "tests/host/**/*.out",
                    "tests/unit/*.cpp", "tests/terminal/*.cpp", "tests/signals/*.cpp", "frontend/tests/*.cpp"):
        for path in src.glob(pattern):
            texts.append(path.read_text(errors="replace"))
    return "\n".join(texts)


def main():
    src = pathlib.Path(sys.argv[1])
    listing = "--list" in sys.argv[2:]
    messages = table(src)
    names = msgnames(src)
    seen = corpus(src)
    checked = {int(n) for n in re.findall(r"\bLASTMSG(?:, | == )(\d+)\b", seen)}
    checked |= {names[n] for n in re.findall(r"\b(MSG_\w+)\b", seen) if n in names}
    faults = []
    for number, literals in sorted(messages.items()):
        sig = signature(literals)
        reached = (sig is not None and sig in seen) or number in checked
        named = UNREACHABLE.get(number) or UNTESTED.get(number)
        if listing:
            print("%4d %-11s %s" % (number, "reached" if reached else
                                     "unreachable" if number in UNREACHABLE else
                                     "untested" if number in UNTESTED else "NOT REACHED", sig))
        if reached and named:
            faults.append("message %d is reached but still named (%s)" % (number, named))
        elif not reached and not named:
            faults.append("message %d is not reached by any test: %s" % (number, sig))
    for number in sorted((set(UNREACHABLE) | set(UNTESTED)) - set(messages)):
        faults.append("message %d is named but is not in the table" % number)
    for f in faults:
        print(f)
    print("messages %d: reached %d, unreachable %d, untested %d, faults %d"
          % (len(messages), len(messages) - len(UNREACHABLE) - len(UNTESTED) - len(faults),
             len(UNREACHABLE), len(UNTESTED), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

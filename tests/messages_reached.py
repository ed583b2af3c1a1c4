#!/usr/bin/env python3
"""Every message of the message table is reached by some test, or named below: as unreachable
with the reason, or as not yet tested with what a case would take.

    tests/messages_reached.py SOURCE_DIR [--list]

A message counts as reached when the first words of its text (the longest fixed piece of its
first line) appear in an expected output of the end-to-end or callable cases, or in the source of
a unit or front-end test that checks for it, or when such a test checks for its number as the
last message written (LASTMSG). --list prints each message with its verdict.
"""
import pathlib
import re
import sys

# Messages no test can reach, with the reason. A number here or in UNTESTED that a test reaches
# fails too, so that neither list keeps numbers that are covered.
UNREACHABLE = {
    194: "no routine writes it: start-up ends before the message writer exists when the solver "
         "environment cannot be made",
}

# Messages a test could reach but none does yet, with what it would take: the backlog of cases
# to write. A new message must be reached or named here or above.
OUT_OF_SPACE = "an out-of-space path: needs a work array small enough to fail at that table"
SOLVER_FAULT = "a solver library failure (a code it returns only on an internal fault)"
UNTESTED = {
    1: "a model text of more lines than the text table holds",
    2: "a model text of more characters than the text table holds",
    14: OUT_OF_SPACE, 18: OUT_OF_SPACE, 41: OUT_OF_SPACE, 51: OUT_OF_SPACE,
    62: OUT_OF_SPACE, 67: OUT_OF_SPACE, 80: OUT_OF_SPACE, 84: OUT_OF_SPACE,
    174: OUT_OF_SPACE, 175: OUT_OF_SPACE, 176: OUT_OF_SPACE,
    22: "a statement with more relations than the compiler allows",
    28: "a row name used as a value",
    31: "an @TEXT() with a bad argument list in DATA",
    35: "an unknown name in an output function",
    40: "a derived set member with the wrong number of parts",
    42: "a variable in a set's membership condition",
    43: "a set condition that fails to evaluate",
    44: "a condition without its closing colon",
    46: "a file name the file functions refuse",
    50: "an @FOR() without a body",
    52: "an @IN() with bad arguments in a set condition",
    54: "a spreadsheet the reader refuses part way",
    56: "an @TEXT data file that cannot be read to its end",
    64: "@FOR operators nested deeper than the generator allows",
    65: "an @WARN() with a bad condition",
    71: "a domain function (@GIN, @BIN, @FREE, @BND) on an expression",
    73: "an interrupt during the structural analysis",
    76: "a generation failure with no more particular message",
    77: "an arithmetic error in a constant part of a row",
    87: "an @IN() on a set that is not a parent",
    89: SOLVER_FAULT, 142: SOLVER_FAULT, 172: SOLVER_FAULT, 173: SOLVER_FAULT,
    180: SOLVER_FAULT, 181: SOLVER_FAULT,
    91: "a SET with a value outside the parameter's range",
    93: "an unknown switch on the command line",
    101: "a worksheet file that cannot be written",
    103: "more values than the output range holds",
    105: "output to the file that is being read",
    109: "an iteration limit reached by the solver",
    115: "a command with more arguments than it takes",
    116: "a file name longer than the limit",
    120: "FREEZE where neither directory can be written (not by a test run as the superuser)",
    131: "a configuration file that cannot be written (not by a test run as the superuser)",
    124: "INIT of an attribute of an empty set",
    126: "an unknown variable in a ranged command",
    127: "a variable of the wrong dimension in a ranged command",
    134: "an output operation that fails after others succeeded",
    136: "an @TEXT() output that cannot be written",
    137: "a spreadsheet file of an unknown format",
    145: "an @POINTER() output that fails",
    147: "checked by number in a table of the analyser's unit test, which this scan does not read",
    148: "a bad @OLE() argument", 149: "a worksheet function in a set section",
    150: "a database link of more than one set", 151: "an @POINTER() in a set list",
    153: "a set definition in INIT", 155: "DATA of a derived set without member names",
    158: "a number where a set member name must be",
    159: "a derived set member not in its parents", 160: "two sets in one DATA statement",
    161: "a set transfer with @WKX", 163: "a DATA statement with the wrong number of values",
    164: "a name that is not a valid name", 166: "outputs of different lengths to one range",
    167: "a wrong number of ranges", 168: "an output modifier on text data",
    183: "a quadratic model written as MPS",
    190: "a bad implicit set definition (1..)",
    192: "an @WKX() in DATA",
    193: "a solution command after a solve that left no solution",
    198: "a nonconvex quadratic model under the convex solver",
    200: "a dual computation that fails",
    206: "linearization together with a model it cannot take",
}

C_STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')


def table(src):
    """table - message number -> the C string literals of its lines, in order (a body written by
    a routine: the literals of that routine)."""
    text = (src / "engine/core/msgtab.cpp").read_text()
    names = {m.group(1): int(m.group(2)) for m in
             re.finditer(r"\b(MSG_\w+)\s*=\s*(-?\d+)", (src / "engine/core/msgtab.h").read_text())}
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
    for pattern in ("tests/e2e/*.out", "tests/callable/*.out", "tests/host/**/*.out",
                    "tests/unit/*.cpp", "tests/terminal/*.cpp", "frontend/tests/*.cpp"):
        for path in src.glob(pattern):
            texts.append(path.read_text(errors="replace"))
    return "\n".join(texts)


def main():
    src = pathlib.Path(sys.argv[1])
    listing = "--list" in sys.argv[2:]
    messages = table(src)
    seen = corpus(src)
    checked = {int(n) for n in re.findall(r"\bLASTMSG(?:, | == )(\d+)\b", seen)}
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

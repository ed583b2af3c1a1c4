#!/usr/bin/env python3
"""Checks the edge test's judge in decimals on a model whose decimals are not doubles (the
case decimal_exact): the reviewed report passes, and each report that differs from it in one
number (the optimum of the doubles nearest the decimals, a dual price, a range) fails."""
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "bench"))
import edgetest  # noqa: E402

# the report's line and the number that is changed in it
WRONG = [
    ("X1       -8.616810", "-8.616810", "-9.485488"),   # glpsol --exact's value on the doubles
    ("Objective value:", "-0.6988305E+17", "-0.6988306E+17"),
    ("R5       0.0000000", "9254.334", "9254.344"),
    ("X3        30600.00", "-787.0000", "-787.0010"),
    ("R4        1775.933", "1775.933", "1813.633"),    # a slack
    ("R4         542.1030", "1775.933", "1813.633"),   # a range
    ("X1    0.7450000E-02", "2794793.", "2794794."),
]


def main():
    m = edgetest.generate(906, 204, "range")
    with open(os.path.join(ROOT, "tests", "e2e", "lp", "decimal_exact.out")) as f:
        text = f.read()
    faults = 0
    why = edgetest.decimal_verdict(m, text, [])
    if why:
        print("the reviewed report fails: %s" % why)
        faults += 1
    for line, old, new in WRONG:
        start = text.index(line)
        end = text.index("\n", start)
        assert old in text[start:end], line
        bad = text[:start] + text[start:end].replace(old, new) + text[end:]
        if edgetest.decimal_verdict(m, bad, []) is None:
            print("passes with %s for %s on the line of %s" % (new, old, line.split()[0]))
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

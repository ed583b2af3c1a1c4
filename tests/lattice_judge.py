#!/usr/bin/env python3
"""Checks the differential test's proof that an integer model's equality rows hold no integer
point, on hand-made rows and on a generated model that glpsol and cbc leave open."""
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench"))
import difftest  # noqa: E402

I, C = ["I", None, None], ["C", None, None]
# kinds of the columns, equality rows (coefficients by column, right-hand side), no integer point
CASES = [
    ([I, I], [({0: 2, 1: 4}, 3)], True),                              # even = odd
    ([I, I], [({0: 2, 1: 3}, 1)], False),
    ([I, I, C], [({0: 2, 1: 4, 2: 1}, 3)], False),                    # the continuous one fills in
    ([I, I], [({0: 1, 1: 1}, 1), ({0: 1, 1: -1}, 0)], True),         # X1 = X2 = 1/2
    ([I, I, C], [({0: 1, 2: 1}, Fraction(1, 2)), ({1: 1, 2: -1}, 0)], True),   # X1 + X2 = 1/2
    ([I, I, I], [({0: Fraction(3, 5), 1: Fraction(-41, 10), 2: Fraction(-57, 10)},
                  Fraction(129, 5))], False),                          # 6a - 41b - 57c = 258
    ([I, I], [({0: 1}, 1), ({0: 2}, 3)], True),                       # no rational point either
    ([["B", 0, 1], I], [({0: 4, 1: 6}, 5)], True),                   # a binary is whole too
]


def main():
    faults = 0
    for k, (kinds, rows, want) in enumerate(CASES):
        m = difftest.Model()
        m.kind, m.vars = "mip", [list(v) for v in kinds]
        m.rows = [[coef, "=", rhs] for coef, rhs in rows]
        if difftest.lattice_infeasible(m) != want:
            print("case %d: %s, want %s" % (k + 1, not want, want))
            faults += 1
    # 2*X1 + 1.75*X2 - 12.75*X3 = 14.75 holds for any X2, X3; the other rows, X5 eliminated and
    # times 16*12.75, give 1938*(X3 - X6) - 2448*X4 - 384*X2 = -4251: even = odd
    if not difftest.lattice_infeasible(difftest.generate_freeint(7713, 368, "small")):
        print("freeint seed 7713 model 368: an integer point found")
        faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

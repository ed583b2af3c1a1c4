#!/usr/bin/env python3
"""Confirms the optima in gop_global.out, gop_relax.out, gop_wells.out, gop_convex.out and
gop_small.out without the global solver: fine grids (refined around their best point) for the
small continuous models, Trid's function at its stationary point (a tridiagonal system), enumeration of the
integer column, and, for Haverly's pooling problem, glpsol's linear optimum for each pool
quality on a grid (for a fixed quality the problem is linear). Prints each optimum found and
the value in the expected file. Needs glpsol."""
import math
import os
import subprocess
import tempfile


def grid_min(f, box, steps=400, rounds=6):
    """Least value of f over a box (list of (lo, hi)) by a grid refined around its best."""
    best = None
    for _ in range(rounds):
        pts = [[lo + (hi - lo) * i / steps for i in range(steps + 1)] for lo, hi in box]
        if len(box) == 1:
            cand = ((f(x), (x,)) for x in pts[0])
        else:
            cand = ((f(x, y), (x, y)) for x in pts[0] for y in pts[1])
        for v, p in cand:
            if v is not None and (best is None or v < best[0]):
                best = (v, p)
        box = [(max(lo, c - 4 * (hi - lo) / steps), min(hi, c + 4 * (hi - lo) / steps))
               for (lo, hi), c in zip(box, best[1])]
        steps = 80
    return best


def haverly(flows=1):
    def lp(p):
        mod = f"""
var A >= 0, <= {300 * flows}; var B >= 0, <= {300 * flows}; var CX >= 0, <= {100 * flows};
var CY >= 0, <= {200 * flows}; var PX >= 0, <= {100 * flows}; var PY >= 0, <= {200 * flows};
maximize z: 9*(PX+CX) + 15*(PY+CY) - 6*A - 16*B - 10*(CX+CY);
s1: PX + PY = A + B;
s2: {p}*(PX+PY) = 3*A + B;
s3: PX + CX <= {100 * flows};
s4: PY + CY <= {200 * flows};
s5: {p}*PX + 2*CX <= 2.5*(PX+CX);
s6: {p}*PY + 2*CY <= 1.5*(PY+CY);
end;
"""
        with tempfile.TemporaryDirectory() as d:
            m, o = os.path.join(d, "m.mod"), os.path.join(d, "o.txt")
            with open(m, "w") as fh:
                fh.write(mod)
            subprocess.run(["glpsol", "--math", m, "-o", o], capture_output=True, check=True)
            for line in open(o):
                if line.startswith("Objective:"):
                    return float(line.split("=")[1].split()[0])
        return None
    return max((lp(1 + i / 200), 1 + i / 200) for i in range(401))


def phi(x):
    return math.exp(-x * x / 2) / math.sqrt(2 * math.pi)


def cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2))


def poisson(lam, n):
    """Poisson distribution at n, linear between whole numbers."""
    def at(k):
        return sum(math.exp(-lam) * lam ** i / math.factorial(i) for i in range(k + 1))
    k = math.floor(n)
    return at(k) + (n - k) * (at(k + 1) - at(k))


def main():
    tau = 2 * math.pi
    rows = []
    rows.append(("x sin x + 0.05 (x - 20)^2", grid_min(
        lambda x: x * math.sin(x) + 0.05 * (x - 20) ** 2, [(-30, 30)], 6000), -24.99880))
    rows.append(("six-hump camel", grid_min(
        lambda x, y: 4 * x * x - 2.1 * x ** 4 + x ** 6 / 3 + x * y - 4 * y * y + 4 * y ** 4,
        [(-3, 3), (-2, 2)]), -1.031628))
    rows.append(("non-convex QP", grid_min(
        lambda x, y: x * x - y * y + x * y - 2 * x if x + y <= 3 + 1e-12 and x - y >= -1 - 1e-12
        else None, [(0, 2), (0, 2)]), -3.0))
    rows.append(("free variable", grid_min(
        lambda x: (x * x - 4) ** 2 + x, [(-1000, 1000)], 200000), -2.015388))
    best = None
    for xi in range(7):  # the integer column enumerated
        r = grid_min(lambda y: -xi * y + (xi - 2.6) ** 2 + 3 * math.sin(y) if xi + y <= 7.3 + 1e-12
                     else None, [(0, min(6, 7.3 - xi))], 2000)
        if best is None or r[0] < best[0]:
            best = (r[0], (xi,) + r[1])
    rows.append(("mixed-integer", best, -15.48850))
    v, p = haverly()
    rows.append(("Haverly pooling (max)", (v, (p,)), 400.0))
    term = lambda t: t * t - 10 * math.cos(tau * t) + 10
    a, b = grid_min(term, [(-5 - 1.3, 5 - 1.3)], 20000), grid_min(term, [(-5 + 0.7, 5 + 0.7)], 20000)
    rows.append(("shifted Rastrigin", (a[0] + b[0], (a[1][0] + 1.3, b[1][0] - 0.7)), 0.0))
    rows.append(("@PSL(X) + 0.5 X", grid_min(
        lambda x: phi(x) - x * (1 - cdf(x)) + 0.5 * x, [(-3, 3)], 6000), 0.3989423))
    r = grid_min(lambda n: -(poisson(4, n) - 0.05 * n), [(0, 12)], 1200)
    rows.append(("@PPS(4, N) - 0.05 N (max)", (-r[0], r[1]), 0.5988675))
    wells = [(-32, -32), (-16, -32), (0, -32)]
    rows.append(("three wells", grid_min(lambda x, y: 1 / (0.002 + sum(
        1 / (k + 1 + (x - a) ** 6 + (y - b) ** 6) for k, (a, b) in enumerate(wells))),
        [(-65.536, 65.536)] * 2), 0.9980039))
    wells = [(a, b) for b in (-32, -16, 0, 16, 32) for a in (-32, -16, 0, 16, 32)]
    rows.append(("Shekel's foxholes", grid_min(lambda x, y: 1 / (0.002 + sum(
        1 / (k + 1 + (x - a) ** 6 + (y - b) ** 6) for k, (a, b) in enumerate(wells))),
        [(-65.536, 65.536)] * 2), 0.9980038))
    for n, expected in ((3, -7), (5, -30), (7, -77), (10, -210)):
        # the stationary point of the convex quadratic: 2 (x_i - 1) = x_(i-1) + x_(i+1)
        x = [0.0] * n
        for _ in range(20000):  # Gauss-Seidel on the diagonally dominant system
            for i in range(n):
                x[i] = 1 + ((x[i - 1] if i > 0 else 0) + (x[i + 1] if i < n - 1 else 0)) / 2
        f = sum((v - 1) ** 2 for v in x) - sum(x[i] * x[i - 1] for i in range(1, n))
        rows.append((f"Trid n = {n}", (f, tuple(x)), expected))
    rows.append(("exp(X) + exp(Y) on rows", grid_min(
        lambda x, y: math.exp(x) + math.exp(y) if x + y >= 1 - 1e-12 and (x - 1) ** 2 + y * y <= 4
        else None, [(-1, 3), (-2, 2)]), 3.297443))
    rows.append(("ln X + ln Y (max)", (-grid_min(
        lambda x, y: -(math.log(x) + math.log(y)) if x + 2 * y <= 4 + 1e-12 else None,
        [(0.01, 10), (0.01, 10)])[0], (2, 1)), 0.6931472))
    v, p = haverly(0.01)
    rows.append(("Haverly, flows / 100 (max)", (v, (p,)), 4.0))
    # Bukin N.6: both terms are at least 0 and vanish together at (-10, 1) alone (its valley is
    # too narrow for a grid)
    bukin = lambda x, y: 100 * math.sqrt(abs(y - 0.01 * x * x)) + 0.01 * abs(x + 10)
    rows.append(("Bukin N.6", (bukin(-10, 1), (-10, 1)), 0.0))
    bad = 0
    for name, (v, p), expected in rows:
        ok = abs(v - expected) <= 1e-6 * max(1, abs(expected)) + 5e-7
        bad += not ok
        print(f"{name:28s} {v:14.7f} at {tuple(round(c, 5) for c in p)}  expected {expected}"
              f"  {'ok' if ok else 'DIFFERS'}")
    return 1 if bad else 0


if __name__ == "__main__":
    raise SystemExit(main())

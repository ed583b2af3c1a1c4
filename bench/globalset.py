#!/usr/bin/env python3
"""The global solver on non-convex problems with confirmed optima.

    bench/globalset.py build/bin/tavro [--timlim S] [--jobs J] [--only NAME ...] [--set P=V ...]
    bench/globalset.py --confirm x
    bench/globalset.py build/bin/tavro --random N [--jobs J]

Each problem is written in the modelling language, solved by the console host with GLOBAL 1 and
the time limit TIMLIM (default 60 s), and its outcome compared with the optimum in the table (--set passes more parameters, e.g. GLBBRN=2):
  proven   "Global optimal" at the optimum (within 2e-6 relative, the 7 printed digits);
  unproven a local optimum, an interrupted search or no answer;
  WRONG    "Global optimal" at another value, or unbounded / infeasible claimed for a problem
           with a finite optimum (or an optimum claimed for an unbounded one).
The summary line gives the problems proven, the wrong claims, and the totals of the iterations
and seconds of the proven problems (the iterations the host reports).

--random N solves N small random quadratic programs instead (see random_qcqp), each checked
against a refined grid of its feasible points, and counts the claims that agree, the wrong
ones, and those left unproven.

The optima in the table were confirmed without the global solver, and --confirm does it again
(pure Python, a few minutes): fine grids refined around their best point for problems of one to
three variables; separable problems through their one-variable parts; the rank-one concave box
QPs by enumerating their vertices by the number of ones (for k ones the best vertex takes the k
smallest linear coefficients); the rank-five ones by the cells of their gradients' hyperplane
arrangement (see arrangement_min; n = 20 was also checked once against all 2^20 vertices);
Haverly's pools through glpsol's linear optimum for each pool quality on a grid (for a fixed
quality the problem is linear; copies add up); the integer
problems by enumerating the integer values; the rest (Hartmann-6, Shekel, g10) by many local
starts of a compass search, checked against the published optimum.
"""
import argparse, concurrent.futures, itertools, math, os, random, re, subprocess, sys, tempfile, time

UNBOUNDED = "unbounded"


# ---- the problems ------------------------------------------------------------------------------

def haverly(k, xmax=100, ub=300, bcost=16, flows=1, prices=1):
    """k independent copies of Haverly's pooling problem (maximised), every flow and flow bound
    multiplied by flows and every price and cost by prices (the optimum by both)."""
    obj, rows = [], []
    g = lambda v: "%.10g" % v
    for c in range(1, k + 1):
        s = "_%d" % c
        v = lambda n: n + s
        obj.append("%s*%s + %s*%s - %s*%s - %s*%s - %s*(%s + %s)" % (
            g(9 * prices), v("X"), g(15 * prices), v("Y"), g(6 * prices), v("A"), g(bcost * prices),
            v("B"), g(10 * prices), v("CX"), v("CY")))
        rows += ["%s + %s - %s - %s = 0;" % (v("PX"), v("PY"), v("A"), v("B")),
                 "%s - %s - %s = 0;" % (v("X"), v("PX"), v("CX")),
                 "%s - %s - %s = 0;" % (v("Y"), v("PY"), v("CY")),
                 "%s*%s + 2*%s - 2.5*%s <= 0;" % (v("P"), v("PX"), v("CX"), v("X")),
                 "%s*%s + 2*%s - 1.5*%s <= 0;" % (v("P"), v("PY"), v("CY"), v("Y")),
                 "%s*%s + %s*%s - 3*%s - %s = 0;" % (v("P"), v("PX"), v("P"), v("PY"), v("A"), v("B")),
                 "@BND(0, %s, %s); @BND(0, %s, %s); @BND(1, %s, 3);" % (
                     v("X"), g(xmax * flows), v("Y"), g(200 * flows), v("P"))]
        rows += ["@BND(0, %s, %s);" % (v(n), g(ub * flows)) for n in ("A", "B", "CX", "CY", "PX", "PY")]
    return "MAX = " + " + ".join(obj) + ";\n" + "\n".join(rows)


def styblinski(n):
    return ("MIN = 0.5*(" + " + ".join("X%d^4 - 16*X%d^2 + 5*X%d" % (i, i, i) for i in range(n)) + ");\n"
            + " ".join("@BND(-5, X%d, 5);" % i for i in range(n)))


def concave_d(n):
    """Linear coefficients spread so that the best vertex has about half its entries 1."""
    return [round(4 * n * ((i * 0.6180339887) % 1) ** 2, 3) for i in range(1, n + 1)]


def concave_qp(n):
    """min -sum_i sum_j x_i x_j + d'x on [0, 1]^n: a dense concave quadratic."""
    d = concave_d(n)
    return ("SETS: S /1..%d/: X, D; ENDSETS\nDATA: D = %s; ENDDATA\n" % (n, " ".join("%g" % v for v in d))
            + "MIN = -@SUM(S(I): @SUM(S(J): X(I)*X(J))) + @SUM(S(I): D(I)*X(I));\n"
            + "@FOR(S(I): @BND(0, X(I), 1));")


def rank_data(n, rank=5):
    """Random forms a (rank rows in [-1, 1]) and linear costs c in [0, sqrt(n)], fixed per n."""
    rng = random.Random(1000 + n)
    a = [[round(rng.uniform(-1, 1), 2) for _ in range(n)] for _ in range(rank)]
    c = [round(rng.uniform(0, 1) * math.sqrt(n), 2) for _ in range(n)]
    return a, c


def rank_qp(n):
    """min -sum_k (sum_i a(k, i) x_i)^2 + c'x on [0, 1]^n: a dense concave quadratic of rank 5
    with random data."""
    a, c = rank_data(n)
    return ("SETS: S /1..%d/: X, C; K /1..%d/; KS(K, S): A; ENDSETS\n" % (n, len(a))
            + "DATA: C = %s; A = %s; ENDDATA\n" % (" ".join("%g" % v for v in c),
                                                  " ".join("%g" % v for row in a for v in row))
            + "MIN = -@SUM(K(L): @SUM(S(I): A(L, I)*X(I))^2) + @SUM(S(I): C(I)*X(I));\n"
            + "@FOR(S(I): @BND(0, X(I), 1));")


HART3 = ([1.0, 1.2, 3.0, 3.2],
         [[3.0, 10, 30], [0.1, 10, 35], [3.0, 10, 30], [0.1, 10, 35]],
         [[0.3689, 0.1170, 0.2673], [0.4699, 0.4387, 0.7470], [0.1091, 0.8732, 0.5547],
          [0.03815, 0.5743, 0.8828]])
HART6 = ([1.0, 1.2, 3.0, 3.2],
         [[10, 3, 17, 3.5, 1.7, 8], [0.05, 10, 17, 0.1, 8, 14], [3, 3.5, 1.7, 10, 17, 8],
          [17, 8, 0.05, 10, 0.1, 14]],
         [[0.1312, 0.1696, 0.5569, 0.0124, 0.8283, 0.5886],
          [0.2329, 0.4135, 0.8307, 0.3736, 0.1004, 0.9991],
          [0.2348, 0.1451, 0.3522, 0.2883, 0.3047, 0.6650],
          [0.4047, 0.8828, 0.8732, 0.5743, 0.1091, 0.0381]])
SHEKEL = ([0.1, 0.2, 0.2, 0.4, 0.4, 0.6, 0.3, 0.7, 0.5, 0.5],
          [[4, 4, 4, 4], [1, 1, 1, 1], [8, 8, 8, 8], [6, 6, 6, 6], [3, 7, 3, 7], [2, 9, 2, 9],
           [5, 5, 3, 3], [8, 1, 8, 1], [6, 2, 6, 2], [7, 3.6, 7, 3.6]])


def hartmann_f(data, x):
    al, a, p = data
    return -sum(al[i] * math.exp(-sum(a[i][j] * (x[j] - p[i][j]) ** 2 for j in range(len(x))))
                for i in range(4))


def hartmann(data):
    al, a, p = data
    n = len(a[0])
    terms = ["%g*@EXP(-(%s))" % (al[i], " + ".join("%g*(X%d - %g)^2" % (a[i][j], j, p[i][j]) for j in range(n)))
             for i in range(4)]
    return "MIN = -(" + " + ".join(terms) + ");\n" + " ".join("@BND(0, X%d, 1);" % j for j in range(n))


def shekel_f(m, x):
    c, a = SHEKEL
    return -sum(1 / (sum((x[j] - a[i][j]) ** 2 for j in range(4)) + c[i]) for i in range(m))


def shekel(m):
    c, a = SHEKEL
    terms = ["1/(%s + %g)" % (" + ".join("(X%d - %g)^2" % (j, a[i][j]) for j in range(4)), c[i]) for i in range(m)]
    return "MIN = -(" + " + ".join(terms) + ");\n" + " ".join("@BND(0, X%d, 10);" % j for j in range(4))


def wells_f(ws, x, y):
    return 1 / (0.002 + sum(1 / (k + 1 + (x - a) ** 6 + (y - b) ** 6) for k, (a, b) in enumerate(ws)))


def wells(ws):
    """Narrow wells 1/(k + (X - a)^6 + (Y - b)^6) under a reciprocal: with all 25, Shekel's
    foxholes."""
    shift = lambda v, c: v if c == 0 else "(%s %s %g)" % (v, "+" if c < 0 else "-", abs(c))
    terms = ["1/(%d + %s^6 + %s^6)" % (k + 1, shift("X", a), shift("Y", b)) for k, (a, b) in enumerate(ws)]
    return ("MIN = 1/(0.002 + " + " + ".join(terms) + ");\n"
            "@BND(-65.536, X, 65.536); @BND(-65.536, Y, 65.536);")


WELLS3 = [(-32, -32), (-16, -32), (0, -32)]
FOXHOLES = [(a, b) for b in (-32, -16, 0, 16, 32) for a in (-32, -16, 0, 16, 32)]


def trid(n):
    """Trid's function, a convex quadratic: least -n (n + 4) (n - 1) / 6 at x_i = i (n + 1 - i)."""
    return ("MIN = " + " + ".join("(X%d - 1)^2" % i for i in range(1, n + 1)) + " - ("
            + " + ".join("X%d*X%d" % (i, i - 1) for i in range(2, n + 1)) + ");\n"
            + " ".join("@BND(-%d, X%d, %d);" % (n * n, i, n * n) for i in range(1, n + 1)))


def trid_min(n):
    """Trid's least value from its stationary point: 2 (x_i - 1) = x_(i-1) + x_(i+1)."""
    a = [[2 if i == j else -1 if abs(i - j) == 1 else 0 for j in range(n)] for i in range(n)]
    x = solve_small(a, [2] * n)
    return sum((v - 1) ** 2 for v in x) - sum(x[i] * x[i - 1] for i in range(1, n))


# Hock and Schittkowski's problem 108 (g18 of the g-series): published optimum -sqrt(3)/2
HS108 = """MIN = -0.5*(X1*X4 - X2*X3 + X3*X9 - X5*X9 + X5*X8 - X6*X7);
X3^2 + X4^2 <= 1; X9^2 <= 1; X5^2 + X6^2 <= 1; X1^2 + (X2 - X9)^2 <= 1;
(X1 - X5)^2 + (X2 - X6)^2 <= 1; (X1 - X7)^2 + (X2 - X8)^2 <= 1;
(X3 - X5)^2 + (X4 - X6)^2 <= 1; (X3 - X7)^2 + (X4 - X8)^2 <= 1; X7^2 + (X8 - X9)^2 <= 1;
X2*X3 - X1*X4 <= 0; -X3*X9 <= 0; X5*X9 <= 0; X6*X7 - X5*X8 <= 0;
@BND(-10, X1, 10); @BND(-10, X2, 10); @BND(-10, X3, 10); @BND(-10, X4, 10);
@BND(-10, X5, 10); @BND(-10, X6, 10); @BND(-10, X7, 10); @BND(-10, X8, 10); @BND(0, X9, 20);"""

G10 = """MIN = X1 + X2 + X3;
0.0025*(X4 + X6) <= 1; 0.0025*(X5 + X7 - X4) <= 1; 0.01*(X8 - X5) <= 1;
X1*X6 - 833.33252*X4 - 100*X1 + 83333.333 >= 0;
X2*X7 - 1250*X5 - X2*X4 + 1250*X4 >= 0;
X3*X8 - 1250000 - X3*X5 + 2500*X5 >= 0;
@BND(100, X1, 10000); @BND(1000, X2, 10000); @BND(1000, X3, 10000);
@BND(10, X4, 1000); @BND(10, X5, 1000); @BND(10, X6, 1000); @BND(10, X7, 1000); @BND(10, X8, 1000);"""

TAU = 2 * math.pi

# name, model text, optimum (UNBOUNDED for none), the confirming computation
PROBLEMS = [
    ("xsinx", "MIN = X*@SIN(X) + 0.05*(X-20)^2; @BND(-30, X, 30);", -24.99880,
     ("grid", lambda x: x * math.sin(x) + 0.05 * (x - 20) ** 2, [(-30, 30)])),
    ("camel6", "MIN = 4*X^2 - 2.1*X^4 + X^6/3 + X*Y - 4*Y^2 + 4*Y^4; @BND(-3, X, 3); @BND(-2, Y, 2);",
     -1.031628, ("grid", lambda x, y: 4 * x * x - 2.1 * x ** 4 + x ** 6 / 3 + x * y - 4 * y * y + 4 * y ** 4,
                 [(-3, 3), (-2, 2)])),
    ("camel3", "MIN = 2*X^2 - 1.05*X^4 + X^6/6 + X*Y + Y^2; @BND(-5, X, 5); @BND(-5, Y, 5);", 0.0,
     ("grid", lambda x, y: 2 * x * x - 1.05 * x ** 4 + x ** 6 / 6 + x * y + y * y, [(-5, 5), (-5, 5)])),
    ("branin", "MIN = (Y - 5.1/(4*@PI()^2)*X^2 + 5/@PI()*X - 6)^2 + 10*(1 - 1/(8*@PI()))*@COS(X) + 10;"
     " @BND(-5, X, 10); @BND(0, Y, 15);", 0.3978874,
     ("grid", lambda x, y: (y - 5.1 / (4 * math.pi ** 2) * x * x + 5 / math.pi * x - 6) ** 2
      + 10 * (1 - 1 / (8 * math.pi)) * math.cos(x) + 10, [(-5, 10), (0, 15)])),
    ("himmelblau", "MIN = (X^2 + Y - 11)^2 + (X + Y^2 - 7)^2; @BND(-5, X, 5); @BND(-5, Y, 5);", 0.0,
     ("grid", lambda x, y: (x * x + y - 11) ** 2 + (x + y * y - 7) ** 2, [(-5, 5), (-5, 5)])),
    ("rosenbrock", "MIN = (1 - X)^2 + 100*(Y - X^2)^2; @BND(-5, X, 5); @BND(-5, Y, 5);", 0.0,
     ("grid", lambda x, y: (1 - x) ** 2 + 100 * (y - x * x) ** 2, [(-5, 5), (-5, 5)])),
    ("goldstein-price", "MIN = (1 + (X + Y + 1)^2*(19 - 14*X + 3*X^2 - 14*Y + 6*X*Y + 3*Y^2))*"
     "(30 + (2*X - 3*Y)^2*(18 - 32*X + 12*X^2 + 48*Y - 36*X*Y + 27*Y^2)); @BND(-2, X, 2); @BND(-2, Y, 2);",
     3.0, ("grid", lambda x, y: (1 + (x + y + 1) ** 2 * (19 - 14 * x + 3 * x * x - 14 * y + 6 * x * y + 3 * y * y))
           * (30 + (2 * x - 3 * y) ** 2 * (18 - 32 * x + 12 * x * x + 48 * y - 36 * x * y + 27 * y * y)),
           [(-2, 2), (-2, 2)])),
    ("rastrigin2", "MIN = 20 + (X - 1.3)^2 - 10*@COS(2*@PI()*(X - 1.3)) + (Y + 0.7)^2 - 10*@COS(2*@PI()*(Y + 0.7));"
     " @BND(-5, X, 5); @BND(-5, Y, 5);", 0.0,
     ("grid", lambda x, y: 20 + (x - 1.3) ** 2 - 10 * math.cos(TAU * (x - 1.3)) + (y + 0.7) ** 2
      - 10 * math.cos(TAU * (y + 0.7)), [(-5, 5), (-5, 5)])),
    ("shubert", "MIN = (@COS(2*X + 1) + 2*@COS(3*X + 2) + 3*@COS(4*X + 3) + 4*@COS(5*X + 4) + 5*@COS(6*X + 5))*"
     "(@COS(2*Y + 1) + 2*@COS(3*Y + 2) + 3*@COS(4*Y + 3) + 4*@COS(5*Y + 4) + 5*@COS(6*Y + 5));"
     " @BND(-10, X, 10); @BND(-10, Y, 10);", -186.7309,
     ("grid", lambda x, y: sum(i * math.cos((i + 1) * x + i) for i in range(1, 6))
      * sum(i * math.cos((i + 1) * y + i) for i in range(1, 6)), [(-10, 10), (-10, 10)])),
    ("sine-10/3", "MIN = @SIN(X) + @SIN(10*X/3); @BND(2.7, X, 7.5);", -1.899599,
     ("grid", lambda x: math.sin(x) + math.sin(10 * x / 3), [(2.7, 7.5)])),
    ("ackley2", "MIN = -20*@EXP(-0.2*(0.5*(X^2 + Y^2))^0.5) - @EXP(0.5*(@COS(2*@PI()*X) + @COS(2*@PI()*Y)))"
     " + 20 + @EXP(1); @BND(-5, X, 5); @BND(-5, Y, 5);", 0.0,
     ("grid", lambda x, y: -20 * math.exp(-0.2 * math.sqrt(0.5 * (x * x + y * y)))
      - math.exp(0.5 * (math.cos(TAU * x) + math.cos(TAU * y))) + 20 + math.e, [(-5, 5), (-5, 5)])),
    ("levy2", "MIN = @SIN(@PI()*(1 + (X - 1)/4))^2 + ((X - 1)/4)^2*(1 + 10*@SIN(@PI()*(1 + (X - 1)/4) + 1)^2)"
     " + ((Y - 1)/4)^2*(1 + @SIN(2*@PI()*(1 + (Y - 1)/4))^2); @BND(-10, X, 10); @BND(-10, Y, 10);", 0.0,
     ("grid", lambda x, y: math.sin(math.pi * (1 + (x - 1) / 4)) ** 2
      + ((x - 1) / 4) ** 2 * (1 + 10 * math.sin(math.pi * (1 + (x - 1) / 4) + 1) ** 2)
      + ((y - 1) / 4) ** 2 * (1 + math.sin(TAU * (1 + (y - 1) / 4)) ** 2), [(-10, 10), (-10, 10)])),
    ("hartmann3", hartmann(HART3), -3.862782, ("grid", lambda *x: hartmann_f(HART3, x), [(0, 1)] * 3)),
    ("hartmann6", hartmann(HART6), -3.322368, ("starts", lambda *x: hartmann_f(HART6, x), [(0, 1)] * 6)),
    ("shekel5", shekel(5), -10.15320, ("starts", lambda *x: shekel_f(5, x), [(0, 10)] * 4)),
    ("shekel10", shekel(10), -10.53641, ("starts", lambda *x: shekel_f(10, x), [(0, 10)] * 4)),
    ("haverly1", haverly(1), 400.0, ("pools", 1, 100, 300, 16)),
    ("haverly2", haverly(1, 600, 800), 600.0, ("pools", 1, 600, 800, 16)),
    ("haverly3", haverly(1, bcost=13), 750.0, ("pools", 1, 100, 300, 13)),
    ("haverly1x2", haverly(2), 800.0, ("pools", 2, 100, 300, 16)),
    ("haverly1x3", haverly(3), 1200.0, ("pools", 3, 100, 300, 16)),
    ("haverly1x4", haverly(4), 1600.0, ("pools", 4, 100, 300, 16)),
    ("styblinski2", styblinski(2), -78.33233, ("separable", 2)),
    ("styblinski4", styblinski(4), -156.6647, ("separable", 4)),
    ("styblinski6", styblinski(6), -234.9970, ("separable", 6)),
    ("styblinski8", styblinski(8), -313.3293, ("separable", 8)),
    ("concaveqp10", concave_qp(10), None, ("vertices", 10)),
    ("concaveqp20", concave_qp(20), None, ("vertices", 20)),
    ("concaveqp30", concave_qp(30), None, ("vertices", 30)),
    ("concaveqp40", concave_qp(40), None, ("vertices", 40)),
    ("rankqp20", rank_qp(20), None, ("arrangement", 20)),
    ("rankqp30", rank_qp(30), None, ("arrangement", 30)),
    ("rankqp40", rank_qp(40), None, ("arrangement", 40)),
    ("bilinear-qp", "MIN = X*X - Y*Y + X*Y - 2*X; X + Y <= 3; X - Y >= -1; @BND(0, X, 2); @BND(0, Y, 2);", -3.0,
     ("grid", lambda x, y: x * x - y * y + x * y - 2 * x if x + y <= 3 and x - y >= -1 else None, [(0, 2), (0, 2)])),
    ("circle", "MIN = (X - 1)^2 + (Y - 2)^2; X + Y <= 2;", 0.5,
     ("grid", lambda x, y: (x - 1) ** 2 + (y - 2) ** 2 if x + y <= 2 else None, [(0, 2), (0, 2)])),
    ("quartic-free", "MIN = (X^2 - 4)^2 + X; @FREE(X);", -2.015388,
     ("grid", lambda x: (x * x - 4) ** 2 + x, [(-10, 10)])),
    ("floor", "MIN = @FLOOR(X) + X/10; @BND(0.5, X, 3.5);", 0.05,
     ("grid", lambda x: math.floor(x) + x / 10, [(0.5, 3.5)])),
    ("negpower", "MIN = X^(-2) + X; @BND(-3, X, 3);", -2.888889,
     ("grid", lambda x: x ** -2 + x if x != 0 else None, [(-3, 3)])),
    ("recip-square", "MIN = 1/X^2 + X; @BND(-3, X, 3);", -2.888889,
     ("grid", lambda x: x ** -2 + x if x != 0 else None, [(-3, 3)])),
    ("abs", "MIN = @ABS(X - 1.5) + @ABS(Y + 0.5) + 0.3*X*Y; @BND(-2, X, 2); @BND(-2, Y, 2);", -0.225,
     ("grid", lambda x, y: abs(x - 1.5) + abs(y + 0.5) + 0.3 * x * y, [(-2, 2), (-2, 2)])),
    ("smax", "MIN = @SMAX(X^2 - 1, (Y - 1)^2, X*Y); @BND(-2, X, 2); @BND(-2, Y, 2);", None,
     ("grid", lambda x, y: max(x * x - 1, (y - 1) ** 2, x * y), [(-2, 2), (-2, 2)])),
    ("if", "MIN = @IF(X #GT# 1, (X - 2)^2 + 0.1, X + 0.5); @BND(0, X, 3);", 0.1,
     ("grid", lambda x: (x - 2) ** 2 + 0.1 if x > 1 else x + 0.5, [(0, 3)])),
    ("minlp-sin", "MIN = -X*Y + (X - 2.6)^2 + 3*@SIN(Y); X + Y <= 7.3; @GIN(X); @BND(0, X, 6); @BND(0, Y, 6);",
     None, ("intgrid", lambda x, y: -x * y + (x - 2.6) ** 2 + 3 * math.sin(y), (0, 6), lambda x: (0, min(6, 7.3 - x)))),
    ("minlp-quad", "MIN = (X - 2.3)^2 + (Y - 1.7)^2 - X*Y + Z^2 - 3*Z*X; X + Y + Z <= 6;"
     " @GIN(X); @GIN(Y); @BND(0, X, 5); @BND(0, Y, 5); @BND(0, Z, 2);", None,
     ("intgrid3", lambda x, y, z: (x - 2.3) ** 2 + (y - 1.7) ** 2 - x * y + z * z - 3 * z * x)),
    ("g10", G10, 7049.248, ("published",)),
    ("wells3", wells(WELLS3), 0.9980039, ("grid", lambda x, y: wells_f(WELLS3, x, y), [(-65.536, 65.536)] * 2)),
    ("foxholes", wells(FOXHOLES), 0.9980038,
     ("grid", lambda x, y: wells_f(FOXHOLES, x, y), [(-65.536, 65.536)] * 2)),
    ("trid3", trid(3), -7.0, ("trid", 3)),
    ("trid5", trid(5), -30.0, ("trid", 5)),
    ("trid7", trid(7), -77.0, ("trid", 7)),
    ("trid10", trid(10), -210.0, ("trid", 10)),
    ("bukin6", "MIN = 100*@ABS(Y - 0.01*X^2)^0.5 + 0.01*@ABS(X + 10); @BND(-15, X, -5); @BND(-3, Y, 3);",
     0.0, ("hand",)),
    ("hs108", HS108, -0.8660254, ("published",)),
    ("haverly-f1e-2", haverly(1, flows=1e-2), 4.0, ("pools", 1, 100, 300, 16, 1e-2, 1)),
    ("haverly-f1e-3", haverly(1, flows=1e-3), 0.4, ("pools", 1, 100, 300, 16, 1e-3, 1)),
    ("haverly-f1e3", haverly(1, flows=1e3), 400000.0, ("pools", 1, 100, 300, 16, 1e3, 1)),
    ("haverly-p1e-3", haverly(1, prices=1e-3), 0.4, ("pools", 1, 100, 300, 16, 1, 1e-3)),
    ("haverly-p1e3", haverly(1, prices=1e3), 400000.0, ("pools", 1, 100, 300, 16, 1, 1e3)),
    ("haverly-f1e-2p1e2", haverly(1, flows=1e-2, prices=1e2), 400.0, ("pools", 1, 100, 300, 16, 1e-2, 1e2)),
    ("row-chain", "SETS: S /1..50/: Z; ENDSETS\nMIN = X; X*X >= 1; @FOR(S(I) | I #LT# 50: Z(I) + Z(I+1) <= 1);"
     " @BND(0, X, 2);", 1.0, ("hand",)),
    ("small-row", "MIN = X; 0.000001*X*X >= 0.000001; @BND(0, X, 2);", 1.0, ("hand",)),
    ("one-point", "MIN = X + Y; (X - 1)^2 + (Y - 2)^2 <= 0;", 3.0, ("hand",)),
    ("cubic-free", "MIN = X^3 - 3*X; @FREE(X);", UNBOUNDED, ("hand",)),
    ("product-free", "MIN = X*Y; X + Y = 1; @FREE(X); @FREE(Y);", UNBOUNDED, ("hand",)),
]

# optima found by the confirming computations where no published value is quoted (--confirm
# recomputes them)
CONFIRMED = {"concaveqp10": -7.972, "concaveqp20": -34.943, "concaveqp30": -56.053,
             "concaveqp40": -135.022, "rankqp20": -31.0461,
             "rankqp30": -71.949, "rankqp40": -99.527, "smax": 0.0, "minlp-sin": -15.4885, "minlp-quad": -16.02}


def optimum(p):
    return CONFIRMED[p[0]] if p[2] is None else p[2]


# ---- the confirming computations --------------------------------------------------------------

def grid_min(f, box, steps=None, rounds=6):
    """Least value of f over a box by a grid refined around its best point (None when f has
    no value on the first grid)."""
    dim = len(box)
    steps = steps or {1: 20000, 2: 400, 3: 60}[dim]
    best = None
    for _ in range(rounds):
        axes = [[lo + (hi - lo) * i / steps for i in range(steps + 1)] for lo, hi in box]
        def walk(k, x):
            nonlocal best
            if k == dim:
                v = f(*x)
                if v is not None and (best is None or v < best[0]):
                    best = (v, tuple(x))
                return
            for t in axes[k]:
                walk(k + 1, x + [t])
        walk(0, [])
        if best is None:
            return None
        box = [(max(lo, c - 4 * (hi - lo) / steps), min(hi, c + 4 * (hi - lo) / steps))
               for (lo, hi), c in zip(box, best[1])]
        steps = min(steps, 40)
    return best[0]


def compass(f, box, x, step=0.1, tol=1e-10):
    """A local minimum of f from x by a compass search within the box."""
    fx = f(*x)
    while step > tol:
        moved = False
        for j in range(len(x)):
            for s in (step, -step):
                y = list(x)
                y[j] = min(max(y[j] + s * (box[j][1] - box[j][0]), box[j][0]), box[j][1])
                fy = f(*y)
                if fy < fx:
                    x, fx, moved = y, fy, True
        if not moved:
            step /= 2
    return fx


def starts_min(f, box, count=400):
    rng = random.Random(1)
    return min(compass(f, box, [rng.uniform(lo, hi) for lo, hi in box]) for _ in range(count))


def solve_small(m, b):
    """x with m x = b by Gaussian elimination with pivoting; None when m is singular."""
    r = len(b)
    t = [list(row) + [v] for row, v in zip(m, b)]
    for j in range(r):
        p = max(range(j, r), key=lambda i: abs(t[i][j]))
        if abs(t[p][j]) < 1e-12:
            return None
        t[j], t[p] = t[p], t[j]
        for i in range(r):
            if i != j:
                q = t[i][j] / t[j][j]
                t[i] = [u - q * w for u, w in zip(t[i], t[j])]
    return [t[i][r] / t[i][i] for i in range(r)]


def arrangement_part(n, first):
    """The least value of the rank QP over the cells met by the vertices whose tight set
    starts at first (see arrangement_min)."""
    a, c = rank_data(n)
    r = len(a)
    col = [[a[k][i] for k in range(r)] for i in range(n)]
    best = math.inf
    for rest in itertools.combinations(range(first + 1, n), r - 1):
        tight = (first,) + rest
        lam = solve_small([[2 * col[i][k] for k in range(r)] for i in tight], [c[i] for i in tight])
        if lam is None:
            continue
        base = [0.0] * r
        cost = 0.0
        for i in range(n):
            if i not in tight and c[i] - 2 * sum(col[i][k] * lam[k] for k in range(r)) < 0:
                cost += c[i]
                base = [u + w for u, w in zip(base, col[i])]
        for pick in range(1 << r):
            s, f = list(base), cost
            for t, i in enumerate(tight):
                if pick >> t & 1:
                    s = [u + w for u, w in zip(s, col[i])]
                    f += c[i]
            best = min(best, f - sum(u * u for u in s))
    return best


def arrangement_min(n, jobs=3):
    """The rank QP's least value. A concave function on the box has its least value at a
    vertex x that is a first-order point: x_i = 1 where the gradient c_i - 2 a_i'L (L = A x)
    is negative, 0 where positive. So x is the sign pattern of the cell of the arrangement of
    the n hyperplanes 2 a_i'L = c_i in the space of L that holds L. Every cell of the
    arrangement (the a_i span that space) has a vertex, where r of the hyperplanes meet: each
    set of r hyperplanes gives the vertex, and the 2^r sides of them the cells around it."""
    with concurrent.futures.ProcessPoolExecutor(jobs) as ex:
        return min(ex.map(arrangement_part, [n] * n, range(n)))


def pools_opt(k, xmax, ub, bcost, flows=1, prices=1):
    """Haverly's pool for a fixed quality P is a linear program: glpsol on a grid of P."""
    best = None
    for i in range(201):
        p = 1 + 2 * i / 200
        mod = ("var x >= 0, <= %r; var y >= 0, <= %r; var a >= 0, <= %r; var b >= 0, <= %r;\n"
               "var cx >= 0, <= %r; var cy >= 0, <= %r; var px >= 0, <= %r; var py >= 0, <= %r;\n"
               "maximize z: %r*x + %r*y - %r*a - %r*b - %r*(cx + cy);\n"
               "s1: px + py - a - b = 0; s2: x - px - cx = 0; s3: y - py - cy = 0;\n"
               "q1: %r*px + 2*cx - 2.5*x <= 0; q2: %r*py + 2*cy - 1.5*y <= 0;\n"
               "q3: %r*px + %r*py - 3*a - b = 0;\nend;\n") % (xmax * flows, 200 * flows, ub * flows, ub * flows,
                                                          ub * flows, ub * flows, ub * flows, ub * flows,
                                                          9 * prices, 15 * prices, 6 * prices,
                                                          bcost * prices, 10 * prices, p, p, p, p)
        with tempfile.TemporaryDirectory() as d:
            open(os.path.join(d, "m.mod"), "w").write(mod)
            subprocess.run(["glpsol", "--math", os.path.join(d, "m.mod"), "-o", os.path.join(d, "s")],
                           capture_output=True, text=True)
            out = open(os.path.join(d, "s")).read() if os.path.exists(os.path.join(d, "s")) else ""
            m = re.search(r"Objective:\s*z = (\S+)", out)
            if m:
                v = float(m.group(1))
                best = v if best is None else max(best, v)
    return k * best


def confirm(p):
    """The optimum by the problem's own computation."""
    how = p[3]
    kind = how[0]
    if kind == "grid":
        return grid_min(how[1], how[2])
    if kind == "starts":
        return starts_min(how[1], how[2])
    if kind == "pools":
        return pools_opt(*how[1:])
    if kind == "trid":
        return trid_min(how[1])
    if kind == "separable":
        return how[1] * grid_min(lambda x: 0.5 * (x ** 4 - 16 * x * x + 5 * x), [(-5, 5)])
    if kind == "vertices":
        d = sorted(concave_d(how[1]))
        return min(-k * k + sum(d[:k]) for k in range(how[1] + 1))
    if kind == "arrangement":
        return arrangement_min(how[1])
    if kind == "intgrid":
        f, (lo, hi), ybox = how[1], how[2], how[3]
        return min(grid_min(lambda y, x=x: f(x, y), [ybox(x)]) for x in range(lo, hi + 1))
    if kind == "intgrid3":
        f = how[1]
        return min(grid_min(lambda z, x=x, y=y: f(x, y, z), [(0, min(2, 6 - x - y))])
                   for x in range(6) for y in range(6) if x + y <= 6)
    return None   # published or by hand


# ---- running the host --------------------------------------------------------------------------

def wrap(text, width=100):
    """The model text with pi written out and its long lines broken between tokens (the
    host's input lines are limited)."""
    out = []
    for line in text.replace("@PI()", "3.141592653589793").split("\n"):
        while len(line) > width:
            cut = line.rfind(" ", 0, width)
            out.append(line[:cut])
            line = line[cut + 1:]
        out.append(line)
    return "\n".join(out)


def run(tavro, p, timlim, sets=()):
    extra = "".join("SET %s %s\n" % tuple(s.split("=", 1)) for s in sets)
    script = "MODEL:\n%s\nEND\nSET GLOBAL 1\nSET TIMLIM %d\n%sTERSE\nGO\nQUIT\n" % (wrap(p[1]), timlim, extra)
    t0 = time.monotonic()
    try:
        out = subprocess.run([tavro], input=script, capture_output=True, text=True,
                             timeout=timlim * 3 + 60).stdout
    except subprocess.TimeoutExpired:
        out = ""
    secs = time.monotonic() - t0
    m = re.search(r"(Global|Local) optimal solution found at iteration:\s*(\d+)\s*\n\s*Objective value:\s*(\S+)", out)
    if m:
        return m.group(1).lower(), float(m.group(3)), int(m.group(2)), secs
    if "Unbounded solution" in out:
        return UNBOUNDED, None, 0, secs
    if "No feasible solution" in out:
        return "infeasible", None, 0, secs
    return "none", None, 0, secs


def judge(p, outcome, value):
    opt = optimum(p)
    if opt == UNBOUNDED:
        return "proven" if outcome == UNBOUNDED else "WRONG" if outcome in ("global", "infeasible") else "unproven"
    if outcome in (UNBOUNDED, "infeasible"):
        return "WRONG"
    if outcome != "global":
        return "unproven"
    return "proven" if abs(value - opt) <= 2e-6 * max(1.0, abs(opt)) else "WRONG"


# ---- random quadratic programs ------------------------------------------------------------------

def random_qcqp(seed):
    """A small random quadratic program on [-2, 2]^n (n = 2 or 3): an indefinite objective,
    minimised or maximised, one or two quadratic rows <= or >= (each met at a random point),
    and for some n = 3 an equality tying X2 to a quadratic of X0 and X1. Returns the model and
    its least value (of the minimised form) over a refined grid of feasible points, None when
    the grid holds none."""
    r = random.Random(seed)
    n = 2 + seed % 2
    num = lambda: round(r.uniform(-2, 2), 2)
    def quad(cols):
        t = []
        for i in cols:
            t.append((num(), (i,)))
            t += [(num(), (i, j)) for j in cols if j >= i and r.random() < 0.7]
        return t
    ev = lambda t, x: sum(c * (x[k[0]] if len(k) == 1 else x[k[0]] * x[k[1]]) for c, k in t)
    text = lambda t: " + ".join("%g*%s" % (c, "*".join("X%d" % i for i in k)) for c, k in t).replace("+ -", "- ")
    sense = 1 if seed % 4 < 2 else -1
    obj = quad(range(n))
    rows = []
    for _ in range(1 + r.randrange(2)):
        t, at, kind = quad(range(n)), [r.uniform(-2, 2) for _ in range(n)], r.choice("LG")
        rows.append((t, kind, round(ev(t, at) + (0.3 if kind == "L" else -0.3), 2)))
    tie = quad(range(2)) if n == 3 and seed % 8 >= 4 else None
    model = "%s = %s;\n" % ("MIN" if sense > 0 else "MAX", text([(sense * c, k) for c, k in obj]))
    if tie:
        model += "X2 - (%s) = 0;\n" % text(tie)
    model += "".join("%s %s %g;\n" % (text(t), "<=" if kind == "L" else ">=", b) for t, kind, b in rows)
    model += " ".join("@BND(-2, X%d, 2);" % i for i in range(n))

    def f(*x):
        if tie:
            x = (x[0], x[1], ev(tie, x))
            if not -2 <= x[2] <= 2:
                return None
        ok = all(ev(t, x) <= b if kind == "L" else ev(t, x) >= b for t, kind, b in rows)
        return ev(obj, x) if ok else None
    return model, grid_min(f, [(-2.0, 2.0)] * (2 if tie else n), rounds=5)


def random_judge(least, sense, outcome, value):
    """A claim against the grid, whose least value is that of feasible points: an optimum
    claimed above it (beyond the tolerance) or infeasibility claimed where it has points is
    wrong; the grid's own error lets a claim lie below it."""
    if outcome == "infeasible":
        return "WRONG" if least is not None else "agrees"
    if outcome != "global":
        return "unproven"
    if least is None:
        return "unchecked"
    return "WRONG" if sense * value > least + 1e-5 * max(1.0, abs(least)) else "agrees"


def run_random(tavro, count, timlim, sets, jobs):
    with concurrent.futures.ProcessPoolExecutor(jobs) as ex:
        models = list(ex.map(random_qcqp, range(count)))
    with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
        results = list(ex.map(lambda sm: run(tavro, ("qcqp%d" % sm[0], sm[1][0]), timlim, sets),
                              enumerate(models)))
    tally = {}
    iters = 0
    for seed, ((model, least), (outcome, value, it, secs)) in enumerate(zip(models, results)):
        verdict = random_judge(least, 1 if model.startswith("MIN") else -1, outcome, value)
        tally[verdict] = tally.get(verdict, 0) + 1
        iters += it if verdict == "agrees" else 0
        if verdict != "agrees":
            print("qcqp%-4d %-10s %-14s grid %s  %s" % (seed, outcome, "-" if value is None else "%.7g" % value,
                                                        least, verdict))
    print("random: %d models, %s, %d iterations for those that agree"
          % (count, ", ".join("%d %s" % (v, k) for k, v in sorted(tally.items())), iters))
    return 1 if tally.get("WRONG") else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tavro")
    ap.add_argument("--timlim", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--confirm", action="store_true")
    ap.add_argument("--set", nargs="*", default=[])
    ap.add_argument("--random", type=int, default=0)
    a = ap.parse_args()
    if a.random:
        return run_random(os.path.abspath(a.tavro), a.random, a.timlim, a.set, a.jobs)
    probs = [p for p in PROBLEMS if not a.only or p[0] in a.only]
    if a.confirm:
        for p in probs:
            v = confirm(p)
            print("%-16s table %-12s confirmed %s" % (p[0], optimum(p), "-" if v is None else "%.7g" % v),
                  flush=True)
        return 0
    tavro = os.path.abspath(a.tavro)
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
        results = list(ex.map(lambda p: run(tavro, p, a.timlim, a.set), probs))
    proven = wrong = iters = 0
    secs = 0.0
    for p, (outcome, value, it, s) in zip(probs, results):
        verdict = judge(p, outcome, value)
        print("%-16s %-10s %-14s %-12s %9d %8.2f  %s" % (p[0], outcome, "-" if value is None else "%.7g" % value,
                                                        optimum(p), it, s, verdict))
        if verdict == "proven":
            proven += 1
            iters += it
            secs += s
        wrong += verdict == "WRONG"
    print("summary: %d problems, %d proven, %d wrong claims, %d iterations and %.1f s for the proven ones"
          % (len(probs), proven, wrong, iters, secs))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

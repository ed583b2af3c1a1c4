#!/usr/bin/env python3
"""Side-by-side benchmark: each model through the console host, in GNU MathProg for glpsol, and
as MPS for the cbc command; several runs each, alternating; a table of medians and ratios. Each
peer's model is written the way that peer's users write it, in its fastest ordinary form.

    bench/compare.py build/bin/tavro [runs] [case ...]

Cases (default: startup transport1000 transport2000 transport3000 banded8000 bandedold1000
sparse60 facility50 gap400 p0033 p0201 p0548 lseu convex10000):
  startup       a two-variable LP: the start-up of each program
  transportN    dense transportation LP, N x N routes (MathProg: x{W, C}, sums over one index)
  transportoldN the same, MathProg summing over the route set, sum{(i,j) in R}: cubic in glpsol,
                kept only as a labelled extra row
  bandedN       the routes within ten of the diagonal: ours a set by condition, MathProg its
                range form, j in max(1, i - 10)..min(n, i + 10)
  bandedoldN    the same, MathProg the set by condition and sums over the route set
  sparseN       a three-index sparse set: N plants, 4N customers, 10 products, a tenth of the
                triples listed in the data
  facilityN     facility-location LP over N plants, 4N customers and 10 products, the flow a
                three-index variable, each plant's opening a fraction in [0, 1]
  gapN          generalised assignment MIP, N binaries (10 agents, N/10 jobs)
  numbrix       the numbrix puzzle (9 x 9, 24 numbers given) as a binary model
  hugeK         2^K samples, their mean and each sample's difference from it: one row
                `MEAN + E(I) = Z(I)` per sample and the differences summing to zero (GLPK's
                example of that name, in each program's own form)
  computedN     N x N transportation with its data set by rows that fix them, against the
                same model with the data in DATA (ours against ours, GO, alternating)
  p0033, p0201, p0548, lseu, ...  the coinor sample MIPs (/usr/share/coin/Data/Sample): ours
                reads the MPS file (RMPS), glpsol --freemps, cbc the file
  convexN       a smooth convex NLP of N variables set against cvxopt's cp (python3-cvxopt;
                no glpsol or cbc column)
  nlpN          the smooth NLP of perva_nlp_bench, set against the solver library alone
Columns: generation (STATS) against glpsol --check, GO against glpsol and against
`cbc MPS -solve`, peak memory per nonzero of GO and of cbc; the optimum each found.
"""
import os, random, re, statistics, subprocess, sys, tempfile, time
from modeldata import data_lines as rows   # beside this script


def transport(kind, n):
    """Our model text, its MathProg text, its nonzeros and its MPS text."""
    random.seed(n)
    dense = kind.startswith("transport")
    sup = [random.randint(50, 100) for _ in range(n)]
    dem = [random.randint(20, 60) if dense else random.randint(5, 20) for _ in range(n)]
    routes = [(i, j) for i in range(1, n + 1) for j in range(1, n + 1) if dense or i - 10 <= j <= i + 10]
    cost = [random.randint(1, 99) for _ in routes]
    cond = "" if dense else " | &2 #GE# &1 - 10 #AND# &2 #LE# &1 + 10"
    ours = ["MODEL:", "SETS:", " W /1..%d/: CAP;" % n, " C /1..%d/: DEM;" % n,
            " R(W,C)%s: COST, X;" % cond, "ENDSETS", "MIN = @SUM(R(I,J): COST(I,J) * X(I,J));",
            "@FOR(W(I): @SUM(R(I,J): X(I,J)) <= CAP(I));",
            "@FOR(C(J): @SUM(R(I,J): X(I,J)) >= DEM(J));", "DATA:"]
    ours += rows("CAP", sup) + rows("DEM", dem) + rows("COST", cost) + ["ENDDATA", "END"]
    band = "max(1, i - 10)..min(n, i + 10)"
    if kind == "transport":   # the ordinary form: the variable over the product
        model = ["set R := W cross C;", "param cost{R};", "var x{R} >= 0;",
                 "minimize z: sum{i in W, j in C} cost[i,j] * x[i,j];",
                 "s.t. sup{i in W}: sum{j in C} x[i,j] <= cap[i];",
                 "s.t. dmd{j in C}: sum{i in W} x[i,j] >= dem[j];"]
    elif kind == "banded":    # the range form
        model = ["set R := setof{i in W, j in %s} (i, j);" % band, "param cost{R};", "var x{R} >= 0;",
                 "minimize z: sum{(i,j) in R} cost[i,j] * x[i,j];",
                 "s.t. sup{i in W}: sum{j in %s} x[i,j] <= cap[i];" % band,
                 "s.t. dmd{j in C}: sum{i in max(1, j - 10)..min(n, j + 10)} x[i,j] >= dem[j];"]
    else:                     # the old forms: sums over the route set
        set_r = "W cross C" if dense else "{i in W, j in C: j >= i - 10 and j <= i + 10}"
        model = ["set R := %s;" % set_r, "param cost{R};", "var x{R} >= 0;",
                 "minimize z: sum{(i,j) in R} cost[i,j] * x[i,j];",
                 "s.t. sup{i in W}: sum{(i,j) in R} x[i,j] <= cap[i];",
                 "s.t. dmd{j in C}: sum{(i,j) in R} x[i,j] >= dem[j];"]
    mp = ["param n;", "set W := 1..n;", "set C := 1..n;", "param cap{W};", "param dem{C};"] + model + [
          "solve;", "data;", "param n := %d;" % n,
          "param cap := " + " ".join("%d %d" % (i + 1, v) for i, v in enumerate(sup)) + ";",
          "param dem := " + " ".join("%d %d" % (i + 1, v) for i, v in enumerate(dem)) + ";",
          "param cost := " + " ".join("%d %d %d" % (i, j, c) for (i, j), c in zip(routes, cost)) + ";",
          "end;"]
    # the MPS file for cbc, written here: glpsol takes minutes to write one at N = 1000
    mps = ["NAME %s%d" % (kind, n), "ROWS", " N z"] + [" L s%d" % i for i in range(1, n + 1)]
    mps += [" G d%d" % j for j in range(1, n + 1)] + ["COLUMNS"]
    for (i, j), c in zip(routes, cost):
        mps += [" x%d_%d z %d s%d 1" % (i, j, c, i), " x%d_%d d%d 1" % (i, j, j)]
    mps += ["RHS"] + [" rhs s%d %d" % (i + 1, v) for i, v in enumerate(sup)]
    mps += [" rhs d%d %d" % (j + 1, v) for j, v in enumerate(dem)] + ["ENDATA"]
    return ours, "\n".join(mp) + "\n", 3 * len(routes), "\n".join(mps) + "\n"


def sparse(p):
    """A three-index sparse set: p plants, 4p customers, 10 products; each triple is a route
    with probability 1/10, listed in the data. Ship from the routes to meet each customer's
    demand of each product within each plant's capacity."""
    random.seed(3000 + p)
    c, k = 4 * p, 10
    trip = [(i, j, l) for i in range(1, p + 1) for j in range(1, c + 1) for l in range(1, k + 1)
            if random.random() < 0.1]
    served = sorted({(j, l) for _, j, l in trip})
    dem = {t: random.randint(1, 10) for t in served}
    cap = [random.randint(10 * c * k // p, 20 * c * k // p) for _ in range(p)]
    cost = [random.randint(1, 60) for _ in trip]
    ours = ["MODEL:", "SETS:", " P /1..%d/: CAP;" % p, " C /1..%d/;" % c, " K /1..%d/;" % k,
            " CK(C,K): DEM;", " T(P,C,K): COST, X;", "ENDSETS",
            "MIN = @SUM(T(I,J,L): COST(I,J,L) * X(I,J,L));",
            "@FOR(CK(J,L) | DEM(J,L) #GT# 0: @SUM(T(I,J,L): X(I,J,L)) >= DEM(J,L));",
            "@FOR(P(I): @SUM(T(I,J,L): X(I,J,L)) <= CAP(I));", "DATA:"]
    ours += rows("T", [" ".join(map(str, t)) for t in trip])
    ours += rows("CAP", cap) + rows("DEM", [dem.get((j, l), 0) for j in range(1, c + 1)
                                             for l in range(1, k + 1)]) + rows("COST", cost)
    ours += ["ENDDATA", "END"]
    mp = ["param p;", "param c;", "param k;", "set P := 1..p;", "set C := 1..c;", "set K := 1..k;",
          "set T within P cross C cross K;", "param cap{P};", "param dem{C, K} default 0;",
          "param cost{T};", "var x{T} >= 0;",
          "minimize z: sum{(i,j,l) in T} cost[i,j,l] * x[i,j,l];",
          "s.t. dmd{j in C, l in K: dem[j,l] > 0}: sum{i in P: (i,j,l) in T} x[i,j,l] >= dem[j,l];",
          "s.t. cp{i in P}: sum{j in C, l in K: (i,j,l) in T} x[i,j,l] <= cap[i];", "solve;", "data;",
          "param p := %d;" % p, "param c := %d;" % c, "param k := %d;" % k,
          "set T := " + " ".join("(%d,%d,%d)" % t for t in trip) + ";",
          "param cap := " + " ".join("%d %d" % (i + 1, v) for i, v in enumerate(cap)) + ";",
          "param dem := " + " ".join("%d %d %d" % (j, l, v) for (j, l), v in dem.items()) + ";",
          "param cost := " + " ".join("%d %d %d %d" % (t + (v,)) for t, v in zip(trip, cost)) + ";",
          "end;"]
    return ours, "\n".join(mp) + "\n", 3 * len(trip)


def facility(p):
    """Plants p, customers 4p, products 10: flow X(plant, customer, product), opening Y(plant)."""
    random.seed(1000 + p)
    c, k = 4 * p, 10
    dem = [random.randint(1, 20) for _ in range(c * k)]
    cap = [random.randint(2 * sum(dem) // p, 4 * sum(dem) // p) for _ in range(p)]
    fix = [random.randint(500, 2000) for _ in range(p)]
    cost = [random.randint(1, 60) for _ in range(p * c * k)]
    ours = ["MODEL:", "SETS:", " P /1..%d/: CAP, FIX, Y;" % p, " C /1..%d/;" % c, " K /1..%d/;" % k,
            " CK(C,K): DEM;", " PCK(P,C,K): COST, X;", "ENDSETS",
            "MIN = @SUM(P(I): FIX(I) * Y(I)) + @SUM(PCK(I,J,L): COST(I,J,L) * X(I,J,L));",
            "@FOR(CK(J,L): @SUM(P(I): X(I,J,L)) >= DEM(J,L));",
            "@FOR(P(I): @SUM(CK(J,L): X(I,J,L)) <= CAP(I) * Y(I));",
            "@FOR(P(I): @BND(0, Y(I), 1));", "DATA:"]
    ours += rows("CAP", cap) + rows("FIX", fix) + rows("DEM", dem) + rows("COST", cost)
    ours += ["ENDDATA", "END"]
    triples = [(i, j, l) for i in range(1, p + 1) for j in range(1, c + 1) for l in range(1, k + 1)]
    mp = ["param p;", "param c;", "param k;", "set P := 1..p;", "set C := 1..c;", "set K := 1..k;",
          "param cap{P};", "param fix{P};", "param dem{C, K};", "param cost{P, C, K};",
          "var x{P, C, K} >= 0;", "var y{P} >= 0, <= 1;",
          "minimize z: sum{i in P} fix[i] * y[i] + sum{i in P, j in C, l in K} cost[i,j,l] * x[i,j,l];",
          "s.t. dmd{j in C, l in K}: sum{i in P} x[i,j,l] >= dem[j,l];",
          "s.t. cp{i in P}: sum{j in C, l in K} x[i,j,l] <= cap[i] * y[i];", "solve;", "data;",
          "param p := %d;" % p, "param c := %d;" % c, "param k := %d;" % k,
          "param cap := " + " ".join("%d %d" % (i + 1, v) for i, v in enumerate(cap)) + ";",
          "param fix := " + " ".join("%d %d" % (i + 1, v) for i, v in enumerate(fix)) + ";",
          "param dem := " + " ".join("%d %d %d" % (j // k + 1, j % k + 1, v) for j, v in enumerate(dem)) + ";",
          "param cost := " + " ".join("%d %d %d %d" % (t + (v,)) for t, v in zip(triples, cost)) + ";",
          "end;"]
    return ours, "\n".join(mp) + "\n", 2 * len(triples) + p


def gap(nb):
    """Generalised assignment: 10 agents, nb/10 jobs, each job to one agent within its capacity."""
    random.seed(2000 + nb)
    m, n = 10, nb // 10
    w = [random.randint(5, 25) for _ in range(m * n)]
    cost = [random.randint(10, 50) for _ in range(m * n)]
    cap = [int(0.8 * sum(w[i * n:(i + 1) * n]) / m) for i in range(m)]
    ours = ["MODEL:", "SETS:", " A /1..%d/: CAP;" % m, " J /1..%d/;" % n, " AJ(A,J): COST, W, X;",
            "ENDSETS", "MIN = @SUM(AJ(I,K): COST(I,K) * X(I,K));",
            "@FOR(J(K): @SUM(A(I): X(I,K)) = 1);",
            "@FOR(A(I): @SUM(J(K): W(I,K) * X(I,K)) <= CAP(I));", "@FOR(AJ: @BIN(X));", "DATA:"]
    ours += rows("CAP", cap) + rows("COST", cost) + rows("W", w) + ["ENDDATA", "END"]
    cell = lambda vals: " ".join("%d %d %d" % (t // n + 1, t % n + 1, v) for t, v in enumerate(vals))
    mp = ["param m;", "param n;", "set A := 1..m;", "set J := 1..n;", "param cap{A};",
          "param cost{A, J};", "param w{A, J};", "var x{A, J} binary;",
          "minimize z: sum{i in A, j in J} cost[i,j] * x[i,j];",
          "s.t. one{j in J}: sum{i in A} x[i,j] = 1;",
          "s.t. cp{i in A}: sum{j in J} w[i,j] * x[i,j] <= cap[i];", "solve;", "data;",
          "param m := %d;" % m, "param n := %d;" % n,
          "param cap := " + " ".join("%d %d" % (i + 1, v) for i, v in enumerate(cap)) + ";",
          "param cost := " + cell(cost) + ";", "param w := " + cell(w) + ";", "end;"]
    return ours, "\n".join(mp) + "\n", 3 * m * n


def computed(n):
    """A transportation model whose capacities, demands and costs are attributes set by
    equations in the model (rows that fix them): ours, and the same model with the values in
    DATA. Most of its work after the solve is the dual prices of those rows."""
    sets = ["MODEL:", "SETS:", " S /1..%d/: CAP;" % n, " D /1..%d/: DEM;" % n, " R(S, D): C, X;", "ENDSETS",
            "MIN = @SUM(R(I, J): C(I, J) * X(I, J));", "@FOR(S(I): @SUM(D(J): X(I, J)) <= CAP(I));",
            "@FOR(D(J): @SUM(S(I): X(I, J)) >= DEM(J));"]
    cap = [100 + (i * 37 - 50 * (i * 37 // 50)) for i in range(1, n + 1)]
    dem = [50 + (j * 29 - 40 * (j * 29 // 40)) for j in range(1, n + 1)]
    cost = [1 + ((i * 13 + j * 7) - 97 * ((i * 13 + j * 7) // 97)) for i in range(1, n + 1) for j in range(1, n + 1)]
    ours = sets + ["@FOR(S(I): CAP(I) = 100 + (I * 37 - 50 * @FLOOR(I * 37 / 50)));",
                   "@FOR(D(J): DEM(J) = 50 + (J * 29 - 40 * @FLOOR(J * 29 / 40)));",
                   "@FOR(R(I, J): C(I, J) = 1 + ((I * 13 + J * 7) - 97 * @FLOOR((I * 13 + J * 7) / 97)));", "END"]
    data = sets + ["DATA:"] + rows("CAP", cap) + rows("DEM", dem) + rows("C", cost) + ["ENDDATA", "END"]
    return ours, data


def numbrix():
    """The numbrix puzzle: the numbers 1 to 81 in a 9 x 9 grid, each once, every number beside
    the next one (up, down, left or right), with 24 of them given. A binary X(I, J, K) says that
    cell (I, J) holds K; the rows of a given cell fix its variables. Our instance: a path laid
    at random from a seed, its numbers shown on every other cell of the border and of two inner
    rings."""
    n = 9
    random.seed(7)
    path = [(i, j if i % 2 == 0 else n - 1 - j) for i in range(n) for j in range(n)]
    def beside(c):
        return [(c[0] + a, c[1] + b) for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1))
                if 0 <= c[0] + a < n and 0 <= c[1] + b < n]
    for _ in range(20000):   # backbite moves: the path stays one through every cell
        if random.random() < 0.5:
            path.reverse()
        c = random.choice([c for c in beside(path[-1]) if c != path[-2]])
        k = path.index(c)
        path = path[:k + 1] + path[k + 1:][::-1]
    num = {c: k + 1 for k, c in enumerate(path)}
    shown = [(i, j) for i in range(0, n, 2) for j in range(0, n, 2) if i in (0, n - 1) or j in (0, n - 1)]
    shown += [(2, 2), (2, 4), (2, 6), (4, 2), (4, 6), (6, 2), (6, 4), (6, 6)]
    g = [[num[(i, j)] if (i, j) in shown else 0 for j in range(n)] for i in range(n)]
    ours = ["MODEL:", "SETS:", " N /1..9/;", " V /1..81/;", " CELL(N, N): G;", " XC(N, N, V): X;", "ENDSETS",
            "MIN = @SUM(XC(I, J, K): X(I, J, K));",
            "@FOR(CELL(I, J): @SUM(V(K): X(I, J, K)) = 1);",
            "@FOR(V(K): @SUM(CELL(I, J): X(I, J, K)) = 1);",
            "@FOR(XC(I, J, K) | K #LT# 81: X(I, J, K) <= @SUM(CELL(P, Q) | @ABS(P - I) + @ABS(Q - J) #EQ# 1: X(P, Q, K + 1)));",
            "@FOR(XC(I, J, K) | G(I, J) #GT# 0: X(I, J, K) = @IF(K #EQ# G(I, J), 1, 0));",
            "@FOR(XC: @BIN(X));", "DATA:", " G ="] + ["  " + " ".join(map(str, r)) for r in g]
    ours[-1] += ";"
    ours += ["ENDDATA", "END"]
    mp = ["set N := 1..9;", "set V := 1..81;", "param g{N, N};", "var x{N, N, V} binary;",
          "minimize z: sum{i in N, j in N, k in V} x[i,j,k];",
          "s.t. cell{i in N, j in N}: sum{k in V} x[i,j,k] = 1;",
          "s.t. once{k in V}: sum{i in N, j in N} x[i,j,k] = 1;",
          "s.t. next{i in N, j in N, k in V: k < 81}: x[i,j,k] <= sum{p in N, q in N: abs(p - i) + abs(q - j) = 1} x[p,q,k+1];",
          "s.t. fix{i in N, j in N, k in V: g[i,j] > 0}: x[i,j,k] = (if k = g[i,j] then 1 else 0);",
          "solve;", "data;", "param g: " + " ".join(str(j) for j in range(1, n + 1)) + " :="]
    mp += ["%d %s" % (i + 1, " ".join(map(str, r))) for i, r in enumerate(g)]
    mp[-1] += ";"
    mp += ["end;"]
    cells = [(i, j) for i in range(n) for j in range(n)]
    nz = 2 * n ** 4 + sum(1 + len(beside(c)) for c in cells) * (n * n - 1) + n * n * len(shown)
    return ours, "\n".join(mp) + "\n", nz


def huge(k):
    """2^k samples z_i: the mean m and the differences e_i, m + e_i = z_i for each sample and
    the e_i summing to zero; both free. Every row but the last holds the mean's dense column."""
    n = 2 ** k
    random.seed(k)
    z = [random.randint(0, 999999) for _ in range(n)]
    ours = ["MODEL:", "SETS:", " S /1..%d/: Z, E;" % n, "ENDSETS", "MIN = MEAN;",
            "@FOR(S(I): MEAN + E(I) = Z(I));", "@SUM(S(I): E(I)) = 0;", "@FREE(MEAN);",
            "@FOR(S(I): @FREE(E(I)));", "DATA:"] + rows("Z", z) + ["ENDDATA", "END"]
    mp = ["param n;", "set S := 1..n;", "param z{S};", "var mean;", "var e{S};", "minimize obj: mean;",
          "s.t. dev{i in S}: mean + e[i] = z[i];", "s.t. total: sum{i in S} e[i] = 0;", "solve;",
          "data;", "param n := %d;" % n, "param z := " + " ".join("%d %d" % (i + 1, v) for i, v in enumerate(z)) + ";",
          "end;"]
    return ours, "\n".join(mp) + "\n", 3 * n


def startup():
    """A two-variable LP: what each program takes to start, read, solve and end."""
    ours = ["MODEL:", "MIN = 2 * X + 3 * Y;", "X + Y >= 4;", "X + 3 * Y >= 6;", "END"]
    mp = ("var x >= 0;\nvar y >= 0;\nminimize z: 2 * x + 3 * y;\ns.t. a: x + y >= 4;\n"
          "s.t. b: x + 3 * y >= 6;\nsolve;\nend;\n")
    mps = ("NAME tiny\nROWS\n N z\n G a\n G b\nCOLUMNS\n x z 2 a 1\n x b 1\n y z 3 a 1\n"
           " y b 3\nRHS\n rhs a 4 b 6\nENDATA\n")
    return ours, mp, 6, mps


SAMPLES = "/usr/share/coin/Data/Sample"


def sample(name):
    """A coinor sample MPS file: read by each program itself; its nonzeros counted here."""
    path = os.path.join(SAMPLES, name + ".mps")
    nz, section = 0, None
    with open(path) as f:
        for line in f:
            if line[:1] not in (" ", "\t", "*", "") and line.strip():
                section = line.split()[0]
            elif section == "COLUMNS" and "MARKER" not in line:
                nz += (len(line.split()) - 1) // 2
    return ["RMPS " + path], path, nz


def convex(n):
    """A smooth convex NLP: min sum (x(i) - x(i+1))^2 + exp(x(i)) - c(i) x(i) subject to
    x(i) + x(i+1) >= 1 and -10 <= x <= 10; ours, and the same for cvxopt's cp (the rows are
    kept sparse: a row over every column makes cvxopt's normal equations dense)."""
    random.seed(4000 + n)
    c = [round(random.uniform(0, 3), 3) for _ in range(n)]
    ours = ["MODEL:", "SETS:", " V /1..%d/: C, X;" % n, "ENDSETS",
            "MIN = @SUM(V(I) | I #LT# %d: (X(I) - X(I + 1))^2) + @SUM(V(I): @EXP(X(I)) - C(I) * X(I));" % n,
            "@FOR(V(I) | I #LT# %d: X(I) + X(I + 1) >= 1);" % n, "@FOR(V(I): @BND(-10, X(I), 10));", "DATA:"]
    ours += rows("C", c) + ["ENDDATA", "END"]
    py = """import sys, time
from cvxopt import matrix, spmatrix, solvers, exp
n = %d
c = matrix(%r)
def F(x=None, z=None):
    if x is None: return 0, matrix(0.0, (n, 1))
    if max(abs(x)) > 50: return None
    d = x[:n - 1] - x[1:]
    e = exp(x)
    f = sum(d ** 2) + sum(e) - sum(c.T * x)
    g = e - c
    g[:n - 1] += 2 * d
    g[1:] -= 2 * d
    if z is None: return f, g.T
    diag = [z[0] * (e[i] + 2 * ((i > 0) + (i < n - 1))) for i in range(n)]
    off = [-2 * z[0]] * (n - 1)
    H = spmatrix(diag + off + off, list(range(n)) + list(range(1, n)) + list(range(n - 1)),
                 list(range(n)) + list(range(n - 1)) + list(range(1, n)))
    return f, g.T, H
m = n - 1
G = spmatrix([-1.0] * (2 * m) + [1.0] * n + [-1.0] * n,
             list(range(m)) * 2 + list(range(m, m + n)) + list(range(m + n, m + 2 * n)),
             list(range(m)) + list(range(1, n)) + list(range(n)) * 2)
h = matrix([-1.0] * m + [10.0] * (2 * n))
solvers.options["show_progress"] = False
r = solvers.cp(F, G, h)
print("status", r["status"], "objective", r["primal objective"])
""" % (n, c)
    return ours, py


def nlp(n):
    """The chained smooth model of perva_nlp_bench in our language."""
    ours = ["MODEL:", "SETS:", " V /1..%d/: X;" % n, "ENDSETS",
            "MIN = @SUM(V(I) | I #LT# %d: (1 - X(I))^2 + 100 * (X(I + 1) - X(I)^2)^2);" % n,
            "@FOR(V(I) | I #LE# %d #AND# 2 * @FLOOR(I / 2) #NE# I: @SIN(X(I)) * X(I + 1) <= 10);" % (n - 2),
            "@FOR(V(I): @BND(-10, X(I), 10));", "INIT:", " X = -1.2;", "ENDINIT", "END"]
    return ours, None, 0


def timed(cmd, stdin=None, cwd=None):
    """Wall seconds and peak resident kilobytes of one run, and its output."""
    t0 = time.monotonic()
    r = subprocess.run(["/usr/bin/time", "-f", "@@ %e %M"] + cmd, input=stdin, capture_output=True,
                       text=True, cwd=cwd)
    wall = time.monotonic() - t0
    m = re.findall(r"@@ ([\d.]+) (\d+)", r.stderr)[-1]
    return wall, int(m[1]), r.stdout


def optimum(text, pattern):
    m = re.search(pattern, text)
    return float(m.group(1)) if m else None


OBJ = r"[Oo]bjective value:?\s*(-?[\d.]+(?:[eE][-+]?\d+)?)"


def main():
    tavro = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cases = sys.argv[3:] or ["startup", "transport1000", "transport2000", "transport3000", "banded8000",
                             "bandedold1000", "sparse60", "facility50", "gap400", "p0033", "p0201",
                             "p0548", "lseu", "convex10000"]
    library = os.path.join(os.path.dirname(tavro), "perva_nlp_bench")
    work = tempfile.mkdtemp(prefix="tavro-compare-")
    with open(os.path.join(work, "TAVRO.CNF"), "w") as f:
        f.write("! TAVRO Custom Configuration Data:\r\nMXMEMB=  2048\r\n")
    print("%-14s %8s %8s %6s %8s %8s %8s %6s %6s %7s %7s  %s" % ("model", "STATS", "check", "ratio", "GO",
          "glpsol", "cbc", "/glp", "/cbc", "B/nz", "cbcB/nz", "optimum ours/glpsol/cbc"))
    notes = []
    for case in cases:
        m = re.match(r"([a-z]+)(\d*)$", case)
        kind, n = m.groups() if m else (case, "")
        n = int(n) if n else 0
        t = {k: [] for k in ("stats", "check", "go", "glp", "cbc")}
        mem = {"go": [], "cbc": []}
        obj = {}
        if kind == "computed":
            form, data = computed(n)
            ratios, a_t, b_t = [], [], []
            for r in range(runs):   # A B B A ...: a run after a large one pays for the kernel's reclaim
                order = ("A", "B") if r % 2 == 0 else ("B", "A")
                got = {}
                for side in order:
                    text = (form if side == "A" else data) + ["TERSE", "GO", "QUIT"]
                    s, _, out = timed([tavro], "\n".join(text) + "\n", work)
                    got[side] = s
                    obj[side] = optimum(out, OBJ)
                a_t.append(got["A"]); b_t.append(got["B"]); ratios.append(got["A"] / got["B"])
            print("%-14s %8s %8s %6s %8.3f %8s %8s %6s %6s %7s %7s  %s/%s" % (
                case, "-", "-", "-", statistics.median(a_t), "-", "-", "-", "-", "-", "-", obj["A"], obj["B"]), flush=True)
            notes.append("%s: GO %.3f s computed in the model, %.3f s with the data in DATA; median of the "
                         "pairwise ratios %.2f" % (case, statistics.median(a_t), statistics.median(b_t),
                                                  statistics.median(ratios)))
            continue
        if kind in ("nlp", "convex"):
            if kind == "nlp":
                ours, peer, label = nlp(n)[0], [library, str(n)], "the solver library alone (perva_nlp_bench)"
                pattern = r"objective (\S+),"
            else:
                ours, py = convex(n)
                script = os.path.join(work, case + ".py")
                with open(script, "w") as f:
                    f.write(py)
                peer, label, pattern = ["/usr/bin/python3", script], "cvxopt's cp", r"objective (\S+)"
            ours = ours + ["TERSE"]
            for _ in range(runs):
                t["stats"].append(timed([tavro], "\n".join(ours + ["STATS", "QUIT"]) + "\n", work)[0])
                s, k, out = timed([tavro], "\n".join(ours + ["GO", "QUIT"]) + "\n", work)
                t["go"].append(s); mem["go"].append(k); obj["ours"] = optimum(out, OBJ)
                s, k, out = timed(peer)
                t["cbc"].append(s); mem["cbc"].append(k)
                obj["peer"] = optimum(out, pattern)
            med = {k: statistics.median(v) for k, v in t.items() if v}
            print("%-14s %8.2f %8s %6s %8.2f %8s %8s %6s %6s %7s %7s  %s/%s" % (
                case, med["stats"], "-", "-", med["go"], "-", "-", "-", "-", "-", "-", obj["ours"], obj["peer"]))
            notes.append("%s: GO %.2f s and %.0f MB peak; %s %.2f s and %.0f MB; GO / peer %.2f" % (
                case, med["go"], statistics.median(mem["go"]) / 1024, label, med["cbc"],
                statistics.median(mem["cbc"]) / 1024, med["go"] / med["cbc"]))
            continue
        mod = os.path.join(work, case + ".mod")
        mps = os.path.join(work, case + ".mps")
        if kind in ("startup", "transport", "transportold", "banded", "bandedold", "sparse", "facility", "gap",
                    "numbrix", "huge"):
            built = (startup() if kind == "startup" else transport(kind, n) if kind.startswith(("transport", "banded"))
                     else sparse(n) if kind == "sparse" else facility(n) if kind == "facility"
                     else numbrix() if kind == "numbrix" else huge(n) if kind == "huge" else gap(n))
            ours, mp, nz = built[:3]
            with open(mod, "w") as f:
                f.write(mp)
            if len(built) > 3:
                with open(mps, "w") as f:
                    f.write(built[3])
            else:
                subprocess.run(["glpsol", "--check", "-m", mod, "--wfreemps", mps], capture_output=True)
            glp = ["-m", mod]
        else:   # a sample MPS file, read by each program
            ours, mps, nz = sample(case)
            glp = ["--mps", mps]
        ours = ours + ["TERSE"]
        for _ in range(runs):   # alternating, so a change in the machine's load hits every column
            s, _, _ = timed([tavro], "\n".join(ours + ["STATS", "QUIT"]) + "\n", work)
            t["stats"].append(s)
            t["check"].append(timed(["glpsol", "--check"] + glp)[0])
            s, k, out = timed([tavro], "\n".join(ours + ["GO", "QUIT"]) + "\n", work)
            t["go"].append(s); mem["go"].append(k); obj["ours"] = optimum(out, OBJ)
            if kind.startswith("transport") and n > 1000:
                t["glp"].append(float("nan"))   # glpsol's own solve does not end in the time
                obj["glp"] = None
            else:
                s, _, out = timed(["glpsol", "--tmlim", "600"] + glp)
                t["glp"].append(s)
                g = re.findall(r"(?:obj|mip)\s*=\s*(\S+)", out)
                obj["glp"] = float(g[-1]) if g else None
            if kind == "huge" and n > 16:
                t["cbc"].append(float("nan"))   # its presolve is quadratic in the samples
                mem["cbc"].append(float("nan"))
                obj["cbc"] = None
            else:
                s, k, out = timed(["cbc", mps, "-solve"])
                t["cbc"].append(s); mem["cbc"].append(k); obj["cbc"] = optimum(out, OBJ)
        med = {k: statistics.median(v) for k, v in t.items()}
        med["check"] = max(med["check"], 0.001)   # the timer's resolution: a check of a small model
        print("%-14s %8.3f %8.3f %6.2f %8.3f %8.3f %8.3f %6.2f %6.2f %7.0f %7.0f  %s/%s/%s" % (
            case, med["stats"], med["check"], med["stats"] / med["check"], med["go"], med["glp"], med["cbc"],
            med["go"] / med["glp"], med["go"] / med["cbc"], 1024 * statistics.median(mem["go"]) / nz,
            1024 * statistics.median(mem["cbc"]) / nz, obj["ours"], obj["glp"], obj["cbc"]), flush=True)
    for line in notes:
        print(line)


if __name__ == "__main__":
    main()

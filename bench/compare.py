#!/usr/bin/env python3
"""Side-by-side benchmark: each model through the console host, in GNU MathProg for glpsol, and
as MPS for the cbc command; several runs each, alternating; a table of medians and ratios.

    bench/compare.py build/bin/tavro [runs] [case ...]

Cases (default: transport300 transport1000 banded1000 facility30 gap300 gap400 nlp20000):
  transportN  dense transportation LP, N x N routes
  bandedN     transportation LP over the routes within ten of the diagonal
  facilityN   facility-location LP over N plants, 4N customers and 10 products, the flow a
              three-index variable, each plant's opening a fraction in [0, 1]
  gapN        generalised assignment MIP, N binaries (10 agents, N/10 jobs)
  nlpN        the smooth NLP of perva_nlp_bench with N columns; there is no glpsol or cbc to
              compare with, so it is set against the solver library alone (perva_nlp_bench
              beside the host), whole process each
Columns: generation (STATS) against glpsol --check, GO against glpsol and against
`cbc MPS -solve`, peak memory per nonzero of GO and of cbc; for the MIPs the optimum each found.
"""
import os, random, re, statistics, subprocess, sys, tempfile
from modeldata import data_lines as rows   # beside this script


def transport(kind, n):
    """Our model text, its MathProg text, and its nonzeros."""
    random.seed(n)
    sup = [random.randint(50, 100) for _ in range(n)]
    dem = [random.randint(20, 60) if kind == "transport" else random.randint(5, 20) for _ in range(n)]
    routes = [(i, j) for i in range(1, n + 1) for j in range(1, n + 1)
              if kind == "transport" or i - 10 <= j <= i + 10]
    cost = [random.randint(1, 99) for _ in routes]
    cond = "" if kind == "transport" else " | &2 #GE# &1 - 10 #AND# &2 #LE# &1 + 10"
    ours = ["MODEL:", "SETS:", " W /1..%d/: CAP;" % n, " C /1..%d/: DEM;" % n,
            " R(W,C)%s: COST, X;" % cond, "ENDSETS", "MIN = @SUM(R(I,J): COST(I,J) * X(I,J));",
            "@FOR(W(I): @SUM(R(I,J): X(I,J)) <= CAP(I));",
            "@FOR(C(J): @SUM(R(I,J): X(I,J)) >= DEM(J));", "DATA:"]
    ours += rows("CAP", sup) + rows("DEM", dem) + rows("COST", cost) + ["ENDDATA", "END"]
    band = "" if kind == "transport" else ": j >= i - 10 and j <= i + 10"
    mp = ["param n;", "set W := 1..n;", "set C := 1..n;", "set R := {i in W, j in C%s};" % band,
          "param cap{W};", "param dem{C};", "param cost{R};", "var x{R} >= 0;",
          "minimize z: sum{(i,j) in R} cost[i,j] * x[i,j];",
          "s.t. sup{i in W}: sum{(i,j) in R} x[i,j] <= cap[i];",
          "s.t. dmd{j in C}: sum{(i,j) in R} x[i,j] >= dem[j];", "solve;", "data;", "param n := %d;" % n,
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


def nlp(n):
    """The chained smooth model of perva_nlp_bench in our language."""
    ours = ["MODEL:", "SETS:", " V /1..%d/: X;" % n, "ENDSETS",
            "MIN = @SUM(V(I) | I #LT# %d: (1 - X(I))^2 + 100 * (X(I + 1) - X(I)^2)^2);" % n,
            "@FOR(V(I) | I #LE# %d #AND# 2 * @FLOOR(I / 2) #NE# I: @SIN(X(I)) * X(I + 1) <= 10);" % (n - 2),
            "@FOR(V(I): @BND(-10, X(I), 10));", "INIT:", " X = -1.2;", "ENDINIT", "END"]
    return ours, None, 0


def timed(cmd, stdin=None, cwd=None):
    """Wall seconds and peak resident kilobytes of one run, and its output."""
    r = subprocess.run(["/usr/bin/time", "-f", "@@ %e %M"] + cmd, input=stdin, capture_output=True,
                       text=True, cwd=cwd)
    m = re.findall(r"@@ ([\d.]+) (\d+)", r.stderr)[-1]
    return float(m[0]), int(m[1]), r.stdout


def optimum(text, pattern):
    m = re.search(pattern, text)
    return float(m.group(1)) if m else None


OBJ = r"[Oo]bjective value:?\s*(-?[\d.]+(?:[eE][-+]?\d+)?)"


def main():
    tavro = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cases = sys.argv[3:] or ["transport300", "transport1000", "banded1000", "facility30", "gap300",
                             "gap400", "nlp20000"]
    library = os.path.join(os.path.dirname(tavro), "perva_nlp_bench")
    work = tempfile.mkdtemp(prefix="tavro-compare-")
    with open(os.path.join(work, "TAVRO.CNF"), "w") as f:
        f.write("! TAVRO Custom Configuration Data:\r\nMXMEMB=  1024\r\n")
    print("%-14s %8s %8s %6s %8s %8s %8s %6s %6s %7s %7s  %s" % ("model", "STATS", "check", "ratio", "GO",
          "glpsol", "cbc", "/glp", "/cbc", "B/nz", "cbcB/nz", "optimum ours/glpsol/cbc"))
    notes = []
    for case in cases:
        kind, n = re.match(r"([a-z]+)(\d+)", case).groups()
        n = int(n)
        built = (transport(kind, n) if kind in ("transport", "banded") else facility(n)
                 if kind == "facility" else gap(n) if kind == "gap" else nlp(n))
        ours, mp, nz = built[:3]
        ours = ours + ["TERSE"]
        t = {k: [] for k in ("stats", "check", "go", "glp", "cbc")}
        mem = {"go": [], "cbc": []}
        obj = {}
        if kind == "nlp":
            for _ in range(runs):
                t["stats"].append(timed([tavro], "\n".join(ours + ["STATS", "QUIT"]) + "\n", work)[0])
                s, k, out = timed([tavro], "\n".join(ours + ["GO", "QUIT"]) + "\n", work)
                t["go"].append(s); mem["go"].append(k); obj["ours"] = optimum(out, OBJ)
                s, k, out = timed([library, str(n)])
                t["cbc"].append(s); mem["cbc"].append(k)
                obj["lib"] = optimum(out, r"objective (\S+),")
            med = {k: statistics.median(v) for k, v in t.items() if v}
            print("%-14s %8.2f %8s %6s %8.2f %8s %8s %6s %6s %7s %7s  %s/%s" % (
                case, med["stats"], "-", "-", med["go"], "-", "-", "-", "-", "-", "-", obj["ours"], obj["lib"]))
            notes.append("%s: GO %.2f s and %.0f MB peak; the solver library alone (perva_nlp_bench) "
                         "%.2f s and %.0f MB; GO / library %.2f" % (
                             case, med["go"], statistics.median(mem["go"]) / 1024, med["cbc"],
                             statistics.median(mem["cbc"]) / 1024, med["go"] / med["cbc"]))
            continue
        mod = os.path.join(work, case + ".mod")
        mps = os.path.join(work, case + ".mps")
        with open(mod, "w") as f:
            f.write(mp)
        if len(built) > 3:
            with open(mps, "w") as f:
                f.write(built[3])
        else:
            subprocess.run(["glpsol", "--check", "-m", mod, "--wfreemps", mps], capture_output=True)
        for _ in range(runs):   # alternating, so a change in the machine's load hits every column
            s, _, _ = timed([tavro], "\n".join(ours + ["STATS", "QUIT"]) + "\n", work)
            t["stats"].append(s)
            t["check"].append(timed(["glpsol", "--check", "-m", mod])[0])
            s, k, out = timed([tavro], "\n".join(ours + ["GO", "QUIT"]) + "\n", work)
            t["go"].append(s); mem["go"].append(k); obj["ours"] = optimum(out, OBJ)
            s, _, out = timed(["glpsol", "--tmlim", "600", "-m", mod])
            t["glp"].append(s)
            g = re.findall(r"(?:obj|mip)\s*=\s*(\S+)", out)
            obj["glp"] = float(g[-1]) if g else None
            s, k, out = timed(["cbc", mps, "-solve"])
            t["cbc"].append(s); mem["cbc"].append(k); obj["cbc"] = optimum(out, OBJ)
        med = {k: statistics.median(v) for k, v in t.items()}
        med["check"] = max(med["check"], 0.01)   # the timer's resolution: a check of a small model
        print("%-14s %8.2f %8.2f %6.2f %8.2f %8.2f %8.2f %6.2f %6.2f %7.0f %7.0f  %s/%s/%s" % (
            case, med["stats"], med["check"], med["stats"] / med["check"], med["go"], med["glp"], med["cbc"],
            med["go"] / med["glp"], med["go"] / med["cbc"], 1024 * statistics.median(mem["go"]) / nz,
            1024 * statistics.median(mem["cbc"]) / nz, obj["ours"], obj["glp"], obj["cbc"]), flush=True)
    for line in notes:
        print(line)


if __name__ == "__main__":
    main()

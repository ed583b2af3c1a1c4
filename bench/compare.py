#!/usr/bin/env python3
"""Side-by-side benchmark: each model through the console host, in GNU MathProg for glpsol, and
as MPS for the cbc command; several runs each, alternating; a table of medians and ratios.

    bench/compare.py build/bin/tavro [runs] [case ...]

Cases: transport300, transport1000, transport2000, banded1000, banded2000 (default: the first
two of each). Columns: generation (STATS) against glpsol --check, GO against glpsol and against
`cbc MPS -solve`, peak memory per nonzero of GO and of cbc.
"""
import os, random, re, statistics, subprocess, sys, tempfile
from modeldata import data_lines as rows   # beside this script


def model(kind, n):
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
    ours += rows("CAP", sup) + rows("DEM", dem) + rows("COST", cost) + ["ENDDATA", "END", "TERSE"]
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
    return ours, "\n".join(mp) + "\n", 3 * len(routes)

def timed(cmd, stdin=None, cwd=None):
    """Wall seconds and peak resident kilobytes of one run."""
    r = subprocess.run(["/usr/bin/time", "-f", "@@ %e %M"] + cmd, input=stdin, capture_output=True,
                       text=True, cwd=cwd)
    m = re.findall(r"@@ ([\d.]+) (\d+)", r.stderr)[-1]
    return float(m[0]), int(m[1]), r.stdout

def main():
    tavro = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cases = sys.argv[3:] or ["transport300", "transport1000", "banded1000"]
    work = tempfile.mkdtemp(prefix="tavro-compare-")
    with open(os.path.join(work, "TAVRO.CNF"), "w") as f:
        f.write("! TAVRO Custom Configuration Data:\r\nMXMEMB=  1024\r\n")
    print("%-14s %8s %8s %6s %8s %8s %8s %6s %6s %7s %7s" % ("model", "STATS", "check", "ratio", "GO",
          "glpsol", "cbc", "/glp", "/cbc", "B/nz", "cbcB/nz"))
    for case in cases:
        kind, n = re.match(r"([a-z]+)(\d+)", case).groups()
        ours, mp, nz = model(kind, int(n))
        mod = os.path.join(work, case + ".mod")
        mps = os.path.join(work, case + ".mps")
        with open(mod, "w") as f:
            f.write(mp)
        subprocess.run(["glpsol", "--check", "-m", mod, "--wfreemps", mps], capture_output=True)
        t = {k: [] for k in ("stats", "check", "go", "glp", "cbc")}
        mem = {"go": [], "cbc": []}
        for _ in range(runs):   # alternating, so a change in the machine's load hits every column
            s, _, _ = timed([tavro], "\n".join(ours + ["STATS", "QUIT"]) + "\n", work)
            t["stats"].append(s)
            t["check"].append(timed(["glpsol", "--check", "-m", mod])[0])
            s, k, _ = timed([tavro], "\n".join(ours + ["GO", "QUIT"]) + "\n", work)
            t["go"].append(s); mem["go"].append(k)
            t["glp"].append(timed(["glpsol", "-m", mod])[0])
            s, k, _ = timed(["cbc", mps, "-solve"])
            t["cbc"].append(s); mem["cbc"].append(k)
        med = {k: statistics.median(v) for k, v in t.items()}
        print("%-14s %8.2f %8.2f %6.2f %8.2f %8.2f %8.2f %6.2f %6.2f %7.0f %7.0f" % (
            case, med["stats"], med["check"], med["stats"] / med["check"], med["go"], med["glp"], med["cbc"],
            med["go"] / med["glp"], med["go"] / med["cbc"], 1024 * statistics.median(mem["go"]) / nz,
            1024 * statistics.median(mem["cbc"]) / nz))

if __name__ == "__main__":
    main()

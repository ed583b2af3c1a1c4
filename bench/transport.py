#!/usr/bin/env python3
"""Generation-and-solve benchmark: a dense transportation model of N x N routes through the
console host, timed end to end, with the engine's memory report.

    bench/transport.py build/bin/tavro [N]

Prints the outcome lines, the MEM report and the wall time. The optimum can be checked with
glpsol: the script also writes transport.lp beside it in a scratch folder it names.
"""
import os, random, subprocess, sys, tempfile, time
from modeldata import data_lines as data   # beside this script

tavro = os.path.abspath(sys.argv[1])
n = int(sys.argv[2]) if len(sys.argv) > 2 else 300
random.seed(n)
sup = [random.randint(50, 100) for _ in range(n)]
dem = [random.randint(20, 60) for _ in range(n)]
cost = [random.randint(1, 99) for _ in range(n * n)]


script = ["MODEL:", "SETS:", " W /1..%d/: CAP;" % n, " C /1..%d/: DEM;" % n, " R(W,C): COST, X;",
          "ENDSETS", "MIN = @SUM(R(I,J): COST(I,J) * X(I,J));",
          "@FOR(W(I): @SUM(C(J): X(I,J)) <= CAP(I));",
          "@FOR(C(J): @SUM(W(I): X(I,J)) >= DEM(J));", "DATA:"]
script += data("CAP", sup) + data("DEM", dem) + data("COST", cost)
script += ["ENDDATA", "END", "TERSE", "GO", "MEM", "QUIT"]

work = tempfile.mkdtemp(prefix="tavro-bench-")
with open(os.path.join(work, "TAVRO.CNF"), "w") as f:   # room for the largest sizes
    f.write("! TAVRO Custom Configuration Data:\r\nMXMEMB=  1024\r\n")
with open(os.path.join(work, "transport.lp"), "w") as f:
    f.write("Minimize\n obj: " + " + ".join("%d x_%d_%d" % (cost[i * n + j], i, j)
                                           for i in range(n) for j in range(n)) + "\nSubject To\n")
    for i in range(n):
        f.write(" s%d: " % i + " + ".join("x_%d_%d" % (i, j) for j in range(n)) + " <= %d\n" % sup[i])
    for j in range(n):
        f.write(" d%d: " % j + " + ".join("x_%d_%d" % (i, j) for i in range(n)) + " >= %d\n" % dem[j])
    f.write("End\n")
t0 = time.monotonic()
out = subprocess.run([tavro], input="\n".join(script) + "\n", capture_output=True, text=True, cwd=work).stdout
elapsed = time.monotonic() - t0
print("\n".join(l for l in out.splitlines()[5:] if l.strip()))
print("routes: %d  wall time: %.3f s  scratch: %s" % (n * n, elapsed, work))

#!/usr/bin/env python3
"""Large separable nonlinear models through the console host at growing sizes:

    bounds:  SETS: S /1..N/: X; ENDSETS  MAX = @SUM(S(I): @LOG(X(I) + 1));  @FOR(S(I): X(I) <= I);
    budget:  the same with the row  [BUDGET] @SUM(S(I): X(I)) <= N^2/4  (integer division)

(N columns, N rows that are bounds on one column each, and for budget one row that couples
them all), by default at N = 40,000, 200,000 and 1,000,000, with a work array of 512 MB (SET
MXMEMB 512 saved by FREEZE in the run's folder).

    bench/separable.py build/bin/tavro [--runs=R] [--sizes=N,N,...] [--models=bounds,budget]

One line per model and size: the median wall seconds and CPU seconds (user and system) of the
whole run (generation, solve and report) over R runs (default 3), the 1-minute load average
before the first and after the last run, and the growth exponent of the CPU time from the size
before (the log of the time ratio over the log of the size ratio: near 1 where the run grows
linearly). Seconds count only at a load below 1; at a higher load the CPU time and the growth
exponent still show the growth. Every run's outcome is checked: "Local optimal", the objective
to its printed digits, X(1) and X(N), and the price of X(N)'s row (bounds) or of the budget
(budget). For bounds X(I) = I, the objective is log((N + 1)!) and the price 1 / (N + 1); for
budget X(I) = min(I, t) with t found by bisection where the X(I) sum to the budget, the
objective sum log(min(I, t) + 1) and the budget's price 1 / (t + 1). Exit status 1 when an
outcome is wrong.
"""
import math, os, re, statistics, subprocess, sys, tempfile, time

from growth import seconds

SIZES = [40000, 200000, 1000000]


def budget(n):
    """budget - the budget of the budget model at size n."""
    return n * n // 4


def script(model, n):
    """script - the model at size n, solved with a terse report and the values checked."""
    row = "[BUDGET] @SUM(S(I): X(I)) <= %d;\n" % budget(n) if model == "budget" else ""
    price = "BUDGET" if model == "budget" else "%d" % (n + 1)
    return ("MODEL:\nSETS: S /1..%d/: X; ENDSETS\nMAX = @SUM(S(I): @LOG(X(I) + 1));\n"
            "@FOR(S(I): X(I) <= I);\n%sEND\nTERSE\nGO\nSOLU X( 1)\nSOLU X( %d)\nSOLU %s\nQUIT\n"
            % (n, row, n, price))


def optimum(model, n):
    """optimum - the objective, X(1), X(N), the checked row's name and its price at size n."""
    if model != "budget":
        return math.lgamma(n + 2), 1.0, float(n), "%d" % (n + 1), 1.0 / (n + 1)
    def total(t):
        k = min(int(t), n)
        return k * (k + 1) / 2 + (n - k) * t
    lo, hi = 0.0, float(n)
    for _ in range(200):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if total(mid) < budget(n) else (lo, mid)
    t, k = (lo + hi) / 2, min(int((lo + hi) / 2), n)
    return (math.lgamma(k + 2) + (n - k) * math.log(t + 1), min(1.0, t), min(float(n), t),
            "BUDGET", 1.0 / (t + 1))


def wrong(model, n, out):
    """wrong - what the output of the model at size n gets wrong (empty when nothing)."""
    def near(text, want):
        return text is not None and abs(float(text) - want) <= 5e-7 * abs(want)
    number = r"(-?[\d.]+(?:E[-+]\d+)?)"
    faults = []
    if "Local optimal solution found" not in out:
        faults.append("outcome")
    value, first, last, row, price = optimum(model, n)
    objective = re.search(r"Objective value: +" + number, out)
    if not near(objective and objective.group(1), value):
        faults.append("objective")
    for col, want in ((1, first), (n, last)):
        found = re.search(r"X\( %d\) +%s" % (col, number), out)
        if not near(found and found.group(1), want):
            faults.append("X(%d)" % col)
    found = re.search(r"^ +%s +%s +%s" % (row, number, number), out, re.M)
    if not near(found and found.group(2), price):
        faults.append("price")
    return faults


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    opts = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--"))
    tavro = os.path.abspath(args[0])
    runs = int(opts.get("runs", 3))
    sizes = [int(s) for s in opts["sizes"].split(",")] if "sizes" in opts else SIZES
    models = opts.get("models", "bounds,budget").split(",")
    bad = 0
    print("model, size, wall seconds, CPU seconds, load before and after, growth exponent of the "
          "CPU time")
    with tempfile.TemporaryDirectory(prefix="tavro-separable-") as folder:
        subprocess.run([tavro], input="SET MXMEMB 512\nFREEZE\nQUIT\n", cwd=folder,
                       capture_output=True, text=True, check=True)
        for model in models:
            before = None
            for n in sizes:
                load0 = os.getloadavg()[0]
                wall, cpu = [], []
                for _ in range(runs):
                    t0 = time.monotonic()
                    t, out = seconds(tavro, script(model, n), folder)
                    wall.append(time.monotonic() - t0)
                    cpu.append(t)
                    faults = wrong(model, n, out)
                    if faults:
                        bad += 1
                        print("  %s %d: wrong %s" % (model, n, ", ".join(faults)))
                t = statistics.median(cpu)
                growth = ("" if before is None else
                          "  %.2f" % (math.log(t / before[1]) / math.log(n / before[0])))
                print("  %-6s  %8d  %8.2f  %8.2f  load %.2f %.2f%s"
                      % (model, n, statistics.median(wall), t, load0, os.getloadavg()[0], growth))
                before = (n, t)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A large separable nonlinear model through the console host at growing sizes:

    SETS: S /1..N/: X; ENDSETS  MAX = @SUM(S(I): @LOG(X(I) + 1));  @FOR(S(I): X(I) <= I);

(N columns, N rows that are bounds on one column each), by default at N = 40,000, 200,000 and
1,000,000, with a work array of 512 MB (SET MXMEMB 512 saved by FREEZE in the run's folder).

    bench/separable.py build/bin/tavro [--runs=R] [--sizes=N,N,...]

One line per size: the median wall seconds and CPU seconds (user and system) of the whole run
(generation, solve and report) over R runs (default 3), the 1-minute load average before the
first and after the last run, and the growth exponent of the CPU time from the size before
(the log of the time ratio over the log of the size ratio: near 1 where the run grows
linearly). Seconds count only at a load below 1; at a higher load the CPU time and the growth
exponent still show the growth. Every run's outcome is checked: "Local optimal", the objective
log((N + 1)!) to its printed digits, X(1) = 1, X(N) = N and the price of X(N)'s row
1 / (N + 1). Exit status 1 when an outcome is wrong.
"""
import math, os, re, statistics, subprocess, sys, tempfile, time

from growth import seconds

SIZES = [40000, 200000, 1000000]


def script(n):
    """script - the model at size n, solved with a terse report and the values checked."""
    return ("MODEL:\nSETS: S /1..%d/: X; ENDSETS\nMAX = @SUM(S(I): @LOG(X(I) + 1));\n"
            "@FOR(S(I): X(I) <= I);\nEND\nTERSE\nGO\nSOLU X( 1)\nSOLU X( %d)\nSOLU %d\nQUIT\n"
            % (n, n, n + 1))


def wrong(n, out):
    """wrong - what the output at size n gets wrong (empty when nothing)."""
    def near(text, want):
        return text is not None and abs(float(text) - want) <= 5e-7 * abs(want)
    number = r"(-?[\d.]+(?:E[-+]\d+)?)"
    faults = []
    if "Local optimal solution found" not in out:
        faults.append("outcome")
    objective = re.search(r"Objective value: +" + number, out)
    if not near(objective and objective.group(1), math.lgamma(n + 2)):
        faults.append("objective")
    for col, want in ((1, 1.0), (n, float(n))):
        value = re.search(r"X\( %d\) +%s" % (col, number), out)
        if not near(value and value.group(1), want):
            faults.append("X(%d)" % col)
    price = re.search(r"^ +%d +%s +%s" % (n + 1, number, number), out, re.M)
    if not near(price and price.group(2), 1.0 / (n + 1)):
        faults.append("price")
    return faults


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    opts = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--"))
    tavro = os.path.abspath(args[0])
    runs = int(opts.get("runs", 3))
    sizes = [int(s) for s in opts["sizes"].split(",")] if "sizes" in opts else SIZES
    bad = 0
    print("size, wall seconds, CPU seconds, load before and after, growth exponent of the CPU time")
    before = None
    with tempfile.TemporaryDirectory(prefix="tavro-separable-") as folder:
        subprocess.run([tavro], input="SET MXMEMB 512\nFREEZE\nQUIT\n", cwd=folder,
                       capture_output=True, text=True, check=True)
        for n in sizes:
            load0 = os.getloadavg()[0]
            wall, cpu = [], []
            for _ in range(runs):
                t0 = time.monotonic()
                t, out = seconds(tavro, script(n), folder)
                wall.append(time.monotonic() - t0)
                cpu.append(t)
                faults = wrong(n, out)
                if faults:
                    bad += 1
                    print("  %d: wrong %s" % (n, ", ".join(faults)))
            t = statistics.median(cpu)
            growth = "" if before is None else "  %.2f" % (math.log(t / before[1]) / math.log(n / before[0]))
            print("  %8d  %8.2f  %8.2f  load %.2f %.2f%s" % (n, statistics.median(wall), t, load0,
                                                            os.getloadavg()[0], growth))
            before = (n, t)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

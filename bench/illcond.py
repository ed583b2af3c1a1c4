#!/usr/bin/env python3
"""Ill-conditioned LPs of the staircase kind (multi-period models like the public set's pilot
models), solved by the console host and by the cbc command, and on request by glpsol --exact.

    bench/illcond.py build/bin/tavro [--periods T] [--seeds A-B] [--exact]
    bench/illcond.py --write SEED PERIODS FILE     one model as free MPS

A model has T periods (default 44) of 25 rows and 40 columns; each column lies in one to four
rows of its period and at times in the next, with coefficients of four digits from 1e-3 to 1e3
of either sign; the costs run from 1e-2 to 1e2 (a minimisation), a column has an upper bound
from 1 to 1e3 or none, and the sides (a third of the rows >=, the rest <=) are built around a
point of the model, each moved off it by 1e-6 to 1e-1 of its size, so that every model is
feasible in exact arithmetic too. Numbers come from a 64-bit linear congruential generator, the
same on every machine.

Per model: our outcome, objective, iterations and user CPU seconds, and the cbc command's; with
--exact, glpsol --exact's objective where ours and cbc's differ beyond their printed digits, and
so whose is right. The summary counts agreements with cbc, differences, refusals and, with
--exact, wrong optima of ours; the exit code is 1 on a wrong one.
"""
import argparse, math, os, re, subprocess, sys, tempfile


def six(v, up):
    """v rounded up (or down) to six significant digits."""
    if v == 0:
        return 0.0
    unit = 10.0 ** (math.floor(math.log10(abs(v))) - 5)
    return float("%.6g" % ((math.ceil(v / unit) if up else math.floor(v / unit)) * unit))


def staircase(seed, periods):
    """The free MPS text of the model of that seed."""
    state = seed * 2654435761 + 1

    def u():
        nonlocal state
        state = (state * 6364136223846793005 + 1442695040888963407) % 2 ** 64
        return (state >> 11) / 2.0 ** 53

    def num(v):
        return float("%.4g" % v)

    rows = [("R%d_%d" % (t, i), "G" if u() < 1 / 3 else "L") for t in range(periods) for i in range(25)]
    cols = []
    for t in range(periods):
        for j in range(40):
            ent = {}
            for _ in range(1 + int(u() * 4)):
                ent["R%d_%d" % (t, int(u() * 25))] = num((-1 if u() < 0.5 else 1) * 10 ** (6 * u() - 3))
            if t + 1 < periods and u() < 0.4:
                for _ in range(1 + int(u() * 2)):
                    ent["R%d_%d" % (t + 1, int(u() * 25))] = num((-1 if u() < 0.5 else 1) * 10 ** (6 * u() - 3))
            cost = num(u() * 10 ** (4 * u() - 2))
            up = num(10 ** (3 * u())) if u() < 0.5 else None
            x = u() * (up if up else 100.0) if u() < 0.6 else 0.0
            cols.append(("X%d_%d" % (t, j), ent, max(cost, 0.01), up, x))
    act = {r: 0.0 for r, _ in rows}
    for _, ent, _, _, x in cols:
        for r, v in ent.items():
            act[r] += v * x
    out = ["NAME STAIR", "ROWS", " N COST"] + [" %s %s" % (s, r) for r, s in rows] + ["COLUMNS"]
    for name, ent, cost, _, _ in cols:
        out.append("    %s COST %r" % (name, cost))
        out += ["    %s %s %r" % (name, r, v) for r, v in sorted(ent.items())]
    out.append("RHS")
    for r, s in rows:
        room = (abs(act[r]) + 1) * (10 ** (5 * u() - 6) if u() < 0.5 else 1e-6)
        out.append("    RHS %s %r" % (r, six(act[r] + room, True) if s == "L" else six(act[r] - room, False)))
    out.append("BOUNDS")
    out += [" UP BND %s %r" % (name, up) for name, _, _, up, _ in cols if up]
    out.append("ENDATA")
    return "\n".join(out) + "\n"


def timed(cmd, stdin, cwd):
    """User CPU seconds and output of one run."""
    t0 = os.times()
    out = subprocess.run(cmd, input=stdin, capture_output=True, text=True, cwd=cwd).stdout
    return os.times().children_user - t0.children_user, out


def value(pattern, text):
    m = re.search(pattern, text)
    return float(m.group(1)) if m else None


def close(a, b, rel):
    return a is not None and b is not None and abs(a - b) <= rel * max(1.0, abs(b))


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--write":
        with open(sys.argv[4], "w") as f:
            f.write(staircase(int(sys.argv[2]), int(sys.argv[3])))
        return 0
    ap = argparse.ArgumentParser()
    ap.add_argument("tavro")
    ap.add_argument("--periods", type=int, default=44)
    ap.add_argument("--seeds", default="1-20")
    ap.add_argument("--exact", action="store_true")
    o = ap.parse_args()
    first, last = (int(v) for v in o.seeds.split("-"))
    work = tempfile.mkdtemp(prefix="tavro-illcond-")
    count = {"agree": 0, "differ": 0, "refused": 0, "wrong": 0}
    times = [0.0, 0.0]
    print("%5s %-30s %10s %8s %-20s %8s %s" % ("seed", "ours", "iters", "CPU s", "cbc", "CPU s", "exact"))
    for seed in range(first, last + 1):
        mps = "stair%d.mps" % seed
        with open(os.path.join(work, mps), "w") as f:
            f.write(staircase(seed, o.periods))
        cpu, out = timed([os.path.abspath(o.tavro)], "RMPS %s\nTERSE\nGO\nQUIT\n" % mps, work)
        ccpu, cout = timed(["cbc", mps, "-solve", "-quit"], None, work)
        times[0] += cpu
        times[1] += ccpu
        ours = value(r"Objective value:\s*(\S+)", out)
        iters = value(r"at iteration:\s*(\d+)", out)
        peer = value(r"Optimal objective (\S+)", cout)
        outcome = next((l.strip() for l in out.splitlines()
                        if re.search(r"solution found|No feasible|Unbounded|failed", l)), "?")
        exact = None
        if ours is None:
            count["refused"] += 1
        elif close(ours, peer, 6e-7):
            count["agree"] += 1
        else:
            count["differ"] += 1
            if o.exact:
                g = subprocess.run(["glpsol", "--exact", "--freemps", mps, "-o", "/dev/stdout"],
                                   capture_output=True, text=True, cwd=work).stdout
                exact = value(r"Objective:\s+\S+ = (\S+)", g)
            if o.exact and not close(ours, exact, 6e-7):
                count["wrong"] += 1
        print("%5d %-30s %10s %8.2f %-20s %8.2f %s" % (
            seed, (outcome[:20] + " %.7g" % ours) if ours is not None else outcome[:30],
            "%d" % iters if iters is not None else "-", cpu, "%.10g" % peer if peer is not None else "-",
            ccpu, "%.10g" % exact if exact is not None else ""))
    print("agree %(agree)d, differ %(differ)d, refused %(refused)d, wrong %(wrong)d" % count +
          "; CPU ours %.2f s, cbc %.2f s" % tuple(times))
    return 1 if count["wrong"] else 0


if __name__ == "__main__":
    raise SystemExit(main())

#!/usr/bin/env python3
"""Imports each sample MPS file of the table (mps_optima.txt beside this script) through the
console host's RMPS, solves it and compares the outcome with the table's: an optimum under
"Global optimal" within a relative 1e-6 (the terse report prints seven digits), or the
infeasible or unbounded report.

    mps_samples.py TAVRO [--shard K/N]      --shard: every N-th row of the table from the K-th only
"""
import os
import re
import subprocess
import sys
import tempfile

OUTCOME = {"infeasible": "No feasible solution found.", "unbounded": "Unbounded solution."}


def check(tavro, path, want, work):
    if not os.path.exists(path):
        return "missing (scripts/install-deps installs it)"
    script = "TERSE\nRMPS %s\nGO\nQUIT\n" % path
    out = subprocess.run([tavro], input=script, capture_output=True, text=True, cwd=work, timeout=120).stdout
    if want in OUTCOME:
        return None if OUTCOME[want] in out else "not " + want
    m = re.search(r"Objective value:\s*(\S+)", out)
    if "Global optimal solution found" not in out or not m:
        return "no global optimum"
    got, exp = float(m.group(1)), float(want)
    if abs(got - exp) > 1e-6 * max(1.0, abs(exp)):
        return "objective %s, not %s" % (m.group(1), want)
    return None


def main():
    tavro = os.path.abspath(sys.argv[1])
    table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mps_optima.txt")
    rows = [line.split() for line in open(table) if line.strip() and not line.startswith("#")]
    if len(sys.argv) == 4 and sys.argv[2] == "--shard":
        k, n = (int(v) for v in sys.argv[3].split("/"))
        rows = rows[k::n]         # every N-th: the few long solves fall into different parts
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for path, want in rows:
            err = check(tavro, path, want, work)
            print("%-50s %s" % (path, "ok" if err is None else err))
            failed += err is not None
    sys.exit(1 if failed else 0)


main()

#!/usr/bin/env python3
"""Imports each sample MPS file of the table (mps_optima.txt beside this script) through the
console host's RMPS, solves it and compares the outcome with the table's: an optimum under
"Global optimal" within a relative 1e-6 (the terse report prints seven digits), or the
infeasible or unbounded report.

    mps_samples.py TAVRO [--shard K/N]      --shard: every N-th row of the table from the K-th only
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import difftest  # noqa: E402

OUTCOME = {"infeasible": "No feasible solution found.", "unbounded": "Unbounded solution."}


def verdict(out, want):
    """verdict - None when the output out gives the table's outcome want, else what it gives."""
    if want in OUTCOME:
        return None if OUTCOME[want] in out else "not " + want
    m = re.search(r"Objective value:\s*(\S+)", out)
    if "Global optimal solution found" not in out or not m:
        return "no global optimum"
    got, exp = float(m.group(1)), float(want)
    if abs(got - exp) > 1e-6 * max(1.0, abs(exp)):
        return "objective %s, not %s" % (m.group(1), want)
    return None


def solve(tavro, paths, work):
    """solve - the outputs of the files imported and solved in one run of the console host (a
    run costs its start), each diverted to a file of its own; where that run fails, each file in
    a run of its own."""
    script = ["TERSE"]
    for k, path in enumerate(paths):
        script += ["DIVERT out%d.txt" % k, "RMPS %s" % path, "GO", "RVRT"]
    texts, p = difftest.run_script(tavro, script + ["QUIT"], work,
                                   ["out%d.txt" % k for k in range(len(paths))], 120 * len(paths))
    if texts is not None:
        return texts
    if len(paths) > 1:
        return [solve(tavro, [path], work)[0] for path in paths]
    out = os.path.join(work, "out0.txt")   # one file: whatever the host wrote before it failed
    return [(open(out).read() if os.path.exists(out) else "") + (p.stdout if p else "")]


def main():
    tavro = os.path.abspath(sys.argv[1])
    table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mps_optima.txt")
    rows = [line.split() for line in open(table) if line.strip() and not line.startswith("#")]
    if len(sys.argv) == 4 and sys.argv[2] == "--shard":
        k, n = (int(v) for v in sys.argv[3].split("/"))
        rows = rows[k::n]         # every N-th: the few long solves fall into different parts
    failed = 0
    missing = "missing (scripts/install-deps installs it)"
    with tempfile.TemporaryDirectory() as work:
        present = [path for path, _ in rows if os.path.exists(path)]
        outs = dict(zip(present, solve(tavro, present, work))) if present else {}
        for path, want in rows:
            err = verdict(outs[path], want) if path in outs else missing
            print("%-50s %s" % (path, "ok" if err is None else err))
            failed += err is not None
    sys.exit(1 if failed else 0)


main()

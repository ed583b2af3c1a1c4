#!/usr/bin/env python3
"""The public test instances of ../shared/realdata (Netlib LPs and MIPLIB 3 models in MPS, with
their known optima in its README.md), each read by the console host with RMPS and solved with
GO, and given to the cbc command, alternating A B B A ...: the CPU time (user and system) and
the wall time of every run, the medians and the medians of the pairwise ratios ours / cbc, the
1-minute load average before and after each model, and each optimum checked against the
README's (ours to its seven printed digits, cbc's to 1e-7 of its value).

    bench/realdata.py build/bin/tavro [--pairs N] [--timlim S] [--dir DIR] [--engine-order] [--rest S] [NAME ...]

NAME picks models by file name without .mps.gz (default: all). --timlim gives both programs
their time limit (TIMLIM, -sec; default 120 s). The exit code is 1 when an optimum of ours is
wrong (a run that prints none, stopped or refused, is counted apart).

--rest S waits S seconds after each run, so that a long model does not raise the load average
that its own runs are measured at (one busy process alone brings it to 1 within minutes).

--engine-order gives both programs the model in the order of columns that the engine solves it
in: RMPS writes a file's model as text with the objective first, and the generated model
numbers its columns as they first appear there, so the columns with a cost come first. The
model is read with RMPS, saved with SMPS and rewritten in fixed columns; both programs then read
that one file. The searches of an integer model hang on its column order (ties among branching
candidates go to the first column), so this compares the two searches on one order.
"""
import argparse, gzip, os, re, shutil, statistics, tempfile, time

from pairs import spawn   # beside this script

HERE = os.path.dirname(os.path.abspath(__file__))


def known(folder):
    """The README's table: per file name (without .mps.gz) its kind and optimum."""
    table = {}
    with open(os.path.join(folder, "README.md")) as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) > 3 and cells[0].endswith(".mps.gz"):
                table[cells[0][:-len(".mps.gz")]] = (cells[1], float(cells[3].replace(",", "")))
    return table


def timed(cmd, stdin, cwd):
    """CPU seconds (user and system), wall seconds and the output of one run of cmd: under a
    high load the CPU time says more than the wall time, which waits for the processors."""
    with open(stdin or os.devnull, "rb") as inp, tempfile.TemporaryFile() as out:
        old = os.getcwd()
        os.chdir(cwd)
        try:
            t0 = time.monotonic()
            pid = spawn(cmd, inp, out)
        finally:
            os.chdir(old)
        ru = os.wait4(pid, 0)[2]
        wall = time.monotonic() - t0
        out.seek(0)
        return ru.ru_utime + ru.ru_stime, wall, out.read().decode(errors="replace")


def ours_value(text):
    """Our outcome line and objective (None when no objective is printed)."""
    outcome = next((l.strip() for l in text.splitlines()
                    if re.search(r"solution found|No feasible|Unbounded|time limit|failed|error code", l)), "?")
    m = re.search(r"Objective value:\s*(\S+)", text)
    return outcome, float(m.group(1)) if m else None


def cbc_value(text):
    """The cbc command's outcome line and objective."""
    m = re.search(r"Optimal objective (\S+)", text) or re.search(r"Objective value:\s*(\S+)", text)
    lines = [l.strip() for l in text.splitlines()
             if re.match(r"(Result - |Optimal objective|Primal infeasible|Dual infeasible|Stopped)", l)]
    return (lines[-1] if lines else "?")[:48], float(m.group(1)) if m else None


def effort(text):
    """The cbc command's work: its nodes (its iterations for an LP); ours is in our outcome line."""
    m = re.search(r"^Enumerated nodes:\s*(\d+)", text, re.M)
    if m:
        return m.group(1) + " nodes"
    m = re.search(r"^(?:Total iterations|Iterations):\s*(\d+)", text, re.M) or re.search(r"Optimal objective \S+ - (\d+) iterations", text)
    return m.group(1) + " it" if m else ""


def fixed_mps(free, fixed):
    """The free MPS file free rewritten in the fixed columns that both programs read: rows and
    columns renamed R0000001 ... and C0000001 ... in their order (the engine's names may pass 8
    characters), numbers of up to 12 characters."""
    out, section, names = [], None, {}

    def short(name, kind):
        if name not in names:
            names[name] = "%s%07d" % (kind, 1 + sum(1 for v in names.values() if v[0] == kind))
        return names[name]

    with open(free) as f:
        for line in f:
            if not line.strip():
                continue
            if not line[0].isspace():
                section = line.split()[0]
                out.append(line.rstrip())
                continue
            t = line.split()
            if any(len(w) > 12 for w in t if re.match(r"^[-+.0-9eE]+$", w)):
                raise SystemExit("%s: a number too long for fixed MPS: %s" % (free, line.strip()))
            if "'MARKER'" in t:
                out.append("    %-8s  %-8s                 %s" % (t[0], t[1], t[2]))
            elif section == "ROWS":
                out.append(" %-2s %-8s" % (t[0], short(t[1], "R")))
            elif section == "BOUNDS":
                out.append(" %-2s %-8s  %-8s  %s" % (t[0], t[1], short(t[2], "C"), t[3] if len(t) > 3 else ""))
            else:  # COLUMNS, RHS, RANGES: a name and one or two pairs
                first = short(t[0], "C") if section == "COLUMNS" else t[0]
                row = "    %-8s  %-8s  %-12s" % (first, short(t[1], "R"), t[2])
                if len(t) > 3:
                    row += "   %-8s  %s" % (short(t[3], "R"), t[4])
                out.append(row)
    with open(fixed, "w") as f:
        f.write("\n".join(out) + "\n")


def engine_order(tavro, work, name):
    """The model of name.mps in work rewritten in the engine's order of columns, in place."""
    script = os.path.join(work, name + "-order.tvs")
    with open(script, "w") as f:
        f.write("RMPS %s.mps\nSMPS %s-free.mps\nQUIT\n" % (name, name))
    _, _, text = timed([tavro], script, work)
    free = os.path.join(work, name + "-free.mps")
    if not os.path.exists(free):
        raise SystemExit("%s: SMPS wrote nothing:\n%s" % (name, text))
    fixed_mps(free, os.path.join(work, name + ".mps"))


def agrees(value, optimum, rel):
    return value is not None and abs(value - optimum) <= rel * max(1.0, abs(optimum))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tavro")
    ap.add_argument("--pairs", type=int, default=3)
    ap.add_argument("--timlim", type=int, default=120)
    ap.add_argument("--dir", default=os.path.join(HERE, "..", "..", "shared", "realdata"))
    ap.add_argument("--engine-order", action="store_true")
    ap.add_argument("--rest", type=float, default=0.0)
    ap.add_argument("names", nargs="*")
    o = ap.parse_intermixed_args()
    tavro = os.path.abspath(o.tavro)
    table = known(o.dir)
    names = o.names or sorted(table)
    work = tempfile.mkdtemp(prefix="tavro-realdata-")
    wrong = refused = 0
    rows = []
    for name in names:
        kind, optimum = table[name]
        with gzip.open(os.path.join(o.dir, name + ".mps.gz"), "rb") as src, \
                open(os.path.join(work, name + ".mps"), "wb") as dst:
            shutil.copyfileobj(src, dst)
        if o.engine_order:
            engine_order(tavro, work, name)
        script = os.path.join(work, name + ".tvs")
        with open(script, "w") as f:
            f.write("SET TIMLIM %d\nRMPS %s.mps\nTERSE\nGO\nQUIT\n" % (o.timlim, name))
        sides = {"A": ([tavro], script), "B": (["cbc", name + ".mps", "-sec", str(o.timlim), "-solve", "-quit"], None)}
        load0 = os.getloadavg()[0]
        got = {"A": [], "B": []}
        print("%s (%s), optimum %.12g" % (name, kind, optimum))
        for k in range(o.pairs):
            for side in ("A", "B") if k % 2 == 0 else ("B", "A"):
                cpu, wall, text = timed(sides[side][0], sides[side][1], work)
                time.sleep(o.rest)
                outcome, value = ours_value(text) if side == "A" else cbc_value(text)
                # ours prints seven digits; cbc's LP optimum ten
                ok = agrees(value, optimum, 6e-7 if side == "A" else 1e-7)
                wrong += side == "A" and value is not None and not ok
                refused += side == "A" and value is None
                got[side].append((cpu, wall))
                print("  %s %-4s cpu %8.2f s  wall %8.2f s  load %5.1f  %s %s  %s  %s" % (
                    side, "ours" if side == "A" else "cbc", cpu, wall, os.getloadavg()[0],
                    "%.10g" % value if value is not None else "-",
                    "right" if ok else "none" if value is None else "WRONG", outcome, effort(text) if side == "B" else ""))
        load1 = os.getloadavg()[0]
        med = lambda side, f: statistics.median(r[f] for r in got[side])
        ratio = lambda f: statistics.median(a[f] / b[f] for a, b in zip(got["A"], got["B"]) if b[f] > 0)
        rows.append((name, med("A", 0), med("B", 0), ratio(0), med("A", 1), med("B", 1), ratio(1), load0, load1))
    print()
    print("%-10s %9s %9s %7s %9s %9s %7s  %s" % ("model", "ours CPU", "cbc CPU", "ratio", "ours wall",
                                                  "cbc wall", "ratio", "load before/after"))
    for r in rows:
        print("%-10s %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f  %.1f / %.1f" % r)
    if o.engine_order:
        print("both programs read each model in the engine's order of columns (--engine-order)")
    print("medians of %d pairs (A B, B A, ...), CPU (user and system) and wall seconds; runs of ours "
          "with a wrong optimum: %d, without one: %d" % (o.pairs, wrong, refused))
    shutil.rmtree(work)
    return 1 if wrong else 0


if __name__ == "__main__":
    raise SystemExit(main())

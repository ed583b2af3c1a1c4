#!/usr/bin/env python3
"""The public integer instances of ../shared/realdata (bell5, misc07, mod011, dsbmip) through the
console host (RMPS, GO) and through the cbc command on the same MPS file, alternating A B B A,
each run timed as a whole process: CPU seconds (user and system, from the kernel's accounting),
wall seconds, each run's outcome checked against the optimum that the folder's README gives, and
per model the medians, the median of the pairwise CPU and wall ratios (engine / cbc) and the
1-minute load average before and after.

    bench/realmip.py build/bin/tavro [--pairs N] [--only NAME ...] [--data DIR] [--timlim S]
                                     [--set PARAM=VALUE ...] [--each]

A run is right when it ends with a proven optimum ("Global optimal solution found" here,
"Optimal solution found" from cbc) whose objective agrees with the README's to the digits
printed. --timlim gives both sides the same limit in seconds (SET TIMLIM, -sec); a run that
ends without the optimum is shown as such and counts in the medians with its time. --set adds
SET lines before GO. The exit code is 1 when any run is wrong.
"""
import argparse, gzip, os, re, shutil, statistics, sys, tempfile, time

MODELS = ["bell5", "misc07", "mod011", "dsbmip"]
HERE = os.path.dirname(os.path.abspath(__file__))


def optima(data):
    """The optimum of each model from the README's table (file | kind | size | optimum | ...)."""
    best = {}
    with open(os.path.join(data, "README.md")) as f:
        for line in f:
            cells = [c.strip() for c in line.split("|")]
            if len(cells) > 4 and cells[1].endswith(".mps.gz") and cells[2] == "MIP":
                best[cells[1][:-len(".mps.gz")]] = float(cells[4])
    return best


def run(cmd, stdin_text, cwd, limit):
    """CPU seconds, wall seconds and output text of one run of cmd in cwd (stopped after limit
    seconds), from the kernel's accounting of the finished process."""
    with tempfile.TemporaryFile() as inp, tempfile.TemporaryFile() as out:
        inp.write(stdin_text.encode())
        inp.seek(0)
        path = shutil.which(cmd[0]) or cmd[0]
        t0 = time.monotonic()
        old = os.getcwd()
        os.chdir(cwd)
        try:
            pid = os.posix_spawn(path, cmd, os.environ, file_actions=[
                (os.POSIX_SPAWN_DUP2, inp.fileno(), 0), (os.POSIX_SPAWN_DUP2, out.fileno(), 1),
                (os.POSIX_SPAWN_DUP2, out.fileno(), 2)])
        finally:
            os.chdir(old)
        while True:
            done, _, ru = os.wait4(pid, os.WNOHANG)
            if done:
                break
            if time.monotonic() - t0 > limit:
                os.kill(pid, 15)
                ru = os.wait4(pid, 0)[2]
                break
            time.sleep(0.005)
        wall = time.monotonic() - t0
        out.seek(0)
        text = out.read().decode(errors="replace")
    return ru.ru_utime + ru.ru_stime, wall, text


def ours(text):
    """Proven, objective and iterations of the host's output."""
    proven = "Global optimal solution found" in text
    m = re.search(r"Objective value:\s*(\S+)", text)
    it = re.search(r"found at iteration:\s*(\d+)", text)
    return proven, float(m.group(1)) if m else None, it.group(1) + " it" if it else ""


def theirs(text):
    """Proven, objective and nodes of the cbc command's output."""
    proven = re.search(r"^Result - Optimal solution found", text, re.M) is not None
    m = re.search(r"^Objective value:\s*(\S+)", text, re.M)
    nodes = re.search(r"^Enumerated nodes:\s*(\d+)", text, re.M)
    return proven, float(m.group(1)) if m else None, nodes.group(1) + " nodes" if nodes else ""


def right(got, best, digits):
    """True when a proven objective agrees with the optimum to the digits printed."""
    proven, value, _ = got
    return proven and value is not None and abs(value - best) <= 0.6 * 10 ** -(digits - 1) * max(1.0, abs(best))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tavro")
    ap.add_argument("--pairs", type=int, default=2, help="A B B A ... pairs per model")
    ap.add_argument("--only", nargs="*", default=MODELS)
    ap.add_argument("--data", default=os.path.join(HERE, "..", "..", "shared", "realdata"))
    ap.add_argument("--timlim", type=int, default=0, help="seconds for each side (0: none)")
    ap.add_argument("--set", nargs="*", default=[], help="PARAM=VALUE for SET before GO")
    ap.add_argument("--each", action="store_true", help="print every run")
    o = ap.parse_args()
    tavro = os.path.abspath(o.tavro)
    best = optima(o.data)
    wrong = 0
    with tempfile.TemporaryDirectory() as work:
        print("%-8s %9s %9s %9s %9s %8s %8s  %s" % ("model", "ours CPU", "cbc CPU", "ours wall", "cbc wall",
                                                 "CPU x", "wall x", "load before/after, work"))
        for name in o.only:
            mps = os.path.join(work, name + ".mps")
            with gzip.open(os.path.join(o.data, name + ".mps.gz"), "rb") as src, open(mps, "wb") as dst:
                shutil.copyfileobj(src, dst)
            script = "RMPS %s.mps\nTERSE\n" % name
            script += "".join("SET %s %s\n" % tuple(s.split("=", 1)) for s in o.set)
            if o.timlim:
                script += "SET TIMLIM %d\n" % o.timlim
            script += "GO\nQUIT\n"
            cbc = ["cbc", name + ".mps"] + (["-sec", str(o.timlim)] if o.timlim else []) + ["-solve", "-quit"]
            limit = 3 * o.timlim + 60 if o.timlim else 3600
            sides = {"A": ([tavro], script, ours, 7), "B": (cbc, "", theirs, 10)}
            load0 = os.getloadavg()[0]
            got = {"A": [], "B": []}
            for k in range(o.pairs):
                for side in ("A", "B") if k % 2 == 0 else ("B", "A"):
                    cmd, text, read, digits = sides[side]
                    cpu, wall, out = run(cmd, text, work, limit)
                    res = read(out)
                    ok = right(res, best[name], digits)
                    wrong += not ok
                    got[side].append((cpu, wall, res[2], ok))
                    if o.each or not ok:
                        print("  %s %s %2d  %8.2f CPU %8.2f wall  %s  %s%s" % (
                            name, "ours" if side == "A" else "cbc ", k + 1, cpu, wall, res[1], res[2],
                            "" if ok else "  NOT THE OPTIMUM"))
                    sys.stdout.flush()
            load1 = os.getloadavg()[0]
            med = lambda side, f: statistics.median(r[f] for r in got[side])
            ratio = lambda f: statistics.median(a[f] / b[f] for a, b in zip(got["A"], got["B"]) if b[f] > 0)
            print("%-8s %9.2f %9.2f %9.2f %9.2f %8.2f %8.2f  %.1f/%.1f, %s; %s" % (
                name, med("A", 0), med("B", 0), med("A", 1), med("B", 1), ratio(0), ratio(1), load0, load1,
                got["A"][0][2], got["B"][0][2]))
            sys.stdout.flush()
            os.remove(mps)
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()

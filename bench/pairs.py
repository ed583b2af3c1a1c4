#!/usr/bin/env python3
"""Two commands timed against each other as whole processes, in the order A B B A A B ..., so
that a run that pays for the one before it (the kernel reclaiming a large run's memory) is
charged to each side alike: CPU time (user and system, from the kernel's accounting of each
finished run) and wall time, the medians, and the median of the pairwise ratios
A / B, with the load average before and after.

    bench/pairs.py [--pairs N] [--cwd DIR] [--stdin-a FILE] [--stdin-b FILE] 'COMMAND A' 'COMMAND B'

Example (start-up): bench/pairs.py --pairs 21 --stdin-a startup.tvs 'build/bin/tavro' \
    'glpsol -m startup.mod'
"""
import argparse, os, shlex, shutil, statistics, time


def run(cmd, stdin, cwd):
    """CPU seconds and wall seconds of one run of cmd, from the kernel's accounting of the
    finished process. It is spawned without copying this interpreter (posix_spawn), whose pages
    would otherwise count; for the same reason its peak memory is not this script's to read."""
    old = os.getcwd()
    os.chdir(cwd or old)
    try:
        with open(stdin or os.devnull, "rb") as inp, open(os.devnull, "wb") as out:
            path = shutil.which(cmd[0]) or cmd[0]
            t0 = time.monotonic()
            pid = os.posix_spawn(path, cmd, os.environ, file_actions=[
                (os.POSIX_SPAWN_DUP2, inp.fileno(), 0), (os.POSIX_SPAWN_DUP2, out.fileno(), 1),
                (os.POSIX_SPAWN_DUP2, out.fileno(), 2)])
            _, _, ru = os.wait4(pid, 0)
            wall = time.monotonic() - t0
    finally:
        os.chdir(old)
    return ru.ru_utime + ru.ru_stime, wall


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pairs", type=int, default=7)
    ap.add_argument("--cwd")
    ap.add_argument("--stdin-a")
    ap.add_argument("--stdin-b")
    ap.add_argument("a")
    ap.add_argument("b")
    o = ap.parse_args()
    sides = {"A": (shlex.split(o.a), o.stdin_a), "B": (shlex.split(o.b), o.stdin_b)}
    load0 = os.getloadavg()[0]
    for side in "AB":   # one warm-up each: the files in the page cache
        run(*sides[side], o.cwd)
    got = {"A": [], "B": []}
    for k in range(o.pairs):
        for side in ("A", "B") if k % 2 == 0 else ("B", "A"):
            got[side].append(run(*sides[side], o.cwd))
    load1 = os.getloadavg()[0]
    med = lambda side, f: statistics.median(r[f] for r in got[side])
    ratio = lambda f: statistics.median(a[f] / b[f] for a, b in zip(got["A"], got["B"]) if b[f] > 0)
    print("pairs %d, load average %.1f before, %.1f after" % (o.pairs, load0, load1))
    print("%-6s %10s %10s" % ("", "CPU s", "wall s"))
    for side in "AB":
        print("%-6s %10.4f %10.4f" % (side, med(side, 0), med(side, 1)))
    print("%-6s %10.3f %10.3f" % ("A / B", ratio(0), ratio(1)))


if __name__ == "__main__":
    main()

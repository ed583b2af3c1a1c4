#!/usr/bin/env python3
"""Two commands timed against each other as whole processes, in the order A B B A A B ..., so
that a run that pays for the one before it (the kernel reclaiming a large run's memory) is
charged to each side alike: CPU time (user and system, from the kernel's accounting of each
finished run) and wall time, the medians, and the median of the pairwise ratios
A / B, with the load average before and after.

    bench/pairs.py [--pairs N] [--cwd DIR] [--stdin-a FILE] [--stdin-b FILE]
                   [--until TEXT [--watch-a FILE] [--watch-b FILE]] [--each] 'COMMAND A' 'COMMAND B'

With --until a run is timed from its start until TEXT first shows in the file that --watch-a
or --watch-b names for its side (removed before each run), or else in its standard output; its
CPU time is the kernel's count at that moment. The run then ends by itself (after 60 s it is
stopped; so is a run that shows no TEXT in 600 s). --each prints every run as it ends.

Example (start-up): bench/pairs.py --pairs 21 --stdin-a startup.tvs 'build/bin/tavro' \
    'glpsol -m startup.mod'
Example (the windowed program against the console on one script, see bench/windowgen.sh):
    bench/pairs.py --until 'Objective value' --watch-a run.log \
    'build/bin/TAVRO80 -Tpairs.tvs -Lrun.log' 'build/bin/tavro -T pairs.tvs'
"""
import argparse, os, shlex, shutil, signal, statistics, tempfile, time

TICK = os.sysconf("SC_CLK_TCK")


def spawn(cmd, inp, out):
    path = shutil.which(cmd[0]) or cmd[0]
    return os.posix_spawn(path, cmd, os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, inp.fileno(), 0), (os.POSIX_SPAWN_DUP2, out.fileno(), 1),
        (os.POSIX_SPAWN_DUP2, out.fileno(), 2)])


def cpu_now(pid):
    """User and system seconds of a running process (all its threads), from /proc."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def reap(pid, limit):
    """Waits for the process; one that outlives the limit is stopped."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        done, _, ru = os.wait4(pid, os.WNOHANG)
        if done:
            return ru
        time.sleep(0.01)
    os.kill(pid, signal.SIGTERM)
    return os.wait4(pid, 0)[2]


def watch(pid, path, text, t0, limit=600):
    """CPU and wall seconds when text first shows in the file, or at the end of the process
    when it never does (then wall is negated, so that the run is reported); a process that
    neither shows it nor ends within the limit (a box waiting for an answer) is stopped."""
    seen, keep = b"", len(text) - 1
    offset = 0
    while True:
        if time.monotonic() - t0 > limit:
            os.kill(pid, signal.SIGTERM)
        try:
            with open(path, "rb") as f:
                f.seek(offset)
                got = f.read()
        except FileNotFoundError:
            got = b""
        offset += len(got)
        seen = seen[-keep:] + got if keep else got
        if text in seen:
            wall = time.monotonic() - t0
            return cpu_now(pid), wall
        done, _, ru = os.wait4(pid, os.WNOHANG)
        if done:
            return ru.ru_utime + ru.ru_stime, -(time.monotonic() - t0)
        time.sleep(0.002)


def run(cmd, stdin, cwd, until=None, watched=None):
    """CPU seconds and wall seconds of one run of cmd, from the kernel's accounting of the
    finished process (or, with until, of the process when the text showed). It is spawned
    without copying this interpreter (posix_spawn), whose pages would otherwise count; for the
    same reason its peak memory is not this script's to read."""
    old = os.getcwd()
    os.chdir(cwd or old)
    try:
        with open(stdin or os.devnull, "rb") as inp, tempfile.NamedTemporaryFile() as out:
            sink = out if until and not watched else open(os.devnull, "wb")
            if watched and os.path.exists(watched):
                os.remove(watched)
            t0 = time.monotonic()
            pid = spawn(cmd, inp, sink)
            if until:
                got = watch(pid, watched or out.name, until.encode(), t0)
                reap(pid, 60)
            else:
                ru = os.wait4(pid, 0)[2]
                got = ru.ru_utime + ru.ru_stime, time.monotonic() - t0
            if sink is not out:
                sink.close()
    finally:
        os.chdir(old)
    if got[1] < 0:
        print("%s: the text never showed" % " ".join(cmd))
    return got[0], abs(got[1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pairs", type=int, default=7)
    ap.add_argument("--cwd")
    ap.add_argument("--stdin-a")
    ap.add_argument("--stdin-b")
    ap.add_argument("--until")
    ap.add_argument("--watch-a")
    ap.add_argument("--watch-b")
    ap.add_argument("--each", action="store_true", help="print every run")
    ap.add_argument("a")
    ap.add_argument("b")
    o = ap.parse_args()
    sides = {"A": (shlex.split(o.a), o.stdin_a, o.cwd, o.until, o.watch_a),
             "B": (shlex.split(o.b), o.stdin_b, o.cwd, o.until, o.watch_b)}
    load0 = os.getloadavg()[0]
    for side in "AB":   # one warm-up each: the files in the page cache
        run(*sides[side])
    got = {"A": [], "B": []}
    for k in range(o.pairs):
        for side in ("A", "B") if k % 2 == 0 else ("B", "A"):
            got[side].append(run(*sides[side]))
            if o.each:
                print("%s %2d %10.4f %10.4f  load %.1f" % ((side, k + 1) + got[side][-1] + os.getloadavg()[:1]))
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

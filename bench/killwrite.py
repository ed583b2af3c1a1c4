#!/usr/bin/env python3
"""Runs killed while they write: each kind of output the engine writes (an @TEXT table written
and appended, SMPS, SMPI, FREEZE, SAVE, the workbook export) is written over an old file by the console host, which is
killed at a random moment of its run (kill -9, SIGTERM or SIGHUP). After each kill the file must
be the old one or a whole new one, never a mix, and (for the signals that can be caught) no temporary
file may be left; after kill -9 the next write of the file must clean what was left.

    bench/killwrite.py build/bin/tavro [KILLS] [SEED] [--kinds=text,append,...] [--signals=9,15,1]

KILLS runs per kind and signal (default 40). One line per kind and signal: kills, old, new, torn,
litter left by the kill, litter left after the next write, exit statuses seen.
"""
import io, os, random, shutil, signal, subprocess, sys, tempfile, time, zipfile

args = [a for a in sys.argv[1:] if not a.startswith("--")]
opts = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--"))
tavro = os.path.abspath(args[0])
kills = int(args[1]) if len(args) > 1 else 40
seed = int(args[2]) if len(args) > 2 else 1
N = 20000

MODEL = f"""MODEL:
SETS:
 S /1..{N}/: X;
ENDSETS
DATA:
 @TEXT(@OUT) = S, X;
ENDDATA
MAX = @SUM(S(I): X(I));
@FOR(S(I): X(I) <= 2);
END
TERSE
"""

# kind: (target, old content, script)
KINDS = {
    "text": ("out.txt", "old table\n", MODEL.replace("@OUT", "'out.txt'") + "GO\n"),
    "append": ("out.txt", "first run\n", MODEL.replace("@OUT", "'out.txt', 'a'") + "GO\n"),
    "smps": ("m.mps", "old mps\n", MODEL.replace("@OUT", "'x.txt'") + "SMPS m.mps\n"),
    "smpi": ("m.mpi", "old mpi\n", MODEL.replace("@OUT", "'x.txt'") + "SMPI m.mpi\n"),
    "freeze": ("TAVRO.CNF", "! TAVRO Custom Configuration Data:\r\nLINLEN=  90\r\n",
               MODEL.replace("@OUT", "'x.txt'") + "GO\nSET LINLEN 80\nSET ITRLIM 500\nFREEZE\n"),
    "save": ("m.tvr", "MODEL:\nMAX = Y;\nY < 1;\nEND\n", MODEL.replace("@OUT", "'x.txt'") + "GO\nSAVE m.tvr\n"),
}
# The workbook export: the test workbook of the end-to-end cases, its ranges written back.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "data", "ole_io.plan.xlsx.in"), "rb") as f:
    KINDS["workbook"] = ("plan.xlsx", f.read(), MODEL.replace("@OUT", "'x.txt'").replace(
        "ENDDATA", " @OLE('plan.xlsx', 'SHIP') = X;\n @OLE('plan.xlsx', 'ST') = @STATUS();\nENDDATA")
        .replace(f"/1..{N}/", "/1..3/") + "GO\n")


def run(folder, script, sig=None, after=None):
    """The host on the script in folder; killed by sig after `after` seconds when given. Its exit
    status (negative: the signal that ended it) and the seconds it ran."""
    start = time.monotonic()
    p = subprocess.Popen([tavro], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    p.stdin.write(script.encode())
    p.stdin.close()
    if sig is not None:
        try:
            p.wait(timeout=after)
        except subprocess.TimeoutExpired:
            p.send_signal(sig)
    rc = p.wait()
    return rc, time.monotonic() - start


def temps(folder):
    return sum(1 for f in os.listdir(folder) if f.startswith(".tavro-"))


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def whole(kind, got, old, new):
    """Whether a file other than the old one is a whole new one. A SIGTERM or SIGHUP interrupts the
    solve, whose table then holds the values the interrupted solve had: a whole table has a line
    for every member, each a member and a number."""
    if got is None:
        return False
    if kind == "workbook":
        try:
            return zipfile.ZipFile(io.BytesIO(got)).testzip() is None
        except zipfile.BadZipFile:
            return False
    if kind in ("text", "append"):
        text = got.decode(errors="replace")
        if kind == "append":
            if not text.startswith(KINDS["append"][1]):
                return False
            text = text[len(KINDS["append"][1]):]
        lines = text.split("\n")
        return len(lines) == N + 1 and lines[-1] == "" and all(
            len(l.split()) == 2 and l.split()[0] == str(k + 1) for k, l in enumerate(lines[:-1]))
    return got == new


def main():
    rnd = random.Random(seed)
    kinds = opts.get("kinds", ",".join(KINDS)).split(",")
    sigs = [int(s) for s in opts.get("signals", "9,15,1").split(",")]
    base = tempfile.mkdtemp(prefix="killwrite.")
    try:
        for kind in kinds:
            target, old, script = KINDS[kind]
            ref = os.path.join(base, "ref")
            os.makedirs(ref)
            if isinstance(old, str):
                old = old.encode()
            with open(os.path.join(ref, target), "wb") as f:
                f.write(old)
            _, span = run(ref, script)
            new = read(os.path.join(ref, target))
            shutil.rmtree(ref)
            for sig in sigs:
                counts = {"old": 0, "new": 0, "torn": 0}
                litter = after = 0
                statuses = {}
                for k in range(kills):
                    d = os.path.join(base, f"{kind}.{sig}.{k}")
                    os.makedirs(d)
                    with open(os.path.join(d, target), "wb") as f:
                        f.write(old)
                    rc, _ = run(d, script, sig, rnd.uniform(0, span * 1.1))
                    statuses[rc] = statuses.get(rc, 0) + 1
                    got = read(os.path.join(d, target))
                    counts["old" if got == old else "new" if whole(kind, got, old, new) else "torn"] += 1
                    left = temps(d)
                    litter += left > 0
                    if left:
                        run(d, script)
                        after += temps(d) > 0
                    shutil.rmtree(d)
                print(f"{kind:7s} signal {sig:2d}: {kills} kills, {counts['old']} old, {counts['new']} new, "
                      f"{counts['torn']} torn, {litter} left litter, {after} litter after the next write; "
                      f"statuses {dict(sorted(statuses.items()))}  (a whole run {span:.2f} s)", flush=True)
    finally:
        shutil.rmtree(base, ignore_errors=True)


main()

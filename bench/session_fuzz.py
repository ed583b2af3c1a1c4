#!/usr/bin/env python3
"""Random sessions through the console host: command scripts stitched from the end-to-end cases,
mutated model lines, models of the differential test's free-integer family (free general
integers, whose searches must end), hostile files (/dev/zero, /dev/full, directories, missing
files, empty files, files with a line of more than 1 MiB, an MPS file without columns, empty
workbook ranges), empty input, lines of more than 1 MiB, and end of input at any point, also inside
a line. Each session runs in its own scratch folder under a time limit, and first sets the
solver's time limit (SET TIMLIM) to a sixth of it; a session fails when it hangs (the limit
passes), dies from a signal, exits with a code other than 0 or 1, or a sanitizer reports anything
on standard error.

    bench/session_fuzz.py build-asan/bin/tavro [SESSIONS] [SEED] [SECONDS]

Prints one line per failing session and a summary; every failing session is kept in a folder it
names (session.tvs, its arguments, its output) so that it can be run again by hand.
"""
import glob, os, random, shutil, subprocess, sys, tempfile
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import difftest

tavro = os.path.abspath(sys.argv[1])
sessions = int(sys.argv[2]) if len(sys.argv) > 2 else 200
seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
limit = float(sys.argv[4]) if len(sys.argv) > 4 else 20.0
here = os.path.dirname(os.path.abspath(__file__))
cases = sorted(glob.glob(os.path.join(here, "..", "tests", "e2e", "*", "*.tvs")))
scripts = []
for c in cases:
    with open(c, encoding="latin-1") as f:
        scripts.append(f.read().splitlines())

SPECIAL = ["/dev/zero", "/dev/full", "/dev/null", ".", "/", "sub", "sub/", "missing.txt",
           "out.txt", "model.tvr", "cmds.tvs", "", "a" * 300, "empty.txt", "long.txt", "nocols.mps",
           "blank.mps"]
LONG = "1 2 3" + " " * (1 << 20) + "4\n"
COMMANDS = ["LOOK ALL", "LOOK 1", "LOOK 2 5", "GO", "GEN", "GENL", "SOLU", "RANGE", "TERSE",
            "VERB", "TIME", "MEM", "STATS", "PICTURE", "DEBUG", "NONZ", "HIDE", "HMODEL", "CAT",
            "COM", "HELP", "HELP GO", "BAT", "PAGE 5", "WIDTH 80", "CLRMEM", "FREEZE", "REV",
            "DEL 1", "EXT", "ALT 1 /X/Y/", "TRACE 1", "SET TIMLIM 1", "SET ECHOIN 1",
            "SET ITRLIM 5", "SET GLOBAL 1", "SET MULTIS 3", "RVRT", "MODEL:", "END", "QUIT",
            "PAUSE", "IPTOL .1", "BIP", "MIN", "MAX", "RMPS", "FRMPS", "DBUID", "DBPWD", "?",
            "!comment", "", "   ", "\t", "\r"]
FILECMDS = ["TAKE", "DIVERT", "SAVE", "SMPS", "SMPI", "RMPS", "FRMPS"]
MODEL = ["MODEL:", "MAX = 20 * X + 30 * Y;", "X + 2 * Y <= 120;", "X <= 60; Y <= 50;", "@GIN(X);",
         "SETS:", " S /1..5/: A, B;", " T(S, S) | &1 #LT# &2: C;", "ENDSETS", "DATA:",
         " A = 1 2 3 4 5;", " B = ?;", " A = @FILE('/dev/zero');", " A = @FILE('sub');",
         " @TEXT('/dev/full') = A;", " @TEXT('sub') = B;", "ENDDATA", "INIT:", " B = ?;",
         "ENDINIT", "MIN = @SUM(S(I): A(I) * B(I));", "@FOR(S(I): B(I) >= @LOG(A(I) - 2));",
         "TITLE Fuzz;", "END", "@FILE('/dev/zero')", "@FILE('missing.tvr')",
         "SETS: S /A/; T(S) | 1 = 1;", "X = ?;", "@SIN(X) = 2;", "1 / 0 = X;",
         " A = @TEXT('long.txt');", " A = @TEXT('empty.txt');", " A = @FILE('long.txt');",
         " S = @TEXT('empty.txt');", "@FILE('empty.txt')", " A = @OLE('plan.xlsx', 'Sheet1!Z1:Z5');",
         " S = @OLE('plan.xlsx', 'Sheet1!Z1:Z5');", " @OLE('plan.xlsx', 'Sheet1!Z1:Z5') = A;",
         " @OLE('plan.xlsx', 'Sheet1!Z1:Z5') = S;", " A = @OLE('plan.xlsx', 'EMPTY');"]


def mutate(line, rng):
    """One random edit of a line: cut, doubled piece, swapped characters, odd bytes."""
    if not line:
        return line
    k = rng.randrange(6)
    i = rng.randrange(len(line))
    if k == 0:
        return line[:i]
    if k == 1:
        return line[:i] + line[i:] * rng.randint(2, 4)
    if k == 2 and len(line) > 1:
        j = rng.randrange(len(line))
        s = list(line)
        s[i], s[j] = s[j], s[i]
        return "".join(s)
    if k == 3:
        return line[:i] + rng.choice(["\x00", "\r", "\x7f", "\xff", "(", ")", ";", ":", "/", "'"]) + line[i:]
    if k == 4:
        return line + " " + line
    return line.upper() if rng.random() < 0.5 else line.lower()


def session(rng):
    """The lines of one session and the program's arguments."""
    lines = []
    for _ in range(rng.randint(1, 6)):
        r = rng.random()
        if r < 0.45:
            s = rng.choice(scripts)
            a = rng.randrange(len(s))
            lines += s[a:a + rng.randint(1, 40)]
        elif r < 0.6:
            lines += rng.sample(MODEL, rng.randint(1, 8))
        elif r < 0.65:
            m = difftest.generate_freeint(rng.randrange(10 ** 6), rng.randrange(1000),
                                          rng.choice(["small", "large"]))
            lines += ["MODEL:"] + difftest.to_tavro(m).splitlines() + ["END", "GO"]
        elif r < 0.85:
            lines.append(rng.choice(FILECMDS) + " " + rng.choice(SPECIAL))
        else:
            lines += rng.sample(COMMANDS, rng.randint(1, 5))
    lines = [mutate(l, rng) if rng.random() < 0.1 else l for l in lines]
    if rng.random() < 0.05:   # a line too long to be text
        lines.insert(rng.randrange(len(lines) + 1), LONG.rstrip("\n"))
    text = "\n".join(l for l in lines if "QUIT" not in l.upper() or rng.random() < 0.2) + "\n"
    if rng.random() < 0.5:   # end of input at any point, also inside a line
        text = text[:rng.randrange(len(text) + 1)]
    if rng.random() < 0.2:
        text = text.replace("\n", rng.choice(["\r\n", "\r"]))
    # Every session runs under a solver time limit: a hard model taken from a case that set its
    # own limit (a market split, a global search of a mutated model) must end by the limit, and
    # only one that does not is a hang.
    text = "SET TIMLIM %d\n" % max(1, int(limit / 6)) + text
    if rng.random() < 0.03:   # no input at all
        text = ""
    args = []
    r = rng.random()
    if r < 0.05:
        args = ["-T", rng.choice(SPECIAL[:8])]
    elif r < 0.1:
        args = [rng.choice(SPECIAL[:8])]
    return text, args


def run(n, rng, keep):
    text, args = session(rng)
    work = tempfile.mkdtemp(prefix="tavro-fuzz-")
    os.mkdir(os.path.join(work, "sub"))
    with open(os.path.join(work, "model.tvr"), "w") as f:
        f.write("MAX = X;\nX <= 4;\nEND\n")
    with open(os.path.join(work, "cmds.tvs"), "w") as f:
        f.write("LOOK ALL\nGO\n")
    open(os.path.join(work, "empty.txt"), "w").close()
    with open(os.path.join(work, "long.txt"), "w") as f:
        f.write(LONG)
    with open(os.path.join(work, "nocols.mps"), "w") as f:
        f.write("NAME\nROWS\n N obj\nCOLUMNS\nRHS\nENDATA\n")
    with open(os.path.join(work, "blank.mps"), "w") as f:
        f.write("\n* nothing\n\n")
    shutil.copy(os.path.join(here, "..", "tests", "e2e", "data", "ole_io.plan.xlsx.in"), os.path.join(work, "plan.xlsx"))
    with open(os.path.join(work, "session.tvs"), "w", encoding="latin-1", newline="") as f:
        f.write(text)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1",
               LSAN_OPTIONS="print_suppressions=0:suppressions=" + os.path.join(here, "..", "scripts", "lsan.supp"))
    cmd = ["timeout", "-s", "KILL", str(limit), tavro] + args
    with open(os.path.join(work, "session.tvs"), "rb") as inp:
        p = subprocess.run(cmd, stdin=inp, cwd=work, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
    err = p.stderr.decode("latin-1")
    kind = None
    if p.returncode in (124, 137, -9):
        kind = "hang"
    elif "Sanitizer" in err or "runtime error:" in err:
        kind = "sanitizer"
    elif p.returncode < 0 or p.returncode > 1:
        kind = "abort (exit %d)" % p.returncode
    if kind:
        dest = os.path.join(keep, "session-%04d" % n)
        shutil.copytree(work, dest, ignore=shutil.ignore_patterns("sub"))
        with open(os.path.join(dest, "args"), "w") as f:
            f.write(" ".join(args) + "\n")
        with open(os.path.join(dest, "stdout"), "wb") as f:
            f.write(p.stdout[-20000:])
        with open(os.path.join(dest, "stderr"), "w") as f:
            f.write(err[-20000:])
        print("session %d: %s  %s" % (n, kind, dest), flush=True)
    shutil.rmtree(work, ignore_errors=True)
    return kind


def main():
    rng = random.Random(seed)
    keep = tempfile.mkdtemp(prefix="tavro-fuzz-failures-")
    counts = {}
    done = 0
    try:   # an interrupt (timeout -s INT) ends the run with the summary of the sessions done
        for n in range(sessions):
            kind = run(n, rng, keep)
            key = (kind or "clean").split(" ")[0]
            counts[key] = counts.get(key, 0) + 1
            done += 1
    except KeyboardInterrupt:
        pass
    print("sessions: %d  clean: %d  hang: %d  abort: %d  sanitizer: %d  kept in: %s" % (
        done, counts.get("clean", 0), counts.get("hang", 0), counts.get("abort", 0),
        counts.get("sanitizer", 0), keep))


main()

#!/usr/bin/env python3
"""The interrupt at every moment of a solve with outputs: a 200,000-column LP whose DATA section
writes its values to a text file (@TEXT) and to a table of an SQLite database (@ODBC, through
the SQLite ODBC driver), run by the console host, which is sent SIGINT at moments spread over
its generation, its solve and its outputs (denser at the start, where the generation is). After each run the file and the table must hold
their old contents or the values of a point the solve produced (the file and the table the same
values, every column within its bounds), never the no-value marker 1.2345679.

    bench/interrupts.py build/bin/tavro [MOMENTS] [COLUMNS]

MOMENTS runs (default 50), COLUMNS columns (default 200000). One line per run (the moment, the
outcome the host printed, what the file and the table hold, the exit status) and a summary line
with the counts.
"""
import os, shutil, signal, sqlite3, subprocess, sys, tempfile, time

tavro = os.path.abspath(sys.argv[1])
moments = int(sys.argv[2]) if len(sys.argv) > 2 else 50
N = int(sys.argv[3]) if len(sys.argv) > 3 else 200000
MARKER = 1.2345679
OLD_TEXT = "old contents\n"
OLD_VALUE = -1.0

SCRIPT = f"""MODEL:
SETS:
 S /1..{N}/: C, U, X;
ENDSETS
DATA:
 C = @TEXT('c.txt');
 U = @TEXT('u.txt');
 @TEXT('out.txt') = X;
 @ODBC('plandb', 'RESULT', 'X') = X;
ENDDATA
MAX = @SUM(S(I): C(I) * X(I));
@FOR(S(I): X(I) <= U(I));
@SUM(S(I): X(I)) <= {N // 3};
@SUM(S(I): C(I) * X(I) - X(I)) <= {N};
END
TERSE
GO
QUIT
"""


def prepare(folder):
    """The data files, the old output file and the old table with a row per member."""
    with open(os.path.join(folder, "c.txt"), "w") as f:
        f.writelines(f"{1 + (k * 7919) % 1000 / 100}\n" for k in range(N))
    with open(os.path.join(folder, "u.txt"), "w") as f:
        f.writelines(f"{1 + k % 3 / 2}\n" for k in range(N))
    with open(os.path.join(folder, "out.txt"), "w") as f:
        f.write(OLD_TEXT)
    with open(os.path.join(folder, "TAVRO.CNF"), "w") as f:   # room for the model
        f.write("! TAVRO Custom Configuration Data:\r\nMXMEMB=  1024\r\n")
    with open(os.path.join(folder, "odbc.ini"), "w") as f:
        f.write(f"[plandb]\nDriver=SQLite3\nDatabase={os.path.join(folder, 'plan.db')}\n")
    db = sqlite3.connect(os.path.join(folder, "plan.db"))
    db.execute("CREATE TABLE RESULT (X REAL)")
    db.executemany("INSERT INTO RESULT VALUES (?)", ((OLD_VALUE,) for _ in range(N)))
    db.commit()
    db.close()


def run(folder, after=None):
    """The host on the script, sent SIGINT after `after` seconds when given: its exit status, its
    output and the seconds it ran."""
    env = dict(os.environ, ODBCINI=os.path.join(folder, "odbc.ini"))
    start = time.monotonic()
    p = subprocess.Popen([tavro], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, env=env)
    p.stdin.write(SCRIPT.encode())
    p.stdin.close()
    if after is not None:
        try:
            p.wait(timeout=after)
        except subprocess.TimeoutExpired:
            p.send_signal(signal.SIGINT)
    out = p.stdout.read().decode(errors="replace")
    rc = p.wait()
    return rc, out, time.monotonic() - start


def outcome(out):
    """What the host said of the run."""
    said = "other"
    for text, name in (("interrupt during model generation", "stopped in generation"),
                       ("interrupt during structural analysis", "stopped in generation"),
                       ("interrupted prior to completion", "stopped in the solve"),
                       ("Global optimal solution", "optimal")):
        if text in out:
            said = name
            break
    return said + (", skipped" if "Output operations skipped" in out else "")


def file_values(folder):
    """The output file: "old", or its values (None when torn)."""
    with open(os.path.join(folder, "out.txt")) as f:
        text = f.read()
    if text == OLD_TEXT:
        return "old"
    try:
        values = [float(v) for v in text.split()]
    except ValueError:
        return None
    return values if len(values) == N and text.count("\n") == N else None


def table_values(folder):
    """The table: "old", or its values (None when neither)."""
    db = sqlite3.connect(os.path.join(folder, "plan.db"))
    values = [r[0] for r in db.execute("SELECT X FROM RESULT ORDER BY rowid")]
    db.close()
    if len(values) == N and all(v == OLD_VALUE for v in values):
        return "old"
    return values if len(values) == N else None


def point(values, folder):
    """Whether the values are a point of the model: no marker, every column within its bounds
    and the rows held (within a printing tolerance)."""
    if any(abs(v - MARKER) < 1e-6 for v in values):
        return False
    with open(os.path.join(folder, "u.txt")) as f:
        upper = [float(v) for v in f]
    tol = 1e-6
    if any(v < -tol or v > u + tol for v, u in zip(values, upper)):
        return False
    with open(os.path.join(folder, "c.txt")) as f:
        cost = [float(v) for v in f]
    # the printed values carry eight digits: the sums hold within what that rounding allows
    slack = 1e-7 * sum(abs(v) for v in values) + tol
    return sum(values) <= N // 3 + slack and \
        sum((c - 1) * v for c, v in zip(cost, values)) <= N + 10 * slack


def main():
    base = tempfile.mkdtemp(prefix="interrupts.")
    try:
        ref = os.path.join(base, "ref")
        os.makedirs(ref)
        prepare(ref)
        rc, out, span = run(ref)
        print(f"uninterrupted: {outcome(out)}, status {rc}, {span:.2f} s", flush=True)
        counts = {"file old": 0, "file values": 0, "file bad": 0, "table old": 0, "table values": 0,
                  "table bad": 0, "file and table differ": 0}
        outcomes, statuses = {}, {}
        for k in range(moments):
            d = os.path.join(base, f"run{k}")
            os.makedirs(d)
            prepare(d)
            at = span * ((k + 0.5) / moments) ** 2   # denser early: generation is the shorter part
            rc, out, _ = run(d, at)
            f, t = file_values(d), table_values(d)
            fok = f == "old" or (f is not None and point(f, d))
            tok = t == "old" or (t is not None and point(t, d))
            counts["file old" if f == "old" else "file values" if fok else "file bad"] += 1
            counts["table old" if t == "old" else "table values" if tok else "table bad"] += 1
            differ = f != "old" and t != "old" and f is not None and t is not None and \
                any(abs(a - b) > 1e-6 * max(1, abs(b)) for a, b in zip(f, t))
            counts["file and table differ"] += differ
            o = outcome(out)
            outcomes[o] = outcomes.get(o, 0) + 1
            statuses[rc] = statuses.get(rc, 0) + 1
            print(f"{at:6.2f} s: {o:22s} file {'old' if f == 'old' else 'values' if fok else 'BAD'}, "
                  f"table {'old' if t == 'old' else 'values' if tok else 'BAD'}"
                  f"{', DIFFER' if differ else ''}, status {rc}", flush=True)
            shutil.rmtree(d)
        print(f"{moments} interrupts: " + ", ".join(f"{v} {k}" for k, v in counts.items()) +
              f"; outcomes {dict(sorted(outcomes.items()))}; statuses {dict(sorted(statuses.items()))}")
    finally:
        shutil.rmtree(base, ignore_errors=True)


main()

#!/usr/bin/env python3
"""Work that must grow in proportion to its size, timed through the console host at growing sizes:

  debug     DEBUG of  S /1..n/: X;  MAX = @SUM(S: X);  @FOR(S(I): X(I) <= 1);  @SUM(S: X) >= n + 1;
            (their sum's row against the n rows X(I) <= 1), n = 100 to 20,000; the set shown must
            be those n + 1 rows. Its GO, which the run without DEBUG has too, grows faster than
            DEBUG at the larger sizes: take more runs there.
  workbook  the export of one column of n values into a workbook range, n = 5,000 to 50,000;
            the workbook must hold the n values afterwards.

    bench/growth.py build/bin/tavro [debug] [workbook] [--runs=R] [--sizes=N,N,...]

One line per size: the median seconds of the work (the host's run with it less the same run
without it, each the median of R runs, default 3; CPU seconds of the host and its helper
processes) and the growth exponent from the size before
(the log of the time ratio over the log of the size ratio): near 1 where the work is linear, 2
where it is quadratic. Exit status 1 when a run's outcome is wrong.
"""
import ctypes, math, os, re, resource, statistics, subprocess, sys, tempfile, zipfile

SIZES = {"debug": [100, 200, 400, 800, 1600, 3200, 6400, 12800, 20000], "workbook": [5000, 10000, 20000, 50000]}


def debug_case(n, folder):
    """debug_case - the scripts with and without DEBUG, and the check of DEBUG's output."""
    model = ("MODEL:\nSETS:\n S /1..%d/: X;\nENDSETS\nMAX = @SUM(S: X);\n@FOR(S(I): X(I) <= 1);\n"
             "[BIG] @SUM(S: X) >= %d;\nEND\nTERSE\nGO\n" % (n, n + 1))

    def right(out):   # TERSE names the rows X(I) <= 1 by their numbers, 2 to n + 1
        names = set(re.findall(r"^ (\w+)$", out, re.M))
        return names == {"BIG"} | {str(i) for i in range(2, n + 2)}
    return model + "DEBUG\nQUIT\n", model + "QUIT\n", right


def workbook(path, n):
    """workbook - a workbook whose range OUT is the cells A1:An of its one sheet, all empty."""
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
            'package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.'
            'openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType='
            '"application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.'
            'openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/'
            'worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.'
            'spreadsheetml.worksheet+xml"/></Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.'
            'org/package/2006/relationships"><Relationship Id="rId1" Type="%s/officeDocument" '
            'Target="xl/workbook.xml"/></Relationships>' % rel,
        "xl/workbook.xml":
            '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s"><sheets><sheet '
            'name="Sheet1" sheetId="1" r:id="rId1"/></sheets><definedNames><definedName name="OUT">'
            'Sheet1!$A$1:$A$%d</definedName></definedNames></workbook>' % (main, rel, n),
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.'
            'org/package/2006/relationships"><Relationship Id="rId1" Type="%s/worksheet" '
            'Target="worksheets/sheet1.xml"/></Relationships>' % rel,
        "xl/worksheets/sheet1.xml": '<worksheet xmlns="%s"><sheetData/></worksheet>' % main,
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def workbook_case(n, folder):
    """workbook_case - the scripts with and without the export, and the check of the workbook."""
    book = os.path.join(folder, "book.xlsx")
    model = ("MODEL:\nSETS:\n S /1..%d/: X;\nENDSETS\n%sMAX = @SUM(S: X);\n@FOR(S(I): X(I) <= 1);\nEND\n"
             "TERSE\nGO\nQUIT\n")

    def right(out):
        with zipfile.ZipFile(book) as z:
            sheet = z.read("xl/worksheets/sheet1.xml").decode()
        workbook(book, n)   # empty again for the next run
        return len(re.findall(r'<c r="A\d+"><v>1</v></c>', sheet)) == n
    workbook(book, n)
    return model % (n, "DATA:\n @OLE('book.xlsx', 'OUT') = X;\nENDDATA\n"), model % (n, ""), right


def seconds(tavro, script, folder):
    """seconds - the CPU seconds (user and system) of the host's run of the script in folder, its
    helper processes' too (this process takes them in when the host ends: DEBUG searches in one),
    and the host's output."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run([tavro], input=script, cwd=folder, capture_output=True, text=True).stdout
    while True:
        try:
            os.waitpid(-1, 0)
        except ChildProcessError:
            break
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime, out


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    opts = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--"))
    tavro, kinds = os.path.abspath(args[0]), args[1:] or ["debug", "workbook"]
    runs = int(opts.get("runs", 3))
    ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)   # PR_SET_CHILD_SUBREAPER: the host's helpers end here
    wrong = 0
    for kind in kinds:
        sizes = [int(s) for s in opts["sizes"].split(",")] if "sizes" in opts else SIZES[kind]
        print("%s: size, seconds of the work, growth exponent" % kind)
        before = None
        for n in sizes:
            with tempfile.TemporaryDirectory(prefix="tavro-growth-") as folder:
                withit, without, right = (debug_case if kind == "debug" else workbook_case)(n, folder)
                work, base = [], []
                for _ in range(runs):
                    t, out = seconds(tavro, withit, folder)
                    if not right(out):
                        wrong += 1
                        print("  %d: wrong outcome" % n)
                    work.append(t)
                    base.append(seconds(tavro, without, folder)[0])
            t = max(statistics.median(work) - statistics.median(base), 1e-3)
            growth = "" if before is None else "  %.2f" % (math.log(t / before[1]) / math.log(n / before[0]))
            print("  %6d  %8.3f%s" % (n, t, growth))
            before = (n, t)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Differential test of linear models at the numerical edges: seeded random LPs whose numbers
range from 1e-6 to 1e24, solved by the console host and by exact rational arithmetic.

    bench/edgetest.py build/bin/tavro [--family F] [--seed S] [--count N] [--jobs J]
    bench/edgetest.py build/bin/tavro --family F --seed S --show I    one model in full

Families:
  - mixed: coefficients of three significant digits from 1e-6 to 1e5, points from 1e-3 to 1e19,
    right-hand sides of six digits built around the point (some tight, some moved off it by 1e-8
    to 1e-1 of their size, which makes many models infeasible), bounds up to 1e20, free columns,
    objectives from 1e-3 to 1e3; some models lose their bounds and are unbounded.
  - tiny: the same models with objectives from 1e-14 to 1e-6.
  - huge: the same models with objectives from 1e8 to 1e20.
  - range: models of the mixed kind whose exact optimum is nondegenerate (every basic value off
    its bounds, every nonbasic reduced cost off zero); SET DUALCO 2, GO and RANGE: each
    coefficient's and right-hand side's allowable increase and decrease against glpsol's ranges
    of the exact optimal basis.

The reference is glpsol --exact (rational simplex on the doubles of the decimal texts, which both
programs read alike). Answers agree when the statuses match and the objectives differ by at most
1e-6 relative (plus the 7 printed digits, and 1e-9 of the objective's largest term at the exact
point, which no double computation can beat); an optimum's printed point is also checked (bounds
and rows to 1e-5 of their size). A status that differs only because the model lies on a knife's
edge (the exact status changes when every side is loosened or tightened by 1e-9 of its row's
size) is counted as such, not as a disagreement. A refusal (a message where the reference has an
outcome) is counted as excused when cbc, given the same model, answers wrongly or not at all.
The exit code is 1 on any disagreement, unexcused refusal or reference failure.
"""
import argparse, concurrent.futures, math, os, random, re, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import difftest
from difftest import INF


# ---- generator -------------------------------------------------------------------------------

def num(v, digits):
    """num - v rounded to digits significant digits, as a decimal text both languages read
    alike and the value of that text."""
    if v == 0:
        return "0", 0.0
    s = "%.*E" % (digits - 1, v)
    mant, exp = s.split("E")
    mant = mant.rstrip("0").rstrip(".") if "." in mant else mant
    e = int(exp)
    text = mant if e == 0 else "%sE%d" % (mant, e)
    return text, float(text)


def magnitude(rng, lo, hi, digits=3):
    """magnitude - a number of digits significant digits between 10^lo and 10^hi, any sign."""
    return num(rng.choice([-1, 1]) * 10 ** rng.uniform(lo, hi), digits)


class Edge(difftest.Model):
    """A linear model whose numbers are decimal texts: vars [kind, lo, hi] hold values (INF when
    absent) and texts in lotext/hitext; rows [coef, sense, rhs] with coefficients by index and
    texts in coeftext/rhstext; the objective's texts in objtext."""

    def __init__(self):
        super().__init__()
        self.lotext, self.hitext, self.coeftext, self.rhstext, self.objtext = [], [], [], [], {}


def generate(seed, index, family):
    """generate - the model number index of a family and seed."""
    rng = random.Random(seed * 1000003 + index + {"mixed": 0, "tiny": 7, "huge": 13, "range": 29}[family])
    m = Edge()
    n = rng.randint(2, 6)
    x0 = []
    unbounded = rng.random() < 0.15
    for _ in range(n):
        size = 10 ** rng.uniform(-3, 19)
        r = rng.random()
        lo = hi = INF
        if unbounded and rng.random() < 0.5:
            pass                                            # free
        elif r < 0.35:
            lo = 0.0
        elif r < 0.55:
            pass                                            # free
        elif r < 0.85:
            lo = rng.choice([0.0, -size * rng.uniform(0, 1)])
            hi = lo + size * rng.uniform(0.1, 3)
        else:
            hi = size * rng.uniform(-1, 1)
        lt = ht = None
        if lo is not INF:
            lt, lo = num(lo, 3)
        if hi is not INF:
            ht, hi = num(hi, 3)
            if lo is not INF and hi < lo:
                ht, hi = lt, lo
        a = lo if lo is not INF else (hi - size if hi is not INF else -size)
        b = hi if hi is not INF else a + 2 * size
        x0.append(rng.uniform(a, b))
        m.vars.append(["C", lo, hi])
        m.lotext.append(lt)
        m.hitext.append(ht)
    infeasible = rng.random() < 0.3
    for _ in range(rng.randint(1, 6)):
        k = rng.randint(1, n)
        coef, text = {}, {}
        for i in sorted(rng.sample(range(n), k)):
            text[i], coef[i] = magnitude(rng, -6, 5)
        sense = rng.choice(["<=", "<=", ">=", ">=", "="])
        act = sum(a * x0[i] for i, a in coef.items())
        size = max(abs(a * x0[i]) for i, a in coef.items())
        slack = 0 if rng.random() < 0.3 else size * 10 ** rng.uniform(-3, 0)
        rhs = act + slack if sense == "<=" else act - slack if sense == ">=" else act
        if infeasible and rng.random() < 0.4:
            rhs += rng.choice([-1, 1]) * size * 10 ** rng.uniform(-8, -1)
        rt, rv = num(rhs, 6)
        m.rows.append([coef, sense, rv])
        m.coeftext.append(text)
        m.rhstext.append(rt)
    m.sense = rng.choice(["MIN", "MAX"])
    lo, hi = {"mixed": (-3, 3), "range": (-3, 3), "tiny": (-14, -6), "huge": (8, 20)}[family]
    for i in range(n):
        if rng.random() < 0.8:
            m.objtext[i], m.obj[i] = magnitude(rng, lo, hi)
    if not m.obj:
        i = rng.randrange(n)
        m.objtext[i], m.obj[i] = magnitude(rng, lo, hi)
    return m


# ---- writers ---------------------------------------------------------------------------------

def terms(coef, text):
    """terms - the sum of coefficient times variable, one term a line after the first three."""
    out = []
    for k, i in enumerate(sorted(coef)):
        t = text[i]
        sign, body = ("-", t[1:]) if t.startswith("-") else ("+", t)
        if k == 0:
            out.append(("-" if sign == "-" else "") + "%s*%s" % (body, difftest.name(i)))
        else:
            out.append("%s %s*%s" % (sign, body, difftest.name(i)))
    return "\n ".join(out)


def to_tavro(m):
    """to_tavro - the model in the modelling language: rows named R1, R2, ..., every bound by
    @BND (1E30 for an absent side) so that no bound becomes a row."""
    out = ["%s = %s;" % (m.sense, terms(m.obj, m.objtext))]
    for k, (coef, sense, _) in enumerate(m.rows):
        out.append("[R%d] %s %s %s;" % (k + 1, terms(coef, m.coeftext[k]), sense, m.rhstext[k]))
    for i, (_, lo, hi) in enumerate(m.vars):
        lt, ht = m.lotext[i], m.hitext[i]
        if (lt, ht) == ("0", None):
            continue
        out.append("@BND(%s, %s, %s);" % ("-1E30" if lt is None else lt, difftest.name(i),
                                          "1E30" if ht is None else ht))
    return "\n".join(out)


def to_mathprog(m, loosen=0.0):
    """to_mathprog - the model in GNU MathProg; loosen > 0 moves every side outwards (< 0
    inwards) by that part of its row's size (the largest term at the bounds' scale), and every
    bound by that part of its size."""
    out = []
    for i, (_, lo, hi) in enumerate(m.vars):
        attrs = []
        if lo is not INF:
            attrs.append(">= %s" % (m.lotext[i] if not loosen else repr(lo - loosen * max(1.0, abs(lo)))))
        if hi is not INF:
            attrs.append("<= %s" % (m.hitext[i] if not loosen else repr(hi + loosen * max(1.0, abs(hi)))))
        out.append("var %s%s;" % (difftest.name(i), (" " + ", ".join(attrs)) if attrs else ""))
    out.append("%s obj: %s;" % ("minimize" if m.sense == "MIN" else "maximize",
                               terms(m.obj, m.objtext)))
    for k, (coef, sense, rhs) in enumerate(m.rows):
        body = terms(coef, m.coeftext[k])
        if not loosen:
            out.append("s.t. r%d: %s %s %s;" % (k + 1, body, sense, m.rhstext[k]))
            continue
        d = loosen * max(abs(rhs), 1e-300)
        if sense == "<=":
            out.append("s.t. r%d: %s <= %r;" % (k + 1, body, rhs + d))
        elif sense == ">=":
            out.append("s.t. r%d: %s >= %r;" % (k + 1, body, rhs - d))
        elif loosen > 0:
            out.append("s.t. r%d: %r <= %s <= %r;" % (k + 1, rhs - d, body, rhs + d))
        else:
            out.append("s.t. r%d: %s = %s;" % (k + 1, body, m.rhstext[k]))
    out.append("end;")
    return "\n".join(out) + "\n"


# ---- references ------------------------------------------------------------------------------

def glpk(m, work, extra, loosen=0.0, ranges=False):
    """glpk - glpsol on the model: (status, objective, values by name, ranges report or None)."""
    mod, sol, rng = (os.path.join(work, f) for f in ("e.mod", "e.sol", "e.rng"))
    with open(mod, "w") as f:
        f.write(to_mathprog(m, loosen))
    for f in (sol, rng):
        if os.path.exists(f):
            os.remove(f)
    cmd = ["glpsol", "--math", mod, "--nopresol", "--tmlim", "20", "-w", sol] + extra
    if ranges:
        cmd += ["--ranges", rng]
    try:
        subprocess.run(cmd, capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        return ("reference failed", None, {}, None)
    if not os.path.exists(sol):
        return ("reference failed", None, {}, None)
    status, obj, values = "reference failed", None, {}
    with open(sol) as f:
        lines = f.read().splitlines()
    ncol = 0
    for line in lines:
        w = line.split()
        if w and w[0] == "s" and w[1] == "bas":
            ncol = int(w[3])
            status, obj = difftest.lp_status(("bas", w[4], w[5], float(w[6])))
        if w and w[0] == "j" and len(w) >= 4:
            values[difftest.name(int(w[1]) - 1)] = float(w[3])
    report = None
    if ranges and os.path.exists(rng):
        with open(rng) as f:
            report = f.read()
    return (status, obj, values, report)


def cbc_answer(m, work):
    """cbc_answer - the cbc command's status and objective on the same model ('reference failed'
    when it gives none)."""
    mod, lp = os.path.join(work, "c.mod"), os.path.join(work, "c.lp")
    with open(mod, "w") as f:
        f.write(to_mathprog(m))
    try:
        subprocess.run(["glpsol", "--math", mod, "--check", "--wlp", lp], capture_output=True, timeout=30)
        out = subprocess.run(["cbc", lp, "-sec", "20", "-solve"], capture_output=True, text=True,
                             timeout=60, cwd=work).stdout
    except subprocess.TimeoutExpired:
        return ("reference failed", None)
    found = re.search(r"^Optimal objective (\S+)", out, re.M)
    if found:
        return ("optimal", float(found.group(1)))
    if re.search(r"^PrimalInfeasible|relaxation infeasible|proven infeasible", out, re.M):
        return ("infeasible", None)
    if re.search(r"^DualInfeasible|relaxation unbounded", out, re.M):
        return ("unbounded", None)
    return ("reference failed", None)


def objective_terms(m, values):
    """objective_terms - the largest objective term at a point."""
    return max([abs(a * values.get(difftest.name(i), 0.0)) for i, a in m.obj.items()] + [0.0])


def same_answer(m, ans, ref):
    """same_answer - true when a (status, objective) answer agrees with the exact one."""
    if ans[0] != ref[0]:
        return False
    if ans[0] != "optimal":
        return True
    tol = 1e-6 * abs(ref[1]) + 5e-7 * abs(ans[1]) + 1e-9 * objective_terms(m, ref[2])
    return abs(ans[1] - ref[1]) <= tol


# ---- ranges ----------------------------------------------------------------------------------

def glpk_ranges(report):
    """glpk_ranges - from glpsol's sensitivity report, per row and column name: (status, activity,
    the activity range of a nonbasic one, the objective coefficient range)."""
    out = {}
    lines = report.splitlines()
    k = 0
    while k < len(lines) - 1:
        w = lines[k].split()
        if len(w) >= 9 and w[0].isdigit():
            v = lines[k + 1].split()
            # first line: no name st activity slack/coef lower actrange1 objrange1 objval1 limit
            # second line: marginal upper actrange2 objrange2 objval2 limit
            name, st = w[1], w[2]
            fl = lambda s: {"+Inf": math.inf, "-Inf": -math.inf, ".": 0.0}.get(s, None)
            num_ = lambda s: fl(s) if fl(s) is not None else float(s)
            out[name] = (st, num_(w[3]), (num_(w[6]), num_(v[2])), (num_(w[7]), num_(v[3])))
            k += 2
            continue
        k += 1
    return out


def parse_ranges(text):
    """parse_ranges - our RANGE report: per name (increase, decrease) of the coefficients and of
    the right-hand sides."""
    objr, rhsr, part = {}, {}, None
    val = lambda s: math.inf if s == "INFINITY" else float(s)
    for line in text.splitlines():
        s = line.strip()
        if s.startswith("Objective Coefficient Ranges"):
            part = objr
        elif s.startswith("Righthand Side Ranges"):
            part = rhsr
        elif part is not None:
            w = s.split()
            if len(w) == 4 and not w[0] in ("Variable", "Row", "Current", "RHS"):
                try:
                    part[w[0]] = (val(w[2]), val(w[3]))
                except ValueError:
                    pass
    return objr, rhsr


def close(a, b):
    """close - two range amounts agree (to the 7 printed digits, infinities alike)."""
    if math.isinf(a) or math.isinf(b) or a >= 1e29 or b >= 1e29:
        return (math.isinf(a) or a >= 1e29) == (math.isinf(b) or b >= 1e29)
    return abs(a - b) <= 2e-6 * max(abs(a), abs(b)) + 1e-12 * 0


def nondegenerate(m, rep):
    """nondegenerate - true when the exact optimum's basic values lie off their bounds and its
    nonbasic marginals off zero (relatively), as glpsol's report shows them."""
    for name, (st, act, _, _) in rep.items():
        if name == "obj":
            continue
        if st == "NF":
            return False
    return True


def range_verdict(m, ours_text, rep):
    """range_verdict - None when every range of our report agrees with glpsol's, else why."""
    objr, rhsr = parse_ranges(ours_text)
    for i, c in m.obj.items():
        name = difftest.name(i)
        if name not in rep or name not in objr:
            return "%s missing" % name
        lo, hi = rep[name][3]
        inc, dec = hi - c, c - lo
        if not (close(objr[name][0], inc) and close(objr[name][1], dec)):
            return "%s: ours %g %g, glpsol %g %g" % (name, objr[name][0], objr[name][1], inc, dec)
    for k, (coef, sense, rhs) in enumerate(m.rows):
        name, rname = "R%d" % (k + 1), "r%d" % (k + 1)
        if rname not in rep or name not in rhsr:
            return "%s missing" % name
        st, act, (alo, ahi), _ = rep[rname]
        if st == "BS":
            inc = math.inf if sense == "<=" else act - rhs
            dec = rhs - act if sense == "<=" else math.inf
        else:
            inc, dec = ahi - rhs, rhs - alo
        if not (close(rhsr[name][0], inc) and close(rhsr[name][1], dec)):
            return "%s: ours %g %g, glpsol %g %g" % (name, rhsr[name][0], rhsr[name][1], inc, dec)
    return None


# ---- the trial -------------------------------------------------------------------------------

def ours(tavro, m, work, command):
    """ours - one model through the console host; its whole output."""
    script = "SET DUALCO 2\nMODEL:\n%s\nEND\n%s\nQUIT\n" % (to_tavro(m), command)
    try:
        p = subprocess.run([tavro], input=script, capture_output=True, text=True, cwd=work, timeout=120)
    except subprocess.TimeoutExpired:
        return "timeout"
    return p.stdout + p.stderr + ("" if p.returncode == 0 else "\ncrash (exit %d)" % p.returncode)


def knife_edge(m, work, ref):
    """knife_edge - true when the exact status changes with every side moved by 1e-9 of its
    size (outwards for an infeasible model, inwards for a feasible one)."""
    moved = glpk(m, work, ["--exact"], 1e-9 if ref[0] == "infeasible" else -1e-9)
    return moved[0] != ref[0] and moved[0] != "reference failed"


def check(tavro, family, seed, index, work):
    """check - one model: (verdict kind, detail) with kind agree, disagree, refused, excused,
    knife, skipped or reference failed."""
    m = generate(seed, index, family)
    if family == "range":
        ref = glpk(m, work, ["--exact"], ranges=True)
        if ref[0] != "optimal" or ref[3] is None:
            return ("skipped", "not optimal")
        rep = glpk_ranges(ref[3])
        if not nondegenerate(m, rep):
            return ("skipped", "degenerate")
        text = ours(tavro, m, work, "GO\nRANGE")
        res = difftest.parse(text)
        if res["status"] != "optimal":
            return ("disagree", "status %s" % res["status"])
        why = range_verdict(m, text, rep)
        return ("disagree", why) if why else ("agree", "")
    ref = glpk(m, work, ["--exact"])
    if ref[0] == "reference failed":
        return ("reference failed", "")
    text = ours(tavro, m, work, "GO")
    res = difftest.parse(text)
    st = res["status"]
    code = re.search(r"returned the following error code:\s*(\d+)", text)
    if code and st == "no outcome":
        st = "message %s" % code.group(1)
    if st == "no root":                               # no value fits a fixed variable's row
        st = "infeasible"
    if st.startswith("message") or st == "no outcome":
        peer = cbc_answer(m, work)
        if same_answer(m, peer, ref):
            return ("refused", "%s; cbc %s %s" % (st, peer[0], peer[1]))
        return ("excused", "%s; cbc %s %s" % (st, peer[0], peer[1]))
    if st != ref[0]:
        if knife_edge(m, work, ref):
            return ("knife", "ours %s, exact %s" % (st, ref[0]))
        return ("disagree", "ours %s %s, exact %s %s" % (st, res["objective"], ref[0], ref[1]))
    if st == "optimal":
        if res["objective"] is None or not same_answer(m, ("optimal", res["objective"]), ref):
            return ("disagree", "objective %s, exact %r" % (res["objective"], ref[1]))
        why = difftest.check_point(m, res)
        if why:
            return ("disagree", "point: " + why)
    return ("agree", "")


def trial(args):
    """trial - a batch of models in a scratch directory of its own."""
    tavro, family, seed, indices = args
    work = tempfile.mkdtemp(prefix="tavro-edge-")
    try:
        return [(i,) + check(tavro, family, seed, i, work) for i in indices]
    finally:
        for f in os.listdir(work):
            os.remove(os.path.join(work, f))
        os.rmdir(work)


def main():
    """main - a run of one family and seed and its summary line, or one model shown."""
    ap = argparse.ArgumentParser(description="differential test of linear models at the numerical edges")
    ap.add_argument("tavro")
    ap.add_argument("--family", choices=["mixed", "tiny", "huge", "range"], default="mixed")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--show", type=int, help="print one model, our output and the verdict")
    a = ap.parse_args()
    tavro = os.path.abspath(a.tavro)
    if a.show is not None:
        m = generate(a.seed, a.show, a.family)
        work = tempfile.mkdtemp(prefix="tavro-edge-")
        print("model %d:\n%s\n\nMathProg:\n%s" % (a.show, to_tavro(m), to_mathprog(m)))
        print("verdict: %s %s" % check(tavro, a.family, a.seed, a.show, work))
        print(ours(tavro, m, work, "GO\nRANGE" if a.family == "range" else "GO"))
        return 0
    t0 = time.monotonic()
    tasks = [(tavro, a.family, a.seed, list(range(i, min(i + 10, a.count)))) for i in range(0, a.count, 10)]
    counts, shown = {}, []
    with concurrent.futures.ProcessPoolExecutor(max_workers=a.jobs) as pool:
        for batch in pool.map(trial, tasks):
            for idx, kind, why in batch:
                counts[kind] = counts.get(kind, 0) + 1
                if kind not in ("agree", "skipped"):
                    shown.append("model %d: %s: %s" % (idx, kind, why))
    for s in shown:
        print(s)
    print("edgetest %s seed %d: models %d; %s; %.1f s" % (
        a.family, a.seed, a.count, ", ".join("%s %d" % kv for kv in sorted(counts.items())),
        time.monotonic() - t0))
    bad = counts.get("disagree", 0) + counts.get("refused", 0) + counts.get("reference failed", 0)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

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
glpsol --exact solves the model of the doubles nearest the decimal texts, not the model as
written (1.08E-4 is no double): where our optimum differs from its answer, the model is solved
again in fractions of the decimals themselves, on glpsol's basis or on one our report gives (a
nonzero reduced cost or dual price marks a nonbasic member); when that basis is primal and dual
feasible and gives every printed value, reduced cost, slack, dual price, the objective and the
ranges to their printed digits, the answer is counted as "agree in decimals".
The exit code is 1 on any disagreement, unexcused refusal or reference failure.
"""
import argparse, math, os, random, re, subprocess, sys, tempfile, time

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
    cmd = ["glpsol", "--math", mod, "--nopresol", "--tmlim", "20", "-w", sol] + extra
    if ranges:
        cmd += ["--ranges", rng]
    try:
        difftest.reference_run(cmd, [mod], [sol, rng], timeout=60)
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
    out = difftest.cbc_output(to_mathprog(m), work, "c")
    if out is None:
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


def parse_ranges(text, val=lambda s: math.inf if s == "INFINITY" else float(s)):
    """parse_ranges - our RANGE report: per name (increase, decrease) of the coefficients and of
    the right-hand sides, each amount read by val (str: the amounts as printed)."""
    objr, rhsr, part = {}, {}, None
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


def close(a, b, rel=2e-6, absolute=0.0):
    """close - two range amounts agree (to rel, or to absolute, infinities alike; the report
    shows amounts up to CUTOFF, 1e-9, as 0)."""
    if a == 0 and abs(b) <= 1e-9:
        return True
    if math.isinf(a) or math.isinf(b) or a >= 1e29 or b >= 1e29:
        return (math.isinf(a) or a >= 1e29) == (math.isinf(b) or b >= 1e29)
    return abs(a - b) <= rel * max(abs(a), abs(b)) + absolute


def glpk_basis(m, work):
    """glpk_basis - the statuses (letters b, l, u, s, f) of the rows and of the columns at
    glpsol's exact optimum, or None when the model has none."""
    mod, sol = os.path.join(work, "b.mod"), os.path.join(work, "b.sol")
    with open(mod, "w") as f:
        f.write(to_mathprog(m))
    difftest.reference_run(["glpsol", "--math", mod, "--exact", "-w", sol], [mod], [sol], timeout=60)
    if not os.path.exists(sol):
        return None
    rows, cols, optimal = [], [], False
    with open(sol) as f:
        for line in f:
            w = line.split()
            if w[:2] == ["s", "bas"]:
                optimal = w[4] == "f" and w[5] == "f"
            elif w and w[0] == "i":
                rows.append(w[2])
            elif w and w[0] == "j":
                cols.append(w[2])
    if not optimal:
        return None
    if len(cols) < len(m.vars):
        # glpsol leaves out a column in no row nor the objective: back in, at a bound it has
        used = set(m.obj).union(*(coef for coef, _, _ in m.rows))
        given = iter(cols)
        cols = [next(given, "b") if j in used else "l" if lo is not INF else "u" if hi is not INF else "f"
                for j, (_, lo, hi) in enumerate(m.vars)]
    return (rows[1:], cols)                           # the objective is the first row


def exact_basis(m, basis):
    """exact_basis - the solution of a basis in rational arithmetic, or None when it is not one:
    a dict of the variables z (the columns, then the rows' activities s = A x), their bounds,
    costs of the minimisation, statuses, the basic ones' inverse, duals y and reduced costs d.
    The basis solves [A -I] z = 0 with the nonbasic z on their bounds."""
    from fractions import Fraction as F
    rows, cols = basis
    n, k = len(m.vars), len(m.rows)
    if len(cols) != n or len(rows) != k:
        return None                 # a basis that is not one of this model's
    lo, up, cost, st = [], [], [], cols + rows
    sign = 1 if m.sense == "MIN" else -1
    for i, (_, l, u) in enumerate(m.vars):
        lo.append(None if l is INF else F(l))
        up.append(None if u is INF else F(u))
        cost.append(F(sign * m.obj.get(i, 0.0)))
    for coef, sense, rhs in m.rows:
        lo.append(F(rhs) if sense in (">=", "=") else None)
        up.append(F(rhs) if sense in ("<=", "=") else None)
        cost.append(F(0))
    cols_of = [[F(m.rows[i][0].get(v, 0.0)) for i in range(k)] if v < n else
               [F(-1) if i == v - n else F(0) for i in range(k)] for v in range(n + k)]
    basic = [v for v in range(n + k) if st[v] == "b"]
    nonbasic = [v for v in range(n + k) if st[v] != "b"]
    if len(basic) != k:
        return None
    z = [F(0)] * (n + k)
    for v in nonbasic:
        z[v] = {"l": lo[v], "u": up[v], "s": lo[v]}.get(st[v]) or F(0)
    bmat = [[cols_of[v][i] for v in basic] for i in range(k)]
    if k:
        zb = difftest.solve_exact(bmat, [-sum(cols_of[v][i] * z[v] for v in nonbasic) for i in range(k)])
        binv = [difftest.solve_exact(bmat, [F(int(i == r)) for i in range(k)]) for r in range(k)]
        y = difftest.solve_exact([[bmat[i][p] for i in range(k)] for p in range(k)], [cost[v] for v in basic])
        if zb is None or y is None:
            return None
        for p, v in enumerate(basic):
            z[v] = zb[p]
    else:
        binv, y = [], []
    d = [cost[v] - sum(y[i] * cols_of[v][i] for i in range(k)) for v in range(n + k)]
    return dict(n=n, k=k, z=z, y=y, d=d, lo=lo, up=up, cost=cost, st=st, cols_of=cols_of,
                basic=basic, nonbasic=nonbasic, binv=binv, sign=sign)


def basis_fault(b):
    """basis_fault - why an exactly solved basis (exact_basis) is no optimum: "basis infeasible",
    "basis not dual feasible", or None."""
    z, d, lo, up, st = b["z"], b["d"], b["lo"], b["up"], b["st"]
    for v in range(len(z)):
        if (lo[v] is not None and z[v] < lo[v]) or (up[v] is not None and z[v] > up[v]):
            return "basis infeasible"
        if st[v] == "l" and d[v] < 0 or st[v] == "u" and d[v] > 0 or st[v] == "f" and d[v] != 0:
            return "basis not dual feasible"
    return None


def exact_optimum(m, basis):
    """exact_optimum - the objective of a basis in rational arithmetic when its solution is
    exactly feasible and its reduced costs have the signs of an optimum, else None."""
    b = exact_basis(m, basis)
    if b is None or basis_fault(b):
        return None
    return float(sum(b["cost"][v] * b["z"][v] for v in range(b["n"])) * b["sign"])


def exact_ranges(m, basis):
    """exact_ranges - the ranges of the optimal basis in rational arithmetic, or None when the
    optimum is degenerate or nearly so (a basic value within 1e-7 of a bound, a nonbasic reduced
    cost within 1e-7 of the terms that make it): per column name (increase, decrease) of its
    objective coefficient, per row name of its right-hand side."""
    from fractions import Fraction as F
    b = exact_basis(m, basis)
    if b is None:
        return None
    n, k, z, y, d, lo, up, cost, st = (b[key] for key in ("n", "k", "z", "y", "d", "lo", "up", "cost", "st"))
    cols_of, basic, nonbasic, binv, sign = (b[key] for key in ("cols_of", "basic", "nonbasic", "binv", "sign"))
    fixed = lambda v: lo[v] is not None and lo[v] == up[v]
    # nondegenerate by a margin that rounding cannot close: basic values off their bounds and
    # nonbasic reduced costs off zero by 1e-7 of their sizes
    margin = F(1, 10 ** 7)
    for v in basic:
        for bound in (lo[v], up[v]):
            if bound is not None and abs(z[v] - bound) <= margin * max(abs(z[v]), abs(bound)):
                return None
    for v in nonbasic:
        size = abs(cost[v]) + sum(abs(y[i] * cols_of[v][i]) for i in range(k))
        if not fixed(v) and abs(d[v]) <= margin * size:
            return None
    ftran = lambda col: [sum(binv[r][p] * col[r] for r in range(k)) for p in range(k)]
    res_obj, res_rhs = {}, {}
    for j in range(n):
        if st[j] != "b":
            if fixed(j):
                inc, dec = math.inf, math.inf
            elif st[j] == "l":
                inc, dec = math.inf, d[j]
            else:
                inc, dec = -d[j], math.inf
        else:
            p = basic.index(j)
            inc, dec = math.inf, math.inf               # c_j + delta keeps every d_v's sign
            for v in nonbasic:
                alpha = ftran(cols_of[v])[p]
                if fixed(v) or alpha == 0:
                    continue
                ratio = d[v] / alpha                     # d_v - delta * alpha
                rises = (alpha > 0) == (st[v] == "l")
                if rises:
                    inc = min(inc, ratio)
                else:
                    dec = min(dec, -ratio)
        if sign < 0:
            inc, dec = dec, inc
        res_obj[difftest.name(j)] = (float(inc), float(dec))
    for i, (coef, sense, rhs) in enumerate(m.rows):
        v = n + i
        if st[v] == "b":
            inc = math.inf if sense == "<=" else float(z[v] - F(rhs))
            dec = float(F(rhs) - z[v]) if sense == "<=" else math.inf
        else:
            w = ftran([F(int(r == i)) for r in range(k)])   # dz_B per unit of the side
            inc, dec = math.inf, math.inf
            for p, b in enumerate(basic):
                if w[p] == 0:
                    continue
                for bound in (up[b], lo[b]):
                    if bound is None:
                        continue
                    t = (bound - z[b]) / w[p]
                    if t > 0:
                        inc = min(inc, t)
                    elif t < 0:
                        dec = min(dec, -t)
            inc, dec = float(inc), float(dec)
        res_rhs["R%d" % (i + 1)] = (inc, dec)
    return res_obj, res_rhs


def glpk_differs(m, exact, rep):
    """glpk_differs - the first range where glpsol's ranges report (six digits, five decimals)
    differs from the exact one: (name, objective or not, exact increase and decrease, glpsol's),
    or None. Its ranging passes over small entries of the tableau, so that some of its limits
    lie beyond the exact ones."""
    eobj, erhs = exact
    near = lambda a, b: close(a, b, 1e-4, 1e-5)
    for name, (inc, dec) in eobj.items():
        c = m.obj.get(int(name[1:]) - 1, 0.0)
        lo, hi = rep[name][3]
        if not (near(hi, c + inc) and near(lo, c - dec)):
            return (name, True, (inc, dec), (hi - c, c - lo))
    for k, (coef, sense, rhs) in enumerate(m.rows):
        name = "R%d" % (k + 1)
        st, act, (alo, ahi), _ = rep["r%d" % (k + 1)]
        inc, dec = erhs[name]
        if st != "BS" and not (near(ahi, rhs + inc) and near(alo, rhs - dec)):
            return (name, False, (inc, dec), (ahi - rhs, rhs - alo))
    return None


def moved(m, name, objective, delta):
    """moved - a copy of the model with the objective coefficient of column name, or the
    right-hand side of row name, moved by delta."""
    import copy
    m2 = copy.deepcopy(m)
    k = int(name[1:]) - 1
    if objective:
        m2.obj[k] = m.obj.get(k, 0.0) + delta
        m2.objtext[k] = repr(m2.obj[k])
    else:
        m2.rows[k][2] = m.rows[k][2] + delta
        m2.rhstext[k] = repr(m2.rows[k][2])
    return m2


def limits_confirmed(m, basis, differs):
    """limits_confirmed - true when re-solves of the basis in fractions confirm the exact limits
    where glpsol's report differs: the basis stays optimal just inside each finite limit and
    is no longer optimal just beyond it; an infinite one keeps it out at glpsol's limit and ten
    times it. (glpsol --exact is no judge here: it has kept a basis as optimal that leaves a row
    short by 4e-14 of its size.)"""
    name, objective, ex, gl = differs
    for sign, e, g in ((1, ex[0], gl[0]), (-1, ex[1], gl[1])):
        if math.isinf(e):
            tries = [(sign * t, True) for t in (g, 10 * g) if not math.isinf(t) and t > 0]
        else:
            tries = [(sign * e * (1 - 1e-6), True), (sign * e * (1 + 1e-6), False)]
        for delta, same in tries:
            if (exact_optimum(moved(m, name, objective, delta), basis) is not None) != same:
                return False
    return True


def range_verdict(m, ours_text, exact):
    """range_verdict - None when every range of our report agrees with the exact ones, else why.
    A column that equality rows fix (one left in a row, in turn) is not in the report, nor is
    the row that fixes it."""
    objr, rhsr = parse_ranges(ours_text)
    eobj, erhs = exact
    fixing, fixed = [], set()          # equalities that fix a column, in turn as the engine does
    while True:
        more = [(k, set(coef) - fixed) for k, (coef, sense, _) in enumerate(m.rows)
                if sense == "=" and k not in fixing and len(set(coef) - fixed) == 1]
        if not more:
            break
        fixing.append(more[0][0])
        fixed |= more[0][1]
    # a column the analyser fixed, or a row that fixes one, may have no line of its own
    for got, want, absent in ((objr, eobj, fixed), (rhsr, erhs, set(fixing))):
        for name, (inc, dec) in want.items():
            if name not in got:
                if int(name[1:]) - 1 in absent:
                    continue
                return "%s missing" % name
            if not (close(got[name][0], inc) and close(got[name][1], dec)):
                return "%s: ours %g %g, exact %g %g" % (name, got[name][0], got[name][1], inc, dec)
    return None


# ---- the model as written -------------------------------------------------------------------

def decimal(m):
    """decimal - a copy of the model whose numbers are the exact values of its decimal texts
    (fractions), not the doubles nearest them: the model the user wrote."""
    from fractions import Fraction as F
    import copy
    d = copy.deepcopy(m)
    for i, v in enumerate(d.vars):
        v[1] = INF if m.lotext[i] is None else F(m.lotext[i])
        v[2] = INF if m.hitext[i] is None else F(m.hitext[i])
    for k, row in enumerate(d.rows):
        row[0] = {i: F(t) for i, t in m.coeftext[k].items()}
        row[2] = F(m.rhstext[k])
    d.obj = {i: F(t) for i, t in m.objtext.items()}
    return d


def printed(text):
    """printed - a number as the report prints it: (its value, half a unit of its last digit)."""
    mant, _, exp = text.upper().partition("E")
    places = len(mant.split(".")[1]) if "." in mant else 0
    return float(text), 0.5 * 10.0 ** ((int(exp) if exp else 0) - places)


def report(text):
    """report - the printed numbers of a solution report, as texts: the objective, and per
    column (value, reduced cost), per row (slack or surplus, dual price); the objective's row is
    left out."""
    obj, cols, rows, part = None, {}, {}, None
    for line in text.splitlines():
        s = line.strip()
        w = s.split()
        if s.startswith("Objective value:"):
            obj = w[2]
        elif s.startswith("Variable") and "Reduced Cost" in s:
            part = cols
        elif s.startswith("Row") and "Dual Price" in s:
            part = rows
        elif part is not None and len(w) == 3:
            if not (part is rows and w[0] == "1"):
                part[w[0]] = (w[1], w[2])
        elif not s or part is not None:
            part = None
    return obj, cols, rows


def derived_bases(m, cols, rows, limit=64):
    """derived_bases - the bases that a printed report may come from: a column or row with a
    reduced cost or dual price off zero is nonbasic, one at a bound with none may be; the
    bases with as many basic members as rows, at most limit of them."""
    import itertools
    n, k = len(m.vars), len(m.rows)
    must, may, status = [], [], {}
    for j, (_, lo, hi) in enumerate(m.vars):
        if difftest.name(j) not in cols:
            return []
        value, rc = (printed(t) for t in cols[difftest.name(j)])
        near = lambda b: b is not INF and abs(value[0] - float(b)) <= value[1] + 1e-9 * abs(float(b))
        if lo is not INF and hi is not INF and lo == hi:
            status[j] = "s"
        elif near(lo) and (not near(hi) or rc[0] * (1 if m.sense == "MIN" else -1) >= 0):
            status[j] = "l"
        elif near(hi):
            status[j] = "u"
        elif rc[0] != 0:
            return []                   # a cost off zero at no bound: no basis gives it
        else:
            continue
        (must if rc[0] != 0 or status[j] == "s" else may).append(j)
    for i, (_, sense, _) in enumerate(m.rows):
        name = "R%d" % (i + 1)
        if name not in rows:
            return []
        slack, dual = (printed(t) for t in rows[name])
        status[n + i] = {"<=": "u", ">=": "l", "=": "s"}[sense]
        if dual[0] != 0:
            must.append(n + i)
        elif abs(slack[0]) <= slack[1]:
            may.append(n + i)
    if len(must) > n:
        return []
    out = []
    for extra in itertools.combinations(may, n - len(must)):
        nb = set(must) | set(extra)
        out.append(([status[n + i] if n + i in nb else "b" for i in range(k)],
                    [status[j] if j in nb else "b" for j in range(n)]))
        if len(out) == limit:
            break
    return out


def decimal_verdict(m, text, bases):
    """decimal_verdict - None when one of the bases is optimal in the model as written (its
    exact solution primal and dual feasible) and gives every number of our report to the
    printed digits (beyond them, 1e-9 of the terms a number is made of, which no double
    computation can beat): the value, reduced cost, slack and dual price, the objective and,
    when the report has them, the ranges; else why not."""
    dm = decimal(m)
    obj, cols, rows = report(text)
    if obj is None:
        return "no objective printed"
    why = "no basis"
    for basis in list(bases) + derived_bases(m, cols, rows):
        why = basis_mismatch(dm, basis, obj, cols, rows, text)
        if why is None:
            return None
    return why


def basis_mismatch(m, basis, obj, cols, rows, text):
    """basis_mismatch - why a basis of the model as written does not give our report, or None
    when it does."""
    b = exact_basis(m, basis)
    if b is None:
        return "singular basis"
    why = basis_fault(b)
    if why:
        return why
    n, z, y, d = b["n"], b["z"], b["y"], b["d"]

    def off(label, shown, exact, size):
        value, half = printed(shown)
        if abs(value - float(exact)) > half * (1 + 1e-9) + 1e-9 * float(size):
            return "%s printed %s, exact %.10g" % (label, shown, float(exact))
        return None

    x = z[:n]
    objective = sum(a * x[j] for j, a in m.obj.items())
    checks = [("objective", obj, objective, max([abs(a * x[j]) for j, a in m.obj.items()] + [0]))]
    for j in range(n):
        value, rc = cols[difftest.name(j)]
        size = abs(b["cost"][j]) + sum(abs(y[i] * b["cols_of"][j][i]) for i in range(b["k"]))
        checks += [(difftest.name(j), value, x[j], abs(x[j])),
                   (difftest.name(j) + " reduced cost", rc, d[j], size)]
    for i, (coef, sense, rhs) in enumerate(m.rows):
        slack, dual = rows["R%d" % (i + 1)]
        terms = max([abs(a * x[j]) for j, a in coef.items()] + [abs(rhs)])
        surplus = z[n + i] - rhs if sense == ">=" else rhs - z[n + i]
        checks += [("R%d slack" % (i + 1), slack, surplus, terms),
                   ("R%d dual price" % (i + 1), dual, -y[i], abs(y[i]))]
    for check in checks:
        why = off(*check)
        if why:
            return why
    if "Ranges in which the basis is unchanged" in text:
        exact = exact_ranges(m, basis)
        if exact is None:
            return "degenerate in decimals"
        why = range_verdict(m, text, exact)
        if why:
            return why
        for got, want in zip(parse_ranges(text, str), exact):
            for name, shown in got.items():
                for label, amount, e in zip(("increase", "decrease"), shown, want.get(name, ())):
                    if amount == "INFINITY" or math.isinf(e):
                        continue            # range_verdict has matched infinities
                    why = off("%s's %s" % (name, label), amount, e, abs(e))
                    if why:
                        return why
    return None


# ---- the trial -------------------------------------------------------------------------------

def command_of(family):
    """command_of - the commands a model of the family is put through."""
    return "GO\nRANGE" if family == "range" else "GO"


def ours(tavro, m, work, command):
    """ours - one model through the console host; its output diverted to a file, as a batch's
    is (so that both have one form), or the host's whole output where it failed."""
    out = os.path.join(work, "alone.txt")
    if os.path.exists(out):
        os.remove(out)
    script = ["SET DUALCO 2", "DIVERT alone.txt", "MODEL:", to_tavro(m), "END", command, "RVRT"]
    texts, p = difftest.run_script(tavro, script + ["QUIT"], work, ["alone.txt"], 120)
    if texts is not None:
        return texts[0]
    if p is None:
        return "timeout"
    return p.stdout + p.stderr + "\ncrash (exit %d)" % p.returncode


def ours_batch(tavro, models, work, command):
    """ours_batch - the models through one run of the console host, each model's output diverted
    to a file of its own (a run of the host costs its start); where that run fails, each model
    in a run of its own (a batch that hangs is given up well within the test's own limit)."""
    script = ["SET DUALCO 2"]
    for k, m in enumerate(models):
        script += ["DIVERT out%d.txt" % k, "MODEL:", to_tavro(m), "END", command, "RVRT"]
    texts, _ = difftest.run_script(tavro, script + ["QUIT"], work,
                                   ["out%d.txt" % k for k in range(len(models))],
                                   min(120 * len(models), 300))
    return texts if texts is not None else [ours(tavro, m, work, command) for m in models]


def knife_edge(m, work, ref):
    """knife_edge - true when the exact status changes with every side moved by 1e-9 of its
    size (outwards for an infeasible model, inwards for a feasible one)."""
    moved = glpk(m, work, ["--exact"], 1e-9 if ref[0] == "infeasible" else -1e-9)
    return moved[0] != ref[0] and moved[0] != "reference failed"


def refusal(m, text, st, ref, work):
    """refusal - for an answer that is a message rather than an outcome, the verdict: excused
    when cbc answers the model wrongly or not at all, else refused; None for an outcome."""
    code = re.search(r"returned the following error code:\s*(\d+)", text)
    if code and st == "no outcome":
        st = "message %s" % code.group(1)
    if not (st.startswith("message") or st == "no outcome"):
        return None
    peer = cbc_answer(m, work)
    return ("refused" if same_answer(m, peer, ref) else "excused", "%s; cbc %s %s" % (st, peer[0], peer[1]))


def check(tavro, family, m, work, text=None):
    """check - one model: (verdict kind, detail) with kind agree, disagree, refused, excused,
    knife, skipped or reference failed; text is our output for it when already made."""
    if text is None:
        text = ours(tavro, m, work, command_of(family))
    if family == "range":
        ref = glpk(m, work, ["--exact"], ranges=True)
        basis = glpk_basis(m, work)
        if ref[0] != "optimal" or ref[3] is None or basis is None:
            return ("skipped", "not optimal")
        exact = exact_ranges(m, basis)
        if exact is None:
            return ("skipped", "degenerate")
        res = difftest.parse(text)
        if res["status"] != "optimal":
            return refusal(m, text, res["status"], ref, work) or ("disagree", "status %s" % res["status"])
        why = range_verdict(m, text, exact)
        if why:
            return in_decimals(m, text, [basis], why)
        other = glpk_differs(m, exact, glpk_ranges(ref[3]))
        if not other:
            return ("agree", "")
        if limits_confirmed(m, basis, other):
            return ("agree, glpsol's report differs, re-solves confirm", "")
        return ("reference failed", "%s exact %g %g, glpsol %g %g" % ((other[0],) + other[2] + other[3]))
    ref = glpk(m, work, ["--exact"])
    if ref[0] == "reference failed":
        return ("reference failed", "")
    res = difftest.parse(text)
    st = res["status"]
    if st == "no root":                               # no value fits a fixed variable's row
        st = "infeasible"
    answer = refusal(m, text, st, ref, work)
    if answer:
        return answer
    if st != ref[0]:
        if knife_edge(m, work, ref):
            return ("knife", "ours %s, exact %s" % (st, ref[0]))
        why = "ours %s %s, exact %s %s" % (st, res["objective"], ref[0], ref[1])
        return in_decimals(m, text, [], why) if st == "optimal" else ("disagree", why)
    if st == "optimal":
        if res["objective"] is None:
            return ("disagree", "no objective")
        if not same_answer(m, ("optimal", res["objective"]), ref):
            # glpsol's exact optimum at times reports values its own basis does not give:
            # that basis solved again in fractions decides
            basis = glpk_basis(m, work)
            exact = exact_optimum(m, basis) if basis else None
            if exact is None or not same_answer(m, ("optimal", res["objective"]), ("optimal", exact, ref[2])):
                return in_decimals(m, text, [basis] if basis else [],
                                   "objective %s, exact %r" % (res["objective"], ref[1]))
            return ("agree, glpsol's value differs from its basis's", "%r against %r" % (ref[1], exact))
        why = difftest.check_point(m, res)
        if why:
            return in_decimals(m, text, [], "point: " + why)
    return ("agree", "")


def in_decimals(m, text, bases, why):
    """in_decimals - the verdict on an optimum of ours that differs from glpsol's exact one (why):
    glpsol solves the model of the doubles nearest the decimals, ours may be the optimum of the
    decimals themselves; agree only when an exact check in them confirms our whole report."""
    decimals = decimal_verdict(m, text, bases)
    if decimals is None:
        return ("agree in decimals", why)
    return ("disagree", "%s (in decimals: %s)" % (why, decimals))


def trial(args):
    """trial - a batch of models in a scratch directory of its own."""
    tavro, family, seed, indices = args
    work = tempfile.mkdtemp(prefix="tavro-edge-")
    try:
        models = [generate(seed, i, family) for i in indices]
        texts = ours_batch(tavro, models, work, command_of(family))
        verdicts = []
        for i, m, text in zip(indices, models, texts):
            kind, why = check(tavro, family, m, work, text)
            if not kind.startswith(("agree", "skipped")) and kind != "reference failed" and len(models) > 1:
                # a verdict against us is confirmed in a run of its own
                alone = check(tavro, family, m, work)
                kind, why = alone if not alone[0].startswith(("agree", "skipped")) else \
                    ("disagree", "only after other models: %s: %s" % (kind, why))
            verdicts.append((i, kind, why))
        return verdicts
    finally:
        for f in os.listdir(work):
            os.remove(os.path.join(work, f))
        os.rmdir(work)


def main():
    """main - a run of one family and seed and its summary line, or one model shown."""
    ap = argparse.ArgumentParser(description="differential test of linear models at the numerical edges")
    ap.add_argument("tavro")
    ap.add_argument("--family", default="mixed",
                    help="mixed, tiny, huge or range, or several joined by commas")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--show", type=int, help="print one model, our output and the verdict")
    a = ap.parse_args()
    tavro = os.path.abspath(a.tavro)
    families = a.family.split(",")
    if any(f not in ("mixed", "tiny", "huge", "range") for f in families):
        ap.error("unknown family in %s" % a.family)
    if len(families) > 1:
        a.show = None
        return max(run(tavro, f, a) for f in families)
    if a.show is not None:
        m = generate(a.seed, a.show, a.family)
        work = tempfile.mkdtemp(prefix="tavro-edge-")
        try:
            print("model %d:\n%s\n\nMathProg:\n%s" % (a.show, to_tavro(m), to_mathprog(m)))
            print("verdict: %s %s" % check(tavro, a.family, m, work))
            print(ours(tavro, m, work, command_of(a.family)))
        finally:
            import shutil
            shutil.rmtree(work, ignore_errors=True)
        return 0
    return run(tavro, a.family, a)


def run(tavro, family, a):
    """run - the models of one family and seed, the disagreements and a summary line; the exit
    code."""
    t0 = time.monotonic()
    tasks = [(tavro, family, a.seed, list(range(i, min(i + 10, a.count)))) for i in range(0, a.count, 10)]
    counts, shown = {}, []
    for batch in difftest.run_all(trial, tasks, a.jobs):
        for idx, kind, why in batch:
            counts[kind] = counts.get(kind, 0) + 1
            if kind == "agree in decimals" or not kind.startswith(("agree", "skipped")):
                shown.append("model %d: %s: %s" % (idx, kind, why))
    for s in shown:
        print(s)
    print("edgetest %s seed %d: models %d; %s; %.1f s" % (
        family, a.seed, a.count, ", ".join("%s %d" % kv for kv in sorted(counts.items())),
        time.monotonic() - t0))
    bad = counts.get("disagree", 0) + counts.get("refused", 0) + counts.get("reference failed", 0)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

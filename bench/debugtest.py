#!/usr/bin/env python3
"""Differential test of DEBUG: seeded random linear models, most of them infeasible or unbounded,
diagnosed by the console host (TERSE: names only), every reported set checked exactly.

    bench/debugtest.py build/bin/tavro [--seed S] [--count N] [--size small|large|edge] [--jobs J]
                                       [--shard K/N]
    bench/debugtest.py build/bin/tavro --seed S --show I      one model: its text, report, verdict

Sizes: small and large models have whole numbers; edge models have coefficients of three digits
from 1e-6 to 1e5, right-hand sides and bounds from 1e-3 to 1e24, free columns, huge bounds and
pairs of rows that all but meet. The models are written by the writers of difftest.py (rows
named R1, R2, ...; every bound by @BND). Each verdict a check needs is a linear program that
glpsol solves: a model is feasible when its elastic program (each side broken at a cost of one
per unit) has optimum zero, and a set of variables carries an improving ray when the least
objective over the recession cone (each direction within one unit) is negative. glpsol's final
basis is then checked in rational arithmetic on the model's own numbers (the basic solution
solved exactly, primal and dual feasible); where it fails the check, the simplex in fractions
gives the basis, and only where both fail does glpsol --exact decide (its answers are off by
some 2e-10 of their values on some models: 2.09E-06*X3 + X4 = 0 with X3 fixed gives X4 so far
off, and feasible models at the edges come out infeasible; so it is not the reference itself).
By the model's status (infeasible, unbounded or optimal, decided so):
  - infeasible: the report must hold a set. Each bound shown must be the model's own. The set's
    rows and bounds alone (every other bound dropped) must be infeasible, and feasible once any
    one member is dropped. A member shown as necessary must make the whole model feasible when it
    alone is dropped; one shown as sufficient must leave it infeasible.
  - unbounded: the report must hold a set of variables, each with an infinite bound. A ray must
    exist that moves only them (the least objective over the model's recession cone, each
    direction within one unit, below zero), and none once any one of them is held too. A
    necessary member's direction held alone must leave the whole model without a ray, a
    sufficient one's must not.
  - optimal: the report must be message 123 and no set.
An infeasible model that its sides loosened by 1e-9 of their sizes make feasible is infeasible
only at the rounding of its decimals to binary: "ambiguous", not diagnosed. Faults are counted as
wrong sets, silent runs (no set and no message), dead runs (the host crashed or hung) and
refusals (a message instead of a set); apart from them, message 123 where the solve before the
diagnosis called the model neither infeasible nor unbounded, and claims of feasibility that only
the rounding of decimals to binary contradicts (the subsystem is feasible with its numbers taken
as the decimals the text writes) or a gap below 1e-12 of the sides (feasible with them loosened
so much; the diagnosis holds a point feasible to 1e-13 of each row's largest term). The exit
code is 1 on a fault or a reference failure.
"""
import argparse, copy, os, random, re, subprocess, sys, tempfile, time
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import difftest
from difftest import INF

TOLERANCE = 1e-12   # a loosening of the sides, of their sizes, that no check in doubles can tell
ENDING = {0, 5, 88, 123, 191, 197}   # the messages that end DEBUG without a set (others warn)


def magnitude(rng, low, high):
    """magnitude - a number of three significant digits between 10^low and 10^(high + 1)."""
    return float("%dE%d" % (rng.randint(100, 999), rng.randint(low, high) - 2))


def sig6(v):
    """sig6 - v rounded to six significant digits."""
    return float("%.6g" % v)


def generate_edge(rng):
    """generate_edge - a model at the numerical edges: mixed magnitudes in the coefficients,
    sides and bounds, free columns and huge bounds; rows around a point whose values span 1e-3 to
    1e20, their sides shifted (relatively) or paired with a row of the same left-hand side that
    all but meets them, so that most models are infeasible, or few rows and many free columns so
    that many are unbounded."""
    m = difftest.Model()
    unbounded = rng.random() < 0.4
    n = rng.randint(2, 6)
    for _ in range(n):
        r = rng.random()
        if r < 0.25 or (unbounded and r < 0.5):
            lo, hi = (INF, INF) if rng.random() < 0.7 else (0, INF)
        elif r < 0.55:
            lo, hi = 0, INF
        elif r < 0.75:
            hi = magnitude(rng, -3, 24)
            lo = 0 if rng.random() < 0.6 else -magnitude(rng, -3, 24)
        elif r < 0.9:
            lo, hi = 0, magnitude(rng, 15, 24)
        else:
            lo, hi = INF, magnitude(rng, -3, 20) * rng.choice([-1, 1])
        m.vars.append(["C", lo, hi])
    x0 = []
    for _, lo, hi in m.vars:
        v = magnitude(rng, -3, 20)
        if lo is not INF and hi is not INF:
            v = sig6(lo + (hi - lo) * rng.random())
        elif lo is not INF:
            v = lo + v
        elif hi is not INF:
            v = hi - v
        else:
            v *= rng.choice([-1, 1])
        x0.append(v)
    for _ in range(rng.randint(0, 3) if unbounded else rng.randint(3, 7)):
        k = rng.randint(1, min(n, 4))
        coef = {i: rng.choice([-1, 1]) * magnitude(rng, -6, 5) for i in sorted(rng.sample(range(n), k))}
        sense = rng.choice(["<=", "<=", ">=", ">=", "="])
        act = sum(a * x0[i] for i, a in coef.items())
        size = max([abs(a * x0[i]) for i, a in coef.items()] + [1e-3])
        slack = size * rng.choice([0, 0, 1e-6, 1e-3, 0.1, 1])
        rhs = act + slack if sense == "<=" else act - slack if sense == ">=" else act
        if not unbounded and rng.random() < 0.5:
            rhs += size * rng.choice([-1, 1]) * rng.choice([1e-6, 1e-4, 1e-2, 1])
        rhs = sig6(max(-9.99e24, min(9.99e24, rhs)))
        m.rows.append([coef, sense, rhs])
        if not unbounded and sense != "=" and rng.random() < 0.3:
            # the same left-hand side the other way, its side a little beyond or short of this one
            gap = sig6(abs(rhs) * rng.choice([1e-6, 1e-5, 1e-3]) or 1e-3)
            other = sig6(rhs - gap if sense == ">=" else rhs + gap) if rng.random() < 0.7 else rhs
            m.rows.append([dict(coef), "<=" if sense == ">=" else ">=", other])
    m.sense = rng.choice(["MIN", "MAX"])
    for i in range(n):
        if rng.random() < 0.8:
            m.obj[i] = rng.choice([-1, 1]) * magnitude(rng, -3, 3)
    if not m.obj:
        m.obj[rng.randrange(n)] = magnitude(rng, -3, 3)
    return m


def generate(seed, index, size="small"):
    """generate - model number index of a seed: 2 to 6 variables (large: 12); rows around a
    point, shifted so that most models are infeasible (3 to 7 rows, large: 14), or few rows (up to
    3, large: 6) and mostly free variables so that many are unbounded; edge: generate_edge."""
    rng = random.Random(seed * 1000003 + index)
    if size == "edge":
        return generate_edge(rng)
    m = difftest.Model()
    unbounded = rng.random() < 0.4
    scale = 2 if size == "large" else 1
    n = rng.randint(2, 6 * scale)
    for _ in range(n):
        lo, hi = difftest.pick_bounds(rng, "C")
        if unbounded and rng.random() < 0.4:
            lo, hi = INF, INF
        m.vars.append(["C", lo, hi])
    x0 = [difftest.point_in(rng, lo, hi) for _, lo, hi in m.vars]
    for _ in range(rng.randint(0, 3 * scale) if unbounded else rng.randint(3, 7 * scale)):
        k = rng.randint(1, min(n, 4))
        coef = {i: rng.choice([-1, 1]) * rng.randint(1, 9) for i in sorted(rng.sample(range(n), k))}
        sense = rng.choice(["<=", "<=", ">=", ">=", "="])
        act = sum(a * x0[i] for i, a in coef.items())
        slack = rng.randint(0, 6)
        rhs = act + slack if sense == "<=" else act - slack if sense == ">=" else act
        if not unbounded:
            rhs += rng.randint(-12, 12)
        m.rows.append([coef, sense, rhs])
    m.sense = rng.choice(["MIN", "MAX"])
    for i in range(n):
        if rng.random() < 0.8:
            m.obj[i] = rng.choice([-1, 1]) * rng.randint(1, 9)
    if not m.obj:
        m.obj[rng.randrange(n)] = rng.randint(1, 9)
    return m


def read_report(text):
    """read_report - the sets of one DEBUG output: rows and bounds, each with its part
    ('Sufficient' or 'Necessary'), or variables of an unbounded set; the messages shown."""
    res = {"text": text, "status": "report", "rows": [], "bounds": [], "vars": [], "messages": []}
    section = None
    for line in text.splitlines():
        s = line.strip()
        head = re.match(r"(Sufficient|Necessary) (Rows|Variable Bounds|Variables):$", s)
        if head:
            section = (head.group(1), head.group(2))
        elif s.startswith("[Error Code:"):
            res["messages"].append(int(s.split(":")[1].rstrip("]")))
            section = None
        elif not s:
            continue
        elif section and section[1] == "Rows":
            res["rows"].append((s, section[0]))
        elif section and section[1] == "Variables":
            res["vars"].append((s, section[0]))
        elif section:
            w = s.split()
            res["bounds"].append((w[0], w[1], float("".join(w[2:])), section[0]))
        else:
            section = None
    return res


def solve_exact(m, work, zero_objective=False):
    """solve_exact - glpsol --exact's status of the model and its objective value."""
    return difftest.lp_status(difftest.glpsol(m, work, ["--exact"], zero_objective))


def status(m, work, zero_objective=False):
    """status - the model's status: infeasible unless its elastic program's optimum is zero, else
    unbounded when its recession cone holds an improving direction, else optimal; each verdict
    checked exactly (verified), or glpsol --exact's where the check does not settle it."""
    feas = feasible(m, work)
    if feas is None:
        return "reference failed"
    if not feas or zero_objective:
        return "optimal" if feas else "infeasible"
    ray = has_ray(m, {i for i, v in enumerate(m.vars) if v[1] is INF or v[2] is INF}, work)
    return "reference failed" if ray is None else "unbounded" if ray else "optimal"


# Verdicts that glpsol --exact gave where the rational check of glpsol's basis and the simplex in
# fractions did not settle them.
UNVERIFIED = {"count": 0}


class Exact:
    """A model's data in fractions (those of its doubles, or of the decimals its text writes),
    minimised: bounds lo, hi and row sides rlo, rhi (None where infinite), costs, and each row's
    coefficients."""

    def __init__(self, m, decimal=False):
        # the numbers as the machine holds them (binary), or as the model's text writes them
        F = (lambda v: Fraction(difftest.num(v))) if decimal else Fraction
        self.m, self.nv, self.nr = m, len(m.vars), len(m.rows)
        self.lo = [None if v[1] is INF else F(v[1]) for v in m.vars]
        self.hi = [None if v[2] is INF else F(v[2]) for v in m.vars]
        self.rlo = [None if sense == "<=" else F(rhs) for _, sense, rhs in m.rows]
        self.rhi = [None if sense == ">=" else F(rhs) for _, sense, rhs in m.rows]
        self.cost = [F(m.obj.get(j, 0)) * (1 if m.sense == "MIN" else -1) for j in range(self.nv)]
        self.rows = [{j: F(c) for j, c in coef.items()} for coef, _, _ in m.rows]

    def check(self, st):
        """check - the optimum at the basis st (statuses B, NL, NU, NS, NF of columns X1... and
        rows r1...), solved exactly and checked primal and dual feasible; None when it fails."""
        F, nv = Fraction, self.nv

        def at(status, l, h):
            v = {"NL": l, "NU": h, "NS": l if l is not None else h, "NF": F(0)}[status]
            return v if status != "NF" or (l is None and h is None) else None
        x, basic = [None] * nv, []
        for j in range(nv):
            s_ = st.get(difftest.name(j))
            if s_ is None:      # a column MathProg dropped: in no row, no cost
                s_ = "NL" if self.lo[j] is not None else "NU" if self.hi[j] is not None else "NF"
            if s_ == "B":
                basic.append(j)
            else:
                x[j] = at(s_, self.lo[j], self.hi[j])
                if x[j] is None:
                    return None
        tight = []   # rows held at a side: (row, value)
        for k in range(self.nr):
            s_ = st.get("r%d" % (k + 1), "B")
            if s_ != "B":
                v = at(s_, self.rlo[k], self.rhi[k])
                if v is None:
                    return None
                tight.append((k, v))
        if len(tight) != len(basic):
            return None
        if basic:
            a = [[self.rows[k].get(j, F(0)) for j in basic] for k, _ in tight]
            b = [v - sum(c * x[j] for j, c in self.rows[k].items() if x[j] is not None) for k, v in tight]
            sol = difftest.solve_exact(a, b)
            y = difftest.solve_exact([list(col) for col in zip(*a)], [self.cost[j] for j in basic])
            if sol is None or y is None:
                return None
            for j, v in zip(basic, sol):
                x[j] = v
        else:
            y = []
        for j in range(nv):                   # primal feasible
            if (self.lo[j] is not None and x[j] < self.lo[j]) or (self.hi[j] is not None and x[j] > self.hi[j]):
                return None
        for k, coef in enumerate(self.rows):
            act = sum(c * x[j] for j, c in coef.items())
            if (self.rlo[k] is not None and act < self.rlo[k]) or (self.rhi[k] is not None and act > self.rhi[k]):
                return None
        dual = {k: yk for (k, _), yk in zip(tight, y)}
        for k, v in tight:                    # a row's dual has the sign of its side
            if (dual[k] > 0 and v != self.rlo[k]) or (dual[k] < 0 and v != self.rhi[k]):
                return None
        for j in range(nv):                   # reduced costs of the sign of the column's place
            d = self.cost[j] - sum(coef.get(j, 0) * dual.get(k, 0) for k, coef in enumerate(self.rows))
            if (d > 0 and x[j] != self.lo[j]) or (d < 0 and x[j] != self.hi[j]):
                return None
        return sum(self.cost[j] * x[j] for j in range(nv))

    def simplex(self, elastic):
        """simplex - the optimal basis by the bounded primal simplex in fractions with the
        least-index rule, started at each column's finite bound (or 0) with each row's activity
        basic, or, where that breaks a side, the row's elastic column (elastic: row -> [(column,
        sign)]); statuses as check takes them, or None when the start fails or the pivots run out."""
        F, nv, nr = Fraction, self.nv, self.nr
        lo = self.lo + self.rlo                # variables: the columns, then the rows' activities
        hi = self.hi + self.rhi
        cost = self.cost + [F(0)] * nr
        cols = [{} for _ in range(nv)] + [{k: F(-1)} for k in range(nr)]
        for k, coef in enumerate(self.rows):
            for j, c in coef.items():
                cols[j][k] = c
        z = [lo[j] if lo[j] is not None else hi[j] if hi[j] is not None else F(0) for j in range(nv)]
        z += [F(0)] * nr
        head = [None] * nr
        for k, coef in enumerate(self.rows):
            act = sum(c * z[j] for j, c in coef.items())
            if (lo[nv + k] is None or act >= lo[nv + k]) and (hi[nv + k] is None or act <= hi[nv + k]):
                head[k], z[nv + k] = nv + k, act
                continue
            side = lo[nv + k] if lo[nv + k] is not None and act < lo[nv + k] else hi[nv + k]
            for j, sign in elastic.get(k, []):
                if (side - act) * sign > 0:
                    head[k], z[nv + k], z[j] = j, side, (side - act) / sign
            if head[k] is None:
                return None
        inv = [[F(0)] * nr for _ in range(nr)]
        for k in range(nr):
            inv[k][k] = 1 / cols[head[k]][k]
        for _ in range(50 * (nv + 2 * nr) + 100):
            y = [sum(cost[head[i]] * inv[i][k] for i in range(nr)) for k in range(nr)]
            enter, direction = None, 0
            for j in range(nv + nr):
                if j in head:
                    continue
                d = cost[j] - sum(c * y[k] for k, c in cols[j].items())
                if d < 0 and (hi[j] is None or z[j] < hi[j]):
                    enter, direction = j, 1
                elif d > 0 and (lo[j] is None or z[j] > lo[j]):
                    enter, direction = j, -1
                if enter is not None:
                    break
            if enter is None:
                break
            alpha = [sum(inv[i][k] * c for k, c in cols[enter].items()) for i in range(nr)]
            bound = hi[enter] if direction > 0 else lo[enter]
            step, leave = (None if bound is None else abs(bound - z[enter])), None
            for i in range(nr):
                rate = -direction * alpha[i]   # the basic variable's change per unit of step
                b = lo[head[i]] if rate < 0 else hi[head[i]] if rate > 0 else None
                if b is None:
                    continue
                t = (b - z[head[i]]) / rate
                if step is None or t < step or (t == step and leave is not None and head[i] < head[leave]):
                    step, leave = t, i
            if step is None:
                return None
            z[enter] += direction * step
            for i in range(nr):
                z[head[i]] -= direction * step * alpha[i]
            if leave is None:
                continue
            piv = alpha[leave]
            inv[leave] = [v / piv for v in inv[leave]]
            for i in range(nr):
                if i != leave and alpha[i] != 0:
                    inv[i] = [a - alpha[i] * b for a, b in zip(inv[i], inv[leave])]
            head[leave] = enter
        else:
            return None
        st = {}
        for j in range(nv + nr):
            nm = difftest.name(j) if j < nv else "r%d" % (j - nv + 1)
            st[nm] = "B" if j in head else "NS" if lo[j] is not None and lo[j] == hi[j] else \
                "NL" if z[j] == lo[j] else "NU" if z[j] == hi[j] else "NF"
        return st


def glpsol_basis(m, work):
    """glpsol_basis - the statuses of glpsol's final basis (its simplex in doubles)."""
    mod, out = os.path.join(work, "basis.mod"), os.path.join(work, "basis.txt")
    with open(mod, "w") as f:
        f.write(difftest.to_mathprog(m))
    try:
        difftest.reference_run(["glpsol", "--math", mod, "--nopresol", "--tmlim", "10", "-o", out],
                               [mod], [out], timeout=30)
    except subprocess.TimeoutExpired:
        return {}
    st = {}
    if os.path.exists(out):
        with open(out) as f:
            for line in f:
                w = re.match(r"\s*\d+\s+(\S+)\s+(B|NL|NU|NF|NS)\b", line)
                if w:
                    st[w.group(1)] = w.group(2)
    return st


def verified_optimum(m, work, elastic_columns=None, decimal=False):
    """verified_optimum - the optimum of a feasible bounded model at glpsol's final basis, or
    else at the basis of the simplex in fractions, checked exactly (check); None when neither
    passes. decimal: of the model's numbers as its text writes them."""
    def compute():
        ex = Exact(m, decimal)
        opt = ex.check(glpsol_basis(m, work))
        if opt is None:
            st = ex.simplex(elastic_columns or {})
            opt = None if st is None else ex.check(st)
        return opt
    return difftest.kept("verified_optimum", repr((difftest.model_key(m), sorted((elastic_columns or {}).items()),
                                                   decimal)), compute)


def elastic(m):
    """elastic - the model's elastic program: each side may be broken by a nonnegative column
    that costs one; its optimum is zero exactly when the model is feasible. Also the elastic
    columns of each row: row -> [(column, sign)]."""
    r = copy.deepcopy(m)
    r.sense, r.obj = "MIN", {}
    r.rows, columns = [], {}
    for k, (coef, sense, rhs) in enumerate(m.rows):
        coef = dict(coef)
        for sign, kind in ((1, ">="), (-1, "<=")):
            if sense in (kind, "="):
                coef[len(r.vars)] = sign
                r.obj[len(r.vars)] = 1
                columns.setdefault(k, []).append((len(r.vars), sign))
                r.vars.append(["C", 0, INF])
        r.rows.append([coef, sense, rhs])
    return r, columns


def exact_or_peer(verified, peer):
    """exact_or_peer - the verified verdict, else glpsol --exact's (counted in UNVERIFIED)."""
    if verified is not None:
        return verified
    UNVERIFIED["count"] += 1
    return peer()


def loosened(m, rel=1e-9):
    """loosened - the model with every side and bound moved outwards by rel of its size (at least
    rel): an equality becomes a pair of rows."""
    r = copy.deepcopy(m)
    r.rows = []
    for coef, sense, rhs in m.rows:
        gap = rel * max(abs(rhs), 1)
        if sense in ("<=", "="):
            r.rows.append([coef, "<=", rhs + gap])
        if sense in (">=", "="):
            r.rows.append([coef, ">=", rhs - gap])
    r.vars = [[k, lo if lo is INF else lo - rel * max(abs(lo), 1), hi if hi is INF else hi + rel * max(abs(hi), 1)]
              for k, lo, hi in m.vars]
    return r


def reference(m, work):
    """reference - the model's status by glpsol --exact; an infeasible model that its sides
    loosened by 1e-9 of their sizes make feasible is infeasible only by the rounding of its
    decimals to binary, or nearly so: "ambiguous", not diagnosed."""
    st = status(m, work)
    if st == "infeasible" and status(loosened(m), work, True) != "infeasible":
        return "ambiguous"
    return st


def feasible(m, work, decimal=False):
    """feasible - whether the model is feasible: its elastic program's verified optimum is zero
    (glpsol --exact's verdict where the check does not settle it); None when both fail. Without
    rows, its bounds decide (glpsol has no columns then). decimal: the model's numbers as its
    text writes them."""
    if not m.rows:
        return all(lo is INF or hi is INF or lo <= hi for _, lo, hi in m.vars)
    program, columns = elastic(m)
    opt = verified_optimum(program, work, columns, decimal)
    peer = lambda: {"optimal": True, "infeasible": False}.get(solve_exact(m, work, True)[0])
    return exact_or_peer(None if opt is None else opt == 0, peer)


def restricted(m, rows, bounds):
    """restricted - the model with only the given rows (indexes) and bounds ((variable, side)
    pairs, side 1 lower and 2 upper); every other bound is absent."""
    r = copy.deepcopy(m)
    r.rows = [m.rows[k] for k in sorted(rows)]
    r.vars = [["C"] + [v[s] if (i, s) in bounds else INF for s in (1, 2)] for i, v in enumerate(m.vars)]
    return r


def has_ray(m, moving, work, decimal=False):
    """has_ray - True when a direction that moves only the given variables keeps every row and
    bound of the model and improves its objective: the least objective over the recession cone
    (rows with zero sides, each direction within one unit along the variable's infinite sides)
    lies below zero; None when glpsol fails. decimal: the model's numbers as its text writes
    them."""
    r = copy.deepcopy(m)
    r.vars = [["C", -1 if i in moving and v[1] is INF else 0, 1 if i in moving and v[2] is INF else 0]
              for i, v in enumerate(m.vars)]
    r.rows = [[coef, sense, 0] for coef, sense, _ in m.rows]
    opt = verified_optimum(r, work, decimal=decimal)   # minimised: a ray improves below zero

    def peer():
        st, obj = solve_exact(r, work)
        return None if st != "optimal" else obj < 0 if m.sense == "MIN" else obj > 0
    return exact_or_peer(None if opt is None else opt < 0, peer)


def check_infeasible(m, rep, work):
    """check_infeasible - the reported infeasible set against glpsol; the fault, or None."""
    index = {difftest.name(i): i for i in range(len(m.vars))}
    members = []   # (kind, key, part): ("row", k) or ("bound", (variable, side))
    for nm, part in rep["rows"]:
        if not re.fullmatch(r"R\d+", nm) or int(nm[1:]) > len(m.rows):
            return "unknown row %s" % nm
        members.append(("row", int(nm[1:]) - 1, part))
    for nm, rel, value, part in rep["bounds"]:
        side = 1 if rel == ">=" else 2
        own = m.vars[index[nm]][side] if nm in index else INF
        if own is INF or abs(own - value) > 1e-6 * abs(own):
            return "bound %s %s %g is not the model's" % (nm, rel, value)
        members.append(("bound", (index[nm], side), part))
    if not members:
        return "no set"
    rows = {k for kind, k, _ in members if kind == "row"}
    bounds = {k for kind, k, _ in members if kind == "bound"}
    if feasible(restricted(m, rows, bounds), work) is not False:
        return "the set is not infeasible"
    everything = {(i, s) for i, v in enumerate(m.vars) for s in (1, 2) if v[s] is not INF}
    for kind, k, part in members:
        sub_r, sub_b = (rows - {k}, bounds) if kind == "row" else (rows, bounds - {k})
        if feasible(restricted(m, sub_r, sub_b), work) is not True:
            return rounding(restricted(m, sub_r, sub_b), work) + \
                "the set without %s %s is not feasible" % (kind, k)
        all_r, all_b = set(range(len(m.rows))), everything
        all_r, all_b = (all_r - {k}, all_b) if kind == "row" else (all_r, all_b - {k})
        relaxed = feasible(restricted(m, all_r, all_b), work)
        if relaxed is None or relaxed != (part == "Necessary"):
            return (rounding(restricted(m, all_r, all_b), work) if part == "Necessary" else "") + \
                "%s %s shown as %s" % (kind, k, part.lower())
    return None


def rounding(m, work):
    """rounding - for a model infeasible in its doubles: "rounding: " when it is feasible in the
    decimals its text writes (infeasible only at their rounding to binary), "tolerance: " when
    it is feasible with its sides loosened by TOLERANCE of their sizes (infeasible by less than
    any check in doubles can tell); a claim that it is feasible is then no fault of the
    diagnosis. Else ""."""
    if feasible(m, work, decimal=True) is True:
        return "rounding: "
    return "tolerance: " if feasible(loosened(m, TOLERANCE), work) is True else ""


def check_unbounded(m, rep, work):
    """check_unbounded - the reported unbounded set against glpsol --exact; the fault, or None."""
    index = {difftest.name(i): i for i in range(len(m.vars))}
    if rep["rows"] or rep["bounds"] or not rep["vars"]:
        return "no set of variables"
    if any(nm not in index for nm, _ in rep["vars"]):
        return "unknown variable"
    members = {index[nm]: part for nm, part in rep["vars"]}
    if any(m.vars[j][1] is not INF and m.vars[j][2] is not INF for j in members):
        return "a variable without an infinite bound"
    if has_ray(m, set(members), work) is not True:
        return "the set has no ray"
    everything = {i for i, v in enumerate(m.vars) if v[1] is INF or v[2] is INF}
    for j, part in members.items():
        if has_ray(m, set(members) - {j}, work) is not False:
            return "the set without %s has a ray" % difftest.name(j)
        alone = has_ray(m, everything - {j}, work)
        if alone is None or alone != (part == "Sufficient"):
            return "%s shown as %s" % (difftest.name(j), part.lower())
    return None


def verdict(m, rep, ref, work):
    """verdict - the fault in the report of a model of the given status, or None."""
    if ref == "reference failed":
        return ref
    if ref == "ambiguous":
        return None
    if rep["status"] != "report":
        return rep["status"]
    if ref == "infeasible" and rep["messages"] == [72, 88]:
        return None   # the generator's own diagnosis: no root for a variable that a row fixes
    if ref == "optimal":
        return None if 123 in rep["messages"] and not (rep["rows"] or rep["bounds"] or rep["vars"]) \
            else "optimal model not refused with message 123"
    if 123 in rep["messages"]:
        return "status: message 123 (the solve found the model neither infeasible nor unbounded)"
    if set(rep["messages"]) & ENDING:
        return "message %s" % rep["messages"]
    if not (rep["rows"] or rep["bounds"] or rep["vars"]):
        return "silent"
    return check_infeasible(m, rep, work) if ref == "infeasible" else check_unbounded(m, rep, work)


def fault_kind(why):
    """fault_kind - the kind a fault is counted under: dead (the host crashed or hung), silent (no
    set and no message), refused (a message from the diagnosis), status (message 123: the solve
    before it called the model neither infeasible nor unbounded), rounding or tolerance (a claim
    of feasibility that only the rounding of decimals to binary, or a gap below TOLERANCE,
    contradicts) or wrong."""
    if why.startswith(("crash", "timeout")):
        return "dead"
    for kind in ("silent", "status", "rounding", "tolerance", "reference failed"):
        if why.startswith(kind):
            return kind
    if why.startswith("message"):
        return "refused"
    return "wrong"


def trial(args):
    """trial - a batch of models: their statuses, reports and verdicts."""
    tavro, seed, indices, size = args
    models = [generate(seed, i, size) for i in indices]
    UNVERIFIED["count"] = 0
    work = tempfile.mkdtemp(prefix="tavro-debug-")
    try:
        refs = [reference(m, work) for m in models]
        reports = difftest.run_tavro(tavro, models, work, "DEBUG", read_report, True, ["TERSE"])
        out = []
        for i, m, rep, ref in zip(indices, models, reports, refs):
            shown = any(rep.get(k) for k in ("rows", "bounds", "vars"))
            out.append((i, ref, verdict(m, rep, ref, work), int(shown), rep))
    finally:
        for f in os.listdir(work):
            os.remove(os.path.join(work, f))
        os.rmdir(work)
    return out, UNVERIFIED["count"]


def main():
    """main - the run of a seed and its summary line, or one model shown."""
    ap = argparse.ArgumentParser(description="differential test of DEBUG")
    ap.add_argument("tavro")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--size", choices=["small", "large", "edge"], default="small")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--batch", type=int, default=10, help="models diagnosed in one run of the host")
    ap.add_argument("--shard", help="K/N: the K-th of N equal parts of the models only")
    ap.add_argument("--show", type=int, help="print one model, its report and the verdict")
    a = ap.parse_args()
    tavro = os.path.abspath(a.tavro)
    if a.show is not None:
        idx, ref, why, _, rep = trial((tavro, a.seed, [a.show], a.size))[0][0]
        m = generate(a.seed, idx, a.size)
        print("model %d (%s):\n%s\n\nMathProg:\n%s" % (idx, ref, difftest.to_tavro(m, True), difftest.to_mathprog(m)))
        print("report:\n%s\nverdict: %s" % (rep["text"], why or "agree"))
        return 0
    t0 = time.monotonic()
    tasks = [(tavro, a.seed, b, a.size) for b in difftest.shard_batches(a.count, a.batch, a.shard)]
    bystatus, sets, generator, found, faults, unverified = {}, 0, 0, [], {}, 0
    for batch, peer_only in difftest.run_all(trial, tasks, a.jobs):
        unverified += peer_only
        for idx, ref, why, nsets, rep in batch:
            bystatus[ref] = bystatus.get(ref, 0) + 1
            sets += nsets
            generator += rep.get("messages") == [72, 88] and not why
            if why:
                found.append((idx, ref, why))
                faults[fault_kind(why)] = faults.get(fault_kind(why), 0) + 1
    for idx, ref, why in found:
        print("model %d (%s): %s" % (idx, ref, why))
    print("debugtest seed %d size %s%s: models %d (%s); sets checked %d; infeasible by the generator "
          "(message 72) %d; wrong sets %d, silent %d, dead %d, refused %d, reference failures %d; "
          "not the diagnosis's: the solve's status %d, at rounding %d, at tolerance %d; verdicts of "
          "glpsol --exact alone %d; %.1f s"
          % (a.seed, a.size, " shard " + a.shard if a.shard else "", sum(bystatus.values()),
             ", ".join("%s %d" % kv for kv in sorted(bystatus.items())), sets,
             generator, faults.get("wrong", 0), faults.get("silent", 0), faults.get("dead", 0),
             faults.get("refused", 0), faults.get("reference failed", 0), faults.get("status", 0),
             faults.get("rounding", 0), faults.get("tolerance", 0), unverified, time.monotonic() - t0))
    return 1 if any(k not in ("status", "rounding", "tolerance") for k in faults) else 0


if __name__ == "__main__":
    sys.exit(main())

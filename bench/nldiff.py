#!/usr/bin/env python3
"""Differential test of the nonlinear solve path: seeded random nonlinear models whose right
answers are known by construction or checked by a second computation in this script.

    bench/nldiff.py build/bin/tavro --family convex|roots|kkt|steep [--seed S] [--count N] [--jobs J]
                                    [--batch B] [--shard K/N]
    bench/nldiff.py build/bin/tavro --family F --seed S --show I     one model, our output, verdict

Families:
  - convex: a convex model built around a chosen optimum x*: each column carries a strictly
    convex term (a square, an exponential, -log, 1/x, x^1.5, x*log x), some terms join columns
    (powers of affine forms, exponentials, log-sum-exp), linear rows and at times a convex row,
    chosen rows and bounds active with chosen multipliers, and a linear objective term chosen so
    that stationarity holds at x* (c = rc - grad f - sum of p_i grad g_i, to the rounding of
    doubles). The objective being strictly convex, x* is the one optimum and the chosen
    multipliers the only ones where the active gradients are independent. Checked: the status
    ("Local optimal" or "Global optimal"; every fourth model under SET GLOBAL 1, which must prove
    it), the objective, every printed value, and where the multipliers are unique every reduced
    cost and dual price.
  - steep: the convex family's models with some columns held on a bound instead by a power
    below 1 of their distance from it (X^0.5 at 0, (X - a)^0.25 at a, (b - X)^0.5 at b), whose
    slope has no bound there, in the objective and at times in a linear row (active or not),
    at times with the bound written as a row of its own; such a column enters every term and
    row only where a move into its box worsens them, so x* stays the optimum of a model no
    longer convex (at most 27 columns). Checked as the convex family (but a global search may
    end at its time limit with the optimum as a local one), and each held column's
    reduced cost must be printed as 1E30 of its bound's side (0.1000000E+31 on a lower bound,
    -0.1000000E+31 on an upper one), or where a row holds it, that row's dual price as -1E30
    and its reduced cost as 0.
  - roots: columns fixed by rows of one column with several roots in their bounds (a*X^2 = b,
    X/(1 + X^2) = c, cubics and biquadratics with chosen roots, @SIN(X) = c, @EXP(X) = k*X),
    columns that follow them (Y >= X^3 with a cost on Y) and a row that rules some combinations
    out; the right answer is the best of the combinations of roots, enumerated. Odd models run
    under SET GLOBAL 1: "Global optimal" must be the best; a "Local optimal" must be one of the
    feasible combinations, and "No feasible solution found." must be true.
  - kkt: nonconvex models (products, cubes, sines, exponentials) in boxes, feasible at a chosen
    point x0 (some moved off it); a printed "Local optimal" or "Global optimal" point must meet
    its bounds and rows and the KKT conditions with the printed reduced costs and dual prices
    as multipliers (gradients from the model's own expression tree), each to the rounding of
    the printed digits; under SET GLOBAL 1 (every third model) "Global optimal" must be no worse
    than x0 or than any feasible point of a sample of the box, and "No feasible solution found."
    is wrong for a model that x0 satisfies.

Signs, as the report prints them: the reduced cost of a column is the rate at which the
minimised objective F (the objective, negated for MAX) rises with it less the priced rows'
terms, rc_j = dF/dx_j + sum_i p_i dg_i/dx_j, nonnegative at a lower bound and nonpositive at an
upper one; the dual price p_i of a row g_i <= b_i is nonnegative, of a row g_i >= b_i
nonpositive (the objective's improvement per unit of the right-hand side).
The exit code is 1 on any disagreement.
"""
import argparse, math, os, random, sys, time
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import difftest

# The time a global search of a sweep may take: 10 s, times TAVRO_SLOW where the build runs
# slower than a plain one (the sanitizers' build sets it), so that a proof is never cut short
# by the build it runs in.
GLOBAL_TIMLIM = 10 * difftest.SLOW

from edgetest import printed, report

INF = None


# ---- expressions -----------------------------------------------------------------------------
#
# A node is a tuple: ("n", value), ("v", column), ("+", [(coefficient, node), ...]),
# ("*", a, b), ("/", a, b), ("^", a, power), and ("exp" | "log" | "sin" | "cos", a).

def num(v):
    """num - a number as both languages read it back to the same value: a fraction whose
    denominator divides a power of ten as its plain decimal (0.25, -3.7), any other as difftest
    writes it."""
    if isinstance(v, Fraction) and v.denominator != 1 and abs(v) < 10 ** 9:
        d, places = v.denominator, 0
        while d % 10 == 0 or d % 2 == 0 or d % 5 == 0:
            if d % 10 == 0:
                d //= 10
            elif d % 2 == 0:
                d //= 2
            else:
                d //= 5
            places += 1
        if d == 1:
            digits = str(abs(v.numerator * 10 ** places // v.denominator)).rjust(places + 1, "0")
            body = (digits[:-places] + "." + digits[-places:]).rstrip("0").rstrip(".")
            return ("-" if v < 0 else "") + body
    return difftest.num(v)


def var(i):
    return ("v", i)


def const(v):
    return ("n", v)


def lin(terms, c0=0):
    """lin - the affine form c0 + sum of a * X_i over terms {i: a}."""
    parts = [(a, var(i)) for i, a in sorted(terms.items()) if a]
    if not c0 and len(parts) == 1 and parts[0][0] == 1:
        return parts[0][1]
    if c0:
        parts.append((c0, const(1)))
    return ("+", parts)


def evaluate(e, x):
    """evaluate - the value of a node at x and its gradient {column: derivative}."""
    k = e[0]
    if k == "n":
        return float(e[1]), {}
    if k == "v":
        return x[e[1]], {e[1]: 1.0}
    if k == "+":
        v, g = 0.0, {}
        for c, t in e[1]:
            tv, tg = evaluate(t, x)
            v += float(c) * tv
            for i, d in tg.items():
                g[i] = g.get(i, 0.0) + float(c) * d
        return v, g
    a, ga = evaluate(e[1], x)
    if k in ("*", "/"):
        b, gb = evaluate(e[2], x)
        if k == "*":
            return a * b, {i: b * ga.get(i, 0.0) + a * gb.get(i, 0.0) for i in set(ga) | set(gb)}
        return a / b, {i: ga.get(i, 0.0) / b - a * gb.get(i, 0.0) / (b * b) for i in set(ga) | set(gb)}
    if k == "^":
        p = float(e[2])
        v = a ** p if a >= 0 or p.is_integer() else math.nan
        d = 0.0 if a == 0 and p > 1 else p * a ** (p - 1) if a != 0 or p >= 1 else math.inf
        return v, {i: d * t for i, t in ga.items()}
    f, df = {"exp": (math.exp, math.exp), "log": (math.log, lambda t: 1.0 / t),
             "sin": (math.sin, math.cos), "cos": (math.cos, lambda t: -math.sin(t))}[k]
    d = df(a)
    return f(a), {i: d * t for i, t in ga.items()}


def terms_size(e, x):
    """terms_size - the sum of the magnitudes of a sum's terms at x (a node's own magnitude
    otherwise): the scale that a row's or the objective's rounding is measured against."""
    if e[0] == "+":
        return sum(abs(float(c) * evaluate(t, x)[0]) for c, t in e[1])
    return abs(evaluate(e, x)[0])


def text(e):
    """text - a node in the modelling language. A leading unary minus would bind to the base of
    a power, so a sum's first negative term is written with its coefficient (-1*X^2)."""
    k = e[0]
    if k == "n":
        return num(e[1])
    if k == "v":
        return difftest.name(e[1])
    if k == "+":
        if not e[1]:
            return "0"
        out = []
        for n, (c, t) in enumerate(e[1]):
            mag = abs(c)
            body = num(mag) if t == const(1) else \
                atom(t) if mag == 1 and not (n == 0 and c < 0) else "%s*%s" % (num(mag), atom(t))
            out.append(("-" if c < 0 else "") + body if n == 0 else (" - " if c < 0 else " + ") + body)
        return "".join(out)
    if k == "*":
        return "%s*%s" % (atom(e[1]), atom(e[2]))
    if k == "/":
        return "%s/%s" % (atom(e[1]), atom(e[2]))
    if k == "^":
        return "%s^%s" % (atom(e[1]), num(e[2]))
    return "@%s(%s)" % (k.upper(), text(e[1]))


def atom(e):
    """atom - a node as an operand of *, / or ^: a sum or product in parentheses."""
    s = text(e)
    return s if e[0] in ("v", "^", "exp", "log", "sin", "cos") or (e[0] == "n" and e[1] >= 0) else "(%s)" % s


def scaled(e, f):
    """scaled - a sum with every coefficient multiplied by f."""
    return ("+", [(c * f, t) for c, t in e[1]])


class NL:
    """A nonlinear model: columns with bounds (lo, hi; INF when absent), the objective sense and
    sum, rows (name, sum, sense, right-hand side), the commands that run before it, and what the
    family knows of its answer (answer)."""

    def __init__(self):
        self.lo, self.hi, self.rows, self.prelude, self.tags = [], [], [], [], []
        self.sense, self.obj, self.answer = "MIN", ("+", []), {}

    def text(self):
        out = ["%s = %s;" % (self.sense, text(self.obj))]
        for k, (e, sense, rhs) in enumerate(self.rows):
            out.append("[R%d] %s %s %s;" % (k + 1, text(e), sense, num(rhs)))
        for i, (lo, hi) in enumerate(zip(self.lo, self.hi)):
            if (lo, hi) != (0, INF):
                out.append("@BND(%s, %s, %s);" % ("-1E30" if lo is INF else num(lo),
                                                  difftest.name(i), "1E30" if hi is INF else num(hi)))
        return "\n".join(difftest.wrapped(line, 120) for line in out)


def dec(rng, lo, hi, places=2):
    """dec - a decimal with the given places between lo and hi, as an exact fraction."""
    return Fraction(round(rng.uniform(lo, hi) * 10 ** places), 10 ** places)


def signed(rng, lo, hi, places=2):
    return rng.choice([-1, 1]) * dec(rng, lo, hi, places)


# ---- convex family ---------------------------------------------------------------------------

def own_term(rng, i, lo):
    """own_term - a strictly convex term of column i alone (coefficient, node); where the column
    has a lower bound lo, terms defined above a point only (-log, 1/x, x^1.5, x*log x) may be
    chosen, shifted to stay defined on the bound (x^1.5 at times exactly 0 there)."""
    q = dec(rng, 0.1, 3)
    kinds = ["sq", "exp"] + (["log", "inv", "p15", "xlogx", "sqrt"] if lo is not INF else [])
    kind = rng.choice(kinds)
    x = var(i)
    if kind == "sq":
        return q, ("^", lin({i: 1}, signed(rng, 0, 3)), 2)
    if kind == "exp":
        return q, ("exp", lin({i: signed(rng, 0.2, 1)}, signed(rng, 0, 1)))
    margin = Fraction(0) if kind == "p15" and rng.random() < 0.5 else dec(rng, 0.1, 1.5)
    u = lin({i: 1}, margin - lo) if margin - lo else x
    if kind == "log":
        return -q, ("log", u)
    if kind == "inv":
        return q, ("/", const(1), u)
    if kind == "p15":
        return q, ("^", u, Fraction(3, 2))
    if kind == "sqrt":
        return -q, ("+", [(1, ("^", u, Fraction(1, 2))), (-Fraction(1, 10), ("^", lin({i: 1}), 2))])
    return q, ("*", u, ("log", u))


def joint_term(rng, pool):
    """joint_term - a convex term of several of the columns pool: a power of an affine form, an
    exponential, a log-sum-exp."""
    cols = rng.sample(pool, rng.randint(1, min(3, len(pool))))
    form = lambda: lin({i: signed(rng, 0.1, 1, 3) for i in cols}, signed(rng, 0, 1))
    kind = rng.choice(["sq", "p4", "exp", "lse"])
    q = dec(rng, 0.05, 2)
    if kind == "sq":
        return q, ("^", form(), 2)
    if kind == "p4":
        return dec(rng, 0.01, 0.3), ("^", form(), 4)
    if kind == "exp":
        return q, ("exp", form())
    return q, ("log", ("+", [(1, ("exp", form())), (1, ("exp", form()))]))


def rank(vectors, n):
    """rank - the numerical rank of the vectors (dicts by column), Gaussian elimination with a
    pivot of at least 1e-9 of the largest entry."""
    rows = [[float(v.get(j, 0.0)) for j in range(n)] for v in vectors]
    r = 0
    for c in range(n):
        scale = max([abs(x) for row in rows for x in row] + [1e-300])
        p = max(range(r, len(rows)), key=lambda k: abs(rows[k][c]), default=None)
        if p is None or abs(rows[p][c]) <= 1e-9 * scale:
            continue
        rows[r], rows[p] = rows[p], rows[r]
        for k in range(r + 1, len(rows)):
            f = rows[k][c] / rows[r][c]
            rows[k] = [a - f * b for a, b in zip(rows[k], rows[r])]
        r += 1
    return r


def generate_convex(seed, index):
    """generate_convex - model number index of the convex family of a seed."""
    rng = random.Random(seed * 1000003 + index + 1100000)
    n = rng.randint(1, 4) if rng.random() < 0.5 else rng.randint(5, 10)
    return convex_model(rng, n, 0, index, "convex")


def generate_steep(seed, index):
    """generate_steep - model number index of the steep family of a seed."""
    rng = random.Random(seed * 1000003 + index + 1400000)
    n = rng.randint(2, 6) if rng.random() < 0.7 else rng.randint(7, 27)
    return convex_model(rng, n, rng.randint(1, max(1, n // 2)), index, "steep")


def steep_column(rng, i, x):
    """steep_column - a column held at x[i] by a power below 1 of its distance from that point,
    whose slope has no bound there: its bounds (lo, hi), its role ("slo" held on the lower
    bound, "sup" on the upper), the power (a node that is 0 at x[i] and grows into the box) and
    whether the lower bound is written as a row of its own."""
    power = rng.choice([Fraction(1, 2), Fraction(1, 2), Fraction(1, 4), Fraction(3, 4), Fraction(3, 10)])
    if rng.random() < 0.7:
        if rng.random() < 0.3:
            x[i] = Fraction(0)
        lo, hi = x[i], INF if rng.random() < 0.5 else x[i] + dec(rng, 0.5, 4)
        u = lin({i: 1}, -x[i]) if x[i] else var(i)
        as_row = x[i] > 0 and rng.random() < 0.25
        return lo, hi, "slo", ("^", u, power), as_row
    lo, hi = INF if rng.random() < 0.4 else x[i] - dec(rng, 0.5, 4), x[i]
    return lo, hi, "sup", ("^", lin({i: -1}, x[i]), power), False


def convex_model(rng, n, steep, index, family):
    """convex_model - a convex model of n columns built around a chosen optimum x*, with steep of
    its columns held instead on a bound by a power below 1 that vanishes there (X^0.5 at 0,
    (X - a)^0.25 at a, (b - X)^0.5 at b): such a power enters the objective and at times a row,
    and such a column any row, only where a move into its box worsens them (with the columns
    held so, the model left is convex; a point that moves one into its box does no better when
    it is moved back), so that x* stays the optimum of a model no longer convex. Such a column's
    bound multiplier has no bound: its reduced cost is printed as 1E30 of the side of its bound."""
    m = NL()
    x = [dec(rng, -2, 3) for _ in range(n)]
    held = set(rng.sample(range(n), steep)) if steep else set()
    free = [i for i in range(n) if i not in held]
    role, power, bound_rows = [], {}, []
    for i in range(n):
        if i in held:
            lo, hi, ro, power[i], as_row = steep_column(rng, i, x)
            if as_row:
                bound_rows.append(i)
                lo = 0
        else:
            r = rng.random()
            if r < 0.25:                           # on its lower bound
                lo, hi, ro = x[i], (INF if rng.random() < 0.5 else x[i] + dec(rng, 0.5, 3)), "lo"
            elif r < 0.35:                         # on its upper bound
                lo, hi, ro = (INF if rng.random() < 0.4 else x[i] - dec(rng, 0.5, 3)), x[i], "up"
            else:
                ro = "in"
                r = rng.random()
                if r < 0.3:
                    lo, hi = INF, INF
                elif r < 0.6:
                    x[i] = abs(x[i]) + Fraction(1, 100)
                    lo, hi = 0, INF                # the default bound
                else:
                    lo = x[i] - dec(rng, 0.2, 3)
                    hi = x[i] + dec(rng, 0.2, 3) if rng.random() < 0.6 else INF
        m.lo.append(lo)
        m.hi.append(hi)
        role.append(ro)
    # the way a held column moves into its box: a term or a row it enters grows that way
    into = {i: 1 if role[i] == "slo" else -1 for i in held}
    parts = [own_term(rng, i, m.lo[i]) for i in free]
    parts += [joint_term(rng, free) for _ in range(rng.randint(0, 3) if free else 0)]
    parts += [(dec(rng, 0.1, 3), power[i]) for i in sorted(held)]
    fnl = ("+", parts)
    rc = {i: dec(rng, 0.2, 2.5) for i in free if role[i] == "lo"}
    rc.update({i: -dec(rng, 0.2, 2.5) for i in free if role[i] == "up"})
    room = len(free) - len(rc)
    rows = []                                      # (node, sense, rhs, price)
    for _ in range(rng.randint(0, 4) if n > 1 else 0):
        cols = rng.sample(range(n), rng.randint(2, n))
        coef = {i: signed(rng, 0.1, 3, 1) for i in cols}
        sense = rng.choice(["<=", ">=", "="])
        active = room > 0 and (sense == "=" or rng.random() < 0.6)
        if not active and sense == "=":
            sense = "<="
        # a held column tightens the row as it moves into its box, and fixes no equality
        for i in held & set(coef):
            if sense == "=":
                del coef[i]
            else:
                coef[i] = abs(coef[i]) * into[i] * (1 if sense == "<=" else -1)
        if not any(i in coef for i in free):
            continue
        act = sum(a * x[i] for i, a in coef.items())
        if active:
            room -= 1
            p = dec(rng, 0.2, 2.5) * (rng.choice([-1, 1]) if sense == "=" else 1 if sense == "<=" else -1)
            rows.append((lin(coef), sense, act, p))
        else:
            slack = dec(rng, 0.1, 3)
            rows.append((lin(coef), sense, act + slack if sense == "<=" else act - slack, Fraction(0)))
    if held and free and rng.random() < 0.5:       # a held column's power in a linear row
        i = rng.choice(sorted(held))
        coef = {j: signed(rng, 0.1, 3, 1) for j in rng.sample(free, rng.randint(1, min(3, len(free))))}
        act = sum(a * x[j] for j, a in coef.items())
        sense = rng.choice(["<=", ">="])
        e = dec(rng, 0.2, 2) * (1 if sense == "<=" else -1)
        active = room > 0 and rng.random() < 0.7
        node = ("+", lin(coef)[1] + [(e, power[i])]) if lin(coef)[0] == "+" else ("+", [(1, lin(coef)), (e, power[i])])
        if active:
            room -= 1
            rows.append((node, sense, act, dec(rng, 0.2, 2.5) * (1 if sense == "<=" else -1)))
        else:
            slack = dec(rng, 0.1, 3)
            rows.append((node, sense, act + slack if sense == "<=" else act - slack, Fraction(0)))
    if rng.random() < 0.3 and free:                # a convex row, g <= b or -g >= -b
        g = ("+", [own_term(rng, i, m.lo[i]) for i in rng.sample(free, rng.randint(1, len(free)))] +
             [joint_term(rng, free)])
        g = ("+", [(abs(c), t) if c > 0 else (c, t) for c, t in g[1]])
        b = evaluate(g, [float(v) for v in x])[0]
        active = room > 0 and rng.random() < 0.6
        p = dec(rng, 0.2, 2) if active else 0
        if not active:
            b += float(dec(rng, 0.2, 2))
        if rng.random() < 0.5:
            rows.append((g, "<=", b, p))
        else:
            rows.append((scaled(g, -1), ">=", -b, -p))
    xf = [float(v) for v in x]
    grad = [0.0] * n
    for e, scale in [(fnl, 1.0)] + [(r[0], float(r[3])) for r in rows]:
        for i, d in evaluate(e, xf)[1].items():
            if i not in held:
                grad[i] += scale * d
    c = {i: float(rc.get(i, 0)) - grad[i] for i in free}
    c.update({i: float(dec(rng, 0, 2) * into[i]) for i in held})
    for i in bound_rows:                           # a held column's bound written as a row
        rows.append((lin({i: 1}), ">=", x[i], None))
    sign = 1 if rng.random() < 0.5 else -1
    m.sense = "MIN" if sign == 1 else "MAX"
    m.obj = ("+", [(sign * q, t) for q, t in parts] + [(sign * c[i], var(i)) for i in range(n)])
    m.rows = [(e, s, b) for e, s, b, _ in rows]
    active = [{i: d for i, d in evaluate(e, xf)[1].items() if i not in held} for e, _, _, p in rows if p] + \
        [{i: 1.0} for i in rc]
    want_rc = {i: float(rc.get(i, 0)) for i in free}
    want_rc.update({i: 0.0 if i in bound_rows else 1e30 * into[i] for i in held})
    m.answer = dict(x=xf, objective=sign * evaluate(("+", parts + [(c[i], var(i)) for i in range(n)]), xf)[0],
                    rc=want_rc, prices=[-1e30 if r[3] is None else float(r[3]) for r in rows],
                    unique=rank(active, n) == len(active), held=held)
    m.glob = index % 4 == 3
    m.prelude = ["SET GLOBAL %d" % m.glob, "SET TIMLIM %d" % (GLOBAL_TIMLIM if m.glob else 0)]
    m.tags = [family] + (["global"] if m.glob else [])
    return m


def check_convex(m, res):
    """check_convex - why our answer to a convex model is wrong, or None."""
    st, want = res["status"], m.answer
    # (a model no longer convex may leave the global search at its time limit with the local
    # optimum, which must then be the optimum)
    proven = res["global"] or (want.get("held") and res["limit"])
    if st != "optimal" or (m.glob and not proven):
        return "status %s%s" % (st, " (Local optimal under GLOBAL)" if st == "optimal" else "")
    obj, cols, rows = report(res["text"])
    if obj is None:
        return "no objective printed"
    x = want["x"]
    size = terms_size(m.obj, x)
    # (a search cut short by its time limit may print its best point without duals, which is
    # then held to the objective only, to the search's tolerance)
    if not res["global"] and res["limit"] and "A dual solution does not exist" in res["text"]:
        return "objective %s, optimum %.10g" % (obj, want["objective"]) \
            if off(obj, want["objective"], 1e-6 * size) else None
    if off(obj, want["objective"], 1e-7 * size):
        return "objective %s, optimum %.10g" % (obj, want["objective"])
    n = len(x)
    for i in range(n):
        got = cols.get(difftest.name(i))
        if got is None:
            return "%s missing from the report" % difftest.name(i)
        if off(got[0], x[i], 1e-7 * max(1.0, abs(x[i]))):
            return "%s = %s, optimum %.10g" % (difftest.name(i), got[0], x[i])
    for i in sorted(want.get("held", ())):
        got = cols[difftest.name(i)][1]
        if printed(got)[0] != want["rc"][i]:
            return "%s reduced cost %s, held by a slope without bound: %.0E" % (difftest.name(i), got, want["rc"][i])
    if not want["unique"]:
        return None
    # the stationarity terms of each column give the scale of its reduced cost
    grads = [evaluate(e, x)[1] for e, _, _ in m.rows]
    og = evaluate(m.obj, x)[1]
    for i in range(n):
        if i in want.get("held", ()):
            continue
        scale = abs(og.get(i, 0.0)) + sum(abs(p * g.get(i, 0.0)) for p, g in zip(want["prices"], grads)) + \
            sum(abs(float(c) * evaluate(t, x)[1].get(i, 0.0)) for c, t in m.obj[1])
        got = cols[difftest.name(i)][1]
        if off(got, want["rc"][i], 1e-6 * scale):
            return "%s reduced cost %s, multiplier %.10g" % (difftest.name(i), got, want["rc"][i])
    for k, p in enumerate(want["prices"]):
        got = rows.get("R%d" % (k + 1))
        if got is None:
            return "R%d missing from the report" % (k + 1)
        if off(got[1], p, 1e-6 * (1 + abs(p))):
            return "R%d dual price %s, multiplier %.10g" % (k + 1, got[1], p)
    return None


def off(shown, exact, tol):
    """off - true when a printed number is farther from the exact one than half a unit of its
    last digit and tol."""
    value, half = printed(shown)
    return not abs(value - exact) <= half * (1 + 1e-9) + tol + 1e-12


# ---- roots family ----------------------------------------------------------------------------

def root_row(rng, i):
    """root_row - a row of column i alone with several roots: (node, right-hand side, roots)."""
    x = var(i)
    kind = rng.choice(["square", "ratio", "cubic", "quartic", "sine", "exp"])
    if kind == "square":
        a, b = dec(rng, 0.2, 3), dec(rng, 0.1, 5, 4)
        r = math.sqrt(b / a)
        return ("+", [(a, ("*", x, x) if rng.random() < 0.5 else ("^", x, 2))]), b, [-r, r]
    if kind == "ratio":
        c = signed(rng, 0.05, 0.48)
        d = math.sqrt(1 - 4 * float(c) ** 2)
        return ("+", [(1, ("/", x, ("+", [(1, const(1)), (1, ("^", x, 2))])))]), c, \
            sorted([(1 - d) / (2 * float(c)), (1 + d) / (2 * float(c))])
    if kind == "cubic":
        r = sorted({dec(rng, -3, 3, 1) for _ in range(3)})
        while len(r) < 3:
            r = sorted(set(r) | {dec(rng, -3, 3, 1)})
        s1, s2, s3 = sum(r), r[0] * r[1] + r[0] * r[2] + r[1] * r[2], r[0] * r[1] * r[2]
        return ("+", [(1, ("^", x, 3)), (-s1, ("^", x, 2)), (s2, x)]), s3, [float(v) for v in r]
    if kind == "quartic":
        s, t = dec(rng, 0.1, 2), dec(rng, 2.2, 6)
        return ("+", [(1, ("^", x, 4)), (-(s + t), ("^", x, 2))]), -s * t, \
            sorted(v * math.sqrt(w) for v in (-1, 1) for w in (s, t))
    if kind == "sine":
        c = signed(rng, 0, 0.95)
        a = math.asin(float(c))
        return ("sin", x), c, sorted({a, math.pi - a, a + 2 * math.pi, 3 * math.pi - a, a - 2 * math.pi,
                                      -math.pi - a})
    k = dec(rng, 3, 6)                             # @EXP(X) - k*X = 0: two positive roots
    f = lambda t: math.exp(t) - float(k) * t
    roots = []
    for a, b in ((0.0, math.log(float(k))), (math.log(float(k)), 10.0)):
        for _ in range(200):
            mid = (a + b) / 2
            if (f(a) > 0) == (f(mid) > 0):
                a = mid
            else:
                b = mid
        roots.append((a + b) / 2)
    return ("+", [(1, ("exp", x)), (-k, x)]), 0, roots


FOLLOW = [lambda x: ("^", x, 3), lambda x: ("^", x, 2), lambda x: ("exp", x),
          lambda x: ("+", [(2, ("^", x, 3)), (-1, x)])]


def generate_roots(seed, index):
    """generate_roots - model number index of the roots family of a seed."""
    rng = random.Random(seed * 1000003 + index + 1200000)
    m = NL()
    k = rng.randint(1, 3)
    rooted, choices = [], []
    for i in range(k):
        e, rhs, roots = root_row(rng, i)
        lo, hi = min(roots) - 0.6, max(roots) + 0.6
        # bounds that keep several roots, at times one or none, never within 0.05 of a root
        a = Fraction(round(rng.uniform(lo, hi - 0.5) * 10), 10)
        b = a + Fraction(round(rng.uniform(0.5, hi - float(a) + 0.6) * 10), 10)
        if rng.random() < 0.5:
            a, b = Fraction(math.floor(lo * 10), 10), Fraction(math.ceil(hi * 10), 10)
        for rt in roots:
            if abs(float(a) - rt) < 0.05:
                a -= Fraction(1, 10)
            if abs(float(b) - rt) < 0.05:
                b += Fraction(1, 10)
        m.lo.append(a)
        m.hi.append(b)
        m.rows.append((e, "=", rhs))
        if e[0] == "sin":                          # its roots repeat every 2 pi, beyond those listed
            roots = sorted({rt + k * 2 * math.pi for rt in roots for k in (-1, 0, 1)})
        choices.append(sorted({rt for rt in roots if float(a) <= rt <= float(b)}))
    sign = rng.choice([1, -1])
    m.sense = "MIN" if sign == 1 else "MAX"
    obj = [(signed(rng, 0.2, 3), var(i)) for i in range(k)]
    follow = []
    for _ in range(rng.randint(0, 2)):             # Y >= h(X) with a cost on Y: Y = h(X)
        j, src = len(m.lo), rng.randrange(k)
        h = rng.randrange(len(FOLLOW))
        m.lo.append(INF)
        m.hi.append(INF)
        follow.append((j, src, h))
        obj.append((dec(rng, 0.2, 2), var(j)))
        m.rows.append((("+", [(1, var(j)), (-1, FOLLOW[h](var(src)))]), ">=" if sign == 1 else "<=", 0))
    link = None
    if k > 1 and rng.random() < 0.6:               # a row that rules out some combinations
        coef = {i: signed(rng, 0.3, 2, 1) for i in rng.sample(range(k), rng.randint(2, k))}
        link = ("+", [(1, ("*", var(0), var(1)))]) if rng.random() < 0.3 else lin(coef)
        acts = sorted(evaluate(link, list(p) + [0.0] * len(follow))[0]
                      for p in combinations(choices))
        if acts:
            t = Fraction(round(rng.uniform(acts[0] - 0.5, acts[-1] + 0.5) * 10), 10)
            while any(abs(float(t) - v) < 0.01 for v in acts):
                t += Fraction(1, 100)
            m.rows.append((link, rng.choice(["<=", ">="]), t))
    m.obj = ("+", obj)
    best, values = None, []
    for p in combinations(choices):
        xx = list(p) + [0.0] * len(follow)
        for j, src, h in follow:
            xx[j] = evaluate(FOLLOW[h](var(src)), xx)[0]
        if link is not None and len(m.rows) > k + len(follow) and \
                not holds(evaluate(link, xx)[0], m.rows[-1][1], float(m.rows[-1][2])):
            continue
        v = evaluate(m.obj, xx)[0]
        values.append((v, xx))
        if best is None or sign * v < sign * best[0]:
            best = (v, xx)
    m.answer = dict(best=best, values=values)
    m.glob = index % 2 == 1
    m.prelude = ["SET GLOBAL %d" % m.glob, "SET TIMLIM %d" % (GLOBAL_TIMLIM if m.glob else 0)]
    m.tags = ["roots"] + (["global"] if m.glob else []) + ([] if best else ["infeasible"])
    return m


def combinations(choices):
    import itertools
    return itertools.product(*choices)


def holds(act, sense, rhs):
    return act <= rhs if sense == "<=" else act >= rhs if sense == ">=" else act == rhs


def check_roots(m, res):
    """check_roots - why our answer to a model of the roots family is wrong, or None."""
    st, best, values = res["status"], m.answer["best"], m.answer["values"]
    if st == "no root":                            # no root of a fixing row: infeasible, it says
        st = "infeasible"
    if st == "locally infeasible" and best is None:
        return None
    if st == "locally infeasible" and not m.glob:
        return None                                # a local claim
    if st == "infeasible":
        return None if best is None else "infeasible claimed, optimum %.10g" % best[0]
    if st != "optimal":
        return "status %s, %s" % (st, "infeasible" if best is None else "optimum %.10g" % best[0])
    if best is None:
        return "optimum claimed for an infeasible model"
    obj = res["objective"]
    if obj is None:
        return "no objective printed"
    # (the values as parsed from the report, which prints no reduced costs where it has no duals)
    x = [res["values"].get(difftest.name(i), math.nan) for i in range(len(m.lo))]
    near = lambda v, xx: abs(v - obj) <= 1e-6 * max(1.0, abs(v)) and \
        all(abs(a - b) <= 1e-6 * max(1.0, abs(b)) for a, b in zip(x, xx))
    if res["global"]:
        return None if near(*best) else "Global optimal %s at %s, optimum %.10g at %s" % (
            obj, short(x), best[0], short(best[1]))
    if any(near(*vx) for vx in values):
        return None
    return "Local optimal %s at %s: no combination of roots" % (obj, short(x))


def short(x):
    return "(%s)" % ", ".join("%.7g" % v for v in x)


# ---- kkt family ------------------------------------------------------------------------------

def random_part(rng, n):
    """random_part - a nonconvex term of the kkt family: (coefficient, node)."""
    i, j = rng.randrange(n), rng.randrange(n)
    q = signed(rng, 0.1, 2)
    kind = rng.choice(["xy", "x2", "x3", "sin", "sinx", "cosxy", "exp", "lin"])
    if kind == "xy":
        return q, ("*", var(i), var(j))
    if kind == "x2":
        return q, ("*", var(i), var(i))
    if kind == "x3":
        return q, ("^", var(i), 3)
    if kind == "sin":
        return q, ("sin", var(i))
    if kind == "sinx":
        return q, ("*", ("sin", var(i)), var(j))
    if kind == "cosxy":
        return q, ("cos", ("+", [(1, var(i)), (signed(rng, 0.2, 1), var(j))]))
    if kind == "exp":
        return q, ("exp", lin({i: signed(rng, 0.1, 0.6)}))
    return q, var(i)


def side(rhs, sense, act):
    """side - a right-hand side written to 6 digits, or to as many more as keep the activity act
    on its side of a <= or >= row (rhs itself does): x0 stays a feasible point as written."""
    for digits in range(6, 18):
        r = float("%.*g" % (digits, rhs))
        if (sense == "<=" and r >= act) or (sense == ">=" and r <= act) or sense == "=":
            return r
    return rhs


def generate_kkt(seed, index):
    """generate_kkt - model number index of the kkt family of a seed."""
    rng = random.Random(seed * 1000003 + index + 1300000)
    m = NL()
    n = rng.randint(2, 5)
    x0 = []
    for i in range(n):
        lo = dec(rng, -3, 0, 1)
        hi = lo + dec(rng, 1, 5, 1)
        m.lo.append(lo)
        m.hi.append(hi)
        x0.append(float(dec(rng, float(lo), float(hi), 3)))
    m.sense = rng.choice(["MIN", "MAX"])
    m.obj = ("+", [random_part(rng, n) for _ in range(rng.randint(2, 5))])
    moved = rng.random() < 0.15
    for _ in range(rng.randint(1, 3)):
        if rng.random() < 0.2:                     # a row of one column with a root at x0
            i = rng.randrange(n)
            e = ("+", [(dec(rng, 0.3, 2), ("*", var(i), var(i)))] +
                 ([(signed(rng, 0.1, 1), var(i))] if rng.random() < 0.5 else []))
            sense = "="
        else:
            e = ("+", [random_part(rng, n) for _ in range(rng.randint(1, 3))])
            sense = rng.choice(["<=", ">=", "="])
        act = evaluate(e, x0)[0]
        rhs = act if sense == "=" else act + float(dec(rng, 0, 1)) * (1 if sense == "<=" else -1)
        if moved:
            rhs += float(signed(rng, 0.5, 3))
        m.rows.append((e, sense, side(rhs, sense, act) if sense != "=" or moved else rhs))
    m.answer = dict(x0=None if moved else x0)
    m.glob = index % 3 == 2
    m.prelude = ["SET GLOBAL %d" % m.glob] + ["SET TIMLIM %d" % (GLOBAL_TIMLIM if m.glob else 0)]
    m.tags = ["kkt"] + (["global"] if m.glob else []) + (["moved"] if moved else [])
    return m


def check_kkt(m, res):
    """check_kkt - why our answer to a model of the kkt family is wrong, or None."""
    st, x0 = res["status"], m.answer["x0"]
    if st in ("infeasible", "locally infeasible", "no root"):
        if x0 is not None and (st != "locally infeasible" or m.glob):
            return "%s, x0 = %s is feasible" % ({"infeasible": "No feasible solution found.",
                                                  "no root": "no root for a fixed column",
                                                  "locally infeasible": "locally infeasible under GLOBAL"}[st],
                                                 short(x0))
        return None
    if st != "optimal" and m.glob and res["limit"]:
        return None                                # the global search ran out of its time
    if st != "optimal":
        return "status %s" % st
    why = kkt_fault(m, res)
    if why or not m.glob:
        return why
    obj = res["objective"]
    sign = 1 if m.sense == "MIN" else -1
    for p in sample_points(m, x0):
        v = evaluate(m.obj, p)[0]
        if sign * (obj - v) > 1e-6 * max(1.0, abs(v)) + printed_half(res):
            return "Global optimal %s, a feasible point %s gives %.10g" % (obj, short(p), v)
    return None


def printed_half(res):
    obj, _, _ = report(res["text"])
    return printed(obj)[1] if obj else 0.0


def sample_points(m, x0):
    """sample_points - x0 (when known) and the points of a random sample of the box that meet
    every row (models with no equality row only)."""
    pts = [x0] if x0 else []
    if any(s == "=" for _, s, _ in m.rows):
        return pts
    rng = random.Random(7)
    for _ in range(3000):
        p = [rng.uniform(float(a), float(b)) for a, b in zip(m.lo, m.hi)]
        if all(holds(evaluate(e, p)[0], s, float(r)) for e, s, r in m.rows):
            pts.append(p)
    return pts


def kkt_fault(m, res):
    """kkt_fault - why a printed optimum is no KKT point: bounds, rows, the signs of the printed
    multipliers, stationarity with them; each measured against what the rounding of the printed
    digits can move it by. None when it is one."""
    obj, cols, rows = report(res["text"])
    n = len(m.lo)
    if not cols and "A dual solution does not exist" in res["text"]:
        return feasible_fault(m, res)
    x, half, rc = [], [], []
    for i in range(n):
        got = cols.get(difftest.name(i))
        if got is None:
            return "%s missing from the report" % difftest.name(i)
        v, h = printed(got[0])
        x.append(v)
        half.append(h * (1 + 1e-9) + 1e-12)
        rc.append(printed(got[1]))
    if obj is None:
        return "no objective printed"
    value, ohalf = printed(obj)
    f = evaluate(m.obj, x)
    if abs(f[0] - value) > ohalf + spread(m.obj, x, half) + 1e-7 * terms_size(m.obj, x) + 1e-12:
        return "the point gives objective %.10g, printed %s" % (f[0], obj)
    at = []
    for i in range(n):
        lo, hi = float(m.lo[i]), float(m.hi[i])
        if x[i] < lo - half[i] or x[i] > hi + half[i]:
            return "%s = %.7g outside its bounds" % (difftest.name(i), x[i])
        at.append("lo" if abs(x[i] - lo) <= half[i] else "up" if abs(x[i] - hi) <= half[i] else None)
    prices, grads = [], []
    for k, (e, sense, rhs) in enumerate(m.rows):
        act, g = evaluate(e, x)
        tol = spread(e, x, half) + 1e-7 * (terms_size(e, x) + abs(float(rhs)))
        viol = act - float(rhs) if sense == "<=" else float(rhs) - act if sense == ">=" else abs(act - float(rhs))
        if viol > tol:
            return "R%d violated by %.3g (%.7g %s %s)" % (k + 1, viol, act, sense, num(rhs))
        got = rows.get("R%d" % (k + 1))
        if got is None:
            return "R%d missing from the report" % (k + 1)
        p, ph = printed(got[1])
        # a price's sign; a row with room has none (complementarity)
        if (sense == "<=" and p < -ph) or (sense == ">=" and p > ph):
            return "R%d dual price %s of the wrong sign" % (k + 1, got[1])
        if sense != "=" and -viol > tol + 1e-6 * (1 + abs(act)) and abs(p) > ph + 1e-6:
            return "R%d has room %.3g and dual price %s" % (k + 1, -viol, got[1])
        prices.append((p, ph))
        grads.append(g)
    sign = 1 if m.sense == "MIN" else -1
    for i in range(n):
        r, rh = rc[i]
        if (at[i] == "lo" and r < -rh - 1e-7) or (at[i] == "up" and r > rh + 1e-7) or \
                (at[i] is None and abs(r) > rh + 1e-6 * (1 + own_terms(m.obj, x, i))):
            return "%s = %.7g %s with reduced cost %.7g" % (
                difftest.name(i), x[i], {"lo": "on its lower bound", "up": "on its upper bound",
                                          None: "inside its bounds"}[at[i]], r)
        terms = [sign * f[1].get(i, 0.0)] + [p * g.get(i, 0.0) for (p, _), g in zip(prices, grads)]
        resid = sum(terms) - r
        # what rounding moves it by: the printed multipliers' half units, the point's (by
        # differences of the gradients over half a unit of each printed value), 1e-7 of the
        # derivatives of each term of the objective and of the priced rows, and 1e-6 of the
        # model's data, which are of order one
        own = own_terms(m.obj, x, i) + sum(abs(p) * own_terms(e, x, i) for (p, _), (e, _, _) in zip(prices, m.rows))
        tol = rh + sum(ph * abs(g.get(i, 0.0)) for (_, ph), g in zip(prices, grads)) + \
            gradient_spread(m, x, half, i, prices, sign) + 1e-7 * own + 1e-6
        if abs(resid) > tol + 1e-9:
            return "%s: stationarity off by %.3g (dF/dx %.7g, rows %.7g, reduced cost %.7g)" % (
                difftest.name(i), resid, terms[0], sum(terms[1:]), r)
    return None


def bare_values(text):
    """bare_values - the values of a report printed without duals, as texts by name."""
    vals = {}
    for line in text.splitlines():
        w = line.split()
        if len(w) == 2 and w[0][:1].isalpha() and w[0] != "Variable":
            vals[w[0]] = w[1]
    return vals


def feasible_fault(m, res):
    """feasible_fault - for a report printed without duals: why the point breaks its bounds or
    rows or gives another objective, or None."""
    names = {difftest.name(i) for i in range(len(m.lo))}
    vals = {k: v for k, v in bare_values(res["text"]).items() if k in names}
    if set(vals) != names or res["objective"] is None:
        return "no point printed"
    x = [printed(vals[difftest.name(i)])[0] for i in range(len(m.lo))]
    half = [printed(vals[difftest.name(i)])[1] * (1 + 1e-9) + 1e-12 for i in range(len(m.lo))]
    if abs(evaluate(m.obj, x)[0] - res["objective"]) > 5e-7 * abs(res["objective"]) + \
            spread(m.obj, x, half) + 1e-7 * terms_size(m.obj, x):
        return "the point gives objective %.10g" % evaluate(m.obj, x)[0]
    for i in range(len(m.lo)):
        if x[i] < float(m.lo[i]) - half[i] or x[i] > float(m.hi[i]) + half[i]:
            return "%s = %.7g outside its bounds" % (difftest.name(i), x[i])
    for k, (e, sense, rhs) in enumerate(m.rows):
        act = evaluate(e, x)[0]
        tol = spread(e, x, half) + 1e-7 * (terms_size(e, x) + abs(float(rhs)))
        viol = act - float(rhs) if sense == "<=" else float(rhs) - act if sense == ">=" else abs(act - float(rhs))
        if viol > tol:
            return "R%d violated by %.3g" % (k + 1, viol)
    return None


def own_terms(e, x, i):
    """own_terms - the sum of the magnitudes of the derivatives by column i of a sum's terms."""
    if e[0] != "+":
        return abs(evaluate(e, x)[1].get(i, 0.0))
    return sum(abs(float(c) * evaluate(t, x)[1].get(i, 0.0)) for c, t in e[1])


def spread(e, x, half):
    """spread - how far a node's value can move within half a unit of each printed value."""
    g = evaluate(e, x)[1]
    return 2 * sum(abs(d) * h for (i, d), h in ((item, half[item[0]]) for item in g.items()))


def gradient_spread(m, x, half, i, prices, sign):
    """gradient_spread - how far column i's stationarity terms move within half a unit of each
    printed value (differences of the gradients, doubled)."""
    def grad(p):
        s = sign * evaluate(m.obj, p)[1].get(i, 0.0)
        return s + sum(pp * evaluate(e, p)[1].get(i, 0.0) for (pp, _), (e, _, _) in zip(prices, m.rows))
    base, out = grad(x), 0.0
    for j in range(len(x)):
        p = list(x)
        p[j] += half[j]
        out += abs(grad(p) - base)
    return 2 * out


# ---- the run ---------------------------------------------------------------------------------

FAMILIES = {"convex": (generate_convex, check_convex), "roots": (generate_roots, check_roots),
            "kkt": (generate_kkt, check_kkt), "steep": (generate_steep, check_convex)}


def parse(text):
    """parse - difftest's reading of one solve's output, and whether it claims a global optimum
    or ended at a limit."""
    res = difftest.parse(text)
    res["global"] = "Global optimal solution found" in text
    res["limit"] = "time limit" in text.lower() or "interrupted" in text.lower()
    return res


def run_batch(tavro, models, work):
    """run_batch - the models through one run of the console host (difftest.run_tavro), in their
    own texts and with the time a global search of each may take."""
    failed = lambda status, out: dict(status=status, text=out, objective=None, values={}, limit=False,
                                      **{"global": False})
    return difftest.run_tavro(tavro, models, work, reader=parse, text=lambda m: m.text(),
                              seconds=(60, 30), failed=failed)


def trial(args):
    """trial - a batch of models of a family: [(index, tags, verdict, our answer)]; a verdict
    against us is confirmed in a run of its own."""
    tavro, family, seed, indices = args
    make, check = FAMILIES[family]
    models = [make(seed, i) for i in indices]
    with difftest.work_folder("tavro-nl-") as work:
        answers, verdicts = difftest.confirmed(models, lambda ms: run_batch(tavro, ms, work),
                                               lambda k, res: check(models[k], res))
    return [(i, m.tags, why, res) for i, m, why, res in zip(indices, models, verdicts, answers)]


def main():
    """main - a run of one family and seed and its summary line, or one model shown."""
    ap = argparse.ArgumentParser(description="differential test of the nonlinear solve path")
    ap.add_argument("tavro")
    ap.add_argument("--family", choices=sorted(FAMILIES), default="convex")
    difftest.sweep_options(ap, 20)
    a = ap.parse_args()
    tavro = os.path.abspath(a.tavro)
    if a.show is not None:
        m = FAMILIES[a.family][0](a.seed, a.show)
        i, tags, why, res = trial((tavro, a.family, a.seed, [a.show]))[0]
        print("model %d (%s):\n%s\n%s\n\nverdict: %s\n\noutput:\n%s" % (
            i, ", ".join(tags), "\n".join(m.prelude), m.text(), why or "agree", res["text"]))
        if a.family in ("convex", "steep"):
            print("optimum %.10g at %s" % (m.answer["objective"], short(m.answer["x"])))
        elif a.family == "roots" and m.answer["best"]:
            print("optimum %.10g at %s" % (m.answer["best"][0], short(m.answer["best"][1])))
        return 0
    t0 = time.monotonic()
    tasks = [(tavro, a.family, a.seed, b) for b in difftest.shard_batches(a.count, a.batch, a.shard)]
    tried, bad, agreed, outcomes = 0, {}, set(), {}
    for batch in difftest.run_all(trial, tasks, a.jobs):
        for i, tags, why, res in batch:
            tried += 1
            key = res["status"] + (" (global)" if res.get("global") else "")
            outcomes[key] = outcomes.get(key, 0) + 1
            if why:
                bad[i] = "model %d (%s): %s" % (i, ", ".join(tags), why)
            else:
                agreed.add(i)
    lines, failed = difftest.settle(bad, agreed, difftest.known_list(a.known))
    for line in lines:
        print(line)
    print("nldiff %s seed %d%s: models %d (%s); disagreements %d; %.1f s" % (
        a.family, a.seed, " shard " + a.shard if a.shard else "", tried,
        ", ".join("%s %d" % kv for kv in sorted(outcomes.items())), len(bad), time.monotonic() - t0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

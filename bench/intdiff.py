#!/usr/bin/env python3
"""Differential test of integer models at mixed magnitudes: seeded random mixed-integer models
with bounds and sides up to 1E24, integer columns whose bounds lie near and beyond 2^53, free
general integers in equality rows and big-M rows that link binaries to continuous columns,
solved by the console host and decided by glpsol and the cbc command as bench/difftest.py
decides its integer models.

    bench/intdiff.py build/bin/tavro [--seed S] [--count N] [--jobs J] [--batch B] [--shard K/N]
    bench/intdiff.py build/bin/tavro --seed S --show I      one model, our output and the verdict

Each model is built around a point (whole numbers for the integer columns) that meets its rows,
but for some whose sides are moved off it. Beyond difftest's comparison (status, objective,
bounds and rows of the printed point) an integer column's printed value must be a whole number
to its printed digits (not to a share of its size), and a refusal (a numbered message where the
peers have an outcome) is accepted only for a model whose integer columns must pass 2^53: one
whose verdict changes when every integer column is held within +-2^53, or whose peers' verdict
is shown wrong. The judge's own linear programs are solved in fractions of the written decimals
(exact_lp), and a side written with more digits than a double gives back is judged as the range
of decimals that read as its double (widened).
The exit code is 1 on any disagreement or reference failure.
"""
import argparse, copy, itertools, math, os, random, subprocess, sys, time
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import debugtest
import difftest
from difftest import INF
from edgetest import printed, report

TWO53 = 2 ** 53


def mag(rng, lo, hi, digits=3):
    """mag - a decimal of digits significant digits between 10^lo and 10^hi, exact."""
    e = rng.randint(lo, hi)
    return Fraction(rng.randint(10 ** (digits - 1), 10 ** digits - 1)) * Fraction(10) ** (e - digits + 1)


def rounded(v, digits, up):
    """rounded - v to digits significant digits, rounded up or down (an exact decimal)."""
    if v == 0:
        return Fraction(0)
    e = len(str(abs(v.numerator) // abs(v.denominator))) - 1 if abs(v) >= 1 else \
        -len(str(abs(v.denominator) // max(1, abs(v.numerator))))
    unit = Fraction(10) ** (e - digits + 1)
    q = v / unit
    k = q.numerator // q.denominator + (1 if up and q.denominator != 1 else 0)
    return k * unit


def generate(seed, index):
    """generate - model number index of the family of a seed."""
    rng = random.Random(seed * 1000003 + index + 2100000)
    m = difftest.Model()
    m.kind = "mip"
    x0 = []
    kinds = ["B"] * rng.randint(0, 3) + ["I"] * rng.randint(1, 3) + ["F"] * rng.randint(0, 2) + \
        ["C"] * rng.randint(1, 4)
    rng.shuffle(kinds)
    for k in kinds:
        r = rng.random()
        if k == "B":
            m.vars.append(["B", 0, 1])
            x0.append(Fraction(rng.randint(0, 1)))
        elif k == "F":                             # a free general integer
            m.vars.append(["I", INF, INF])
            x0.append(Fraction(rng.randint(-50, 50)))
        elif k == "I":
            if r < 0.3:
                lo, hi = -rng.randint(0, 50), rng.randint(1, 100)
            elif r < 0.6:                          # large, within doubles' whole numbers
                lo, hi = -rng.choice([0, 1070, mag(rng, 3, 9)]), mag(rng, 9, 15)
            elif r < 0.8:                          # near 2^53
                hi = TWO53 + rng.choice([-2, -1, 0, 1, 8]) if rng.random() < 0.5 else mag(rng, 15, 15)
                lo = rng.choice([0, -hi])
            else:                                  # beyond 2^53
                hi, lo = mag(rng, 16, 19), rng.choice([0, -mag(rng, 16, 19), -mag(rng, 2, 6)])
            m.vars.append(["I", Fraction(lo), Fraction(hi)])
            x0.append(Fraction(rng.randint(max(int(lo), -1000), min(int(hi), 10 ** 6))))
        else:
            if r < 0.3:
                lo, hi = INF, INF
            elif r < 0.6:
                lo, hi = Fraction(0), mag(rng, 3, 24)
            elif r < 0.8:
                lo, hi = -mag(rng, 0, 4), INF
            else:
                lo, hi = Fraction(0), INF
            m.vars.append(["C", lo, hi])
            a = lo if lo is not INF else Fraction(-1000)
            b = hi if hi is not INF else a + 10 ** rng.randint(2, 20)
            u = rng.uniform(float(a), float(min(b, a + 10 ** rng.randint(1, 20))))
            x0.append(min(max(Fraction(round(u * 100), 100), a), b))
    n = len(m.vars)
    ints = [i for i in range(n) if m.vars[i][0] == "I"]
    bins = [i for i in range(n) if m.vars[i][0] == "B"]
    conts = [i for i in range(n) if m.vars[i][0] == "C"]
    moved = rng.random() < 0.15
    for _ in range(rng.randint(0, 2) if bins and conts else 0):   # big-M: y <= M b, y >= m b
        y, b = rng.choice(conts), rng.choice(bins)
        big = mag(rng, 3, 20)
        if x0[y] > big * x0[b]:
            x0[y] = big * x0[b] if m.vars[y][1] is INF or big * x0[b] >= m.vars[y][1] else m.vars[y][1]
        m.rows.append([{y: Fraction(1), b: -big}, "<=", Fraction(0)])
        if rng.random() < 0.4:
            small = mag(rng, 0, 3)
            m.rows.append([{y: Fraction(1), b: -small}, ">=", min(Fraction(0), x0[y] - small * x0[b])])
    free = [i for i in ints if m.vars[i][1] is INF]
    for _ in range(rng.randint(1 if free else 0, 2)):  # equalities over free integers and others
        cols = set(rng.sample(free, min(len(free), rng.randint(1, 2)))) if free else set()
        cols |= set(rng.sample(range(n), rng.randint(1, min(3, n))))
        if len(cols) == 1:
            cols.add(rng.choice([i for i in range(n) if i not in cols] or list(cols)))
        coef = {i: Fraction(rng.choice([-1, 1]) * rng.randint(1, 12)) if rng.random() < 0.7 else
                rng.choice([-1, 1]) * mag(rng, -3, 5) for i in sorted(cols)}
        rhs = sum(a * x0[i] for i, a in coef.items())
        if moved:
            rhs += rng.randint(-3, 3)
        m.rows.append([coef, "=", rhs])
    for _ in range(rng.randint(1, 3)):             # rows of mixed magnitudes, sides up to 1E24
        cols = sorted(rng.sample(range(n), rng.randint(1, min(4, n))))
        coef = {i: rng.choice([-1, 1]) * mag(rng, -5, 6) for i in cols}
        act = sum(a * x0[i] for i, a in coef.items())
        sense = rng.choice(["<=", ">=", "="])
        if sense == "=" and any(m.vars[i][0] == "C" for i in cols):
            rhs = act
        else:
            sense = sense if sense != "=" else "<="
            size = max([abs(a * x0[i]) for i, a in coef.items()] + [Fraction(1)])
            slack = size * Fraction(rng.choice([0, 0, 1, 10, 1000]), 1000)
            rhs = rounded(act + slack if sense == "<=" else act - slack, 6, sense == "<=")
            if moved and rng.random() < 0.5:
                rhs += (-1 if sense == "<=" else 1) * size * Fraction(rng.randint(1, 100), 100)
                rhs = rounded(rhs, 6, sense == "<=")
        m.rows.append([coef, sense, rhs])
    m.sense = rng.choice(["MIN", "MAX"])
    for i in range(n):
        if rng.random() < 0.75:
            m.obj[i] = rng.choice([-1, 1]) * mag(rng, -3, 5)
    if not m.obj:
        m.obj[rng.randrange(n)] = mag(rng, -3, 5)
    m.tags.append("mixed magnitudes" + (", moved" if moved else ""))
    m.x0 = x0
    return m


def lost(v):
    """lost - true when the decimal v has more digits than its double gives back."""
    return Fraction(repr(float(v))) != Fraction(v)


def widened(m):
    """widened - the model as its doubles hold it: a side written with more digits than its
    double gives back stands for every decimal that reads as that double (taken from the double
    below to the one above, exactly), an equality row with such a side becomes the range. No
    program that reads its data into doubles can tell those decimals apart, and every answer's
    rows hold to their rounding, so a point is judged against the range."""
    w = copy.deepcopy(m)
    w.rows = []
    for coef, sense, rhs in m.rows:
        if not lost(rhs):
            w.rows.append([coef, sense, rhs])
            continue
        d = float(rhs)
        lo, hi = Fraction(math.nextafter(d, -math.inf)), Fraction(math.nextafter(d, math.inf))
        if sense != "<=":
            w.rows.append([coef, ">=", lo])
        if sense != ">=":
            w.rows.append([coef, "<=", hi])
    return w


def binaries_infeasible(m):
    """binaries_infeasible - true when, for every value of the binary columns of equality rows
    (at most 2^6 of them), the equality rows have no solution with the integer columns whole
    (difftest.lattice_infeasible, which lets a binary take any whole value)."""
    bins = sorted({i for coef, sense, _ in m.rows if sense == "=" for i in coef if m.vars[i][0] == "B"})
    if not bins or len(bins) > 6:
        return False
    for values in itertools.product((0, 1), repeat=len(bins)):
        f = copy.deepcopy(m)
        for i, v in zip(bins, values):
            f.vars[i] = ["C", Fraction(v), Fraction(v)]
        f.rows = []
        for coef, sense, rhs in m.rows:
            f.rows.append([{i: a for i, a in coef.items() if i not in bins}, sense,
                           Fraction(rhs) - sum(Fraction(coef[i]) * v for i, v in zip(bins, values) if i in coef)])
        if any(not coef and not difftest_holds(Fraction(0), sense, rhs) for coef, sense, rhs in f.rows):
            continue                               # a row left with no column is broken
        f.rows = [r for r in f.rows if r[0]]
        if not difftest.lattice_infeasible(f):
            return False
    return True


def clamped(m):
    """clamped - the model with every integer column held within +-2^53."""
    c = copy.deepcopy(m)
    for v in c.vars:
        if v[0] == "I":
            v[1] = -TWO53 if v[1] is INF or v[1] < -TWO53 else v[1]
            v[2] = TWO53 if v[2] is INF or v[2] > TWO53 else v[2]
    return c


def whole(m, res):
    """whole - why a printed integer column is no whole number, or None."""
    _, cols, _ = report(res["text"])
    for i, (vk, _, _) in enumerate(m.vars):
        got = cols.get(difftest.name(i))
        if vk in "IB" and got:
            v, half = printed(got[0])
            if abs(v - round(v)) > half * (1 + 1e-9):
                return "%s = %s not a whole number" % (difftest.name(i), got[0])
    return None


def exact_lp(m, work):
    """exact_lp - the verdict on a linear model in fractions of the decimals its text writes:
    (status, objective). Feasible where its elastic program's optimum is zero, then unbounded
    where a ray improves it, else the optimum; each checked exactly at glpsol's basis or found by
    the simplex in fractions (glpsol --exact's own verdict only where neither settles it: it reads
    each number through a nearby fraction, 100000000.36 as 100000000.36013271, and solves that
    model)."""
    feas = debugtest.feasible(m, work, decimal=True)
    if feas is None:
        return ("reference failed", None)
    if not feas:
        return ("infeasible", None)
    if not m.obj:
        return ("optimal", 0.0)
    moving = {i for i, v in enumerate(m.vars) if v[1] is INF or v[2] is INF}
    ray = debugtest.has_ray(m, moving, work, decimal=True) if moving else False
    if ray is None:
        return ("reference failed", None)
    if ray:
        return ("unbounded", None)
    opt = debugtest.verified_optimum(m, work, decimal=True)
    if opt is None:
        return difftest.lp_status(difftest.glpsol(m, work, ["--exact"]))
    return ("optimal", float(opt if m.sense == "MIN" else -opt))


def fixed_optimum(m, res, work):
    """fixed_optimum - the optimum of the model with its integer columns held at our printed
    values, those and the continuous columns that equality rows then fix (settled) substituted
    in fractions of the decimals as written (a row left with no column is checked so; a side
    with more digits than its double gives back is the range of widened), the rest by exact_lp:
    (status, objective). Our point's integer part, so checked, refutes a verdict of the peers."""
    m = widened(m)
    ints, lp = {}, difftest.Model()
    lp.kind, lp.sense = "lp", m.sense
    for i, (vk, lo, hi) in enumerate(m.vars):
        v = res["values"].get(difftest.name(i))
        if vk in "IB":
            if v is None:
                return ("unknown", None)
            if abs(v) >= TWO53:                     # whole as printed only on a bound of its own
                # (to the seven digits printed: the point so completed is checked in fractions)
                at = [b for b in (lo, hi) if b is not INF and abs(float(b) - v) <= 5e-7 * abs(v)]
                if not at:
                    return ("unknown", None)
                ints[i] = Fraction(at[0])
                continue
            ints[i] = Fraction(int(round(v)))
    if not settled(m, ints):
        return ("infeasible", None)
    for i, (vk, lo, hi) in enumerate(m.vars):
        lp.vars.append(["C", lo, hi] if i not in ints else ["C", ints[i], ints[i]])
    for coef, sense, rhs in m.rows:
        rest = Fraction(rhs) - sum(Fraction(a) * ints[i] for i, a in coef.items() if i in ints)
        cont = {i: a for i, a in coef.items() if i not in ints}
        if not cont:
            if not difftest_holds(Fraction(0), sense, rest):
                return ("infeasible", None)
            continue
        lp.rows.append(decimal_row(cont, sense, rest))
    lp.obj = {i: a for i, a in m.obj.items() if i not in ints}
    const = sum(Fraction(a) * ints[i] for i, a in m.obj.items() if i in ints)
    used = set(lp.obj).union(*(c for c, _, _ in lp.rows)) if lp.rows or lp.obj else set()
    if not used:
        return ("optimal", float(const))
    for i in ints:                                  # held columns leave the LP
        lp.vars[i] = ["C", 0, 0]
    st = exact_lp(lp, work)
    return (st[0], None if st[1] is None else st[1] + float(const))


def decimal_row(coef, sense, rhs):
    """decimal_row - the row coef sense rhs multiplied through by the part of rhs's denominator
    prime to 10, so that every number in it is a decimal that the languages read exactly (a side
    left by a settled column's value, 1/3 of a decimal, has no decimal form at all)."""
    d = rhs.denominator
    for p in (2, 5):
        while d % p == 0:
            d //= p
    return [{i: a * d for i, a in coef.items()}, sense, rhs * d]


def settled(m, held, bounded=True):
    """settled - held (column: value) with the continuous columns that an equality row fixes once
    the held ones are substituted, each in fractions, as long as one does: their values as
    written, which glpsol's reading into doubles can make inconsistent (X7 of two equality rows
    at 5.6E11 and 2.6E14). False when a value so fixed lies outside its column's bounds (with
    bounded; else such values are kept)."""
    more = True
    while more:
        more = False
        for coef, sense, rhs in m.rows:
            rest = [i for i in coef if i not in held]
            if sense != "=" or len(rest) != 1:
                continue
            j = rest[0]
            v = (Fraction(rhs) - sum(Fraction(a) * held[i] for i, a in coef.items() if i != j)) / Fraction(coef[j])
            _, lo, hi = m.vars[j]
            if bounded and ((lo is not INF and v < lo) or (hi is not INF and v > hi)):
                return False
            held[j], more = v, True
    return True


def difftest_holds(act, sense, rhs):
    return act <= rhs if sense == "<=" else act >= rhs if sense == ">=" else act == rhs


def relaxed(m, work):
    """relaxed - exact_lp's verdict on the model with every column continuous (its sides as
    widened has them): (status, objective), a bound on any integer outcome."""
    lp = difftest.Model()
    lp.kind, lp.sense, lp.obj, lp.rows = "lp", m.sense, m.obj, widened(m).rows
    lp.vars = [["C", lo, hi] for _, lo, hi in m.vars]
    return exact_lp(lp, work)


# Most points that held_optimum tries within the box of our printed digits.
BOX_POINTS = 200


def box_points(m, res):
    """box_points - our integer point's possible values where integer columns are printed to seven
    digits of a larger value (each within what those digits allow, those printed in full at
    their value, those beyond 2^53 at their bound): a list of values by column name, or None
    where there are more than BOX_POINTS."""
    choices = []
    for i, v in enumerate(m.vars):
        got = res["values"].get(difftest.name(i))
        if v[0] not in "IB" or got is None or abs(got) < 1e7 or abs(got) >= TWO53:
            continue
        half = Fraction(5, 10) * Fraction(10) ** (len(str(int(abs(got)))) - 7)
        lo, hi = math.ceil(Fraction(got) - half), math.floor(Fraction(got) + half)
        if v[1] is not INF:
            lo = max(lo, math.ceil(v[1]))
        if v[2] is not INF:
            hi = min(hi, math.floor(v[2]))
        choices.append((difftest.name(i), range(lo, hi + 1)))
    if math.prod(len(r) for _, r in choices) > BOX_POINTS:
        return None
    return [dict(res["values"], **dict(zip([n for n, _ in choices], map(float, pick))))
            for pick in itertools.product(*(r for _, r in choices))]


def held_optimum(m, res, work):
    """held_optimum - fixed_optimum of our point, or, where integer columns printed to seven
    digits of a larger value leave it no completion, the best of those of the whole points
    within the box that those digits allow (each checked in fractions: one of them is ours)."""
    st = fixed_optimum(m, res, work)
    if st[0] in ("optimal", "unbounded"):
        return st
    points = box_points(m, res)
    if not points or len(points) == 1:
        return st
    sign = 1 if m.sense == "MIN" else -1
    best = None
    for values in points:
        alt = fixed_optimum(m, dict(res, values=values), work)
        if alt[0] == "unbounded":
            return alt
        if alt[0] == "optimal" and (best is None or (alt[1] - best[1]) * sign < 0):
            best = alt
    return best or st


def refuted(m, res, ref, work):
    """refuted - true when the peers' verdict is shown wrong in fractions: our point's integer
    part has a feasible completion where they say infeasible, or a better one than their
    optimum; the relaxation has an optimum where they say unbounded, or one worse than theirs;
    glpsol's own optimum has an integer part that no continuous completion meets (it met its
    rows only to its absolute tolerance); or we say unbounded and our integer part has a ray, or
    a completion where the relaxation is unbounded."""
    st, obj = held_optimum(m, res, work)
    sign = 1 if m.sense == "MIN" else -1
    if ref[0] == "infeasible":
        return st in ("optimal", "unbounded")
    if res["status"] == "unbounded":               # a ray with the integer part held, or an
        # integer point of a model whose relaxation is unbounded (rational data: so is the model)
        return st == "unbounded" or (st == "optimal" and relaxed(m, work)[0] == "unbounded")
    if ref[0] == "optimal" and st == "optimal" and (ref[1] - obj) * sign > 1e-6 * max(1.0, abs(ref[1])):
        return True
    rst, bound = relaxed(m, work)
    if ref[0] == "unbounded":
        return rst == "optimal"
    if ref[0] != "optimal":
        return False
    if rst == "optimal" and (bound - ref[1]) * sign > 1e-6 * max(1.0, abs(ref[1])):
        return True                                # beyond the relaxation's bound
    return peers_refuted(m, ref, work)


def standing(m, res, work):
    """standing - why our answer fails on its own where the peers' verdict is refuted, or None:
    an optimum must be a checked point no better than the relaxation's bound, whose integer part,
    where every value is printed in full (below 1E7), has a completion in fractions; "unbounded"
    needs an unbounded relaxation and an integer point that holds in fractions."""
    rst, bound = relaxed(m, work)
    if res["status"] == "unbounded":
        held = held_optimum(m, res, work)[0]
        return None if rst == "unbounded" and held in ("optimal", "unbounded") else \
            "unbounded; relaxation %s, our integer point %s" % (rst, held)
    sign = 1 if m.sense == "MIN" else -1
    if rst == "optimal" and (bound - res["objective"]) * sign > 1e-6 * max(1.0, abs(bound)) + 5e-7 * abs(bound):
        return "objective beyond the relaxation's %s" % bound
    why = difftest.check_point(m, res)
    if why:
        return "point: " + why
    exact = all(abs(res["values"].get(difftest.name(i), 0.0)) < 1e7 for i, v in enumerate(m.vars) if v[0] in "IB")
    if exact and fixed_optimum(m, res, work)[0] == "infeasible":  # printed in full, so checked
        return "our integer point has no completion"
    return whole(m, res)


def printed_point(m, work):
    """printed_point - glpsol's integer point of the model (its values by column name, printed
    to 17 digits after its search), or None when it prints none."""
    mod = os.path.join(work, "point.mod")
    with open(mod, "w") as f:
        f.write(difftest.to_mathprog(m)[:-len("end;\n")] + "solve;\n" +
                "".join('printf "%s %%.17g\\n", %s;\n' % ((difftest.name(i),) * 2) for i in range(len(m.vars))) +
                "end;\n")
    try:
        out = difftest.reference_run(["glpsol", "--math", mod, "--nopresol", "--tmlim", "10"], [mod], timeout=30)
    except subprocess.TimeoutExpired:
        return None
    values = {}
    for line in out.splitlines():
        w = line.split()
        if len(w) == 2 and w[0] in {difftest.name(i) for i in range(len(m.vars))}:
            values[w[0]] = float(w[1])
    return values if len(values) == len(m.vars) else None


def peers_refuted(m, ref, work):
    """peers_refuted - true when glpsol's optimum stands on a point that, with its integer
    columns held at their whole values (each within 2^53, where a double shows it exactly, or on a bound of its own) and
    the continuous ones that equality rows then fix settled in fractions, breaks a row or bound
    of the decimals as written (or widened's range): it took a binary at 1.2E-12 for 0 (a big-M row then broken by
    969), a free integer 0.0033 off a whole number for one, or two equality rows that fix one
    continuous column as met where they differ by a part in 1E12. The peers' "unbounded" is
    refuted by a relaxation with an optimum."""
    if ref[0] == "unbounded":
        return relaxed(m, work)[0] == "optimal"
    if ref[0] != "optimal" or ref[2:]:
        return False
    values = printed_point(m, work)
    if values is None:
        return False
    m = widened(m)
    held = {i: Fraction(round(values[difftest.name(i)])) for i, v in enumerate(m.vars) if v[0] in "IB"}
    if any(abs(v) >= TWO53 and v not in (m.vars[i][1], m.vars[i][2]) for i, v in held.items()):
        return False                               # (on a bound of its own it is that bound)
    settled(m, held, bounded=False)
    if any((m.vars[i][1] is not INF and v < m.vars[i][1]) or (m.vars[i][2] is not INF and v > m.vars[i][2])
           for i, v in held.items()):
        return True
    return any(all(i in held for i in coef) and
               not difftest_holds(sum(Fraction(a) * held[i] for i, a in coef.items()), sense, Fraction(rhs))
               for coef, sense, rhs in m.rows)


def better_neighbour(m, ref, work):
    """better_neighbour - true when the peers' optimum is refuted by a better point: glpsol's
    integer point with one integer column moved by 1, 1E3, ... 1E15 either way (within 2^53 and
    its bounds) has a completion in fractions (fixed_optimum) better than their optimum, where
    they stopped short (X4 = 3360 where each unit more gains 0.205, 1E9 of them 2E8)."""
    if ref[0] != "optimal" or ref[2:]:
        return False
    values = printed_point(m, work)
    if values is None:
        return False
    sign = 1 if m.sense == "MIN" else -1
    for i, v in enumerate(m.vars):
        name = difftest.name(i)
        if v[0] not in "IB" or abs(values[name]) >= TWO53:
            continue
        for step in (s * 10 ** e for e in range(0, 16, 3) for s in (1, -1)):
            k = round(values[name]) + step
            if abs(k) >= TWO53:
                continue
            if (v[1] is not INF and k < v[1]) or (v[2] is not INF and k > v[2]):
                continue
            moved = dict(values, **{name: float(k)})
            st, obj = fixed_optimum(m, {"values": moved}, work)
            if st == "optimal" and (ref[1] - obj) * sign > 1e-6 * max(1.0, abs(ref[1])):
                return True
    return False


def verdict(m, res, ref, work):
    """verdict - why our answer disagrees with the peers', or None."""
    st = res["status"]
    if st.startswith("message") or st == "no outcome":
        if ref[0] in ("optimal", "infeasible", "unbounded"):
            alt = difftest.reference_linear(clamped(m), work)
            same = alt[0] == ref[0] and (ref[0] != "optimal" or
                                         abs(alt[1] - ref[1]) <= 1e-6 * max(1.0, abs(ref[1])))
            if same and not peers_refuted(m, ref, work) and not better_neighbour(m, ref, work):
                # (a verdict shown wrong solves nothing)
                return "refused (%s); peers %s %s within 2^53" % (st, ref[0], ref[1])
        return None
    why = difftest.compare(m, res, ref, work)
    if why == "reference refuted":
        return None
    if why and st == "infeasible" and (difftest.lattice_infeasible(widened(m)) or binaries_infeasible(widened(m))):
        return None                                # no whole point on the equality rows: the
                                                   # peers' met them only to their tolerance
    if why and st in ("optimal", "unbounded") and refuted(m, res, ref, work):
        return standing(m, res, work)              # the peers' verdict refuted
    if why and peers_refuted(m, ref, work):        # judged by itself: its point as printed
        return standing(m, res, work) if st in ("optimal", "unbounded") else None
    if why:
        return why
    return whole(m, res) if st in ("optimal", "unbounded") else None


def trial(args):
    """trial - a batch of models: their references, our answers and the verdicts."""
    return trial_of(generate, args)


def trial_of(make, args):
    """trial_of - trial of the models that make(seed, index) makes."""
    tavro, seed, indices = args
    models = [make(seed, i) for i in indices]
    with difftest.work_folder("tavro-int-") as work:
        refs = [difftest.reference_linear(m, work) for m in models]
        answers, verdicts = difftest.confirmed(
            models, lambda ms: difftest.run_tavro(tavro, ms, work, named=True),
            lambda k, res: verdict(models[k], res, refs[k], work),
            lambda why: why.startswith("reference failed"))
    return list(zip(indices, verdicts, answers, refs))


def show(make, tavro, seed, index):
    """show - one model that make(seed, index) makes, both its texts, our output and the verdict."""
    m = make(seed, index)
    i, why, res, ref = trial_of(make, (tavro, seed, [index]))[0]
    print("model %d (%s):\n%s\n\nMathProg:\n%s\nours: %s %s\npeers: %s %s\nverdict: %s\n\noutput:\n%s" % (
        i, ", ".join(m.tags), difftest.to_tavro(m, True), difftest.to_mathprog(m), res["status"],
        res["objective"], ref[0], ref[1], why or "agree", res["text"]))


def main():
    """main - the run of a seed and its summary line, or one model shown."""
    ap = argparse.ArgumentParser(description="differential test of integer models at mixed magnitudes")
    ap.add_argument("tavro")
    difftest.sweep_options(ap, 25)
    a = ap.parse_args()
    tavro = os.path.abspath(a.tavro)
    if a.show is not None:
        show(generate, tavro, a.seed, a.show)
        return 0
    t0 = time.monotonic()
    tasks = [(tavro, a.seed, b) for b in difftest.shard_batches(a.count, a.batch, a.shard)]
    tried, bad, agreed, outcomes = 0, {}, set(), {}
    for batch in difftest.run_all(trial, tasks, a.jobs):
        for i, why, res, ref in batch:
            tried += 1
            outcomes[ref[0]] = outcomes.get(ref[0], 0) + 1
            if why:
                bad[i] = "model %d: %s; ours %s %s, peers %s %s" % (
                    i, why, res["status"], res["objective"], ref[0], ref[1])
            else:
                agreed.add(i)
    lines, failed = difftest.settle(bad, agreed, difftest.known_list(a.known))
    for line in lines:
        print(line)
    print("intdiff seed %d%s: models %d (peers: %s); disagreements %d; %.1f s" % (
        a.seed, " shard " + a.shard if a.shard else "", tried,
        ", ".join("%s %d" % kv for kv in sorted(outcomes.items())), len(bad), time.monotonic() - t0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

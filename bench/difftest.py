#!/usr/bin/env python3
"""Differential test of the solve path: seeded random models solved by the console host and by an
independent reference, compared on status and objective.

    bench/difftest.py build/bin/tavro [--seed S] [--count N] [--size small|large] [--jobs J]
                                      [--family mixed|freeint|farqp] [--shard K/N]
    bench/difftest.py build/bin/tavro --seed S --show I      one model: both texts, both answers

Each model is written in the modelling language (scalar form: MIN = 3*X1 - 2*X2; @GIN(X1); ...)
and solved by the console host (TERSE off: the outcome lines and the solution report), ten models
to a run of the host, each solve diverted to a file of its own; a disagreement is confirmed in a
run of its own (one seen only after other models is reported as such). The reference:
  - linear and mixed-integer models: the same model in GNU MathProg, solved by glpsol. An LP is
    decided by the primal simplex without presolve (no primal feasible solution = infeasible,
    primal feasible but no dual feasible = unbounded). When glpsol cannot settle a mixed-integer
    model (its relaxation is unbounded), the relaxation and then the integer feasibility problem
    (zero objective) decide it: a feasible integer model with rational data whose relaxation is
    unbounded is unbounded itself. cbc settles the problems glpsol leaves open in its time; a
    verdict of cbc's that a point of ours refutes (checked on the rows, and for an optimum by
    glpsol in rational arithmetic with the integer columns fixed) is counted apart. Where
    neither settles an integer model, its equality rows may: with the continuous columns
    eliminated in fractions, an equation on the integer columns that no whole numbers solve (an
    even sum equal to an odd number) makes it infeasible.
  - convex quadratic models (strictly convex objective, linear rows): exact enumeration in
    rational arithmetic. The optimum is the least objective over the feasible points among the
    minimisers of the objective on each linearly independent set of rows and bounds held at
    equality; no feasible candidate means infeasible (a strictly convex objective always has a
    minimiser on a nonempty polyhedron). No solver library takes part.
The family farqp holds convex quadratic models at small (values, rows and objective of sizes
1e-8 to 1e-4) or large (1e6 to 1e9) scales, half of them with variables outside the quadratic
part (so some are unbounded); each is an exact change of units of a model of the generator, with
three-digit factors, and is decided afresh on its own data: the least squares point decides
feasibility, the vertices of the polytope of directions (|d| <= 1 that keep the rows and bounds
and leave the quadratic part alone) an unbounded fall, and the enumeration above the optimum.
Odd models are solved with quadratic recognition, even ones as nonlinear models, all without the
structural analyser's fixing (SUBOUT 0) and with values shown down to 0 (CUTOFF 0); the
objectives agree to 1e-6 of the optimum or of the objective's own size, whichever is larger,
and the printed point is measured in each variable's units.
Answers agree when the statuses match (a "locally infeasible" answer counts as infeasible for a
convex model) and the objectives differ by at most 1e-6 relative (plus the rounding of the 7
printed digits). An optimal answer is also checked: the printed point must satisfy bounds,
integrality and rows, and give the printed objective; a point printed for an unbounded answer must
keep the bounds. Message 72 (no root for a variable that an equality row fixes) counts as a
diagnosis of infeasibility. The exit code is 1 on any disagreement or reference failure.
"""
import argparse, contextlib, itertools, json, math, os, random, re, shutil, subprocess, sys, tempfile, time
from fractions import Fraction
try:      # the interpreter's own SHA-256: hashlib loads OpenSSL, whose start costs more than a run's keys
    from _sha2 import sha256
except ImportError:
    try:
        from _sha256 import sha256
    except ImportError:
        from hashlib import sha256

INF = None   # an absent bound
# How many times slower than a plain build the build under test runs (the sanitizers' build sets
# TAVRO_SLOW): the time a run of the host may take is scaled by it.
SLOW = max(1, int(os.environ.get("TAVRO_SLOW", "1")))


# ---- generator -------------------------------------------------------------------------------

class Model:
    """A scalar model: variables with kind ('C', 'I' general integer, 'B' binary) and bounds,
    rows (coefficients by variable index, sense, right-hand side), objective sense, linear
    coefficients and quadratic terms {(i, j): q} (i <= j)."""

    def __init__(self):
        self.kind, self.vars, self.rows = "lp", [], []
        self.sense, self.obj, self.quad, self.tags = "MIN", {}, {}, []


def pick_bounds(rng, vkind):
    """pick_bounds - the bounds of a new variable: default, free, boxed, or one-sided."""
    if vkind == "B":
        return 0, 1
    r = rng.random()
    if r < 0.40:
        return 0, INF
    if r < 0.60:
        return INF, INF                       # free
    if r < 0.85:
        lo = rng.randint(-5, 3)
        return lo, lo + rng.randint(0, 8)
    if r < 0.92:
        return INF, rng.randint(-3, 6)
    return rng.randint(-4, 4) or 1, INF


def point_in(rng, lo, hi):
    """point_in - a whole number within the bounds: the point the rows are built around."""
    a = lo if lo is not INF else (hi - 6 if hi is not INF else -5)
    b = hi if hi is not INF else a + 6
    return rng.randint(a, b)


def generate(seed, index, size, kind=None, rng=None):
    """generate - the model number index of a seed; the same pair always gives the same model.
    kind forces the model's kind (then rng, when given, draws it)."""
    rng = rng or random.Random(seed * 1000003 + index)
    m = Model()
    r = rng.random()
    m.kind = kind or ("lp" if r < 0.35 else "mip" if r < 0.80 else "qp")
    nmax, rmax = (4, 4) if size == "small" else (8, 8)
    if m.kind == "qp":
        nmax, rmax = 3, 3
    n = rng.randint(1, nmax)
    for i in range(n):
        vk = "C"
        if m.kind == "mip":
            vk = rng.choice("CCIIIB")
        m.vars.append([vk] + list(pick_bounds(rng, vk)))
    if m.kind == "mip" and all(v[0] == "C" for v in m.vars):
        m.vars[rng.randrange(n)] = ["I"] + list(pick_bounds(rng, "I"))
    x0 = [point_in(rng, v[1], v[2]) for v in m.vars]
    infeasible = rng.random() < 0.12
    degenerate = rng.random() < 0.15
    objonly = set()
    if n > 1 and rng.random() < 0.2:
        objonly.add(rng.randrange(n))
        m.tags.append("objective-only variable")
    inrows = [i for i in range(n) if i not in objonly]
    for _ in range(rng.randint(0, rmax)):
        k = rng.randint(1, len(inrows))
        coef = {i: rng.choice([-1, 1]) * rng.randint(1, 9) for i in sorted(rng.sample(inrows, k))}
        sense = rng.choice(["<=", "<=", ">=", ">=", "="])
        act = sum(a * x0[i] for i, a in coef.items())
        slack = 0 if degenerate else rng.randint(0, 6)
        rhs = act + slack if sense == "<=" else act - slack if sense == ">=" else act
        if infeasible:
            rhs += rng.randint(-12, 12)
        m.rows.append([coef, sense, rhs])
    if degenerate and m.rows:
        c, s, b = rng.choice(m.rows)
        f = rng.choice([1, 2, -1])
        m.rows.append([{i: f * a for i, a in c.items()}, s if f > 0 else {"<=": ">=", ">=": "<=", "=": "="}[s], f * b])
        m.tags.append("degenerate")
    if infeasible and m.rows and rng.random() < 0.5:
        c, _, b = m.rows[0]
        m.rows.append([dict(c), "<=", b - 1])
        m.rows.append([dict(c), ">=", b])
    if infeasible:
        m.tags.append("infeasible-prone")
    m.sense = rng.choice(["MIN", "MAX"])
    for i in range(n):
        if i in objonly or rng.random() < 0.75:
            m.obj[i] = rng.choice([-1, 1]) * rng.randint(1, 9)
    if not m.obj:
        m.obj[rng.randrange(n)] = rng.randint(1, 9)
    if m.kind == "qp":
        # strictly convex: Hessian diagonal 2*a_i larger than the sum of |b_ij| in its row
        diag = [rng.randint(1, 4) for _ in range(n)]
        for i, j in itertools.combinations(range(n), 2):
            b = rng.randint(-1, 1) * rng.randint(0, min(diag[i], diag[j]) // max(1, n - 1))
            if b:
                m.quad[(i, j)] = b
        for i in range(n):
            m.quad[(i, i)] = diag[i]
        if m.sense == "MAX":
            m.quad = {k: -q for k, q in m.quad.items()}
    return m


def generate_freeint(seed, index, size):
    """generate_freeint - a model of the free-integer family: general integers, many of them
    free, and continuous columns, most of them free and without cost, tied by equality rows;
    whole or decimal data; a few inequality rows and often a cap on the sum of all columns. The
    relaxations are often unbounded, or bounded with directions of equal objective along which
    the integer columns move without end."""
    rng = random.Random(seed * 1000003 + index + 500000)
    m = Model()
    m.kind = "mip"
    nint = rng.randint(2, 4 if size == "small" else 7)
    ncont = rng.randint(1, 3 if size == "small" else 5)
    for _ in range(nint):
        r = rng.random()
        bounds = (INF, INF) if r < 0.55 else (0, INF) if r < 0.8 else pick_bounds(rng, "I")
        m.vars.append(["I"] + list(bounds))
    for _ in range(ncont):
        m.vars.append(["C"] + ([INF, INF] if rng.random() < 0.6 else [0, INF]))
    order = list(range(len(m.vars)))
    rng.shuffle(order)
    m.vars = [m.vars[k] for k in order]
    n = len(m.vars)
    ints = [i for i in range(n) if m.vars[i][0] == "I"]
    conts = [i for i in range(n) if m.vars[i][0] == "C"]
    step = rng.choice([1, 1, Fraction(1, 4), Fraction(1, 10)])     # whole or decimal data

    def coef():
        c = rng.randint(1, 15) if step == 1 else step * rng.randint(1, 60)
        return rng.choice([-1, 1]) * c

    x0 = [Fraction(point_in(rng, v[1], v[2])) for v in m.vars]
    for i in conts:                                # continuous columns off the whole numbers
        if m.vars[i][1] is INF and rng.random() < 0.5:
            x0[i] += Fraction(rng.randint(1, 9), 10)
    infeasible = rng.random() < 0.15
    for _ in range(rng.randint(1, 3)):             # equality rows tying integers to the others
        k = rng.sample(ints, rng.randint(1, min(3, len(ints)))) + \
            rng.sample(conts, rng.randint(0, min(2, len(conts))))
        if len(k) == 1:
            k.append(rng.choice([i for i in range(n) if i != k[0]]))
        c = {i: coef() for i in sorted(k)}
        rhs = sum(a * x0[i] for i, a in c.items())
        if infeasible:
            rhs += step * rng.randint(-3, 3)
        m.rows.append([c, "=", rhs])
    for _ in range(rng.randint(0, 3)):
        c = {i: coef() for i in sorted(rng.sample(range(n), rng.randint(1, min(4, n))))}
        sense = rng.choice(["<=", ">="])
        act = sum(a * x0[i] for i, a in c.items())
        slack = step * rng.randint(0, 20)
        m.rows.append([c, sense, act + slack if sense == "<=" else act - slack])
    if rng.random() < 0.5:                         # a cap on the sum of all columns
        m.rows.append([{i: 1 for i in range(n)}, "<=", sum(x0) + step * rng.randint(0, 30)])
    m.sense = rng.choice(["MIN", "MAX"])
    for i in range(n):
        if rng.random() < (0.2 if i in conts and m.vars[i][1] is INF else 0.6):
            m.obj[i] = coef()
    if not m.obj:
        m.obj[rng.choice(ints)] = coef()
    m.tags.append("free-integer family")
    if infeasible:
        m.tags.append("infeasible-prone")
    return m


def generate_fixed(seed, index, size):
    """generate_fixed - a model of the fixed-column family: columns fixed by equalities of one
    column each (some of small coefficients, 1E-9), at decimal values (0.1, 0.25, -3.7), and rows
    over them whose right-hand sides are the decimal sums that a user writes (0.1 + 0.2 = 0.3),
    which floating point misses by its rounding; some rows also hold open columns, whole or continuous, with the objective on
    them. Every model holds as written in decimals."""
    # (a draw of its own, so that the other models of a seed stay what they were)
    if random.Random(seed * 1000003 + index + 800000).random() < 0.25:
        return generate_balanced(random.Random(seed * 1000003 + index + 900000), size)
    rng = random.Random(seed * 1000003 + index + 700000)
    m = Model()
    m.kind = "mip" if rng.random() < 0.3 else "lp"
    nfix = rng.randint(2, 4 if size == "small" else 7)
    nopen = rng.randint(1, 3 if size == "small" else 5)
    fixed = [Fraction(rng.randint(-99, 99), rng.choice([10, 100, 1000])) for _ in range(nfix)]
    for _ in range(nfix):
        m.vars.append(["C", INF, INF])
    for _ in range(nopen):
        vk = rng.choice("CCI") if m.kind == "mip" else "C"
        m.vars.append([vk, -rng.randint(0, 9), rng.randint(1, 9)])
    if m.kind == "mip" and all(v[0] == "C" for v in m.vars[nfix:]):
        m.vars[nfix][0] = "I"
    scale = [1, 10, Fraction(1, 10), 3, 7, Fraction(3, 10), Fraction(7, 10), Fraction(1, 10 ** 9),
             Fraction(3, 10 ** 12)]
    for i, v in enumerate(fixed):                  # a column fixed by a row of its own
        a = Fraction(rng.choice(scale))
        m.rows.append([{i: a}, "=", a * v])
    for _ in range(rng.randint(1, 3 if size == "small" else 6)):
        cols = sorted(rng.sample(range(nfix), rng.randint(2, nfix)))
        c = {i: Fraction(rng.choice([1, -1, 2, Fraction(1, 10), Fraction(7, 10), Fraction(-3, 10)]))
             for i in cols}
        rhs = sum(a * fixed[i] for i, a in c.items())
        sense = rng.choice(["=", "=", "<=", ">="])
        if sense != "=" and rng.random() < 0.7:    # an open column with room on the row's side
            j = nfix + rng.randrange(nopen)
            c[j] = Fraction(rng.choice([1, -1]))
            lo, hi = m.vars[j][1], m.vars[j][2]
            at = lo if (c[j] > 0) == (sense == "<=") else hi
            rhs += c[j] * at
        m.rows.append([c, sense, rhs])
    m.sense = rng.choice(["MIN", "MAX"])
    for j in range(nfix, nfix + nopen):
        m.obj[j] = rng.choice([-1, 1]) * rng.randint(1, 9)
    m.tags.append("fixed-column family")
    return m


def generate_balanced(rng, size):
    """generate_balanced - a transportation model of the fixed-column family: every supply and
    every demand an equality, at decimal values whose totals agree as written (0.14 + 6.2 + 1.2
    against 0.15 + 4.14 + 2.18 + 1.07) but not always in floating point."""
    m = Model()
    m.kind = "lp"
    ns, nd = rng.randint(2, 3 if size == "small" else 5), rng.randint(2, 4 if size == "small" else 6)
    supply = [Fraction(rng.randint(1, 99), rng.choice([10, 100])) for _ in range(ns)]
    total = sum(supply)
    demand = []
    for _ in range(nd - 1):
        demand.append(Fraction(round(rng.random() * float(total - sum(demand)) * 100), 100))
    demand.append(total - sum(demand))
    for _ in range(ns * nd):
        m.vars.append(["C", 0, INF])
    for i in range(ns):
        m.rows.append([{i * nd + j: 1 for j in range(nd)}, "=", supply[i]])
    for j in range(nd):
        m.rows.append([{i * nd + j: 1 for i in range(ns)}, "=", demand[j]])
    m.sense = "MIN"
    for k in range(ns * nd):
        m.obj[k] = rng.randint(1, 9)
    m.tags.append("fixed-column family, balanced transport")
    return m


def name(i):
    """name - the variable's name in both languages."""
    return "X%d" % (i + 1)


def num(v):
    """num - a number as both languages read it back to the same value: a whole number as it is,
    a fraction (the exact data of the free-integer and far-scale families) of the form k / 10^e
    exactly in E notation, any other in its shortest exact decimal form (exponent as E12, E-6)."""
    if isinstance(v, (Fraction, int)):
        a = Fraction(v)
        if a.denominator == 1 and abs(a) < 10 ** 12:
            return "%d" % a
        sign, a = ("-" if a < 0 else ""), abs(a)
        e = 0
        while a.denominator != 1 or a.numerator % 10 == 0:
            if a.denominator != 1:
                a, e = a * 10, e - 1
            else:
                a, e = a / 10, e + 1
        digits = str(a.numerator)
        e += len(digits) - 1
        mant = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
        return "%s%sE%d" % (sign, mant, e)
    if float(v).is_integer() and abs(v) < 1e15:
        return "%d" % v
    return repr(float(v)).replace("e+", "E").replace("e-", "E-")


def term(a, text, first):
    """term - one signed term of a sum."""
    s = "-" if a < 0 else ("" if first else "+")
    mag = abs(a)
    # a leading unary minus binds to the base of a power (-X^2 is (-X)^2): write -1*X^2
    body = text if mag == 1 and not (first and a < 0 and "^" in text) else "%s*%s" % (num(mag), text)
    return ("%s%s" if first else " %s %s") % (s, body)


def square(m, i):
    """square - variable i squared as the model writes it: (X + h)^2 where it has an offset h."""
    h = getattr(m, "offset", {}).get(i) if m is not None else None
    if h is None:
        return name(i) + "^2"
    return "(%s %s %s)^2" % (name(i), "-" if h < 0 else "+", num(abs(h)))


def expr(lin, quad=None, m=None):
    """expr - the sum of the quadratic and linear terms (squares with the model's offsets)."""
    parts = []
    for (i, j), q in sorted((quad or {}).items()):
        parts.append((q, square(m, i) if i == j else name(i) + "*" + name(j)))
    parts += [(a, name(i)) for i, a in sorted(lin.items())]
    return "".join(term(a, t, k == 0) for k, (a, t) in enumerate(parts))


def objective_terms(m):
    """objective_terms - the objective expanded: linear coefficients, quadratic terms and the
    constant that the offsets of its squares add."""
    lin, const = {i: Fraction(a) for i, a in m.obj.items()}, Fraction(0)
    for i, h in getattr(m, "offset", {}).items():
        q = Fraction(m.quad[(i, i)])
        lin[i] = lin.get(i, 0) + 2 * q * h
        const += q * h * h
    return lin, m.quad, const


def to_tavro(m, named=False):
    """to_tavro - the model in the modelling language, one statement a line; named: the rows
    named R1, R2, ... and every bound given by @BND (1E30 for an absent side), so that no bound
    becomes a row."""
    out = ["%s = %s;" % (m.sense, expr(m.obj, m.quad, m))]
    for k, (coef, sense, rhs) in enumerate(m.rows):
        out.append("%s%s %s %s;" % ("[R%d] " % (k + 1) if named else "", expr(coef), sense, num(rhs)))
    for i, (vk, lo, hi) in enumerate(m.vars):
        x = name(i)
        if vk == "B":
            out.append("@BIN(%s);" % x)
            continue
        if vk == "I":
            out.append("@GIN(%s);" % x)
        if lo is not INF and hi is not INF:
            out.append("@BND(%s, %s, %s);" % (num(lo), x, num(hi)))
        elif named and (lo, hi) != (0, INF):
            out.append("@BND(%s, %s, %s);" % ("-1E30" if lo is INF else num(lo), x, "1E30" if hi is INF else num(hi)))
        elif lo is INF:
            out.append("@FREE(%s);" % x)
            if hi is not INF:
                out.append("%s <= %s;" % (x, num(hi)))
        elif lo != 0:
            out.append("@FREE(%s);" % x)
            out.append("%s >= %s;" % (x, num(lo)))
    return "\n".join(wrapped(line) for line in out)


def wrapped(line, width=150):
    """wrapped - a statement longer than the host's input line broken before its terms' signs
    onto lines of at most about width characters (a statement may run over several lines)."""
    if len(line) <= width:
        return line
    parts, cur = [], ""
    for tok in re.split(r"(?= [+-] )", line):
        if cur and len(cur) + len(tok) > width:
            parts.append(cur)
            cur = tok.lstrip()
        else:
            cur += tok
    parts.append(cur)
    return "\n".join(parts)


def to_mathprog(m, zero_objective=False):
    """to_mathprog - the model in GNU MathProg (with a zero objective: its feasibility problem)."""
    out = []
    for i, (vk, lo, hi) in enumerate(m.vars):
        attrs = ["binary"] if vk == "B" else (["integer"] if vk == "I" else [])
        if vk != "B":
            if lo is not INF:
                attrs.append(">= %s" % num(lo))
            if hi is not INF:
                attrs.append("<= %s" % num(hi))
        out.append("var %s%s;" % (name(i), (" " + ", ".join(attrs)) if attrs else ""))
    objective = "0 * X1" if zero_objective else expr(m.obj)
    out.append("%s obj: %s;" % ("minimize" if m.sense == "MIN" else "maximize", objective))
    for k, (coef, sense, rhs) in enumerate(m.rows):
        out.append("s.t. r%d: %s %s %s;" % (k + 1, expr(coef), sense, num(rhs)))
    out.append("end;")
    return "\n".join(out) + "\n"


# ---- reference -------------------------------------------------------------------------------

def reference_run(cmd, inputs=(), outputs=(), cwd=None, timeout=None):
    """reference_run - runs a reference solver's command (subprocess.TimeoutExpired when it runs
    out of time) and returns its standard output. The command's words that name the files inputs
    (read by it) and outputs (written by it, removed first) are paths. With TAVRO_REFCACHE set to
    a folder, the standard output and the output files are kept there under a key of the
    solver's binary, its other words and the inputs' texts, and a later run of the same command
    on the same texts takes them from there instead of solving again."""
    for f in outputs:
        if os.path.exists(f):
            os.remove(f)
    cache, key = os.environ.get("TAVRO_REFCACHE"), None
    if cache:
        binary = shutil.which(cmd[0]) or cmd[0]
        st = os.stat(binary)
        role = {f: "<in%d>" % k for k, f in enumerate(inputs)}
        role.update({f: "<out%d>" % k for k, f in enumerate(outputs)})
        h = sha256(repr((binary, st.st_size, st.st_mtime_ns,
                                 [role.get(w, w) for w in cmd[1:]])).encode())
        for f in inputs:
            with open(f, "rb") as fh:
                h.update(b"\0" + fh.read())
        key = os.path.join(cache, h.hexdigest() + ".json")
        if os.path.exists(key):
            with open(key) as fh:
                kept = json.load(fh)
            for f, text in zip(outputs, kept["outputs"]):
                if text is not None:
                    with open(f, "w") as fh:
                        fh.write(text)
            return kept["stdout"]
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, cwd=cwd).stdout
    if key:
        texts = []
        for f in outputs:
            texts.append(None)
            if os.path.exists(f):
                with open(f) as fh:
                    texts[-1] = fh.read()
        os.makedirs(cache, exist_ok=True)
        fd, tmp = tempfile.mkstemp(dir=cache, suffix=".tmp")
        with os.fdopen(fd, "w") as fh:
            json.dump({"stdout": out, "outputs": texts}, fh)
        os.replace(tmp, key)
    return out


def _code_hash():
    """_code_hash - a hash of the texts of this folder's scripts that the run has loaded and of
    the reference solvers' binaries: a computation kept by kept() under older ones is done
    afresh."""
    here = os.path.dirname(os.path.abspath(__file__))
    h = sha256()
    for path in sorted({os.path.abspath(f) for f in
                        (getattr(mod, "__file__", None) for mod in list(sys.modules.values())) if f}):
        if os.path.dirname(path) == here and path.endswith(".py"):
            with open(path, "rb") as fh:
                h.update(path.encode() + b"\0" + fh.read() + b"\0")
    for tool in ("glpsol", "cbc"):                 # and the reference solvers they call
        binary = shutil.which(tool)
        st = os.stat(binary) if binary else None
        h.update(repr((tool, binary, st and (st.st_size, st.st_mtime_ns))).encode())
    return h.hexdigest()


def _to_json(v):
    if isinstance(v, Fraction):
        return {"q": [v.numerator, v.denominator]}
    if isinstance(v, tuple):
        return {"t": [_to_json(x) for x in v]}
    if isinstance(v, list):
        return [_to_json(x) for x in v]
    if isinstance(v, dict):
        return {"d": [[_to_json(k), _to_json(x)] for k, x in v.items()]}
    if v is None or isinstance(v, (bool, int, float, str)):
        return v
    raise TypeError("kept: cannot keep a %s" % type(v).__name__)


def _from_json(v):
    if isinstance(v, list):
        return [_from_json(x) for x in v]
    if isinstance(v, dict):
        if "q" in v:
            return Fraction(*v["q"])
        if "t" in v:
            return tuple(_from_json(x) for x in v["t"])
        return {_from_json(k): _from_json(x) for k, x in v["d"]}
    return v


_KEPT = {"code": None}


def model_key(m):
    """model_key - a text of all that a model holds, a key of what is computed from it alone."""
    return repr(sorted(vars(m).items()))


def kept(what, text, compute):
    """kept - compute(), a pure function of the text (a model's) that what names; with
    TAVRO_REFCACHE set, kept there under a key of both and of the scripts' own texts (so that a
    change to the reference's code computes it afresh), and taken from there by a later run."""
    cache = os.environ.get("TAVRO_REFCACHE")
    if not cache:
        return compute()
    if _KEPT["code"] is None:
        _KEPT["code"] = _code_hash()
    key = sha256(("%s\0%s\0" % (_KEPT["code"], what)).encode() + text.encode()).hexdigest()
    path = os.path.join(cache, "kept-" + key + ".json")
    try:
        with open(path) as fh:
            return _from_json(json.load(fh))
    except (OSError, ValueError, KeyError, TypeError):
        pass
    value = compute()
    os.makedirs(cache, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=cache, suffix=".tmp")
    with os.fdopen(fd, "w") as fh:
        json.dump(_to_json(value), fh)
    os.replace(tmp, path)
    return value


def glpsol(m, work, extra, zero_objective=False):
    """glpsol - solves the MathProg text; returns (kind, primal, dual, objective) of its -w line."""
    mod, sol = os.path.join(work, "ref.mod"), os.path.join(work, "ref.sol")
    with open(mod, "w") as f:
        f.write(to_mathprog(m, zero_objective))
    try:
        reference_run(["glpsol", "--math", mod, "--nopresol", "--tmlim", "10", "-w", sol] + extra,
                      [mod], [sol], timeout=30)
    except subprocess.TimeoutExpired:
        return ("none", "u", "u", 0.0)
    if not os.path.exists(sol):
        return ("none", "u", "u", 0.0)
    with open(sol) as f:
        for line in f:
            w = line.split()
            if w and w[0] == "s" and w[1] == "bas":
                return ("bas", w[4], w[5], float(w[6]))
            if w and w[0] == "s" and w[1] == "mip":
                return ("mip", w[4], w[4], float(w[5]))
    return ("none", "u", "u", 0.0)


def lp_status(r):
    """lp_status - the verdict of glpsol's primal simplex without presolve."""
    _, p, d, obj = r
    if p == "n":
        return ("infeasible", None)
    if p == "f" and d == "f":
        return ("optimal", obj)
    if p == "f" and d == "n":
        return ("unbounded", None)
    return ("reference failed", None)


def solvers_verdict(m, work):
    """solvers_verdict - status and optimum of a linear or mixed-integer model by glpsol and cbc."""
    if m.kind == "lp":
        return lp_status(glpsol(m, work, []))
    r = glpsol(m, work, [])
    if r[0] == "bas":                              # MathProg dropped the unused integer columns
        return lp_status(r)
    if r[1] == "o":
        return ("optimal", r[3])
    if r[1] == "n":
        return ("infeasible", None)
    relax = lp_status(glpsol(m, work, ["--nomip"]))
    if relax[0] == "infeasible":
        return relax
    if relax[0] != "unbounded":                    # glpsol ran out of time: cbc decides
        st, obj = cbc(m, work, False)
        if st == "u":                              # neither settles it: the model in a box
            st, obj = cbc(boxed(m), work, False)
            return {"o": ("boxed optimal", obj), "n": ("boxed infeasible", None)}.get(st, ("reference failed", None))
        return {"o": ("optimal", obj, "cbc"), "n": ("infeasible", None, "cbc")}.get(st, ("reference failed", None))
    feas = glpsol(m, work, [], zero_objective=True)[1]   # no integer column left: an LP
    by = "glpsol"
    if feas == "u":
        feas, by = {"o": "f", "n": "n"}.get(cbc(m, work, True)[0], "u"), "cbc"
    if feas == "u":                                # a point in the box settles it, none does not
        feas = {"o": "f", "n": "boxed"}.get(cbc(boxed(m), work, True)[0], "u")
    return {"o": ("unbounded", None), "f": ("unbounded", None), "n": ("infeasible", None, by),
            "boxed": ("boxed infeasible", None)}.get(feas, ("reference failed", None))


def reference_linear(m, work):
    """reference_linear - status and optimum of a linear or mixed-integer model: the solvers'
    verdict, and where neither settles an integer model, its equality rows: no integer point on
    them (a parity the solvers' relaxations cannot see) is infeasibility."""
    ref = solvers_verdict(m, work)
    if ref[0] == "reference failed" and m.kind == "mip" and lattice_infeasible(m):
        return ("infeasible", None, "lattice")
    return ref


def lattice_infeasible(m):
    """lattice_infeasible - true when the equality rows have no solution with the integer columns
    whole, bounds and inequalities aside: the continuous columns eliminated in fractions, the
    rows left on the integer columns brought to column echelon form by unimodular column
    operations (which keep the lattice of solutions), and a pivot that does not divide its
    residual, or a residual with no pivot, shows it."""
    ints = [i for i, v in enumerate(m.vars) if v[0] in "IB"]
    conts = [i for i, v in enumerate(m.vars) if v[0] not in "IB"]
    rows = [[Fraction(coef.get(i, 0)) for i in conts + ints] + [Fraction(rhs)]
            for coef, sense, rhs in m.rows if sense == "="]
    for c in range(len(conts)):                    # each continuous column leaves with its row
        pivot = next((r for r in rows if r[c] != 0), None)
        if pivot is None:
            continue
        rows.remove(pivot)
        rows = [[v - r[c] / pivot[c] * w for v, w in zip(r, pivot)] for r in rows]
    a = []
    for r in rows:
        r = r[len(conts):]
        scale = 1
        for v in r:
            scale = scale * v.denominator // math.gcd(scale, v.denominator)
        a.append([int(v * scale) for v in r])
    n, p, y = len(ints), 0, []
    for r in range(len(a)):
        for c in range(p + 1, n):                  # gcd steps leave row r's entry in column p
            while a[r][c] != 0:
                q = a[r][p] // a[r][c]
                for row in a:
                    row[p], row[c] = row[c], row[p] - q * row[c]
        residual = a[r][n] - sum(a[r][c] * y[c] for c in range(p))
        if p == n or a[r][p] == 0:
            if residual != 0:
                return True
            continue
        if residual % a[r][p] != 0:
            return True
        y.append(residual // a[r][p])
        p += 1
    return False


BOX = 1000   # the half-width of the box of a model that neither glpsol nor cbc settles


def boxed(m):
    """boxed - the model with every side of a variable that has no bound held at BOX: what it
    finds holds for the points within the box only (none may mean none anywhere, a box optimum
    may be beaten outside), so our answer must be consistent with it and its point checked."""
    b = Model()
    b.kind, b.sense, b.obj, b.quad, b.rows = m.kind, m.sense, m.obj, m.quad, m.rows
    b.vars = [[vk, -BOX if lo is INF else lo, BOX if hi is INF else hi] for vk, lo, hi in m.vars]
    return b


def cbc_output(mathprog, work, stem):
    """cbc_output - the cbc command's output on a MathProg model (written to stem.mod and, as an
    LP file by glpsol, to stem.lp in work), or None when either runs out of time."""
    mod, lp = os.path.join(work, stem + ".mod"), os.path.join(work, stem + ".lp")
    with open(mod, "w") as f:
        f.write(mathprog)
    try:
        reference_run(["glpsol", "--math", mod, "--check", "--wlp", lp], [mod], [lp], timeout=30)
        return reference_run(["cbc", lp, "-sec", "20", "-solve"], [lp], timeout=60, cwd=work)
    except subprocess.TimeoutExpired:
        return None


def cbc(m, work, zero_objective):
    """cbc - the integer model (or its feasibility problem) by cbc, for those glpsol does not
    settle in its time: ('o', objective) optimal, ('n', None) infeasible, ('u', None) unknown.
    "Infeasible or unbounded" is infeasible for a problem that cannot be unbounded: one without
    objective, or one whose variables are all bounded."""
    out = cbc_output(to_mathprog(m, zero_objective), work, "cbc")
    if out is None:
        return ("u", None)
    found = re.search(r"Objective value:\s*(\S+)", out)
    if "Result - Optimal solution found" in out and found:
        return ("o", float(found.group(1)))
    if "Result - Problem proven infeasible" in out:
        return ("n", None)
    bounded = all(lo is not INF and hi is not INF for _, lo, hi in m.vars)
    if "infeasible or unbounded" in out and (zero_objective or bounded):
        return ("n", None)
    return ("u", None)


def solve_exact(a, b):
    """solve_exact - Gauss-Jordan elimination in fractions; None when the matrix is singular."""
    n = len(a)
    a = [row[:] + [b[k]] for k, row in enumerate(a)]
    for c in range(n):
        p = next((r for r in range(c, n) if a[r][c] != 0), None)
        if p is None:
            return None
        a[c], a[p] = a[p], a[c]
        piv = a[c][c]
        a[c] = [v / piv for v in a[c]]
        for r in range(n):
            if r != c and a[r][c] != 0:
                f = a[r][c]
                a[r] = [v - f * w for v, w in zip(a[r], a[c])]
    return [a[r][n] for r in range(n)]


def reference_qp(m, objective=None):
    """reference_qp - status, optimum and optimal point of a convex quadratic model, exactly;
    objective (linear, quadratic terms) replaces the model's. The objective is strictly convex,
    or convex with the variables outside its quadratic part each bounded on a side and no ray
    along which it falls (see unbounded_ray): then some optimum is the one solution of the
    stationarity conditions with a set of independent rows and bounds held at equality."""
    n = len(m.vars)
    sign = 1 if m.sense == "MIN" else -1          # minimise sign * objective
    lin, quad, const = objective or objective_terms(m)
    hess = [[Fraction(0)] * n for _ in range(n)]
    for (i, j), q in quad.items():
        if i == j:
            hess[i][i] += 2 * sign * q
        else:
            hess[i][j] += sign * q
            hess[j][i] += sign * q
    c = [Fraction(sign * lin.get(i, 0)) for i in range(n)]
    pool = []                                      # rows and bounds that may hold at equality
    for coef, _, rhs in m.rows:
        pool.append(([Fraction(coef.get(i, 0)) for i in range(n)], Fraction(rhs)))
    for i, (_, lo, hi) in enumerate(m.vars):
        unit = [Fraction(int(k == i)) for k in range(n)]
        for bnd in (lo, hi):
            if bnd is not INF:
                pool.append((unit, Fraction(bnd)))

    def feasible(x):
        for coef, sense, rhs in m.rows:
            act = sum(coef.get(i, 0) * x[i] for i in range(n))
            if (sense == "<=" and act > rhs) or (sense == ">=" and act < rhs) or (sense == "=" and act != rhs):
                return False
        return all((lo is INF or x[i] >= lo) and (hi is INF or x[i] <= hi) for i, (_, lo, hi) in enumerate(m.vars))

    def value(x):
        v = const + sum(Fraction(lin.get(i, 0)) * x[i] for i in range(n))
        return v + sum(Fraction(q) * x[i] * x[j] for (i, j), q in quad.items())

    best = bestx = None
    for k in range(0, n + 1):
        for rows in itertools.combinations(pool, k):
            size = n + len(rows)
            kkt = [[Fraction(0)] * size for _ in range(size)]
            rhs = [Fraction(0)] * size
            for i in range(n):
                kkt[i][:n] = hess[i]
                rhs[i] = -c[i]
            for r, (a, b) in enumerate(rows):
                for i in range(n):
                    kkt[i][n + r] = -a[i]
                    kkt[n + r][i] = a[i]
                rhs[n + r] = b
            sol = solve_exact(kkt, rhs)
            if sol is None or not feasible(sol[:n]):
                continue
            v = value(sol[:n])
            if best is None or sign * v < sign * best:
                best, bestx = v, sol[:n]
    return ("infeasible", None) if best is None else ("optimal", float(best), bestx)


# ---- convex quadratic models at far scales -----------------------------------------------------
#
# A strictly convex model of the generator above, or one whose objective leaves some variables
# out of its quadratic part (then it may fall without end along a ray), taken to far scales by
# an exact change of units: each variable measured in units of 10^k (its values of size 10^k),
# each row and the objective multiplied by a factor m * 10^e with a mantissa of three digits.
# The scaled model is the generator's model exactly, so its outcome is decided as the
# generator's is; the reference computes it afresh on the scaled data all the same. Some
# squares are written with an offset, (X + h)^2, whose constant and slope the objective keeps.

SCALES = {"small": (-8, -4), "large": (6, 9)}


def far_factor(rng, size, mantissa):
    """far_factor - a scale factor of the family's size: 10^e, or m * 10^e with a mantissa of
    three digits; sometimes 1."""
    if rng.random() < 0.15:
        return Fraction(1)
    e = rng.randint(*SCALES[size])
    m = Fraction(rng.randint(100, 999), 100) if mantissa else Fraction(1)
    return m * Fraction(10) ** e


def generate_far(seed, index, size):
    """generate_far - model number index of the far-scale family of a seed."""
    rng = random.Random(seed * 1000003 + index + 500009)
    m = generate(seed, index, "small", kind="qp", rng=rng)
    n = len(m.vars)
    m.family = "far"
    if n > 1 and rng.random() < 0.4:
        # variables outside the quadratic part, each bounded on a side
        out = set(rng.sample(range(n), rng.randint(1, n - 1)))
        m.quad = {(i, j): q for (i, j), q in m.quad.items() if i not in out and j not in out}
        for i in out:
            vk, lo, hi = m.vars[i]
            if lo is INF and hi is INF:
                m.vars[i] = [vk, 0, INF] if rng.random() < 0.6 else [vk, INF, rng.randint(-3, 6)]
        m.tags.append("semidefinite")
    uniform = rng.random() < 0.4                   # the whole model at one scale
    one = far_factor(rng, size, False)
    col = [one if uniform else far_factor(rng, size, False) for _ in range(n)]
    # x = col * y: a variable's coefficients divide by its unit, its bounds multiply by it
    f = far_factor(rng, size, True)
    m.obj = {i: f * a / col[i] for i, a in m.obj.items()}
    m.quad = {(i, j): f * q / (col[i] * col[j]) for (i, j), q in m.quad.items()}
    for r in m.rows:
        g = f if uniform else far_factor(rng, size, True)
        r[0] = {i: g * a / col[i] for i, a in r[0].items()}
        r[2] = g * r[2]
    for i, (vk, lo, hi) in enumerate(m.vars):
        m.vars[i] = [vk, lo if lo is INF else lo * col[i], hi if hi is INF else hi * col[i]]
    m.offset = {}
    for (i, j), q in m.quad.items():
        if i == j and rng.random() < 0.3:
            m.offset[i] = rng.choice([-1, 1]) * far_factor(rng, size, True)
    if m.offset:
        m.tags.append("offset squares")
    m.units, m.objfactor = col, f
    # odd models are solved with quadratic recognition, even ones as nonlinear models
    m.prelude = ["SET USEQPR %d" % (index % 2), "SET SUBOUT 0", "SET CUTOFF 0"]
    return m


def ray_descent(m):
    """ray_descent - the least slope of the objective (minimised) along a direction d, |d| <= 1,
    in which every row and bound can be followed without end and the quadratic part does not
    grow (d is 0 on its variables, where it is positive definite): a negative one means the
    objective falls without end from any feasible point. Exact: the least over the vertices of
    that polytope."""
    sign = 1 if m.sense == "MIN" else -1
    lin, quad, _ = objective_terms(m)
    quadvars = {i for ij in quad for i in ij}
    free = [i for i in range(len(m.vars)) if i not in quadvars]
    k = len(free)
    if k == 0:
        return Fraction(0)
    cons = []                                      # (a, b, equality): a.d = b or a.d >= b
    for p, i in enumerate(free):
        unit = [Fraction(int(q == p)) for q in range(k)]
        neg = [-v for v in unit]
        _, lo, hi = m.vars[i]
        if lo is not INF:
            cons.append((unit, Fraction(0), False))
        if hi is not INF:
            cons.append((neg, Fraction(0), False))
        cons += [(unit, Fraction(-1), False), (neg, Fraction(-1), False)]
    for coef, sense, _ in m.rows:
        a = [Fraction(coef.get(i, 0)) for i in free]
        cons.append((a if sense != "<=" else [-v for v in a], Fraction(0), sense == "="))
    c = [sign * Fraction(lin.get(i, 0)) for i in free]

    def holds(d):
        for a, b, eq in cons:
            v = sum(x * y for x, y in zip(a, d))
            if v < b or (eq and v != b):
                return False
        return True

    best = Fraction(0)
    for pick in itertools.combinations(cons, k):
        d = solve_exact([a for a, _, _ in pick], [b for _, b, _ in pick])
        if d is not None and holds(d):
            best = min(best, sum(x * y for x, y in zip(c, d)))
    return best


def reference_far(m):
    """reference_far - status and optimum of a model of the far-scale family: infeasible when no
    point meets the rows (the least squares point decides), unbounded when some ray lowers the
    objective, else the enumeration's optimum."""
    n = len(m.vars)
    if "semidefinite" in m.tags:
        ident = {(i, i): Fraction(1 if m.sense == "MIN" else -1) for i in range(n)}
        if reference_qp(m, ({}, ident, Fraction(0)))[0] == "infeasible":
            return ("infeasible", None)
        if ray_descent(m) < 0:
            return ("unbounded", None)
    return reference_qp(m)


# ---- our answer ------------------------------------------------------------------------------

def parse(text):
    """parse - status, objective and printed values of one solve's output."""
    res = {"text": text, "status": None, "objective": None, "values": {}}
    section = None
    for line in text.splitlines():
        s = line.strip()
        if re.search(r"(Global|Local) optimal solution found", line):
            res["status"] = "optimal"
        elif s.startswith("Objective value:"):
            res["objective"] = float(s.split(":")[1])
        elif s == "No feasible solution found.":
            res["status"] = "infeasible"
        elif s == "Unbounded solution.":
            res["status"] = "unbounded"
        elif s.startswith("The model is locally infeasible"):
            res["status"] = "locally infeasible"
        elif s == "Unable to solve for fixed variable:":
            res["status"] = "no root"
        elif s.startswith("[Error Code:"):
            code = int(s.split(":")[1].rstrip("]"))
            if res["status"] is None and code not in (81, 82, 72, 201):
                res["status"] = "message %d" % code
        elif s.startswith("Variable") and " Value" in s:
            section = "vars"
        elif section == "vars" and s:
            w = s.split()
            if len(w) in (2, 3):
                res["values"][w[0]] = float(w[1])
        elif not s:
            section = None
    if res["status"] is None:
        res["status"] = "no outcome"
    return res


def run_script(tavro, lines, work, files, timeout):
    """run_script - the command lines through one run of the console host in the folder work,
    and the texts of the files the run diverted its output to (files, named in work): (texts,
    run). texts is None where the run failed: run is the finished run that ended with an error,
    or None past timeout seconds."""
    try:
        p = subprocess.run([tavro], input="\n".join(lines) + "\n", capture_output=True, text=True,
                           cwd=work, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, None
    if p.returncode != 0:
        return None, p
    texts = []
    for name in files:
        with open(os.path.join(work, name)) as f:
            texts.append(f.read())
    return texts, p


def run_tavro(tavro, models, work, command="GO", reader=parse, named=False, prelude=(), text=None,
              seconds=(0, 20), failed=None):
    """run_tavro - runs the command (GO: solves) on the models in one run of the console host,
    each model's output diverted to a file of its own and read by reader; when the run fails,
    each model again in a run of its own. The prelude commands run first; a model's text is
    text(m), by default to_tavro's (named: with named rows and @BND bounds); a model's own
    prelude commands run before it. The run may take seconds[0] and seconds[1] for each model,
    both times SLOW; failed(status, text) is the answer of a model whose run of its own fails."""
    text = text or (lambda m: to_tavro(m, named))
    failed = failed or (lambda status, out: {"status": status, "text": out, "objective": None, "values": {}})
    script = list(prelude)
    for k, m in enumerate(models):
        script += getattr(m, "prelude", []) + \
            ["DIVERT out%d.txt" % k, "MODEL:", text(m), "END", command, "RVRT"]
    script.append("QUIT")
    texts, p = run_script(tavro, script, work, ["out%d.txt" % k for k in range(len(models))],
                          (seconds[0] + seconds[1] * len(models)) * SLOW)
    if texts is None and len(models) > 1:
        return [run_tavro(tavro, [m], work, command, reader, named, prelude, text, seconds, failed)[0]
                for m in models]
    if texts is None:
        if p is None:
            return [failed("timeout", "")]
        return [failed("crash (exit %d)" % p.returncode, p.stdout + p.stderr)]
    return [reader(t) for t in texts]



def sweep_options(ap, batch):
    """sweep_options - the options that every sweep of models by seed takes: the seed, the count,
    parallel jobs, models per run of the host (batch by default), a shard, one model shown, and
    the models whose disagreement is a known open fault."""
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--batch", type=int, default=batch, help="models solved in one run of the host")
    ap.add_argument("--shard", help="K/N: the K-th of N equal parts of the models only")
    ap.add_argument("--show", type=int, help="print one model, our output and the verdict")
    ap.add_argument("--known", help="N,N,...: models whose disagreement is a known open fault")

@contextlib.contextmanager
def work_folder(prefix):
    """work_folder - a scratch folder for a batch's files, removed with all it holds at the end
    of the block."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        yield work
    finally:
        shutil.rmtree(work, ignore_errors=True)


def confirmed(models, run, judge, final=lambda why: False):
    """confirmed - the answers of one run of the models (run(models)) and the verdict on each
    (judge(k, answer): why model k's answer is wrong, or None); a verdict against us is
    confirmed in a run of the model alone, and one that goes away there is marked as seen only
    after other models. A verdict for which final(why) holds is not run again."""
    answers = run(models)
    verdicts = [judge(k, a) for k, a in enumerate(answers)]
    for k, why in enumerate(verdicts):
        if why and len(models) > 1 and not final(why) and not judge(k, run([models[k]])[0]):
            verdicts[k] = "only after other models: " + why
    return answers, verdicts


def objective_size(m, x):
    """objective_size - the objective at x and the sum of its terms' magnitudes."""
    lin, quad, const = objective_terms(m)
    terms = [float(a) * x[i] for i, a in lin.items()] + \
        [float(q) * x[i] * x[j] for (i, j), q in quad.items()] + [float(const)]
    return sum(terms), sum(abs(t) for t in terms)


def check_point(m, ours):
    """check_point - the printed point against bounds, integrality and rows, and the printed
    objective against the one it gives; the reason it fails, or None. The far-scale family
    measures each value in its variable's units and each row by its terms, the others with a
    floor of 1."""
    vals, text = ours["values"], to_tavro(m)
    units = getattr(m, "units", None)
    floor, rel = (0.0, 2e-6) if units else (1.0, 1e-5)
    x = []
    for i, (vk, lo, hi) in enumerate(m.vars):
        v = vals.get(name(i))
        if v is None and re.search(r"\b%s\b" % name(i), text):
            return "%s missing from the report" % name(i)
        v = v or 0.0
        x.append(v)
        tol = rel * max(float(units[i]) if units else 1.0, abs(v))
        if (lo is not INF and v < lo - tol) or (hi is not INF and v > hi + tol):
            return "%s = %g outside its bounds" % (name(i), v)
        if vk in "IB" and abs(v - round(v)) > tol:
            return "%s = %g not integer" % (name(i), v)
    for k, (coef, sense, rhs) in enumerate(m.rows):
        act = sum(float(a) * x[i] for i, a in coef.items())
        tol = rel * (floor + sum(abs(float(a) * x[i]) for i, a in coef.items()) + abs(float(rhs)))
        if (sense == "<=" and act > rhs + tol) or (sense == ">=" and act < rhs - tol) or \
           (sense == "=" and abs(act - rhs) > tol):
            return "row %d violated (%g %s %s)" % (k + 1, act, sense, num(rhs))
    obj, scale = objective_size(m, x)
    if units:
        scale = max(scale, float(m.objfactor))
    if ours["objective"] is not None and abs(obj - ours["objective"]) > rel * (floor + scale):
        return "the point gives objective %.7g" % obj
    return None


def better_fixed(m, ours, ref, work):
    """better_fixed - true when the model with its integer columns fixed at our printed values has
    an optimum better than the reference's, by glpsol in rational arithmetic (cbc has proved worse
    points optimal: those are refuted so, never by our own claim alone)."""
    fixed = Model()
    fixed.kind, fixed.sense, fixed.obj, fixed.rows = "lp", m.sense, m.obj, m.rows
    for i, (vk, lo, hi) in enumerate(m.vars):
        v = ours["values"].get(name(i))
        if vk in "IB":
            if v is None:
                return False
            lo = hi = int(round(v))
        fixed.vars.append(["C", lo, hi])
    st = lp_status(glpsol(fixed, work, ["--exact"]))
    sign = 1 if m.sense == "MIN" else -1
    return st[0] == "optimal" and (ref[1] - st[1]) * sign > 1e-6 * max(1.0, abs(ref[1]))


def compare(m, ours, ref, work=None):
    """compare - the kind of disagreement, or None when the answers agree; with work (a scratch
    folder), cbc's optimum is refuted by a better point of ours checked in rational arithmetic."""
    st, rst = ours["status"], ref[0]
    if rst == "reference failed":
        return "reference failed"
    if (st == "locally infeasible" and m.kind == "qp") or st == "no root":
        st = "infeasible"                          # both diagnose an infeasible model
    if rst == "infeasible" and ref[2:] == ("cbc",) and st in ("optimal", "unbounded") and \
            ours["values"] and not check_point(m, ours):
        return "reference refuted"                 # cbc's "infeasible" against a checked point
    if rst == "optimal" and ref[2:] == ("cbc",) and st == "optimal" and work and ours["values"] and \
            ours["objective"] is not None and (ref[1] - ours["objective"]) * (1 if m.sense == "MIN" else -1) > \
            1e-6 * max(1.0, abs(ref[1])) and not check_point(m, ours) and better_fixed(m, ours, ref, work):
        return "reference refuted"                 # cbc's optimum beaten by a checked point
    if rst.startswith("boxed"):                    # a box's answer: ours consistent with it
        if st == "infeasible" and rst == "boxed infeasible":
            return None
        if st == "optimal" and rst == "boxed optimal":
            obj = ours["objective"]
            worse = obj is None or (obj - ref[1]) * (1 if m.sense == "MIN" else -1) > \
                1e-6 * max(1.0, abs(ref[1])) + 5e-7 * abs(obj)
            if worse:
                return "objective worse than the box's"
        elif st not in ("optimal", "unbounded") or rst != "boxed infeasible":
            return "status %s, reference %s" % (st, rst)
        why = check_point(m, ours)                 # a point outside the box, checked
        return "point: " + why if why else None
    if st != rst:
        return "status %s, reference %s" % (st, rst)
    units = getattr(m, "units", None)
    if st == "unbounded":                          # a point printed for it keeps the bounds
        for i, (vk, lo, hi) in enumerate(m.vars):
            v = ours["values"].get(name(i))
            size = float(units[i]) if units else 1.0
            if v is not None and ((lo is not INF and v < lo - 1e-5 * max(size, abs(lo))) or
                                  (hi is not INF and v > hi + 1e-5 * max(size, abs(hi)))):
                return "unbounded point: %s = %g outside its bounds" % (name(i), v)
        if m.kind == "mip" and ours["values"]:     # and of an integer model, every row too
            why = check_point(m, ours)
            return "unbounded point: " + why if why else None
    if st != "optimal":
        return None
    obj = ours["objective"]
    if obj is None:
        return "no objective printed"
    # the far-scale family: relative to the optimum or, where that is 0, to its terms there
    # or the objective's own scale, whichever is larger
    floor = max(objective_size(m, [float(v) for v in ref[2]])[1], float(m.objfactor)) if units else 1.0
    if abs(obj - ref[1]) > 1e-6 * max(floor, abs(ref[1])) + 5e-7 * abs(obj):
        return "objective"
    why = check_point(m, ours)
    return "point: " + why if why else None


FAMILIES = {
    # name: (generator, reference)
    "mixed": (generate, None),
    "farqp": (generate_far, lambda m, work: kept("reference_far", model_key(m), lambda: reference_far(m))),
    "freeint": (generate_freeint, None),
    "fixed": (generate_fixed, None),
}


def trial(args):
    """trial - a batch of models: their references, our answers and the verdicts."""
    tavro, seed, indices, size, family = args
    make, decide = FAMILIES[family]
    models = [make(seed, i, size) for i in indices]
    with work_folder("tavro-diff-") as work:
        refs = [decide(m, work) if decide else
                kept("reference_qp", model_key(m), lambda: reference_qp(m)) if m.kind == "qp"
                else reference_linear(m, work) for m in models]
        answers, verdicts = confirmed(models, lambda ms: run_tavro(tavro, ms, work),
                                      lambda k, o: compare(models[k], o, refs[k], work),
                                      lambda why: why == "reference failed")
    return [(i, m.kind, why, o, r) for i, m, why, o, r in zip(indices, models, verdicts, answers, refs)]


def run_all(work, tasks, jobs):
    """run_all - work done on each task, in the order of the tasks: in jobs worker processes, or
    in this one when one job is asked (a worker costs its start)."""
    if jobs <= 1:
        yield from map(work, tasks)
        return
    import concurrent.futures      # here: a run of one job spares its import
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        yield from pool.map(work, tasks)


def shard_batches(count, batch, shard):
    """shard_batches - the batches of model numbers (batch models each) of a run of count models,
    or of shard "K/N" of it only: the K-th of N contiguous parts, so that the N shards of a
    count together run the same models as the whole."""
    first, last = 0, count
    if shard:
        k, n = (int(v) for v in shard.split("/"))
        if not 0 <= k < n:
            raise SystemExit("shard %s: K must be from 0 to N-1" % shard)
        first, last = k * count // n, (k + 1) * count // n
    return [list(range(i, min(i + batch, last))) for i in range(first, last, batch)]


def known_list(text):
    """known_list - the model numbers of --known (N,N,...), as a set."""
    return {int(t) for t in text.split(",") if t.strip()} if text else set()


def settle(bad, agreed, known):
    """settle - the lines that close a run and whether it fails, where known names the models
    whose disagreement is an open fault of ours: each is still run and printed as known; any
    other disagreement fails the run, and so does a known model that now agrees (the list is
    then out of date)."""
    lines = [("known, open: " if i in known else "") + line for i, line in sorted(bad.items())]
    mended = sorted(i for i in known & agreed)
    lines += ["model %d agrees now: take it off the known list" % i for i in mended]
    return lines, bool(set(bad) - known) or bool(mended)


def kind_of(why):
    """kind_of - the kind a disagreement is counted under."""
    return why.split(":")[0] if why.startswith(("point", "unbounded point")) else why


def main():
    """main - the run of a seed and its summary line, or one model shown."""
    ap = argparse.ArgumentParser(description="differential test of the solve path")
    ap.add_argument("tavro")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("--size", choices=["small", "large"], default="small")
    ap.add_argument("--family", choices=sorted(FAMILIES), default="mixed",
                    help="mixed: linear, integer and convex quadratic models; freeint: integer "
                    "models with free general integers; farqp: convex quadratic models at small "
                    "(1e-8 to 1e-4) or large (1e6 to 1e9) scales")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--batch", type=int, default=10, help="models solved in one run of the host")
    ap.add_argument("--shard", help="K/N: the K-th of N equal parts of the models only")
    ap.add_argument("--show", type=int, help="print one model, our answer and the reference")
    ap.add_argument("--quiet", action="store_true", help="the summary line only")
    a = ap.parse_args()
    tavro = os.path.abspath(a.tavro)
    if a.show is not None:
        m = FAMILIES[a.family][0](a.seed, a.show, a.size)
        idx, kind, why, ours, ref = trial((tavro, a.seed, [a.show], a.size, a.family))[0]
        print("model %d (%s%s):\n%s\n" % (idx, kind, "; " + ", ".join(m.tags) if m.tags else "",
                                          "\n".join(getattr(m, "prelude", []) + [to_tavro(m)])))
        if kind != "qp":
            print("MathProg:\n" + to_mathprog(m))
        print("ours: %s %s\nreference: %s %s\nverdict: %s" %
              (ours["status"], ours["objective"], ref[0], ref[1], why or "agree"))
        print("output:\n" + ours["text"])
        return 0
    t0 = time.monotonic()
    tasks = [(tavro, a.seed, b, a.size, a.family) for b in shard_batches(a.count, a.batch, a.shard)]
    kinds, tried, found, inbox = {}, {}, [], 0
    for batch in run_all(trial, tasks, a.jobs):
        for idx, kind, why, ours, ref in batch:
            tried[kind] = tried.get(kind, 0) + 1
            inbox += ref[0].startswith("boxed")
            if why:
                k = kind_of(why)
                kinds[k] = kinds.get(k, 0) + 1
                found.append((idx, kind, why, ours, ref))
    failed_ref = kinds.pop("reference failed", 0)
    refuted = kinds.pop("reference refuted", 0)
    if not a.quiet:
        for idx, kind, why, ours, ref in found:
            print("model %d (%s): %s; ours %s %s, reference %s %s" %
                  (idx, kind, why, ours["status"], ours["objective"], ref[0], ref[1]))
    bykind = ", ".join("%s %d" % kv for kv in sorted(kinds.items())) or "none"
    print("difftest seed %d size %s%s%s: models tried %d (%s); disagreements %d (%s); reference failures %d; "
          "checked in a box only %d; cbc's verdict refuted by a checked point %d; %.1f s"
          % (a.seed, a.size, "" if a.family == "mixed" else " family " + a.family,
             " shard " + a.shard if a.shard else "", sum(tried.values()),
             ", ".join("%s %d" % kv for kv in sorted(tried.items())), sum(kinds.values()), bykind,
             failed_ref, inbox, refuted, time.monotonic() - t0))
    return 1 if kinds or failed_ref else 0


if __name__ == "__main__":
    sys.exit(main())

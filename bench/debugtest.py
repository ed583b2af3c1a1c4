#!/usr/bin/env python3
"""Differential test of DEBUG: seeded random linear models, most of them infeasible or unbounded,
diagnosed by the console host (TERSE: names only), every reported set checked by glpsol.

    bench/debugtest.py build/bin/tavro [--seed S] [--count N] [--size small|large] [--jobs J] [--shard K/N]
    bench/debugtest.py build/bin/tavro --seed S --show I      one model: its text, report, verdict

The models are written and solved by the writers and the glpsol runner of difftest.py (rows named
R1, R2, ...; every bound by @BND). glpsol (primal simplex, no presolve) first tells the model's
status; then, by the model's status:
  - infeasible: the report must hold a set. Each bound shown must be the model's own. The set's
    rows and bounds alone (every other bound dropped) must be infeasible, and feasible once any
    one member is dropped. A member shown as necessary must make the whole model feasible when it
    alone is dropped; one shown as sufficient must leave it infeasible.
  - unbounded: the report must hold a set of variables. With every other variable held (its
    absent bounds at 1e6 beyond its bound or beyond 0), the model must stay unbounded; holding
    any one member too must make it bounded. A necessary member must make the model bounded when
    it alone is held, a sufficient one must not.
  - optimal: the report must be message 123 and no set.
The exit code is 1 on any disagreement or reference failure.
"""
import argparse, concurrent.futures, copy, os, random, re, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import difftest
from difftest import INF

HOLD = 10 ** 6   # how far a held variable's absent bound lies beyond its other bound or 0


def generate(seed, index, size="small"):
    """generate - model number index of a seed: 2 to 6 variables (large: 12); rows around a
    point, shifted so that most models are infeasible (3 to 7 rows, large: 14), or few rows (up to
    3, large: 6) and mostly free variables so that many are unbounded."""
    rng = random.Random(seed * 1000003 + index)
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


def status(m, work, zero_objective=False):
    """status - glpsol's verdict on the model: optimal, infeasible, unbounded or reference failed."""
    return difftest.lp_status(difftest.glpsol(m, work, [], zero_objective))[0]


def feasible(m, work):
    """feasible - glpsol's verdict on the model's feasibility: True, False, or None when it fails."""
    return {"optimal": True, "infeasible": False}.get(status(m, work, True))


def restricted(m, rows, bounds):
    """restricted - the model with only the given rows (indexes) and bounds ((variable, side)
    pairs, side 1 lower and 2 upper); every other bound is absent."""
    r = copy.deepcopy(m)
    r.rows = [m.rows[k] for k in sorted(rows)]
    r.vars = [["C"] + [v[s] if (i, s) in bounds else INF for s in (1, 2)] for i, v in enumerate(m.vars)]
    return r


def held(m, held_vars):
    """held - the model with the given variables held: an absent bound lies HOLD beyond the
    variable's other bound, or beyond 0."""
    r = copy.deepcopy(m)
    for i in held_vars:
        _, lo, hi = r.vars[i]
        r.vars[i] = ["C", lo if lo is not INF else min(0 if hi is INF else hi, 0) - HOLD,
                     hi if hi is not INF else max(0 if lo is INF else lo, 0) + HOLD]
    return r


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
        if nm not in index or m.vars[index[nm]][side] is INF or m.vars[index[nm]][side] != value:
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
            return "the set without %s %s is not feasible" % (kind, k)
        all_r, all_b = set(range(len(m.rows))), everything
        all_r, all_b = (all_r - {k}, all_b) if kind == "row" else (all_r, all_b - {k})
        relaxed = feasible(restricted(m, all_r, all_b), work)
        if relaxed is None or relaxed != (part == "Necessary"):
            return "%s %s shown as %s" % (kind, k, part.lower())
    return None


def check_unbounded(m, rep, work):
    """check_unbounded - the reported unbounded set against glpsol; the fault, or None."""
    index = {difftest.name(i): i for i in range(len(m.vars))}
    if rep["rows"] or rep["bounds"] or not rep["vars"]:
        return "no set of variables"
    if any(nm not in index for nm, _ in rep["vars"]):
        return "unknown variable"
    members = {index[nm]: part for nm, part in rep["vars"]}
    others = set(range(len(m.vars))) - set(members)
    if status(held(m, others), work) != "unbounded":
        return "the set is not unbounded"
    for j, part in members.items():
        if status(held(m, others | {j}), work) != "optimal":
            return "the set with %s held is not bounded" % difftest.name(j)
        alone = status(held(m, {j}), work)
        if alone not in ("optimal", "unbounded") or (alone == "optimal") != (part == "Necessary"):
            return "%s shown as %s" % (difftest.name(j), part.lower())
    return None


def verdict(m, rep, ref, work):
    """verdict - the fault in the report of a model of the given status, or None."""
    if ref == "reference failed":
        return ref
    if rep["status"] != "report":
        return rep["status"]
    if ref == "infeasible" and rep["messages"] == [72, 88]:
        return None   # the generator's own diagnosis: no root for a variable that a row fixes
    if ref == "optimal":
        return None if rep["messages"] == [123] and not (rep["rows"] or rep["bounds"] or rep["vars"]) \
            else "optimal model not refused with message 123"
    if rep["messages"]:
        return "message %s" % rep["messages"]
    return check_infeasible(m, rep, work) if ref == "infeasible" else check_unbounded(m, rep, work)


def trial(args):
    """trial - a batch of models: their statuses, reports and verdicts."""
    tavro, seed, indices, size = args
    models = [generate(seed, i, size) for i in indices]
    work = tempfile.mkdtemp(prefix="tavro-debug-")
    try:
        refs = [status(m, work) for m in models]
        reports = difftest.run_tavro(tavro, models, work, "DEBUG", read_report, True, ["TERSE"])
        out = []
        for i, m, rep, ref in zip(indices, models, reports, refs):
            shown = any(rep.get(k) for k in ("rows", "bounds", "vars"))
            out.append((i, ref, verdict(m, rep, ref, work), int(shown), rep))
    finally:
        for f in os.listdir(work):
            os.remove(os.path.join(work, f))
        os.rmdir(work)
    return out


def main():
    """main - the run of a seed and its summary line, or one model shown."""
    ap = argparse.ArgumentParser(description="differential test of DEBUG")
    ap.add_argument("tavro")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--size", choices=["small", "large"], default="small")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--batch", type=int, default=10, help="models diagnosed in one run of the host")
    ap.add_argument("--shard", help="K/N: the K-th of N equal parts of the models only")
    ap.add_argument("--show", type=int, help="print one model, its report and the verdict")
    a = ap.parse_args()
    tavro = os.path.abspath(a.tavro)
    if a.show is not None:
        idx, ref, why, _, rep = trial((tavro, a.seed, [a.show], a.size))[0]
        m = generate(a.seed, idx, a.size)
        print("model %d (%s):\n%s\n\nMathProg:\n%s" % (idx, ref, difftest.to_tavro(m, True), difftest.to_mathprog(m)))
        print("report:\n%s\nverdict: %s" % (rep["text"], why or "agree"))
        return 0
    t0 = time.monotonic()
    tasks = [(tavro, a.seed, b, a.size) for b in difftest.shard_batches(a.count, a.batch, a.shard)]
    bystatus, sets, generator, found = {}, 0, 0, []
    with concurrent.futures.ProcessPoolExecutor(max_workers=a.jobs) as pool:
        for batch in pool.map(trial, tasks):
            for idx, ref, why, nsets, rep in batch:
                bystatus[ref] = bystatus.get(ref, 0) + 1
                sets += nsets
                generator += rep.get("messages") == [72, 88] and not why
                if why:
                    found.append((idx, ref, why))
    for idx, ref, why in found:
        print("model %d (%s): %s" % (idx, ref, why))
    print("debugtest seed %d size %s%s: models %d (%s); sets checked %d; infeasible by the generator "
          "(message 72) %d; disagreements %d; %.1f s"
          % (a.seed, a.size, " shard " + a.shard if a.shard else "", sum(bystatus.values()),
             ", ".join("%s %d" % kv for kv in sorted(bystatus.items())), sets,
             generator, len(found), time.monotonic() - t0))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

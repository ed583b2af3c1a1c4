#!/usr/bin/env python3
"""Differential test of integer models of everyday kinds with tight data, many of which have no
solution: lot sizing in batches of a fixed size, facility location with single sourcing, bin
packing, covering within a budget, assignment of tasks to workers, a machine's schedule in time
slots, packs that must make an exact amount, staff plans in teams, round trips, and stock moved
between depots in packs along free whole numbers. Each model is built from seeded data whose
tightness is drawn so that about a third of them cannot be met, mostly where the relaxation
still can (only whole numbers rule them out). The host solves them; glpsol and the cbc command
decide them, and a disagreement is judged as bench/intdiff.py judges its models: a refusal (a
numbered message where the peers have an outcome) is a disagreement, and so is "infeasible"
where the peers find a point. The rounds of kinds run at the heuristic levels in turn.

    bench/kinddiff.py build/bin/tavro [--seed S] [--count N] [--jobs J] [--batch B] [--shard K/N]
    bench/kinddiff.py build/bin/tavro --seed S --show I      one model, our output and the verdict

The exit code is 1 on any disagreement or reference failure.
"""
import argparse, os, random, sys, time
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import difftest
import intdiff


class Builder:
    """Builder - a model under construction: columns by kind, rows, objective."""

    def __init__(self, tag):
        self.m = difftest.Model()
        self.m.kind = "mip"
        self.m.tags.append(tag)

    def col(self, kind, lo=0, hi=None, cost=0):
        """col - a new column's index: kind 'B', 'I' or 'C', bounds (None: none), its cost."""
        m = self.m
        m.vars.append([kind, Fraction(0) if kind == "B" else (None if lo is None else Fraction(lo)),
                       Fraction(1) if kind == "B" else (None if hi is None else Fraction(hi))])
        if cost:
            m.obj[len(m.vars) - 1] = Fraction(cost)
        return len(m.vars) - 1

    def row(self, coef, sense, rhs):
        """row - coef (column: coefficient, zeros dropped) sense rhs."""
        coef = {j: Fraction(a) for j, a in coef.items() if a != 0}
        if coef:
            self.m.rows.append([coef, sense, Fraction(rhs)])


def tight(rng, lo=0.85, hi=1.25):
    """tight - a factor of the room that data leave, drawn between lo and hi."""
    return rng.uniform(lo, hi)


def lot_sizing(rng):
    """lot_sizing - items made in batches of a fixed size in periods of limited capacity, each
    period's making costing a setup (a binary that a big-M row ties to the amount made)."""
    b = Builder("lot sizing")
    items, periods = rng.randint(1, 3), rng.randint(4, 12)
    dem = [[rng.choice([0, rng.randint(5, 50)]) for _ in range(periods)] for _ in range(items)]
    size = [rng.randint(2, 15) for _ in range(items)]
    stime = [rng.randint(0, 10) for _ in range(items)]
    total = [sum(dem[p][t] for p in range(items)) for t in range(periods)]
    avg = sum(total) / periods
    f = tight(rng, 1.1, 1.5)
    cap = [max(1, round(f * (avg + sum(stime)) * rng.uniform(0.8, 1.2))) for _ in range(periods)]
    bigm = max(sum(d) for d in dem) + max(size)
    inv_prev = [None] * items
    for t in range(periods):
        use = {}
        for p in range(items):
            x = b.col("C", 0, None, rng.randint(1, 9))
            inv = b.col("C", 0, None, Fraction(rng.randint(1, 4), 2))
            setup = b.col("B", cost=rng.randint(20, 200))
            nb = b.col("I", 0, 40)
            bal = {x: 1, inv: -1}
            if inv_prev[p] is not None:
                bal[inv_prev[p]] = 1
            b.row(bal, "=", dem[p][t])
            b.row({x: 1, setup: -bigm}, "<=", 0)
            b.row({x: 1, nb: -size[p]}, "=", 0)
            use[x] = 1
            use[setup] = stime[p]
            inv_prev[p] = inv
        b.row(use, "<=", cap[t])
    return b.m


def facility(rng):
    """facility - customers each served whole by one open facility of limited capacity."""
    b = Builder("facility location")
    nf, nc = rng.randint(2, 6), rng.randint(4, 14)
    dem = [rng.randint(5, 40) for _ in range(nc)]
    f = tight(rng, 1.0, 1.35)
    share = f * sum(dem) / nf
    cap = [max(1, round(share * rng.uniform(0.7, 1.3))) for _ in range(nf)]
    opened = [b.col("B", cost=rng.randint(50, 300)) for _ in range(nf)]
    y = [[b.col("B", cost=rng.randint(1, 30)) for _ in range(nc)] for _ in range(nf)]
    for c in range(nc):
        b.row({y[k][c]: 1 for k in range(nf)}, "=", 1)
    for k in range(nf):
        coef = {y[k][c]: dem[c] for c in range(nc)}
        coef[opened[k]] = -cap[k]
        b.row(coef, "<=", 0)
    if rng.random() < 0.5:                         # at most so many open: about as many as
        big, k = sorted(cap, reverse=True), 0      # the largest need to hold the demand
        while k < nf and sum(big[:k]) < sum(dem):
            k += 1
        b.row({o: 1 for o in opened}, "<=", min(nf, k + rng.choice([0, 0, 1])))
    return b.m


def bin_packing(rng):
    """bin_packing - items of given sizes packed into a few bins of one capacity."""
    b = Builder("bin packing")
    n, bins = rng.randint(5, 14), rng.randint(2, 5)
    sizes = [rng.randint(10, 60) for _ in range(n)]
    capacity = max(max(sizes), round(tight(rng, 1.0, 1.25) * sum(sizes) / bins))
    used = [b.col("B", cost=1) for _ in range(bins)]
    y = [[b.col("B") for _ in range(bins)] for _ in range(n)]
    for i in range(n):
        b.row({y[i][k]: 1 for k in range(bins)}, "=", 1)
    for k in range(bins):
        coef = {y[i][k]: sizes[i] for i in range(n)}
        coef[used[k]] = -capacity
        b.row(coef, "<=", 0)
    return b.m


def covering(rng):
    """covering - elements covered each by so many copies of the sets that hold it, copies whole
    and bought within a budget."""
    b = Builder("covering")
    m = b.m
    ne, ns = rng.randint(5, 16), rng.randint(4, 14)
    sets = [set(rng.sample(range(ne), rng.randint(2, max(2, ne // 2)))) for _ in range(ns)]
    for e in range(ne):                            # every element in three sets at least
        while sum(e in s for s in sets) < 3:
            sets[rng.randrange(ns)].add(e)
    general = rng.random() < 0.5
    cost = [rng.randint(3, 20) for _ in range(ns)]
    x = [b.col("I", 0, rng.randint(1, 3), cost[s]) if general else b.col("B", cost=cost[s]) for s in range(ns)]
    need = [rng.randint(1, 2) if general else 1 for _ in range(ne)]
    for e in range(ne):
        b.row({x[s]: 1 for s in range(ns) if e in sets[s]}, ">=", need[e])
    # the budget: between what a greedy cover spends (copies of the set cheapest for the need
    # it meets, until every element has its need) and the cost of a third of the largest need
    # of every set, which covers every element in fractions
    have, spent, copies = [0] * ne, 0, [0] * ns
    most = [m.vars[x[s]][2] for s in range(ns)] if general else [1] * ns
    while any(have[e] < need[e] for e in range(ne)):
        gain = [sum(1 for e in sets[s] if have[e] < need[e]) if copies[s] < most[s] else 0 for s in range(ns)]
        if max(gain) == 0:
            break
        s = min((s for s in range(ns) if gain[s]), key=lambda s: cost[s] / gain[s])
        copies[s] += 1
        spent += cost[s]
        for e in sets[s]:
            have[e] += 1
    thirds = Fraction(max(need) * sum(cost), 3)
    budget = rng.uniform(float(thirds), spent) if thirds < spent else spent * rng.uniform(0.9, 1.0)
    b.row({x[s]: cost[s] for s in range(ns)}, "<=", max(1, round(budget)))
    return b.m


def assignment(rng):
    """assignment - each task done by one worker allowed for it, within each worker's hours."""
    b = Builder("assignment")
    nw, nt = rng.randint(2, 6), rng.randint(4, 14)
    hours = [rng.randint(2, 8) for _ in range(nt)]
    avail = [max(1, round(tight(rng, 0.95, 1.3) * sum(hours) / nw * rng.uniform(0.8, 1.2))) for _ in range(nw)]
    x = {}
    for w in range(nw):
        for t in range(nt):
            if rng.random() < 0.75:
                x[w, t] = b.col("B", cost=rng.randint(1, 20))
    for t in range(nt):
        b.row({x[w, t]: 1 for w in range(nw) if (w, t) in x}, "=", 1)
    for w in range(nw):
        b.row({x[w, t]: hours[t] for t in range(nt) if (w, t) in x}, "<=", avail[w])
    return b.m


def schedule(rng):
    """schedule - jobs on one machine in time slots, each started once within its window, the
    machine doing one job at a time."""
    b = Builder("scheduling")
    nj = rng.randint(3, 7)
    p = [rng.randint(1, 4) for _ in range(nj)]
    horizon = max(max(p), round(tight(rng, 0.95, 1.3) * sum(p)))
    start = {}
    for j in range(nj):
        r = rng.randint(0, max(0, horizon - p[j]) // 3)
        d = rng.randint(r + p[j] + (horizon - r - p[j]) // 2, horizon)
        for t in range(r, d - p[j] + 1):
            start[j, t] = b.col("B", cost=t + 1)
    for j in range(nj):
        b.row({start[j, t]: 1 for t in range(horizon) if (j, t) in start}, "=", 1)
    for u in range(horizon):
        b.row({start[j, t]: 1 for (j, t) in start if t <= u < t + p[j]}, "<=", 1)
    return b.m


def exact_amount(rng):
    """exact_amount - packs of a few sizes, each at most so many, that must make an amount
    exactly, within a budget."""
    b = Builder("exact amount")
    n = rng.randint(2, 5)
    sizes = [rng.choice([2, 3, 4, 6, 8, 9, 10, 12, 15]) * rng.choice([1, 1, 5]) for _ in range(n)]
    most = [rng.randint(2, 12) for _ in range(n)]
    price = [rng.randint(1, 9) * s for s in sizes]
    x = [b.col("I", 0, most[i], price[i]) for i in range(n)]
    amount = round(rng.uniform(0.3, 0.9) * sum(s * u for s, u in zip(sizes, most)))
    if rng.random() < 0.5:                         # a continuous top-up within a small margin
        top = b.col("C", 0, rng.choice([0.5, 1, 2]), 50)
        b.row({**{x[i]: sizes[i] for i in range(n)}, top: 1}, "=", amount)
    else:
        b.row({x[i]: sizes[i] for i in range(n)}, "=", amount)
    # the budget: a share above the least cost of the amount in fractions of packs (the
    # cheapest packs for their size first)
    left, least = amount, 0
    for i in sorted(range(n), key=lambda i: price[i] / sizes[i]):
        take = min(most[i], Fraction(left, sizes[i]))
        least += take * price[i]
        left -= take * sizes[i]
    b.row({x[i]: price[i] for i in range(n)}, "<=", round(least * tight(rng, 1.0, 1.3)))
    return b.m


def staff(rng):
    """staff - shifts of fixed lengths started at given hours, staffed in teams of a fixed size,
    covering each hour's need within a limit of staff."""
    b = Builder("workforce plan")
    hours = rng.randint(8, 24)
    team = rng.randint(1, 4)
    need = [rng.randint(1, 12) for _ in range(hours)]
    shifts = []
    for s in range(0, hours, rng.randint(1, 3)):
        length = rng.randint(3, 8)
        teams = b.col("I", 0, 20, team * rng.randint(8, 15))
        shifts.append((s, length, teams))
    for h in range(hours):
        cover = {t: team for s, L, t in shifts if s <= h < s + L}
        if cover:                                  # (an hour that no shift covers has no need)
            b.row(cover, ">=", need[h])
    # the limit: a share of the staff of a plan made hour by hour (each hour short of its need
    # gets teams on the shift that covers it longest from there)
    have, planned = [0] * hours, 0
    for h in range(hours):
        if have[h] >= need[h]:
            continue
        cover = [(s + L, s, L) for s, L, _ in shifts if s <= h < s + L]
        if not cover:
            continue
        _, s, L = max(cover)
        k = -(-(need[h] - have[h]) // team)
        planned += k * team
        for u in range(s, min(hours, s + L)):
            have[u] += k * team
    b.row({t: team for _, _, t in shifts}, "<=", max(1, round(tight(rng, 0.9, 1.05) * planned)))
    return b.m


def tours(rng):
    """tours - one round trip through every city along the roads there are, each city reached
    by its place in the round (an order no later than its deadline) that rules out smaller
    rounds."""
    b = Builder("tours")
    n = rng.randint(4, 7)
    road = {(i, j): b.col("B", cost=rng.randint(5, 60)) for i in range(n) for j in range(n)
            if i != j and rng.random() < rng.uniform(0.4, 0.9)}
    order = [None] + [b.col("I", 1, n - 1) for _ in range(1, n)]
    for i in range(n):
        b.row({road[i, j]: 1 for j in range(n) if (i, j) in road}, "=", 1)
        b.row({road[j, i]: 1 for j in range(n) if (j, i) in road}, "=", 1)
    for (i, j), x in road.items():
        if i and j:
            b.row({order[i]: 1, order[j]: -1, x: n}, "<=", n - 1)
    for i in range(1, n):
        if rng.random() < 0.3:
            b.row({order[i]: 1}, "<=", rng.randint(1, n - 1))
    return b.m


def rebalance(rng):
    """rebalance - stock moved between depots in packs of a fixed size, a free whole number of
    packs along each link (either way), each depot's stock ending within its window, at a cost
    per pack moved either way."""
    b = Builder("rebalancing")
    n, pack = rng.randint(3, 6), rng.randint(2, 6)
    stock = [rng.randint(0, 60) for _ in range(n)]
    total = sum(stock)
    target = [total * w for w in (lambda ws: [w / sum(ws) for w in ws])([rng.random() + 0.2 for _ in range(n)])]
    width = [rng.randint(0, 2 * pack) for _ in range(n)]
    links = [(i, j) for i in range(n) for j in range(i + 1, n) if rng.random() < 0.7]
    change = [dict() for _ in range(n)]
    for i, j in links:
        moved = b.col("I", None, None)
        either = b.col("C", 0, None, rng.randint(1, 9))
        b.row({either: 1, moved: -1}, ">=", 0)
        b.row({either: 1, moved: 1}, ">=", 0)
        change[i][moved] = -pack
        change[j][moved] = pack
    for i in range(n):
        lo = max(0, round(target[i] - width[i] / 2))
        if change[i] and width[i] == 0:
            b.row(change[i], "=", lo - stock[i])
        elif change[i]:
            b.row(change[i], ">=", lo - stock[i])
            b.row(change[i], "<=", lo + width[i] - stock[i])
    return b.m


KINDS = [lot_sizing, facility, bin_packing, covering, assignment, schedule, exact_amount, staff, tours, rebalance]


# The heuristic levels (SET HEURIS) that the rounds of kinds are solved at in turn: the usual,
# none, the cheap ones and the costly ones too. Each must prove what the peers prove.
LEVELS = [3, 0, 1, 100]


def generate(seed, index):
    """generate - model number index of the family of a seed: the kinds in turn, each round of
    them at the next heuristic level."""
    rng = random.Random(seed * 1000003 + index + 7300000)
    m = KINDS[index % len(KINDS)](rng)
    m.prelude = ["SET HEURIS %d" % LEVELS[index // len(KINDS) % len(LEVELS)]]
    return m


def trial(args):
    """trial - a batch of models: their references, our answers and the verdicts."""
    return intdiff.trial_of(generate, args)


def main():
    """main - the run of a seed and its summary line, or one model shown."""
    ap = argparse.ArgumentParser(description="differential test of integer models of everyday kinds")
    ap.add_argument("tavro")
    difftest.sweep_options(ap, 20)
    a = ap.parse_args()
    tavro = os.path.abspath(a.tavro)
    if a.show is not None:
        intdiff.show(generate, tavro, a.seed, a.show)
        return 0
    t0 = time.monotonic()
    tasks = [(tavro, a.seed, b) for b in difftest.shard_batches(a.count, a.batch, a.shard)]
    tried, bad, agreed, outcomes, ours = 0, {}, set(), {}, {}
    for batch in difftest.run_all(trial, tasks, a.jobs):
        for i, why, res, ref in batch:
            tried += 1
            kind = generate(a.seed, i).tags[0]
            outcomes[ref[0]] = outcomes.get(ref[0], 0) + 1
            key = (kind, ref[0], res["status"])
            ours[key] = ours.get(key, 0) + 1
            if why:
                bad[i] = "model %d (%s): %s; ours %s %s, peers %s %s" % (
                    i, kind, why, res["status"], res["objective"], ref[0], ref[1])
            else:
                agreed.add(i)
    lines, failed = difftest.settle(bad, agreed, difftest.known_list(a.known))
    for line in lines:
        print(line)
    for (kind, peer, st), k in sorted(ours.items()):
        print("  %-18s peers %-10s ours %-12s %d" % (kind, peer, st, k))
    print("kinddiff seed %d%s: models %d (peers: %s); disagreements %d; %.1f s" % (
        a.seed, " shard " + a.shard if a.shard else "", tried,
        ", ".join("%s %d" % kv for kv in sorted(outcomes.items())), len(bad), time.monotonic() - t0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

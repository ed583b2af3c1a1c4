// gopnode.cpp - the bounds of a box of the global search: its linear relaxation, the ranges of
// the objective and rows that narrow it, the columns its reduced costs fix, and the points it
// offers the incumbent.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "form/form.h"
#include "interval/interval.h"
#include "global/lagrange.h"
#include "nlp/nlp.h"
#include "global/relax.h"
#include "global/gopsearch.h"

namespace pv::global {

using interval::Ival;

namespace gop {

// Numbers beyond this are kept out of the relaxations.
constexpr double kBig = 1e12;


// relax - the linear relaxation of the box solved with Clp: each row and the objective lie
// above (and below) their centre value plus the derivative enclosures times the step from the
// centre, the step written as p - q with p, q >= 0. Its proven bound bounds the minimised
// objective from below (*bound); a proof that no point meets it means none of the box meets
// the rows. With at and the rows' curvatures (see convexModel) the rows are linearised at
// that point instead, each on the side its curvature keeps valid over the whole box, moved out
// by its excess.
Relaxed relax(pvModelRec& m, interval::IntervalModel& im, const std::vector<Ival>& box, double delta,
              double* bound, const double* at, const std::vector<int>* curv,
              const std::vector<double>* excess) {
  const int n = m.n, M = m.m;
  std::vector<double> c, obj(2 * n, 0.0);
  std::vector<Ival> g;
  Ival v;
  // the sides of row i that hold: below its linearisation (upper) or above it
  auto holds = [&](int i, bool upper) {
    if (!curv) return true;
    int k = (*curv)[i];
    return k == interval::AFFINE || k == (upper ? interval::CONCAVE : interval::CONVEX);
  };
  // how far row i may lie beyond its linearisation at at on the side that holds
  auto beyond = [&](int i) { return excess ? (*excess)[i] : 0.0; };
  // sane - true when the enclosures make numbers the simplex can take
  auto sane = [&]() {
    if (std::fabs(v.lo) > kBig || std::fabs(v.hi) > kBig) return false;
    for (int j = 0; j < n; ++j)
      if (box[j].width() > 0 && (std::fabs(g[j].lo) > kBig || std::fabs(g[j].hi) > kBig)) return false;
    return true;
  };
  if (!im.linearise(M, box.data(), c, v, g, at) || !sane() || !holds(M, m.sense < 0))
    return RELAX_NONE;
  auto coef = [&](const Ival& gj, int j, bool upper, double& cp, double& cq) {
    // row(x) >= v.lo + g.lo p - g.hi q; row(x) <= v.hi + g.hi p - g.lo q
    bool flat = box[j].width() <= 0 || (gj.lo == 0 && gj.hi == 0);
    cp = flat ? 0 : upper ? gj.hi : gj.lo;
    cq = flat ? 0 : upper ? -gj.lo : -gj.hi;
  };
  CheckedLp lp;
  for (int j = 0; j < n; ++j)
    lp.column(0, std::isfinite(box[j].hi) && box[j].hi - c[j] < kBig ? box[j].hi - c[j] : Ival::kInf);
  for (int j = 0; j < n; ++j)
    lp.column(0, std::isfinite(box[j].lo) && c[j] - box[j].lo < kBig ? c[j] - box[j].lo : Ival::kInf);
  const double base = m.sense > 0 ? v.lo : -v.hi;
  for (int j = 0; j < n; ++j) {
    double cp, cq;
    coef(g[j], j, m.sense < 0, cp, cq);
    obj[j] = m.sense * cp;
    obj[n + j] = m.sense * cq;
  }
  std::vector<std::pair<int, double>> t;
  double give = 0;
  auto addRow = [&](bool upper, double lo, double hi) {
    t.clear();
    for (int j = 0; j < n; ++j) {
      double cp, cq;
      coef(g[j], j, upper, cp, cq);
      if (cp != 0) t.push_back({j, cp});
      if (cq != 0) t.push_back({n + j, cq});
    }
    lp.addRow(t, lo, hi, give);
  };
  for (int i = 0; i < M; ++i) {
    if (!im.linearise(i, box.data(), c, v, g, at) || !sane()) continue;
    Ival r = im.rowTarget(i, delta, box.data());
    give = interval::widening(r, im.rowTarget(i, 0));
    // lowest activity <= hi, highest >= lo
    const double e = beyond(i);
    if (std::isfinite(r.hi) && holds(i, false))
      addRow(false, -Ival::kInf, e > 0 ? (Ival(r.hi) - Ival(v.lo) + Ival(e)).hi : r.hi - v.lo);
    if (std::isfinite(r.lo) && holds(i, true))
      addRow(true, e > 0 ? (Ival(r.lo) - Ival(v.hi) - Ival(e)).lo : r.lo - v.hi, Ival::kInf);
  }
  // an objective of small slope, multiplied by its power of two: the simplex's dual tolerance
  // would otherwise take a vertex short of the optimum
  const double scale = CheckedLp::scaleObjective(obj);
  ClpSimplex s;
  lp.load(s, obj.data());
  double b;
  CheckedLp::Outcome o = lp.minimise(s, obj.data(), &b, nullptr, true);
  if (o == CheckedLp::EMPTY) return RELAX_EMPTY;
  if (o != CheckedLp::BOUND) return RELAX_NONE;
  *bound = (Ival(base) + Ival(b / scale)).lo;
  if (beyond(M) > 0) *bound = (Ival(*bound) - Ival(beyond(M))).lo;
  return std::isfinite(*bound) ? RELAX_BOUND : RELAX_NONE;
}

// lowerBound - the box narrowed and its bound raised by the ranges of the objective and the
// rows and by the relaxations; false when the box holds no point of the model.
bool GlobalSearch::lowerBound(Box& box, Examined& e) {
  if (passes > 0 && !im.tighten(box.b, s.delta, passes)) return false;
  // the objective no worse than the incumbent's: a column the rows leave open on one side (a
  // free column that a row only caps) is narrowed to where it can still better it, so that
  // its far bound no longer enters the relaxation's proven bound (there a rounding of its
  // reduced cost times 1E10 kept the bound 1E-4 short of the incumbent for ever)
  if (passes > 0 && std::isfinite(fbest)) {
    const double cut = fbest + 1e-9 * (1 + std::fabs(fbest));
    if (!im.tightenObjective(box.b, m.sense > 0 ? Ival(-Ival::kInf, cut) : Ival(-cut, Ival::kInf))) return false;
  }
  if (s.level >= 1 && box.depth > 0 && box.depth % 6 == 0 &&
      !relaxation.tighten(box.b, s.delta, fbest, curved, box.forms))
    return false;
  // an @EXP beyond what the relaxation takes, and beyond the evaluator's cap
  bool cap = false;
  e.farExp = im.expColumns(box.b.data(), std::log(kRelaxBig), expCols, &cap);
  e.capped = e.farExp && cap;
  e.f = im.range(M, box.b.data(), &grad, &e.smooth);
  if (e.f.empty()) return false;
  double lower = m.sense > 0 ? e.f.lo : -e.f.hi;
  // the objective's one-column parts at their least values
  if (im.coded(M)) lower = std::max(lower, im.separableLower(M, box.b.data(), m.sense));
  // rows that cannot be met anywhere in the box rule it out
  for (int i = 0; i < M; ++i)
    if (interval::meet(im.range(i, box.b.data()), im.rowTarget(i, s.delta, box.b.data())).empty()) return false;
  box.bound = std::max(box.bound, lower);
  // the Lagrangian bound; only now and then once it has fallen short of another on many
  // boxes in a row
  double lagr = -Ival::kInf;
  if (lagrangian && lamNew) lagrangian->setMultipliers(bestLam, s.delta), lamNew = false, lagrMisses = 0;
  if (lagrangian && lagrangian->ready() && (lagrMisses < kLagrMisses || boxes % 16 == 0) &&
      box.bound < fbest - tolOf(fbest)) {
    lagr = lagrangian->bound(box.b, &best);
    box.bound = std::max(box.bound, lagr);
  }
  if (s.level >= 1 && box.bound < fbest - tolOf(fbest)) {
    double lp = -Ival::kInf;
    BoxRelaxation::Outcome r = relaxation.solve(box.b, s.delta, &lp, lpx, box.forms);
    if (r == BoxRelaxation::EMPTY) return false;
    if (r == BoxRelaxation::BOUND) {
      box.bound = std::max(box.bound, lp);
      e.haveLp = true;
      reducedCostFixing(box, lp);
    }
    // the first-order relaxation from the derivative enclosures, at the highest level
    if (s.level >= 3 && M > 0 && box.bound < fbest - tolOf(fbest)) {
      Relaxed f1 = relax(m, im, box.b, s.delta, &lp);
      if (f1 == RELAX_EMPTY) return false;
      if (f1 == RELAX_BOUND) box.bound = std::max(box.bound, lp);
    }
  }
  if (std::isfinite(lagr)) lagrMisses = lagr >= box.bound ? 0 : lagrMisses + 1;
  return true;
}

// reducedCostFixing - a column at a bound of the relaxation's optimum (of value lp) cannot
// leave it further than the gap to the incumbent over its reduced cost
void GlobalSearch::reducedCostFixing(Box& box, double lp) {
  const std::vector<double>& rc = relaxation.reducedCosts();
  const double gap = fbest - lp;
  for (int j = 0; j < n && std::isfinite(gap) && gap >= 0; ++j) {
    Ival& b = box.b[j];
    if (!(b.width() > 0)) continue;
    double reach = gap / std::fabs(rc[j]) * (1 + 1e-7) +
                   1e-9 * (1 + std::fabs(b.lo) + std::fabs(b.hi));
    if (rc[j] > 1e-7 && lpx[j] <= b.lo + 1e-9 * (1 + std::fabs(b.lo)) && b.lo + reach < b.hi)
      b.hi = m.vartype[j] != 'C' ? std::floor(b.lo + reach + 1e-9) : b.lo + reach;
    if (rc[j] < -1e-7 && lpx[j] >= b.hi - 1e-9 * (1 + std::fabs(b.hi)) && b.hi - reach > b.lo)
      b.lo = m.vartype[j] != 'C' ? std::ceil(b.hi - reach - 1e-9) : b.hi - reach;
  }
}

// upperBounds - the relaxation's point and the box's midpoint when they meet the rows, a
// local solve from one of them in the first boxes and now and then later
void GlobalSearch::upperBounds(const Box& box, const Examined& e) {
  tryPoint(x);
  if (e.haveLp) {
    for (int j = 0; j < n; ++j) {
      lpx[j] = std::min(std::max(lpx[j], box.b[j].lo), box.b[j].hi);
      if (m.vartype[j] != 'C') lpx[j] = std::min(std::max(std::round(lpx[j]), box.b[j].lo), box.b[j].hi);
    }
    tryPoint(lpx);
  }
  bool nearLp = false;
  if (e.haveLp && boxes - lastLpLocal >= 8) {
    // a relaxation's point that nearly meets the rows and would better the incumbent: a
    // local solve from it finds the points that the relaxations close in on
    double v = nlp::pointViolation(m, rows, lpx), fx;
    nearLp = v >= 0 && v <= 1e-3 && rows.value(M, lpx.data(), &fx) == 0 &&
             m.sense * fx < fbest - tolOf(fbest);
  }
  if (nearLp) {
    lastLpLocal = boxes;
    local(lpx);
  } else if (boxes <= 8 || boxes % 64 == 0) {
    local(e.haveLp && boxes % 2 == 0 ? lpx : x);
  }
}

}  // namespace gop

}  // namespace pv::global

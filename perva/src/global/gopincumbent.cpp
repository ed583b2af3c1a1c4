// gopincumbent.cpp - the incumbent of the global search: local solves from the points of the
// boxes, the point kept, and its last polish and finish onto the rows and bounds that hold it.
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

namespace gop {

// local - a local solve from x0 with the integer columns fixed at their values in x0. Its
// optimum is taken as finished on the rows and bounds that hold at it (finishLocal) where
// that is worse: a point a little off its rows may look better than the optimum, and the
// proof is measured against the incumbent.
void GlobalSearch::local(const std::vector<double>& x0) {
  std::vector<double> lb = m.lb, ub = m.ub;
  for (int j = 0; j < n; ++j)
    if (m.vartype[j] != 'C') m.lb[j] = m.ub[j] = x0[j];
  nlp::LocalPoint p;
  bool ok = nlp::localSolve(m, rows, x0, s.deadline, PVLOC_GOP, p);
  m.lb = lb;
  m.ub = ub;
  localIter += p.iter;
  stop = stop || p.stop;
  timed = timed || p.timeHit;
  if (!ok) return;
  if (p.optimum) {
    nlp::LocalPoint q = p;
    finishLocal(q);
    if (m.sense * q.f > m.sense * p.f) p = std::move(q);
  }
  if (m.sense * p.f < fbest && feasible(p.x)) {
    fbest = m.sense * p.f;
    best = p.x;
    bestLam = p.lam, lamNew = true;
    bestAt = p;
  } else if (m.sense * p.f < fnear && within(p.x, 1.0, 1.0)) {
    fnear = m.sense * p.f;
    near = p;
  }
}

// tryPoint - p becomes the incumbent when it meets the rows and betters it
void GlobalSearch::tryPoint(const std::vector<double>& p) {
  double fx;
  if (rows.value(M, p.data(), &fx) == 0 && m.sense * fx < fbest && within(p, 0.0, 1e-3)) {
    fbest = m.sense * fx;
    best = p;
    bestAt = nlp::LocalPoint();
  }
}

// keepPoint - x, checked against the bounds and rows, becomes the model's solution
void GlobalSearch::keepPoint(const std::vector<double>& px) {
  m.x = px;
  rows.slacks(m.x.data(), m.slack);
  m.dual.assign(M, 0.0);
  m.rc.assign(n, 0.0);
  double fx = 0;
  rows.value(M, m.x.data(), &fx);
  m.objval = fx;
  m.infeas = std::max(0.0, nlp::pointViolation(m, rows, m.x));
  m.havePoint = true;
  m.haveDual = false;
  m.nlpLambda.clear();
}

// polishLocal - the point polished by one more local solve, which also gives the duals; the
// polished point is taken only when it meets the rows as the point did, is no worse beyond
// the tolerance and, after a proof, is still within the tolerance of the bound lb. The
// status of the point kept.
int GlobalSearch::polishLocal(bool proven, double lb, int code) {
  const bool incumbent = !best.empty();
  const std::vector<double> from = incumbent ? best : near.x;
  const double ffrom = incumbent ? fbest : fnear;
  nlp::LocalPoint p;
  std::vector<double> lbk = m.lb, ubk = m.ub;
  for (int j = 0; j < n; ++j)
    if (m.vartype[j] != 'C') m.lb[j] = m.ub[j] = from[j];
  bool polished = nlp::localSolve(m, rows, from, Clock::time_point::max(), PVLOC_GOP, p);
  const bool checked = polished && p.optimum && finishLocal(p);
  // multipliers are reported only where they passed the check
  p.optimum = checked;
  auto close = [&](const nlp::LocalPoint& q) {
    return m.sense * q.f <= ffrom + tolOf(ffrom) && (!proven || lb >= m.sense * q.f - tolOf(m.sense * q.f));
  };
  polished = polished && close(p);
  if (incumbent && !(polished && checked)) {
    // the solve from a corner where more rows meet than the columns need may stall short of
    // an optimum: the incumbent finished on its own rows and bounds gives the duals instead
    nlp::LocalPoint q = finishedIncumbent();
    if (q.optimum && close(q)) p = std::move(q), polished = true;
  }
  m.lb = lbk;
  m.ub = ubk;
  polished = polished && within(p.x, incumbent ? 0.0 : 1.0, 1.0);
  bool optimum = polished && p.optimum;  // the point kept passed the check of an optimum
  if (polished) {
    nlp::keepLocal(m, rows, p);
  } else if (incumbent) {
    keepPoint(best);
  } else {
    nlp::LocalPoint c = checkedOnly(near);
    optimum = c.optimum;
    nlp::keepLocal(m, rows, c);
  }
  // only an incumbent the search proved is a global optimum; any other point is a local one
  // where it passed the check, else a feasible one
  int st = incumbent && proven && !code ? PVSTATUS_GLOBAL_OPTIMUM
           : optimum                    ? PVSTATUS_LOCAL_OPTIMUM
                                        : PVSTATUS_FEASIBLE;
  // a point on the search's limit of a column without a bound of its own: the objective
  // goes on improving beyond it where a ray from it proves so; else the search within the
  // limit settles nothing (see unsettled)
  bool atLimit = false;
  for (int j = 0; j < n; ++j) {
    double t = s.ftol * std::max(1.0, s.vbd);
    if ((limitLo[j] && m.x[j] <= rootB[j].lo + t) || (limitHi[j] && m.x[j] >= rootB[j].hi - t))
      atLimit = true;
  }
  if (atLimit) {
    if (!rayProven()) {
      unsettled_ = true;
      return st;
    }
    st = PVSTATUS_UNBOUNDED;
  }
  m.gopBest = m.objval;
  if (st == PVSTATUS_GLOBAL_OPTIMUM) m.gopBound = m.sense * std::min(lb, m.sense * m.objval);
  return st;
}

// finishLocal - the local optimum p moved onto the rows and bounds that hold it, as the
// local solves finish theirs (polishPoint, then polishActive), where that passes the check of
// an optimum: the interior-point method ends a little inside its bounds. The active set is
// tried also where the single step finds no point that passes (a loose point may fail the
// check that its finish passes); where neither finish passes, the point as the solve left it
// with the multipliers the check keeps, where it passes. True where the point kept passes:
// its multipliers are then checked ones.
bool GlobalSearch::finishLocal(nlp::LocalPoint& p) {
  nlp::NlpPoint q{p.x, p.zl, p.zu, p.lam, {}};
  nlp::NlpPoint asLeft = q;
  double f;
  const bool moved = polishPoint(m, rows, q);
  if (!polishActive(m, rows, q) && !moved) {
    if (!kktHolds(m, rows, asLeft)) return false;
    q = std::move(asLeft);
  }
  if (rows.value(M, q.x.data(), &f) || !std::isfinite(f)) return false;
  p.x = std::move(q.x), p.zl = std::move(q.zl), p.zu = std::move(q.zu), p.lam = std::move(q.lam);
  p.f = f;
  return true;
}

// checkedOnly - p with the multipliers that pass the check of an optimum at its point
// (kktHolds), or as no optimum where they do not: a solve's own claim is no check.
nlp::LocalPoint GlobalSearch::checkedOnly(nlp::LocalPoint p) {
  nlp::NlpPoint q{p.x, p.zl, p.zu, p.lam, {}};
  double f;
  p.optimum = p.optimum && kktHolds(m, rows, q) && !rows.value(M, q.x.data(), &f) && std::isfinite(f);
  if (p.optimum)
    p.x = std::move(q.x), p.zl = std::move(q.zl), p.zu = std::move(q.zu), p.lam = std::move(q.lam), p.f = f;
  return p;
}

// finishedIncumbent - in a model convex on the root box whose rows that hold at the
// incumbent are linear (multipliers exist there), or at an incumbent on bounds where slopes
// grow without bound (X^0.5 at 0, where no local solve finishes), the incumbent finished as a
// local optimum (finishLocal), from the multipliers of the local solve that found it where
// one did and that passes, else from those that balance its slopes (multipliersAt); optimum
// true where that passes and the point meets the rows.
nlp::LocalPoint GlobalSearch::finishedIncumbent() {
  nlp::LocalPoint p;
  p.x = best;
  std::vector<char> steep;
  if (!steepOnBounds(m, rows, best, steep) && (!convexOn(im, rootB.data()) || curvedRowHolds(best)))
    return p;
  if (bestAt.x == best) {
    nlp::LocalPoint q = bestAt;
    if (finishLocal(q) && feasible(q.x)) return q.optimum = true, q;
  }
  nlp::NlpPoint q{best, {}, {}, {}, {}};
  if (!multipliersAt(m, rows, q)) return p;
  p.zl = std::move(q.zl), p.zu = std::move(q.zu), p.lam = std::move(q.lam);
  p.optimum = finishLocal(p) && feasible(p.x);
  return p;
}

}  // namespace gop

}  // namespace pv::global

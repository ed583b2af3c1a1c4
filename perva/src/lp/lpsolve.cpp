// lpsolve.cpp - linear models on Clp.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <vector>

#include <coin/ClpEventHandler.hpp>
#include <coin/ClpSimplex.hpp>
#include <coin/ClpSolve.hpp>
#include <coin/CoinFinite.hpp>

#include "api/api.h"
#include "nlp/nlp.h"
#include "form/form.h"
#include "exact/exact.h"
#include "lp/lp.h"
#include "lp/refine.h"
#include "lp/substitute.h"
#include "lp/lppath.h"

namespace pv::lp {

using api::activities;
using api::callBack;
using api::douParam;
using api::endSolve;
using api::intParam;
using api::objectiveAt;
using api::setStatus;
using api::validModel;

using form::CoinForm;
using form::DUAL_NOISE;
using form::HUGE_BOUND;
using form::LARGE_BOUND;
using form::ModelLoan;
using form::basicSolution;
using form::coinForm;
using form::denseColumn;
using form::downScale;
using form::dropNonbinding;
using form::emptyRowFails;
using form::holdsModel;
using form::largestBound;
using form::loadClp;
using form::lpForm;
using form::optimalAt;
using form::pointFits;
using form::presolvePays;
using form::provesInfeasible;
using form::provesOptimum;
using form::provesRay;
using form::pushColumns;
using form::reducedCosts;
using form::termSums;

// storeLp - point, slacks, duals and reduced costs of a finished Clp solve of the form f in the
// model's sense and units: the point is the solver's over f's scale, the duals and reduced
// costs its over f's objective scale.
void storeLp(pvModelRec& m, ClpSimplex& s, std::vector<double>& x, std::vector<double>& slack,
             std::vector<double>& dual, std::vector<double>& rc, const CoinForm& f) {
  const double* cx = s.primalColumnSolution();
  const double* cy = s.dualRowSolution();
  const double* cd = s.dualColumnSolution();
  x.resize(m.n);
  for (int j = 0; j < m.n; ++j) x[j] = cx[j] / f.scale;
  // the activities at the point kept: after an unbounded ray Clp's own row activities belong
  // to another point than its column solution
  std::vector<double> ra;
  activities(m, x.data(), ra);
  slack.resize(m.m);
  dual.resize(m.m);
  for (int i = 0; i < m.m; ++i) {
    slack[i] = m.rhs[i] - ra[i];
    dual[i] = cy ? m.sense * cy[i] / f.objScale : 0.0;
  }
  rc.resize(m.n);
  for (int j = 0; j < m.n; ++j) rc[j] = cd ? m.sense * cd[j] / f.objScale : 0.0;
}

// keepPoint - x as the model's point, with its slacks.
void keepPoint(pvModelRec& m, const std::vector<double>& x) {
  m.x = x;
  std::vector<double> ra;
  activities(m, x.data(), ra);
  for (int i = 0; i < m.m; ++i) m.slack[i] = m.rhs[i] - ra[i];
}

// isLinear - true when no row has a quadratic or nonlinear part.
bool isLinear(const pvModelRec& m) { return !m.nonlinear && m.quad.empty(); }

// primalFeasible - true when the current point is within the tolerance.
bool primalFeasible(ClpSimplex& s) {
  return s.sumPrimalInfeasibilities() <= s.primalTolerance() * std::max(1, s.numberRows());
}

// Magnitude of a side, with the terms of its fixed columns moved into it, from which the
// presolve is left out: its removal of implied free columns asserts on a side near 1e20 rather
// than fail, which would end the process.
constexpr double PRESOLVE_SIDE = 1e18;

// presolveSafe - false when a row of s, with its fixed columns' terms moved into its side, comes
// to PRESOLVE_SIDE (X3 fixed at 1.36E14 beside 2600000 X3 makes a side of 3.5E20), or a term of
// a row at a bound of its column does.
bool presolveSafe(ClpSimplex& s) {
  const int n = s.numberColumns(), m = s.numberRows();
  const double* lo = s.columnLower();
  const double* up = s.columnUpper();
  const CoinBigIndex* beg = s.matrix()->getVectorStarts();
  const int* len = s.matrix()->getVectorLengths();
  const int* ind = s.matrix()->getIndices();
  const double* val = s.matrix()->getElements();
  auto side = [](double v) { return std::fabs(v) < COIN_DBL_MAX ? std::fabs(v) : 0.0; };
  std::vector<double> moved(m, 0.0);
  for (int j = 0; j < n; ++j) {
    // a term that a bound of its column takes that far is moved into a side when the column is
    // fixed, or taken out as implied free (809000 X7 with X8 up to 2.55E18 in X7's other row)
    double reach = std::max(side(lo[j]), side(up[j]));
    for (CoinBigIndex k = beg[j]; k < beg[j] + len[j]; ++k) {
      if (lo[j] == up[j]) moved[ind[k]] += std::fabs(val[k] * lo[j]);
      if (std::fabs(val[k]) * reach >= PRESOLVE_SIDE) return false;
    }
  }
  for (int i = 0; i < m; ++i)
    if (std::max(side(s.rowLower()[i]), side(s.rowUpper()[i])) + moved[i] >= PRESOLVE_SIDE) return false;
  return true;
}

// The presolve's switch that leaves out its search for generalised upper bounds.
constexpr int GUB_ROWS_OFF = 1024;

// runClp - one simplex or barrier solve with the model's parameters (the limits of a linear
// solve, or of an integer search when it solves that search's relaxation); returns Clp's status.
int runClp(pvModelRec& m, ClpSimplex& s, int method, bool presolve, bool* stop,
           bool relaxation, double objScale) {
  int iterlim = relaxation ? -1 : intParam(m, PVPAR_LP_ITERLIM, -1);
  if (iterlim > 0) s.setMaximumIterations(iterlim);
  int timlim = intParam(m, relaxation ? PVPAR_MIP_TIMLIM : PVPAR_LP_TIMLIM, -1);
  if (timlim > 0) s.setMaximumSeconds(timlim);
  s.setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
  s.scaling(intParam(m, PVPAR_SCALING, 1) ? 3 : 0);
  LpHandler h(&m, stop, objScale);
  s.passInEventHandler(&h);
  ClpSolve opts;
  // the host's interrupt comes through the call-back: the simplex library must not take SIGINT
  // for itself while it solves
  opts.setSpecialOption(2, 1);
  presolve = presolve && presolveSafe(s);
  opts.setPresolveType(presolve ? ClpSolve::presolveOn : ClpSolve::presolveOff);
  if (presolve && denseColumn(m)) opts.setPresolveActions(opts.presolveActions() | GUB_ROWS_OFF);
  switch (method) {
    case 1: opts.setSolveType(ClpSolve::usePrimal); break;
    case 2: opts.setSolveType(ClpSolve::useDual); break;
    case 3: opts.setSolveType(ClpSolve::useBarrier); break;
    // "solver decides": the dual simplex with the library's automatic perturbation, as its
    // command driver chooses (without it a degenerate transportation model takes three times
    // the iterations); the automatic choice of the simplex library can call an unbounded
    // model optimal and is slow on large transportation models.
    default:
      opts.setSolveType(ClpSolve::useDual);
      s.setPerturbation(50);
      break;
  }
  s.initialSolve(opts);
  return s.status();
}

// Magnitude from which the simplex refuses a coefficient (it asserts rather than fail).
constexpr double HUGE_COEFFICIENT = 1e25;

bool rowBeyond(const pvModelRec& m, int i) {
  return (m.contype[i] != 'L' && m.rhs[i] >= PV_INFINITY) ||
         (m.contype[i] != 'G' && m.rhs[i] <= -PV_INFINITY);
}

int sideBeyond(const pvModelRec& m) {
  for (int i = 0; i < m.m; ++i)
    if (std::isnan(m.rhs[i]) || rowBeyond(m, i)) return i;
  return -2;
}

// hugeRow - the first row (-1: the objective) with a coefficient that the simplex cannot take
// (too large, or not a number) or a right-hand side that sideBeyond names, else -2. Large
// finite right-hand sides are solved scaled.
int hugeRow(const pvModelRec& m) {
  auto bad = [](double v) { return !(std::fabs(v) < HUGE_COEFFICIENT); };
  for (int j = 0; j < m.n; ++j)
    if (bad(m.obj[j])) return -1;
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (bad(m.val[k])) return m.rowind[k];
  return sideBeyond(m);
}

// numericStop - a model with a coefficient the simplex cannot take: status 10, the row named.
int numericStop(pvModelRec& m, int row, int* status) {
  m.errorRow = row;
  setStatus(m, PVSTATUS_NUMERICAL_ERROR);
  m.mipstatus = PVSTATUS_NUMERICAL_ERROR;
  if (status) *status = PVSTATUS_NUMERICAL_ERROR;
  return 0;
}

// stopBeforeSolve - the outcome of a solve that the call-back stopped before the simplex began:
// no point, interrupted.
int stopBeforeSolve(pvModelRec& m, int location, int* status) {
  int st = PVSTATUS_UNFINISHED;
  if (m.mipSolved) m.mipstatus = st;
  int code = endSolve(m, location, st, PVERR_INTERRUPTED);
  if (status) *status = st;
  return code;
}

// limitCode - the error code of a solve that stopped early, or 0.
int limitCode(bool interrupted, bool timeLimit, bool iterLimit) {
  if (interrupted) return PVERR_INTERRUPTED;
  if (timeLimit) return PVERR_TIME_LIMIT;
  if (iterLimit) return PVERR_ITERATION_LIMIT;
  return 0;
}

// fixedLp - duals of the LP with the integer columns fixed at the incumbent: the dual simplex,
// and when its answer is no optimum of that LP at the incumbent (it can call such an LP
// unbounded where its scaling loses a small coefficient beside large ones, or stop at another
// point of its rows, within its tolerance of a row of 5E11, whose duals the incumbent's values
// do not meet), the primal simplex, then a solve with presolve, then a small LP in rationals.
// Where no answer passes that check the incumbent keeps no duals.
void fixedLp(pvModelRec& m) {
  CoinForm f;
  coinForm(m, f, downScale(largestBound(m)));
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') f.collb[j] = f.colub[j] = std::round(m.mipx[j]) * f.scale;
  std::vector<double> at(m.n);
  for (int j = 0; j < m.n; ++j) at[j] = m.mipx[j] * f.scale;
  ClpSimplex s;
  bool checked = false;
  for (int way = 0; way < 3 && !checked; ++way) {
    s = ClpSimplex();
    loadClp(s, m, f);
    s.setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
    if (way == 0) {
      s.dual();
    } else if (way == 1) {
      s.primal();
    } else {
      ClpSolve opts;
      opts.setPresolveType(ClpSolve::presolveOn);
      opts.setSolveType(ClpSolve::useDual);
      s.initialSolve(opts);
    }
    const double* x = s.primalColumnSolution();
    checked = s.status() == 0 && pointFits(m, f, x, false) &&
              optimalAt(m, f, at.data(), s.dualRowSolution(), s.dualColumnSolution());
  }
  m.mipdual.assign(m.m, 0.0);
  m.miprc.assign(m.n, 0.0);
  if (checked) {
    std::vector<double> x, slack;
    storeLp(m, s, x, slack, m.mipdual, m.miprc, f);
  } else {
    // in rationals, with the sides the incumbent misses by the rounding of its terms moved past
    // it by that rounding
    std::vector<double> act;
    activities(m, at.data(), act);
    const std::vector<double> size = termSums(m, at.data());
    for (int i = 0; i < m.m; ++i) {
      const double room = 16 * DBL_EPSILON * (size[i] + std::fabs(act[i]));
      f.rowlb[i] = std::min(f.rowlb[i], act[i] - room);
      f.rowub[i] = std::max(f.rowub[i], act[i] + room);
    }
    exact::ExactOutcome r;
    checked = exact::exactLpOutcome(m, f, r) == 0 && optimalAt(m, f, at.data(), r.y.data(), r.d.data());
    for (int i = 0; checked && i < m.m; ++i) m.mipdual[i] = m.sense * r.y[i] / f.objScale;
    for (int j = 0; checked && j < m.n; ++j) m.miprc[j] = m.sense * r.d[j] / f.objScale;
  }
  m.mipDualOk = checked;
  m.mipDualDone = true;
}

// hugePoint - true when a column of the simplex's point lies at 1e20 or beyond, where the
// simplex counts bounds as infinite: such a point may be a direction walked along.
bool hugePoint(const ClpSimplex& s) {
  const double* x = s.getColSolution();
  for (int j = 0; j < s.getNumCols(); ++j)
    if (std::fabs(x[j]) >= HUGE_BOUND) return true;
  return false;
}

// openImproving - true when the simplex's optimum has a column whose reduced cost falls
// towards a side on which the column has no bound: no optimum (the dual simplex can stop so on a
// model with free columns), and maybe an unbounded direction.
bool openImproving(const ClpSimplex& s, const CoinForm& f) {
  const double* rc = s.getReducedCost();
  double tol = std::max(1e-6, 10 * s.dualTolerance());
  for (int j = 0; j < s.getNumCols(); ++j)
    if ((rc[j] < -tol && f.colub[j] >= COIN_DBL_MAX) || (rc[j] > tol && f.collb[j] <= -COIN_DBL_MAX))
      return true;
  return false;
}

// settleLp - decides an infeasible or unbounded verdict of the simplex again, the safe way: a
// solve without objective finds a feasible point or proves that there is none, and the primal
// simplex from that point finds the optimum or an unbounded direction while every point it
// passes stays feasible. s takes the solve whose point is kept.
LpOutcome settleLp(pvModelRec& m, const CoinForm& f, ClpSimplex& s, bool* stop) {
  LpOutcome r;
  if (emptyRowFails(m, f)) {
    r.status = 1;
    return r;
  }
  ClpSimplex t;
  int fs = feasibleLp(m, f, t, stop, r.iterations);
  if (*stop || fs != 0) {
    r.status = *stop ? 5 : fs == 1 ? 1 : 4;  // no objective: never unbounded
    s = t;
    return r;
  }
  std::vector<double> feasible(t.primalColumnSolution(), t.primalColumnSolution() + m.n);
  for (int j = 0; j < m.n; ++j) t.setObjectiveCoefficient(j, f.obj[j]);
  t.primal(0);
  r.iterations += t.numberIterations();
  r.status = *stop ? 5 : t.status();
  if (r.status != 0 && !pointFits(m, f, t.primalColumnSolution(), false))
    t.setColSolution(feasible.data());  // keep a point that satisfies the model
  s = t;
  return r;
}

// coneDirection - the LP over the recession cone of the relaxation: the directions d that keep
// every row (A d on the side of zero that the row's sense allows) and every finite bound (d_j >= 0
// below, d_j <= 0 above), with |d_j| <= 1, minimising c d. Its point, checked here rather than
// trusted (within its box and in the cone), goes to x; false when the LP or the check fails.
// Without stop the solve reports no progress. With level, only directions d with level d <= 0.
bool coneDirection(pvModelRec& m, const CoinForm& f, const std::vector<double>& c, bool* stop,
                   std::vector<double>& x, const std::vector<double>* level) {
  CoinForm d = f;
  d.obj = c;
  for (int j = 0; j < m.n; ++j) {
    d.collb[j] = f.collb[j] > -COIN_DBL_MAX ? 0.0 : -1.0;
    d.colub[j] = f.colub[j] < COIN_DBL_MAX ? 0.0 : 1.0;
  }
  for (int i = 0; i < m.m; ++i) {
    d.rowlb[i] = f.rowlb[i] > -COIN_DBL_MAX ? 0.0 : -COIN_DBL_MAX;
    d.rowub[i] = f.rowub[i] < COIN_DBL_MAX ? 0.0 : COIN_DBL_MAX;
  }
  ClpSimplex s;
  loadClp(s, m, d);
  std::vector<int> all(level ? m.n : 0);
  std::iota(all.begin(), all.end(), 0);
  if (level) s.addRow(m.n, all.data(), level->data(), -COIN_DBL_MAX, 0.0);
  LpHandler h(&m, stop);
  if (stop) s.passInEventHandler(&h);
  s.dual();
  if (s.status() != 0) {
    s.primal(1);
    if (s.status() != 0) return false;
  }
  x.assign(s.primalColumnSolution(), s.primalColumnSolution() + m.n);
  double tol = 1e-7;
  for (int j = 0; j < m.n; ++j)
    if (!std::isfinite(x[j]) || x[j] < d.collb[j] - tol || x[j] > d.colub[j] + tol) return false;
  if (level) {
    double rise = 0, size = 0;
    for (int j = 0; j < m.n; ++j) {
      rise += (*level)[j] * x[j];
      size = std::max(size, std::fabs((*level)[j] * x[j]));
    }
    if (rise > tol * size) return false;
  }
  // a row holds the direction to the size of its terms: a small coefficient beside large ones
  // (3.96E-06 X1 + 9.94 X2 <= ...) still stops X1 from growing
  std::vector<double> act, scale(m.m, 0.0);
  activities(m, x.data(), act);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      scale[m.rowind[k]] = std::max(scale[m.rowind[k]], std::fabs(m.val[k] * x[j]));
  for (int i = 0; i < m.m; ++i) {
    double t = tol * scale[i];
    if (act[i] < d.rowlb[i] - t || act[i] > d.rowub[i] + t) return false;
  }
  return true;
}

// feasibleLp - a point within the rows and bounds of f, without objective, into t: Clp's status
// (0 found, 1 none exists); the dual simplex first, and as it, too, can fail on free columns,
// the primal's first phase decides any other verdict. The iterations are added up; without
// stop the solve reports no progress.
int feasibleLp(pvModelRec& m, const CoinForm& f, ClpSimplex& t, bool* stop, int& iterations) {
  CoinForm z = f;
  std::fill(z.obj.begin(), z.obj.end(), 0.0);
  loadClp(t, m, z);
  t.setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
  LpHandler h(&m, stop);
  if (stop) t.passInEventHandler(&h);
  t.dual();
  iterations += t.numberIterations();
  if (!(stop && *stop) && t.status() != 0) {
    t.primal();
    iterations += t.numberIterations();
  }
  return t.status();
}

// improvingRay - true when the recession cone of the relaxation holds a direction along which
// the objective falls: the least objective over the cone ends below zero. With that direction
// and a feasible point the relaxation is unbounded; with rational data an integer multiple of a
// ray of that cone exists, so one integer point of the model makes the model itself unbounded.
// Without stop the solve reports no progress.
bool improvingRay(pvModelRec& m, const CoinForm& f, bool* stop) {
  std::vector<double> x;
  if (!coneDirection(m, f, f.obj, stop, x)) return false;
  double fall = 0, size = 0;
  for (int j = 0; j < m.n; ++j) {
    fall += f.obj[j] * x[j];
    size = std::max(size, std::fabs(f.obj[j] * x[j]));
  }
  return fall < -1e-6 * std::max(1.0, size);
}

// crossedBounds - true when a column's lower bound lies above its upper one.
bool crossedBounds(const pvModelRec& m, const CoinForm& t) {
  for (int j = 0; j < m.n; ++j)
    if (t.collb[j] > t.colub[j]) return true;
  return false;
}

// uniformForm - the form of a solve at scale: the model's own matrix, the point times scale; f,
// the model's form at that scale, moves in.
void uniformForm(const pvModelRec& m, double scale, SolveForm& sf, CoinForm& f) {
  sf.f = std::move(f);
  sf.val.clear();
  sf.col.assign(m.n, 1 / scale);
  sf.row.assign(m.m, 1.0);
}

// loadForm - the form into a Clp simplex, quietly.
void loadForm(ClpSimplex& s, const pvModelRec& m, const SolveForm& sf) {
  loadClp(s, m, sf.f, sf.val.empty() ? nullptr : sf.val.data());
}

// pow2 - the power of two nearest v (> 0) in its exponent.
double pow2(double v) { return std::ldexp(1.0, std::ilogb(v)); }

// valueForm - the model with every column scaled to the size of its values and every row to the
// size of its terms and sides, by powers of two (exact): a column's size is |xhat_j| when that
// is not zero, else the largest of its finite bounds and, past an open side, of the least size
// its rows' sides give it (|side / a_ij|), else 1; a row's the largest of its sides and of
// |a_ij| times the columns' sizes. With level, the objective is brought to a largest
// coefficient between 1 and 2; without, its coefficients keep the columns' sizes up to 1e8, so
// that small costs stay above the simplex's absolute tolerance. The simplex then holds its
// tolerances at each value's scale.
void valueForm(const pvModelRec& m, const CoinForm& t, const std::vector<double>& xhat, bool level,
               SolveForm& sf) {
  auto clip = [](double v) { return std::min(std::max(v, 1e-30), 1e30); };
  auto finite = [](double v) { return v != 0 && std::fabs(v) < COIN_DBL_MAX; };
  auto open = [](double v) { return std::fabs(v) >= COIN_DBL_MAX; };
  sf.col.assign(m.n, 1.0);
  for (int j = 0; j < m.n; ++j) {
    double size = 0;
    if (j < (int)xhat.size() && std::isfinite(xhat[j])) size = std::fabs(xhat[j]);
    if (size == 0) {
      // the bounds' sizes, and past an open side the least size the rows' sides give
      for (double b : {t.collb[j], t.colub[j]})
        if (finite(b)) size = std::max(size, std::fabs(b));
      double rows = 0;
      if (open(t.collb[j]) || open(t.colub[j]))
        for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
          for (double b : {t.rowlb[m.rowind[k]], t.rowub[m.rowind[k]]})
            if (finite(b) && m.val[k] != 0) {
              double v = std::fabs(b / m.val[k]);
              rows = rows == 0 ? v : std::min(rows, v);
            }
      size = std::max(size, rows);
    }
    sf.col[j] = size > 0 ? pow2(clip(size)) : 1.0;
  }
  std::vector<double> rsize(m.m, 0.0);
  for (int i = 0; i < m.m; ++i)
    for (double b : {t.rowlb[i], t.rowub[i]})
      if (std::fabs(b) < COIN_DBL_MAX) rsize[i] = std::max(rsize[i], std::fabs(b));
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      rsize[m.rowind[k]] = std::max(rsize[m.rowind[k]], std::fabs(m.val[k]) * sf.col[j]);
  std::vector<double> rmul(m.m);
  for (int i = 0; i < m.m; ++i) rmul[i] = rsize[i] > 0 ? 1 / pow2(clip(rsize[i])) : 1.0;
  CoinForm& f = sf.f;
  f = t;
  sf.val.resize(m.val.size());
  double cmax = 0;
  for (int j = 0; j < m.n; ++j) {
    for (double* b : {&f.collb[j], &f.colub[j]})
      if (std::fabs(*b) < COIN_DBL_MAX) *b /= sf.col[j];
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      sf.val[k] = m.val[k] * rmul[m.rowind[k]] * sf.col[j];
    f.obj[j] = t.obj[j] * sf.col[j];
    cmax = std::max(cmax, std::fabs(f.obj[j]));
  }
  // (the simplex asserts on costs from 1e25; above 1e8 its rounding outgrows its tolerances)
  double omega = cmax > 0 && (level || cmax > 1e8) ? (level ? 1.0 : 1e8) / pow2(clip(cmax)) : 1.0;
  for (double& c : f.obj) c *= omega;
  for (int i = 0; i < m.m; ++i)
    for (double* b : {&f.rowlb[i], &f.rowub[i]})
      if (std::fabs(*b) < COIN_DBL_MAX) *b *= rmul[i];
  sf.row.resize(m.m);
  for (int i = 0; i < m.m; ++i) sf.row[i] = rmul[i] / omega;
}

// Feasibility tolerance of the simplex in a value form: its values are near 1, and a row must
// hold to a part of its size near that of a certificate.
constexpr double VALUE_FORM_TOL = 1e-9;

// mapped - the array v of the form (n entries) times the form's multipliers mul, into out.
void mapped(const double* v, const std::vector<double>& mul, std::vector<double>& out) {
  out.resize(mul.size());
  for (size_t k = 0; k < mul.size(); ++k) out[k] = v ? v[k] * mul[k] : 0.0;
}

// farkasChecks - true when the infeasibility ray of the solve s of form sf, one way or the
// other, proves t infeasible.
bool farkasChecks(pvModelRec& m, const CoinForm& t, ClpSimplex& s, const SolveForm& sf) {
  double* ray = s.infeasibilityRay();
  if (!ray) return false;
  std::vector<double> y;
  mapped(ray, sf.row, y);
  delete[] ray;
  if (provesInfeasible(m, t, y.data())) return true;
  for (double& v : y) v = -v;
  return provesInfeasible(m, t, y.data());
}

// valueFormSolve - the value form sf of e (m itself, or a model on m's matrix) into s, solved by
// the dual simplex and, when that ends without an optimum and fallback is asked, by the primal;
// Clp's status. m takes the progress; without stop the solve reports none.
int valueFormSolve(pvModelRec& m, const pvModelRec& e, const SolveForm& sf, ClpSimplex& s, bool* stop,
                   bool fallback = true) {
  loadForm(s, e, sf);
  s.scaling(0);
  s.setPrimalTolerance(VALUE_FORM_TOL);
  LpHandler h(&m, stop, 1);
  if (stop) s.passInEventHandler(&h);  // the simplex keeps a copy
  s.dual();
  if (fallback && s.status() != 0 && !(stop && *stop)) s.primal();
  return s.status();
}

// feasiblePoint - a point of t that holds its rows, found without objective in the value form of
// the model's bounds and sides (and again in that of the point found, when it does not hold),
// into x, and its basis into basis when asked for; false when none is found. With r, each solve
// counts as one from scratch, and none is made past its allowance.
bool feasiblePoint(pvModelRec& m, const CoinForm& t, bool* stop, std::vector<double>& x,
                   std::vector<unsigned char>* basis = nullptr, Resolves* r = nullptr) {
  std::vector<double> xhat;
  for (int round = 0; round < 2; ++round) {
    if (r && !r->allowed()) return false;
    SolveForm sf;
    valueForm(m, t, xhat, true, sf);
    std::fill(sf.f.obj.begin(), sf.f.obj.end(), 0.0);
    ClpSimplex s;
    int cs = valueFormSolve(m, m, sf, s, stop);
    if (r) r->add(s.numberIterations());
    if (cs != 0 || (stop && *stop)) return false;
    mapped(s.getColSolution(), sf.col, x);
    xhat = x;
    if (basis) basis->assign(s.statusArray(), s.statusArray() + m.n + m.m);
    if (holdsModel(m, t, x)) return true;
  }
  return false;
}

// dropOpenSides - the multipliers of y that point at an open side of their rows set to zero
// (they prove nothing); false when there are none.
bool dropOpenSides(const pvModelRec& m, const CoinForm& t, std::vector<double>& y) {
  bool dropped = false;
  for (int i = 0; i < m.m; ++i)
    if (y[i] != 0 && std::fabs(y[i] > 0 ? t.rowlb[i] : t.rowub[i]) >= COIN_DBL_MAX) {
      y[i] = 0;
      dropped = true;
    }
  return dropped;
}

// keepOutcome - the proven outcome cs at x, y with its basis into p.
void keepOutcome(const pvModelRec& m, const CoinForm& t, int cs, const std::vector<double>& x,
                 const std::vector<double>& y, const std::vector<unsigned char>& basis, Proven& p) {
  p.status = cs;
  p.x = x;
  p.y = y;
  p.basis = basis;
  // a nonbasic column at the bound its proof moved it to (a scaled solve may have taken bounds
  // closer than its tolerance for one, and held the column as fixed)
  for (int j = 0; j < m.n; ++j) {
    unsigned char& b = p.basis[j];
    int st = b & 7;
    if (st == ClpSimplex::basic || t.collb[j] == t.colub[j]) continue;
    if (x[j] == t.colub[j]) st = ClpSimplex::atUpperBound;
    else if (x[j] == t.collb[j]) st = ClpSimplex::atLowerBound;
    b = (unsigned char)((b & ~7) | st);
  }
}

// provenOutcome - Clp's status cs of the finished solve s of form sf when its certificate
// checks on the model as it stands t, else -1: an optimum needs its point within the rows and
// its duals' proof, unboundedness a feasible point and an improving direction, infeasibility a
// Farkas ray (of this solve or of a solve of the form without objective), a row without
// entries that fails or crossed bounds. p takes the outcome when proven.
int provenOutcome(pvModelRec& m, const CoinForm& t, ClpSimplex& s, int cs, const SolveForm& sf,
                  Proven& p, bool* stop) {
  std::vector<double> x, y, ray;
  mapped(s.getColSolution(), sf.col, x);
  mapped(s.dualRowSolution(), sf.row, y);
  std::vector<unsigned char> basis(s.statusArray(), s.statusArray() + m.n + m.m);
  bool proven = false;
  switch (cs) {
    case 0: {
      std::vector<double> x0 = x, y0 = y;
      proven = provesOptimum(m, t, x, y.data());
      if (!proven && dropOpenSides(m, t, y)) {
        // multipliers that point at an open side prove nothing: the duals left may prove it
        x = x0;
        proven = provesOptimum(m, t, x, y.data());
        if (!proven) y = y0;
      }
      if (!proven) {
        // the basis's own point and duals, worked out again in long double
        x = x0;
        proven = basicSolution(m, t, s.statusArray(), x, y) && provesOptimum(m, t, x, y.data());
      }
      if (!proven) {
        // small-cost columns left where their costs point away: moved, and the basis they end
        // in worked out again (the moved point's own rows hold only to the proof's tolerance)
        x = x0;
        y = y0;
        std::vector<unsigned char> moved = basis;
        proven = pushColumns(m, t, x, y, &moved) && provesOptimum(m, t, x, y.data());
        std::vector<double> bx = x, by;
        if (proven && !moved.empty() && basicSolution(m, t, moved.data(), bx, by) &&
            provesOptimum(m, t, bx, by.data())) {
          x = bx;
          y = by;
          basis = moved;
        }
      }
      break;
    }
    case 2:
      if (double* r = s.unboundedRay()) {
        mapped(r, sf.col, ray);
        delete[] r;
        proven = provesRay(m, t, ray);
      }
      if (!proven) proven = coneDirection(m, t, t.obj, stop, ray) && provesRay(m, t, ray);
      // the point need not be the simplex's: any feasible one serves
      if (proven && !holdsModel(m, t, x)) proven = feasiblePoint(m, t, stop, x);
      break;
    case 1:
      proven = emptyRowFails(m, t) || crossedBounds(m, t) || farkasChecks(m, t, s, sf);
      if (!proven) {
        SolveForm z = sf;
        std::fill(z.f.obj.begin(), z.f.obj.end(), 0.0);
        ClpSimplex u;
        loadForm(u, m, z);
        u.setSpecialOptions(u.specialOptions() | 32);
        u.dual();
        proven = u.status() == 1 && farkasChecks(m, t, u, z);
      }
      break;
    default:
      break;
  }
  if (!proven && (cs == 0 || cs == 2)) {
    // the simplex's basis carried on in long double on the model as it stands: its scaled
    // tolerances can hide a reduced cost, or a row, that the model itself still feels
    std::vector<unsigned char> carried = basis;
    mapped(s.getColSolution(), sf.col, x);
    int rc = refineBasis(m, t, carried, x, y, ray);
    if (rc == 0) {
      std::vector<double> x0 = x;
      proven = provesOptimum(m, t, x, y.data());
      if (!proven && dropNonbinding(m, t, y)) {
        x = x0;
        proven = provesOptimum(m, t, x, y.data());
      }
    }
    if (rc == 2) proven = provesRay(m, t, ray) && (holdsModel(m, t, x) || feasiblePoint(m, t, stop, x));
    if (proven) {
      cs = rc;
      basis = carried;
    }
  }
  if (!proven) return -1;
  keepOutcome(m, t, cs, x, y, basis, p);
  return cs;
}

// polishSimplex - the solve s again from its last basis by the primal simplex, without perturbation
// and with tolerances a hundred times tighter; Clp's status.
int polishSimplex(ClpSimplex& s, int& iterations) {
  s.setPerturbation(100);
  s.setPrimalTolerance(1e-9);
  s.setDualTolerance(1e-9);
  s.primal(0);
  iterations += s.numberIterations();
  return s.status();
}

// rayReach - x moved along the direction d as far as t's rows and bounds let it from where x
// stands (a row or bound that x already breaks limits nothing); false when nothing limits the
// move or it is no move at all. An unproven ray of a simplex that calls a model unbounded ends
// there near the optimum's sizes.
bool rayReach(const pvModelRec& m, const CoinForm& t, std::vector<double>& x, const std::vector<double>& d) {
  long double step = -1;
  auto limit = [&](long double v, long double dv, double lo, double hi) {
    if (dv > 0 && hi < COIN_DBL_MAX && v <= hi) step = step < 0 ? (hi - v) / dv : std::min(step, (hi - v) / dv);
    if (dv < 0 && lo > -COIN_DBL_MAX && v >= lo) step = step < 0 ? (lo - v) / dv : std::min(step, (lo - v) / dv);
  };
  std::vector<long double> act(m.m, 0.0L), dact(m.m, 0.0L);
  for (int j = 0; j < m.n; ++j) {
    if (!std::isfinite(x[j]) || !std::isfinite(d[j])) return false;
    limit(x[j], d[j], t.collb[j], t.colub[j]);
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
      act[m.rowind[e]] += (long double)m.val[e] * x[j];
      dact[m.rowind[e]] += (long double)m.val[e] * d[j];
    }
  }
  for (int i = 0; i < m.m; ++i) limit(act[i], dact[i], t.rowlb[i], t.rowub[i]);
  if (!(step > 0) || !std::isfinite((double)step)) return false;
  for (int j = 0; j < m.n; ++j) x[j] += (double)(step * d[j]);
  return true;
}

// valueSolve - form solved by the dual simplex in its value form at the sizes of xhat, into s
// and sf.
void valueSolve(pvModelRec& m, const CoinForm& form, const std::vector<double>& xhat, bool level,
                bool* stop, ClpSimplex& s, SolveForm& sf) {
  valueForm(m, form, xhat, level, sf);
  valueFormSolve(m, m, sf, s, stop, false);
}

// rescaled - the model solved again in its value form (valueForm) from the point xhat: the dual
// simplex without presolve, polished when its outcome is not proven, then again in the form of
// the point it found while that point's sizes differ, as far as r allows solves from scratch;
// the proven outcome into p, else -1.
int rescaled(pvModelRec& m, const CoinForm& t, std::vector<double> xhat, bool level, Proven& p,
             bool* stop, int& iterations, Resolves& r) {
  for (int round = 0; round < 3 && r.allowed(); ++round) {
    SolveForm sf;
    ClpSimplex s;
    valueSolve(m, t, xhat, level, stop, s, sf);
    iterations += s.numberIterations();
    r.add(s.numberIterations());
    if (*stop) return -1;
    int pc = provenOutcome(m, t, s, s.status(), sf, p, stop);
    if (pc >= 0 || *stop) return pc;
    const int before = iterations;
    int cs = polishSimplex(s, iterations);
    r.iterations += iterations - before;
    pc = provenOutcome(m, t, s, cs, sf, p, stop);
    if (pc >= 0 || *stop) return pc;
    // the next round at the sizes of this point, when they differ from the form's; an
    // unbounded verdict that failed its proof at the point its ray reaches
    std::vector<double> x;
    mapped(s.getColSolution(), sf.col, x);
    if (cs == 2)
      if (double* r = s.unboundedRay()) {
        std::vector<double> ray;
        mapped(r, sf.col, ray);
        delete[] r;
        rayReach(m, t, x, ray);
      }
    bool differs = false;
    for (int j = 0; j < m.n; ++j)
      if (x[j] != 0 && std::isfinite(x[j]) && pow2(std::min(std::max(std::fabs(x[j]), 1e-30), 1e30)) != sf.col[j])
        differs = true;
    if (!differs) return -1;
    xhat = x;
  }
  return -1;
}

// onFace - the point that the row duals y of t's minimisation ask for, found again: each column
// whose reduced cost is more than rounding fixed at the bound it points at, each row with a
// multiplier held at its side, and a point of that face found without objective. The simplex
// misses reduced costs that its tolerances hide (costs 1e-20 of the objective's largest term
// and the like); the duals of a near optimum still show them. With costs, multipliers that point
// at an open side are dropped, columns whose reduced costs do are left free, and the face is
// solved (in the value form of the point xhat) with those reduced costs as its objective, whose
// multipliers add to y; each solve is one from scratch of r. Proven: 0 into p, else -1.
int onFace(pvModelRec& m, const CoinForm& t, std::vector<double> y, bool costs,
           const std::vector<double>& xhat, Proven& p, bool* stop, Resolves& r) {
  auto open = [](double v) { return std::fabs(v) >= COIN_DBL_MAX; };
  if (costs) dropOpenSides(m, t, y);
  std::vector<double> d;
  reducedCosts(m, t, y.data(), d);
  CoinForm face = t;
  for (int j = 0; j < m.n; ++j) {
    face.obj[j] = 0;
    if (d[j] == 0) continue;
    double bound = d[j] > 0 ? t.collb[j] : t.colub[j];
    if (open(bound) && !costs) return -1;
    if (open(bound)) face.obj[j] = d[j];
    else face.collb[j] = face.colub[j] = bound;
  }
  for (int i = 0; i < m.m; ++i) {
    if (y[i] == 0) continue;
    double side = y[i] > 0 ? t.rowlb[i] : t.rowub[i];
    if (open(side)) return -1;
    face.rowlb[i] = face.rowub[i] = side;
  }
  std::vector<double> x;
  std::vector<unsigned char> basis;
  if (!costs) {
    if (!feasiblePoint(m, face, stop, x, &basis, &r)) return -1;
  } else {
    // a ray that the face's rows end, again at the sizes of the point it reaches
    std::vector<double> sizes = xhat;
    for (int round = 0;; ++round) {
      if (!r.allowed()) return -1;
      SolveForm sf;
      ClpSimplex s;
      valueForm(m, face, sizes, true, sf);
      valueFormSolve(m, m, sf, s, stop);
      r.add(s.numberIterations());
      if (*stop) return -1;
      mapped(s.getColSolution(), sf.col, x);
      if (s.status() == 2 && round < 2)
        if (double* r = s.unboundedRay()) {
          std::vector<double> ray;
          mapped(r, sf.col, ray);
          delete[] r;
          if (rayReach(m, face, x, ray)) {
            sizes = x;
            continue;
          }
        }
      if (s.status() != 0) return -1;
      std::vector<double> yf;
      mapped(s.dualRowSolution(), sf.row, yf);
      for (int i = 0; i < m.m; ++i) y[i] += yf[i];
      basis.assign(s.statusArray(), s.statusArray() + m.n + m.m);
      break;
    }
  }
  if (!provesOptimum(m, t, x, y.data())) return -1;
  keepOutcome(m, t, 0, x, y, basis, p);
  return 0;
}

// Most columns whose multipliers' sum mendFarkas sets right.
constexpr int MENDS = 50;

// mendFarkas - the row multipliers y of a near Farkas certificate of t set right where the
// simplex's dual tolerance left them wrong: a multiplier that points at an open side cleared,
// and a column whose sum y'A points at an open bound brought to zero through the row of fewest
// entries that may take the change; false when nothing changed. A row and a parallel twin on
// the other side (a column fixed by two inequalities) can each be held in a basis, and only one
// has the sign a certificate needs. The result is still to be checked.
bool mendFarkas(const pvModelRec& m, const CoinForm& t, std::vector<double>& y) {
  auto open = [](double v) { return std::fabs(v) >= COIN_DBL_MAX; };
  auto allowed = [&](int i, double v) { return v == 0 || !open(v > 0 ? t.rowlb[i] : t.rowub[i]); };
  bool changed = false;
  for (int i = 0; i < m.m; ++i)
    if (!allowed(i, y[i])) {
      y[i] = 0;
      changed = true;
    }
  std::vector<int> len(m.m, 0);
  for (int k = 0; k < m.colbeg[m.n]; ++k) ++len[m.rowind[k]];
  for (int mend = 0; mend < MENDS; ++mend) {
    int col = -1;
    long double z = 0;
    for (int j = 0; j < m.n && col < 0; ++j) {
      long double sum = 0;
      double terms = 0;
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
        sum += (long double)y[m.rowind[k]] * m.val[k];
        terms += std::fabs(y[m.rowind[k]] * m.val[k]);
      }
      if (std::fabs(sum) > DUAL_NOISE * terms && open(sum > 0 ? t.colub[j] : t.collb[j])) {
        col = j;
        z = sum;
      }
    }
    if (col < 0) break;
    int best = -1;
    double value = 0;
    for (int k = m.colbeg[col]; k < m.colbeg[col + 1]; ++k) {
      int i = m.rowind[k];
      double v = (double)(y[i] - z / m.val[k]);
      if (m.val[k] != 0 && allowed(i, v) && (best < 0 || len[i] < len[best])) {
        best = i;
        value = v;
      }
    }
    if (best < 0) break;
    y[best] = value;
    changed = true;
  }
  return changed;
}

// elasticCertificate - infeasibility proven from the least violation of t's rows, whatever the
// simplex said: each finite side gets an elastic column costing one per the row's size, the
// model is solved so in its value form without its own objective, and the row duals of that
// solve's basis (as the simplex has them, worked out again in long double, then carried on
// there while the basis is not optimal on the model as it stands) are tried as a Farkas
// certificate on t. The simplex's own infeasibility ray can point the wrong way on a model
// whose rows span many magnitudes. The solve is one from scratch of r. Proven: 1 into p, else -1.
int elasticCertificate(pvModelRec& m, const CoinForm& t, bool* stop, Proven& p, Resolves& r) {
  if (!r.allowed()) return -1;
  auto open = [](double v) { return std::fabs(v) >= COIN_DBL_MAX; };
  pvModelRec e;  // the model's matrix with the elastic columns after its own
  e.n = m.n;
  e.m = m.m;
  e.colbeg = m.colbeg;
  e.rowind = m.rowind;
  e.val = m.val;
  CoinForm et = t;
  std::fill(et.obj.begin(), et.obj.end(), 0.0);
  std::vector<double> size(m.m, 0.0);
  for (int i = 0; i < m.m; ++i)
    for (double b : {t.rowlb[i], t.rowub[i]})
      if (!open(b)) size[i] = std::max(size[i], std::fabs(b));
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (size[m.rowind[k]] == 0) size[m.rowind[k]] = std::fabs(m.val[k]);
  for (int i = 0; i < m.m; ++i)
    for (int dir : {1, -1}) {
      if (open(dir > 0 ? t.rowlb[i] : t.rowub[i])) continue;
      e.rowind.push_back(i);
      e.val.push_back(dir);
      e.colbeg.push_back((int)e.rowind.size());
      ++e.n;
      et.collb.push_back(0.0);
      et.colub.push_back(COIN_DBL_MAX);
      et.obj.push_back(size[i] > 0 ? 1 / pow2(std::min(std::max(size[i], 1e-30), 1e30)) : 1.0);
    }
  SolveForm sf;
  valueForm(e, et, {}, true, sf);
  ClpSimplex s;
  int cs = valueFormSolve(m, e, sf, s, stop);
  r.add(s.numberIterations());
  if (cs != 0 || *stop) return -1;
  std::vector<double> x, y, ray;
  mapped(s.getColSolution(), sf.col, x);
  mapped(s.dualRowSolution(), sf.row, y);
  std::vector<unsigned char> basis(s.statusArray(), s.statusArray() + e.n + e.m);
  auto proves = [&](std::vector<double>& v) {
    return provesInfeasible(m, t, v.data()) || (mendFarkas(m, t, v) && provesInfeasible(m, t, v.data()));
  };
  bool proven = proves(y);
  if (!proven) {
    std::vector<double> bx = x, by;
    proven = basicSolution(e, et, basis.data(), bx, by) && proves(by);
    if (proven) y = by;
  }
  if (!proven && refineBasis(e, et, basis, x, y, ray) == 0) proven = proves(y);
  if (!proven) return -1;
  x.resize(m.n);
  basis.erase(basis.begin() + m.n, basis.begin() + e.n);
  keepOutcome(m, t, 1, x, y, basis, p);
  return 1;
}

// keepProven - the proven outcome p as the model's point, slacks, duals and reduced costs in
// the model's sense and units.
void keepProven(pvModelRec& m, const CoinForm& t, const Proven& p) {
  keepPoint(m, p.x);
  std::vector<double> d;
  reducedCosts(m, t, p.y.data(), d, true);
  m.dual.resize(m.m);
  for (int i = 0; i < m.m; ++i) m.dual[i] = m.sense * p.y[i] / t.objScale;
  m.rc.resize(m.n);
  for (int j = 0; j < m.n; ++j) m.rc[j] = m.sense * d[j] / t.objScale;
}

// simplexPass - one pass of the simplex over the model at r.scale (through the substituted model
// first, on the first pass with presolve); -1 when it ran, else the code that ends the solve.
int simplexPass(LpRun& r, int pass, int* status) {
  pvModelRec& m = r.m;
  lpForm(m, r.f, r.scale);
  if (pass == 0 && r.presolve) r.presolve = presolvePays(m, r.f);
  r.s = ClpSimplex();
  loadClp(r.s, m, r.f);
  r.f = CoinForm();  // Clp keeps a copy: this one is made again once the solve is over
  if (!m.start.empty()) {
    std::vector<double> x0(m.start);
    for (double& v : x0) v *= r.scale;
    r.s.setColSolution(x0.data());
  }
  if (pass == 0 && callBack(m, PVLOC_LP, false)) return stopBeforeSolve(m, PVLOC_LP, status);
  // the simplex holds the only copy of the model while it solves
  const double objScale = r.t.objScale;
  r.t = CoinForm();
  {
    ModelLoan loan(m, r.s, r.scale, objScale);
    // (a stop asked for during the substituted solve ends the simplex at its first event; the
    // presolve would run to its end first)
    int sub = pass == 0 && r.presolve ? substitutedLp(m, r.s, r.method, &r.stop, objScale) : -1;
    r.cs = sub >= 0 ? sub : runClp(m, r.s, r.method, r.presolve && !r.stop, &r.stop, false, objScale);
    if (!loan.end()) return PVERR_OUT_OF_MEMORY;
  }
  coinForm(m, r.t);
  lpForm(m, r.f, r.scale);
  r.iterations += r.s.numberIterations();
  return -1;
}

// settlePass - the pass's verdict decided again the safe way where the simplex may be wrong:
// neither presolve nor the simplex always tells infeasible from unbounded, an "optimum" out at
// 1e20 may be an unbounded direction the simplex walked along, and one with a reduced cost that
// falls towards an open side is none.
void settlePass(LpRun& r) {
  int& cs = r.cs;
  if ((cs == 1 || cs == 2 || cs == 4 || (cs == 0 && (hugePoint(r.s) || openImproving(r.s, r.f)))) && !r.stop) {
    LpOutcome o = settleLp(r.m, r.f, r.s, &r.stop);
    cs = o.status;
    r.iterations += o.iterations;
  }
}

// passEnds - true when the pass's outcome stands; else r.scale is the next pass's. A point out at
// 1e20 is a walk along an unbounded direction only when one improves the objective; otherwise
// the rows reach that far and the model is solved further down.
bool passEnds(LpRun& r, int pass) {
  pvModelRec& m = r.m;
  const double* x = r.s.getColSolution();
  bool huge = r.cs == 0 && !r.stop && hugePoint(r.s);
  bool whole = r.scale != 1 || r.big < LARGE_BOUND;  // the solve had the whole model
  if (huge && whole && improvingRay(m, r.t, &r.stop)) {
    r.cs = 2;
    return true;
  }
  bool settled = r.scale != 1 || r.big < LARGE_BOUND || r.cs == 1 || (r.cs == 0 && pointFits(m, r.t, x, false));
  if (r.stop || pass == 3 || (settled && !huge)) return true;
  double size = r.big;
  for (int j = 0; j < m.n; ++j)
    if (std::isfinite(x[j])) size = std::max(size, std::fabs(x[j]) / r.scale);
  r.scale = downScale(size);
  return false;
}

// finishLp - the solve's outcome kept as the model's (the proven one over the simplex's) and its
// status and code: where no certificate checks, a refusal rather than a guess.
int finishLp(LpRun& r, int* status) {
  pvModelRec& m = r.m;
  ClpSimplex& s = r.s;
  int cs = r.cs;
  const int pc = r.pc;
  const bool stop = r.stop;
  bool tooFar = pc < 0 && cs != 3 && cs != 5 && !stop;
  if (pc >= 0) cs = pc;
  m.lpScale = r.scale;
  m.simIter = r.iterations;
  storeLp(m, s, m.x, m.slack, m.dual, m.rc, r.f);
  if (pc >= 0 && r.exact.status < 0) keepProven(m, r.t, r.p);
  m.havePoint = true;
  m.haveDual = pc == 0;
  if (m.haveDual) m.basis = r.p.basis;
  m.objval = objectiveAt(m, m.x.data());
  m.infeas = s.sumPrimalInfeasibilities() / r.scale;
  if (r.exact.status >= 0) exact::keepExact(m, r.t, r.exact);
  int code = 0, st;
  if (stop && pc < 0) cs = 5;
  switch (tooFar ? -1 : cs) {
    case -1:
      // no certificate checks: a refusal rather than a guess
      st = PVSTATUS_UNFINISHED;
      code = r.big >= LARGE_BOUND || hugePoint(s) ? PVERR_LARGE_BOUND : PVERR_SOLVER_FAILED;
      break;
    case 0: st = PVSTATUS_GLOBAL_OPTIMUM; break;
    case 1: st = PVSTATUS_INFEASIBLE; break;
    case 2: st = PVSTATUS_UNBOUNDED; break;
    case 3:
    case 5: {
      st = primalFeasible(s) ? PVSTATUS_FEASIBLE : PVSTATUS_UNFINISHED;
      int iterlim = intParam(m, PVPAR_LP_ITERLIM, -1);
      bool iterHit = iterlim > 0 && s.numberIterations() >= iterlim;
      code = limitCode(stop || cs == 5, !iterHit, iterHit);
      break;
    }
    default: st = PVSTATUS_UNKNOWN; break;
  }
  code = endSolve(m, PVLOC_LP, st, code);
  if (status) *status = st;
  return code;
}

}  // namespace pv::lp

using pv::api::validModel;

using pv::lp::lpPath;

extern "C" {

// PVoptimize - solves a linear model (method 0 automatic, 1 primal, 2 dual, 3 barrier); the
// order of its steps is lpPath's (paths.cpp).
int PVoptimize(pvModel model, int method, int* status) {
  if (!validModel(model) || method < 0 || method > 3) return PVERR_BAD_ARGUMENT;
  if (!model->loaded) return PVERR_NO_MODEL;
  return lpPath(*model, method, status);
}

}  // extern "C"

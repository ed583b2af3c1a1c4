// lpsolve.cpp - linear models on Clp.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <coin/ClpEventHandler.hpp>
#include <coin/ClpSimplex.hpp>
#include <coin/ClpSolve.hpp>
#include <coin/CoinFinite.hpp>

#include "model.h"
#include "nlp.h"
#include "clpform.h"
#include "lpsolve.h"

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

// isLinear - true when no row has a quadratic or nonlinear part.
bool isLinear(const pvModelRec& m) { return !m.nonlinear && m.quad.empty(); }

// primalFeasible - true when the current point is within the tolerance.
bool primalFeasible(ClpSimplex& s) {
  return s.sumPrimalInfeasibilities() <= s.primalTolerance() * std::max(1, s.numberRows());
}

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
  opts.setPresolveType(presolve ? ClpSolve::presolveOn : ClpSolve::presolveOff);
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

// hugeRow - the first row (-1: the objective) with a coefficient that the simplex cannot take
// (too large, or not a number) or a right-hand side that is not a number or holds an equality
// at infinity, else -2. Large finite right-hand sides are solved scaled.
int hugeRow(const pvModelRec& m) {
  auto bad = [](double v) { return !(std::fabs(v) < HUGE_COEFFICIENT); };
  for (int j = 0; j < m.n; ++j)
    if (bad(m.obj[j])) return -1;
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (bad(m.val[k])) return m.rowind[k];
  for (int i = 0; i < m.m; ++i)
    if (std::isnan(m.rhs[i]) || (m.contype[i] == 'E' && std::fabs(m.rhs[i]) >= PV_INFINITY)) return i;
  return -2;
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
// and when its answer is no optimum of that LP (it can call such an LP unbounded where its
// scaling loses a small coefficient beside large ones), the primal simplex, then a solve with
// presolve.
void fixedLp(pvModelRec& m) {
  CoinForm f;
  coinForm(m, f, downScale(largestBound(m)));
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') f.collb[j] = f.colub[j] = std::round(m.mipx[j]) * f.scale;
  ClpSimplex s;
  for (int way = 0; way < 3; ++way) {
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
    if (s.status() == 0 && fits(m, f, x, false) &&
        optimalAt(m, f, x, s.dualRowSolution(), s.dualColumnSolution()))
      break;
  }
  std::vector<double> x, slack;
  storeLp(m, s, x, slack, m.mipdual, m.miprc, f);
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
  if (r.status != 0 && !fits(m, f, t.primalColumnSolution(), false))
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

extern "C" {

// PVoptimize - solves a linear model (method 0 automatic, 1 primal, 2 dual, 3 barrier).
int PVoptimize(pvModel model, int method, int* status) {
  if (!validModel(model) || method < 0 || method > 3) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.loaded) return PVERR_NO_MODEL;
  try {
    clearSolution(m);
    if (!isLinear(m)) return solveNonlinear(m, false, status);
    if (int row = hugeRow(m); row != -2) return numericStop(m, row, status);
    m.lastcb = {};
    if (callBack(m, PVLOC_LP, false)) return stopBeforeSolve(m, PVLOC_LP, status);
    bool stop = false;
    bool presolve = intParam(m, PVPAR_PRESOLVE, 2) != 0;
    ClpSimplex s;
    CoinForm f;
    int cs = 0, iterations = 0;
    // Right-hand sides and bounds so large that the simplex counts them as infinite or loses its
    // tolerances on them: the model is solved without them first, which stands when it is
    // infeasible or when its optimum keeps them all (most such values are limits far from any
    // point); otherwise the model is solved scaled down by a power of two, and further down
    // when its point lies out where the simplex counts values as infinite.
    const double big = largestBound(m);
    CoinForm t;  // the model as it stands
    coinForm(m, t);
    double scale = 1;
    for (int pass = 0;; ++pass) {
      lpForm(m, f, scale);
      s = ClpSimplex();
      loadClp(s, m, f);
      f = CoinForm();  // Clp keeps a copy: this one is made again once the solve is over
      if (!m.start.empty()) {
        std::vector<double> x0(m.start);
        for (double& v : x0) v *= scale;
        s.setColSolution(x0.data());
      }
      if (pass == 0 && callBack(m, PVLOC_LP, false)) return stopBeforeSolve(m, PVLOC_LP, status);
      cs = runClp(m, s, method, presolve, &stop, false, t.objScale);
      lpForm(m, f, scale);
      iterations += s.numberIterations();
      if ((cs == 1 || cs == 2 || cs == 4 || (cs == 0 && (hugePoint(s) || openImproving(s, f)))) && !stop) {
        // neither presolve nor the simplex always tells infeasible from unbounded, an "optimum"
        // out at 1e20 may be an unbounded direction the simplex walked along, and one with a
        // reduced cost that falls towards an open side is none
        LpOutcome o = settleLp(m, f, s, &stop);
        cs = o.status;
        iterations += o.iterations;
      }
      // a point out at 1e20 is a walk along an unbounded direction only when one improves the
      // objective; otherwise the rows reach that far and the model is solved further down
      const double* x = s.getColSolution();
      bool huge = cs == 0 && !stop && hugePoint(s);
      bool whole = scale != 1 || big < LARGE_BOUND;  // the solve had the whole model
      if (huge && whole && improvingRay(m, t, &stop)) {
        cs = 2;
        break;
      }
      bool settled = scale != 1 || big < LARGE_BOUND || cs == 1 || (cs == 0 && fits(m, t, x, false));
      if (stop || pass == 3 || (settled && !huge)) break;
      double size = big;
      for (int j = 0; j < m.n; ++j)
        if (std::isfinite(x[j])) size = std::max(size, std::fabs(x[j]) / scale);
      scale = downScale(size);
    }
    // a scaled optimum must be one of the model as it stands: it is not where small
    // right-hand sides or bounds shrank below the simplex's tolerances
    bool tooFar = false;
    if (cs == 0 && scale != 1) {
      std::vector<double> x(s.getColSolution(), s.getColSolution() + m.n);
      for (double& v : x) v /= scale;
      tooFar = !fits(m, t, x.data(), false) ||
               !optimalAt(m, t, x.data(), s.dualRowSolution(), s.dualColumnSolution());
    }
    m.lpScale = scale;
    m.simIter = iterations;
    storeLp(m, s, m.x, m.slack, m.dual, m.rc, f);
    m.havePoint = true;
    m.haveDual = cs == 0 && !tooFar;
    if (m.haveDual) m.basis.assign(s.statusArray(), s.statusArray() + m.n + m.m);
    m.objval = objectiveAt(m, m.x.data());
    m.infeas = s.sumPrimalInfeasibilities() / scale;
    int code = 0, st;
    switch (cs) {
      case 0:
        st = tooFar ? PVSTATUS_UNFINISHED : PVSTATUS_GLOBAL_OPTIMUM;
        if (tooFar) code = PVERR_LARGE_BOUND;
        break;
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
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

}  // extern "C"

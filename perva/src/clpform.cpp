// clpform.cpp - the model in the form the COIN-OR solvers take, and checks of a point on it.
#include <algorithm>
#include <cmath>
#include <vector>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinFinite.hpp>

#include "model.h"
#include "nlp.h"
#include "clpform.h"

// toCoin - our infinity as the solvers' infinity.
double toCoin(double v) {
  if (v >= PV_INFINITY) return COIN_DBL_MAX;
  if (v <= -PV_INFINITY) return -COIN_DBL_MAX;
  return v;
}

// largestBound - the largest magnitude of a finite right-hand side or column bound.
double largestBound(const pvModelRec& m) {
  double big = 0;
  auto see = [&](double v) {
    if (std::fabs(v) < PV_INFINITY) big = std::max(big, std::fabs(v));
  };
  for (int j = 0; j < m.n; ++j) {
    see(m.lb[j]);
    see(m.ub[j]);
  }
  for (int i = 0; i < m.m; ++i) see(m.rhs[i]);
  return big;
}

// Magnitude below which a scaled model has its largest values: there the rounding of the
// activities stays within the simplex's feasibility tolerance.
constexpr double SCALED_SIZE = 1e8;

// downScale - the power of two 2^-k (k >= 0) that brings size below SCALED_SIZE when it is
// LARGE_BOUND or more: exact in binary, so that a point of the scaled model maps back without
// rounding.
double downScale(double size) {
  double scale = 1;
  if (size >= LARGE_BOUND)
    while (size * scale >= SCALED_SIZE) scale *= 0.5;
  return scale;
}

// coinForm - bounds, objective (as a minimisation) and row bounds for the solvers; the finite
// right-hand sides and bounds times scale (a power of two), the model of the point x * scale.
void coinForm(const pvModelRec& m, CoinForm& f, double scale) {
  f.scale = scale;
  auto put = [scale](double v) {
    double c = toCoin(v);
    return std::fabs(c) < COIN_DBL_MAX ? c * scale : c;
  };
  f.collb.resize(m.n);
  f.colub.resize(m.n);
  f.obj.resize(m.n);
  for (int j = 0; j < m.n; ++j) {
    double lo = m.lb[j], up = m.ub[j];
    if (m.vartype[j] == 'B') {
      lo = std::max(lo, 0.0);
      up = std::min(up, 1.0);
    }
    f.collb[j] = put(lo);
    f.colub[j] = put(up);
    f.obj[j] = m.sense * m.obj[j];
  }
  f.rowlb.resize(m.m);
  f.rowub.resize(m.m);
  for (int i = 0; i < m.m; ++i) {
    double r = put(m.rhs[i]);
    f.rowlb[i] = m.contype[i] == 'L' ? -COIN_DBL_MAX : r;
    f.rowub[i] = m.contype[i] == 'G' ? COIN_DBL_MAX : r;
  }
  f.objScale = scaleObjective(f.obj);
}

// wideForm - the model without its right-hand sides and bounds of size limit or more: a wider
// model, whose points need not keep them.
void wideForm(const pvModelRec& m, CoinForm& f, double limit) {
  coinForm(m, f);
  for (std::vector<double>* side : {&f.collb, &f.rowlb})
    for (double& v : *side)
      if (std::fabs(v) >= limit) v = -COIN_DBL_MAX;
  for (std::vector<double>* side : {&f.colub, &f.rowub})
    for (double& v : *side)
      if (std::fabs(v) >= limit) v = COIN_DBL_MAX;
}

// lpForm - the form of a linear solve at scale: the model scaled by it, or at 1 the model
// without the right-hand sides and bounds so large that the simplex loses its tolerances on
// them or counts them as infinite (its presolve asserts on some of them).
void lpForm(const pvModelRec& m, CoinForm& f, double scale) {
  if (scale == 1) wideForm(m, f, LARGE_BOUND);
  else coinForm(m, f, scale);
}

// loadClp - the model into a Clp simplex, quietly.
void loadClp(ClpSimplex& s, const pvModelRec& m, const CoinForm& f) {
  s.loadProblem(m.n, m.m, m.colbeg.data(), m.rowind.data(), m.val.data(), f.collb.data(),
                f.colub.data(), f.obj.data(), f.rowlb.data(), f.rowub.data());
  s.setOptimizationDirection(1.0);
  s.setLogLevel(0);
}

// userObjective - an objective value v of the solvers (minimised, multiplied by scale) in the
// model's own sense and units.
double userObjective(const pvModelRec& m, double scale, double v) {
  return m.sense * v / scale + m.objconst;
}

// solverObjective - an objective value of the model in the solvers' form.
double solverObjective(const pvModelRec& m, double scale, double v) {
  return m.sense * (v - m.objconst) * scale;
}

// fits - true when x (a point of f, scaled as f is) lies within the bounds and satisfies every
// row within the feasibility tolerance (relative to the size of the row's terms), and, with
// integers, when every integer column is integral within the absolute or the relative
// integrality tolerance.
bool fits(const pvModelRec& m, const CoinForm& f, const double* x, bool integers) {
  double tol = std::max(10 * douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7), 1e-7);
  double absInt = std::max(douParam(m, PVPAR_MIP_INTTOL, 1e-6), 1e-9);
  double relInt = douParam(m, PVPAR_MIP_RELINT, 0.0);
  for (int j = 0; j < m.n; ++j) {
    double scale = std::max(1.0, std::fabs(x[j]));
    if (!std::isfinite(x[j]) || x[j] < f.collb[j] - tol * scale || x[j] > f.colub[j] + tol * scale)
      return false;
    if (integers && m.vartype[j] != 'C' &&
        std::fabs(x[j] - std::round(x[j])) > std::max(absInt, relInt * std::fabs(x[j])))
      return false;
  }
  std::vector<double> act(m.m, 0.0), size(m.m, 1.0);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      act[m.rowind[k]] += m.val[k] * x[j];
      size[m.rowind[k]] = std::max(size[m.rowind[k]], std::fabs(m.val[k] * x[j]));
    }
  for (int i = 0; i < m.m; ++i) {
    double t = tol * std::max(size[i], std::fabs(m.rhs[i] * f.scale));
    if (act[i] < f.rowlb[i] - t || act[i] > f.rowub[i] + t) return false;
  }
  return true;
}

// optimalAt - true when x (of the model as it stands, form t) with the simplex's row duals
// y and reduced costs d of the minimisation is an optimum: the duals have the signs of their
// rows and bounds, and every row and bound with a dual that is not zero holds x tight. A solve
// of the model scaled down can lose a small right-hand side or bound within its tolerances and
// stop at a point that is no optimum of the model itself.
bool optimalAt(const pvModelRec& m, const CoinForm& t, const double* x, const double* y,
               const double* d) {
  double cmax = 1;
  for (int j = 0; j < m.n; ++j) cmax = std::max(cmax, std::fabs(t.obj[j]));
  const double dtol = 1e-6 * cmax, ptol = 1e-6;
  std::vector<double> act, size(m.m, 1.0);
  activities(m, x, act);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      size[m.rowind[k]] = std::max(size[m.rowind[k]], std::fabs(m.val[k] * x[j]));
  // a dual of sign s (+1: a lower side, -1: an upper side) asks for the side to hold v tight
  auto holds = [&](double dual, double v, double lo, double up, double scale) {
    if (std::fabs(dual) <= dtol) return true;
    double side = dual > 0 ? lo : up;
    return std::fabs(side) < COIN_DBL_MAX && std::fabs(v - side) <= ptol * std::max(scale, std::fabs(side));
  };
  for (int i = 0; i < m.m; ++i)
    if (!holds(y[i], act[i], t.rowlb[i], t.rowub[i], size[i])) return false;
  for (int j = 0; j < m.n; ++j)
    if (!holds(d[j], x[j], t.collb[j], t.colub[j], std::max(1.0, std::fabs(x[j])))) return false;
  return true;
}

// rowsWithEntries - per row, 1 when a column has a nonzero linear coefficient in it.
std::vector<char> rowsWithEntries(const pvModelRec& m) {
  std::vector<char> used(m.m, 0);
  for (int k = 0; k < m.colbeg[m.n]; ++k)
    if (m.val[k] != 0) used[m.rowind[k]] = 1;
  return used;
}

// presolvePays - false when the presolve of the simplex library would find next to nothing to
// take out of a large model (no short rows or columns, fixed columns, columns the objective
// and rows push to a bound, or rows their columns' bounds force or make redundant in more than
// one row or column in a thousand): its copies of the model would cost time and memory for
// nothing. Duplicate rows and columns are not looked for. Small models always presolve.
bool presolvePays(const pvModelRec& m, const CoinForm& f) {
  constexpr int LARGE_MODEL = 200000;  // nonzeros
  if (m.colbeg[m.n] < LARGE_MODEL) return true;
  auto open = [](double v) { return std::fabs(v) >= HUGE_BOUND; };
  std::vector<int> len(m.m, 0), loOpen(m.m, 0), upOpen(m.m, 0);
  std::vector<double> lo(m.m, 0.0), up(m.m, 0.0);  // the rows' activity ranges, finite parts
  long found = 0;
  for (int j = 0; j < m.n; ++j) {
    int entries = 0;
    bool helpUp = false, hurtUp = false;  // a row that a larger value may help or hurt
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      double a = m.val[k];
      if (a == 0) continue;
      int i = m.rowind[k];
      ++entries;
      ++len[i];
      bool rowLo = !open(f.rowlb[i]), rowUp = !open(f.rowub[i]);
      helpUp = helpUp || (a > 0 ? rowLo : rowUp);
      hurtUp = hurtUp || (a > 0 ? rowUp : rowLo);
      double least = a > 0 ? f.collb[j] : f.colub[j], most = a > 0 ? f.colub[j] : f.collb[j];
      if (open(least)) ++loOpen[i]; else lo[i] += a * least;
      if (open(most)) ++upOpen[i]; else up[i] += a * most;
    }
    if (entries <= 1 || f.collb[j] == f.colub[j] || (f.obj[j] >= 0 && !helpUp) ||
        (f.obj[j] <= 0 && !hurtUp))
      ++found;
  }
  for (int i = 0; i < m.m; ++i) {
    double tol = 1e-9 * (1 + std::fabs(lo[i]) + std::fabs(up[i]));
    bool least = loOpen[i] == 0, most = upOpen[i] == 0;  // finite ends of the activity
    bool rowLo = !open(f.rowlb[i]), rowUp = !open(f.rowub[i]);
    bool redundant = (!rowLo || (least && lo[i] >= f.rowlb[i] - tol)) &&
                     (!rowUp || (most && up[i] <= f.rowub[i] + tol));
    bool forcing = (least && rowUp && lo[i] >= f.rowub[i] - tol) ||
                   (most && rowLo && up[i] <= f.rowlb[i] + tol);
    if (len[i] <= 1 || (rowLo && rowUp && f.rowlb[i] == f.rowub[i] && len[i] <= 3) || redundant || forcing)
      ++found;
  }
  return found * 1000 > static_cast<long>(m.m) + m.n;
}

// denseColumn - true when a column has entries in more than half the rows of a model of many
// rows: the presolve's search for rows of one set of columns (generalised upper bounds) is
// quadratic in the rows there.
bool denseColumn(const pvModelRec& m) {
  constexpr int MANY_ROWS = 10000;
  if (m.m < MANY_ROWS) return false;
  for (int j = 0; j < m.n; ++j)
    if (2 * (m.colbeg[j + 1] - m.colbeg[j]) > m.m) return true;
  return false;
}

// emptyRowFails - true when a row without entries fails by its bounds alone (the simplex fails
// on such rows).
bool emptyRowFails(const pvModelRec& m, const CoinForm& f) {
  std::vector<char> used = rowsWithEntries(m);
  double tol = douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7);
  for (int i = 0; i < m.m; ++i)
    if (!used[i] && (f.rowlb[i] > tol || f.rowub[i] < -tol)) return true;
  return false;
}

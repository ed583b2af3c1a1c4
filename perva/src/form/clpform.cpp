// clpform.cpp - the model in the form the COIN-OR solvers take, and checks of a point on it.
#include <algorithm>
#include <cmath>
#include <vector>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinFactorization.hpp>
#include <coin/CoinFinite.hpp>
#include <coin/CoinIndexedVector.hpp>
#include <coin/CoinPackedMatrix.hpp>

#include "api/model.h"
#include "form/clpform.h"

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

// Largest cost that the solvers take as it is.
constexpr double LARGE_COST = 1e8;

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
  // a large objective comes down to a largest coefficient between 1 and 2: the simplex's
  // presolve multiplies costs by ratios of coefficients and asserts on costs from 1e25
  double cmax = 0;
  for (double c : f.obj) cmax = std::max(cmax, std::fabs(c));
  if (cmax > LARGE_COST) {
    double down = std::ldexp(1.0, -std::ilogb(cmax));
    for (double& c : f.obj) c *= down;
    f.objScale *= down;
  }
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

// loadClp - the model into a Clp simplex, quietly; values (null: the model's) are the matrix's.
void loadClp(ClpSimplex& s, const pvModelRec& m, const CoinForm& f, const double* values) {
  s.loadProblem(m.n, m.m, m.colbeg.data(), m.rowind.data(), values ? values : m.val.data(),
                f.collb.data(), f.colub.data(), f.obj.data(), f.rowlb.data(), f.rowub.data());
  s.setOptimizationDirection(1.0);
  s.setLogLevel(0);
}

// Elements of this size or less the simplex may take out of its copy of the matrix.
constexpr double TINY_ELEMENT = 1e-18;

ModelLoan::ModelLoan(pvModelRec& m, const ClpSimplex& s, double scale, double objScale)
    : m_(m), s_(s), scale_(scale), objScale_(objScale) {
  if (m.matrixLent || m.boundsLent || m.objLent || s.getNumCols() != m.n) return;
  const CoinPackedMatrix* a = s.matrix();
  bool matrix = a && a->getNumElements() == (CoinBigIndex)m.val.size();
  for (size_t k = 0; matrix && k < m.val.size(); ++k) matrix = std::fabs(m.val[k]) > TINY_ELEMENT;
  const double *lo = s.getColLower(), *up = s.getColUpper(), *c = s.getObjCoefficients();
  bool bounds = true, obj = true;
  auto same = [](double a, double b) { return a == b && std::signbit(a) == std::signbit(b); };
  for (int j = 0; j < m.n && (bounds || obj); ++j) {
    bounds = bounds && same(bound(lo[j]), m.lb[j]) && same(bound(up[j]), m.ub[j]);
    obj = obj && same(cost(c[j]), m.obj[j]);
  }
  if (matrix) {
    std::vector<int>().swap(m.rowind);
    std::vector<double>().swap(m.val);
    m.matrixLent = true;
  }
  if (bounds) {
    std::vector<double>().swap(m.lb);
    std::vector<double>().swap(m.ub);
    m.boundsLent = true;
  }
  if (obj) {
    std::vector<double>().swap(m.obj);
    m.objLent = true;
  }
}

ModelLoan::~ModelLoan() { end(); }

double ModelLoan::bound(double v) const {
  if (v >= COIN_DBL_MAX) return PV_INFINITY;
  if (v <= -COIN_DBL_MAX) return -PV_INFINITY;
  return v / scale_;
}

double ModelLoan::cost(double v) const { return m_.sense * (v / objScale_); }

bool ModelLoan::end() {
  if (!m_.matrixLent && !m_.boundsLent && !m_.objLent) return true;
  try {
    if (m_.boundsLent) {
      const double *lo = s_.getColLower(), *up = s_.getColUpper();
      m_.lb.resize(m_.n);
      m_.ub.resize(m_.n);
      for (int j = 0; j < m_.n; ++j) {
        m_.lb[j] = bound(lo[j]);
        m_.ub[j] = bound(up[j]);
      }
      m_.boundsLent = false;
    }
    if (m_.objLent) {
      const double* c = s_.getObjCoefficients();
      m_.obj.resize(m_.n);
      for (int j = 0; j < m_.n; ++j) m_.obj[j] = cost(c[j]);
      m_.objLent = false;
    }
    if (m_.matrixLent) {
      const CoinPackedMatrix& a = *s_.matrix();
      const CoinBigIndex* start = a.getVectorStarts();
      const int* len = a.getVectorLengths();
      const int* ind = a.getIndices();
      const double* el = a.getElements();
      const int nz = m_.colbeg[m_.n];
      m_.rowind.resize(nz);
      m_.val.resize(nz);
      m_.matrixLent = false;
      for (int j = 0; j < m_.n; ++j) {
        if (len[j] != m_.colbeg[j + 1] - m_.colbeg[j]) {  // (not met: the simplex keeps its columns)
          clearModel(m_);
          return false;
        }
        std::copy(ind + start[j], ind + start[j] + len[j], m_.rowind.begin() + m_.colbeg[j]);
        std::copy(el + start[j], el + start[j] + len[j], m_.val.begin() + m_.colbeg[j]);
      }
    }
    return true;
  } catch (const std::bad_alloc&) {
    m_.matrixLent = m_.boundsLent = m_.objLent = false;
    clearModel(m_);
    return false;
  }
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
// rows and bounds, and every row and bound with a dual that is not zero holds x tight (a bound to
// a part in 1e6 of the column's value, or of one of the model's own units where t is scaled). A solve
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
    if (!holds(d[j], x[j], t.collb[j], t.colub[j], std::max(t.scale, std::fabs(x[j])))) return false;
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

// rowTerms - per row of m at x, the activity (in long double) and the largest term |a_ij x_j|.
void rowTerms(const pvModelRec& m, const double* x, std::vector<long double>& act,
              std::vector<double>& size) {
  act.assign(m.m, 0.0L);
  size.assign(m.m, 0.0);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      act[m.rowind[k]] += (long double)m.val[k] * x[j];
      size[m.rowind[k]] = std::max(size[m.rowind[k]], std::fabs(m.val[k] * x[j]));
    }
}

std::vector<double> termSums(const pvModelRec& m, const double* x) {
  std::vector<double> sum(m.m, 0.0);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) sum[m.rowind[k]] += std::fabs(m.val[k] * x[j]);
  return sum;
}

namespace {

// Infinite sides of the solvers' form.
bool open(double v) { return std::fabs(v) >= COIN_DBL_MAX; }

// Part of the largest cost below which a column's terms are all rounding.
constexpr double FLOOR = 1e-2;

double costFloor(const CoinForm& t) {
  double cmax = 0;
  for (double c : t.obj) cmax = std::max(cmax, std::fabs(c));
  return FLOOR * cmax;
}

}  // namespace

// dualTerms - the reduced costs d = c - A'y of t's minimisation (in long double) and per column
// the size its rounding is measured against: |c_j| and every |y_i a_ij|, on a column bounded
// both ways at least FLOOR of the largest cost (columns whose terms are all rounding: no cost,
// multipliers left of rows that hold none). Towards an open side even a reduced cost small
// beside the largest cost adds up without limit: there only the column's own terms count.
// own takes the terms without the floor.
void dualTerms(const pvModelRec& m, const CoinForm& t, const double* y, std::vector<long double>& d,
               std::vector<double>& terms, std::vector<double>* own) {
  d.assign(t.obj.begin(), t.obj.end());
  terms.resize(m.n);
  if (own) own->resize(m.n);
  const double floor = costFloor(t);
  for (int j = 0; j < m.n; ++j) {
    terms[j] = std::fabs(t.obj[j]);
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      d[j] -= (long double)y[m.rowind[k]] * m.val[k];
      terms[j] += std::fabs(y[m.rowind[k]] * m.val[k]);
    }
    if (own) (*own)[j] = terms[j];
    if (!open(t.collb[j]) && !open(t.colub[j])) terms[j] = std::max(terms[j], floor);
  }
}

// reducedCosts - the reduced costs d = c - A'y of t's minimisation, 0 where they are rounding
// (of the column's own terms, or of dualTerms's floored ones).
void reducedCosts(const pvModelRec& m, const CoinForm& t, const double* y, std::vector<double>& d,
                  bool own) {
  std::vector<long double> dl;
  std::vector<double> terms, ownTerms;
  dualTerms(m, t, y, dl, terms, &ownTerms);
  const std::vector<double>& size = own ? ownTerms : terms;
  d.resize(m.n);
  for (int j = 0; j < m.n; ++j) d[j] = std::fabs(dl[j]) <= DUAL_NOISE * size[j] ? 0.0 : (double)dl[j];
}

// A row's share of small moves: x_j moved by at most CERT_PRIMAL of max(1, |x_j|) (onto a
// bound that the solver's absolute tolerance let it miss) moves row i by |a_ij| times that.
struct PointRows {
  std::vector<long double> act;  // activities
  std::vector<double> size;      // largest of the terms and the finite sides
  std::vector<double> room;      // what small moves of the columns changed
};

// settle - x (moved from x0 by the caller) moved into its bounds, with its rows' activities,
// sizes and the room of small moves; false when a value is not a number.
bool settle(const pvModelRec& m, const CoinForm& t, std::vector<double>& x,
            const std::vector<double>& x0, PointRows& p) {
  for (int j = 0; j < m.n; ++j) {
    if (!std::isfinite(x[j])) return false;
    x[j] = std::min(std::max(x[j], t.collb[j]), t.colub[j]);
  }
  rowTerms(m, x.data(), p.act, p.size);
  p.room.assign(m.m, 0.0);
  for (int j = 0; j < m.n; ++j) {
    double move = std::fabs(x[j] - x0[j]);
    if (move == 0 || move > CERT_PRIMAL * std::max({1.0, std::fabs(x0[j]), std::fabs(x[j])}))
      continue;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      p.room[m.rowind[k]] += std::fabs(m.val[k]) * move;
  }
  for (int i = 0; i < m.m; ++i)
    for (double side : {t.rowlb[i], t.rowub[i]})
      if (!open(side)) p.size[i] = std::max(p.size[i], std::fabs(side));
  return true;
}

// rowsHold - true when every row of t holds at the settled point within CERT_PRIMAL of its size
// and the room of small moves.
bool rowsHold(const pvModelRec& m, const CoinForm& t, const PointRows& p) {
  for (int i = 0; i < m.m; ++i) {
    double tol = CERT_PRIMAL * p.size[i] + p.room[i];
    if ((!open(t.rowlb[i]) && p.act[i] < t.rowlb[i] - tol) ||
        (!open(t.rowub[i]) && p.act[i] > t.rowub[i] + tol))
      return false;
  }
  return true;
}

// settledHolds - settle and rowsHold; where a row fails, its columns that lie within
// CERT_PRIMAL of max(1, |bound|) inside a bound are put on it (values the solver left a rounding
// off a bound, which can be all a row's terms) and the point so made is checked again, with no
// room for those moves.
bool settledHolds(const pvModelRec& m, const CoinForm& t, std::vector<double>& x,
                  const std::vector<double>& x0, PointRows& p) {
  if (!settle(m, t, x, x0, p)) return false;
  if (rowsHold(m, t, p)) return true;
  std::vector<char> fails(m.m, 0);
  for (int i = 0; i < m.m; ++i) {
    double tol = CERT_PRIMAL * p.size[i] + p.room[i];
    fails[i] = (!open(t.rowlb[i]) && p.act[i] < t.rowlb[i] - tol) ||
               (!open(t.rowub[i]) && p.act[i] > t.rowub[i] + tol);
  }
  std::vector<double> from = x0;
  bool moved = false;
  for (int j = 0; j < m.n; ++j) {
    bool inFailing = false;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1] && !inFailing; ++k)
      inFailing = fails[m.rowind[k]] && m.val[k] != 0;
    if (!inFailing) continue;
    for (double bound : {t.collb[j], t.colub[j]})
      if (!open(bound) && x[j] != bound &&
          std::fabs(x[j] - bound) <= CERT_PRIMAL * std::max(1.0, std::fabs(bound))) {
        x[j] = from[j] = bound;
        moved = true;
        break;
      }
  }
  return moved && settle(m, t, x, from, p) && rowsHold(m, t, p);
}

// holdsModel - x moved into its bounds; true when every row of t then holds within
// CERT_PRIMAL of its size (its largest term or side), the moves of columns that lay within the
// tolerance outside a bound aside.
bool holdsModel(const pvModelRec& m, const CoinForm& t, std::vector<double>& x) {
  std::vector<double> x0 = x;
  PointRows p;
  return settledHolds(m, t, x, x0, p);
}

// feltRows - per row, 1 when its multiplier in y is more than rounding of the terms (of
// dualTerms) of some column.
std::vector<char> feltRows(const pvModelRec& m, const double* y, const std::vector<double>& terms) {
  std::vector<char> felt(m.m, 0);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (std::fabs(y[m.rowind[k]] * m.val[k]) > DUAL_NOISE * terms[j]) felt[m.rowind[k]] = 1;
  return felt;
}

// dropUnfelt - the multipliers of y that are rounding in every column, measured against the
// floor on columns with an open side too, set to zero; false when there are none. The proof
// of the duals left decides whether they were.
bool dropUnfelt(const pvModelRec& m, const CoinForm& t, std::vector<double>& y) {
  std::vector<long double> d;
  std::vector<double> terms;
  dualTerms(m, t, y.data(), d, terms);
  const double floor = costFloor(t);
  for (double& v : terms) v = std::max(v, floor);
  std::vector<char> felt = feltRows(m, y.data(), terms);
  bool dropped = false;
  for (int i = 0; i < m.m; ++i)
    if (y[i] != 0 && !felt[i]) {
      y[i] = 0;
      dropped = true;
    }
  return dropped;
}

// provesOptimum - true when the row duals y of t's minimisation prove x optimal. With the
// reduced costs d = c - A'y, a column whose reduced cost is more than rounding of its terms
// goes to the bound it points at, and the point must then hold the rows; a row whose multiplier
// is more than rounding in some column must hold tight to CERT_PRIMAL of its size. A multiplier
// or reduced cost that points at an open side proves nothing. Last, the gap between c x and
// the bound y r + d x that any y gives over the rows' and columns' ranges is a sum of products
// y_i (r_i - side) and d_j (x_j - bound); their magnitudes must add up to no more than CERT_GAP
// of the objective's terms (or rounding of the bound's): a point whose rows hold only to a part
// of their size can still miss an objective that their terms cancel down to. x takes the point
// moved.
bool provesOptimum(const pvModelRec& m, const CoinForm& t, std::vector<double>& x,
                   const double* y) {
  std::vector<long double> d;
  std::vector<double> terms, own;
  dualTerms(m, t, y, d, terms, &own);
  std::vector<char> felt = feltRows(m, y, terms);
  const std::vector<double> x0 = x;
  for (int j = 0; j < m.n; ++j) {
    double bound = d[j] > 0 ? t.collb[j] : t.colub[j];
    // towards an open side even a cost that is small beside the objective's largest adds up
    // without limit: only rounding of the column's own terms is none
    if (open(bound) && d[j] != 0 && std::fabs(d[j]) > DUAL_NOISE * own[j]) return false;
    if (std::fabs(d[j]) <= DUAL_NOISE * terms[j]) continue;
    x[j] = bound;
  }
  PointRows p;
  if (!settledHolds(m, t, x, x0, p)) return false;
  // what the point's distance from its sides can cost: each product |y_i (r_i - side)| and
  // |d_j (x_j - bound)|, all within CERT_GAP of the objective's terms at the point, or within
  // rounding (CERT_ROUND) of the terms of the bound that the duals give
  long double cost = 0, objTerms = 0, boundTerms = 0;
  for (int j = 0; j < m.n; ++j) objTerms += std::fabs((long double)t.obj[j] * x[j]);
  for (int i = 0; i < m.m; ++i) {
    if (y[i] == 0 || !felt[i]) continue;
    double side = y[i] > 0 ? t.rowlb[i] : t.rowub[i];
    if (open(side) || std::fabs(p.act[i] - side) > CERT_PRIMAL * p.size[i] + p.room[i])
      return false;
    cost += std::fabs(y[i] * (p.act[i] - side));
    boundTerms += std::fabs(y[i] * side);
  }
  for (int j = 0; j < m.n; ++j) {
    if (d[j] == 0) continue;
    double bound = d[j] > 0 ? t.collb[j] : t.colub[j];
    if (open(bound)) continue;  // rounding, as above
    cost += std::fabs(d[j] * (x[j] - bound));
    boundTerms += std::fabs(d[j] * bound);
  }
  return cost <= CERT_GAP * objTerms + CERT_ROUND * boundTerms;
}

// provesRay - true when d (cleared of components below rounding of its largest that point at a
// bound) is a direction along which every row and bound of t keeps holding, each row within
// CERT_PRIMAL of its terms, and the objective falls by more than CERT_PRIMAL of its terms. A
// small component that points where its column is free stays: its coefficients may be large.
bool provesRay(const pvModelRec& m, const CoinForm& t, std::vector<double>& d) {
  double big = 0;
  for (double v : d) {
    if (!std::isfinite(v)) return false;
    big = std::max(big, std::fabs(v));
  }
  if (big == 0) return false;
  for (int j = 0; j < m.n; ++j) {
    d[j] /= big;
    bool bounded = (d[j] < 0 && !open(t.collb[j])) || (d[j] > 0 && !open(t.colub[j]));
    if (bounded && std::fabs(d[j]) < 1e-14) d[j] = 0;
    else if (bounded) return false;
  }
  std::vector<long double> act;
  std::vector<double> size;
  rowTerms(m, d.data(), act, size);
  for (int i = 0; i < m.m; ++i) {
    double tol = CERT_PRIMAL * size[i];
    if ((!open(t.rowlb[i]) && act[i] < -tol) || (!open(t.rowub[i]) && act[i] > tol)) return false;
  }
  long double fall = 0, terms = 0;
  for (int j = 0; j < m.n; ++j) {
    fall += (long double)t.obj[j] * d[j];
    terms += std::fabs(t.obj[j] * d[j]);
  }
  return fall < -CERT_PRIMAL * terms;
}

// provesInfeasible - true when the row multipliers y prove t infeasible: every point within
// the bounds gives (A'y) x at most some amount, every point within the rows y r at least
// another, and the second exceeds the first by more than CERT_PRIMAL of their terms (so the
// model stays infeasible with every side moved that much). A column whose multiple is rounding
// counts as absent.
bool provesInfeasible(const pvModelRec& m, const CoinForm& t, const double* y) {
  long double low = 0, high = 0, scale = 0;
  for (int i = 0; i < m.m; ++i) {
    if (y[i] == 0) continue;
    double side = y[i] > 0 ? t.rowlb[i] : t.rowub[i];
    if (open(side)) return false;
    low += (long double)y[i] * side;
    scale += std::fabs(y[i] * side);
  }
  for (int j = 0; j < m.n; ++j) {
    long double z = 0;
    double terms = 0;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      z += (long double)y[m.rowind[k]] * m.val[k];
      terms += std::fabs(y[m.rowind[k]] * m.val[k]);
    }
    if (std::fabs(z) <= DUAL_NOISE * terms) continue;
    double bound = z > 0 ? t.colub[j] : t.collb[j];
    if (open(bound)) return false;
    high += z * bound;
    scale += std::fabs(z * bound);
  }
  return low - high > CERT_PRIMAL * scale;
}

namespace {
// finite - neither infinite nor a NaN.
inline bool finite(long double x) { return x - x == 0; }

// allFinite - every value of v finite.
bool allFinite(const std::vector<long double>& v) {
  for (long double a : v)
    if (!finite(a)) return false;
  return true;
}
}  // namespace

// DenseBasis - the square part of a basis that fixes the basic columns: the rows whose
// activities are nonbasic (held on a side) by the basic columns, factored in long double.
bool SquareBasis::gather(const pvModelRec& m, const unsigned char* status, int most) {
  auto st = [&](int q) { return status[q] & 7; };
  cols.clear();
  rows.clear();
  for (int j = 0; j < m.n; ++j)
    if (st(j) == ClpSimplex::basic) cols.push_back(j);
  for (int i = 0; i < m.m; ++i)
    if (st(m.n + i) != ClpSimplex::basic) rows.push_back(i);
  k = (int)cols.size();
  return k == (int)rows.size() && k <= most;
}

bool DenseBasis::build(const pvModelRec& m, const unsigned char* status, int most) {
  sparse = false;
  if (!gather(m, status, most)) return false;
  std::vector<int> pos(m.m, -1), colpos(m.n, -1);
  for (int r = 0; r < k; ++r) pos[rows[r]] = r;
  for (int c = 0; c < k; ++c) colpos[cols[c]] = c;
  mat.assign((size_t)k * k, 0.0L);
  for (int c = 0; c < k; ++c) {
    int j = cols[c];
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e)
      if (pos[m.rowind[e]] >= 0) mat[(size_t)pos[m.rowind[e]] * k + c] = m.val[e];
  }
  lu = mat;
  // P B = L U by partial pivoting
  perm.resize(k);
  for (int r = 0; r < k; ++r) perm[r] = r;
  for (int c = 0; c < k; ++c) {
    int p = c;
    for (int r = c + 1; r < k; ++r)
      if (std::fabs(lu[(size_t)r * k + c]) > std::fabs(lu[(size_t)p * k + c])) p = r;
    if (lu[(size_t)p * k + c] == 0) return false;
    if (p != c) {
      for (int q = 0; q < k; ++q) std::swap(lu[(size_t)p * k + q], lu[(size_t)c * k + q]);
      std::swap(perm[p], perm[c]);
    }
    for (int r = c + 1; r < k; ++r) {
      long double f = lu[(size_t)r * k + c] /= lu[(size_t)c * k + c];
      if (f != 0)
        for (int q = c + 1; q < k; ++q) lu[(size_t)r * k + q] -= f * lu[(size_t)c * k + q];
    }
  }
  // the entries that are not zero, by row and by column, for the solves; only of finite factors
  if (!allFinite(lu) || !allFinite(mat)) return true;
  auto gather = [&](const std::vector<long double>& a, Pattern& out, bool byRow, int part) {
    out.beg.assign(1, 0);
    out.at.clear();
    out.val.clear();
    for (int r = 0; r < k; ++r) {
      for (int q = 0; q < k; ++q) {
        if (part * (q - r) <= 0 && part != 0) continue;  // -1: below the diagonal, 1: above it
        long double v = byRow ? a[(size_t)r * k + q] : a[(size_t)q * k + r];
        if (v == 0) continue;
        out.at.push_back(q);
        out.val.push_back(v);
      }
      out.beg.push_back((int)out.at.size());
    }
  };
  gather(lu, lowRows, true, -1);
  gather(lu, upRows, true, 1);
  gather(lu, upCols, false, -1);
  gather(lu, lowCols, false, 1);
  gather(mat, matRows, true, 0);
  gather(mat, matCols, false, 0);
  sparse = true;
  return true;
}

// The solves below sum a sparse line (at most half its entries not zero) over those entries. A
// zero product leaves every sum but a zero as it is to the bit (x - 0 is x), so such a sum is
// that of the full line, as long as every factor taken is finite; one that meets a value that is
// not finite is made again over the full line, in its order. A sum that comes out zero is the
// full line's +0 (in rounding to nearest, x - x is +0 and +0 less a zero stays +0), unless it
// starts at -0: that one is made again in full too. A denser line is summed in full.

namespace {
// settled - whether a sum over the entries that are not zero, started at s0 and ended at s with
// every factor finite, is the full line's sum; a zero is made the full sum's +0.
inline bool settled(long double s0, long double& s) {
  if (s != 0) return true;
  if (std::signbit(s0)) return false;
  s = 0.0L;
  return true;
}

// lineSum - s0 less the products of line's entries in p (of a full line of len entries) with x,
// over those entries when the line is sparse and every value of x is finite (clean); else, or
// when that sum may not be the full one, full(), the sum over the full line.
template <class Full>
long double lineSum(long double s0, const DenseBasis::Pattern& p, int line, int len,
                    const std::vector<long double>& x, bool clean, Full full) {
  int b0 = p.beg[line], b1 = p.beg[line + 1];
  if (clean && 2 * (b1 - b0) <= len) {
    long double s = s0;
    for (int e = b0; e < b1; ++e) s -= p.val[e] * x[p.at[e]];
    if (finite(s) && settled(s0, s)) return s;
  }
  return full();
}

}  // namespace

// solveLu - B z = v (v by nonbasic row, z by basic column) by the factors, in place.
void DenseBasis::solveLu(std::vector<long double>& v) const {
  std::vector<long double> z(k);
  bool clean = sparse;
  for (int r = 0; r < k; ++r) {
    z[r] = lineSum(v[perm[r]], lowRows, r, r, z, clean, [&] {
      long double s = v[perm[r]];
      for (int q = 0; q < r; ++q) s -= lu[(size_t)r * k + q] * z[q];
      return s;
    });
    clean = clean && finite(z[r]);
  }
  for (int r = k - 1; r >= 0; --r) {
    long double s = lineSum(z[r], upRows, r, k - 1 - r, z, clean, [&] {
      long double t = z[r];
      for (int q = r + 1; q < k; ++q) t -= lu[(size_t)r * k + q] * z[q];
      return t;
    });
    z[r] = s / lu[(size_t)r * k + r];
    clean = clean && finite(z[r]);
  }
  v = z;
}

// solveLuT - B' w = v (v by basic column, w by nonbasic row) by the factors, in place:
// U' L' (P w) = v.
void DenseBasis::solveLuT(std::vector<long double>& v) const {
  std::vector<long double> w(k);
  bool clean = sparse;
  for (int c = 0; c < k; ++c) {
    long double s = lineSum(v[c], upCols, c, c, w, clean, [&] {
      long double t = v[c];
      for (int q = 0; q < c; ++q) t -= lu[(size_t)q * k + c] * w[q];
      return t;
    });
    w[c] = s / lu[(size_t)c * k + c];
    clean = clean && finite(w[c]);
  }
  for (int c = k - 1; c >= 0; --c) {
    w[c] = lineSum(w[c], lowCols, c, k - 1 - c, w, clean, [&] {
      long double t = w[c];
      for (int q = c + 1; q < k; ++q) t -= lu[(size_t)q * k + c] * w[q];
      return t;
    });
    clean = clean && finite(w[c]);
  }
  for (int r = 0; r < k; ++r) v[perm[r]] = w[r];
}

// solve - B z = v, with one step of iterative refinement (the residual of the system itself,
// whose cancellations the factors' rounding leaves), in place.
void DenseBasis::solve(std::vector<long double>& v) const {
  std::vector<long double> z = v;
  solveLu(z);
  const bool clean = sparse && allFinite(z);
  for (int r = 0; r < k; ++r)
    v[r] = lineSum(v[r], matRows, r, k, z, clean, [&] {
      long double s = v[r];
      for (int c = 0; c < k; ++c) s -= mat[(size_t)r * k + c] * z[c];
      return s;
    });
  solveLu(v);
  for (int c = 0; c < k; ++c) v[c] += z[c];
}

// solveT - B' w = v, refined as solve is, in place.
void DenseBasis::solveT(std::vector<long double>& v) const {
  std::vector<long double> w = v;
  solveLuT(w);
  const bool clean = sparse && allFinite(w);
  for (int c = 0; c < k; ++c)
    v[c] = lineSum(v[c], matCols, c, k, w, clean, [&] {
      long double s = v[c];
      for (int r = 0; r < k; ++r) s -= mat[(size_t)r * k + c] * w[r];
      return s;
    });
  solveLuT(v);
  for (int r = 0; r < k; ++r) v[r] += w[r];
}

// The sparse factors of a basis: B's columns (by basic column, entries by position of the
// nonbasic row), the powers of two that scale B's rows and columns for the factors, and the
// factors of the scaled basis with each basic column's pivot position in them.
struct SparseBasis::Factors {
  std::vector<int> beg, at;
  std::vector<double> val;
  std::vector<double> rowMul, colMul;
  std::vector<int> pivot;
  CoinFactorization lu;
  // residual - v less B z (or B' z), summed in long double, into r; its largest magnitude
  long double residual(const std::vector<long double>& v, const std::vector<long double>& z, bool trans,
                       std::vector<long double>& r) const {
    const int k = (int)pivot.size();
    r = v;
    for (int c = 0; c < k; ++c)
      for (int e = beg[c]; e < beg[c + 1]; ++e) {
        if (trans) r[c] -= val[e] * z[at[e]];
        else r[at[e]] -= val[e] * z[c];
      }
    long double big = 0;
    for (long double a : r) big = std::max(big, std::fabs(a));
    return big;
  }
  // correction - the factors' answer to B dz = r (or B' dz = r), scaled back
  void correction(const std::vector<long double>& r, bool trans, std::vector<long double>& dz) const {
    const int k = (int)pivot.size();
    CoinIndexedVector work(k), in(k);
    for (int q = 0; q < k; ++q) {
      // the scaled system: (R B C) z' = R r with z = C z', or (R B C)' w' = C r with w = R w'
      double v = trans ? (double)(r[q] * colMul[q]) : (double)(r[q] * rowMul[q]);
      if (v != 0 && std::isfinite(v)) in.insert(trans ? pivot[q] : q, v);
    }
    if (trans) lu.updateColumnTranspose(&work, &in);
    else lu.updateColumn(&work, &in);
    const double* out = in.denseVector();
    dz.assign(k, 0.0L);
    for (int q = 0; q < k; ++q)
      dz[q] = trans ? (long double)out[q] * rowMul[q] : (long double)out[pivot[q]] * colMul[q];
  }
  // refined - B z = v (or B' z = v): the factors' answer corrected while each correction at
  // least halves the residual, in place
  void refined(std::vector<long double>& v, bool trans) const {
    const int k = (int)pivot.size();
    if (k == 0) return;
    std::vector<long double> best(k, 0.0L), z, r, next, dz;
    long double least = residual(v, best, trans, r);
    for (int round = 0; round < REFINE_ROUNDS && least > 0; ++round) {
      correction(r, trans, dz);
      z = best;
      for (int q = 0; q < k; ++q) z[q] += dz[q];
      long double big = residual(v, z, trans, next);
      if (!(big < least)) break;  // (a residual that is not a number too)
      const bool halved = big <= least / 2;
      best.swap(z);
      r.swap(next);
      least = big;
      if (!halved) break;
    }
    v.swap(best);
  }
  static constexpr int REFINE_ROUNDS = 6;
};

// Below this size an entry of the scaled factors is dropped: only what underflows, so that the
// refinement converges on ill-conditioned bases (the factors' own default drops entries below
// 1e-13, and the corrections then stall at that part of the residual).
constexpr double FACTOR_ZERO = 1e-30;

SparseBasis::SparseBasis() : f_(new Factors) {}
SparseBasis::~SparseBasis() { delete f_; }

bool SparseBasis::build(const pvModelRec& m, const unsigned char* status) {
  if (!gather(m, status, m.m)) return false;
  Factors& f = *f_;
  std::vector<int> pos(m.m, -1);
  for (int q = 0; q < k; ++q) pos[rows[q]] = q;
  f.beg.assign(1, 0);
  f.at.clear();
  f.val.clear();
  std::vector<double> rowBig(k, 0.0), colBig(k, 0.0);
  for (int c = 0; c < k; ++c) {
    int j = cols[c];
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e)
      if (pos[m.rowind[e]] >= 0 && m.val[e] != 0) {
        f.at.push_back(pos[m.rowind[e]]);
        f.val.push_back(m.val[e]);
        rowBig[pos[m.rowind[e]]] = std::max(rowBig[pos[m.rowind[e]]], std::fabs(m.val[e]));
      }
    f.beg.push_back((int)f.at.size());
  }
  // rows to a largest entry near 1, then columns
  auto pow2inv = [](double v) { return v > 0 ? std::ldexp(1.0, -std::ilogb(v)) : 1.0; };
  f.rowMul.resize(k);
  for (int q = 0; q < k; ++q) f.rowMul[q] = pow2inv(rowBig[q]);
  std::vector<double> scaled(f.val.size());
  f.colMul.resize(k);
  for (int c = 0; c < k; ++c) {
    for (int e = f.beg[c]; e < f.beg[c + 1]; ++e) colBig[c] = std::max(colBig[c], std::fabs(f.val[e] * f.rowMul[f.at[e]]));
    f.colMul[c] = pow2inv(colBig[c]);
    for (int e = f.beg[c]; e < f.beg[c + 1]; ++e) scaled[e] = f.val[e] * f.rowMul[f.at[e]] * f.colMul[c];
  }
  std::vector<int> colIndex(f.at.size());
  for (int c = 0; c < k; ++c)
    for (int e = f.beg[c]; e < f.beg[c + 1]; ++e) colIndex[e] = c;
  CoinPackedMatrix b(true, f.at.data(), colIndex.data(), scaled.data(), (CoinBigIndex)scaled.size());
  b.setDimensions(k, k);
  std::vector<int> rowBasic(k, -1);
  f.pivot.assign(k, 0);
  f.lu.messageLevel(0);
  f.lu.zeroTolerance(FACTOR_ZERO);
  return k == 0 || f.lu.factorize(b, rowBasic.data(), f.pivot.data()) == 0;
}

void SparseBasis::solve(std::vector<long double>& v) const { f_->refined(v, false); }
void SparseBasis::solveT(std::vector<long double>& v) const { f_->refined(v, true); }
double SparseBasis::work() const {
  const double factors = (double)f_->lu.numberElementsL() + f_->lu.numberElementsU();
  return 8 * factors + 3 * Factors::REFINE_ROUNDS * (2.0 * f_->val.size() + factors);
}

std::unique_ptr<SquareBasis> squareBasis(const pvModelRec& m, const unsigned char* status, int most) {
  int basic = 0;
  for (int j = 0; j < m.n; ++j) basic += (status[j] & 7) == ClpSimplex::basic;
  if (basic <= most) {
    auto d = std::make_unique<DenseBasis>();
    if (d->build(m, status, most)) return d;
  } else {
    auto f = std::make_unique<SparseBasis>();
    if (f->build(m, status)) return f;
  }
  return nullptr;
}

// rowSide - the side of t that holds row i's activity when the row is nonbasic: the upper one
// of a row that has no lower one, else the lower one (an equality's sides are one).
double rowSide(const CoinForm& t, int i) {
  return open(t.rowlb[i]) ? t.rowub[i] : t.rowlb[i];
}

// basicSolution - the point and row duals of t's minimisation that the basis status (Clp's
// statuses of the columns, then of the rows) gives, worked out in long double: nonbasic columns
// on their bounds (a free or superbasic one at its value in x), nonbasic rows on their sides, the
// basic columns from the square system of the nonbasic rows; the duals from the transposed
// system with the basic columns' costs. x holds the point on entry. False when the basis has too
// many basic columns or its matrix is singular.
bool basicSolution(const pvModelRec& m, const CoinForm& t, const unsigned char* status,
                   std::vector<double>& x, std::vector<double>& y) {
  std::unique_ptr<SquareBasis> b = squareBasis(m, status, REFINE_SIZE);
  return b && basicSolution(m, t, *b, status, x, y);
}

// Below this part of max(1, |bound|) a basic column's distance from its bound is rounding.
constexpr double BASIC_ROUNDING = 1e-14;

// basicSolution - as above, with the basis b of status factored already.
bool basicSolution(const pvModelRec& m, const CoinForm& t, const SquareBasis& b,
                   const unsigned char* status, std::vector<double>& x, std::vector<double>& y) {
  auto st = [&](int k) { return status[k] & 7; };
  std::vector<char> basic(m.n, 0);
  for (int j : b.cols) basic[j] = 1;
  for (int j = 0; j < m.n; ++j) {
    if (basic[j]) continue;
    if (st(j) == ClpSimplex::atUpperBound && !open(t.colub[j])) x[j] = t.colub[j];
    else if ((st(j) == ClpSimplex::atLowerBound || st(j) == ClpSimplex::isFixed) && !open(t.collb[j]))
      x[j] = t.collb[j];
    else if (st(j) != ClpSimplex::isFree && st(j) != ClpSimplex::superBasic && !open(t.colub[j]))
      x[j] = t.colub[j];
  }
  // the nonbasic rows' sides less the nonbasic columns' share
  std::vector<int> pos(m.m, -1);
  for (int r = 0; r < b.k; ++r) pos[b.rows[r]] = r;
  std::vector<long double> v(b.k), w(b.k);
  for (int r = 0; r < b.k; ++r) {
    double side = rowSide(t, b.rows[r]);
    if (open(side)) return false;
    v[r] = side;
  }
  for (int j = 0; j < m.n; ++j)
    if (!basic[j])
      for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e)
        if (pos[m.rowind[e]] >= 0) v[pos[m.rowind[e]]] -= (long double)m.val[e] * x[j];
  b.solve(v);
  for (int c = 0; c < b.k; ++c) {
    // a basic value within rounding of a bound is that bound
    double v0 = (double)v[c];
    int j = b.cols[c];
    for (double bound : {t.collb[j], t.colub[j]})
      if (!open(bound) && std::fabs(v0 - bound) <= BASIC_ROUNDING * std::max(1.0, std::fabs(bound))) v0 = bound;
    x[j] = v0;
  }
  for (int c = 0; c < b.k; ++c) w[c] = t.obj[b.cols[c]];
  b.solveT(w);
  y.assign(m.m, 0.0);
  for (int r = 0; r < b.k; ++r) y[b.rows[r]] = (double)w[r];
  return true;
}

// Most columns that pushColumns moves (each move costs a pass over the matrix).
constexpr int PUSHES = 20;

// pushColumns - each column whose reduced cost at the duals y points away from where it stands
// moved alone that way until its bound or the first of its rows holds it; a row that holds it
// takes the column's reduced cost in its dual, so that the column's becomes zero and the row is
// tight. A solve whose costs span more than its tolerances can leave small-cost columns so; the
// point and duals found here are still to be proven. False when no column was moved, when one
// has neither bound nor row to hold it, or when more than PUSHES would move. With status (Clp's
// statuses of the columns, then the rows) the basis follows each move: a column held by its bound
// stands at it, one held by a basic row enters in that row's place (a basic one held by a
// nonbasic row, or a nonbasic one held where it stands, only moves that row's dual); status is
// cleared when a move leaves no basis.
bool pushColumns(const pvModelRec& m, const CoinForm& t, std::vector<double>& x, std::vector<double>& y,
                 std::vector<unsigned char>* status) {
  auto mark = [&](int k, int st) {
    if (status) (*status)[k] = (unsigned char)(((*status)[k] & ~7) | st);
  };
  bool moved = false;
  std::vector<char> done(m.n, 0);
  for (int pass = 0; pass < std::min(m.n, PUSHES); ++pass) {
    std::vector<long double> d;
    std::vector<double> terms;
    dualTerms(m, t, y.data(), d, terms);
    int j = -1;
    for (int k = 0; k < m.n && j < 0; ++k) {
      double bound = d[k] > 0 ? t.collb[k] : t.colub[k];
      if (!done[k] && std::fabs(d[k]) > DUAL_NOISE * terms[k] && x[k] != bound) j = k;
    }
    if (j < 0) return moved;
    if (pass == PUSHES - 1) return false;
    done[j] = 1;
    const int dir = d[j] < 0 ? 1 : -1;  // the way the cost falls
    const double bound = dir > 0 ? t.colub[j] : t.collb[j];
    std::vector<long double> act;
    std::vector<double> size;
    rowTerms(m, x.data(), act, size);
    int stop = -1;
    long double step = open(bound) ? -1 : std::max(0.0L, dir * ((long double)bound - x[j]));
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
      int i = m.rowind[e];
      double rate = dir * m.val[e];
      double side = rate > 0 ? t.rowub[i] : t.rowlb[i];
      if (rate == 0 || open(side)) continue;
      long double s = std::max(0.0L, (side - act[i]) / rate);
      if (step < 0 || s < step) {
        stop = e;
        step = s;
      }
    }
    if (step < 0) return false;
    if (stop < 0) {
      x[j] = bound;
      if (status && ((*status)[j] & 7) != ClpSimplex::basic)
        mark(j, dir > 0 ? ClpSimplex::atUpperBound : ClpSimplex::atLowerBound);
      else if (status)
        status->clear();
    } else {
      const int i = m.rowind[stop];
      x[j] += (double)(dir * step);
      y[i] += (double)(d[j] / m.val[stop]);
      if (status) {
        bool colBasic = ((*status)[j] & 7) == ClpSimplex::basic;
        bool rowBasic = ((*status)[m.n + i] & 7) == ClpSimplex::basic;
        if (!colBasic && rowBasic) {
          mark(j, ClpSimplex::basic);
          bool upper = dir * m.val[stop] > 0 && t.rowlb[i] != t.rowub[i];
          mark(m.n + i, upper ? ClpSimplex::atUpperBound : ClpSimplex::atLowerBound);
        } else if (colBasic && rowBasic) {
          status->clear();
        }
      }
    }
    moved = true;
  }
  return moved;
}

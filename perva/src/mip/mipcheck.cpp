// mipcheck.cpp - the check of an integer model's outcome in the model's own units, the form of
// the search of a model with large values, and what whole numbers make of its rows.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "api/api.h"
#include "form/form.h"
#include "lp/lp.h"
#include "mip/mipcheck.h"

namespace pv::mip {

using api::MODEL_MAGIC;
using api::douParam;

using form::CoinForm;
using form::rowTerms;

// derivedModel - sub made a loaded model of m's environment, parameters, sense and objective
// constant, for a model made from m to be searched in its place.
void derivedModel(const pvModelRec& m, pvModelRec& sub) {
  sub.magic = MODEL_MAGIC;
  sub.env = m.env;
  sub.params = m.params;
  sub.loaded = true;
  sub.sense = m.sense;
  sub.objconst = m.objconst;
}

// linearCopy - sub made a loaded copy of m's linear data, its environment and parameters.
void linearCopy(const pvModelRec& m, pvModelRec& sub) {
  derivedModel(m, sub);
  sub.n = m.n;
  sub.m = m.m;
  sub.obj = m.obj;
  sub.rhs = m.rhs;
  sub.contype = m.contype;
  sub.colbeg = m.colbeg;
  sub.rowind = m.rowind;
  sub.val = m.val;
  sub.lb = m.lb;
  sub.ub = m.ub;
  sub.vartype = m.vartype;
  sub.nlconflag.assign(m.m, 0);
}

namespace {

// rowTolerance - the feasibility tolerance of a checked point, relative to each row's terms.
double rowTolerance(const pvModelRec& m) { return std::max(10 * douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7), 1e-7); }

// relaxedCopy - the linear copy of m with every column continuous (a binary's within 0 and 1).
void relaxedCopy(const pvModelRec& m, pvModelRec& lp) {
  linearCopy(m, lp);
  lp.vartype.assign(m.n, 'C');
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] == 'B') {
      lp.lb[j] = std::max(lp.lb[j], 0.0);
      lp.ub[j] = std::min(lp.ub[j], 1.0);
    }
}

}  // namespace

// whole - true when v is a whole number up to the rounding of the data (a few of its last bits).
bool whole(double v) {
  return std::fabs(v) < 1e12 && std::fabs(v - std::round(v)) <= 1e-15 * std::max(1.0, std::fabs(v));
}

// rowEntries - the entries of each row, or of each equality row only.
std::vector<std::vector<std::pair<int, double>>> rowEntries(const pvModelRec& m, bool equalities) {
  std::vector<std::vector<std::pair<int, double>>> rows(m.m);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (m.val[k] != 0 && (!equalities || m.contype[m.rowind[k]] == 'E')) rows[m.rowind[k]].emplace_back(j, m.val[k]);
  return rows;
}

// wholeScale - the least power of ten that makes row's coefficients (but skip's) whole numbers.
double wholeScale(const std::vector<std::pair<int, double>>& row, int skip, std::vector<long long>& w,
                  long long& g) {
  for (double scale = 1; scale <= 1e6; scale *= 10) {
    w.clear();
    g = 0;
    for (auto [j, a] : row) {
      double v = scale * a;
      if (j == skip) continue;
      if (!whole(v) || std::fabs(v) > 1e9) {
        g = -1;
        break;
      }
      w.push_back(std::llround(v));
      g = std::gcd(g, std::llabs(w.back()));
    }
    if (g >= 0) return scale;
  }
  return 0;
}

// integerRowScale - wholeScale of a row of integer columns only, 0 for any other row.
double integerRowScale(const pvModelRec& m, const std::vector<std::pair<int, double>>& row, long long& g) {
  g = 0;
  if (row.empty() || std::any_of(row.begin(), row.end(), [&](auto e) { return m.vartype[e.first] == 'C'; }))
    return 0;
  std::vector<long long> w;
  return wholeScale(row, -1, w, g);
}

// sideRoom - how far row i's side, scaled by scale, may lie off the one its decimals give by what
// reading and summing them moved it: -106.12576 summed from a side of 16 digits and 12 X7 with
// X7 fixed at 2534297239.07.
double sideRoom(const pvModelRec& m, int i, double scale) {
  double side = std::fabs(m.rhs[i]);
  return scale * ((i < (int)m.rhsRoom.size() ? 2 * m.rhsRoom[i] : 0.0) + (std::nextafter(side, HUGE_VAL) - side) / 2);
}

// wholeSides - f's sides of each inequality row of integer columns whose coefficients are whole
// after scaling the row by a power of ten moved in to the nearest multiples of their greatest
// common divisor, which are all that its terms take (3 X1 - 3 X7 <= 29 holds as <= 27); bounds
// that then cross show a row without whole points. The relaxation so feels what only whole
// numbers rule out: a network of such rows among free integers whose sides no multiples meet
// together has no point, where a search creeps along them without end.
void wholeSides(const pvModelRec& m, CoinForm& f) {
  if (f.scale != 1) return;
  std::vector<std::vector<std::pair<int, double>>> rows = rowEntries(m, false);
  for (int i = 0; i < m.m; ++i) {
    if (m.contype[i] != 'L' && m.contype[i] != 'G') continue;
    long long g;
    double scale = integerRowScale(m, rows[i], g);
    double room = scale == 0 ? 1 : sideRoom(m, i, scale);
    if (g <= 0 || room >= 0.5) continue;
    const double step = (double)g;
    for (double* b : {&f.rowlb[i], &f.rowub[i]}) {
      double v = scale * *b;
      if (!(std::fabs(v) < 1e12)) continue;  // (infinite, or beyond the units of doubles)
      bool lower = b == &f.rowlb[i];
      double k = lower ? std::ceil((v - room) / step - 1e-9) : std::floor((v + room) / step + 1e-9);
      double side = k * step / scale;
      if (lower ? side > *b : side < *b) *b = side;
    }
  }
}

// certifiedPoint - x with its integer columns made whole numbers; true when it then lies within
// every bound and satisfies every row, each within the feasibility tolerance relative to its
// own terms. Integrality is absolute: a column printed as an integer is one.
bool certifiedPoint(const pvModelRec& m, std::vector<double>& x) {
  if ((int)x.size() != m.n) return false;
  const double tol = rowTolerance(m);
  for (int j = 0; j < m.n; ++j) {
    if (!std::isfinite(x[j])) return false;
    double lo = m.lb[j], up = m.ub[j];
    if (m.vartype[j] != 'C') {
      x[j] = std::round(x[j]);
      if (m.vartype[j] == 'B') {
        lo = std::max(lo, 0.0);
        up = std::min(up, 1.0);
      }
    }
    if ((lo > -PV_INFINITY && x[j] < lo - tol * std::max(1.0, std::fabs(lo))) ||
        (up < PV_INFINITY && x[j] > up + tol * std::max(1.0, std::fabs(up))))
      return false;
  }
  std::vector<long double> act;
  std::vector<double> size;
  rowTerms(m, x.data(), act, size);
  for (int i = 0; i < m.m; ++i) {
    long double gap = act[i] - (long double)m.rhs[i];
    // (and twice the room the loader found in the side: the rounding of the constants summed
    // into it, such as the terms of columns that rows fix)
    double t = tol * std::max(size[i], std::fabs(m.rhs[i])) + (i < (int)m.rhsRoom.size() ? 2 * m.rhsRoom[i] : 0.0);
    if ((m.contype[i] != 'L' && gap < -t) || (m.contype[i] != 'G' && gap > t)) return false;
  }
  return true;
}

// relaxedStatus - the status of the linear solve of m's relaxation, which certifies its own
// outcome (at any magnitude of the sides).
int relaxedStatus(const pvModelRec& m) {
  std::vector<double> x;
  return relaxedStatus(m, x);
}

// relaxedStatus - the same, with the optimum's point in x when there is one.
int relaxedStatus(const pvModelRec& m, std::vector<double>& x) {
  pvModelRec lp;
  relaxedCopy(m, lp);
  int st = PVSTATUS_UNFINISHED;
  if (lp::lpPath(lp, 0, &st) != 0) return PVSTATUS_UNFINISHED;
  if (st == PVSTATUS_GLOBAL_OPTIMUM && (int)lp.x.size() != m.n) return PVSTATUS_UNFINISHED;
  if (st == PVSTATUS_GLOBAL_OPTIMUM) x = lp.x;
  return st;
}

// bestContinuous - x with its continuous columns the best for its integer columns' whole
// values: the linear solve of the model with those fixed, which certifies its own optimum (at
// any magnitude of the sides); with anyPoint, any values that meet the model (an unbounded
// model's point, whose continuous columns have no best).
bool bestContinuous(const pvModelRec& m, std::vector<double>& x, bool anyPoint) {
  if ((int)x.size() != m.n || std::all_of(m.vartype.begin(), m.vartype.end(), [](char t) { return t != 'C'; }))
    return false;
  pvModelRec lp;
  relaxedCopy(m, lp);
  if (anyPoint) std::fill(lp.obj.begin(), lp.obj.end(), 0.0);
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') lp.lb[j] = lp.ub[j] = std::round(x[j]);
  int st = 0;
  if (lp::lpPath(lp, 0, &st) != 0 || st != PVSTATUS_GLOBAL_OPTIMUM || (int)lp.x.size() != m.n) return false;
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] == 'C') x[j] = lp.x[j];
  return true;
}

// beyondWhole - true when an integer column of x lies at WHOLE_LIMIT or beyond, but on a bound
// of its own (a whole number as given).
bool beyondWhole(const pvModelRec& m, const std::vector<double>& x) {
  for (int j = 0; j < m.n && j < (int)x.size(); ++j)
    if (m.vartype[j] != 'C' && std::fabs(x[j]) >= WHOLE_LIMIT && x[j] != m.lb[j] && x[j] != m.ub[j]) return true;
  return false;
}

// searchModel - the model as the integer search takes it when it has large values. A continuous
// column fixed by its bounds or by an equality row in which it stands alone carries a large
// value that the rows balance: 22900 X1 + 27.1 X2 >= 2.11825E23 beside -526 X1 = -4.8655E21
// leaves 27.1 X2 >= 0, which the search's absolute tolerances can hold, where the row as it
// stands cannot be met to them in doubles. A side left as rounding of the terms it lost (a
// part in 1e12 of them) is zero.
void searchModel(const pvModelRec& m, pvModelRec& sub, std::vector<double>& shift, bool& clipped) {
  linearCopy(m, sub);
  shift.assign(m.n, 0.0);
  clipped = false;
  std::vector<int> entries(m.m, 0);
  for (int k = 0; k < m.colbeg[m.n]; ++k)
    if (m.val[k] != 0) ++entries[m.rowind[k]];
  std::vector<double> size(m.m);
  for (int i = 0; i < m.m; ++i) size[i] = std::fabs(m.rhs[i]);
  std::vector<long double> side(m.rhs.begin(), m.rhs.end());
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] != 'C') {
      for (double* b : {&sub.lb[j], &sub.ub[j]})
        if (std::fabs(*b) > WHOLE_LIMIT && std::fabs(*b) < PV_INFINITY) {
          *b = std::copysign(WHOLE_LIMIT, *b);
          clipped = true;
        }
      continue;
    }
    bool fixed = m.lb[j] == m.ub[j] && std::fabs(m.lb[j]) < PV_INFINITY;
    double v = m.lb[j];
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1] && !fixed; ++k) {
      int i = m.rowind[k];
      if (m.val[k] == 0 || m.contype[i] != 'E' || entries[i] != 1) continue;
      v = m.rhs[i] / m.val[k];
      double t = 1e-9 * std::max(1.0, std::fabs(v));
      fixed = std::isfinite(v) && v >= m.lb[j] - t && v <= m.ub[j] + t;
    }
    if (!fixed || v == 0) continue;
    shift[j] = v;
    sub.lb[j] = sub.ub[j] = 0;
    sub.objconst += m.obj[j] * v;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      int i = m.rowind[k];
      side[i] -= (long double)m.val[k] * v;
      size[i] = std::max(size[i], std::fabs(m.val[k] * v));
    }
  }
  for (int i = 0; i < m.m; ++i) {
    double r = (double)side[i];
    sub.rhs[i] = std::fabs(r) <= 1e-12 * size[i] ? 0.0 : r;
  }
}

// wholeOptimum - true when x (a relaxation's optimum) has integer columns within the absolute
// integrality tolerance of whole numbers, and made whole still holds the model. The relative
// tolerance has no say here: far out it takes 212999.6 for whole.
// Beyond 2^53 every double is a whole number: there an integer column counts as whole only on
// a bound of its own or where each row it is in that holds it tight holds it exactly (in long
// double), as X <= 1E21 does; 9.66 X3 = 5.887E24 has no whole solution that doubles can show.
bool wholeOptimum(const pvModelRec& m, const std::vector<double>& x) {
  const double tol = std::max(douParam(m, PVPAR_MIP_INTTOL, 1e-6), 1e-9);
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C' && !(std::fabs(x[j] - std::round(x[j])) <= tol)) return false;
  std::vector<double> w = x;
  if (!certifiedPoint(m, w)) return false;
  std::vector<long double> act;
  std::vector<double> size;
  rowTerms(m, w.data(), act, size);
  const double rowTol = rowTolerance(m);
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] == 'C' || std::fabs(w[j]) < WHOLE_LIMIT || w[j] == m.lb[j] || w[j] == m.ub[j]) continue;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      int i = m.rowind[k];
      long double gap = act[i] - (long double)m.rhs[i];
      bool tight = std::fabs((double)gap) <= rowTol * std::max(size[i], std::fabs(m.rhs[i]));
      if (m.val[k] != 0 && tight && gap != 0) return false;
    }
  }
  return true;
}

}  // namespace pv::mip

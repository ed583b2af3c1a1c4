// ranges.cpp - ranging at the optimal basis: objective coefficients and right-hand sides of
// a linear model, and of the linearisation of a quadratic or nonlinear model at its optimum.
#include <algorithm>
#include <cmath>

#include <coin/CoinPackedMatrix.hpp>
#include <gmpxx.h>

#include "form/form.h"
#include "exact/exact.h"
#include "nlp/nlp.h"

namespace pv::lp {

using api::scaleObjective;
using api::validModel;

using form::CoinForm;
using form::DenseBasis;
using form::basicSolution;
using form::coinForm;
using form::downScale;
using form::largestBound;
using form::loadClp;
using form::rowSide;

namespace {

// fromCoinScaled - a Clp amount as ours: 1e30 when unlimited; a finite one divided by scale (the
// scale of the model that the amount belongs to).
double fromCoinScaled(double v, double scale = 1) { return std::fabs(v) >= 1e29 ? PV_INFINITY : v / scale; }

// Ranges of an optimal LP in the model's own sense.
struct Ranging {
  std::vector<double> objdec, objinc, rowdec, rowinc, valdec, valinc;
};

// rangeLp - ranges of the optimal Clp solve s of a model with sense and row types of m, whose
// right-hand sides and bounds were scaled by scale and whose objective by objScale: the ranges
// of amounts are the scaled model's over scale, those of the objective's coefficients over
// objScale.
void rangeLp(const pvModelRec& m, ClpSimplex& s, double scale, double objScale, Ranging& r) {
  const int n = m.n, M = m.m;
  std::vector<int> which(n + M);
  for (int k = 0; k < n + M; ++k) which[k] = k;
  std::vector<double> inc(n + M), dec(n + M);
  std::vector<int> si(n + M), sd(n + M);
  s.dualRanging(n, which.data(), inc.data(), si.data(), dec.data(), sd.data());
  r.objdec.resize(n);
  r.objinc.resize(n);
  for (int j = 0; j < n; ++j) {
    // Clp ranges the costs of the minimisation; a maximisation's coefficients are their negatives
    r.objinc[j] = fromCoinScaled(m.sense > 0 ? inc[j] : dec[j], objScale);
    r.objdec[j] = fromCoinScaled(m.sense > 0 ? dec[j] : inc[j], objScale);
  }
  s.primalRanging(n + M, which.data(), inc.data(), si.data(), dec.data(), sd.data());
  r.valinc.assign(inc.begin(), inc.begin() + n);
  r.valdec.assign(dec.begin(), dec.begin() + n);
  for (int j = 0; j < n; ++j) {
    r.valinc[j] = fromCoinScaled(r.valinc[j], scale);
    r.valdec[j] = fromCoinScaled(r.valdec[j], scale);
  }
  r.rowdec.resize(M);
  r.rowinc.resize(M);
  const double* act = s.primalRowSolution();
  for (int i = 0; i < M; ++i) {
    if (s.getRowStatus(i) == ClpSimplex::basic) {
      // an inactive row: its rhs may move away freely and towards the activity up to it
      double rhs = m.contype[i] == 'L' ? s.getRowUpper()[i] : s.getRowLower()[i];
      double gap = std::fabs(rhs - act[i]) / scale;
      r.rowinc[i] = m.contype[i] == 'L' ? PV_INFINITY : gap;
      r.rowdec[i] = m.contype[i] == 'L' ? gap : PV_INFINITY;
    } else {
      // a binding row moves with its rhs as far as the basis stays feasible
      r.rowinc[i] = fromCoinScaled(inc[n + i], scale);
      r.rowdec[i] = fromCoinScaled(dec[n + i], scale);
    }
  }
}

// Most basic columns for which the ranges are worked out from the basis's inverse in long
// double (the work grows as the cube); larger models are ranged by the simplex library.
constexpr int DENSE_RANGES = 300;

// Unlimited ranges.
constexpr long double UNLIMITED = PV_INFINITY;

// Limits - how far a parameter may rise and fall while every quantity v + delta * dv keeps the
// sign its basis asks for (sign +1: at least 0, -1: at most 0, 2: exactly 0, 0: any).
struct Limits {
  long double up = UNLIMITED, down = UNLIMITED;
  void keep(long double v, long double dv, int sign) {
    if (dv == 0 || sign == 0) return;
    if (sign == 2) {
      up = down = 0;
      return;
    }
    // v moves towards the wrong side as delta grows when sign * dv < 0
    long double room = std::max(0.0L, sign * v) / std::fabs(dv);
    if (sign * dv < 0) up = std::min(up, room);
    else down = std::min(down, room);
  }
  // stay - a value x + delta * dx within [lo, up] (open sides skipped).
  void stay(long double x, long double dx, double lo, double hi) {
    if (dx == 0) return;
    if (hi < COIN_DBL_MAX) keep(hi - x, -dx, 1);
    if (lo > -COIN_DBL_MAX) keep(x - lo, dx, 1);
  }
};

// rowSign - the sign a nonbasic row of t keeps its dual at (as Limits::keep's sign): at its
// lower side at least 0, at its upper at most 0, an equality's any.
int rowSign(const CoinForm& t, int i) {
  if (t.rowlb[i] == t.rowub[i]) return 0;
  return t.rowlb[i] > -COIN_DBL_MAX ? 1 : -1;
}

// Below this part of the largest (or of the terms that make it), an entry of the basis's
// inverse or a change is rounding of a zero.
constexpr long double ROUNDING = 1e-16L;

// clearRounding - the entries of v (one per row or column of which, each measured by its largest
// coefficient in size) that are rounding set to zero.
void clearRounding(std::vector<long double>& v, const std::vector<long double>& size,
             const std::vector<int>& which) {
  long double big = 0;
  for (size_t q = 0; q < v.size(); ++q) big = std::max(big, std::fabs(v[q]) * size[which[q]]);
  for (size_t q = 0; q < v.size(); ++q)
    if (std::fabs(v[q]) * size[which[q]] <= ROUNDING * big) v[q] = 0;
}

// denseRanges - the ranges of the optimal basis of m worked out from its factors in long
// double on the model as it stands: a nonbasic column's cost may move towards its reduced
// cost's sign without limit and the other way as far as that reduced cost; a basic column's as
// far as every nonbasic reduced cost (and a nonbasic row's dual) keeps its sign; a nonbasic row's
// side as far as every basic column and row stays within its bounds; a basic row's side up to
// its activity. False when the basis is too large or singular.
bool denseRanges(const pvModelRec& m, Ranging& r) {
  CoinForm t;
  coinForm(m, t);
  DenseBasis b;
  const unsigned char* status = m.basis.data();
  if (!b.build(m, status, DENSE_RANGES)) return false;
  std::vector<double> x(m.x), y;
  if (!basicSolution(m, t, status, x, y)) return false;
  auto st = [&](int k) { return status[k] & 7; };
  std::vector<int> colpos(m.n, -1), rowpos(m.m, -1);
  for (int c = 0; c < b.k; ++c) colpos[b.cols[c]] = c;
  for (int q = 0; q < b.k; ++q) rowpos[b.rows[q]] = q;
  std::vector<long double> act(m.m, 0.0L), d(t.obj.begin(), t.obj.end());
  for (int j = 0; j < m.n; ++j)
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
      act[m.rowind[e]] += (long double)m.val[e] * x[j];
      d[j] -= (long double)y[m.rowind[e]] * m.val[e];
    }
  // the largest coefficient of each row and column, the measure of their entries' rounding
  std::vector<long double> rowmax(m.m, 0.0L), colmax(m.n, 0.0L);
  for (int j = 0; j < m.n; ++j)
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
      rowmax[m.rowind[e]] = std::max(rowmax[m.rowind[e]], (long double)std::fabs(m.val[e]));
      colmax[j] = std::max(colmax[j], (long double)std::fabs(m.val[e]));
    }
  // the sign a nonbasic column's reduced cost keeps (of the minimisation)
  auto colSign = [&](int j) {
    if (t.collb[j] == t.colub[j]) return 0;
    if (st(j) == ClpSimplex::atUpperBound) return -1;
    if (st(j) == ClpSimplex::atLowerBound) return 1;
    return t.collb[j] > -COIN_DBL_MAX ? 1 : t.colub[j] < COIN_DBL_MAX ? -1 : 2;
  };
  const double unit = 1 / t.objScale;
  auto amount = [&](long double v) { return v >= UNLIMITED ? PV_INFINITY : (double)v; };
  r.objinc.assign(m.n, PV_INFINITY);
  r.objdec.assign(m.n, PV_INFINITY);
  for (int j = 0; j < m.n; ++j) {
    Limits l;
    if (colpos[j] < 0) {
      l.keep(d[j], 1, colSign(j));
    } else {
      // row p of the inverse: the change of the nonbasic rows' duals per unit of c_j
      std::vector<long double> dy(b.k, 0.0L);
      dy[colpos[j]] = 1;
      b.solveT(dy);
      clearRounding(dy, rowmax, b.rows);
      for (int q = 0; q < b.k; ++q) l.keep(y[b.rows[q]], dy[q], rowSign(t, b.rows[q]));
      for (int k = 0; k < m.n; ++k) {
        if (colpos[k] >= 0) continue;
        long double dd = 0, size = 0;
        for (int e = m.colbeg[k]; e < m.colbeg[k + 1]; ++e)
          if (rowpos[m.rowind[e]] >= 0) {
            dd -= dy[rowpos[m.rowind[e]]] * m.val[e];
            size += std::fabs(dy[rowpos[m.rowind[e]]] * m.val[e]);
          }
        l.keep(d[k], std::fabs(dd) <= ROUNDING * size ? 0 : dd, colSign(k));
      }
    }
    // Limits ranges the minimisation's cost; a maximisation's coefficient is its negative
    long double inc = m.sense > 0 ? l.up : l.down, dec = m.sense > 0 ? l.down : l.up;
    r.objinc[j] = inc >= UNLIMITED ? PV_INFINITY : amount(inc * unit);
    r.objdec[j] = dec >= UNLIMITED ? PV_INFINITY : amount(dec * unit);
  }
  r.rowinc.assign(m.m, PV_INFINITY);
  r.rowdec.assign(m.m, PV_INFINITY);
  for (int i = 0; i < m.m; ++i) {
    Limits l;
    if (rowpos[i] < 0) {
      l.stay(act[i], -1, t.rowlb[i], t.rowub[i]);  // the side moves, the activity stays
    } else {
      // column q of the inverse: the change of the basic columns per unit of the side
      std::vector<long double> dx(b.k, 0.0L);
      dx[rowpos[i]] = 1;
      b.solve(dx);
      clearRounding(dx, colmax, b.cols);
      std::vector<long double> dact(m.m, 0.0L), size(m.m, 0.0L);
      for (int c = 0; c < b.k; ++c) {
        int j = b.cols[c];
        l.stay(x[j], dx[c], t.collb[j], t.colub[j]);
        for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
          dact[m.rowind[e]] += dx[c] * m.val[e];
          size[m.rowind[e]] += std::fabs(dx[c] * m.val[e]);
        }
      }
      for (int k = 0; k < m.m; ++k)
        if (rowpos[k] < 0 && std::fabs(dact[k]) > ROUNDING * size[k])
          l.stay(act[k], dact[k], t.rowlb[k], t.rowub[k]);
    }
    r.rowinc[i] = amount(l.up);
    r.rowdec[i] = amount(l.down);
  }
  return true;
}

// Most basic columns, and most columns and rows, of a basis ranged in rational arithmetic.
constexpr int EXACT_BASIC = 60, EXACT_SIZE = 400;

// ExactLimits - Limits in rationals: how far a parameter may rise and fall while every quantity
// v + delta * dv keeps the sign its basis asks for.
struct ExactLimits {
  bool upOpen = true, downOpen = true;
  mpq_class up, down;
  void keep(const mpq_class& v, const mpq_class& dv, int sign) {
    if (sgn(dv) == 0 || sign == 0) return;
    if (sign == 2) {
      upOpen = downOpen = false;
      up = down = 0;
      return;
    }
    mpq_class room = sign * v;
    if (sgn(room) < 0) room = 0;
    room /= abs(dv);
    bool rises = sign * sgn(dv) < 0;  // v moves towards the wrong side as delta grows
    bool& open = rises ? upOpen : downOpen;
    mpq_class& lim = rises ? up : down;
    if (open || room < lim) lim = room;
    open = false;
  }
  void stay(const mpq_class& x, const mpq_class& dx, double lo, double hi) {
    if (sgn(dx) == 0) return;
    if (hi < COIN_DBL_MAX) keep(mpq_class(hi) - x, -dx, 1);
    if (lo > -COIN_DBL_MAX) keep(x - mpq_class(lo), dx, 1);
  }
  double upper() const { return upOpen ? PV_INFINITY : up.get_d(); }
  double lower() const { return downOpen ? PV_INFINITY : down.get_d(); }
};

// within - a rational value within the bounds lo and hi (an open side is no bound).
bool within(const mpq_class& v, double lo, double hi) {
  return (lo <= -COIN_DBL_MAX || v >= mpq_class(lo)) && (hi >= COIN_DBL_MAX || v <= mpq_class(hi));
}

// signHolds - a reduced cost or dual v of the sign a basis asks for (as Limits::keep's sign).
bool signHolds(const mpq_class& v, int sign) {
  return sign == 0 || (sign == 2 ? sgn(v) == 0 : sign * sgn(v) >= 0);
}

// exactInverse - the inverse of the basis (the nonbasic rows, placed by rowpos, by the basic
// columns cols) by Gauss-Jordan in rationals: entry (c, q) in a[c][k + q]; false when singular.
bool exactInverse(const pvModelRec& m, const std::vector<int>& cols, const std::vector<int>& rowpos,
                  std::vector<std::vector<mpq_class>>& a) {
  const int k = (int)cols.size();
  a.assign(k, std::vector<mpq_class>(2 * k, 0));
  for (int c = 0; c < k; ++c)
    for (int e = m.colbeg[cols[c]]; e < m.colbeg[cols[c] + 1]; ++e)
      if (rowpos[m.rowind[e]] >= 0) a[rowpos[m.rowind[e]]][c] = m.val[e];
  for (int q = 0; q < k; ++q) a[q][k + q] = 1;
  return exact::gaussJordan(a, k);
}

// exactRanges - the ranges of the basis status of m in rational arithmetic on the numbers of
// the model as it stands, as an exact computation of the same basis gives them: false when the
// model is too large for it, or the basis is singular, or its point breaks a bound or side or its
// duals a sign (the basis is then not the optimum's, or is optimal only to a tolerance).
bool exactRanges(const pvModelRec& m, const unsigned char* status, Ranging& r) {
  using Q = mpq_class;
  if (m.n + m.m > EXACT_SIZE) return false;
  CoinForm t;
  coinForm(m, t);
  auto st = [&](int k) { return status[k] & 7; };
  std::vector<int> cols, rows, colpos(m.n, -1), rowpos(m.m, -1);
  for (int j = 0; j < m.n; ++j)
    if (st(j) == ClpSimplex::basic) colpos[j] = (int)cols.size(), cols.push_back(j);
  for (int i = 0; i < m.m; ++i)
    if (st(m.n + i) != ClpSimplex::basic) rowpos[i] = (int)rows.size(), rows.push_back(i);
  const int k = (int)cols.size();
  if (k != (int)rows.size() || k > EXACT_BASIC) return false;
  std::vector<std::vector<mpq_class>> a;
  if (!exactInverse(m, cols, rowpos, a)) return false;
  auto inv = [&](int c, int q) -> const Q& { return a[c][k + q]; };
  // the point: nonbasic columns on their bounds (a free one at its value), nonbasic rows on
  // their sides, the basic columns from B x_B = side - N x_N
  std::vector<Q> x(m.n), rhs(k), act(m.m, 0);
  for (int j = 0; j < m.n; ++j) {
    if (colpos[j] >= 0) continue;
    double v = m.x[j];
    if (st(j) == ClpSimplex::atUpperBound && t.colub[j] < COIN_DBL_MAX) v = t.colub[j];
    else if (st(j) == ClpSimplex::atLowerBound && t.collb[j] > -COIN_DBL_MAX) v = t.collb[j];
    else if (t.collb[j] == t.colub[j]) v = t.collb[j];
    x[j] = v;
  }
  for (int q = 0; q < k; ++q) rhs[q] = rowSide(t, rows[q]);
  for (int j = 0; j < m.n; ++j)
    if (colpos[j] < 0 && sgn(x[j]) != 0)
      for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e)
        if (rowpos[m.rowind[e]] >= 0) rhs[rowpos[m.rowind[e]]] -= Q(m.val[e]) * x[j];
  for (int c = 0; c < k; ++c) {
    x[cols[c]] = 0;
    for (int q = 0; q < k; ++q)
      if (sgn(inv(c, q)) != 0) x[cols[c]] += inv(c, q) * rhs[q];
  }
  for (int j = 0; j < m.n; ++j)
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) act[m.rowind[e]] += Q(m.val[e]) * x[j];
  for (int c = 0; c < k; ++c)
    if (!within(x[cols[c]], t.collb[cols[c]], t.colub[cols[c]])) return false;
  for (int i = 0; i < m.m; ++i)
    if (rowpos[i] < 0 && !within(act[i], t.rowlb[i], t.rowub[i])) return false;
  // the duals of the minimisation's costs: y_R = B^-T c_B, and the reduced costs
  std::vector<Q> cost(m.n), y(k, 0), d(m.n);
  for (int j = 0; j < m.n; ++j) cost[j] = m.sense * m.obj[j];
  for (int q = 0; q < k; ++q)
    for (int c = 0; c < k; ++c)
      if (sgn(inv(c, q)) != 0) y[q] += cost[cols[c]] * inv(c, q);
  for (int j = 0; j < m.n; ++j) {
    d[j] = cost[j];
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e)
      if (rowpos[m.rowind[e]] >= 0) d[j] -= y[rowpos[m.rowind[e]]] * m.val[e];
  }
  // the sign a nonbasic column's reduced cost keeps
  auto colSign = [&](int j) {
    if (t.collb[j] == t.colub[j]) return 0;
    if (st(j) == ClpSimplex::atUpperBound && t.colub[j] < COIN_DBL_MAX) return -1;
    if (st(j) == ClpSimplex::atLowerBound && t.collb[j] > -COIN_DBL_MAX) return 1;
    return 2;
  };
  for (int j = 0; j < m.n; ++j)
    if (colpos[j] < 0 && !signHolds(d[j], colSign(j))) return false;
  for (int q = 0; q < k; ++q)
    if (!signHolds(y[q], rowSign(t, rows[q]))) return false;
  r.objinc.assign(m.n, PV_INFINITY);
  r.objdec.assign(m.n, PV_INFINITY);
  for (int j = 0; j < m.n; ++j) {
    ExactLimits l;
    if (colpos[j] < 0) {
      l.keep(d[j], 1, colSign(j));
    } else {
      // row p of the inverse: the change of the nonbasic rows' duals per unit of c_j
      const int p = colpos[j];
      for (int q = 0; q < k; ++q) l.keep(y[q], inv(p, q), rowSign(t, rows[q]));
      for (int v = 0; v < m.n; ++v) {
        if (colpos[v] >= 0) continue;
        Q dd = 0;
        for (int e = m.colbeg[v]; e < m.colbeg[v + 1]; ++e)
          if (rowpos[m.rowind[e]] >= 0 && sgn(inv(p, rowpos[m.rowind[e]])) != 0)
            dd -= inv(p, rowpos[m.rowind[e]]) * m.val[e];
        l.keep(d[v], dd, colSign(v));
      }
    }
    // the minimisation's cost ranges; a maximisation's coefficient is its negative
    r.objinc[j] = m.sense > 0 ? l.upper() : l.lower();
    r.objdec[j] = m.sense > 0 ? l.lower() : l.upper();
  }
  r.rowinc.assign(m.m, PV_INFINITY);
  r.rowdec.assign(m.m, PV_INFINITY);
  for (int i = 0; i < m.m; ++i) {
    ExactLimits l;
    if (rowpos[i] < 0) {
      l.stay(act[i], -1, t.rowlb[i], t.rowub[i]);  // the side moves, the activity stays
    } else {
      // column q of the inverse: the change of the basic columns per unit of the side
      const int q = rowpos[i];
      std::vector<Q> dact(m.m, 0);
      for (int c = 0; c < k; ++c) {
        const Q& dx = inv(c, q);
        if (sgn(dx) == 0) continue;
        l.stay(x[cols[c]], dx, t.collb[cols[c]], t.colub[cols[c]]);
        for (int e = m.colbeg[cols[c]]; e < m.colbeg[cols[c] + 1]; ++e) dact[m.rowind[e]] += dx * m.val[e];
      }
      for (int w = 0; w < m.m; ++w)
        if (rowpos[w] < 0) l.stay(act[w], dact[w], t.rowlb[w], t.rowub[w]);
    }
    r.rowinc[i] = l.upper();
    r.rowdec[i] = l.lower();
  }
  return true;
}

// optimalLp - solves the linear model again from its optimal basis; objScale: that of the
// objective the simplex has.
int optimalLp(pvModelRec& m, ClpSimplex& s, double& objScale) {
  if (m.nonlinear || !m.quad.empty()) return PVERR_NOT_LINEAR;
  if (m.basis.size() != (size_t)(m.n + m.m) || m.status != PVSTATUS_GLOBAL_OPTIMUM)
    return PVERR_NO_SOLUTION;
  CoinForm f;
  coinForm(m, f, m.lpScale);
  objScale = f.objScale;
  loadClp(s, m, f);
  s.scaling(0);  // ranges of the scaled model carry the tolerances of the scaling
  std::copy(m.basis.begin(), m.basis.end(), s.statusArray());
  std::vector<double> x(m.x);
  for (double& v : x) v *= m.lpScale;
  s.setColSolution(x.data());
  s.primal(1);
  // Clp widens each range by its dual tolerance: keep that below what a report shows
  s.setDualTolerance(1e-12);
  return s.status() == 0 ? 0 : PVERR_SOLVER_FAILED;
}

// Within this part of its size, a value stands on its bound or side.
constexpr long double ON_SIDE = 1e-9L;

// pointBasis - the basis that the optimum's point itself shows: a column strictly within its
// bounds (or free) and a row off its sides basic, the others on the bound or side they stand
// on; false when the count of basic columns is not that of the rows held.
bool pointBasis(const pvModelRec& m, std::vector<unsigned char>& status) {
  CoinForm t;
  coinForm(m, t);
  std::vector<long double> act(m.m, 0.0L), size(m.m, 0.0L);
  for (int j = 0; j < m.n; ++j)
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
      act[m.rowind[e]] += (long double)m.val[e] * m.x[j];
      size[m.rowind[e]] = std::max(size[m.rowind[e]], std::fabs((long double)m.val[e] * m.x[j]));
    }
  // the status of a value v standing at lo or hi, measured against size
  auto at = [](long double v, double lo, double hi, long double size) {
    auto on = [&](double b) {
      return std::fabs(b) < COIN_DBL_MAX &&
             std::fabs(v - b) <= ON_SIDE * std::max({size, (long double)std::fabs(b), 1.0L});
    };
    if (on(lo)) return (int)ClpSimplex::atLowerBound;
    if (on(hi)) return (int)ClpSimplex::atUpperBound;
    return (int)ClpSimplex::basic;
  };
  status.assign(m.n + m.m, 0);
  int basic = 0, held = 0;
  for (int j = 0; j < m.n; ++j) {
    int s = t.collb[j] == t.colub[j] ? (int)ClpSimplex::isFixed
                                     : at(m.x[j], t.collb[j], t.colub[j], std::fabs(m.x[j]));
    basic += s == ClpSimplex::basic;
    status[j] = (unsigned char)s;
  }
  for (int i = 0; i < m.m; ++i) {
    int s = at(act[i], t.rowlb[i], t.rowub[i], size[i]);
    held += s != ClpSimplex::basic;
    status[m.n + i] = (unsigned char)s;
  }
  return basic == held;
}

// linearRanges - the cost and side ranges of a linear optimum: in rationals from its basis, or
// from the basis the simplex reaches again from it on the model unscaled when the stored one
// does not hold the optimum exactly (a presolve's may not); in long double when the model is too
// large for rationals or neither basis holds exactly. False when none of these can be had.
bool linearRanges(pvModelRec& m, Ranging& r) {
  if (exactRanges(m, m.basis.data(), r)) return true;
  if (m.n + m.m <= EXACT_SIZE) {
    std::vector<unsigned char> held;
    if (pointBasis(m, held) && exactRanges(m, held.data(), r)) return true;
    ClpSimplex s;
    double objScale;
    if (optimalLp(m, s, objScale) == 0) {
      std::vector<unsigned char> again(s.statusArray(), s.statusArray() + m.n + m.m);
      if (exactRanges(m, again.data(), r)) return true;
    }
  }
  return denseRanges(m, r);
}

// copyOut - a range array to the caller's, when asked for.
void copyOut(const std::vector<double>& v, double* out) {
  if (out) std::copy(v.begin(), v.end(), out);
}

// lpRanges - one pair of ranges (decrease, increase) of an optimal linear model.
int lpRanges(pvModel model, std::vector<double> Ranging::*dec, std::vector<double> Ranging::*inc,
             double* decrease, double* increase) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  try {
    pvModelRec& m = *model;
    Ranging r;
    if (m.nonlinear || !m.quad.empty()) return PVERR_NOT_LINEAR;
    if (m.basis.size() != (size_t)(m.n + m.m) || m.status != PVSTATUS_GLOBAL_OPTIMUM)
      return PVERR_NO_SOLUTION;
    if (!linearRanges(m, r)) {
      ClpSimplex s;
      double objScale;
      if (int err = optimalLp(m, s, objScale)) return err;
      rangeLp(m, s, m.lpScale, objScale, r);
    }
    copyOut(r.*dec, decrease);
    copyOut(r.*inc, increase);
    return 0;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

}  // namespace

}  // namespace pv::lp

using pv::api::scaleObjective;
using pv::api::validModel;

using pv::form::CoinForm;
using pv::form::coinForm;
using pv::form::downScale;
using pv::form::largestBound;
using pv::lp::Ranging;
using pv::lp::copyOut;
using pv::lp::linearRanges;
using pv::lp::lpRanges;
using pv::lp::optimalLp;
using pv::lp::rangeLp;

extern "C" {

// PVgetObjectiveRanges - how far each objective coefficient may fall and rise with the
// optimal basis unchanged.
int PVgetObjectiveRanges(pvModel model, double* decrease, double* increase) {
  return lpRanges(model, &Ranging::objdec, &Ranging::objinc, decrease, increase);
}

// PVgetConstraintRanges - how far each right-hand side may fall and rise with the optimal
// basis unchanged.
int PVgetConstraintRanges(pvModel model, double* decrease, double* increase) {
  return lpRanges(model, &Ranging::rowdec, &Ranging::rowinc, decrease, increase);
}

// PVgetNLPRanges - the ranges of the linearisation at the optimum of a quadratic or nonlinear
// model (of the model itself when it is linear): column values, right-hand sides and
// objective coefficients (the gradient's entries), each as decrease and increase.
int PVgetNLPRanges(pvModel model, double* valdec, double* valinc, double* rowdec,
                   double* rowinc, double* objdec, double* objinc) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  try {
    ClpSimplex s;
    double objScale, scale = m.lpScale;
    if (!m.nonlinear && m.quad.empty()) {
      if (int err = optimalLp(m, s, objScale)) return err;
    } else {
      if (!m.haveDual || (m.status != PVSTATUS_GLOBAL_OPTIMUM &&
                          m.status != PVSTATUS_LOCAL_OPTIMUM))
        return PVERR_NO_SOLUTION;
      pv::nlp::NlpRows rows(m);
      std::vector<int> ir(rows.nnzJac()), jc(rows.nnzJac());
      std::vector<double> jv(rows.nnzJac()), grad(m.n), act(m.m);
      rows.jacPattern(ir.data(), jc.data());
      if (rows.jacobian(m.x.data(), jv.data()) || rows.objGradient(m.x.data(), grad.data()))
        return PVERR_NUMERIC;
      for (int i = 0; i < m.m; ++i)
        if (rows.value(i, m.x.data(), &act[i])) return PVERR_NUMERIC;
      // row i of the linearisation: J_i x compared with rhs - g_i(x*) + J_i x*
      // (scaled as a linear model is when its right-hand sides or bounds are large)
      std::vector<double> shift(m.m, 0.0), rhs(m.m);
      for (size_t k = 0; k < jv.size(); ++k) shift[ir[k]] += jv[k] * m.x[jc[k]];
      double size = largestBound(m);
      for (int i = 0; i < m.m; ++i) {
        rhs[i] = m.rhs[i] - act[i] + shift[i];
        size = std::max(size, std::fabs(rhs[i]));
      }
      scale = downScale(size);
      CoinForm f;
      coinForm(m, f, scale);
      for (int j = 0; j < m.n; ++j) f.obj[j] = m.sense * grad[j];
      f.objScale = objScale = scaleObjective(f.obj);
      for (int i = 0; i < m.m; ++i) {
        if (f.rowlb[i] > -COIN_DBL_MAX) f.rowlb[i] = rhs[i] * scale;
        if (f.rowub[i] < COIN_DBL_MAX) f.rowub[i] = rhs[i] * scale;
      }
      CoinPackedMatrix a(true, ir.data(), jc.data(), jv.data(), (int)jv.size());
      a.setDimensions(m.m, m.n);
      s.loadProblem(a, f.collb.data(), f.colub.data(), f.obj.data(), f.rowlb.data(),
                    f.rowub.data());
      s.setLogLevel(0);
      std::vector<double> x(m.x);
      for (double& v : x) v *= scale;
      s.setColSolution(x.data());
      s.primal();
      s.setDualTolerance(1e-12);
      if (s.status() != 0) return PVERR_SOLVER_FAILED;
    }
    Ranging r;
    rangeLp(m, s, scale, objScale, r);
    // a linear model's cost and side ranges are those its own calls give
    Ranging d;
    if (!m.nonlinear && m.quad.empty() && linearRanges(m, d)) {
      r.objdec = d.objdec;
      r.objinc = d.objinc;
      r.rowdec = d.rowdec;
      r.rowinc = d.rowinc;
    }
    copyOut(r.valdec, valdec);
    copyOut(r.valinc, valinc);
    copyOut(r.rowdec, rowdec);
    copyOut(r.rowinc, rowinc);
    copyOut(r.objdec, objdec);
    copyOut(r.objinc, objinc);
    return 0;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

}  // extern "C"

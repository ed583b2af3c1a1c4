// ranges.cpp - ranging at the optimal basis: objective coefficients and right-hand sides of
// a linear model, and of the linearisation of a quadratic or nonlinear model at its optimum.
#include <algorithm>
#include <cmath>

#include <coin/CoinPackedMatrix.hpp>

#include "clpform.h"
#include "nlp.h"
#include "nlprows.h"

namespace {

// fromCoin - a Clp amount as ours: 1e30 when unlimited; a finite one divided by scale (the
// scale of the model that the amount belongs to).
double fromCoin(double v, double scale = 1) { return std::fabs(v) >= 1e29 ? PV_INFINITY : v / scale; }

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
    r.objinc[j] = fromCoin(m.sense > 0 ? inc[j] : dec[j], objScale);
    r.objdec[j] = fromCoin(m.sense > 0 ? dec[j] : inc[j], objScale);
  }
  s.primalRanging(n + M, which.data(), inc.data(), si.data(), dec.data(), sd.data());
  r.valinc.assign(inc.begin(), inc.begin() + n);
  r.valdec.assign(dec.begin(), dec.begin() + n);
  for (int j = 0; j < n; ++j) {
    r.valinc[j] = fromCoin(r.valinc[j], scale);
    r.valdec[j] = fromCoin(r.valdec[j], scale);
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
      r.rowinc[i] = fromCoin(inc[n + i], scale);
      r.rowdec[i] = fromCoin(dec[n + i], scale);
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

// Below this part of the largest (or of the terms that make it), an entry of the basis's
// inverse or a change is rounding of a zero.
constexpr long double ROUNDING = 1e-16L;

// rounded - the entries of v (one per row or column of which, each measured by its largest
// coefficient in size) that are rounding set to zero.
void rounded(std::vector<long double>& v, const std::vector<long double>& size,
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
  // the sign a nonbasic row's dual keeps: at its lower side at least 0, at its upper at most 0
  auto rowSign = [&](int i) {
    if (t.rowlb[i] == t.rowub[i]) return 0;
    return t.rowlb[i] > -COIN_DBL_MAX ? 1 : -1;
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
      rounded(dy, rowmax, b.rows);
      for (int q = 0; q < b.k; ++q) l.keep(y[b.rows[q]], dy[q], rowSign(b.rows[q]));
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
      rounded(dx, colmax, b.cols);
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
    if (!denseRanges(m, r)) {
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
      NlpRows rows(m);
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
    if (!m.nonlinear && m.quad.empty() && denseRanges(m, d)) {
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

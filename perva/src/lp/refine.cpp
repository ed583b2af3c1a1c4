// refine.cpp - a basis of a linear model carried on by the simplex in long double, on the model as
// it stands: for the solves whose scaled tolerances hid a reduced cost or a row.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinFinite.hpp>

#include "api/api.h"
#include "form/form.h"
#include "lp/refine.h"

namespace pv::lp {

using form::CERT_PRIMAL;
using form::CoinForm;
using form::DUAL_NOISE;
using form::REFINE_SIZE;
using form::SquareBasis;
using form::basicSolution;
using form::dualTerms;
using form::holdsModel;
using form::rowTerms;
using form::squareBasis;

namespace {

bool open(double v) { return std::fabs(v) >= COIN_DBL_MAX; }

// Most pivots, and most work (per pivot the factors of the basis and a few passes
// over the matrix), of one refinement.
constexpr int MOST_PIVOTS = 50;
constexpr double MOST_WORK = 4e8;

// Below this part of the terms that make it, a change of a row's activity is rounding.
constexpr double MOVE_NOISE = 1e-15;

// An entering variable: column j (or row i as n + i) moving its value (activity) by dir per step.
struct Entering {
  int var = -1;
  int dir = 0;
};

// price - the nonbasic variable whose move lowers t's objective the most for the size of the
// terms that make its reduced cost (Dantzig's rule on relative costs); var -1 when none does
// beyond rounding. A row's reduced cost is its dual: moving its activity off its side by one
// changes the objective by y_i.
Entering price(const pvModelRec& m, const CoinForm& t, const unsigned char* status,
               const std::vector<double>& x, const std::vector<double>& y) {
  auto st = [&](int k) { return status[k] & 7; };
  std::vector<long double> d;
  std::vector<double> terms;
  dualTerms(m, t, y.data(), d, terms);
  Entering e;
  double best = DUAL_NOISE;
  for (int j = 0; j < m.n; ++j) {
    if (st(j) == ClpSimplex::basic || t.collb[j] == t.colub[j] || d[j] == 0) continue;
    int dir = d[j] < 0 ? 1 : -1;
    if ((dir > 0 && x[j] >= t.colub[j]) || (dir < 0 && x[j] <= t.collb[j])) continue;
    double rel = std::fabs((double)d[j]) / terms[j];
    if (rel > best) {
      best = rel;
      e = {j, dir};
    }
  }
  // a row's dual counts as much as its largest share of a column's reduced cost
  std::vector<double> rowShare(m.m, 0.0);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      rowShare[m.rowind[k]] = std::max(rowShare[m.rowind[k]], std::fabs(y[m.rowind[k]] * m.val[k]) / terms[j]);
  for (int i = 0; i < m.m; ++i) {
    if (st(m.n + i) == ClpSimplex::basic || t.rowlb[i] == t.rowub[i] || y[i] == 0) continue;
    int dir = open(t.rowlb[i]) ? -1 : 1;  // off its side, into the row
    if ((double)dir * y[i] >= 0 || rowShare[i] <= best) continue;
    best = rowShare[i];
    e = {m.n + i, dir};
  }
  return e;
}

// The outcome of a ratio test: the step and the variable that stops the move (-1: none), with
// the side it stops at.
struct Ratio {
  long double step = -1;
  int var = -1;
  bool upper = false;
};

// limit - the move of a value v (of the size given) by dv per step towards lo or up: the step at
// which it reaches that side, when it is nearer than r's. A value beyond its side by more than
// rounding is not held by it; one beyond it by rounding is held where it stands.
void limit(Ratio& r, int var, long double v, long double dv, double lo, double up, double size) {
  double side = dv > 0 ? up : lo;
  if (dv == 0 || open(side)) return;
  long double beyond = dv > 0 ? v - side : side - v;
  if (beyond > CERT_PRIMAL * std::max(size, std::fabs(side))) return;
  long double s = std::max(0.0L, (side - v) / dv);
  if (r.var < 0 || s < r.step) r = {s, var, dv > 0};
}

// Part of the largest entry of a tableau row below which an entry is no pivot.
constexpr double PIVOT_PART = 1e-9;

// Leaving - a basic variable beyond a bound: column j (or row i as n + i), the side it goes to.
struct Leaving {
  int var = -1;
  bool upper = false;
};

// furthest - the basic variable furthest beyond a bound, for its size (a column's value, at least
// 1, or a row's terms and sides); var -1 when the point holds the model as the proof measures it
// or when that variable cannot rest on the side it breaks (a ranged row, nonbasic, sits on its
// lower side).
Leaving furthest(const pvModelRec& m, const CoinForm& t, const unsigned char* status,
                 const std::vector<double>& x) {
  std::vector<double> held = x;
  if (holdsModel(m, t, held)) return {};
  auto basic = [&](int k) { return (status[k] & 7) == ClpSimplex::basic; };
  Leaving l;
  double worst = 0;
  auto consider = [&](int var, double beyond, double size, bool upper) {
    if (beyond > 0 && beyond / size > worst) {
      worst = beyond / size;
      l = {var, upper};
    }
  };
  for (int j = 0; j < m.n; ++j)
    if (basic(j)) {
      double size = std::max(1.0, std::fabs(x[j]));
      consider(j, t.collb[j] - x[j], size, false);
      consider(j, x[j] - t.colub[j], size, true);
    }
  std::vector<long double> act;
  std::vector<double> size;
  rowTerms(m, x.data(), act, size);
  for (int i = 0; i < m.m; ++i) {
    if (!basic(m.n + i)) continue;
    for (double side : {t.rowlb[i], t.rowub[i]})
      if (!open(side)) size[i] = std::max(size[i], std::fabs(side));
    if (size[i] == 0) continue;
    if (!open(t.rowlb[i])) consider(m.n + i, (double)(t.rowlb[i] - act[i]), size[i], false);
    if (!open(t.rowub[i]) && (open(t.rowlb[i]) || t.rowlb[i] == t.rowub[i]))
      consider(m.n + i, (double)(act[i] - t.rowub[i]), size[i], true);
  }
  return l;
}

// dualPivot - the basis status with the leaving variable l on the side it breaks and, in its
// place, the nonbasic variable whose move brings it there at the least cost (the dual simplex's
// ratio test on the reduced costs and row duals, so that they keep their signs); false when no
// move brings it there.
bool dualPivot(const pvModelRec& m, const CoinForm& t, const SquareBasis& b, std::vector<unsigned char>& status,
               const std::vector<double>& x, const std::vector<double>& y, const Leaving& l) {
  auto st = [&](int k) { return status[k] & 7; };
  auto mark = [&](int k, int s) { status[k] = (unsigned char)((status[k] & ~7) | s); };
  // w: the leaving variable's row of the basis inverse, by nonbasic row
  std::vector<int> colpos(m.n, -1), pos(m.m, -1);
  for (int c = 0; c < b.k; ++c) colpos[b.cols[c]] = c;
  for (int r = 0; r < b.k; ++r) pos[b.rows[r]] = r;
  std::vector<long double> w(b.k, 0.0L);
  const bool row = l.var >= m.n;
  std::vector<double> own(m.n, 0.0);  // the leaving row's own entries
  if (!row) {
    w[colpos[l.var]] = 1;
  } else {
    for (int j = 0; j < m.n; ++j)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
        if (m.rowind[k] == l.var - m.n) {
          own[j] += m.val[k];
          if (colpos[j] >= 0) w[colpos[j]] += m.val[k];
        }
  }
  b.solveT(w);
  // the leaving variable's change per unit move of each nonbasic column and row
  const double want = l.upper ? -1 : 1;
  std::vector<long double> alpha(m.n + m.m, 0.0L);
  for (int j = 0; j < m.n; ++j) {
    if (st(j) == ClpSimplex::basic) continue;
    long double a = row ? own[j] : 0.0L;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (pos[m.rowind[k]] >= 0) a -= w[pos[m.rowind[k]]] * m.val[k];
    alpha[j] = a;
  }
  for (int r = 0; r < b.k; ++r) alpha[m.n + b.rows[r]] = w[r];
  long double big = 0;
  for (long double a : alpha) big = std::max(big, std::fabs(a));
  std::vector<long double> d;
  std::vector<double> terms;
  dualTerms(m, t, y.data(), d, terms);
  int enter = -1;
  long double best = 0, bestAlpha = 0;
  for (int q = 0; q < m.n + m.m; ++q) {
    const long double a = alpha[q];
    if (a == 0 || std::fabs(a) <= PIVOT_PART * big) continue;
    long double cost;
    int dir;
    if (q < m.n) {
      if (t.collb[q] == t.colub[q]) continue;
      bool atLow = x[q] <= t.collb[q], atUp = x[q] >= t.colub[q];
      dir = a * want > 0 ? 1 : -1;  // the move that brings the leaving variable back
      if ((dir > 0 && atUp) || (dir < 0 && atLow)) continue;
      cost = d[q] * dir;
    } else {
      const int i = q - m.n;
      if (t.rowlb[i] == t.rowub[i]) continue;
      dir = open(t.rowlb[i]) ? -1 : 1;  // off its side, into the row
      if (a * dir * want <= 0) continue;
      cost = (long double)y[i] * dir;
    }
    long double ratio = std::max(0.0L, cost) / std::fabs(a);
    if (enter < 0 || ratio < best || (ratio == best && std::fabs(a) > bestAlpha)) {
      enter = q;
      best = ratio;
      bestAlpha = std::fabs(a);
    }
  }
  if (enter < 0) return false;
  mark(enter, ClpSimplex::basic);
  mark(l.var, l.upper ? ClpSimplex::atUpperBound : ClpSimplex::atLowerBound);
  return true;
}

}  // namespace

int refineBasis(const pvModelRec& m, const CoinForm& t, std::vector<unsigned char>& status,
                std::vector<double>& x, std::vector<double>& y, std::vector<double>& ray) {
  auto mark = [&](int k, int s) { status[k] = (unsigned char)((status[k] & ~7) | s); };
  double work = 0;
  for (int pivot = 0; pivot <= MOST_PIVOTS; ++pivot) {
    std::unique_ptr<SquareBasis> basis = squareBasis(m, status.data(), REFINE_SIZE);
    if (!basis || !basicSolution(m, t, *basis, status.data(), x, y)) return -1;
    const SquareBasis& b = *basis;
    work += b.work() + 4.0 * m.colbeg[m.n];
    Entering e = price(m, t, status.data(), x, y);
    if (e.var < 0) {
      // no move lowers the objective: a large basis that leaves a value beyond its bound takes a
      // pivot of the dual simplex towards the bound (a small model is solved again instead, for
      // as little)
      Leaving l = b.k > REFINE_SIZE ? furthest(m, t, status.data(), x) : Leaving();
      if (l.var < 0) return 0;
      if (pivot == MOST_PIVOTS || work > MOST_WORK || !dualPivot(m, t, b, status, x, y, l)) return -1;
      continue;
    }
    if (pivot == MOST_PIVOTS || work > MOST_WORK) return -1;
    // the basic columns' move per step: the nonbasic rows keep their activities
    std::vector<int> pos(m.m, -1);
    for (int r = 0; r < b.k; ++r) pos[b.rows[r]] = r;
    std::vector<long double> v(b.k, 0.0L);
    if (e.var < m.n) {
      for (int k = m.colbeg[e.var]; k < m.colbeg[e.var + 1]; ++k)
        if (pos[m.rowind[k]] >= 0) v[pos[m.rowind[k]]] = -(long double)e.dir * m.val[k];
    } else {
      v[pos[e.var - m.n]] = e.dir;
    }
    b.solve(v);
    std::vector<long double> dx(m.n, 0.0L);
    for (int c = 0; c < b.k; ++c) dx[b.cols[c]] = v[c];
    if (e.var < m.n) dx[e.var] = e.dir;
    // the basic rows' activities and their moves
    std::vector<long double> act(m.m, 0.0L), dact(m.m, 0.0L);
    std::vector<double> size(m.m, 0.0), dsize(m.m, 0.0);
    for (int j = 0; j < m.n; ++j)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
        int i = m.rowind[k];
        act[i] += (long double)m.val[k] * x[j];
        dact[i] += m.val[k] * dx[j];
        size[i] = std::max(size[i], std::fabs(m.val[k] * x[j]));
        dsize[i] = std::max(dsize[i], (double)std::fabs(m.val[k] * dx[j]));
      }
    Ratio r;
    for (int j = 0; j < m.n; ++j)
      if (dx[j] != 0) limit(r, j, x[j], dx[j], t.collb[j], t.colub[j], std::fabs(x[j]));
    for (int i = 0; i < m.m; ++i)
      if ((status[m.n + i] & 7) == ClpSimplex::basic && std::fabs(dact[i]) > MOVE_NOISE * dsize[i])
        limit(r, m.n + i, act[i], dact[i], t.rowlb[i], t.rowub[i], size[i]);
    if (r.var < 0) {
      ray.assign(m.n, 0.0);
      for (int j = 0; j < m.n; ++j) ray[j] = (double)dx[j];
      return 2;
    }
    if (r.var == e.var) {
      // the entering column reaches its other bound and stays nonbasic there
      mark(e.var, r.upper ? ClpSimplex::atUpperBound : ClpSimplex::atLowerBound);
      x[e.var] = r.upper ? t.colub[e.var] : t.collb[e.var];
      continue;
    }
    mark(e.var, ClpSimplex::basic);
    mark(r.var, r.upper ? ClpSimplex::atUpperBound : ClpSimplex::atLowerBound);
  }
  return -1;
}

}  // namespace pv::lp

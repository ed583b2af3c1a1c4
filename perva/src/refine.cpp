// refine.cpp - a basis of a linear model carried on by the primal simplex in long double, on the
// model as it stands: for the solves whose scaled tolerances hid a reduced cost or a row.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinFinite.hpp>

#include "model.h"
#include "clpform.h"
#include "refine.h"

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
  std::vector<double> felt(m.m, 0.0);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      felt[m.rowind[k]] = std::max(felt[m.rowind[k]], std::fabs(y[m.rowind[k]] * m.val[k]) / terms[j]);
  for (int i = 0; i < m.m; ++i) {
    if (st(m.n + i) == ClpSimplex::basic || t.rowlb[i] == t.rowub[i] || y[i] == 0) continue;
    int dir = open(t.rowlb[i]) ? -1 : 1;  // off its side, into the row
    if ((double)dir * y[i] >= 0 || felt[i] <= best) continue;
    best = felt[i];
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
    if (e.var < 0) return 0;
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

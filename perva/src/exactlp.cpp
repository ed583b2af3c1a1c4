// exactlp.cpp - the bounded primal simplex in rational arithmetic over a dense basis inverse.
#include "exactlp.h"

#include <gmpxx.h>

#include <cmath>

namespace {

using Q = mpq_class;

// A bound that may be infinite.
struct Bound {
  bool finite;
  Q v;
};

Bound bound(double b) { return std::isfinite(b) ? Bound{true, Q(b)} : Bound{false, Q(0)}; }

}  // namespace

bool solveExact(const ExactLp& p, std::vector<double>& z, std::vector<double>& y, int* sign) {
  const int m = p.rows, n = (int)p.col.size();
  if (m > EXACT_ROWS || n > EXACT_COLS || (int)p.basis.size() != m) return false;
  std::vector<Bound> lo(n), up(n);
  std::vector<Q> c(n), x(n);
  for (int j = 0; j < n; ++j) {
    lo[j] = bound(p.lower[j]);
    up[j] = bound(p.upper[j]);
    c[j] = Q(p.cost[j]);
    x[j] = Q(p.start[j]);
  }
  // the basis: B is diagonal with the basic columns' +-1, its inverse the same
  std::vector<int> head = p.basis, where(n, -1);
  std::vector<std::vector<Q>> inv(m, std::vector<Q>(m, 0));
  for (int r = 0; r < m; ++r) {
    int j = head[r];
    if (j < 0 || j >= n || p.col[j].size() != 1 || p.col[j][0].first != r) return false;
    inv[r][r] = 1 / Q(p.col[j][0].second);
    where[j] = r;
  }
  // basic values from M z = 0
  std::vector<Q> rhs(m, 0);
  for (int j = 0; j < n; ++j)
    if (where[j] < 0)
      for (const auto& e : p.col[j]) rhs[e.first] -= Q(e.second) * x[j];
  for (int r = 0; r < m; ++r) {
    int j = head[r];
    x[j] = inv[r][r] * rhs[r];
    if ((lo[j].finite && x[j] < lo[j].v) || (up[j].finite && x[j] > up[j].v)) return false;
  }
  std::vector<Q> dual(m), alpha(m);
  const long limit = 50L * (m + n) + 1000;
  for (long pivots = 0;; ++pivots) {
    if (pivots > limit) return false;
    for (int r = 0; r < m; ++r) {
      dual[r] = 0;
      for (int k = 0; k < m; ++k)
        if (sgn(inv[k][r]) != 0) dual[r] += c[head[k]] * inv[k][r];
    }
    // entering: the least index whose reduced cost improves along a side it may move to
    int q = -1, dir = 0;
    for (int j = 0; j < n && q < 0; ++j) {
      if (where[j] >= 0) continue;
      Q d = c[j];
      for (const auto& e : p.col[j]) d -= dual[e.first] * Q(e.second);
      if (sgn(d) < 0 && !(up[j].finite && x[j] >= up[j].v)) q = j, dir = 1;
      else if (sgn(d) > 0 && !(lo[j].finite && x[j] <= lo[j].v)) q = j, dir = -1;
    }
    if (q < 0) break;  // optimal
    for (int r = 0; r < m; ++r) {
      alpha[r] = 0;
      for (const auto& e : p.col[q]) alpha[r] += inv[r][e.first] * Q(e.second);
    }
    // the step: the entering column to its own far side (leave -1), or a basic column to a
    // side, the least index among ties (a flip, which changes no basis, wins them)
    bool limited = false;
    Q step;
    int leave = -1;
    if (dir > 0 ? up[q].finite : lo[q].finite) {
      step = dir > 0 ? up[q].v - x[q] : x[q] - lo[q].v;
      limited = true;
    }
    for (int r = 0; r < m; ++r) {
      int s = sgn(alpha[r]) * dir;  // the basic column falls as the step grows when s > 0
      if (s == 0) continue;
      int j = head[r];
      const Bound& b = s > 0 ? lo[j] : up[j];
      if (!b.finite) continue;
      Q t = (x[j] - b.v) * dir / alpha[r];
      if (!limited || t < step) {
        step = t;
        leave = r;
        limited = true;
      } else if (t == step && leave >= 0 && j < head[leave]) {
        leave = r;
      }
    }
    if (!limited) return false;  // unbounded
    x[q] += step * dir;
    for (int r = 0; r < m; ++r)
      if (sgn(alpha[r]) != 0) x[head[r]] -= step * dir * alpha[r];
    if (leave < 0) continue;  // the entering column went to its far side
    int out = head[leave];
    x[out] = sgn(alpha[leave]) * dir > 0 ? lo[out].v : up[out].v;
    // pivot: row leave of the inverse divided by alpha[leave], the others cleared
    Q piv = alpha[leave];
    for (int k = 0; k < m; ++k) inv[leave][k] /= piv;
    for (int r = 0; r < m; ++r) {
      if (r == leave || sgn(alpha[r]) == 0) continue;
      Q f = alpha[r];
      for (int k = 0; k < m; ++k)
        if (sgn(inv[leave][k]) != 0) inv[r][k] -= f * inv[leave][k];
    }
    where[out] = -1;
    where[q] = leave;
    head[leave] = q;
  }
  z.resize(n);
  for (int j = 0; j < n; ++j) z[j] = x[j].get_d();
  y.resize(m);
  for (int r = 0; r < m; ++r) y[r] = dual[r].get_d();
  if (sign) {
    Q total = 0;
    for (int j = 0; j < n; ++j)
      if (sgn(c[j]) != 0) total += c[j] * x[j];
    *sign = sgn(total);
  }
  return true;
}

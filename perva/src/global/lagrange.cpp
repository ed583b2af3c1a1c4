// lagrange.cpp - the Lagrangian bound of quadratic models. On a box the Lagrangian
// q(x) = q_s(x) - s/2 |x - c|^2 with q_s convex (its Hessian shifted by s, proven positive
// definite in floating point) and c the box's centre; q_s lies above its tangent at any point
// y, whose least value over the box is exact in interval arithmetic, and |x - c|^2 is at most
// the box's half-diagonal squared. A y near the least value of q_s (a few sweeps of
// coordinate descent) makes the bound tight; a poor one only weakens it.
#include "global/lagrange.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "interval/interval.h"

namespace pv::global {

using interval::Ival;

namespace {

constexpr double INF = Ival::kInf;
// Curved columns beyond which the bound is not attempted (its cost grows with their square).
constexpr int kMaxCols = 300;
// Work per box of the coordinate descent, in entries of the Hessian visited.
constexpr double kSweepWork = 2e5;

}  // namespace

LagrangianBound::LagrangianBound(interval::IntervalModel& im, const std::vector<Ival>& box) : im_(im) {
  pvModelRec& m = im.model();
  const int M = m.m;
  n_ = m.n;
  quadratic_.assign(M + 1, 0);
  rows_.assign(M + 1, interval::QuadPoly());
  // the objective first: without it the rows are not worth reading
  for (int r = M; r >= 0; --r) {
    interval::QuadPoly& p = rows_[r];
    if (!quadraticRow(im, r, box.data(), p)) {
      if (r == M) return;
      continue;
    }
    quadratic_[r] = 1;
    if (r == M && m.sense < 0) {
      p.c = -p.c;
      for (auto& e : p.lin) e.second = -e.second;
      for (auto& e : p.quad) e.second = -e.second;
    }
  }
  usable_ = quadratic_[M];
}

void LagrangianBound::setMultipliers(const std::vector<double>& lam, double delta) {
  pvModelRec& m = im_.model();
  const int M = m.m;
  ready_ = false;
  if (!usable_) return;
  std::vector<double> mu(M + 1, 0.0);
  mu[M] = 1;
  for (int i = 0; i < M && i < (int)lam.size(); ++i) {
    double v = lam[i];
    if (!quadratic_[i] || !std::isfinite(v)) continue;
    char t = m.contype[i];
    mu[i] = t == 'L' ? std::max(v, 0.0) : t == 'G' ? std::min(v, 0.0) : t == 'E' ? v : 0.0;
  }
  // the Lagrangian's parts in interval arithmetic: the multipliers are exact numbers, the
  // rows' coefficients enclosures
  c0_ = Ival(0);
  lin_.assign(n_, Ival(0));
  // a row met within delta rather than exactly may raise the Lagrangian by |mu| delta
  slack_ = 0;
  for (int r = 0; r < M; ++r)
    if (mu[r] != 0 && delta > 0) slack_ = interval::up(slack_ + interval::up(std::fabs(mu[r]) * delta));
  std::map<std::pair<int, int>, Ival> h;
  for (int r = 0; r <= M; ++r) {
    if (mu[r] == 0) continue;
    const Ival w(mu[r]);
    c0_ = c0_ + w * rows_[r].c;
    for (auto& [j, a] : rows_[r].lin) lin_[j] = lin_[j] + w * a;
    for (auto& [ij, v] : rows_[r].quad) {
      auto it = h.emplace(ij, Ival(0)).first;
      it->second = it->second + w * v;
    }
  }
  if (!interval::formHessian(h, kMaxCols, cols_, hess_)) return;
  const int k = (int)cols_.size();
  // a shift proven for every Hessian within the enclosures: mid_ + t I passes the checked
  // factorisation and the radii's norm is at most sigma - t
  const double e = interval::deficit(hess_, k, 1, &mid_);
  // the factor is slack only: the factorisation's check covers the rounding of the shift and
  // deficit that of the radii's norm
  sigma_ = k > 0 ? interval::up(e * (1 + 1e-15)) : 0;
  if (!std::isfinite(sigma_)) return;
  ready_ = true;
}

double LagrangianBound::bound(const std::vector<Ival>& box, const std::vector<double>* at) {
  if (!ready_) return -INF;
  const int k = (int)cols_.size();
  // the columns the Lagrangian is linear in: their terms' least values
  std::vector<char> curved(n_, 0);
  for (int j : cols_) curved[j] = 1;
  Ival total = slack_ > 0 ? c0_ - Ival(slack_) : c0_;
  for (int j = 0; j < n_; ++j)
    if (!curved[j] && !(lin_[j].lo == 0 && lin_[j].hi == 0)) total = total + lin_[j] * box[j];
  if (k == 0) return std::isnan(total.lo) ? -INF : total.lo;
  std::vector<double> c(k), y(k), lo(k), hi(k), g(k);
  for (int a = 0; a < k; ++a) {
    const Ival& b = box[cols_[a]];
    if (!std::isfinite(b.lo) || !std::isfinite(b.hi)) return -INF;
    lo[a] = b.lo, hi[a] = b.hi;
    c[a] = 0.5 * b.lo + 0.5 * b.hi;
    double s = at && (int)at->size() == n_ ? (*at)[cols_[a]] : c[a];
    y[a] = std::min(std::max(std::isfinite(s) ? s : c[a], lo[a]), hi[a]);
  }
  // coordinate descent on the shifted (convex) Lagrangian from y, its gradient g kept
  const double s = sigma_;
  for (int a = 0; a < k; ++a) {
    double v = 0.5 * lin_[cols_[a]].lo + 0.5 * lin_[cols_[a]].hi + s * (y[a] - c[a]);
    for (int b = 0; b < k; ++b) v += mid_[a * k + b] * y[b];
    g[a] = v;
  }
  const int sweeps = std::max(4, std::min(200, (int)(kSweepWork / ((double)k * k))));
  for (int sweep = 0; sweep < sweeps; ++sweep) {
    double moved = 0, size = 0;
    for (int a = 0; a < k; ++a) {
      const double d = mid_[a * k + a] + s;
      double ya = d > 0 ? y[a] - g[a] / d : g[a] > 0 ? lo[a] : g[a] < 0 ? hi[a] : y[a];
      ya = std::min(std::max(ya, lo[a]), hi[a]);
      const double dy = ya - y[a];
      if (dy == 0 || !std::isfinite(dy)) continue;
      y[a] = ya;
      for (int b = 0; b < k; ++b) g[b] += mid_[b * k + a] * dy;
      g[a] += s * dy;
      moved = std::max(moved, std::fabs(dy));
      size = std::max(size, hi[a] - lo[a]);
    }
    if (!(moved > 1e-14 * size)) break;
  }
  // q_s(y) + q_s'(y) (x - y) over the box, q_s's parts at y enclosed
  Ival value(0), reach(0), spread(0);
  const Ival half(0.5), sig(s);
  for (int a = 0; a < k; ++a) {
    Ival hy(0);
    for (int b = 0; b < k; ++b)
      if (!(hess_[a * k + b].lo == 0 && hess_[a * k + b].hi == 0)) hy = hy + hess_[a * k + b] * Ival(y[b]);
    const Ival dc = Ival(y[a]) - Ival(c[a]);
    const Ival ga = lin_[cols_[a]] + hy + sig * dc;
    value = value + lin_[cols_[a]] * Ival(y[a]) + half * Ival(y[a]) * hy + half * sig * dc * dc;
    reach = reach + ga * (Ival(lo[a], hi[a]) - Ival(y[a]));
    // the farthest the box reaches from its centre in this column
    const double far = std::max((Ival(hi[a]) - Ival(c[a])).hi, (Ival(c[a]) - Ival(lo[a])).hi);
    spread = spread + Ival(far) * Ival(far);
  }
  total = total + value + reach - half * sig * Ival(spread.hi);
  return std::isnan(total.lo) ? -INF : total.lo;
}

}  // namespace pv::global

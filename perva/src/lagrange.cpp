// lagrange.cpp - the Lagrangian bound of quadratic models. On a box the Lagrangian
// q(x) = q_s(x) - s/2 |x - c|^2 with q_s convex (its Hessian shifted by s, proven positive
// definite in floating point) and c the box's centre; q_s lies above its tangent at any point
// y, whose least value over the box is exact in interval arithmetic, and |x - c|^2 is at most
// the box's half-diagonal squared. A y near the least value of q_s (a few sweeps of
// coordinate descent) makes the bound tight; a poor one only weakens it.
#include "lagrange.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "convex.h"

namespace {

constexpr double INF = Ival::kInf;
// Curved columns beyond which the bound is not attempted (its cost grows with their square).
constexpr int kMaxCols = 300;
// Work per box of the coordinate descent, in entries of the Hessian visited.
constexpr double kSweepWork = 2e5;

// choleskyPasses - true when the floating-point Cholesky factorisation of the symmetric k x k
// matrix a (row-major) plus t on its diagonal runs to completion after a further shift down
// by a margin for its rounding errors; then a + t I is positive definite.
bool choleskyPasses(const std::vector<double>& a, int k, double t) {
  const double u = std::numeric_limits<double>::epsilon() / 2;
  const double g = (k + 1) * u / (1 - (k + 1) * u);
  double trace = 0, most = 0;
  for (int i = 0; i < k; ++i) {
    trace += std::fabs(a[i * k + i] + t);
    most = std::max(most, std::fabs(a[i * k + i] + t));
  }
  // twice the margin the rounding errors of the factorisation need, with room for underflow
  const double margin = 2 * g / (1 - 2 * g) * trace + 1e-300 * k * (2 * k + 2 + most);
  std::vector<double> l(a);
  for (int i = 0; i < k; ++i) l[i * k + i] += t - margin;
  for (int j = 0; j < k; ++j) {
    double d = l[j * k + j];
    for (int p = 0; p < j; ++p) d -= l[j * k + p] * l[j * k + p];
    if (!(d > 0)) return false;
    d = std::sqrt(d);
    l[j * k + j] = d;
    for (int i = j + 1; i < k; ++i) {
      double v = l[i * k + j];
      for (int p = 0; p < j; ++p) v -= l[i * k + p] * l[j * k + p];
      l[i * k + j] = v / d;
    }
  }
  return true;
}

double up(double v) { return std::nextafter(v, INF); }

}  // namespace

LagrangianBound::LagrangianBound(IntervalModel& im, const std::vector<Ival>& box) : im_(im) {
  pvModelRec& m = im.model();
  const int M = m.m;
  n_ = m.n;
  quadratic_.assign(M + 1, 0);
  rowC_.assign(M + 1, 0.0);
  rowLin_.assign(M + 1, {});
  rowQuad_.assign(M + 1, {});
  // the objective first: without it the rows are not worth reading
  for (int r = M; r >= 0; --r) {
    QuadPoly p;
    if (!quadraticRow(im, r, box.data(), p)) {
      if (r == M) return;
      continue;
    }
    const double sign = r == M ? m.sense : 1.0;
    quadratic_[r] = 1;
    rowC_[r] = sign * p.c;
    for (auto& [j, a] : p.lin) rowLin_[r].push_back({j, sign * a});
    for (auto& [i, j, v] : p.quad) rowQuad_[r].push_back({{i, j}, sign * v});
  }
  usable_ = quadratic_[M];
}

void LagrangianBound::setMultipliers(const std::vector<double>& lam) {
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
  // the Lagrangian's parts in interval arithmetic: the multipliers are exact numbers, their
  // products with the rows' coefficients are not
  c0_ = Ival(0);
  lin_.assign(n_, Ival(0));
  std::map<std::pair<int, int>, Ival> h;
  for (int r = 0; r <= M; ++r) {
    if (mu[r] == 0) continue;
    const Ival w(mu[r]);
    c0_ = c0_ + w * Ival(rowC_[r]);
    for (auto& [j, a] : rowLin_[r]) lin_[j] = lin_[j] + w * Ival(a);
    for (auto& [ij, v] : rowQuad_[r]) {
      auto it = h.emplace(ij, Ival(0)).first;
      it->second = it->second + w * Ival(v);
    }
  }
  std::map<int, int> at;
  for (auto& [ij, v] : h) at.emplace(ij.first, 0), at.emplace(ij.second, 0);
  const int k = (int)at.size();
  if (k > kMaxCols) return;
  cols_.clear();
  for (auto& [j, pos] : at) pos = (int)cols_.size(), cols_.push_back(j);
  hess_.assign((size_t)k * k, Ival(0));
  for (auto& [ij, v] : h) {
    int a = at[ij.first], b = at[ij.second];
    // the second derivative of v x_i^2 is 2v, of v x_i x_j v on either side
    if (a == b) hess_[a * k + a] = v * Ival(2);
    else hess_[a * k + b] = hess_[b * k + a] = v;
  }
  mid_.resize(hess_.size());
  double radius = 0;  // the largest row sum of the entries' radii: a bound of the error's norm
  for (int i = 0; i < k; ++i) {
    double rs = 0;
    for (int j = 0; j < k; ++j) {
      const Ival& e = hess_[i * k + j];
      if (!std::isfinite(e.lo) || !std::isfinite(e.hi)) return;
      mid_[i * k + j] = 0.5 * e.lo + 0.5 * e.hi;
      rs = up(rs + up(e.hi - e.lo));
    }
    radius = std::max(radius, rs);
  }
  // the least shift the factorisation proves, within a tenth: 0 when it passes as it stands,
  // else by bisection of its logarithm below a Gershgorin bound
  double t = 0;
  if (k > 0 && !choleskyPasses(mid_, k, 0)) {
    double hi = 0, size = 0;
    for (int i = 0; i < k; ++i) {
      double off = 0;
      for (int j = 0; j < k; ++j) {
        size = std::max(size, std::fabs(mid_[i * k + j]));
        if (j != i) off += std::fabs(mid_[i * k + j]);
      }
      hi = std::max(hi, off - mid_[i * k + i]);
    }
    hi = std::max(hi, 1e-300) * 2 + 1e-12 * size;
    if (!choleskyPasses(mid_, k, hi)) return;
    double lo = std::max(1e-16 * size, 1e-300);
    if (choleskyPasses(mid_, k, lo)) hi = lo;
    while (hi > 1.1 * lo) {
      double mid = std::sqrt(lo) * std::sqrt(hi);
      if (choleskyPasses(mid_, k, mid)) hi = mid;
      else lo = mid;
    }
    t = hi;
  }
  sigma_ = k > 0 ? up(up(t + radius) * (1 + 1e-15)) : 0;
  if (!std::isfinite(sigma_)) return;
  ready_ = true;
}

double LagrangianBound::bound(const std::vector<Ival>& box, const std::vector<double>* at) {
  if (!ready_) return -INF;
  const int k = (int)cols_.size();
  // the columns the Lagrangian is linear in: their terms' least values
  std::vector<char> curved(n_, 0);
  for (int j : cols_) curved[j] = 1;
  Ival total = c0_;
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

// relax.cpp - the linear relaxation of a model on a box, solved with Clp.
#include "global/relax.h"

#include <algorithm>
#include <cmath>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinPackedMatrix.hpp>

#include "../ops/tavops.h"
#include "interval/interval.h"

namespace pv::global {

using api::QTerm;

using interval::Ival;

namespace {

constexpr double INF = Ival::kInf;
const double PI = std::acos(-1.0);
// Coefficients and right-hand sides beyond this are kept out of the simplex.
constexpr double kBig = kRelaxBig;

// Functions of one operand the relaxation knows the shape of.
enum Fn { F_POW, F_RECIP, F_EXP, F_EXPB, F_LN, F_SIN, F_COS, F_TAN, F_ABS, PRODUCT, QUOTIENT };

double fval(int k, double e, double x) {
  switch (k) {
    case F_POW: return std::pow(x, e);
    case F_RECIP: return 1 / x;
    case F_EXP: return std::exp(x);
    case F_EXPB: return std::exp(e * x);
    case F_LN: return std::log(x);
    case F_SIN: return std::sin(x);
    case F_COS: return std::cos(x);
    case F_TAN: return std::tan(x);
    default: return std::fabs(x);
  }
}

double fder(int k, double e, double x) {
  switch (k) {
    case F_POW: return e == 0 ? 0 : e * std::pow(x, e - 1);
    case F_RECIP: return -1 / (x * x);
    case F_EXP: return std::exp(x);
    case F_EXPB: return e * std::exp(e * x);
    case F_LN: return 1 / x;
    case F_SIN: return std::cos(x);
    case F_COS: return -std::sin(x);
    case F_TAN: return 1 + std::tan(x) * std::tan(x);
    default: return x < 0 ? -1 : 1;
  }
}

// sineShape - +1 when sin is convex all over [l, u], -1 when concave, else 0.
int sineShape(double l, double u) {
  double k = std::floor(l / PI);
  if (!(u <= (k + 1) * PI)) return 0;
  return std::fmod(k, 2.0) == 0 ? -1 : 1;  // sin >= 0 on [2k pi, (2k + 1) pi]: concave
}

// shape - +1 when f is convex on [l, u], -1 when concave, 0 when neither or not known.
int shape(int k, double e, double l, double u) {
  const double lnmax = std::log(tavops::INFVAL);
  switch (k) {
    case F_POW:
      if (e == std::round(e)) {
        long p = (long)e;
        if (p == 0 || p == 1) return 0;
        if (p > 0) return p % 2 == 0 ? 1 : l >= 0 ? 1 : u <= 0 ? -1 : 0;
        return l > 0 ? 1 : u < 0 ? (p % 2 == 0 ? 1 : -1) : 0;
      }
      if (l < 0) return 0;
      return e > 1 ? 1 : e > 0 ? -1 : l > 0 ? 1 : 0;
    case F_RECIP: return l > 0 ? 1 : u < 0 ? -1 : 0;
    case F_EXP: return u < lnmax ? 1 : 0;  // the value is held at 1e30 beyond
    case F_EXPB: return e * u < lnmax && e * l < lnmax ? 1 : 0;
    case F_LN: return l > 0 ? -1 : 0;
    case F_SIN: return sineShape(l, u);
    case F_COS: return sineShape(l + PI / 2, u + PI / 2);
    case F_TAN: {
      double c = std::round(0.5 * (l + u) / PI) * PI;
      if (!(l > c - PI / 2 && u < c + PI / 2)) return 0;
      return l >= c ? 1 : u <= c ? -1 : 0;
    }
    case F_ABS: return 1;
    default: return 0;
  }
}

bool sane(double v) { return std::isfinite(v) && std::fabs(v) <= kBig; }

void merge(std::vector<std::pair<int, double>>& t) {
  std::sort(t.begin(), t.end());
  size_t k = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (k > 0 && t[k - 1].first == t[i].first) t[k - 1].second += t[i].second;
    else t[k++] = t[i];
  }
  t.resize(k);
}

std::vector<int> unite(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> r;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(r));
  return r;
}

// Coefficients below this share of their row's largest are beyond the simplex, which drops
// them on loading.
constexpr double kTiny = 1e-9;

// Rounds of tangents of convex rows per relaxation.
constexpr int kTangentRounds = 3;

double fromCoin(double v) { return v <= -COIN_DBL_MAX ? -INF : v >= COIN_DBL_MAX ? INF : v; }
double toCoinInf(double v) { return v == -INF ? -COIN_DBL_MAX : v == INF ? COIN_DBL_MAX : v; }

}  // namespace

void CheckedLp::clear() {
  collb_.clear();
  colub_.clear();
  rlo_.clear();
  rhi_.clear();
  give_.clear();
  el_.clear();
  ri_.clear();
  ci_.clear();
  failed_ = false;
}

int CheckedLp::column(double lo, double hi) {
  collb_.push_back(toCoinInf(lo));
  colub_.push_back(toCoinInf(hi));
  return (int)collb_.size() - 1;
}

void CheckedLp::addRow(std::vector<std::pair<int, double>>& t, double lo, double hi,
                       double give) {
  merge(t);
  double most = 0;
  for (auto& [j, a] : t) {
    if (!std::isfinite(a)) return;
    most = std::max(most, std::fabs(a));
  }
  Ival side(std::isnan(lo) ? -INF : lo, std::isnan(hi) ? INF : hi);
  if (most == 0) {
    // no column left: the row holds or fails by its bounds alone
    failed_ = failed_ || side.lo > 0 || side.hi < 0;
    return;
  }
  // the row brought to a largest coefficient in [1, 2) by a power of two, which is exact
  const double p = std::ldexp(1.0, -std::ilogb(most));
  side = Ival(side.lo * p, side.hi * p);
  size_t k = 0;
  for (auto& [j, a] : t) {
    a *= p;
    if (std::fabs(a) >= kTiny) {
      t[k++] = {j, a};
      continue;
    }
    // a * x within its range over the column's bounds, taken over to the row's bounds
    Ival r = Ival(a) * Ival(fromCoin(collb_[j]), fromCoin(colub_[j]));
    side = Ival(side.lo == -INF || r.hi == INF ? -INF : side.lo - r.hi,
                side.hi == INF || r.lo == -INF ? INF : side.hi - r.lo);
    side = Ival(interval::down(side.lo), interval::up(side.hi));
  }
  t.resize(k);
  // bounds the simplex cannot take as numbers are no bounds
  if (!(std::fabs(side.lo) <= 1e15)) side.lo = -INF;
  if (!(std::fabs(side.hi) <= 1e15)) side.hi = INF;
  if (side.lo == -INF && side.hi == INF) return;
  if (t.empty()) {
    failed_ = failed_ || side.lo > 0 || side.hi < 0;
    return;
  }
  const int r = (int)rlo_.size();
  for (auto& [j, a] : t) ri_.push_back(r), ci_.push_back(j), el_.push_back(a);
  rlo_.push_back(toCoinInf(side.lo));
  rhi_.push_back(toCoinInf(side.hi));
  give_.push_back(std::isfinite(give) ? std::max(0.0, give * p) : 0.0);
}

double CheckedLp::scaleObjective(std::vector<double>& obj) {
  double scale = api::scaleObjective(obj), big = 0;
  for (double a : obj) big = std::max(big, std::fabs(a));
  if (big > 1e6 && std::isfinite(big)) {
    double down = std::ldexp(1.0, -std::ilogb(big));
    for (double& a : obj) a *= down;
    scale *= down;
  }
  return scale;
}

void CheckedLp::load(ClpSimplex& s, const double* obj) const {
  CoinPackedMatrix mat(false, ri_.data(), ci_.data(), el_.data(), (CoinBigIndex)el_.size());
  mat.setDimensions(rows(), columns());
  s.setLogLevel(0);
  s.loadProblem(mat, collb_.data(), colub_.data(), obj, rlo_.data(), rhi_.data());
}

void CheckedLp::append(ClpSimplex& s, int first) const {
  size_t e = el_.size();
  while (e > 0 && ri_[e - 1] >= first) --e;
  for (int r = first; r < rows(); ++r) {
    std::vector<int> cols;
    std::vector<double> els;
    for (; e < el_.size() && ri_[e] == r; ++e) cols.push_back(ci_[e]), els.push_back(el_[e]);
    s.addRow((int)cols.size(), cols.data(), els.data(), rlo_[r], rhi_[r]);
  }
}

double CheckedLp::bound(const double* obj, const double* y, std::vector<Ival>* rc,
                        bool exact) const {
  const int cols = columns(), m = rows();
  // the multipliers kept: a row's multiplier counts its lower bound when positive, its upper
  // when negative; one whose bound is infinite is taken as 0
  std::vector<double> u(m, 0.0);
  Ival total(0);
  for (int i = 0; i < m; ++i) {
    double v = y[i];
    if (!std::isfinite(v) || v == 0) continue;
    double b = v > 0 ? fromCoin(rlo_[i]) : fromCoin(rhi_[i]);
    if (!std::isfinite(b)) continue;
    u[i] = v;
    Ival side(b);
    if (exact) side = v > 0 ? side + Ival(give_[i]) : side - Ival(give_[i]);
    total = total + Ival(v) * side;
  }
  std::vector<Ival> r(cols);
  for (int j = 0; j < cols; ++j) r[j] = Ival(obj[j]);
  for (size_t e = 0; e < el_.size(); ++e)
    if (u[ri_[e]] != 0) r[ci_[e]] = r[ci_[e]] - Ival(u[ri_[e]]) * Ival(el_[e]);
  for (int j = 0; j < cols; ++j) total = total + r[j] * Ival(fromCoin(collb_[j]), fromCoin(colub_[j]));
  if (rc) rc->swap(r);
  return std::isnan(total.lo) ? -INF : total.lo;
}

bool CheckedLp::proveEmpty(const double* y) const {
  if (failed_) return true;
  if (!y) return false;
  const int cols = columns(), m = rows();
  std::vector<double> z(m);
  std::vector<Ival> a(cols);
  // z'Ax at most the combination of the rows' upper bounds (lower ones where z is negative),
  // rows whose bound on that side is infinite left out; both orientations of y are tried
  for (double sign : {1.0, -1.0}) {
    Ival cap(0);
    for (int i = 0; i < m; ++i) {
      double v = sign * y[i];
      double b = v > 0 ? fromCoin(rhi_[i]) : fromCoin(rlo_[i]);
      z[i] = v != 0 && std::isfinite(v) && std::isfinite(b) ? v : 0.0;
      if (z[i] != 0) cap = cap + Ival(z[i]) * Ival(b);
    }
    std::fill(a.begin(), a.end(), Ival(0));
    for (size_t e = 0; e < el_.size(); ++e)
      if (z[ri_[e]] != 0) a[ci_[e]] = a[ci_[e]] + Ival(z[ri_[e]]) * Ival(el_[e]);
    Ival reach(0);
    for (int j = 0; j < cols; ++j)
      if (!(a[j].lo == 0 && a[j].hi == 0))
        reach = reach + a[j] * Ival(fromCoin(collb_[j]), fromCoin(colub_[j]));
    if (reach.lo > cap.hi) return true;
  }
  return false;
}

bool CheckedLp::phaseOneEmpty() const {
  // the rows' violations as columns of their own: lo <= a'x + p - q <= hi, p, q >= 0, with
  // their sum minimised; the multipliers of its optimum combine the rows into one that the
  // columns' bounds cannot meet when the least violation is above 0
  const int cols = columns(), m = rows();
  std::vector<int> ri = ri_, ci = ci_;
  std::vector<double> el = el_, lb = collb_, ub = colub_, obj(cols, 0.0);
  for (int i = 0; i < m; ++i)
    for (double sign : {1.0, -1.0}) {
      ri.push_back(i);
      ci.push_back((int)lb.size());
      el.push_back(sign);
      lb.push_back(0);
      ub.push_back(COIN_DBL_MAX);
      obj.push_back(1);
    }
  CoinPackedMatrix mat(false, ri.data(), ci.data(), el.data(), (CoinBigIndex)el.size());
  mat.setDimensions(m, (int)lb.size());
  ClpSimplex t;
  t.setLogLevel(0);
  t.loadProblem(mat, lb.data(), ub.data(), obj.data(), rlo_.data(), rhi_.data());
  t.dual();
  if (t.status() != 0 || !(t.objectiveValue() > 0)) return false;
  return proveEmpty(t.dualRowSolution());
}

CheckedLp::Outcome CheckedLp::minimise(ClpSimplex& s, const double* obj, double* bound,
                                       std::vector<Ival>* rc, bool exact) const {
  if (failed_) return EMPTY;
  s.dual();
  if (s.status() == 1) {
    // an infeasible verdict stands on a proof: the simplex's ray, else the multipliers of the
    // least violation; the primal simplex gives a second opinion
    double* ray = s.infeasibilityRay();
    bool proven = proveEmpty(ray);
    delete[] ray;
    if (proven || phaseOneEmpty()) return EMPTY;
    s.primal();
  }
  if (s.status() != 0) return NONE;
  double b = this->bound(obj, s.dualRowSolution(), rc, exact);
  if (!std::isfinite(b)) return NONE;
  *bound = b;
  return BOUND;
}

int BoxRelaxation::column(Ival r, bool scaled) {
  // an auxiliary column is taken divided by the power of two of its size, so that the rows
  // tying terms of very different sizes keep coefficients the simplex can take
  double size = std::max(std::isfinite(r.lo) ? std::fabs(r.lo) : 0.0,
                         std::isfinite(r.hi) ? std::fabs(r.hi) : 0.0);
  double s = scaled && size > 0 ? std::ldexp(1.0, std::ilogb(size)) : 1.0;
  scale_.push_back(s);
  return lp_.column(r.lo / s, r.hi / s);
}

void BoxRelaxation::addRow(const Lin& e, double lo, double hi, double give) {
  // lo <= e.c + sum <= hi in the columns' own units
  if (!std::isfinite(e.c)) return;
  std::vector<std::pair<int, double>> t;
  t.reserve(e.t.size());
  for (auto& [j, a] : e.t) t.push_back({j, a * scale_[j]});
  lp_.addRow(t, lo - e.c, hi - e.c, give);
}

BoxRelaxation::Lin BoxRelaxation::form(double a, const Lin& x, double b, const Lin& y, double c,
                                       int w) {
  Lin s;
  s.c = a * x.c + b * y.c;
  for (auto& p : x.t) s.t.push_back({p.first, a * p.second});
  for (auto& p : y.t) s.t.push_back({p.first, b * p.second});
  s.t.push_back({w, c});
  return s;
}

BoxRelaxation::Lin BoxRelaxation::bilinear(const Lin& x, const Lin& y, Ival xr, Ival yr, Ival r,
                                           std::vector<int> deps) {
  int w = column(r);
  if (std::isfinite(xr.lo) && std::isfinite(xr.hi) && std::isfinite(yr.lo) && std::isfinite(yr.hi)) {
    // w >= xl y + yl x - xl yl, w >= xu y + yu x - xu yu,
    // w <= xu y + yl x - xu yl, w <= xl y + yu x - xl yu
    double xl = xr.lo, xu = xr.hi, yl = yr.lo, yu = yr.hi;
    double tol = 1e-12 * (1 + std::fabs(xl * yl) + std::fabs(xu * yu) + std::fabs(xu * yl) +
                          std::fabs(xl * yu));
    addRow(form(-yl, x, -xl, y, 1.0, w), -xl * yl - tol, INF);
    addRow(form(-yu, x, -xu, y, 1.0, w), -xu * yu - tol, INF);
    addRow(form(-yl, x, -xu, y, 1.0, w), -INF, -xu * yl + tol);
    addRow(form(-yu, x, -xl, y, 1.0, w), -INF, -xl * yu + tol);
  }
  terms_.push_back({PRODUCT, 0, w, x, y, std::move(deps), -1, node_.first});
  Lin o;
  o.t.push_back({w, 1.0});
  return o;
}

BoxRelaxation::Lin BoxRelaxation::quotient(const Lin& x, const Lin& y, Ival yr, Ival r,
                                           std::vector<int> deps) {
  // w = x / y, so x = w y: the envelopes of the product w y bound x
  int w = column(r);
  if (std::isfinite(r.lo) && std::isfinite(r.hi) && std::isfinite(yr.lo) && std::isfinite(yr.hi)) {
    double wl = r.lo, wu = r.hi, yl = yr.lo, yu = yr.hi;
    double tol = 1e-12 * (1 + std::fabs(wl * yl) + std::fabs(wu * yu) + std::fabs(wu * yl) +
                          std::fabs(wl * yu));
    // x - wl y - yl w >= -wl yl ...
    addRow(form(1.0, x, -wl, y, -yl, w), -wl * yl - tol, INF);
    addRow(form(1.0, x, -wu, y, -yu, w), -wu * yu - tol, INF);
    addRow(form(1.0, x, -wu, y, -yl, w), -INF, -wu * yl + tol);
    addRow(form(1.0, x, -wl, y, -yu, w), -INF, -wl * yu + tol);
  }
  terms_.push_back({QUOTIENT, 0, w, x, y, std::move(deps), -1, node_.first});
  Lin o;
  o.t.push_back({w, 1.0});
  return o;
}

BoxRelaxation::Lin BoxRelaxation::univariate(int kind, double e, const Lin& x, Ival xr, Ival r,
                                             std::vector<int> deps) {
  int w = column(r);
  int fid = -1;
  if (x.t.size() > 1 && node_.first >= 0) {
    auto it = std::find(formKey_.begin(), formKey_.end(), node_);
    fid = (int)(it - formKey_.begin());
    if (it == formKey_.end()) formKey_.push_back(node_), formRange_.push_back(xr);
    if (fid < (int)limits_->size()) {
      // the box's limit, widened a little so that a split's halves overlap
      Ival lim = (*limits_)[fid];
      double tol = 1e-9 * (1 + (std::isfinite(lim.lo) ? std::fabs(lim.lo) : 0) +
                           (std::isfinite(lim.hi) ? std::fabs(lim.hi) : 0));
      xr = interval::meet(xr, Ival(lim.lo - tol, lim.hi + tol));
      emptyForm_ = emptyForm_ || xr.empty();
    }
    formRange_[fid] = xr;
  }
  if (kind == F_LN) xr = interval::meet(xr, Ival(1e-30, INF));
  if (kind == F_POW && e != std::round(e)) xr = interval::meet(xr, Ival(0, INF));
  if (x.t.size() > 1 && (std::isfinite(xr.lo) || std::isfinite(xr.hi))) addRow(x, xr.lo, xr.hi);
  int sh = level_ >= 2 && !xr.empty() ? shape(kind, e, xr.lo, xr.hi) : 0;
  Lin none;
  if (kind == F_ABS && sh) {
    addRow(form(-1.0, x, 0.0, none, 1.0, w), 0, INF);  // w >= x
    addRow(form(1.0, x, 0.0, none, 1.0, w), 0, INF);   // w >= -x
  }
  if (sh) {
    // tangents on the convex side, the secant on the other
    std::vector<double> at;
    const double l = xr.lo, u = xr.hi;
    if (std::isfinite(l) && std::isfinite(u)) {
      int k = level_ >= 3 ? 4 : 2;
      for (int i = 0; i <= k; ++i) at.push_back(l + (u - l) * i / k);
    } else if (std::isfinite(l)) {
      at = {l, l + 1};
    } else if (std::isfinite(u)) {
      at = {u - 1, u};
    }
    for (double t : at) {
      if (kind == F_ABS) break;
      double f = fval(kind, e, t), d = fder(kind, e, t);
      if (!sane(f) || !sane(d) || !sane(t)) continue;
      double tol = 1e-10 * (1 + std::fabs(f) + std::fabs(d) * std::max(std::fabs(l), std::fabs(u)));
      if (!std::isfinite(tol)) tol = 1e-10 * (1 + std::fabs(f) + std::fabs(d * t));
      // w - d x >= f - d t (convex), <= (concave)
      Lin row = form(-d, x, 0.0, none, 1.0, w);
      if (sh > 0) addRow(row, f - d * t - tol, INF);
      else addRow(row, -INF, f - d * t + tol);
    }
    if (std::isfinite(l) && std::isfinite(u) && u > l) {
      double fl = fval(kind, e, l), fu = fval(kind, e, u);
      if (sane(fl) && sane(fu)) {
        double s = (fu - fl) / (u - l);
        double tol = 1e-10 * (1 + std::fabs(fl) + std::fabs(fu) + std::fabs(s) * (std::fabs(l) + std::fabs(u)));
        Lin row = form(-s, x, 0.0, none, 1.0, w);  // w - s x against fl - s l
        if (sh > 0) addRow(row, -INF, fl - s * l + tol);
        else addRow(row, fl - s * l - tol, INF);
      }
    }
  }
  terms_.push_back({kind, e, w, x, Lin(), std::move(deps), fid, node_.first});
  Lin o;
  o.t.push_back({w, 1.0});
  return o;
}

bool BoxRelaxation::buildRow(int row, const std::vector<Ival>& box, Lin& out) {
  using namespace tavops;
  pvModelRec& m = im_.model();
  const int M = m.m;
  out = Lin();
  node_ = {row, -1};
  if (!im_.coded(row)) {
    if (row == M) out.c = m.objconst;
    for (auto& [j, a] : im_.linear(row)) out.t.push_back({j, a});
    for (int k : im_.quadratic(row)) {
      const QTerm& q = m.quad[k];
      Lin xj, xk;
      xj.t.push_back({q.c1, 1.0});
      xk.t.push_back({q.c2, 1.0});
      Lin w;
      if (q.c1 == q.c2) {
        Ival xr = box[q.c1];
        w = univariate(F_POW, 2, xj, xr, xr * xr, {q.c1});
        for (auto& p : w.t) out.t.push_back({p.first, 0.5 * q.v * p.second});
      } else {
        Ival xr = box[q.c1], yr = box[q.c2];
        std::vector<int> deps = {std::min(q.c1, q.c2), std::max(q.c1, q.c2)};
        w = bilinear(xj, xk, xr, yr, xr * yr, deps);
        for (auto& p : w.t) out.t.push_back({p.first, q.v * p.second});
      }
    }
    return true;
  }
  interval::IntervalRow& code = im_.code(row);
  code.ranges(box.data());
  const int N = code.nodes();
  std::vector<Lin> L(N);
  std::vector<std::vector<int>> deps(N);
  auto scaled = [](const Lin& a, double s) {
    Lin r;
    r.c = a.c * s;
    for (auto& p : a.t) r.t.push_back({p.first, p.second * s});
    return r;
  };
  auto sum = [](const Lin& a, const Lin& b, double sb) {
    Lin r = a;
    r.c += sb * b.c;
    for (auto& p : b.t) r.t.push_back({p.first, sb * p.second});
    merge(r.t);
    return r;
  };
  for (int i = 0; i < N; ++i) {
    const Ival r = code.value(i);
    if (r.empty()) return false;
    node_ = {row, i};
    const int32_t* a = code.operands(i);
    const int k = code.count(i);
    for (int t = 0; t < k; ++t) deps[i] = unite(deps[i], deps[a[t]]);
    if (r.lo == r.hi && std::isfinite(r.lo)) {
      L[i].c = r.lo;  // the same value all over the box
      continue;
    }
    auto X = [&](int t) -> const Lin& { return L[a[t]]; };
    auto R = [&](int t) { return code.value(a[t]); };
    auto isConst = [&](int t) { return L[a[t]].t.empty(); };
    switch (code.op(i)) {
      case PUSHNUM: L[i].c = code.number(i); break;
      case PUSHVAR:
        L[i].t.push_back({code.column(i), 1.0});
        deps[i] = {code.column(i)};
        break;
      case PLUS: L[i] = sum(X(0), X(1), 1); break;
      case MINUS: L[i] = sum(X(0), X(1), -1); break;
      case NEGATE: L[i] = scaled(X(0), -1); break;
      case MULTIPLY:
        if (isConst(0)) L[i] = scaled(X(1), X(0).c);
        else if (isConst(1)) L[i] = scaled(X(0), X(1).c);
        else if (a[0] == a[1]) L[i] = univariate(F_POW, 2, X(0), R(0), r, deps[i]);
        else L[i] = bilinear(X(0), X(1), R(0), R(1), r, deps[i]);
        break;
      case DIVIDE:
        if (isConst(1) && std::fabs(X(1).c) >= 1e-30) L[i] = scaled(X(0), 1 / X(1).c);
        else if (isConst(0)) L[i] = scaled(univariate(F_RECIP, 0, X(1), R(1), Ival(1) / R(1), deps[i]), X(0).c);
        else L[i] = quotient(X(0), X(1), R(1), r, deps[i]);
        break;
      case POWER:
        if (isConst(1)) {
          double e = X(1).c;
          if (e == 1) L[i] = X(0);
          else L[i] = univariate(F_POW, e, X(0), R(0), r, deps[i]);
        } else if (isConst(0) && X(0).c > 0) {
          L[i] = univariate(F_EXPB, std::log(X(0).c), X(1), R(1), r, deps[i]);
        } else {
          L[i].t.push_back({column(r), 1.0});
        }
        break;
      case EXP: L[i] = univariate(F_EXP, 0, X(0), R(0), r, deps[i]); break;
      case LN: L[i] = univariate(F_LN, 0, X(0), R(0), r, deps[i]); break;
      case SIN: L[i] = univariate(F_SIN, 0, X(0), R(0), r, deps[i]); break;
      case COS: L[i] = univariate(F_COS, 0, X(0), R(0), r, deps[i]); break;
      case TAN: L[i] = univariate(F_TAN, 0, X(0), R(0), r, deps[i]); break;
      case ABS: L[i] = univariate(F_ABS, 0, X(0), R(0), r, deps[i]); break;
      default:
        // an operation without a relaxation: its range on the box
        L[i].t.push_back({column(r), 1.0});
        break;
    }
  }
  out = L[N - 1];
  return true;
}

void BoxRelaxation::measure(const std::vector<double>& lp) {
  const int n = im_.model().n;
  absViol_.assign(n, 0.0);
  relViol_.assign(n, 0.0);
  auto at = [&](const Lin& l) {
    double s = l.c;
    for (auto& [j, a] : l.t) s += a * lp[j];
    return s;
  };
  for (Term& t : terms_) {
    t.absErr = t.relErr = 0;
    if (t.row >= 0 && t.row < (int)met_.size() && met_[t.row]) continue;
    double w = lp[t.w], x = at(t.x), f;
    t.at = x;
    if (t.kind == PRODUCT) f = x * at(t.y);
    else if (t.kind == QUOTIENT) f = std::fabs(at(t.y)) > 1e-30 ? x / at(t.y) : w;
    else f = fval(t.kind, t.e, x);
    if (!std::isfinite(f)) continue;
    double v = std::fabs(w - f), rv = v / std::max(1.0, std::fabs(f));
    t.absErr = v;
    t.relErr = rv;
    for (int j : t.deps) {
      absViol_[j] += v;
      relViol_[j] += rv;
    }
  }
}

int BoxRelaxation::formToSplit(bool relative, Ival* range, double* at) const {
  const Term* most = nullptr;
  for (const Term& t : terms_) {
    double e = relative ? t.relErr : t.absErr;
    if (e > 1e-9 && (!most || e > (relative ? most->relErr : most->absErr))) most = &t;
  }
  if (!most || most->form < 0) return -1;
  const Ival r = formRange_[most->form];
  if (!(r.width() > 1e-9 * std::max(1.0, std::max(std::fabs(r.lo), std::fabs(r.hi)))) ||
      !std::isfinite(r.width()))
    return -1;
  *range = r;
  *at = most->at;
  return most->form;
}

BoxRelaxation::Outcome BoxRelaxation::build(const std::vector<Ival>& box,
                                            const std::vector<Ival>& limits, double delta,
                                            std::vector<double>& obj, double* objConst) {
  pvModelRec& m = im_.model();
  const int n = m.n, M = m.m;
  lp_.clear();
  scale_.clear();
  terms_.clear();
  limits_ = &limits;
  emptyForm_ = false;
  for (int j = 0; j < n; ++j) column(box[j], false);
  for (int i = 0; i < M; ++i) {
    Lin e;
    if (!buildRow(i, box, e)) return NONE;
    Ival t = im_.rowTarget(i, delta, box.data());
    double give = interval::widening(t, im_.rowTarget(i, 0));
    if (im_.coded(i)) t = t - Ival(m.rhs[i]);  // the code computes the activity less it
    double tol = 1e-9 * (1 + std::fabs(m.rhs[i]));
    addRow(e, t.lo - tol, t.hi + tol, give);
  }
  Lin o;
  if (!buildRow(M, box, o)) return NONE;
  merge(o.t);
  const int cols = lp_.columns();
  obj.assign(cols, 0.0);
  for (auto& [j, a] : o.t) {
    obj[j] = m.sense * a * scale_[j];
    if (!std::isfinite(obj[j])) return NONE;
  }
  *objConst = m.sense * o.c;
  if (!std::isfinite(o.c)) return NONE;
  if (emptyForm_) return EMPTY;
  for (int j = 0; j < cols; ++j)
    if (lp_.lower(j) > lp_.upper(j)) return EMPTY;
  return BOUND;
}

int BoxRelaxation::tangents(const std::vector<Ival>& box, double delta,
                            const std::vector<double>& x, bool add) {
  const int n = im_.model().n, M = im_.model().m;
  std::vector<double> at(n), c;
  for (int j = 0; j < n; ++j) at[j] = std::min(std::max(x[j], box[j].lo), box[j].hi);
  std::vector<Ival> g;
  Ival v;
  int added = 0;
  met_.assign(M, 0);
  for (int i = 0; i < M; ++i) {
    const int k = curv_[i];
    if (k != interval::CONVEX && k != interval::CONCAVE) continue;
    // a convex row lies above its tangent, so only its upper side is cut; a concave one's lower
    const Ival r = im_.rowTarget(i, delta, box.data());
    const double side = k == interval::CONVEX ? r.hi : r.lo;
    if (!std::isfinite(side) || !im_.linearise(i, box.data(), c, v, g, at.data())) continue;
    const double tol = 1e-7 * (1 + std::fabs(side));
    if (k == interval::CONVEX ? !(v.lo > side + tol) : !(v.hi < side - tol)) {
      // its terms' errors say nothing when the other side is open
      met_[i] = !std::isfinite(k == interval::CONVEX ? r.lo : r.hi);
      continue;
    }
    ++added;
    if (!add) continue;
    // the derivative at the point is an enclosure: its midpoint is taken, and its radius
    // times the farthest step from the point in the box moved into the row's bound
    Lin e;
    Ival rest = Ival(side) - (k == interval::CONVEX ? Ival(v.lo) : Ival(v.hi));
    bool ok = true;
    for (int j = 0; j < n && ok; ++j) {
      if (!(box[j].width() > 0) || (g[j].lo == 0 && g[j].hi == 0)) continue;
      const double gm = 0.5 * g[j].lo + 0.5 * g[j].hi;
      const double rad = std::max(gm - g[j].lo, g[j].hi - gm);
      const double reach = std::max(box[j].hi - c[j], c[j] - box[j].lo);
      ok = sane(gm) && sane(rad) && sane(reach);
      e.t.push_back({j, gm});
      Ival slack = Ival(rad) * Ival(reach);
      rest = rest + Ival(gm) * Ival(c[j]) + (k == interval::CONVEX ? slack : -slack);
    }
    // a row proven convex only up to a small shift may fall below its tangent by its excess
    if (excess_[i] > 0) rest = rest + (k == interval::CONVEX ? Ival(excess_[i]) : -Ival(excess_[i]));
    if (!ok || e.t.empty() || !std::isfinite(rest.lo) || !std::isfinite(rest.hi)) continue;
    const double give = interval::widening(r, im_.rowTarget(i, 0));
    if (k == interval::CONVEX) addRow(e, -INF, rest.hi, give);
    else addRow(e, rest.lo, INF, give);
  }
  return added;
}

void BoxRelaxation::curvatures(const std::vector<Ival>& box) {
  const int M = im_.model().m;
  curv_.assign(M, interval::CURVED);
  excess_.assign(M, 0.0);
  if (level_ >= 2)
    for (int i = 0; i < M; ++i) curv_[i] = interval::rowCurvature(im_, i, box.data(), &excess_[i]);
}

void BoxRelaxation::cutRounds(ClpSimplex& s, const std::vector<Ival>& box, double delta,
                              bool primal) {
  const int n = im_.model().n;
  for (int round = 0; round < kTangentRounds && s.status() == 0; ++round) {
    const double* p = s.primalColumnSolution();
    const std::vector<double> px(p, p + n);
    const int had = lp_.rows();
    if (tangents(box, delta, px, true) == 0) break;
    lp_.append(s, had);
    if (primal) s.primal(1);
    else s.dual();
  }
}

BoxRelaxation::Outcome BoxRelaxation::solve(const std::vector<Ival>& box, double delta,
                                            double* bound, std::vector<double>& x,
                                            const std::vector<Ival>& limits) {
  const int n = im_.model().n;
  std::vector<double> obj;
  double objConst = 0;
  Outcome built = build(box, limits, delta, obj, &objConst);
  if (built != BOUND) return built;
  curvatures(box);
  const int cols = lp_.columns(), rows = lp_.rows();
  // an objective of small slope, multiplied by its power of two: the simplex's dual tolerance
  // would otherwise take a vertex short of the optimum
  const double scale = CheckedLp::scaleObjective(obj);
  ClpSimplex s;
  lp_.load(s, obj.data());
  // boxes of the same model mostly give relaxations of the same shape: the last optimal
  // basis is the start
  if ((int)basis_.size() == cols + rows && basisCols_ == cols) s.copyinStatus(basis_.data());
  double b;
  std::vector<Ival> rc;
  // the bound of the points that meet the model's rows exactly: the widening lets the
  // relaxation gain up to its multipliers times the search's feasibility tolerance, more than
  // the optimality tolerance where the objective is small
  CheckedLp::Outcome o = lp_.minimise(s, obj.data(), &b, &rc, true);
  if (o == CheckedLp::EMPTY) return EMPTY;
  if (o != CheckedLp::BOUND) return NONE;
  unsigned char* st = s.statusCopy();
  basis_.assign(st, st + cols + rows);
  basisCols_ = cols;
  delete[] st;
  // rows convex on the box cut at the relaxation's point and the program solved again: the
  // envelopes of their terms one by one are looser than the row's own tangents. A failed or
  // weaker solve leaves the first one's bound and point, which the cuts do not change.
  const double* p0 = s.primalColumnSolution();
  std::vector<double> first(p0, p0 + cols);
  cutRounds(s, box, delta, false);
  bool cut = false;
  if (lp_.rows() > rows) {
    double tb;
    std::vector<Ival> trc;
    CheckedLp::Outcome to = lp_.minimise(s, obj.data(), &tb, &trc, true);
    if (to == CheckedLp::EMPTY) return EMPTY;
    if (to == CheckedLp::BOUND && tb >= b) {
      b = tb;
      rc.swap(trc);
      cut = true;
    }
  }
  double v = (Ival(objConst) + Ival(b / scale)).lo;
  if (!std::isfinite(v)) return NONE;
  *bound = v;
  const double* p = cut ? s.primalColumnSolution() : first.data();
  std::vector<double> px(p, p + n);
  tangents(box, delta, px, false);
  std::vector<double> lp(cols);
  for (int j = 0; j < cols; ++j) lp[j] = p[j] * scale_[j];
  x.assign(lp.begin(), lp.begin() + n);
  // the reduced costs' least magnitudes where their signs are certain
  rc_.resize(n);
  for (int j = 0; j < n; ++j) rc_[j] = (rc[j].lo > 0 ? rc[j].lo : rc[j].hi < 0 ? rc[j].hi : 0.0) / scale;
  measure(lp);
  return BOUND;
}

bool BoxRelaxation::tighten(std::vector<Ival>& box, double delta, double cutoff,
                            const std::vector<char>& which, const std::vector<Ival>& limits) {
  const int n = im_.model().n;
  std::vector<double> obj;
  double objConst = 0;
  Outcome built = build(box, limits, delta, obj, &objConst);
  if (built == EMPTY) return false;
  if (built != BOUND) return true;
  const int cols = lp_.columns();
  // the objective held at the incumbent's value as a row
  if (std::isfinite(cutoff)) {
    std::vector<std::pair<int, double>> c;
    for (int j = 0; j < cols; ++j)
      if (obj[j] != 0) c.push_back({j, obj[j]});
    double room = cutoff - objConst;
    lp_.addRow(c, -INF, room + 1e-7 * (1 + std::fabs(room)));
  }
  ClpSimplex s;
  std::vector<double> zero(cols, 0.0);
  lp_.load(s, zero.data());
  s.primal();
  if (s.status() != 0) return true;  // nothing to learn from it
  // the box the program's columns keep, on which its cuts hold
  curvatures(box);
  const std::vector<Ival> held = box;
  for (int j = 0; j < n; ++j) {
    if (!which[j] || !(box[j].width() > 0)) continue;
    for (int dir : {1, -1}) {
      s.setObjectiveCoefficient(j, dir);
      s.primal(1);
      cutRounds(s, held, delta, true);
      s.setObjectiveCoefficient(j, 0);
      if (s.status() != 0) continue;
      // the least of dir x_j that the multipliers prove
      zero[j] = dir;
      double v = lp_.bound(zero.data(), s.dualRowSolution());
      zero[j] = 0;
      if (!std::isfinite(v)) continue;
      v *= dir;
      double margin = 1e-7 * (1 + std::fabs(v));
      if (dir > 0 && v - margin > box[j].lo) box[j].lo = std::min(v - margin, box[j].hi);
      if (dir < 0 && v + margin < box[j].hi) box[j].hi = std::max(v + margin, box[j].lo);
    }
    if (im_.model().vartype[j] != 'C') {
      box[j] = Ival(std::ceil(box[j].lo - 1e-9), std::floor(box[j].hi + 1e-9));
      if (box[j].empty()) return false;
    }
  }
  return true;
}

}  // namespace pv::global

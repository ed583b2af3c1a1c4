// nlpcheck.cpp - the checks behind the outcomes of the nonlinear and quadratic solves.
#include "nlp/nlp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "form/form.h"
#include "interval/interval.h"
#include "tavops.h"

namespace pv::nlp {

using api::douParam;

using form::rowTerms;

namespace {

// termSize - |slope x|, the size of a term at x, or 0 where the slope has no bound (X^0.5 at 0,
// whose term vanishes there): such a slope measures nothing.
double termSize(double slope, double x) {
  const double t = std::fabs(slope * x);
  return std::isfinite(t) ? t : 0.0;
}

// pushedBound - the finite bound of column j (at x) onto which its slope left over (red, in the
// minimised sense), a good part of the sizes of the terms it sums (balance), pushes it from
// within twice the step its curvature (curve) allows: -1 the lower, 1 the upper, 0 none. A
// column so held ends a little inside where the solver's units make that distance small,
// however large it is against the column's own values; one that a row holds leaves over only
// the solver's error. A column that does not curve is pushed onto a bound within 1e-6 of the
// larger of 1 and the bound (a value near a bound of 0 is no measure of the distance).
int pushedBound(const pvModelRec& m, int j, double x, double red, double curve,
                double balance) {
  if (!(std::fabs(red) > 1e-2 * balance)) return 0;
  auto within = [&](double room, double bound) {
    return curve > 0 ? room * curve <= 2 * std::fabs(red)
                     : room <= 1e-6 * std::max(1.0, std::fabs(bound));
  };
  if (red > 0 && m.lb[j] > -PV_INFINITY && within(x - m.lb[j], m.lb[j])) return -1;
  if (red < 0 && m.ub[j] < PV_INFINITY && within(m.ub[j] - x, m.ub[j])) return 1;
  return 0;
}

// onBounds - moves the columns of r's point that end within near (1e-6) of their sizes (the
// larger of their values and, where bySize holds, the sizes the data give them) of a bound
// onto it, or that their slope pushes onto one (pushedBound, with r's multipliers: a point
// without them, whose rows may hold its columns where they are, is pushed nowhere), with
// toZero by the sizes those within the rounding of their sizes of 0 onto 0, and marks
// the rows that then hold at equality within near of their terms' size (or, by the sizes,
// 1e-9 of their terms where the columns reach); false where a row cannot be evaluated.
bool onBounds(pvModelRec& m, NlpRows& rows, NlpPoint& r, std::vector<char>& atRow,
              bool bySize = true, double near = 1e-6, bool toZero = false) {
  const int n = m.n, M = m.m;
  std::vector<double>& x = r.x;
  const int nnzJ = rows.nnzJac(), nnzH = rows.nnzHess();
  std::vector<int> ir(nnzJ), jc(nnzJ), hr(nnzH), hc(nnzH);
  std::vector<double> jac(nnzJ), terms(M, 0.0), g(n), hv(nnzH), lam = r.lam, curve(n, 0.0);
  lam.resize(M, 0.0);
  rows.jacPattern(ir.data(), jc.data());
  rows.hessPattern(hr.data(), hc.data());
  bool slopes = (int)r.lam.size() >= M && !rows.objGradient(x.data(), g.data()) && !rows.jacobian(x.data(), jac.data()) &&
                !rows.hessian(x.data(), m.sense, lam.data(), hv.data());
  finiteCurves(hv);
  std::vector<double> balance(n, 0.0);
  if (slopes) {
    for (int j = 0; j < n; ++j) {
      g[j] *= m.sense;
      balance[j] = std::fabs(g[j]);
    }
    for (int k = 0; k < nnzJ; ++k) {
      g[jc[k]] += jac[k] * lam[ir[k]];
      balance[jc[k]] += std::fabs(jac[k] * lam[ir[k]]);
    }
    for (int k = 0; k < nnzH; ++k) {
      if (hr[k] == hc[k]) curve[hr[k]] = hv[k];
      balance[hr[k]] += std::fabs(hv[k] * x[hc[k]]);
      if (hr[k] != hc[k]) balance[hc[k]] += std::fabs(hv[k] * x[hr[k]]);
    }
  }
  for (int j = 0; j < n; ++j) {
    double size = std::max(std::fabs(x[j]), bySize && j < (int)r.size.size() ? r.size[j] : 0.0);
    double tol = near * (size > 0 ? size : 1.0);
    int pushed = slopes ? pushedBound(m, j, x[j], g[j], curve[j], balance[j]) : 0;
    bool low = m.lb[j] > -PV_INFINITY && (x[j] - m.lb[j] <= tol || pushed < 0);
    bool up = m.ub[j] < PV_INFINITY && (m.ub[j] - x[j] <= tol || pushed > 0);
    if (low && !up) x[j] = m.lb[j];
    if (up && !low) x[j] = m.ub[j];
    // (a value within the rounding of the size the data give it of 0 is 0: at a root there
    // every term of its rows vanishes, and only 0 meets them to the size of their terms)
    if (toZero && !low && !up && bySize && std::fabs(x[j]) <= DBL_EPSILON * size) x[j] = 0;
  }
  if (rows.jacobian(x.data(), jac.data())) return false;
  // a row's terms at the point, and where its columns reach by the sizes the data give them
  // (a row that holds at 0 where the columns end near 0 is met within 1e-9 of those)
  std::vector<double> sized(M, 0.0);
  for (int k = 0; k < nnzJ; ++k) {
    int j = jc[k];
    terms[ir[k]] += termSize(jac[k], x[j]);
    if (bySize && j < (int)r.size.size()) sized[ir[k]] += termSize(jac[k], r.size[j]);
  }
  atRow.assign(M, 0);
  for (int i = 0; i < M; ++i) {
    double v;
    if (rows.value(i, x.data(), &v)) return false;
    double size = std::max({std::fabs(m.rhs[i]), std::fabs(v), terms[i]});
    atRow[i] = std::fabs(v - m.rhs[i]) <= std::max(near * size, 1e-9 * sized[i]);
  }
  return true;
}

// Slopes - the patterns of the rows' and the objective's derivatives, and their first
// derivatives at a point (the second derivatives' values are left to the caller).
struct Slopes {
  std::vector<int> ir, jc, hr, hc;
  std::vector<double> jac, g, hv;
  // at - the slopes at x; false where a row cannot be evaluated there.
  bool at(pvModelRec& m, NlpRows& rows, const double* x) {
    const int nnzJ = rows.nnzJac(), nnzH = rows.nnzHess();
    ir.resize(nnzJ);
    jc.resize(nnzJ);
    hr.resize(nnzH);
    hc.resize(nnzH);
    jac.resize(nnzJ);
    g.resize(m.n);
    hv.resize(nnzH);
    rows.jacPattern(ir.data(), jc.data());
    rows.hessPattern(hr.data(), hc.data());
    return !rows.objGradient(x, g.data()) && !rows.jacobian(x, jac.data());
  }
  // terms - per row of M, the size of its terms at x (the sum of |slope x_j|), the slopes taken
  // at x.
  std::vector<double> terms(int M, const double* x) const {
    std::vector<double> t(M, 0.0);
    for (size_t k = 0; k < jac.size(); ++k) t[ir[k]] += termSize(jac[k], x[jc[k]]);
    return t;
  }
};

// Along a ray p + t d: the slopes and second derivatives of every row (slot m the objective,
// in its minimised sense) and the sizes of their terms.
struct RayCurves {
  std::vector<double> slope, slopeTerms, curve, curveTerms;
};

// rayCurves - the slopes and second derivatives along d at p; false where a row cannot be
// evaluated there.
bool rayCurves(pvModelRec& m, NlpRows& rows, const std::vector<double>& p,
               const std::vector<double>& d, RayCurves& c) {
  const int n = m.n, M = m.m;
  const int nnzJ = rows.nnzJac(), nnzH = rows.nnzHess();
  Slopes sl;
  if (!sl.at(m, rows, p.data())) return false;
  auto& [ir, jc, hr, hc, jac, g, hv] = sl;
  std::vector<double> w(M, 0.0);
  c.slope.assign(M + 1, 0.0);
  c.slopeTerms.assign(M + 1, 0.0);
  c.curve.assign(M + 1, 0.0);
  c.curveTerms.assign(M + 1, 0.0);
  for (int k = 0; k < nnzJ; ++k) {
    c.slope[ir[k]] += jac[k] * d[jc[k]];
    c.slopeTerms[ir[k]] += std::fabs(jac[k] * d[jc[k]]);
  }
  for (int j = 0; j < n; ++j) {
    c.slope[M] += m.sense * g[j] * d[j];
    c.slopeTerms[M] += std::fabs(g[j] * d[j]);
  }
  for (int r = 0; r <= M; ++r) {
    if (!rows.curved(r)) continue;
    if (r < M) w[r] = 1;
    int err = rows.hessian(p.data(), r == M ? m.sense : 0.0, w.data(), hv.data());
    if (r < M) w[r] = 0;
    if (err) return false;
    for (int k = 0; k < nnzH; ++k) {
      double t = hv[k] * d[hr[k]] * d[hc[k]] * (hr[k] == hc[k] ? 1 : 2);
      c.curve[r] += t;
      c.curveTerms[r] += std::fabs(t);
    }
  }
  return true;
}

// fallsAllAlong - true when the objective's slope along d is below 0 at every point p + t d
// (t >= 0), by the enclosures of its derivatives over the box that the ray sweeps: the
// objective then falls without end at that slope at least, whatever it curves.
bool fallsAllAlong(pvModelRec& m, const std::vector<double>& p, const std::vector<double>& d) {
  interval::IntervalModel im(m);
  if (!im.ok()) return false;
  std::vector<interval::Ival> box(m.n), grad;
  for (int j = 0; j < m.n; ++j)
    box[j] = d[j] > 0   ? interval::Ival(p[j], interval::Ival::kInf)
             : d[j] < 0 ? interval::Ival(-interval::Ival::kInf, p[j])
                        : interval::Ival(p[j]);
  bool smooth = false;
  im.range(m.m, box.data(), &grad, &smooth);
  if (!smooth || (int)grad.size() != m.n) return false;
  interval::Ival slope(0);
  for (int j = 0; j < m.n; ++j)
    if (d[j] != 0) slope = slope + interval::Ival(m.sense * d[j]) * grad[j];
  return slope.hi < 0;
}

// rayHolds - true when the model is unbounded along p + t d (t >= 0) from the feasible point p:
// every bound kept (d_j of the sign a finite bound allows), every row's slope and second
// derivative along d on its side or 0 (within 1e-9 of their terms), the objective's slope
// below 0 (beyond 1e-7 of its terms) and its second derivative not above 0. That proves it for
// rows and objectives of degree two at most; rows given as code are also followed out along the
// ray (measured in the columns' units col) from as far as p lies out to 1e11 times that: each
// row still met to the feasibility tolerance of its size and the objective still falling at
// half its slope at p or more.
bool rayHolds(pvModelRec& m, NlpRows& rows, const std::vector<double>& p,
              const std::vector<double>& d, const std::vector<double>& col) {
  const int n = m.n, M = m.m;
  const double eps = 1e-9;
  double len = 0;
  for (int j = 0; j < n; ++j) {
    if (!std::isfinite(d[j]) || (d[j] < 0 && m.lb[j] > -PV_INFINITY) ||
        (d[j] > 0 && m.ub[j] < PV_INFINITY))
      return false;
    len = std::max(len, std::fabs(d[j]));
  }
  RayCurves c;
  if (len == 0 || !rayCurves(m, rows, p, d, c)) return false;
  for (int i = 0; i < M; ++i) {
    double s = c.slope[i], k = c.curve[i];
    double st = eps * c.slopeTerms[i], kt = eps * c.curveTerms[i];
    bool up = s > st || (std::fabs(s) <= st && k > kt);
    bool down = s < -st || (std::fabs(s) <= st && k < -kt);
    if ((m.contype[i] != 'G' && up) || (m.contype[i] != 'L' && down)) return false;
    if (m.contype[i] == 'E' && std::fabs(k) > kt) return false;
  }
  if (!(c.slope[M] < -1e-7 * c.slopeTerms[M])) return false;
  // (an objective that curves up along d may still fall all along it)
  if (c.curve[M] > eps * c.curveTerms[M] && !(m.nonlinear && fallsAllAlong(m, p, d))) return false;
  if (!m.nonlinear) return true;
  // rows given as code: followed out along the ray
  const double feasTol = std::max(douParam(m, PVPAR_NLP_FEASTOL, 1e-6), 1e-9);
  double reach = 1, unit = 0;
  for (int j = 0; j < n; ++j) {
    reach = std::max(reach, std::fabs(p[j]) / col[j]);
    unit = std::max(unit, std::fabs(d[j]) / col[j]);
  }
  std::vector<double> x(n);
  double before = 0, prev = 0, first = 0, f = 0;
  // a value held at a function's limit (@EXP at 1E30) is not the model's: a growth seen
  // through one shows nothing
  const long held = tavops::saturations();
  for (int step = 0; step <= 12; ++step) {
    double t = step == 0 ? 0 : reach / unit * std::pow(10.0, step - 1);
    for (int j = 0; j < n; ++j) x[j] = p[j] + t * d[j];
    double v;
    for (int i = 0; i < M; ++i) {
      if (rows.value(i, x.data(), &v) || !std::isfinite(v)) return false;
      double off = m.contype[i] == 'L' ? v - m.rhs[i] : m.contype[i] == 'G' ? m.rhs[i] - v
                                                      : std::fabs(v - m.rhs[i]);
      double terms = std::max({std::fabs(m.rhs[i]), std::fabs(v), t * c.slopeTerms[i]});
      if (off > feasTol * terms) return false;
    }
    if (rows.value(M, x.data(), &f) || !std::isfinite(f)) return false;
    f *= m.sense;
    // (a fall within the rounding of a large objective need only not rise; the whole way out
    // must fall)
    double fall = 0.5 * (t - prev) * c.slope[M];
    double round = 1e-12 * std::max(std::fabs(f), std::fabs(before));
    if (step > 0 && !(f - before <= fall || (-fall <= round && f - before <= round))) return false;
    if (step == 0) first = f;
    before = f;
    prev = t;
  }
  return tavops::saturations() == held && f - first <= 0.5 * prev * c.slope[M];
}

// The size past which a dense step is not taken, its work growing as the cube of it: the
// columns and rows of the polish's Newton system, the columns free to move of the
// second-order check.
constexpr int kNewtonSize = 300;

bool solveScaled(std::vector<double>& a, std::vector<double>& b, int n);

// solveDense - solves the n x n system a x = b (row-major, destroyed) by elimination with
// partial pivoting into b; false where a pivot falls below 1e-12 of its column's largest entry.
// The rows and columns are first brought to largest entries near 1 by powers of two (a few
// rounds of alternate row and column scaling): a curvature of 4E14 beside row slopes near 1
// would otherwise leave pivots that look like zeros.
bool solveDense(std::vector<double>& a, std::vector<double>& b, int n) {
  std::vector<double> rs(n, 1.0), cs(n, 1.0);
  for (int round = 0; round < 8; ++round) {
    bool moved = false;
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < n; ++i) {
        double big = 0;
        for (int j = 0; j < n; ++j)
          big = std::max(big, std::fabs(pass ? a[j * n + i] : a[i * n + j]));
        if (!(big > 0) || !std::isfinite(big)) continue;
        int e = std::ilogb(big);
        if (e > -2 && e < 2) continue;
        double f = std::ldexp(1.0, -(e + (e > 0 ? 1 : 0)) / 2);
        for (int j = 0; j < n; ++j) (pass ? a[j * n + i] : a[i * n + j]) *= f;
        (pass ? cs : rs)[i] *= f;
        moved = true;
      }
    if (!moved) break;
  }
  for (int i = 0; i < n; ++i) b[i] *= rs[i];
  if (!solveScaled(a, b, n)) return false;
  for (int j = 0; j < n; ++j) b[j] *= cs[j];
  return true;
}

// solveScaled - the elimination of solveDense on the scaled system.
bool solveScaled(std::vector<double>& a, std::vector<double>& b, int n) {
  std::vector<double> colMax(n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) colMax[j] = std::max(colMax[j], std::fabs(a[i * n + j]));
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int i = c + 1; i < n; ++i)
      if (std::fabs(a[i * n + c]) > std::fabs(a[p * n + c])) p = i;
    if (!(std::fabs(a[p * n + c]) > 1e-12 * colMax[c])) return false;
    if (p != c) {
      for (int j = 0; j < n; ++j) std::swap(a[p * n + j], a[c * n + j]);
      std::swap(b[p], b[c]);
    }
    for (int i = c + 1; i < n; ++i) {
      double f = a[i * n + c] / a[c * n + c];
      if (f == 0) continue;
      for (int j = c; j < n; ++j) a[i * n + j] -= f * a[c * n + j];
      b[i] -= f * b[c];
    }
  }
  for (int c = n - 1; c >= 0; --c) {
    double v = b[c];
    for (int j = c + 1; j < n; ++j) v -= a[c * n + j] * b[j];
    b[c] = v / a[c * n + c];
  }
  return true;
}

// independentRows - of the rows marked in atRow, in their order, those whose slopes in the
// free columns (free[j] their places, nfree of them) do not lie within the span of the slopes
// of the rows kept before them (by Gram-Schmidt on the columns scaled to a largest entry of 1,
// a row kept where at least 1e-9 of its length is left); kept[i] set for those. A row implied
// by others (a multiple, or more rows holding than free columns, as at a degenerate vertex)
// would make the step's system singular; the rows kept meet it where the model's rows are
// consistent, which the checks after the step confirm.
void independentRows(int M, const std::vector<int>& ir, const std::vector<int>& jc,
                     const std::vector<double>& jac, const std::vector<int>& free, int nfree,
                     const std::vector<char>& atRow, std::vector<char>& kept) {
  std::vector<std::vector<double>> dense(M);
  for (size_t k = 0; k < jac.size(); ++k)
    if (atRow[ir[k]] && free[jc[k]] >= 0) {
      auto& v = dense[ir[k]];
      if (v.empty()) v.assign(nfree, 0.0);
      v[free[jc[k]]] += jac[k];
    }
  // each column first brought to a largest entry of 1: a row is not taken for implied where it
  // differs from others only in a column of small units
  std::vector<double> big(nfree, 0.0);
  for (const auto& v : dense)
    for (int j = 0; j < (int)v.size(); ++j) big[j] = std::max(big[j], std::fabs(v[j]));
  for (auto& v : dense)
    for (int j = 0; j < (int)v.size(); ++j)
      if (big[j] > 0) v[j] /= big[j];
  std::vector<std::vector<double>> basis;
  kept.assign(M, 0);
  for (int i = 0; i < M; ++i) {
    if (!atRow[i] || dense[i].empty() || (int)basis.size() >= nfree) continue;
    std::vector<double>& v = dense[i];
    // unit - v brought to length 1; its length before
    auto unit = [&v] {
      double length = 0;
      for (double e : v) length += e * e;
      length = std::sqrt(length);
      if (length > 0 && std::isfinite(length))
        for (double& e : v) e /= length;
      return length;
    };
    const double length = unit();
    if (!(length > 0) || !std::isfinite(length)) continue;
    for (int twice = 0; twice < 2; ++twice)
      for (const auto& q : basis) {
        double d = 0;
        for (int j = 0; j < nfree; ++j) d += q[j] * v[j];
        for (int j = 0; j < nfree; ++j) v[j] -= d * q[j];
      }
    if (!(unit() > 1e-9)) continue;
    basis.push_back(std::move(v));
    kept[i] = 1;
  }
}


// vanishingSlopes - per row asked about (ask, curved rows; v their values at x, terms the
// sizes of their slopes' terms there), true where the row's slope at x is not told apart from
// none: in every column where it has a slope, a move of one column within its bounds cancels
// that slope through the row's second derivatives and leaves the row no further from its side
// than it is at x, or than the rounding of its terms (those of its slopes and of its second
// derivatives at x). Such a row ((X - 1)^2 + (Y - 2)^2 <= 0 near (1, 2), whose slopes there are
// whatever the solve's last step left) has no multiplier bounded against the objective's
// slope: one that balances it with the row's leftover slope is of the size of that rounding,
// not a price. (A row whose side lies a little off such a point, @SQRT of the side away, has
// its slopes there, and its price.) False for every row whose second derivatives cannot be
// evaluated (the check that follows fails the point then).
std::vector<char> vanishingSlopes(pvModelRec& m, NlpRows& rows, const double* x, const Slopes& sl,
                                  const std::vector<double>& v, const std::vector<double>& terms,
                                  const std::vector<char>& ask) {
  const int n = m.n, M = m.m;
  std::vector<char> out(M, 0);
  if (std::none_of(ask.begin(), ask.end(), [](char c) { return c != 0; })) return out;
  const int nnzH = rows.nnzHess();
  std::vector<std::vector<int>> entries(M);  // each row's places in the slopes
  for (size_t k = 0; k < sl.jac.size(); ++k)
    if (ask[sl.ir[k]]) entries[sl.ir[k]].push_back((int)k);
  std::vector<double> w(M, 0.0), hv(nnzH), a(n, 0.0), diag(n, 0.0);
  std::vector<std::vector<std::pair<int, double>>> cross(n);
  for (int i = 0; i < M; ++i) {
    if (!ask[i] || !rows.curved(i)) continue;
    w[i] = 1;
    const int err = rows.hessian(x, 0.0, w.data(), hv.data());
    w[i] = 0;
    if (err) continue;
    std::vector<int> touched;
    double curved = 0;  // the size of the row's second-order terms at x
    for (int k : entries[i]) a[sl.jc[k]] += sl.jac[k];
    for (int k = 0; k < nnzH; ++k) {
      if (hv[k] == 0 || !std::isfinite(hv[k])) continue;
      const int p = sl.hr[k], q = sl.hc[k];
      if (p == q) {
        diag[p] += hv[k];
        curved += 0.5 * std::fabs(hv[k] * x[p] * x[p]);
      } else {
        cross[p].push_back({q, hv[k]});
        cross[q].push_back({p, hv[k]});
        curved += std::fabs(hv[k] * x[p] * x[q]);
      }
      touched.push_back(p);
      touched.push_back(q);
    }
    const double off = v[i] - m.rhs[i];
    const double room = std::max(std::fabs(off), 64 * DBL_EPSILON *
                                                     std::max({std::fabs(m.rhs[i]), std::fabs(v[i]), terms[i], curved}));
    // cancels - a move of column k by d stays within the bounds and leaves the row within room
    // of its side
    auto cancels = [&](int k, double d) {
      const double y = x[k] + d;
      return std::isfinite(d) && y >= m.lb[k] && y <= m.ub[k] &&
             std::fabs(off + a[k] * d + 0.5 * diag[k] * d * d) <= room;
    };
    bool all = true;
    for (int e : entries[i]) {
      const int j = sl.jc[e];
      if (a[j] == 0) continue;
      bool gone = diag[j] != 0 && cancels(j, -a[j] / diag[j]);
      for (size_t c = 0; c < cross[j].size() && !gone; ++c)
        gone = cancels(cross[j][c].first, -a[j] / cross[j][c].second);
      if (!gone) {
        all = false;
        break;
      }
    }
    out[i] = all;
    for (int k : entries[i]) a[sl.jc[k]] = 0;
    for (int j : touched) diag[j] = 0, cross[j].clear();
  }
  return out;
}

// steepSides - per column, the way its slopes without bound (a power below 1 at the end of its
// domain: X^0.5 at 0) push the minimised Lagrangian at x with the rows' multipliers lam: 1 up
// as the column grows, -1 down, 0 where every slope that counts is finite; 2 where no way can
// be told: a slope that is no number, or unbounded ones of both ways. A row that does not hold
// (holds) takes no part. A row that holds with such a slope but whose multiplier carries less
// than a thousandth of the balance of each of its other columns is let go (its multiplier in
// lam set to 0): a point that passes without it passes with it, and a small multiplier may
// stand for none, where the unbounded slope's balance is of second order.
std::vector<int> steepSides(const pvModelRec& m, const Slopes& sl, std::vector<double>& lam,
                            const std::vector<char>& holds) {
  const int n = m.n, M = m.m;
  std::vector<int> way(n, 0);
  auto add = [&way](int j, double slope) {
    const int w = std::isnan(slope) ? 2 : slope > 0 ? 1 : -1;
    way[j] = way[j] == 0 || way[j] == w ? w : 2;
  };
  for (int j = 0; j < n; ++j)
    if (!std::isfinite(sl.g[j])) add(j, m.sense * sl.g[j]);
  std::vector<double> balance(n, 0.0), share(M, 0.0);
  for (int j = 0; j < n; ++j)
    if (std::isfinite(sl.g[j])) balance[j] = std::fabs(sl.g[j]);
  for (size_t k = 0; k < sl.jac.size(); ++k)
    if (std::isfinite(sl.jac[k])) balance[sl.jc[k]] += std::fabs(sl.jac[k] * lam[sl.ir[k]]);
  for (size_t k = 0; k < sl.jac.size(); ++k)
    if (const double b = balance[sl.jc[k]]; std::isfinite(sl.jac[k]) && b > 0)
      share[sl.ir[k]] = std::max(share[sl.ir[k]], std::fabs(sl.jac[k] * lam[sl.ir[k]]) / b);
  for (size_t k = 0; k < sl.jac.size(); ++k) {
    const int i = sl.ir[k];
    if (!holds[i] || std::isfinite(sl.jac[k])) continue;
    if (share[i] >= 1e-3) add(sl.jc[k], sl.jac[k] * lam[i]);
    else lam[i] = 0;
  }
  return way;
}


// boundlessHeld - for each column that steepSides finds pushed one way without bound (steep),
// the bound or the linear row of its column alone (holds: the rows at equality) that holds it
// against that push: its multiplier (zl, zu, or the row's in lam) set to PV_INFINITY of its
// side. False where a column has none, or its way cannot be told.
bool boundlessHeld(pvModelRec& m, const std::vector<double>& x, const std::vector<int>& steep,
                   const std::vector<char>& holds, std::vector<double>& zl,
                   std::vector<double>& zu, std::vector<double>& lam) {
  BoundRows taken;
  for (int j = 0; j < m.n; ++j) {
    if (steep[j] == 0) continue;
    const bool fixed = m.lb[j] == m.ub[j];
    if (steep[j] == 1 && (fixed || x[j] == m.lb[j])) {
      zl[j] = PV_INFINITY;
      continue;
    }
    if (steep[j] == -1 && (fixed || x[j] == m.ub[j])) {
      zu[j] = PV_INFINITY;
      continue;
    }
    if (steep[j] == 2) return false;
    if (taken.low.empty()) {
      std::vector<double> xl(m.n), xu(m.n), gl(m.m), gu(m.m);
      nlpBounds(m, xl.data(), xu.data(), gl.data(), gu.data(), &taken);
    }
    const int i = steep[j] == 1 ? taken.low[j] : taken.up[j];
    const bool alone = i >= 0 && std::none_of(taken.fixed.begin(), taken.fixed.end(),
                                              [i](const BoundRows::Fixed& f) { return f.row == i; });
    if (!alone || !holds[i]) return false;
    lam[i] = -steep[j] * (taken.coef[i] > 0 ? 1 : -1) * PV_INFINITY;
  }
  return true;
}

// termsOver - the size of the objective's terms over the columns' sizes u: its slopes g times
// u, and its second derivatives hv (at hr, hc) times u in both columns, a column's size taken
// as the distance over which its curvature holds where curveReach found one (held): near the
// end of its domain a power's slope and curvature grow without bound, its size does not.
double termsOver(const std::vector<double>& u, const std::vector<double>& g,
                 const std::vector<int>& hr, const std::vector<int>& hc,
                 const std::vector<double>& hv, const std::vector<double>& held) {
  auto over = [&](int j) { return held[j] >= 0 ? held[j] : u[j]; };
  double t = 0;
  for (size_t j = 0; j < g.size(); ++j) t += std::fabs(over((int)j) * g[j]);
  for (size_t k = 0; k < hv.size(); ++k) t += std::fabs(hv[k] * over(hr[k]) * over(hc[k]));
  return t;
}

// curveReach - per column, the distance over which its objective's second derivative (hv at
// x, in the pattern hr, hc) describes it where that is far shorter than its reach s: the slope
// g over the second derivative, for a column whose second derivative changes by half or more
// a step of that distance away on a side (a power below 2 a little off the end of its domain,
// (X - a)^0.5 at a + 1E-5, curves without bound toward it); -1 elsewhere. Such a curvature
// measures nothing of the objective's size beyond that distance.
std::vector<double> curveReach(pvModelRec& m, NlpRows& rows, const std::vector<double>& x,
                               const std::vector<double>& g, const std::vector<double>& s,
                               const std::vector<int>& hr, const std::vector<int>& hc,
                               const std::vector<double>& hv) {
  const int n = m.n;
  std::vector<double> len(n, -1.0), diag(n, 0.0);
  for (size_t k = 0; k < hv.size(); ++k)
    if (hr[k] == hc[k]) diag[hr[k]] += hv[k];
  std::vector<int> ask;
  for (int j = 0; j < n; ++j) {
    const double l = diag[j] != 0 ? std::fabs(g[j] / diag[j]) : 0.0;
    if (l > 0 && l < 1e-2 * std::max(std::fabs(x[j]), s[j])) ask.push_back(j);
  }
  if (ask.empty()) return len;
  // (a side where the second derivatives have no value for all the steps together tells
  // nothing of one column's; where neither side has one, each column counts as changed)
  std::vector<char> changed(n, 0);
  std::vector<double> y, none(m.m, 0.0), hy(hv.size()), dy(n);
  bool told = false;
  for (int side : {-1, 1}) {
    y = x;
    for (int j : ask) y[j] += side * std::fabs(g[j] / diag[j]);
    if (rows.hessian(y.data(), m.sense, none.data(), hy.data()) != 0) continue;
    told = true;
    std::fill(dy.begin(), dy.end(), 0.0);
    for (size_t k = 0; k < hy.size(); ++k)
      if (hr[k] == hc[k]) dy[hr[k]] += hy[k];
    for (int j : ask)
      if (!(std::fabs(dy[j] - diag[j]) <= 0.5 * std::fabs(diag[j]))) changed[j] = 1;
  }
  for (int j : ask)
    if (changed[j] || !told) len[j] = std::fabs(g[j] / diag[j]);
  return len;
}
}  // namespace

void finiteCurves(std::vector<double>& hv) {
  for (double& v : hv)
    if (!std::isfinite(v)) v = 0;
}

bool newtonStep(pvModelRec& m, NlpRows& rows, NlpPoint& r, const std::vector<char>& atRow) {
  const int n = m.n, M = m.m;
  const int nnzJ = rows.nnzJac(), nnzH = rows.nnzHess();
  std::vector<int> ir(nnzJ), jc(nnzJ), hr(nnzH), hc(nnzH);
  std::vector<double> jac(nnzJ), g(n), hv(nnzH), lam = r.lam, act(M, 0.0);
  lam.resize(M, 0.0);
  rows.jacPattern(ir.data(), jc.data());
  rows.hessPattern(hr.data(), hc.data());
  if (rows.objGradient(r.x.data(), g.data()) || rows.jacobian(r.x.data(), jac.data()) ||
      rows.hessian(r.x.data(), m.sense, lam.data(), hv.data()))
    return false;
  // the columns off their bounds move, but for those whose slope there has no bound (X held by
  // a row X >= 1 beside (X - 1)^0.5), which stay where they are
  std::vector<char> pole(n, 0);
  for (int j = 0; j < n; ++j) pole[j] = !std::isfinite(g[j]);
  for (int k = 0; k < nnzJ; ++k)
    if (!std::isfinite(jac[k])) pole[jc[k]] = 1;
  std::vector<int> col(n, -1);
  int free = 0, held = 0;
  for (int j = 0; j < n; ++j)
    if (r.x[j] != m.lb[j] && r.x[j] != m.ub[j] && !pole[j]) col[j] = free++;
  for (int i = 0; i < M; ++i) held += atRow[i] != 0;
  if (free + held == 0 || free + held > kNewtonSize) return false;
  for (int i = 0; i < M; ++i)
    if (atRow[i] && rows.value(i, r.x.data(), &act[i])) return false;
  // [H J'; J 0] [dx; lam] = [-slope; rhs - activity] over the rows in taken
  auto solveWith = [&](const std::vector<char>& taken, double ridge = 0) {
    std::vector<int> row(M, -1);
    int size = free;
    for (int i = 0; i < M; ++i)
      if (taken[i]) row[i] = size++;
    if (size == 0) return false;
    std::vector<double> a((size_t)size * size, 0.0), b(size, 0.0);
    for (int j = 0; j < n; ++j)
      if (col[j] >= 0) b[col[j]] = -m.sense * g[j];
    for (int k = 0; k < nnzH; ++k) {
      int p = col[hr[k]], q = col[hc[k]];
      if (p < 0 || q < 0) continue;
      a[(size_t)p * size + q] += hv[k];
      if (p != q) a[(size_t)q * size + p] += hv[k];
    }
    for (int k = 0; k < nnzJ; ++k) {
      int p = row[ir[k]], q = col[jc[k]];
      if (p < 0 || q < 0) continue;
      a[(size_t)p * size + q] += jac[k];
      a[(size_t)q * size + p] += jac[k];
    }
    for (int p = 0; p < free; ++p) a[(size_t)p * size + p] += ridge;
    for (int i = 0; i < M; ++i)
      if (row[i] >= 0) b[row[i]] = m.rhs[i] - act[i];
    // a free column that nothing in the system moves (no slope, no curvature, no entry in a
    // held row: the column a model without one is given) keeps its value
    for (int p = 0; p < free; ++p) {
      bool empty = b[p] == 0;
      for (int q = 0; q < size && empty; ++q) empty = a[(size_t)p * size + q] == 0;
      if (empty) a[(size_t)p * size + p] = 1;
    }
    if (!solveDense(a, b, size)) return false;
    for (int j = 0; j < n; ++j)
      if (col[j] >= 0) r.x[j] += b[col[j]];
    r.lam.assign(M, 0.0);
    for (int i = 0; i < M; ++i)
      if (row[i] >= 0) r.lam[i] = b[row[i]];
    return true;
  };
  if (solveWith(atRow)) return true;
  std::vector<char> kept;
  independentRows(M, ir, jc, jac, col, free, atRow, kept);
  if (kept != atRow && solveWith(kept)) return true;
  // where the objective is flat along a direction (a function of X - 0.24*Y alone), the step
  // in the others: the curvature given a ridge of 1e-9 of its largest entry
  double big = 0;
  for (int k = 0; k < nnzH; ++k)
    if (col[hr[k]] >= 0 && col[hc[k]] >= 0) big = std::max(big, std::fabs(hv[k]));
  if (big > 0 && std::isfinite(big) && solveWith(kept, 1e-9 * big)) return true;
  // no curvature that counts among the free columns (the objective leaves them alone and the
  // held rows' multipliers have all but vanished): where the objective has no slope along the
  // held rows either, a ridge of any size gives the least step onto them, and the rows'
  // slopes set its scale
  big = 0;
  for (int k = 0; k < nnzJ; ++k)
    if (kept[ir[k]] && col[jc[k]] >= 0) big = std::max(big, std::fabs(jac[k]));
  return big > 0 && std::isfinite(big) && solveWith(kept, 1e-9 * big);
}

bool kktHolds(pvModelRec& m, NlpRows& rows, NlpPoint& r) {
  const int n = m.n, M = m.m;
  const double feasTol = std::max(douParam(m, PVPAR_NLP_FEASTOL, 1e-6), 1e-9);
  const double optTol = std::max(douParam(m, PVPAR_NLP_OPTTOL, 1e-8), 1e-9);
  std::vector<double>& x = r.x;
  for (int j = 0; j < n; ++j) x[j] = std::min(std::max(x[j], m.lb[j]), m.ub[j]);
  std::vector<double> lam = r.lam;
  lam.resize(M, 0.0);
  for (int i = 0; i < M; ++i) {
    if (m.contype[i] == 'L') lam[i] = std::max(lam[i], 0.0);
    if (m.contype[i] == 'G') lam[i] = std::min(lam[i], 0.0);
  }
  const int nnzJ = rows.nnzJac(), nnzH = rows.nnzHess();
  Slopes sl;
  if (!sl.at(m, rows, x.data())) return false;
  auto& [ir, jc, hr, hc, jac, g, hv] = sl;
  std::vector<double> v(M + 1);  // the rows' values and the objective's
  const long capped = tavops::saturations();
  for (int i = 0; i <= M; ++i)
    if (rows.value(i, x.data(), &v[i])) return false;
  if (tavops::saturations() != capped) return false;  // through @EXP held at 1E30: not the model's
  std::vector<double> rowTerms = sl.terms(M, x.data()), red(n), s(n);
  // a row whose slope vanishes within its tolerance at the point balances nothing
  {
    std::vector<char> ask(M, 0);
    for (int i = 0; i < M; ++i) ask[i] = lam[i] != 0 && rows.curved(i);
    const std::vector<char> none = vanishingSlopes(m, rows, x.data(), sl, v, rowTerms, ask);
    for (int i = 0; i < M; ++i)
      if (none[i]) lam[i] = 0;
  }
  // rows: met to the size of their terms; the room each leaves on the side of its multiplier
  double gap = 0;
  std::vector<char> holds(M);
  for (int i = 0; i < M; ++i) {
    double terms = std::max({std::fabs(m.rhs[i]), std::fabs(v[i]), rowTerms[i]});
    double below = std::max(0.0, m.rhs[i] - v[i]), above = std::max(0.0, v[i] - m.rhs[i]);
    double off = m.contype[i] == 'L' ? above : m.contype[i] == 'G' ? below : below + above;
    if (!(off <= feasTol * terms)) return false;
    holds[i] = below + above <= feasTol * terms;
    gap += std::fabs(lam[i]) * (m.contype[i] == 'L' ? below : m.contype[i] == 'G' ? above : 0);
  }
  // a slope without bound (X^0.5 at 0) is balanced only by a bound it pushes against, or a
  // linear row of its column alone that holds as one (X >= 1 beside (X - 1)^0.5): the
  // objective rises without bound into the box there, and the bound's or row's multiplier has
  // none. Everywhere else the point is none; the checks below take such slopes as 0.
  const std::vector<int> steep = steepSides(m, sl, lam, holds);
  std::vector<double> zl(n, 0.0), zu(n, 0.0);
  if (!boundlessHeld(m, x, steep, holds, zl, zu, lam)) return false;
  for (double& e : g)
    if (!std::isfinite(e)) e = 0;
  for (double& e : jac)
    if (!std::isfinite(e)) e = 0;
  // columns: the slope left over once the rows' multipliers are taken off
  for (int j = 0; j < n; ++j) {
    red[j] = m.sense * g[j];
    double known = j < (int)r.size.size() ? r.size[j] : 0.0;
    s[j] = std::max(std::fabs(x[j]), known > 0 ? known : 1.0);
  }
  for (int k = 0; k < nnzJ; ++k) red[jc[k]] += jac[k] * lam[ir[k]];
  // the objective's own size at the point and where its columns may reach (without a size from
  // the model's data, a column's own unit): the first measures what the multipliers gain, the
  // second, which is the larger, what a column's slope left over may cost. Both leave the
  // multipliers out, which may be large where they cancel each other.
  std::vector<double> none(M, 0.0), known(n);
  if (rows.hessian(x.data(), m.sense, none.data(), hv.data())) return false;
  finiteCurves(hv);
  for (int j = 0; j < n; ++j)
    known[j] = std::max(std::fabs(x[j]), j < (int)r.size.size() ? r.size[j] : 0.0);
  // (a column's second derivatives measured over the distance they hold where that is short:
  // curveReach)
  const std::vector<double> held = curveReach(m, rows, x, g, s, hr, hc, hv);
  auto over = [&held](int j, double v) { return held[j] >= 0 ? held[j] : v; };
  // sized: the reach of the sizes the data give
  const double size = termsOver(x, g, hr, hc, hv, held), reach = termsOver(s, g, hr, hc, hv, held),
               sized = termsOver(known, g, hr, hc, hv, held);
  // each column's balance: the sizes of the terms it sums (the objective's slope, in its
  // second derivatives' terms too, and the rows' multiplied slopes), which bound its rounding
  std::vector<double> balance(n), curve(n, 0.0);
  for (int j = 0; j < n; ++j) balance[j] = std::fabs(g[j]);
  for (int k = 0; k < nnzJ; ++k) balance[jc[k]] += std::fabs(jac[k] * lam[ir[k]]);
  for (int k = 0; k < nnzH; ++k) {
    balance[hr[k]] += std::fabs(hv[k] * over(hc[k], x[hc[k]]));
    if (hr[k] != hc[k]) balance[hc[k]] += std::fabs(hv[k] * over(hr[k], x[hr[k]]));
    else curve[hr[k]] = std::fabs(hv[k]);
  }
  if (!std::isfinite(reach) || !std::isfinite(size) || !std::isfinite(sized)) return false;
  for (int j = 0; j < n && reach > 0; ++j) {
    if (steep[j]) continue;
    // a slope left over that is negligible against the column's balance, or worth nothing
    // over the column's reach (where the column curves, over the step its curvature allows,
    // unless that step carries it onto a bound: pushedBound; where it does not curve, only a
    // slope small against its balance); else a bound's multiplier.
    // (The objective's size alone would pass the slope of a straight column beside a large
    // offset square, where nothing stops the column.)
    double left = std::fabs(red[j]);
    double worth = curve[j] > 0 ? std::min(left * s[j], 0.5 * left * left / curve[j])
                                : left * s[j];
    if (left <= optTol * balance[j] ||
        ((curve[j] > 0 || left <= 1e-4 * balance[j]) && worth <= optTol * reach &&
         !pushedBound(m, j, x[j], red[j], curve[j], balance[j])))
      continue;
    if (red[j] > 0 && m.lb[j] > -PV_INFINITY) {
      gap += red[j] * (x[j] - m.lb[j]);
      zl[j] = red[j];
    } else if (red[j] < 0 && m.ub[j] < PV_INFINITY) {
      gap -= red[j] * (m.ub[j] - x[j]);
      zu[j] = -red[j];
    } else {
      return false;
    }
  }
  // (where the objective's terms vanish at the point, as at a degenerate optimum at 0, what
  // the multipliers gain is measured against a small part of its size over the sizes the
  // model's data give its columns; without an objective every feasible point is optimal)
  if (reach > 0 && !(gap <= optTol * (size + 1e-4 * sized))) return false;
  r.lam = std::move(lam);
  r.zl = std::move(zl);
  r.zu = std::move(zu);
  return true;
}

bool steepOnBounds(pvModelRec& m, NlpRows& rows, const std::vector<double>& x,
                   std::vector<char>& steep) {
  steep.assign(m.n, 0);
  Slopes sl;
  if ((int)x.size() != m.n || !sl.at(m, rows, x.data())) return false;
  std::vector<double> xl(m.n), xu(m.n), gl(m.m), gu(m.m);
  nlpBounds(m, xl.data(), xu.data(), gl.data(), gu.data());
  std::vector<char> on(m.n, 0);
  for (int j = 0; j < m.n; ++j) on[j] = xl[j] != xu[j] && (x[j] == xl[j] || x[j] == xu[j]);
  bool any = false;
  auto mark = [&](int j, double slope) {
    if (on[j] && !std::isfinite(slope)) steep[j] = 1, any = true;
  };
  for (int j = 0; j < m.n; ++j) mark(j, sl.g[j]);
  for (size_t k = 0; k < sl.jac.size(); ++k) mark(sl.jc[k], sl.jac[k]);
  return any;
}

bool multipliersAt(pvModelRec& m, NlpRows& rows, NlpPoint& r) {
  const int n = m.n, M = m.m;
  std::vector<double>& x = r.x;
  std::vector<char> atRow;
  if (!onBounds(m, rows, r, atRow)) return false;
  {
    // a row whose slope vanishes within its tolerance at the point takes no multiplier
    // (vanishingSlopes): the check would refuse one
    Slopes sl;
    if (!sl.at(m, rows, x.data())) return false;
    std::vector<double> terms = sl.terms(M, x.data()), v(M, 0.0);
    std::vector<char> ask(M, 0);
    for (int i = 0; i < M; ++i) {
      if (!atRow[i] || !rows.curved(i)) continue;
      if (rows.value(i, x.data(), &v[i])) return false;
      ask[i] = 1;
    }
    const std::vector<char> none = vanishingSlopes(m, rows, x.data(), sl, v, terms, ask);
    for (int i = 0; i < M; ++i)
      if (none[i]) atRow[i] = 0;
  }
  const int nnzJ = rows.nnzJac();
  std::vector<int> ir(nnzJ), jc(nnzJ);
  std::vector<double> jac(nnzJ), g(n), big(n, 0.0);
  rows.jacPattern(ir.data(), jc.data());
  if (rows.objGradient(x.data(), g.data()) || rows.jacobian(x.data(), jac.data())) return false;
  // the LP's columns: a multiplier per row at equality, per bound at equality, and the
  // shortfall of each column's balance either way; its rows: the balance of each column
  std::vector<int> rowVar(M, -1);
  std::vector<double> cl, cu, obj;
  auto var = [&](double lo, double up, double cost) {
    cl.push_back(lo);
    cu.push_back(up);
    obj.push_back(cost);
    return (int)cl.size() - 1;
  };
  for (int i = 0; i < M; ++i) {
    if (!atRow[i]) continue;
    rowVar[i] = var(m.contype[i] == 'L' ? 0.0 : -COIN_DBL_MAX,
                    m.contype[i] == 'G' ? 0.0 : COIN_DBL_MAX, 0.0);
  }
  // a column with a slope without bound in the objective or a row at equality has no balance
  // to meet (the check decides whether a bound holds it)
  std::vector<char> steep(n, 0);
  for (int j = 0; j < n; ++j) steep[j] = !std::isfinite(g[j]);
  for (int k = 0; k < nnzJ; ++k)
    if (rowVar[ir[k]] >= 0 && !std::isfinite(jac[k])) steep[jc[k]] = 1;
  std::vector<std::vector<std::pair<int, double>>> bal(n);
  for (int j = 0; j < n; ++j) big[j] = steep[j] ? 0.0 : std::fabs(g[j]);
  for (int k = 0; k < nnzJ; ++k)
    if (rowVar[ir[k]] >= 0 && !steep[jc[k]]) big[jc[k]] = std::max(big[jc[k]], std::fabs(jac[k]));
  std::vector<int> lowVar(n, -1), upVar(n, -1);
  for (int j = 0; j < n; ++j) {
    if (x[j] == m.lb[j]) lowVar[j] = var(0, COIN_DBL_MAX, 0);
    if (x[j] == m.ub[j]) upVar[j] = var(0, COIN_DBL_MAX, 0);
    if (lowVar[j] >= 0) bal[j].push_back({lowVar[j], -1});  // the bounds' multipliers over big
    if (upVar[j] >= 0) bal[j].push_back({upVar[j], 1});
    bal[j].push_back({var(0, COIN_DBL_MAX, 1), 1});
    bal[j].push_back({var(0, COIN_DBL_MAX, 1), -1});
  }
  for (int k = 0; k < nnzJ; ++k)
    if (rowVar[ir[k]] >= 0 && jac[k] != 0 && !steep[jc[k]])
      bal[jc[k]].push_back({rowVar[ir[k]], jac[k] / (big[jc[k]] > 0 ? big[jc[k]] : 1.0)});
  std::vector<int> rb{0}, ci;
  std::vector<double> cv, rl(n), ru(n);
  for (int j = 0; j < n; ++j) {
    if (!steep[j])
      for (auto& e : bal[j]) {
        ci.push_back(e.first);
        cv.push_back(e.second);
      }
    rb.push_back((int)ci.size());
    rl[j] = steep[j] ? -COIN_DBL_MAX : -m.sense * g[j] / (big[j] > 0 ? big[j] : 1.0);
    ru[j] = steep[j] ? COIN_DBL_MAX : rl[j];
  }
  const int cols = (int)cl.size();
  CoinPackedMatrix a(false, cols, n, (CoinBigIndex)ci.size(), cv.data(), ci.data(), rb.data(),
                     nullptr);
  ClpSimplex s;
  s.loadProblem(a, cl.data(), cu.data(), obj.data(), rl.data(), ru.data());
  s.setLogLevel(0);
  s.setPrimalTolerance(1e-10);
  // the point a stopped search keeps is still checked before it is shown: a stop asked
  // before this small LP ends solves, not it
  if (!m.stopAsked) passStop(m, s);
  s.primal();
  if (s.status() != 0) return false;
  const double* y = s.primalColumnSolution();
  r.lam.assign(M, 0.0);
  r.zl.assign(n, 0.0);
  r.zu.assign(n, 0.0);
  for (int i = 0; i < M; ++i)
    if (rowVar[i] >= 0) r.lam[i] = y[rowVar[i]];
  for (int j = 0; j < n; ++j) {
    double b = big[j] > 0 ? big[j] : 1.0;
    if (lowVar[j] >= 0) r.zl[j] = y[lowVar[j]] * b;
    if (upVar[j] >= 0) r.zu[j] = y[upVar[j]] * b;
  }
  return true;
}

bool rayFrom(pvModelRec& m, NlpRows& rows, const std::vector<double>& p,
             const std::vector<double>& col, const std::vector<double>& x0,
             const std::vector<double>& far, std::vector<double>& d) {
  const int n = m.n, M = m.m;
  const int nnzJ = rows.nnzJac(), nnzH = rows.nnzHess();
  Slopes sl;
  auto& [ir, jc, hr, hc, jac, g, hv] = sl;
  std::vector<double> w(M, 0.0);
  if (sl.at(m, rows, p.data())) {
    // the LP, row-wise: the model's rows by their slopes, then the second derivatives' rows
    std::vector<std::vector<std::pair<int, double>>> lp(M);
    std::vector<double> lo(M), up(M);
    for (int k = 0; k < nnzJ; ++k) lp[ir[k]].push_back({jc[k], jac[k] * col[jc[k]]});
    for (int i = 0; i < M; ++i) {
      lo[i] = m.contype[i] == 'L' ? -COIN_DBL_MAX : 0.0;
      up[i] = m.contype[i] == 'G' ? COIN_DBL_MAX : 0.0;
    }
    bool ok = true;
    for (int r = 0; r <= M && ok; ++r) {
      if (!rows.curved(r)) continue;
      if (r < M) w[r] = 1;
      ok = rows.hessian(p.data(), r == M ? 1.0 : 0.0, w.data(), hv.data()) == 0;
      if (r < M) w[r] = 0;
      std::vector<std::vector<std::pair<int, double>>> h(n);
      for (int k = 0; k < nnzH && ok; ++k) {
        if (hv[k] == 0) continue;
        h[hr[k]].push_back({hc[k], hv[k] * col[hc[k]]});
        if (hr[k] != hc[k]) h[hc[k]].push_back({hr[k], hv[k] * col[hr[k]]});
      }
      for (int j = 0; j < n; ++j)
        if (!h[j].empty()) {
          lp.push_back(std::move(h[j]));
          lo.push_back(0.0);
          up.push_back(0.0);
        }
    }
    if (ok) {
      const int rowsLp = (int)lp.size();
      std::vector<int> rb(rowsLp + 1, 0), ci;
      std::vector<double> cv;
      for (int i = 0; i < rowsLp; ++i) {
        double big = 0;  // each row divided by its largest entry
        for (auto& e : lp[i]) big = std::max(big, std::fabs(e.second));
        for (auto& e : lp[i])
          if (e.second != 0) {
            ci.push_back(e.first);
            cv.push_back(e.second / big);
          }
        rb[i + 1] = (int)ci.size();
      }
      // a column that a second derivative alone holds at 0 takes no part, nor its slope in
      // the measure of the others' (a large one would hide theirs); the slopes of the columns
      // without second derivatives are the measure where they have any, since those of a
      // block of them (the square of a sum) are held at 0 together
      std::vector<char> held(n, 0), curved(n, 0);
      for (int i = M; i < rowsLp; ++i) {
        if (rb[i + 1] - rb[i] == 1) held[ci[rb[i]]] = 1;
        for (int k = rb[i]; k < rb[i + 1]; ++k) curved[ci[k]] = 1;
      }
      std::vector<double> cl(n), cu(n), obj(n);
      double big = 0, straight = 0;
      for (int j = 0; j < n; ++j) {
        cl[j] = m.lb[j] > -PV_INFINITY || held[j] ? 0.0 : -1.0;
        cu[j] = m.ub[j] < PV_INFINITY || held[j] ? 0.0 : 1.0;
        obj[j] = held[j] ? 0.0 : m.sense * g[j] * col[j];
        big = std::max(big, std::fabs(obj[j]));
        if (!curved[j]) straight = std::max(straight, std::fabs(obj[j]));
      }
      if (straight > 0) big = straight;
      if (big > 0) {
        for (double& v : obj) v /= big;
        CoinPackedMatrix a(false, n, rowsLp, (CoinBigIndex)ci.size(), cv.data(), ci.data(),
                           rb.data(), nullptr);
        ClpSimplex s;
        s.loadProblem(a, cl.data(), cu.data(), obj.data(), lo.data(), up.data());
        s.setLogLevel(0);
        // a slope far below the largest counts: that one may belong to a column the second
        // derivatives hold at 0 (the check of the ray decides)
        s.setDualTolerance(1e-12);
        passStop(m, s);
        s.dual();
        if (s.status() != 0) s.primal();
        if (s.status() == 0 && s.objectiveValue() < 0) {
          const double* e = s.primalColumnSolution();
          d.assign(n, 0.0);
          for (int j = 0; j < n; ++j)
            if (std::fabs(e[j]) > 1e-12) d[j] = e[j] * col[j];
          if (rayHolds(m, rows, p, d, col)) return true;
        }
      }
    }
  }
  if ((int)far.size() == n && (int)x0.size() == n) {
    d.assign(n, 0.0);
    for (int j = 0; j < n; ++j) d[j] = far[j] - x0[j];
    if (rayHolds(m, rows, p, d, col)) return true;
  }
  return false;
}

bool linearPoint(pvModelRec& m, NlpRows& rows, const std::vector<double>& col,
                 const std::vector<double>& row, std::vector<double>& x) {
  const int n = m.n, M = m.m;
  std::vector<double> val(m.val.size()), cl(n), cu(n), rl(M), ru(M), zero(n, 0.0);
  for (int j = 0; j < n; ++j) {
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      val[k] = m.val[k] * col[j] / row[m.rowind[k]];
    cl[j] = m.lb[j] > -PV_INFINITY ? m.lb[j] / col[j] : -COIN_DBL_MAX;
    cu[j] = m.ub[j] < PV_INFINITY ? m.ub[j] / col[j] : COIN_DBL_MAX;
  }
  for (int i = 0; i < M; ++i) {
    bool free = m.nlconflag[i];
    rl[i] = free || m.contype[i] == 'L' ? -COIN_DBL_MAX : m.rhs[i] / row[i];
    ru[i] = free || m.contype[i] == 'G' ? COIN_DBL_MAX : m.rhs[i] / row[i];
  }
  ClpSimplex s;
  s.loadProblem(n, M, m.colbeg.data(), m.rowind.data(), val.data(), cl.data(), cu.data(),
                zero.data(), rl.data(), ru.data());
  s.setLogLevel(0);
  s.setPrimalTolerance(1e-9);
  passStop(m, s);
  s.dual();
  if (s.status() != 0) s.primal();
  if (s.status() != 0) return false;
  x.assign(s.primalColumnSolution(), s.primalColumnSolution() + n);
  for (int j = 0; j < n; ++j) x[j] = std::min(std::max(x[j] * col[j], m.lb[j]), m.ub[j]);
  double v = pointViolation(m, rows, x);
  return v >= 0 && v <= std::max(douParam(m, PVPAR_NLP_FEASTOL, 1e-6), 1e-6) * std::max(1, M);
}

bool polishPoint(pvModelRec& m, NlpRows& rows, NlpPoint& r) {
  // no row further outside its bounds than at r's point (its rows' values taken once)
  std::vector<double> before(m.m);
  bool known = true;
  for (int i = 0; i < m.m && known; ++i) known = !rows.value(i, r.x.data(), &before[i]);
  // (a row met before may be missed after by the rounding of its terms' sum: a step that puts a
  // row exactly on its side ends there only up to that rounding)
  auto noWorse = [&](const NlpPoint& t) {
    double after;
    Slopes sl;
    if (!known || !sl.at(m, rows, t.x.data())) return false;
    const std::vector<double> terms = sl.terms(m.m, t.x.data());
    for (int i = 0; i < m.m; ++i) {
      if (rows.value(i, t.x.data(), &after)) return false;
      auto outside = [&](double v) {
        return m.contype[i] == 'L' ? v - m.rhs[i] : m.contype[i] == 'G' ? m.rhs[i] - v
                                                  : std::fabs(v - m.rhs[i]);
      };
      double rounding = 64 * DBL_EPSILON * std::max({std::fabs(m.rhs[i]), std::fabs(after), terms[i]});
      if (outside(after) > std::max(outside(before[i]), rounding)) return false;
    }
    return true;
  };
  // the point on its bounds and rows, stepped or not, into t where it passes
  auto onto = [&](NlpPoint& t, bool bySize, double near = 1e-6) {
    std::vector<char> atRow;
    if (!onBounds(m, rows, t, atRow, bySize, near)) return false;
    for (int i = 0; i < m.m && i < (int)t.lam.size(); ++i)
      if (!atRow[i]) t.lam[i] = 0;
    NlpPoint step = t;
    // (where more rows hold than the columns need, the step's multipliers may leave one of
    // them with the wrong sign: those of its point are then worked out afresh)
    if (newtonStep(m, rows, step, atRow) &&
        (kktHolds(m, rows, step) || (multipliersAt(m, rows, step) && kktHolds(m, rows, step))) &&
        noWorse(step)) {
      t = std::move(step);
      return true;
    }
    return kktHolds(m, rows, t) && noWorse(t);
  };
  // the point stepped onto the rows that its multipliers hold, whatever its distance from
  // them: a solve in units that blur a row may end off a row that holds or on one that does
  // not. A row holds where its multiplier, of the right sign, carries a part of the balance of
  // one of its columns.
  auto byMultipliers = [&](NlpPoint& t) {
    std::vector<char> atRow;
    Slopes sl;
    if ((int)t.lam.size() < m.m || !onBounds(m, rows, t, atRow, true, 1e-6, true) ||
        !sl.at(m, rows, t.x.data()))
      return false;
    std::vector<double> bal(m.n), share(m.m, 0.0);
    for (int j = 0; j < m.n; ++j) bal[j] = std::fabs(sl.g[j]);
    for (size_t k = 0; k < sl.jac.size(); ++k)
      bal[sl.jc[k]] += std::fabs(sl.jac[k] * t.lam[sl.ir[k]]);
    for (size_t k = 0; k < sl.jac.size(); ++k)
      if (double b = bal[sl.jc[k]]; b > 0)
        share[sl.ir[k]] = std::max(share[sl.ir[k]], std::fabs(sl.jac[k] * t.lam[sl.ir[k]]) / b);
    for (int i = 0; i < m.m; ++i) {
      bool sign = m.contype[i] == 'E' || (m.contype[i] == 'L') == (t.lam[i] > 0);
      atRow[i] = m.contype[i] == 'E' || (sign && share[i] >= 1e-6);
      if (!atRow[i]) t.lam[i] = 0;
    }
    return newtonStep(m, rows, t, atRow) && kktHolds(m, rows, t) && noWorse(t);
  };
  // the columns measured by the sizes the data give them, else by their values alone (a size
  // the objective suggests may dwarf the distance at which a row holds a column off its bound)
  NlpPoint t = r;
  if (!onto(t, true)) {
    t = r;
    if (!onto(t, false)) {
      t = r;
      if (!byMultipliers(t)) {
        t = r;
        if (!multipliersAt(m, rows, t) || !kktHolds(m, rows, t) || !noWorse(t)) {
          // last, the rows and bounds within 1e-4 of their sizes taken to hold: a solve that
          // stalls at a corner where more rows meet than there are columns ends short of all
          // of them, its multipliers spent (the step and its checks decide)
          t = r;
          if (!onto(t, false, 1e-4)) return false;
        }
      }
    }
  }
  r = std::move(t);
  return true;
}


namespace {

// lowestEigen - the least eigenvalue of the symmetric a (n by n, row-major, overwritten) and
// its unit eigenvector in v, by cyclic Jacobi rotations.
double lowestEigen(std::vector<double>& a, int n, std::vector<double>& v) {
  std::vector<double> q(static_cast<size_t>(n) * n, 0.0);
  auto at = [n](std::vector<double>& s, int i, int j) -> double& {
    return s[static_cast<size_t>(i) * n + j];
  };
  for (int i = 0; i < n; ++i) at(q, i, i) = 1;
  // rotates columns p and k of s by (c, s)
  auto turn = [&](std::vector<double>& s, int p, int k, double c, double sn) {
    for (int i = 0; i < n; ++i) {
      double ip = at(s, i, p), ik = at(s, i, k);
      at(s, i, p) = c * ip - sn * ik;
      at(s, i, k) = sn * ip + c * ik;
    }
  };
  for (int sweep = 0; sweep < 60; ++sweep) {
    double off = 0, diag = 0;
    for (int i = 0; i < n; ++i) {
      diag += at(a, i, i) * at(a, i, i);
      for (int j = i + 1; j < n; ++j) off += at(a, i, j) * at(a, i, j);
    }
    if (off == 0 || off <= 1e-30 * diag) break;
    for (int p = 0; p < n; ++p)
      for (int k = p + 1; k < n; ++k) {
        double apk = at(a, p, k);
        if (apk == 0) continue;
        double theta = (at(a, k, k) - at(a, p, p)) / (2 * apk);
        double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        double c = 1 / std::sqrt(t * t + 1), sn = t * c;
        turn(a, p, k, c, sn);
        for (int i = 0; i < n; ++i) {  // and rows p and k
          double pi = at(a, p, i), ki = at(a, k, i);
          at(a, p, i) = c * pi - sn * ki;
          at(a, k, i) = sn * pi + c * ki;
        }
        turn(q, p, k, c, sn);
      }
  }
  int low = 0;
  for (int i = 1; i < n; ++i)
    if (at(a, i, i) < at(a, low, low)) low = i;
  v.resize(n);
  for (int i = 0; i < n; ++i) v[i] = at(q, i, low);
  return at(a, low, low);
}

// A sparse entry: a column and its value.
using Entry = std::pair<int, double>;

// What holds at a point of the second-order check, in the columns' units s (their values or
// sizes): the bound each column is held at (-1 lower, 1 upper, 2 both, 0 none), the rows held
// at equality (1, or 2 where an inequality's multiplier is about 0: held weakly), the columns
// held weakly, the held rows' slopes, and the Hessian of the Lagrangian (its entries (a, b),
// a >= b) with its largest entry.
struct Held {
  std::vector<double> s;
  std::vector<int> col, row;
  std::vector<char> weakCol;
  std::vector<std::vector<Entry>> slope;
  std::vector<std::pair<int, int>> hpos;
  std::vector<double> h;
  double hsize = 0;
};

// heldAt - what holds at r's point; false where a row cannot be evaluated there.
bool heldAt(pvModelRec& m, NlpRows& rows, const NlpPoint& r, Held& k, std::vector<double>& g) {
  const int n = m.n, M = m.m;
  const std::vector<double>& x = r.x;
  std::vector<double> lam = r.lam, zl = r.zl, zu = r.zu;
  lam.resize(M, 0.0);
  zl.resize(n, 0.0);
  zu.resize(n, 0.0);
  Slopes sl;
  if (!sl.at(m, rows, x.data())) return false;
  if (rows.hessian(x.data(), m.sense, lam.data(), sl.hv.data())) return false;
  g = sl.g;
  k.s.resize(n);
  double slope = 0;
  for (int j = 0; j < n; ++j) {
    double known = j < (int)r.size.size() ? r.size[j] : 0.0;
    k.s[j] = std::max(std::fabs(x[j]), known > 0 ? known : 1.0);
    slope = std::max(slope, std::fabs(g[j]) * k.s[j]);
  }
  for (size_t e = 0; e < sl.hv.size(); ++e) {
    k.hpos.emplace_back(sl.hr[e], sl.hc[e]);
    k.h.push_back(sl.hv[e] * k.s[sl.hr[e]] * k.s[sl.hc[e]]);
    k.hsize = std::max(k.hsize, std::fabs(k.h.back()));
  }
  // a multiplier counts where it is more than 1e-7 of the objective's slopes or second
  // derivatives in these units (at a stationary point the slopes are all 0)
  const double held = 1e-7 * std::max(slope, k.hsize);
  k.col.assign(n, 0);
  k.weakCol.assign(n, 0);
  for (int j = 0; j < n; ++j) {
    double tol = 1e-7 * k.s[j];
    bool lo = m.lb[j] > -PV_INFINITY && x[j] - m.lb[j] <= tol;
    bool up = m.ub[j] < PV_INFINITY && m.ub[j] - x[j] <= tol;
    k.col[j] = lo && up ? 2 : lo ? -1 : up ? 1 : 0;
    k.weakCol[j] = (lo && !up && zl[j] * k.s[j] <= held) || (up && !lo && zu[j] * k.s[j] <= held);
  }
  k.slope.assign(M, {});
  std::vector<double> terms(M, 0.0);
  for (size_t e = 0; e < sl.jac.size(); ++e) terms[sl.ir[e]] += std::fabs(sl.jac[e]) * k.s[sl.jc[e]];
  k.row.assign(M, 0);
  for (int i = 0; i < M; ++i) {
    double v;
    if (rows.value(i, x.data(), &v)) return false;
    double size = std::max({std::fabs(m.rhs[i]), std::fabs(v), terms[i]});
    if (!(std::fabs(v - m.rhs[i]) <= 1e-7 * size)) continue;
    k.row[i] = m.contype[i] != 'E' && std::fabs(lam[i]) * terms[i] <= held ? 2 : 1;
  }
  for (size_t e = 0; e < sl.jac.size(); ++e)
    if (k.row[sl.ir[e]]) k.slope[sl.ir[e]].emplace_back(sl.jc[e], sl.jac[e] * k.s[sl.jc[e]]);
  return std::isfinite(k.hsize);
}

// curveDown - a direction w over the columns free (in the columns' units) that keeps every
// row held (those held weakly too where weakHeld) and along which the Hessian falls beyond
// 1e-6 of its largest entry; false where there is none.
bool curveDown(const Held& k, const std::vector<int>& free, bool weakHeld,
               std::vector<double>& w) {
  const int nf = (int)free.size();
  std::vector<int> pos(k.s.size(), -1);  // each column's place among the free
  for (int c = 0; c < nf; ++c) pos[free[c]] = c;
  // an orthonormal basis of the held rows' slopes over the free columns (Gram-Schmidt)
  std::vector<std::vector<double>> basis;
  for (size_t i = 0; i < k.row.size() && (int)basis.size() < nf; ++i) {
    if (k.row[i] == 0 || (k.row[i] == 2 && !weakHeld)) continue;
    std::vector<double> b(nf, 0.0);
    double norm0 = 0, norm = 0;
    for (auto [j, a] : k.slope[i])
      if (pos[j] >= 0) b[pos[j]] += a;
    for (int c = 0; c < nf; ++c) norm0 += b[c] * b[c];
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& e : basis) {
        double dot = 0;
        for (int c = 0; c < nf; ++c) dot += e[c] * b[c];
        for (int c = 0; c < nf; ++c) b[c] -= dot * e[c];
      }
    for (int c = 0; c < nf; ++c) norm += b[c] * b[c];
    if (norm == 0 || !(norm > 1e-20 * norm0)) continue;
    norm = std::sqrt(norm);
    for (double& e : b) e /= norm;
    basis.push_back(std::move(b));
  }
  if ((int)basis.size() >= nf) return false;
  // P H P, P the projection onto the directions that keep the held rows: its negative
  // eigenvalues are those of the Hessian on those directions
  auto idx = [nf](int a, int b) { return static_cast<size_t>(a) * nf + b; };
  std::vector<double> p(static_cast<size_t>(nf) * nf, 0.0), ph(p.size(), 0.0), php(p.size(), 0.0);
  std::vector<double> h(p.size(), 0.0);
  for (size_t e = 0; e < k.h.size(); ++e) {
    int a = pos[k.hpos[e].first], b = pos[k.hpos[e].second];
    if (a < 0 || b < 0) continue;
    h[idx(a, b)] += k.h[e];
    if (a != b) h[idx(b, a)] += k.h[e];
  }
  for (int a = 0; a < nf; ++a) p[idx(a, a)] = 1;
  for (const auto& e : basis)
    for (int a = 0; a < nf; ++a)
      for (int b = 0; b < nf; ++b) p[idx(a, b)] -= e[a] * e[b];
  for (int a = 0; a < nf; ++a)
    for (int c = 0; c < nf; ++c)
      for (int b = 0; b < nf; ++b)
        ph[idx(a, b)] += p[idx(a, c)] * h[idx(c, b)];
  for (int a = 0; a < nf; ++a)
    for (int c = 0; c < nf; ++c)
      for (int b = 0; b < nf; ++b) php[idx(a, b)] += ph[idx(a, c)] * p[idx(c, b)];
  return lowestEigen(php, nf, w) < -1e-6 * k.hsize;
}

// keeps - true when the direction d (in the columns' units) leaves every weakly held bound and
// row on its side.
bool keeps(const pvModelRec& m, const Held& k, const std::vector<double>& d) {
  for (size_t j = 0; j < d.size(); ++j)
    if ((k.col[j] == -1 && d[j] < -1e-9) || (k.col[j] == 1 && d[j] > 1e-9)) return false;
  for (size_t i = 0; i < k.row.size(); ++i) {
    if (k.row[i] != 2) continue;
    double t = 0;
    for (auto [j, a] : k.slope[i]) t += a * d[j];
    if ((m.contype[i] == 'L' && t > 1e-9) || (m.contype[i] == 'G' && t < -1e-9)) return false;
  }
  return true;
}

// lowerAlong - a point x + t d (d in the columns' units s), within the bounds, with the
// objective below f0 and no more violation than v0, at t of a tenth to a thousandth.
bool lowerAlong(pvModelRec& m, NlpRows& rows, const std::vector<double>& x,
                const std::vector<double>& d, const std::vector<double>& s, double f0,
                double v0, std::vector<double>& y) {
  const int n = m.n;
  const double feasTol = std::max(douParam(m, PVPAR_NLP_FEASTOL, 1e-6), 1e-9);
  for (double t : {1e-1, 1e-2, 1e-3}) {
    std::vector<double> z(n);
    for (int j = 0; j < n; ++j) z[j] = std::min(std::max(x[j] + t * d[j] * s[j], m.lb[j]), m.ub[j]);
    double f, vz = pointViolation(m, rows, z);
    if (vz < 0 || rows.value(m.m, z.data(), &f) || !std::isfinite(f)) continue;
    if (m.sense * (f - f0) < -1e-9 * std::max(1.0, std::fabs(f0)) &&
        vz <= v0 + feasTol * std::max(1, m.m)) {
      y = std::move(z);
      return true;
    }
  }
  return false;
}

}  // namespace

bool descentStep(pvModelRec& m, NlpRows& rows, const NlpPoint& r, std::vector<double>& y) {
  const int n = m.n;
  Held k;
  std::vector<double> g;
  double f0, v0;
  if (rows.nnzHess() == 0 || (int)r.x.size() != n || !heldAt(m, rows, r, k, g) ||
      !(k.hsize > 0) || rows.value(m.m, r.x.data(), &f0) ||
      (v0 = pointViolation(m, rows, r.x)) < 0)
    return false;
  // first with the weakly held rows and bounds left free on their side, then held
  for (bool weakHeld : {false, true}) {
    std::vector<int> free;
    for (int j = 0; j < n; ++j)
      if (k.col[j] == 0 || (!weakHeld && k.weakCol[j])) free.push_back(j);
    std::vector<double> w;
    if (free.empty() || (int)free.size() > kNewtonSize || !curveDown(k, free, weakHeld, w))
      continue;
    std::vector<double> d(n, 0.0);
    double gd = 0;
    for (size_t c = 0; c < free.size(); ++c) {
      d[free[c]] = w[c];
      gd += m.sense * g[free[c]] * k.s[free[c]] * w[c];
    }
    // the sign that does not climb first
    if (gd > 0)
      for (double& e : d) e = -e;
    for (int turn = 0; turn < 2; ++turn) {
      if (keeps(m, k, d) && lowerAlong(m, rows, r.x, d, k.s, f0, v0, y)) return true;
      for (double& e : d) e = -e;
    }
  }
  return false;
}

}  // namespace pv::nlp

// polish.cpp - a nonlinear optimum finished on the rows and bounds that hold at it: Newton's
// method on the equalities of that set, the set mended until its point and its multipliers
// agree with it.
#include "nlp/nlp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace pv::nlp {

using api::douParam;

namespace {

// The most Newton steps of one finish, over every set it tries, and the most sets; the most
// free columns and held rows (each step solves a dense system of them: newtonStep's bound).
constexpr int kMostSteps = 60;
constexpr int kMostSize = 300;
constexpr int kMostSets = 12;
// A column or row nearer than kOn of its size to a bound or side is on it, whatever its
// multiplier; one nearer than kNear, with a multiplier of the right sign that carries at
// least kBindingShare of a column's balance, is taken to hold at first.
constexpr double kOn = 1e-9;
constexpr double kNear = 1e-2;
constexpr double kBindingShare = 1e-6;
// Past kPast of its size a column beyond a bound, or a row outside its side, is no rounding;
// a multiplier of the wrong sign counts beyond kWrong of the balance of a column it is in.
constexpr double kPast = 1e-12;
constexpr double kWrong = 1e-10;
// The steps end where the residual falls to the rounding of the terms' sizes, or stops
// falling; a set's point counts where it ends below kSettled of them.
constexpr double kExact = 4 * DBL_EPSILON;
constexpr double kSettled = 1e-9;

// What holds: per column -1 its lower bound, 1 its upper, 0 neither; per row 1 where it holds
// at equality.
struct Held {
  std::vector<int> col;
  std::vector<char> row;
  bool operator<(const Held& o) const { return std::tie(col, row) < std::tie(o.col, o.row); }
  bool operator==(const Held& o) const { return col == o.col && row == o.row; }
};

// The first derivatives at a point (the objective's in its minimised sense) and the rows'
// values there; the columns where a slope has no bound (X^0.5 at 0), whose slopes are taken as
// 0: such a column stays where it is (newtonStep) and its balance is the check's to judge.
struct Slope {
  std::vector<int> ir, jc;
  std::vector<double> jac, g, v;
  std::vector<char> pole;
  // at - all of them at x; false where a row or the objective cannot be evaluated there.
  bool at(pvModelRec& m, NlpRows& rows, const std::vector<double>& x) {
    const int nnzJ = rows.nnzJac();
    ir.resize(nnzJ);
    jc.resize(nnzJ);
    jac.resize(nnzJ);
    g.resize(m.n);
    v.resize(m.m);
    rows.jacPattern(ir.data(), jc.data());
    if (rows.objGradient(x.data(), g.data()) || rows.jacobian(x.data(), jac.data())) return false;
    pole.assign(m.n, 0);
    for (int j = 0; j < m.n; ++j)
      if (!std::isfinite(g[j])) g[j] = 0, pole[j] = 1;
    for (int k = 0; k < nnzJ; ++k)
      if (!std::isfinite(jac[k])) jac[k] = 0, pole[jc[k]] = 1;
    for (double& e : g) e *= m.sense;
    for (int i = 0; i < m.m; ++i)
      if (rows.value(i, x.data(), &v[i])) return false;
    return true;
  }
  // red - per column the objective's slope with lam's multiples of the rows' slopes added:
  // 0 at a column off its bounds, the bound's multiplier at one on a bound.
  std::vector<double> red(const std::vector<double>& lam) const {
    std::vector<double> r = g;
    for (size_t k = 0; k < jac.size(); ++k) r[jc[k]] += jac[k] * lam[ir[k]];
    return r;
  }
};

// The sizes the finish measures against, taken once at the solver's point: each column's (its
// value and the size the model's data give it), each row's (its side, its activity and the
// reach of its terms over the columns' sizes), each column's balance (the sizes of the terms
// its stationarity sums: the objective's slope, the rows' multiplied slopes and the second
// derivatives over the columns' sizes) and its curvature (the Lagrangian's second derivative);
// and the objective's reach, the sizes of its slopes over the columns' units (a column's size,
// and at least 1 where the data give it none: a value near 0 is no measure of a distance).
struct Sizes {
  std::vector<double> col, row, balance, curve, unit;
  double reach = 0;
};

// sizesAt - the sizes at r's point (sl its slopes there); false where the second derivatives
// cannot be evaluated.
bool sizesAt(pvModelRec& m, NlpRows& rows, const NlpPoint& r, const Slope& sl, Sizes& s) {
  const int n = m.n, M = m.m;
  s.col.assign(n, 0.0);
  s.row.assign(M, 0.0);
  s.balance.assign(n, 0.0);
  s.curve.assign(n, 0.0);
  s.unit.assign(n, 0.0);
  for (int j = 0; j < n; ++j) {
    const double known = j < (int)r.size.size() ? r.size[j] : 0.0;
    s.col[j] = std::max(std::fabs(r.x[j]), known);
    s.unit[j] = known > 0 ? s.col[j] : std::max(s.col[j], 1.0);
    s.balance[j] = std::fabs(sl.g[j]);
    s.reach += std::fabs(sl.g[j]) * s.unit[j];
  }
  for (int i = 0; i < M; ++i) s.row[i] = std::max(std::fabs(m.rhs[i]), std::fabs(sl.v[i]));
  std::vector<double> reach(M, 0.0);
  for (size_t k = 0; k < sl.jac.size(); ++k) {
    reach[sl.ir[k]] += std::fabs(sl.jac[k]) * s.col[sl.jc[k]];
    s.balance[sl.jc[k]] += std::fabs(sl.jac[k] * r.lam[sl.ir[k]]);
  }
  for (int i = 0; i < M; ++i) s.row[i] = std::max(s.row[i], reach[i]);
  const int nnzH = rows.nnzHess();
  std::vector<int> hr(nnzH), hc(nnzH);
  std::vector<double> hv(nnzH);
  rows.hessPattern(hr.data(), hc.data());
  if (rows.hessian(r.x.data(), m.sense, r.lam.data(), hv.data())) return false;
  finiteCurves(hv);
  for (int k = 0; k < nnzH; ++k) {
    s.balance[hr[k]] += std::fabs(hv[k]) * s.col[hc[k]];
    if (hr[k] != hc[k]) s.balance[hc[k]] += std::fabs(hv[k]) * s.col[hr[k]];
    else s.curve[hr[k]] = hv[k];
  }
  return true;
}

// share - per row, the largest part of a column's balance that its multiplier in lam carries.
std::vector<double> share(const pvModelRec& m, const Slope& sl, const Sizes& s,
                          const std::vector<double>& lam) {
  std::vector<double> out(m.m, 0.0);
  for (size_t k = 0; k < sl.jac.size(); ++k) {
    double part = std::fabs(sl.jac[k] * lam[sl.ir[k]]);
    double b = s.balance[sl.jc[k]];
    if (part > 0) out[sl.ir[k]] = std::max(out[sl.ir[k]], b > 0 ? part / b : HUGE_VAL);
  }
  return out;
}

// outside - how far activity v of row i lies outside its side (negative: inside).
double outside(const pvModelRec& m, int i, double v) {
  return m.contype[i] == 'L' ? v - m.rhs[i] : m.contype[i] == 'G' ? m.rhs[i] - v
                                                                  : std::fabs(v - m.rhs[i]);
}

// firstGuess - the set that r's point and multipliers tell: a column on a bound, or near one
// with a slope left over that pushes it there (that would carry it onto the bound within a
// Newton step of its curvature, or from within kNear of its size) and that is the larger of
// the two that vanish together at the optimum: the push against the objective's reach, the
// distance against the column's unit. The interior-point method ends with their product
// small for every bound; of a bound that does not hold, the push is what is left of a
// barrier (a multiplier of 1e-5 on a row that fixes a column the objective leaves alone, a
// push of 1e-7 of the objective's reach from a tenth of the column's unit away). A row on its
// side, or near it with a multiplier of the right sign that counts and outweighs its distance
// in the same way: the part of a column's balance it carries against the distance over the
// row's size (what is left of a barrier on a row that does not hold: a price carrying 2e-6 of
// a balance, 0.3% of the row's size inside it; held, such a row is one more than the free
// columns can meet); every equality row with slopes.
Held firstGuess(const pvModelRec& m, const NlpPoint& r, const Slope& sl, const Sizes& s,
                const std::vector<char>& hasSlope) {
  Held h;
  h.col.assign(m.n, 0);
  h.row.assign(m.m, 0);
  const std::vector<double> red = sl.red(r.lam);
  for (int j = 0; j < m.n; ++j) {
    const double x = r.x[j];
    // near - whether the bound b at distance d, with the slope p pushing towards it, holds
    auto near = [&](double b, double d, double p) {
      double size = std::max(s.col[j], std::fabs(b));
      if (d <= kOn * size) return true;
      const double unit = std::max(s.unit[j], std::fabs(b));
      return p > kBindingShare * s.balance[j] && (d <= kNear * size || d * s.curve[j] <= 2 * p) &&
             d * s.reach < p * unit * unit;
    };
    // (a column where a slope has no bound stays where it is)
    bool lo = m.lb[j] > -PV_INFINITY && (sl.pole[j] ? x == m.lb[j] : near(m.lb[j], x - m.lb[j], red[j]));
    bool up = m.ub[j] < PV_INFINITY && (sl.pole[j] ? x == m.ub[j] : near(m.ub[j], m.ub[j] - x, -red[j]));
    if (lo && up) lo = x - m.lb[j] <= m.ub[j] - x;
    h.col[j] = lo ? -1 : up ? 1 : 0;
  }
  const std::vector<double> rowShare = share(m, sl, s, r.lam);
  for (int i = 0; i < m.m; ++i) {
    if (!hasSlope[i]) continue;
    if (m.contype[i] == 'E') {
      h.row[i] = 1;
      continue;
    }
    double off = -outside(m, i, sl.v[i]);
    bool right = m.contype[i] == 'L' ? r.lam[i] > 0 : r.lam[i] < 0;
    h.row[i] = off <= kOn * s.row[i] || (right && rowShare[i] >= kBindingShare && off <= kNear * s.row[i] &&
                                         off < rowShare[i] * s.row[i]);
  }
  return h;
}

// residual - the largest of the stationarity left over on the free columns, against their
// balances, and of the held rows' misses, against their sizes, at t (sl its slopes there).
double residual(const pvModelRec& m, const NlpPoint& t, const Slope& sl, const Sizes& s,
                const Held& h) {
  double worst = 0;
  const std::vector<double> red = sl.red(t.lam);
  for (int j = 0; j < m.n; ++j) {
    if (h.col[j] != 0 || sl.pole[j]) continue;
    // a free column the step put on a bound is held there by the step: only a slope that
    // pushes it off the bound is left over
    double left = red[j];
    if (t.x[j] == m.lb[j]) left = std::min(left, 0.0);
    if (t.x[j] == m.ub[j]) left = std::max(left, 0.0);
    worst = std::max(worst, std::fabs(left) / std::max(s.balance[j], DBL_MIN));
  }
  for (int i = 0; i < m.m; ++i)
    if (h.row[i])
      worst = std::max(worst, std::fabs(sl.v[i] - m.rhs[i]) / std::max(s.row[i], DBL_MIN));
  return std::isfinite(worst) ? worst : HUGE_VAL;
}

// settleByNewton - Newton's method on the set h from r's point, the held columns put on their bounds
// and the free ones that lie on one moved off it by kOn of their sizes, into t; a step into
// points where a row is undefined is halved until it is defined. False where the steps fail,
// run out (*steps counts them down) or end above kSettled.
bool settleByNewton(pvModelRec& m, NlpRows& rows, const NlpPoint& r, const Sizes& s, const Held& h,
            NlpPoint& t, int* steps) {
  t = r;
  for (int j = 0; j < m.n; ++j) {
    if (h.col[j] < 0) t.x[j] = m.lb[j];
    if (h.col[j] > 0) t.x[j] = m.ub[j];
  }
  // offBounds - the free columns that lie on a bound moved off it by kOn of their sizes before
  // each step (a step moves only the columns off their bounds, and one may end on a bound)
  auto offBounds = [&] {
    for (int j = 0; j < m.n; ++j) {
      double& x = t.x[j];
      if (h.col[j] != 0 || m.lb[j] == m.ub[j] || (x != m.lb[j] && x != m.ub[j])) continue;
      double off = kOn * std::max(s.col[j], std::fabs(x));
      if (!(off > 0)) off = kOn;
      x = x == m.lb[j] ? std::min(x + off, 0.5 * (x + m.ub[j])) : std::max(x - off, 0.5 * (x + m.lb[j]));
    }
  };
  t.lam.resize(m.m, 0.0);
  for (int i = 0; i < m.m; ++i)
    if (!h.row[i]) t.lam[i] = 0;
  // a set that holds every column on a bound and no row leaves nothing to solve for: its
  // point is where the bounds put it
  const bool vertex = std::none_of(h.row.begin(), h.row.end(), [](char e) { return e; }) &&
                      std::none_of(h.col.begin(), h.col.end(), [](int e) { return e == 0; });
  NlpPoint best;
  double bestRes = HUGE_VAL, last = HUGE_VAL;
  Slope sl;
  for (int rise = 0; *steps > 0 && rise < 2;) {
    --*steps;
    offBounds();
    NlpPoint before = t;
    if (!vertex && !newtonStep(m, rows, t, h.row)) return false;
    bool defined = sl.at(m, rows, t.x);
    for (int cut = 0; !defined && cut < 30; ++cut) {
      for (int j = 0; j < m.n; ++j) t.x[j] = before.x[j] + 0.5 * (t.x[j] - before.x[j]);
      for (int i = 0; i < m.m; ++i) t.lam[i] = before.lam[i] + 0.5 * (t.lam[i] - before.lam[i]);
      defined = sl.at(m, rows, t.x);
    }
    if (!defined) return false;
    double res = residual(m, t, sl, s, h);
    if (res < bestRes) {
      bestRes = res;
      best = t;
    }
    if (res <= kExact) break;
    rise = res >= last ? rise + 1 : 0;
    last = res;
  }
  if (!(bestRes <= kSettled)) return false;
  t = std::move(best);
  return true;
}

// mend - h changed where t's point and multipliers disagree with it: the free columns past a
// bound and the rows outside their sides held; where none is, the held rows and bounds whose
// multipliers have the wrong sign let go, unless other multipliers of the right signs balance
// the same point (multipliersAt), which then replace t's and pass the check. Where the set
// holds more than its point needs (a corner where one more row holds than it has columns) the
// step's multipliers are one choice of many, and a row whose columns the set holds all gets
// none. False where t agrees with h.
bool mend(pvModelRec& m, NlpRows& rows, NlpPoint& t, const Slope& sl, const Sizes& s, Held& h) {
  bool changed = false;
  for (int j = 0; j < m.n; ++j) {
    if (h.col[j] != 0) continue;
    double x = t.x[j];
    if (m.lb[j] > -PV_INFINITY && m.lb[j] - x > kPast * std::max(s.col[j], std::fabs(m.lb[j]))) {
      h.col[j] = -1;
      changed = true;
    } else if (m.ub[j] < PV_INFINITY &&
               x - m.ub[j] > kPast * std::max(s.col[j], std::fabs(m.ub[j]))) {
      h.col[j] = 1;
      changed = true;
    }
  }
  for (int i = 0; i < m.m; ++i)
    if (!h.row[i] && outside(m, i, sl.v[i]) > kPast * s.row[i]) {
      h.row[i] = 1;
      changed = true;
    }
  if (changed) return true;
  Held next = h;
  const std::vector<double> rowShare = share(m, sl, s, t.lam), red = sl.red(t.lam);
  for (int i = 0; i < m.m; ++i) {
    bool wrong = m.contype[i] == 'L' ? t.lam[i] < 0 : m.contype[i] == 'G' && t.lam[i] > 0;
    if (h.row[i] && wrong && rowShare[i] > kWrong) next.row[i] = 0;
  }
  for (int j = 0; j < m.n; ++j) {
    if (h.col[j] == 0 || m.lb[j] == m.ub[j] || sl.pole[j]) continue;
    if ((h.col[j] < 0 && red[j] < -kWrong * s.balance[j]) ||
        (h.col[j] > 0 && red[j] > kWrong * s.balance[j]))
      next.col[j] = 0;
  }
  if (next == h) return false;
  NlpPoint other = t;
  if (multipliersAt(m, rows, other) && other.x == t.x && kktHolds(m, rows, other)) {
    t.lam = std::move(other.lam);
    return false;
  }
  h = std::move(next);
  return true;
}

// inward - x with its free columns moved the least that brings back inside their sides the
// rows that x leaves outside by their rounding while from (its activities was) kept them
// inside: the optimum lies on such a row, and either side of it is as near, but a report reads
// the outside one as broken. First towards from (2^-40 of the way, doubled up to 2^-20), then
// across each such row along its slope (its miss, doubled up to 2^20 times). x unchanged
// where no move does, or where a row cannot be evaluated.
void inward(pvModelRec& m, NlpRows& rows, const Held& h, const std::vector<double>& from,
            const std::vector<double>& was, std::vector<double>& x) {
  std::vector<double> y(m.n), v(m.m);
  // kept - whether the point p leaves no row outside that was inside
  auto kept = [&](const std::vector<double>& p) {
    for (int i = 0; i < m.m; ++i)
      if (rows.value(i, p.data(), &v[i]) ||
          outside(m, i, v[i]) > std::max(outside(m, i, was[i]), 0.0))
        return false;
    return true;
  };
  if (kept(x)) return;
  // move - y as x moved by part of d on the free columns, within the bounds
  auto move = [&](const std::vector<double>& d, double part) {
    for (int j = 0; j < m.n; ++j)
      y[j] = h.col[j] != 0 ? x[j] : std::min(std::max(x[j] + part * d[j], m.lb[j]), m.ub[j]);
  };
  std::vector<double> d(m.n);
  for (int j = 0; j < m.n; ++j) d[j] = from[j] - x[j];
  for (int e = -40; e <= -20; ++e) {
    move(d, std::ldexp(1.0, e));
    if (kept(y)) {
      x = y;
      return;
    }
  }
  // across the rows left outside: each by its miss over its slope's length
  Slope sl;
  if (!sl.at(m, rows, x)) return;
  std::vector<double> len(m.m, 0.0), miss(m.m, 0.0);
  for (size_t k = 0; k < sl.jac.size(); ++k)
    if (h.col[sl.jc[k]] == 0) len[sl.ir[k]] += sl.jac[k] * sl.jac[k];
  for (int i = 0; i < m.m; ++i) {
    double out = outside(m, i, sl.v[i]);
    if (m.contype[i] != 'E' && out > std::max(outside(m, i, was[i]), 0.0) && len[i] > 0)
      miss[i] = (m.contype[i] == 'L' ? -out : out) / len[i];
  }
  std::fill(d.begin(), d.end(), 0.0);
  for (size_t k = 0; k < sl.jac.size(); ++k)
    if (h.col[sl.jc[k]] == 0) d[sl.jc[k]] += miss[sl.ir[k]] * sl.jac[k];
  for (int e = 0; e <= 20; ++e) {
    move(d, std::ldexp(1.0, e));
    if (kept(y)) {
      x = y;
      return;
    }
  }
}

}  // namespace

bool polishActive(pvModelRec& m, NlpRows& rows, NlpPoint& solved) {
  const int n = m.n, M = m.m;
  if ((int)solved.x.size() != n || n == 0) return false;
  NlpPoint r = solved;
  r.lam.resize(M, 0.0);
  Slope sl;
  Sizes s;
  double f0;
  if (!sl.at(m, rows, r.x) || rows.value(M, r.x.data(), &f0) || !sizesAt(m, rows, r, sl, s))
    return false;
  std::vector<char> hasSlope(M, 0);
  for (size_t k = 0; k < sl.jac.size(); ++k) hasSlope[sl.ir[k]] = 1;
  Held h = firstGuess(m, r, sl, s, hasSlope);
  std::set<Held> seen;
  NlpPoint t;
  int steps = kMostSteps;
  bool agreed = false;
  for (int set = 0; set < kMostSets && !agreed && seen.insert(h).second; ++set) {
    int size = 0;
    for (int j = 0; j < n; ++j) size += h.col[j] == 0;
    for (int i = 0; i < M; ++i) size += h.row[i];
    if (size > kMostSize || !settleByNewton(m, rows, r, s, h, t, &steps) || !sl.at(m, rows, t.x)) return false;
    agreed = !mend(m, rows, t, sl, s, h);
  }
  if (!agreed) return false;
  // the point checked, no row further outside than before beyond the rounding of its terms,
  // and the objective no worse beyond what the check lets pass
  Slope was;
  if (!was.at(m, rows, r.x)) return false;
  NlpPoint c = t;
  inward(m, rows, h, r.x, was.v, c.x);
  c.zl.clear();
  c.zu.clear();
  double f;
  if (!kktHolds(m, rows, c) || !sl.at(m, rows, c.x) || rows.value(M, c.x.data(), &f)) return false;
  for (int i = 0; i < M; ++i) {
    double rounding = 64 * DBL_EPSILON * std::max(s.row[i], std::fabs(sl.v[i]));
    if (outside(m, i, sl.v[i]) > std::max(outside(m, i, was.v[i]), rounding)) return false;
  }
  const double optTol = std::max(douParam(m, PVPAR_NLP_OPTTOL, 1e-8), 1e-9);
  double objSize = std::fabs(f0);
  for (int j = 0; j < n; ++j) objSize += std::fabs(was.g[j]) * s.col[j];
  if (m.sense * (f - f0) > optTol * objSize) return false;
  // the bounds' multipliers those of the set and of the free columns the steps put on a bound,
  // at every digit: the check leaves out the ones worth little at its tolerance (a bound that
  // holds a slope without bound keeps the check's, which stands for none)
  const std::vector<double> red = sl.red(c.lam);
  for (int j = 0; j < n; ++j) {
    if (c.zl[j] == PV_INFINITY || c.zu[j] == PV_INFINITY) continue;
    c.zl[j] = h.col[j] < 0 || c.x[j] == m.lb[j] ? std::max(red[j], 0.0) : 0.0;
    c.zu[j] = h.col[j] > 0 || c.x[j] == m.ub[j] ? std::max(-red[j], 0.0) : 0.0;
  }
  solved = std::move(c);
  return true;
}

}  // namespace pv::nlp

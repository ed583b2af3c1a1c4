// diagnose.cpp - irreducible infeasible sets (rows and column bounds) and irreducible
// unbounded sets (columns) of linear models. A set rests only on verdicts checked in the
// model's own units: a subsystem is feasible by a point that satisfies it (or an exact zero of
// its elastic program in rationals), infeasible by a Farkas certificate, unbounded by a ray and
// bounded by a dual certificate; the simplex only proposes them. The search runs in a helper
// process, so that a state on which the simplex library asserts ends the helper and never the
// caller.
#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>
#include <vector>

#include <coin/ClpSimplex.hpp>
#include <coin/ClpSolve.hpp>

#include "form/form.h"
#include "exact/exact.h"
#include "lp/lp.h"

namespace pv::diagnose {

using api::validModel;

using form::HUGE_BOUND;

namespace {

using Real = long double;

// Sizes of the checks, relative to the largest term of the sum they judge.
constexpr Real POINT_TOL = 1e-13;  // a row's violation at a point
constexpr Real LOOSE = 1e-7;       // ... and at most this of its side or natural terms
constexpr Real NOISE = 1e-9;       // a term this small is taken for a zero the solver rounded
constexpr Real ROUNDING = 1e-15;   // what may remain of such a zero once it is made exact
constexpr Real MARGIN = 1e-13;     // the least gap of a certificate or gain of a ray
// Magnitude from which a side is left out of a solve: the simplex loses its tolerances on it
// (a solve without it still gives a certificate of the model).
constexpr double WIDE = 1e15;

enum Kind { UNKNOWN = -1, GOOD = 0, BAD = 1 };

// A checked verdict on a subsystem: GOOD (feasible, or bounded), BAD (infeasible, or
// unbounded) with the members its certificate or ray uses, or UNKNOWN when no check passed.
// A verdict on feasibility by a solve keeps the point the solve proposed (the least infeasible
// one, for BAD), from which the checks of the subsystems near it start.
struct Verdict {
  int kind = UNKNOWN;
  std::vector<int> support;
  std::vector<double> point;
};

using Q = mpq_class;

// Arithmetic of the checks' last steps: long double, or rationals for systems small enough,
// where a zero is a zero and no rounding hides a combination that does not cancel.
template <class T>
struct Arith;
template <>
struct Arith<Real> {
  static Real of(Real v) { return v; }
  static Real size(const Real& v) { return std::fabs(v); }
  static bool negligible(const Real& r, const Real& mag) { return std::fabs(r) <= ROUNDING * mag; }
  static bool dependent(const Real& w2, const Real& size2) { return !(w2 > 1e-26L * size2); }
  static constexpr int passes = 2;  // orthogonalised twice
};
template <>
struct Arith<Q> {
  static Q of(Real v) {
    double hi = (double)v;
    return Q(hi) + Q((double)(v - hi));
  }
  static Q size(const Q& v) { return v < 0 ? Q(-v) : v; }
  static bool negligible(const Q& r, const Q&) { return sgn(r) == 0; }
  static bool dependent(const Q& w2, const Q&) { return sgn(w2) == 0; }
  static constexpr int passes = 1;
};
// Largest systems whose last steps are taken in rationals.
constexpr size_t EXACT_SET = 40, EXACT_ZEROS = 200;

// exactly - whether the last steps over the rows S with the columns picked (zero) are small
// enough to be taken in rationals.
bool exactly(const std::vector<int>& S, const std::vector<char>& zero) {
  return S.size() <= EXACT_SET && std::count(zero.begin(), zero.end(), 1) <= (long)EXACT_ZEROS;
}

template <class T>
T dot(const std::vector<T>& a, const std::vector<T>& b) {
  T s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// adjust - adds to v the least change (in length) after which M v = t, as far as the rows of
// M are independent and, taken in their order, until cap of them are; the other rows are left
// to the caller's check. Gram-Schmidt without normalising, so that rationals stay exact.
template <class T>
void adjust(const std::vector<std::vector<T>>& M, std::vector<T>& v, const std::vector<T>& t,
            size_t cap) {
  std::vector<std::vector<T>> q;            // orthogonal basis of the rows
  std::vector<T> qq;                        // their squared lengths
  std::vector<std::vector<T>> r(M.size());  // row i = sum of r[i][l] q[l]
  std::vector<int> lead(M.size(), -1);      // the basis vector row i brought
  for (size_t i = 0; i < M.size() && q.size() < cap; ++i) {
    std::vector<T> w = M[i];
    r[i].assign(q.size() + 1, T(0));
    for (int pass = 0; pass < Arith<T>::passes; ++pass)
      for (size_t l = 0; l < q.size(); ++l) {
        T c = dot(q[l], w) / qq[l];
        if (c == 0) continue;
        r[i][l] += c;
        for (size_t k = 0; k < w.size(); ++k) w[k] -= c * q[l][k];
      }
    T w2 = dot(w, w);
    if (!Arith<T>::dependent(w2, dot(M[i], M[i]))) {
      r[i][q.size()] = 1;
      lead[i] = (int)q.size();
      q.push_back(w);
      qq.push_back(w2);
    }
  }
  for (int round = 0; round < Arith<T>::passes; ++round) {
    std::vector<T> z(q.size(), T(0));
    for (size_t i = 0; i < M.size(); ++i) {
      if (lead[i] < 0) continue;
      T res = t[i] - dot(M[i], v);
      for (int l = 0; l < lead[i]; ++l) res -= r[i][l] * z[l] * qq[l];
      z[lead[i]] = res / qq[lead[i]];
    }
    for (size_t l = 0; l < q.size(); ++l)
      if (z[l] != 0)
        for (size_t k = 0; k < v.size(); ++k) v[k] += z[l] * q[l][k];
  }
}

// pow2 - the power of two at or below |v| (v not zero).
double pow2(double v) { return std::ldexp(1.0, std::ilogb(v)); }

// A linear program for Clp, by columns.
struct Lp {
  int rows = 0;
  std::vector<int> beg{0}, ind;
  std::vector<double> val, lo, up, cost, rlo, rup;
  void column(double l, double u, double c) {
    lo.push_back(l);
    up.push_back(u);
    cost.push_back(c);
    beg.push_back((int)ind.size());
  }
  void entry(int row, double v) {
    ind.push_back(row);
    val.push_back(v);
  }
};

// How a proposal is asked of the simplex: dual or primal; the model as it is but for its sides
// of WIDE or more (WIDE_FORM), as it is but for those the simplex counts as infinite (WHOLE),
// or scaled by powers of two (SCALED, SPREAD: see scales); with the library's own scaling or
// without; after the library's presolve or not. The presolve comes first: it takes a row that
// bounds a single column for a bound, where the simplex would pivot on each such row in turn
// against a long row that sums the columns.
enum Form { WIDE_FORM, WHOLE, SCALED, SPREAD };
struct Way {
  bool primal;
  Form form;
  bool libraryScaling;
  bool presolve = false;
};
const Way WAYS[] = {{false, WIDE_FORM, true, true},
                    {false, WIDE_FORM, true}, {false, WHOLE, true},  {false, SCALED, true},
                    {false, SPREAD, true},    {true, WIDE_FORM, true}, {true, WHOLE, true},
                    {true, SCALED, true},     {true, SPREAD, true},    {false, SCALED, false},
                    {true, SCALED, false},    {false, SPREAD, false},  {true, SPREAD, false},
                    {false, WHOLE, false},    {true, WHOLE, false}};
// The ways of a safe search, after a helper process that ended in the library: the primal
// simplex alone.
const Way SAFE_WAYS[] = {{true, WIDE_FORM, true}, {true, WHOLE, true},    {true, SCALED, true},
                         {true, SPREAD, true},    {true, SCALED, false},  {true, SPREAD, false},
                         {true, WHOLE, false}};

// blankSimplex - a simplex as its constructor leaves it, made once: each check's simplex is a
// copy of it, which costs far less than a new one (whose message tables are built afresh).
const ClpSimplex& blankSimplex() {
  static const ClpSimplex blank;
  return blank;
}

// solve - the program's optimum by Clp, the way given; false when Clp does not end optimal.
bool solve(const Lp& p, const Way& w, ClpSimplex& s) {
  const int n = (int)p.lo.size();
  s.setLogLevel(0);
  s.loadProblem(n, p.rows, p.beg.data(), p.ind.data(), p.val.data(), p.lo.data(), p.up.data(),
                p.cost.data(), p.rlo.data(), p.rup.data());
  s.scaling(w.libraryScaling ? 3 : 0);
  s.setMaximumIterations(10000 + 50 * (n + p.rows));
  if (w.presolve) {
    ClpSolve opts;
    opts.setPresolveType(ClpSolve::presolveOn);
    opts.setSolveType(w.primal ? ClpSolve::usePrimal : ClpSolve::useDual);
    s.initialSolve(opts);
  } else if (w.primal) {
    s.primal();
  } else {
    s.dual();
  }
  return s.status() == 0;
}

// The model as the checks read it: its rows by row, its finite sides and bounds.
class Checker {
 public:
  Checker(pvModelRec& m, bool safe) : m_(m), safe_(safe) {
    rbeg_.assign(m.m + 1, 0);
    for (int k = 0; k < m.colbeg[m.n]; ++k) ++rbeg_[m.rowind[k] + 1];
    for (int i = 0; i < m.m; ++i) rbeg_[i + 1] += rbeg_[i];
    rcol_.resize(m.colbeg[m.n]);
    rval_.resize(m.colbeg[m.n]);
    std::vector<int> next(rbeg_.begin(), rbeg_.end() - 1);
    for (int j = 0; j < m.n; ++j)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
        rcol_[next[m.rowind[k]]] = j;
        rval_[next[m.rowind[k]]++] = m.val[k];
      }
    // a column's natural size: the largest of its finite bounds and of the values the rows'
    // sides give it alone (infinite when nothing gives it one)
    natural_.assign(m.n, 0.0);
    for (int j = 0; j < m.n; ++j) {
      double big = 0;
      for (double b : {m.lb[j], m.ub[j]})
        if (std::fabs(b) < PV_INFINITY) big = std::max(big, std::fabs(b));
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
        if (m.val[k] != 0 && std::fabs(m.rhs[m.rowind[k]]) < PV_INFINITY)
          big = std::max(big, std::fabs(m.rhs[m.rowind[k]] / m.val[k]));
      natural_[j] = big > 0 ? big : HUGE_VAL;
    }
    rowNatural_.assign(m.m, 0);
    for (int i = 0; i < m.m; ++i) {
      for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k)
        if (rval_[k] != 0) rowNatural_[i] += std::fabs(rval_[k] * (Real)natural_[rcol_[k]]);
      if (beyond(i)) beyondRows_.push_back(i);
    }
    for (int j = 0; j < m.n; ++j)
      if (m.lb[j] > m.ub[j]) crossed_.push_back(j);
  }
  int rows() const { return m_.m; }
  int cols() const { return m_.n; }
  // Members of infeasible sets: row i is member i, column j's lower bound m + 2j, its upper
  // bound m + 2j + 1.
  int members() const { return m_.m + 2 * m_.n; }
  // finite - whether a member is a side or bound at all.
  bool finite(int k) const {
    if (k < m_.m) return hasLower(k) || hasUpper(k) || beyond(k);
    int j = (k - m_.m) / 2;
    return std::fabs((k - m_.m) % 2 ? m_.ub[j] : m_.lb[j]) < PV_INFINITY;
  }
  // open - whether column j has an infinite side, so that it may move along a ray.
  bool open(int j) const { return up(j) || down(j); }

  // feasibility - the checked verdict on the subsystem of the members on. A point near (when
  // given) is tried first, as it is and mended (see mended) after member freed was left out: a
  // subsystem that loses one member of a larger one is most often feasible at a point of that
  // one, or next to it, and then needs no solve.
  // A check told changed (the members that may differ from those of the check before it, at the
  // same point near) compares only those.
  Verdict feasibility(const std::vector<char>& on, const std::vector<double>* near = nullptr,
                      int freed = -1, const std::vector<int>* changed = nullptr) const;
  // ray - the checked verdict on whether the columns moving (the others held) carry a
  // direction that keeps the rows and improves the objective: BAD when one does.
  Verdict ray(const std::vector<char>& moving) const;

 private:
  bool hasLower(int i) const { return m_.contype[i] != 'L' && std::fabs(m_.rhs[i]) < PV_INFINITY; }
  bool hasUpper(int i) const { return m_.contype[i] != 'G' && std::fabs(m_.rhs[i]) < PV_INFINITY; }
  // beyond - whether row i asks for more than infinity (>= +inf, <= -inf, = either)
  bool beyond(int i) const { return lp::rowBeyond(m_, i); }
  bool up(int j) const { return !(m_.ub[j] < PV_INFINITY); }     // may rise without limit
  bool down(int j) const { return !(m_.lb[j] > -PV_INFINITY); }  // may fall without limit
  std::vector<Way> ways() const {
    if (safe_) return std::vector<Way>(std::begin(SAFE_WAYS), std::end(SAFE_WAYS));
    return std::vector<Way>(std::begin(WAYS), std::end(WAYS));
  }
  void scales(const std::vector<char>& on, Form form, std::vector<double>& rs,
              std::vector<double>& cs) const;
  void refineScales(const std::vector<char>& on, const std::vector<double>& x,
                    std::vector<double>& rs, std::vector<double>& cs) const;
  bool elastic(const std::vector<char>& on, const std::vector<double>& x0,
               const std::vector<double>& rs, const std::vector<double>& cs, double limit,
               const Way& w, std::vector<double>& x, std::vector<double>& y) const;
  bool exactElastic(const std::vector<char>& on, std::vector<double>& x, std::vector<double>& y,
                    bool& exact) const;
  bool decide(const std::vector<char>& on, const std::vector<double>& x, std::vector<double>& y,
              Verdict& v) const;
  Real violation(const std::vector<char>& on, const std::vector<double>& x) const;
  Real within(const std::vector<char>& on, int j, double v) const;
  Real share(int i, const std::vector<Real>& xc) const;
  Real shareOf(int i, Real act, Real size) const;
  void sharesAt(const std::vector<char>& on, const std::vector<double>& x,
                const std::vector<int>* changed) const;
  void rowAt(int i, bool on) const;
  Real activity(int i, const std::vector<int>& diff) const;
  Real shareMoved(int i, const std::vector<int>& diff) const;
  bool moved(const std::vector<char>& on, int j, const std::vector<int>& diff, int only = -1) const;
  bool holds(const std::vector<char>& on, const std::vector<int>& diff) const;
  bool mended(const std::vector<char>& on, const std::vector<double>& x, int freed,
              const std::vector<int>* changed) const;
  bool settleMultipliers(std::vector<int>& S, std::vector<Real>& y, const std::vector<Real>& target,
              bool homogeneous, const std::function<bool(int, Real, Real)>& zeroIf,
              std::vector<char>& zero, std::vector<Real>& r, std::vector<Real>& mag) const;
  bool farkas(const std::vector<char>& on, const std::vector<double>& y, Verdict& v) const;
  template <class T>
  std::vector<T> zeroed(const std::vector<int>& S, const std::vector<Real>& y0,
                        const std::vector<char>& zero, const std::function<T(int)>& target,
                        size_t cap) const;
  template <class T>
  bool farkasEnd(const std::vector<char>& on, const std::vector<int>& S,
                 const std::vector<Real>& y, const std::vector<char>& zero, Verdict& v) const;
  bool coneSolve(const std::vector<char>& moving, const Way* w, std::vector<double>& d,
                 std::vector<double>& y) const;
  bool improving(const std::vector<char>& moving, const std::vector<double>& d, Verdict& v) const;
  template <class T>
  bool improvingEnd(const std::vector<int>& J, const std::vector<Real>& d,
                    const std::vector<int>& tight, const std::vector<int>& touched,
                    bool needed) const;
  bool bounded(const std::vector<char>& moving, const std::vector<double>& y) const;
  template <class T>
  bool boundedEnd(const std::vector<char>& moving, const std::vector<int>& S,
                  const std::vector<Real>& y, const std::vector<char>& zero) const;

  pvModelRec& m_;
  bool safe_;
  std::vector<int> rbeg_, rcol_;
  std::vector<double> rval_, natural_;
  std::vector<Real> rowNatural_;          // each row's terms at the columns' natural sizes
  std::vector<int> beyondRows_, crossed_;  // rows beyond infinity, columns with crossed bounds
  // The rows' shares (see share) at a point x, kept from one check to the next: a check of the
  // same point with a few members changed recomputes only the rows they touch. A long row's
  // activity and its largest terms are kept too, so that a column or two moved (see mended)
  // need not read the whole row again.
  struct Shares {
    const std::vector<double>* from = nullptr;  // the point's vector, and the point
    std::vector<double> x;
    std::vector<char> on;
    std::vector<Real> xc;     // x, each column within its bounds on
    std::vector<Real> share;  // each row's share at xc, 0 for a row off
    std::vector<Real> act;    // each long row's activity at xc
    std::vector<std::array<int, 3>> top;  // ... and the places of its three largest terms
    std::set<int> broken;     // the rows on whose share passes 1
    int endless = 0;          // columns whose xc is not a number
    std::vector<Real> work;   // xc with the columns a mend moves
    std::vector<char> mark;   // rows of the columns a mend moves (scratch, all 0 between uses)
  };
  mutable Shares shares_;
};

// scales - powers of two that divide the rows (rs) and measure the columns (cs) of the
// members on in a scaled form, so that the solver meets sides near 1: SCALED divides each row by
// its right-hand side and measures each column in its largest bound; SPREAD measures each column
// in the largest value its bounds or the rows' sides imply (a free column may have to reach far)
// and divides each row by its largest side or entry.
void Checker::scales(const std::vector<char>& on, Form form, std::vector<double>& rs,
                     std::vector<double>& cs) const {
  const int m = m_.m, n = m_.n;
  if (form < SCALED) return;
  for (int j = 0; j < n; ++j) {
    double big = 0;
    if (on[m + 2 * j]) big = std::fabs(m_.lb[j]);
    if (on[m + 2 * j + 1]) big = std::max(big, std::fabs(m_.ub[j]));
    if (form == SPREAD)
      for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k) {
        int i = m_.rowind[k];
        if (on[i] && m_.val[k] != 0 && std::fabs(m_.rhs[i]) < PV_INFINITY)
          big = std::max(big, std::fabs(m_.rhs[i] / m_.val[k]));
      }
    if (big > 1e6 && big < PV_INFINITY) cs[j] = pow2(big);
  }
  for (int i = 0; i < m; ++i) {
    double big = std::fabs(m_.rhs[i]) < PV_INFINITY ? std::fabs(m_.rhs[i]) : 0;
    if (form == SPREAD)
      for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k) big = std::max(big, std::fabs(rval_[k] * cs[rcol_[k]]));
    if (big > (form == SPREAD ? 0 : 1)) rs[i] = 1 / pow2(big);
  }
}

// refineScales - the scales of a program about the point x: each row divided by 2^-30 of its
// size at x, each column measured in 2^-30 of the least value that fills a row's size, so that
// violations near 1e-9 of the rows' sizes and the changes that mend them are near 1.
void Checker::refineScales(const std::vector<char>& on, const std::vector<double>& x,
                           std::vector<double>& rs, std::vector<double>& cs) const {
  const int m = m_.m, n = m_.n;
  const double shrink = std::ldexp(1.0, -30);
  std::vector<double> size(m, 0.0);
  for (int i = 0; i < m; ++i) {
    if (!on[i]) continue;
    double big = std::fabs(m_.rhs[i]) < PV_INFINITY ? std::fabs(m_.rhs[i]) : 0;
    for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k) big = std::max(big, std::fabs(rval_[k] * x[rcol_[k]]));
    size[i] = big > 0 ? big : 1;
    rs[i] = 1 / (pow2(size[i]) * shrink);
  }
  for (int j = 0; j < n; ++j) {
    double least = INFINITY;
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k)
      if (on[m_.rowind[k]] && m_.val[k] != 0)
        least = std::min(least, size[m_.rowind[k]] / std::fabs(m_.val[k]));
    if (!std::isfinite(least)) least = std::max(std::fabs(x[j]), 1.0);
    cs[j] = pow2(least) * shrink;
  }
}

// within - v put within column j's bounds on; infinite when it is not a number.
Real Checker::within(const std::vector<char>& on, int j, double v) const {
  if (!std::isfinite(v)) return INFINITY;
  Real r = v;
  if (on[m_.m + 2 * j]) r = std::max(r, (Real)m_.lb[j]);
  if (on[m_.m + 2 * j + 1]) r = std::min(r, (Real)m_.ub[j]);
  return r;
}

// share - row i's violation at xc as a share of what the row allows: POINT_TOL of its largest
// term (its side or a term of its activity), and no more than LOOSE of its side or of the terms
// the columns reach at their natural sizes, so that a point out beyond the model's numbers
// cannot make a row's violation look small beside terms that cancel. In long double; infinite at
// a point that is not a number.
Real Checker::share(int i, const std::vector<Real>& xc) const {
  Real act = 0, size = std::fabs((Real)m_.rhs[i]);
  for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k) {
    if (!std::isfinite(xc[rcol_[k]])) return INFINITY;
    Real t = rval_[k] * xc[rcol_[k]];
    act += t;
    size = std::max(size, std::fabs(t));
  }
  return shareOf(i, act, size);
}

// shareOf - share's verdict on row i from its activity and its largest term (or side).
Real Checker::shareOf(int i, Real act, Real size) const {
  Real side = std::fabs((Real)m_.rhs[i]);
  Real off = 0;
  if (hasLower(i)) off = std::max(off, m_.rhs[i] - act);
  if (hasUpper(i)) off = std::max(off, act - m_.rhs[i]);
  if (!(off > 0)) return 0;
  Real allowed = std::min(POINT_TOL * size, LOOSE * std::max(side, std::min(size, rowNatural_[i])));
  return allowed > 0 ? off / allowed : (Real)INFINITY;
}

// violation - the largest share (see share) of a row on at x, each column put within its bounds
// on; infinite at a point that is not a number.
Real Checker::violation(const std::vector<char>& on, const std::vector<double>& x) const {
  std::vector<Real> xc(m_.n);
  for (int j = 0; j < m_.n; ++j)
    if (!std::isfinite(xc[j] = within(on, j, x[j]))) return INFINITY;
  Real worst = 0;
  for (int i = 0; i < m_.m; ++i)
    if (on[i]) worst = std::max(worst, share(i, xc));
  return worst;
}

// Rows longer than this keep their activity and largest terms in the shares.
constexpr int LONG_ROW = 8;

// rowAt - the shares' entries of row i (on or off) at their point.
void Checker::rowAt(int i, bool on) const {
  Shares& c = shares_;
  c.share[i] = on ? share(i, c.xc) : 0;
  if (c.share[i] > 1) c.broken.insert(i);
  else c.broken.erase(i);
  if (!on || rbeg_[i + 1] - rbeg_[i] <= LONG_ROW) return;
  Real act = 0;
  std::array<int, 3>& top = c.top[i];
  top.fill(-1);
  auto term = [&](int k) { return k < 0 ? (Real)-1 : std::fabs(rval_[k] * c.xc[rcol_[k]]); };
  for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k) {
    act += rval_[k] * c.xc[rcol_[k]];
    for (int p = 0, at = k; p < 3; ++p)
      if (term(at) > term(top[p])) std::swap(at, top[p]);
  }
  c.act[i] = act;
}

// sharesAt - shares_ made those of the members on at x: afresh for a new point, else by the rows
// that the members changed since the last touch (only those of changed, when given).
void Checker::sharesAt(const std::vector<char>& on, const std::vector<double>& x,
                       const std::vector<int>* changed) const {
  const int m = m_.m, n = m_.n;
  Shares& c = shares_;
  std::vector<int> rows;
  if (changed && c.from == &x && c.x.size() == x.size()) {
  } else if (c.from != &x || c.x != x) {
    c.from = &x;
    c.x = x;
    c.on = on;
    c.xc.assign(n, 0);
    c.endless = 0;
    for (int j = 0; j < n; ++j) c.endless += !std::isfinite(c.xc[j] = within(on, j, x[j]));
    c.work = c.xc;
    c.share.assign(m, 0);
    c.act.assign(m, 0);
    c.top.assign(m, {-1, -1, -1});
    c.broken.clear();
    c.mark.assign(m, 0);
    for (int i = 0; i < m; ++i) rowAt(i, on[i]);
    return;
  }
  auto update = [&](int k) {
    if (on[k] == c.on[k]) return;
    c.on[k] = on[k];
    if (k < m) {
      rows.push_back(k);
      return;
    }
    int j = (k - m) / 2;
    c.endless -= !std::isfinite(c.xc[j]);
    c.endless += !std::isfinite(c.work[j] = c.xc[j] = within(on, j, x[j]));
    for (int e = m_.colbeg[j]; e < m_.colbeg[j + 1]; ++e) rows.push_back(m_.rowind[e]);
  };
  if (changed)
    for (int k : *changed) update(k);
  else
    for (int k = 0; k < (int)on.size(); ++k) update(k);
  for (int i : rows) rowAt(i, on[i]);
}

// activity - row i's activity at the shares' work point, which differs from their point only in
// the columns of diff (each once).
Real Checker::activity(int i, const std::vector<int>& diff) const {
  const Shares& c = shares_;
  if (rbeg_[i + 1] - rbeg_[i] <= LONG_ROW) {
    Real act = 0;
    for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k) act += rval_[k] * c.work[rcol_[k]];
    return act;
  }
  Real act = c.act[i];
  for (int j : diff)
    for (int e = m_.colbeg[j]; e < m_.colbeg[j + 1]; ++e)
      if (m_.rowind[e] == i) act += m_.val[e] * (c.work[j] - c.xc[j]);
  return act;
}

// shareMoved - row i's share (see share) at the shares' work point, which differs from their
// point only in the columns of diff (each once, each a number).
Real Checker::shareMoved(int i, const std::vector<int>& diff) const {
  const Shares& c = shares_;
  if (rbeg_[i + 1] - rbeg_[i] <= LONG_ROW) return share(i, c.work);
  Real size = std::fabs((Real)m_.rhs[i]);
  int kept = -1;  // the largest term of a column that did not move
  for (int k : c.top[i])
    if (k >= 0 && std::find(diff.begin(), diff.end(), rcol_[k]) == diff.end()) {
      kept = k;
      break;
    }
  if (kept < 0) return share(i, c.work);
  size = std::max(size, std::fabs(rval_[kept] * c.xc[rcol_[kept]]));
  for (int j : diff)
    for (int e = m_.colbeg[j]; e < m_.colbeg[j + 1]; ++e)
      if (m_.rowind[e] == i) size = std::max(size, std::fabs(m_.val[e] * c.work[j]));
  return shareOf(i, activity(i, diff), size);
}

// moved - the shares' work point (which differs from their point in the columns of diff, j
// among them) with column j moved, to the value nearest its own within j's bounds on at which
// every row on that holds j holds (only that row, when only is one); false when no value does.
bool Checker::moved(const std::vector<char>& on, int j, const std::vector<int>& diff, int only) const {
  const int m = m_.m;
  std::vector<Real>& xc = shares_.work;
  Real lo = on[m + 2 * j] ? (Real)m_.lb[j] : -INFINITY, hi = on[m + 2 * j + 1] ? (Real)m_.ub[j] : INFINITY;
  for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k) {
    int i = m_.rowind[k];
    Real a = m_.val[k];
    if (!on[i] || a == 0 || (only >= 0 && i != only)) continue;
    Real rest = activity(i, diff);
    for (int e = m_.colbeg[j]; e < m_.colbeg[j + 1]; ++e)
      if (m_.rowind[e] == i) rest -= m_.val[e] * xc[j];
    Real need = (m_.rhs[i] - rest) / a;  // the value at which the row meets its side
    bool rises = a > 0;                   // the row's activity rises with the column
    if (hasLower(i)) {
      if (rises) lo = std::max(lo, need);
      else hi = std::min(hi, need);
    }
    if (hasUpper(i)) {
      if (rises) hi = std::min(hi, need);
      else lo = std::max(lo, need);
    }
  }
  if (!(lo <= hi)) return false;
  xc[j] = (Real)(double)std::clamp(xc[j], lo, hi);
  return std::isfinite(xc[j]);
}

// holds - whether the shares' work point, which differs from their point in the columns of
// diff, passes: every row it broke holds one of them, and every row on of theirs holds.
bool Checker::holds(const std::vector<char>& on, const std::vector<int>& diff) const {
  Shares& c = shares_;
  for (int j : diff)
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k) c.mark[m_.rowind[k]] = 1;
  bool ok = true;
  for (int i : c.broken)
    if (!c.mark[i]) {
      ok = false;
      break;
    }
  for (int j : diff)
    for (int k = m_.colbeg[j]; ok && k < m_.colbeg[j + 1]; ++k)
      if (on[m_.rowind[k]] && !(shareMoved(m_.rowind[k], diff) <= 1)) ok = false;
  for (int j : diff)
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k) c.mark[m_.rowind[k]] = 0;
  return ok;
}

// mended - whether x, or x with a column or two moved, passes the check of the members on, when
// member freed (one more than they hold) has just been left out: x is most often a point of
// the larger set, broken where that set conflicts. First a column of the member freed moves to
// mend the rows it is in; else a row x breaks is mended by one of its columns, and then a column
// of the member freed may move. Each try is checked as a solve's point is (only the rows of the
// columns moved need it again); a few of each are made.
bool Checker::mended(const std::vector<char>& on, const std::vector<double>& x, int freed,
                     const std::vector<int>* changed) const {
  constexpr size_t TRIES = 3;
  const int m = m_.m;
  sharesAt(on, x, changed);
  Shares& c = shares_;
  if (c.endless > 0) return false;
  if (c.broken.empty()) return true;
  std::vector<int> cols;
  if (freed >= m) {
    cols.push_back((freed - m) / 2);
  } else if (freed >= 0) {
    for (int k = rbeg_[freed]; k < rbeg_[freed + 1] && cols.size() < TRIES; ++k) cols.push_back(rcol_[k]);
  }
  // mend - column j moved too, after the columns diff: whether the point then passes; the work
  // point is left as it was
  auto mend = [&](std::vector<int> diff, int j) {
    const Real was = c.work[j];
    if (std::find(diff.begin(), diff.end(), j) == diff.end()) diff.push_back(j);
    const bool ok = moved(on, j, diff) && holds(on, diff);
    c.work[j] = was;
    return ok;
  };
  for (int j : cols)
    if (mend({}, j)) return true;
  size_t b = 0;
  for (auto at = c.broken.begin(); at != c.broken.end() && b < TRIES - 1; ++at, ++b) {
    int i = *at;
    for (int k = rbeg_[i]; k < std::min(rbeg_[i + 1], rbeg_[i] + (int)TRIES); ++k) {
      const int col = rcol_[k];
      const Real was = c.work[col];
      bool ok = moved(on, col, {col}, i);
      ok = ok && (holds(on, {col}) || std::any_of(cols.begin(), cols.end(), [&](int j) { return mend({col}, j); }));
      c.work[col] = was;
      if (ok) return true;
    }
  }
  return false;
}

// settleMultipliers - row multipliers y (of the rows S) changed least so that, for each column j that
// zeroIf(j, r, mag) picks, r_j = target_j - sum of y_i a_ij is an exact zero (mag_j is the size
// of its terms); a multiplier that turns to a side its row lacks is dropped and the rest settle
// again. The columns that need it most are settled first, as many as leave the multipliers free
// to be other than zero (homogeneous: the target is zero), and all of them only when the others
// then fail. zero receives the columns made zero, r and mag the final residuals and sizes; false
// when no multiplier remains or the system is too large.
bool Checker::settleMultipliers(std::vector<int>& S, std::vector<Real>& y, const std::vector<Real>& target,
                     bool homogeneous, const std::function<bool(int, Real, Real)>& zeroIf,
                     std::vector<char>& zero, std::vector<Real>& r, std::vector<Real>& mag) const {
  const int m = m_.m, n = m_.n;
  auto residuals = [&] {
    r = target;
    mag.assign(n, 0);
    for (int j = 0; j < n; ++j) mag[j] = std::fabs(target[j]);
    for (size_t s = 0; s < S.size(); ++s)
      for (int k = rbeg_[S[s]]; k < rbeg_[S[s] + 1]; ++k) {
        r[rcol_[k]] -= y[s] * rval_[k];
        mag[rcol_[k]] += std::fabs(y[s] * rval_[k]);
      }
  };
  auto exact = [&](int j) { return std::fabs(r[j]) <= ROUNDING * mag[j]; };
  // make - the columns F exact zeros, the first cap of them that are independent
  auto make = [&](const std::vector<int>& F, size_t cap) {
    if ((double)F.size() * std::min(cap, S.size()) * S.size() > 4e8) return false;
    std::vector<int> pos(m, -1);
    for (size_t s = 0; s < S.size(); ++s) pos[S[s]] = (int)s;
    std::vector<std::vector<Real>> M(F.size(), std::vector<Real>(S.size(), 0));
    std::vector<Real> t(F.size());
    for (size_t f = 0; f < F.size(); ++f) {
      t[f] = target[F[f]];
      for (int k = m_.colbeg[F[f]]; k < m_.colbeg[F[f] + 1]; ++k)
        if (pos[m_.rowind[k]] >= 0) M[f][pos[m_.rowind[k]]] += m_.val[k];
    }
    adjust(M, y, t, cap);
    return true;
  };
  for (int round = 0; round < 4; ++round) {
    if (S.empty()) return false;
    residuals();
    zero.assign(n, 0);
    std::vector<int> F;
    for (int j = 0; j < n; ++j)
      if (mag[j] > 0 && zeroIf(j, r[j], mag[j])) {
        zero[j] = 1;
        F.push_back(j);
      }
    std::stable_sort(F.begin(), F.end(), [&](int a, int b) {
      return std::fabs(r[a]) * mag[b] > std::fabs(r[b]) * mag[a];
    });
    if (!F.empty() && !exact(F[0])) {
      if (!make(F, homogeneous ? S.size() - 1 : S.size())) return false;
      residuals();
      bool all = true;
      for (int j : F) all = all && exact(j);
      if (!all && !make(F, S.size())) return false;
    }
    // multipliers that turned to a side their rows lack go
    size_t kept = 0;
    for (size_t s = 0; s < S.size(); ++s)
      if (!((y[s] > 0 && !hasLower(S[s])) || (y[s] < 0 && !hasUpper(S[s])) || y[s] == 0)) {
        S[kept] = S[s];
        y[kept++] = y[s];
      }
    bool same = kept == S.size();
    S.resize(kept);
    y.resize(kept);
    if (same) {
      residuals();
      return !S.empty();
    }
  }
  return false;
}

// farkas - whether row multipliers y (positive on a row's lower side, negative on its upper
// side) prove the members on infeasible: y'A x is at least the sides' sum L, and at most U, the
// most y'A x reaches within the bounds on; L > U. The combination's entries on columns whose
// bound is not at hand, and its rounding-sized ones, are first made exact zeros by the least
// change of y. v receives the members the certificate uses.
bool Checker::farkas(const std::vector<char>& on, const std::vector<double>& y0, Verdict& v) const {
  const int m = m_.m, n = m_.n;
  std::vector<int> S;
  std::vector<Real> y;
  Real ymax = 0;
  for (int i = 0; i < m; ++i) {
    if (!on[i] || !(y0[i] != 0) || !std::isfinite(y0[i])) continue;
    if ((y0[i] > 0 && !hasLower(i)) || (y0[i] < 0 && !hasUpper(i))) continue;
    S.push_back(i);
    y.push_back(y0[i]);
    ymax = std::max(ymax, std::fabs((Real)y0[i]));
  }
  for (Real& e : y) e /= ymax;
  // r_j = -g_j, the combination's entry; the bound a sign of g needs
  auto usable = [&](int j, Real g) { return on[m + 2 * j + (g > 0 ? 1 : 0)] != 0; };
  std::vector<char> zero;
  std::vector<Real> r, mag;
  if (!settleMultipliers(S, y, std::vector<Real>(n, 0), true,
              [&](int j, Real rj, Real mj) { return std::fabs(rj) <= NOISE * mj || !usable(j, -rj); },
              zero, r, mag))
    return false;
  return exactly(S, zero) ? farkasEnd<Q>(on, S, y, zero, v) : farkasEnd<Real>(on, S, y, zero, v);
}

// zeroed - multipliers y0 of the rows S in the arithmetic T, changed least so that target(j) -
// sum of y_i a_ij is zero on each column picked (zero), as far as cap of those columns are
// independent; unchanged when each such column is zero already (as the checks count a zero).
template <class T>
std::vector<T> Checker::zeroed(const std::vector<int>& S, const std::vector<Real>& y0,
                               const std::vector<char>& zero,
                               const std::function<T(int)>& target, size_t cap) const {
  std::vector<T> y(S.size());
  for (size_t s = 0; s < S.size(); ++s) y[s] = Arith<T>::of(y0[s]);
  std::vector<int> pos(m_.m, -1);
  for (size_t s = 0; s < S.size(); ++s) pos[S[s]] = (int)s;
  bool already = true;
  for (int j = 0; j < m_.n && already; ++j) {
    if (!zero[j]) continue;
    T r = target(j), mag = Arith<T>::size(r);
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k)
      if (pos[m_.rowind[k]] >= 0) {
        T term = y[pos[m_.rowind[k]]] * T(m_.val[k]);
        r -= term;
        mag += Arith<T>::size(term);
      }
    already = Arith<T>::negligible(r, mag);
  }
  if (already) return y;
  std::vector<std::vector<T>> M;
  std::vector<T> t;
  for (int j = 0; j < m_.n; ++j) {
    if (!zero[j]) continue;
    M.emplace_back(S.size(), T(0));
    t.push_back(target(j));
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k)
      if (pos[m_.rowind[k]] >= 0) M.back()[pos[m_.rowind[k]]] += T(m_.val[k]);
  }
  if (!M.empty()) adjust(M, y, t, cap);
  return y;
}

// farkasEnd - the last steps of farkas in the arithmetic T: the columns picked (zero) made zero
// once more (in rationals: exactly), then the signs, the bounds the combination needs, and the
// gap, by MARGIN of its largest term.
template <class T>
bool Checker::farkasEnd(const std::vector<char>& on, const std::vector<int>& S,
                        const std::vector<Real>& y0, const std::vector<char>& zero, Verdict& v) const {
  using A = Arith<T>;
  const int m = m_.m, n = m_.n;
  std::vector<T> y = zeroed<T>(S, y0, zero, [](int) { return T(0); }, S.size() - 1);
  std::vector<T> g(n, T(0)), mag(n, T(0));
  T L = 0, U = 0, size = 0;
  v.support.clear();
  for (size_t s = 0; s < S.size(); ++s) {
    int i = S[s];
    if (y[s] == 0) continue;
    if ((y[s] > 0 && !hasLower(i)) || (y[s] < 0 && !hasUpper(i))) return false;  // sign turned
    v.support.push_back(i);
    T side = y[s] * T(m_.rhs[i]);
    L += side;
    size = std::max(size, A::size(side));
    for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k) {
      T t = y[s] * T(rval_[k]);
      g[rcol_[k]] += t;
      mag[rcol_[k]] += A::size(t);
    }
  }
  for (int j = 0; j < n; ++j) {
    if (g[j] == 0) continue;
    if (zero[j]) {
      if (!A::negligible(g[j], mag[j])) return false;
      continue;
    }
    int k = m + 2 * j + (g[j] > 0 ? 1 : 0);
    if (!on[k]) return false;
    T bound = g[j] * T(g[j] > 0 ? m_.ub[j] : m_.lb[j]);
    U += bound;
    size = std::max(size, A::size(bound));
    v.support.push_back(k);
  }
  std::sort(v.support.begin(), v.support.end());
  v.kind = BAD;
  T gap = L - U;
  return gap > 0 && gap > A::of(MARGIN) * size;
}

// elastic - the elastic program of the members on, about the point x0 (its change from x0 is
// solved for, the sides less x0's activity taken in long double), rows divided by rs and
// columns measured in cs: every side may be broken at a cost of one per unit. Sides whose
// scaled size reaches limit are left out. Its point (x0 and the change) goes to x, its row
// duals in the model's units to y; false when Clp does not end optimal.
bool Checker::elastic(const std::vector<char>& on, const std::vector<double>& x0,
                      const std::vector<double>& rs, const std::vector<double>& cs, double limit,
                      const Way& w, std::vector<double>& x, std::vector<double>& y) const {
  const int m = m_.m, n = m_.n;
  auto side = [&](Real b, Real scale) {
    Real v = b * scale;
    return std::fabs(v) < limit ? (double)v : NAN;
  };
  std::vector<int> local(m, -1);
  Lp p;
  for (int i = 0; i < m; ++i)
    if (on[i] && (hasLower(i) || hasUpper(i))) local[i] = p.rows++;
  for (int j = 0; j < n; ++j) {
    double lo = on[m + 2 * j] ? side((Real)m_.lb[j] - x0[j], 1 / (Real)cs[j]) : NAN;
    double up = on[m + 2 * j + 1] ? side((Real)m_.ub[j] - x0[j], 1 / (Real)cs[j]) : NAN;
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k)
      if (local[m_.rowind[k]] >= 0)
        p.entry(local[m_.rowind[k]], m_.val[k] * cs[j] * rs[m_.rowind[k]]);
    p.column(std::isnan(lo) ? -COIN_DBL_MAX : lo, std::isnan(up) ? COIN_DBL_MAX : up, 0);
  }
  for (int i = 0; i < m; ++i) {
    if (local[i] < 0) continue;
    Real act = 0;
    for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k) act += rval_[k] * (Real)x0[rcol_[k]];
    double lo = hasLower(i) ? side(m_.rhs[i] - act, rs[i]) : NAN;
    double up = hasUpper(i) ? side(m_.rhs[i] - act, rs[i]) : NAN;
    p.rlo.push_back(std::isnan(lo) ? -COIN_DBL_MAX : lo);
    p.rup.push_back(std::isnan(up) ? COIN_DBL_MAX : up);
    for (double sign : {1.0, -1.0}) {
      if (std::isnan(sign > 0 ? lo : up)) continue;
      p.entry(local[i], sign);
      p.column(0, COIN_DBL_MAX, 1);
    }
  }
  ClpSimplex s(blankSimplex());
  if (!solve(p, w, s)) return false;
  x.resize(n);
  for (int j = 0; j < n; ++j) x[j] = (double)(x0[j] + (Real)s.primalColumnSolution()[j] * cs[j]);
  y.assign(m, 0.0);
  for (int i = 0; i < m; ++i)
    if (local[i] >= 0) y[i] = s.dualRowSolution()[local[i]] * rs[i];
  return true;
}

// exactElastic - the elastic program of the members on in rationals (rows a x - s + e+ - e- =
// 0, s within the row's sides, the e's costing one), when it is small enough: its point into x,
// its row duals into y, and into exact whether its optimum is zero: the members hold together
// exactly, however far out the point lies that shows it.
bool Checker::exactElastic(const std::vector<char>& on, std::vector<double>& x,
                           std::vector<double>& y, bool& exact) const {
  const int m = m_.m, n = m_.n;
  std::vector<int> local(m, -1);
  exact::ExactLp p;
  for (int i = 0; i < m; ++i)
    if (on[i] && (hasLower(i) || hasUpper(i))) local[i] = p.rows++;
  if (p.rows > exact::EXACT_ROWS || n + 3 * p.rows > exact::EXACT_COLS) return false;
  std::vector<Real> act(m, 0);
  for (int j = 0; j < n; ++j) {
    double lo = on[m + 2 * j] ? m_.lb[j] : -HUGE_VAL, up = on[m + 2 * j + 1] ? m_.ub[j] : HUGE_VAL;
    double at = std::isfinite(lo) ? lo : std::isfinite(up) ? up : 0;
    p.column(lo, up, 0, at);
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k)
      if (local[m_.rowind[k]] >= 0) {
        p.col.back().emplace_back(local[m_.rowind[k]], m_.val[k]);
        act[m_.rowind[k]] += m_.val[k] * (Real)at;
      }
  }
  p.basis.assign(p.rows, -1);
  for (int i = 0; i < m; ++i) {
    if (local[i] < 0) continue;
    double lo = hasLower(i) ? m_.rhs[i] : -HUGE_VAL, up = hasUpper(i) ? m_.rhs[i] : HUGE_VAL;
    double at = std::isfinite(lo) ? lo : up;
    p.column(lo, up, 0, at);
    p.col.back().emplace_back(local[i], -1.0);
    // the elastic column that takes up the row's gap at the start is basic
    bool above = at - act[i] >= 0;
    for (double sign : {1.0, -1.0}) {
      p.column(0, HUGE_VAL, 1, 0);
      p.col.back().emplace_back(local[i], sign);
      if ((sign > 0) == above) p.basis[local[i]] = (int)p.col.size() - 1;
    }
  }
  std::vector<double> z, dual;
  int sign = 1;
  if (!exact::solveExact(p, z, dual, &sign)) return false;
  exact = sign == 0;
  x.assign(z.begin(), z.begin() + n);
  y.assign(m, 0.0);
  for (int i = 0; i < m; ++i)
    if (local[i] >= 0) y[i] = dual[local[i]];
  return true;
}

// decide - the verdict that a proposal (point x, row duals y) passes: GOOD when x satisfies
// the members on, BAD when y or -y is a certificate.
bool Checker::decide(const std::vector<char>& on, const std::vector<double>& x,
                     std::vector<double>& y, Verdict& v) const {
  if (violation(on, x) <= 1) {
    v.kind = GOOD;
    v.support.clear();
    return true;
  }
  if (farkas(on, y, v)) return true;
  for (double& e : y) e = -e;
  return farkas(on, y, v);
}

// feasibility - the point near, or one mended from it, when it passes the check; else the
// elastic program of the members on proposes a point or, by its row duals, a
// certificate; a point short of the check is refined: the program about it, scaled so that its
// rows' violations and the columns' changes that mend them are near 1, proposes again (its
// duals then see a gap far below the simplex's tolerances). The first proposal that passes its
// check decides; the program in rationals is the last resort of a small subsystem.
Verdict Checker::feasibility(const std::vector<char>& on, const std::vector<double>* near,
                             int freed, const std::vector<int>* changed) const {
  const int m = m_.m, n = m_.n;
  Verdict v;
  v.kind = BAD;
  for (int i : beyondRows_)  // a row held beyond infinity: the row is the set
    if (on[i]) {
      v.support = {i};
      return v;
    }
  for (int j : crossed_)  // crossed bounds: the pair is the set
    if (on[m + 2 * j] && on[m + 2 * j + 1]) {
      v.support = {m + 2 * j, m + 2 * j + 1};
      return v;
    }
  if (near && (int)near->size() == n && mended(on, *near, freed, changed)) {
    v.kind = GOOD;
    v.support.clear();
    return v;
  }
  for (const Way& w : ways()) {
    std::vector<double> rs(m, 1.0), cs(n, 1.0), x0(n, 0.0), x, y;
    scales(on, w.form, rs, cs);
    if (!elastic(on, x0, rs, cs, w.form == WHOLE ? HUGE_BOUND : WIDE, w, x, y)) continue;
    for (int round = 0;; ++round) {
      if (decide(on, x, y, v)) {
        v.point = x;
        return v;
      }
      if (round == 3 || !std::isfinite(violation(on, x))) break;
      x0 = x;
      refineScales(on, x0, rs, cs);
      if (!elastic(on, x0, rs, cs, WIDE, w, x, y)) break;
    }
  }
  std::vector<double> x, y;
  bool exact = false;
  if (exactElastic(on, x, y, exact) && (exact || decide(on, x, y, v))) {
    if (exact) {
      v.kind = GOOD;
      v.support.clear();
    }
    return v;
  }
  v.kind = UNKNOWN;
  return v;
}

// improving - whether d, a direction proposed for the columns moving, is a ray: entries whose
// terms are of rounding size in every row and in the objective go, the rows it leaves nearly
// unchanged are made to hold it exactly by the least change of d, and then every row keeps it
// and the objective falls. v receives its columns.
bool Checker::improving(const std::vector<char>& moving, const std::vector<double>& d0,
                        Verdict& v) const {
  const int n = m_.n;
  for (int j = 0; j < n; ++j)
    if (moving[j] && !std::isfinite(d0[j])) return false;
  // the largest term of each row and of the objective, to tell rounding from a move
  std::vector<Real> big(m_.m, 0);
  Real cbig = 0;
  for (int j = 0; j < n; ++j) {
    if (!moving[j]) continue;
    cbig = std::max(cbig, std::fabs(m_.obj[j] * (Real)d0[j]));
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k)
      big[m_.rowind[k]] = std::max(big[m_.rowind[k]], std::fabs(m_.val[k] * (Real)d0[j]));
  }
  std::vector<int> J, pos(n, -1);
  std::vector<Real> d;
  Real dmax = 0;
  for (int j = 0; j < n; ++j) {
    if (!moving[j] || d0[j] == 0) continue;
    bool noise = std::fabs(m_.obj[j] * (Real)d0[j]) <= NOISE * cbig;
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1] && noise; ++k)
      noise = std::fabs(m_.val[k] * (Real)d0[j]) <= NOISE * big[m_.rowind[k]];
    if (noise) continue;
    if ((d0[j] > 0 && !up(j)) || (d0[j] < 0 && !down(j))) return false;
    pos[j] = (int)J.size();
    J.push_back(j);
    d.push_back(d0[j]);
    dmax = std::max(dmax, std::fabs((Real)d0[j]));
  }
  if (J.empty()) return false;
  for (Real& e : d) e /= dmax;
  // rows the direction touches: their change and the size of its terms
  auto change = [&](int i, Real& act, Real& size) {
    act = size = 0;
    for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k)
      if (pos[rcol_[k]] >= 0) {
        Real t = rval_[k] * d[pos[rcol_[k]]];
        act += t;
        size += std::fabs(t);
      }
  };
  std::vector<int> touched;
  std::vector<char> seen(m_.m, 0);
  for (int j : J)
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k)
      if (!seen[m_.rowind[k]]) {
        seen[m_.rowind[k]] = 1;
        touched.push_back(m_.rowind[k]);
      }
  // the rows it leaves nearly unchanged, those changed most first
  std::vector<std::pair<Real, int>> tight;
  for (int i : touched) {
    Real act, size;
    change(i, act, size);
    bool lower = hasLower(i), upper = hasUpper(i);
    if ((lower && act < -NOISE * size) || (upper && act > NOISE * size)) return false;
    if ((lower && act < NOISE * size) || (upper && act > -NOISE * size))
      tight.emplace_back(size > 0 ? std::fabs(act) / size : 0, i);
  }
  std::stable_sort(tight.begin(), tight.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int> rows;
  for (const auto& e : tight) rows.push_back(e.second);
  if ((double)rows.size() * J.size() * J.size() > 4e8) return false;
  v.kind = BAD;
  v.support = J;
  return J.size() <= EXACT_SET && rows.size() <= EXACT_ZEROS
             ? improvingEnd<Q>(J, d, rows, touched, tight.empty() || tight[0].first > 0)
             : improvingEnd<Real>(J, d, rows, touched, !tight.empty() && tight[0].first > ROUNDING);
}

// improvingEnd - the last steps of improving in the arithmetic T: the tight rows made to hold
// the direction d of the columns J exactly (when needed), then its signs, every row it touches,
// and its gain, by MARGIN of its largest term.
template <class T>
bool Checker::improvingEnd(const std::vector<int>& J, const std::vector<Real>& d0,
                           const std::vector<int>& tight, const std::vector<int>& touched,
                           bool needed) const {
  using A = Arith<T>;
  std::vector<int> pos(m_.n, -1);
  for (size_t s = 0; s < J.size(); ++s) pos[J[s]] = (int)s;
  std::vector<T> d(J.size());
  for (size_t s = 0; s < J.size(); ++s) d[s] = A::of(d0[s]);
  auto row = [&](int i) {
    std::vector<T> a(J.size(), T(0));
    for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k)
      if (pos[rcol_[k]] >= 0) a[pos[rcol_[k]]] += T(rval_[k]);
    return a;
  };
  if (needed && !tight.empty()) {
    std::vector<std::vector<T>> M;
    for (int i : tight) M.push_back(row(i));
    adjust(M, d, std::vector<T>(M.size(), T(0)), J.size() - 1);
  }
  T gain = 0, size = 0;
  for (size_t s = 0; s < J.size(); ++s) {
    int j = J[s];
    if ((d[s] > 0 && !up(j)) || (d[s] < 0 && !down(j)) || d[s] == 0) return false;
    T c = T(m_.sense * m_.obj[j]) * d[s];
    gain += c;
    size = std::max(size, A::size(c));
  }
  for (int i : touched) {
    std::vector<T> a = row(i);
    T act = 0, tsize = 0;
    for (size_t s = 0; s < J.size(); ++s) {
      act += a[s] * d[s];
      tsize += A::size(a[s] * d[s]);
    }
    if (hasLower(i) && act < 0 && !A::negligible(act, tsize)) return false;
    if (hasUpper(i) && act > 0 && !A::negligible(act, tsize)) return false;
  }
  return gain < 0 && -gain > A::of(MARGIN) * size;
}

// bounded - whether row multipliers y prove that no direction of the columns moving improves
// the objective: the reduced cost c - A'y of each moving column is of the sign its open sides
// allow (zero when both are open), after the least change of y that makes the entries that
// must be zero, and those of rounding size, exact zeros.
bool Checker::bounded(const std::vector<char>& moving, const std::vector<double>& y0) const {
  const int m = m_.m, n = m_.n;
  std::vector<int> S;
  std::vector<Real> y, c(n, 0);
  for (int i = 0; i < m; ++i) {
    if (!std::isfinite(y0[i]) || y0[i] == 0) continue;
    if ((y0[i] > 0 && !hasLower(i)) || (y0[i] < 0 && !hasUpper(i))) continue;
    S.push_back(i);
    y.push_back(y0[i]);
  }
  for (int j = 0; j < n; ++j)
    if (moving[j]) c[j] = m_.sense * (Real)m_.obj[j];
  auto wrong = [&](int j, Real r) { return (up(j) && r < 0) || (down(j) && r > 0); };
  std::vector<char> zero;
  std::vector<Real> r, mag;
  if (S.empty()) {
    for (int j = 0; j < n; ++j)
      if (moving[j] && (wrong(j, c[j]) || (up(j) && down(j) && c[j] != 0))) return false;
    return true;
  }
  if (!settleMultipliers(S, y, c, false,
              [&](int j, Real rj, Real mj) {
                return moving[j] && ((up(j) && down(j)) || std::fabs(rj) <= NOISE * mj || wrong(j, rj));
              },
              zero, r, mag))
    return false;
  return exactly(S, zero) ? boundedEnd<Q>(moving, S, y, zero) : boundedEnd<Real>(moving, S, y, zero);
}

// boundedEnd - the last steps of bounded in the arithmetic T: the reduced costs of the columns
// picked (zero) made zero once more (in rationals: exactly), then the signs of the multipliers
// and of every moving column's reduced cost.
template <class T>
bool Checker::boundedEnd(const std::vector<char>& moving, const std::vector<int>& S,
                         const std::vector<Real>& y0, const std::vector<char>& zero) const {
  using A = Arith<T>;
  const int m = m_.m, n = m_.n;
  auto cost = [&](int j) { return moving[j] ? T(m_.sense * m_.obj[j]) : T(0); };
  std::vector<T> y = zeroed<T>(S, y0, zero, cost, S.size());
  std::vector<int> pos(m, -1);
  for (size_t s = 0; s < S.size(); ++s) pos[S[s]] = (int)s;
  for (size_t s = 0; s < S.size(); ++s)
    if ((y[s] > 0 && !hasLower(S[s])) || (y[s] < 0 && !hasUpper(S[s]))) return false;
  for (int j = 0; j < n; ++j) {
    if (!moving[j]) continue;
    T r = cost(j), mag = A::size(r);
    for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k)
      if (pos[m_.rowind[k]] >= 0) {
        T term = y[pos[m_.rowind[k]]] * T(m_.val[k]);
        r -= term;
        mag += A::size(term);
      }
    if (zero[j] ? !A::negligible(r, mag) : (up(j) && r < 0) || (down(j) && r > 0)) return false;
  }
  return true;
}

// coneSolve - the program over the directions of the columns moving (each within one unit
// along its open sides, the rows held at zero change on their finite sides), least objective,
// by Clp the way given (with its columns measured in the powers of two of their largest entries
// when scaled), or in rationals when w is null: its point into d, its row duals into y.
bool Checker::coneSolve(const std::vector<char>& moving, const Way* w, std::vector<double>& d,
                        std::vector<double>& y) const {
  const int m = m_.m, n = m_.n;
  std::vector<int> local(m, -1), order;
  for (int j = 0; j < n; ++j)
    if (moving[j])
      for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k) {
        int i = m_.rowind[k];
        if (local[i] < 0 && (hasLower(i) || hasUpper(i))) {
          local[i] = (int)order.size();
          order.push_back(i);
        }
      }
  std::vector<double> cs(n, 1.0);
  if (w && w->form >= SCALED)
    for (int j = 0; j < n; ++j) {
      double big = std::fabs(m_.obj[j]);
      for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k) big = std::max(big, std::fabs(m_.val[k]));
      if (big > 0) cs[j] = 1 / pow2(big);
    }
  // each moving column with an open side: its bounds, cost and entries
  auto each = [&](auto column) {
    std::vector<std::pair<int, double>> entries;
    for (int j = 0; j < n; ++j) {
      bool go = moving[j] && open(j);
      entries.clear();
      for (int k = m_.colbeg[j]; k < m_.colbeg[j + 1]; ++k)
        if (go && local[m_.rowind[k]] >= 0) entries.emplace_back(local[m_.rowind[k]], m_.val[k] * cs[j]);
      column(go && down(j) ? -1.0 : 0.0, go && up(j) ? 1.0 : 0.0,
             go ? m_.sense * m_.obj[j] * cs[j] : 0.0, entries);
    }
  };
  std::vector<double> dual;
  if (w) {
    Lp p;
    p.rows = (int)order.size();
    each([&](double lo, double up, double c, const std::vector<std::pair<int, double>>& entries) {
      for (const auto& e : entries) p.entry(e.first, e.second);
      p.column(lo, up, c);
    });
    for (int i : order) {
      p.rlo.push_back(hasLower(i) ? 0 : -COIN_DBL_MAX);
      p.rup.push_back(hasUpper(i) ? 0 : COIN_DBL_MAX);
    }
    ClpSimplex s(blankSimplex());
    if (!solve(p, *w, s)) return false;
    d.resize(n);
    for (int j = 0; j < n; ++j) d[j] = s.primalColumnSolution()[j] * cs[j];
    dual.assign(s.dualRowSolution(), s.dualRowSolution() + order.size());
  } else {
    exact::ExactLp p;
    p.rows = (int)order.size();
    if (p.rows > exact::EXACT_ROWS || n + p.rows > exact::EXACT_COLS) return false;
    each([&](double lo, double up, double c, const std::vector<std::pair<int, double>>& entries) {
      p.column(lo, up, c, 0);
      p.col.back() = entries;
    });
    for (int i : order) {
      p.basis.push_back((int)p.col.size());
      p.column(hasLower(i) ? 0 : -HUGE_VAL, hasUpper(i) ? 0 : HUGE_VAL, 0, 0);
      p.col.back().emplace_back(local[i], -1.0);
    }
    std::vector<double> z;
    if (!exact::solveExact(p, z, dual)) return false;
    d.assign(z.begin(), z.begin() + n);
  }
  y.assign(m, 0.0);
  for (int i : order) y[i] = dual[local[i]];
  return true;
}

// ray - the program over the directions of the columns moving proposes a ray (a negative
// optimum) or, by its row duals, a certificate that there is none; the first proposal that
// passes its check decides, the program in rationals being the last resort.
Verdict Checker::ray(const std::vector<char>& moving) const {
  Verdict v;
  std::vector<Way> all = ways();
  for (size_t k = 0; k <= all.size(); ++k) {
    const Way* w = k < all.size() ? &all[k] : nullptr;
    if (w && w->form == WHOLE) continue;  // no sides: the same program as WIDE_FORM
    std::vector<double> d, y;
    if (!coneSolve(moving, w, d, y)) continue;
    if (improving(moving, d, v)) return v;
    if (bounded(moving, y)) {
      v.kind = GOOD;
      v.support.clear();
      return v;
    }
  }
  v.kind = UNKNOWN;
  return v;
}

// shrink - makes a set whose test is BAD irreducible: each member whose absence still tests
// BAD goes, the set becoming the support of that verdict (a part of it); a member stays when its
// absence tests GOOD. A GOOD test stays true of every smaller set. False when a member's
// absence is neither. A test is told which member its set lacks.
template <class Test>
bool shrink(std::vector<int>& set, int count, Test test) {
  std::vector<char> in(count, 0);
  for (int k : set) in[k] = 1;
  std::vector<int> order = set;
  for (int k : order) {
    if (!in[k]) continue;
    in[k] = 0;
    Verdict v = test(in, k);
    if (v.kind == UNKNOWN) return false;
    if (v.kind == GOOD) {
      in[k] = 1;
      continue;
    }
    std::fill(in.begin(), in.end(), 0);
    for (int e : v.support) in[e] = 1;
  }
  set.clear();
  for (int k = 0; k < count; ++k)
    if (in[k]) set.push_back(k);
  return true;
}

// splitMembers - the set's members as sufficient and necessary: a member is necessary when the
// whole (every member of all) without it tests GOOD, sufficient when it still tests BAD; false
// when neither is checked.
template <class Test>
bool splitMembers(const std::vector<int>& set, std::vector<char> all, Test test, std::vector<int>& suf,
           std::vector<int>& nec) {
  for (int k : set) {
    all[k] = 0;
    Verdict v = test(all, k);
    all[k] = 1;
    if (v.kind == UNKNOWN) return false;
    (v.kind == GOOD ? nec : suf).push_back(k);
  }
  return true;
}

// Trail - what a test of shrink or split changed since the one before it: the member it frees
// and the one the test before freed (and put back, after a GOOD verdict). After another verdict
// the set may have been replaced whole: the next check compares every member.
struct Trail {
  std::vector<int> changed;
  bool known = false;
  const std::vector<int>* step(int freed) {
    if (changed.size() > 1) changed.erase(changed.begin());
    changed.push_back(freed);
    return known ? &changed : nullptr;
  }
  void after(const Verdict& v) { known = v.kind == GOOD; }
};

// What a search found: an error code, or the set (empty when the model is not what the search
// diagnoses) with its sufficient members first.
struct Found {
  int code = 0;
  std::vector<int> rows, cols, kinds;
  int sufRows = 0, sufCols = 0;
};

// setFrom - the irreducible set that a first verdict on all (of count members) starts: none
// when the verdict is a checked GOOD, else its support shrunk by the test of its subsets and
// split by the test of all's into suf and nec; 0, or 2014 when some verdict passes no check.
template <class Test, class WholeTest>
int setFrom(const Verdict& first, int count, const std::vector<char>& all, Test test,
            WholeTest whole, std::vector<int>& suf, std::vector<int>& nec) {
  if (first.kind != BAD) return first.kind == GOOD ? 0 : PVERR_SOLVER_FAILED;
  std::vector<int> set = first.support;
  if (!shrink(set, count, test) || !splitMembers(set, all, whole, suf, nec)) {
    suf.clear();
    nec.clear();
    return PVERR_SOLVER_FAILED;
  }
  return 0;
}

// findIIS - an irreducible infeasible set: the certificate of the whole model gives the first
// set (a model with a checked point has none).
Found findIIS(pvModelRec& m, bool safe) {
  Found r;
  Checker c(m, safe);
  std::vector<char> all(c.members(), 0);
  for (int k = 0; k < c.members(); ++k) all[k] = c.finite(k);
  std::vector<int> suf, nec;
  Verdict first = c.feasibility(all);
  // a test of a subset starts from the point of the last set found infeasible, whose subset it
  // is; a test of the whole model less one member from the whole model's point
  std::vector<double> near = first.point;
  Trail trail, wholeTrail;
  auto test = [&](const std::vector<char>& on, int freed) {
    Verdict v = c.feasibility(on, &near, freed, trail.step(freed));
    trail.after(v);
    if (v.kind == BAD && !v.point.empty()) near = v.point;
    return v;
  };
  auto whole = [&](const std::vector<char>& on, int freed) {
    Verdict v = c.feasibility(on, &first.point, freed, wholeTrail.step(freed));
    wholeTrail.after(v);
    return v;
  };
  r.code = setFrom(first, c.members(), all, test, whole, suf, nec);
  for (int pass = 0; pass < 2; ++pass)
    for (int k : pass == 0 ? suf : nec) {
      if (k < c.rows()) {
        r.rows.push_back(k);
        r.sufRows += pass == 0;
      } else {
        r.cols.push_back((k - c.rows()) / 2);
        r.kinds.push_back((k - c.rows()) % 2 ? 1 : -1);
        r.sufCols += pass == 0;
      }
    }
  return r;
}

// findIUS - an irreducible unbounded set: on a model with a checked point, the ray over every
// column with an infinite side gives the first set (a model checked infeasible or bounded has
// none).
Found findIUS(pvModelRec& m, bool safe) {
  Found r;
  Checker c(m, safe);
  std::vector<char> all(c.members(), 0);
  for (int k = 0; k < c.members(); ++k) all[k] = c.finite(k);
  Verdict v = c.feasibility(all);
  if (v.kind != GOOD) {
    if (v.kind == UNKNOWN) r.code = PVERR_SOLVER_FAILED;
    return r;
  }
  std::vector<char> open(c.cols(), 0);
  for (int j = 0; j < c.cols(); ++j) open[j] = c.open(j);
  std::vector<int> suf, nec;
  auto test = [&](const std::vector<char>& moving, int) { return c.ray(moving); };
  r.code = setFrom(c.ray(open), c.cols(), open, test, test, suf, nec);
  r.cols = suf;
  r.cols.insert(r.cols.end(), nec.begin(), nec.end());
  r.sufCols = (int)suf.size();
  return r;
}

// encode, decode - a search's finding as the numbers a helper process hands back.
std::vector<int32_t> encode(const Found& f) {
  std::vector<int32_t> out = {f.code, f.sufRows, f.sufCols, (int32_t)f.rows.size(),
                              (int32_t)f.cols.size(), (int32_t)f.kinds.size()};
  out.insert(out.end(), f.rows.begin(), f.rows.end());
  out.insert(out.end(), f.cols.begin(), f.cols.end());
  out.insert(out.end(), f.kinds.begin(), f.kinds.end());
  return out;
}
bool decode(const std::vector<int32_t>& in, Found& f) {
  if (in.size() < 6 || in[3] < 0 || in[4] < 0 || in[5] < 0) return false;
  size_t nr = in[3], nc = in[4], nk = in[5];
  if (in.size() != 6 + nr + nc + nk) return false;
  f.code = in[0];
  f.sufRows = in[1];
  f.sufCols = in[2];
  auto p = in.begin() + 6;
  f.rows.assign(p, p + nr);
  f.cols.assign(p + nr, p + nr + nc);
  f.kinds.assign(p + nr + nc, p + nr + nc + nk);
  return true;
}

// The sets a helper searches for.
enum SetKind : int32_t { IIS_SET = 0, IUS_SET = 1 };

// Request, Reader - a search's request as bytes: the set, whether in safe ways, and the parts
// of the model a search reads (searched), numbers copied as they are held.
struct Request {
  std::vector<char> bytes;
  template <class T>
  void operator()(const T& v) {
    const char* p = reinterpret_cast<const char*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  }
  template <class T>
  void operator()(const std::vector<T>& v) {
    (*this)((int64_t)v.size());
    const char* p = reinterpret_cast<const char*>(v.data());
    bytes.insert(bytes.end(), p, p + v.size() * sizeof(T));
  }
};
struct Reader {
  const std::vector<char>& bytes;
  size_t at = 0;
  void take(void* to, size_t size) {
    if (size > bytes.size() - at) throw std::length_error("request");
    std::memcpy(to, bytes.data() + at, size);
    at += size;
  }
  template <class T>
  void operator()(T& v) {
    take(&v, sizeof v);
  }
  template <class T>
  void operator()(std::vector<T>& v) {
    int64_t n = 0;
    (*this)(n);
    if (n < 0 || (uint64_t)n > (bytes.size() - at) / sizeof(T)) throw std::length_error("request");
    v.resize((size_t)n);
    take(v.data(), v.size() * sizeof(T));
  }
};

// searched - the parts of the model a search reads, each to io in turn: one list for the
// request and for the model the helper rebuilds from it.
template <class Io, class Model>
void searched(Io& io, Model& m) {
  static_assert(sizeof m.n == 4 && sizeof m.m == 4 && sizeof m.sense == 4, "32-bit words");
  io(m.n);
  io(m.m);
  io(m.sense);
  io(m.obj);
  io(m.rhs);
  io(m.contype);
  io(m.colbeg);
  io(m.rowind);
  io(m.val);
  io(m.lb);
  io(m.ub);
}

// request - the request of a search for kind's set of m.
std::vector<char> request(const pvModelRec& m, SetKind kind, bool safe) {
  Request r;
  r((int32_t)kind);
  r((int32_t)safe);
  searched(r, m);
  return std::move(r.bytes);
}

// serveSearch - the helper's part of a search: the model rebuilt from the request, and the set
// found, as numbers.
std::vector<int32_t> serveSearch(const std::vector<char>& bytes) {
  Reader r{bytes};
  int32_t kind = 0, safe = 0;
  r(kind);
  r(safe);
  pvModelRec m;
  searched(r, m);
  m.loaded = true;
  return encode(kind == IUS_SET ? findIUS(m, safe != 0) : findIIS(m, safe != 0));
}

// search - the search in a helper process, and once more in safe ways when the first ended in
// the library; 2014 when neither gave an answer, 2016 when the model's call-back stopped it.
Found search(pvModelRec& m, SetKind kind) {
  static exact::Helper searcher(serveSearch);
  Found f;
  blankSimplex();  // made before the helper starts, so that it shares it
  auto stop = [&m] { return m.cb && m.cb(&m, PVLOC_LP, m.cbdata) != 0; };
  for (bool safe : {false, true}) {
    std::vector<int32_t> answer;
    exact::Served s = served(searcher, request(m, kind, safe), answer, stop);
    if (s == exact::Served::STOPPED) {
      f.code = PVERR_INTERRUPTED;
      return f;
    }
    if (s == exact::Served::ANSWERED && decode(answer, f)) return f;
  }
  f = Found();
  f.code = PVERR_SOLVER_FAILED;
  return f;
}

// startSet - the checks a set search makes of its model, which then has no set; 0 or an
// error code.
int startSet(pvModel model) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.loaded) return PVERR_NO_MODEL;
  if (m.nonlinear || !m.quad.empty()) return PVERR_NOT_LINEAR;
  m.iisRows.clear(); m.iisCols.clear(); m.iisKind.clear();
  m.iisSufRows = m.iisSufCols = 0;
  m.iisFound = m.iusFound = false;
  return 0;
}

}  // namespace

}  // namespace pv::diagnose

using pv::api::validModel;

using pv::diagnose::Found;
using pv::diagnose::IIS_SET;
using pv::diagnose::IUS_SET;
using pv::diagnose::startSet;

extern "C" {

// PVfindIIS - an irreducible infeasible set of an infeasible linear model; an empty one when
// the model has a checked point. The model's call-back (location PVLOC_LP) may stop the search,
// as it may stop PVfindIUS's: the code is then 2016.
int PVfindIIS(pvModel model, int level) {
  (void)level;
  if (int err = startSet(model)) return err;
  pvModelRec& m = *model;
  try {
    Found f = search(m, IIS_SET);
    if (f.code != 0) return f.code;
    m.iisRows = f.rows;
    m.iisCols = f.cols;
    m.iisKind = f.kinds;
    m.iisSufRows = f.sufRows;
    m.iisSufCols = f.sufCols;
    m.iisFound = true;
    return 0;
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  }
}

// PVgetIIS - the set found: rows (sufficient first), then bounds with their kinds (-1 lower,
// 1 upper).
int PVgetIIS(pvModel model, int* nsufrows, int* nrows, int* rows, int* nsufbnds, int* nbnds,
             int* cols, int* kinds) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.iisFound) return PVERR_NO_SOLUTION;
  if (nsufrows) *nsufrows = m.iisSufRows;
  if (nrows) *nrows = (int)m.iisRows.size();
  if (rows) std::copy(m.iisRows.begin(), m.iisRows.end(), rows);
  if (nsufbnds) *nsufbnds = m.iisSufCols;
  if (nbnds) *nbnds = (int)m.iisCols.size();
  if (cols) std::copy(m.iisCols.begin(), m.iisCols.end(), cols);
  if (kinds) std::copy(m.iisKind.begin(), m.iisKind.end(), kinds);
  return 0;
}

// PVfindIUS - an irreducible unbounded set of an unbounded linear model; an empty one when the
// model is checked infeasible or bounded.
int PVfindIUS(pvModel model, int level) {
  (void)level;
  if (int err = startSet(model)) return err;
  pvModelRec& m = *model;
  try {
    Found f = search(m, IUS_SET);
    if (f.code != 0) return f.code;
    m.iisCols = f.cols;
    m.iisSufCols = f.sufCols;
    m.iusFound = true;
    return 0;
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  }
}

// PVgetIUS - the unbounded set found: sufficient columns first.
int PVgetIUS(pvModel model, int* nsuf, int* ncols, int* cols) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.iusFound) return PVERR_NO_SOLUTION;
  if (nsuf) *nsuf = m.iisSufCols;
  if (ncols) *ncols = (int)m.iisCols.size();
  if (cols) std::copy(m.iisCols.begin(), m.iisCols.end(), cols);
  return 0;
}

}  // extern "C"

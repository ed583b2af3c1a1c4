// exactlp.cpp - the bounded primal simplex in rational arithmetic over a dense basis inverse.
#include "exact/exact.h"

#include <gmpxx.h>

#include <algorithm>
#include <cmath>

namespace pv::exact {

namespace {

using Q = mpq_class;

// opWork - the work of an operation on a and b: one, and the limbs of their numerators and
// denominators, which the arithmetic and the reduction to lowest terms go through.
inline long long opWork(const Q& a, const Q& b) {
  return 1 + (long long)(mpz_size(a.get_num_mpz_t()) + mpz_size(a.get_den_mpz_t()) + mpz_size(b.get_num_mpz_t()) +
                         mpz_size(b.get_den_mpz_t()));
}

// A bound that may be infinite.
struct Bound {
  bool finite;
  Q v;
};

Bound bound(double b) { return std::isfinite(b) ? Bound{true, Q(b)} : Bound{false, Q(0)}; }

// ratioTest - how far column q may move in direction dir (alpha: its column in the basis's
// terms): to its own far side (leave -1) or until the basic column of row leave meets a side,
// the least index among ties (a flip, which changes no basis, wins them); false when nothing
// limits the step (the program is unbounded along it).
bool ratioTest(int q, int dir, const std::vector<Q>& alpha, const std::vector<int>& head,
               const std::vector<Bound>& lo, const std::vector<Bound>& up,
               const std::vector<Q>& x, Q& step, int& leave) {
  bool limited = false;
  leave = -1;
  if (dir > 0 ? up[q].finite : lo[q].finite) {
    step = dir > 0 ? up[q].v - x[q] : x[q] - lo[q].v;
    limited = true;
  }
  for (int r = 0; r < (int)alpha.size(); ++r) {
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
  return limited;
}

// takeStep - column q moved by step in direction dir and the basic columns with it; the column
// of row leave (when there is one) put exactly on the side it met.
void takeStep(int q, int dir, const Q& step, int leave, const std::vector<Q>& alpha,
              const std::vector<int>& head, const std::vector<Bound>& lo,
              const std::vector<Bound>& up, std::vector<Q>& x) {
  x[q] += step * dir;
  for (int r = 0; r < (int)alpha.size(); ++r)
    if (sgn(alpha[r]) != 0) x[head[r]] -= step * dir * alpha[r];
  if (leave < 0) return;
  int out = head[leave];
  x[out] = sgn(alpha[leave]) * dir > 0 ? lo[out].v : up[out].v;
}

// pivotInverse - column q (alpha: its column in the basis's terms) into the basis in place of
// the one of row leave: row leave of the inverse divided by alpha[leave], the others cleared;
// its work added to work.
void pivotInverse(int q, int leave, const std::vector<Q>& alpha, std::vector<std::vector<Q>>& inv,
                  std::vector<int>& head, std::vector<int>& where, long long& work) {
  const int m = (int)alpha.size();
  Q piv = alpha[leave];
  for (int k = 0; k < m; ++k) {
    work += opWork(inv[leave][k], piv);
    inv[leave][k] /= piv;
  }
  for (int r = 0; r < m; ++r) {
    if (r == leave || sgn(alpha[r]) == 0) continue;
    Q g = alpha[r];
    for (int k = 0; k < m; ++k)
      if (sgn(inv[leave][k]) != 0) {
        work += opWork(g, inv[leave][k]) + opWork(inv[r][k], inv[r][k]);
        inv[r][k] -= g * inv[leave][k];
      }
  }
  where[head[leave]] = -1;
  where[q] = leave;
  head[leave] = q;
}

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
  long long work = 0;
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
    Q step;
    int leave;
    if (!ratioTest(q, dir, alpha, head, lo, up, x, step, leave)) return false;  // unbounded
    takeStep(q, dir, step, leave, alpha, head, lo, up, x);
    if (leave >= 0) pivotInverse(q, leave, alpha, inv, head, where, work);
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

namespace {

// The simplex of solveExactForm: columns 0..n-1 the program's own, n..n+m-1 the rows'
// logicals (-1 in their row: A x - s = 0, s within the row's sides), n+m..n+2m-1 the
// artificials of the first phase (+-1 in their row).
struct Simplex {
  const ExactForm& f;
  int n, m, total;
  std::vector<Bound> lo, up;
  std::vector<Q> c, x;
  std::vector<int> sigma;  // the artificials' signs
  std::vector<int> head, where;
  std::vector<std::vector<Q>> inv;
  std::vector<Q> dual, alpha;
  long pivots = 0;
  long long work, limit;  // the work done (first its setup's: the rationals it makes) and its limit

  explicit Simplex(const ExactForm& form)
      : f(form), n(form.cols), m(form.rows), total(n + 2 * m),
        work(4LL * total + (long long)m * m + form.colbeg[form.cols]), limit(std::min(form.work, EXACT_FORM_WORK)) {}

  // entry - the matrix's entry p.
  Q entry(int p) const { return f.qval.empty() ? Q(f.val[p]) : f.qval[p]; }
  // cost - column j's cost.
  Q cost(int j) const { return f.qval.empty() ? Q(f.cost[j]) : f.qcost[j]; }

  // entries - column k's entries as (row, value) into e.
  void entries(int k, std::vector<std::pair<int, Q>>& e) const {
    e.clear();
    if (k < n) {
      for (int p = f.colbeg[k]; p < f.colbeg[k + 1]; ++p) {
        Q v = entry(p);
        if (sgn(v) != 0) e.emplace_back(f.rowind[p], std::move(v));
      }
    } else if (k < n + m) {
      e.emplace_back(k - n, Q(-1));
    } else {
      e.emplace_back(k - n - m, Q(sigma[k - n - m]));
    }
  }

  // duals - the rows' multipliers of the current basis and costs.
  void duals() {
    for (int r = 0; r < m; ++r) {
      dual[r] = 0;
      for (int k = 0; k < m; ++k)
        if (sgn(inv[k][r]) != 0 && sgn(c[head[k]]) != 0) {
          work += opWork(c[head[k]], inv[k][r]);
          dual[r] += c[head[k]] * inv[k][r];
        }
    }
  }

  // reduced - column k's reduced cost at the current multipliers.
  Q reduced(int k, std::vector<std::pair<int, Q>>& e) {
    entries(k, e);
    Q d = c[k];
    for (const auto& t : e) {
      work += opWork(dual[t.first], t.second);
      d -= dual[t.first] * t.second;
    }
    return d;
  }

  // column - column q in the basis's terms (the basis's inverse times it) into alpha.
  void column(int q, std::vector<std::pair<int, Q>>& e) {
    entries(q, e);
    for (int r = 0; r < m; ++r) {
      alpha[r] = 0;
      for (const auto& t : e)
        if (sgn(inv[r][t.first]) != 0) {
          work += opWork(inv[r][t.first], t.second);
          alpha[r] += inv[r][t.first] * t.second;
        }
    }
  }

  // rayTie - true when the ray of column q in direction dir (alpha: its column in the basis's
  // terms), which nothing limits, gains no more than rounding of the objective's terms along
  // it: the objective a decimal multiple of a row, whose decimals the doubles hold only to
  // their last bit, gains that bit along the row and nothing more.
  bool rayTie(int q) const {
    Q fall = c[q], terms = abs(c[q]);
    for (int r = 0; r < m; ++r) {
      if (sgn(alpha[r]) == 0 || sgn(c[head[r]]) == 0) continue;
      Q t = c[head[r]] * alpha[r];
      fall -= t;
      terms += abs(t);
    }
    return abs(fall) <= Q(EXACT_TIE) * terms;
  }

  // run - the simplex from the current basis to 0 optimal, 2 unbounded (q, dir the improving
  // column and its direction), -1 out of pivots or work, or stopped. A column whose ray is a
  // tie (rayTie) does not enter while the basis stands.
  int run(int& q, int& dir) {
    std::vector<std::pair<int, Q>> e;
    std::vector<char> tied(total, 0);
    for (;;) {
      if (pivots > EXACT_FORM_PIVOTS || work > limit) return -1;
      if (f.stopped && f.stopped()) return -1;
      duals();
      q = -1;
      dir = 0;
      for (int k = 0; k < total && q < 0; ++k) {
        if (where[k] >= 0 || tied[k]) continue;
        if (lo[k].finite && up[k].finite && lo[k].v == up[k].v) continue;
        Q d = reduced(k, e);
        if (sgn(d) < 0 && !(up[k].finite && x[k] >= up[k].v)) q = k, dir = 1;
        else if (sgn(d) > 0 && !(lo[k].finite && x[k] <= lo[k].v)) q = k, dir = -1;
      }
      if (q < 0) return 0;
      column(q, e);
      Q step;
      int leave;
      if (!ratioTest(q, dir, alpha, head, lo, up, x, step, leave)) {
        if (!rayTie(q)) return 2;
        tied[q] = 1;
        continue;
      }
      takeStep(q, dir, step, leave, alpha, head, lo, up, x);
      work += m;
      if (leave >= 0) pivotInverse(q, leave, alpha, inv, head, where, work);
      std::fill(tied.begin(), tied.end(), 0);
      ++pivots;
    }
  }

  // tieAt - true when nonbasic column k, whose reduced cost points along direction dir, has a
  // ray that nothing limits and that is a tie (rayTie) at the current basis.
  bool tieAt(int k, int dir, std::vector<std::pair<int, Q>>& e) {
    column(k, e);
    Q step;
    int leave;
    return !ratioTest(k, dir, alpha, head, lo, up, x, step, leave) && rayTie(k);
  }

  // sides - every column's and logical's bounds, the artificials fixed at zero; false when a
  // column's bounds or a row's sides cross.
  bool sides();
  bool start();
  // fromBasis - the bounds, costs and values with the basis of status (see
  // solveExactFromBasis) and its inverse; false when it is no basis or its solution breaks a
  // bound or side.
  bool fromBasis(const std::vector<unsigned char>& status, const std::vector<double>& at);
  bool certificate(ExactOutcome& r);
  // dropArtificials - the artificials, all at zero, out of the basis and fixed there, each
  // giving way to a column with an entry in its row of the basis's inverse times the matrix
  // (its row's logical at the least); false when none has one.
  bool dropArtificials();
};

double nearestDouble(const Q& v) { return v.get_d(); }

// start - the columns' bounds and values and the first basis: each column at its bound nearer
// zero (or at zero), each row's logical basic when the row holds there, else its artificial at
// the gap; false when a column's bounds or a row's sides cross.
bool Simplex::sides() {
  lo.resize(total);
  up.resize(total);
  for (int k = 0; k < n + m; ++k) {
    lo[k] = bound(k < n ? f.collb[k] : f.rowlb[k - n]);
    up[k] = bound(k < n ? f.colub[k] : f.rowub[k - n]);
    if (k >= n && !f.qval.empty()) {
      if (lo[k].finite) lo[k].v = f.qrowlb[k - n];
      if (up[k].finite) up[k].v = f.qrowub[k - n];
    }
    if (lo[k].finite && up[k].finite && lo[k].v > up[k].v) return false;
  }
  for (int k = n + m; k < total; ++k) lo[k] = up[k] = Bound{true, Q(0)};
  return true;
}

bool Simplex::start() {
  if (!sides()) return false;
  c.assign(total, Q(0));
  x.assign(total, Q(0));
  sigma.assign(m, 1);
  for (int j = 0; j < n; ++j) {
    // nonbasic at the bound nearer zero, or at zero when it has none
    if (lo[j].finite && (!up[j].finite || abs(lo[j].v) <= abs(up[j].v))) x[j] = lo[j].v;
    else if (up[j].finite) x[j] = up[j].v;
  }
  std::vector<Q> act(m, Q(0));
  for (int j = 0; j < n; ++j)
    if (sgn(x[j]) != 0)
      for (int p = f.colbeg[j]; p < f.colbeg[j + 1]; ++p) act[f.rowind[p]] += entry(p) * x[j];
  head.assign(m, -1);
  where.assign(total, -1);
  inv.assign(m, std::vector<Q>(m, Q(0)));
  dual.assign(m, Q(0));
  alpha.assign(m, Q(0));
  for (int i = 0; i < m; ++i) {
    int sl = n + i, ar = n + m + i;
    bool below = lo[sl].finite && act[i] < lo[sl].v, above = up[sl].finite && act[i] > up[sl].v;
    if (!below && !above) {
      head[i] = sl;
      inv[i][i] = -1;
      x[sl] = act[i];
    } else {
      // the logical at the side broken, the artificial basic at the gap: s_i - A_i x = sigma a_i
      Q b = below ? lo[sl].v : up[sl].v;
      x[sl] = b;
      sigma[i] = below ? 1 : -1;
      up[ar] = Bound{false, Q(0)};
      c[ar] = 1;
      x[ar] = abs(b - act[i]);
      head[i] = ar;
      inv[i][i] = sigma[i];
    }
    where[head[i]] = i;
  }
  return true;
}

bool Simplex::fromBasis(const std::vector<unsigned char>& status, const std::vector<double>& at) {
  if ((int)status.size() != n + m || (int)at.size() != n + m || !sides()) return false;
  c.assign(total, Q(0));
  x.assign(total, Q(0));
  sigma.assign(m, 1);
  head.clear();
  where.assign(total, -1);
  for (int k = 0; k < n + m; ++k) {
    if (k < n) c[k] = cost(k);
    if ((status[k] & 7) == 1) {  // basic
      if ((int)head.size() == m) return false;
      where[k] = (int)head.size();
      head.push_back(k);
      continue;
    }
    // nonbasic: at the bound nearest its value, or at its value within the bounds it has
    double v = std::isfinite(at[k]) ? at[k] : 0;
    if (lo[k].finite && (!up[k].finite || std::fabs(v - lo[k].v.get_d()) <= std::fabs(v - up[k].v.get_d())))
      x[k] = lo[k].v;
    else if (up[k].finite)
      x[k] = up[k].v;
    else
      x[k] = Q(v);
  }
  if ((int)head.size() != m) return false;
  // the inverse of the basis's columns: [B | I] to [I | B^-1]
  std::vector<std::pair<int, Q>> e;
  std::vector<std::vector<Q>> b(m, std::vector<Q>(2 * m, Q(0)));
  for (int r = 0; r < m; ++r) {
    entries(head[r], e);
    for (const auto& t : e) b[t.first][r] = t.second;
    b[r][m + r] = 1;
  }
  if (!gaussJordan(b, m)) return false;  // singular
  inv.assign(m, std::vector<Q>());
  for (int i = 0; i < m; ++i) inv[i].assign(b[i].begin() + m, b[i].end());
  // the basic values from A x - s = 0 with the nonbasic ones where they stand
  std::vector<Q> rhs(m, Q(0));
  for (int k = 0; k < n + m; ++k) {
    if (where[k] >= 0 || sgn(x[k]) == 0) continue;
    entries(k, e);
    for (const auto& t : e) rhs[t.first] -= t.second * x[k];
  }
  for (int r = 0; r < m; ++r) {
    Q v = 0;
    for (int k = 0; k < m; ++k)
      if (sgn(inv[r][k]) != 0 && sgn(rhs[k]) != 0) v += inv[r][k] * rhs[k];
    int j = head[r];
    if ((lo[j].finite && v < lo[j].v) || (up[j].finite && v > up[j].v)) return false;
    x[j] = v;
  }
  dual.assign(m, Q(0));
  alpha.assign(m, Q(0));
  return true;
}

// certificate - after a first phase that ends above zero, its multipliers as the Farkas
// certificate into r, checked in rationals: y's sides against y A x's largest value within the
// bounds.
bool Simplex::certificate(ExactOutcome& r) {
  r.y.resize(m);
  std::vector<Q> y = dual;
  for (int i = 0; i < m; ++i) r.y[i] = nearestDouble(y[i]);
  Q low = 0, high = 0;
  for (int i = 0; i < m; ++i) {
    if (sgn(y[i]) == 0) continue;
    const Bound& b = sgn(y[i]) > 0 ? lo[n + i] : up[n + i];
    if (!b.finite) return false;
    low += y[i] * b.v;
  }
  for (int j = 0; j < n; ++j) {
    Q z = 0;
    for (int p = f.colbeg[j]; p < f.colbeg[j + 1]; ++p) z += y[f.rowind[p]] * entry(p);
    if (sgn(z) == 0) continue;
    const Bound& b = sgn(z) > 0 ? up[j] : lo[j];
    if (!b.finite) return false;
    high += z * b.v;
  }
  if (low <= high) return false;
  r.status = 1;
  return true;
}

bool Simplex::dropArtificials() {
  std::vector<std::pair<int, Q>> e;
  for (int i = 0; i < m; ++i) {
    lo[n + m + i] = up[n + m + i] = Bound{true, Q(0)};
    c[n + m + i] = 0;
  }
  for (int r0 = 0; r0 < m; ++r0) {
    if (head[r0] < n + m) continue;
    int in = -1;
    for (int k = 0; k < n + m && in < 0; ++k) {
      if (where[k] >= 0) continue;
      column(k, e);
      if (sgn(alpha[r0]) != 0) in = k;
    }
    if (in < 0) return false;
    x[head[r0]] = 0;
    pivotInverse(in, r0, alpha, inv, head, where, work);
  }
  return true;
}

// fitsRational - the program within the sizes the rational simplex takes, its numbers all finite.
bool fitsRational(const ExactForm& f) {
  const int n = f.cols, m = f.rows;
  if (m > EXACT_FORM_ROWS || n > EXACT_FORM_COLS) return false;
  auto finite = [](const std::vector<double>& v) {
    for (double a : v)
      if (!std::isfinite(a)) return false;
    return true;
  };
  if (!finite(f.cost) || !finite(f.objective) || !std::isfinite(f.constant)) return false;
  for (int k = 0; k < f.colbeg[n]; ++k)
    if (!std::isfinite(f.val[k])) return false;
  return true;
}

// settled - the outcome st of the simplex s's last run (q, dir its improving column when
// unbounded) checked in rationals and given in r: true when it holds.
bool settled(Simplex& s, int st, int q, int dir, ExactOutcome& r);

}  // namespace

namespace {

// phases - the two phases of the simplex s from its start: true with r filled when settled.
bool phases(Simplex& s, ExactOutcome& r) {
  const int n = s.n, m = s.m;
  if (!s.start()) return false;
  int q, dir;
  if (s.run(q, dir) != 0) return false;
  Q gap = 0;
  for (int i = 0; i < m; ++i) gap += s.x[n + m + i];
  if (sgn(gap) > 0) return s.certificate(r);
  if (!s.dropArtificials()) return false;
  for (int j = 0; j < n; ++j) s.c[j] = s.cost(j);
  int st = s.run(q, dir);
  return st >= 0 && settled(s, st, q, dir, r);
}

}  // namespace

bool solveExactForm(const ExactForm& f, ExactOutcome& r) {
  r = ExactOutcome();
  if (!fitsRational(f)) return false;
  Simplex s(f);
  bool ok = phases(s, r);
  r.pivots = s.pivots;
  r.work = s.work;
  return ok;
}

bool solveExactFromBasis(const ExactForm& f, const std::vector<unsigned char>& status,
                         const std::vector<double>& at, ExactOutcome& r, long& pivots) {
  r = ExactOutcome();
  pivots = 0;
  if (!fitsRational(f)) return false;
  Simplex s(f);
  bool ok = false;
  if (s.fromBasis(status, at)) {
    int q, dir;
    int st = s.run(q, dir);
    ok = st >= 0 && settled(s, st, q, dir, r);
  }
  pivots = s.pivots;
  r.work = s.work;
  return ok;
}

namespace {

bool settled(Simplex& s, int st, int q, int dir, ExactOutcome& r) {
  const ExactForm& f = s.f;
  const int n = f.cols, m = f.rows;
  const int total = s.total;
  std::vector<std::pair<int, Q>> e;
  // checked in rationals: the rows and the bounds at x, and for an optimum the reduced costs'
  // signs, for a ray its rows, its bounds and its fall
  std::vector<Q> ray;
  if (st == 2) {
    s.column(q, e);
    ray.assign(total, Q(0));
    ray[q] = dir;
    for (int i = 0; i < m; ++i) ray[s.head[i]] -= s.alpha[i] * dir;
  }
  auto holds = [&](const std::vector<Q>& v, bool cone) {
    for (int k = 0; k < n + m; ++k) {
      if (s.lo[k].finite && v[k] < (cone ? Q(0) : s.lo[k].v)) return false;
      if (s.up[k].finite && v[k] > (cone ? Q(0) : s.up[k].v)) return false;
    }
    for (int k = n + m; k < total; ++k)
      if (sgn(v[k]) != 0) return false;
    std::vector<Q> a(m, Q(0));
    for (int j = 0; j < n; ++j)
      if (sgn(v[j]) != 0)
        for (int p = f.colbeg[j]; p < f.colbeg[j + 1]; ++p) a[f.rowind[p]] += s.entry(p) * v[j];
    for (int i = 0; i < m; ++i)
      if (a[i] != v[n + i]) return false;
    return true;
  };
  if (!holds(s.x, false)) return false;
  r.x.resize(n);
  for (int j = 0; j < n; ++j) r.x[j] = nearestDouble(s.x[j]);
  r.exact.assign(s.x.begin(), s.x.begin() + n);
  r.slack.resize(m);
  for (int i = 0; i < m; ++i)
    r.slack[i] = std::isfinite(f.side[i]) ? nearestDouble(Q(f.side[i]) - s.x[n + i]) : f.side[i];
  Q value = Q(f.constant);
  for (int j = 0; j < n; ++j)
    if (f.objective[j] != 0) value += Q(f.objective[j]) * s.x[j];
  r.value = nearestDouble(value);
  if (st == 2) {
    Q fall = 0;
    for (int j = 0; j < n; ++j) fall += s.c[j] * ray[j];
    if (!holds(ray, true) || sgn(fall) >= 0) return false;
    r.ray.resize(n);
    for (int j = 0; j < n; ++j) r.ray[j] = nearestDouble(ray[j]);
    r.status = 2;
    return true;
  }
  s.duals();
  r.y.resize(m);
  r.d.resize(n);
  for (int i = 0; i < m; ++i) r.y[i] = nearestDouble(s.dual[i]);
  for (int k = 0; k < n + m; ++k) {
    Q d = s.reduced(k, e);
    int g = sgn(d);
    bool basic = s.where[k] >= 0;
    if (basic && g != 0) return false;
    bool wrong = (g < 0 && !(s.up[k].finite && s.x[k] == s.up[k].v)) ||
                 (g > 0 && !(s.lo[k].finite && s.x[k] == s.lo[k].v));
    // a reduced cost whose ray gains only rounding is none
    if (wrong && !s.tieAt(k, -g, e)) return false;
    if (k < n) r.d[k] = wrong ? 0.0 : nearestDouble(d);
  }
  r.basic.resize(n + m);
  for (int k = 0; k < n + m; ++k) r.basic[k] = s.where[k] >= 0;
  r.status = 0;
  return true;
}

}  // namespace

bool gaussJordan(std::vector<std::vector<mpq_class>>& a, int k) {
  for (int c = 0; c < k; ++c) {
    int p = c;
    while (p < k && sgn(a[p][c]) == 0) ++p;
    if (p == k) return false;
    std::swap(a[p], a[c]);
    mpq_class piv = a[c][c];
    for (mpq_class& v : a[c]) v /= piv;
    for (int q = 0; q < k; ++q) {
      if (q == c || sgn(a[q][c]) == 0) continue;
      mpq_class f = a[q][c];
      for (int w = c; w < 2 * k; ++w)
        if (sgn(a[c][w]) != 0) a[q][w] -= f * a[c][w];
    }
  }
  return true;
}

}  // namespace pv::exact

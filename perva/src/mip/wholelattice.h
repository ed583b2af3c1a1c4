// wholelattice.h - the whole solutions of equality rows in whole numbers of one kind: machine
// words whose every step is checked against a limit (the search in doubles, whose lattice must
// stay within what doubles hold), or whole numbers of any size (the search in rationals).
#pragma once
#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "form/form.h"
#include "mip/lattice.h"
#include "api/api.h"

namespace pv::mip {

// Overflow - thrown when a machine word of the computation grows past its limit.
struct Overflow {};

// Whole<Z> - the arithmetic of the computation in Z: Acc holds a product and sums of products,
// narrow brings it back to Z (or throws Overflow), and Real is what the basis reduction measures
// lengths in, near its way of rounding to a whole number.
template <class Z>
struct Whole;

template <>
struct Whole<long long> {
  using Acc = __int128;
  using Real = long double;
  // Magnitude up to which the computation keeps its whole numbers: exact as doubles, and a
  // product of two fits in 128 bits.
  static constexpr long long LIMIT = 1LL << 52;
  static long long narrow(Acc v) {
    if (v > LIMIT || v < -LIMIT) throw Overflow();
    return (long long)v;
  }
  static long long magnitude(long long v) { return v < 0 ? -v : v; }
  static long long gcd(long long a, long long b) { return std::gcd(magnitude(a), magnitude(b)); }
  static long long floorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
  }
  static long long nearest(Real v) { return std::llround(v); }
};

template <>
struct Whole<mpz_class> {
  using Acc = mpz_class;
  using Real = mpq_class;
  static mpz_class narrow(const Acc& v) { return v; }
  static mpz_class magnitude(const mpz_class& v) { return abs(v); }
  static mpz_class gcd(const mpz_class& a, const mpz_class& b) { return ::gcd(a, b); }
  static mpz_class floorDiv(const mpz_class& a, const mpz_class& b) {
    mpz_class q;
    mpz_fdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return q;
  }
  static mpz_class nearest(const mpq_class& v) {
    mpq_class h = v + mpq_class(1, 2);
    return floorDiv(h.get_num(), h.get_den());
  }
};

// LatticeRows - the equality rows of a model that hold an integer column open on a side, or
// with bounds more than a span apart (their entries), with their integer columns cols and continuous ones cont in order of first use;
// where[j] is column j's place among either.
struct LatticeRows {
  std::vector<int> rows, cols, cont, where;
  std::vector<std::vector<std::pair<int, double>>> entries;  // per row of the model
};

// openColumn - true when column j of m is an integer column open on a side in f, or with bounds
// more than span apart.
bool openColumn(const pvModelRec& m, const form::CoinForm& f, int j, double span = HUGE_VAL);

// latticeRows - those rows of m, open as f has the columns (or wider than span), but for the
// rows that skip marks.
LatticeRows latticeRows(const pvModelRec& m, const form::CoinForm& f, const std::vector<char>* skip = nullptr,
                        double span = HUGE_VAL);

// divideByGcd - the row divided by the greatest common divisor of its entries.
template <class Z>
void divideByGcd(std::vector<Z>& row) {
  Z g = 0;
  for (const Z& v : row) g = Whole<Z>::gcd(g, v);
  if (g > 1)
    for (Z& v : row) v /= g;
}

// reduceBasis - the columns of basis (vectors over the lattice's columns) made short by the
// Lenstra-Lenstra-Lovasz reduction with whole steps (the lattice stays the same), and x0 moved by
// whole multiples of them to the nearest point it can reach (Babai's rounding).
template <class Z>
void reduceBasis(std::vector<std::vector<Z>>& basis, std::vector<Z>& x0) {
  using W = Whole<Z>;
  using R = typename W::Real;
  const int k = (int)basis.size();
  if (k == 0) return;
  const int n = (int)x0.size();
  auto dot = [&](const std::vector<R>& a, const std::vector<R>& b) {
    R s = 0;
    for (int i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
  };
  auto asReal = [&](const std::vector<Z>& v) { return std::vector<R>(v.begin(), v.end()); };
  std::vector<std::vector<R>> star(k);
  std::vector<std::vector<R>> mu(k, std::vector<R>(k, R(0)));
  std::vector<R> norm(k);
  auto gramSchmidt = [&]() {
    for (int i = 0; i < k; ++i) {
      star[i] = asReal(basis[i]);
      for (int j = 0; j < i; ++j) {
        mu[i][j] = norm[j] > 0 ? R(dot(asReal(basis[i]), star[j]) / norm[j]) : R(0);
        for (int c = 0; c < n; ++c) star[i][c] -= mu[i][j] * star[j][c];
      }
      norm[i] = dot(star[i], star[i]);
    }
  };
  auto subtract = [&](std::vector<Z>& a, const std::vector<Z>& b, const Z& t) {
    for (int c = 0; c < n; ++c) a[c] = W::narrow(typename W::Acc(a[c]) - typename W::Acc(t) * b[c]);
  };
  gramSchmidt();
  for (int i = 1, rounds = 0; i < k && rounds < 10000; ++rounds) {
    for (int j = i - 1; j >= 0; --j) {
      Z t = W::nearest(mu[i][j]);
      if (t != 0) {
        subtract(basis[i], basis[j], t);
        gramSchmidt();
      }
    }
    if (norm[i] >= (R(3) / R(4) - mu[i][i - 1] * mu[i][i - 1]) * norm[i - 1]) {
      ++i;
    } else {
      std::swap(basis[i], basis[i - 1]);
      gramSchmidt();
      i = std::max(i - 1, 1);
    }
  }
  for (int i = k - 1; i >= 0; --i) {
    if (norm[i] <= 0) continue;
    Z t = W::nearest(R(dot(asReal(x0), star[i]) / norm[i]));
    if (t != 0) subtract(x0, basis[i], t);
  }
}

// wholeSolutions - the whole solutions of the rows eq (each over nj integer columns, nc
// continuous ones and the right-hand side, in whole numbers) as x0 + K z for whole z, K's columns
// in basis, reduced: the continuous columns eliminated (each row left over holds the integer
// columns alone; a real value of the continuous ones exists for every whole solution of those),
// then M U = [H 0] with U unimodular gives the whole solutions of M x = c as U (y, z) with H y = c.
// none when no row is left over, empty when no whole numbers meet them (throws Overflow as
// Whole<Z> does).
// Long: one derivation in whole numbers (elimination, triangular form, solution) whose steps
// share the matrix and its unimodular companion; each step is named by its comment.
template <class Z>
LatticeKind wholeSolutions(std::vector<std::vector<Z>> eq, int nj, int nc, std::vector<Z>& x0,
                           std::vector<std::vector<Z>>& basis) {
  using W = Whole<Z>;
  using Acc = typename W::Acc;
  // the continuous columns eliminated: each takes the row with its least coefficient, and the
  // rows left over hold the integer columns alone
  std::vector<char> used(eq.size(), 0);
  for (int c = nj; c < nj + nc; ++c) {
    int p = -1;
    for (size_t i = 0; i < eq.size(); ++i)
      if (!used[i] && eq[i][c] != 0 && (p < 0 || W::magnitude(eq[i][c]) < W::magnitude(eq[p][c]))) p = (int)i;
    if (p < 0) continue;
    used[p] = 1;
    for (size_t i = 0; i < eq.size(); ++i) {
      if (used[i] || eq[i][c] == 0) continue;
      const Z a = eq[p][c], b = eq[i][c];
      for (size_t k = 0; k < eq[i].size(); ++k) eq[i][k] = W::narrow(Acc(a) * eq[i][k] - Acc(b) * eq[p][k]);
      divideByGcd(eq[i]);
    }
  }
  std::vector<std::vector<Z>> mat;  // M x = c over the integer columns
  std::vector<Z> rhs;
  for (size_t i = 0; i < eq.size(); ++i) {
    if (used[i]) continue;
    Z g = 0;
    for (int j = 0; j < nj; ++j) g = W::gcd(g, eq[i][j]);
    const Z c = eq[i][nj + nc];
    if (g == 0) {
      if (c != 0) return LatticeKind::empty;
      continue;
    }
    if (c % g != 0) return LatticeKind::empty;
    mat.emplace_back(eq[i].begin(), eq[i].begin() + nj);
    for (Z& v : mat.back()) v /= g;
    rhs.push_back(c / g);
  }
  if (mat.empty()) return LatticeKind::none;
  // column operations that make M lower triangular, M U = [H 0], U unimodular (the identity's
  // rows appended to M's, so that the same operations reach it)
  const int r = (int)mat.size();
  std::vector<std::vector<Z>> both = mat;
  for (int j = 0; j < nj; ++j) {
    both.emplace_back(nj, Z(0));
    both.back()[j] = 1;
  }
  std::vector<int> pivotOf(r, -1);
  int p = 0;
  for (int i = 0; i < r && p < nj; ++i) {
    for (;;) {
      int least = -1;
      for (int j = p; j < nj; ++j)
        if (both[i][j] != 0 && (least < 0 || W::magnitude(both[i][j]) < W::magnitude(both[i][least]))) least = j;
      if (least < 0) break;
      if (least != p)
        for (auto& row : both) std::swap(row[p], row[least]);
      bool done = true;
      for (int j = p + 1; j < nj; ++j)
        if (both[i][j] != 0) {
          const Z t = -W::floorDiv(both[i][j], both[i][p]);
          for (auto& row : both) row[j] = W::narrow(Acc(row[j]) + Acc(t) * row[p]);
          done = done && both[i][j] == 0;
        }
      if (done) break;
    }
    if (both[i][p] != 0) pivotOf[i] = p++;
  }
  // y: H y = c by forward substitution, whole or no solution at all
  std::vector<Z> y(p, Z(0));
  for (int i = 0; i < r; ++i) {
    Acc left = rhs[i];
    int last = pivotOf[i] >= 0 ? pivotOf[i] : p;
    for (int j = 0; j < last; ++j) left -= Acc(both[i][j]) * y[j];
    if (pivotOf[i] < 0) {
      if (left != 0) return LatticeKind::empty;
      continue;
    }
    if (left % Acc(both[i][last]) != 0) return LatticeKind::empty;
    y[last] = W::narrow(left / Acc(both[i][last]));
  }
  x0.assign(nj, Z(0));
  for (int c = 0; c < nj; ++c) {
    Acc s = 0;
    for (int j = 0; j < p; ++j) s += Acc(both[r + c][j]) * y[j];
    x0[c] = W::narrow(s);
  }
  basis.clear();
  for (int j = p; j < nj; ++j) {
    basis.emplace_back(nj);
    for (int c = 0; c < nj; ++c) basis.back()[c] = both[r + c][j];
  }
  reduceBasis(basis, x0);
  return LatticeKind::found;
}

}  // namespace pv::mip

// basislu.cpp - the square part of a basis factored to solve its systems in long double:
// dense LU factors up to a size, sparse ones beyond, each solve refined.
#include <algorithm>
#include <cmath>
#include <vector>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinFactorization.hpp>
#include <coin/CoinIndexedVector.hpp>
#include <coin/CoinPackedMatrix.hpp>

#include "api/api.h"
#include "form/form.h"

namespace pv::form {

namespace {
// finite - neither infinite nor a NaN.
inline bool finite(long double x) { return x - x == 0; }

// allFinite - every value of v finite.
bool allFinite(const std::vector<long double>& v) {
  for (long double a : v)
    if (!finite(a)) return false;
  return true;
}
}  // namespace

// DenseBasis - the square part of a basis that fixes the basic columns: the rows whose
// activities are nonbasic (held on a side) by the basic columns, factored in long double.
bool SquareBasis::gather(const pvModelRec& m, const unsigned char* status, int most) {
  auto st = [&](int q) { return status[q] & 7; };
  cols.clear();
  rows.clear();
  for (int j = 0; j < m.n; ++j)
    if (st(j) == ClpSimplex::basic) cols.push_back(j);
  for (int i = 0; i < m.m; ++i)
    if (st(m.n + i) != ClpSimplex::basic) rows.push_back(i);
  k = (int)cols.size();
  return k == (int)rows.size() && k <= most;
}

bool DenseBasis::build(const pvModelRec& m, const unsigned char* status, int most) {
  sparse = false;
  if (!gather(m, status, most)) return false;
  std::vector<int> pos(m.m, -1), colpos(m.n, -1);
  for (int r = 0; r < k; ++r) pos[rows[r]] = r;
  for (int c = 0; c < k; ++c) colpos[cols[c]] = c;
  mat.assign((size_t)k * k, 0.0L);
  for (int c = 0; c < k; ++c) {
    int j = cols[c];
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e)
      if (pos[m.rowind[e]] >= 0) mat[(size_t)pos[m.rowind[e]] * k + c] = m.val[e];
  }
  lu = mat;
  // P B = L U by partial pivoting
  perm.resize(k);
  for (int r = 0; r < k; ++r) perm[r] = r;
  for (int c = 0; c < k; ++c) {
    int p = c;
    for (int r = c + 1; r < k; ++r)
      if (std::fabs(lu[(size_t)r * k + c]) > std::fabs(lu[(size_t)p * k + c])) p = r;
    if (lu[(size_t)p * k + c] == 0) return false;
    if (p != c) {
      for (int q = 0; q < k; ++q) std::swap(lu[(size_t)p * k + q], lu[(size_t)c * k + q]);
      std::swap(perm[p], perm[c]);
    }
    for (int r = c + 1; r < k; ++r) {
      long double f = lu[(size_t)r * k + c] /= lu[(size_t)c * k + c];
      if (f != 0)
        for (int q = c + 1; q < k; ++q) lu[(size_t)r * k + q] -= f * lu[(size_t)c * k + q];
    }
  }
  // the entries that are not zero, by row and by column, for the solves; only of finite factors
  if (!allFinite(lu) || !allFinite(mat)) return true;
  auto gather = [&](const std::vector<long double>& a, Pattern& out, bool byRow, int part) {
    out.beg.assign(1, 0);
    out.at.clear();
    out.val.clear();
    for (int r = 0; r < k; ++r) {
      for (int q = 0; q < k; ++q) {
        if (part * (q - r) <= 0 && part != 0) continue;  // -1: below the diagonal, 1: above it
        long double v = byRow ? a[(size_t)r * k + q] : a[(size_t)q * k + r];
        if (v == 0) continue;
        out.at.push_back(q);
        out.val.push_back(v);
      }
      out.beg.push_back((int)out.at.size());
    }
  };
  gather(lu, lowRows, true, -1);
  gather(lu, upRows, true, 1);
  gather(lu, upCols, false, -1);
  gather(lu, lowCols, false, 1);
  gather(mat, matRows, true, 0);
  gather(mat, matCols, false, 0);
  sparse = true;
  return true;
}

// The solves below sum a sparse line (at most half its entries not zero) over those entries. A
// zero product leaves every sum but a zero as it is to the bit (x - 0 is x), so such a sum is
// that of the full line, as long as every factor taken is finite; one that meets a value that is
// not finite is made again over the full line, in its order. A sum that comes out zero is the
// full line's +0 (in rounding to nearest, x - x is +0 and +0 less a zero stays +0), unless it
// starts at -0: that one is made again in full too. A denser line is summed in full.

namespace {
// sumIsFull - whether a sum over the entries that are not zero, started at s0 and ended at s with
// every factor finite, is the full line's sum; a zero is made the full sum's +0.
inline bool sumIsFull(long double s0, long double& s) {
  if (s != 0) return true;
  if (std::signbit(s0)) return false;
  s = 0.0L;
  return true;
}

// lineSum - s0 less the products of line's entries in p (of a full line of len entries) with x,
// over those entries when the line is sparse and every value of x is finite (clean); else, or
// when that sum may not be the full one, full(), the sum over the full line.
template <class Full>
long double lineSum(long double s0, const DenseBasis::Pattern& p, int line, int len,
                    const std::vector<long double>& x, bool clean, Full full) {
  int b0 = p.beg[line], b1 = p.beg[line + 1];
  if (clean && 2 * (b1 - b0) <= len) {
    long double s = s0;
    for (int e = b0; e < b1; ++e) s -= p.val[e] * x[p.at[e]];
    if (finite(s) && sumIsFull(s0, s)) return s;
  }
  return full();
}

}  // namespace

// solveLu - B z = v (v by nonbasic row, z by basic column) by the factors, in place.
void DenseBasis::solveLu(std::vector<long double>& v) const {
  std::vector<long double> z(k);
  bool clean = sparse;
  for (int r = 0; r < k; ++r) {
    z[r] = lineSum(v[perm[r]], lowRows, r, r, z, clean, [&] {
      long double s = v[perm[r]];
      for (int q = 0; q < r; ++q) s -= lu[(size_t)r * k + q] * z[q];
      return s;
    });
    clean = clean && finite(z[r]);
  }
  for (int r = k - 1; r >= 0; --r) {
    long double s = lineSum(z[r], upRows, r, k - 1 - r, z, clean, [&] {
      long double t = z[r];
      for (int q = r + 1; q < k; ++q) t -= lu[(size_t)r * k + q] * z[q];
      return t;
    });
    z[r] = s / lu[(size_t)r * k + r];
    clean = clean && finite(z[r]);
  }
  v = z;
}

// solveLuT - B' w = v (v by basic column, w by nonbasic row) by the factors, in place:
// U' L' (P w) = v.
void DenseBasis::solveLuT(std::vector<long double>& v) const {
  std::vector<long double> w(k);
  bool clean = sparse;
  for (int c = 0; c < k; ++c) {
    long double s = lineSum(v[c], upCols, c, c, w, clean, [&] {
      long double t = v[c];
      for (int q = 0; q < c; ++q) t -= lu[(size_t)q * k + c] * w[q];
      return t;
    });
    w[c] = s / lu[(size_t)c * k + c];
    clean = clean && finite(w[c]);
  }
  for (int c = k - 1; c >= 0; --c) {
    w[c] = lineSum(w[c], lowCols, c, k - 1 - c, w, clean, [&] {
      long double t = w[c];
      for (int q = c + 1; q < k; ++q) t -= lu[(size_t)q * k + c] * w[q];
      return t;
    });
    clean = clean && finite(w[c]);
  }
  for (int r = 0; r < k; ++r) v[perm[r]] = w[r];
}

// solve - B z = v, with one step of iterative refinement (the residual of the system itself,
// whose cancellations the factors' rounding leaves), in place.
void DenseBasis::solve(std::vector<long double>& v) const {
  std::vector<long double> z = v;
  solveLu(z);
  const bool clean = sparse && allFinite(z);
  for (int r = 0; r < k; ++r)
    v[r] = lineSum(v[r], matRows, r, k, z, clean, [&] {
      long double s = v[r];
      for (int c = 0; c < k; ++c) s -= mat[(size_t)r * k + c] * z[c];
      return s;
    });
  solveLu(v);
  for (int c = 0; c < k; ++c) v[c] += z[c];
}

// solveT - B' w = v, refined as solve is, in place.
void DenseBasis::solveT(std::vector<long double>& v) const {
  std::vector<long double> w = v;
  solveLuT(w);
  const bool clean = sparse && allFinite(w);
  for (int c = 0; c < k; ++c)
    v[c] = lineSum(v[c], matCols, c, k, w, clean, [&] {
      long double s = v[c];
      for (int r = 0; r < k; ++r) s -= mat[(size_t)r * k + c] * w[r];
      return s;
    });
  solveLuT(v);
  for (int r = 0; r < k; ++r) v[r] += w[r];
}

// The sparse factors of a basis: B's columns (by basic column, entries by position of the
// nonbasic row), the powers of two that scale B's rows and columns for the factors, and the
// factors of the scaled basis with each basic column's pivot position in them.
struct SparseBasis::Factors {
  std::vector<int> beg, at;
  std::vector<double> val;
  std::vector<double> rowMul, colMul;
  std::vector<int> pivot;
  CoinFactorization lu;
  // residual - v less B z (or B' z), summed in long double, into r; its largest magnitude
  long double residual(const std::vector<long double>& v, const std::vector<long double>& z, bool trans,
                       std::vector<long double>& r) const {
    const int k = (int)pivot.size();
    r = v;
    for (int c = 0; c < k; ++c)
      for (int e = beg[c]; e < beg[c + 1]; ++e) {
        if (trans) r[c] -= val[e] * z[at[e]];
        else r[at[e]] -= val[e] * z[c];
      }
    long double big = 0;
    for (long double a : r) big = std::max(big, std::fabs(a));
    return big;
  }
  // correction - the factors' answer to B dz = r (or B' dz = r), scaled back
  void correction(const std::vector<long double>& r, bool trans, std::vector<long double>& dz) const {
    const int k = (int)pivot.size();
    CoinIndexedVector work(k), in(k);
    for (int q = 0; q < k; ++q) {
      // the scaled system: (R B C) z' = R r with z = C z', or (R B C)' w' = C r with w = R w'
      double v = trans ? (double)(r[q] * colMul[q]) : (double)(r[q] * rowMul[q]);
      if (v != 0 && std::isfinite(v)) in.insert(trans ? pivot[q] : q, v);
    }
    if (trans) lu.updateColumnTranspose(&work, &in);
    else lu.updateColumn(&work, &in);
    const double* out = in.denseVector();
    dz.assign(k, 0.0L);
    for (int q = 0; q < k; ++q)
      dz[q] = trans ? (long double)out[q] * rowMul[q] : (long double)out[pivot[q]] * colMul[q];
  }
  // refined - B z = v (or B' z = v): the factors' answer corrected while each correction at
  // least halves the residual, in place
  void refined(std::vector<long double>& v, bool trans) const {
    const int k = (int)pivot.size();
    if (k == 0) return;
    std::vector<long double> best(k, 0.0L), z, r, next, dz;
    long double least = residual(v, best, trans, r);
    for (int round = 0; round < REFINE_ROUNDS && least > 0; ++round) {
      correction(r, trans, dz);
      z = best;
      for (int q = 0; q < k; ++q) z[q] += dz[q];
      long double big = residual(v, z, trans, next);
      if (!(big < least)) break;  // (a residual that is not a number too)
      const bool halved = big <= least / 2;
      best.swap(z);
      r.swap(next);
      least = big;
      if (!halved) break;
    }
    v.swap(best);
  }
  static constexpr int REFINE_ROUNDS = 6;
};

// Below this size an entry of the scaled factors is dropped: only what underflows, so that the
// refinement converges on ill-conditioned bases (the factors' own default drops entries below
// 1e-13, and the corrections then stall at that part of the residual).
constexpr double FACTOR_ZERO = 1e-30;

SparseBasis::SparseBasis() : f_(new Factors) {}
SparseBasis::~SparseBasis() { delete f_; }

bool SparseBasis::build(const pvModelRec& m, const unsigned char* status) {
  if (!gather(m, status, m.m)) return false;
  Factors& f = *f_;
  std::vector<int> pos(m.m, -1);
  for (int q = 0; q < k; ++q) pos[rows[q]] = q;
  f.beg.assign(1, 0);
  f.at.clear();
  f.val.clear();
  std::vector<double> rowBig(k, 0.0), colBig(k, 0.0);
  for (int c = 0; c < k; ++c) {
    int j = cols[c];
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e)
      if (pos[m.rowind[e]] >= 0 && m.val[e] != 0) {
        f.at.push_back(pos[m.rowind[e]]);
        f.val.push_back(m.val[e]);
        rowBig[pos[m.rowind[e]]] = std::max(rowBig[pos[m.rowind[e]]], std::fabs(m.val[e]));
      }
    f.beg.push_back((int)f.at.size());
  }
  // rows to a largest entry near 1, then columns
  auto pow2inv = [](double v) { return v > 0 ? std::ldexp(1.0, -std::ilogb(v)) : 1.0; };
  f.rowMul.resize(k);
  for (int q = 0; q < k; ++q) f.rowMul[q] = pow2inv(rowBig[q]);
  std::vector<double> scaled(f.val.size());
  f.colMul.resize(k);
  for (int c = 0; c < k; ++c) {
    for (int e = f.beg[c]; e < f.beg[c + 1]; ++e) colBig[c] = std::max(colBig[c], std::fabs(f.val[e] * f.rowMul[f.at[e]]));
    f.colMul[c] = pow2inv(colBig[c]);
    for (int e = f.beg[c]; e < f.beg[c + 1]; ++e) scaled[e] = f.val[e] * f.rowMul[f.at[e]] * f.colMul[c];
  }
  std::vector<int> colIndex(f.at.size());
  for (int c = 0; c < k; ++c)
    for (int e = f.beg[c]; e < f.beg[c + 1]; ++e) colIndex[e] = c;
  CoinPackedMatrix b(true, f.at.data(), colIndex.data(), scaled.data(), (CoinBigIndex)scaled.size());
  b.setDimensions(k, k);
  std::vector<int> rowBasic(k, -1);
  f.pivot.assign(k, 0);
  f.lu.messageLevel(0);
  f.lu.zeroTolerance(FACTOR_ZERO);
  return k == 0 || f.lu.factorize(b, rowBasic.data(), f.pivot.data()) == 0;
}

void SparseBasis::solve(std::vector<long double>& v) const { f_->refined(v, false); }
void SparseBasis::solveT(std::vector<long double>& v) const { f_->refined(v, true); }
double SparseBasis::work() const {
  const double factors = (double)f_->lu.numberElementsL() + f_->lu.numberElementsU();
  return 8 * factors + 3 * Factors::REFINE_ROUNDS * (2.0 * f_->val.size() + factors);
}

std::unique_ptr<SquareBasis> squareBasis(const pvModelRec& m, const unsigned char* status, int most) {
  int basic = 0;
  for (int j = 0; j < m.n; ++j) basic += (status[j] & 7) == ClpSimplex::basic;
  if (basic <= most) {
    auto d = std::make_unique<DenseBasis>();
    if (d->build(m, status, most)) return d;
  } else {
    auto f = std::make_unique<SparseBasis>();
    if (f->build(m, status)) return f;
  }
  return nullptr;
}

}  // namespace pv::form

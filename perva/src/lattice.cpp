// lattice.cpp - integer columns tied by equality rows, taken over the lattice of their whole
// solutions. Branch and cut branches on one column at a time and cannot find the whole points of
// such rows when their columns are free (41 X2 + 53 X3 - 17 X4 = 9 has its points far apart, and
// two such rows may have none at all); the lattice's coordinates keep the rows by construction.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "lattice.h"
#include "mipcheck.h"

namespace {

using Int = long long;
using Row = std::vector<Int>;

// Magnitude up to which the computation keeps its whole numbers: exact as doubles, and a product
// of two fits in 128 bits.
constexpr Int LIMIT = Int(1) << 52;
// Largest value of the lattice's point and basis that the model over it takes: beyond, its rows
// lose the precision that whole values need.
constexpr double LARGEST = 1e9;

// Overflow - thrown when a number of the computation grows past LIMIT.
struct Overflow {};

Int checked(__int128 v) {
  if (v > LIMIT || v < -LIMIT) throw Overflow();
  return (Int)v;
}

// wholeValue - v as a whole number w when it is one up to the rounding of the data, a few of
// its last bits (a looser test takes 40452888700.93, a side scaled by 100, for whole); none
// beyond 1E12, where the rounding of doubles comes near the parts of a decimal.
bool wholeValue(double v, Int& w) {
  if (!(std::fabs(v) < 1e12)) return false;
  double r = std::round(v);
  if (std::fabs(v - r) > 1e-15 * std::max(1.0, std::fabs(v))) return false;
  w = (Int)r;
  return true;
}

// divideByGcd - the row divided by the greatest common divisor of its entries.
void divideByGcd(Row& row) {
  Int g = 0;
  for (Int v : row) g = std::gcd(g, v < 0 ? -v : v);
  if (g > 1)
    for (Int& v : row) v /= g;
}

// combine - row a := p a - q b, divided by the common divisor.
void combine(Row& a, Int p, Int q, const Row& b) {
  for (size_t k = 0; k < a.size(); ++k) a[k] = checked((__int128)p * a[k] - (__int128)q * b[k]);
  divideByGcd(a);
}

// addColumn - column to of the matrices += t times column from.
void addColumn(std::vector<Row>& mats, int to, int from, Int t) {
  for (Row& row : mats) row[to] = checked(row[to] + (__int128)t * row[from]);
}

// floorDiv - a / b rounded down.
Int floorDiv(Int a, Int b) {
  Int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// reduceBasis - the columns of basis (vectors over the lattice's columns) made short by the
// Lenstra-Lenstra-Lovasz reduction with whole steps (the lattice stays the same), and x0 moved by
// whole multiples of them to the nearest point it can reach (Babai's rounding).
void reduceBasis(std::vector<Row>& basis, Row& x0) {
  const int k = (int)basis.size();
  if (k == 0) return;
  const int n = (int)x0.size();
  auto dot = [&](const std::vector<long double>& a, const std::vector<long double>& b) {
    long double s = 0;
    for (int i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
  };
  auto asReal = [&](const Row& v) { return std::vector<long double>(v.begin(), v.end()); };
  std::vector<std::vector<long double>> star(k);
  std::vector<std::vector<long double>> mu(k, std::vector<long double>(k, 0));
  std::vector<long double> norm(k);
  auto gramSchmidt = [&]() {
    for (int i = 0; i < k; ++i) {
      star[i] = asReal(basis[i]);
      for (int j = 0; j < i; ++j) {
        mu[i][j] = norm[j] > 0 ? dot(asReal(basis[i]), star[j]) / norm[j] : 0;
        for (int c = 0; c < n; ++c) star[i][c] -= mu[i][j] * star[j][c];
      }
      norm[i] = dot(star[i], star[i]);
    }
  };
  auto subtract = [&](Row& a, const Row& b, Int t) {
    for (int c = 0; c < n; ++c) a[c] = checked(a[c] - (__int128)t * b[c]);
  };
  gramSchmidt();
  for (int i = 1, rounds = 0; i < k && rounds < 10000; ++rounds) {
    for (int j = i - 1; j >= 0; --j) {
      Int t = (Int)std::llround(mu[i][j]);
      if (t != 0) {
        subtract(basis[i], basis[j], t);
        gramSchmidt();
      }
    }
    if (norm[i] >= (0.75L - mu[i][i - 1] * mu[i][i - 1]) * norm[i - 1]) {
      ++i;
    } else {
      std::swap(basis[i], basis[i - 1]);
      gramSchmidt();
      i = std::max(i - 1, 1);
    }
  }
  for (int i = k - 1; i >= 0; --i) {
    if (norm[i] <= 0) continue;
    Int t = (Int)std::llround(dot(asReal(x0), star[i]) / norm[i]);
    if (t != 0) subtract(x0, basis[i], t);
  }
}

// lattice - the computation of wholeLattice in whole numbers (throws Overflow).
// Long: one derivation in whole numbers (rows, elimination, triangular form, solution) whose
// steps share the matrix and its unimodular companion; each step is named by its comment.
LatticeKind lattice(const pvModelRec& m, const CoinForm& f, Lattice& lat) {
  // the equality rows with an integer column open on a side, scaled to whole numbers
  std::vector<std::vector<std::pair<int, double>>> entries(m.m);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (m.val[k] != 0 && m.contype[m.rowind[k]] == 'E') entries[m.rowind[k]].emplace_back(j, m.val[k]);
  auto open = [&](int j) {
    return m.vartype[j] != 'C' && (f.collb[j] <= -COIN_DBL_MAX || f.colub[j] >= COIN_DBL_MAX);
  };
  std::vector<int> rows, where(m.n, -1), cont;
  for (int i = 0; i < m.m; ++i)
    if (std::any_of(entries[i].begin(), entries[i].end(), [&](auto e) { return open(e.first); }))
      rows.push_back(i);
  for (int i : rows)
    for (auto [j, a] : entries[i]) {
      (void)a;
      if (where[j] >= 0) continue;
      if (m.vartype[j] == 'C') {
        where[j] = (int)cont.size();
        cont.push_back(j);
      } else {
        where[j] = (int)lat.cols.size();
        lat.cols.push_back(j);
      }
    }
  const int nj = (int)lat.cols.size(), nc = (int)cont.size();
  std::vector<Row> eq;  // over the integer columns, the continuous ones, the right-hand side
  for (int i : rows) {
    for (double scale = 1; scale <= 1e6; scale *= 10) {
      Row row(nj + nc + 1, 0);
      bool whole = wholeValue(scale * m.rhs[i], row[nj + nc]);
      for (auto [j, a] : entries[i])
        whole = whole && wholeValue(scale * a, row[m.vartype[j] == 'C' ? nj + where[j] : where[j]]);
      if (!whole) continue;
      divideByGcd(row);
      eq.push_back(row);
      break;
    }
  }
  // the continuous columns eliminated: each takes the row with its least coefficient, and the
  // rows left over hold the integer columns alone
  std::vector<char> used(eq.size(), 0);
  for (int c = nj; c < nj + nc; ++c) {
    int p = -1;
    for (size_t i = 0; i < eq.size(); ++i)
      if (!used[i] && eq[i][c] != 0 && (p < 0 || std::llabs(eq[i][c]) < std::llabs(eq[p][c]))) p = (int)i;
    if (p < 0) continue;
    used[p] = 1;
    for (size_t i = 0; i < eq.size(); ++i)
      if (!used[i] && eq[i][c] != 0) combine(eq[i], eq[p][c], eq[i][c], eq[p]);
  }
  std::vector<Row> mat;  // M x = c over the integer columns
  Row rhs;
  for (size_t i = 0; i < eq.size(); ++i) {
    if (used[i]) continue;
    Int g = 0;
    for (int j = 0; j < nj; ++j) g = std::gcd(g, std::llabs(eq[i][j]));
    Int c = eq[i][nj + nc];
    if (g == 0) {
      if (c != 0) return LatticeKind::empty;
      continue;
    }
    if (c % g != 0) return LatticeKind::empty;
    mat.emplace_back(eq[i].begin(), eq[i].begin() + nj);
    for (Int& v : mat.back()) v /= g;
    rhs.push_back(c / g);
  }
  if (mat.empty()) return LatticeKind::none;
  // column operations that make M lower triangular, M U = [H 0], U unimodular (the identity's
  // rows appended to M's, so that the same operations reach it)
  const int r = (int)mat.size();
  std::vector<Row> both = mat;
  for (int j = 0; j < nj; ++j) {
    both.emplace_back(nj, 0);
    both.back()[j] = 1;
  }
  std::vector<int> pivotOf(r, -1);
  int p = 0;
  for (int i = 0; i < r && p < nj; ++i) {
    for (;;) {
      int least = -1;
      for (int j = p; j < nj; ++j)
        if (both[i][j] != 0 && (least < 0 || std::llabs(both[i][j]) < std::llabs(both[i][least]))) least = j;
      if (least < 0) break;
      if (least != p)
        for (Row& row : both) std::swap(row[p], row[least]);
      bool done = true;
      for (int j = p + 1; j < nj; ++j)
        if (both[i][j] != 0) {
          addColumn(both, j, p, -floorDiv(both[i][j], both[i][p]));
          done = done && both[i][j] == 0;
        }
      if (done) break;
    }
    if (both[i][p] != 0) pivotOf[i] = p++;
  }
  // y: H y = c by forward substitution, whole or no solution at all
  Row y(p, 0);
  for (int i = 0; i < r; ++i) {
    __int128 left = rhs[i];
    int last = pivotOf[i] >= 0 ? pivotOf[i] : p;
    for (int j = 0; j < last; ++j) left -= (__int128)both[i][j] * y[j];
    if (pivotOf[i] < 0) {
      if (left != 0) return LatticeKind::empty;
      continue;
    }
    if (left % both[i][last] != 0) return LatticeKind::empty;
    y[last] = checked(left / both[i][last]);
  }
  Row x0(nj, 0);
  for (int c = 0; c < nj; ++c) {
    __int128 s = 0;
    for (int j = 0; j < p; ++j) s += (__int128)both[r + c][j] * y[j];
    x0[c] = checked(s);
  }
  std::vector<Row> basis;
  for (int j = p; j < nj; ++j) {
    basis.emplace_back(nj);
    for (int c = 0; c < nj; ++c) basis.back()[c] = both[r + c][j];
  }
  reduceBasis(basis, x0);
  auto small = [](const Row& v) {
    return std::all_of(v.begin(), v.end(), [](Int a) { return std::fabs((double)a) <= LARGEST; });
  };
  if (!small(x0) || !std::all_of(basis.begin(), basis.end(), small)) return LatticeKind::none;
  lat.x0.assign(x0.begin(), x0.end());
  for (const Row& b : basis) lat.basis.emplace_back(b.begin(), b.end());
  for (int j = 0; j < m.n; ++j)
    if (where[j] < 0 || m.vartype[j] == 'C') lat.rest.push_back(j);
  return LatticeKind::found;
}

}  // namespace

// wholeLattice - the lattice of the equality rows of m with an integer column that has no bound
// on a side in f, from those rows scaled to whole numbers: the continuous columns eliminated
// (each row left over holds the integer columns alone; a real value of the continuous ones
// exists for every whole solution of those), then M U = [H 0] with U unimodular gives the whole
// solutions of M x = c as U (y, z) with H y = c.
LatticeKind wholeLattice(const pvModelRec& m, const CoinForm& f, Lattice& lat) {
  lat = Lattice();
  try {
    LatticeKind kind = lattice(m, f, lat);
    if (kind != LatticeKind::found) lat = Lattice();
    return kind;
  } catch (const Overflow&) {
    lat = Lattice();
    return LatticeKind::none;
  }
}

// latticeModel - the model with the lattice's columns x = x0 + K z: the other columns keep their
// places in order, the lattice's coordinates follow as free integer columns; each row's
// right-hand side loses the part of x0, and each finite bound of a lattice column becomes a row.
void latticeModel(const pvModelRec& m, const Lattice& lat, pvModelRec& sub) {
  const int nr = (int)lat.rest.size(), k = (int)lat.basis.size();
  derivedModel(m, sub);
  sub.n = nr + k;
  std::vector<double> lo, up;  // the bounds of the lattice's columns
  std::vector<int> boundRow(lat.cols.size() * 2, -1);
  sub.rhs = m.rhs;
  sub.contype = m.contype;
  for (size_t q = 0; q < lat.cols.size(); ++q) {
    int j = lat.cols[q];
    double l = m.lb[j], u = m.ub[j];
    if (m.vartype[j] == 'B') {
      l = std::max(l, 0.0);
      u = std::min(u, 1.0);
    }
    bool hasLo = l > -PV_INFINITY, hasUp = u < PV_INFINITY;
    if (hasLo && hasUp && l == u) {
      boundRow[2 * q] = (int)sub.rhs.size();
      sub.rhs.push_back(l - lat.x0[q]);
      sub.contype.push_back('E');
      continue;
    }
    if (hasLo) {
      boundRow[2 * q] = (int)sub.rhs.size();
      sub.rhs.push_back(l - lat.x0[q]);
      sub.contype.push_back('G');
    }
    if (hasUp) {
      boundRow[2 * q + 1] = (int)sub.rhs.size();
      sub.rhs.push_back(u - lat.x0[q]);
      sub.contype.push_back('L');
    }
  }
  sub.m = (int)sub.rhs.size();
  sub.colbeg.assign(1, 0);
  for (int c = 0; c < nr; ++c) {
    int j = lat.rest[c];
    sub.obj.push_back(m.obj[j]);
    sub.lb.push_back(m.lb[j]);
    sub.ub.push_back(m.ub[j]);
    sub.vartype.push_back(m.vartype[j]);
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
      sub.rowind.push_back(m.rowind[e]);
      sub.val.push_back(m.val[e]);
    }
    sub.colbeg.push_back((int)sub.rowind.size());
  }
  // sums that cancel in exact arithmetic (a row that the lattice meets whole) leave rounding
  // behind: it is dropped, never kept as a coefficient or right-hand side of a few ulps, which
  // the search's cut generators assert on
  const double cancelled = 1e-12;
  std::vector<double> size(sub.m);
  for (int i = 0; i < sub.m; ++i) size[i] = std::fabs(sub.rhs[i]);
  for (size_t q = 0; q < lat.cols.size(); ++q) {
    int j = lat.cols[q];
    sub.objconst += m.obj[j] * lat.x0[q];
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
      sub.rhs[m.rowind[e]] -= m.val[e] * lat.x0[q];
      size[m.rowind[e]] = std::max(size[m.rowind[e]], std::fabs(m.val[e] * lat.x0[q]));
    }
  }
  for (int i = 0; i < sub.m; ++i)
    if (std::fabs(sub.rhs[i]) <= cancelled * size[i]) sub.rhs[i] = 0;
  std::vector<double> column(sub.m);
  for (int t = 0; t < k; ++t) {
    std::fill(column.begin(), column.end(), 0.0);
    std::fill(size.begin(), size.end(), 0.0);
    double cost = 0, costSize = 0;
    for (size_t q = 0; q < lat.cols.size(); ++q) {
      double b = lat.basis[t][q];
      if (b == 0) continue;
      int j = lat.cols[q];
      cost += m.obj[j] * b;
      costSize = std::max(costSize, std::fabs(m.obj[j] * b));
      for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
        column[m.rowind[e]] += m.val[e] * b;
        size[m.rowind[e]] = std::max(size[m.rowind[e]], std::fabs(m.val[e] * b));
      }
      for (int side = 0; side < 2; ++side)
        if (boundRow[2 * q + side] >= 0) {
          column[boundRow[2 * q + side]] += b;
          size[boundRow[2 * q + side]] = std::max(size[boundRow[2 * q + side]], std::fabs(b));
        }
    }
    sub.obj.push_back(std::fabs(cost) <= cancelled * costSize ? 0.0 : cost);
    sub.lb.push_back(-PV_INFINITY);
    sub.ub.push_back(PV_INFINITY);
    sub.vartype.push_back('I');
    for (int i = 0; i < sub.m; ++i)
      if (std::fabs(column[i]) > cancelled * size[i]) {
        sub.rowind.push_back(i);
        sub.val.push_back(column[i]);
      }
    sub.colbeg.push_back((int)sub.rowind.size());
  }
  sub.nlconflag.assign(sub.m, 0);
}

// fromLattice - the model's point of a point y of latticeModel's.
std::vector<double> fromLattice(const pvModelRec& m, const Lattice& lat, const double* y) {
  std::vector<double> x(m.n, 0.0);
  const int nr = (int)lat.rest.size();
  for (int c = 0; c < nr; ++c) x[lat.rest[c]] = y[c];
  for (size_t q = 0; q < lat.cols.size(); ++q) {
    double v = lat.x0[q];
    for (size_t t = 0; t < lat.basis.size(); ++t) v += lat.basis[t][q] * std::round(y[nr + t]);
    x[lat.cols[q]] = v;
  }
  return x;
}

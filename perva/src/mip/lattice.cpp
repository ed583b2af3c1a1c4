// lattice.cpp - integer columns tied by equality rows, taken over the lattice of their whole
// solutions. Branch and cut branches on one column at a time and cannot find the whole points of
// such rows when their columns are free (41 X2 + 53 X3 - 17 X4 = 9 has its points far apart, and
// two such rows may have none at all); the lattice's coordinates keep the rows by construction.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "mip/lattice.h"
#include "mip/wholelattice.h"
#include "mip/mipcheck.h"

namespace pv::mip {

using form::CoinForm;

namespace {

using Int = long long;
using Row = std::vector<Int>;

// Largest value of the lattice's point and basis that the model over it takes: beyond, its rows
// lose the precision that whole values need.
constexpr double LARGEST = 1e9;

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

// lattice - the computation of wholeLattice in whole numbers (throws Overflow).
LatticeKind lattice(const pvModelRec& m, const CoinForm& f, Lattice& lat) {
  // the equality rows with an integer column open on a side, scaled to whole numbers
  LatticeRows lr = latticeRows(m, f);
  lat.cols = lr.cols;
  const int nj = (int)lr.cols.size(), nc = (int)lr.cont.size();
  std::vector<Row> eq;  // over the integer columns, the continuous ones, the right-hand side
  for (int i : lr.rows) {
    for (double scale = 1; scale <= 1e6; scale *= 10) {
      Row row(nj + nc + 1, 0);
      bool whole = wholeValue(scale * m.rhs[i], row[nj + nc]);
      for (auto [j, a] : lr.entries[i])
        whole = whole && wholeValue(scale * a, row[m.vartype[j] == 'C' ? nj + lr.where[j] : lr.where[j]]);
      if (!whole) continue;
      divideByGcd(row);
      eq.push_back(row);
      break;
    }
  }
  Row x0;
  std::vector<Row> basis;
  LatticeKind kind = wholeSolutions(eq, nj, nc, x0, basis);
  if (kind != LatticeKind::found) return kind;
  auto small = [](const Row& v) {
    return std::all_of(v.begin(), v.end(), [](Int a) { return std::fabs((double)a) <= LARGEST; });
  };
  if (!small(x0) || !std::all_of(basis.begin(), basis.end(), small)) return LatticeKind::none;
  lat.x0.assign(x0.begin(), x0.end());
  for (const Row& b : basis) lat.basis.emplace_back(b.begin(), b.end());
  for (int j = 0; j < m.n; ++j)
    if (lr.where[j] < 0 || m.vartype[j] == 'C') lat.rest.push_back(j);
  return LatticeKind::found;
}

}  // namespace

bool openColumn(const pvModelRec& m, const CoinForm& f, int j, double span) {
  return m.vartype[j] != 'C' &&
         (f.collb[j] <= -COIN_DBL_MAX || f.colub[j] >= COIN_DBL_MAX || f.colub[j] - f.collb[j] > span);
}

LatticeRows latticeRows(const pvModelRec& m, const CoinForm& f, const std::vector<char>* skip, double span) {
  LatticeRows lr;
  lr.entries.resize(m.m);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (m.val[k] != 0 && m.contype[m.rowind[k]] == 'E') lr.entries[m.rowind[k]].emplace_back(j, m.val[k]);
  auto open = [&](int j) { return openColumn(m, f, j, span); };
  lr.where.assign(m.n, -1);
  for (int i = 0; i < m.m; ++i)
    if (!(skip && (*skip)[i]) &&
        std::any_of(lr.entries[i].begin(), lr.entries[i].end(), [&](auto e) { return open(e.first); }))
      lr.rows.push_back(i);
  for (int i : lr.rows)
    for (auto [j, a] : lr.entries[i]) {
      (void)a;
      if (lr.where[j] >= 0) continue;
      std::vector<int>& side = m.vartype[j] == 'C' ? lr.cont : lr.cols;
      lr.where[j] = (int)side.size();
      side.push_back(j);
    }
  return lr;
}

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

}  // namespace pv::mip

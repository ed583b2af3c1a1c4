// checkedsearch.cpp - a branch and bound of our own that proves an integer model has no point.
// The integer library's "no point" stands on its own tolerances: it takes a binary 1E-6 off
// zero for whole, and drops the node of a point that then fails with every point beneath it.
// Here a node is closed only by a row that its bounds cannot meet or by a Farkas certificate of
// its relaxation, each checked on that node's bounds in long double with a margin; a value
// counts as whole only to the rounding of the simplex, and a whole point must hold the model.
#include <algorithm>
#include <cmath>
#include <vector>

#include <coin/ClpSimplex.hpp>

#include "mip/checkedsearch.h"
#include "mip/mipcheck.h"
#include "form/form.h"

namespace pv::mip {

using form::CERT_PRIMAL;
using form::CoinForm;
using form::loadClp;
using form::provesInfeasible;

namespace {

bool open(double v) { return std::fabs(v) >= COIN_DBL_MAX; }

// The model's matrix by rows.
struct RowMatrix {
  std::vector<int> beg, col;
  std::vector<double> val;
};

RowMatrix byRows(const pvModelRec& m) {
  RowMatrix r;
  r.beg.assign(m.m + 1, 0);
  for (int k = 0; k < m.colbeg[m.n]; ++k)
    if (m.val[k] != 0) ++r.beg[m.rowind[k] + 1];
  for (int i = 0; i < m.m; ++i) r.beg[i + 1] += r.beg[i];
  r.col.resize(r.beg[m.m]);
  r.val.resize(r.beg[m.m]);
  std::vector<int> at(r.beg.begin(), r.beg.end() - 1);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (m.val[k] != 0) {
        int p = at[m.rowind[k]]++;
        r.col[p] = j;
        r.val[p] = m.val[k];
      }
  return r;
}

// Magnitude beyond which a bound is not moved: whole numbers lose their units there.
constexpr double FAR = 1e12;
// Passes of the rows over a node's bounds at most.
constexpr int PASSES = 20;

// Rows - the rows' propagation over the bounds of a node.
struct Rows {
  const pvModelRec& m;
  const RowMatrix& r;
  const std::vector<char>& integer;

  // tighten - the columns' bounds of f moved in as each row, met within CERT_PRIMAL of its
  // terms, allows (an integer column's to whole numbers); false when a row cannot be met so at
  // all within f's bounds (the row is then the certificate: no point of the bounds reaches its
  // side). Every bound so moved stands on rows already met to that margin.
  bool tighten(CoinForm& f) const {
    for (int pass = 0; pass < PASSES; ++pass) {
      bool moved = false;
      for (int i = 0; i < m.m; ++i) {
        int moves = row(i, f);
        if (moves < 0) return false;
        moved = moved || moves > 0;
      }
      if (!moved) break;
    }
    return true;
  }

  // row - row i over f's bounds: -1 when it cannot be met, else the count of bounds moved.
  int row(int i, CoinForm& f) const {
    long double least = 0, most = 0, size = 0;
    int leastOpen = -1, mostOpen = -1;  // the one column open that way (-2: more)
    for (int p = r.beg[i]; p < r.beg[i + 1]; ++p) {
      int j = r.col[p];
      double a = r.val[p];
      double lo = a > 0 ? f.collb[j] : f.colub[j], hi = a > 0 ? f.colub[j] : f.collb[j];
      if (open(lo)) leastOpen = leastOpen == -1 ? j : -2;
      else least += (long double)a * lo, size += std::fabs(a * lo);
      if (open(hi)) mostOpen = mostOpen == -1 ? j : -2;
      else most += (long double)a * hi, size += std::fabs(a * hi);
    }
    const double up = f.rowub[i], down = f.rowlb[i];
    if (!open(up)) size += std::fabs(up);
    if (!open(down)) size += std::fabs(down);
    const long double tol = CERT_PRIMAL * size;
    if ((leastOpen == -1 && !open(up) && least > up + tol) || (mostOpen == -1 && !open(down) && most < down - tol))
      return -1;
    int moves = 0;
    for (int p = r.beg[i]; p < r.beg[i + 1]; ++p) {
      int j = r.col[p];
      double a = r.val[p];
      // a x_j <= up - (least of the others) and a x_j >= down - (most of the others)
      if (!open(up) && (leastOpen == -1 || leastOpen == j)) {
        double own = a > 0 ? f.collb[j] : f.colub[j];
        long double rest = leastOpen == j ? least : least - (long double)a * own;
        moves += limit(j, (double)((up - rest + tol) / a), a > 0, f);
      }
      if (!open(down) && (mostOpen == -1 || mostOpen == j)) {
        double own = a > 0 ? f.colub[j] : f.collb[j];
        long double rest = mostOpen == j ? most : most - (long double)a * own;
        moves += limit(j, (double)((down - rest - tol) / a), a < 0, f);
      }
    }
    return moves;
  }

  // limit - column j held at most (above) or at least v: an integer column's bound made whole
  // outwards past the rounding of the division, a continuous one's moved only by more than a
  // part in a million (else bounds creep on without end) and never past its other bound (a
  // crossing within the margins is none, and one beyond them the relaxation shows); 1 when
  // that moves it.
  int limit(int j, double v, bool above, CoinForm& f) const {
    if (!std::isfinite(v) || std::fabs(v) > FAR) return 0;
    double& bound = above ? f.colub[j] : f.collb[j];
    double b, step;
    if (integer[j]) {
      double hair = 1e-9 * std::max(1.0, std::fabs(v));
      b = above ? std::floor(v + hair) : std::ceil(v - hair);
      step = 0.5;
    } else {
      b = above ? std::max(v, f.collb[j]) : std::min(v, f.colub[j]);
      step = 1e-6 * std::max(1.0, std::fabs(b));
    }
    if (!open(bound) && (above ? b > bound - step : b < bound + step)) return 0;
    bound = b;
    return 1;
  }
};

// rayCloses - true when the simplex s, which found the relaxation of f without a point, has a
// Farkas ray that proves so on f (either sign).
bool rayCloses(const pvModelRec& m, const CoinForm& f, ClpSimplex& s) {
  double* ray = s.infeasibilityRay();
  if (!ray) return false;
  std::vector<double> y(ray, ray + m.m);
  delete[] ray;
  if (provesInfeasible(m, f, y.data())) return true;
  for (double& v : y) v = -v;
  return provesInfeasible(m, f, y.data());
}

// Outcomes of a node's relaxation.
enum class Lp { point, closed, unsettled };

// relaxation - the relaxation of f (no objective) in s, warm from its last basis: a point in x,
// or closed on a checked certificate; where s's ray does not check, the relaxation is solved
// afresh without scaling and its ray tried.
Lp relaxation(pvModelRec& m, const CoinForm& f, ClpSimplex& s, std::vector<double>& x, long& iterations) {
  for (int j = 0; j < m.n; ++j) s.setColumnBounds(j, f.collb[j], f.colub[j]);
  s.dual();
  iterations += s.numberIterations();
  if (s.status() != 0 && s.status() != 1) {
    s.primal();
    iterations += s.numberIterations();
  }
  if (s.status() == 0) {
    x.assign(s.primalColumnSolution(), s.primalColumnSolution() + m.n);
    return Lp::point;
  }
  if (s.status() == 1 && rayCloses(m, f, s)) return Lp::closed;
  ClpSimplex u;
  loadClp(u, m, f);
  u.scaling(0);
  u.dual();
  iterations += u.numberIterations();
  if (u.status() == 1 && rayCloses(m, f, u)) return Lp::closed;
  if (u.status() != 0) return Lp::unsettled;
  x.assign(u.primalColumnSolution(), u.primalColumnSolution() + m.n);
  return Lp::point;
}

// holds - x made a point of m with its integer columns whole: as it stands or with its
// continuous columns made again for those values; false when neither holds.
bool holds(const pvModelRec& m, std::vector<double>& x) {
  std::vector<double> y = x;
  if (certifiedPoint(m, y)) {
    x = y;
    return true;
  }
  y = x;
  if (!bestContinuous(m, y, true) || !certifiedPoint(m, y)) return false;
  x = y;
  return true;
}

// Off a whole number by more than this, a column's value is a fraction, not the simplex's rounding.
constexpr double FRACTION = 1e-9;

// fractional - the first integer column of x, in the model's order, that lies a fraction off a
// whole number, else the one farthest off, or -1 where every one is whole. Branching in the
// model's order settles its parts in turn (a plan's first periods before its later ones), so the
// rows soon close the nodes that a part cannot meet; on the farthest column first, a search of a
// plan of 27 setups took 20 times as many nodes. (Even a column the simplex's rounding leaves
// 1E-12 off is branched on: at a binary that 2.4E9 X4 multiplies that is a point's worth.)
int fractional(const pvModelRec& m, const std::vector<char>& integer, const std::vector<double>& x) {
  int best = -1;
  double far = 0;
  for (int j = 0; j < m.n; ++j) {
    double off = integer[j] ? std::fabs(x[j] - std::round(x[j])) : 0.0;
    if (off > FRACTION * std::max(1.0, std::fabs(x[j]))) return j;
    if (off > far) {
      far = off;
      best = j;
    }
  }
  return best;
}

// widest - the integer column of f with the most whole values between its bounds, both finite
// and within FAR, or -1 where there is none with two.
int widest(const pvModelRec& m, const std::vector<char>& integer, const CoinForm& f) {
  int best = -1;
  double most = 0;
  for (int j = 0; j < m.n; ++j) {
    if (!integer[j] || std::fabs(f.collb[j]) > FAR || std::fabs(f.colub[j]) > FAR) continue;
    if (f.colub[j] - f.collb[j] > most) {
      most = f.colub[j] - f.collb[j];
      best = j;
    }
  }
  return best;
}

}  // namespace

CheckedOutcome checkedSearch(pvModelRec& m, const CoinForm& g, long nodes, long pivots,
                             const std::function<bool()>& halt) {
  CheckedOutcome out;
  if (g.scale != 1 || m.n == 0) return out;
  std::vector<char> integer(m.n, 0);
  CoinForm root = g;
  std::fill(root.obj.begin(), root.obj.end(), 0.0);
  wholeSides(m, root);
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] == 'C') continue;
    integer[j] = 1;
    if (m.vartype[j] == 'B') {
      root.collb[j] = std::max(root.collb[j], 0.0);
      root.colub[j] = std::min(root.colub[j], 1.0);
    }
    if (!open(root.collb[j])) root.collb[j] = std::ceil(root.collb[j] - 1e-9 * std::max(1.0, std::fabs(root.collb[j])));
    if (!open(root.colub[j])) root.colub[j] = std::floor(root.colub[j] + 1e-9 * std::max(1.0, std::fabs(root.colub[j])));
    if (std::fabs(root.collb[j]) > FAR && !open(root.collb[j])) return out;
    if (std::fabs(root.colub[j]) > FAR && !open(root.colub[j])) return out;
  }
  const RowMatrix rm = byRows(m);
  const Rows rows{m, rm, integer};
  ClpSimplex s;
  loadClp(s, m, root);
  std::vector<CoinForm> stack{root};
  std::vector<double> x;
  while (!stack.empty()) {
    if (out.nodes >= nodes || out.iterations >= pivots || halt()) return out;
    CoinForm f = std::move(stack.back());
    stack.pop_back();
    ++out.nodes;
    if (std::any_of(integer.begin(), integer.end(), [&, j = 0](char c) mutable {
          bool crossed = c && f.collb[j] > f.colub[j];
          ++j;
          return crossed;
        }))
      continue;  // bounds that cross: no point
    if (!rows.tighten(f)) continue;
    Lp lp = relaxation(m, f, s, x, out.iterations);
    if (lp == Lp::closed) continue;
    if (lp == Lp::unsettled) {
      // a relaxation on the edge of having a point, which neither solve certifies: its parts on
      // either half of its widest integer column (none left open: undecided)
      int j = widest(m, integer, f);
      if (j < 0) return out;
      CoinForm low = f, high = std::move(f);
      low.colub[j] = std::floor((low.collb[j] + low.colub[j]) / 2);
      high.collb[j] = low.colub[j] + 1;
      stack.push_back(std::move(high));
      stack.push_back(std::move(low));
      continue;
    }
    // (the simplex leaves a column up to its tolerance past a bound: held there, a branch moves
    // it, where a value past it would ask for the same branch again without end)
    for (int k = 0; k < m.n; ++k) x[k] = std::min(std::max(x[k], f.collb[k]), f.colub[k]);
    int j = fractional(m, integer, x);
    if (j < 0) {
      // whole: a point of the model, or the node with its integer columns fixed at those
      // values, which must be closed; the rest of the node is then split off a column not yet
      // fixed, on either side of its value
      std::vector<double> y = x;
      if (holds(m, y)) {
        out.status = PVSTATUS_FEASIBLE;
        out.x = y;
        return out;
      }
      CoinForm fixed = f;
      for (int k = 0; k < m.n; ++k)
        if (integer[k]) fixed.collb[k] = fixed.colub[k] = x[k];
      lp = relaxation(m, fixed, s, y, out.iterations);
      if (lp != Lp::closed) {
        if (lp == Lp::point && holds(m, y)) {
          out.status = PVSTATUS_FEASIBLE;
          out.x = y;
        }
        return out;
      }
      int k = 0;
      while (k < m.n && !(integer[k] && f.collb[k] < f.colub[k])) ++k;
      if (k == m.n) continue;
      CoinForm below = f, above = f;
      below.colub[k] = x[k] - 1;
      above.collb[k] = x[k] + 1;
      f.collb[k] = f.colub[k] = x[k];
      stack.push_back(std::move(below));
      stack.push_back(std::move(above));
      stack.push_back(std::move(f));
      continue;
    }
    if (std::fabs(x[j]) > FAR) return out;  // (no branch where whole numbers lose their units)
    // the child nearer the value is searched first
    CoinForm down = f, up = std::move(f);
    down.colub[j] = std::floor(x[j]);
    up.collb[j] = std::ceil(x[j]);
    bool upFirst = x[j] - std::floor(x[j]) > 0.5;
    stack.push_back(upFirst ? std::move(down) : std::move(up));
    stack.push_back(upFirst ? std::move(up) : std::move(down));
  }
  out.status = PVSTATUS_INFEASIBLE;
  return out;
}

}  // namespace pv::mip

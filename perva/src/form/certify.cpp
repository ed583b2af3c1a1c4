// certify.cpp - proofs of a solver's outcome on the model's own form: that a point holds the
// rows, that row duals prove it optimal, that a ray improves without end, that multipliers
// prove the rows infeasible; and the point and duals of a basis worked out for them.
#include <algorithm>
#include <cmath>
#include <vector>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinFinite.hpp>

#include "api/api.h"
#include "form/form.h"

namespace pv::form {

namespace {

// Infinite sides of the solvers' form.
bool open(double v) { return std::fabs(v) >= COIN_DBL_MAX; }

// Part of the largest cost below which a column's terms are all rounding.
constexpr double FLOOR = 1e-2;

double costFloor(const CoinForm& t) {
  double cmax = 0;
  for (double c : t.obj) cmax = std::max(cmax, std::fabs(c));
  return FLOOR * cmax;
}

}  // namespace

// dualTerms - the reduced costs d = c - A'y of t's minimisation (in long double) and per column
// the size its rounding is measured against: |c_j| and every |y_i a_ij|, on a column bounded
// both ways at least FLOOR of the largest cost (columns whose terms are all rounding: no cost,
// multipliers left of rows that hold none). Towards an open side even a reduced cost small
// beside the largest cost adds up without limit: there only the column's own terms count.
// own takes the terms without the floor.
void dualTerms(const pvModelRec& m, const CoinForm& t, const double* y, std::vector<long double>& d,
               std::vector<double>& terms, std::vector<double>* own) {
  d.assign(t.obj.begin(), t.obj.end());
  terms.resize(m.n);
  if (own) own->resize(m.n);
  const double floor = costFloor(t);
  for (int j = 0; j < m.n; ++j) {
    terms[j] = std::fabs(t.obj[j]);
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      d[j] -= (long double)y[m.rowind[k]] * m.val[k];
      terms[j] += std::fabs(y[m.rowind[k]] * m.val[k]);
    }
    if (own) (*own)[j] = terms[j];
    if (!open(t.collb[j]) && !open(t.colub[j])) terms[j] = std::max(terms[j], floor);
  }
}

// reducedCosts - the reduced costs d = c - A'y of t's minimisation, 0 where they are rounding
// (of the column's own terms, or of dualTerms's floored ones).
void reducedCosts(const pvModelRec& m, const CoinForm& t, const double* y, std::vector<double>& d,
                  bool own) {
  std::vector<long double> dl;
  std::vector<double> terms, ownTerms;
  dualTerms(m, t, y, dl, terms, &ownTerms);
  const std::vector<double>& size = own ? ownTerms : terms;
  d.resize(m.n);
  for (int j = 0; j < m.n; ++j) d[j] = std::fabs(dl[j]) <= DUAL_NOISE * size[j] ? 0.0 : (double)dl[j];
}

// A row's share of small moves: x_j moved by at most CERT_PRIMAL of max(1, |x_j|) (onto a
// bound that the solver's absolute tolerance let it miss) moves row i by |a_ij| times that.
struct PointRows {
  std::vector<long double> act;  // activities
  std::vector<double> size;      // largest of the terms and the finite sides
  std::vector<double> room;      // what small moves of the columns changed
};

// settleIntoBounds - x (moved from x0 by the caller) moved into its bounds, with its rows' activities,
// sizes and the room of small moves; false when a value is not a number.
bool settleIntoBounds(const pvModelRec& m, const CoinForm& t, std::vector<double>& x,
            const std::vector<double>& x0, PointRows& p) {
  for (int j = 0; j < m.n; ++j) {
    if (!std::isfinite(x[j])) return false;
    x[j] = std::min(std::max(x[j], t.collb[j]), t.colub[j]);
  }
  rowTerms(m, x.data(), p.act, p.size);
  p.room.assign(m.m, 0.0);
  for (int j = 0; j < m.n; ++j) {
    double move = std::fabs(x[j] - x0[j]);
    if (move == 0 || move > CERT_PRIMAL * std::max({1.0, std::fabs(x0[j]), std::fabs(x[j])}))
      continue;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      p.room[m.rowind[k]] += std::fabs(m.val[k]) * move;
  }
  for (int i = 0; i < m.m; ++i)
    for (double side : {t.rowlb[i], t.rowub[i]})
      if (!open(side)) p.size[i] = std::max(p.size[i], std::fabs(side));
  return true;
}

// rowsHold - true when every row of t holds at the settled point within CERT_PRIMAL of its size
// and the room of small moves.
bool rowsHold(const pvModelRec& m, const CoinForm& t, const PointRows& p) {
  for (int i = 0; i < m.m; ++i) {
    double tol = CERT_PRIMAL * p.size[i] + p.room[i];
    if ((!open(t.rowlb[i]) && p.act[i] < t.rowlb[i] - tol) ||
        (!open(t.rowub[i]) && p.act[i] > t.rowub[i] + tol))
      return false;
  }
  return true;
}

// settledHolds - settleIntoBounds and rowsHold; where a row fails, its columns that lie within
// CERT_PRIMAL of max(1, |bound|) inside a bound are put on it (values the solver left a rounding
// off a bound, which can be all a row's terms) and the point so made is checked again, with no
// room for those moves.
bool settledHolds(const pvModelRec& m, const CoinForm& t, std::vector<double>& x,
                  const std::vector<double>& x0, PointRows& p) {
  if (!settleIntoBounds(m, t, x, x0, p)) return false;
  if (rowsHold(m, t, p)) return true;
  std::vector<char> fails(m.m, 0);
  for (int i = 0; i < m.m; ++i) {
    double tol = CERT_PRIMAL * p.size[i] + p.room[i];
    fails[i] = (!open(t.rowlb[i]) && p.act[i] < t.rowlb[i] - tol) ||
               (!open(t.rowub[i]) && p.act[i] > t.rowub[i] + tol);
  }
  std::vector<double> from = x0;
  bool moved = false;
  for (int j = 0; j < m.n; ++j) {
    bool inFailing = false;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1] && !inFailing; ++k)
      inFailing = fails[m.rowind[k]] && m.val[k] != 0;
    if (!inFailing) continue;
    for (double bound : {t.collb[j], t.colub[j]})
      if (!open(bound) && x[j] != bound &&
          std::fabs(x[j] - bound) <= CERT_PRIMAL * std::max(1.0, std::fabs(bound))) {
        x[j] = from[j] = bound;
        moved = true;
        break;
      }
  }
  return moved && settleIntoBounds(m, t, x, from, p) && rowsHold(m, t, p);
}

// holdsModel - x moved into its bounds; true when every row of t then holds within
// CERT_PRIMAL of its size (its largest term or side), the moves of columns that lay within the
// tolerance outside a bound aside.
bool holdsModel(const pvModelRec& m, const CoinForm& t, std::vector<double>& x) {
  std::vector<double> x0 = x;
  PointRows p;
  return settledHolds(m, t, x, x0, p);
}

// bindingRows - per row, 1 when its multiplier in y is more than rounding of the terms (of
// dualTerms) of some column.
std::vector<char> bindingRows(const pvModelRec& m, const double* y, const std::vector<double>& terms) {
  std::vector<char> binding(m.m, 0);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (std::fabs(y[m.rowind[k]] * m.val[k]) > DUAL_NOISE * terms[j]) binding[m.rowind[k]] = 1;
  return binding;
}

// dropNonbinding - the multipliers of y that are rounding in every column, measured against the
// floor on columns with an open side too, set to zero; false when there are none. The proof
// of the duals left decides whether they were.
bool dropNonbinding(const pvModelRec& m, const CoinForm& t, std::vector<double>& y) {
  std::vector<long double> d;
  std::vector<double> terms;
  dualTerms(m, t, y.data(), d, terms);
  const double floor = costFloor(t);
  for (double& v : terms) v = std::max(v, floor);
  std::vector<char> binding = bindingRows(m, y.data(), terms);
  bool dropped = false;
  for (int i = 0; i < m.m; ++i)
    if (y[i] != 0 && !binding[i]) {
      y[i] = 0;
      dropped = true;
    }
  return dropped;
}

// provesOptimum - true when the row duals y of t's minimisation prove x optimal. With the
// reduced costs d = c - A'y, a column whose reduced cost is more than rounding of its terms
// goes to the bound it points at, and the point must then hold the rows; a row whose multiplier
// is more than rounding in some column must hold tight to CERT_PRIMAL of its size. A multiplier
// or reduced cost that points at an open side proves nothing. Last, the gap between c x and
// the bound y r + d x that any y gives over the rows' and columns' ranges is a sum of products
// y_i (r_i - side) and d_j (x_j - bound); their magnitudes must add up to no more than CERT_GAP
// of the objective's terms (or rounding of the bound's): a point whose rows hold only to a part
// of their size can still miss an objective that their terms cancel down to. x takes the point
// moved.
bool provesOptimum(const pvModelRec& m, const CoinForm& t, std::vector<double>& x,
                   const double* y) {
  std::vector<long double> d;
  std::vector<double> terms, own;
  dualTerms(m, t, y, d, terms, &own);
  std::vector<char> binding = bindingRows(m, y, terms);
  const std::vector<double> x0 = x;
  for (int j = 0; j < m.n; ++j) {
    double bound = d[j] > 0 ? t.collb[j] : t.colub[j];
    // towards an open side even a cost that is small beside the objective's largest adds up
    // without limit: only rounding of the column's own terms is none
    if (open(bound) && d[j] != 0 && std::fabs(d[j]) > DUAL_NOISE * own[j]) return false;
    if (std::fabs(d[j]) <= DUAL_NOISE * terms[j]) continue;
    x[j] = bound;
  }
  PointRows p;
  if (!settledHolds(m, t, x, x0, p)) return false;
  // what the point's distance from its sides can cost: each product |y_i (r_i - side)| and
  // |d_j (x_j - bound)|, all within CERT_GAP of the objective's terms at the point, or within
  // rounding (CERT_ROUND) of the terms of the bound that the duals give
  long double cost = 0, objTerms = 0, boundTerms = 0;
  for (int j = 0; j < m.n; ++j) objTerms += std::fabs((long double)t.obj[j] * x[j]);
  for (int i = 0; i < m.m; ++i) {
    if (y[i] == 0 || !binding[i]) continue;
    double side = y[i] > 0 ? t.rowlb[i] : t.rowub[i];
    if (open(side) || std::fabs(p.act[i] - side) > CERT_PRIMAL * p.size[i] + p.room[i])
      return false;
    cost += std::fabs(y[i] * (p.act[i] - side));
    boundTerms += std::fabs(y[i] * side);
  }
  for (int j = 0; j < m.n; ++j) {
    if (d[j] == 0) continue;
    double bound = d[j] > 0 ? t.collb[j] : t.colub[j];
    if (open(bound)) continue;  // rounding, as above
    cost += std::fabs(d[j] * (x[j] - bound));
    boundTerms += std::fabs(d[j] * bound);
  }
  return cost <= CERT_GAP * objTerms + CERT_ROUND * boundTerms;
}

// provesRay - true when d (cleared of components below rounding of its largest that point at a
// bound) is a direction along which every row and bound of t keeps holding, each row within
// CERT_PRIMAL of its terms, and the objective falls by more than CERT_PRIMAL of its terms. A
// small component that points where its column is free stays: its coefficients may be large.
bool provesRay(const pvModelRec& m, const CoinForm& t, std::vector<double>& d) {
  double big = 0;
  for (double v : d) {
    if (!std::isfinite(v)) return false;
    big = std::max(big, std::fabs(v));
  }
  if (big == 0) return false;
  for (int j = 0; j < m.n; ++j) {
    d[j] /= big;
    bool bounded = (d[j] < 0 && !open(t.collb[j])) || (d[j] > 0 && !open(t.colub[j]));
    if (bounded && std::fabs(d[j]) < 1e-14) d[j] = 0;
    else if (bounded) return false;
  }
  std::vector<long double> act;
  std::vector<double> size;
  rowTerms(m, d.data(), act, size);
  for (int i = 0; i < m.m; ++i) {
    double tol = CERT_PRIMAL * size[i];
    if ((!open(t.rowlb[i]) && act[i] < -tol) || (!open(t.rowub[i]) && act[i] > tol)) return false;
  }
  long double fall = 0, terms = 0;
  for (int j = 0; j < m.n; ++j) {
    fall += (long double)t.obj[j] * d[j];
    terms += std::fabs(t.obj[j] * d[j]);
  }
  return fall < -CERT_PRIMAL * terms;
}

// provesInfeasible - true when the row multipliers y prove t infeasible: every point within
// the bounds gives (A'y) x at most some amount, every point within the rows y r at least
// another, and the second exceeds the first by more than CERT_PRIMAL of their terms (so the
// model stays infeasible with every side moved that much). A column whose multiple is rounding
// counts as absent.
bool provesInfeasible(const pvModelRec& m, const CoinForm& t, const double* y) {
  long double low = 0, high = 0, scale = 0;
  for (int i = 0; i < m.m; ++i) {
    if (y[i] == 0) continue;
    double side = y[i] > 0 ? t.rowlb[i] : t.rowub[i];
    if (open(side)) return false;
    low += (long double)y[i] * side;
    scale += std::fabs(y[i] * side);
  }
  for (int j = 0; j < m.n; ++j) {
    long double z = 0;
    double terms = 0;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      z += (long double)y[m.rowind[k]] * m.val[k];
      terms += std::fabs(y[m.rowind[k]] * m.val[k]);
    }
    if (std::fabs(z) <= DUAL_NOISE * terms) continue;
    double bound = z > 0 ? t.colub[j] : t.collb[j];
    if (open(bound)) return false;
    high += z * bound;
    scale += std::fabs(z * bound);
  }
  return low - high > CERT_PRIMAL * scale;
}

// rowSide - the side of t that holds row i's activity when the row is nonbasic: the upper one
// of a row that has no lower one, else the lower one (an equality's sides are one).
double rowSide(const CoinForm& t, int i) {
  return open(t.rowlb[i]) ? t.rowub[i] : t.rowlb[i];
}

// basicSolution - the point and row duals of t's minimisation that the basis status (Clp's
// statuses of the columns, then of the rows) gives, worked out in long double: nonbasic columns
// on their bounds (a free or superbasic one at its value in x), nonbasic rows on their sides, the
// basic columns from the square system of the nonbasic rows; the duals from the transposed
// system with the basic columns' costs. x holds the point on entry. False when the basis has too
// many basic columns or its matrix is singular.
bool basicSolution(const pvModelRec& m, const CoinForm& t, const unsigned char* status,
                   std::vector<double>& x, std::vector<double>& y) {
  std::unique_ptr<SquareBasis> b = squareBasis(m, status, REFINE_SIZE);
  return b && basicSolution(m, t, *b, status, x, y);
}

// Below this part of max(1, |bound|) a basic column's distance from its bound is rounding.
constexpr double BASIC_ROUNDING = 1e-14;

// basicSolution - as above, with the basis b of status factored already.
bool basicSolution(const pvModelRec& m, const CoinForm& t, const SquareBasis& b,
                   const unsigned char* status, std::vector<double>& x, std::vector<double>& y) {
  auto st = [&](int k) { return status[k] & 7; };
  std::vector<char> basic(m.n, 0);
  for (int j : b.cols) basic[j] = 1;
  for (int j = 0; j < m.n; ++j) {
    if (basic[j]) continue;
    if (st(j) == ClpSimplex::atUpperBound && !open(t.colub[j])) x[j] = t.colub[j];
    else if ((st(j) == ClpSimplex::atLowerBound || st(j) == ClpSimplex::isFixed) && !open(t.collb[j]))
      x[j] = t.collb[j];
    else if (st(j) != ClpSimplex::isFree && st(j) != ClpSimplex::superBasic && !open(t.colub[j]))
      x[j] = t.colub[j];
  }
  // the nonbasic rows' sides less the nonbasic columns' share
  std::vector<int> pos(m.m, -1);
  for (int r = 0; r < b.k; ++r) pos[b.rows[r]] = r;
  std::vector<long double> v(b.k), w(b.k);
  for (int r = 0; r < b.k; ++r) {
    double side = rowSide(t, b.rows[r]);
    if (open(side)) return false;
    v[r] = side;
  }
  for (int j = 0; j < m.n; ++j)
    if (!basic[j])
      for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e)
        if (pos[m.rowind[e]] >= 0) v[pos[m.rowind[e]]] -= (long double)m.val[e] * x[j];
  b.solve(v);
  for (int c = 0; c < b.k; ++c) {
    // a basic value within rounding of a bound is that bound
    double v0 = (double)v[c];
    int j = b.cols[c];
    for (double bound : {t.collb[j], t.colub[j]})
      if (!open(bound) && std::fabs(v0 - bound) <= BASIC_ROUNDING * std::max(1.0, std::fabs(bound))) v0 = bound;
    x[j] = v0;
  }
  for (int c = 0; c < b.k; ++c) w[c] = t.obj[b.cols[c]];
  b.solveT(w);
  y.assign(m.m, 0.0);
  for (int r = 0; r < b.k; ++r) y[b.rows[r]] = (double)w[r];
  return true;
}

// Most columns that pushColumns moves (each move costs a pass over the matrix).
constexpr int PUSHES = 20;

// pushColumns - each column whose reduced cost at the duals y points away from where it stands
// moved alone that way until its bound or the first of its rows holds it; a row that holds it
// takes the column's reduced cost in its dual, so that the column's becomes zero and the row is
// tight. A solve whose costs span more than its tolerances can leave small-cost columns so; the
// point and duals found here are still to be proven. False when no column was moved, when one
// has neither bound nor row to hold it, or when more than PUSHES would move. With status (Clp's
// statuses of the columns, then the rows) the basis follows each move: a column held by its bound
// stands at it, one held by a basic row enters in that row's place (a basic one held by a
// nonbasic row, or a nonbasic one held where it stands, only moves that row's dual); status is
// cleared when a move leaves no basis.
bool pushColumns(const pvModelRec& m, const CoinForm& t, std::vector<double>& x, std::vector<double>& y,
                 std::vector<unsigned char>* status) {
  auto mark = [&](int k, int st) {
    if (status) (*status)[k] = (unsigned char)(((*status)[k] & ~7) | st);
  };
  bool moved = false;
  std::vector<char> done(m.n, 0);
  for (int pass = 0; pass < std::min(m.n, PUSHES); ++pass) {
    std::vector<long double> d;
    std::vector<double> terms;
    dualTerms(m, t, y.data(), d, terms);
    int j = -1;
    for (int k = 0; k < m.n && j < 0; ++k) {
      double bound = d[k] > 0 ? t.collb[k] : t.colub[k];
      if (!done[k] && std::fabs(d[k]) > DUAL_NOISE * terms[k] && x[k] != bound) j = k;
    }
    if (j < 0) return moved;
    if (pass == PUSHES - 1) return false;
    done[j] = 1;
    const int dir = d[j] < 0 ? 1 : -1;  // the way the cost falls
    const double bound = dir > 0 ? t.colub[j] : t.collb[j];
    std::vector<long double> act;
    std::vector<double> size;
    rowTerms(m, x.data(), act, size);
    int stop = -1;
    long double step = open(bound) ? -1 : std::max(0.0L, dir * ((long double)bound - x[j]));
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
      int i = m.rowind[e];
      double rate = dir * m.val[e];
      double side = rate > 0 ? t.rowub[i] : t.rowlb[i];
      if (rate == 0 || open(side)) continue;
      long double s = std::max(0.0L, (side - act[i]) / rate);
      if (step < 0 || s < step) {
        stop = e;
        step = s;
      }
    }
    if (step < 0) return false;
    if (stop < 0) {
      x[j] = bound;
      if (status && ((*status)[j] & 7) != ClpSimplex::basic)
        mark(j, dir > 0 ? ClpSimplex::atUpperBound : ClpSimplex::atLowerBound);
      else if (status)
        status->clear();
    } else {
      const int i = m.rowind[stop];
      x[j] += (double)(dir * step);
      y[i] += (double)(d[j] / m.val[stop]);
      if (status) {
        bool colBasic = ((*status)[j] & 7) == ClpSimplex::basic;
        bool rowBasic = ((*status)[m.n + i] & 7) == ClpSimplex::basic;
        if (!colBasic && rowBasic) {
          mark(j, ClpSimplex::basic);
          bool upper = dir * m.val[stop] > 0 && t.rowlb[i] != t.rowub[i];
          mark(m.n + i, upper ? ClpSimplex::atUpperBound : ClpSimplex::atLowerBound);
        } else if (colBasic && rowBasic) {
          status->clear();
        }
      }
    }
    moved = true;
  }
  return moved;
}

}  // namespace pv::form

// nlp.cpp - quadratic and nonlinear models on Ipopt (a TNLP over the loaded rows with exact
// first and second derivatives), multistart, and the global search as a multistart.

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <cmath>
#include <queue>
#include <random>
#include <utility>

#include <coin/ClpEventHandler.hpp>
#include <coin/IpIpoptApplication.hpp>
#include <coin/IpTNLP.hpp>

#include "form/form.h"
#include "input/input.h"
#include "interval/interval.h"
#include "nlp/nlp.h"
#include "tavops.h"

namespace pv::nlp {

using api::QTerm;
using api::callBack;
using api::douParam;
using api::endSolve;
using api::intParam;
using api::keepIncumbent;
using api::objectiveScale;
using api::roomyHeap;
using api::setStatus;

using input::startPoint;

using form::CoinForm;
using form::LARGE_BOUND;
using form::coinForm;
using form::largestBound;
using form::loadClp;
using form::rowTerms;
using form::rowsWithEntries;

using Ipopt::Index;
using Ipopt::Number;

namespace {

using Clock = std::chrono::steady_clock;

// pinRows - fixes the columns that a linear row pins to a bound: where the row's activity at
// its best over the bounds only just meets its side (to the rounding of its terms), every
// column not fixed in it must sit on the bound that gives that activity, and the feasible set
// has no interior in those columns, which the interior-point method needs. The column takes
// that bound exactly; a term whose domain ends there is then evaluated on it. True where a
// column was fixed.
bool pinRows(const pvModelRec& m, double* xl, double* xu, const BoundRows& b) {
  const int n = m.n, M = m.m;
  // each end's activity and the size of its terms, whose rounding it carries
  std::vector<double> least(M, 0.0), most(M, 0.0), lowSize(M, 0.0), highSize(M, 0.0);
  std::vector<char> open(M, 0);
  for (int i = 0; i < M; ++i) lowSize[i] = highSize[i] = std::fabs(m.rhs[i]);
  for (int j = 0; j < n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      const int i = m.rowind[k];
      const double a = m.val[k];
      if (a == 0 || b.col[i] >= 0 || m.nlconflag[i]) continue;
      const double lo = a > 0 ? xl[j] : xu[j], hi = a > 0 ? xu[j] : xl[j];
      if (std::fabs(lo) >= PV_INFINITY) least[i] = -PV_INFINITY;
      else if (least[i] > -PV_INFINITY) least[i] += a * lo;
      if (std::fabs(hi) >= PV_INFINITY) most[i] = PV_INFINITY;
      else if (most[i] < PV_INFINITY) most[i] += a * hi;
      if (std::fabs(lo) < PV_INFINITY) lowSize[i] = std::max(lowSize[i], std::fabs(a * lo));
      if (std::fabs(hi) < PV_INFINITY) highSize[i] = std::max(highSize[i], std::fabs(a * hi));
      open[i] |= xl[j] != xu[j];
    }
  // per row: +1 pins each column where the activity is least, -1 where it is most
  std::vector<int> pin(M, 0);
  for (int i = 0; i < M; ++i) {
    if (!open[i]) continue;
    if (m.contype[i] != 'G' && least[i] > -PV_INFINITY &&
        std::fabs(least[i] - m.rhs[i]) <= 1e-9 * std::max(1.0, lowSize[i]))
      pin[i] = 1;
    else if (m.contype[i] != 'L' && most[i] < PV_INFINITY &&
             std::fabs(most[i] - m.rhs[i]) <= 1e-9 * std::max(1.0, highSize[i]))
      pin[i] = -1;
  }
  bool fixed = false;
  for (int j = 0; j < n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1] && xl[j] != xu[j]; ++k)
      if (const int i = m.rowind[k]; pin[i] != 0 && m.val[k] != 0 && b.col[i] < 0) {
        if ((m.val[k] > 0) == (pin[i] > 0)) xu[j] = xl[j];
        else xl[j] = xu[j];
        fixed = true;
      }
  return fixed;
}

// takeBoundRows - tightens the column bounds xl, xu by the linear rows with one continuous
// column besides columns fixed by their bounds (a * x + fixed terms against b bounds x by
// (b - fixed terms) / a): a row holds a bound only where it is tighter than the column's own
// and the rows before it. Bounds that meet (within rounding) fix the column, which may make
// more rows bounds in a further pass, as do the columns a row pins to a bound (pinRows), fixed
// first in each pass. A column whose rows leave no room keeps the bounds it had before that
// pass and those rows stay rows, for the solver to find them infeasible.
void takeBoundRows(const pvModelRec& m, double* xl, double* xu, BoundRows& b) {
  const int n = m.n, M = m.m;
  b.low.assign(n, -1);
  b.up.assign(n, -1);
  b.coef.assign(M, 0.0);
  b.col.assign(M, -1);
  b.order.clear();
  b.fixed.clear();
  std::vector<int> count(M), col(M);
  std::vector<double> a(M), rest(M);
  std::vector<char> single(M), clash(n);
  // a chain of rows fixing one column after another is followed for a few links only: each
  // pass reads the whole model, and the solver takes what is left as rows
  for (int pass = 0, more = 1; more && pass < 8; ++pass) {
    more = pinRows(m, xl, xu, b);
    std::fill(count.begin(), count.end(), 0);
    std::fill(rest.begin(), rest.end(), 0.0);
    for (int j = 0; j < n; ++j)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
        if (int i = m.rowind[k]; m.val[k] != 0 && b.col[i] < 0) {
          if (xl[j] == xu[j]) {
            rest[i] += m.val[k] * xl[j];
            continue;
          }
          ++count[i];
          col[i] = j;
          a[i] = m.val[k];
        }
    std::vector<double> lo(xl, xl + n), up(xu, xu + n);
    std::vector<int> low0 = b.low, up0 = b.up;
    std::fill(single.begin(), single.end(), 0);
    for (int i = 0; i < M; ++i) {
      int j = col[i];
      if (b.col[i] >= 0 || count[i] != 1 || m.nlconflag[i] || m.vartype[j] != 'C') continue;
      single[i] = 1;
      double v = (m.rhs[i] - rest[i]) / a[i];
      bool lower = m.contype[i] == 'E' || (m.contype[i] == 'G') == (a[i] > 0);
      bool upper = m.contype[i] == 'E' || (m.contype[i] == 'L') == (a[i] > 0);
      if (lower && v > lo[j]) {
        lo[j] = v;
        b.low[j] = i;
      }
      if (upper && v < up[j]) {
        up[j] = v;
        b.up[j] = i;
      }
    }
    std::fill(clash.begin(), clash.end(), 0);
    for (int j = 0; j < n; ++j) {
      if (b.low[j] == low0[j] && b.up[j] == up0[j]) continue;
      double gap = up[j] - lo[j], tol = 1e-9 * std::max({1.0, std::fabs(lo[j]), std::fabs(up[j])});
      if (gap < -tol) {
        clash[j] = 1;
        b.low[j] = low0[j];
        b.up[j] = up0[j];
        continue;
      }
      if (gap <= tol) {
        // fixed on a bound of its own where it has one (a row's bound carries the rounding of
        // its terms, and a term's domain may end exactly at the column's bound)
        const bool ownLo = b.low[j] == low0[j], ownUp = b.up[j] == up0[j];
        lo[j] = up[j] = ownLo && !ownUp ? lo[j] : ownUp && !ownLo ? up[j] : 0.5 * (lo[j] + up[j]);
        more |= xl[j] != xu[j];
      }
      xl[j] = lo[j];
      xu[j] = up[j];
    }
    for (int i = 0; i < M; ++i)
      if (single[i] && !clash[col[i]]) {
        b.coef[i] = a[i];
        b.col[i] = col[i];
        b.order.push_back(i);
      }
    // the fixed columns' entries of the rows just taken, for the multipliers' fold
    for (int j = 0; j < n; ++j)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
        if (int i = m.rowind[k]; m.val[k] != 0 && single[i] && b.col[i] >= 0 && b.col[i] != j)
          b.fixed.push_back({i, j, m.val[k]});
  }
  std::stable_sort(b.fixed.begin(), b.fixed.end(),
                   [](const BoundRows::Fixed& p, const BoundRows::Fixed& q) { return p.row < q.row; });
}

// columnBounds - the column bounds the interior-point solvers take: a binary column within
// [0, 1], tightened by the rows taken as bounds (where the bounds came from in taken).
void columnBounds(const pvModelRec& m, double* xl, double* xu, BoundRows& taken) {
  for (int j = 0; j < m.n; ++j) {
    xl[j] = m.lb[j];
    xu[j] = m.ub[j];
    if (m.vartype[j] == 'B') {
      xl[j] = std::max(xl[j], 0.0);
      xu[j] = std::min(xu[j], 1.0);
    }
  }
  takeBoundRows(m, xl, xu, taken);
}

// foldBoundRows - moves the bound multipliers (zl, zu) that belong to rows taken as bounds to
// those rows' multipliers in lam, in the interior-point solver's signs: the row's multiplier
// times its coefficient stands in the stationarity of the solve where the column's bound
// multiplier stood (-zl for a lower bound, +zu for an upper one). The row's multiplier then
// also stands in the stationarity of the fixed columns in it, whose bound multipliers give it
// up; rows go last taken first, since a column fixed by a row is fixed before rows use it.
void foldBoundRows(const BoundRows& taken, std::vector<double>& zl, std::vector<double>& zu,
                   std::vector<double>& lam) {
  if (zl.empty() || lam.empty()) return;
  for (auto r = taken.order.rbegin(); r != taken.order.rend(); ++r) {
    int i = *r, j = taken.col[i];
    if (taken.low[j] == i) {
      lam[i] -= zl[j] / taken.coef[i];
      zl[j] = 0;
    }
    if (taken.up[j] == i) {
      lam[i] += zu[j] / taken.coef[i];
      zu[j] = 0;
    }
    auto f = std::lower_bound(taken.fixed.begin(), taken.fixed.end(), i,
                              [](const BoundRows::Fixed& p, int row) { return p.row < row; });
    for (; f != taken.fixed.end() && f->row == i; ++f) {
      double net = zl[f->col] - zu[f->col] + lam[i] * f->a;
      zl[f->col] = std::max(net, 0.0);
      zu[f->col] = std::max(-net, 0.0);
    }
  }
}

// farScale - the power of two by which the solves measure a value of the given size: the size's
// own where it is far from 1 (beyond 1e4 or below 1e-4), 1 for ordinary sizes, zero and
// infinity. The solver's absolute tolerances assume values near 1.
double farScale(double size) {
  size = std::fabs(size);
  if (!(size > 0) || size >= PV_INFINITY || (size >= 1e-4 && size <= 1e4)) return 1;
  return std::ldexp(1.0, std::ilogb(size));
}

// sizeScale - the power of two by which a solve measures a column or row of the given size,
// where the size is the model's own: as farScale, but every size below 1e-2 counts as far,
// since the solver's absolute tolerances blur values a hundredth of their units small.
double sizeScale(double size) {
  size = std::fabs(size);
  return size > 0 && size < 1e-2 ? std::ldexp(1.0, std::ilogb(size)) : farScale(size);
}

// rowScale - the size of row i: its right-hand side's.
double rowScale(const pvModelRec& m, int i) { return farScale(m.rhs[i]); }

// The sizes by which an interior-point solve takes the model: it works on x / col and on row i
// divided by row[i], so that values of every size come near 1 (any is false when all are 1),
// and on the objective multiplied by obj where that is set (else by a power of two its
// derivatives give it). size holds each column's size as the model's data give it, 0 where
// they give none: the measure of the column in the check of an optimum.
struct Scales {
  std::vector<double> col, row, size;
  double obj = 0;
  bool any = false;
};

// twoPower - the power of two of a positive size, 1 for zero and infinity.
double twoPower(double size) {
  size = std::fabs(size);
  return size > 0 && size < PV_INFINITY ? std::ldexp(1.0, std::ilogb(size)) : 1.0;
}

// objectiveCurves - the objective's slope (in the minimised sense) and the diagonal of its
// second derivatives at x0; false where they cannot be evaluated there.
bool objectiveCurves(const pvModelRec& m, NlpRows& rows, const std::vector<double>& x0,
                     std::vector<double>& g, std::vector<double>& h) {
  int n, mm, nnzJ, nnzH;
  rows.sizes(n, mm, nnzJ, nnzH);
  g.assign(n, 0.0);
  h.assign(n, 0.0);
  std::vector<double> hv(nnzH), lambda(mm, 0.0);
  std::vector<int> irow(nnzH), jcol(nnzH);
  if (n == 0 || rows.objGradient(x0.data(), g.data()) != 0 ||
      rows.hessian(x0.data(), m.sense, lambda.data(), hv.data()) != 0)
    return false;
  rows.hessPattern(irow.data(), jcol.data());
  for (int k = 0; k < nnzH; ++k)
    if (irow[k] == jcol[k]) h[irow[k]] = hv[k];
  for (double& v : g) v *= m.sense;
  return true;
}

// impliedBounds - tightens lo, up by what each linear row implies for each of its columns
// given the others' bounds (one pass).
void impliedBounds(const pvModelRec& m, std::vector<double>& lo, std::vector<double>& up) {
  const int n = m.n, M = m.m;
  // per row: the least and greatest activity over the bounds, without its infinite parts, and
  // how many parts are infinite
  std::vector<double> least(M, 0.0), most(M, 0.0);
  std::vector<int> openLow(M, 0), openUp(M, 0);
  auto infinite = [](double v) { return !(std::fabs(v) < PV_INFINITY); };
  std::vector<double> lo0 = lo, up0 = up;
  // the bound of column j that gives a x_j its least (low) or greatest value
  auto side = [&](double a, int j, bool low) { return (a > 0) == low ? lo0[j] : up0[j]; };
  // each linear entry a of row i and column j with the bounds l, u that give a x_j its least
  // and greatest value
  auto eachEntry = [&](auto visit) {
    for (int j = 0; j < n; ++j)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
        int i = m.rowind[k];
        double a = m.val[k];
        if (!m.nlconflag[i] && a != 0) visit(i, j, a, side(a, j, true), side(a, j, false));
      }
  };
  eachEntry([&](int i, int, double a, double l, double u) {
    if (infinite(l)) ++openLow[i]; else least[i] += a * l;
    if (infinite(u)) ++openUp[i]; else most[i] += a * u;
  });
  eachEntry([&](int i, int j, double a, double l, double u) {
    // the others' least and greatest activity
    double others = openLow[i] - (infinite(l) ? 1 : 0) == 0
                        ? least[i] - (infinite(l) ? 0 : a * l) : -PV_INFINITY;
    double othersUp = openUp[i] - (infinite(u) ? 1 : 0) == 0
                          ? most[i] - (infinite(u) ? 0 : a * u) : PV_INFINITY;
    if (m.contype[i] != 'G' && others > -PV_INFINITY) {   // a x_j <= rhs - others
      double b = (m.rhs[i] - others) / a;
      if (a > 0) up[j] = std::min(up[j], b);
      else lo[j] = std::max(lo[j], b);
    }
    if (m.contype[i] != 'L' && othersUp < PV_INFINITY) {  // a x_j >= rhs - othersUp
      double b = (m.rhs[i] - othersUp) / a;
      if (a > 0) lo[j] = std::max(lo[j], b);
      else up[j] = std::min(up[j], b);
    }
  });
}

// problemScales - the scales of the columns (with bounds xl, xu, which give them their sizes
// where bounds holds: not the boxes of the global search, which limits free columns far out)
// and rows of m. A column takes the size of its bounds, or the smaller size of the box its
// bounds and the linear rows hold it in (X + Y <= 1E-8 with X, Y >= 0 keeps both below
// 1E-8). A column whose bounds give it no size (none finite but 0) takes the largest size that
// a linear row of size far above 1 asks of it (right-hand side over coefficient) where the row
// keeps its activity away from 0 (X + Y >= 1E21 puts X and Y near 1E21, X + Y <= 1E8 leaves
// them be). A column still without a size takes one from the objective: where the
// least of the objective along it lies (by its slope and curvature at 0, or at the start x0
// where the objective is undefined at 0), or, where that is 0 or the objective is linear
// along it, the distance over which its curvature or slope weighs as much as the objective
// does on the columns of known size (not in the boxes of the global search either, whose
// local solves keep the sizes of bounds and rows), and else the largest size not far above 1
// that a linear row asks of it. Rows take the size of their right-hand side or of their terms
// at the columns' sizes, whichever is larger.
Scales problemScales(const pvModelRec& m, NlpRows& rows, const std::vector<double>& x0,
                     const double* xl, const double* xu, bool bounds) {
  Scales s;
  s.col.assign(m.n, 1.0);
  s.row.assign(m.m, 1.0);
  s.size.assign(m.n, 0.0);
  std::vector<double> lo(m.n, -PV_INFINITY), up(m.n, PV_INFINITY);
  if (bounds) {
    lo.assign(xl, xl + m.n);
    up.assign(xu, xu + m.n);
  }
  impliedBounds(m, lo, up);
  for (int j = 0; j < m.n; ++j) {
    double big = 0;
    if (bounds && xl[j] > -PV_INFINITY) big = std::fabs(xl[j]);
    if (bounds && xu[j] < PV_INFINITY) big = std::max(big, std::fabs(xu[j]));
    if (lo[j] > -PV_INFINITY && up[j] < PV_INFINITY) {
      double box = std::max(std::fabs(lo[j]), std::fabs(up[j]));
      big = big > 0 ? std::min(big, box) : box;
    }
    if (big == 0)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
        int i = m.rowind[k];
        if (m.nlconflag[i] || m.val[k] == 0 || farScale(m.rhs[i]) <= 1) continue;
        bool away = m.contype[i] == 'E' || (m.contype[i] == 'G') == (m.rhs[i] > 0);
        if (away) big = std::max(big, std::fabs(m.rhs[i] / m.val[k]));
      }
    s.size[j] = big < PV_INFINITY ? big : 0;
  }
  // the objective at 0 moved into the bounds, or where it is undefined there at the start
  std::vector<double> g, h, p(m.n);
  for (int j = 0; j < m.n; ++j) p[j] = std::min(std::max(0.0, xl[j]), xu[j]);
  bool curves = bounds && objectiveCurves(m, rows, p, g, h);
  if (bounds && !curves) {
    p = x0;
    curves = objectiveCurves(m, rows, p, g, h);
  }
  if (curves) {
    // a least within rounding of p lies at p, where it gives no size
    for (int j = 0; j < m.n; ++j)
      if (s.size[j] == 0 && h[j] > 0 &&
          std::fabs(g[j] / h[j]) > 1e-10 * std::max(1.0, std::fabs(p[j])))
        s.size[j] = std::fabs(p[j] - g[j] / h[j]);
    double weight = 0;  // the objective's size on the columns of known size
    for (int j = 0; j < m.n; ++j)
      if (s.size[j] > 0)
        weight = std::max({weight, std::fabs(g[j]) * s.size[j], h[j] * s.size[j] * s.size[j]});
    for (int j = 0; j < m.n; ++j)
      if (s.size[j] == 0 && weight > 0)
        s.size[j] = h[j] > 0 ? std::sqrt(weight / h[j]) : g[j] != 0 ? weight / std::fabs(g[j]) : 0;
  }
  // a column the objective leaves without a size takes the largest that a linear row asks
  for (int j = 0; j < m.n && bounds; ++j) {
    double big = 0;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1] && s.size[j] == 0; ++k) {
      int i = m.rowind[k];
      double asked = m.val[k] != 0 ? std::fabs(m.rhs[i] / m.val[k]) : 0;
      if (!m.nlconflag[i] && farScale(asked) <= 1) big = std::max(big, asked);
    }
    if (s.size[j] == 0) s.size[j] = big;
  }
  for (int j = 0; j < m.n; ++j) {
    if (!std::isfinite(s.size[j])) s.size[j] = 0;
    s.col[j] = sizeScale(s.size[j]);
    s.any = s.any || s.col[j] != 1;
  }
  // (a column without a size has no say in its rows' sizes)
  std::vector<double> terms(m.m, 0.0);
  for (int j = 0; j < m.n; ++j)
    if (s.size[j] > 0)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
        terms[m.rowind[k]] = std::max(terms[m.rowind[k]], std::fabs(m.val[k]) * s.col[j]);
  for (int i = 0; i < m.m; ++i) {
    s.row[i] = m.nlconflag[i] ? farScale(m.rhs[i])
                              : sizeScale(std::max(std::fabs(m.rhs[i]), terms[i]));
    s.any = s.any || s.row[i] != 1;
  }
  // the objective's scale from its derivatives where the sizes came from, not at a start that
  // may lie far out (an unset start is 1.2345679 in every column)
  if (s.any && curves) s.obj = nlpObjectiveScale(rows, p, s.col.data());
  return s;
}

// One local solve: what the solver returned and the point it ended at.
struct LocalResult : NlpPoint {
  Ipopt::SolverReturn ret = Ipopt::UNASSIGNED;
  double f = 0;  // objective in the model's own sense
  int iter = 0;
  bool stop = false, timeHit = false, havePoint = false;
  bool ownCap = false;  // the iteration cap was this library's, the caller set no limit
  bool stuck = false;   // ended by this library: every recent step met an undefined row
  int evalErr = 0, errRow = -2;
  bool certified = false;  // the point passed the check of an optimum
};

// goOn - whether a solve goes on after a step: not past the deadline (r.timeHit then), nor
// once the user stops it through the call-back (r.stop then).
bool goOn(pvModelRec& m, LocalResult& r, Clock::time_point deadline, int location) {
  if (Clock::now() > deadline) {
    r.timeHit = true;
    return false;
  }
  if (callBack(m, location, false)) {
    r.stop = true;
    return false;
  }
  return true;
}

// The model as a TNLP; minimises sense x objective, multiplied by scale (a power of two that
// brings an objective of small slope to the size the solver's absolute tolerances assume: its
// tests of the dual infeasibility and the complementarity in the objective's own units would
// pass at any point), and with its columns and rows divided by their scales (sc). Point,
// objective and multipliers are kept in the model's units.
class Problem : public Ipopt::TNLP {
 public:
  Problem(pvModelRec& m, NlpRows& rows, const std::vector<double>& x0, LocalResult& r,
          Clock::time_point deadline, int iterBase, int location, double scale, const Scales& sc)
      : m_(m), rows_(rows), x0_(x0), r_(r), deadline_(deadline), iterBase_(iterBase),
        location_(location), scale_(scale), sc_(sc) {}

  // get_nlp_info - sizes of the problem.
  bool get_nlp_info(Index& n, Index& mm, Index& nnz_jac, Index& nnz_h,
                    IndexStyleEnum& style) override {
    rows_.sizes(n, mm, nnz_jac, nnz_h);
    style = C_STYLE;
    return true;
  }
  // get_bounds_info - column bounds and row bounds (activities against right-hand sides).
  bool get_bounds_info(Index, Number* xl, Number* xu, Index, Number* gl, Number* gu) override {
    nlpBounds(m_, xl, xu, gl, gu, &taken_);
    xl_.assign(xl, xl + m_.n);
    xu_.assign(xu, xu + m_.n);
    gl_.assign(gl, gl + m_.m);
    gu_.assign(gu, gu + m_.m);
    if (sc_.any) {
      // infinite bounds stay infinite
      auto down = [](double& v, double by) {
        if (std::fabs(v) < PV_INFINITY) v /= by;
      };
      for (int j = 0; j < m_.n; ++j) {
        down(xl[j], sc_.col[j]);
        down(xu[j], sc_.col[j]);
      }
      for (int i = 0; i < m_.m; ++i) {
        down(gl[i], sc_.row[i]);
        down(gu[i], sc_.row[i]);
      }
    }
    return true;
  }
  // get_starting_point - the start of this solve.
  bool get_starting_point(Index n, bool init_x, Number* x, bool, Number*, Number*, Index,
                          bool, Number*) override {
    if (init_x) std::copy(x0_.begin(), x0_.begin() + n, x);
    if (init_x && sc_.any)
      for (int j = 0; j < n; ++j) x[j] /= sc_.col[j];
    return true;
  }
  // get_scaling_parameters - with scales of their own, the rows as the solver's scaling by the
  // slopes at the start takes them (a row whose largest slope there exceeds 100 brought down
  // to it) and the objective as it is: its scale is set already, and the slopes at a start
  // that lies far out in the columns' units would undo it.
  bool get_scaling_parameters(Number& obj_scaling, bool& use_x_scaling, Index n, Number*,
                              bool& use_g_scaling, Index mm, Number* g_scaling) override {
    obj_scaling = 1;
    use_x_scaling = use_g_scaling = false;
    const int nnz = rows_.nnzJac();
    std::vector<Index> irow(nnz), jcol(nnz);
    std::vector<double> y(n), jac(nnz);
    for (int j = 0; j < n; ++j) y[j] = x0_[j] / sc_.col[j];
    if (!eval_jac_g(n, y.data(), true, mm, nnz, irow.data(), jcol.data(), nullptr) ||
        !eval_jac_g(n, y.data(), true, mm, nnz, nullptr, nullptr, jac.data()))
      return true;
    std::vector<double> big(mm, 0.0);
    for (int k = 0; k < nnz; ++k) big[irow[k]] = std::max(big[irow[k]], std::fabs(jac[k]));
    for (int i = 0; i < mm; ++i) {
      g_scaling[i] = big[i] > 100 ? std::max(1e-8, 100 / big[i]) : 1;
      use_g_scaling = use_g_scaling || g_scaling[i] != 1;
    }
    return true;
  }
  // eval_f - the objective to minimise.
  bool eval_f(Index, const Number* x, bool, Number& f) override {
    double v;
    if (fail(rows_.value(m_.m, point(x), &v))) return false;
    f = scale_ * m_.sense * v;
    return true;
  }
  // eval_grad_f - its gradient.
  bool eval_grad_f(Index n, const Number* x, bool, Number* g) override {
    if (fail(rows_.objGradient(point(x), g))) return false;
    if (scale_ * m_.sense != 1)
      for (int j = 0; j < n; ++j) g[j] *= scale_ * m_.sense;
    if (sc_.any)
      for (int j = 0; j < n; ++j) g[j] *= sc_.col[j];
    return true;
  }
  // eval_g - the row activities.
  bool eval_g(Index, const Number* x, bool, Index mm, Number* g) override {
    const double* y = point(x);
    for (int i = 0; i < mm; ++i) {
      if (fail(rows_.value(i, y, &g[i]))) return false;
      if (sc_.any) g[i] /= sc_.row[i];
    }
    return true;
  }
  // eval_jac_g - the Jacobian's pattern or values.
  bool eval_jac_g(Index, const Number* x, bool, Index, Index nnz, Index* irow, Index* jcol,
                  Number* values) override {
    if (!values) {
      rows_.jacPattern(irow, jcol);
      if (sc_.any) {
        jrow_.assign(irow, irow + nnz);
        jcol_.assign(jcol, jcol + nnz);
      }
      return true;
    }
    if (fail(rows_.jacobian(point(x), values))) return false;
    if (sc_.any)
      for (int k = 0; k < nnz; ++k) values[k] *= sc_.col[jcol_[k]] / sc_.row[jrow_[k]];
    return true;
  }
  // eval_h - the Hessian of the Lagrangian, lower triangle.
  bool eval_h(Index, const Number* x, bool, Number objf, Index mm, const Number* lambda, bool,
              Index nnz, Index* irow, Index* jcol, Number* values) override {
    if (!values) {
      rows_.hessPattern(irow, jcol);
      if (sc_.any) {
        hrow_.assign(irow, irow + nnz);
        hcol_.assign(jcol, jcol + nnz);
      }
      return true;
    }
    if (!sc_.any) return !fail(rows_.hessian(x, objf * scale_ * m_.sense, lambda, values));
    std::vector<double> lam(lambda, lambda + mm);
    for (int i = 0; i < mm; ++i) lam[i] /= sc_.row[i];
    if (fail(rows_.hessian(point(x), objf * scale_ * m_.sense, lam.data(), values))) return false;
    for (int k = 0; k < nnz; ++k) values[k] *= sc_.col[hrow_[k]] * sc_.col[hcol_[k]];
    return true;
  }
  // finalize_solution - keeps the point the solver ended at.
  void finalize_solution(Ipopt::SolverReturn status, Index n, const Number* x, const Number* zl,
                         const Number* zu, Index mm, const Number*, const Number* lambda,
                         Number f, const Ipopt::IpoptData*,
                         Ipopt::IpoptCalculatedQuantities*) override {
    r_.ret = status;
    if (!x) return;
    r_.x.assign(x, x + n);
    r_.zl.assign(zl, zl + n);
    r_.zu.assign(zu, zu + n);
    r_.lam.assign(lambda, lambda + mm);
    for (std::vector<double>* v : {&r_.zl, &r_.zu, &r_.lam})
      for (double& y : *v) y /= scale_;
    if (sc_.any) {
      for (int j = 0; j < n; ++j) {
        r_.x[j] *= sc_.col[j];
        r_.zl[j] /= sc_.col[j];
        r_.zu[j] /= sc_.col[j];
      }
      for (int i = 0; i < mm; ++i) r_.lam[i] /= sc_.row[i];
    }
    // the objective as the model works it out at the point: a solve that ends on a number
    // that is none (a slope without bound at a bound) hands over 0 for it
    double fx;
    r_.f = rows_.value(m_.m, r_.x.data(), &fx) == 0 && std::isfinite(fx) ? fx : m_.sense * f / scale_;
    r_.havePoint = true;
    fixedMultipliers(r_.x.data());
    if (status == Ipopt::SUCCESS || status == Ipopt::STOP_AT_ACCEPTABLE_POINT) settleOnBounds();
    foldBoundRows(taken_, r_.zl, r_.zu, r_.lam);
  }
  // intermediate_callback - progress, the time limit and the user's stop.
  bool intermediate_callback(Ipopt::AlgorithmMode mode, Index iter, Number f, Number inf_pr,
                             Number, Number, Number, Number, Number, Number, Index,
                             const Ipopt::IpoptData*, Ipopt::IpoptCalculatedQuantities*) override {
    r_.iter = iter;
    m_.nlpIter = iterBase_ + iter;
    // a solve whose every step runs into rows undefined at the trial points is held at the
    // edge of their domain and gets no further
    failRun_ = failed_ ? failRun_ + 1 : 0;
    failed_ = false;
    if (failRun_ >= kStuckIterations) {
      r_.stuck = true;
      return false;
    }
    if (mode == Ipopt::RegularMode) {
      m_.objval = m_.sense * f / scale_;
      m_.infeas = inf_pr;
      m_.havePoint = true;
    }
    return goOn(m_, r_, deadline_, location_);
  }

 private:
  // fixedMultipliers - the bound multipliers of the fixed columns (by their own bounds, as
  // the integer columns of a solve with the integers fixed, or by rows taken as bounds): the
  // solver takes fixed columns out of its problem and returns none for them. They are what
  // the stationarity of the solve leaves, the objective's slope (in the minimised sense) plus
  // the rows' multipliers times their slopes.
  void fixedMultipliers(const Number* x) {
    std::vector<int> fixed;
    for (int j = 0; j < m_.n; ++j)
      if (xl_[j] == xu_[j]) fixed.push_back(j);
    if (fixed.empty()) return;
    std::vector<double> z(m_.n, 0.0);
    int nnz = rows_.nnzJac();
    std::vector<Index> irow(nnz), jcol(nnz);
    std::vector<double> jac(nnz);
    rows_.jacPattern(irow.data(), jcol.data());
    if (rows_.objGradient(x, z.data()) || rows_.jacobian(x, jac.data())) return;
    for (double& v : z) v *= m_.sense;
    for (int k = 0; k < nnz; ++k) z[jcol[k]] += r_.lam[irow[k]] * jac[k];
    for (int j : fixed) {
      r_.zl[j] = std::max(z[j], 0.0);
      r_.zu[j] = std::max(-z[j], 0.0);
    }
  }
  // point - the point x of the solver in the model's units.
  const double* point(const Number* x) {
    if (!sc_.any) return x;
    xs_.resize(m_.n);
    for (int j = 0; j < m_.n; ++j) xs_[j] = x[j] * sc_.col[j];
    return xs_.data();
  }
  // settleOnBounds - moves the columns that the optimum holds at a bound onto it: the interior-point
  // method ends a little inside its bounds (about its tolerance over the bound's multiplier),
  // and the objective and rows would report the barrier's remainder. A column is held where
  // it ends within 1e-7 (relative) of the bound and the bound's multiplier exceeds that
  // distance, both in the solver's scales. The point moves only as a whole and only where no
  // row ends further outside its bounds than before.
  void settleOnBounds() {
    std::vector<double> y = r_.x;
    bool moved = false;
    for (int j = 0; j < m_.n; ++j) {
      if (xl_[j] == xu_[j]) continue;
      double c = sc_.col[j];
      double dl = std::fabs(y[j] - xl_[j]) / c, du = std::fabs(xu_[j] - y[j]) / c;
      bool low = xl_[j] > -PV_INFINITY && dl <= 1e-7 * std::max(1.0, std::fabs(xl_[j]) / c) &&
                 r_.zl[j] * scale_ * c > dl;
      bool up = xu_[j] < PV_INFINITY && du <= 1e-7 * std::max(1.0, std::fabs(xu_[j]) / c) &&
                r_.zu[j] * scale_ * c > du;
      if (low && up) low = r_.zl[j] >= r_.zu[j];
      if (low || up) {
        y[j] = low ? xl_[j] : xu_[j];
        moved = moved || y[j] != r_.x[j];
      }
    }
    if (!moved) return;
    double before, after;
    for (int i = 0; i < m_.m; ++i) {
      if (rows_.value(i, r_.x.data(), &before) || rows_.value(i, y.data(), &after)) return;
      auto outside = [&](double v) { return std::max({0.0, gl_[i] - v, v - gu_[i]}); };
      if (outside(after) > outside(before)) return;
    }
    double v;
    if (rows_.value(m_.m, y.data(), &v)) return;
    r_.x = y;
    r_.f = v;
  }
  // fail - notes an evaluation failure; true when code is one.
  bool fail(int code) {
    if (!code) return false;
    failed_ = true;
    r_.evalErr = code;
    r_.errRow = rows_.errorRow();
    return true;
  }
  pvModelRec& m_;
  NlpRows& rows_;
  const std::vector<double>& x0_;
  LocalResult& r_;
  BoundRows taken_;  // the rows the solve takes as column bounds
  std::vector<double> xl_, xu_, gl_, gu_;  // the bounds of the solve, in the model's units
  Clock::time_point deadline_;
  int iterBase_, location_;
  double scale_;
  const Scales& sc_;
  std::vector<double> xs_;                 // the solver's point in the model's units
  std::vector<Index> jrow_, jcol_, hrow_, hcol_;  // the derivatives' patterns (scaled solves)
  bool failed_ = false;  // an evaluation failed since the last iteration
  int failRun_ = 0;      // iterations in a row that met a failed evaluation
  static constexpr int kStuckIterations = 50;
};

// Iteration caps of a local solve when the caller set no limit: without one a solve still
// ends, since on a kink (@ABS, @SMAX, ...) the interior-point method can creep on without ever
// meeting its tolerance. The sampled starts of a multistart explore and get a smaller cap.
constexpr int kOwnIterCap = 1000;
constexpr int kSampleIterCap = 200;
// Columns from which a model counts as large for the factor's ordering.
constexpr int kLargeNlp = 20000;
// Columns from which a model of one-column parts is solved by steps of its own (boxNewton, or
// separableBarrier where a few linear rows join them) rather than by the interior-point solver,
// whose factorisations, and the checks of where it ends, grow faster than the columns; below it
// that solve costs little.
constexpr int kSeparableNlp = 1000;

// MemoryWatch - listens to the interior-point solver's warnings for the sparse factor running
// out of memory: the solver then takes an emergency step and ends in a failed restoration at
// the start point, which would otherwise pass for a feasible point found.
class MemoryWatch : public Ipopt::Journal {
 public:
  MemoryWatch() : Ipopt::Journal("memory-watch", Ipopt::J_WARNING) {}
  bool ran_out = false;

 protected:
  void PrintImpl(Ipopt::EJournalCategory, Ipopt::EJournalLevel, const char* str) override {
    if (str && std::strstr(str, "out of memory")) ran_out = true;
  }
  void PrintfImpl(Ipopt::EJournalCategory c, Ipopt::EJournalLevel l, const char* format,
                  va_list ap) override {
    char line[512];
    std::vsnprintf(line, sizeof line, format, ap);
    PrintImpl(c, l, line);
  }
  void FlushBufferImpl() override {}
};

double violation(pvModelRec& m, NlpRows& rows, const std::vector<double>& x);

// Elastic - the least violation of the rows within the column bounds, as a TNLP over the
// columns and one column more per side on which a row may be broken (its shortfall below the
// right-hand side, its excess above it): the rows' activities, each with its shortfall added
// and its excess taken off, are held to their sides, and the sum of the shortfalls and excesses,
// each over the size of its row, is minimised. It has room to move where the model has more
// equality rows than columns free to move, which the interior-point solver refuses outright.
class Elastic : public Ipopt::TNLP {
 public:
  Elastic(pvModelRec& m, NlpRows& rows, const std::vector<double>& x0, LocalResult& r,
          Clock::time_point deadline, int location)
      : m_(m), rows_(rows), x0_(x0), r_(r), deadline_(deadline), location_(location) {
    std::vector<char> used = rowsWithEntries(m);
    for (int i = 0; i < m.m; ++i) {
      if (!used[i] && !m.nlconflag[i]) continue;  // holds or fails by its bounds alone
      if (m.contype[i] != 'L') sides_.push_back({i, 1});
      if (m.contype[i] != 'G') sides_.push_back({i, -1});
    }
  }
  // get_nlp_info - the model's sizes with a column and a Jacobian entry per side.
  bool get_nlp_info(Index& n, Index& mm, Index& nnz_jac, Index& nnz_h,
                    IndexStyleEnum& style) override {
    rows_.sizes(n, mm, nnz_jac, nnz_h);
    n += (Index)sides_.size();
    nnz_jac += (Index)sides_.size();
    style = C_STYLE;
    return true;
  }
  // get_bounds_info - the model's own bounds (a binary column within [0, 1]), the sides'
  // columns from 0 up.
  bool get_bounds_info(Index n, Number* xl, Number* xu, Index mm, Number* gl,
                       Number* gu) override {
    for (int j = 0; j < m_.n; ++j) {
      xl[j] = m_.vartype[j] == 'B' ? std::max(m_.lb[j], 0.0) : m_.lb[j];
      xu[j] = m_.vartype[j] == 'B' ? std::min(m_.ub[j], 1.0) : m_.ub[j];
    }
    for (int k = m_.n; k < n; ++k) {
      xl[k] = 0;
      xu[k] = PV_INFINITY;
    }
    for (int i = 0; i < mm; ++i) {
      gl[i] = m_.contype[i] == 'L' ? -PV_INFINITY : m_.rhs[i];
      gu[i] = m_.contype[i] == 'G' ? PV_INFINITY : m_.rhs[i];
    }
    std::vector<char> used = rowsWithEntries(m_);
    for (int i = 0; i < mm; ++i)
      if (!used[i] && !m_.nlconflag[i]) {
        gl[i] = -PV_INFINITY;
        gu[i] = PV_INFINITY;
      }
    return true;
  }
  // get_starting_point - x0, each side's column at what the row misses by there.
  bool get_starting_point(Index, bool init_x, Number* x, bool, Number*, Number*, Index,
                          bool, Number*) override {
    if (!init_x) return true;
    std::copy(x0_.begin(), x0_.begin() + m_.n, x);
    for (size_t k = 0; k < sides_.size(); ++k) {
      double v = 0;
      if (rows_.value(sides_[k].row, x0_.data(), &v)) v = m_.rhs[sides_[k].row];
      x[m_.n + k] = std::max(0.0, sides_[k].sign * (m_.rhs[sides_[k].row] - v));
    }
    return true;
  }
  // eval_f - the sides' sum, each over its row's size.
  bool eval_f(Index n, const Number* x, bool, Number& f) override {
    f = 0;
    for (int k = m_.n; k < n; ++k) f += x[k] / rowScale(m_, sides_[k - m_.n].row);
    return true;
  }
  // eval_grad_f - its gradient.
  bool eval_grad_f(Index n, const Number*, bool, Number* g) override {
    std::fill(g, g + m_.n, 0.0);
    for (int k = m_.n; k < n; ++k) g[k] = 1 / rowScale(m_, sides_[k - m_.n].row);
    return true;
  }
  // eval_g - the rows' activities with their sides' columns.
  bool eval_g(Index, const Number* x, bool, Index mm, Number* g) override {
    for (int i = 0; i < mm; ++i)
      if (rows_.value(i, x, &g[i])) return false;
    for (size_t k = 0; k < sides_.size(); ++k) g[sides_[k].row] += sides_[k].sign * x[m_.n + k];
    return true;
  }
  // eval_jac_g - the rows' Jacobian, then a 1 or -1 per side.
  bool eval_jac_g(Index, const Number* x, bool, Index, Index, Index* irow, Index* jcol,
                  Number* values) override {
    const int base = rows_.nnzJac();
    if (!values) {
      rows_.jacPattern(irow, jcol);
      for (size_t k = 0; k < sides_.size(); ++k) {
        irow[base + k] = sides_[k].row;
        jcol[base + k] = m_.n + (int)k;
      }
      return true;
    }
    if (rows_.jacobian(x, values)) return false;
    for (size_t k = 0; k < sides_.size(); ++k) values[base + k] = sides_[k].sign;
    return true;
  }
  // eval_h - the rows' second derivatives (the sides' sum has none).
  bool eval_h(Index, const Number* x, bool, Number, Index, const Number* lambda, bool, Index,
              Index* irow, Index* jcol, Number* values) override {
    if (!values) {
      rows_.hessPattern(irow, jcol);
      return true;
    }
    return rows_.hessian(x, 0.0, lambda, values) == 0;
  }
  // finalize_solution - keeps the columns' point, within their bounds, and its objective.
  void finalize_solution(Ipopt::SolverReturn status, Index, const Number* x, const Number*,
                         const Number*, Index, const Number*, const Number*, Number,
                         const Ipopt::IpoptData*, Ipopt::IpoptCalculatedQuantities*) override {
    r_.ret = status;
    if (!x) return;
    r_.x.assign(x, x + m_.n);
    for (int j = 0; j < m_.n; ++j) r_.x[j] = std::min(std::max(r_.x[j], m_.lb[j]), m_.ub[j]);
    r_.havePoint = rows_.value(m_.m, r_.x.data(), &r_.f) == 0;
  }
  // intermediate_callback - progress, the time limit and the user's stop; the solve ends once
  // the sides and the rows' misses are all but 0: where the rows meet, their multipliers are
  // not unique and the solver creeps on towards its tolerance for hundreds of steps.
  bool intermediate_callback(Ipopt::AlgorithmMode mode, Index iter, Number f, Number inf_pr,
                             Number, Number, Number, Number, Number, Number, Index,
                             const Ipopt::IpoptData*, Ipopt::IpoptCalculatedQuantities*) override {
    r_.iter = iter;
    m_.nlpIter = iterBase_ + iter;
    const double met = 1e-2 * std::max(douParam(m_, PVPAR_NLP_FEASTOL, 1e-6), 1e-9);
    if (mode == Ipopt::RegularMode && f <= met && inf_pr <= met) return false;
    return goOn(m_, r_, deadline_, location_);
  }
  int iterBase_ = 0;  // the iterations counted before this solve

 private:
  struct Side {
    int row, sign;  // sign 1: the row's activity raised by the column (it was below)
  };
  pvModelRec& m_;
  NlpRows& rows_;
  const std::vector<double>& x0_;
  LocalResult& r_;
  Clock::time_point deadline_;
  int location_;
  std::vector<Side> sides_;
};

// leastViolation - for a solve the interior-point solver refused for want of columns free to
// move: the point of least violation from x0 (Elastic) in r, with the solver's return made
// what that point is: a feasible point found (to the tolerance of grade) or, where the
// violation that the solve settled at is positive, local infeasibility. No multipliers: an
// optimum is left to the check of the point.
void leastViolation(pvModelRec& m, NlpRows& rows, const std::vector<double>& x0,
                    LocalResult& r, Clock::time_point deadline, int location, int ownCap) {
  Ipopt::SmartPtr<Ipopt::IpoptApplication> app = IpoptApplicationFactory();
  quietNlpOptions(*app->Options());
  nlpTolerances(m, *app->Options());
  // (the iteration cap or limit of the solve refused)
  app->Options()->SetIntegerValue("max_iter",
                                  r.ownCap ? ownCap : intParam(m, PVPAR_NLP_ITERLIM, 0));
  if (app->Initialize(std::string()) != Ipopt::Solve_Succeeded) return;
  const int base = m.nlpIter;
  LocalResult t;
  Elastic* e = new Elastic(m, rows, x0, t, deadline, location);
  e->iterBase_ = base;
  Ipopt::SmartPtr<Ipopt::TNLP> tnlp = e;
  app->OptimizeTNLP(tnlp);
  m.nlpIter = base + t.iter;
  r.iter += t.iter;
  r.stop = t.stop;
  r.timeHit = t.timeHit || t.ret == Ipopt::CPUTIME_EXCEEDED;
  if (!t.havePoint) return;
  double v = violation(m, rows, t.x);
  double tol = std::max(douParam(m, PVPAR_NLP_FEASTOL, 1e-6), 1e-6) * std::max(1, m.m);
  if (v < 0) return;
  r.x = std::move(t.x);
  r.f = t.f;
  r.havePoint = true;
  r.zl.clear();
  r.zu.clear();
  r.lam.clear();
  r.ret = v <= tol ? Ipopt::FEASIBLE_POINT_FOUND
          : t.ret == Ipopt::SUCCESS || t.ret == Ipopt::STOP_AT_ACCEPTABLE_POINT
              ? Ipopt::LOCAL_INFEASIBILITY : t.ret;
}

// runLocal - one Ipopt solve from x0, capped at ownCap iterations when no limit is set; the
// column bounds are the model's own where ownBounds holds.
void runLocal(pvModelRec& m, NlpRows& rows, const std::vector<double>& x0, LocalResult& r,
              Clock::time_point deadline, int location, int ownCap = kOwnIterCap,
              bool ownBounds = true, const Scales* given = nullptr) {
  Ipopt::SmartPtr<Ipopt::IpoptApplication> app = IpoptApplicationFactory();
  quietNlpOptions(*app->Options());
  nlpTolerances(m, *app->Options());
  // a point is taken as acceptable only where it is nearly stationary: the solver's own
  // default lets a point on a kink far from any optimum pass
  app->Options()->SetNumericValue("acceptable_dual_inf_tol", 1e-4);
  int iterlim = intParam(m, PVPAR_NLP_ITERLIM, 0);
  r.ownCap = iterlim <= 0 || iterlim >= 2147483640;
  app->Options()->SetIntegerValue("max_iter", r.ownCap ? ownCap : iterlim);
  // the sparse solver's ordering on large models: nested dissection, which keeps a dense
  // coupling row from filling the factor as well as the quasi-dense minimum degree does (the
  // automatic choice asks for gigabytes at 70,000 variables) and orders a banded Hessian for a
  // factor a third quicker (convex model of 100,000 variables 3.4 s to 2.5 s). Its work space
  // is twice the estimate, not eleven times: that much is mapped and cleared afresh on every
  // factorisation, and the solver asks again with more where it runs short. Smaller models
  // keep the automatic choice and its pivots.
  if (m.n >= kLargeNlp) {
    app->Options()->SetIntegerValue("mumps_pivot_order", 5);
    app->Options()->SetIntegerValue("mumps_mem_percent", 100);
  }
  // no options file: a stray ipopt.opt in the working folder must not change a solve
  if (app->Initialize(std::string()) != Ipopt::Solve_Succeeded) {
    r.ret = Ipopt::INTERNAL_ERROR;
    return;
  }
  Ipopt::SmartPtr<MemoryWatch> watch = new MemoryWatch();
  app->Jnlst()->AddJournal(Ipopt::GetRawPtr(watch));
  std::vector<double> xl(m.n), xu(m.n);
  BoundRows taken;
  columnBounds(m, xl.data(), xu.data(), taken);
  Scales sc = given ? *given : problemScales(m, rows, x0, xl.data(), xu.data(), ownBounds);
  r.size = sc.size;
  // values far from 1 are held by the solver's absolute test of the complementarity (a
  // bound's distance times its multiplier) only to their own size: X*Y >= 1E-8 would end with
  // X and Y a hundredth of a percent off. Scaled solves take a tolerance 1e-4 times smaller.
  if (sc.any) {
    double opt = douParam(m, PVPAR_NLP_OPTTOL, 1e-8);
    app->Options()->SetNumericValue("tol", 1e-4 * (opt > 0 ? opt : 1e-8));
    // the start is the caller's, already off the bounds in the model's units; the solver's own
    // push off the bounds, in scaled units, would move a column bounded by 1E21 by 1E19
    app->Options()->SetNumericValue("bound_push", 1e-8);
    app->Options()->SetNumericValue("bound_frac", 1e-8);
    // the solver's own scaling by the slopes at the start would undo the objective's scale
    // where the start lies far out in these (get_scaling_parameters)
    app->Options()->SetStringValue("nlp_scaling_method", "user-scaling");
  }
  const int base = m.nlpIter;   // the progress call-back keeps nlpIter at base + iterations
  double scale =
      sc.obj > 0 ? sc.obj : nlpObjectiveScale(rows, x0, sc.any ? sc.col.data() : nullptr);
  Ipopt::SmartPtr<Ipopt::TNLP> tnlp =
      new Problem(m, rows, x0, r, deadline, base, location, scale, sc);
  Ipopt::ApplicationReturnStatus done = app->OptimizeTNLP(tnlp);
  if (done == Ipopt::Insufficient_Memory || watch->ran_out) r.ret = Ipopt::OUT_OF_MEMORY;
  m.nlpIter = base + r.iter;
  // more equality rows than columns free to move: the solver does not start
  if (done == Ipopt::Not_Enough_Degrees_Of_Freedom)
    leastViolation(m, rows, x0, r, deadline, location, ownCap);
}

// Linear rows with a side at most that a model of one-column parts may have for the barrier
// steps of its own (separableBarrier), and the entries their system may gather per column: the
// square of a column's entries in those rows, summed over the columns.
constexpr int kCouplingRows = 64;
constexpr int kCouplingWork = 64;

// Coupling - the linear rows with a side of a model of one-column parts (separableParts): row p
// of them is the model's row row[p] with the sides lo[p] <= activity <= up[p] (equal for an
// equality); column j's entries in them are (at[e], a[e]) for e in beg[j]..beg[j + 1].
struct Coupling {
  std::vector<int> row, beg, at;
  std::vector<double> lo, up, a;
};

// separableParts - true when the interior-point solver would take the model with an objective
// that is a sum of parts in one column each (its second derivatives all on the diagonal, from
// code of sums and of operations whose second derivatives couple whatever they take: an
// operation without them, as @ABS(X - Y), would hide a coupling; or from quadratic terms of one
// column each) and with rows that have a side (nlpBounds: not bounds on one column, nor
// without entries, nor implied by others) only where they are linear and few (kCouplingRows,
// kCouplingWork); those rows into c. Without them such a model is as many problems of one
// column as it has columns.
bool separableParts(const pvModelRec& m, NlpRows& rows, Coupling& c) {
  for (const QTerm& q : m.quad)
    if (q.row != -1 || q.c1 != q.c2) return false;
  const int nnzH = rows.nnzHess();
  std::vector<int> hr(nnzH), hc(nnzH);
  rows.hessPattern(hr.data(), hc.data());
  for (int k = 0; k < nnzH; ++k)
    if (hr[k] != hc[k]) return false;
  if (!m.nlobj.empty()) {
    if (m.m >= (int)m.rowbeg.size()) return false;
    // (an operation without second derivatives is taken on data alone: whether each value on
    // the stack of the code depends on a column)
    const int* code = m.code.data() + m.rowbeg[m.m];
    std::vector<char> onColumn;
    for (int p = 0; p < m.rowlen[m.m]; ++p) {
      const int32_t op = code[p];
      int32_t inl = 0;
      if (tavops::opHasInline(op)) inl = ++p < m.rowlen[m.m] ? code[p] : -1;
      if (op == tavops::NOOP) continue;
      if (op == tavops::PUSHNUM || op == tavops::PUSHVAR) {
        onColumn.push_back(op == tavops::PUSHVAR);
        continue;
      }
      const int32_t arity = tavops::opArity(op), k = arity == -1 ? inl : arity;
      if (k < 0 || k > (int)onColumn.size()) return false;
      const bool column = std::any_of(onColumn.end() - k, onColumn.end(), [](char v) { return v; });
      onColumn.resize(onColumn.size() - k);
      onColumn.push_back(column);
      if (column && !tavops::opLinear(op) && tavops::opCoupling(op) == 0) return false;
    }
  }
  std::vector<double> xl(m.n), xu(m.n), gl(m.m), gu(m.m);
  nlpBounds(m, xl.data(), xu.data(), gl.data(), gu.data());
  c = Coupling();
  std::vector<int> at(m.m, -1);
  for (int i = 0; i < m.m; ++i) {
    if (!(gl[i] > -PV_INFINITY) && !(gu[i] < PV_INFINITY)) continue;
    if (m.nlconflag[i] || (int)c.row.size() == kCouplingRows) return false;
    at[i] = (int)c.row.size();
    c.row.push_back(i);
    c.lo.push_back(gl[i]);
    c.up.push_back(gu[i]);
  }
  long long work = 0;
  c.beg.assign(1, 0);
  for (int j = 0; j < m.n; ++j) {
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (const int p = at[m.rowind[k]]; p >= 0 && m.val[k] != 0) {
        c.at.push_back(p);
        c.a.push_back(m.val[k]);
      }
    c.beg.push_back((int)c.at.size());
    const long long e = c.beg[j + 1] - c.beg[j];
    work += e * e;
  }
  return work <= (long long)kCouplingWork * std::max(m.n, 1);
}

// Newton steps of boxNewton at most before it leaves the model to the interior-point solver,
// and the relative move of every column below which it ends.
constexpr int kBoxNewtonSteps = 200;
constexpr double kBoxNewtonSettled = 1e-10;

// SeparableSlopes - the slopes and curvatures of a separable objective (minimised): its
// gradient, and its Hessian, which holds no entry off the diagonal, summed into that diagonal.
// A curvature without bound (X^1.5 at 0) counts as none: the column then steps by its size.
class SeparableSlopes {
 public:
  SeparableSlopes(NlpRows& rows, int sense, int rowCount)
      : rows_(rows), sense_(sense), hr_(rows.nnzHess()), hc_(hr_.size()), hv_(hr_.size()), none_(rowCount, 0.0) {
    rows_.hessPattern(hr_.data(), hc_.data());
  }
  // at - g and h at x; false where either has no finite value there
  bool at(const double* x, std::vector<double>& g, std::vector<double>& h) {
    if (rows_.objGradient(x, g.data()) || rows_.hessian(x, sense_, none_.data(), hv_.data())) return false;
    finiteCurves(hv_);
    std::fill(h.begin(), h.end(), 0.0);
    for (std::size_t e = 0; e < hv_.size(); ++e) h[hr_[e]] += hv_[e];
    for (double& gj : g) {
      gj *= sense_;
      if (!std::isfinite(gj)) return false;
    }
    return true;
  }

 private:
  NlpRows& rows_;
  int sense_;
  std::vector<int> hr_, hc_;
  std::vector<double> hv_, none_;
};

// boxNewton - a local optimum, from x0, of a model that separableParts accepts without rows, within
// the column bounds the interior-point solver takes (columnBounds), into r as runLocal leaves it.
// Each column takes its own Newton step (its second derivative is the whole curvature along it;
// where that is not positive, a step of the column's size against its slope, or towards its far
// side where it has no slope and curves down), all together along the arc of points moved by a
// share of the steps and put back within the bounds, the share halved until the objective falls by
// a part of what the slopes and the curvatures down promise (or the fall promised is within the
// rounding of the objective). A column at a bound that its slope pushes against stays there. It
// ends where no column moves by more than kBoxNewtonSettled of its size (its value or the size the
// data give it), with the multipliers of the bounds that the slopes ask for handed to the rows
// taken as bounds; or where the user stops it, the time limit or the user's iteration limit ends
// it. False where it gets no further (the slopes undefined at a point reached, no share of the
// steps that lowers the objective, a column run off, or kBoxNewtonSteps steps): the interior-point
// solver then takes the model from x0. No factorisation at all: a step costs an evaluation of the
// objective and its derivatives, and one more for each halving.
bool boxNewton(pvModelRec& m, NlpRows& rows, const std::vector<double>& x0, LocalResult& r,
               Clock::time_point deadline, int location) {
  const int n = m.n, M = m.m;
  std::vector<double> xl(n), xu(n);
  BoundRows taken;
  columnBounds(m, xl.data(), xu.data(), taken);
  Scales sc = problemScales(m, rows, x0, xl.data(), xu.data(), true);
  const int iterlim = intParam(m, PVPAR_NLP_ITERLIM, 0);
  const bool capped = iterlim > 0 && iterlim < 2147483640;
  const int base = m.nlpIter;
  std::vector<double> x(n), g(n), h(n), d(n), t(n), s(n);
  for (int j = 0; j < n; ++j) x[j] = std::min(std::max(x0[j], xl[j]), xu[j]);
  // slopes - the slopes of the objective (minimised) at x into g and its curvatures into h,
  // its value there f already worked out (the evaluation that gave it serves them too)
  double f;
  SeparableSlopes curves(rows, m.sense, M);
  auto slopes = [&]() { return curves.at(x.data(), g, h); };
  if (rows.value(M, x.data(), &f) || !std::isfinite(f) || !slopes()) return false;
  f *= m.sense;
  r = LocalResult();
  r.size = sc.size;
  int iter = 0;
  for (bool settled = false; !settled;) {
    if (capped && iter >= iterlim) {
      r.ret = Ipopt::MAXITER_EXCEEDED;
      break;
    }
    if (iter >= kBoxNewtonSteps) return false;
    for (int j = 0; j < n; ++j) {
      s[j] = std::max(std::fabs(x[j]), sc.size[j] > 0 ? sc.size[j] : 1.0);
      const bool held = (x[j] == xl[j] && g[j] > 0) || (x[j] == xu[j] && g[j] < 0);
      // (without a slope, a column that curves down moves towards its far side)
      const double way = g[j] != 0 ? -g[j]
                         : h[j] >= 0 ? 0.0
                         : xu[j] - x[j] >= x[j] - xl[j] ? 1.0 : -1.0;
      d[j] = held || way == 0 ? 0.0 : h[j] > 0 ? way / h[j] : way > 0 ? s[j] : -s[j];
    }
    // the fall that the slopes and the curvatures down promise for a share a of the steps,
    // and the rounding of the objective's value, below which a fall is no measure
    double terms = std::fabs(f);
    for (int j = 0; j < n; ++j) terms += std::fabs(g[j] * x[j]);
    const double noise = 1e-13 * terms;
    double a = 1, fall = 0, ft = 0;
    bool moved = false;
    for (int half = 0;; ++half) {
      if (half == 60) return false;
      fall = 0;
      for (int j = 0; j < n; ++j) {
        t[j] = std::min(std::max(x[j] + a * d[j], xl[j]), xu[j]);
        const double step = t[j] - x[j];
        fall -= g[j] * step + 0.5 * std::min(h[j], 0.0) * step * step;
      }
      if (!(fall > 0)) break;  // no column moves: settled
      double v;
      if (!rows.value(M, t.data(), &v) && std::isfinite(v) &&
          (m.sense * v <= f - 1e-4 * fall || (fall <= noise && m.sense * v <= f + noise))) {
        ft = m.sense * v;
        moved = true;
        break;
      }
      a *= 0.5;
    }
    if (!moved) break;
    settled = true;
    for (int j = 0; j < n; ++j) {
      if (std::fabs(t[j] - x[j]) > kBoxNewtonSettled * s[j]) settled = false;
      if (!(std::fabs(t[j]) < 1e20 * std::max(1.0, sc.size[j]))) return false;  // runs off
    }
    x.swap(t);
    f = ft;
    if (!slopes()) return false;
    ++iter;
    r.iter = iter;
    m.nlpIter = base + iter;
    m.objval = m.sense * f;
    m.infeas = 0;
    m.havePoint = true;
    if (!goOn(m, r, deadline, location)) {
      r.ret = Ipopt::USER_REQUESTED_STOP;
      break;
    }
  }
  if (r.ret == Ipopt::UNASSIGNED) r.ret = Ipopt::SUCCESS;
  r.ownCap = !capped;
  r.x = x;
  r.f = m.sense * f;
  r.havePoint = true;
  r.zl.assign(n, 0.0);
  r.zu.assign(n, 0.0);
  r.lam.assign(M, 0.0);
  for (int j = 0; j < n; ++j) {
    if (x[j] == xl[j]) r.zl[j] = std::max(g[j], 0.0);
    if (x[j] == xu[j]) r.zu[j] = std::max(-g[j], 0.0);
  }
  foldBoundRows(taken, r.zl, r.zu, r.lam);
  return true;
}

// choleskySolve - solves the k x k symmetric system s x = b (row-major) into b by Cholesky's
// factors, with a ridge added to the diagonal and grown where the system is not positive
// definite enough (rows that others imply); false where no ridge of up to 1e-2 of the largest
// diagonal entry gives one.
bool choleskySolve(const std::vector<double>& s, std::vector<double>& b, int k) {
  double big = 0;
  for (int p = 0; p < k; ++p) big = std::max(big, std::fabs(s[(size_t)p * k + p]));
  if (!(big > 0) || !std::isfinite(big)) return false;
  std::vector<double> l(s.size());
  for (double ridge = 0; ridge <= 1e-2 * big; ridge = ridge > 0 ? ridge * 100 : 1e-14 * big) {
    l = s;
    bool ok = true;
    for (int p = 0; p < k && ok; ++p) {
      l[(size_t)p * k + p] += ridge;
      for (int q = 0; q <= p && ok; ++q) {
        double v = l[(size_t)p * k + q];
        for (int e = 0; e < q; ++e) v -= l[(size_t)p * k + e] * l[(size_t)q * k + e];
        if (q < p) {
          l[(size_t)p * k + q] = v / l[(size_t)q * k + q];
        } else {
          ok = v > 1e-13 * big;
          if (ok) l[(size_t)p * k + p] = std::sqrt(v);
        }
      }
    }
    if (!ok) continue;
    for (int p = 0; p < k; ++p) {
      for (int e = 0; e < p; ++e) b[p] -= l[(size_t)p * k + e] * b[e];
      b[p] /= l[(size_t)p * k + p];
    }
    for (int p = k - 1; p >= 0; --p) {
      for (int e = p + 1; e < k; ++e) b[p] -= l[(size_t)e * k + p] * b[e];
      b[p] /= l[(size_t)p * k + p];
    }
    return true;
  }
  return false;
}

// SeparableBarrier - the interior-point method of separableBarrier over the state its steps
// share: the columns measured in units of their sizes, the rows in units of their terms, and
// the objective in units of the typical term of a column at the start, so that the barrier's
// one parameter weighs every column alike; the point, the rows' slacks and the multipliers.
class SeparableBarrier {
 public:
  SeparableBarrier(pvModelRec& m, NlpRows& rows, const Coupling& c, LocalResult& r)
      : m(m), rows(rows), c(c), r(r), n(m.n), M(m.m), k((int)c.row.size()), xl(n), xu(n), x(n),
        g(n), h(n), cu(n), L(n), U(n), X(n), move(n), ru(k, 0.0), A(c.a.size()), lo(k), up(k),
        fixedPart(k, 0.0), rowSum(k), gs(n), hs(n), eq(k), S(k), y(k, 0.0), zl(n, 0.0),
        zu(n, 0.0), vl(k, 0.0), vu(k, 0.0), dx(n), H(n), rx(n), aty(n), dy(k), ds(k), D(k),
        rs(k), sys((size_t)k * k), Xt(n), St(k) {}
  bool units(const std::vector<double>& x0);
  bool start();
  bool descend(Clock::time_point deadline, int location);
  void polish();
  bool report();

 private:
  bool slopes(const std::vector<double>& at);
  void activity(const std::vector<double>& at, std::vector<double>& act);
  void scaled();
  void model(const std::vector<double>& at, std::vector<double>& to);
  double barrier(const std::vector<double>& Xa, const std::vector<double>& Sa, double& terms);
  double miss(const std::vector<double>& a, const std::vector<double>& Sa);
  double error(double at);
  bool newtonStep();
  void stepRoom(double& amax, double& zmax);
  bool lineSearch(double amax, double& a, double& Ft);
  bool advance(double a, double Ft, double zmax);
  void holdSides();
  double balance(bool& crossed);
  bool letGo();
  bool restStep();

  pvModelRec& m;
  NlpRows& rows;
  const Coupling& c;
  LocalResult& r;
  const int n, M, k;
  std::vector<double> xl, xu;
  BoundRows taken;
  Scales sc;
  int iterlim = 0;
  bool capped = false;
  int base = 0;
  std::vector<double> x, g, h;
  std::optional<SeparableSlopes> curves;
  double f = 0;
  std::vector<double> cu, L, U, X;
  std::vector<char> move;
  double unit = 1;
  std::vector<double> ru, A, lo, up, fixedPart;
  std::vector<long double> rowSum;
  std::vector<double> gs, hs;
  double F = 0;
  std::vector<char> eq;
  std::vector<double> S, act, y, zl, zu, vl, vu;
  double mu = 0.1, nu = 1;
  std::vector<double> dx, H, rx, aty, dy, ds, D, rs, sys;
  std::vector<double> Xt, St, actT, xt;
  std::vector<double> dzl, dzu, dvl, dvu;
  // the finish on the bounds and rows that hold
  std::vector<char> atL, atU, held, freed, rowFreed;
  std::vector<double> side, yp, Xp, left, bal, xp;
  bool polished = false;
};

// slopes - g and h at a point of the model; false where either has no finite value there
bool SeparableBarrier::slopes(const std::vector<double>& at) { return curves->at(at.data(), g, h); }

// units - the start clamped into the bounds, and the units: a column's size (powers of two),
// the objective's typical column term, a row's largest term or side; false where the start
// has no finite value or slopes
bool SeparableBarrier::units(const std::vector<double>& x0) {
  columnBounds(m, xl.data(), xu.data(), taken);
  sc = problemScales(m, rows, x0, xl.data(), xu.data(), true);
  iterlim = intParam(m, PVPAR_NLP_ITERLIM, 0);
  capped = iterlim > 0 && iterlim < 2147483640;
  base = m.nlpIter;
  for (int j = 0; j < n; ++j) x[j] = std::min(std::max(x0[j], xl[j]), xu[j]);
  curves.emplace(rows, m.sense, M);
  if (rows.value(M, x.data(), &f) || !std::isfinite(f) || !slopes(x)) return false;
  std::vector<double> typical;
  for (int j = 0; j < n; ++j) {
    move[j] = xl[j] < xu[j];
    cu[j] = twoPower(sc.size[j] > 0 ? sc.size[j] : std::max(1.0, std::fabs(x[j])));
    const double t = std::fabs(g[j]) * cu[j];
    if (move[j] && t > 0 && std::isfinite(t)) typical.push_back(t);
  }
  if (!typical.empty()) {
    std::nth_element(typical.begin(), typical.begin() + typical.size() / 2, typical.end());
    unit = twoPower(typical[typical.size() / 2]);
  }
  for (int p = 0; p < k; ++p)
    for (double b : {c.lo[p], c.up[p]})
      if (std::fabs(b) < PV_INFINITY) ru[p] = std::max(ru[p], std::fabs(b));
  for (int j = 0; j < n; ++j)
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e)
      ru[c.at[e]] = std::max(ru[c.at[e]], std::fabs(c.a[e]) * cu[j]);
  for (int p = 0; p < k; ++p) {
    ru[p] = twoPower(ru[p]);
    lo[p] = c.lo[p] > -PV_INFINITY ? c.lo[p] / ru[p] : -PV_INFINITY;
    up[p] = c.up[p] < PV_INFINITY ? c.up[p] / ru[p] : PV_INFINITY;
  }
  for (int j = 0; j < n; ++j) {
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) {
      A[e] = c.a[e] * cu[j] / ru[c.at[e]];
      if (!move[j]) fixedPart[c.at[e]] += A[e] * x[j] / cu[j];
    }
    X[j] = x[j] / cu[j];
    L[j] = xl[j] > -PV_INFINITY ? xl[j] / cu[j] : -PV_INFINITY;
    U[j] = xu[j] < PV_INFINITY ? xu[j] / cu[j] : PV_INFINITY;
  }
  scaled();
  F = m.sense * f / unit;
  return true;
}

// activity - the rows' activities at a scaled point (summed in long double: a row of a
// million terms summed in double misses by more than the last steps can mend, each column's
// share of the miss below its own rounding)
void SeparableBarrier::activity(const std::vector<double>& at, std::vector<double>& act) {
  std::copy(fixedPart.begin(), fixedPart.end(), rowSum.begin());
  for (int j = 0; j < n; ++j)
    if (move[j])
      for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) rowSum[c.at[e]] += (long double)A[e] * at[j];
  act.assign(rowSum.begin(), rowSum.end());
}

// scaled - the scaled objective's slopes and curvatures
void SeparableBarrier::scaled() {
  for (int j = 0; j < n; ++j) {
    gs[j] = g[j] * cu[j] / unit;
    hs[j] = h[j] * cu[j] * cu[j] / unit;
  }
}

// model - the model's point of a scaled one (the fixed columns at their values)
void SeparableBarrier::model(const std::vector<double>& at, std::vector<double>& to) {
  to.resize(n);
  for (int j = 0; j < n; ++j) to[j] = move[j] ? at[j] * cu[j] : x[j];
}

// start - the slacks of the rows with a side each way and the columns pushed into their
// bounds, with the multipliers; false where the point there has no finite value or slopes
bool SeparableBarrier::start() {
  activity(X, act);
  for (int p = 0; p < k; ++p) {
    eq[p] = lo[p] == up[p];
    S[p] = eq[p] ? lo[p] : std::min(std::max(act[p], lo[p]), up[p]);
    if (!eq[p]) {
      const double room = up[p] - lo[p];
      const double push = std::min(1e-2 * std::max(1.0, std::fabs(S[p])), 0.5 * room);
      if (lo[p] > -PV_INFINITY) S[p] = std::max(S[p], lo[p] + push);
      if (up[p] < PV_INFINITY) S[p] = std::min(S[p], up[p] - push);
      if (lo[p] > -PV_INFINITY) vl[p] = 1;
      if (up[p] < PV_INFINITY) vu[p] = 1;
    }
  }
  for (int j = 0; j < n; ++j) {
    if (!move[j]) continue;
    // a start on a bound moved off it, as the solver moves it
    const double room = U[j] - L[j];
    const double push = std::min(1e-2 * std::max(1.0, std::fabs(X[j])), 0.5 * room);
    if (L[j] > -PV_INFINITY) X[j] = std::max(X[j], L[j] + push), zl[j] = 1;
    if (U[j] < PV_INFINITY) X[j] = std::min(X[j], U[j] - push), zu[j] = 1;
  }
  std::vector<double> y0;
  model(X, y0);
  if (rows.value(M, y0.data(), &f) || !std::isfinite(f) || !slopes(y0)) return false;
  x = y0;
  F = m.sense * f / unit;
  scaled();
  activity(X, act);
  return true;
}

// barrier - the barrier's terms at X, S (infinite where a bound is passed)
double SeparableBarrier::barrier(const std::vector<double>& Xa, const std::vector<double>& Sa,
                                 double& terms) {
  double b = 0;
  terms = 0;
  auto add = [&](double d) {
    const double t = d > 0 ? std::log(d) : -PV_INFINITY;
    b -= mu * t;
    terms += std::fabs(mu * t);
  };
  for (int j = 0; j < n; ++j) {
    if (!move[j]) continue;
    if (L[j] > -PV_INFINITY) add(Xa[j] - L[j]);
    if (U[j] < PV_INFINITY) add(U[j] - Xa[j]);
  }
  for (int p = 0; p < k; ++p) {
    if (eq[p]) continue;
    if (lo[p] > -PV_INFINITY) add(Sa[p] - lo[p]);
    if (up[p] < PV_INFINITY) add(up[p] - Sa[p]);
  }
  return b;
}

// miss - how far the rows' activities a are from their slacks
double SeparableBarrier::miss(const std::vector<double>& a, const std::vector<double>& Sa) {
  double v = 0;
  for (int p = 0; p < k; ++p) v += std::fabs(a[p] - Sa[p]);
  return v;
}

// error - the optimality error of the barrier problem at mu (0: of the model)
double SeparableBarrier::error(double at) {
  std::fill(aty.begin(), aty.end(), 0.0);
  double sum = 0, cnt = 0, dual = 0, prim = 0, comp = 0;
  for (int j = 0; j < n; ++j) {
    if (!move[j]) continue;
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) aty[j] += A[e] * y[c.at[e]];
    // (against the column's own terms where they are large: a slope that grows without
    // bound near a bound, balanced by that bound's multiplier, leaves its rounding)
    const double terms = std::fabs(gs[j]) + std::fabs(aty[j]) + zl[j] + zu[j];
    dual = std::max(dual, std::fabs(gs[j] + aty[j] - zl[j] + zu[j]) / std::max(1.0, terms));
    if (L[j] > -PV_INFINITY) {
      comp = std::max(comp, std::fabs(zl[j] * (X[j] - L[j]) - at));
      sum += zl[j], ++cnt;
    }
    if (U[j] < PV_INFINITY) {
      comp = std::max(comp, std::fabs(zu[j] * (U[j] - X[j]) - at));
      sum += zu[j], ++cnt;
    }
  }
  for (int p = 0; p < k; ++p) {
    prim = std::max(prim, std::fabs(act[p] - S[p]));
    sum += std::fabs(y[p]);
    ++cnt;
    if (eq[p]) continue;
    dual = std::max(dual, std::fabs(-y[p] - vl[p] + vu[p]));
    if (lo[p] > -PV_INFINITY) comp = std::max(comp, std::fabs(vl[p] * (S[p] - lo[p]) - at));
    if (up[p] < PV_INFINITY) comp = std::max(comp, std::fabs(vu[p] * (up[p] - S[p]) - at));
  }
  const double sd = std::max(100.0, cnt > 0 ? sum / cnt : 0.0) / 100;
  return std::max({dual / sd, prim, comp / sd});
}

// descend - the barrier's steps, the parameter falling as each of its problems is solved, down
// to the rounding of the terms; false where it gets no further (an evaluation fails, no step
// lowers the objective, a column runs off, or kBoxNewtonSteps steps)
bool SeparableBarrier::descend(Clock::time_point deadline, int location) {
  const double tol = 1e-10, muMin = tol / 11;
  double stallMu = 0, stallError = 0;
  int stalled = 0;
  r = LocalResult();
  r.size = sc.size;
  int iter = 0;
  for (;;) {
    if (error(0) <= tol && mu <= muMin * 1.0000001) break;
    if (capped && iter >= iterlim) {
      r.ret = Ipopt::MAXITER_EXCEEDED;
      break;
    }
    if (iter >= kBoxNewtonSteps) return false;
    // a barrier problem whose error no longer falls: the steps get nowhere
    const double now = error(mu);
    if (mu != stallMu || now < 0.9 * stallError) stallMu = mu, stallError = now, stalled = 0;
    else if (++stalled == 20) return false;
    while (mu > muMin && error(mu) <= 10 * mu)
      mu = std::max(muMin, std::min(0.2 * mu, std::pow(mu, 1.5)));
    if (!newtonStep()) return false;
    double amax = 1, zmax = 1;
    stepRoom(amax, zmax);
    double a = amax, Ft = 0;
    if (!lineSearch(amax, a, Ft)) return false;
    if (!advance(a, Ft, zmax)) return false;
    ++iter;
    r.iter = iter;
    m.nlpIter = base + iter;
    m.objval = F * unit * m.sense;
    m.infeas = miss(act, S);
    m.havePoint = true;
    if (!goOn(m, r, deadline, location)) {
      r.ret = Ipopt::USER_REQUESTED_STOP;
      break;
    }
  }
  return true;
}

// newtonStep - the step: each column's own curvature with the barrier's, the rows through
// their system; false where that system has no solution
bool SeparableBarrier::newtonStep() {
  std::fill(sys.begin(), sys.end(), 0.0);
  for (int j = 0; j < n; ++j) {
    if (!move[j]) continue;
    double sig = 0, grad = gs[j];
    if (L[j] > -PV_INFINITY) sig += zl[j] / (X[j] - L[j]), grad -= mu / (X[j] - L[j]);
    if (U[j] < PV_INFINITY) sig += zu[j] / (U[j] - X[j]), grad += mu / (U[j] - X[j]);
    double hj = hs[j] + sig;
    // a curvature not positive enough: the column steps as one of its size would
    const double curve = std::fabs(hs[j]) + sig + std::fabs(gs[j]) + std::fabs(aty[j]) + mu;
    if (!(hj > 1e-8 * curve)) hj = std::fabs(hs[j]) + sig + curve;
    H[j] = hj;
    rx[j] = grad + aty[j];
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e)
      for (int q = c.beg[j]; q < c.beg[j + 1]; ++q)
        sys[(size_t)c.at[e] * k + c.at[q]] += A[e] * A[q] / hj;
  }
  for (int p = 0; p < k; ++p) {
    D[p] = 0;
    rs[p] = 0;
    if (eq[p]) continue;
    double sig = 0;
    rs[p] = -y[p];
    if (lo[p] > -PV_INFINITY) sig += vl[p] / (S[p] - lo[p]), rs[p] -= mu / (S[p] - lo[p]);
    if (up[p] < PV_INFINITY) sig += vu[p] / (up[p] - S[p]), rs[p] += mu / (up[p] - S[p]);
    D[p] = 1 / sig;
    sys[(size_t)p * k + p] += D[p];
  }
  for (int p = 0; p < k; ++p) dy[p] = act[p] - S[p] + D[p] * rs[p];
  for (int j = 0; j < n; ++j)
    if (move[j])
      for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) dy[c.at[e]] -= A[e] * rx[j] / H[j];
  if (!choleskySolve(sys, dy, k)) return false;
  for (int j = 0; j < n; ++j) {
    dx[j] = 0;
    if (!move[j]) continue;
    double v = rx[j];
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) v += A[e] * dy[c.at[e]];
    dx[j] = -v / H[j];
  }
  for (int p = 0; p < k; ++p) ds[p] = eq[p] ? 0.0 : D[p] * (dy[p] - rs[p]);
  return true;
}

// stepRoom - as far as the bounds allow the step (amax) and the bounds' multipliers' steps
// (zmax), and those steps
void SeparableBarrier::stepRoom(double& amax, double& zmax) {
  const double tau = std::max(0.99, 1 - mu);
  auto room = [](double d, double dist, double tauv, double& a) {
    if (d < 0) a = std::min(a, -tauv * dist / d);
  };
  dzl.assign(n, 0.0);
  dzu.assign(n, 0.0);
  dvl.assign(k, 0.0);
  dvu.assign(k, 0.0);
  // one bound's share: the room it leaves the step that moves towards it by step, and the step
  // dz of its multiplier z with the room that leaves
  auto side = [&](double dist, double step, double z, double& dz) {
    room(step, dist, tau, amax);
    dz = mu / dist - z - z / dist * step;
    room(dz, z, tau, zmax);
  };
  for (int j = 0; j < n; ++j) {
    if (!move[j]) continue;
    if (L[j] > -PV_INFINITY) side(X[j] - L[j], dx[j], zl[j], dzl[j]);
    if (U[j] < PV_INFINITY) side(U[j] - X[j], -dx[j], zu[j], dzu[j]);
  }
  for (int p = 0; p < k; ++p) {
    if (eq[p]) continue;
    if (lo[p] > -PV_INFINITY) side(S[p] - lo[p], ds[p], vl[p], dvl[p]);
    if (up[p] < PV_INFINITY) side(up[p] - S[p], -ds[p], vu[p], dvu[p]);
  }
}

// lineSearch - the step's length a, halved from amax until the merit (the objective with the
// barrier and the rows' misses, weighed by more than the multipliers) falls, and the scaled
// objective Ft there; false where no length lowers it
bool SeparableBarrier::lineSearch(double amax, double& a, double& Ft) {
  double ynew = 0;
  for (int p = 0; p < k; ++p) ynew = std::max(ynew, std::fabs(y[p] + dy[p]));
  nu = std::max(nu, 1.01 * ynew + 1e-8);
  double terms0;
  const double miss0 = miss(act, S);
  const double phi0 = F + barrier(X, S, terms0) + nu * miss0;
  double slope = -nu * miss0;
  for (int j = 0; j < n; ++j)
    if (move[j]) slope += (rx[j] - aty[j]) * dx[j];
  for (int p = 0; p < k; ++p)
    if (!eq[p]) slope += (rs[p] + y[p]) * ds[p];
  // the rounding of the merit's sums: of the objective's terms, the barrier's and the rows'
  double fterms = std::fabs(F), rterms = miss0;
  for (int j = 0; j < n; ++j) {
    fterms += std::fabs(gs[j] * X[j]);
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) rterms += std::fabs(A[e] * X[j]);
  }
  const double noise =
      64 * DBL_EPSILON * std::sqrt(n + 1.0) * (fterms + terms0 + nu * rterms);
  a = amax;
  Ft = 0;
  for (int half = 0; half < 60; ++half, a *= 0.5) {
    for (int j = 0; j < n; ++j) Xt[j] = move[j] ? X[j] + a * dx[j] : X[j];
    for (int p = 0; p < k; ++p) St[p] = S[p] + a * ds[p];
    model(Xt, xt);
    double v, termsT;
    if (rows.value(M, xt.data(), &v) || !std::isfinite(v)) continue;
    activity(Xt, actT);
    const double phi = m.sense * v / unit + barrier(Xt, St, termsT) + nu * miss(actT, St);
    if (!std::isfinite(phi)) continue;
    if (phi <= phi0 + 1e-4 * a * std::min(slope, 0.0) ||
        (a * std::fabs(slope) <= noise && phi <= phi0 + noise)) {
      Ft = m.sense * v / unit;
      return true;
    }
  }
  return false;
}

// advance - the point moved by the step of length a, the bounds' multipliers by zmax's share
// of theirs; false where a column runs off or the slopes there have no finite value
bool SeparableBarrier::advance(double a, double Ft, double zmax) {
  X.swap(Xt);
  S.swap(St);
  act.swap(actT);
  x.swap(xt);
  F = Ft;
  for (int p = 0; p < k; ++p) y[p] += a * dy[p];
  const double az = std::min(zmax, 1.0);
  // each bound's multiplier kept within a wide band about the barrier's own
  auto keep = [&](double& z, double dz, double d) {
    z += az * dz;
    z = std::min(std::max(z, mu / (1e10 * d)), 1e10 * mu / d);
  };
  for (int j = 0; j < n; ++j) {
    if (!move[j]) continue;
    if (!(std::fabs(X[j]) < 1e20)) return false;  // runs off
    if (L[j] > -PV_INFINITY) keep(zl[j], dzl[j], X[j] - L[j]);
    if (U[j] < PV_INFINITY) keep(zu[j], dzu[j], U[j] - X[j]);
  }
  for (int p = 0; p < k; ++p) {
    if (eq[p]) continue;
    if (lo[p] > -PV_INFINITY) keep(vl[p], dvl[p], S[p] - lo[p]);
    if (up[p] < PV_INFINITY) keep(vu[p], dvu[p], up[p] - S[p]);
  }
  if (!slopes(x)) return false;
  scaled();
  return true;
}

// holdSides - the bounds and rows that hold at the barrier's end (a multiplier above the
// distance to its side), the columns held there moved onto them
void SeparableBarrier::holdSides() {
  atL.assign(n, 0);
  atU.assign(n, 0);
  held.assign(k, 0);
  freed.assign(n, 0);
  rowFreed.assign(k, 0);
  side.assign(k, 0.0);
  yp = y;
  Xp = X;
  left.assign(n, 0.0);
  bal.assign(n, 0.0);
  polished = r.ret == Ipopt::UNASSIGNED;
  for (int j = 0; j < n && polished; ++j) {
    if (!move[j]) continue;
    atL[j] = L[j] > -PV_INFINITY && zl[j] >= X[j] - L[j];
    atU[j] = !atL[j] && U[j] < PV_INFINITY && zu[j] >= U[j] - X[j];
    if (atL[j]) Xp[j] = L[j];
    if (atU[j]) Xp[j] = U[j];
  }
  for (int p = 0; p < k; ++p) {
    const bool low = lo[p] > -PV_INFINITY && vl[p] >= S[p] - lo[p];
    held[p] = eq[p] || low || (up[p] < PV_INFINITY && vu[p] >= up[p] - S[p]);
    side[p] = eq[p] || low ? lo[p] : up[p];
    if (!held[p]) yp[p] = 0;
  }
}

// polish - the end finished on the bounds and rows that hold there: Newton steps on the other
// columns and the held rows' multipliers, a column that a step carries past a bound held
// there, a held one whose slope then points inward (or a row whose multiplier takes the wrong
// sign) let go once, a row let go that a step carries past its side held there; kept where
// every sign and side agrees, else the barrier's end
void SeparableBarrier::polish() {
  holdSides();
  double lastWorst = PV_INFINITY;
  for (int step = 0; polished; ++step) {
    model(Xp, xp);
    if (!slopes(xp)) {
      polished = false;
      break;
    }
    scaled();
    activity(Xp, act);
    bool crossed = false;
    const double worst = balance(crossed);
    if (crossed) continue;
    // settled: within the rounding, or no longer falling by much where that is near
    const bool settled = worst <= 1e-14 || (worst <= 1e-11 && worst > 0.25 * lastWorst);
    lastWorst = worst;
    if (settled) {
      if (!letGo()) break;
      continue;
    }
    if (step == 40) {
      polished = false;
      break;
    }
    if (!restStep()) break;
  }
  // every sign and side as an optimum's, to the rounding of the terms
  for (int j = 0; j < n && polished; ++j)
    polished = (!atL[j] || left[j] >= -1e-9 * bal[j]) && (!atU[j] || left[j] <= 1e-9 * bal[j]);
  for (int p = 0; p < k && polished; ++p)
    if (held[p] && !eq[p]) polished = side[p] == lo[p] ? yp[p] <= 0 : yp[p] >= 0;
  if (polished) {
    x = xp;
    y = yp;
    for (int j = 0; j < n; ++j) {
      zl[j] = atL[j] ? std::max(left[j], 0.0) : 0.0;
      zu[j] = atU[j] ? std::max(-left[j], 0.0) : 0.0;
    }
  } else {
    model(X, x);
  }
}

// balance - the worst of the balance left on the free columns, each against its terms, and of
// the held rows' misses; a row let go that the point passes held at that side (crossed)
double SeparableBarrier::balance(bool& crossed) {
  double worst = 0;
  for (int j = 0; j < n; ++j) {
    if (!move[j]) continue;
    double v = gs[j], size = std::fabs(gs[j]);
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) {
      v += A[e] * yp[c.at[e]];
      size += std::fabs(A[e] * yp[c.at[e]]);
    }
    left[j] = v;
    bal[j] = size;
    if (!atL[j] && !atU[j]) worst = std::max(worst, std::fabs(v) / std::max(size, 1e-300));
  }
  std::vector<double> rowTerms(k, 0.0);
  for (int j = 0; j < n; ++j)
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) rowTerms[c.at[e]] += std::fabs(A[e] * Xp[j]);
  for (int p = 0; p < k; ++p) {
    if (held[p]) {
      const double size = std::max({std::fabs(side[p]), rowTerms[p], 1e-300});
      worst = std::max(worst, std::fabs(act[p] - side[p]) / size);
    } else if (act[p] < lo[p] || act[p] > up[p]) {
      held[p] = crossed = true;
      side[p] = act[p] < lo[p] ? lo[p] : up[p];
    }
  }
  return worst;
}

// letGo - the held columns whose slope points inward and the held rows whose multiplier takes
// the wrong sign let go, each once; false where none is
bool SeparableBarrier::letGo() {
  bool freedAny = false;
  for (int j = 0; j < n; ++j)
    if (((atL[j] && left[j] < -1e-9 * bal[j]) || (atU[j] && left[j] > 1e-9 * bal[j])) &&
        !freed[j] && hs[j] > 0) {
      atL[j] = atU[j] = 0;
      freed[j] = freedAny = true;
    }
  for (int p = 0; p < k; ++p)
    if (held[p] && !eq[p] && !rowFreed[p] && (side[p] == lo[p] ? yp[p] > 0 : yp[p] < 0)) {
      held[p] = 0;
      yp[p] = 0;
      rowFreed[p] = freedAny = true;
    }
  return freedAny;
}

// restStep - a Newton step on the free columns and the held rows' multipliers, a column that
// it carries past a bound held there; false (not polished) where it cannot be taken
bool SeparableBarrier::restStep() {
  std::fill(sys.begin(), sys.end(), 0.0);
  for (int p = 0; p < k; ++p) dy[p] = held[p] ? act[p] - side[p] : 0.0;
  for (int j = 0; j < n; ++j) {
    if (!move[j] || atL[j] || atU[j]) continue;
    if (!(hs[j] > 0)) {
      polished = false;
      break;
    }
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) {
      dy[c.at[e]] -= A[e] * left[j] / hs[j];
      for (int q = c.beg[j]; q < c.beg[j + 1]; ++q)
        sys[(size_t)c.at[e] * k + c.at[q]] += A[e] * A[q] / hs[j];
    }
  }
  for (int p = 0; p < k; ++p)
    if (!held[p]) {
      for (int q = 0; q < k; ++q) sys[(size_t)p * k + q] = sys[(size_t)q * k + p] = 0;
      sys[(size_t)p * k + p] = 1;
      dy[p] = 0;
    }
  if (!polished || !choleskySolve(sys, dy, k)) {
    polished = false;
    return false;
  }
  for (int p = 0; p < k; ++p) yp[p] += dy[p];
  for (int j = 0; j < n; ++j) {
    if (!move[j] || atL[j] || atU[j]) continue;
    double v = left[j];
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) v += A[e] * dy[c.at[e]];
    Xp[j] -= v / hs[j];
    if (Xp[j] <= L[j]) Xp[j] = L[j], atL[j] = 1;
    if (Xp[j] >= U[j]) Xp[j] = U[j], atU[j] = 1;
  }
  return true;
}

// report - r from the end in the model's units: the point, its objective, the rows' and the
// bounds' multipliers (a fixed column's the balance the rows leave); false where the point
// has no finite value or slopes
bool SeparableBarrier::report() {
  if (rows.value(M, x.data(), &f) || !std::isfinite(f) || !slopes(x)) return false;
  if (r.ret == Ipopt::UNASSIGNED) r.ret = Ipopt::SUCCESS;
  r.ownCap = !capped;
  r.x = x;
  r.f = f;
  r.havePoint = true;
  r.zl.assign(n, 0.0);
  r.zu.assign(n, 0.0);
  r.lam.assign(M, 0.0);
  for (int p = 0; p < k; ++p) r.lam[c.row[p]] = y[p] * unit / ru[p];
  for (int j = 0; j < n; ++j) {
    if (move[j]) {
      r.zl[j] = zl[j] * unit / cu[j];
      r.zu[j] = zu[j] * unit / cu[j];
      continue;
    }
    // a fixed column's: the balance the rows leave
    double red = g[j];
    for (int e = c.beg[j]; e < c.beg[j + 1]; ++e) red += c.a[e] * r.lam[c.row[c.at[e]]];
    r.zl[j] = std::max(red, 0.0);
    r.zu[j] = std::max(-red, 0.0);
  }
  foldBoundRows(taken, r.zl, r.zu, r.lam);
  return true;
}

// separableBarrier - a local optimum, from x0, of a model that separableParts accepts with rows
// (c), into r as runLocal leaves it: the interior-point method on the model itself, whose
// system is the diagonal of the objective's second derivatives and the bounds' barrier, bordered
// by those few rows, and so solved through their own small system (the columns' entries in
// them gathered once per step, no factorisation of the whole). A column whose curvature is not
// positive enough steps as one of its size would. Each step goes as far as the bounds allow
// and as the objective with the barrier and the rows' misses falls. The end is finished on the
// bounds and rows that hold there: the columns and rows held at their sides, the others and
// the rows' multipliers by Newton steps on the rest, kept only where every sign and bound
// agrees. False where it gets no further (an evaluation fails, no step lowers the objective, a
// column runs off, or kBoxNewtonSteps steps); where the user stops it, the time limit or the
// user's iteration limit ends it, r has its point so far.
bool separableBarrier(pvModelRec& m, NlpRows& rows, const std::vector<double>& x0,
                      const Coupling& c, LocalResult& r, Clock::time_point deadline,
                      int location) {
  SeparableBarrier b(m, rows, c, r);
  if (!b.units(x0) || !b.start() || !b.descend(deadline, location)) return false;
  b.polish();
  return b.report();
}

// isOptimum - true when the solve ended at a local optimum.
bool isOptimum(const LocalResult& r) {
  return r.ret == Ipopt::SUCCESS || r.ret == Ipopt::STOP_AT_ACCEPTABLE_POINT;
}

// mayBeOptimum - true when the solve ended where it may have met an optimum: at one, or where
// its steps became too small to tell (at an optimum of large values, often); the check decides.
bool mayBeOptimum(const LocalResult& r) {
  return isOptimum(r) || r.ret == Ipopt::STOP_AT_TINY_STEP;
}

// optimumAt - true when the point of r passes the check of an optimum with multipliers
// computed afresh there (multipliersAt); r then holds them and counts as a checked optimum.
bool optimumAt(pvModelRec& m, NlpRows& rows, LocalResult& r) {
  LocalResult t = r;
  if (!t.havePoint || !multipliersAt(m, rows, t) || !kktHolds(m, rows, t)) return false;
  double f;
  if (rows.value(m.m, t.x.data(), &f)) return false;
  t.f = f;
  t.ret = Ipopt::SUCCESS;
  t.certified = true;
  r = std::move(t);
  return true;
}

// pointScales - scales taken from the point of a solve: each column in units of its value
// where that is off its bounds, else of its size as before; each row in units of its terms'
// size there (a column held at a bound by its value there: a size the model's data do not give
// would loosen a row of small terms by as much); the objective in units of its terms' size
// there. Sizes between the far ones count too: they are measured, not guessed.
Scales pointScales(const pvModelRec& m, NlpRows& rows, const LocalResult& r) {
  Scales s;
  s.col.assign(m.n, 1.0);
  s.row.assign(m.m, 1.0);
  s.size = r.size;
  const std::vector<double>& x = r.x;
  std::vector<double> size(m.n), measure(m.n);
  std::vector<char> held(m.n);
  for (int j = 0; j < m.n; ++j) {
    double tol = 1e-6 * std::max(std::fabs(x[j]), r.size[j]);
    bool onBound = std::fabs(x[j] - m.lb[j]) <= tol || std::fabs(m.ub[j] - x[j]) <= tol;
    held[j] = onBound;
    size[j] = !onBound && x[j] != 0 ? std::fabs(x[j]) : r.size[j];
    s.col[j] = twoPower(size[j]);
    measure[j] = onBound ? std::fabs(x[j]) : size[j] > 0 ? s.col[j] : 0.0;
  }
  const int nnzJ = rows.nnzJac();
  std::vector<int> ir(nnzJ), jc(nnzJ);
  std::vector<double> jac(nnzJ), g(m.n), terms(m.m, 0.0);
  rows.jacPattern(ir.data(), jc.data());
  if (rows.jacobian(x.data(), jac.data()) != 0) std::fill(jac.begin(), jac.end(), 0.0);
  for (int k = 0; k < nnzJ; ++k) terms[ir[k]] += std::fabs(jac[k]) * measure[jc[k]];
  for (int i = 0; i < m.m; ++i) s.row[i] = twoPower(std::max(std::fabs(m.rhs[i]), terms[i]));
  // a column held at a bound is measured by no more than its rows allow: the solver's widening
  // of the bound, in its units, moves the row's activity by that much
  for (int k = 0; k < nnzJ; ++k) {
    int j = jc[k];
    if (held[j] && jac[k] != 0 && std::isfinite(jac[k]))
      s.col[j] = std::min(s.col[j], twoPower(s.row[ir[k]] / std::fabs(jac[k])));
  }
  double weight = 0;
  if (rows.objGradient(x.data(), g.data()) == 0)
    for (int j = 0; j < m.n; ++j) weight += std::fabs(g[j]) * s.col[j];
  for (int i = 0; i < m.m && i < (int)r.lam.size(); ++i)
    weight += std::fabs(r.lam[i]) * s.row[i];
  if (weight > 0 && std::isfinite(weight)) s.obj = 1 / twoPower(weight);
  s.any = true;
  return s;
}

// violation - sum of the row and bound violations at x, each in the scale of its right-hand
// side or bound (-1 when x cannot be evaluated).
double violation(pvModelRec& m, NlpRows& rows, const std::vector<double>& x) {
  double s = 0, v;
  for (int i = 0; i < m.m; ++i) {
    if (rows.value(i, x.data(), &v)) return -1;
    double out = 0;
    if (m.contype[i] != 'L' && v < m.rhs[i]) out += m.rhs[i] - v;
    if (m.contype[i] != 'G' && v > m.rhs[i]) out += v - m.rhs[i];
    s += out / rowScale(m, i);
  }
  // an infinite bound (the library's 1e30) is none: a column of an unbounded model may pass it
  for (int j = 0; j < m.n; ++j) {
    if (m.lb[j] > -PV_INFINITY) s += std::max(0.0, m.lb[j] - x[j]) / farScale(m.lb[j]);
    if (m.ub[j] < PV_INFINITY) s += std::max(0.0, x[j] - m.ub[j]) / farScale(m.ub[j]);
  }
  return s;
}

// certify - where the optimum that r ended at failed its check (kktHolds), the point moved
// onto the rows and bounds that hold it (polishPoint, exact for a quadratic model), else
// solves again from that point in other ways: in the units of that point (pointScales), then
// as the solver takes the model without scales of this library (its own scaling by the slopes
// at the start). The
// first answer that passes the check, as it ends or polished, stands; else either point
// where it passes with multipliers of its own (optimumAt). r.certified tells whether one did.
void certify(pvModelRec& m, NlpRows& rows, LocalResult& r, Clock::time_point deadline,
             int location, int ownCap) {
  if (r.havePoint && polishPoint(m, rows, r)) {
    rows.value(m.m, r.x.data(), &r.f);
    r.certified = true;
    return;
  }
  for (int way = 0; way < 2 && !r.certified; ++way) {
    if (m.stopAsked) {  // asked while the point was checked: no solve more
      r.stop = true;
      return;
    }
    Scales sc;
    if (way == 0) {
      sc = pointScales(m, rows, r);
    } else {
      sc.col.assign(m.n, 1.0);
      sc.row.assign(m.m, 1.0);
    }
    LocalResult again;
    runLocal(m, rows, r.x, again, deadline, location, ownCap, true, &sc);
    again.iter += r.iter;
    again.size = r.size;
    if (mayBeOptimum(again) && kktHolds(m, rows, again)) {
      again.certified = true;
      r = std::move(again);
    } else if (mayBeOptimum(again) && polishPoint(m, rows, again)) {
      rows.value(m.m, again.x.data(), &again.f);
      again.certified = true;
      r = std::move(again);
    } else if (optimumAt(m, rows, again) || optimumAt(m, rows, r)) {
      // the point stands with multipliers of its own
      if (again.certified) r = std::move(again);
    } else {
      r.stop = again.stop;
      r.timeHit = again.timeHit || again.ret == Ipopt::CPUTIME_EXCEEDED;
      r.iter = again.iter;
      if (r.stop || r.timeHit) return;
    }
  }
}

// sampleStart - a starting point drawn within the bounds xl, xu and the sampling box (id 405).
void sampleStart(const pvModelRec& m, const std::vector<double>& xl,
                 const std::vector<double>& xu, std::mt19937_64& rng, std::vector<double>& x) {
  double box = douParam(m, PVPAR_GOP_VARBOUND, 1e3);
  if (box <= 0) box = 1e3;
  x.resize(m.n);
  for (int j = 0; j < m.n; ++j) {
    double lo = std::max(xl[j], -box), hi = std::min(xu[j], box);
    if (lo > hi) lo = hi = xl[j] > -box ? xl[j] : xu[j];
    x[j] = std::uniform_real_distribution<double>(lo, hi)(rng);
    if (m.vartype[j] != 'C') x[j] = std::round(x[j]);
  }
}

// store - the point of r as the model's solution with the given status.
void store(pvModelRec& m, NlpRows& rows, const LocalResult& r, bool duals) {
  m.x = r.x;
  rows.slacks(m.x.data(), m.slack);
  m.dual.assign(m.m, 0.0);
  m.rc.assign(m.n, 0.0);
  for (int i = 0; i < m.m && !r.lam.empty(); ++i) m.dual[i] = -m.sense * r.lam[i];
  for (int j = 0; j < m.n && !r.zl.empty(); ++j) m.rc[j] = m.sense * (r.zl[j] - r.zu[j]);
  double f;
  m.objval = rows.value(m.m, m.x.data(), &f) == 0 ? f : r.f;
  m.infeas = std::max(0.0, violation(m, rows, m.x));
  m.havePoint = true;
  m.haveDual = duals;
  m.nlpLambda = r.lam;
}

// runaway - true when a solve that failed did so far out: the iterates or the objective had
// grown beyond any model scale (an unbounded model overflowing its rows); a model whose own
// right-hand sides or bounds reach further moves the scale out with them.
bool runaway(const pvModelRec& m, const LocalResult& r) {
  if (!r.havePoint) return false;
  double reach = std::max(1.0, largestBound(m) / 1e10);
  if (std::fabs(r.f) >= 1e20 * reach) return true;
  for (double v : r.x)
    if (std::fabs(v) >= 1e10 * reach) return true;
  return false;
}

// How one local solve ended, best first: the order in which a multistart prefers its starts.
enum Outcome { UNBOUNDED, OPTIMUM, FEASIBLE, INFEASIBLE, UNDEFINED, NOPOINT };

// Outcome of one start with what decides between two starts of the same outcome.
struct Graded {
  Outcome outcome = NOPOINT;
  double f = 0;          // objective (feasible outcomes)
  double violation = 0;  // infeasibility (infeasible outcomes)
  int errRow = -2;        // the undefined row (undefined outcomes)
};

// grade - the outcome of r, judged by the point it ended at: a point within the rows and
// bounds is feasible whatever the solver said about it, and an optimum the solver claims is
// one only where trustOptimum holds (the claim not yet checked, or checked and passed).
Graded grade(pvModelRec& m, NlpRows& rows, const LocalResult& r, bool trustOptimum = true) {
  Graded g;
  g.errRow = r.errRow;
  if (!r.havePoint) {
    g.outcome = r.evalErr == PVERR_NUMERIC ? UNDEFINED : NOPOINT;
    return g;
  }
  g.f = r.f;
  if ((isOptimum(r) || r.certified) && trustOptimum) {
    g.outcome = OPTIMUM;
    return g;
  }
  double v = violation(m, rows, r.x);
  double tol = std::max(douParam(m, PVPAR_NLP_FEASTOL, 1e-6), 1e-6) * std::max(1, m.m);
  if (v < 0) {
    g.outcome = UNDEFINED;
    g.errRow = rows.errorRow();
  } else if (v <= tol) {
    g.outcome = r.ret == Ipopt::DIVERGING_ITERATES || runaway(m, r) ? UNBOUNDED : FEASIBLE;
  } else {
    // an end outside the rows after evaluations that failed: the rows are undefined where
    // the solver looked for a feasible point
    g.outcome = r.evalErr == PVERR_NUMERIC || r.ret == Ipopt::INVALID_NUMBER_DETECTED
                    ? UNDEFINED : INFEASIBLE;
    g.violation = v;
  }
  return g;
}

// better - true when start a is to be preferred to start b.
bool better(const pvModelRec& m, const Graded& a, const Graded& b) {
  if (a.outcome != b.outcome) return a.outcome < b.outcome;
  if (a.outcome == INFEASIBLE) return a.violation < b.violation;
  return m.sense * a.f < m.sense * b.f;
}

// Restore - the model's own bounds (lb, ub) put back however a solve within others ends.
struct Restore {
  pvModelRec& m;
  const std::vector<double>& lb;
  const std::vector<double>& ub;
  ~Restore() {
    m.lb = lb;
    m.ub = ub;
  }
};

// boxedOptimum - for a solve that ran off without a ray that holds: the solve again from p with
// each infinite bound replaced by a side of a box about p, B times the column's unit (the
// largest of 1, its value at p and its size) away, for B = 10, 100, 1000 and 10000 in turn.
// A direction along which the objective is flat or falls slowly carries the iterates out to
// where the rows' functions saturate (@EXP at 1E30), and beyond that the solver follows a
// growth that is the saturation's, not the model's. A boxed optimum on which no side of the
// box holds passes the check of the model as it stands; the first that does stands in r.
// False where none does, or where a solve was stopped (r then says so).
bool boxedOptimum(pvModelRec& m, NlpRows& rows, const std::vector<double>& p,
                  const std::vector<double>& size, Clock::time_point deadline, int location,
                  LocalResult& r) {
  const std::vector<double> lb = m.lb, ub = m.ub;
  bool open = false;
  for (int j = 0; j < m.n; ++j) open = open || !(lb[j] > -PV_INFINITY) || !(ub[j] < PV_INFINITY);
  if (!open || (int)p.size() != m.n) return false;
  for (double box : {1e1, 1e2, 1e3, 1e4}) {
    LocalResult t;
    {
      Restore back{m, lb, ub};
      for (int j = 0; j < m.n; ++j) {
        double unit = std::max({1.0, std::fabs(p[j]), j < (int)size.size() ? size[j] : 0.0});
        if (!(lb[j] > -PV_INFINITY)) m.lb[j] = p[j] - box * unit;
        if (!(ub[j] < PV_INFINITY)) m.ub[j] = p[j] + box * unit;
      }
      runLocal(m, rows, p, t, deadline, location);
    }
    t.size = size;
    if (t.stop || t.timeHit || t.ret == Ipopt::CPUTIME_EXCEEDED) {
      r.stop = t.stop;
      r.timeHit = t.timeHit || t.ret == Ipopt::CPUTIME_EXCEEDED;
      return false;
    }
    if (mayBeOptimum(t) && (kktHolds(m, rows, t) || optimumAt(m, rows, t))) {
      t.certified = true;
      r = std::move(t);
      return true;
    }
  }
  return false;
}

// steepHeld - for a solve that ended at no optimum near bounds where a slope grows without
// bound (X^0.5 at 0): the interior-point method cannot finish there, its steps held off the
// bound by a slope that no barrier balances. The solve again from its end r with the columns
// near such a bound (or a row of one column) fixed on it, near meaning within 1e-2 of their
// units, else within ten times that, and so on up to their units; and again from that solve's
// end with those it brings near one held too, for a few rounds. The first optimum so found
// that passes the check on the model as it stands (those bounds' and rows' multipliers without
// bound) replaces r. False where no column lies so, or where no optimum so found passes (or a
// solve was stopped: r then says so).
bool steepHeld(pvModelRec& m, NlpRows& rows, LocalResult& r, Clock::time_point deadline,
               int location, int ownCap = kOwnIterCap, bool ownBounds = true) {
  if (!r.havePoint || (int)r.x.size() != m.n || m.n >= kLargeNlp) return false;
  std::vector<double> y = r.x, xl(m.n), xu(m.n);
  std::vector<char> held(m.n, 0), more;
  BoundRows taken;
  columnBounds(m, xl.data(), xu.data(), taken);
  const std::vector<double> lb = m.lb, ub = m.ub;
  int iter = r.iter;
  for (int round = 0; round < 8; ++round) {
    // the columns near a bound, moved onto it: those whose slopes there are not finite are held
    bool added = false;
    for (double near : {1e-2, 1e-1, 1.0}) {
      if (added) break;
      std::vector<double> at = y;
      for (int j = 0; j < m.n; ++j) {
        const double lo = xl[j], up = xu[j];
        if (held[j]) continue;
        if (lo > -PV_INFINITY && y[j] - lo <= near * std::max(1.0, std::fabs(lo))) at[j] = lo;
        else if (up < PV_INFINITY && up - y[j] <= near * std::max(1.0, std::fabs(up))) at[j] = up;
      }
      steepOnBounds(m, rows, at, more);
      for (int j = 0; j < m.n; ++j)
        if (more[j] && !held[j]) held[j] = 1, y[j] = at[j], added = true;
    }
    if (!added) return false;
    LocalResult t;
    {
      Restore back{m, lb, ub};
      for (int j = 0; j < m.n; ++j)
        if (held[j]) m.lb[j] = m.ub[j] = y[j];
      runLocal(m, rows, y, t, deadline, location, ownCap, ownBounds);
    }
    t.size = r.size;
    iter += t.iter;
    if (t.stop || t.timeHit || t.ret == Ipopt::CPUTIME_EXCEEDED) {
      r.stop = t.stop;
      r.timeHit = t.timeHit || t.ret == Ipopt::CPUTIME_EXCEEDED;
      r.iter = iter;
      return false;
    }
    if (!t.havePoint) return false;
    if (mayBeOptimum(t) && (kktHolds(m, rows, t) || polishPoint(m, rows, t)) &&
        !rows.value(m.m, t.x.data(), &t.f)) {
      t.iter = iter;
      t.certified = true;
      r = std::move(t);
      return true;
    }
    y = t.x;
  }
  return false;
}

// pointOutcome - the outcome of a solve that found no optimum that stands (top, from the best
// start, which began at start), decided on a feasible point: a point of the simplex where the
// model's rows are all linear (then the model is feasible whatever the solves said), else the
// best start's end where that is feasible. From that point a checked ray makes the model
// unbounded; else a start that ended at a checked optimum (sure) stands, or the point itself
// where it passes the check with multipliers of its own. Where the solves found no feasible
// point, one more solve starts from it and its checked optimum stands. Otherwise the point is
// what is known: a feasible one. Without a feasible point the outcome stays as the solves
// left it.
void pointOutcome(pvModelRec& m, NlpRows& rows, LocalResult& best, Graded& top,
                  LocalResult& sure, const std::vector<double>& start,
                  Clock::time_point deadline, int location) {
  bool linearRows = std::none_of(m.nlconflag.begin(), m.nlconflag.end(), [](char c) { return c; });
  bool feasibleEnd = best.havePoint && (top.outcome == FEASIBLE || top.outcome == UNBOUNDED);
  std::vector<double> xl(m.n), xu(m.n), p, d;
  BoundRows taken;
  columnBounds(m, xl.data(), xu.data(), taken);
  Scales sc = problemScales(m, rows, start, xl.data(), xu.data(), true);
  if (!(linearRows && linearPoint(m, rows, sc.col, sc.row, p)) && feasibleEnd) p = best.x;
  if (p.empty()) return;
  std::vector<double> none;
  auto unbounded = [&](const std::vector<double>& from, const std::vector<double>& far) {
    if (!rayFrom(m, rows, p, sc.col, from, far, d)) return false;
    best.x = p;
    best.lam.clear();
    best.zl.clear();
    best.zu.clear();
    top.outcome = UNBOUNDED;
    return true;
  };
  if (unbounded(start, best.havePoint ? best.x : none)) return;
  if (sure.certified) {
    // a start that ran off without a ray that holds, and another that ended at a checked optimum
    best = std::move(sure);
    top = grade(m, rows, best);
    return;
  }
  LocalResult at;
  at.x = p;
  at.size = sc.size;
  at.havePoint = true;
  if (optimumAt(m, rows, at)) {
    best = std::move(at);
    top = grade(m, rows, best);
    return;
  }
  if (!feasibleEnd || top.outcome == UNBOUNDED) {
    LocalResult again;
    runLocal(m, rows, p, again, deadline, location);
    again.certified = mayBeOptimum(again) && kktHolds(m, rows, again);
    if (!again.certified && !again.stop && !again.timeHit) {
      // the other ways of a solve, from the feasible point
      certify(m, rows, at, deadline, location, kOwnIterCap);
      if (at.certified) again = std::move(at);
    }
    // a solve that ran off where no ray holds, once more within a box
    LocalResult boxed;
    if (!again.certified && !again.stop && !again.timeHit && top.outcome == UNBOUNDED &&
        boxedOptimum(m, rows, p, sc.size, deadline, location, boxed))
      again = std::move(boxed);
    if (again.certified) {
      best = std::move(again);
      top = grade(m, rows, best);
      return;
    }
    if (again.havePoint && unbounded(p, again.x)) return;
    best.x = p;
    best.havePoint = true;
  } else if (top.outcome == UNBOUNDED) {
    best.x = p;  // a ray that could not be checked: the point is all that stands
  }
  best.lam.clear();
  best.zl.clear();
  best.zu.clear();
  top.outcome = FEASIBLE;
  top.f = 0;
}

// leaveSaddles - where best's optimum is none (descentStep finds a lower point along a
// direction in which the objective curves down), solves again from that lower point: a checked
// optimum below best's stands, and is checked in turn; else a checked ray from the lower point
// makes the model unbounded; else best's point stays, as a feasible one and no optimum.
void leaveSaddles(pvModelRec& m, NlpRows& rows, LocalResult& best, Graded& top,
                  Clock::time_point deadline, int location, bool& stopped, bool& timed) {
  std::vector<double> y;
  // a user's stop or the time limit ends the rounds: a solve that stopped is not run again
  for (int round = 0; round < 5 && !stopped && !timed && descentStep(m, rows, best, y); ++round) {
    LocalResult again;
    runLocal(m, rows, y, again, deadline, location);
    again.size = best.size;
    again.certified =
        mayBeOptimum(again) && (kktHolds(m, rows, again) || optimumAt(m, rows, again));
    stopped = again.stop;
    timed = again.timeHit || again.ret == Ipopt::CPUTIME_EXCEEDED;
    if (!again.certified && mayBeOptimum(again) && !stopped && !timed)
      certify(m, rows, again, deadline, location, kOwnIterCap);
    if (again.certified && m.sense * again.f < m.sense * best.f) {
      if (m.n < kLargeNlp && polishPoint(m, rows, again)) rows.value(m.m, again.x.data(), &again.f);
      best = std::move(again);
      top = grade(m, rows, best);
      continue;
    }
    // a checked optimum from the lower point that comes back to best's value, within the fall
    // that made the point look lower, shows no saddle: the fall was that of a bound or a row
    // that best ends short of by the solver's tolerance
    double fy;
    if (again.certified && rows.value(m.m, y.data(), &fy) == 0 &&
        m.sense * (again.f - best.f) <= m.sense * (best.f - fy))
      return;
    std::vector<double> xl(m.n), xu(m.n), d;
    BoundRows taken;
    columnBounds(m, xl.data(), xu.data(), taken);
    Scales sc = problemScales(m, rows, y, xl.data(), xu.data(), true);
    bool ray = !stopped && !timed &&
               ((again.havePoint && rayFrom(m, rows, y, sc.col, y, again.x, d)) ||
                rayFrom(m, rows, y, sc.col, best.x, y, d));
    if (ray) best.x = y;
    best.lam.clear();
    best.zl.clear();
    best.zu.clear();
    best.certified = false;
    top.outcome = ray ? UNBOUNDED : FEASIBLE;
    return;
  }
}

}  // namespace

namespace {

// meetsLinearRows - true when the simplex's point sol (of the model of the point x * scale)
// meets the bounds and the linear rows with entries (used) to the feasibility tolerance (id
// 206) of each one's own size: the simplex's tolerances are absolute, and a point of large
// values may miss a row it meets by the rounding of its sum.
bool meetsLinearRows(const pvModelRec& m, const std::vector<char>& used, const double* sol,
                     double scale) {
  const double tol = std::max(douParam(m, PVPAR_NLP_FEASTOL, 1e-6), 1e-9);
  std::vector<double> x(m.n), act(m.m, 0.0), terms(m.m, 0.0);
  for (int j = 0; j < m.n; ++j) {
    x[j] = sol[j] / scale;
    if (x[j] < m.lb[j] - tol * std::max(std::fabs(m.lb[j]), std::fabs(x[j])) ||
        x[j] > m.ub[j] + tol * std::max(std::fabs(m.ub[j]), std::fabs(x[j])))
      return false;
    x[j] = std::min(std::max(x[j], m.lb[j]), m.ub[j]);
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      act[m.rowind[k]] += m.val[k] * x[j];
      terms[m.rowind[k]] += std::fabs(m.val[k] * x[j]);
    }
  }
  for (int i = 0; i < m.m; ++i) {
    if (m.nlconflag[i] || !used[i]) continue;
    double off = m.contype[i] == 'L' ? act[i] - m.rhs[i]
                 : m.contype[i] == 'G' ? m.rhs[i] - act[i] : std::fabs(act[i] - m.rhs[i]);
    if (off > tol * std::max(std::fabs(m.rhs[i]), terms[i])) return false;
  }
  return true;
}

// sizedInfeasible - true when the simplex, on the form f with every column measured by its
// largest finite bound (without one, the largest value a row asks of it) and every row by its
// largest term, finds no point, by both methods, and its points miss the rows on their own
// scale. The simplex's absolute tolerances let a column of values far below 1 past its bounds
// and rows.
bool sizedInfeasible(pvModelRec& m, const CoinForm& f, const std::vector<char>& used) {
  const int n = m.n, M = m.m;
  std::vector<double> col(n, 1.0), row(M, 0.0), val(m.val.size()), cl(n), cu(n), rl(M), ru(M);
  for (int j = 0; j < n; ++j) {
    double big = 0;
    for (double b : {f.collb[j], f.colub[j]})
      if (std::fabs(b) < COIN_DBL_MAX) big = std::max(big, std::fabs(b));
    // without a bound to give it a size, the largest its rows ask of it
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1] && big == 0; ++k)
      for (double b : {f.rowlb[m.rowind[k]], f.rowub[m.rowind[k]]})
        if (m.val[k] != 0 && std::fabs(b) < COIN_DBL_MAX && used[m.rowind[k]])
          big = std::max(big, std::fabs(b / m.val[k]));
    if (big > 0) col[j] = big;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      row[m.rowind[k]] = std::max(row[m.rowind[k]], std::fabs(m.val[k] * col[j]));
    cl[j] = f.collb[j] <= -COIN_DBL_MAX ? -COIN_DBL_MAX : f.collb[j] / col[j];
    cu[j] = f.colub[j] >= COIN_DBL_MAX ? COIN_DBL_MAX : f.colub[j] / col[j];
  }
  for (int i = 0; i < M; ++i) {
    for (double b : {f.rowlb[i], f.rowub[i]})
      if (std::fabs(b) < COIN_DBL_MAX) row[i] = std::max(row[i], std::fabs(b));
    if (row[i] == 0) row[i] = 1;
    rl[i] = f.rowlb[i] <= -COIN_DBL_MAX ? -COIN_DBL_MAX : f.rowlb[i] / row[i];
    ru[i] = f.rowub[i] >= COIN_DBL_MAX ? COIN_DBL_MAX : f.rowub[i] / row[i];
  }
  for (int j = 0; j < n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      val[k] = m.val[k] * col[j] / row[m.rowind[k]];
  std::vector<double> zero(n, 0.0), x(n);
  for (int way = 0; way < 2; ++way) {
    ClpSimplex s;
    s.loadProblem(n, M, m.colbeg.data(), m.rowind.data(), val.data(), cl.data(), cu.data(),
                  zero.data(), rl.data(), ru.data());
    s.setLogLevel(0);
    passStop(m, s);
    if (way == 0) s.dual();
    else s.primal();
    if (s.status() != 1) return false;
    for (int j = 0; j < n; ++j) x[j] = s.primalColumnSolution()[j] * col[j];
    if (meetsLinearRows(m, used, x.data(), f.scale)) return false;
  }
  return true;
}

}  // namespace

bool linearInfeasible(pvModelRec& m) {
  CoinForm f;
  coinForm(m, f);
  bool any = false;
  std::vector<char> used = rowsWithEntries(m);
  double tol = douParam(m, PVPAR_NLP_FEASTOL, 1e-6);
  for (int i = 0; i < m.m; ++i) {
    if (m.nlconflag[i] || !used[i]) {
      // a row without entries fails by its bounds alone; the simplex is not asked about it
      if (!m.nlconflag[i] && (f.rowlb[i] > tol || f.rowub[i] < -tol)) return true;
      f.rowlb[i] = -COIN_DBL_MAX;
      f.rowub[i] = COIN_DBL_MAX;
    } else {
      any = true;
    }
  }
  for (int j = 0; j < m.n && !any; ++j) any = f.collb[j] > f.colub[j];
  if (!any) return false;
  {
    // rows that are all bounds on one column each hold wherever the bounds they make meet (a
    // simplex over as many rows, without presolve, grows with their square)
    std::vector<double> xl(m.n), xu(m.n);
    BoundRows taken;
    columnBounds(m, xl.data(), xu.data(), taken);
    bool bounds = true;
    for (int i = 0; i < m.m && bounds; ++i)
      bounds = m.nlconflag[i] || !used[i] || taken.col[i] >= 0;
    for (int j = 0; j < m.n && bounds; ++j) bounds = xl[j] <= xu[j];
    if (bounds) return false;
  }
  std::fill(f.obj.begin(), f.obj.end(), 0.0);
  ClpSimplex s;
  loadClp(s, m, f);
  passStop(m, s);
  // the dual simplex alone calls some models with free columns infeasible: the library's own
  // choice of method, and a second opinion from the primal simplex before the verdict; a
  // point that misses the rows on their own scale asks the simplex again on the sized form
  s.initialSolve();
  if (s.status() != 0 && s.status() != 1) return false;
  if (meetsLinearRows(m, used, s.primalColumnSolution(), f.scale)) return false;
  if (s.status() == 1) {
    ClpSimplex again;
    loadClp(again, m, f);
    passStop(m, again);
    again.primal();
    // a primal simplex that stops on its own errors gives no opinion: the sized form decides
    if (again.status() == 0 || again.status() == 1) {
      if (meetsLinearRows(m, used, again.primalColumnSolution(), f.scale)) return false;
      if (again.status() == 1) return true;
    }
  }
  return sizedInfeasible(m, f, used);
}

double pointViolation(pvModelRec& m, NlpRows& rows, const std::vector<double>& x) {
  return violation(m, rows, x);
}

bool localSolve(pvModelRec& m, NlpRows& rows, const std::vector<double>& x0,
                Clock::time_point deadline, int location, LocalPoint& out) {
  LocalResult r;
  // a start on bounds where slopes grow without bound (an incumbent of the global search) is
  // solved with those columns held there first; an end near such bounds, again so
  std::vector<char> steep;
  if (steepOnBounds(m, rows, x0, steep)) {
    r.x = x0;
    r.havePoint = true;
    if (!steepHeld(m, rows, r, deadline, location, kSampleIterCap, false)) r.havePoint = false;
  }
  if (!r.certified && !r.stop && !r.timeHit) {
    const int iter = r.iter;
    r = LocalResult();
    runLocal(m, rows, x0, r, deadline, location, kSampleIterCap, false);
    r.iter += iter;
    if (!isOptimum(r) && !r.stop && !r.timeHit && r.ret != Ipopt::CPUTIME_EXCEEDED)
      steepHeld(m, rows, r, deadline, location, kSampleIterCap, false);
  }
  out.stop = r.stop;
  out.timeHit = r.timeHit || r.ret == Ipopt::CPUTIME_EXCEEDED;
  out.iter = r.iter;
  if (!r.havePoint || violation(m, rows, r.x) < 0) return false;
  out.x = r.x;
  out.zl = r.zl;
  out.zu = r.zu;
  out.lam = r.lam;
  out.f = r.f;
  out.optimum = isOptimum(r) || r.certified;
  return true;
}

void keepLocal(pvModelRec& m, NlpRows& rows, const LocalPoint& p) {
  LocalResult r;
  r.x = p.x;
  r.zl = p.zl;
  r.zu = p.zu;
  r.lam = p.lam;
  r.f = p.f;
  store(m, rows, r, p.optimum);
}

namespace {

// UserStop - the user's stop at a simplex's events (passStop).
class UserStop : public ClpEventHandler {
 public:
  explicit UserStop(pvModelRec& m) : m_(&m) {}
  int event(Event) override { return callBack(*m_, PVLOC_NLP, false) ? 0 : -1; }
  ClpEventHandler* clone() const override { return new UserStop(*this); }

 private:
  pvModelRec* m_;
};

}  // namespace

void passStop(pvModelRec& m, ClpSimplex& s) {
  UserStop stop(m);
  s.passInEventHandler(&stop);
}

std::mutex& nlpMutex() {
  static std::mutex mu;
  roomyHeap();
  return mu;
}

bool refuseNonconvex(pvModelRec& m, int* status) {
  if (m.nonlinear || interval::quadConvex(m)) return false;
  setStatus(m, PVSTATUS_UNKNOWN);
  if (status) *status = PVSTATUS_UNKNOWN;
  return true;
}

void nlpBounds(const pvModelRec& m, double* xl, double* xu, double* gl, double* gu,
               BoundRows* taken) {
  BoundRows own;
  BoundRows& b = taken ? *taken : own;
  columnBounds(m, xl, xu, b);
  // A row without entries holds or fails by its bounds alone (the linear check decides that);
  // kept as an equality it would take a degree of freedom the interior-point method counts.
  // So does a linear row whose columns are all fixed (a row that pins them, at its side).
  std::vector<char> dep = dependentEqualities(m, xl, xu), open(m.m, 0);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1] && xl[j] != xu[j]; ++k)
      if (m.val[k] != 0) open[m.rowind[k]] = 1;
  for (int i = 0; i < m.m; ++i) {
    bool free = (!open[i] && !m.nlconflag[i]) || dep[i] || b.coef[i] != 0;
    gl[i] = m.contype[i] == 'L' || free ? -PV_INFINITY : m.rhs[i];
    gu[i] = m.contype[i] == 'G' || free ? PV_INFINITY : m.rhs[i];
  }
}

std::vector<char> dependentEqualities(const pvModelRec& m, const double* xl, const double* xu) {
  // Gaussian elimination over the linear equality rows, one row at a time against the rows
  // kept so far. Row k of the kept rows has its pivot in column pivot[k] and no entry in the
  // pivot column of an earlier kept row, so eliminating the pivot columns of a new row in the
  // order the rows were kept never brings back one already eliminated. Columns fixed by their
  // bounds count as constants: the solver takes them out of its equations.
  const int M = m.m, n = m.n;
  std::vector<char> dep(M, 0);
  std::vector<int> rbeg(M + 1, 0);
  for (int k = 0; k < m.colbeg[n]; ++k) rbeg[m.rowind[k] + 1]++;
  for (int i = 0; i < M; ++i) rbeg[i + 1] += rbeg[i];
  std::vector<int> rcol(rbeg[M]), next(rbeg.begin(), rbeg.end() - 1);
  std::vector<double> rval(rbeg[M]);
  for (int j = 0; j < n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      rcol[next[m.rowind[k]]] = j;
      rval[next[m.rowind[k]]++] = m.val[k];
    }
  std::vector<int> kbeg{0}, kcol, pivot, keptAt(n, -1), nz;
  std::vector<double> kval, krhs, acc(n, 0.0);
  std::vector<char> in(n, 0);
  // the work of the elimination is bounded: a row left unchecked is handed over as it is
  long long work = 0;
  const long long budget = 20000000LL + 20LL * rbeg[M];
  for (int i = 0; i < M && work <= budget; ++i) {
    if (m.contype[i] != 'E' || m.nlconflag[i]) continue;
    double rhs = m.rhs[i], scale = 0, bscale = std::fabs(rhs);
    std::priority_queue<int, std::vector<int>, std::greater<int>> due;
    nz.clear();
    auto add = [&](int j, double v) {
      if (!in[j]) {
        in[j] = 1;
        nz.push_back(j);
        if (keptAt[j] >= 0) due.push(keptAt[j]);
      }
      acc[j] += v;
    };
    for (int k = rbeg[i]; k < rbeg[i + 1]; ++k) {
      int j = rcol[k];
      if (rval[k] == 0) continue;
      if (xl[j] == xu[j]) {
        rhs -= rval[k] * xl[j];
        bscale = std::max(bscale, std::fabs(rval[k] * xl[j]));
      } else {
        scale = std::max(scale, std::fabs(rval[k]));
        add(j, rval[k]);
      }
    }
    while (!due.empty()) {
      int k = due.top();
      due.pop();
      double f = acc[pivot[k]];
      if (f == 0) continue;
      f /= kval[kbeg[k]];  // the pivot is the first entry of a kept row
      for (int p = kbeg[k]; p < kbeg[k + 1]; ++p) add(kcol[p], -f * kval[p]);
      acc[pivot[k]] = 0;
      rhs -= f * krhs[k];
      bscale = std::max(bscale, std::fabs(f * krhs[k]));
      work += kbeg[k + 1] - kbeg[k];
    }
    int piv = -1;
    double big = 0;
    for (int j : nz)
      if (std::fabs(acc[j]) > big) {
        big = std::fabs(acc[j]);
        piv = j;
      }
    if (big <= 1e-9 * scale) {
      // nothing of the row is left: a combination of the kept rows (or of fixed columns).
      // Consistent, it adds only a dependent row that leaves the interior-point method's
      // equations singular; otherwise it is left to the check of the linear rows (infeasible)
      if (std::fabs(rhs) <= 1e-9 * std::max(1.0, bscale)) dep[i] = 1;
    } else {
      kcol.push_back(piv);
      kval.push_back(acc[piv]);
      for (int j : nz)
        if (j != piv && std::fabs(acc[j]) > 1e-12 * big) {
          kcol.push_back(j);
          kval.push_back(acc[j]);
        }
      keptAt[piv] = (int)pivot.size();
      pivot.push_back(piv);
      krhs.push_back(rhs);
      kbeg.push_back((int)kcol.size());
    }
    for (int j : nz) {
      acc[j] = 0;
      in[j] = 0;
    }
    work += (long long)nz.size();
  }
  return dep;
}

void quietNlpOptions(Ipopt::OptionsList& opts) {
  opts.SetIntegerValue("print_level", 0);
  opts.SetStringValue("sb", "yes");
  // every bound below our infinity is finite
  opts.SetNumericValue("nlp_lower_bound_inf", -PV_INFINITY);
  opts.SetNumericValue("nlp_upper_bound_inf", PV_INFINITY);
}

double nlpObjectiveScale(NlpRows& rows, const std::vector<double>& x0, const double* cols) {
  // first and second derivatives: near a stationary point the gradient alone is small whatever
  // the objective's size
  int n, mm, nnzJ, nnzH;
  rows.sizes(n, mm, nnzJ, nnzH);
  std::vector<double> d(n + nnzH), lambda(mm, 0.0);
  if (n == 0 || rows.objGradient(x0.data(), d.data()) != 0 ||
      rows.hessian(x0.data(), 1.0, lambda.data(), d.data() + n) != 0)
    return 1;
  if (!cols) return objectiveScale(d.data(), (int)d.size());
  // with respect to scaled columns. Second derivatives that the scaling brings far above 1
  // (X*X + Y*Y with X and Y near 1E21) come down to below 128, the size the solver's own
  // scaling by the gradient brings an objective to at its start: that scaling sees the slope
  // at the start only, far below the slope at the optimum.
  std::vector<int> irow(nnzH), jcol(nnzH);
  rows.hessPattern(irow.data(), jcol.data());
  for (int j = 0; j < n; ++j) d[j] *= cols[j];
  double curve = 0;
  for (int k = 0; k < nnzH; ++k) {
    d[n + k] *= cols[irow[k]] * cols[jcol[k]];
    if (std::isfinite(d[n + k])) curve = std::max(curve, std::fabs(d[n + k]));
  }
  return curve > 1e4 ? std::ldexp(1.0, 6 - std::ilogb(curve))
                     : objectiveScale(d.data(), (int)d.size());
}

void nlpTolerances(const pvModelRec& m, Ipopt::OptionsList& opts) {
  double opt = douParam(m, PVPAR_NLP_OPTTOL, 1e-8);
  if (opt > 0) opts.SetNumericValue("tol", opt);
  double feas = douParam(m, PVPAR_NLP_FEASTOL, 1e-6);
  if (feas > 0) opts.SetNumericValue("constr_viol_tol", feas);
  // the solver's own default widens every bound by a relative 1e-8 and reports points on the
  // widened bounds: a row with right-hand side 66 could be broken by 6.6e-7 and the objective
  // gain from it. A much smaller widening keeps the interior that the method needs where rows
  // and bounds leave none (x <= 0 with x >= 0)
  opts.SetNumericValue("bound_relax_factor", 1e-10);
  // the iterates (the rows' slacks among them) count as diverging only well beyond the model's
  // largest right-hand side or bound, not at the solver's own 1e20
  opts.SetNumericValue("diverging_iterates_tol", std::max(1e20, 1e5 * largestBound(m)));
}

bool rowScaling(const pvModelRec& m, double& objScaling, bool& useX, bool& useG, int rows,
                double* scales) {
  objScaling = 1;
  useX = useG = false;
  for (int i = 0; i < m.m; ++i) {
    double r = std::fabs(m.rhs[i]);
    bool large = m.nlconflag[i] && r >= LARGE_BOUND && r < PV_INFINITY;
    if (i < rows) scales[i] = large ? 1 / r : 1;
    useG = useG || large;
  }
  return useG;
}

int finishNonlinear(pvModelRec& m, int st, int location, int code, int* status) {
  // evaluations that failed along the way (and were stepped back from) name no row
  if (st != PVSTATUS_NUMERICAL_ERROR) m.errorRow = -2;
  code = endSolve(m, location, st, code);
  if (status) *status = st;
  return code;
}

namespace {

// rowPins - the columns of pin (NaN: none yet) that a linear row holding with equality at every
// point the rows and bounds xl, xu admit (an equality, or tight) leaves alone among columns fixed
// or pinned: each takes the one value that row gives it, in turn until none is left.
void rowPins(const pvModelRec& m, const std::vector<double>& xl, const std::vector<double>& xu,
             const std::vector<char>& tight, std::vector<double>& pin) {
  const int n = m.n, M = m.m;
  std::vector<std::vector<std::pair<int, double>>> row(M);
  for (int j = 0; j < n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (const int i = m.rowind[k]; m.val[k] != 0 && !m.nlconflag[i] &&
                                     (m.contype[i] == 'E' || tight[i]))
        row[i].push_back({j, m.val[k]});
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < M; ++i) {
      int alone = -1, count = 0;
      double sum = 0, a = 0, big = 0;
      for (auto [j, e] : row[i]) {
        big = std::max(big, std::fabs(e));
        if (xl[j] == xu[j]) sum += e * xl[j];
        else if (!std::isnan(pin[j])) sum += e * pin[j];
        else alone = j, a = e, ++count;
      }
      if (count != 1 || std::fabs(a) < 1e-6 * big) continue;
      const double v = (m.rhs[i] - sum) / a, tol = 1e-9 * std::max(1.0, std::fabs(v));
      if (!(v >= xl[alone] - tol && v <= xu[alone] + tol)) continue;
      pin[alone] = std::min(std::max(v, xl[alone]), xu[alone]);
      more = true;
    }
  }
}

// implicitPins - the inequalities of the linear rows and column bounds that hold with equality
// at every point the linear rows and bounds xl, xu admit (a feasible set without interior
// there, which the interior-point method needs). Found by a short sequence of LPs, each
// maximising a common slack t <= 1 of the inequalities not yet found, each row's slack in
// units of its largest entry: where t must be 0, the inequalities the LP's multipliers weigh
// hold with equality everywhere (their weighted sum of slacks is 0), and the next LP takes them
// as equalities; a slack above 0 ends the sequence. pin gets, per column, the bound it is
// pinned to (NaN where none; or the value rowPins finds) and tight, per row, whether it holds
// with equality. True where a column or a row not already an equality was found. Each LP is
// capped in iterations.
bool implicitPins(pvModelRec& m, const std::vector<double>& xl, const std::vector<double>& xu,
                  std::vector<double>& pin, std::vector<char>& tight) {
  const int n = m.n, M = m.m;
  pin.assign(n, std::nan(""));
  tight.assign(M, 0);
  std::vector<double> rest(M, 0.0), size(M, 0.0);
  std::vector<char> open(M, 0);
  for (int j = 0; j < n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      const int i = m.rowind[k];
      if (m.val[k] == 0 || m.nlconflag[i]) continue;
      if (xl[j] == xu[j]) {
        rest[i] += m.val[k] * xl[j];
      } else {
        open[i] = 1;
        size[i] = std::max(size[i], std::fabs(m.val[k]));
      }
    }
  // per column: whether its lower (upper) bound holds with equality everywhere
  std::vector<char> lowTight(n, 0), upTight(n, 0);
  bool found = false;
  for (int round = 0; round < 8; ++round) {
    std::vector<int> ri, ci;
    std::vector<double> el, rl, ru;
    std::vector<int> rowOf, colOf;  // per LP row: the model's row, or -1 and the bounded column
    std::vector<char> upper;        // per LP row of a bound: the upper one
    const int t = n;
    auto addRow = [&](double lo, double up, int row, int col, bool isUp) {
      rl.push_back(lo);
      ru.push_back(up);
      rowOf.push_back(row);
      colOf.push_back(col);
      upper.push_back(isUp);
    };
    for (int j = 0; j < n; ++j)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
        if (const int i = m.rowind[k]; open[i] && xl[j] != xu[j] && m.val[k] != 0) {
          ri.push_back(i);
          ci.push_back(j);
          el.push_back(m.val[k] / size[i]);
        }
    for (int i = 0; i < M; ++i) {
      const double b = open[i] ? (m.rhs[i] - rest[i]) / size[i] : 0;
      const bool eq = m.contype[i] == 'E' || tight[i];
      addRow(!open[i] || (m.contype[i] == 'L' && !eq) ? -COIN_DBL_MAX : b,
             !open[i] || (m.contype[i] == 'G' && !eq) ? COIN_DBL_MAX : b, i, -1, false);
      if (open[i] && !eq) {
        ri.push_back(i);
        ci.push_back(t);
        el.push_back(m.contype[i] == 'L' ? 1.0 : -1.0);
      }
    }
    int open0 = 0;
    for (int j = 0; j < n; ++j) {
      if (xl[j] == xu[j]) continue;
      for (int side = 0; side < 2; ++side) {
        const double b = side ? xu[j] : xl[j];
        if (std::fabs(b) >= PV_INFINITY) continue;
        const bool eq = side ? upTight[j] : lowTight[j];
        const int r = (int)rl.size();
        ri.push_back(r);
        ci.push_back(j);
        el.push_back(1.0);
        if (!eq) {
          ri.push_back(r);
          ci.push_back(t);
          el.push_back(side ? 1.0 : -1.0);
          ++open0;
        }
        addRow(side && !eq ? -COIN_DBL_MAX : b, !side && !eq ? COIN_DBL_MAX : b, -1, j, side);
      }
    }
    for (int i = 0; i < M; ++i) open0 += open[i] && m.contype[i] != 'E' && !tight[i];
    if (open0 == 0) break;
    const int rows = (int)rl.size();
    CoinPackedMatrix a(true, ri.data(), ci.data(), el.data(), (CoinBigIndex)el.size());
    a.setDimensions(rows, n + 1);
    std::vector<double> cl(n + 1, -COIN_DBL_MAX), cu(n + 1, COIN_DBL_MAX), obj(n + 1, 0.0);
    cl[t] = -1;
    cu[t] = 1;
    obj[t] = -1;
    ClpSimplex s;
    s.setLogLevel(0);
    s.loadProblem(a, cl.data(), cu.data(), obj.data(), rl.data(), ru.data());
    s.setMaximumIterations(1000 + 20 * (rows + n));
    passStop(m, s);
    s.dual();
    if (s.status() != 0 || s.primalColumnSolution()[t] > 1e-6) break;
    const double* y = s.dualRowSolution();
    bool more = false;
    for (int r = 0; r < rows; ++r) {
      if (std::fabs(y[r]) <= 1e-7) continue;
      if (rowOf[r] >= 0) {
        const int i = rowOf[r];
        if (m.contype[i] == 'E' || tight[i]) continue;
        tight[i] = 1;
      } else {
        const int j = colOf[r];
        char& eq = upper[r] ? upTight[j] : lowTight[j];
        if (eq) continue;
        eq = 1;
      }
      more = true;
    }
    if (!more) break;
    found = true;
  }
  for (int j = 0; j < n; ++j)
    if (lowTight[j] || upTight[j]) pin[j] = lowTight[j] ? xl[j] : xu[j];
  if (found) rowPins(m, xl, xu, tight, pin);
  return found;
}

// boxPins - the columns not yet in pin (NaN) that every point of the rows and bounds xl, xu
// holds on one of those bounds within rounding, as the interval ranges of the rows narrow the
// box (a row whose least value over the bounds meets its side holds its columns where that
// value is taken: 0.6*X1 + 0.36*(X4 - 0.38)^0.5 <= 1.452 beside X1 >= 2.42, X4 >= 0.38). pin
// gets them on that bound; true where any was found. (A single point inside the bounds, as
// (X - 1)^2 + (Y - 2)^2 <= 0 leaves, is no pin: the row's price there has no bound.)
bool boxPins(pvModelRec& m, const std::vector<double>& xl, const std::vector<double>& xu,
             std::vector<double>& pin) {
  // (the narrowing rounds the ranges of integer columns, which a relaxation does not take)
  if (std::any_of(m.vartype.begin(), m.vartype.end(), [](char t) { return t != 'C'; }))
    return false;
  interval::IntervalModel im(m);
  if (!im.ok()) return false;
  std::vector<interval::Ival> box(m.n);
  for (int j = 0; j < m.n; ++j)
    box[j] = interval::Ival(xl[j] <= -PV_INFINITY ? -interval::Ival::kInf : xl[j],
                            xu[j] >= PV_INFINITY ? interval::Ival::kInf : xu[j]);
  if (!im.tighten(box, 0, 8)) return false;
  bool found = false;
  for (int j = 0; j < m.n; ++j) {
    const double lo = box[j].lo, hi = box[j].hi;
    if (xl[j] == xu[j] || !std::isnan(pin[j]) || !std::isfinite(lo) || !std::isfinite(hi) ||
        hi - lo > 1e-12 * std::max(1.0, std::fabs(lo)))
      continue;
    if (lo == xl[j]) pin[j] = xl[j];
    else if (hi == xu[j]) pin[j] = xu[j];
    else continue;
    found = true;
  }
  return found;
}

// NlRun - one nonlinear solve as its steps hand it on: the starts and the best of their ends.
struct NlRun {
  NlRun(pvModelRec& model, bool g, bool c)
      : m(model), global(g), convex(c), rows(model), location(g ? PVLOC_GOP : PVLOC_NLP) {
    int timlim = intParam(m, PVPAR_LP_TIMLIM, -1);
    deadline = timlim > 0 ? Clock::now() + std::chrono::seconds(timlim) : Clock::time_point::max();
    starts = std::max(1, intParam(m, PVPAR_NLP_MULTISTARTS, 1));
    if (global && starts < 2) starts = 5;
    if (convex) starts = 1;  // every local optimum is global
  }
  pvModelRec& m;
  bool global, convex;
  NlpRows rows;
  int location;
  Clock::time_point deadline;
  int starts;
  std::vector<double> x0, xl, xu;  // the start and the bounds the solver takes
  LocalResult own;                 // the own steps' end, where they were taken
  bool ownTaken = false, ownChecked = false;
  LocalResult best, sure;          // the best end, and the best whose optimum passed its check
  Graded top, topSure;
  std::vector<double> bestStart;
  bool stopped = false, timed = false, limited = false;
  int made = 0;                    // starts made
  std::vector<double> pinned;      // where the best end is the pinned solve's: the columns it
                                   // fixed, at their values (NaN for the others)
};

// fixPinned - the columns of pinned that have a value fixed there (m's bounds both set to it).
void fixPinned(pvModelRec& m, const std::vector<double>& pinned) {
  for (int j = 0; j < (int)pinned.size(); ++j)
    if (!std::isnan(pinned[j])) m.lb[j] = m.ub[j] = pinned[j];
}

// firstStart - the start: the loaded point moved into the bounds the solver takes and a little
// off them, as the interior-point method moves it.
void firstStart(NlRun& w) {
  pvModelRec& m = w.m;
  std::vector<double>& x0 = w.x0;
  w.xl.assign(m.n, 0.0);
  w.xu.assign(m.n, 0.0);
  BoundRows taken;
  columnBounds(m, w.xl.data(), w.xu.data(), taken);
  startPoint(m, x0);
  for (int j = 0; j < m.n; ++j) {
    double lo = w.xl[j], up = w.xu[j];
    if (lo > -PV_INFINITY && up < PV_INFINITY && up - lo <= 0) {
      x0[j] = lo;
      continue;
    }
    double gap = up < PV_INFINITY && lo > -PV_INFINITY ? 1e-2 * (up - lo) : PV_INFINITY;
    if (lo > -PV_INFINITY)
      x0[j] = std::max(x0[j], lo + std::min(1e-2 * std::max(1.0, std::fabs(lo)), gap));
    if (up < PV_INFINITY)
      x0[j] = std::min(x0[j], up - std::min(1e-2 * std::max(1.0, std::fabs(up)), gap));
  }
}

// ownSteps - a large model of one-column parts by its own steps first (boxNewton,
// separableBarrier): an optimum of theirs that passes its check also shows that its linear rows
// and bounds admit a point, where the simplex of linearInfeasible, moving one column at a time
// off its bound, grows with the square of the columns.
void ownSteps(NlRun& w) {
  pvModelRec& m = w.m;
  Coupling coupling;
  w.ownTaken = m.n >= kSeparableNlp && separableParts(m, w.rows, coupling) &&
               (coupling.row.empty() ? boxNewton(m, w.rows, w.x0, w.own, w.deadline, w.location)
                                     : separableBarrier(m, w.rows, w.x0, coupling, w.own, w.deadline, w.location));
  w.ownChecked = w.ownTaken && isOptimum(w.own) && kktHolds(m, w.rows, w.own);
}

// unevaluableStart - true, the solve ended with its code in code, when a row cannot be evaluated
// at the start: an instruction this library cannot evaluate (no solve at all), or a row
// undefined there (no solve can start).
bool unevaluableStart(NlRun& w, int* status, int& code) {
  pvModelRec& m = w.m;
  double v;
  for (int i = 0; i <= m.m; ++i) {
    int err = w.rows.value(i, w.x0.data(), &v);
    if (err == PVERR_UNSUPPORTED_OPCODE || err == PVERR_BAD_CODE) {
      setStatus(m, PVSTATUS_UNKNOWN);
      if (status) *status = PVSTATUS_UNKNOWN;
      code = err;
      return true;
    }
    if (err == PVERR_NUMERIC) {
      m.errorRow = w.rows.errorRow();
      m.x = w.x0;
      m.slack.assign(m.m, 0.0);
      m.havePoint = true;
      setStatus(m, PVSTATUS_NUMERICAL_ERROR);
      if (status) *status = PVSTATUS_NUMERICAL_ERROR;
      callBack(m, w.location, true);
      code = 0;
      return true;
    }
  }
  return false;
}

// runStarts - every start judged by the point it ended at; the best start makes the result. An
// optimum stands once it passes its check (with the solver's multipliers, or with its own where
// the solver leaves a barrier's remainder on rows that do not hold). Samples after the first
// start within the bounds; a stop, the time or the iteration limit ends the starts.
void runStarts(NlRun& w) {
  pvModelRec& m = w.m;
  NlpRows& rows = w.rows;
  std::mt19937_64 rng(20180219);
  for (int s = 0; s < w.starts; ++s) {
    if (s > 0) sampleStart(m, w.xl, w.xu, rng, w.x0);
    LocalResult r;
    // the own steps of a large model of one-column parts stand where they end at an optimum
    // that passes its check (or where the user or a limit ends them)
    const int cap = s == 0 ? kOwnIterCap : kSampleIterCap;
    const bool taken = s == 0 && w.ownTaken, checked = taken && w.ownChecked;
    if (taken) r = std::move(w.own);
    if (!checked && (!taken || isOptimum(r))) {
      r = LocalResult();
      runLocal(m, rows, w.x0, r, w.deadline, w.location, cap);
    }
    r.certified = checked || (mayBeOptimum(r) && (kktHolds(m, rows, r) || optimumAt(m, rows, r)));
    // an end near bounds where slopes grow without bound, solved again with those columns on them
    if (!r.certified && !r.stop && !r.timeHit && r.ret != Ipopt::CPUTIME_EXCEEDED &&
        r.ret != Ipopt::OUT_OF_MEMORY && !(r.ret == Ipopt::MAXITER_EXCEEDED && !r.ownCap))
      steepHeld(m, rows, r, w.deadline, w.location, cap);
    ++w.made;
    Graded g = grade(m, rows, r);
    w.stopped = r.stop || m.stopAsked;  // (asked while its point was checked, too)
    w.timed = r.timeHit || r.ret == Ipopt::CPUTIME_EXCEEDED;
    w.limited = r.ret == Ipopt::MAXITER_EXCEEDED && !r.ownCap;
    if (r.certified && (!w.sure.certified || better(m, g, w.topSure))) {
      w.sure = r;
      w.topSure = g;
    }
    if (w.made == 1 || better(m, g, w.top)) {
      w.best = std::move(r);
      w.top = g;
      w.bestStart = w.x0;
    }
    if (w.starts > 1) {
      m.msStarts = w.made;
      if (w.top.outcome == OPTIMUM || w.top.outcome == FEASIBLE) m.msBest = w.top.f;
    }
    if (w.stopped || w.timed || w.limited) break;
  }
}

// certifyBest - the best start's optimum without its check: a second solve where there is room
// for one, else (or where that fails too) a start whose optimum passed its check stands in, else
// the best start counts by its point alone.
void certifyBest(NlRun& w) {
  if (w.top.outcome != OPTIMUM || w.best.certified) return;
  if (!w.stopped && !w.timed) {
    certify(w.m, w.rows, w.best, w.deadline, w.location, kOwnIterCap);
    w.stopped = w.stopped || w.best.stop;
    w.timed = w.timed || w.best.timeHit;
    if (w.best.certified) {
      w.top.f = w.best.f;
      return;
    }
  }
  if (w.sure.certified) {
    w.best = std::move(w.sure);
    w.top = w.topSure;
  } else {
    w.top = grade(w.m, w.rows, w.best, false);
  }
}

// pinnedSolve - where the starts end at no optimum, the solve again with the columns that the
// linear rows and bounds pin to a bound together (implicitPins) fixed there exactly and the
// rows that hold with equality everywhere taken as equalities, from the start with those
// columns on their bounds. Its end stands where its optimum passes the check on the model as
// it stands, or where it is better than the best start's end.
void pinnedSolve(NlRun& w) {
  pvModelRec& m = w.m;
  if (w.top.outcome == OPTIMUM || w.stopped || w.timed || w.limited ||
      w.best.ret == Ipopt::OUT_OF_MEMORY || w.ownChecked || m.n >= kLargeNlp)
    return;
  std::vector<double> pin;
  std::vector<char> tight;
  const bool found = implicitPins(m, w.xl, w.xu, pin, tight);
  if (!boxPins(m, w.xl, w.xu, pin) && !found) return;
  std::vector<double> x0 = w.x0;
  for (int j = 0; j < m.n; ++j)
    if (!std::isnan(pin[j])) {
      // on the column's own bound where the bound found is that one within rounding
      for (double own : {m.lb[j], m.ub[j]})
        if (std::fabs(own - pin[j]) <= 1e-9 * std::max(1.0, std::fabs(pin[j]))) pin[j] = own;
      x0[j] = pin[j];
    }
  LocalResult r;
  bool held = false;  // checked with the pinned columns fixed
  {
    const std::vector<double> lb = m.lb, ub = m.ub;
    const std::vector<char> type = m.contype;
    Restore back{m, lb, ub};
    fixPinned(m, pin);
    for (int i = 0; i < m.m; ++i)
      if (tight[i]) m.contype[i] = 'E';
    runLocal(m, w.rows, x0, r, w.deadline, w.location, kOwnIterCap);
    m.contype = type;
    // checked on the model as it stands; else with the pinned columns fixed: no point the rows
    // admit moves them, so they have no balance to meet (a slope without bound there is held as
    // on a column's own fixed bounds), the other columns and the rows checked as they are
    m.lb = lb;
    m.ub = ub;
    r.certified = mayBeOptimum(r) && (kktHolds(m, w.rows, r) || optimumAt(m, w.rows, r));
    if (!r.certified && mayBeOptimum(r)) {
      fixPinned(m, pin);
      r.certified = held =
          kktHolds(m, w.rows, r) || polishPoint(m, w.rows, r) || optimumAt(m, w.rows, r);
    }
  }
  w.stopped = w.stopped || r.stop || m.stopAsked;
  w.timed = w.timed || r.timeHit || r.ret == Ipopt::CPUTIME_EXCEEDED;
  if (w.stopped || w.timed) return;
  Graded g = grade(m, w.rows, r, r.certified);
  if (r.certified || better(m, g, w.top)) {
    w.best = std::move(r);
    w.top = g;
    w.bestStart = x0;
    if (held) w.pinned = std::move(pin);
  }
}

// nonlinearOutcome - the best end kept as the model's point, and its status and code.
int nonlinearOutcome(NlRun& w, int* status) {
  pvModelRec& m = w.m;
  const LocalResult& r = w.best;
  const Graded& top = w.top;
  const bool stopped = w.stopped, timed = w.timed, limited = w.limited;
  int code = 0, st = PVSTATUS_UNKNOWN;
  if (r.havePoint) store(m, w.rows, r, top.outcome == OPTIMUM);
  if (top.outcome == OPTIMUM) {
    st = w.convex ? PVSTATUS_GLOBAL_OPTIMUM : PVSTATUS_LOCAL_OPTIMUM;
    if (w.starts > 1) m.msBest = m.objval;
    // a multistart stopped after a local optimum keeps it and says why it stopped
    if (stopped) code = PVERR_INTERRUPTED;
    else if (timed) code = PVERR_TIME_LIMIT;
  } else if (stopped || timed || limited) {
    st = top.outcome == FEASIBLE || top.outcome == UNBOUNDED ? PVSTATUS_FEASIBLE
                                                              : PVSTATUS_UNFINISHED;
    code = stopped ? PVERR_INTERRUPTED : timed ? PVERR_TIME_LIMIT : PVERR_ITERATION_LIMIT;
  } else if (r.ret == Ipopt::OUT_OF_MEMORY) {
    code = PVERR_OUT_OF_MEMORY;   // no room for the factor: said as such, not as a solver fault
  } else {
    switch (top.outcome) {
      case UNBOUNDED: st = PVSTATUS_UNBOUNDED; break;
      case FEASIBLE: st = PVSTATUS_FEASIBLE; break;
      case INFEASIBLE:
        st = w.convex && r.ret == Ipopt::LOCAL_INFEASIBILITY ? PVSTATUS_INFEASIBLE
                                                            : PVSTATUS_LOCAL_INFEASIBLE;
        break;
      case UNDEFINED:
        st = PVSTATUS_NUMERICAL_ERROR;
        m.errorRow = top.errRow;
        break;
      default: st = PVSTATUS_UNKNOWN; break;
    }
  }
  return finishNonlinear(m, st, w.location, code, status);
}

}  // namespace

// solveNonlinear - the order of a nonlinear solve's steps. Limits: kSeparableNlp columns for the
// own steps, kOwnIterCap iterations of the first start, of a second solve and of the solve with
// pinned columns, kSampleIterCap of each sampled start, kLargeNlp columns beyond which the
// optimum is not polished nor pinned columns sought (at most 8 LPs of 1000 + 20 (rows + columns)
// iterations each).
int solveNonlinear(pvModelRec& m, bool global, int* status) {
  // 1. a nonconvex model refused where the user asks for convex ones only
  if (refuseNonconvex(m, status)) return PVERR_NOT_CONVEX;
  // (a model the global search proved convex: its checked local optimum is the global one)
  bool convex = !m.nonlinear || std::exchange(m.convexKnown, false);
  m.convexProven = convex;
  std::lock_guard<std::mutex> lock(nlpMutex());
  NlRun w(m, global, convex);
  m.lastcb = {};
  // 2. the start, and a large separable model's own steps from it
  firstStart(w);
  ownSteps(w);
  // 3. the linear rows and bounds alone contradict each other: infeasible for every solver
  if (!w.ownChecked && linearInfeasible(m)) {
    m.errorRow = -2;
    return finishNonlinear(m, PVSTATUS_INFEASIBLE, w.location, 0, status);
  }
  // 4. a row that cannot be evaluated at the start: no solve
  if (int code = 0; unevaluableStart(w, status, code)) return code;
  // 5. the starts (the first, then samples), and the best one's optimum checked
  runStarts(w);
  certifyBest(w);
  // (no optimum: the columns the linear rows pin together fixed, and solved again)
  pinnedSolve(w);
  // 6. no optimum: the best point's own outcome (a ray, a feasible point, a proof of none)
  if (w.top.outcome != OPTIMUM && w.top.outcome != UNDEFINED && !w.stopped && !w.timed && !w.limited &&
      w.best.ret != Ipopt::OUT_OF_MEMORY)
    pointOutcome(m, w.rows, w.best, w.top, w.sure, w.bestStart, w.deadline, w.location);
  // 7. an optimum polished; off saddles where the model is not convex; finished on the rows and
  // bounds that hold at it (the pinned solve's with its pinned columns fixed, as it was checked)
  {
    const std::vector<double> lb = m.lb, ub = m.ub;
    Restore back{m, lb, ub};
    fixPinned(m, w.pinned);
    if (w.top.outcome == OPTIMUM && m.n < kLargeNlp && polishPoint(m, w.rows, w.best))
      w.rows.value(m.m, w.best.x.data(), &w.best.f);
    if (w.top.outcome == OPTIMUM && !convex && !w.stopped && !w.timed)
      leaveSaddles(m, w.rows, w.best, w.top, w.deadline, w.location, w.stopped, w.timed);
    if (w.top.outcome == OPTIMUM && m.n < kLargeNlp && polishActive(m, w.rows, w.best))
      w.rows.value(m.m, w.best.x.data(), &w.best.f);
  }
  if (global) {
    m.gopBranches = w.made;
    m.gopIter = m.nlpIter;
  }
  // 8. the outcome kept
  return nonlinearOutcome(w, status);
}

namespace {

// fixedCheck - the check of the incumbent as an optimum of the continuous model with the
// integer columns fixed at it: the solve from the incumbent with them fixed, whose multipliers
// stand where they pass the check at the incumbent's own point (else ones worked out there);
// with moveOk, where none passes there, the solve's own end where that passes (as it ends or
// polished) at an objective no worse than the incumbent's, which then becomes the incumbent.
// Keeps the duals and reduced costs that passed; true where one did.
bool fixedCheck(pvModelRec& m, bool moveOk) {
  std::lock_guard<std::mutex> lock(nlpMutex());
  std::vector<double> lb = m.lb, ub = m.ub;
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') m.lb[j] = m.ub[j] = std::round(m.mipx[j]);
  LocalResult r;
  bool checked = false, moved = false;
  std::vector<double> slack;
  double f = 0;
  try {
    NlpRows rows(m);
    int iter = m.nlpIter;
    runLocal(m, rows, m.mipx, r, Clock::time_point::max(), PVLOC_MIP);
    m.nlpIter = iter;
    if (r.havePoint && (int)m.mipx.size() == m.n) {
      LocalResult at = r;
      at.x = m.mipx;
      checked = kktHolds(m, rows, at) || optimumAt(m, rows, at);
      if (checked) {
        r = std::move(at);
      } else if (moveOk && mayBeOptimum(r) &&
                 (kktHolds(m, rows, r) || polishPoint(m, rows, r) || optimumAt(m, rows, r)) &&
                 rows.value(m.m, r.x.data(), &f) == 0 &&
                 m.sense * (f - m.mipobj) <= 1e-7 * std::max(1.0, std::fabs(m.mipobj))) {
        // finished on the rows and bounds that hold at it, as the continuous path's optimum
        if (m.n < kLargeNlp) {
          polishPoint(m, rows, r);
          polishActive(m, rows, r);
        }
        for (int j = 0; j < m.n; ++j)
          if (m.vartype[j] != 'C') r.x[j] = m.lb[j];
        checked = moved = rows.value(m.m, r.x.data(), &f) == 0;
        if (moved) {
          slack.assign(m.m, 0.0);
          rows.slacks(r.x.data(), slack);
        }
      }
    }
  } catch (...) {
    r = LocalResult{};
    checked = moved = false;
  }
  m.lb = lb;
  m.ub = ub;
  if (moved) {
    keepIncumbent(m, r.x.data(), f);
    m.slack = slack;
  }
  m.mipdual.assign(m.m, 0.0);
  m.miprc.assign(m.n, 0.0);
  if (checked) {
    for (int i = 0; i < m.m; ++i) m.mipdual[i] = -m.sense * r.lam[i];
    for (int j = 0; j < m.n; ++j) m.miprc[j] = m.sense * (r.zl[j] - r.zu[j]);
  }
  m.mipDualOk = checked;
  m.mipDualDone = true;
  return checked;
}

}  // namespace

void fixedNlp(pvModelRec& m) { fixedCheck(m, false); }

bool checkIncumbent(pvModelRec& m) { return fixedCheck(m, true); }

}  // namespace pv::nlp

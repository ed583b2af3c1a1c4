// exactmip.cpp - branch and bound in rationals for small integer models at mixed magnitudes.
#include "exactmip.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <charconv>
#include <functional>
#include <queue>
#include <string>

#include "clpform.h"
#include "exactanswer.h"
#include "exactlp.h"
#include "lattice.h"
#include "wholelattice.h"
#include "mipcheck.h"

namespace {

using Clock = std::chrono::steady_clock;

// A node of the search: the columns' bounds it has narrowed to, its parent's exact optimum (a
// bound on its own) and its depth.
struct Node {
  std::vector<double> lo, up;
  mpq_class bound;
  int depth = 0;
};

// Order of the open nodes: the best bound first, the deeper of two equal ones (so that a dive
// reaches whole points).
struct Later {
  bool operator()(const Node& a, const Node& b) const {
    int c = cmp(a.bound, b.bound);
    return c != 0 ? c > 0 : a.depth < b.depth;
  }
};

// exactWhole - v as a double when it is a whole number that a double holds exactly.
bool exactWhole(const mpq_class& v, double& d) {
  if (v.get_den() != 1) return false;
  d = v.get_d();
  return mpq_class(d) == v;
}

// shortest - the shortest decimal that reads back as v, in scientific form: [-]d[.ddd]e[+-]x.
std::string shortest(double v) {
  char text[40];
  auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
  return std::string(text, end);
}

// decimal - v as the decimal it was read from: the shortest that reads back as v (a row
// 0.1 X + 0.2 Y = 0.3 holds at X = Y = 1 in the user's decimals, not in the doubles' binary
// fractions). An infinite v is zero (an infinite side has no number).
mpq_class decimal(double v) {
  if (!std::isfinite(v) || v == 0) return 0;
  const std::string s = shortest(v);
  size_t e = s.find('e');
  int exp = std::stoi(s.substr(e + 1));
  std::string mant = s.substr(0, e);
  size_t dot = mant.find('.');
  int frac = 0;
  if (dot != std::string::npos) {
    frac = (int)(mant.size() - dot - 1);
    mant.erase(dot, 1);
  }
  mpq_class q(mpz_class(mant, 10));
  mpz_class ten;
  int shift = exp - frac;
  mpz_ui_pow_ui(ten.get_mpz_t(), 10, (unsigned long)std::abs(shift));
  if (shift >= 0) q *= ten;
  else q /= ten;
  q.canonicalize();
  return q;
}

// Significant digits that a double keeps of any decimal: a number that reads back from so few
// is the decimal it was written as.
constexpr int KEPT_DIGITS = 15;

// digits - the significant digits of the shortest decimal that reads back as v.
int digits(double v) {
  if (!std::isfinite(v) || v == 0) return 0;
  const std::string s = shortest(v);
  return (int)std::count_if(s.begin(), s.begin() + s.find('e'), [](char c) { return c >= '0' && c <= '9'; });
}

// lostDigits - per row of m, true when a number of it may have lost digits to its double: one
// written with more digits than a double keeps, or a side summed of constants that reads back
// only from as many (0.1 + 0.2).
std::vector<char> lostDigits(const pvModelRec& m) {
  std::vector<char> lost(m.m, 0);
  for (int i = 0; i < m.m; ++i) lost[i] = digits(m.rhs[i]) > KEPT_DIGITS;
  for (int k = 0; k < m.colbeg[m.n]; ++k)
    if (digits(m.val[k]) > KEPT_DIGITS) lost[m.rowind[k]] = 1;
  return lost;
}

// sideRoom - half a unit of rounding of row i's side's double and twice the room the loader
// found in it: every decimal that reads as that double lies within it of the side.
mpq_class sideRoom(const pvModelRec& m, int i) {
  double side = std::fabs(m.rhs[i]);
  mpq_class room = mpq_class(std::nextafter(side, HUGE_VAL) - side) / 2;
  if (i < (int)m.rhsRoom.size()) room += 2 * mpq_class(m.rhsRoom[i]);
  return room;
}

// widen - row i's sides lo and up (decimals) widened by its sideRoom where its numbers may have
// lost digits: every decimal that reads as its side's double then lies within them. An equality row of whole columns
// whose side lost digits is met at the whole point the written decimals meet, and no search here
// proves a model empty on a side's lost digits nor takes a point that no such decimal has.
void widen(const pvModelRec& m, const std::vector<char>& lost, int i, bool hasLo, bool hasUp, mpq_class& lo,
           mpq_class& up) {
  if (!lost[i]) return;
  const mpq_class room = sideRoom(m, i);
  if (hasLo) lo -= room;
  if (hasUp) up += room;
}

// decimalForm - f (m's program) with its matrix, sides and costs as the decimals they were read
// from, the sides widened where wide.
void decimalForm(const pvModelRec& m, ExactForm& f, bool wide = true) {
  f.qval.clear();
  for (int k = 0; k < f.colbeg[f.cols]; ++k) f.qval.push_back(decimal(f.val[k]));
  f.qrowlb.clear();
  f.qrowub.clear();
  const std::vector<char> lost = lostDigits(m);
  for (int i = 0; i < f.rows; ++i) {
    f.qrowlb.push_back(decimal(f.rowlb[i]));
    f.qrowub.push_back(decimal(f.rowub[i]));
    if (wide) widen(m, lost, i, std::isfinite(f.rowlb[i]), std::isfinite(f.rowub[i]), f.qrowlb[i], f.qrowub[i]);
  }
  f.qcost.clear();
  for (double c : f.cost) f.qcost.push_back(decimal(c));
}

// floorOf - the largest whole number not above v.
mpz_class floorOf(const mpq_class& v) { return Whole<mpz_class>::floorDiv(v.get_num(), v.get_den()); }

// fraction - how far v lies from the nearest whole number.
mpq_class fraction(const mpq_class& v) {
  mpq_class part = v - floorOf(v);
  return part < mpq_class(1, 2) ? part : mpq_class(1) - part;
}

// costAt - the cost of x.
mpq_class costAt(const std::vector<mpq_class>& cost, const std::vector<mpq_class>& x) {
  mpq_class z = 0;
  for (size_t j = 0; j < cost.size(); ++j)
    if (sgn(cost[j]) != 0) z += cost[j] * x[j];
  return z;
}

// The search's limits and the host's stop, shared by its parts.
struct Limits {
  Clock::time_point deadline;
  long nodes;
  std::function<bool()> stopped;
  double secondsLeft() const { return std::chrono::duration<double>(deadline - Clock::now()).count(); }
};

// dive - from x0, a point of the program f within the bounds lo and up, the integer columns
// fixed one at a time at the whole value nearest theirs (the nearest of all first, the other
// side where that has no point) and the program solved again each time: true with a whole point
// x and its cost z (costs cost) when the fixings meet one.
bool dive(const ExactForm& f, const std::vector<double>& lo, const std::vector<double>& up,
          const std::vector<mpq_class>& x0, const std::vector<char>& integer, const std::vector<mpq_class>& cost,
          const Limits& lim, ExactMip& out, std::vector<mpq_class>& x, mpq_class& z) {
  const int n = f.cols;
  ExactForm g = f;
  g.collb = lo;
  g.colub = up;
  x = x0;
  for (int step = 0; step <= n; ++step) {
    int at = -1;
    mpq_class near;
    for (int j = 0; j < n; ++j) {
      if (!integer[j] || x[j].get_den() == 1) continue;
      mpq_class d = fraction(x[j]);
      if (at < 0 || d < near) at = j, near = d;
    }
    if (at < 0) {
      z = costAt(cost, x);
      return true;
    }
    mpz_class below = floorOf(x[at]);
    bool upFirst = x[at] - below >= mpq_class(1, 2);
    bool moved = false;
    for (int side = 0; side < 2 && !moved; ++side) {
      double v;
      if (!exactWhole(mpq_class(below + ((side == 0) == upFirst ? 1 : 0)), v) || v < lo[at] || v > up[at]) continue;
      ExactForm h = g;
      h.collb[at] = h.colub[at] = v;
      h.seconds = std::max(lim.secondsLeft(), 0.01);
      ExactOutcome w;
      if (!solveExactForm(h, w)) return false;
      out.pivots += w.pivots;
      if (w.status != 0) continue;
      g = std::move(h);
      x = w.exact;
      moved = true;
    }
    if (!moved || out.stopped || lim.secondsLeft() <= 0) return false;
  }
  return false;
}

// branchAndBound - the program f with the columns marked in integer searched for whole values
// in rationals: the optimum's exact values into best, status as ExactMip's (PVSTATUS_UNBOUNDED:
// the relaxation is).
int branchAndBound(ExactForm& f, const std::vector<char>& integer, const Limits& lim, ExactMip& out,
                   std::vector<mpq_class>& best) {
  const int n = f.cols;
  std::vector<mpq_class> cost = f.qcost;
  if (cost.empty())
    for (double c : f.cost) cost.emplace_back(c);
  f.stopped = [&] { return out.stopped = out.stopped || lim.stopped(); };
  Node root{f.collb, f.colub, mpq_class(0), 0};
  for (int j = 0; j < n; ++j) {
    if (!integer[j]) continue;
    // an integer column's bounds at the whole numbers within them
    if (std::isfinite(root.lo[j])) root.lo[j] = std::ceil(root.lo[j]);
    if (std::isfinite(root.up[j])) root.up[j] = std::floor(root.up[j]);
    if (root.lo[j] > root.up[j]) return PVSTATUS_INFEASIBLE;
  }
  bool have = false;
  mpq_class bestCost;  // in the solvers' sense (a minimum)
  std::priority_queue<Node, std::vector<Node>, Later> open;
  open.push(root);
  while (!open.empty()) {
    if (out.nodes >= lim.nodes || lim.secondsLeft() <= 0 || out.stopped) return PVSTATUS_UNFINISHED;
    Node nd = open.top();
    open.pop();
    if (have && nd.bound >= bestCost) continue;
    ++out.nodes;
    f.collb = nd.lo;
    f.colub = nd.up;
    f.seconds = std::max(lim.secondsLeft(), 0.01);
    ExactOutcome r;
    // (an unbounded relaxation is for the search in doubles, which has its ray and a point)
    if (!solveExactForm(f, r) || r.status < 0) return PVSTATUS_UNFINISHED;
    // an unbounded relaxation at the root: the model is unbounded or has no point at all
    if (r.status == 2) return nd.depth == 0 ? PVSTATUS_UNBOUNDED : PVSTATUS_UNFINISHED;
    out.pivots += r.pivots;
    if (r.status == 1) continue;  // no point, certified
    mpq_class value = costAt(cost, r.exact);
    if (have && value >= bestCost) continue;
    // the integer column farthest from a whole number branches; where there is none, the
    // node's optimum is the best whole point so far
    int at = -1;
    mpq_class far = 0;
    for (int j = 0; j < n; ++j) {
      if (!integer[j] || r.exact[j].get_den() == 1) continue;
      mpq_class d = fraction(r.exact[j]);
      if (at < 0 || d > far) at = j, far = d;
    }
    if (at < 0) {
      best = r.exact;
      bestCost = value;
      have = true;
      continue;
    }
    // a dive from the node's point: a whole point early, whose value then prunes (a search
    // without one creeps along rows that continuous columns would meet at once)
    if ((!have && out.nodes % 8 == 1) || out.nodes % 64 == 0) {
      std::vector<mpq_class> x;
      mpq_class z;
      if (dive(f, nd.lo, nd.up, r.exact, integer, cost, lim, out, x, z) && (!have || z < bestCost)) {
        best = x;
        bestCost = z;
        have = true;
        if (value >= bestCost) continue;
      }
    }
    double b;
    if (!exactWhole(mpq_class(floorOf(r.exact[at])), b) || std::fabs(b) >= WHOLE_LIMIT)
      return PVSTATUS_UNFINISHED;  // a branch that doubles cannot bound
    Node down = nd, upper = nd;
    down.up[at] = b;
    upper.lo[at] = b + 1;
    down.bound = upper.bound = value;
    down.depth = upper.depth = nd.depth + 1;
    open.push(std::move(down));
    open.push(std::move(upper));
  }
  return have ? PVSTATUS_GLOBAL_OPTIMUM : PVSTATUS_INFEASIBLE;
}

// QLattice - the whole values of the integer columns cols that equality rows allow, in whole
// numbers of any size: x0 + K z for whole z, K's columns in basis; rest: the other columns.
struct QLattice {
  std::vector<int> cols, rest;
  std::vector<mpz_class> x0;
  std::vector<std::vector<mpz_class>> basis;  // each over cols
};

using ZRow = std::vector<mpz_class>;

// exactLattice - the lattice of m's equality rows that hold an integer column open on a side in
// t and whose numbers lost no digits, from their decimals exactly, in whole numbers of any size.
LatticeKind exactLattice(const pvModelRec& m, const CoinForm& t, const std::vector<char>& lost, QLattice& lat) {
  lat = QLattice();
  LatticeRows lr = latticeRows(m, t, &lost);
  lat.cols = lr.cols;
  const int nj = (int)lr.cols.size(), nc = (int)lr.cont.size();
  std::vector<ZRow> eq;  // over the integer columns, the continuous ones, the right-hand side
  for (int i : lr.rows) {
    // the row's decimals, scaled to whole numbers
    std::vector<mpq_class> row(nj + nc + 1);
    for (const auto& e : lr.entries[i])
      row[m.vartype[e.first] == 'C' ? nj + lr.where[e.first] : lr.where[e.first]] = decimal(e.second);
    row[nj + nc] = decimal(m.rhs[i]);
    mpz_class scale = 1;
    for (const mpq_class& v : row) scale = lcm(scale, mpz_class(v.get_den()));
    ZRow z(nj + nc + 1);
    for (int c = 0; c <= nj + nc; ++c) z[c] = mpz_class(row[c] * scale);
    divideByGcd(z);
    eq.push_back(z);
  }
  LatticeKind kind = wholeSolutions(eq, nj, nc, lat.x0, lat.basis);
  if (kind != LatticeKind::found) return kind;
  for (int j = 0; j < m.n; ++j)
    if (lr.where[j] < 0 || m.vartype[j] == 'C') lat.rest.push_back(j);
  return LatticeKind::found;
}

// Program - an ExactForm's matrix, owned.
struct Program {
  std::vector<int> colbeg{0}, rowind;
  std::vector<double> val;
};

// latticeForm - the model over the lattice lat in rationals: the other columns first, then one
// free integer column per basis vector; the model's rows with the lattice point's part moved to
// their sides, then a row for each finite bound of a lattice column (each number exact, and
// held rounded in the doubles as well). integer marks the whole columns.
void latticeForm(pvModelRec& m, const CoinForm& t, const QLattice& lat, Program& p, ExactForm& f,
                 std::vector<char>& integer) {
  const int nr = (int)lat.rest.size(), k = (int)lat.basis.size(), nq = (int)lat.cols.size();
  exactForm(m, t, f);
  // the rows' sides and the bound rows
  const std::vector<char> lost = lostDigits(m);
  std::vector<mpq_class> lo, up;
  for (int i = 0; i < m.m; ++i) {
    lo.push_back(decimal(f.rowlb[i]));
    up.push_back(decimal(f.rowub[i]));
    widen(m, lost, i, std::isfinite(f.rowlb[i]), std::isfinite(f.rowub[i]), lo.back(), up.back());
  }
  std::vector<double> rowlb = f.rowlb, rowub = f.rowub;
  std::vector<std::pair<int, int>> boundRow(nq, {-1, -1});  // (lower, upper) rows
  for (int q = 0; q < nq; ++q) {
    int j = lat.cols[q];
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
      mpq_class part = decimal(m.val[e]) * lat.x0[q];
      lo[m.rowind[e]] -= part;
      up[m.rowind[e]] -= part;
    }
    double l = t.collb[j], u = t.colub[j];
    bool hasLo = std::fabs(l) < COIN_DBL_MAX, hasUp = std::fabs(u) < COIN_DBL_MAX;
    if (!hasLo && !hasUp) continue;
    int row = (int)rowlb.size();
    boundRow[q] = {row, row};
    rowlb.push_back(hasLo ? l : -HUGE_VAL);
    rowub.push_back(hasUp ? u : HUGE_VAL);
    lo.push_back(hasLo ? decimal(l) - lat.x0[q] : mpq_class(0));
    up.push_back(hasUp ? decimal(u) - lat.x0[q] : mpq_class(0));
  }
  const int rows = (int)rowlb.size();
  f.rows = rows;
  f.cols = nr + k;
  f.qrowlb = lo;
  f.qrowub = up;
  f.rowlb = rowlb;
  f.rowub = rowub;
  for (int i = 0; i < rows; ++i) {
    if (std::isfinite(f.rowlb[i])) f.rowlb[i] = lo[i].get_d();
    if (std::isfinite(f.rowub[i])) f.rowub[i] = up[i].get_d();
  }
  f.side.assign(rows, 0.0);
  f.collb.clear();
  f.colub.clear();
  f.cost.clear();
  f.qcost.clear();
  f.qval.clear();
  integer.clear();
  auto take = [&](const std::vector<mpq_class>& column, double lb, double ub, const mpq_class& c, bool whole) {
    for (int i = 0; i < rows; ++i)
      if (sgn(column[i]) != 0) {
        p.rowind.push_back(i);
        p.val.push_back(column[i].get_d());
        f.qval.push_back(column[i]);
      }
    p.colbeg.push_back((int)p.rowind.size());
    f.collb.push_back(lb);
    f.colub.push_back(ub);
    f.qcost.push_back(c);
    f.cost.push_back(c.get_d());
    integer.push_back(whole);
  };
  std::vector<mpq_class> column(rows);
  for (int c = 0; c < nr; ++c) {
    int j = lat.rest[c];
    std::fill(column.begin(), column.end(), mpq_class(0));
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) column[m.rowind[e]] = decimal(m.val[e]);
    auto open = [](double v) { return std::fabs(v) >= COIN_DBL_MAX ? std::copysign(HUGE_VAL, v) : v; };
    take(column, open(t.collb[j]), open(t.colub[j]), decimal(t.obj[j]), m.vartype[j] != 'C');
  }
  for (int b = 0; b < k; ++b) {
    std::fill(column.begin(), column.end(), mpq_class(0));
    mpq_class c = 0;
    for (int q = 0; q < nq; ++q) {
      if (lat.basis[b][q] == 0) continue;
      mpq_class w(lat.basis[b][q]);
      int j = lat.cols[q];
      c += decimal(t.obj[j]) * w;
      for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) column[m.rowind[e]] += decimal(m.val[e]) * w;
      if (boundRow[q].first >= 0) column[boundRow[q].first] += w;
    }
    take(column, -HUGE_VAL, HUGE_VAL, c, true);
  }
  f.colbeg = p.colbeg.data();
  f.rowind = p.rowind.data();
  f.val = p.val.data();
  f.objective = f.cost;
  f.constant = 0;
}

// Most rows that lost digits whose every reading a whole point is checked against (2^n solves).
constexpr size_t MOVED_ROWS = 4;

// completed - x with its integer columns at the whole values of whole (each exact in a double)
// and its continuous columns the best for them (with anyPoint any that hold), solved in
// rationals on the decimals the doubles keep, the rows that lost digits not widened: false when
// a value is no whole number doubles hold, or no continuous values meet the rows, or some other
// reading of the lost digits leaves them none. A whole point that hangs on digits that no double
// holds is no answer (two equality rows with sides of 20 and 22 digits tie X2 and X3 by
// 1101800 X2 + 9800 X3 = 959057236200, which the doubles keep only to some 1E5).
bool completed(pvModelRec& m, const Limits& lim, const std::vector<mpq_class>& whole, std::vector<double>& x,
               bool anyPoint) {
  CoinForm t;
  coinForm(m, t);
  ExactForm f;
  exactForm(m, t, f);
  decimalForm(m, f, false);
  if (anyPoint) {
    std::fill(f.cost.begin(), f.cost.end(), 0.0);
    std::fill(f.qcost.begin(), f.qcost.end(), mpq_class(0));
  }
  f.stopped = lim.stopped;
  f.seconds = std::max(lim.secondsLeft(), 0.01);
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] == 'C') continue;
    double v;
    if (!exactWhole(whole[j], v)) return false;
    f.collb[j] = f.colub[j] = v;
  }
  ExactOutcome r;
  if (!solveExactForm(f, r) || r.status != 0) return false;
  x = r.x;
  // the whole values must stand whatever digits the rows lost: with each such row's sides moved
  // to either end of its rounding (feasibility is convex in the sides, so the corners decide)
  const std::vector<char> lost = lostDigits(m);
  std::vector<int> rows;
  for (int i = 0; i < m.m; ++i)
    if (lost[i]) rows.push_back(i);
  if (rows.size() > MOVED_ROWS) return false;
  std::fill(f.cost.begin(), f.cost.end(), 0.0);
  std::fill(f.qcost.begin(), f.qcost.end(), mpq_class(0));
  const std::vector<mpq_class> lo = f.qrowlb, up = f.qrowub;
  for (unsigned corner = 0; corner < (1u << rows.size()); ++corner) {
    for (size_t k = 0; k < rows.size(); ++k) {
      int i = rows[k];
      mpq_class shift = sideRoom(m, i);
      if (!(corner >> k & 1)) shift = -shift;
      f.qrowlb[i] = lo[i] + shift;
      f.qrowub[i] = up[i] + shift;
    }
    f.seconds = std::max(lim.secondsLeft(), 0.01);
    ExactOutcome c;
    if (!solveExactForm(f, c) || c.status != 0) return false;
  }
  return true;
}

}  // namespace

bool fitsExact(const pvModelRec& m) {
  return m.m <= EXACT_FORM_ROWS && m.n <= EXACT_FORM_COLS && !m.nonlinear && m.quad.empty();
}

ExactMip exactSearch(pvModelRec& m, double limit, long nodes) {
  ExactMip out;
  if (!fitsExact(m)) return out;
  Limits lim{Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit)),
             nodes, [&m] { return callBack(m, PVLOC_MIP, false); }};
  // integer columns open on a side in equality rows are searched over the lattice of those
  // rows' whole solutions, on which a branch on one column at a time creeps a step per node
  CoinForm t;
  coinForm(m, t);
  QLattice lat;
  LatticeKind kind = exactLattice(m, t, lostDigits(m), lat);
  if (kind == LatticeKind::empty) {
    out.status = PVSTATUS_INFEASIBLE;
    return out;
  }
  std::vector<mpq_class> best;
  std::vector<char> integer;
  ExactForm f;
  Program p;
  if (kind == LatticeKind::found) {
    latticeForm(m, t, lat, p, f, integer);
    if (f.rows > EXACT_FORM_ROWS || f.cols > EXACT_FORM_COLS) return out;
  } else {
    exactForm(m, t, f);
    decimalForm(m, f);
    for (int j = 0; j < m.n; ++j) integer.push_back(m.vartype[j] != 'C');
  }
  int st = branchAndBound(f, integer, lim, out, best);
  bool unbounded = st == PVSTATUS_UNBOUNDED;
  if (unbounded) {
    // a relaxation without a bound: any whole point makes the model unbounded (its data are
    // rational), and none makes it empty
    std::fill(f.cost.begin(), f.cost.end(), 0.0);
    std::fill(f.qcost.begin(), f.qcost.end(), mpq_class(0));
    st = branchAndBound(f, integer, lim, out, best);
  }
  if (st == PVSTATUS_GLOBAL_OPTIMUM && kind == LatticeKind::found) {
    // the model's columns from the lattice's coordinates, in whole numbers
    std::vector<mpq_class> y = best;
    const int nr = (int)lat.rest.size();
    best.assign(m.n, mpq_class(0));
    for (int c = 0; c < nr; ++c) best[lat.rest[c]] = y[c];
    for (size_t q = 0; q < lat.cols.size(); ++q) {
      mpq_class v(lat.x0[q]);
      for (size_t b = 0; b < lat.basis.size(); ++b) v += lat.basis[b][q] * y[nr + b];
      best[lat.cols[q]] = v;
    }
  }
  if (st == PVSTATUS_GLOBAL_OPTIMUM && !completed(m, lim, best, out.x, unbounded)) st = PVSTATUS_UNFINISHED;
  if (st == PVSTATUS_GLOBAL_OPTIMUM && unbounded) st = PVSTATUS_UNBOUNDED;
  out.status = st;
  return out;
}

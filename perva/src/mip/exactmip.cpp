// exactmip.cpp - branch and bound in rationals for small integer models at mixed magnitudes.
#include "mip/exactmip.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <charconv>
#include <functional>
#include <map>
#include <queue>
#include <string>

#include "form/form.h"
#include "exact/exact.h"
#include "mip/lattice.h"
#include "mip/wholelattice.h"
#include "mip/mipcheck.h"

namespace pv::mip {

using api::callBack;
using api::douParam;
using api::objectiveAt;

using form::CoinForm;
using form::coinForm;

namespace {

using Clock = std::chrono::steady_clock;

// A node of the search: the columns' bounds it has narrowed to, its parent's exact optimum (a
// bound on its own) and its depth.
struct Node {
  std::vector<double> lo, up;
  std::vector<mpq_class> rlo, rup;  // the sides of the rows that branch
  std::vector<char> rset;           // which of them hold: 1 the lower, 2 the upper
  std::vector<mpq_class> ract, ract2;  // their activities at the parent's and its parent's optima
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

// Significant digits that a double keeps of any decimal: a number that reads back from fewer
// is the decimal it was written as. One that reads back from as many may have been written with
// more (8.096685950015531E8 reads back as 809668595.001553).
constexpr int KEPT_DIGITS = 15;

// digits - the significant digits of the shortest decimal that reads back as v.
int digits(double v) {
  if (!std::isfinite(v) || v == 0) return 0;
  const std::string s = shortest(v);
  return (int)std::count_if(s.begin(), s.begin() + s.find('e'), [](char c) { return c >= '0' && c <= '9'; });
}

// roundingUnit - the step from a double of v's size to the next one up.
double roundingUnit(double v) {
  v = std::fabs(v);
  return std::nextafter(v, HUGE_VAL) - v;
}

// lostDigits - per row of m, true when a number of it may have lost digits to its double: one
// written with as many digits as a double keeps or more, or a side summed of constants that
// reads back only from as many (0.1 + 0.2).
std::vector<char> lostDigits(const pvModelRec& m) {
  std::vector<char> lost(m.m, 0);
  // (a side of 2^52 or more: doubles there keep no fraction, and one written with a fraction
  // may read as a whole number of few digits, 5.070000000278399986E15 as 5.0700000002784E15;
  // and one whose room is a unit of its rounding or more: constants summed into it cancelled,
  // 8.3217601789660067108E17 less a column fixed near it leaving 433280, and lost their digits)
  for (int i = 0; i < m.m; ++i)
    lost[i] = digits(m.rhs[i]) >= KEPT_DIGITS || std::fabs(m.rhs[i]) >= 0x1p52 ||
              (i < (int)m.rhsRoom.size() && m.rhsRoom[i] >= roundingUnit(m.rhs[i]));
  for (int k = 0; k < m.colbeg[m.n]; ++k)
    if (digits(m.val[k]) >= KEPT_DIGITS) lost[m.rowind[k]] = 1;
  return lost;
}

// exactSideRoom - how far a decimal that reads as row i's side's double may lie from that double: half
// a unit of its rounding, or the room the loader found in the side where that is more (the
// reading of the constants summed into it, and the rounding of their sum).
mpq_class exactSideRoom(const pvModelRec& m, int i) {
  mpq_class room = mpq_class(roundingUnit(m.rhs[i])) / 2;
  if (i < (int)m.rhsRoom.size() && room < m.rhsRoom[i]) room = m.rhsRoom[i];
  return room;
}

// widen - row i's sides lo and up (decimals; lb and ub as doubles) where its numbers may have
// lost digits: the doubles' own values widened by its exactSideRoom, so that every decimal that reads
// as its side's double lies within them. An equality row of whole columns whose side lost digits
// is met at the whole point the written decimals meet, and no search here proves a model empty
// on a side's lost digits nor takes a point that no such decimal has.
void widen(const pvModelRec& m, const std::vector<char>& lost, int i, double lb, double ub, mpq_class& lo,
           mpq_class& up) {
  if (!lost[i]) return;
  const mpq_class room = exactSideRoom(m, i);
  if (std::isfinite(lb)) lo = mpq_class(lb) - room;
  if (std::isfinite(ub)) up = mpq_class(ub) + room;
}

// decimalForm - f (m's program) with its matrix, sides and costs as the decimals they were read
// from, the sides widened where wide.
void decimalForm(const pvModelRec& m, exact::ExactForm& f, bool wide = true) {
  f.qval.clear();
  for (int k = 0; k < f.colbeg[f.cols]; ++k) f.qval.push_back(decimal(f.val[k]));
  f.qrowlb.clear();
  f.qrowub.clear();
  const std::vector<char> lost = lostDigits(m);
  for (int i = 0; i < f.rows; ++i) {
    f.qrowlb.push_back(decimal(f.rowlb[i]));
    f.qrowub.push_back(decimal(f.rowub[i]));
    if (wide) widen(m, lost, i, f.rowlb[i], f.rowub[i], f.qrowlb[i], f.qrowub[i]);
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
  long long work;                  // the count of work (ExactMip's) at which the search ends
  Clock::time_point deadline;      // the model's time limit (none: the clock's last point)
  long nodes;
  std::function<bool()> stopped;
  double absGap = 0, relGap = 0;  // the model's own optimality gaps
  long turn = 0;                   // nodes of each turn of depth first (none: best bound first)
  const mpq_class* cut = nullptr;  // a cost to beat, the model's (none: any point)
  // workLeft - the work that out's count leaves a solve (at least a little, to settle a point)
  long long workLeft(const ExactMip& out) const { return std::max(work - out.work, exact::EXACT_FORM_WORK / 500); }
  // timeUp - true once the model's time limit has passed, which out then notes
  bool timeUp(ExactMip& out) const {
    out.timeUp = out.timeUp || (deadline != Clock::time_point::max() && Clock::now() >= deadline);
    return out.timeUp;
  }
  // over - true when the search ends: its work spent, the host's stop or the time limit
  bool over(ExactMip& out) const { return out.work >= work || out.stopped || timeUp(out); }
  // stopFor - the rational simplex's stop in the search whose outcome is out: the host's stop or
  // the time limit, each noted in out
  std::function<bool()> stopFor(ExactMip& out) const {
    return [this, &out] { return (out.stopped = out.stopped || stopped()) || timeUp(out); };
  }
  // closed - true when a bound cannot beat the best cost by more than the model's gaps or the
  // rounding of the objective in a double: the optimum then prints as the best point's value (a
  // continuous column that must leave its bound by 1/36 to let two free integers be whole costs
  // 1.3E-4 of an objective of 7.8E25, and the bound moves along their row without end).
  bool closed(const mpq_class& bound, const mpq_class& best) const {
    double size = std::fabs(best.get_d());
    double gap = std::max({absGap, relGap * size, 4 * DBL_EPSILON * size});
    return bound >= best - mpq_class(gap);
  }
};

// solved - f solved in rationals within the work that lim leaves out, whose count takes the
// solve's work: true when settled, with r filled (solveExactForm).
bool solved(const Limits& lim, exact::ExactForm& f, exact::ExactOutcome& r, ExactMip& out) {
  f.work = lim.workLeft(out);
  const bool settled = exact::solveExactForm(f, r);
  out.work += r.work;
  return settled;
}

// dive - from x0, a point of the program f within the bounds lo and up, the integer columns
// fixed one at a time at the whole value nearest theirs (the nearest of all first, the other
// side where that has no point) and the program solved again each time: true with a whole point
// x and its cost z (costs cost) when the fixings meet one.
bool dive(const exact::ExactForm& f, const std::vector<double>& lo, const std::vector<double>& up,
          const std::vector<mpq_class>& x0, const std::vector<char>& integer, const std::vector<mpq_class>& cost,
          const Limits& lim, ExactMip& out, std::vector<mpq_class>& x, mpq_class& z) {
  const int n = f.cols;
  exact::ExactForm g = f;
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
      exact::ExactForm h = g;
      h.collb[at] = h.colub[at] = v;
      exact::ExactOutcome w;
      if (!solved(lim, h, w, out)) return false;
      out.pivots += w.pivots;
      if (w.status != 0) continue;
      g = std::move(h);
      x = w.exact;
      moved = true;
    }
    if (!moved || lim.over(out)) return false;
  }
  return false;
}

// Branch - where a node branches: an integer column or a narrow row (its place among them),
// and the column's value or the row's activity there.
struct Branch {
  int column = -1, row = -1;
  mpq_class value;
  std::vector<mpq_class> act;  // the activities of the rows that branch
};

// branchOf - where the node nd with the optimum x branches: a binary column off a whole number
// first, however near it lies (a big-M row lets 4E-6 of one open a column that 0 holds at 0),
// then a narrow row off a whole number (the whole combination of a binary column of the
// lattice: the branches on the lattice's coordinates would creep), else the integer column
// farthest from a whole number; none where x is whole. narrowAt: each row's place among the
// narrow ones, or -1; those placed from steady on branch only where the branches on columns
// that made the node and its parent left their activity between the same whole numbers (they
// stand for a combination the columns' branches trade along, one column or two at a time: a
// thin row 1.49E11 X3 - 5.95E11 X4 moves X3 - 4 X4 by parts in 1E7 while X3 and X4 creep down
// a step a node).
Branch branchOf(const exact::ExactForm& f, const std::vector<char>& integer, const std::vector<int>& narrowAt,
                const Node& nd, const std::vector<mpq_class>& x, size_t steady) {
  Branch br;
  bool binary = false;
  mpq_class far = 0;
  for (int j = 0; j < f.cols; ++j) {
    if (!integer[j] || x[j].get_den() == 1) continue;
    mpq_class d = fraction(x[j]);
    bool bin = nd.up[j] - nd.lo[j] <= 1;
    if (br.column < 0 || (bin && !binary) || (bin == binary && d > far)) br.column = j, far = d, binary = bin;
  }
  if (br.column >= 0) br.value = x[br.column];
  if (binary || nd.rlo.empty()) return br;
  std::vector<mpq_class>& act = br.act;
  act.assign(nd.rlo.size(), mpq_class(0));
  for (int j = 0; j < f.cols; ++j)
    for (int e = f.colbeg[j]; e < f.colbeg[j + 1]; ++e)
      if (narrowAt[f.rowind[e]] >= 0 && sgn(x[j]) != 0) act[narrowAt[f.rowind[e]]] += f.qval[e] * x[j];
  for (size_t k = 0; k < act.size(); ++k)
    if (act[k].get_den() != 1 && (k < steady || (k < nd.ract.size() && floorOf(nd.ract[k]) == floorOf(act[k])) ||
                                  (k < nd.ract2.size() && floorOf(nd.ract2[k]) == floorOf(act[k])))) {
      br.row = (int)k;
      br.value = act[k];
      break;
    }
  return br;
}

// edgeSplit - the children of a node (copies down and upper) whose column's branch br lies
// beyond the whole numbers that doubles hold, split instead at their edge: the part within them
// and the part beyond. False where the node lies beyond them already.
bool edgeSplit(const Branch& br, Node& down, Node& upper) {
  const int j = br.column;
  if (br.value > 0 && down.lo[j] < WHOLE_LIMIT) {
    down.up[j] = WHOLE_LIMIT - 1;
    upper.lo[j] = WHOLE_LIMIT;
    return true;
  }
  if (br.value < 0 && upper.up[j] > -WHOLE_LIMIT) {
    down.up[j] = -WHOLE_LIMIT;
    upper.lo[j] = -WHOLE_LIMIT + 1;
    return true;
  }
  return false;
}

// branchChildren - the children of a node (copies down and upper) at br: a column's branch beyond
// the whole numbers that doubles hold splits at their edge (edgeSplit); false where the node lies
// beyond them already.
bool branchChildren(const Branch& br, Node& down, Node& upper) {
  down.ract2 = upper.ract2 = down.ract;
  down.ract = upper.ract = br.act;
  mpz_class b = floorOf(br.value);
  if (br.row >= 0) {
    down.rup[br.row] = b;
    down.rset[br.row] |= 2;
    upper.rlo[br.row] = b + 1;
    upper.rset[br.row] |= 1;
    return true;
  }
  double v;
  if (!exactWhole(mpq_class(b), v) || std::fabs(v) >= WHOLE_LIMIT) return edgeSplit(br, down, upper);
  down.up[br.column] = v;
  upper.lo[br.column] = v + 1;
  return true;
}

// rootNode - the search's first node: f's bounds, an integer column's at the whole numbers
// within them, and the sides of the narrow rows; narrowAt: each row's place among them, or -1.
// False where an integer column has no whole value within its bounds.
bool rootNode(const exact::ExactForm& f, const std::vector<char>& integer, const std::vector<int>& narrow, Node& root,
              std::vector<int>& narrowAt) {
  root = Node{f.collb, f.colub, {}, {}, {}, {}, {}, mpq_class(0), 0};
  narrowAt.assign(f.rows, -1);
  for (size_t k = 0; k < narrow.size(); ++k) {
    root.rlo.push_back(f.qrowlb[narrow[k]]);
    root.rup.push_back(f.qrowub[narrow[k]]);
    root.rset.push_back((std::isfinite(f.rowlb[narrow[k]]) ? 1 : 0) | (std::isfinite(f.rowub[narrow[k]]) ? 2 : 0));
    narrowAt[narrow[k]] = (int)k;
  }
  for (int j = 0; j < f.cols; ++j) {
    if (!integer[j]) continue;
    if (std::isfinite(root.lo[j])) root.lo[j] = std::ceil(root.lo[j]);
    if (std::isfinite(root.up[j])) root.up[j] = std::floor(root.up[j]);
    if (root.lo[j] > root.up[j]) return false;
  }
  return true;
}

// rationalBranchAndBound - the program f with the columns marked in integer searched for whole values
// in rationals: the optimum's exact values into best (empty where f has no columns), status as
// ExactMip's (PVSTATUS_UNBOUNDED: the relaxation is). The rows narrow (each the whole
// combination of a binary column, both sides finite) branch first where their activity is no
// whole number.
int rationalBranchAndBound(exact::ExactForm& f, const std::vector<char>& integer, const std::vector<int>& narrow,
                   const Limits& lim, ExactMip& out, std::vector<mpq_class>& best, const mpq_class* cut = nullptr,
                   size_t steady = SIZE_MAX) {
  std::vector<mpq_class> cost = f.qcost;
  if (cost.empty())
    for (double c : f.cost) cost.emplace_back(c);
  f.stopped = lim.stopFor(out);
  // (the narrowed sides go back to f at the end)
  struct Sides {
    exact::ExactForm& f;
    const std::vector<mpq_class> qlo, qup;
    const std::vector<double> lo, up;
    ~Sides() { f.qrowlb = qlo, f.qrowub = qup, f.rowlb = lo, f.rowub = up; }
  } keep{f, f.qrowlb, f.qrowub, f.rowlb, f.rowub};
  Node root;
  std::vector<int> narrowAt;
  if (!rootNode(f, integer, narrow, root, narrowAt)) return PVSTATUS_INFEASIBLE;
  bool have = cut != nullptr, found = false;  // (a cost to beat prunes as a whole point's would)
  mpq_class bestCost;                         // in the solvers' sense (a minimum)
  if (cut) bestCost = *cut;
  // Best bound first. With turns (lim.turn nodes each), until the first whole point, turns of
  // depth first (the nearer branch first, the plunge going on where it stopped) and of best
  // bound first: along a row's thin lattice, nodes whose bounds differ by parts in 1E16 send a
  // search by bound from one end to the other a step each, where a plunge meets a whole point;
  // a plunge may go down a branch that holds none, where the search by bound finds one at once.
  std::priority_queue<Node, std::vector<Node>, Later> open;
  std::vector<Node> plunge{root};
  auto plunging = [&] { return !have && lim.turn > 0 && out.nodes / lim.turn % 2 == 0; };
  auto next = [&](Node& nd) {
    if (have) {
      for (Node& p : plunge) open.push(std::move(p));
      plunge.clear();
    }
    if (!plunge.empty() && (plunging() || open.empty())) {
      nd = std::move(plunge.back());
      plunge.pop_back();
      return true;
    }
    if (open.empty()) return false;
    nd = open.top();
    open.pop();
    return true;
  };
  Node nd;
  std::vector<mpq_class> aside;  // the bounds of the nodes set aside beyond 2^53
  while (next(nd)) {
    if (out.nodes >= lim.nodes || lim.over(out)) return PVSTATUS_UNFINISHED;
    if (have && lim.closed(nd.bound, bestCost)) continue;
    ++out.nodes;
    f.collb = nd.lo;
    f.colub = nd.up;
    for (size_t k = 0; k < narrow.size(); ++k) {
      f.qrowlb[narrow[k]] = nd.rlo[k];
      f.qrowub[narrow[k]] = nd.rup[k];
      f.rowlb[narrow[k]] = nd.rset[k] & 1 ? nd.rlo[k].get_d() : -HUGE_VAL;
      f.rowub[narrow[k]] = nd.rset[k] & 2 ? nd.rup[k].get_d() : HUGE_VAL;
    }
    exact::ExactOutcome r;
    // (an unbounded relaxation is for the search in doubles, which has its ray and a point)
    if (!solved(lim, f, r, out) || r.status < 0) return PVSTATUS_UNFINISHED;
    // an unbounded relaxation at the root: the model is unbounded or has no point at all
    if (r.status == 2) return nd.depth == 0 ? PVSTATUS_UNBOUNDED : PVSTATUS_UNFINISHED;
    out.pivots += r.pivots;
    if (r.status == 1) continue;  // no point, certified
    mpq_class value = costAt(cost, r.exact);
    if (nd.depth == 0) out.bound = value.get_d();
    if (have && lim.closed(value, bestCost)) continue;
    Branch br = branchOf(f, integer, narrowAt, nd, r.exact, steady);
    if (br.column < 0 && br.row < 0) {
      best = r.exact;
      bestCost = value;
      have = found = true;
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
        have = found = true;
        if (lim.closed(value, bestCost)) continue;
      }
    }
    Node down = nd, upper = nd;
    if (!branchChildren(br, down, upper)) {  // a branch that doubles cannot bound, wholly out there
      aside.push_back(value);
      continue;
    }
    down.bound = upper.bound = value;
    down.depth = upper.depth = nd.depth + 1;
    if (!plunging()) {
      open.push(std::move(down));
      open.push(std::move(upper));
    } else if (br.value - floorOf(br.value) >= mpq_class(1, 2)) {
      plunge.push_back(std::move(down));
      plunge.push_back(std::move(upper));
    } else {
      plunge.push_back(std::move(upper));
      plunge.push_back(std::move(down));
    }
  }
  // a node set aside beyond 2^53 leaves the search undecided unless the point found, or the cost
  // to beat, is as good as its bound
  for (const mpq_class& v : aside)
    if (!have || !lim.closed(v, bestCost)) {
      out.beyond = true;
      return PVSTATUS_UNFINISHED;
    }
  if (found) return PVSTATUS_GLOBAL_OPTIMUM;
  return cut ? PVSTATUS_CUTOFF : PVSTATUS_INFEASIBLE;  // (none beats the cost to beat)
}

// QLattice - the whole values of the integer columns cols that equality rows allow, in whole
// numbers of any size: x0 + K z for whole z, K's columns in basis; rest: the other columns.
struct QLattice {
  std::vector<int> cols, rest;
  std::vector<mpz_class> x0;
  std::vector<std::vector<mpz_class>> basis;  // each over cols
};

using ZRow = std::vector<mpz_class>;

// fixedIn - true when column j's bounds in t fix it.
bool fixedIn(const CoinForm& t, int j) { return t.collb[j] == t.colub[j]; }

// Whole values of a row's integer combination within its side's room that the search takes one
// at a time, at most: at once, or where the search of the rows as ranges ends undecided.
constexpr int FEW_VALUES = 32, SOME_VALUES = 512;

// divisor - the greatest rational that divides the coefficients of terms (pairs of a column and
// its coefficient), the first count of them: the least step of their whole combination; 0 where
// there are none.
template <class Terms>
mpq_class divisor(const Terms& terms, size_t count = SIZE_MAX) {
  mpz_class num = 0, den = 1;
  for (const auto& [j, a] : terms) {
    if (count-- == 0) break;
    num = gcd(num, mpz_class(abs(a.get_num())));
    den = lcm(den, mpz_class(a.get_den()));
  }
  return mpq_class(num, den);  // (already in lowest terms)
}

// A row in rationals: its coefficients by column, its side, and how far a reading of the sides
// that lost digits may move that side.
struct QRow {
  std::map<int, mpq_class> coef;
  mpq_class side, room;
};

// lostRows - the rows over integer columns alone that m's equality rows whose sides lost digits
// give, each where a single whole value of its integer combination lies within its side's room:
// the continuous columns taken out by the other equality rows (in rationals, on the decimals;
// the exact rows first, a row whose side lost digits adding its room to those it is taken
// from), the columns that t's bounds fix put in. Such a row's side then stands for the decimal
// that reads as its double and whole columns meet (a side of 18 digits, 2.74742261994856806E16,
// has room 2, where the whole columns move their sum in tens). many: the rows whose combination
// has more values than one, each at its least value with the number of the others as its room.
// False where a row has no whole value within its room: no whole point meets the rows.
bool lostRows(const pvModelRec& m, const CoinForm& t, const std::vector<char>& lost, std::vector<QRow>& out,
              std::vector<QRow>& many) {
  out.clear();
  many.clear();
  std::vector<QRow> rows(m.m);
  for (int j = 0; j < m.n; ++j)
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) {
      const int i = m.rowind[e];
      if (m.val[e] == 0 || m.contype[i] != 'E') continue;
      if (fixedIn(t, j)) rows[i].side -= decimal(m.val[e]) * decimal(t.collb[j]);
      else rows[i].coef[j] += decimal(m.val[e]);
    }
  bool any = false;
  for (int i = 0; i < m.m; ++i) {
    if (m.contype[i] != 'E') continue;
    rows[i].side += lost[i] ? mpq_class(m.rhs[i]) : decimal(m.rhs[i]);  // (as widen reads it)
    if (lost[i]) rows[i].room = exactSideRoom(m, i);
    any = any || lost[i];
  }
  if (!any) return true;
  // the continuous columns out of the other rows, each by a row that holds it
  std::vector<char> pivot(m.m, 0);
  for (int pass = 0; pass < 2; ++pass)
    for (int p = 0; p < m.m; ++p) {
      if (m.contype[p] != 'E' || (bool)lost[p] != (pass == 1)) continue;
      int c = -1;
      for (const auto& [j, a] : rows[p].coef)
        if (m.vartype[j] == 'C') c = j;
      if (c < 0) continue;
      pivot[p] = 1;
      const QRow by = rows[p];
      const mpq_class pa = by.coef.at(c);
      for (int i = 0; i < m.m; ++i) {
        auto at = rows[i].coef.find(c);
        if (pivot[i] || m.contype[i] != 'E' || at == rows[i].coef.end()) continue;
        const mpq_class f = at->second / pa;
        for (const auto& [j, a] : by.coef) {
          mpq_class& v = rows[i].coef[j];
          v -= f * a;
          if (sgn(v) == 0) rows[i].coef.erase(j);
        }
        rows[i].side -= f * by.side;
        rows[i].room += abs(f) * by.room;
      }
    }
  for (int i = 0; i < m.m; ++i) {
    const QRow& r = rows[i];
    if (m.contype[i] != 'E' || pivot[i] || sgn(r.room) == 0 ||
        std::any_of(r.coef.begin(), r.coef.end(), [&](const auto& e) { return m.vartype[e.first] == 'C'; }))
      continue;
    // the whole multiples of the coefficients' divisor within the side's room
    const mpq_class g = divisor(r.coef);
    if (g == 0) {
      if (r.side - r.room > 0 || r.side + r.room < 0) return false;
      continue;
    }
    const mpz_class lo = -floorOf(-(r.side - r.room) / g), hi = floorOf((r.side + r.room) / g);
    if (hi < lo) return false;
    QRow w;
    for (const auto& [j, a] : r.coef) w.coef[j] = mpq_class(a / g);
    w.side = lo;
    w.room = hi - lo;
    (hi == lo ? out : many).push_back(w);
  }
  return true;
}

// exactLattice - the lattice of m's equality rows that hold an integer column open on a side in
// t or wider than span and whose numbers lost no digits, and of those rows over integer columns
// alone in whole (as lostRows gives them) that hold such a column, from their decimals exactly,
// in whole numbers of any size. Columns that t's bounds fix are numbers of the sides.
LatticeKind exactLattice(const pvModelRec& m, const CoinForm& t, const std::vector<char>& lost, double span,
                         const std::vector<QRow>& whole, QLattice& lat) {
  lat = QLattice();
  LatticeRows lr = latticeRows(m, t, &lost, span);
  std::vector<QRow> extra;
  for (const QRow& r : whole)
    if (std::any_of(r.coef.begin(), r.coef.end(), [&](const auto& e) { return openColumn(m, t, e.first, span); }))
      extra.push_back(r);
  for (const QRow& r : extra)
    for (const auto& [j, a] : r.coef)
      if (lr.where[j] < 0) {
        lr.where[j] = (int)lr.cols.size();
        lr.cols.push_back(j);
      }
  for (std::vector<int>* side : {&lr.cols, &lr.cont}) {
    std::vector<int> kept;
    for (int j : *side) {
      lr.where[j] = fixedIn(t, j) ? -1 : (int)kept.size();
      if (!fixedIn(t, j)) kept.push_back(j);
    }
    *side = kept;
  }
  lat.cols = lr.cols;
  const int nj = (int)lr.cols.size(), nc = (int)lr.cont.size();
  std::vector<ZRow> eq;  // over the integer columns, the continuous ones, the right-hand side
  for (int i : lr.rows) {
    // the row's decimals, scaled to whole numbers
    std::vector<mpq_class> row(nj + nc + 1);
    row[nj + nc] = decimal(m.rhs[i]);
    for (const auto& [j, a] : lr.entries[i]) {
      if (fixedIn(t, j)) row[nj + nc] -= decimal(a) * decimal(t.collb[j]);
      else row[m.vartype[j] == 'C' ? nj + lr.where[j] : lr.where[j]] = decimal(a);
    }
    mpz_class scale = 1;
    for (const mpq_class& v : row) scale = lcm(scale, mpz_class(v.get_den()));
    ZRow z(nj + nc + 1);
    for (int c = 0; c <= nj + nc; ++c) z[c] = mpz_class(row[c] * scale);
    divideByGcd(z);
    eq.push_back(z);
  }
  for (const QRow& r : extra) {
    ZRow z(nj + nc + 1);
    for (const auto& [j, a] : r.coef) z[lr.where[j]] = a.get_num();
    z[nj + nc] = r.side.get_num();
    eq.push_back(z);
  }
  LatticeKind kind = wholeSolutions(eq, nj, nc, lat.x0, lat.basis);
  if (kind != LatticeKind::found) return kind;
  for (int j = 0; j < m.n; ++j)
    if (lr.where[j] < 0 || m.vartype[j] == 'C') lat.rest.push_back(j);
  return LatticeKind::found;
}

// latticeColumn - true when column j is one of lat's.
bool latticeColumn(const QLattice& lat, int j) {
  return std::find(lat.cols.begin(), lat.cols.end(), j) != lat.cols.end();
}

// joinColumns - lat with the integer columns of rows that it leaves out taken in, each free along
// a unit vector of its own (its bounds then rows of the lattice's form), so that slabReduce
// keeps every row: a search that branched on such a column beside the lattice crept along the
// row a step a node (X4 beside X6 in 16667 X6 - 1083 X4 within a room of 48 values, over 3.5E10
// values of X4). Continuous columns, or those t fixes, leave their rows out as before.
void joinColumns(const pvModelRec& m, const CoinForm& t, const std::vector<QRow>& rows, QLattice& lat) {
  for (const QRow& r : rows) {
    if (std::any_of(r.coef.begin(), r.coef.end(),
                    [&](const auto& e) { return m.vartype[e.first] == 'C' || fixedIn(t, e.first); }))
      continue;
    for (const auto& [j, a] : r.coef) {
      if (latticeColumn(lat, j)) continue;
      lat.cols.push_back(j);
      lat.x0.push_back(0);
      for (auto& b : lat.basis) b.push_back(0);
      lat.basis.emplace_back(lat.cols.size(), mpz_class(0));
      lat.basis.back().back() = 1;
      lat.rest.erase(std::remove(lat.rest.begin(), lat.rest.end(), j), lat.rest.end());
    }
  }
}

// formRows - the rows of latticeForm's program of m over lat: m's, and one for each column of
// lat with a finite bound in t.
int formRows(const pvModelRec& m, const CoinForm& t, const QLattice& lat) {
  int rows = m.m;
  for (int j : lat.cols) rows += std::fabs(t.collb[j]) < COIN_DBL_MAX || std::fabs(t.colub[j]) < COIN_DBL_MAX;
  return rows;
}

// slabReduce - lat's basis made short with the whole combination of each of rows (between its
// side and its side and room) over lat's columns counted as one more coordinate, lat's point
// moved by whole steps of it towards the rows' middles: all but a few of the vectors then move
// the combinations by little, so that the search branches across the rows where a branch on a
// column moved the point a step along them. A row with a column outside lat is left out.
void slabReduce(const std::vector<QRow>& rows, QLattice& lat) {
  const int n = (int)lat.cols.size();
  std::vector<const QRow*> in;
  for (const QRow& r : rows)
    if (std::all_of(r.coef.begin(), r.coef.end(), [&](const auto& e) { return latticeColumn(lat, e.first); }))
      in.push_back(&r);
  if (in.empty()) return;
  auto extended = [&](std::vector<mpz_class> v, bool point) {
    for (const QRow* r : in) {
      mpq_class a = 0;
      for (int q = 0; q < n; ++q)
        if (auto at = r->coef.find(lat.cols[q]); at != r->coef.end()) a += at->second * v[q];
      if (point) a -= r->side + r->room / 2;
      v.push_back(floorOf(a));
    }
    return v;
  };
  std::vector<std::vector<mpz_class>> basis;
  for (const auto& b : lat.basis) basis.push_back(extended(b, false));
  std::vector<mpz_class> x0 = extended(lat.x0, true);
  reduceBasis(basis, x0);
  for (auto& b : basis) b.resize(n);
  x0.resize(n);
  lat.basis = basis;
  lat.x0 = x0;
}

// slabLattice - the whole points of the integer columns of rows as lat, every one of them (the
// basis of unit vectors made short by slabReduce): false where a row holds a column not whole
// or fixed, or the rows hold fewer than two columns.
bool slabLattice(const pvModelRec& m, const CoinForm& t, const std::vector<QRow>& rows, QLattice& lat) {
  lat = QLattice();
  for (const QRow& r : rows)
    for (const auto& [j, c] : r.coef) {
      if (fixedIn(t, j) || m.vartype[j] == 'C') return false;
      if (!latticeColumn(lat, j)) lat.cols.push_back(j);
    }
  const int n = (int)lat.cols.size();
  if (n < 2) return false;
  lat.basis.assign(n, std::vector<mpz_class>(n, mpz_class(0)));
  for (int q = 0; q < n; ++q) lat.basis[q][q] = 1;
  lat.x0.assign(n, mpz_class(0));
  slabReduce(rows, lat);
  for (int j = 0; j < m.n; ++j)
    if (!latticeColumn(lat, j)) lat.rest.push_back(j);
  return true;
}

// Bounds of an integer column more than this apart: a branch on it may creep along an equality
// row too long for the search, which then takes the row's lattice.
constexpr double WIDE_SPAN = 1e6;

// Program - an ExactForm's matrix, owned.
struct Program {
  std::vector<int> colbeg{0}, rowind;
  std::vector<double> val;
};

// latticeForm - the model over the lattice lat in rationals: the other columns first, then one
// free integer column per basis vector; the model's rows with the lattice point's part moved to
// their sides, then a row for each finite bound of a lattice column (each number exact, and
// held rounded in the doubles as well). integer marks the whole columns.
void latticeForm(pvModelRec& m, const CoinForm& t, const QLattice& lat, Program& p, exact::ExactForm& f,
                 std::vector<char>& integer, std::vector<int>& narrow) {
  const int nr = (int)lat.rest.size(), k = (int)lat.basis.size(), nq = (int)lat.cols.size();
  exact::exactForm(m, t, f);
  // the rows' sides and the bound rows
  const std::vector<char> lost = lostDigits(m);
  std::vector<mpq_class> lo, up;
  for (int i = 0; i < m.m; ++i) {
    lo.push_back(decimal(f.rowlb[i]));
    up.push_back(decimal(f.rowub[i]));
    widen(m, lost, i, f.rowlb[i], f.rowub[i], lo.back(), up.back());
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
    if (hasLo && hasUp && u - l <= 1) narrow.push_back(row);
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

// completed - x with its integer columns at the whole values of whole (each exact in a double)
// and its continuous columns the best for them (with anyPoint any that hold), solved in
// rationals on the model's decimals: false when a value is no whole number doubles hold (one
// past them marks out beyond) or no continuous values meet the rows. A side written with more digits than a double keeps stands
// for every decimal that reads as its double, as the rows of any answer hold to the rounding of
// their terms (glpsol and the cbc command meet a side of 19 digits 3E-4 off its double at the
// optimum that its written digits have); where the decimals the doubles give back are met as
// well, at a cost within the search's gap, the point meets them.
bool completed(pvModelRec& m, const Limits& lim, ExactMip& out, const std::vector<mpq_class>& whole,
               std::vector<double>& x, bool anyPoint) {
  CoinForm t;
  coinForm(m, t);
  exact::ExactForm f;
  exact::exactForm(m, t, f);
  f.stopped = lim.stopped;
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] == 'C') continue;
    double v;
    if (!exactWhole(whole[j], v)) {
      out.beyond = out.beyond || whole[j].get_den() == 1;  // (a whole number past those doubles hold)
      return false;
    }
    f.collb[j] = f.colub[j] = v;
  }
  auto solve = [&](bool wide, exact::ExactOutcome& r) {
    decimalForm(m, f, wide);
    if (anyPoint) {
      std::fill(f.cost.begin(), f.cost.end(), 0.0);
      std::fill(f.qcost.begin(), f.qcost.end(), mpq_class(0));
    }
    return solved(lim, f, r, out) && r.status == 0;
  };
  exact::ExactOutcome r, c;
  if (!solve(true, r)) return false;
  bool lost = false;
  for (char l : lostDigits(m)) lost = lost || l;
  if (lost && solve(false, c) && lim.closed(costAt(f.qcost, r.exact), costAt(f.qcost, c.exact))) r = c;
  x = r.x;
  return true;
}

// limitsOf - the search's limits for m: work, the time limit's seconds from now (HUGE_VAL:
// none), nodes, turns of turn nodes, the model's own gaps and the host's stop.
Limits limitsOf(pvModelRec& m, long long work, double seconds, long nodes, long turn) {
  const Clock::time_point end =
      seconds < 1e9 ? Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))
                    : Clock::time_point::max();
  Limits lim{work, end, nodes, [&m] { return callBack(m, PVLOC_MIP, false); }};
  lim.turn = turn;
  lim.absGap = douParam(m, PVPAR_MIP_ABSGAP, 1e-10);
  lim.relGap = douParam(m, PVPAR_MIP_RELGAP, 0.0);
  return lim;
}

}  // namespace

bool exactCompletion(pvModelRec& m, std::vector<double>& x, bool anyPoint) {
  if (!fitsExact(m) || (int)x.size() != m.n) return false;
  const Limits lim = limitsOf(m, EXACT_FIRST_WORK, HUGE_VAL, 0, 0);
  std::vector<mpq_class> whole(m.n);
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') whole[j] = std::round(x[j]);
  ExactMip out;
  return completed(m, lim, out, whole, x, anyPoint);
}

namespace {

// Whole combinations of a row's integer columns that the search branches on, and the columns
// that one takes, at most.
constexpr int AGGREGATE_ROWS = 8;
constexpr size_t AGGREGATE_COLUMNS = 6;

// takenOut - rows (byRow's terms of f's integer columns wider than binaries, each row's source
// in f's rows) with more rows: f's rows with a continuous column taken out by an equality row of
// f that holds it beside integer columns alone, their terms so combined. Only rows that keep
// another continuous column, which leaves their combination a range of values (X6 of 0.0222
// X6 within 0 and 5.14E6 leaves 114 of 639 X4 + 3455 X5); a row left over whole columns alone
// is an equality of the lattice's kind, where such a branch only adds work.
void takenOut(const exact::ExactForm& f, const std::vector<char>& integer,
              std::vector<std::vector<std::pair<int, mpq_class>>>& byRow, std::vector<int>& source) {
  const int rows = f.rows;
  std::vector<int> alone(rows, -1);      // the row's one continuous column, or -1 (-2: more)
  std::vector<char> wholeRest(rows, 1);  // whether its other columns are integer ones wider than binaries
  std::vector<std::vector<std::pair<int, mpq_class>>> continuous(rows);
  for (int j = 0; j < f.cols; ++j)
    for (int e = f.colbeg[j]; e < f.colbeg[j + 1]; ++e) {
      const int i = f.rowind[e];
      const mpq_class a = f.qval.empty() ? mpq_class(f.val[e]) : f.qval[e];
      if (sgn(a) == 0) continue;
      if (integer[j]) {
        wholeRest[i] = wholeRest[i] && !(f.colub[j] - f.collb[j] <= 1);
        continue;
      }
      continuous[i].emplace_back(j, a);
      alone[i] = alone[i] == -1 ? j : -2;
    }
  for (int p = 0; p < rows; ++p) {
    if (alone[p] < 0 || !wholeRest[p] || byRow[p].empty() || !std::isfinite(f.rowlb[p]) ||
        f.qrowlb[p] != f.qrowub[p] || f.rowlb[p] != f.rowub[p])
      continue;
    const int c = alone[p];
    const mpq_class pc = continuous[p][0].second;
    for (int i = 0; i < rows; ++i) {
      if (i == p || continuous[i].size() < 2) continue;
      for (const auto& [j, a] : continuous[i]) {
        if (j != c) continue;
        std::map<int, mpq_class> terms;
        for (const auto& [k, b] : byRow[i]) terms[k] += b;
        for (const auto& [k, b] : byRow[p]) terms[k] -= a / pc * b;
        std::vector<std::pair<int, mpq_class>> row;
        for (const auto& [k, b] : terms)
          if (sgn(b) != 0) row.emplace_back(k, b);
        byRow.push_back(row);
        source.push_back(i);
      }
    }
  }
}

// aggregates - f (its matrix in p, or in a form p copies it from) given rows to branch on: for
// each row with finite sides, the whole combinations of its integer columns taken by size (the
// two largest, the three largest, ...), each over the greatest common divisor of its
// coefficients, where that divisor exceeds the width of the row's sides; of combinations with
// one divisor, the widest. A branch on one column at a time creeps where such a combination
// must step: 215000 X6 + 3850000 X8 takes multiples of 5000, and a side 27.35 past one is met
// only by a continuous column of the row far from its cheap value, which the relaxation never
// moves while X6 and X8 trade places a unit at a time.
void aggregates(exact::ExactForm& f, const std::vector<char>& integer, Program& p, std::vector<int>& narrow) {
  std::vector<std::vector<std::pair<int, mpq_class>>> byRow(f.rows);
  // (binary columns branch first, and in a combination would set its step to theirs)
  for (int j = 0; j < f.cols; ++j)
    for (int e = f.colbeg[j]; e < f.colbeg[j + 1]; ++e)
      if (integer[j] && !(f.colub[j] - f.collb[j] <= 1))
        byRow[f.rowind[e]].emplace_back(j, f.qval.empty() ? mpq_class(f.val[e]) : f.qval[e]);
  // (and after them each row's with the continuous column taken out that an equality row holds
  // beside integer columns alone: -8 X2 + 3 X5 = -107.72 takes X2 out of 4040000 X2 + 639000 X4
  // + 1940000 X5 + 0.0222 X6 = -4.93E7, whose combination then steps in 639 X4 + 3455 X5)
  std::vector<int> source(f.rows);
  for (int i = 0; i < f.rows; ++i) source[i] = i;
  takenOut(f, integer, byRow, source);
  // the combinations: by row, column and whole coefficient
  std::vector<std::vector<std::pair<int, mpz_class>>> found;
  for (size_t r = 0; r < byRow.size() && (int)found.size() < AGGREGATE_ROWS; ++r) {
    auto& terms = byRow[r];
    const int i = source[r];
    if (terms.size() < 2 || !std::isfinite(f.rowlb[i]) || !std::isfinite(f.rowub[i])) continue;
    const mpq_class width = f.qrowub[i] - f.qrowlb[i];
    std::stable_sort(terms.begin(), terms.end(),
                     [](const auto& a, const auto& b) { return abs(a.second) > abs(b.second); });
    mpq_class last = -1;
    size_t keep = 0;
    // take - the combination of the keep largest columns, over their divisor last
    auto take = [&] {
      std::vector<std::pair<int, mpz_class>> row;
      for (size_t t = 0; t < keep; ++t) row.emplace_back(terms[t].first, mpz_class(terms[t].second / last));
      found.push_back(row);
    };
    for (size_t k = 1; k < terms.size() && k < AGGREGATE_COLUMNS && (int)found.size() < AGGREGATE_ROWS; ++k) {
      const mpq_class g = divisor(terms, k + 1);
      if (g <= width) break;
      if (g != last && keep > 0) take();
      last = g;
      keep = k + 1;
    }
    if (keep > 0 && (int)found.size() < AGGREGATE_ROWS) take();
  }
  if (found.empty()) return;
  // the matrix again, with the combinations' rows below f's
  std::vector<std::vector<std::pair<int, mpz_class>>> extra(f.cols);
  for (size_t a = 0; a < found.size(); ++a)
    for (auto& [j, c] : found[a]) extra[j].emplace_back(f.rows + (int)a, c);
  Program q;
  std::vector<mpq_class> qval;
  for (int j = 0; j < f.cols; ++j) {
    for (int e = f.colbeg[j]; e < f.colbeg[j + 1]; ++e) {
      q.rowind.push_back(f.rowind[e]);
      q.val.push_back(f.val[e]);
      qval.push_back(f.qval.empty() ? mpq_class(f.val[e]) : f.qval[e]);
    }
    for (auto& [row, c] : extra[j]) {
      q.rowind.push_back(row);
      q.val.push_back(c.get_d());
      qval.emplace_back(c);
    }
    q.colbeg.push_back((int)q.rowind.size());
  }
  for (size_t a = 0; a < found.size(); ++a) {
    narrow.push_back(f.rows + (int)a);
    f.rowlb.push_back(-HUGE_VAL);
    f.rowub.push_back(HUGE_VAL);
    f.qrowlb.emplace_back(0);
    f.qrowub.emplace_back(0);
    f.side.push_back(0.0);
  }
  f.rows += (int)found.size();
  p = std::move(q);
  f.qval = std::move(qval);
  f.colbeg = p.colbeg.data();
  f.rowind = p.rowind.data();
  f.val = p.val.data();
}

// How far from 0 the search for any whole point of a model with an unbounded relaxation takes
// its integer columns: within the whole numbers that doubles hold, with room to branch.
constexpr double BOX_LIMIT = 0x1p52;

// writtenPoint - where rows of m lost digits, the search (which returns its status, its point
// into out) run first with those rows of f at the sides as written rather than at every decimal
// that reads as their doubles: true where that makes the model unbounded, with a point that
// meets the decimals as written. Otherwise out is as before but for the host's stop and the
// time limit, and f's sides are widened again. (That search's work is its own, within the
// same limits.)
template <class Search>
bool writtenPoint(pvModelRec& m, const CoinForm& t, exact::ExactForm& f, Search search, ExactMip& out) {
  const std::vector<char> lost = lostDigits(m);
  if (std::find(lost.begin(), lost.end(), 1) == lost.end()) return false;
  exact::ExactForm g;
  exactForm(m, t, g);
  const exact::ExactForm wide = f;
  for (int i = 0; i < m.m && i < f.rows; ++i) {
    if (!lost[i]) continue;
    const mpq_class room = exactSideRoom(m, i);
    if (std::isfinite(g.rowlb[i])) f.qrowlb[i] += room + decimal(g.rowlb[i]) - mpq_class(g.rowlb[i]);
    if (std::isfinite(g.rowub[i])) f.qrowub[i] -= room - decimal(g.rowub[i]) + mpq_class(g.rowub[i]);
  }
  ExactMip before = out;
  if (search() == PVSTATUS_UNBOUNDED) return true;
  before.stopped = out.stopped;
  before.timeUp = out.timeUp;
  out = before;
  f = wide;
  return false;
}

// wholeSearch - m (t its form, lost its rows that lost digits) searched in rationals within lim,
// with the rows of whole columns whole in its lattice besides its equality rows: its status,
// with its optimum in out.x.
int wholeSearch(pvModelRec& m, const CoinForm& t, const std::vector<char>& lost, const std::vector<QRow>& whole,
                const Limits& lim, ExactMip& out, const std::vector<QRow>* slabs = nullptr) {
  // integer columns open on a side in equality rows are searched over the lattice of those
  // rows' whole solutions, on which a branch on one column at a time creeps a step per node
  // (and the whole solutions of all its equality rows, which may prove it has none: a branch
  // on bounded columns creeps as well, 6 X1 + 3 X3 = 5127088 over 1E10 values of X1)
  QLattice lat;
  LatticeKind kind = exactLattice(m, t, lost, -1, whole, lat);
  if (kind != LatticeKind::empty) kind = exactLattice(m, t, lost, WIDE_SPAN, whole, lat);
  if (kind == LatticeKind::empty) return PVSTATUS_INFEASIBLE;
  if (slabs && kind == LatticeKind::found) {
    // (not where the bound rows of the columns taken in pass what the rational simplex takes)
    QLattice joined = lat;
    joinColumns(m, t, *slabs, joined);
    if (formRows(m, t, joined) <= exact::EXACT_FORM_ROWS) lat = std::move(joined);
    slabReduce(*slabs, lat);
  } else if (slabs && slabLattice(m, t, *slabs, lat)) kind = LatticeKind::found;
  std::vector<mpq_class> best;
  std::vector<char> integer;
  std::vector<int> narrow;
  exact::ExactForm f;
  Program p;
  if (kind == LatticeKind::found) {
    latticeForm(m, t, lat, p, f, integer, narrow);
    if (f.rows > exact::EXACT_FORM_ROWS || f.cols > exact::EXACT_FORM_COLS) return PVSTATUS_UNFINISHED;
  } else {
    exact::exactForm(m, t, f);
    decimalForm(m, f);
    for (int j = 0; j < m.n; ++j) integer.push_back(m.vartype[j] != 'C');
  }
  const size_t steady = narrow.size();
  aggregates(f, integer, p, narrow);
  // (the cost to beat in the form's terms: the lattice's form leaves out its point's cost)
  mpq_class cut;
  if (lim.cut) {
    cut = *lim.cut;
    if (kind == LatticeKind::found)
      for (size_t q = 0; q < lat.cols.size(); ++q) cut -= decimal(t.obj[lat.cols[q]]) * lat.x0[q];
  }
  int st = rationalBranchAndBound(f, integer, narrow, lim, out, best, lim.cut ? &cut : nullptr, steady);
  if (st == PVSTATUS_CUTOFF) return st;
  // (the root's cost in the model's units, the lattice's point's and the constant's added)
  double offset = m.sense * m.objconst * t.objScale;
  if (kind == LatticeKind::found)
    for (size_t q = 0; q < lat.cols.size(); ++q) offset += mpq_class(decimal(t.obj[lat.cols[q]]) * lat.x0[q]).get_d();
  out.bound = (out.bound + offset) / t.objScale;
  // done - the search's status st at its end: a whole point, in the model's columns (from the
  // lattice's coordinates, in whole numbers), with its continuous columns made in rationals
  const bool unbounded = st == PVSTATUS_UNBOUNDED;
  out.unbounded = unbounded;
  auto done = [&](int st) {
    if (st != PVSTATUS_GLOBAL_OPTIMUM) return st;
    std::vector<mpq_class> x = best;
    if (kind == LatticeKind::found) {
      const int nr = (int)lat.rest.size();
      x.assign(m.n, mpq_class(0));
      for (int c = 0; c < nr; ++c) x[lat.rest[c]] = best[c];
      for (size_t q = 0; q < lat.cols.size(); ++q) {
        mpq_class v(lat.x0[q]);
        for (size_t b = 0; b < lat.basis.size(); ++b) v += lat.basis[b][q] * best[nr + b];
        x[lat.cols[q]] = v;
      }
    }
    if (!completed(m, lim, out, x, out.x, unbounded)) return (int)PVSTATUS_UNFINISHED;
    return unbounded ? (int)PVSTATUS_UNBOUNDED : st;
  };
  if (!unbounded) return done(st);
  // a relaxation without a bound: any whole point makes the model unbounded (its data are
  // rational), and none makes it empty
  std::fill(f.cost.begin(), f.cost.end(), 0.0);
  std::fill(f.qcost.begin(), f.qcost.end(), mpq_class(0));
  if (writtenPoint(m, t, f, [&] { return done(rationalBranchAndBound(f, integer, narrow, lim, out, best, nullptr, steady)); },
                   out)) {
    out.bound = -HUGE_VAL;
    return PVSTATUS_UNBOUNDED;
  }
  st = done(rationalBranchAndBound(f, integer, narrow, lim, out, best, nullptr, steady));
  out.bound = -HUGE_VAL;  // (no cost bounds the search's parts)
  if (st != PVSTATUS_UNFINISHED || out.nodes >= lim.nodes || lim.over(out)) return st;
  // a branch past the whole numbers that doubles hold, a relaxation out there beyond the
  // rational simplex, or a point there whose continuous columns are none that meet the rows:
  // the search again with its integer columns within them (one that finds no point there
  // cannot say there is none)
  bool boxed = false;
  for (int j = 0; j < f.cols; ++j) {
    if (!integer[j]) continue;
    boxed = boxed || f.collb[j] < -BOX_LIMIT || f.colub[j] > BOX_LIMIT;
    f.collb[j] = std::max(f.collb[j], -BOX_LIMIT);
    f.colub[j] = std::min(f.colub[j], BOX_LIMIT);
  }
  out.beyond = false;
  st = done(rationalBranchAndBound(f, integer, narrow, lim, out, best, nullptr, steady));
  out.bound = -HUGE_VAL;
  return st == PVSTATUS_INFEASIBLE && boxed ? PVSTATUS_UNFINISHED : st;
}

// Binary columns whose values split the search into parts, at most.
constexpr int PART_BINARIES = 3;

// fixForcedColumns - p with the continuous columns fixed that its rows fix once its fixed columns are
// put in (a big-M row X3 <= 4.45E9 X7 beside X3 >= 58.3 X7 fixes X3 at 0 where X7 is 0), from
// the decimals in rationals (but for rows whose numbers lost digits); fixed: whether one was
// that stands in an equality row with an integer column. False when a row then has no point.
bool fixForcedColumns(pvModelRec& p, bool& fixed) {
  fixed = false;
  std::vector<std::vector<std::pair<int, mpq_class>>> rows(p.m);
  for (int j = 0; j < p.n; ++j)
    for (int e = p.colbeg[j]; e < p.colbeg[j + 1]; ++e)
      if (p.val[e] != 0) rows[p.rowind[e]].emplace_back(j, decimal(p.val[e]));
  auto isFixed = [&](int j) { return p.lb[j] == p.ub[j]; };
  const std::vector<char> lost = lostDigits(p);  // (whose sides stand for a range: they fix nothing)
  for (bool more = true; more;) {
    more = false;
    // each open column's bounds, narrowed by the rows that hold it alone
    std::vector<mpq_class> lo(p.n), up(p.n);
    std::vector<char> hasLo(p.n, 0), hasUp(p.n, 0);
    for (int j = 0; j < p.n; ++j) {
      if (std::fabs(p.lb[j]) < PV_INFINITY) lo[j] = p.lb[j], hasLo[j] = 1;
      if (std::fabs(p.ub[j]) < PV_INFINITY) up[j] = p.ub[j], hasUp[j] = 1;
    }
    for (int i = 0; i < p.m; ++i) {
      if (lost[i]) continue;
      int open = -1, count = 0;
      mpq_class side = decimal(p.rhs[i]);
      for (const auto& [j, a] : rows[i]) {
        if (isFixed(j)) side -= a * decimal(p.lb[j]);
        else open = j, ++count;
      }
      if (count != 1 || p.vartype[open] != 'C') continue;
      mpq_class a;
      for (const auto& [j, c] : rows[i])
        if (j == open) a = c;
      const mpq_class v = side / a;
      const char type = p.contype[i];
      // a x >= side (G) or <= side (L): a bound on x whose side the sign of a gives
      const bool lower = type == 'E' || (type == 'G') == (sgn(a) > 0);
      const bool upper = type == 'E' || (type == 'L') == (sgn(a) > 0);
      if (lower && (!hasLo[open] || v > lo[open])) lo[open] = v, hasLo[open] = 1;
      if (upper && (!hasUp[open] || v < up[open])) up[open] = v, hasUp[open] = 1;
    }
    for (int j = 0; j < p.n; ++j) {
      if (isFixed(j) || !hasLo[j] || !hasUp[j]) continue;
      if (lo[j] > up[j]) return false;
      const double v = lo[j].get_d();
      if (lo[j] != up[j] || mpq_class(v) != lo[j]) continue;
      p.lb[j] = p.ub[j] = v;
      more = true;
      for (int e = p.colbeg[j]; e < p.colbeg[j + 1]; ++e) {
        int i = p.rowind[e];
        if (p.contype[i] == 'E')
          for (const auto& [k, a] : rows[i]) fixed = fixed || p.vartype[k] != 'C';
      }
    }
  }
  return true;
}

// partBinaries - the binary columns of m at one of whose values fixForcedColumns fixes a continuous column
// of an equality row of integer columns (that row then joins their lattice), at most
// PART_BINARIES of them.
std::vector<int> partBinaries(const pvModelRec& m) {
  std::vector<int> out;
  // (or that stands in an equality row of a wide integer column: a column of the lattice that
  // the search would hold to 0 or 1 by a row of its own, across which it creeps)
  std::vector<char> wideRow(m.m, 0);
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C' && m.vartype[j] != 'B' && !(m.ub[j] - m.lb[j] <= WIDE_SPAN))
      for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e)
        if (m.val[e] != 0 && m.contype[m.rowind[e]] == 'E') wideRow[m.rowind[e]] = 1;
  for (int j = 0; j < m.n && (int)out.size() < PART_BINARIES; ++j) {
    const bool binary = m.vartype[j] == 'B' || (m.vartype[j] != 'C' && m.lb[j] >= 0 && m.ub[j] <= 1);
    if (!binary || m.lb[j] >= 1 || m.ub[j] <= 0) continue;
    bool lattice = false;
    for (int e = m.colbeg[j]; e < m.colbeg[j + 1]; ++e) lattice = lattice || (m.val[e] != 0 && wideRow[m.rowind[e]]);
    if (lattice) {
      out.push_back(j);
      continue;
    }
    for (double v : {0.0, 1.0}) {
      pvModelRec p;
      linearCopy(m, p);
      p.lb[j] = p.ub[j] = v;
      bool fixed = false;
      if (fixForcedColumns(p, fixed) && fixed) {
        out.push_back(j);
        break;
      }
    }
  }
  return out;
}

// Parts - the outcomes of a search's parts gathered into out: the best part's optimum is the
// whole's; it has none only where no part has one, and is undecided where a part is.
struct Parts {
  const pvModelRec& m;
  ExactMip& out;
  bool open = false, any = false, beaten = false;
  double best = 0, openBound = HUGE_VAL;  // (the least bound of the parts left undecided)
  // take - a part's outcome (its status st); false when the search of the parts can end
  bool take(int st, const ExactMip& part) {
    out.nodes = part.nodes;
    out.work = part.work;
    out.pivots += part.pivots;
    out.stopped = out.stopped || part.stopped;
    out.timeUp = out.timeUp || part.timeUp;
    out.beyond = out.beyond || part.beyond;
    beaten = beaten || st == PVSTATUS_CUTOFF;
    if (st == PVSTATUS_INFEASIBLE || st == PVSTATUS_CUTOFF) return true;
    if (st != PVSTATUS_GLOBAL_OPTIMUM && st != PVSTATUS_UNBOUNDED) {
      // an undecided part whose relaxation costs more than another part's optimum holds no
      // better point: the search goes on with the others
      // (one whose relaxation has no bound leaves it to the others: a whole point of any of
      // them makes the model unbounded)
      open = true;
      openBound = std::min(openBound, part.bound);
      return openBound > -HUGE_VAL || (part.unbounded && !part.stopped && !part.timeUp);
    }
    const double z = m.sense * objectiveAt(m, part.x.data());
    if (st == PVSTATUS_UNBOUNDED || !any || z < best) {
      best = z;
      out.x = part.x;
      out.status = st;
      any = true;
    }
    return st != PVSTATUS_UNBOUNDED;
  }
  // status - the whole's (a part to beat but none better: PVSTATUS_CUTOFF)
  int status() {
    if (open && !(any && out.status == PVSTATUS_UNBOUNDED) &&
        !(any && out.status == PVSTATUS_GLOBAL_OPTIMUM &&
          openBound >= best + 4 * DBL_EPSILON * std::max(1.0, std::fabs(best)))) {
      out.x.clear();
      return PVSTATUS_UNFINISHED;
    }
    return any ? out.status : beaten ? PVSTATUS_CUTOFF : PVSTATUS_INFEASIBLE;
  }
};

// The whole values of a row whose side lost digits that a search for any point tries, and the
// nodes of each try.
constexpr int TRIED_VALUES = 8;
constexpr long VALUE_NODES = 500;

// valueSearch - m searched as wholeSearch does; where a row whose side lost digits leaves the
// whole combination of its integer columns a few values within its room, once for each value,
// the row then one of the lattice (where the search creeps along the row, which holds a
// continuous column that another row fixes): the best of those; so too where the search of the
// rows as ranges ends undecided and a row has some values, not many.
int valueSearch(pvModelRec& m, const Limits& lim, ExactMip& out) {
  CoinForm t;
  coinForm(m, t);
  const std::vector<char> lost = lostDigits(m);
  std::vector<QRow> whole;
  std::vector<QRow> many;
  if (!lostRows(m, t, lost, whole, many)) return PVSTATUS_INFEASIBLE;
  // byValues - the search once for each whole value of row r's combination: the best of those
  // (the rows of many values besides r are slabs of the search at each value)
  auto byValues = [&](const QRow& r, const Limits& within) {
    Parts parts{m, out};
    std::vector<QRow> others;
    for (const QRow& o : many)
      if (o.coef != r.coef || o.side != r.side) others.push_back(o);
    whole.push_back(r);
    for (mpz_class v = 0; v <= r.room.get_num(); ++v) {
      whole.back().side = r.side + v;
      ExactMip part;
      part.nodes = out.nodes;
      part.work = out.work;
      if (!parts.take(wholeSearch(m, t, lost, whole, within, part, others.empty() ? nullptr : &others), part)) break;
    }
    return parts.status();
  };
  // (the row of fewest values)
  QRow few;
  for (const QRow& r : many)
    if (few.coef.empty() || r.room < few.room) few = r;
  if (!few.coef.empty() && few.room < FEW_VALUES) return byValues(few, lim);
  // (where rows have many values, a quarter of the work is kept for the tries below)
  Limits first = lim;
  if (!many.empty()) first.work = out.work + (lim.work - out.work) * 3 / 4;
  const int st = wholeSearch(m, t, lost, whole, first, out);
  if (st != PVSTATUS_UNFINISHED || many.empty() || out.stopped) return st;
  // a search that crept along a row within its room goes on, with nodes of its own, at each of
  // its values in turn (where a single one holds whole points: 289 values of R4 and R6 together,
  // whose lattices but one are empty, where the ranges' relaxation moved a part in 1E12 a node),
  // or, where it has more, over a basis of the whole points made short with the rows'
  // combinations as coordinates, across which it then branches
  // acrossRows - the search over the basis made short across the rows (nodes of its own): its
  // status where that decides, else st with its counts taken
  auto acrossRows = [&](int st) {
    Limits rest = lim;
    rest.nodes = out.nodes + lim.nodes;
    ExactMip across;
    across.nodes = out.nodes;
    across.work = out.work;
    const int got = wholeSearch(m, t, lost, whole, rest, across, &many);
    across.pivots += out.pivots;
    if (got != PVSTATUS_UNFINISHED) {
      out = across;
      return got;
    }
    out.nodes = across.nodes;
    out.work = across.work;
    out.pivots = across.pivots;
    out.stopped = out.stopped || across.stopped;
    out.timeUp = out.timeUp || across.timeUp;
    return st;
  };
  if (!out.unbounded) {
    if (few.room < SOME_VALUES) {
      Limits rest = lim;
      rest.nodes = out.nodes + lim.nodes;
      return byValues(few, rest);
    }
    return acrossRows(st);
  }
  // a relaxation without a bound and no whole point found: any point makes the model
  // unbounded, and the rows that lost digits, each taken into the lattice at one of its whole
  // values (from the middle of its room out), may give one where the search crept along them
  // (each with nodes of its own: the search before took them all)
  for (const QRow& r : many)
    for (int k = 0; k < TRIED_VALUES && mpz_class(k) <= r.room && !lim.over(out); ++k) {
      whole.push_back(r);
      whole.back().side = r.side + floorOf(r.room / 2) + (k % 2 ? (k + 1) / 2 : -(k / 2));
      ExactMip part;
      part.work = out.work;
      Limits own = lim;
      own.nodes = VALUE_NODES;
      const int got = wholeSearch(m, t, lost, whole, own, part);
      whole.pop_back();
      out.nodes += part.nodes;
      out.work = part.work;
      out.pivots += part.pivots;
      out.stopped = out.stopped || part.stopped;
      out.timeUp = out.timeUp || part.timeUp;
      if (got == PVSTATUS_UNBOUNDED) {
        out.x = part.x;
        return got;
      }
    }
  // none of those: the search across the rows, where a row has more values than are tried (its
  // whole points may be a few among 1E5 values of its combination: the tries miss them); a
  // point it finds makes the model unbounded, and none leaves it undecided
  if (std::all_of(many.begin(), many.end(), [](const QRow& r) { return r.room < TRIED_VALUES; }) || lim.over(out))
    return st;
  const int got = acrossRows(st);
  return got == PVSTATUS_UNBOUNDED ? got : st;
}

}  // namespace

bool fitsExact(const pvModelRec& m) {
  return m.m <= exact::EXACT_FORM_ROWS && m.n <= exact::EXACT_FORM_COLS && !m.nonlinear && m.quad.empty();
}

ExactMip exactSearch(pvModelRec& m, long long work, double seconds, long nodes, long turn,
                     const std::vector<double>* above) {
  ExactMip out;
  if (!fitsExact(m)) return out;
  Limits lim = limitsOf(m, work, seconds, nodes, turn);
  // the cost of the point to beat, in the solvers' sense, on the decimals
  mpq_class cut = 0;
  if (above) {
    CoinForm t;
    coinForm(m, t);
    for (int j = 0; j < m.n; ++j)
      if (t.obj[j] != 0) cut += decimal(t.obj[j]) * mpq_class((*above)[j]);
    lim.cut = &cut;
  }
  // (with a point to beat, a search that finds no point at all cannot stand by it)
  auto settled = [&](int st) { return above && st == PVSTATUS_INFEASIBLE ? PVSTATUS_UNFINISHED : st; };
  const std::vector<int> split = partBinaries(m);
  if (split.empty()) {
    out.status = settled(valueSearch(m, lim, out));
    return out;
  }
  // a binary whose value fixes a continuous column that stands between integer columns in an
  // equality row, or that stands in such a row itself: each part the search of the model with
  // such binaries fixed, whose rows then give the integer columns' lattice (where the search of
  // the whole model creeps along them, a step of a free integer per node, while the relaxation
  // keeps the binary a hair off 0). The best part's optimum is the model's; it has none only
  // where no part has one.
  Parts parts{m, out};
  Limits within = lim;
  for (int mask = 0; mask < (1 << split.size()); ++mask) {
    pvModelRec p;
    linearCopy(m, p);
    p.rhsRoom = m.rhsRoom;
    for (size_t b = 0; b < split.size(); ++b) p.lb[split[b]] = p.ub[split[b]] = (mask >> b) & 1;
    bool fixed = false;
    if (!fixForcedColumns(p, fixed)) continue;  // no point, by the rows in rationals
    ExactMip part;
    part.nodes = out.nodes;
    part.work = out.work;
    const int st = valueSearch(p, within, part);
    if (!parts.take(st, part)) break;
    // (a part left undecided whose relaxation has no bound took the nodes: the next have their own)
    if (st == PVSTATUS_UNFINISHED && part.unbounded) within.nodes = out.nodes + lim.nodes;
  }
  out.status = settled(parts.status());
  return out;
}

}  // namespace pv::mip

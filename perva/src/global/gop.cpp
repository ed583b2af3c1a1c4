// gop.cpp - the global search: spatial branch and bound over boxes of the variables, with
// interval lower bounds (natural and mean-value forms, tightened by the rows), the linear
// relaxations of the rows solved with Clp, the Lagrangian bound of quadratic models, and local
// interior-point solves for the incumbent. Here the search and its outcome; the bounds of a box,
// its split and the incumbent in gopnode.cpp, gopbranch.cpp and gopincumbent.cpp.
#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <memory>
#include <queue>

#include "form/form.h"
#include "global/global.h"
#include "input/input.h"
#include "interval/interval.h"
#include "api/api.h"
#include "global/lagrange.h"
#include "nlp/nlp.h"
#include "global/relax.h"
#include "global/gopsearch.h"

namespace pv::global {

using api::MODEL_MAGIC;
using api::QTerm;
using api::callBack;
using api::keepIncumbent;

using input::startPoint;

using interval::Ival;

namespace gop {

// convexOn - true when the model is convex on box by the rules of composition, with no shift in
// the proof.
bool convexOn(interval::IntervalModel& im, const Ival* box) {
  std::vector<int> curv;
  std::vector<double> excess;
  return convexModel(im, box, curv, excess) &&
         std::all_of(excess.begin(), excess.end(), [](double e) { return e == 0; });
}

// rootBox - the root box: the bounds, unbounded columns limited as the bound rule says (all
// of them, or those the rows are nonlinear in); a side with a finite bound of its own keeps it
// however far out it lies, as a limit there would cut off points of the model. The model's
// bounds become the box's for the search; finish gives them back.
Box GlobalSearch::rootBox() {
  Box root{std::vector<Ival>(n), 0, 0, {}};
  limitLo.assign(n, 0), limitHi.assign(n, 0);
  for (int j = 0; j < n; ++j) {
    double lo = m.lb[j], hi = m.ub[j];
    if (m.vartype[j] == 'B') lo = std::max(lo, 0.0), hi = std::min(hi, 1.0);
    bool apply = s.ubd == 1 || (s.ubd == 2 && rows.curvedColumn(j));
    if (apply && s.vbd > 0) {
      if (lo <= -PV_INFINITY) lo = std::min(-s.vbd, hi), limitLo[j] = 1;
      if (hi >= PV_INFINITY) hi = std::max(s.vbd, lo), limitHi[j] = 1;
    }
    if (lo <= -PV_INFINITY) lo = -Ival::kInf;
    if (hi >= PV_INFINITY) hi = Ival::kInf;
    if (m.vartype[j] != 'C') lo = std::ceil(lo - 1e-9), hi = std::floor(hi + 1e-9);
    root.b[j] = Ival(lo, hi);
  }
  rootB = root.b;
  saveLb = m.lb, saveUb = m.ub;
  for (int j = 0; j < n; ++j) {
    m.lb[j] = std::isfinite(rootB[j].lo) ? rootB[j].lo : -PV_INFINITY;
    m.ub[j] = std::isfinite(rootB[j].hi) ? rootB[j].hi : PV_INFINITY;
  }
  // the columns the objective or a row holds: only these are worth splitting
  used.assign(n, 0);
  for (int j = 0; j < n; ++j)
    used[j] = m.obj[j] != 0 || m.colbeg[j + 1] > m.colbeg[j] || rows.curvedColumn(j) ||
              (m.nonlinear && m.nlbeg[j + 1] > m.nlbeg[j]);
  for (int j : m.nlobj) used[j] = 1;
  integers = false;
  for (char t : m.vartype) integers = integers || t != 'C';
  return root;
}

// firstIncumbent - the loaded start, or a local solve from it.
void GlobalSearch::firstIncumbent() {
  std::vector<double> x0;
  startPoint(m, x0);
  for (int j = 0; j < n; ++j) {
    x0[j] = std::min(std::max(x0[j], m.lb[j]), m.ub[j]);
    if (m.vartype[j] != 'C') x0[j] = std::min(std::max(std::round(x0[j]), m.lb[j]), m.ub[j]);
  }
  objScale = nlpObjectiveScale(rows, x0);
  tryPoint(x0);
  local(x0);
}

// boundRoot - the root box narrowed to the ranges its columns take in the relaxation with the
// objective held at the incumbent, each column of a nonlinear term in turn; and, where the
// model is convex, its bound.
void GlobalSearch::boundRoot(Box& root) {
  curved.assign(n, 0);
  for (int j = 0; j < n; ++j) curved[j] = used[j] && rows.curvedColumn(j);
  passes = s.level == 0 ? 0 : s.level == 1 ? 1 : s.level == 2 ? 3 : 6;
  if (s.level >= 1) {
    if (passes > 0) im.tighten(root.b, s.delta, passes);
    relaxation.tighten(root.b, s.delta, fbest, curved);
    // a quadratic model's objective is also bounded by the Lagrangian of its rows at the
    // incumbent's multipliers
    lagrangian = std::make_unique<LagrangianBound>(im, root.b);
    if (!lagrangian->usable()) lagrangian.reset();
  }
  root.bound = -Ival::kInf;
  std::vector<int> curv;
  std::vector<double> excess;
  if (!best.empty() && interval::convexModel(im, root.b.data(), curv, excess)) {
    if (convexOptimum(excess)) {
      root.bound = fbest;
      return;
    }
    // every local optimum of a convex model is global: its rows and objective linearised at
    // the incumbent (moved into the box) bound the whole box, and no split is needed where
    // that bound meets it
    std::vector<double> at = best;
    for (int j = 0; j < n; ++j) at[j] = std::min(std::max(at[j], root.b[j].lo), root.b[j].hi);
    double lp;
    if (relax(m, im, root.b, s.delta, &lp, at.data(), &curv, &excess) == RELAX_BOUND) root.bound = lp;
  }
}

// convexOptimum - true when the model is convex on the root box with no shift in its proof
// (excess) and the incumbent, a local solve's optimum, passes the check of a KKT point,
// polished onto its rows and bounds where it must be: every better point lies in the box, and
// a KKT point of a convex model has none. The checked point becomes the incumbent where it is
// no worse, and the lesser of the two values the bound.
bool GlobalSearch::convexOptimum(const std::vector<double>& excess) {
  if (!bestAt.optimum || std::any_of(excess.begin(), excess.end(), [](double e) { return e != 0; }))
    return false;
  nlp::NlpPoint q{bestAt.x, bestAt.zl, bestAt.zu, bestAt.lam, {}};
  double f;
  if (!nlp::polishPoint(m, rows, q) || !feasible(q.x) || rows.value(M, q.x.data(), &f) || !std::isfinite(f))
    return false;
  if (m.sense * f <= fbest) best = q.x;
  fbest = std::min(fbest, m.sense * f);
  return true;
}

// search - boxes taken from the pool until none can better the incumbent, or the search is
// stopped, timed out or capped.
void GlobalSearch::search(Box&& root) {
  pool.push(std::move(root));
  while (!pool.empty() && !stop && !timed) {
    if (!pool.empty() && pool.least() >= fbest - tolOf(fbest) && unresolved >= fbest - tolOf(fbest))
      break;
    if (Clock::now() > s.deadline) {
      timed = true;
      break;
    }
    if ((s.ownCap && boxes >= s.boxCap) || (!s.ownCap && boxes + localIter >= s.iterlim)) {
      capped = true;
      break;
    }
    Box box = pool.pop();
    if (pruned(box.bound)) continue;
    ++boxes;
    report(false);
    if (stop) {
      pool.push(std::move(box));
      break;
    }
    Examined e;
    if (!lowerBound(box, e)) continue;
    midpoint(box.b, x);
#ifndef NDEBUG
    // a debug build holds the bound of each box of a model without rows against the objective
    // at the box's midpoint (where it is the function's, not a cap's)
    if (M == 0 && !im.capped(x.data())) {
      double fx;
      if (rows.value(M, x.data(), &fx) == 0 && std::isfinite(fx))
        assert(m.sense * fx >= box.bound - 1e-9 * (1 + std::fabs(fx)));
    }
#endif
    if (pruned(box.bound)) continue;
    if (e.capped && ++capBoxes > kCapBoxes) {
      unresolved = std::min(unresolved, box.bound);
      continue;
    }
    upperBounds(box, e);
    if (pruned(box.bound)) continue;
    split(box, e);
  }
  report(true);
}

// finish - the outcome: the incumbent (or the point near one) polished and kept with its
// status, or the status of a search without a point; the model gets its own bounds back.
int GlobalSearch::finish(int* status) {
  const double lb = std::min(std::min(unresolved, prunedMin), pool.least());
  // with unbounded columns limited to the variable bound the proof holds within that bound
  const bool proven = std::isfinite(fbest) && lb >= fbest - tolOf(fbest);
  int code = stop ? PVERR_INTERRUPTED : timed ? PVERR_TIME_LIMIT : capped && !s.ownCap ? PVERR_ITERATION_LIMIT : 0;
  int st;
  if (!best.empty() || !near.x.empty()) {
    st = polishLocal(proven, lb, code);
    // boxes the caps kept open: the local solves decide, as at the search's limit
    if (capsLeft() && st != PVSTATUS_GLOBAL_OPTIMUM && st != PVSTATUS_UNBOUNDED && !code) unsettled_ = true;
  } else if (code) {
    st = PVSTATUS_UNFINISHED;
  } else if (capped || open || std::isfinite(unresolved)) {
    // the search ended without a point, but not because no box could hold one
    st = PVSTATUS_LOCAL_INFEASIBLE;
  } else {
    // no box holds a point that meets the rows
    st = PVSTATUS_INFEASIBLE;
  }
  // the polish ran within the search's limits; the model gets its own bounds back
  m.lb = saveLb;
  m.ub = saveUb;
  if (unsettled_) return 0;
  if (integers) {
    // the search's result is the model's integer solution too
    m.mipSolved = true;
    m.mipNodes = boxes;
    m.mipNlpIter = localIter;
    if (!best.empty() || !near.x.empty()) {
      keepIncumbent(m, m.x.data(), m.objval);
      rows.slacks(m.x.data(), m.slack);
    }
    if (std::isfinite(lb)) m.mipBound = m.sense * std::min(lb, std::isfinite(fbest) ? fbest : lb);
    m.mipstatus = st;
  }
  return nlp::finishNonlinear(m, st, PVLOC_GOP, code, status);
}

bool GlobalSearch::provenEmpty() const {
  return best.empty() && near.x.empty() && !halted() && !std::isfinite(unresolved);
}

const std::vector<double>& GlobalSearch::point(double* f, bool* incumbent) const {
  *incumbent = !best.empty();
  *f = *incumbent ? fbest : fnear;
  return *incumbent ? best : near.x;
}

// take - the outcome of the model's blocks as the search's own: their point x (checked here
// on the whole model; an incumbent only when every block's was one), the sum of the gaps
// between their points' objectives and their bounds, whether the searches were stopped,
// timed out or capped, or left boxes they could not settle (open), and their counts. Without
// a point and with none of those, the blocks proved the model has none.
void GlobalSearch::take(const std::vector<double>& px, bool incumbent, double gap, bool stopped, bool timedOut,
                        bool cappedOut, bool leftOpen, int nboxes, int iters) {
  boxes = nboxes, localIter = iters;
  stop = stopped, timed = timedOut, capped = cappedOut, open = leftOpen;
  double fx = 0;
  if (!px.empty() && rows.value(M, px.data(), &fx) == 0 && std::isfinite(fx)) {
    if (incumbent && feasible(px)) {
      fbest = m.sense * fx;
      best = px;
      bestAt = nlp::LocalPoint();
    } else if (within(px, 1.0, 1.0)) {
      fnear = m.sense * fx;
      near.x = px;
      near.f = fx;
    }
  }
  if (!px.empty() && best.empty() && near.x.empty()) open = true;  // a point the whole refuses
  // the objective is the sum of the blocks' shares: its least value lies within the gaps
  // below the point's
  if (!best.empty() || !near.x.empty())
    prunedMin = std::isfinite(gap) ? (Ival(m.sense * fx) - Ival(gap)).lo : -Ival::kInf;
  report(true);
}

// tolOf - the optimality tolerance: relative, and absolute below 1 in the units of the
// objective the solvers take (an objective of small slope multiplied by its power of two)
double GlobalSearch::tolOf(double f) const {
  return s.opt * std::max(1.0 / objScale, std::isfinite(f) ? std::fabs(f) : 1.0);
}

// within - true when x meets every row within share of the feasibility tolerance relative
// to the row's scale (at least floor), each bound within the tolerance relative to its
// size, and holds whole numbers in the integer columns. A row missed at a point where the
// evaluator works it out only through its caps is missed whatever its scale: the scale of
// an @EXP held at 1E30 is the cap's.
bool GlobalSearch::within(const std::vector<double>& x, double floor, double share) {
  const double ftol = s.ftol;
  for (int j = 0; j < n; ++j) {
    if (!std::isfinite(x[j])) return false;
    if (m.lb[j] > -PV_INFINITY && x[j] < m.lb[j] - ftol * std::max(1.0, std::fabs(m.lb[j]))) return false;
    if (m.ub[j] < PV_INFINITY && x[j] > m.ub[j] + ftol * std::max(1.0, std::fabs(m.ub[j]))) return false;
    if (m.vartype[j] != 'C' && std::fabs(x[j] - std::round(x[j])) > 1e-6) return false;
  }
  // a point worked out through the evaluator's caps has the caps' values, not the model's
  if (im.capped(x.data())) return false;
  for (int i = 0; i < M; ++i) {
    double v;
    if (rows.value(i, x.data(), &v)) return false;
    double off = m.contype[i] != 'L' && v < m.rhs[i] ? m.rhs[i] - v
                 : m.contype[i] != 'G' && v > m.rhs[i] ? v - m.rhs[i] : 0.0;
    if (off > 0 && (!(off <= share * ftol * std::max(floor, im.rowScale(i, x.data()))) ||
                    im.capped(x.data(), i)))
      return false;
  }
  return true;
}

// midpoint - a point of the box (whole numbers for integer columns, finite everywhere)
void GlobalSearch::midpoint(const std::vector<Ival>& b, std::vector<double>& x) const {
  x.resize(n);
  for (int j = 0; j < n; ++j) {
    double lo = b[j].lo, hi = b[j].hi;
    double c = std::isfinite(lo) && std::isfinite(hi) ? 0.5 * (lo + hi)
               : std::isfinite(lo) ? std::max(lo, std::min(0.0, hi))
               : std::isfinite(hi) ? std::min(hi, 0.0) : 0.0;
    if (m.vartype[j] != 'C') c = std::min(std::max(std::round(c), lo), hi);
    x[j] = c;
  }
}

// pruned - true when a box of bound b cannot hold a better point than the incumbent
bool GlobalSearch::pruned(double b) {
  if (b < fbest - tolOf(fbest)) return false;
  prunedMin = std::min(prunedMin, b);
  return true;
}

// report - the progress into the model's counters and the caller's call-back
void GlobalSearch::report(bool force) {
  double lb = std::min(std::min(unresolved, prunedMin), pool.least());
  m.gopBranches = boxes;
  m.gopIter = boxes + localIter;
  m.gopActive = (int)pool.size();
  m.gopBest = std::isfinite(fbest) ? m.sense * fbest : PV_INFINITY;
  double bound = std::isfinite(fbest) ? std::min(lb, fbest) : lb;
  m.gopBound = std::isfinite(bound) ? m.sense * bound : -m.sense * PV_INFINITY;
  if (callBack(m, PVLOC_GOP, force)) stop = true;
}

// curvedRowHolds - true when a row with second derivatives holds at x at equality, to the
// feasibility tolerance of its scale (or cannot be evaluated).
bool GlobalSearch::curvedRowHolds(const std::vector<double>& x) {
  for (int i = 0; i < M; ++i) {
    double v;
    if (!rows.curved(i)) continue;
    if (rows.value(i, x.data(), &v)) return true;
    if (std::fabs(v - m.rhs[i]) <= s.ftol * std::max(1.0, im.rowScale(i, x.data()))) return true;
  }
  return false;
}

// growsOut - true when the objective improves without end on the way out to the model's
// solution, a point on the search's limit: its enclosure is unbounded on the box with the
// limits taken away, and at the points from about 10 in size out to the limit, each ten times
// as far along the line from where the columns at the limit start (0 moved into their own
// bounds), every point meets the rows, is worked out without the evaluator's caps and betters
// the one before by no less than half what that one bettered its own. (The evaluator's range ends
// before a ray from the limit can be followed far out: X^3 beyond 1E10.)
bool GlobalSearch::growsOut() {
  std::vector<Ival> open = rootB;
  std::vector<double> a = m.x, q(n);
  bool any = false;
  for (int j = 0; j < n; ++j) {
    const double t = s.ftol * std::max(1.0, s.vbd);
    const bool lo = limitLo[j] && m.x[j] <= rootB[j].lo + t, hi = limitHi[j] && m.x[j] >= rootB[j].hi - t;
    if (!lo && !hi) continue;
    any = true;
    if (lo) open[j].lo = -Ival::kInf;
    if (hi) open[j].hi = Ival::kInf;
    a[j] = std::min(std::max(0.0, saveLb[j]), saveUb[j]);
  }
  if (!any) return false;
  const Ival f = im.range(M, open.data());
  if (std::isfinite(m.sense > 0 ? f.lo : f.hi)) return false;
  double before = 0, gain = -Ival::kInf;
  for (int k = 9; k >= 0; --k) {
    const double t = std::pow(10.0, -k);
    for (int j = 0; j < n; ++j) q[j] = k == 0 ? m.x[j] : a[j] + t * (m.x[j] - a[j]);
    double fq;
    if (!within(q, 0.0, 1.0) || im.capped(q.data()) || rows.value(M, q.data(), &fq) || !std::isfinite(fq))
      return false;
    fq *= m.sense;
    if (k < 9) {
      const double g = before - fq;
      if (!(g > 0) || g < 0.5 * gain) return false;
      gain = g;
    }
    before = fq;
  }
  return true;
}

// rayProven - true when the model's solution, a point on the search's limit, is worked out
// without the evaluator's caps (beyond where @EXP is held at 1E30 the objective's linear part
// alone seems to grow) and starts a ray of the model within its own bounds along which the
// objective improves without end (rayFrom), the ray's far end also without caps; else when
// the objective grows out to the point (growsOut).
bool GlobalSearch::rayProven() {
  if (im.capped(m.x.data())) return false;
  const std::vector<double> lbk = m.lb, ubk = m.ub;
  m.lb = saveLb, m.ub = saveUb;
  std::vector<double> col(n), d, none;
  double far = 1;
  for (int j = 0; j < n; ++j) col[j] = std::max(1.0, std::fabs(m.x[j])), far = std::max(far, col[j]);
  bool ray = nlp::rayFrom(m, rows, m.x, col, none, none, d);
  m.lb = lbk, m.ub = ubk;
  if (!ray) return growsOut();
  // as far out as the ray's check follows it
  double len = 0;
  for (double v : d) len = std::max(len, std::fabs(v));
  std::vector<double> y(n);
  for (int j = 0; j < n; ++j) y[j] = m.x[j] + 1e11 * far / len * d[j];
  return !im.capped(y.data());
}

}  // namespace gop

using namespace gop;

namespace {

// A summand of the objective's code: the words [beg, end) of m.code that compute it, and its sign.
struct Summand {
  int beg, end;
  bool minus;
};

// summands - the objective's code taken apart at its sums, differences and signs into out;
// false where the code cannot be read so.
bool summands(const pvModelRec& m, std::vector<Summand>& out) {
  using namespace tavops;
  struct Node {
    int beg, end, op, arg, count;
  };
  std::vector<Node> nodes;
  std::vector<int> args, stack;
  const int from = m.rowbeg[m.m], len = m.rowlen[m.m];
  const int* code = m.code.data() + from;
  for (int p = 0; p < len; ++p) {
    const int at = p, op = code[p];
    int inl = 0;
    if (opHasInline(op)) {
      if (p + 1 >= len) return false;
      inl = code[++p];
    }
    if (op == NOOP) continue;
    int k = 0;
    if (op != PUSHNUM && op != PUSHVAR) {
      if (opArity(op) == -2) return false;
      k = opArity(op) == -1 ? inl : opArity(op);
    }
    if (k < 0 || (size_t)k > stack.size()) return false;
    nodes.push_back({k > 0 ? nodes[stack[stack.size() - k]].beg : at, p + 1, op, (int)args.size(), k});
    args.insert(args.end(), stack.end() - k, stack.end());
    stack.resize(stack.size() - k);
    stack.push_back((int)nodes.size() - 1);
  }
  if (stack.size() != 1) return false;
  out.clear();
  std::vector<std::pair<int, bool>> todo{{stack[0], false}};
  while (!todo.empty()) {
    auto [i, minus] = todo.back();
    todo.pop_back();
    const Node& d = nodes[i];
    const int* a = args.data() + d.arg;
    if ((d.op == PLUS || d.op == MINUS) && d.count == 2) {
      todo.push_back({a[1], d.op == MINUS ? !minus : minus});
      todo.push_back({a[0], minus});
    } else if (d.op == NEGATE && d.count == 1) {
      todo.push_back({a[0], !minus});
    } else {
      out.push_back({from + d.beg, from + d.end, minus});
    }
  }
  return true;
}

// columnsOf - calls f on every column the words [beg, end) of m.code push.
template <class F>
void columnsOf(const pvModelRec& m, int beg, int end, F f) {
  for (int p = beg; p < end; ++p) {
    const int op = m.code[p];
    if (!tavops::opHasInline(op) || p + 1 >= end) continue;
    if (op == tavops::PUSHVAR) f(m.code[p + 1]);
    ++p;
  }
}

// copyCode - appends the words [beg, end) of m.code to out, its columns renumbered by local.
void copyCode(const pvModelRec& m, int beg, int end, const std::vector<int>& local, std::vector<int>& out) {
  for (int p = beg; p < end; ++p) {
    const int op = m.code[p];
    out.push_back(op);
    if (!tavops::opHasInline(op) || p + 1 >= end) continue;
    out.push_back(op == tavops::PUSHVAR ? local[m.code[p + 1]] : m.code[p + 1]);
    ++p;
  }
}

// A model's blocks: the sets of columns that no row and no curved summand of the objective
// joins, each searched as a model of its own. Its optimum is the sum of theirs, and so is its
// bound; the search of the whole takes their points together and checks them (take).
class BlockSearch {
 public:
  // BlockSearch - the blocks of m: columns joined by a row or a summand of the objective that
  // holds several of them; blocks whose columns are all linear (in every row and in the
  // objective) go with the first curved block. One block when the model has no two curved
  // ones, or code a block could not stand alone with (a user function sees the model).
  explicit BlockSearch(pvModelRec& m) : m(m) {
    const int n = m.n, M = m.m;
    for (int r = 0; r <= M && r < (int)m.rowlen.size(); ++r)
      for (int p = m.rowbeg[r]; p < m.rowbeg[r] + m.rowlen[r]; ++p) {
        const int op = m.code[p];
        if (op == tavops::USER) return;
        if (tavops::opHasInline(op)) ++p;
      }
    const bool codedObj = m.nonlinear && !m.nlobj.empty() && (int)m.rowlen.size() > M && m.rowlen[M] > 0;
    if (codedObj && !summands(m, terms)) return;
    parent.resize(n);
    for (int j = 0; j < n; ++j) parent[j] = j;
    // each row's columns into one set
    std::vector<int> first(M, -1);
    auto join = [&](int i, int j) { first[i] = first[i] < 0 ? find(j) : unite(first[i], j); };
    for (int j = 0; j < n; ++j)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) join(m.rowind[k], j);
    if (m.nonlinear)
      for (int j = 0; j < n; ++j)
        for (int k = m.nlbeg[j]; k < m.nlbeg[j + 1]; ++k) join(m.nlrow[k], j);
    for (int i = 0; i < M; ++i)
      if (i < (int)m.rowlen.size() && m.rowlen[i] > 0)
        columnsOf(m, m.rowbeg[i], m.rowbeg[i] + m.rowlen[i], [&](int j) { join(i, j); });
    std::vector<char> curved(n, 0);
    for (const QTerm& q : m.quad) {
      if (q.row >= 0) join(q.row, q.c1), join(q.row, q.c2);
      else unite(q.c1, q.c2);
      curved[q.c1] = curved[q.c2] = 1;
    }
    // the objective's summands that hold several columns join them
    for (const Summand& t : terms) {
      int j0 = -1;
      columnsOf(m, t.beg, t.end, [&](int j) { j0 = j0 < 0 ? find(j) : unite(j0, j); });
    }
    if (m.nonlinear) {
      for (int j : m.nlobj) curved[j] = 1;
      for (int j = 0; j < n; ++j)
        if (m.nlbeg[j + 1] > m.nlbeg[j]) curved[j] = 1;
    }
    // the blocks, in the order of their first columns; the linear ones go with the first
    std::vector<int> id(n, -1);
    std::vector<char> bent;
    for (int j = 0; j < n; ++j) {
      int r = find(j);
      if (id[r] < 0) id[r] = (int)bent.size(), bent.push_back(0);
      bent[id[r]] |= curved[j];
    }
    std::vector<int> number(bent.size(), -1);
    int count = 0, firstCurved = -1;
    for (size_t b = 0; b < bent.size(); ++b)
      if (bent[b]) {
        if (firstCurved < 0) firstCurved = (int)b;
        number[b] = count++;
      }
    if (count < 2) return;
    blockOf.assign(n, 0);
    for (int j = 0; j < n; ++j) {
      int b = id[find(j)];
      blockOf[j] = number[bent[b] ? b : firstCurved];
    }
    parts.resize(count);
    for (int j = 0; j < n; ++j) parts[blockOf[j]].cols.push_back(j);
    // a row without columns goes with the first block
    for (int i = 0; i < M; ++i) parts[first[i] < 0 ? 0 : blockOf[first[i]]].rows.push_back(i);
  }

  int blocks() const { return (int)parts.size(); }

  // search - each block searched within the limits of the whole (s): first a local solve in
  // each, so that every block has a point early, then the branch and bound of each in turn,
  // the smallest first (a large block that runs out of time leaves the small ones proven, not
  // at their local solve's point), until one is stopped, timed out or capped or proves that
  // none of its points meets its rows. The outcome goes to whole, the search of the whole
  // model.
  void search(const GopSettings& s, GlobalSearch& whole) {
    const int K = blocks();
    tie.parent = &m;
    for (int k = 0; k < K; ++k) {
      Part& p = parts[k];
      build(p, k == 0);
      tie.subs.push_back(p.model.get());
      p.im = std::make_unique<interval::IntervalModel>(*p.model);
      p.s = std::make_unique<GopSettings>(s);
      // the blocks' gaps add up: each is held to its share of the tolerance
      p.s->opt = s.opt / K;
      p.g = std::make_unique<GlobalSearch>(*p.model, *p.im, *p.s);
      p.root = p.g->rootBox();
    }
    bool halted = false, empty = false;
    for (int k = 0; k < K && !halted; ++k) {
      parts[k].g->firstIncumbent();
      halted = parts[k].g->halted();
    }
    std::vector<int> order(K);
    for (int k = 0; k < K; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return parts[a].cols.size() < parts[b].cols.size();
    });
    for (int t = 0; t < K && !halted && !empty; ++t) {
      const int k = order[t];
      Part& p = parts[k];
      // the limits count the work of every block
      int boxes = 0, iter = 0;
      for (int l = 0; l < K; ++l)
        if (l != k) boxes += parts[l].g->boxCount(), iter += parts[l].g->boxCount() + parts[l].g->localIterations();
      p.s->boxCap = s.boxCap - boxes;
      p.s->iterlim = s.iterlim - iter;
      p.g->boundRoot(p.root);
      p.g->search(std::move(p.root));
      halted = p.g->halted();
      empty = p.g->provenEmpty();
    }
    // the blocks' points taken together, and the gaps to their bounds added up
    std::vector<double> x(m.n, 0.0);
    bool all = !empty, incumbent = true, stop = false, timed = false, capped = false;
    Ival gap(0);
    int boxes = 0, iter = 0;
    for (Part& p : parts) {
      double f;
      bool inc;
      const std::vector<double>& px = p.g->point(&f, &inc);
      stop = stop || p.g->stopped(), timed = timed || p.g->timedOut(), capped = capped || p.g->cappedOut();
      boxes += p.g->boxCount(), iter += p.g->localIterations();
      if (px.empty()) {
        all = false;
        continue;
      }
      incumbent = incumbent && inc;
      for (size_t t = 0; t < p.cols.size(); ++t) x[p.cols[t]] = px[t];
      gap = gap + Ival(std::max(0.0, (Ival(f) - Ival(p.g->leastBound())).hi));
    }
    if (!all) x.clear();
    whole.take(x, incumbent, gap.hi, stop, timed, capped, !empty && x.empty(), boxes, iter);
    for (Part& p : parts)
      if (p.g->capsLeft()) whole.leaveCaps();
  }

 private:
  // One block: its columns and rows in the model's order, the model it makes and its search.
  struct Part {
    std::vector<int> cols, rows;
    std::unique_ptr<pvModelRec> model;
    std::unique_ptr<interval::IntervalModel> im;
    std::unique_ptr<GopSettings> s;
    std::unique_ptr<GlobalSearch> g;
    Box root;
  };

  // The blocks' progress reported as the whole's through the caller's call-back.
  struct Tie {
    pvModelRec* parent = nullptr;
    std::vector<pvModelRec*> subs;
  };

  // forward - a block's call-back: the counts of every block summed into the whole's, whose
  // call-back runs.
  static int forward(pvModel, int location, void* data) {
    Tie& t = *static_cast<Tie*>(data);
    pvModelRec& w = *t.parent;
    w.gopBranches = w.gopIter = w.gopActive = 0;
    double best = 0, bound = 0;
    for (pvModelRec* b : t.subs) {
      w.gopBranches += b->gopBranches, w.gopIter += b->gopIter, w.gopActive += b->gopActive;
      best = std::fabs(b->gopBest) < PV_INFINITY ? best + b->gopBest : Ival::kInf;
      bound = std::fabs(b->gopBound) < PV_INFINITY ? bound + b->gopBound : Ival::kInf;
    }
    w.gopBest = std::isfinite(best) ? best : PV_INFINITY;
    w.gopBound = std::isfinite(bound) ? bound : -w.sense * PV_INFINITY;
    return callBack(w, location, false) ? 1 : 0;
  }

  // build - the model of block p: its columns, rows and share of the objective (the whole's
  // constant with the first block), renumbered.
  void build(Part& p, bool first) {
    const int N = (int)p.cols.size(), R = (int)p.rows.size();
    std::vector<int> local(m.n, -1), localRow(m.m, -1);
    for (int t = 0; t < N; ++t) local[p.cols[t]] = t;
    for (int t = 0; t < R; ++t) localRow[p.rows[t]] = t;
    p.model = std::make_unique<pvModelRec>();
    pvModelRec& b = *p.model;
    b.magic = MODEL_MAGIC;
    b.env = m.env;
    b.params = m.params;
    b.loaded = true;
    b.n = N, b.m = R, b.sense = m.sense;
    b.nonlinear = m.nonlinear;
    b.cb = forward, b.cbdata = &tie;
    b.userfn = m.userfn, b.userdata = m.userdata;
    auto pick = [](const auto& v, const std::vector<int>& at, auto& out) {
      if (v.empty()) return;
      out.clear();
      for (int i : at) out.push_back(v[i]);
    };
    pick(m.obj, p.cols, b.obj);
    pick(m.lb, p.cols, b.lb);
    pick(m.ub, p.cols, b.ub);
    pick(m.vartype, p.cols, b.vartype);
    pick(m.colnames, p.cols, b.colnames);
    if ((int)m.start.size() == m.n) pick(m.start, p.cols, b.start);
    pick(m.rhs, p.rows, b.rhs);
    if ((int)m.rhsRoom.size() == m.m) pick(m.rhsRoom, p.rows, b.rhsRoom);
    pick(m.contype, p.rows, b.contype);
    pick(m.nlconflag, p.rows, b.nlconflag);
    pick(m.rownames, p.rows, b.rownames);
    b.colbeg.assign(1, 0);
    for (int j : p.cols) {
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
        b.rowind.push_back(localRow[m.rowind[k]]), b.val.push_back(m.val[k]);
      b.colbeg.push_back((int)b.rowind.size());
    }
    for (const QTerm& q : m.quad)
      if (local[q.c1] >= 0 && (q.row < 0 || localRow[q.row] >= 0))
        b.quad.push_back({q.row < 0 ? -1 : localRow[q.row], local[q.c1], local[q.c2], q.v});
    if (m.nonlinear) {
      b.nlbeg.assign(1, 0);
      for (int j : p.cols) {
        for (int k = m.nlbeg[j]; k < m.nlbeg[j + 1]; ++k) b.nlrow.push_back(localRow[m.nlrow[k]]);
        b.nlbeg.push_back((int)b.nlrow.size());
      }
      for (int j : m.nlobj)
        if (local[j] >= 0) b.nlobj.push_back(local[j]);
    }
    // the rows' code, and the objective's summands of the block (the constant ones with the
    // first block that has a coded share)
    b.numbers = m.numbers;
    b.rowbeg.assign(R + 1, 0);
    b.rowlen.assign(R + 1, 0);
    for (int t = 0; t < R && !m.rowlen.empty(); ++t) {
      const int i = p.rows[t];
      b.rowbeg[t] = (int)b.code.size();
      copyCode(m, m.rowbeg[i], m.rowbeg[i] + m.rowlen[i], local, b.code);
      b.rowlen[t] = (int)b.code.size() - b.rowbeg[t];
    }
    b.rowbeg[R] = (int)b.code.size();
    if (!b.nlobj.empty()) {
      int count = 0;
      for (const Summand& t : terms) {
        int j0 = -1;
        columnsOf(m, t.beg, t.end, [&](int j) { j0 = j; });
        const bool mine = j0 >= 0 ? local[j0] >= 0 : !constantsTaken;
        if (!mine) continue;
        copyCode(m, t.beg, t.end, local, b.code);
        if (t.minus) b.code.push_back(tavops::NEGATE);
        if (count++ > 0) b.code.push_back(tavops::PLUS);
      }
      constantsTaken = true;
      b.rowlen[R] = (int)b.code.size() - b.rowbeg[R];
    } else {
      b.objconst = first && terms.empty() ? m.objconst : 0.0;
    }
  }

  // find, unite - the sets of columns, by their representatives.
  int find(int j) {
    while (parent[j] != j) j = parent[j] = parent[parent[j]];
    return j;
  }
  int unite(int i, int j) {
    i = find(i), j = find(j);
    if (i != j) parent[std::max(i, j)] = std::min(i, j);
    return std::min(i, j);
  }

  pvModelRec& m;
  std::vector<Summand> terms;           // the objective's summands when it is coded
  std::vector<int> parent, blockOf;
  std::vector<Part> parts;
  bool constantsTaken = false;          // a block's objective took the constant summands
  Tie tie;
};

// provenConvex - true when the model, nonlinear and without integer columns, is convex on the
// box of its own bounds by the rules of composition, with no shift in the proof: every local
// optimum is then global.
bool provenConvex(interval::IntervalModel& im) {
  pvModelRec& m = im.model();
  if (!m.nonlinear) return false;
  std::vector<Ival> box(m.n);
  for (int j = 0; j < m.n; ++j)
    box[j] = Ival(m.lb[j] > -PV_INFINITY ? m.lb[j] : -Ival::kInf, m.ub[j] < PV_INFINITY ? m.ub[j] : Ival::kInf);
  return convexOn(im, box.data());
}

}  // namespace

int solveGlobal(pvModelRec& m, int* status) {
  const GopSettings s(m);
  m.lastcb = {};
  m.gopBranches = m.gopIter = m.gopActive = 0;
  m.gopRan = true;
  m.gopBest = PV_INFINITY;
  m.gopBound = -m.sense * PV_INFINITY;

  interval::IntervalModel im(m);
  if (!im.ok()) {
    // code the intervals cannot follow: the local searches alone
    bool mixed = std::any_of(m.vartype.begin(), m.vartype.end(), [](char t) { return t != 'C'; });
    return mixed ? pv::module::solveMinlp(m, status) : nlp::solveNonlinear(m, true, status);
  }
  if (nlp::linearInfeasible(m)) {
    m.errorRow = -2;
    return nlp::finishNonlinear(m, PVSTATUS_INFEASIBLE, PVLOC_GOP, 0, status);
  }
  {
    std::lock_guard<std::mutex> lock(nlp::nlpMutex());
    // a model of independent blocks is searched block by block
    BlockSearch blocks(m);
    GlobalSearch g(m, im, s);
    Box root = g.rootBox();
    if (blocks.blocks() > 1) {
      blocks.search(s, g);
    } else {
      g.firstIncumbent();
      g.boundRoot(root);
      g.search(std::move(root));
    }
    const int code = g.finish(status);
    if (!g.unsettled()) return code;
  }
  // the search's best point lies on its limit of an unbounded column, and neither a ray nor a
  // growth free of the evaluator's caps proves the model unbounded there (@EXP held at 1E30
  // lets a linear part seem to grow): the local solves decide, their outcome checked (and
  // global where the model is proven convex)
  if (std::any_of(m.vartype.begin(), m.vartype.end(), [](char t) { return t != 'C'; }))
    return pv::module::solveMinlp(m, status);
  m.convexKnown = provenConvex(im);
  const int code = nlp::solveNonlinear(m, true, status);
  m.convexKnown = false;
  return code;
}

}  // namespace pv::global

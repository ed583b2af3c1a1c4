// mip.cpp - mixed-integer linear models on Cbc.
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <coin/CbcEventHandler.hpp>
#include <coin/CbcHeuristic.hpp>
#include <coin/CbcHeuristicFPump.hpp>
#include <coin/CbcModel.hpp>
#include <coin/CbcSolver.hpp>
#include <coin/CbcTree.hpp>
#include <coin/ClpSimplex.hpp>
#include <coin/CoinFinite.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include "api/api.h"
#include "form/form.h"
#include "lp/lp.h"
#include "mip/exactmip.h"
#include "mip/lattice.h"
#include "mip/checkedsearch.h"
#include "mip/mipcheck.h"
#include "mip/tame.h"
#include "mip/mippath.h"

namespace pv::mip {

using api::activities;
using api::callBack;
using api::clearSolution;
using api::douParam;
using api::endSolve;
using api::intParam;
using api::keepIncumbent;
using api::objectiveAt;
using api::roomyHeap;

using form::CoinForm;
using form::HUGE_BOUND;
using form::LARGE_BOUND;
using form::coinForm;
using form::downScale;
using form::largestBound;
using form::loadClp;
using form::lpForm;
using form::optimalAt;
using form::pointFits;
using form::rowTerms;
using form::solverObjective;
using form::userObjective;

namespace {

// Cut classes of the cut mask (parameter 314).
enum : int {
  CUT_GUB = 2, CUT_FLOW = 4, CUT_LIFT = 8, CUT_DISAGG = 32, CUT_KNAPSACK = 64,
  CUT_GOMORY = 256, CUT_COEF = 512, CUT_GCD = 1024, CUT_BASIS = 4096
};

// secondsLeft - the seconds that the time limit leaves the integer search, counted from its
// start over all of its searches; a large number without a limit.
double secondsLeft(const pvModelRec& m) {
  int timlim = intParam(m, PVPAR_MIP_TIMLIM, -1);
  if (timlim <= 0) return COIN_DBL_MAX;
  return timlim - std::chrono::duration<double>(std::chrono::steady_clock::now() - m.mipStart).count();
}

// nodesLeft - the nodes that the node limit leaves the integer search over all of its
// searches; -1 without a limit.
int nodesLeft(const pvModelRec& m) {
  int nodelim = intParam(m, PVPAR_MIP_ITERLIM, -1);
  return nodelim > 0 ? std::max(0, nodelim - m.mipNodes) : -1;
}

// Progress of a Cbc search.
class MipHandler : public CbcEventHandler {
 public:
  MipHandler(pvModelRec* m, bool* stop, double relGap, int relAfter, double objScale = 1,
             bool* stalled = nullptr, int stallNodes = 0, bool* timeUp = nullptr)
      : pm_(m), stop_(stop), stalled_(stalled), timeUp_(timeUp), relGap_(relGap), relAfter_(relAfter),
        stallNodes_(stallNodes), objScale_(objScale), iterBase_(m->mipSimIter),
        nodeBase_(m->mipNodes), start_(std::chrono::steady_clock::now()) {}
  // event - at each search event: progress, the incumbent, and a stop when asked, when the
  // search has stalled or when the time of the whole integer search is up (the library's own
  // smaller searches within a node, which its clock does not always reach, come here too).
  CbcAction event(CbcEvent e) override {
    (void)e;
    pvModelRec& m = *pm_;
    if (stallNodes_ > 0 && stalledNow()) {
      *stalled_ = true;
      return stop;
    }
    if (timeUp_ && secondsLeft(m) <= 0) {
      *timeUp_ = true;
      return stop;
    }
    if (relAfter_ > 0 && std::chrono::steady_clock::now() - start_ >= std::chrono::seconds(relAfter_)) {
      model_->setAllowableFractionGap(relGap_);  // the relative gap applies from now on
      relAfter_ = 0;
    }
    m.mipNodes = nodeBase_ + model_->getNodeCount();
    m.mipSimIter = iterBase_ + model_->getIterationCount();
    m.mipActive = model_->tree() ? model_->tree()->size() : 0;
    double bound = model_->getBestPossibleObjValue();
    if (std::fabs(bound) < 1e29) m.mipBound = userObjective(m, objScale_, bound);
    if (model_->bestSolution()) {
      double best = userObjective(m, objScale_, model_->getObjValue());
      // a heuristic's own smaller search has columns of its own: its point is not the model's
      bool own = model_->getNumCols() == m.n;
      if (best != m.mipBest || (own && m.mipx.empty())) {
        m.mipBest = best;
        if (own) m.mipx.assign(model_->bestSolution(), model_->bestSolution() + m.n);
      }
    }
    if (*stop_ || callBack(m, PVLOC_MIP, false)) {
      *stop_ = true;
      return stop;
    }
    return noAction;
  }
  // clone - a copy for the search's own copies of the model.
  CbcEventHandler* clone() const override { return new MipHandler(*this); }

 private:
  // stalledNow - true when for stallNodes_ nodes no better point has come, however the bound
  // moves: a search that dives without end along a direction where nothing changes, where the
  // bound creeps on without a point, or where it creeps towards the point (50 of a gap of 1300 in
  // 20000 nodes, which would take hours to close; a tenth of the gap in 20000 nodes, each time
  // slower as the tree deepens, runs on as long)
  bool stalledNow() {
    int nodes = model_->getNodeCount();
    // (between events the library may show no point, or an objective of 1e50, where it had one:
    // the point it had stands, or the count would start again without end)
    double best = model_->bestSolution() && model_->getObjValue() < 1e49 ? model_->getObjValue() : lastBest_;
    if (best != lastBest_) stallFrom_ = nodes;
    lastBest_ = best;
    return nodes - stallFrom_ >= stallNodes_;
  }

  pvModelRec* pm_;
  bool* stop_;
  bool* stalled_;
  bool* timeUp_;
  double relGap_;
  int relAfter_;
  int stallNodes_;  // 0: no limit
  int stallFrom_ = 0;
  double lastBest_ = COIN_DBL_MAX;  // the best point's objective when the count began
  double objScale_;  // of the objective the search has
  int iterBase_, nodeBase_;  // counts of the solves before this search
  std::chrono::steady_clock::time_point start_;
};

// noWholeSolution - true when an equality row of integer columns has a right-hand side that no
// whole numbers reach, whatever reading its decimals moved it by: with the row scaled so that
// its coefficients are whole, not a multiple of their greatest common divisor (5.1 X3 - 2.1 X4 =
// 9.4: 51 X3 - 21 X4 is a multiple of 3). The search of an unbounded relaxation cannot prove
// that by itself.
bool noWholeSolution(const pvModelRec& m) {
  std::vector<std::vector<std::pair<int, double>>> rows = rowEntries(m, true);
  for (int i = 0; i < m.m; ++i) {
    long long g;
    double scale = integerRowScale(m, rows[i], g);
    if (scale == 0 || g == 0) continue;
    // (the side may lie off the one its decimals give by what reading and summing them moved
    // it: -106.12576 summed from a side of 16 digits and 12 X7 with X7 fixed at 2534297239.07)
    double rs = scale * m.rhs[i], room = sideRoom(m, i, scale);
    if (room >= 0.5) continue;
    double off = std::fabs(rs - std::round(rs));
    if (off > std::max(room, 1e-9 * std::max(1.0, std::fabs(rs))) ||
        (off <= std::max(room, 1e-15 * std::max(1.0, std::fabs(rs))) && std::fabs(rs) < 1e12 && std::llround(rs) % g != 0))
      return true;
  }
  return false;
}

// onSteps - lo and up moved in to the nearest values base + k step (k whole) within them;
// nothing when no such value lies within them (the search then finds that for itself).
void onSteps(double& lo, double& up, double base, double step, double hair) {
  double nlo = lo, nup = up;
  if (lo > -COIN_DBL_MAX) nlo = base + step * std::ceil((lo - base) / step - 1e-9);
  if (up < COIN_DBL_MAX) nup = base + step * std::floor((up - base) / step + 1e-9);
  nlo -= hair * std::max(1.0, std::fabs(nlo));
  nup += hair * std::max(1.0, std::fabs(nup));
  if (nlo > nup) return;
  lo = std::max(lo, nlo);
  up = std::min(up, nup);
}

// divisorBounds - bounds that whole numbers imply, from equality rows whose integer columns have
// coefficients that are whole numbers after scaling the row by a power of ten. With one
// continuous column y, coefficient b, the integer part is a whole multiple of the coefficients'
// greatest common divisor g, so y takes its values in steps of g / |b| (3 X + 6 Y - 0.1 W =
// 185.76 with X and Y whole and W >= 0 holds W >= 2.4). Without one, a column x_j with
// coefficient a_j satisfies a_j x_j = rhs modulo the divisor g' of the others, so it takes the
// values of one residue modulo g' / gcd(a_j, g') (7 X1 - 7 X2 + X3 = -10 with -5 <= X3 <= 1
// fixes X3 at -3). Branching cannot find such bounds when the other columns are free: there the
// search runs without end.
void divisorBounds(const pvModelRec& m, CoinForm& f) {
  std::vector<std::vector<std::pair<int, double>>> rows = rowEntries(m, true);
  for (int i = 0; i < m.m; ++i) {
    int y = -1, ints = 0;
    double b = 0;
    for (auto [j, a] : rows[i]) {
      if (m.vartype[j] != 'C') { ++ints; continue; }
      if (y >= 0) { y = -2; break; }  // a second continuous column: no steps
      y = j;
      b = a;
    }
    if (y == -2 || ints == 0 || (y == -1 && ints < 2)) continue;
    std::vector<long long> w;  // the integer columns' coefficients, scaled
    long long g;
    double scale = wholeScale(rows[i], y, w, g);
    if (scale == 0) continue;
    if (y >= 0) {
      onSteps(f.collb[y], f.colub[y], m.rhs[i] / b, g / (scale * std::fabs(b)), 1e-9);
      continue;
    }
    double rs = scale * m.rhs[i];
    if (!whole(rs) || std::fabs(rs) > 1e15) continue;  // (no whole solution: the search proves it)
    long long r = std::llround(rs);
    int n = (int)w.size();
    std::vector<long long> before(n + 1, 0), after(n + 1, 0);  // divisors of the others
    for (int k = 0; k < n; ++k) before[k + 1] = std::gcd(before[k], std::llabs(w[k]));
    for (int k = n - 1; k >= 0; --k) after[k] = std::gcd(after[k + 1], std::llabs(w[k]));
    for (int k = 0; k < n; ++k) {
      int j = rows[i][k].first;
      long long others = std::gcd(before[k], after[k + 1]);
      long long d = std::gcd(std::llabs(w[k]), others);
      bool bounded = std::fabs(f.collb[j]) <= 1e15 || std::fabs(f.colub[j]) <= 1e15;
      if (others == 0 || r % d != 0 || !bounded) continue;
      long long mod = others / d;
      if (mod == 1) continue;
      // x = (r / d) / (w / d) modulo mod, by the inverse of w / d from Euclid's algorithm
      long long a = ((w[k] / d) % mod + mod) % mod, t = 0, nt = 1, q = mod, nq = a;
      while (nq != 0) {
        long long h = q / nq;
        std::swap(t, nt); nt -= h * t;
        std::swap(q, nq); nq -= h * q;
      }
      long long rr = ((r / d) % mod + mod) % mod;
      long long base = (long long)((__int128)rr * ((t % mod + mod) % mod) % mod);
      onSteps(f.collb[j], f.colub[j], (double)base, (double)mod, 0.0);
    }
  }
}

// Heuristic levels: 0 none, 1 and 2 the cheap ones, 3 to 49 the solver's usual set, 50 and
// more also the costly neighbourhood searches.
void heuristicArgs(int level, std::vector<std::string>& a) {
  if (level <= 0) {
    a.insert(a.end(), {"-heuristicsOnOff", "off"});
  } else if (level <= 2) {
    a.insert(a.end(), {"-heuristicsOnOff", "off", "-roundingHeuristic", "on", "-greedyHeuristic", "on"});
  } else if (level >= 50) {
    a.insert(a.end(), {"-rens", "on", "-proximitySearch", "on", "-DivingSome", "on", "-pivotAndFix", "on"});
  }
}

// probingMode - the probing setting of a probing level (id 303): 0 none, 510 the solver's
// choice, 638 the highest; v*v + 62 levels 2 to 6.
const char* probingMode(int v) {
  if (v == 0) return "off";
  if (v == 510) return "ifmove";
  if (v == 638) return "forceOnStrong";
  int level = (int)std::lround(std::sqrt(std::max(0, v - 62)));
  static const char* modes[] = {"root", "root", "root", "ifmove", "on", "forceOn", "forceOnBut"};
  return modes[std::min(std::max(level, 0), 6)];
}

// openInteger - true when an integer column of f has no bound on a side.
bool openInteger(const pvModelRec& m, const CoinForm& f) {
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C' && (f.collb[j] <= -COIN_DBL_MAX || f.colub[j] >= COIN_DBL_MAX)) return true;
  return false;
}

// wideInteger - true when an integer column of m is open on a side in f or has bounds more than
// 2^53 apart, among which a search creeps as it does without end.
bool wideInteger(const pvModelRec& m, const CoinForm& f) {
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C' && !(f.colub[j] - f.collb[j] < WHOLE_LIMIT)) return true;
  return false;
}

// Nodes that a search for any point within a box may take: the box is wide, and a model
// without integer points in it can take a search without end to prove so.
constexpr int BOX_NODES = 20000;
// A node limit from this count up is none: the engine sends "no limit" as a count that no search
// reaches.
constexpr int NO_NODE_LIMIT = 1 << 30;

// wholeTies - true when every equality row that joins integer columns with continuous ones ties
// them to one continuous column of coefficient 1 or -1 (a total that the integer columns make).
// The library's integer preprocessing fixes binaries wrongly where the continuous columns of
// such rows take other parts (X2 + 3 X3 - X6 = 3 with 9 X3 + 8 X5 = 40: X6 fixed at 1, and a
// worse point proved optimal).
bool wholeTies(const pvModelRec& m) {
  std::vector<int> ints(m.m, 0), conts(m.m, 0);
  std::vector<bool> unit(m.m, true);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      int i = m.rowind[k];
      if (m.val[k] == 0 || m.contype[i] != 'E') continue;
      if (m.vartype[j] != 'C') {
        ++ints[i];
      } else {
        ++conts[i];
        unit[i] = unit[i] && std::fabs(m.val[k]) == 1;
      }
    }
  for (int i = 0; i < m.m; ++i)
    if (ints[i] > 0 && conts[i] > 0 && (conts[i] > 1 || !unit[i])) return false;
  return true;
}

// Ways of a search: the library's own (its integer preprocessing where the model allows it, and
// its reduced copies of the node problems), then without either, then with the cheap heuristics
// only. A search that the library ends on a failed assertion is made again the next way.
enum SearchWay : int { OWN_WAY, PLAIN_WAY, CHEAP_WAY };

// searchArgs - the command words of the branch and cut of the form f for the model's parameters;
// boxed: a search within a box, with a node limit; cutoff: the objective (as minimised) that
// points must beat; way: one of SearchWay; stalls: a search with the stall limit.
std::vector<std::string> searchArgs(const pvModelRec& m, const CoinForm& f, double relGap, bool boxed,
                                    double cutoff, int way, bool stalls) {
  const double objScale = f.objScale;
  std::vector<std::string> a = {"perva", "-log", "0", "-slog", "0"};
  auto num = [](double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return std::string(b);
  };
  auto set = [&](const char* word, const std::string& value) {
    a.push_back(word);
    a.push_back(value);
  };
  // the search's clock: elapsed time, which Cbc reads from the clock the C library serves
  // without a kernel call; its processor time costs one at every node and cut pass, which in a
  // search of many small nodes is a good part of the work
  set("-timeMode", "elapsed");
  set("-integerTolerance", num(douParam(m, PVPAR_MIP_INTTOL, 1e-6)));
  set("-primalTolerance", num(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7)));
  set("-allowableGap", num(objScale * douParam(m, PVPAR_MIP_ABSGAP, 1e-10)));
  set("-ratioGap", num(relGap));
  set("-strongBranching", std::to_string(std::max(0, intParam(m, PVPAR_MIP_STRONG, 5))));
  double left = secondsLeft(m);
  if (left < COIN_DBL_MAX) set("-seconds", num(std::max(left, 0.01)));
  int nodelim = nodesLeft(m);
  if (boxed) nodelim = nodelim > 0 ? std::min(nodelim, BOX_NODES) : BOX_NODES;
  if (nodelim > 0) set("-maxNodes", std::to_string(nodelim));
  // plain: a search without a box or the stall limit, over integer columns bounded on both
  // sides and values below LARGE_BOUND, which runs at the library's own pace (below); the
  // others keep the settings that their outcomes were found with
  const bool large = largestBound(m) >= LARGE_BOUND;
  const bool plain = !boxed && !stalls && !large && !openInteger(m, f);
  // a node limit and the stall limit must hold: no fast dive of the simplex library's own below
  // a node, which counts no nodes (in a box a thousand wide it takes minutes to come back, along
  // a direction without end or among values brought down from 1e15 it never does). Without
  // them (no limit arrives as a count that no search reaches) a plain search keeps the dive, as
  // the library's own pace has it: misc07 takes half the time, and over general integers too
  // (bell5 in eight orders of its columns proved in 1-60 s, where half of them ran past 120 s
  // without it); the interrupt and the time limit reach it, over boxes 1e9 wide too
  if (!plain || (nodelim > 0 && nodelim < NO_NODE_LIMIT)) set("-depthMiniBab", "-999");
  // the relaxation's presolve gives a free continuous column that it took out the value that
  // solves its row, which far out (1e11) loses the rows' precision; the search goes on from there
  bool freeColumn = false;
  for (int j = 0; j < m.n && !freeColumn; ++j)
    freeColumn = m.vartype[j] == 'C' && m.lb[j] <= -PV_INFINITY && m.ub[j] >= PV_INFINITY;
  if (intParam(m, PVPAR_PRESOLVE, 2) == 0 || freeColumn) set("-presolve", "off");
  // no probing among values of LARGE_BOUND or more: the bounds it derives there are no whole
  // numbers, on which it then asserts and ends the process
  const int probe = large ? 0 : intParam(m, PVPAR_MIP_PROBING, 510);
  // the library's integer preprocessing only in the library's own way of a plain search (not
  // without reduction or probing, which a search that proved "no point" is made again
  // without) and where no equality row ties integer columns to continuous parts (wholeTies)
  if (way != OWN_WAY || !plain || probe == 0 || intParam(m, PVPAR_PRESOLVE, 2) == 0 || !wholeTies(m))
    set("-preprocess", "off");
  // the node problems solved whole but in the library's own way of a plain search: its reduced
  // copies of them (bit 1 of its LP options), which halve the time of misc07, fail an internal
  // check on some models (the way after the library's own then meets them) and move the
  // searches along open integer columns
  if (way != OWN_WAY || !plain) set("-mipOptions", "1056");
  if (intParam(m, PVPAR_SCALING, 1) == 0) set("-scaling", "off");
  if (intParam(m, PVPAR_NLP_CRASH, 0) == 1) set("-crash", "on");
  if (intParam(m, PVPAR_NLP_STEEPEST, 0) == 1) {
    set("-primalPivot", "steepest");
    set("-dualPivot", "steepest");
  }
  // cuts: which classes, and where they apply
  int apply = intParam(m, PVPAR_MIP_CUTAPPLY, 10);
  const char* where = apply == 0 ? "root" : apply == 1 ? "on" : "ifmove";
  int mask = intParam(m, PVPAR_MIP_CUTMASK, 0x1FFE);
  auto cut = [&](const char* word, bool on) { set(word, on ? where : "off"); };
  cut("-gomoryCuts", mask & CUT_GOMORY);
  cut("-knapsackCuts", mask & (CUT_KNAPSACK | CUT_LIFT));
  cut("-cliqueCuts", mask & CUT_GUB);
  cut("-mixedIntegerRoundingCuts", mask & CUT_COEF);
  cut("-flowCoverCuts", mask & CUT_FLOW);
  // two-step rounding of rows by divisors: with free integer columns the search may otherwise
  // never close the gap that such a rounding closes at once
  cut("-twoMirCuts", mask & (CUT_GCD | CUT_BASIS));
  set("-probingCuts", (mask & CUT_DISAGG) ? (apply == 0 && probe != 0 ? "root" : probingMode(probe)) : "off");
  // the passes of cuts: in a plain search, the most that the library may make, its own counts
  // (at the root 100, all made on a model of fewer than 500 columns, 20 from 5000 columns; one
  // in the tree) where they lie within them, which on models like bell5 decide between some
  // ten thousand nodes and a million; elsewhere the parameters' own, which searches for any
  // point in a box and along open integer columns need to close the gap
  const int rootPasses = intParam(m, PVPAR_MIP_CUTPASS_ROOT, -1);
  const int treePasses = intParam(m, PVPAR_MIP_TREECUTS, -1);
  if (!plain) {
    if (rootPasses >= 0) set("-passCuts", std::to_string(rootPasses));
    if (treePasses >= 0) set("-passTreeCuts", std::to_string(treePasses));
  } else {
    const int ownRoot = m.n < 500 ? -100 : m.n < 5000 ? 100 : 20;
    if (rootPasses >= 0 && rootPasses < std::abs(ownRoot))
      set("-passCuts", std::to_string(ownRoot < 0 ? -rootPasses : rootPasses));
    if (treePasses == 0) set("-passTreeCuts", "0");
  }
  // a search for any point runs no heuristic that starts a branch and bound of its own: the
  // preprocessing of those can assert on models with wide integer boxes. No rounding heuristic
  // among values of LARGE_BOUND or more, nor one whose branch and bound runs its own (the
  // feasibility pump's): its steps of one vanish there, and it loops without end, where neither
  // the time limit nor the interrupt reaches it
  const int level = intParam(m, PVPAR_MIP_HEURISTICS, 3);
  heuristicArgs(boxed || way == CHEAP_WAY || large ? std::min(level, 2) : level, a);
  if (large) set("-roundingHeuristic", "off");
  if (cutoff < COIN_DBL_MAX) set("-cutoff", num(cutoff));
  switch (intParam(m, PVPAR_MIP_REOPT_COLD, 0)) {
    case 1: a.push_back("-primalSimplex"); break;
    case 2: a.push_back("-dualSimplex"); break;
    case 3: a.push_back("-barrier"); break;
    default: break;
  }
  a.insert(a.end(), {"-solve", "-quit"});
  return a;
}

// Nodes after which a search without a time limit, with an integer column open on a side, whose
// best point has not moved since ends, however its bound moves: it dives without end.
constexpr int STALL_NODES = 20000;
// The same for the first search over the whole model, which the split search takes over.
constexpr int FIRST_STALL_NODES = 2000;

// noCallBack - Cbc's driver call-back: nothing to do, progress comes through the event handler.
int noCallBack(CbcModel*, int) { return 0; }

// polishContinuous - x with its continuous columns made the best for its integer columns' whole values:
// the LP over the continuous columns of f, from scratch and without presolve, whose point is a
// vertex near the data rather than one that a search moved far out along directions of equal
// objective (where the rows lose their precision and a point seems better than it is). x stays
// as it is when the LP fails or its point does not fit f.
void polishContinuous(const pvModelRec& m, const CoinForm& f, std::vector<double>& x) {
  CoinForm g = f;
  bool any = false;
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] == 'C') {
      any = true;
      continue;
    }
    g.collb[j] = g.colub[j] = std::round(x[j]);
  }
  if (!any) return;
  ClpSimplex s;
  loadClp(s, m, g);
  s.setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
  s.dual();
  if (s.status() != 0) s.primal(1);
  if (s.status() != 0) return;
  std::vector<double> y(s.primalColumnSolution(), s.primalColumnSolution() + m.n);
  // the basis's point worked out again without scaling: a scaled solve's point, mapped back,
  // meets a row only to the rounding of the scaled one (flows of 1.3E-5 summed 1.5E-11 off),
  // which a row of small terms does not allow
  s.scaling(0);
  s.primal(1);
  if (s.status() == 0) y.assign(s.primalColumnSolution(), s.primalColumnSolution() + m.n);
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') y[j] = g.collb[j];
  if (pointFits(m, f, y.data(), true)) x = y;
}

// takeBest - the search's best point when it satisfies the model (integer columns made integral
// and the continuous ones polished when the point still fits so).
void takeBest(const pvModelRec& m, const CoinForm& f, CbcModel& cbc, Search& r) {
  if (!cbc.bestSolution() || cbc.getNumCols() != m.n) return;
  r.x.assign(cbc.bestSolution(), cbc.bestSolution() + m.n);
  std::vector<double> rounded = r.x;
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') rounded[j] = std::round(rounded[j]);
  polishContinuous(m, f, rounded);
  if (pointFits(m, f, rounded.data(), true)) r.x = rounded;
  r.found = pointFits(m, f, r.x.data(), true);  // never an incumbent that breaks the model
  if (!r.found) r.proven = false;
}

// integerRay - true when the recession cone of the relaxation holds a direction in which an
// integer column changes, along which the search may dive without end: the cone's direction
// that most increases the integer columns bounded on one side only moves one of them. A free
// integer column (whose two signs one sum cannot weigh) and a cone LP that fails count as such.
bool integerRay(pvModelRec& m, const CoinForm& f, bool* stop) {
  std::vector<double> c(m.n, 0.0), x;
  bool open = false;
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] == 'C') continue;
    bool below = f.collb[j] <= -COIN_DBL_MAX, above = f.colub[j] >= COIN_DBL_MAX;
    if (below && above) return true;
    if (below || above) {
      c[j] = above ? -1.0 : 1.0;
      open = true;
    }
  }
  if (!open) return false;
  if (!lp::coneDirection(m, f, c, stop, x)) return true;
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C' && std::fabs(x[j]) > 1e-6) return true;
  return false;
}

// completeStart - a starting point from the values given: each integer column given a value is
// fixed at it and the LP over the others gives the rest; false when a column lacks a value or no
// feasible point comes of it. Continuous columns take the LP's values, never the given ones.
bool completeStart(pvModelRec& m, const CoinForm& f, std::vector<double>& x) {
  if ((int)m.start.size() != m.n || m.n == 0) return false;
  CoinForm g = f;
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] == 'C') continue;
    double v = m.start[j];
    if (v == PV_NO_VALUE || !std::isfinite(v)) return false;
    v = std::round(v);
    if (v < g.collb[j] || v > g.colub[j]) return false;
    g.collb[j] = g.colub[j] = v;
  }
  ClpSimplex s;
  loadClp(s, m, g);
  s.setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
  s.dual();
  if (s.status() != 0) return false;
  x.assign(s.primalColumnSolution(), s.primalColumnSolution() + m.n);
  return pointFits(m, f, x.data(), true);
}

// freeRowsEmptied - the matrix's values with the entries of the rows that f leaves free (a row
// whose large side the search does not keep) made zero; none when there is no such row. The
// presolve of the branch and cut's resolves substitutes a column of such a row out through
// it, and asserts on its infinite side.
std::vector<double> freeRowsEmptied(const pvModelRec& m, const CoinForm& f) {
  std::vector<double> v;
  for (int i = 0; i < m.m && v.empty(); ++i)
    if (f.rowlb[i] <= -COIN_DBL_MAX && f.rowub[i] >= COIN_DBL_MAX) v = m.val;
  for (int k = 0; k < (int)v.size(); ++k)
    if (f.rowlb[m.rowind[k]] <= -COIN_DBL_MAX && f.rowub[m.rowind[k]] >= COIN_DBL_MAX) v[k] = 0;
  return v;
}

// prepareSearch - cbc made ready for a search of the model of si: quiet, with the progress
// handler, the branching the parameters ask for and the start when one is given.
void prepareSearch(pvModelRec& m, CbcModel& cbc, CbcSolverUsefulData& data, OsiClpSolverInterface& si,
                   const std::vector<double>* start, MipHandler& mh) {
  data.noPrinting_ = true;
  data.useSignalHandler_ = false;
  CbcMain0(cbc, data);
  cbc.setLogLevel(0);
  cbc.messageHandler()->setLogLevel(0);
  cbc.passInEventHandler(&mh);
  int dir = intParam(m, PVPAR_MIP_BRANCHDIR, 0);
  if (dir == 1) cbc.setPreferredWay(1);
  if (dir == 2) cbc.setPreferredWay(-1);
  if (intParam(m, PVPAR_MIP_BRANCHPRIO, 0) != 0) {  // binary columns first
    cbc.findIntegers(false);
    int ni = cbc.numberIntegers();
    const int* which = cbc.integerVariable();
    std::vector<int> prio(ni);
    for (int k = 0; k < ni; ++k) prio[k] = m.vartype[which[k]] == 'B' ? 1 : 1000;
    cbc.passInPriorities(prio.data(), false);
  }
  if (start) {
    std::vector<std::pair<std::string, double>> ms;
    for (int j = 0; j < m.n; ++j) ms.emplace_back(si.getColName(j), (*start)[j]);
    cbc.setMIPStart(ms);
  }
}

// The way back out of a search that the library ends on a failed assertion. One search runs at
// a time (the abort handler is the process's); not thread_local: this library is loaded at run
// time, where dynamic thread-local storage trips the leak checker of the sanitizers' build.
sigjmp_buf* abortExit = nullptr;

// onAbort - the abort signal: back into the search's guard when a guarded search runs, else the
// process ends as it would have.
void onAbort(int) {
  if (abortExit) siglongjmp(*abortExit, 1);
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

// uncounted - in a build with the leak checker, whether what is allocated from now on counts
// as a leak: what a search that the library's assertion ends leaves behind is abandoned on
// purpose (its objects' state is unknown), so the library's allocations of a guarded search
// do not count; our own objects of the search are made and released outside it.
void uncounted(bool on) {
#if defined(__SANITIZE_ADDRESS__)
  if (on) __lsan_disable();
  else __lsan_enable();
#else
  (void)on;
#endif
}

// abandon - an object of a search that the library's assertion ended, left as it is: never
// used or destroyed again, and in a build with the leak checker not counted as a leak.
void abandon(const void* p) {
#if defined(__SANITIZE_ADDRESS__)
  if (p) __lsan_ignore_object(p);
#else
  (void)p;
#endif
}

// guardedMain - Cbc's driver over cbc with the command words args; false when the library
// ended it on a failed assertion (whose text goes nowhere): the search is then lost, and cbc
// and data are in whatever state the library left them.
bool guardedMain(const std::vector<std::string>& args, CbcModel& cbc, CbcSolverUsefulData& data) {
  std::vector<const char*> argv;
  for (const std::string& w : args) argv.push_back(w.c_str());
  struct sigaction act = {}, old = {};
  act.sa_handler = onAbort;
  sigemptyset(&act.sa_mask);
  sigaction(SIGABRT, &act, &old);
  int err = dup(2), null = open("/dev/null", O_WRONLY);
  if (err >= 0 && null >= 0) dup2(null, 2);
  if (null >= 0) close(null);
  sigjmp_buf here;
  sigjmp_buf* outer = abortExit;
  volatile bool done = false;
  uncounted(true);
  if (sigsetjmp(here, 1) == 0) {
    abortExit = &here;
    CbcMain1((int)argv.size(), argv.data(), cbc, noCallBack, data);
    done = true;
  }
  uncounted(false);
  abortExit = outer;
  if (err >= 0) {
    dup2(err, 2);
    close(err);
  }
  sigaction(SIGABRT, &old, nullptr);
  return done;
}

// branchAndCut - Cbc's search over the model in the form f, from a start when one is given;
// boxed and cutoff as for searchArgs; stallNodes, when not negative, the stall limit whatever
// the time limit (0: none). A search that the time or node limit of the whole integer search
// leaves no room for does not start.
void branchAndCut(pvModelRec& m, const CoinForm& f, const std::vector<double>* start, bool* stop,
                  Search& r, bool boxed = false, double cutoff = COIN_DBL_MAX, int stallNodes = -1) {
  int iters0 = m.mipSimIter, nodes0 = m.mipNodes;
  if (m.n == 0) {  // nothing to search: the empty point
    r.found = r.proven = pointFits(m, f, nullptr, true);
    return;
  }
  if (secondsLeft(m) <= 0 || nodesLeft(m) == 0) {
    r.timeLimit = secondsLeft(m) <= 0;
    r.nodeLimit = !r.timeLimit;
    return;
  }
  OsiClpSolverInterface si;
  std::vector<double> values = freeRowsEmptied(m, f);
  si.loadProblem(m.n, m.m, m.colbeg.data(), m.rowind.data(), values.empty() ? m.val.data() : values.data(),
                 f.collb.data(), f.colub.data(), f.obj.data(), f.rowlb.data(), f.rowub.data());
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') si.setInteger(j);
  si.messageHandler()->setLogLevel(0);
  si.getModelPtr()->setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
  int warm = intParam(m, PVPAR_MIP_REOPT_WARM, 0);
  if (warm == 1 || warm == 2) si.setHintParam(OsiDoDualInResolve, warm == 2, OsiHintDo);
  lp::LpHandler lh(&m, stop);
  si.getModelPtr()->passInEventHandler(&lh);

  double relGap = douParam(m, PVPAR_MIP_RELGAP, 0.0);
  int relAfter = intParam(m, PVPAR_MIP_RELGAP_AFTER, 0);
  // without a time limit a search that may dive without end (an integer column open on a side,
  // or with bounds wider than 2^53) ends with its node limit's outcome when it stalls; so does,
  // sooner, a search of a model made from one with large values, which creeps on among them
  // with a bound that barely moves (a search of its own, in rationals, or a refusal follows)
  bool stalled = false, timeUp = false;
  if (stallNodes < 0 && intParam(m, PVPAR_MIP_TIMLIM, -1) > 0) stallNodes = 0;
  else if (stallNodes < 0) stallNodes = wideInteger(m, f) ? STALL_NODES : m.stallEnds ? FIRST_STALL_NODES : 0;
  MipHandler mh(&m, stop, relGap, relAfter, f.objScale, &stalled, stallNodes, &timeUp);
  // a search that ends on an assertion of the library (its reduced node problems, its
  // heuristics' dives and their own preprocessing among large values) is made again the next
  // way that differs; what the library left behind is not touched again
  std::unique_ptr<CbcModel> held;
  std::unique_ptr<CbcSolverUsefulData> data;
  std::vector<std::string> tried;
  for (int way : {OWN_WAY, PLAIN_WAY, CHEAP_WAY}) {
    std::vector<std::string> args = searchArgs(m, f, relAfter > 0 ? 0.0 : relGap, boxed, cutoff, way, stallNodes > 0);
    if (args == tried) continue;
    tried = args;
    held = std::make_unique<CbcModel>(si);
    data = std::make_unique<CbcSolverUsefulData>();
    prepareSearch(m, *held, *data, si, start, mh);
    if (guardedMain(args, *held, *data)) break;
    abandon(held.release());
    abandon(data.release());
    stalled = timeUp = false;
  }
  if (!held) {
    r.failed = true;
    return;
  }
  CbcModel& cbc = *held;

  r.stopped = *stop || (cbc.secondaryStatus() == 5 && !stalled && !timeUp);
  r.timeLimit = cbc.isSecondsLimitReached() || timeUp;
  r.stalled = stalled;
  r.proven = !r.stopped && !stalled && !timeUp && (cbc.isProvenOptimal() || cbc.isProvenInfeasible()) &&
             !cbc.isContinuousUnbounded();
  r.bound = cbc.getBestPossibleObjValue();
  m.mipNodes = std::max(m.mipNodes, nodes0 + cbc.getNodeCount());
  // the node limit that ended the search is the model's only when the model's is used up: a
  // box's limit and the stall limit are the library's own, and leave the search unfinished
  r.nodeLimit = cbc.isNodeLimitReached() && nodesLeft(m) == 0;
  m.mipSimIter = std::max(m.mipSimIter, iters0 + cbc.getIterationCount());
  takeBest(m, f, cbc, r);
  if (!r.found && !r.proven && (int)m.mipx.size() == m.n && pointFits(m, f, m.mipx.data(), true)) {
    // a point that a heuristic's own search found and the progress reports showed, which the
    // search stopped before taking over: the model has it (a search that proved there is no
    // point beating its cutoff found none; the values shown are then an earlier search's)
    r.x = m.mipx;
    r.found = true;
    r.proven = false;
  }
}

// Largest denominator of the steps of integer columns along a direction that is made whole.
constexpr long long MAX_STEP = 1000000;

// wholeFactor - the least factor that makes the values of v that are not zero whole numbers up
// to the rounding of a simplex solve (by the continued fractions of their ratios to the
// smallest of them); 0 when that needs a denominator above MAX_STEP.
double wholeFactor(const std::vector<double>& v) {
  double least = 0;
  for (double a : v)
    if (a != 0 && (least == 0 || std::fabs(a) < least)) least = std::fabs(a);
  if (least == 0) return 0;
  long long lcm = 1;
  for (double a : v) {
    if (a == 0) continue;
    double u = std::fabs(a) / least, rest = u - std::floor(u);
    long long p0 = 1, q0 = 0, p1 = (long long)std::floor(u), q1 = 1;
    while (std::fabs(u - (double)p1 / (double)q1) > 1e-8 * u) {
      rest = 1 / rest;
      long long k = (long long)std::floor(rest);
      rest -= (double)k;
      long long p2 = k * p1 + p0, q2 = k * q1 + q0;
      p0 = p1, q0 = q1, p1 = p2, q1 = q2;
      if (q1 > MAX_STEP) return 0;
    }
    lcm = lcm / std::gcd(lcm, q1) * q1;
    if (lcm > MAX_STEP) return 0;
  }
  return (double)lcm / least;
}

// Free integer columns up to which each is pushed alone along the cone in the search for a
// direction.
constexpr size_t MAX_FREE_PUSHES = 40;

// wholeRay - a direction d of the recession cone of g along which the objective of g does not
// rise and integer columns move, each by a whole number: the cone's LP pushes the integer columns
// open on one side towards that side and the free ones up, then down, then each free one alone
// up and down, and the first direction that moves one is scaled. False when none does.
bool wholeRay(pvModelRec& m, const CoinForm& g, bool* stop, std::vector<double>& d) {
  std::vector<double> push(m.n, 0.0);
  std::vector<int> free;
  bool open = false;
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] == 'C') continue;
    bool below = g.collb[j] <= -COIN_DBL_MAX, above = g.colub[j] >= COIN_DBL_MAX;
    if (below && above) free.push_back(j);
    else if (below || above) push[j] = above ? -1.0 : 1.0;
    open = open || below || above;
  }
  if (!open) return false;
  std::vector<std::vector<double>> pushes;
  for (double way : {-1.0, 1.0}) {
    pushes.push_back(push);
    for (int j : free) pushes.back()[j] = way;
    if (free.empty()) break;
  }
  if (free.size() > 1 && free.size() <= MAX_FREE_PUSHES)
    for (int j : free)
      for (double way : {-1.0, 1.0}) {
        pushes.emplace_back(m.n, 0.0);
        pushes.back()[j] = way;
      }
  bool level = std::any_of(g.obj.begin(), g.obj.end(), [](double c) { return c != 0; });
  for (const std::vector<double>& w : pushes) {
    std::vector<double> x, moves(m.n, 0.0);
    if (*stop || !lp::coneDirection(m, g, w, stop, x, level ? &g.obj : nullptr)) continue;
    bool moved = false;
    for (int j = 0; j < m.n; ++j)
      if (m.vartype[j] != 'C' && std::fabs(x[j]) > 1e-9) {
        moves[j] = x[j];
        moved = true;
      }
    double k = moved ? wholeFactor(moves) : 0;
    if (k == 0) continue;
    d.resize(m.n);
    for (int j = 0; j < m.n; ++j) d[j] = m.vartype[j] != 'C' ? std::round(moves[j] * k) : x[j] * k;
    return true;
  }
  return false;
}

// slabsOf - parts of g that hold, for each point of g with whole integer columns, a point as good:
// along d (a direction of the cone of g with whole steps of its integer columns that keeps the
// objective) the point moved back by whole steps until one step more leaves g, which puts it
// within one step of a row or bound that d moves away from. So one part for each such row or
// bound: the points within one step of it. Along a direction that nothing stops either way the
// points repeat: the one part with an integer column that d moves within one step about the
// centre's value.
std::vector<CoinForm> slabsOf(const pvModelRec& m, const CoinForm& g, const std::vector<double>& d,
                              const std::vector<double>& centre) {
  std::vector<CoinForm> parts;
  std::vector<double> act, size(m.m, 0.0);
  activities(m, d.data(), act);
  double most = 0;
  for (int j = 0; j < m.n; ++j) {
    most = std::max(most, std::fabs(d[j]));
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      size[m.rowind[k]] = std::max(size[m.rowind[k]], std::fabs(m.val[k] * d[j]));
  }
  for (int i = 0; i < m.m; ++i) {
    bool lo = g.rowlb[i] > -COIN_DBL_MAX, up = g.rowub[i] < COIN_DBL_MAX;
    double t = 1e-9 * size[i];
    if (lo && !up && act[i] > t) {
      parts.push_back(g);
      parts.back().rowub[i] = g.rowlb[i] + act[i];
    } else if (up && !lo && act[i] < -t) {
      parts.push_back(g);
      parts.back().rowlb[i] = g.rowub[i] + act[i];
    }
  }
  for (int j = 0; j < m.n; ++j) {
    bool lo = g.collb[j] > -COIN_DBL_MAX, up = g.colub[j] < COIN_DBL_MAX;
    bool integer = m.vartype[j] != 'C';
    double t = 1e-9 * most;
    if (lo && !up && d[j] > t) {
      parts.push_back(g);
      double end = g.collb[j] + d[j];
      parts.back().colub[j] = integer ? std::ceil(end - 1e-9) - 1 : end;
    } else if (up && !lo && d[j] < -t) {
      parts.push_back(g);
      double end = g.colub[j] + d[j];
      parts.back().collb[j] = integer ? std::floor(end + 1e-9) + 1 : end;
    }
  }
  if (parts.empty()) {
    int k = -1;
    for (int j = 0; j < m.n; ++j)
      if (m.vartype[j] != 'C' && d[j] != 0 && (k < 0 || std::fabs(d[j]) < std::fabs(d[k]))) k = j;
    if (k < 0) return parts;
    double c = std::isfinite(centre[k]) && std::fabs(centre[k]) < 1e9 ? std::round(centre[k]) : 0;
    parts.push_back(g);
    parts.back().collb[k] = c;
    parts.back().colub[k] = c + std::fabs(d[k]) - 1;
  }
  return parts;
}

// Parts that a search may split its model into along whole directions (a model that would take
// more is searched whole, with the stall limit).
constexpr int MAX_PARTS = 64;

// Split - a search split along whole directions of equal objective: any point (the first ends it)
// or the best one, within cutoff.
struct Split {
  Split(pvModelRec& model, bool* halt, bool any, const std::vector<double>* from, double limit,
        const std::vector<double>& about)
      : m(model), stop(halt), anyPoint(any), start(from), cutoff(limit), centre(about) {}
  pvModelRec& m;
  bool* stop;
  bool anyPoint;
  const std::vector<double>* start;  // for the search of the whole model
  double cutoff;
  std::vector<double> centre;  // about which a part of repeating points is taken
  Search best;
  bool open = false;  // a part left undecided
  int parts = 0;
  double bound = COIN_DBL_MAX;  // the least bound of the parts (as minimised)
};

// splitSearch - the search of g as s asks: while g has a whole direction of equal objective along
// which integer columns move (along which branch and cut may dive without end) it is split into
// the parts of slabsOf, each searched so in turn; then branch and cut.
void splitSearch(Split& s, const CoinForm& g, bool whole = true) {
  pvModelRec& m = s.m;
  std::vector<double> d;
  std::vector<CoinForm> parts;
  if (s.parts < MAX_PARTS && wholeRay(m, g, s.stop, d)) parts = slabsOf(m, g, d, s.centre);
  if (!parts.empty() && s.parts + (int)parts.size() <= MAX_PARTS) {
    s.parts += (int)parts.size();
    for (const CoinForm& h : parts) {
      splitSearch(s, h, false);
      if (*s.stop || s.best.stopped || s.best.timeLimit || nodesLeft(m) == 0 || (s.anyPoint && s.best.found))
        return;
    }
    return;
  }
  auto cost = [&](const std::vector<double>& x) {
    double c = 0;
    for (int j = 0; j < m.n; ++j) c += g.obj[j] * x[j];
    return c;
  };
  double cutoff = s.cutoff;
  if (s.best.found) {
    double z = cost(s.best.x);
    cutoff = std::min(cutoff, z + 1e-6 * std::max(1.0, std::fabs(z)));
  }
  Search r;
  branchAndCut(m, g, whole ? s.start : nullptr, s.stop, r, s.anyPoint, cutoff);
  s.best.stopped = s.best.stopped || r.stopped;
  s.best.timeLimit = s.best.timeLimit || r.timeLimit;
  s.best.nodeLimit = s.best.nodeLimit || r.nodeLimit;
  s.best.stalled = s.best.stalled || r.stalled;
  s.open = s.open || !r.proven;
  s.bound = std::min(s.bound, r.bound);
  if (r.found && (!s.best.found || cost(r.x) < cost(s.best.x))) {
    s.best.found = true;
    s.best.x = r.x;
  }
}

// searchParts - the search of the parts of a model, each as splitSearch makes it (the start
// for a model searched whole), in the form of one search.
Search searchParts(pvModelRec& m, const std::vector<CoinForm>& parts, bool* stop, bool anyPoint,
                   const std::vector<double>* start, double cutoff, const std::vector<double>& centre) {
  Split s(m, stop, anyPoint, start, cutoff, centre);
  for (const CoinForm& g : parts) {
    splitSearch(s, g, parts.size() == 1);
    if (*stop || s.best.stopped || s.best.timeLimit || nodesLeft(m) == 0 || (anyPoint && s.best.found)) {
      s.open = s.open || &g != &parts.back();  // parts left unsearched
      break;
    }
  }
  Search r = s.best;
  r.proven = !s.open && !*stop && !r.stopped && !r.timeLimit && !r.nodeLimit;
  r.bound = s.bound;
  if (r.found) {
    double z = 0;
    for (int j = 0; j < m.n; ++j) z += parts[0].obj[j] * r.x[j];
    r.bound = r.proven ? z : std::min(r.bound, z);
  }
  return r;
}

// searchSplit - the search of g as splitSearch makes it, in the form of one search.
Search searchSplit(pvModelRec& m, const CoinForm& g, bool* stop, bool anyPoint,
                   const std::vector<double>* start, double cutoff, const std::vector<double>& centre) {
  return searchParts(m, {g}, stop, anyPoint, start, cutoff, centre);
}

// Columns of two values at most that a search fixes in turn (2^MAX_FIXED parts).
constexpr int MAX_FIXED = 6;

// fixedParts - the parts of g with its large-coefficient columns fixed at each pair of values in turn: the
// integer columns of two values whose coefficient makes the integrality tolerance more than a
// row's feasibility tolerance (at X4 = 1E-6, X5 <= 2.41E9 X4 lets X5 be 2410). The branch and
// cut takes such a value for whole, and when the point fails its check made whole, drops the
// node with the points beneath it, to end with "no point" where there are some. False when
// there are more than MAX_FIXED such columns; no parts when there is none.
bool fixedParts(const pvModelRec& m, const CoinForm& g, std::vector<CoinForm>& parts) {
  const double intTol = douParam(m, PVPAR_MIP_INTTOL, 1e-6), rowTol = douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7);
  std::vector<int> largeCoef;
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] == 'C' || std::ceil(g.collb[j]) + 1 != std::floor(g.colub[j])) continue;
    double most = 0;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      int i = m.rowind[k];
      double side = 1;
      for (double b : {g.rowlb[i], g.rowub[i]})
        if (std::fabs(b) < COIN_DBL_MAX) side = std::max(side, std::fabs(b));
      most = std::max(most, intTol * std::fabs(m.val[k]) / (rowTol * side));
    }
    if (most > 1) largeCoef.push_back(j);
  }
  parts.clear();
  if (largeCoef.empty() || largeCoef.size() > MAX_FIXED) return largeCoef.empty();
  parts.push_back(g);
  for (int j : largeCoef) {
    size_t n = parts.size();
    for (size_t p = 0; p < n; ++p) {
      parts.push_back(parts[p]);
      parts[p].colub[j] = parts[p].collb[j] = std::ceil(g.collb[j]);
      parts.back().collb[j] = parts.back().colub[j] = std::floor(g.colub[j]);
    }
  }
  return true;
}

// holdsWhole - true when x, its integer columns made whole, holds the model as it stands or
// with its continuous columns made again for those whole values.
bool holdsWhole(const pvModelRec& m, const std::vector<double>& x) {
  std::vector<double> y = x;
  if (certifiedPoint(m, y)) return true;
  y = x;
  return bestContinuous(m, y) && certifiedPoint(m, y);
}

// confirmEmpty - after a search r of g that proved there is no point: the search again over the
// parts of fixedParts (for any point with anyPoint), whose proof stands where r's may not; r
// unproven when g has too many large-coefficient columns for that (the search of our own then decides).
void confirmEmpty(pvModelRec& m, const CoinForm& g, bool* stop, double limit, const std::vector<double>& x0,
                  Search& r, bool anyPoint = false) {
  std::vector<CoinForm> parts;
  if (!fixedParts(m, g, parts)) r.proven = false;
  else if (!parts.empty()) r = searchParts(m, parts, stop, anyPoint, nullptr, limit, x0);
}

// searchUnscaled - after a search r of g that proved there is no point where the relaxation has
// one: the split search again on the rows as they stand and without probing. Scaled, a row whose
// terms are large (2380 X1 = 1.767E13 less the others) is held to the search's absolute tolerance
// in units its rounding exceeds, and a point that meets it is lost; probing takes bounds from rows
// whose small terms decide the whole values (7740 X3 + 0.0352 X4 + 0.000437 X5 = 60433455.602622
// holds only at X4 = 0, X5 = 6) past their rounding, cuts the points off and then proves the
// model empty. A point so found replaces the proof (the first point with anyPoint).
void searchUnscaled(pvModelRec& m, const CoinForm& g, bool* stop, double limit, const std::vector<double>& x0,
                    Search& r, bool anyPoint = false) {
  if (intParam(m, PVPAR_SCALING, 1) == 0 && intParam(m, PVPAR_MIP_PROBING, 510) == 0) return;
  std::unordered_map<int, int> own = m.params.ints;
  m.params.ints[PVPAR_SCALING] = 0;
  m.params.ints[PVPAR_MIP_PROBING] = 0;
  Search p = searchSplit(m, g, stop, anyPoint, nullptr, limit, x0);
  m.params.ints = own;
  if (p.found) r = p;
}

}  // namespace

// wideRow - true when a row's coefficients lie 1E10 or more apart.
bool wideRow(const pvModelRec& m) {
  std::vector<double> least(m.m, COIN_DBL_MAX), most(m.m, 0.0);
  for (int k = 0; k < m.colbeg[m.n]; ++k) {
    double a = std::fabs(m.val[k]);
    if (a == 0) continue;
    least[m.rowind[k]] = std::min(least[m.rowind[k]], a);
    most[m.rowind[k]] = std::max(most[m.rowind[k]], a);
  }
  for (int i = 0; i < m.m; ++i)
    if (most[i] >= 1e10 * least[i]) return true;
  return false;
}

namespace {

// Half-width of the box about the relaxation's optimum in which a model whose relaxation has an
// integer ray is searched first.
constexpr double FIRST_BOX = 1e3;

// boxedPoint - for a model whose relaxation has an integer ray, the best point of a search with
// the integer columns held within FIRST_BOX of the relaxation's optimum x0 (and beating cutoff).
// Until it has a point the branch and cut dives, and along a direction in which integer columns
// grow without bound a dive never ends (nor does the library's fast dive within a node, which no
// node limit stops); the objective of a point in hand ends such a dive as soon as the bound there
// is worse. False when there is no such ray or the box holds no point.
bool boxedPoint(pvModelRec& m, const CoinForm& f, const double* x0, bool* stop, double cutoff,
                std::vector<double>& x) {
  if (!integerRay(m, f, stop)) return false;
  CoinForm g = f;
  for (int j = 0; j < m.n; ++j) {
    if (m.vartype[j] == 'C') continue;
    double c = std::round(x0[j]);
    g.collb[j] = std::max(f.collb[j], c - FIRST_BOX);
    g.colub[j] = std::min(f.colub[j], c + FIRST_BOX);
  }
  Search b;
  branchAndCut(m, g, nullptr, stop, b, true, cutoff);
  if (!b.found || !pointFits(m, f, b.x.data(), true)) return false;
  x = b.x;
  return true;
}

// settleStalled - after a search r of g that stalled without a point (branch and cut dives on
// along a direction where the bound creeps on and no point comes): the split search for any
// point decides whether there is one, and from one found the search is made again.
void settleStalled(pvModelRec& m, const CoinForm& g, bool* stop, double limit,
                   const std::vector<double>& x0, Search& r) {
  CoinForm z = g;
  std::fill(z.obj.begin(), z.obj.end(), 0.0);
  Search p = searchSplit(m, z, stop, true, nullptr, COIN_DBL_MAX, x0);
  if (!p.found) {
    if (p.proven) r = p;  // no point at all
    r.stopped = r.stopped || p.stopped;
    r.timeLimit = r.timeLimit || p.timeLimit;
    return;
  }
  r = searchSplit(m, g, stop, false, &p.x, limit, x0);
  if (!r.found && !r.proven) {
    r.found = true;
    r.x = p.x;
  }
}

// Half-width of the boxes about the relaxation's point and about zero searched first for an
// integer point of a model with unbounded relaxation.
constexpr double NEAR_BOX = 10;
// Largest size of a relaxation's point about which such a box is searched: whole numbers further
// out are beyond the solvers' precision.
constexpr double FAR_CENTRE = 1e4;

// unboundedRelaxation - the status of an integer model whose relaxation has an improving ray:
// unbounded as soon as any point with integral integer columns is found (kept in r), infeasible
// when a search proves there is none. A small box about the relaxation's feasible point x0 and
// one about the point of the bounds nearest zero (the small whole numbers near which models tend
// to have their points) are searched first, then the whole model split along its whole
// directions, which decides it. Unfinished when a limit ends that search.
int unboundedRelaxation(pvModelRec& m, const CoinForm& f, const double* x0, bool* stop, Search& r) {
  CoinForm z = f;  // the model without objective: any point
  std::fill(z.obj.begin(), z.obj.end(), 0.0);
  bool near = x0 != nullptr;
  for (int j = 0; j < m.n && near; ++j) near = std::fabs(x0[j]) <= FAR_CENTRE;
  std::vector<std::vector<double>> centres;
  for (bool zero : {false, true}) {
    if (!zero && !near) continue;
    std::vector<double> c(m.n);
    for (int j = 0; j < m.n; ++j)
      c[j] = std::min(std::max(zero ? 0.0 : std::round(x0[j]), std::ceil(f.collb[j])), std::floor(f.colub[j]));
    if (centres.empty() || c != centres[0]) centres.push_back(c);
  }
  for (const std::vector<double>& c : centres) {
    CoinForm g = z;
    bool misses = false;  // the box misses a column's range
    for (int j = 0; j < m.n; ++j) {
      g.collb[j] = std::max(f.collb[j], c[j] - NEAR_BOX);
      g.colub[j] = std::min(f.colub[j], c[j] + NEAR_BOX);
      misses = misses || g.collb[j] > g.colub[j];
    }
    if (misses) continue;
    Search b;
    branchAndCut(m, g, nullptr, stop, b, true);
    if (b.found && pointFits(m, f, b.x.data(), true)) {
      r = b;
      return PVSTATUS_UNBOUNDED;
    }
    if (*stop || b.stopped || b.timeLimit) {
      r.stopped = *stop || b.stopped;
      r.timeLimit = b.timeLimit;
      return PVSTATUS_UNFINISHED;
    }
  }
  const std::vector<double> centre = centres.empty() ? std::vector<double>(m.n, 0.0) : centres[0];
  r = searchSplit(m, z, stop, true, nullptr, COIN_DBL_MAX, centre);
  // a proof that there is no point stands as it does for a bounded model: with the large-coefficient columns
  // fixed in turn (-2.16E17 X3 + X5 <= 0 at X3 = 1E-14 seems whole, and the node whose point
  // then fails made whole is dropped with every point beneath it) and on the rows unscaled
  if (r.proven && !r.found && !*stop) confirmEmpty(m, z, stop, COIN_DBL_MAX, centre, r, true);
  if (r.proven && !r.found && !*stop) searchUnscaled(m, z, stop, COIN_DBL_MAX, centre, r, true);
  if (r.found && pointFits(m, f, r.x.data(), true)) return PVSTATUS_UNBOUNDED;
  r.found = false;
  return r.proven ? PVSTATUS_INFEASIBLE : PVSTATUS_UNFINISHED;
}

// bears - true when a row or the objective holds column j.
bool bears(const pvModelRec& m, int j) {
  bool held = m.obj[j] != 0;
  for (int k = m.colbeg[j]; k < m.colbeg[j + 1] && !held; ++k) held = m.val[k] != 0;
  return held;
}

// bearing - x0 with each column that no row and not the objective holds (whose value is any)
// taken from x.
std::vector<double> bearing(const pvModelRec& m, const std::vector<double>& x0, const std::vector<double>& x) {
  std::vector<double> y = x0;
  for (int j = 0; j < m.n; ++j)
    if (!bears(m, j)) y[j] = x[j];
  return y;
}

// Forward - the call-back of a model over a lattice: its progress goes to the model it was made
// from, whose call-back answers.
struct Forward {
  pvModelRec* model;
  pvModelRec* sub;
  const Lattice* lat;
  int nodes, iterations;  // the model's counts before
};

// followSearch - the progress of sub, a model made from m and searched in its place, into m:
// the counts added to m's counts before (nodes, iterations), the rest as sub has it.
void followSearch(pvModelRec& m, const pvModelRec& sub, int nodes, int iterations) {
  m.mipNodes = nodes + sub.mipNodes;
  m.mipSimIter = iterations + sub.mipSimIter;
  m.mipActive = sub.mipActive;
  m.mipBest = sub.mipBest;
  m.mipBound = sub.mipBound;
}

int forwardCallBack(pvModel, int location, void* data) {
  Forward& w = *static_cast<Forward*>(data);
  pvModelRec& m = *w.model;
  const pvModelRec& sub = *w.sub;
  followSearch(m, sub, w.nodes, w.iterations);
  if ((int)sub.mipx.size() == sub.n) m.mipx = fromLattice(m, *w.lat, sub.mipx.data());
  return callBack(m, location, false) ? 1 : 0;
}

// overLattice - the outcome of the model taken over the lattice of its equality rows: its point
// in the model's columns; its counts and bound are the model's.
Outcome overLattice(pvModelRec& m, const Lattice& lat) {
  pvModelRec sub;
  latticeModel(m, lat, sub);
  Forward w{&m, &sub, &lat, m.mipNodes, m.mipSimIter};
  sub.cb = forwardCallBack;
  sub.cbdata = &w;
  sub.inMip = true;
  sub.mipStart = m.mipStart;
  sub.stallEnds = m.stallEnds;
  Outcome o = integerSolve(sub, false);
  if (o.r.found) o.r.x = fromLattice(m, lat, o.r.x.data());
  // the model over the lattice is made in doubles, its sums that cancel dropped: its search's
  // "no point" is no proof for the model (it called a model of 10 X1 - 3 X2 - 8 X4 + 5 X7 =
  // 1942465 empty that has points), unless the model over the lattice has a proof of its own
  if (o.status == PVSTATUS_INFEASIBLE && !o.emptyProof) o.status = PVSTATUS_UNFINISHED;
  m.mipNodes = w.nodes + sub.mipNodes;
  m.mipSimIter = w.iterations + sub.mipSimIter;
  m.mipBound = sub.mipBound;
  m.stopAsked = m.stopAsked || sub.stopAsked;
  return o;
}

// Shifted - the call-back of a model taken as searchModel gives it: its progress goes to the
// model it was made from, whose call-back answers.
struct Shifted {
  pvModelRec* model;
  pvModelRec* sub;
  const std::vector<double>* shift;
  int nodes, iterations;  // the model's counts before
};

int shiftedCallBack(pvModel, int location, void* data) {
  Shifted& w = *static_cast<Shifted*>(data);
  pvModelRec& m = *w.model;
  const pvModelRec& sub = *w.sub;
  followSearch(m, sub, w.nodes, w.iterations);
  if ((int)sub.mipx.size() == sub.n) {
    m.mipx = sub.mipx;
    for (int j = 0; j < m.n; ++j) m.mipx[j] += (*w.shift)[j];
  }
  return callBack(m, location, false) ? 1 : 0;
}

// atClipped - true when an integer column of x that bears on the model lies within a part in 1e6 of a bound that sub
// brought in to WHOLE_LIMIT from m's (as near as the rows' lattice lets it): the search would
// have gone on past it.
bool atClipped(const pvModelRec& m, const pvModelRec& sub, const std::vector<double>& x) {
  constexpr double near = 1e-6 * WHOLE_LIMIT;
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C' && bears(m, j) && ((sub.ub[j] != m.ub[j] && x[j] >= sub.ub[j] - near) ||
                                (sub.lb[j] != m.lb[j] && x[j] <= sub.lb[j] + near)))
      return true;
  return false;
}

// worseThan - true when x's objective is worse than y's by more than a part in a million.
bool worseThan(const pvModelRec& m, const std::vector<double>& x, const std::vector<double>& y) {
  double z = objectiveAt(m, y.data());
  return m.sense * (objectiveAt(m, x.data()) - z) > 1e-6 * std::max(1.0, std::fabs(z));
}

// Magnitude within which an unbounded model's integer point is looked for when the first is
// beyond 2^53.
constexpr double NEAR_WHOLE = 1e12;

}  // namespace

// largeSolve - the outcome of a model with large sides or bounds: searched as searchModel takes
// it, with every side and bound below 1e20 kept (the integer columns' beyond 2^53 brought to it);
// its point is checked, and its continuous columns made again, in the model's units. A point
// the search needs on such a bound, or an empty or unbounded search of a model whose integer
// bounds were brought in, needs integers that doubles cannot keep whole.
Outcome largeSolve(pvModelRec& m) {
  pvModelRec sub;
  std::vector<double> shift;
  bool clipped = false;
  searchModel(m, sub, shift, clipped);
  sub.stallEnds = true;
  Shifted w{&m, &sub, &shift, m.mipNodes, m.mipSimIter};
  sub.cb = shiftedCallBack;
  sub.cbdata = &w;
  sub.inMip = true;
  sub.mipStart = m.mipStart;  // (the time limit counts from the model's start)
  Outcome o = integerSolve(sub, false, HUGE_BOUND);
  for (int j = 0; j < m.n; ++j) {
    if (o.r.found) o.r.x[j] += shift[j];
    if (!o.relaxed.empty()) o.relaxed[j] += shift[j];
  }
  if (o.status == PVSTATUS_UNBOUNDED && o.r.found && beyondWhole(m, o.r.x) && !o.r.stopped && !m.stopAsked) {
    // the relaxation's ray stands; an integer point nearer in, with the integer columns held
    // within NEAR_WHOLE, completes the proof
    for (int j = 0; j < m.n; ++j)
      if (m.vartype[j] != 'C') {
        sub.lb[j] = std::max(sub.lb[j], -NEAR_WHOLE);
        sub.ub[j] = std::min(sub.ub[j], NEAR_WHOLE);
      }
    Outcome p = integerSolve(sub, false, HUGE_BOUND);
    if (p.r.found) {
      for (int j = 0; j < m.n; ++j) p.r.x[j] += shift[j];
      if (!beyondWhole(m, p.r.x)) o.r = p.r;
    }
  }
  if (o.status == PVSTATUS_GLOBAL_OPTIMUM && o.r.found && o.r.proven && beyondWhole(m, o.r.x) && !o.r.stopped &&
      !m.stopAsked) {
    // a proven optimum whose point has integer columns beyond 2^53 where nothing asks for them
    // there (a column of no cost at or near the bound it was brought in to): the search again with those
    // columns held within NEAR_WHOLE; its proven optimum at the same objective is an optimum of
    // the model, the held model being a part of it
    pvModelRec held = sub;
    held.cb = shiftedCallBack;
    held.cbdata = &w;
    w.sub = &held;
    for (int j = 0; j < m.n; ++j)
      if (m.vartype[j] != 'C' && std::fabs(o.r.x[j]) >= (1 - 1e-6) * WHOLE_LIMIT) {
        held.lb[j] = std::max(held.lb[j], -NEAR_WHOLE);
        held.ub[j] = std::min(held.ub[j], NEAR_WHOLE);
      }
    int nodes = w.nodes, iterations = w.iterations;
    w.nodes += sub.mipNodes;
    w.iterations += sub.mipSimIter;
    Outcome p = integerSolve(held, false, HUGE_BOUND);
    sub.mipNodes += held.mipNodes;
    sub.mipSimIter += held.mipSimIter;
    sub.stopAsked = sub.stopAsked || held.stopAsked;
    w.sub = &sub;
    w.nodes = nodes;
    w.iterations = iterations;
    if (p.status == PVSTATUS_GLOBAL_OPTIMUM && p.r.found && p.r.proven && !p.r.stopped) {
      for (int j = 0; j < m.n; ++j) p.r.x[j] += shift[j];
      double was = objectiveAt(m, o.r.x.data()), now = objectiveAt(m, p.r.x.data());
      if (!beyondWhole(m, p.r.x) && std::fabs(now - was) <= 1e-9 * std::max(1.0, std::fabs(was))) o.r = p.r;
    }
  }
  m.mipNodes = w.nodes + sub.mipNodes;
  m.mipSimIter = w.iterations + sub.mipSimIter;
  m.mipBound = sub.mipBound;
  m.stopAsked = m.stopAsked || sub.stopAsked;
  // (an unbounded search stands: its point and ray are the model's too, whose bounds are wider)
  // (an unbounded search's point may lie anywhere: its ray decides)
  bool pressed = o.r.found && o.status != PVSTATUS_UNBOUNDED && atClipped(m, sub, o.r.x);
  // so did one whose relaxation the clipped bounds held, where the search proved a worse point
  // optimal: among integers so large its proof is not to be trusted (X4 = 5 X2 + 5626 up to
  // 7.11E16 at 3430 each: an optimum of 5.4E12 proved, where points of 3E19 lie within 2^53)
  pressed = pressed || (o.r.found && o.status == PVSTATUS_GLOBAL_OPTIMUM && !o.relaxed.empty() &&
                        atClipped(m, sub, o.relaxed) && worseThan(m, o.r.x, o.relaxed));
  o.beyond = o.beyond || (clipped && ((o.r.found && (beyondWhole(m, o.r.x) || pressed)) ||
                                     o.status == PVSTATUS_INFEASIBLE));
  // an empty search of the model with its integer bounds brought in stands for the model itself
  // where its proof holds whatever the bounds: an equality row of integer columns that no whole
  // numbers meet, or the model's own relaxation without a point (certified by the linear solve)
  if (o.beyond && o.status == PVSTATUS_INFEASIBLE && !o.r.found && o.emptyProof &&
      (noWholeSolution(m) || relaxedStatus(m) == PVSTATUS_INFEASIBLE))
    o.beyond = false;
  // the search's proof that there is no point stands on absolute tolerances that rows and
  // bounds of LARGE_BOUND or more cannot be held to in doubles (and a search without those of
  // HUGE_BOUND searched a wider model, which may have no optimum where the model has one)
  if (!o.beyond && o.status == PVSTATUS_INFEASIBLE && !o.r.found && largestBound(sub) >= LARGE_BOUND &&
      !o.emptyProof)
    o.status = PVSTATUS_UNFINISHED;
  return o;
}

// Magnitude below which the search's proof that a tamed model has no point stands.
constexpr double MODEST_BOUND = 1e9;

// tamedSolve - the outcome of a model with large values searched as tameModel makes it, when
// that brings every side and bound below LARGE_BOUND: its point made the model's again (and
// checked on the model by the caller). False when taming does not bring the values so far down
// or the search of the tamed model decides nothing; the model is then searched as it stands.
bool tamedSolve(pvModelRec& m, Outcome& o) {
  pvModelRec sub;
  Taming w;
  if (!tameModel(m, sub, w) || largestBound(sub) >= LARGE_BOUND) return false;
  std::vector<double> shift(m.n, 0.0);
  Shifted cb{&m, &sub, &shift, m.mipNodes, m.mipSimIter};
  sub.cb = shiftedCallBack;
  sub.cbdata = &cb;
  sub.inMip = true;
  sub.mipStart = m.mipStart;
  sub.stallEnds = true;
  Outcome p = integerSolve(sub, true);
  m.mipNodes = cb.nodes + sub.mipNodes;
  m.mipSimIter = cb.iterations + sub.mipSimIter;
  m.stopAsked = m.stopAsked || sub.stopAsked;
  bool stopped = p.interrupted || p.r.stopped || p.r.timeLimit || p.r.nodeLimit || m.stopAsked;
  // "no point" stands where the model's own relaxation has none (the linear solve certifies
  // that at any magnitude) or where the tamed model's values are modest; a search among values
  // of 1e10 and more has proved points away that are there
  bool empty = p.status == PVSTATUS_INFEASIBLE && !p.r.found &&
               ((p.emptyProof && relaxedStatus(m) == PVSTATUS_INFEASIBLE) || largestBound(sub) < MODEST_BOUND);
  if (!stopped && !p.r.found && !empty) return false;
  if (p.r.found) untame(m, w, p.r.x);
  m.mipBound = sub.mipBound;
  o = p;
  return true;
}

// relaxationPasses - the relaxation's verdict, settled before any integer search starts. With
// right-hand sides or bounds that the simplex counts as infinite it is solved scaled, as a linear
// model is, unless its optimum keeps them as it stands; the integer search cannot be scaled (its
// columns take whole values), and its solvers count 1e20 as infinite too.
void relaxationPasses(IntRun& w) {
  pvModelRec& m = w.m;
  CoinForm& f = w.f;
  ClpSimplex& rel = w.rel;
  int& cs = w.cs;
  bool& stop = w.stop;
  m.mipSimIter = 0;
  for (;;) {
    lpForm(m, f, w.scale);
    rel = ClpSimplex();
    loadClp(rel, m, f);
    stop = callBack(m, PVLOC_MIP, false);
    cs = stop ? 5 : lp::runClp(m, rel, 0, intParam(m, PVPAR_PRESOLVE, 2) != 0, &stop, true, f.objScale);
    m.mipSimIter += rel.numberIterations();
    if ((cs == 1 || cs == 2 || cs == 4) && !stop) {
      lp::LpOutcome o = lp::settleLp(m, f, rel, &stop);
      cs = o.status;
      m.mipSimIter += o.iterations;
    }
    if (w.scale != 1 || w.large < LARGE_BOUND || stop || cs == 1 ||
        (cs == 0 && pointFits(m, w.t, rel.primalColumnSolution(), false)))
      break;
    w.scale = downScale(w.large);
  }
  coinForm(m, f, w.scale);
}

// checkedRay - an unbounded verdict stands only with a direction of the relaxation that is
// checked to improve the objective; without one, branch and cut decides the model as a bounded
// one. An optimum with such a direction is one the simplex stopped short of (that needs a column
// without a bound on some side). x0 takes the relaxation's point.
void checkedRay(IntRun& w) {
  pvModelRec& m = w.m;
  CoinForm& f = w.f;
  int& cs = w.cs;
  bool& stop = w.stop;
  bool open = false;
  for (int j = 0; j < m.n && !open; ++j)
    open = f.collb[j] <= -COIN_DBL_MAX || f.colub[j] >= COIN_DBL_MAX;
  if (cs == 0 && open && !stop && lp::improvingRay(m, f, &stop) && !stop) {
    cs = 2;
    if (!pointFits(m, f, w.rel.primalColumnSolution(), false)) {
      lp::LpOutcome o = lp::settleLp(m, f, w.rel, &stop);
      cs = o.status == 0 ? 2 : o.status;
      m.mipSimIter += o.iterations;
    }
  } else if (cs == 2 && !stop && !lp::improvingRay(m, f, &stop) && !stop) {
    cs = 0;
  }
  w.x0.assign(w.rel.primalColumnSolution(), w.rel.primalColumnSolution() + m.n);
  for (double& v : w.x0) v /= w.scale;
}

// certifiedRelaxation - a relaxation that the simplex here fails on (a coefficient of 1.76E20
// beside ones of 1E4) settled by the linear solve, which certifies its optimum or its lack of
// points: a lack of points, or an optimum with whole values, answers the model (a search of
// such a model is not trusted to prove anything: it called the model of that coefficient empty).
void certifiedRelaxation(IntRun& w) {
  std::vector<double> x;
  int lst = relaxedStatus(w.m, x);
  if (lst == PVSTATUS_GLOBAL_OPTIMUM && wholeOptimum(w.m, x)) {
    w.cs = 0;
    w.x0 = x;
    w.certified = true;
  } else if (lst == PVSTATUS_INFEASIBLE) {
    w.cs = 1;
  }
}

// checkShortRelaxation - a relaxation's optimum that the simplex took within its dual tolerance,
// where a column open on a side lets that tolerance's slope run on without end (a reduced cost of
// 1.7E-7 along a row whose slack reaches 8E14: -2136949 taken for -1.34E8): where the linear
// solve, which certifies its own outcome, finds the relaxation better, its point stands for the
// relaxation's, and no bound of the search in doubles, whose nodes the same simplex solves,
// proves the model's optimum.
void checkShortRelaxation(IntRun& w) {
  pvModelRec& m = w.m;
  if (!(w.cs == 0 && !w.certified && !w.stop && openInteger(m, w.f))) return;
  std::vector<double> x;
  int lst = relaxedStatus(m, x);
  const double was = objectiveAt(m, w.x0.data());
  if (lst == PVSTATUS_UNBOUNDED) {
    w.shortRelaxation = true;
  } else if (lst == PVSTATUS_GLOBAL_OPTIMUM &&
             m.sense * (objectiveAt(m, x.data()) - was) < -1e-9 * std::max(1.0, std::fabs(was))) {
    w.shortRelaxation = true;
    w.x0 = x;
  }
}

// relaxationStopped - true, the search unfinished, when a stop, a limit or a failure of the
// simplex ended the relaxation.
bool relaxationStopped(IntRun& w) {
  if (!(w.stop || (w.cs != 0 && w.cs != 1 && w.cs != 2))) return false;
  w.o.interrupted = w.stop || w.cs == 5;  // else the simplex failed or ran out of the search's time
  w.o.r.timeLimit = w.cs == 3;
  w.o.status = PVSTATUS_UNFINISHED;
  return true;
}

// relaxationEmpty - true for a relaxation without a point: among large values infeasible only
// where the linear solve, which certifies its own outcome, agrees (the simplex here loses the
// rows' precision there).
bool relaxationEmpty(IntRun& w) {
  if (w.cs != 1) return false;
  w.o.emptyProof = w.large < LARGE_BOUND || relaxedStatus(w.m) == PVSTATUS_INFEASIBLE;
  w.o.status = w.o.emptyProof ? PVSTATUS_INFEASIBLE : PVSTATUS_UNFINISHED;
  return true;
}

// relaxationWhole - true when the relaxation's optimum, among large values or certified, has
// whole values: the optimum (a search from it could only lose precision on values so large).
bool relaxationWhole(IntRun& w) {
  pvModelRec& m = w.m;
  if (!(w.cs == 0 && (w.large >= LARGE_BOUND || w.certified) && wholeOptimum(m, w.x0) &&
        (w.certified || optimalAt(m, w.t, w.x0.data(), w.rel.dualRowSolution(), w.rel.dualColumnSolution()))))
    return false;
  Search& r = w.o.r;
  r.x = w.x0;
  r.found = r.proven = true;
  w.o.whole = true;
  w.o.status = PVSTATUS_GLOBAL_OPTIMUM;
  m.mipBound = objectiveAt(m, w.x0.data());
  return true;
}

// latticeAnswer - true when integer columns free on a side in equality rows take the model over
// the lattice of their whole solutions (no large values): its empty lattice, or its search.
bool latticeAnswer(IntRun& w) {
  Lattice lat;
  LatticeKind kind = LatticeKind::none;
  if (!(w.large < LARGE_BOUND && (kind = wholeLattice(w.m, w.f, lat)) != LatticeKind::none)) return false;
  Outcome& o = w.o;
  if (kind == LatticeKind::empty) {
    o.status = PVSTATUS_INFEASIBLE;
    o.emptyProof = true;
  } else {
    // a point with the relaxation's checked improving ray: unbounded, and never so without
    o = overLattice(w.m, lat);
    if (w.cs == 2 && o.r.found) o.status = PVSTATUS_UNBOUNDED;
    else if (o.status == PVSTATUS_UNBOUNDED) o.status = PVSTATUS_UNFINISHED;
  }
  return true;
}

// noWholePoint - true, infeasible, when a row holds for no whole values of its integer columns.
bool noWholePoint(IntRun& w) {
  if (!noWholeSolution(w.m)) return false;
  w.o.status = PVSTATUS_INFEASIBLE;
  w.o.emptyProof = true;
  return true;
}

// relaxationUnbounded - true for an unbounded relaxation: the model is unbounded when it has an
// integer point at all.
bool relaxationUnbounded(IntRun& w) {
  if (w.cs != 2) return false;
  w.o.status = unboundedRelaxation(w.m, w.f, w.x0.data(), &w.stop, w.o.r);
  return true;
}

// searchForm - the search's form of the model (with its divisors' bounds and whole sides when
// those cuts are on), the user's cutoff as the search's limit, and a start completed from the
// loaded point.
void searchForm(IntRun& w) {
  pvModelRec& m = w.m;
  CoinForm& g = w.g;
  g = w.f;
  if (intParam(m, PVPAR_MIP_CUTMASK, 0x1FFE) & CUT_GCD) {
    divisorBounds(m, g);
    wholeSides(m, g);
  }
  w.userLimit = w.cutoff ? solverObjective(m, w.f.objScale, douParam(m, PVPAR_MIP_CUTOFF, 0.0)) : COIN_DBL_MAX;
  w.limit = w.userLimit;
  w.haveStart = completeStart(m, g, w.start);
}

// boxedBound - a point of a box first, whose objective, a hair worse, bounds the whole search: a
// point as good is then found again or the search proves that there is none better (not about a
// relaxation's point among large values: boxes so far out are beyond the precision of the
// search, whose probing then asserts).
void boxedBound(IntRun& w) {
  w.haveBoxed = !w.haveStart && w.large < LARGE_BOUND && boxedPoint(w.m, w.g, w.x0.data(), &w.stop, w.limit, w.boxed);
  if (w.haveBoxed) {
    double z = solverObjective(w.m, w.f.objScale, objectiveAt(w.m, w.boxed.data()));
    w.limit = std::min(w.limit, z + 1e-6 * std::max(1.0, std::fabs(z)));
  }
}

// wholeFirst - with an integer column open on a side, branch and cut over the whole model first,
// ended early when it stalls: it mostly proves the optimum at once, where the split search runs
// a search for each of up to MAX_PARTS parts, each to its own stall limit. True when its outcome
// stands; a point it found bounds the split search.
bool wholeFirst(IntRun& w) {
  pvModelRec& m = w.m;
  bool& stop = w.stop;
  bool plain = false;
  if (!stop && openInteger(m, w.g)) {
    Search p;
    branchAndCut(m, w.g, w.haveStart ? &w.start : nullptr, &stop, p, false, w.limit, FIRST_STALL_NODES);
    plain = !p.stalled || stop || p.stopped || p.timeLimit;
    if (plain) {
      w.o.r = p;
    } else if (p.found) {
      double z = solverObjective(m, w.f.objScale, objectiveAt(m, p.x.data()));
      w.limit = std::min(w.limit, z + 1e-6 * std::max(1.0, std::fabs(z)));
      w.boxed = p.x;
      w.haveBoxed = true;
    }
  }
  return plain;
}

// partsSearch - the search of the model split along its whole directions into parts.
void partsSearch(IntRun& w) {
  w.o.r = searchSplit(w.m, w.g, &w.stop, false, w.haveStart ? &w.start : nullptr, w.limit, w.x0);
}

// checkProofs - a search that stalled without a point settled; a proof that no point is there
// confirmed, then made again on the model unscaled.
void checkProofs(IntRun& w) {
  pvModelRec& m = w.m;
  Search& r = w.o.r;
  bool& stop = w.stop;
  if (!r.found && !w.haveBoxed && r.stalled && !stop && !r.stopped && !r.timeLimit)
    settleStalled(m, w.g, &stop, w.limit, w.x0, r);
  if (r.proven && !r.found && !w.haveBoxed && !stop) confirmEmpty(m, w.g, &stop, w.limit, w.x0, r);
  if (r.proven && !r.found && !w.haveBoxed && !stop) searchUnscaled(m, w.g, &stop, w.limit, w.x0, r);
}

// looseColumns - the search again over parts with the columns fixed whose integrality tolerance
// alone lets the point hold.
void looseColumns(IntRun& w) {
  pvModelRec& m = w.m;
  const CoinForm& g = w.g;
  const std::vector<double>& x0 = w.x0;
  const double userLimit = w.userLimit;
  bool& stop = w.stop;
  Search& r = w.o.r;
  if (r.found && !stop && !r.stopped && !holdsWhole(m, r.x)) {
    // a point that holds only through a large-coefficient column's integrality tolerance (X6 <= 75100 X8
    // at X8 = 2E-12 lets X6 be 1.5E-7, and X8 = 0 does not): the search again over the parts
    // with those columns fixed, whose points hold made whole, against the user's cutoff alone
    std::vector<CoinForm> parts;
    if (fixedParts(m, g, parts) && !parts.empty())
      r = searchParts(m, parts, &stop, false, nullptr, userLimit, x0);
  }
}

// gomoryFree - an optimum of a model with a row of coefficients 1E10 and more apart searched
// again without the cuts that lose its small terms.
void gomoryFree(IntRun& w) {
  pvModelRec& m = w.m;
  const CoinForm& f = w.f;
  const CoinForm& g = w.g;
  const std::vector<double>& x0 = w.x0;
  const double userLimit = w.userLimit;
  bool& stop = w.stop;
  Search& r = w.o.r;
  if (r.found && r.proven && !stop && !r.stopped && wideRow(m) &&
      (intParam(m, PVPAR_MIP_CUTMASK, 0x1FFE) & CUT_GOMORY)) {
    // a row of coefficients 1E10 and more apart (a big-M row, X1 <= 1.21E14 X2): the
    // library's Gomory cuts from it, and its fixing of columns by their reduced costs against
    // a cutoff (X2's is -6E15 there), lose the precision of its small terms and cut off
    // better points; the search then proves a worse one optimal. The search again without
    // those cuts and without a cutoff of its own: a better point replaces this one with that
    // search's proof, and a proof stands only where both searches give it
    std::unordered_map<int, int> own = m.params.ints;
    m.params.ints[PVPAR_MIP_CUTMASK] = intParam(m, PVPAR_MIP_CUTMASK, 0x1FFE) & ~CUT_GOMORY;
    Search p = searchSplit(m, g, &stop, false, nullptr, userLimit, x0);
    m.params.ints = own;
    double was = solverObjective(m, f.objScale, objectiveAt(m, r.x.data()));
    if (p.found && solverObjective(m, f.objScale, objectiveAt(m, p.x.data())) < was - 1e-9 * std::max(1.0, std::fabs(was)))
      r = p;
    else
      r.proven = p.proven;
  }
}

// searchStatus - the search's status and bound.
void searchStatus(IntRun& w) {
  Search& r = w.o.r;
  int& st = w.o.status;
  if (r.found && r.proven) st = PVSTATUS_GLOBAL_OPTIMUM;
  else if (r.proven) st = w.cutoff ? PVSTATUS_CUTOFF : PVSTATUS_INFEASIBLE;
  else st = r.found ? PVSTATUS_FEASIBLE : PVSTATUS_UNFINISHED;
  if (std::fabs(r.bound) < 1e29) w.m.mipBound = userObjective(w.m, w.f.objScale, r.bound);
}

// closeSearch - the checks of the search's outcome against the relaxation: a point worse than a
// relaxation's optimum whose integer columns pass 2^53 (the search branched where doubles hold no
// fractions, and cannot have proved that nothing out there is better), an optimum over a short
// relaxation, and a point beyond the values the search took as infinite.
void closeSearch(IntRun& w) {
  pvModelRec& m = w.m;
  Outcome& o = w.o;
  Search& r = o.r;
  int& st = o.status;
  if (r.found && (st == PVSTATUS_GLOBAL_OPTIMUM || st == PVSTATUS_FEASIBLE) && beyondWhole(m, bearing(m, w.x0, r.x)))
    o.beyond = worseThan(m, r.x, w.x0);
  if (w.cs == 0) o.relaxed = w.x0;
  if (w.shortRelaxation && !o.whole && (st == PVSTATUS_GLOBAL_OPTIMUM || st == PVSTATUS_CUTOFF)) {
    r.proven = false;
    st = r.found ? PVSTATUS_FEASIBLE : PVSTATUS_UNFINISHED;
  }
  if (r.found && w.keep <= LARGE_BOUND && !pointFits(m, w.t, r.x.data(), true)) {
    // a point beyond a value that the search took as infinite: the search cannot decide
    // (beyond a larger keep, the continuous columns' best for its whole values decides)
    r = Search();
    st = PVSTATUS_UNFINISHED;
  }
  r.stopped = r.stopped || w.stop;
}

// misses - per row of m, how far x breaks it (0 where it holds), summed in long double, and
// the size of its terms.
std::vector<long double> misses(const pvModelRec& m, const std::vector<double>& x, std::vector<double>& size) {
  std::vector<long double> act;
  rowTerms(m, x.data(), act, size);
  for (int i = 0; i < m.m; ++i) {
    long double gap = act[i] - (long double)m.rhs[i];
    act[i] = m.contype[i] == 'E' ? std::fabs(gap) : m.contype[i] == 'L' ? std::max(gap, 0.0L) : std::max(-gap, 0.0L);
  }
  return act;
}

// evenOut - a point x of the search in rationals with its continuous columns made again by the
// linear solve in doubles, taken where every row holds there as well as at x, to the rounding of
// its terms, and the objective is no worse: the rows' sums in doubles then show less of the
// rounding of x's values (a slack of -16 on an equality row of terms of 7E16 that x meets
// exactly) and never more of a miss (a doubles' point that met a row of 1.4E12 only within 24).
void evenOut(const pvModelRec& m, std::vector<double>& x, bool unbounded) {
  std::vector<double> y = x;
  if (!bestContinuous(m, y, unbounded) || !certifiedPoint(m, y)) return;
  double was = objectiveAt(m, x.data()), now = objectiveAt(m, y.data());
  if (!unbounded && m.sense * (now - was) > 1e-12 * std::max(1.0, std::fabs(was))) return;
  std::vector<double> sx, sy;
  std::vector<long double> mx = misses(m, x, sx), my = misses(m, y, sy);
  for (int i = 0; i < m.m; ++i)
    if (my[i] > mx[i] + 4 * DBL_EPSILON * std::max({sx[i], sy[i], std::fabs(m.rhs[i])})) return;
  x = y;
}

// wholeBeyondTolerance - true when an integer column of x lies where a unit of rounding of a
// double passes the integrality tolerance: there a search in doubles tells no whole number apart.
bool wholeBeyondTolerance(const pvModelRec& m, const std::vector<double>& x) {
  const double tol = douParam(m, PVPAR_MIP_INTTOL, 1e-6);
  for (int j = 0; j < m.n && j < (int)x.size(); ++j)
    if (m.vartype[j] != 'C' && std::fabs(x[j]) * DBL_EPSILON > tol / 8) return true;
  return false;
}

// betterContinuous - st no longer an optimum where best, x with its continuous columns made the
// best for its whole values, is better than x, which becomes it: the search's proof does not
// stand (a search over a lattice of free integers, made in doubles, lost a column's term of
// 5.66E-5 beside ones of 1E3 and proved 3.88E10 where that column alone adds 3.6E9).
void betterContinuous(const pvModelRec& m, const std::vector<double>& best, std::vector<double>& x, int& st) {
  const double was = objectiveAt(m, x.data());
  if (st == PVSTATUS_GLOBAL_OPTIMUM &&
      m.sense * (objectiveAt(m, best.data()) - was) < -1e-9 * std::max(1.0, std::fabs(was))) {
    x = best;
    st = PVSTATUS_FEASIBLE;
  }
}

// unprovenIfWorse - st no longer an optimum where the point made again (now) is worse than the
// one the search proved (was): the optimum stands only at the search's objective.
void unprovenIfWorse(const pvModelRec& m, const std::vector<double>& was, const std::vector<double>& now, int& st) {
  double a = objectiveAt(m, was.data()), b = objectiveAt(m, now.data());
  if (st == PVSTATUS_GLOBAL_OPTIMUM && m.sense * (b - a) > 1e-9 * std::max(1.0, std::fabs(a))) st = PVSTATUS_FEASIBLE;
}

// completeExactly - the point r of the search in doubles of a small model among large values or
// wide rows (st its status) made again in rationals: it stands only where continuous values meet
// the model's rows so at its whole values (that search's tolerance took a row of terms of
// 9.4E11, given to 14 digits, as met 1.35 off), and they then replace its own unless the linear
// solve in doubles meets the rows as well; without them it is no answer.
void completeExactly(pvModelRec& m, Search& r, int& st) {
  std::vector<double> y = r.x;
  if (!exactCompletion(m, y, st == PVSTATUS_UNBOUNDED)) {
    r.found = false;
    if (st != PVSTATUS_UNBOUNDED) st = PVSTATUS_UNFINISHED;
    return;
  }
  unprovenIfWorse(m, r.x, y, st);
  evenOut(m, y, st == PVSTATUS_UNBOUNDED);
  r.x = y;
}

// exactMipOutcome - the outcome of m's search in rationals within work and nodes (and the model's
// own limits of time and nodes) into o, with turn and above as exactSearch takes them: false
// when it decides nothing (beyond: whether it stopped at a branch beyond 2^53), o's search then
// marked as stopped, or ended by the time or node limit, where one of those ended it.
bool exactMipOutcome(pvModelRec& m, long long work, long nodes, Outcome& o, long turn, bool* beyond,
                  const std::vector<double>* above) {
  int left = nodesLeft(m);
  if (left >= 0) nodes = std::min<long>(nodes, left);
  const double seconds = secondsLeft(m);
  ExactMip e = exactSearch(m, work, seconds < COIN_DBL_MAX ? std::max(seconds, 0.0) : HUGE_VAL, nodes, turn, above);
  if (beyond) *beyond = e.beyond;
  m.mipNodes += (int)e.nodes;
  m.mipSimIter += (int)e.pivots;
  m.stopAsked = m.stopAsked || e.stopped;
  if (e.status == PVSTATUS_UNFINISHED) {
    o.r.stopped = o.r.stopped || e.stopped;
    o.r.timeLimit = o.r.timeLimit || e.timeUp;
    o.r.nodeLimit = o.r.nodeLimit || (left >= 0 && nodesLeft(m) == 0);
  }
  if (e.status == PVSTATUS_CUTOFF) {  // (nothing beats the point above)
    o.status = PVSTATUS_CUTOFF;
    return true;
  }
  std::vector<double> x = e.x;
  bool point = e.status == PVSTATUS_GLOBAL_OPTIMUM || e.status == PVSTATUS_UNBOUNDED;
  if (e.status != PVSTATUS_INFEASIBLE && !(point && certifiedPoint(m, x))) return false;
  o = Outcome();
  o.status = e.status;
  o.emptyProof = e.status == PVSTATUS_INFEASIBLE;
  o.whole = o.exact = true;  // the point as it stands: its continuous columns exact on the decimals
  o.r.found = point;
  o.r.proven = true;
  o.r.x = x;
  if (e.status == PVSTATUS_GLOBAL_OPTIMUM) m.mipBound = objectiveAt(m, x.data());
  return true;
}

// optimumInRationals - the optimum o (status st) of the search in doubles of a small model
// searched again in rationals briefly (with above, for a point better than o's only, nodes no
// better pruned at once): the optimum found there replaces o's. Where the time limit or the
// host's stop cuts that search short, o's point stands unproven, and says what ended it.
void optimumInRationals(pvModelRec& m, Outcome& o, int& st, bool above) {
  Outcome p;
  const bool decided = exactMipOutcome(m, EXACT_FIRST_WORK, EXACT_FIRST_NODES, p, 0, nullptr, above ? &o.r.x : nullptr);
  if (!decided && (p.r.timeLimit || p.r.stopped)) {
    o.r.timeLimit = o.r.timeLimit || p.r.timeLimit;
    o.r.stopped = o.r.stopped || p.r.stopped;
    if (st == PVSTATUS_GLOBAL_OPTIMUM) st = PVSTATUS_FEASIBLE;
  }
  if (!decided || p.status != PVSTATUS_GLOBAL_OPTIMUM ||
      (above && m.sense * (objectiveAt(m, p.r.x.data()) - objectiveAt(m, o.r.x.data())) >= 0))
    return;
  o = p;
  st = o.status;
  if (largestBound(m) >= LARGE_BOUND) evenOut(m, o.r.x, false);
}

// betterInRationals - the optimum o (status st) of the search in doubles of a small model, with
// integer values where a double no longer tells a whole number from its neighbours' fractions
// (X3 near 6.2E14 in 0.00146 X3: 0.0185 printed where the decimals' optimum is below -0.01), or
// among values or rows that the search in doubles does not hold together: a better point in
// rationals replaces it (a search in doubles among sides of 2.2E15 proved 2558290 optimal where
// 2556834 holds in fractions).
void betterInRationals(pvModelRec& m, Outcome& o, int& st) { optimumInRationals(m, o, st, true); }

// exactOrBetter - the optimum o (status st) of the search in doubles of a small model, whose
// rows hold within their tolerance: where its whole values meet no continuous values in
// rationals (R1 met 2.3E-7 off, with X1 = -38 where only X1 = -50 meets it on the decimals,
// 8332 of the objective apart), the optimum in rationals replaces it.
void exactOrBetter(pvModelRec& m, Outcome& o, int& st) {
  std::vector<double> y = o.r.x;
  if (!exactCompletion(m, y, false)) optimumInRationals(m, o, st, false);
}

// Nodes that the search of our own may take to prove that a model has no point, and its
// simplex iterations: CHECKED_WORK over the model's rows and columns, or CHECKED_SHARE times
// those of the searches before it where that is more.
constexpr long CHECKED_NODES = 100000;
constexpr double CHECKED_WORK = 2e7;
constexpr long CHECKED_SHARE = 4;

// ownVerdict - the outcome o (status st) of m: where only the library's search says there is
// no point, or nothing decided it and there is no point, the search of our own decides first,
// within the node and time limits of the whole integer search and its own work. Its proof
// stands, as a proof of its own; a point it finds refutes "no point" and is no optimum (st
// feasible: the searches in rationals may still give one).
void ownVerdict(pvModelRec& m, Outcome& o, int& st) {
  if (o.r.found || o.beyond || o.emptyProof || o.exact || (st != PVSTATUS_INFEASIBLE && st != PVSTATUS_UNFINISHED) ||
      largestBound(m) >= LARGE_BOUND)
    return;
  CoinForm t;
  coinForm(m, t);
  bool stop = false;
  long nodes = nodesLeft(m) >= 0 ? std::min<long>(CHECKED_NODES, nodesLeft(m)) : CHECKED_NODES;
  long pivots = std::max((long)(CHECKED_WORK / (m.m + m.n + 1)), CHECKED_SHARE * m.mipSimIter);
  CheckedOutcome c = checkedSearch(m, t, nodes, pivots, [&] {
    stop = stop || callBack(m, PVLOC_MIP, false);
    return stop || secondsLeft(m) <= 0;
  });
  m.mipNodes += (int)c.nodes;
  m.mipSimIter += (int)c.iterations;
  if (c.status == PVSTATUS_INFEASIBLE) {
    st = PVSTATUS_INFEASIBLE;
    o.emptyProof = true;
  } else if (c.status == PVSTATUS_FEASIBLE) {
    o.r.found = true;
    o.r.x = c.x;
    st = PVSTATUS_FEASIBLE;
  } else {
    o.r.stopped = stop;
    o.r.timeLimit = secondsLeft(m) <= 0;
    o.r.nodeLimit = nodesLeft(m) == 0;
  }
}

// standByPoint - the searched point of o (status st) in the model's own units or not at all:
// integer columns whole, rows and bounds within their own terms; its continuous columns are made
// the best for its whole values by the linear solve when the search had another form of the
// model or the point does not hold as it stands. An optimum so made stands only at the search's
// objective. large: a model with large values.
void standByPoint(pvModelRec& m, Outcome& o, int& st, bool large) {
  Search& r = o.r;
  // (y: the point with its continuous columns the best for its whole values, made once)
  std::vector<double> x = r.x, y = r.x;
  bool holds = certifiedPoint(m, x);
  const bool made = !o.whole && (large || !holds || (!o.exact && st == PVSTATUS_GLOBAL_OPTIMUM)) &&
                    bestContinuous(m, y, st == PVSTATUS_UNBOUNDED) && certifiedPoint(m, y);
  if (made && holds && !o.exact) betterContinuous(m, y, x, st);
  if (large && o.exact && holds) evenOut(m, x, st == PVSTATUS_UNBOUNDED);
  if (made && (large || !holds)) {
    unprovenIfWorse(m, x, y, st);
    x = y;
    holds = true;
  }
  if (holds) {
    r.x = x;
  } else {
    r.found = false;
    if (st != PVSTATUS_UNBOUNDED) st = PVSTATUS_UNFINISHED;
  }
  if (r.found && !o.exact && (large || wideRow(m)) && fitsExact(m)) completeExactly(m, r, st);
  else if (r.found && !o.exact && st == PVSTATUS_GLOBAL_OPTIMUM && fitsExact(m)) exactOrBetter(m, o, st);
}

// mipEndsAtStart - true, with the code in code, where the integer solve ends before it starts: a
// coefficient the simplex cannot take (the row named) or a stop the call-back asks for; else the
// search's clock starts.
bool mipEndsAtStart(pvModelRec& m, int* status, int& code) {
  clearSolution(m);
  if (int row = lp::hugeRow(m); row != -2) {
    m.mipSolved = true;
    code = lp::numericStop(m, row, status);
    return true;
  }
  roomyHeap();
  m.lastcb = {};
  if (callBack(m, PVLOC_MIP, false)) {
    m.mipSolved = true;
    code = lp::stopBeforeSolve(m, PVLOC_MIP, status);
    return true;
  }
  m.inMip = true;
  m.mipStart = std::chrono::steady_clock::now();
  return false;
}

// exactRefutation - "no point" that only the search in doubles proves: a small model is searched
// briefly in rationals, whose whole point refutes it; without one the verdict stands, but where
// that search met a relaxation whose integer columns lie off whole numbers beyond 2^53, which the
// search in doubles cannot tell apart, or where the time limit or the host's stop cut it short.
void exactRefutation(pvModelRec& m, Outcome& o, int& st) {
  Search& r = o.r;
  Outcome p;
  bool beyond = false;
  if (exactMipOutcome(m, EXACT_FIRST_WORK, EXACT_FIRST_NODES, p, 0, &beyond) && p.r.found) {
    o = p;
    st = o.status;
    if (largestBound(m) >= LARGE_BOUND) evenOut(m, r.x, st == PVSTATUS_UNBOUNDED);
  } else if (beyond) {
    o.beyond = true;
    st = PVSTATUS_UNFINISHED;
  } else if (p.r.timeLimit || p.r.stopped) {
    r.timeLimit = p.r.timeLimit;
    r.stopped = p.r.stopped;
    st = PVSTATUS_UNFINISHED;
  }
}

// finishMip - the outcome kept as the model's, its status and its code: a search that failed
// without large values failed; with them they may be the cause. So did one that ended with a
// point but without the proof, where no limit ended it: its point is no answer (the searches'
// proofs disagreed).
int finishMip(pvModelRec& m, Outcome& o, int st, int* status) {
  Search& r = o.r;
  int code = 0;
  if (r.found) {
    keepIncumbent(m, r.x.data(), objectiveAt(m, r.x.data()));
    activities(m, m.x.data(), m.slack);
    for (int i = 0; i < m.m; ++i) m.slack[i] = m.rhs[i] - m.slack[i];
  } else if (st == PVSTATUS_UNBOUNDED) {
    st = PVSTATUS_UNFINISHED;  // unbounded only with an integer point that holds
  }
  if (o.beyond) code = PVERR_WHOLE_RANGE;
  else if (st == PVSTATUS_FEASIBLE || st == PVSTATUS_UNFINISHED)
    code = lp::limitCode(o.interrupted || r.stopped, r.timeLimit, r.nodeLimit);
  if ((st == PVSTATUS_UNFINISHED || st == PVSTATUS_FEASIBLE) && code == 0)
    code = largestBound(m) >= LARGE_BOUND ? PVERR_LARGE_BOUND : PVERR_SOLVER_FAILED;
  m.mipstatus = st;
  code = endSolve(m, PVLOC_MIP, st, code);
  if (status) *status = st;
  return code;
}

}  // namespace pv::mip

// mip.cpp - mixed-integer linear models on Cbc.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <coin/CbcEventHandler.hpp>
#include <coin/CbcHeuristic.hpp>
#include <coin/CbcHeuristicFPump.hpp>
#include <coin/CbcModel.hpp>
#include <coin/CbcSolver.hpp>
#include <coin/CbcTree.hpp>
#include <coin/ClpSimplex.hpp>
#include <coin/CoinFinite.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include "model.h"
#include "nlp.h"
#include "clpform.h"
#include "lpsolve.h"
#include "modules.h"

namespace {

// Cut classes of the cut mask (parameter 314).
enum : int {
  CUT_GUB = 2, CUT_FLOW = 4, CUT_LIFT = 8, CUT_DISAGG = 32, CUT_KNAPSACK = 64,
  CUT_GOMORY = 256, CUT_COEF = 512, CUT_GCD = 1024, CUT_BASIS = 4096
};

// Progress of a Cbc search.
class MipHandler : public CbcEventHandler {
 public:
  MipHandler(pvModelRec* m, bool* stop, double relGap, int relAfter, double objScale = 1)
      : pm_(m), stop_(stop), relGap_(relGap), relAfter_(relAfter), objScale_(objScale),
        iterBase_(m->mipSimIter), nodeBase_(m->mipNodes), start_(std::chrono::steady_clock::now()) {}
  // event - at each search event: progress, the incumbent, and a stop when asked.
  CbcAction event(CbcEvent e) override {
    (void)e;
    pvModelRec& m = *pm_;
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
  pvModelRec* pm_;
  bool* stop_;
  double relGap_;
  int relAfter_;
  double objScale_;  // of the objective the search has
  int iterBase_, nodeBase_;  // counts of the solves before this search
  std::chrono::steady_clock::time_point start_;
};

// whole - true when v is a whole number up to the rounding of the data.
bool whole(double v) { return std::fabs(v - std::round(v)) <= 1e-9 * std::max(1.0, std::fabs(v)); }

// noWholeSolution - true when an equality row of integer columns with whole coefficients has
// a right-hand side that no whole numbers reach: not a multiple of the coefficients' greatest
// common divisor. The search of an unbounded relaxation cannot prove that by itself.
bool noWholeSolution(const pvModelRec& m) {
  std::vector<double> g(m.m, 0.0);
  std::vector<char> fit(m.m, 1);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      int i = m.rowind[k];
      double a = m.val[k];
      if (a == 0 || !fit[i]) continue;
      if (m.vartype[j] == 'C' || !whole(a) || std::fabs(a) > 1e9) { fit[i] = 0; continue; }
      g[i] = std::gcd(static_cast<long long>(g[i]), std::llabs(std::llround(a)));
    }
  for (int i = 0; i < m.m; ++i)
    if (m.contype[i] == 'E' && fit[i] && g[i] > 0 && !whole(m.rhs[i] / g[i])) return true;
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
  std::vector<std::vector<std::pair<int, double>>> rows(m.m);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (m.val[k] != 0 && m.contype[m.rowind[k]] == 'E') rows[m.rowind[k]].emplace_back(j, m.val[k]);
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
    for (double scale = 1; scale <= 1e6; scale *= 10) {
      std::vector<long long> w;  // the integer columns' scaled coefficients
      long long g = 0;
      for (auto [j, a] : rows[i]) {
        double v = scale * a;
        if (j == y) continue;
        if (!whole(v) || std::fabs(v) > 1e9) { g = -1; break; }
        w.push_back(std::llround(v));
        g = std::gcd(g, std::llabs(w.back()));
      }
      if (g < 0) continue;
      if (y >= 0) {
        onSteps(f.collb[y], f.colub[y], m.rhs[i] / b, g / (scale * std::fabs(b)), 1e-9);
        break;
      }
      double rs = scale * m.rhs[i];
      if (!whole(rs) || std::fabs(rs) > 1e15) break;  // (no whole solution: the search proves it)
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
      break;
    }
  }
}

// Nodes that the search for an integer point of an unbounded relaxation may take.
constexpr int FEASIBILITY_NODES = 1000;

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

// Nodes that a search for any point within a box may take: the box is wide, and a model
// without integer points in it can take a search without end to prove so.
constexpr int BOX_NODES = 20000;

// searchArgs - the command words of the branch and cut for the model's parameters; boxed: a search
// within a box, with a node limit; cutoff: the objective (as minimised) that points must beat;
// objScale: that of the objective searched.
std::vector<std::string> searchArgs(const pvModelRec& m, double relGap, bool boxed, double cutoff,
                                    double objScale) {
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
  set("-integerTolerance", num(douParam(m, PVPAR_MIP_INTTOL, 1e-6)));
  set("-primalTolerance", num(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7)));
  set("-allowableGap", num(objScale * douParam(m, PVPAR_MIP_ABSGAP, 1e-10)));
  set("-ratioGap", num(relGap));
  set("-strongBranching", std::to_string(std::max(0, intParam(m, PVPAR_MIP_STRONG, 5))));
  int timlim = intParam(m, PVPAR_MIP_TIMLIM, -1);
  if (timlim > 0) set("-seconds", std::to_string(timlim));
  int nodelim = intParam(m, PVPAR_MIP_ITERLIM, -1);
  if (boxed) nodelim = nodelim > 0 ? std::min(nodelim, BOX_NODES) : BOX_NODES;
  if (nodelim > 0) set("-maxNodes", std::to_string(nodelim));
  // within a box the node limit must hold: no fast dive of the simplex library's own below a
  // node, which counts no nodes (in a box a thousand wide it takes minutes to come back)
  if (boxed) set("-depthMiniBab", "-999");
  if (intParam(m, PVPAR_PRESOLVE, 2) == 0) set("-presolve", "off");
  // No integer preprocessing: the library's loses integer points of some small models with
  // equality rows and then proves a worse point optimal. The node LPs are solved whole: the
  // library's reduced copies of them ("crunch", bit 1 of its LP options) fail an internal check
  // on models that preprocessing used to shrink first.
  set("-preprocess", "off");
  set("-mipOptions", "1056");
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
  int probe = intParam(m, PVPAR_MIP_PROBING, 510);
  set("-probingCuts", (mask & CUT_DISAGG) ? (apply == 0 && probe != 0 ? "root" : probingMode(probe)) : "off");
  int rootPasses = intParam(m, PVPAR_MIP_CUTPASS_ROOT, -1);
  if (rootPasses >= 0) set("-passCuts", std::to_string(rootPasses));
  int treePasses = intParam(m, PVPAR_MIP_TREECUTS, -1);
  if (treePasses >= 0) set("-passTreeCuts", std::to_string(treePasses));
  // a search for any point runs no heuristic that starts a branch and bound of its own: the
  // preprocessing of those can assert on models with wide integer boxes
  heuristicArgs(boxed ? std::min(intParam(m, PVPAR_MIP_HEURISTICS, 3), 2) : intParam(m, PVPAR_MIP_HEURISTICS, 3), a);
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

// noCallBack - Cbc's driver call-back: nothing to do, progress comes through the event handler.
int noCallBack(CbcModel*, int) { return 0; }

// Search - what one branch and cut found.
struct Search {
  bool found = false, proven = false, stopped = false, timeLimit = false, nodeLimit = false;
  std::vector<double> x;
  double bound = COIN_DBL_MAX;
};

// takeBest - the search's best point when it satisfies the model (integer columns made integral
// when the point still fits so).
void takeBest(const pvModelRec& m, const CoinForm& f, CbcModel& cbc, Search& r) {
  if (!cbc.bestSolution() || cbc.getNumCols() != m.n) return;
  r.x.assign(cbc.bestSolution(), cbc.bestSolution() + m.n);
  std::vector<double> rounded = r.x;
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') rounded[j] = std::round(rounded[j]);
  if (fits(m, f, rounded.data(), true)) r.x = rounded;
  r.found = fits(m, f, r.x.data(), true);  // never an incumbent that breaks the model
  if (!r.found) r.proven = false;
}

// integerPoint - any point of the model with integral integer columns, by a plain search
// without objective, cuts or preprocessing (none of which helps, and probing on unbounded
// integer columns is not safe) and with a node limit: with an unbounded relaxation the search
// may otherwise never end.
void integerPoint(pvModelRec& m, const CoinForm& f, bool* stop, Search& r) {
  OsiClpSolverInterface si;
  std::vector<double> zero(m.n, 0.0);
  si.loadProblem(m.n, m.m, m.colbeg.data(), m.rowind.data(), m.val.data(), f.collb.data(),
                 f.colub.data(), zero.data(), f.rowlb.data(), f.rowub.data());
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') si.setInteger(j);
  si.messageHandler()->setLogLevel(0);
  si.getModelPtr()->setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
  CbcModel cbc(si);
  cbc.setLogLevel(0);
  cbc.messageHandler()->setLogLevel(0);
  MipHandler mh(&m, stop, 0.0, 0);
  cbc.passInEventHandler(&mh);
  CbcRounding rounding(cbc);
  cbc.addHeuristic(&rounding);
  CbcHeuristicFPump pump(cbc);
  cbc.addHeuristic(&pump);
  cbc.setIntegerTolerance(douParam(m, PVPAR_MIP_INTTOL, 1e-6));
  cbc.setNumberStrong(0);  // strong branching's hot starts fail on unbounded columns
  cbc.setNumberBeforeTrust(0);
  cbc.setMaximumSolutions(1);
  int nodelim = intParam(m, PVPAR_MIP_ITERLIM, -1);
  cbc.setMaximumNodes(nodelim > 0 ? std::min(nodelim, FEASIBILITY_NODES) : FEASIBILITY_NODES);
  int timlim = intParam(m, PVPAR_MIP_TIMLIM, -1);
  if (timlim > 0) cbc.setMaximumSeconds(timlim);
  int iters0 = m.mipSimIter, nodes0 = m.mipNodes;
  cbc.branchAndBound();
  m.mipNodes = std::max(m.mipNodes, nodes0 + cbc.getNodeCount());
  m.mipSimIter = std::max(m.mipSimIter, iters0 + cbc.getIterationCount());
  r.stopped = *stop || cbc.secondaryStatus() == 5;
  r.timeLimit = cbc.isSecondsLimitReached();
  r.nodeLimit = cbc.isNodeLimitReached();
  r.proven = !r.stopped && cbc.isProvenInfeasible();
  takeBest(m, f, cbc, r);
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
  if (!coneDirection(m, f, c, stop, x)) return true;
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
  return fits(m, f, x.data(), true);
}

// branchAndCut - Cbc's search over the model in the form f, from a start when one is given;
// boxed and cutoff as for searchArgs.
void branchAndCut(pvModelRec& m, const CoinForm& f, const std::vector<double>* start, bool* stop,
                  Search& r, bool boxed = false, double cutoff = COIN_DBL_MAX) {
  int iters0 = m.mipSimIter, nodes0 = m.mipNodes;
  if (m.n == 0) {  // nothing to search: the empty point
    r.found = r.proven = fits(m, f, nullptr, true);
    return;
  }
  OsiClpSolverInterface si;
  si.loadProblem(m.n, m.m, m.colbeg.data(), m.rowind.data(), m.val.data(), f.collb.data(),
                 f.colub.data(), f.obj.data(), f.rowlb.data(), f.rowub.data());
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') si.setInteger(j);
  si.messageHandler()->setLogLevel(0);
  si.getModelPtr()->setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
  int warm = intParam(m, PVPAR_MIP_REOPT_WARM, 0);
  if (warm == 1 || warm == 2) si.setHintParam(OsiDoDualInResolve, warm == 2, OsiHintDo);
  LpHandler lh(&m, stop);
  si.getModelPtr()->passInEventHandler(&lh);

  CbcModel cbc(si);
  CbcSolverUsefulData data;
  data.noPrinting_ = true;
  data.useSignalHandler_ = false;
  CbcMain0(cbc, data);
  cbc.setLogLevel(0);
  cbc.messageHandler()->setLogLevel(0);
  double relGap = douParam(m, PVPAR_MIP_RELGAP, 0.0);
  int relAfter = intParam(m, PVPAR_MIP_RELGAP_AFTER, 0);
  MipHandler mh(&m, stop, relGap, relAfter, f.objScale);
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
  std::vector<std::string> args = searchArgs(m, relAfter > 0 ? 0.0 : relGap, boxed, cutoff, f.objScale);
  std::vector<const char*> argv;
  for (const std::string& w : args) argv.push_back(w.c_str());
  CbcMain1((int)argv.size(), argv.data(), cbc, noCallBack, data);

  r.stopped = *stop || cbc.secondaryStatus() == 5;
  r.timeLimit = cbc.isSecondsLimitReached();
  r.nodeLimit = cbc.isNodeLimitReached();
  r.proven = !r.stopped && (cbc.isProvenOptimal() || cbc.isProvenInfeasible()) &&
             !cbc.isContinuousUnbounded();
  r.bound = cbc.getBestPossibleObjValue();
  m.mipNodes = std::max(m.mipNodes, nodes0 + cbc.getNodeCount());
  m.mipSimIter = std::max(m.mipSimIter, iters0 + cbc.getIterationCount());
  takeBest(m, f, cbc, r);
  if (!r.found && !r.proven && (int)m.mipx.size() == m.n && fits(m, f, m.mipx.data(), true)) {
    // a point that a heuristic's own search found and the progress reports showed, which the
    // search stopped before taking over: the model has it (a search that proved there is no
    // point beating its cutoff found none; the values shown are then an earlier search's)
    r.x = m.mipx;
    r.found = true;
    r.proven = false;
  }
}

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
  if (!b.found || !fits(m, f, b.x.data(), true)) return false;
  x = b.x;
  return true;
}

// wholeDataBound - for a model whose coefficients, right-hand sides and finite bounds are all
// whole numbers, a half-width W such that the model, when it has a point with integral integer
// columns at all, has one with every |x_j| <= W; 0 when the data are not whole or W would exceed
// limit. Such a point is a point of a minimal face (each |x_j| at most the largest subdeterminant
// D of the rows and bounds with their right-hand sides) plus whole multiples of at most n integer
// generators of the recession cone (components at most D), less the whole parts of those
// multiples: W = (n+1) D. D is bounded by Hadamard's inequality, by rows or by columns.
double wholeDataBound(const pvModelRec& m, const CoinForm& f, double limit) {
  auto whole = [](double v) { return std::fabs(v) < 1e9 && v == std::round(v); };
  std::vector<double> rowsq(m.m, 0.0), colsq(m.n + 1, 0.0), boundRows;
  for (int i = 0; i < m.m; ++i) {
    if (!whole(m.rhs[i])) return 0;
    rowsq[i] = m.rhs[i] * m.rhs[i];
    colsq[m.n] += rowsq[i];
  }
  for (int j = 0; j < m.n; ++j) {
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      if (!whole(m.val[k])) return 0;
      rowsq[m.rowind[k]] += m.val[k] * m.val[k];
      colsq[j] += m.val[k] * m.val[k];
    }
    for (double b : {f.collb[j], f.colub[j]}) {
      if (std::fabs(b) >= COIN_DBL_MAX) continue;
      if (!whole(b)) return 0;
      boundRows.push_back(1 + b * b);
      colsq[j] += 1;
      colsq[m.n] += b * b;
    }
  }
  rowsq.insert(rowsq.end(), boundRows.begin(), boundRows.end());
  std::sort(rowsq.begin(), rowsq.end(), std::greater<double>());
  double byRows = 0, byCols = 0;  // logarithms of the two bounds
  for (size_t k = 0; k < rowsq.size() && k < (size_t)m.n + 1; ++k)
    byRows += 0.5 * std::log(std::max(1.0, rowsq[k]));
  for (double c : colsq) byCols += 0.5 * std::log(std::max(1.0, c));
  double w = (m.n + 1) * std::exp(std::min(byRows, byCols));
  return w <= limit ? std::ceil(w) : 0;
}

// Half-widths of the boxes searched for an integer point of a model with unbounded relaxation,
// and the largest box that may serve as the proof that no integer point exists.
constexpr double SEARCH_BOXES[] = {10, 1e3, 1e5};
constexpr double PROOF_BOX = 1e6;
constexpr double FAR_CENTRE = 1e4;

// unboundedRelaxation - the status of an integer model whose relaxation has an improving ray:
// unbounded as soon as any point with integral integer columns is found (kept in r),
// infeasible when a search proves there is none. The searches: a small box about the
// relaxation's feasible point x0, the plain search over the whole model (which may prove
// infeasibility), for whole data the box outside which no point needs to be looked for (its
// search decides the model either way), then wider boxes about x0. Undecided (infeasible or
// unbounded) when all of them give up.
int unboundedRelaxation(pvModelRec& m, const CoinForm& f, const double* x0, bool* stop, Search& r) {
  if (noWholeSolution(m)) return PVSTATUS_INFEASIBLE;
  auto halted = [&](const Search& s) {
    r.stopped = r.stopped || s.stopped || *stop;
    r.timeLimit = r.timeLimit || s.timeLimit;
    return r.stopped || r.timeLimit;
  };
  // boxed - the search for a point within lo <= x <= up; true when it ends the decision
  auto boxed = [&](const std::vector<double>& lo, const std::vector<double>& up, bool& none) {
    CoinForm g = f;
    std::fill(g.obj.begin(), g.obj.end(), 0.0);
    none = false;
    for (int j = 0; j < m.n; ++j) {
      g.collb[j] = std::max(f.collb[j], lo[j]);
      g.colub[j] = std::min(f.colub[j], up[j]);
      if (g.collb[j] > g.colub[j]) {
        none = true;  // the box misses the column's range
        return false;
      }
    }
    Search b;
    branchAndCut(m, g, nullptr, stop, b, true);
    if (b.found && fits(m, f, b.x.data(), true)) {
      r.found = true;
      r.x = b.x;
      return true;
    }
    none = b.proven && !b.found;
    return halted(b);
  };
  // boxes about the relaxation's point, unless it lies so far out that whole numbers there are
  // beyond the solvers' precision, and about the point of the bounds nearest zero (the small
  // whole numbers near which models tend to have their points, where the relaxation's point may
  // lie far out along its ray)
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
  std::vector<double> lo(m.n), up(m.n);
  bool none = false;
  double proof = wholeDataBound(m, f, PROOF_BOX);
  for (size_t k = 0; k < std::size(SEARCH_BOXES) && !r.found; ++k) {
    if (k > 0 && proof > 0) {  // the one box that decides the model both ways
      std::fill(lo.begin(), lo.end(), -proof);
      std::fill(up.begin(), up.end(), proof);
      if (boxed(lo, up, none)) break;
      if (none) return PVSTATUS_INFEASIBLE;
      proof = 0;
    }
    bool ended = false;
    for (const std::vector<double>& c : centres) {
      for (int j = 0; j < m.n; ++j) {
        lo[j] = c[j] - SEARCH_BOXES[k];
        up[j] = c[j] + SEARCH_BOXES[k];
      }
      if ((ended = boxed(lo, up, none))) break;
    }
    if (ended) break;
    if (k == 0) {  // the plain search, the one that can prove the model infeasible
      Search p;
      integerPoint(m, f, stop, p);
      if (p.found) {
        r.found = true;
        r.x = p.x;
        break;
      }
      if (p.proven) return PVSTATUS_INFEASIBLE;
      if (halted(p)) break;
    }
  }
  if (r.found) return PVSTATUS_UNBOUNDED;
  if (r.stopped || r.timeLimit) return PVSTATUS_UNFINISHED;
  return PVSTATUS_INFORUNB;
}

}  // namespace

// solveMip - the integer search of a linear model (the module's entry point): the continuous
// relaxation first decides whether the model is infeasible or unbounded, then branch and cut
// finds the optimum. Its failures come back to PVsolveMIP as exceptions.
int solveMip(pvModelRec& m, int* status) {
  clearSolution(m);
  if (int row = hugeRow(m); row != -2) {
    m.mipSolved = true;
    return numericStop(m, row, status);
  }
  roomyHeap();
  m.lastcb = {};
  CoinForm f, t;  // the form of the solve, and the model as it stands
  coinForm(m, t);
  if (callBack(m, PVLOC_MIP, false)) {
    m.mipSolved = true;
    return stopBeforeSolve(m, PVLOC_MIP, status);
  }
  bool stop = false;
  bool cutoff = intParam(m, PVPAR_MIP_USECUTOFF, 0) != 0;
  m.inMip = true;
  int st, code = 0;
  bool interrupted = false;

  // the relaxation: its verdict is settled before any integer search starts. With right-hand
  // sides or bounds that the simplex counts as infinite it is solved scaled, as a linear model
  // is, unless its optimum keeps them as it stands; the integer search cannot be scaled (its
  // columns take whole values), and its solvers count 1e20 as infinite too
  const double large = largestBound(m);
  double scale = 1;
  ClpSimplex rel;
  int cs;
  m.mipSimIter = 0;
  for (;;) {
    lpForm(m, f, scale);
    rel = ClpSimplex();
    loadClp(rel, m, f);
    stop = callBack(m, PVLOC_MIP, false);
    cs = stop ? 5 : runClp(m, rel, 0, intParam(m, PVPAR_PRESOLVE, 2) != 0, &stop, true, f.objScale);
    m.mipSimIter += rel.numberIterations();
    if ((cs == 1 || cs == 2 || cs == 4) && !stop) {
      LpOutcome o = settleLp(m, f, rel, &stop);
      cs = o.status;
      m.mipSimIter += o.iterations;
    }
    if (scale != 1 || large < LARGE_BOUND || stop || cs == 1 ||
        (cs == 0 && fits(m, t, rel.primalColumnSolution(), false)))
      break;
    scale = downScale(large);
  }
  coinForm(m, f, scale);
  // an unbounded verdict stands only with a direction of the relaxation that is checked to
  // improve the objective; without one, branch and cut decides the model as a bounded one.
  // An optimum with such a direction is one the simplex stopped short of (that needs a column
  // without a bound on some side).
  bool open = false;
  for (int j = 0; j < m.n && !open; ++j)
    open = f.collb[j] <= -COIN_DBL_MAX || f.colub[j] >= COIN_DBL_MAX;
  if (cs == 0 && open && !stop && improvingRay(m, f, &stop) && !stop) {
    cs = 2;
    if (!fits(m, f, rel.primalColumnSolution(), false)) {
      LpOutcome o = settleLp(m, f, rel, &stop);
      cs = o.status == 0 ? 2 : o.status;
      m.mipSimIter += o.iterations;
    }
  } else if (cs == 2 && !stop && !improvingRay(m, f, &stop) && !stop) {
    cs = 0;
  }
  std::vector<double> x0(rel.primalColumnSolution(), rel.primalColumnSolution() + m.n);
  for (double& v : x0) v /= scale;
  // the integer search takes the model without its large values, which its solvers count as
  // infinite or lose precision on (it then asserts, or proves a model infeasible that is
  // not): its points must keep them
  wideForm(m, f, LARGE_BOUND);
  Search r;
  if (stop || (cs != 0 && cs != 1 && cs != 2)) {
    interrupted = stop || cs == 3 || cs == 5;  // else the simplex failed
    st = PVSTATUS_UNFINISHED;
  } else if (cs == 1) {
    st = PVSTATUS_INFEASIBLE;
  } else if (cs == 0 && large >= LARGE_BOUND && fits(m, t, x0.data(), true) &&
             optimalAt(m, t, x0.data(), rel.dualRowSolution(), rel.dualColumnSolution())) {
    // the relaxation's optimum has whole values: the optimum (a search from it could only
    // lose precision on values so large)
    r.x = x0;
    r.found = r.proven = true;
    st = PVSTATUS_GLOBAL_OPTIMUM;
    m.mipBound = objectiveAt(m, x0.data());
  } else if (cs == 2) {
    // an unbounded relaxation: the model is unbounded when it has an integer point at all
    st = unboundedRelaxation(m, f, x0.data(), &stop, r);
  } else {
    CoinForm g = f;
    if (intParam(m, PVPAR_MIP_CUTMASK, 0x1FFE) & CUT_GCD) divisorBounds(m, g);
    double limit = cutoff ? solverObjective(m, f.objScale, douParam(m, PVPAR_MIP_CUTOFF, 0.0)) : COIN_DBL_MAX;
    std::vector<double> start, boxed;
    bool haveStart = completeStart(m, g, start);
    // a point of a box first, whose objective, a hair worse, bounds the whole search: a point
    // as good is then found again or the search proves that there is none better (not about
    // a relaxation's point among large values: boxes so far out are beyond the precision of the
    // search, whose probing then asserts)
    bool haveBoxed = !haveStart && large < LARGE_BOUND && boxedPoint(m, g, x0.data(), &stop, limit, boxed);
    if (haveBoxed) {
      double z = solverObjective(m, f.objScale, objectiveAt(m, boxed.data()));
      limit = std::min(limit, z + 1e-6 * std::max(1.0, std::fabs(z)));
    }
    if (!stop) branchAndCut(m, g, haveStart ? &start : nullptr, &stop, r, false, limit);
    if (haveBoxed && !r.found) {
      r.x = boxed;
      r.found = true;
    }
    if (r.found && r.proven) st = PVSTATUS_GLOBAL_OPTIMUM;
    else if (r.proven) st = cutoff ? PVSTATUS_CUTOFF : PVSTATUS_INFEASIBLE;
    else st = r.found ? PVSTATUS_FEASIBLE : PVSTATUS_UNFINISHED;
    if (std::fabs(r.bound) < 1e29) m.mipBound = userObjective(m, f.objScale, r.bound);
  }
  if (r.found && !fits(m, t, r.x.data(), true)) {
    // a point beyond a value that the search took as infinite: the search cannot decide
    r = Search();
    st = PVSTATUS_UNFINISHED;
  }
  m.inMip = false;
  m.mipSolved = true;
  m.mipActive = 0;
  if (r.found) {
    keepIncumbent(m, r.x.data(), objectiveAt(m, r.x.data()));
    activities(m, m.x.data(), m.slack);
    for (int i = 0; i < m.m; ++i) m.slack[i] = m.rhs[i] - m.slack[i];
  }
  if (st == PVSTATUS_FEASIBLE || st == PVSTATUS_UNFINISHED)
    code = limitCode(interrupted || stop || r.stopped, r.timeLimit, r.nodeLimit);
  // a search that failed without large values failed; with them they may be the cause
  if (st == PVSTATUS_UNFINISHED && code == 0)
    code = large >= LARGE_BOUND ? PVERR_LARGE_BOUND : PVERR_SOLVER_FAILED;
  m.mipstatus = st;
  code = endSolve(m, PVLOC_MIP, st, code);
  if (status) *status = st;
  return code;
}

// solve.cpp - linear models on Clp, mixed-integer linear models on Cbc, and the result getters.
#include <chrono>
#include <cmath>
#include <memory>

#include <coin/CbcEventHandler.hpp>
#include <coin/CbcHeuristic.hpp>
#include <coin/CbcHeuristicFPump.hpp>
#include <coin/CbcHeuristicLocal.hpp>
#include <coin/CbcModel.hpp>
#include <coin/CbcTree.hpp>
#include <coin/CglClique.hpp>
#include <coin/CglFlowCover.hpp>
#include <coin/CglGomory.hpp>
#include <coin/CglKnapsackCover.hpp>
#include <coin/CglMixedIntegerRounding2.hpp>
#include <coin/CglProbing.hpp>
#include <coin/CglTwomir.hpp>
#include <coin/ClpEventHandler.hpp>
#include <coin/ClpSimplex.hpp>
#include <coin/ClpSolve.hpp>
#include <coin/CoinFinite.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include "model.h"
#include "nlp.h"
#include "clpform.h"

// toCoin - our infinity as the solvers' infinity.
double toCoin(double v) {
  if (v >= PV_INFINITY) return COIN_DBL_MAX;
  if (v <= -PV_INFINITY) return -COIN_DBL_MAX;
  return v;
}

// coinForm - bounds, objective (as a minimisation) and row bounds for the solvers.
void coinForm(const pvModelRec& m, CoinForm& f) {
  f.collb.resize(m.n);
  f.colub.resize(m.n);
  f.obj.resize(m.n);
  for (int j = 0; j < m.n; ++j) {
    double lo = m.lb[j], up = m.ub[j];
    if (m.vartype[j] == 'B') {
      lo = std::max(lo, 0.0);
      up = std::min(up, 1.0);
    }
    f.collb[j] = toCoin(lo);
    f.colub[j] = toCoin(up);
    f.obj[j] = m.sense * m.obj[j];
  }
  f.rowlb.resize(m.m);
  f.rowub.resize(m.m);
  for (int i = 0; i < m.m; ++i) {
    double r = m.rhs[i];
    f.rowlb[i] = m.contype[i] == 'L' ? -COIN_DBL_MAX : r;
    f.rowub[i] = m.contype[i] == 'G' ? COIN_DBL_MAX : r;
  }
}

// loadClp - the model into a Clp simplex, quietly.
void loadClp(ClpSimplex& s, const pvModelRec& m, const CoinForm& f) {
  s.loadProblem(m.n, m.m, m.colbeg.data(), m.rowind.data(), m.val.data(), f.collb.data(),
                f.colub.data(), f.obj.data(), f.rowlb.data(), f.rowub.data());
  s.setOptimizationDirection(1.0);
  s.setLogLevel(0);
}

namespace {

// Cut classes of the cut mask (parameter 314).
enum : int {
  CUT_GUB = 2, CUT_FLOW = 4, CUT_LIFT = 8, CUT_DISAGG = 32, CUT_KNAPSACK = 64,
  CUT_GOMORY = 256, CUT_COEF = 512, CUT_BASIS = 4096
};

// Progress of a Clp solve: feeds the call-back, stops when it asks.
class LpHandler : public ClpEventHandler {
 public:
  explicit LpHandler(pvModelRec* m, bool* stop) : pm_(m), stop_(stop) {}
  // event - progress after each iteration; at every event of the crash, the factorizations and
  // the iterations a stop when asked. Clp goes on through presolve whatever its events answer,
  // so a request made then is seen at the first event after it.
  int event(Event e) override {
    if (*stop_) return 0;
    if (e >= presolveStart && e <= presolveEnd) return -1;
    pvModelRec& m = *pm_;
    if (e == endOfIteration && !m.inMip && model_) {  // the barrier calls in without a simplex model
      m.simIter = model_->numberIterations();
      m.objval = m.sense * model_->objectiveValue() + m.objconst;
      m.infeas = model_->sumPrimalInfeasibilities();
      m.havePoint = true;
    }
    if (callBack(m, m.inMip ? PVLOC_MIP : PVLOC_LP, false)) {
      *stop_ = true;
      return 0;
    }
    return -1;
  }
  // clone - a copy for the solver's own copies of the model.
  ClpEventHandler* clone() const override { return new LpHandler(*this); }

 private:
  pvModelRec* pm_;
  bool* stop_;
};

// Progress of a Cbc search.
class MipHandler : public CbcEventHandler {
 public:
  MipHandler(pvModelRec* m, bool* stop, double relGap, int relAfter)
      : pm_(m), stop_(stop), relGap_(relGap), relAfter_(relAfter),
        start_(std::chrono::steady_clock::now()) {}
  // event - at each search event: progress, the incumbent, and a stop when asked.
  CbcAction event(CbcEvent e) override {
    (void)e;
    pvModelRec& m = *pm_;
    if (relAfter_ > 0 && std::chrono::steady_clock::now() - start_ >= std::chrono::seconds(relAfter_)) {
      model_->setAllowableFractionGap(relGap_);  // the relative gap applies from now on
      relAfter_ = 0;
    }
    m.mipNodes = model_->getNodeCount();
    m.mipSimIter = model_->getIterationCount();
    m.mipActive = model_->tree() ? model_->tree()->size() : 0;
    double bound = model_->getBestPossibleObjValue();
    if (std::fabs(bound) < 1e29) m.mipBound = m.sense * bound + m.objconst;
    if (model_->bestSolution()) {
      double best = m.sense * model_->getObjValue() + m.objconst;
      if (best != m.mipBest || m.mipx.empty()) {
        m.mipBest = best;
        m.mipx.assign(model_->bestSolution(), model_->bestSolution() + m.n);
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
  std::chrono::steady_clock::time_point start_;
};

// storeLp - point, slacks, duals and reduced costs of a finished Clp solve in the model's sense.
void storeLp(pvModelRec& m, ClpSimplex& s, std::vector<double>& x, std::vector<double>& slack,
             std::vector<double>& dual, std::vector<double>& rc) {
  const double* cx = s.primalColumnSolution();
  const double* cy = s.dualRowSolution();
  const double* cd = s.dualColumnSolution();
  x.assign(cx, cx + m.n);
  // the activities at the point kept: after an unbounded ray Clp's own row activities belong
  // to another point than its column solution
  std::vector<double> ra;
  activities(m, x.data(), ra);
  slack.resize(m.m);
  dual.resize(m.m);
  for (int i = 0; i < m.m; ++i) {
    slack[i] = m.rhs[i] - ra[i];
    dual[i] = cy ? m.sense * cy[i] : 0.0;
  }
  rc.resize(m.n);
  for (int j = 0; j < m.n; ++j) rc[j] = cd ? m.sense * cd[j] : 0.0;
}

// isLinear - true when no row has a quadratic or nonlinear part.
bool isLinear(const pvModelRec& m) { return !m.nonlinear && m.quad.empty(); }

// primalFeasible - true when the current point is within the tolerance.
bool primalFeasible(ClpSimplex& s) {
  return s.sumPrimalInfeasibilities() <= s.primalTolerance() * std::max(1, s.numberRows());
}

// runClp - one simplex or barrier solve with the model's parameters; returns Clp's status.
int runClp(pvModelRec& m, ClpSimplex& s, int method, bool presolve, bool* stop) {
  int iterlim = intParam(m, PVPAR_LP_ITERLIM, -1);
  if (iterlim > 0) s.setMaximumIterations(iterlim);
  int timlim = intParam(m, PVPAR_LP_TIMLIM, -1);
  if (timlim > 0) s.setMaximumSeconds(timlim);
  s.setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
  s.scaling(intParam(m, PVPAR_SCALING, 1) ? 3 : 0);
  LpHandler h(&m, stop);
  s.passInEventHandler(&h);
  ClpSolve opts;
  opts.setPresolveType(presolve ? ClpSolve::presolveOn : ClpSolve::presolveOff);
  switch (method) {
    case 1: opts.setSolveType(ClpSolve::usePrimal); break;
    case 2: opts.setSolveType(ClpSolve::useDual); break;
    case 3: opts.setSolveType(ClpSolve::useBarrier); break;
    default: opts.setSolveType(ClpSolve::automatic); break;
  }
  s.initialSolve(opts);
  return s.status();
}

// limitCode - the error code of a solve that stopped early, or 0.
int limitCode(bool interrupted, bool timeLimit, bool iterLimit) {
  if (interrupted) return PVERR_INTERRUPTED;
  if (timeLimit) return PVERR_TIME_LIMIT;
  if (iterLimit) return PVERR_ITERATION_LIMIT;
  return 0;
}

// fixedLp - duals of the LP with the integer columns fixed at the incumbent.
void fixedLp(pvModelRec& m) {
  CoinForm f;
  coinForm(m, f);
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] != 'C') f.collb[j] = f.colub[j] = std::round(m.mipx[j]);
  ClpSimplex s;
  loadClp(s, m, f);
  s.setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
  s.dual();
  std::vector<double> x, slack;
  storeLp(m, s, x, slack, m.mipdual, m.miprc);
  m.mipDualDone = true;
}

// relaxationFeasible - true when the continuous relaxation has a feasible point.
bool relaxationFeasible(pvModelRec& m, const CoinForm& f) {
  ClpSimplex s;
  loadClp(s, m, f);
  s.dual();
  return s.status() != 1;
}

// giveArray - one of the model's result arrays to out (when given), once the model has it.
int giveArray(pvModel model, bool pvModelRec::*have, std::vector<double> pvModelRec::*array,
              double* out) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (!(model->*have)) return PVERR_NO_SOLUTION;
  if (out) std::copy((model->*array).begin(), (model->*array).end(), out);
  return 0;
}

}  // namespace

extern "C" {

// PVoptimize - solves a linear model (method 0 automatic, 1 primal, 2 dual, 3 barrier).
int PVoptimize(pvModel model, int method, int* status) {
  if (!validModel(model) || method < 0 || method > 3) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.loaded) return PVERR_NO_MODEL;
  try {
    clearSolution(m);
    if (!isLinear(m)) return solveNonlinear(m, false, status);
    CoinForm f;
    coinForm(m, f);
    ClpSimplex s;
    loadClp(s, m, f);
    if (!m.start.empty()) s.setColSolution(m.start.data());
    bool stop = false;
    bool presolve = intParam(m, PVPAR_PRESOLVE, 2) != 0;
    m.lastcb = {};
    int cs = runClp(m, s, method, presolve, &stop);
    if ((cs == 1 || cs == 2) && presolve && !stop) {
      // presolve cannot always tell infeasible from unbounded: settle it without presolve
      ClpSimplex t;
      loadClp(t, m, f);
      cs = runClp(m, t, method == 3 ? 0 : method, false, &stop);
      s = t;
    }
    m.simIter = s.numberIterations();
    storeLp(m, s, m.x, m.slack, m.dual, m.rc);
    m.havePoint = true;
    m.haveDual = cs == 0;
    if (cs == 0) m.basis.assign(s.statusArray(), s.statusArray() + m.n + m.m);
    m.objval = objectiveAt(m, m.x.data());
    m.infeas = s.sumPrimalInfeasibilities();
    int code = 0, st;
    switch (cs) {
      case 0: st = PVSTATUS_GLOBAL_OPTIMUM; break;
      case 1: st = PVSTATUS_INFEASIBLE; break;
      case 2: st = PVSTATUS_UNBOUNDED; break;
      case 3:
      case 5: {
        st = primalFeasible(s) ? PVSTATUS_FEASIBLE : PVSTATUS_UNFINISHED;
        int iterlim = intParam(m, PVPAR_LP_ITERLIM, -1);
        bool iterHit = iterlim > 0 && s.numberIterations() >= iterlim;
        code = limitCode(stop || cs == 5, !iterHit, iterHit);
        break;
      }
      default: st = PVSTATUS_UNKNOWN; break;
    }
    code = endSolve(m, PVLOC_LP, st, code);
    if (status) *status = st;
    return code;
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

// PVsolveMIP - solves a mixed-integer linear model by branch and cut.
int PVsolveMIP(pvModel model, int* status) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.loaded) return PVERR_NO_MODEL;
  try {
    clearSolution(m);
    if (!isLinear(m)) return solveMinlp(m, status);
    CoinForm f;
    coinForm(m, f);
    OsiClpSolverInterface si;
    si.loadProblem(m.n, m.m, m.colbeg.data(), m.rowind.data(), m.val.data(), f.collb.data(),
                   f.colub.data(), f.obj.data(), f.rowlb.data(), f.rowub.data());
    for (int j = 0; j < m.n; ++j)
      if (m.vartype[j] != 'C') si.setInteger(j);
    si.messageHandler()->setLogLevel(0);
    si.getModelPtr()->setPrimalTolerance(douParam(m, PVPAR_LP_PRIMAL_TOL, 1e-7));
    bool stop = false;
    LpHandler lh(&m, &stop);
    si.getModelPtr()->passInEventHandler(&lh);

    CbcModel cbc(si);
    cbc.setLogLevel(0);
    cbc.messageHandler()->setLogLevel(0);
    double relGap = douParam(m, PVPAR_MIP_RELGAP, 0.0);
    int relAfter = intParam(m, PVPAR_MIP_RELGAP_AFTER, 0);
    MipHandler mh(&m, &stop, relGap, relAfter);
    cbc.passInEventHandler(&mh);

    int mask = intParam(m, PVPAR_MIP_CUTMASK, 0x1FFE);
    int treePasses = intParam(m, PVPAR_MIP_CUTPASS_TREE, 10);
    int often = treePasses > 0 ? -1 : -99;
    CglProbing probing;
    probing.setUsingObjective(1);
    probing.setMaxPass(3);
    probing.setMaxProbe(100);
    probing.setMaxLook(50);
    probing.setRowCuts(3);
    CglGomory gomory;
    gomory.setLimit(300);
    CglKnapsackCover knapsack;
    CglClique clique;
    clique.setStarCliqueReport(false);
    clique.setRowCliqueReport(false);
    CglMixedIntegerRounding2 mir;
    CglFlowCover flow;
    CglTwomir twomir;
    if (intParam(m, PVPAR_MIP_PROBING, 1) != 0 || (mask & CUT_DISAGG))
      cbc.addCutGenerator(&probing, often, "Probing");
    if (mask & CUT_GOMORY) cbc.addCutGenerator(&gomory, often, "Gomory");
    if (mask & (CUT_KNAPSACK | CUT_LIFT)) cbc.addCutGenerator(&knapsack, often, "Knapsack");
    if (mask & CUT_GUB) cbc.addCutGenerator(&clique, often, "Clique");
    if (mask & CUT_COEF) cbc.addCutGenerator(&mir, often, "MIR");
    if (mask & CUT_FLOW) cbc.addCutGenerator(&flow, often, "FlowCover");
    if (mask & CUT_BASIS) cbc.addCutGenerator(&twomir, often, "Twomir");
    cbc.setMaximumCutPassesAtRoot(intParam(m, PVPAR_MIP_CUTPASS_ROOT, 20));
    if (treePasses > 0) cbc.setMaximumCutPasses(treePasses);

    if (intParam(m, PVPAR_MIP_HEURISTICS, 3) > 0) {
      CbcRounding rounding(cbc);
      cbc.addHeuristic(&rounding);
      CbcHeuristicLocal local(cbc);
      cbc.addHeuristic(&local);
      CbcHeuristicFPump pump(cbc);
      cbc.addHeuristic(&pump);
    }
    cbc.setNumberStrong(intParam(m, PVPAR_MIP_STRONG, 5));
    int dir = intParam(m, PVPAR_MIP_BRANCHDIR, 0);
    if (dir == 1) cbc.setPreferredWay(1);
    if (dir == 2) cbc.setPreferredWay(-1);
    if (intParam(m, PVPAR_MIP_BRANCHPRIO, 0) != 0) {
      cbc.findIntegers(false);
      int ni = cbc.numberIntegers();
      const int* which = cbc.integerVariable();
      std::vector<int> prio(ni);
      for (int k = 0; k < ni; ++k) prio[k] = m.vartype[which[k]] == 'B' ? 1 : 1000;
      cbc.passInPriorities(prio.data(), false);
    }
    cbc.setIntegerTolerance(douParam(m, PVPAR_MIP_INTTOL, 1e-6));
    cbc.setAllowableGap(douParam(m, PVPAR_MIP_ABSGAP, 1e-10));
    cbc.setAllowableFractionGap(relAfter > 0 ? 0.0 : relGap);
    bool cutoff = intParam(m, PVPAR_MIP_USECUTOFF, 0) != 0;
    if (cutoff) cbc.setCutoff(m.sense * (douParam(m, PVPAR_MIP_CUTOFF, 0.0) - m.objconst));
    int timlim = intParam(m, PVPAR_MIP_TIMLIM, -1);
    if (timlim > 0) cbc.setMaximumSeconds(timlim);
    int nodelim = intParam(m, PVPAR_MIP_ITERLIM, -1);
    if (nodelim > 0) cbc.setMaximumNodes(nodelim);

    if ((int)m.start.size() == m.n && m.n > 0) {
      // a feasible starting point is the first incumbent; Cbc checks it
      double internal = 0;
      for (int j = 0; j < m.n; ++j) internal += f.obj[j] * m.start[j];
      cbc.setBestSolution(m.start.data(), m.n, internal, true);
    }
    m.inMip = true;
    m.lastcb = {};
    cbc.branchAndBound();
    m.inMip = false;
    m.mipSolved = true;
    m.mipNodes = cbc.getNodeCount();
    m.mipSimIter = cbc.getIterationCount();
    m.mipActive = 0;
    double bound = cbc.getBestPossibleObjValue();
    if (std::fabs(bound) < 1e29) m.mipBound = m.sense * bound + m.objconst;
    int st, code = 0;
    bool interrupted = stop;
    if (cbc.bestSolution()) {
      const double* bx = cbc.bestSolution();
      keepIncumbent(m, bx, objectiveAt(m, bx));
      activities(m, m.x.data(), m.slack);
      for (int i = 0; i < m.m; ++i) m.slack[i] = m.rhs[i] - m.slack[i];
    }
    if ((cbc.isProvenOptimal() || cbc.isProvenInfeasible()) && !interrupted) {
      if (m.haveMip) st = PVSTATUS_GLOBAL_OPTIMUM;
      else st = cutoff && relaxationFeasible(m, f) ? PVSTATUS_CUTOFF : PVSTATUS_INFEASIBLE;
    } else if (cbc.isContinuousUnbounded()) {
      st = PVSTATUS_UNBOUNDED;
    } else {
      st = m.haveMip ? PVSTATUS_FEASIBLE : PVSTATUS_UNFINISHED;
      code = limitCode(interrupted || cbc.secondaryStatus() == 5, cbc.isSecondsLimitReached(),
                       cbc.isNodeLimitReached());
    }
    m.mipstatus = st;
    code = endSolve(m, PVLOC_MIP, st, code);
    if (status) *status = st;
    return code;
  } catch (const std::bad_alloc&) {
    m.inMip = false;
    return PVERR_OUT_OF_MEMORY;
  } catch (...) {
    m.inMip = false;
    return PVERR_SOLVER_FAILED;
  }
}

// PVgetSolutionStatus - the status of the last solve.
int PVgetSolutionStatus(pvModel model, int* status) {
  if (!validModel(model) || !status) return PVERR_BAD_ARGUMENT;
  *status = model->status;
  return 0;
}

// PVgetMIPSolutionStatus - the status of the last integer solve.
int PVgetMIPSolutionStatus(pvModel model, int* status) {
  if (!validModel(model) || !status) return PVERR_BAD_ARGUMENT;
  *status = model->mipSolved ? model->mipstatus : model->status;
  return 0;
}

// PVgetPrimalSolution - the column values of the last point.
int PVgetPrimalSolution(pvModel model, double* values) {
  return giveArray(model, &pvModelRec::havePoint, &pvModelRec::x, values);
}

// PVgetSlacks - right-hand side minus activity of every row at the last point.
int PVgetSlacks(pvModel model, double* slacks) {
  return giveArray(model, &pvModelRec::havePoint, &pvModelRec::slack, slacks);
}

// PVgetDualSolution - change of the optimal objective per unit of each right-hand side.
int PVgetDualSolution(pvModel model, double* duals) {
  return giveArray(model, &pvModelRec::haveDual, &pvModelRec::dual, duals);
}

// PVgetReducedCosts - change of the objective per unit of each column.
int PVgetReducedCosts(pvModel model, double* reduced) {
  return giveArray(model, &pvModelRec::haveDual, &pvModelRec::rc, reduced);
}

// PVgetMIPSolution - objective and column values of the incumbent.
int PVgetMIPSolution(pvModel model, double* objective, double* values) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (!model->haveMip) return PVERR_NO_SOLUTION;
  if (objective) *objective = model->mipobj;
  if (values) std::copy(model->mipx.begin(), model->mipx.end(), values);
  return 0;
}

// PVgetMIPSlacks - slacks of the incumbent.
int PVgetMIPSlacks(pvModel model, double* slacks) {
  return giveArray(model, &pvModelRec::haveMip, &pvModelRec::slack, slacks);
}

// PVgetDualMIPsolution - duals and reduced costs of the LP with the integers fixed at the
// incumbent (solved once, on first request).
int PVgetDualMIPsolution(pvModel model, double* duals, double* reduced) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (!model->haveMip) return PVERR_NO_SOLUTION;
  try {
    if (!model->mipDualDone) {
      if (isLinear(*model)) fixedLp(*model);
      else fixedNlp(*model);
    }
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
  if (duals) std::copy(model->mipdual.begin(), model->mipdual.end(), duals);
  if (reduced) std::copy(model->miprc.begin(), model->miprc.end(), reduced);
  return 0;
}

// PVgetCurrentMIPSolutionInfo - the incumbent's objective (1e30 when none) and values; also
// callable from the call-back during the search.
int PVgetCurrentMIPSolutionInfo(pvModel model, double* objective, double* values) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (!model->mipSolved && !model->inMip) return PVERR_NO_SOLUTION;
  if (objective) *objective = model->haveMip ? model->mipobj : model->mipBest;
  if (values && !model->mipx.empty()) std::copy(model->mipx.begin(), model->mipx.end(), values);
  return 0;
}

}  // extern "C"

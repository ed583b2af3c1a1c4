// paths.cpp - the order of the strategies: for each entry point the steps it takes, in order,
// what each needs and what follows when it refuses (it proves nothing, or finds nothing). The
// steps do their work beside the rest of their kind (lpsolve.cpp, mip.cpp, nlp.cpp, gop.cpp);
// the work limits they run under are named here where they are taken.
//
// Which path a GO takes is the engine's (DOSOLVE, engine/solve/solver.cpp): PVsolveGOP for the
// global solver, PVsolveMIP for a model with integer columns, else PVoptimize. PVsolveMIP and
// PVsolveGOP look again at the loaded model (modules.cpp): a linear one goes to solveMip (or
// PVoptimize, which is lpPath), any other to solveMinlp (or solveGlobal); lpPath sends a
// nonlinear model to solveNonlinear. The integer and the mixed-integer nonlinear modules build
// their own parts of this file (PATHS_MIP, PATHS_MINLP); the library builds the linear path's.
//
// Two lists stay beside the state that their steps share, each one screen long:
// - the nonlinear solve (solveNonlinear, nlp.cpp): a nonconvex model refused where asked; the
//   start; a model of kSeparableNlp columns or more of one-column parts by its own steps first;
//   linear rows that contradict each other: infeasible; a row undefined at the start: no solve;
//   the starts (the first within kOwnIterCap iterations, samples within kSampleIterCap), the
//   best one's optimum checked by a second solve, else by a start that passed its check; no
//   optimum: the best point's own outcome; an optimum polished (below kLargeNlp columns), off
//   saddles, finished on its active rows.
// - the global solve (solveGlobal, gop.cpp): code the intervals cannot follow: the local
//   searches (solveMinlp, solveNonlinear); linear rows that contradict each other: infeasible;
//   independent blocks searched one by one, else the spatial branch and bound from its first
//   incumbent and root bound (kOwnBoxCap boxes without an iteration limit; a separable row's
//   bound within SEPARABLE_WORK operations, interval.cpp); a best point left on the limit of an
//   unbounded column: the local solves decide.
#include <vector>

#include "exactanswer.h"
#include "model.h"
#include "nlp.h"
#include "paths.h"

#if !defined(PATHS_MIP) && !defined(PATHS_MINLP)

namespace {

// proveLp - the certificate of the simplex's outcome, checked on the model as it stands; each
// step runs only while none is proven (pc < 0) and nothing asked for a stop. The solves made
// again from scratch stop, after the first, at FEW_RESOLVE_ITERATIONS (lpsolve.h).
void proveLp(LpRun& r) {
  pvModelRec& m = r.m;
  int& pc = r.pc;
  bool& stop = r.stop;
  SolveForm sf;
  uniformForm(m, r.scale, sf, r.f);  // (f moves in and back)
  // 1. the simplex's own point and duals, ray or Farkas certificate, worked out again from its
  // basis with its few wrong pivots made there
  pc = provenOutcome(m, r.t, r.s, r.cs, sf, r.p, &stop);
  // 2. the solve polished from its basis (primal simplex, tolerances a hundred times tighter)
  if (pc < 0 && !stop) {
    r.cs = polish(r.s, r.iterations);
    pc = provenOutcome(m, r.t, r.s, r.cs, sf, r.p, &stop);
  }
  std::vector<double> xhat;
  mapped(r.s.getColSolution(), sf.col, xhat);
  Resolves resolves;
  // 3. an infeasible verdict: its certificate from the least violation of the rows first
  const bool infeasible = r.cs == 1;
  if (pc < 0 && !stop && infeasible) pc = elasticCertificate(m, r.t, &stop, r.p, resolves);
  // 4. solved again with every value at its own scale: from the point, from the point with the
  // costs levelled, from no point
  if (pc < 0 && !stop) pc = rescaled(m, r.t, xhat, false, r.p, &stop, r.iterations, resolves);
  if (pc < 0 && !stop) pc = rescaled(m, r.t, xhat, true, r.p, &stop, r.iterations, resolves);
  if (pc < 0 && !stop) pc = rescaled(m, r.t, {}, false, r.p, &stop, r.iterations, resolves);
  // 5. an optimum: a point of the face its duals hold, then with their reduced costs as objective
  if (pc < 0 && !stop && r.cs == 0) {
    std::vector<double> y;
    mapped(r.s.dualRowSolution(), sf.row, y);
    pc = onFace(m, r.t, y, false, xhat, r.p, &stop, resolves);
    if (pc < 0 && !stop) pc = onFace(m, r.t, y, true, xhat, r.p, &stop, resolves);
  }
  // 6. any other verdict: the certificate from the least violation of the rows
  if (pc < 0 && !stop && !infeasible) pc = elasticCertificate(m, r.t, &stop, r.p, resolves);
  // 7. a small model (EXACT_ROWS, EXACT_COLS, exactlp.h) that no floating-point solve holds
  // together: solved in rationals
  if (pc < 0 && !stop) pc = exactOutcome(m, r.t, r.exact);
  stop = stop || m.stopAsked;
  // 8. a small model's proven optimum checked in rationals from its basis (its certificate holds
  // each row to a part of its size): the exact optimum is given where it differs
  if (pc == 0 && r.exact.status < 0 && !stop) {
    if (exactCheck(m, r.t, r.p.x, r.p.basis, r.exact) > 0) pc = r.exact.status;
    stop = stop || m.stopAsked;
  }
  r.f = std::move(sf.f);
}

}  // namespace

int lpPath(pvModelRec& m, int method, int* status) {
  try {
    clearSolution(m);
    // a nonlinear model: the nonlinear path, unless a side lies beyond infinity
    if (!isLinear(m)) {
      if (int row = sideBeyond(m); row != -2) return numericStop(m, row, status);
      return solveNonlinear(m, false, status);
    }
    // a coefficient the simplex cannot take: stopped, the row named
    if (int row = hugeRow(m); row != -2) return numericStop(m, row, status);
    m.lastcb = {};
    if (callBack(m, PVLOC_LP, false)) return stopBeforeSolve(m, PVLOC_LP, status);
    LpRun r(m, method);
    // 1. the simplex, up to four passes: the whole model (without its values of LARGE_BOUND and
    // more, clpform.h, when it has any: that stands when it is infeasible or its optimum keeps
    // them), then scaled down by powers of two, further while its point lies out at 1e20; each
    // pass's doubtful verdict settled again the safe way
    for (int pass = 0;; ++pass) {
      if (int code = simplexPass(r, pass, status); code >= 0) return code;
      settlePass(r);
      if (passEnds(r, pass)) break;
    }
    // 2. its certificate (proveLp), unless a limit or a stop ended the simplex
    if (r.cs != 3 && r.cs != 5 && !r.stop) proveLp(r);
    // 3. the proven outcome kept; where none is proven, a refusal rather than a guess
    return finishLp(r, status);
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

#endif

#ifdef PATHS_MIP
#include "exactmip.h"
#include "mipcheck.h"
#include "modules.h"

// integerSolve - the integer path's search in doubles: the relaxation's verdict first, then the
// first step that answers the model. The searches' limits (mip.cpp): FIRST_STALL_NODES and
// STALL_NODES after which a search whose bound closes less than STALL_SHARE of its gap ends,
// BOX_NODES of a search for a point within a box, CHECKED_NODES and CHECKED_WORK (or
// CHECKED_SHARE of the searches before it) of our own search that proves "no point".
Outcome integerSolve(pvModelRec& m, bool lattice, double keep) {
  IntRun w(m, keep);
  // 1. the relaxation, scaled as a linear model is where it has values of LARGE_BOUND and more
  relaxationPasses(w);
  // 2. its unbounded verdict only with a checked improving ray; an optimum with one: unbounded
  checkedRay(w);
  // 3. a relaxation the simplex fails on: the linear path's verdict, which certifies itself
  if (w.cs == 4 && !w.stop) certifiedRelaxation(w);
  // 4. an optimum taken within the dual tolerance along an open column: the linear path's
  checkShortRelaxation(w);
  // the search keeps the sides and bounds below keep (its solvers count 1e20 as infinite)
  wideForm(m, w.f, keep);
  // 5. the first of these that answers: a stopped relaxation, an empty one, a whole optimum
  // among large values, the lattice of the equality rows, a row no whole values meet, an
  // unbounded relaxation (unbounded with any integer point); else the search itself
  if (!relaxationStopped(w) && !relaxationEmpty(w) && !relaxationWhole(w) && !(lattice && latticeAnswer(w)) &&
      !noWholePoint(w) && !relaxationUnbounded(w))
    branchSearch(w);
  // 6. its point checked against the relaxation and the values the search took as infinite
  closeSearch(w);
  return w.o;
}

// branchSearch - the integer search of a model whose relaxation has an optimum with fractions.
void branchSearch(IntRun& w) {
  // the search's form, its limit (the user's cutoff) and its start
  searchForm(w);
  // 1. a point of a box (within BOX_NODES) whose objective, a hair worse, bounds the search
  boxedBound(w);
  // 2. with an integer column open on a side, branch and cut over the whole model, ended at
  // FIRST_STALL_NODES where it stalls; without one, or where it stalled, the model split into
  // up to MAX_PARTS parts, each to its own stall limit (STALL_NODES with a wide integer column)
  if (!wholeFirst(w) && !w.stop) partsSearch(w);
  // 3. a search stalled without a point settled; a proof of no point confirmed, then again unscaled
  checkProofs(w);
  // 4. no point found: the boxed one
  if (w.haveBoxed && !w.o.r.found) {
    w.o.r.x = w.boxed;
    w.o.r.found = true;
  }
  // 5. a point that holds only through a column's integrality tolerance: again over the parts
  // with those columns fixed
  looseColumns(w);
  // 6. an optimum beside a row of coefficients 1E10 apart: again without the Gomory cuts
  gomoryFree(w);
  searchStatus(w);
}

// solveMip - the integer search of a linear model (the module's entry point): the continuous
// relaxation first decides whether the model is infeasible or unbounded, then branch and cut
// finds the optimum. Its failures come back to PVsolveMIP as exceptions.
int solveMip(pvModelRec& m, int* status) {
  if (int code = 0; mipEndsAtStart(m, status, code)) return code;
  const bool large = largestBound(m) >= LARGE_BOUND;
  // 1. a small model (fitsExact) whose values or rows span more magnitudes than the search in
  // doubles holds together: in rationals first, within EXACT_FIRST_WORK and EXACT_FIRST_NODES
  const bool first = (large || wideRow(m)) && fitsExact(m);
  Outcome o;
  if (!first || !exactOutcome(m, EXACT_FIRST_WORK, EXACT_FIRST_NODES, o)) {
    // 2. the search in doubles, in the form that keeps large values when the model has them
    o = large ? largeSolve(m) : integerSolve(m, true);
    // 3. where that finds nothing it can stand by, the model with its values brought down
    if (large && (o.beyond || (!o.r.found && o.status == PVSTATUS_UNFINISHED)) && !o.interrupted &&
        !o.r.stopped && !o.r.timeLimit && !o.r.nodeLimit && !m.stopAsked) {
      Outcome p;
      if (tamedSolve(m, p)) o = p;
    }
    // 4. a point beyond 2^53 (whole only because doubles are there): a whole relaxation's optimum
    if (!o.whole && o.r.found && beyondWhole(m, o.r.x)) o.beyond = true;
    if (o.beyond && !o.interrupted && !o.r.stopped && !m.stopAsked) {
      Outcome p = integerSolve(m, true);
      if (p.whole) o = p;
    }
  }
  m.inMip = false;
  m.mipSolved = true;
  m.mipActive = 0;
  Search& r = o.r;
  int st = o.status;
  // 5. the point checked on the model as it stands; a verdict of the search's own checked
  if (r.found && !o.beyond) standByPoint(m, o, st, large);
  if (o.beyond) {
    r.found = false;
    st = PVSTATUS_UNFINISHED;
  }
  bool unlimited = !o.interrupted && !r.stopped && !r.timeLimit && !r.nodeLimit && !m.stopAsked;
  if (unlimited) ownVerdict(m, o, st);
  unlimited = unlimited && !r.stopped && !r.timeLimit && !r.nodeLimit && !m.stopAsked;
  // 6. nothing stands by an answer: a small model in rationals, the last way (EXACT_LAST_WORK,
  // EXACT_LAST_NODES, depth first for EXACT_LAST_TURN turns); an optimum near the integrality
  // tolerance's reach, or of a model first tried in rationals: a better point in rationals; "no
  // point" of the search alone: refuted by a whole point in rationals or left standing
  if (unlimited && (st == PVSTATUS_UNFINISHED || st == PVSTATUS_FEASIBLE || (st == PVSTATUS_UNBOUNDED && !r.found)) &&
      fitsExact(m) && exactOutcome(m, EXACT_LAST_WORK, EXACT_LAST_NODES, o, EXACT_LAST_TURN)) {
    st = o.status;
    if (r.found && largestBound(m) >= LARGE_BOUND) evenOut(m, r.x, st == PVSTATUS_UNBOUNDED);
  } else if (unlimited && st == PVSTATUS_GLOBAL_OPTIMUM && r.found && !o.exact && fitsExact(m) &&
             (wholeBeyondTolerance(m, r.x) || first)) {
    betterInRationals(m, o, st);
  } else if (unlimited && st == PVSTATUS_INFEASIBLE && !o.emptyProof && !o.exact && fitsExact(m)) {
    exactRefutation(m, o, st);
  }
  // 7. the point kept; a search that ended without an answer and without a limit: refused
  return finishMip(m, o, st, status);
}
#endif

#ifdef PATHS_MINLP
#include "modules.h"

// Most columns of a model whose failed search is made again as the global search.
constexpr int GLOBAL_AFTER_FAILURE = 50;

// searchMinlp - a mixed-integer quadratic or nonlinear model (the module's entry point).
int searchMinlp(pvModelRec& m, int* status) {
  // 1. a relaxation that diverges with the integers fixed at whole numbers shows a point of the
  // model from which the objective improves without end: unbounded, decided before a search
  // whose nodes would each chase the divergence to the solver's limits (the search also reads
  // such a root as infeasible)
  bool cutoff = intParam(m, PVPAR_MIP_USECUTOFF, 0) != 0;
  if (!cutoff && divergesWithIntegersFixed(m)) {
    m.mipSolved = true;
    m.mipstatus = PVSTATUS_UNBOUNDED;
    return finishNonlinear(m, PVSTATUS_UNBOUNDED, PVLOC_MIP, 0, status);
  }
  // 2. the branch and bound over the local solves
  bool unproven = false;
  int code = branchAndBound(m, status, &unproven);
  // 3. a search that failed on its own (not stopped) is made again as the global search, whose
  // boxes branch the integer columns at whole numbers, on a model small enough for it; not
  // where its relaxation ran off (the global search takes such a model without end)
  if (code == PVERR_SOLVER_FAILED && !unproven && !m.stopAsked && m.n <= GLOBAL_AFTER_FAILURE) {
    clearSolution(m);
    code = solveGlobal(m, status);
  }
  return code;
}
#endif

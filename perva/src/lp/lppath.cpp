// lppath.cpp - the order of the strategies: for each entry point the steps it takes, in order,
// what each needs and what follows when it refuses (it proves nothing, or finds nothing). The
// steps do their work beside the rest of their kind (lpsolve.cpp, mip.cpp, nlp.cpp, gop.cpp);
// the work limits they run under are named here where they are taken.
//
// Which path a GO takes is the engine's (DOSOLVE, engine/solve/solver.cpp): PVsolveGOP for the
// global solver, PVsolveMIP for a model with integer columns, else PVoptimize. PVsolveMIP and
// PVsolveGOP look again at the loaded model (modules.cpp): a linear one goes to solveMip (or
// PVoptimize, which is lpPath), any other to solveMinlp (or solveGlobal); lpPath sends a
// nonlinear model to solveNonlinear. Each path's order is one file in its room, read in
// this order: the linear path here, the integer path (mip/mippath.cpp), the mixed-integer
// nonlinear path (minlp/minlppath.cpp), and the two below.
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

#include "exact/exact.h"
#include "api/api.h"
#include "nlp/nlp.h"
#include "lp/lppath.h"

namespace pv::lp {

using api::callBack;
using api::clearSolution;

namespace {

// proveLp - the certificate of the simplex's outcome, checked on the model as it stands; each
// step runs only while none is proven (pc < 0) and nothing asked for a stop. The solves made
// again from scratch stop, after the first, at FEW_RESOLVE_ITERATIONS (lp.h).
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
    r.cs = polishSimplex(r.s, r.iterations);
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
  // 7. a small model (EXACT_ROWS, EXACT_COLS, exact.h) that no floating-point solve holds
  // together: solved in rationals
  if (pc < 0 && !stop) pc = exact::exactLpOutcome(m, r.t, r.exact);
  stop = stop || m.stopAsked;
  // 8. a small model's proven optimum checked in rationals from its basis (its certificate holds
  // each row to a part of its size): the exact optimum is given where it differs
  if (pc == 0 && r.exact.status < 0 && !stop) {
    if (exact::exactCheck(m, r.t, r.p.x, r.p.basis, r.exact) > 0) pc = r.exact.status;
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
      return pv::module::solveNonlinear(m, false, status);
    }
    // a coefficient the simplex cannot take: stopped, the row named
    if (int row = hugeRow(m); row != -2) return numericStop(m, row, status);
    m.lastcb = {};
    if (callBack(m, PVLOC_LP, false)) return stopBeforeSolve(m, PVLOC_LP, status);
    LpRun r(m, method);
    // 1. the simplex, up to four passes: the whole model (without its values of LARGE_BOUND and
    // more, form.h, when it has any: that stands when it is infeasible or its optimum keeps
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

}  // namespace pv::lp

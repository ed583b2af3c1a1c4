// mippath.cpp - the order of the integer path's steps (the integer module's entry point): what
// each needs and what follows when it refuses. The other paths: lp/lppath.cpp.
#include <vector>

#include "api/api.h"
#include "mip/exactmip.h"
#include "mip/mipcheck.h"
#include "mip/mippath.h"

namespace pv::mip {

using form::LARGE_BOUND;
using form::largestBound;
using form::wideForm;

// integerSolve - the integer path's search in doubles: the relaxation's verdict first, then the
// first step that answers the model. The searches' limits (mip.cpp): FIRST_STALL_NODES and
// STALL_NODES without a better point after which a search ends, however its bound moves,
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
  if (!first || !exactMipOutcome(m, EXACT_FIRST_WORK, EXACT_FIRST_NODES, o)) {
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
  bool beyondLast = false;  // (that search undecided where its optimum passes 2^53: said so)
  if (unlimited && (st == PVSTATUS_UNFINISHED || st == PVSTATUS_FEASIBLE || (st == PVSTATUS_UNBOUNDED && !r.found)) &&
      fitsExact(m) && exactMipOutcome(m, EXACT_LAST_WORK, EXACT_LAST_NODES, o, EXACT_LAST_TURN, &beyondLast)) {
    st = o.status;
    if (r.found && largestBound(m) >= LARGE_BOUND) evenOut(m, r.x, st == PVSTATUS_UNBOUNDED);
  } else if (beyondLast && !r.found && !r.timeLimit && !r.stopped && !r.nodeLimit) {
    o.beyond = true;
  } else if (unlimited && st == PVSTATUS_GLOBAL_OPTIMUM && r.found && !o.exact && fitsExact(m) &&
             (wholeBeyondTolerance(m, r.x) || first)) {
    betterInRationals(m, o, st);
  } else if (unlimited && st == PVSTATUS_INFEASIBLE && !o.emptyProof && !o.exact && fitsExact(m)) {
    exactRefutation(m, o, st);
  }
  // 7. the point kept; a search that ended without an answer and without a limit: refused
  return finishMip(m, o, st, status);
}

}  // namespace pv::mip

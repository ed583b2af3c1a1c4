// mippath.h - the steps that the integer path (mippath.cpp) takes in order, and the state an
// integer solve hands from one step to the next.
#pragma once
#include <vector>

#include <coin/ClpSimplex.hpp>

#include "api/api.h"
#include "form/form.h"
#include "lp/lp.h"

namespace pv::mip {

// The integer path's (the integer module's).

// Search - what one branch and cut found.
struct Search {
  bool found = false, proven = false, stopped = false, timeLimit = false, nodeLimit = false;
  bool stalled = false;  // ended by the stall limit (nodeLimit: the model's node limit only)
  bool failed = false;   // ended by the library on a failed assertion
  std::vector<double> x;
  double bound = COIN_DBL_MAX;
};

// Outcome - what integerSolve found: the status, the point in r (checked on the model as it
// stands) with the limits that ended the search, and whether it was interrupted.
struct Outcome {
  int status = PVSTATUS_UNFINISHED;
  Search r;
  bool interrupted = false;
  bool beyond = false;  // the outcome needs integer columns beyond WHOLE_LIMIT
  bool whole = false;   // the relaxation's optimum, whole as it stands
  bool emptyProof = false;  // infeasible by a proof of its own (the relaxation's, rows that no
                           // whole numbers meet), not the search's
  bool exact = false;       // the search in rationals's: its point exact on the decimals
  std::vector<double> relaxed;  // the relaxation's optimum, where it has one
};

// IntRun - one integer solve as its steps hand it on: the relaxation's verdict and the outcome.
struct IntRun {
  IntRun(pvModelRec& model, double k)
      : m(model), keep(k), cutoff(api::intParam(model, PVPAR_MIP_USECUTOFF, 0) != 0), large(form::largestBound(model)) {
    form::coinForm(m, t);
  }
  pvModelRec& m;
  double keep;            // the search keeps the sides and bounds below this
  bool cutoff;            // the user's cutoff is on
  double large;           // the largest side or bound
  double scale = 1;       // of the relaxation's solve
  bool stop = false;
  form::CoinForm f, t;          // the form of the solve, and the model as it stands
  ClpSimplex rel;         // the relaxation's simplex
  int cs = 0;             // its Clp status
  std::vector<double> x0;  // its point
  bool certified = false;  // its whole optimum certified by the linear path
  bool shortRelaxation = false;  // the linear path found it better than the simplex here did
  form::CoinForm g;             // the search's form
  double userLimit = COIN_DBL_MAX, limit = COIN_DBL_MAX;  // the user's cutoff; the search's bound
  std::vector<double> start, boxed;  // the completed start; a point found before the search
  bool haveStart = false, haveBoxed = false;
  Outcome o;
};

// integerSolve - the relaxation and the search of a linear integer model; with lattice the model
// may be taken over the lattice of its equality rows; the search keeps the sides and bounds below
// keep.
Outcome integerSolve(pvModelRec& m, bool lattice, double keep = form::LARGE_BOUND);

// The integer path's steps (mip.cpp).
void relaxationPasses(IntRun& w);
void checkedRay(IntRun& w);
void certifiedRelaxation(IntRun& w);
void checkShortRelaxation(IntRun& w);
bool relaxationStopped(IntRun& w);
bool relaxationEmpty(IntRun& w);
bool relaxationWhole(IntRun& w);
bool latticeAnswer(IntRun& w);
bool noWholePoint(IntRun& w);
bool relaxationUnbounded(IntRun& w);
void branchSearch(IntRun& w);
void searchForm(IntRun& w);
void boxedBound(IntRun& w);
bool wholeFirst(IntRun& w);
void partsSearch(IntRun& w);
void checkProofs(IntRun& w);
void looseColumns(IntRun& w);
void gomoryFree(IntRun& w);
void searchStatus(IntRun& w);
void closeSearch(IntRun& w);
Outcome largeSolve(pvModelRec& m);
bool tamedSolve(pvModelRec& m, Outcome& o);
bool wideRow(const pvModelRec& m);
bool exactMipOutcome(pvModelRec& m, long long work, long nodes, Outcome& o, long turn = 0, bool* beyond = nullptr,
                  const std::vector<double>* above = nullptr);
void standByPoint(pvModelRec& m, Outcome& o, int& st, bool large);
void ownVerdict(pvModelRec& m, Outcome& o, int& st);
void betterInRationals(pvModelRec& m, Outcome& o, int& st);
void evenOut(const pvModelRec& m, std::vector<double>& x, bool unbounded);
bool wholeBeyondTolerance(const pvModelRec& m, const std::vector<double>& x);
bool mipEndsAtStart(pvModelRec& m, int* status, int& code);
void exactRefutation(pvModelRec& m, Outcome& o, int& st);
int finishMip(pvModelRec& m, Outcome& o, int st, int* status);

// solveMip - PVsolveMIP for a linear model, the integer module's entry (mippath.cpp).
int solveMip(pvModelRec& m, int* status);

}  // namespace pv::mip

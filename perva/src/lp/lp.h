// lp.h - what the lp room offers the others: the simplex solves that the linear and the
// integer paths share.
#pragma once
#include <vector>

#include <coin/ClpEventHandler.hpp>
#include <coin/ClpSimplex.hpp>

#include "api/api.h"
#include "form/form.h"

namespace pv::lp {

// Progress of a Clp solve: feeds the call-back, stops when it asks.
class LpHandler : public ClpEventHandler {
 public:
  explicit LpHandler(pvModelRec* m, bool* stop, double objScale = 1)
      : pm_(m), stop_(stop), objScale_(objScale) {}
  // event - progress after each iteration; at every event of the crash, the factorizations and
  // the iterations a stop when asked. Clp goes on through presolve whatever its events answer,
  // so a request made then (the call-back is asked at its events too) stops the solve at the
  // first event after it.
  int event(Event e) override {
    if (*stop_) return 0;
    pvModelRec& m = *pm_;
    if (e >= presolveStart && e <= presolveEnd) {
      if (api::callBack(m, m.inMip ? PVLOC_MIP : PVLOC_LP, false)) *stop_ = true;
      return -1;
    }
    if (e == endOfIteration && !m.inMip && model_) {  // the barrier calls in without a simplex model
      m.simIter = model_->numberIterations();
      m.objval = form::userObjective(m, objScale_, model_->objectiveValue());
      m.infeas = model_->sumPrimalInfeasibilities();
      m.havePoint = true;
    }
    if (api::callBack(m, m.inMip ? PVLOC_MIP : PVLOC_LP, false)) {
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
  double objScale_;  // of the objective the simplex has
};

// storeLp - point, slacks, duals and reduced costs of a finished Clp solve of the form f in the
// model's sense and units.
void storeLp(pvModelRec& m, ClpSimplex& s, std::vector<double>& x, std::vector<double>& slack,
             std::vector<double>& dual, std::vector<double>& rc, const form::CoinForm& f);
// isLinear - true when no row has a quadratic or nonlinear part.
bool isLinear(const pvModelRec& m);
// primalFeasible - true when the current point is within the tolerance.
bool primalFeasible(ClpSimplex& s);
// runClp - one simplex or barrier solve with the model's parameters; returns Clp's status.
int runClp(pvModelRec& m, ClpSimplex& s, int method, bool presolve, bool* stop,
           bool relaxation = false, double objScale = 1);
// rowBeyond - whether row i asks for more than infinity (1e30 and beyond: at least +infinity,
// at most -infinity, or equal to either).
bool rowBeyond(const pvModelRec& m, int i);

// sideBeyond - the first row whose right-hand side is not a number or asks for more than
// infinity (1e30 and beyond: at least +infinity, at most -infinity, or equal to either), else
// -2. Such a row holds nowhere: a side that ran over (@EXP(1000)) is no limit to drop.
int sideBeyond(const pvModelRec& m);

// hugeRow - the first row (-1: the objective) with a coefficient that the simplex cannot take,
// else -2.
int hugeRow(const pvModelRec& m);
// numericStop - a model with a coefficient the simplex cannot take: status 10, the row named.
int numericStop(pvModelRec& m, int row, int* status);
// stopBeforeSolve - the outcome of a solve that the call-back stopped before the simplex began.
int stopBeforeSolve(pvModelRec& m, int location, int* status);
// limitCode - the error code of a solve that stopped early, or 0.
int limitCode(bool interrupted, bool timeLimit, bool iterLimit);
// fixedLp - duals of the LP with the integer columns fixed at the incumbent.
void fixedLp(pvModelRec& m);
// hugePoint - true when a column of the simplex's point lies at 1e20 or beyond.
bool hugePoint(const ClpSimplex& s);

// LpOutcome - what a settled LP solve found.
struct LpOutcome {
  int status = 0;  // Clp's: 0 optimal, 1 infeasible, 2 unbounded, 3 and 5 stopped
  int iterations = 0;
};

// A form of the model handed to the simplex, and how its values map back to the model as it
// stands: x_j = col_j x'_j, and a row's multiplier in the objective's units of that model
// y_i = row_i y'_i.
struct SolveForm {
  form::CoinForm f;
  std::vector<double> val;  // the matrix's values when scaled; empty: the model's own
  std::vector<double> col, row;
};

// Iterations of the solves made again from scratch below which a model may be solved so once
// more: a small model whose numbers are hard (its solves are quick), where a large one is
// solved from scratch at most once after its first solve.
constexpr long FEW_RESOLVE_ITERATIONS = 1000;

// Resolves - the solves from scratch made after the first one, and their iterations.
struct Resolves {
  int solves = 0;
  long iterations = 0;
  // allowed - whether one more may be made
  bool allowed() const { return solves == 0 || iterations < FEW_RESOLVE_ITERATIONS; }
  void add(long its) {
    ++solves;
    iterations += its;
  }
};

// An outcome proven on the model as it stands: Clp's status (0 optimal, 1 infeasible, 2
// unbounded), the point in the model's units, the row duals of t's minimisation and the basis.
struct Proven {
  int status = -1;
  std::vector<double> x, y;
  std::vector<unsigned char> basis;
};

// openImproving - true when the simplex's optimum has a column whose reduced cost falls
// towards a side on which the column has no bound.
bool openImproving(const ClpSimplex& s, const form::CoinForm& f);
// settleLp - decides an infeasible or unbounded verdict of the simplex again, the safe way.
LpOutcome settleLp(pvModelRec& m, const form::CoinForm& f, ClpSimplex& s, bool* stop);
// coneDirection - the least c d over the recession cone of the relaxation within |d_j| <= 1,
// checked, into x; false when the LP or the check fails. With level, only the directions d with
// level d <= 0.
bool coneDirection(pvModelRec& m, const form::CoinForm& f, const std::vector<double>& c, bool* stop,
                   std::vector<double>& x, const std::vector<double>* level = nullptr);

// lpPath - a linear model solved (a nonlinear one goes to the nonlinear path): the order of its
// steps (lppath.cpp).
int lpPath(pvModelRec& m, int method, int* status);

// feasibleLp - a point within the rows and bounds of f, without objective, into t: Clp's status
// (0 found, 1 none exists). The iterations are added up; stop (null: no progress reported) is
// set when the call-back asks to stop (lpsolve.cpp).
int feasibleLp(pvModelRec& m, const form::CoinForm& f, ClpSimplex& t, bool* stop, int& iterations);
// improvingRay - true when a direction that keeps the rows and finite bounds of f lowers its
// objective (checked, not trusted); stop as above.
bool improvingRay(pvModelRec& m, const form::CoinForm& f, bool* stop);

}  // namespace pv::lp

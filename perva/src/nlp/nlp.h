// nlp.h - the nonlinear, quadratic and mixed-integer nonlinear paths of the library.
#pragma once
#include <chrono>
#include <mutex>
#include <vector>

#include "api/model.h"

class ClpSimplex;

namespace Ipopt {
class OptionsList;
}

// solveNonlinear - PVoptimize for a quadratic or nonlinear model (multistart when id 221 asks
// for more than one start); 0 or an error code, the status in *status.
int solveNonlinear(pvModelRec& m, bool global, int* status);

// fixedNlp - duals and reduced costs of the continuous model with the integer columns fixed
// at the incumbent.
void fixedNlp(pvModelRec& m);

// checkIncumbent - fixedNlp for the search's incumbent before its status is given: true where
// the continuous model with the integer columns fixed at it passes the check of an optimum at
// the incumbent, or at the end of a solve from it with them fixed (as it ends or polished),
// where that is no worse; the incumbent then moves there.
bool checkIncumbent(pvModelRec& m);

// passStop - hands the user's stop to the simplex s of a check or a test of the model: asked
// through the call-back at the simplex's events, it ends the simplex at the first event after
// it, without an answer (which no check takes for a pass, nor a test for a verdict).
void passStop(pvModelRec& m, ClpSimplex& s);

// nlpMutex - serialises the interior-point solves of the process.
std::mutex& nlpMutex();

// refuseNonconvex - true, with the status unknown, when a quadratic (not nonlinear) model is
// not convex; the solvers then return PVERR_NOT_CONVEX.
bool refuseNonconvex(pvModelRec& m, int* status);

// The linear rows with one continuous column in them besides fixed ones, which the
// interior-point solves take as bounds on that column instead of as rows: where each column's
// bounds came from, for the multipliers to be handed back to the rows.
struct BoundRows {
  std::vector<int> low, up;   // per column: the row whose bound is its lower (upper) one, or -1
  std::vector<double> coef;   // per row: its coefficient where it is taken as a bound, else 0
  std::vector<int> col;       // per row: the column it bounds where taken, else -1
  std::vector<int> order;     // the rows taken, in the order taken
  struct Fixed {
    int row, col;
    double a;
  };
  std::vector<Fixed> fixed;   // the fixed columns' entries in those rows, in the same order
};

// nlpBounds - column bounds (a binary column within [0, 1], tightened by the rows taken as
// bounds) and row bounds (activities against right-hand sides; the rows taken as bounds
// handed over without any) as the interior-point solvers take them; where the bounds came
// from in *taken when asked for.
void nlpBounds(const pvModelRec& m, double* xl, double* xu, double* gl, double* gu,
               BoundRows* taken = nullptr);

// dependentEqualities - per row, 1 for a linear equality row that a combination of earlier
// ones implies (right-hand sides included), columns with bounds xl = xu taken as constants.
std::vector<char> dependentEqualities(const pvModelRec& m, const double* xl, const double* xu);

// quietNlpOptions - the options every interior-point solve shares: no output, and 1e30 and
// beyond as unbounded.
void quietNlpOptions(Ipopt::OptionsList& opts);

// nlpTolerances - the optimality (id 207) and feasibility (id 206) tolerances of the
// interior-point solves.
void nlpTolerances(const pvModelRec& m, Ipopt::OptionsList& opts);

class NlpRows;

// nlpObjectiveScale - the power of two by which the solvers take the objective, for the size of
// its first and second derivatives at the start x0 (1 where they cannot be evaluated), with
// respect to the columns divided by cols where given.
double nlpObjectiveScale(NlpRows& rows, const std::vector<double>& x0,
                         const double* cols = nullptr);

// rowScaling - the mixed-integer search's scaling of the model through the interior-point
// solver's own (user-scaling where it returns true): none of the objective and the
// columns; of the first rows rows (into scales) one over the right-hand side of a nonlinear
// row where that is so large that the solver's steps lose themselves on the row, 1 elsewhere.
// False (useG) when no row is so scaled.
bool rowScaling(const pvModelRec& m, double& objScaling, bool& useX, bool& useG, int rows,
                double* scales);

// finishNonlinear - reports status st of a nonlinear solve: the model's status, the final
// call-back at location and *status; returns code. Only a numerical error keeps its row.
int finishNonlinear(pvModelRec& m, int st, int location, int code, int* status);

// What one local solve of the global search found.
struct LocalPoint {
  std::vector<double> x, zl, zu, lam;
  double f = 0;           // objective in the model's own sense
  bool optimum = false;   // ended at a local optimum
  bool stop = false, timeHit = false;
  int iter = 0;
};

// localSolve - one interior-point solve from x0 within the model's current bounds; true when
// it ended at a point where the rows can be evaluated (out filled). Whether the point meets
// the rows is for the caller to judge.
bool localSolve(pvModelRec& m, NlpRows& rows, const std::vector<double>& x0,
                std::chrono::steady_clock::time_point deadline, int location, LocalPoint& out);

// keepLocal - the point of p becomes the model's solution, with duals when it is a local
// optimum.
void keepLocal(pvModelRec& m, NlpRows& rows, const LocalPoint& p);

// pointViolation - sum of the row and bound violations at x, each in the scale of its
// right-hand side or bound (-1 when x cannot be evaluated).
double pointViolation(pvModelRec& m, NlpRows& rows, const std::vector<double>& x);

// linearInfeasible - true when the linear rows and the bounds alone admit no point.
bool linearInfeasible(pvModelRec& m);

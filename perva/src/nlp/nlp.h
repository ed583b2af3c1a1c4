// nlp.h - the nonlinear, quadratic and mixed-integer nonlinear paths of the library.
#pragma once
#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "api/api.h"

class ClpSimplex;
namespace Ipopt {
class OptionsList;
}

namespace pv::nlp {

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

// The rows of a quadratic or nonlinear model as the interior-point solvers see
// them: values, sparse first derivatives and the Hessian of the Lagrangian (nlprows.cpp).

// The second-derivative pattern of one row: its columns, the entries (a, b), a >= b, as
// positions in cols, and a colouring of the columns for compressed Hessian products.
struct HessRow {
  std::vector<int> cols;
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> color;
  int ncolor = 0;
};

// rowHessian - adds w times the second derivatives of row's code (-1: the objective) at x to
// out (one entry per pattern pair); 0 or an error code. With taped, the model's scratch holds
// the row's evaluation at x already.
int rowHessian(pvModelRec& m, int row, const double* x, const HessRow& h, double w,
               double* out, bool taped = false);
// colourHessian - colours h's columns so that each colour's Hessian product gives its entries.
void colourHessian(HessRow& h);

// rowHessianPattern - the (row >= column) pairs of columns whose second derivative in row's
// code (-1: the objective) may be nonzero, sorted.
void rowHessianPattern(const pvModelRec& m, int row, std::vector<std::pair<int, int>>& pairs);

class NlpRows {
 public:
  // NlpRows - the patterns of the model's rows (slot m is the objective).
  explicit NlpRows(pvModelRec& m);

  int nnzJac() const { return jnz_; }
  int nnzHess() const { return (int)hrow_.size(); }
  // sizes - columns, rows, Jacobian and Hessian entries.
  void sizes(int& n, int& mm, int& nnzJ, int& nnzH) const {
    n = m_.n;
    mm = m_.m;
    nnzJ = nnzJac();
    nnzH = nnzHess();
  }
  // value - activity of constraint row (or the objective for row = m) at x; 0 or an error code.
  int value(int row, const double* x, double* v);
  // slacks - right-hand side minus activity of every row at x (0 where a row fails).
  void slacks(const double* x, std::vector<double>& slack);
  // jacPattern - row and column of every Jacobian entry.
  void jacPattern(int* irow, int* jcol) const;
  // jacobian - Jacobian values at x; 0 or an error code.
  int jacobian(const double* x, double* values);
  // objGradient - dense gradient of the objective (in its own sense) at x; 0 or an error code.
  int objGradient(const double* x, double* grad);
  // hessPattern - row and column (row >= column) of every Hessian entry.
  void hessPattern(int* irow, int* jcol) const;
  // hessian - objw times the objective's plus lambda-weighted constraints' second derivatives.
  int hessian(const double* x, double objw, const double* lambda, double* values);
  // curved - true when row (m: the objective) has second derivatives.
  bool curved(int row) const { return !hcols_[row].empty(); }
  // curvedColumn - true when column j has second derivatives in some row.
  bool curvedColumn(int j) const { return curvedCol_[j] != 0; }
  // errorRow - the row of the last failed evaluation (-1: the objective).
  int errorRow() const { return errRow_; }

 private:
  pvModelRec& m_;
  std::vector<char> code_;                 // m + 1: row evaluated through its code
  std::vector<std::vector<int>> jcols_;    // m: Jacobian columns per constraint
  std::vector<int> jbeg_;                  // m + 1: start of each row's Jacobian values
  std::vector<std::vector<int>> hcols_;    // m + 1: columns with second derivatives
  std::vector<HessRow> hrow2_;             // m + 1: second-derivative pattern of code rows
  std::vector<std::vector<int>> hpos_;     // m + 1: Hessian position of each pattern pair
  std::vector<std::vector<int>> quad_;     // m + 1: indices into m.quad
  std::vector<std::vector<int>> qpos_;     // m + 1: Hessian position of each of them
  std::vector<int> rbeg_, rcol_;           // row-wise linear matrix
  std::vector<double> rval_;
  std::vector<int> hrow_, hcol_;
  std::vector<char> curvedCol_;
  std::vector<double> grad_, tri_;
  int jnz_ = 0;
  int errRow_ = -2;
  // The objective's evaluation left in the model's scratch: at tapeX_, valid while no other
  // evaluation has taken the scratch since (the model's count was tapeCount_). Its gradient
  // and second derivatives at the same point need no evaluation of their own.
  unsigned long tapeCount_ = 0;
  std::vector<double> tapeX_;
  bool onTape(const double* x) const {
    return tapeCount_ == m_.evalCount && m_.scratchRow == -1 &&
           std::equal(x, x + m_.n, tapeX_.begin(), tapeX_.end());
  }
  void keepTape(const double* x) {
    tapeCount_ = m_.evalCount;
    tapeX_.assign(x, x + m_.n);
  }
  // slot - the row number as the evaluator knows it (-1: the objective).
  int evalRowOf(int row) const { return row == m_.m ? -1 : row; }
  // codeGrad - row's gradient by its code into grad_ (dense, zero outside the row).
  int codeGrad(int row, const double* x);
};

// The checks behind the outcomes of the nonlinear and quadratic solves: an optimum
// (its rows, the signs of its multipliers, its balance and what the multipliers gain, each
// against the sizes of the model's own terms), a ray from a feasible point along which the model
// is unbounded, a point of the linear rows, and the polish of an optimum onto the rows and
// bounds that hold at it (nlpcheck.cpp).

class NlpRows;

// A point of a solve in the model's units with its multipliers in the interior-point solver's
// signs (a row's lam >= 0 where it holds as a <= row, <= 0 as a >= row; the bounds' zl, zu
// >= 0), and each column's size as the model's data give it (0 where they give none).
struct NlpPoint {
  std::vector<double> x, zl, zu, lam, size;
};

// kktHolds - true when the point of r is an optimum of the model as it stands, measured in the
// model's units against the sizes of its own terms, which makes it blind to the units the
// solve took: x within its bounds (moved onto them where it ends outside), every row met to
// the feasibility tolerance (id 206) of the size of its terms, and the objective's slope
// balanced by the rows' multipliers (those of the wrong sign taken as 0, and those of curved
// rows whose slope vanishes at the point to the rounding of their terms, where no bounded
// multiplier need exist: vanishingSlopes) and the bounds': what is left over on a column with
// no bound on that side, and what the multipliers gain on the
// rows and bounds that do not hold at equality, within the optimality tolerance (id 207) of
// the size of the objective's own terms. A model without an objective needs the rows alone.
// Where the point passes, r keeps the multipliers checked: the rows' as given (of the right
// signs) and the bounds' as the balance leaves them. A second derivative that is not finite
// (X^1.5 at 0) counts as no curvature in these sizes; a slope that is not finite fails.
bool kktHolds(pvModelRec& m, NlpRows& rows, NlpPoint& r);

// finiteCurves - the second derivatives hv with those that are not finite taken as 0. The
// checks read them as the sizes of terms and as curvatures; a power curves without bound at
// the end of its domain (X^1.5 at X = 0), where its terms vanish, and an infinite entry there
// would make every size it enters undefined. Without it a size rests on the first
// derivatives, and a curvature on nothing: a slope left over is then measured as a straight
// column's.
void finiteCurves(std::vector<double>& hv);

// steepOnBounds - per column of x on one of its bounds (and not fixed; the bounds as the
// interior-point solves take them, linear rows of one column included), whether a slope of the
// objective or of a row is not finite there (X^0.5 at 0) into steep; true where any is. False
// too where the slopes cannot be evaluated.
bool steepOnBounds(pvModelRec& m, NlpRows& rows, const std::vector<double>& x,
                   std::vector<char>& steep);

// multipliersAt - multipliers for the point of r, in place of the solver's: those of the rows
// and bounds that hold at equality there (onBounds, which moves the point onto the bounds), of
// the right signs (none for a curved row whose slope vanishes there), that balance the
// objective's slope as nearly as the simplex finds (each column's balance measured against its largest term). False where they
// cannot be computed. A stop asked before it (the user's, or the time limit's) does not end
// it: the point a stopped search keeps is checked all the same.
bool multipliersAt(pvModelRec& m, NlpRows& rows, NlpPoint& r);

// rayFrom - a direction from the feasible point p that passes rayHolds, into d: the least
// slope of the objective over the directions within [-1, 1] in the columns' units (col) that
// keep every finite bound and every row's slope at p on its side and leave every second
// derivative without effect (H d = 0 at p); or else the direction in which the solve ran off
// (from its start x0 to its end far).
bool rayFrom(pvModelRec& m, NlpRows& rows, const std::vector<double>& p,
             const std::vector<double>& col, const std::vector<double>& x0,
             const std::vector<double>& far, std::vector<double>& d);

// linearPoint - a point within the bounds and the linear rows, found by the simplex on the
// model in the units col and row (columns and rows near 1, where its absolute tolerances hold),
// and kept only where it meets every row and bound of the model on its own scale: of
// a model whose rows are all linear, a feasible point. False where none is found.
bool linearPoint(pvModelRec& m, NlpRows& rows, const std::vector<double>& col,
                 const std::vector<double>& row, std::vector<double>& x);

// newtonStep - one Newton step on the optimum r with its rows at equality atRow held as
// equalities and its columns on a bound held there: the columns off their bounds and the rows'
// multipliers solve the stationarity and those rows (exact for a quadratic model). Where that
// system is singular, the rows that others imply take no part and keep no multiplier
// (independentRows). False where the system is too large or singular.
bool newtonStep(pvModelRec& m, NlpRows& rows, NlpPoint& r, const std::vector<char>& atRow);

// polishPoint - the optimum r with the columns that end within 1e-6 of their sizes of a bound,
// or that their slope pushes onto one, moved onto it and without multipliers on the rows that
// do not hold at equality, and then with one Newton step on the rows and bounds that hold
// (newtonStep), where that passes the check; else without the step where that passes; else
// the same with the columns measured by their values alone; else stepped onto the rows that
// its multipliers hold, whatever its distance from them; else with the multipliers
// computed afresh (multipliersAt) where that passes; else stepped onto the rows and bounds within
// 1e-4 of their sizes; in each case only where no row ends further outside its bounds than
// before, beyond their rounding (true where r passed and changed). The interior-point
// method ends a little inside its bounds and leaves small multipliers on rows and bounds that
// do not hold.
bool polishPoint(pvModelRec& m, NlpRows& rows, NlpPoint& r);

// descentStep - a point y near the optimum r (its multipliers checked) at which the objective
// is lower: r's point moved along a direction that keeps every row and bound holding there
// with a multiplier (and the others that hold on their side), in which the second derivatives
// of the Lagrangian fall beyond 1e-6 of their size in the columns' units, and where the fall is
// confirmed by the objective's value with no row or bound further outside than at r. False
// where the point passes this check of a local optimum, or where it cannot be made (a row
// undefined, or more than 300 columns free to move).
bool descentStep(pvModelRec& m, NlpRows& rows, const NlpPoint& r, std::vector<double>& y);

// A nonlinear optimum finished on the rows and bounds that hold at it (polish.cpp).

class NlpRows;

// polishActive - the checked optimum r carried onto the rows and bounds that hold at it, as a
// quadratic one's step carries it there at once: the rows and bounds its point and multipliers
// tell are holding are held at equality, the other columns and the held rows' multipliers are
// solved for by Newton's method to the rounding of their terms, and the set is mended where
// that ends past a bound or outside a row (held from then on) or with a multiplier of the wrong
// sign (let go). The point found replaces r's only where it passes the check of an optimum
// (kktHolds), no row ends further outside than at r and its objective is no worse beyond the
// optimality tolerance (id 207); true then. The interior-point method ends a little inside the
// bounds and rows that hold, by more than a report's digits where their multipliers are small.
bool polishActive(pvModelRec& m, NlpRows& rows, NlpPoint& r);

}  // namespace pv::nlp

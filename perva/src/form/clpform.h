// clpform.h - the model in the form the COIN-OR solvers take.
#pragma once
#include <memory>
#include <vector>

#include <coin/ClpSimplex.hpp>

#include "api/model.h"

// Arrays of the model in the solvers' form: a minimisation with row and column bounds.
struct CoinForm {
  std::vector<double> collb, colub, obj, rowlb, rowub;
  double scale = 1;     // the factor of the right-hand sides and bounds: the point is x * scale
  double objScale = 1;  // obj is the model's objective multiplied by this power of two
};

// toCoin - our infinity as the solvers' infinity.
double toCoin(double v);
// Magnitude of a right-hand side or bound from which a model is solved scaled: the solvers
// count 1e20 as infinite, and points so far out lose their precision in them.
constexpr double LARGE_BOUND = 1e15;
// Magnitude from which the simplex and the integer search count a bound as infinite.
constexpr double HUGE_BOUND = 1e20;

// rowTerms - per row of m at x, the activity (in long double) and the largest term |a_ij x_j|
// (a row is held to its own terms, however small).
void rowTerms(const pvModelRec& m, const double* x, std::vector<long double>& act, std::vector<double>& size);
// termSums - per row of m at x, the sum of its terms' magnitudes |a_ij x_j|: the most that
// rounding in summing them can move its activity, in units of DBL_EPSILON.
std::vector<double> termSums(const pvModelRec& m, const double* x);
// largestBound - the largest magnitude of a finite right-hand side or column bound.
double largestBound(const pvModelRec& m);
// downScale - the power of two 2^-k (k >= 0) that brings a size from the magnitude from which
// linear models are solved scaled well below it.
double downScale(double size);
// coinForm - bounds, objective (as a minimisation) and row bounds for the solvers; the finite
// right-hand sides and bounds times scale (a power of two), the model of the point x * scale.
void coinForm(const pvModelRec& m, CoinForm& f, double scale = 1);
// wideForm - the model without its right-hand sides and bounds of size limit or more: a wider
// model, whose points need not keep them.
void wideForm(const pvModelRec& m, CoinForm& f, double limit);
// lpForm - the form of a linear solve at scale: the model scaled by it, or at 1 the model
// without the right-hand sides and bounds so large that the simplex loses its tolerances on them.
void lpForm(const pvModelRec& m, CoinForm& f, double scale);
// loadClp - the model into a Clp simplex, quietly; values (null: the model's) are the matrix's.
void loadClp(ClpSimplex& s, const pvModelRec& m, const CoinForm& f, const double* values = nullptr);
// ModelLoan - the model's matrix, column bounds and objective lent to a simplex loaded with them
// in the form of scale and objScale, for the time of its solve, so that the process holds one
// copy of them: they are freed here and made again from the simplex's copy when the loan ends
// (or on its destruction). Only what comes back exactly is lent: the matrix unless the simplex
// may drop some of its elements as too small, the bounds and the objective when the form maps
// back onto them bit for bit.
class ModelLoan {
 public:
  ModelLoan(pvModelRec& m, const ClpSimplex& s, double scale, double objScale);
  ~ModelLoan();
  // end - the model whole again; false when there was no room for it (it is then left unloaded).
  bool end();
  ModelLoan(const ModelLoan&) = delete;
  ModelLoan& operator=(const ModelLoan&) = delete;

 private:
  double bound(double v) const;      // a column bound of the form in the model's units
  double cost(double v) const;       // an objective coefficient of the form in the model's
  pvModelRec& m_;
  const ClpSimplex& s_;
  double scale_, objScale_;
};
// userObjective - an objective value v of the solvers (minimised, multiplied by scale) in the
// model's own sense and units.
double userObjective(const pvModelRec& m, double scale, double v);
// solverObjective - an objective value of the model in the solvers' form.
double solverObjective(const pvModelRec& m, double scale, double v);
// pointFits - true when x (a point of f, scaled as f is) lies within the bounds and satisfies every
// row within the feasibility tolerance relative to the row's size, and, with integers, when
// every integer column is integral within the integrality tolerances.
bool pointFits(const pvModelRec& m, const CoinForm& f, const double* x, bool integers);
// optimalAt - true when x with the simplex's row duals y and reduced costs d of the minimisation
// is an optimum of the model as it stands (form t): signs of the duals and complementarity.
bool optimalAt(const pvModelRec& m, const CoinForm& t, const double* x, const double* y,
               const double* d);
// presolvePays - false when a large model gives the presolve next to nothing to take out.
bool presolvePays(const pvModelRec& m, const CoinForm& f);
// denseColumn - true when a column has entries in more than half the rows of a model of many
// rows.
bool denseColumn(const pvModelRec& m);
// emptyRowFails - true when a row without entries fails by its bounds alone (the simplex fails
// on such rows).
bool emptyRowFails(const pvModelRec& m, const CoinForm& f);
// feasibleLp - a point within the rows and bounds of f, without objective, into t: Clp's status
// (0 found, 1 none exists). The iterations are added up; stop (null: no progress reported) is
// set when the call-back asks to stop.
int feasibleLp(pvModelRec& m, const CoinForm& f, ClpSimplex& t, bool* stop, int& iterations);
// improvingRay - true when a direction that keeps the rows and finite bounds of f lowers its
// objective (checked, not trusted); stop as above.
bool improvingRay(pvModelRec& m, const CoinForm& f, bool* stop);

// rowsWithEntries - per row, 1 when a column has a nonzero linear coefficient in it.
std::vector<char> rowsWithEntries(const pvModelRec& m);

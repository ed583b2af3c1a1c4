// form.h - what the form room offers the others: the model in the form the COIN-OR solvers
// take, and proofs of a solver's outcome on it.
#pragma once
#include <memory>
#include <vector>

#include <coin/ClpSimplex.hpp>

#include "api/api.h"

namespace pv::form {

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

// rowsWithEntries - per row, 1 when a column has a nonzero linear coefficient in it.
std::vector<char> rowsWithEntries(const pvModelRec& m);

// The square part of a basis factored to solve its systems in long double (basislu.cpp).

// SquareBasis - the square part of a basis that fixes its basic columns (the rows held on a
// side by the basic columns), factored to solve its systems in long double.
struct SquareBasis {
  std::vector<int> cols, rows;  // basic columns, nonbasic rows
  int k = 0;
  virtual ~SquareBasis() = default;
  // solve - B z = v (by nonbasic row in, by basic column out), refined, in place.
  virtual void solve(std::vector<long double>& v) const = 0;
  // solveT - B' w = v (by basic column in, by nonbasic row out), refined, in place.
  virtual void solveT(std::vector<long double>& v) const = 0;
  // work - the work of its factors and of a few solves, in products.
  virtual double work() const = 0;
  // gather - the basic columns and nonbasic rows of the basis status (Clp's statuses of the
  // columns, then the rows); false when they are not as many or more than most.
  bool gather(const pvModelRec& m, const unsigned char* status, int most);
};
// DenseBasis - a square basis factored in long double.
struct DenseBasis : SquareBasis {
  std::vector<long double> mat, lu;  // B and its factors P B = L U, row-major
  std::vector<int> perm;
  // the entries that are not zero: L's and U's rows (left and right of the diagonal), U's and
  // L's columns (above and below it), B's rows and columns; each in the order of its index
  struct Pattern {
    std::vector<int> beg, at;
    std::vector<long double> val;
  };
  Pattern lowRows, upRows, upCols, lowCols, matRows, matCols;
  bool sparse = false;  // the patterns are made (every factor finite)
  // build - the factors of the basis status (Clp's statuses of the columns, then the rows);
  // false when it has more than most basic columns or is singular.
  bool build(const pvModelRec& m, const unsigned char* status, int most);
  // solve and solveT refined once
  void solve(std::vector<long double>& v) const override;
  void solveT(std::vector<long double>& v) const override;
  double work() const override { return (double)k * k * k; }
  void solveLu(std::vector<long double>& v) const;
  void solveLuT(std::vector<long double>& v) const;
};
// SparseBasis - a square basis too large for dense factors: sparse factors in double of the
// basis with its rows and columns scaled by powers of two, each solve refined on the residuals
// of the basis itself summed in long double until they stop falling.
struct SparseBasis : SquareBasis {
  SparseBasis();
  ~SparseBasis() override;
  SparseBasis(const SparseBasis&) = delete;
  SparseBasis& operator=(const SparseBasis&) = delete;
  // build - the factors of the basis status; false when it is singular, or when its size is
  // not that of a basis.
  bool build(const pvModelRec& m, const unsigned char* status);
  void solve(std::vector<long double>& v) const override;
  void solveT(std::vector<long double>& v) const override;
  double work() const override;

 private:
  struct Factors;
  Factors* f_;
};
// squareBasis - the factors of the basis status: dense ones up to most basic columns, sparse
// ones beyond; null when they cannot be made.
std::unique_ptr<SquareBasis> squareBasis(const pvModelRec& m, const unsigned char* status, int most);
// Most basic columns of a basis factored densely.
constexpr int REFINE_SIZE = 400;

// Proofs of a solver's outcome on the model's own form (certify.cpp).

// Relative tolerances of a certified outcome: a row holds within CERT_PRIMAL of its size (its
// largest term or side), and an optimum's duality gap lies within CERT_GAP of the objective's
// terms or CERT_ROUND of the terms of the bound its duals give.
constexpr double CERT_PRIMAL = 1e-9;
constexpr double CERT_GAP = 1e-9;
constexpr double CERT_ROUND = 1e-12;
// holdsModel - x moved into its bounds; true when every row of t then holds within CERT_PRIMAL
// of its size. t is the model as it stands (scale 1), x in the model's units.
bool holdsModel(const pvModelRec& m, const CoinForm& t, std::vector<double>& x);
// provesOptimum - true when the row duals y of t's minimisation prove x optimal: signs,
// complementarity and the duality gap, each relative to the terms that make it; the columns
// whose reduced costs ask for a bound are moved onto it in x.
bool provesOptimum(const pvModelRec& m, const CoinForm& t, std::vector<double>& x,
                   const double* y);
// dropNonbinding - the multipliers of y that are rounding in every column they touch set to zero
// (a dual solve leaves such where the true ones are zero, and a column without bound can still
// feel them); false when there are none.
bool dropNonbinding(const pvModelRec& m, const CoinForm& t, std::vector<double>& y);
// provesRay - true when d (normalised and cleared of rounding here) is a direction of t along
// which every row and bound holds and the objective falls.
bool provesRay(const pvModelRec& m, const CoinForm& t, std::vector<double>& d);
// provesInfeasible - true when the row multipliers y prove t infeasible (a Farkas certificate).
bool provesInfeasible(const pvModelRec& m, const CoinForm& t, const double* y);
// reducedCosts - the reduced costs c - A'y of t's minimisation at the row duals y, 0 where they
// are rounding of the terms that make them; with own, of the column's own terms alone (the
// values reported), else of at least a part of the largest cost on a column bounded both ways
// (the columns that a proof may leave where they stand).
void reducedCosts(const pvModelRec& m, const CoinForm& t, const double* y, std::vector<double>& d,
                  bool own = false);
// Below this part of the terms that make it, a reduced cost or a multiplier's effect is rounding.
constexpr double DUAL_NOISE = 1e-11;
// dualTerms - the reduced costs c - A'y of t's minimisation (in long double) and per column the
// size their rounding is measured against (at least a part of the largest cost); own takes the
// sizes without that floor.
void dualTerms(const pvModelRec& m, const CoinForm& t, const double* y, std::vector<long double>& d,
               std::vector<double>& terms, std::vector<double>* own = nullptr);
// rowSide - the side of t that holds row i's activity when the row is nonbasic.
double rowSide(const CoinForm& t, int i);
// basicSolution - the point (x holds it on entry; free nonbasic columns keep their values) and
// row duals of t's minimisation that Clp's basis statuses give, worked out in long double;
// false when the basis is singular.
bool basicSolution(const pvModelRec& m, const CoinForm& t, const unsigned char* status,
                   std::vector<double>& x, std::vector<double>& y);
bool basicSolution(const pvModelRec& m, const CoinForm& t, const SquareBasis& b,
                   const unsigned char* status, std::vector<double>& x, std::vector<double>& y);
// pushColumns - each column whose reduced cost at the duals y points away from where it stands
// moved alone that way until its bound or the first of its rows holds it, such a row's dual
// taking the column's reduced cost; false when none was moved or one has nothing to hold it.
// The point and duals are still to be proven. With status (Clp's statuses of the columns, then
// the rows) the basis follows the moves, or is cleared when they leave none.
bool pushColumns(const pvModelRec& m, const CoinForm& t, std::vector<double>& x, std::vector<double>& y,
                 std::vector<unsigned char>* status = nullptr);

}  // namespace pv::form

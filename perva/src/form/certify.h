// certify.h - proofs of a solver's outcome on the model's own form.
#pragma once
#include <vector>

#include "api/model.h"
#include "form/clpform.h"
#include "form/basislu.h"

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

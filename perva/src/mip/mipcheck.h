// mipcheck.h - the check of an integer model's outcome in the model's own units, the form of the
// search of a model with large values, and what whole numbers make of its rows.
#pragma once
#include <vector>

#include "api/api.h"
#include "form/form.h"

namespace pv::mip {

// Magnitude from which a double no longer holds every whole number (2^53): integer columns
// cannot be kept whole beyond it.
constexpr double WHOLE_LIMIT = 9007199254740992.0;

// derivedModel - sub made a loaded model of m's environment, parameters, sense and objective
// constant, for a model made from m to be searched in its place.
void derivedModel(const pvModelRec& m, pvModelRec& sub);
// linearCopy - sub made a loaded copy of m's linear data, its environment and parameters.
void linearCopy(const pvModelRec& m, pvModelRec& sub);
// certifiedPoint - x with its integer columns made whole numbers; true when it then lies within
// every bound and satisfies every row, each within the feasibility tolerance relative to its
// own terms (the row's activity summed in long double).
bool certifiedPoint(const pvModelRec& m, std::vector<double>& x);
// relaxedStatus - the status of the linear solve of m's relaxation, which certifies its own
// outcome.
int relaxedStatus(const pvModelRec& m);
// relaxedStatus - the same, with the optimum's point in x when there is one.
int relaxedStatus(const pvModelRec& m, std::vector<double>& x);
// bestContinuous - x with its continuous columns the best for its integer columns' whole
// values, by the linear solve of the model with those fixed (its outcome certified there);
// false when that solve proves no optimum.
// With anyPoint, any values that meet the model.
bool bestContinuous(const pvModelRec& m, std::vector<double>& x, bool anyPoint = false);
// beyondWhole - true when an integer column of x lies at WHOLE_LIMIT or beyond, but on a bound
// of its own.
bool beyondWhole(const pvModelRec& m, const std::vector<double>& x);
// searchModel - the model as the integer search takes it when it has large values: each
// continuous column that its bounds or an equality row of its own fix is moved out by that
// value (into the right-hand sides, where its terms cancel the large sides they balance, and
// the objective's constant), and integer bounds beyond WHOLE_LIMIT are brought to it (clipped
// tells whether one was). A point y of sub is the point y + shift of the model.
void searchModel(const pvModelRec& m, pvModelRec& sub, std::vector<double>& shift, bool& clipped);
// wholeOptimum - true when x (a relaxation's optimum) has integer columns within the absolute
// integrality tolerance of whole numbers, and made whole still holds the model.
bool wholeOptimum(const pvModelRec& m, const std::vector<double>& x);

// whole - true when v is a whole number up to the rounding of the data, a few of its last bits
// (a looser test takes 40452888700.93, a side scaled by 100, for whole); false beyond 1E12, where
// the rounding of doubles comes near the parts of a decimal.
bool whole(double v);
// rowEntries - the entries of each row (with equalities, of each equality row only: none for
// the other rows).
std::vector<std::vector<std::pair<int, double>>> rowEntries(const pvModelRec& m, bool equalities);
// wholeScale - the least power of ten up to 1e6 that makes the coefficients of row, but for that
// of column skip, whole numbers of at most 1e9: those into w, and their greatest common divisor
// into g; 0 when there is none.
double wholeScale(const std::vector<std::pair<int, double>>& row, int skip, std::vector<long long>& w,
                  long long& g);
// integerRowScale - for a row of integer columns only, wholeScale of its entries, with their
// greatest common divisor in g; 0 (and g 0) for a row with a continuous column or none.
double integerRowScale(const pvModelRec& m, const std::vector<std::pair<int, double>>& row, long long& g);
// sideRoom - how far row i's side, scaled by scale, may lie off the one its decimals give.
double sideRoom(const pvModelRec& m, int i, double scale);
// wholeSides - f's sides of the inequality rows of integer columns moved in to the values that
// whole numbers give their terms.
void wholeSides(const pvModelRec& m, form::CoinForm& f);

}  // namespace pv::mip

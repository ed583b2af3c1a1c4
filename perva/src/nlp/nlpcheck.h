// nlpcheck.h - the checks behind the outcomes of the nonlinear and quadratic solves: an optimum
// (its rows, the signs of its multipliers, its balance and what the multipliers gain, each
// against the sizes of the model's own terms), a ray from a feasible point along which the model
// is unbounded, a point of the linear rows, and the polish of an optimum onto the rows and
// bounds that hold at it.
#pragma once
#include <vector>

#include "api/model.h"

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
// cannot be computed.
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

// convex.h - the curvature of a model's rows on a box, as far as their composition shows it:
// a model whose objective is convex (minimised) and whose rows bound convex functions from
// above, concave ones from below and affine ones at most has every local optimum global.
#pragma once
#include <map>
#include <utility>
#include <vector>

#include "interval/interval.h"

enum Curvature { CONCAVE = -1, AFFINE = 0, CONVEX = 1, CURVED = 2 };

// rowCurvature - the curvature of row (m: the objective) on box: CURVED where the rules of
// composition cannot tell. A convex (concave) answer may rest on quadratic forms whose Hessians
// are proven semidefinite only up to a small shift; *excess (when asked) then receives how far
// the row may fall below (rise above) a tangent at any point of the box, 0 when the proof is
// exact. Callers that cut with tangents widen them by it.
int rowCurvature(IntervalModel& im, int row, const Ival* box, double* excess = nullptr);

// convexModel - true when the model has no integer columns and, on box, a convex objective
// (concave for a maximisation), convex rows of type L, concave rows of type G and affine rows
// of type E; the curvature per row (m + 1 entries, the objective last) into curv, and its
// excess (see rowCurvature) into excess.
bool convexModel(IntervalModel& im, const Ival* box, std::vector<int>& curv,
                 std::vector<double>& excess);

// A polynomial of degree at most 2 in the columns: c + sum lin_j x_j + sum quad_ij x_i x_j
// (i <= j), each coefficient an enclosure of its exact value.
struct QuadPoly {
  Ival c = Ival(0);
  std::map<int, Ival> lin;
  std::map<std::pair<int, int>, Ival> quad;
  int degree() const { return !quad.empty() ? 2 : !lin.empty() ? 1 : 0; }
};

// quadraticRow - row (m: the objective) as a polynomial of degree at most 2 into out: a
// constraint's activity less its right-hand side, the objective with its constant; false when
// the row is not such a polynomial (box: the columns' ranges its code is read on). Terms whose
// enclosure is exactly 0 are left out.
bool quadraticRow(IntervalModel& im, int row, const Ival* box, QuadPoly& out);

// formHessian - the Hessian of the quadratic part quad over the columns it names (into cols,
// ascending), k x k row-major into hess, each entry an enclosure of its exact value; false
// when it names more than most columns.
bool formHessian(const std::map<std::pair<int, int>, Ival>& quad, int most, std::vector<int>& cols,
                 std::vector<Ival>& hess);

// choleskyPasses - true when the floating-point Cholesky factorisation of the symmetric k x k
// matrix a (row-major) plus t on its diagonal, less a margin for its rounding errors, runs to
// completion; then a + t I is positive definite.
bool choleskyPasses(const std::vector<double>& a, int k, double t);

// deficit - a number e >= 0 for which sign H + e I is positive semidefinite for every matrix H
// within the enclosures hess (k x k): the least shift the factorisation proves for their
// midpoints (within a tenth) plus a bound of the norm of their radii; infinity when none is
// found. mid (when asked) receives sign times the midpoints.
double deficit(const std::vector<Ival>& hess, int k, double sign, std::vector<double>* mid = nullptr);

// quadConvex - true when the quadratic model is convex: the objective's Hessian positive
// semidefinite for a minimisation (negative for a maximisation), every quadratic L row
// convex, every quadratic G row concave and no E row quadratic.
bool quadConvex(const pvModelRec& m);

// convex.h - the curvature of a model's rows on a box, as far as their composition shows it:
// a model whose objective is convex (minimised) and whose rows bound convex functions from
// above, concave ones from below and affine ones at most has every local optimum global.
#pragma once
#include <tuple>
#include <utility>
#include <vector>

#include "interval.h"

enum Curvature { CONCAVE = -1, AFFINE = 0, CONVEX = 1, CURVED = 2 };

// rowCurvature - the curvature of row (m: the objective) on box: CURVED where the rules of
// composition cannot tell.
int rowCurvature(IntervalModel& im, int row, const Ival* box);

// convexModel - true when the model has no integer columns and, on box, a convex objective
// (concave for a maximisation), convex rows of type L, concave rows of type G and affine rows
// of type E; the curvature per row (m + 1 entries, the objective last) into curv.
bool convexModel(IntervalModel& im, const Ival* box, std::vector<int>& curv);

// A polynomial of degree at most 2 in the columns: c + sum a x_j + sum v x_i x_j (i <= j).
struct QuadPoly {
  double c = 0;
  std::vector<std::pair<int, double>> lin;
  std::vector<std::tuple<int, int, double>> quad;
};

// quadraticRow - row (m: the objective) as a polynomial of degree at most 2 into out: a
// constraint's activity less its right-hand side, the objective with its constant; false when
// the row is not such a polynomial (box: the columns' ranges its code is read on).
bool quadraticRow(IntervalModel& im, int row, const Ival* box, QuadPoly& out);

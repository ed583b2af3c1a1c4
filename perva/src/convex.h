// convex.h - the curvature of a model's rows on a box, as far as their composition shows it:
// a model whose objective is convex (minimised) and whose rows bound convex functions from
// above, concave ones from below and affine ones at most has every local optimum global.
#pragma once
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

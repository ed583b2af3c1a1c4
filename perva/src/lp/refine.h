// refine.h - a basis of a linear model carried on by the primal simplex in long double.
#pragma once
#include <vector>

#include "api/api.h"
#include "form/form.h"

namespace pv::lp {

// refineBasis - the primal simplex in long double on t's minimisation from the basis status
// (Clp's statuses of the columns, then the rows; x holds the point on entry), pivot by pivot
// with the factors made anew each time, and on a basis too large for dense factors the dual
// simplex's pivots where no move lowers the objective but a value lies beyond its bound: 0 when
// no nonbasic move lowers the objective beyond rounding (and, on such a basis, the point holds
// the model; x, y and status the last basis's point, duals and statuses), 2 when a move meets no
// row or bound (ray the direction of the columns, x the point it starts from), -1 when the basis
// is singular or the pivots or their work run out. Nothing is proven: the caller checks.
int refineBasis(const pvModelRec& m, const form::CoinForm& t, std::vector<unsigned char>& status,
                std::vector<double>& x, std::vector<double>& y, std::vector<double>& ray);

}  // namespace pv::lp

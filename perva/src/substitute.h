// substitute.h - free columns of equality rows of two entries substituted out before the simplex.
#pragma once
#include <coin/ClpSimplex.hpp>

#include "model.h"

// substitutedLp - the loaded, unsolved model s solved through the smaller model left when the
// free columns of its equality rows of two entries are substituted out, when many of those
// substitutions meet in one row; true when that model has an optimum, s then holding the whole
// model's point, duals, reduced costs and basis; false with s as it was.
bool substitutedLp(pvModelRec& m, ClpSimplex& s, int method, bool* stop, double objScale);

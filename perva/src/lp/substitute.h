// substitute.h - free columns of equality rows of two entries substituted out before the simplex.
#pragma once
#include <coin/ClpSimplex.hpp>

#include "api/api.h"

namespace pv::lp {

// substitutedLp - the loaded, unsolved model s solved through the smaller model left when the
// free columns of its equality rows of two entries are substituted out, when many of those
// substitutions meet in one row: Clp's status 0 (optimum) or 3 (stopped by a limit), s then
// holding the whole model's point, duals, reduced costs, basis and iterations; -1 with s as it
// was (the caller solves the whole model).
int substitutedLp(pvModelRec& m, ClpSimplex& s, int method, bool* stop, double objScale);

}  // namespace pv::lp

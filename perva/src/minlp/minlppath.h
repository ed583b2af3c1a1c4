// minlppath.h - the steps that the mixed-integer nonlinear path (minlppath.cpp) takes in order.
#pragma once
#include "api/api.h"

namespace pv::minlp {

// The mixed-integer nonlinear path's steps (minlp.cpp).
int branchAndBound(pvModelRec& m, int* status, bool* unproven);
bool divergesWithIntegersFixed(pvModelRec& m);

// searchMinlp - PVsolveMIP for a mixed-integer quadratic or nonlinear model, the mixed-integer
// nonlinear module's entry.
int searchMinlp(pvModelRec& m, int* status);

}  // namespace pv::minlp

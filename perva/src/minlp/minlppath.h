// minlppath.h - the steps that the mixed-integer nonlinear path (minlppath.cpp) takes in order.
#pragma once
#include "api/api.h"

// The mixed-integer nonlinear path's steps (minlp.cpp).
int branchAndBound(pvModelRec& m, int* status, bool* unproven);
bool divergesWithIntegersFixed(pvModelRec& m);

// global.h - what the global search offers: the spatial branch and bound of PVsolveGOP.
#pragma once
#include "api/api.h"

namespace pv::global {

// solveGlobal - the spatial branch and bound of PVsolveGOP for quadratic and nonlinear models.
int solveGlobal(pvModelRec& m, int* status);

}  // namespace pv::global

// Bounds of variables, and the value of @USER.
#pragma once
#include <cstdint>
#include "core/context.h"

// Bound-state marks of the BNDSET block (one per variable): how the stored pair reads.
enum : int32_t { BSNONE = 0, BSREAL = 1, BSFREE = 2 };

// SETBND - applies (lower, upper) to variable |v|; freeflag non-zero asks for no bounds at all.
// status 0 applied, 1 a bound beyond INFVAL, 2 the result would be empty.
void SETBND(int32_t* wa, TVRTYPE& ctx, int32_t v, double lower, double upper, int32_t freeflag, int32_t& status);
// USERFN - the value of @USER for the given arguments.
double USERFN(TVRTYPE& ctx, int32_t nargs, const double* args);

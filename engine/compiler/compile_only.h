// The compile half of a model generation: compile the model text statement by statement,
// record the expressions, and generate every set (members and attribute elements).
#pragma once
#include <cstdint>
#include "core/context.h"

// CMPONLY - compiles the model text in MODTXT. Returns 0 on success, else the number of the
// message it wrote (compiler error k gives message k + 10 with the symbol position in MSGINT 1).
int32_t CMPONLY(int32_t* wa, TVRTYPE& ctx);

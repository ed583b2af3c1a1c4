// The model-table family growth that the compiler relies on.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "core/tables.h"

// Evaluates code positions start..end of the code block hcode (MODCOD or CNDCOD) numerically;
// the value is left in operand entry 1. status: 0, -1 a variable was met, 1, 2, 5, 8, 9 errors.
void ROWVAL(int32_t* wa, TVRTYPE& ctx, int32_t hcode, int32_t start, int32_t end, int32_t& status,
            double& acc);

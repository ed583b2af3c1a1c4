// The model-table family growth that the compiler relies on.
#pragma once
#include <cstdint>
#include "core/context.h"

// Grows the set tables (KSNAME and the per-set columns) by 32 entries.
void GROSET(int32_t* wa, TVRTYPE& ctx, int32_t& err);
// Grows the variable tables by max(n, 256) entries and moves the attribute elements up.
void GROVAR(int32_t* wa, TVRTYPE& ctx, int32_t& n, int32_t& err);

constexpr double UNSETV = 1.2345678806304932;   // the value of a variable that has none yet

// Evaluates code positions start..end of the code block hcode (MODCOD or CNDCOD) numerically;
// the value is left in operand entry 1. status: 0, -1 a variable was met, 1, 2, 5, 8, 9 errors.
void ROWVAL(int32_t* wa, TVRTYPE& ctx, int32_t hcode, int32_t start, int32_t end, int32_t& status,
            double& acc);

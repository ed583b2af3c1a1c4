// The row evaluator: runs compiled code numerically at the current values of the variables.
#pragma once
#include <cstdint>
#include "core/context.h"

// ROWVAL - evaluates code[start .. end] (code[p - 1] is word p) up to an ENDROW; the value is
// operand entry 1. status 0, -1 (an unfixed variable was used), 1 financial argument, 2 no
// such element, 4 illegal code (message 9999 written), 5 arithmetic error (measure in entry
// 1), 8 a stack full (message 85 written), 9 @IN on a set not generated.
void ROWVAL(int32_t* wa, TVRTYPE& ctx, const int32_t* code, int32_t& start, int32_t& end,
            int32_t& status, double& acc);
// ROWVAL over the code block with handle hcode (MODCOD or CNDCOD), as set generation calls it.
void ROWVAL(int32_t* wa, TVRTYPE& ctx, int32_t hcode, int32_t start, int32_t end, int32_t& status,
            double& acc);
// EVLROW - the value of generated row `row` at the current point; status below 1 becomes 0.
void EVLROW(int32_t* wa, TVRTYPE& ctx, int32_t& row, double& value, int32_t& status, double& acc);

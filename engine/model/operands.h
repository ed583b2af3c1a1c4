// Operand helpers shared by the executor, the row evaluator, the row translator and the compiler.
#pragma once
#include <cstdint>
#include "core/context.h"

// The double held in NWDDBL words (low word first); store a double over them.
void GETCNS(const TVRTYPE& ctx, const int32_t* words, double& value);
void PUTCNS(const TVRTYPE& ctx, double value, int32_t* words);
// Work-array word index (from 1) of MODCOD's first word.
void BLKIDX(const TVRTYPE& ctx, int32_t& start);
// Element of attribute position a of set s named by the index values on top of the operand
// stack (not popped). Mode 1 also requires constants. > 0 element, -1 no member, -2 not
// constant, 0 s beyond the set count.
void FNDELM(int32_t* wa, TVRTYPE& ctx, int32_t a, int32_t s, int32_t mode, int32_t& element);
// Member number of set s for a tuple of index values (the same search without the stack);
// -1 when the tuple names no member.
int32_t fndmem(int32_t* wa, TVRTYPE& ctx, int32_t s, const int32_t* tuple);

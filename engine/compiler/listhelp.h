// Small list helpers of the compiler: the member-name clash check, text copies into output
// records, and the transposition of a matrix of reals.
#pragma once
#include <cstdint>
#include "core/context.h"

// Warns (MSG_NAMES_IN_BOTH) when members of primitive sets bear the names of model objects.
void CHKNAM(int32_t* wa, TVRTYPE& ctx);
// Copies the text after pos of a text-literal pool, its NUL included, into an integer list, one
// character code a word; pos ends on the NUL. status 0 or the memory manager's code.
void CPYSTR(int32_t* wa, TVRTYPE& ctx, int32_t hpool, int32_t& pos, int32_t& htarget, int32_t& count,
            int32_t& cap, int32_t& status);
// Transposes an R x K matrix of reals stored row by row into column order. status 0 or 1.
void TRNSPS(int32_t* wa, TVRTYPE& ctx, int32_t& h, int32_t r, int32_t k, int32_t& status);

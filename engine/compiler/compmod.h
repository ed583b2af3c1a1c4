// The statement compiler: one call compiles one top-level statement of the model text (one row,
// one @FOR block, or a whole SETS:, DATA: or INIT: section).
#pragma once
#include <cstdint>
#include "core/context.h"
#include "core/msgtab.h"

// COMPMOD's error k is message k + CMPMSG.
constexpr int32_t CMPMSG = 10;

// state: the state the call ended in (15 after END); sympos: CMPBUF position of the last symbol;
// err: 0, or k (reported as message k + CMPMSG).
void COMPMOD(int32_t* wa, TVRTYPE& ctx, int32_t& state, int32_t& sympos, int32_t& err);

// Expands the range from set s's member INXNTR(s) to the member named by last (len characters)
// into the set's members. result 0, 1 invalid range, 2 no memory.
void ADDRNG(int32_t* wa, TVRTYPE& ctx, int32_t s, const char* last, int32_t len, int32_t& result);

// Keeps text (n characters) as the model title. status 0, or the memory manager's code.
void PUTTTL(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t n, int32_t& status);
// Writes "  Model Title: " and the title on the unit (mode 1); nothing without a title.
void OUTTTL(int32_t* wa, TVRTYPE& ctx, int32_t unit, int32_t mode);

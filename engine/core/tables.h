// Growth of the model's parallel table families (sets, variables, rows) and the release of the
// whole compiled and generated model.
#pragma once
#include <cstdint>
#include "context.h"

// The value of a variable that has none yet: the 4-byte real nearest 1.2345679, widened.
constexpr double UNSETV = static_cast<double>(1.2345679f);
static_assert(UNSETV == 1.2345678806304932);

void GROSET(int32_t* wa, TVRTYPE& ctx, int32_t& err);
void SIZVAR(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& err);
void GROVAR(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& err);
void SIZROW(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& err);
void GROROW(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& err);
// Releases the search-index block of every set that has one.
void RLSLST(int32_t* wa, TVRTYPE& ctx);
void FREMOD(int32_t* wa, TVRTYPE& ctx);

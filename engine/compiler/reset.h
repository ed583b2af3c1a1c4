// Compile reset, release of the sets' member blocks, and the set-table dump.
#pragma once
#include <cstdint>
#include "core/context.h"

void CLRMOD(int32_t* wa, TVRTYPE& ctx, int32_t& err);
void RLSLST(int32_t* wa, TVRTYPE& ctx);
void DMPSET(int32_t* wa, TVRTYPE& ctx);

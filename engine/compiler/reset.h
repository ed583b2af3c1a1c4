// Compile reset and the set-table dump.
#pragma once
#include <cstdint>
#include "core/context.h"

void CLRMOD(int32_t* wa, TVRTYPE& ctx, int32_t& err);
void DMPSET(int32_t* wa, TVRTYPE& ctx);

// Listings of the compiled code for traces.
#pragma once
#include <cstdint>
#include "core/context.h"

void DMPCOD(int32_t* wa, TVRTYPE& ctx);
void DMPINL(int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& first, int32_t& last);

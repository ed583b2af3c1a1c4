// Run-time "?" values, the model-text snapshots and the generated model's statistics.
#pragma once
#include <cstdint>
#include "core/context.h"

void RTINPT(int32_t* wa, TVRTYPE& ctx, int32_t& kind, int32_t& err);
void RTVALU(int32_t* wa, TVRTYPE& ctx, int32_t& element, int32_t& kind, int32_t& err);
void SAVTXT(int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& count);
int32_t CMPTXT(int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& count);
TAVRO_EXPORT void TSTOPT(int32_t* wa, TVRTYPE& ctx, int32_t& flag);
void CLRGEN(TVRTYPE& ctx);
void CPY2WD(void* target, const void* source);
void R8TOR4(float& result, const double* array, int32_t& index);
// Characters in the model text store (0 when it has no line table).
int32_t txtcount(int32_t* wa, TVRTYPE& ctx);

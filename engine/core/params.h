// The parameter table and its routines.
#pragma once
#include <cstdint>
#include "context.h"

constexpr int32_t NPARMS = 87;

void DEFPAR(TVRTYPE& ctx);
void SAVPAR(TVRTYPE& ctx);
void LODPAR(TVRTYPE& ctx);
int32_t FNDPAR(TVRTYPE& ctx, const char* keyword, int32_t len);
// status 0 set, 1 unknown keyword, 2 value out of range
void SETPAR(TVRTYPE& ctx, const char* keyword, int32_t ivalue, double rvalue, int32_t& status);

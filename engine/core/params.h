// The parameter routines: defaults, the two copies of the current values (PARVAL, the numbered
// view, and the named working fields), keyword look-up and the checked setting of one value.
#pragma once
#include <cstdint>
#include "context.h"
#include "partab.h"

// Every parameter to its default (PARVAL, then the working fields).
void DEFPAR(TVRTYPE& ctx);
// Working fields -> PARVAL.
void SAVPAR(TVRTYPE& ctx);
// PARVAL -> working fields.
void LODPAR(TVRTYPE& ctx);
// Number of the parameter whose keyword equals the first 6 characters of the text, else 0.
int32_t FNDPAR(TVRTYPE& ctx, const char* keyword, int32_t len);
// Sets one parameter by keyword (6 characters, or fewer ended by a NUL); "DEFAUL" restores all
// defaults. status 0 set, 1 unknown keyword (message 130), 2 value out of range (message 129).
void SETPAR(TVRTYPE& ctx, const char* keyword, int32_t ivalue, double rvalue, int32_t& status);

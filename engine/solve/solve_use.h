// Routines of other parts of the engine that the solve side calls. Where a routine is not yet
// in the tree, solve_pending.cpp holds a weak stand-in.
#pragma once
#include <cstdint>
#include "core/context.h"

// Generation: the whole model from its text, the generated model's release, the text kept at
// a solve, the solution-still-valid test, run-time starting values, one row's value.
TAVRO_EXPORT int32_t GENMOD(int32_t* wa, TVRTYPE& ctx);
void CLRGEN(TVRTYPE& ctx);
void SAVTXT(int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& count);
TAVRO_EXPORT void TSTOPT(int32_t* wa, TVRTYPE& ctx, int32_t& flag);
void RTINPT(int32_t* wa, TVRTYPE& ctx, int32_t& kind, int32_t& err);
void EVLROW(int32_t* wa, TVRTYPE& ctx, int32_t& row, double& value, int32_t& status, double& acc);
double USERFN(TVRTYPE& ctx, int32_t nargs, const double* args);
// The model title on a unit (mode 1 "  Model Title: ").
void OUTTTL(int32_t* wa, TVRTYPE& ctx, int32_t unit, int32_t mode);
// The model title's text (at most cap characters) and its length; 0 when the model has none.
int32_t MODTTL(int32_t* wa, TVRTYPE& ctx, char* text, int32_t cap);

// Reports and actions of the other solve commands.
void GENREP(int32_t* wa, TVRTYPE& ctx, int32_t quiet, int32_t from, int32_t to, int32_t squeeze);
void DOSTATS(int32_t* wa, TVRTYPE& ctx, int32_t print, int32_t& result);
void DOPICT(int32_t* wa, TVRTYPE& ctx);
void DBGSLV(int32_t* wa, TVRTYPE& ctx);
void GETRNG(int32_t* wa, TVRTYPE& ctx, int32_t& error);
// The output operations of the data section; error 1 when the run was abandoned.
void OUTOPS(int32_t* wa, TVRTYPE& ctx, int32_t& error);

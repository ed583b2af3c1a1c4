// Routines of other parts of the engine that the solve side calls. Where a routine is not yet
// in the tree, solve_pending.cpp holds a weak stand-in.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "compiler/compmod.h"
#include "generator/bounds.h"
#include "generator/genmod.h"
#include "generator/gensta.h"
#include "generator/rowval.h"

// Reports and actions of the other solve commands.
void GENREP(int32_t* wa, TVRTYPE& ctx, int32_t quiet, int32_t from, int32_t to, int32_t squeeze);
void DOSTATS(int32_t* wa, TVRTYPE& ctx, int32_t print, int32_t& result);
void DOPICT(int32_t* wa, TVRTYPE& ctx);
void DBGSLV(int32_t* wa, TVRTYPE& ctx);
void GETRNG(int32_t* wa, TVRTYPE& ctx, int32_t& error);

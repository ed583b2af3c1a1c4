// Routines of other parts of the engine (and of outside libraries) that the generator calls, and
// the solve side's routines, which stand a floor above and are handed over by INIT.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "generator/cmdline.h"

// Model table growth and release.
void GROROW(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& err);
void FREMOD(int32_t* wa, TVRTYPE& ctx);
// Compiler: reset and set dump, one statement, set members, duplicate-name check.
#include "compiler/compmod.h"
#include "compiler/members.h"
#include "compiler/reset.h"
#include "compiler/listhelp.h"
// Structural analysis, scalarisation and their trace.
void STRANL(int32_t* wa, TVRTYPE& ctx, int32_t& code);
void SCALARIZEMODEL(int32_t* wa, TVRTYPE& ctx, int32_t& err);
void DMPSCL(int32_t* wa, TVRTYPE& ctx);
void FREINS(int32_t* wa, TVRTYPE& ctx);   // releases the instruction list and its number table
void COLNAM(int32_t* wa, TVRTYPE& ctx, int32_t element, char* text, int32_t& len);
// The solve side's routines that a generation calls (ctx.GENSLV).
struct GenSolve {
    int32_t (*modchk)(int32_t* wa, TVRTYPE& ctx, int32_t flag);   // MODCHK: 0 when there is a model
    int32_t (*newmodel)(TVRTYPE& ctx);                            // NEWSMD: a fresh library model
    int32_t (*usercb)(intptr_t model, TVRTYPE& ctx);              // registers the @USER call-back
    void (*load)(int32_t* wa, TVRTYPE& ctx, int32_t& err);        // LDSCLR: the model into the library
};
// Database link library (links/tavrdb2.h).
extern "C" void ODBCEND(intptr_t* handle);

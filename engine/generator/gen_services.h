// Routines of other parts of the engine (and of outside libraries) that the generator calls.
#pragma once
#include <cstdint>
#include "core/context.h"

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
// Solve side.
int32_t MODCHK(int32_t* wa, TVRTYPE& ctx, int32_t flag);
int32_t NEWSMD(TVRTYPE& ctx);
int32_t PVsetUserInstructCallbackF(intptr_t model, TVRTYPE& ctx);
void LDSCLR(int32_t* wa, TVRTYPE& ctx, int32_t& err);
void COLNAM(int32_t* wa, TVRTYPE& ctx, int32_t element, char* text, int32_t& len);
// Command-line readers.
void PRMPT(TVRTYPE& ctx, const char* prompt, int32_t nunits, int32_t mode);
bool QUITLN(const TVRTYPE& ctx);
void RDSIGN(TVRTYPE& ctx, double& sign);
void RDREAL(TVRTYPE& ctx, int32_t& status, double& value);
// Database link library (links/tavrdb2.h).
extern "C" void ODBCEND(intptr_t* handle);

// Routines of neighbouring rooms that the command language calls and whose headers do not
// exist yet. Each has a weak stand-in in commands_pending.cpp until its own room provides it.
#pragma once
#include <cstdint>
#include "core/context.h"

// Solver library environment.
intptr_t PVcreateEnvF(int32_t& err);
void PVdeleteEnvF(intptr_t& env);

// Solve side: the solve command by mode (0 GO, 1 GEN, 2 GENL, 3 SMPS, 4 STATS, 6 PICTURE,
// 7 SMPI; name: a NUL-terminated file name for 3 and 7, else one blank); the reports.
TAVRO_EXPORT int32_t SOLVER(int32_t* wa, TVRTYPE& ctx, int32_t& mode, const char* name, int32_t namelen);
TAVRO_EXPORT void DORANGE(int32_t* wa, TVRTYPE& ctx);
TAVRO_EXPORT void DODEBUG(int32_t* wa, TVRTYPE& ctx);
TAVRO_EXPORT void OUTSOL(int32_t* wa, TVRTYPE& ctx, int32_t& full, const char* header, int32_t hdrdecl,
                         int32_t& hdrlen, const char* pattern, int32_t patdecl, int32_t& patlen);


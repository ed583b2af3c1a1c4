// Routines of neighbouring rooms that the command language calls and whose headers do not
// exist yet. Each has a weak stand-in in commands_pending.cpp until its own room provides it.
#pragma once
#include <cstdint>
#include "core/context.h"

// Configuration file "TAVRO.CNF" in two directories (NUL-terminated texts; empty: the working
// directory). GETCONFIG reads A then B (B wins); PUTCONFIG writes B, else A (status 0, or -1).
TAVRO_EXPORT void GETCONFIG(TVRTYPE& ctx, const char* dira, const char* dirb, int32_t& maxlen,
                            int32_t& found, int32_t& errors);
TAVRO_EXPORT void PUTCONFIG(TVRTYPE& ctx, const char* dira, const char* dirb, int32_t& maxlen,
                            int32_t& status);
// Replaces the model text store with a host's NUL-terminated text (size: the host's buffer).
TAVRO_EXPORT void LOADMODEL(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t& size);
// Releases every block of the compiled and generated model.
void FREMOD(int32_t* wa, TVRTYPE& ctx);
// Reads an unsigned real number after position pos of text (1-based, up to end); noluck 0 with
// the value and pos on the number's last character, or noluck > 0 and pos unchanged.
void TXT2NM(TVRTYPE& ctx, const char* text, int32_t& pos, int32_t& end, int32_t& noluck, double& value);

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

// Later commands of this room: help texts, line editing, MPS import, row-syntax translation.
void DOHELP(TVRTYPE& ctx, int32_t& topic, int32_t& unit);
void DOALT(int32_t* wa, TVRTYPE& ctx);
void RDMPS(TVRTYPE& ctx, int32_t* wa, int32_t& fixed);
void ROWTRN(int32_t* wa, TVRTYPE& ctx, int32_t& status);

// The parameter table's entry of parameter number k (1..100; 88..100 unused) the keyword, the type (1 integer,
// 2 real, 0 on/off real, -1 unused), and the integer and 4-byte real default, minimum and
// maximum (a maximum of -1: no upper limit).
struct ParEntry {
    char key[7];
    int32_t type;
    int32_t idef, imin, imax;
    float rdef, rmin, rmax;
};
ParEntry PARGET(int32_t k);

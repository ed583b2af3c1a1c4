// The solve side: the solve command and driver, loading into the solver library, progress
// call-backs, parameters and starting point, the solution report and the names of rows and
// columns.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "model/scnames.h"

// Modes of SOLVER.
enum SOLVEMODE : int32_t { SMGO = 0, SMGEN = 1, SMGENL = 2, SMSMPS = 3, SMSTATS = 4, SMGENONLY = 5,
                           SMPICT = 6, SMSMPI = 7 };

// Solve command and driver. SOLVER's name: a NUL-terminated file name for SMSMPS and SMSMPI,
// else one blank.
TAVRO_EXPORT int32_t SOLVER(int32_t* wa, TVRTYPE& ctx, int32_t& mode, const char* name, int32_t namelen);
void DOSOLVE(int32_t* wa, TVRTYPE& ctx);
int32_t MODCHK(int32_t* wa, TVRTYPE& ctx, int32_t flag);
void CHKSTATS(int32_t* wa, TVRTYPE& ctx);
void WRTMPX(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t form);
int32_t GETITER(TVRTYPE& ctx, int32_t& iterations);
bool ISINTR(int32_t code);
void ZERODV(double* values, int32_t n);

// Loading.
int32_t NEWSMD(TVRTYPE& ctx);
void LDSCLR(int32_t* wa, TVRTYPE& ctx, int32_t& err);
// RLSGMT - releases the generated matrix for the time of a solve; RDGMAT reads it back after it
// (err 0, 1 no room in the work array, 2 library error with routine and code stored).
void RLSGMT(TVRTYPE& ctx);
void RDGMAT(int32_t* wa, TVRTYPE& ctx, int32_t& err);
void LDNAMS(int32_t* wa, TVRTYPE& ctx, int32_t mode, int32_t& result);
int32_t PVsetUserInstructCallbackF(intptr_t model, TVRTYPE& ctx);
int32_t LIBROWNUM(int32_t* wa, TVRTYPE& ctx, int32_t row);

// Progress and status.
void GETSTS(TVRTYPE& ctx);
void ENDSTS(TVRTYPE& ctx);
bool STATOK(const TVRTYPE& ctx);

// Environment, parameters, starting point.
TAVRO_EXPORT int32_t CREATEPERVA(TVRTYPE& ctx);
TAVRO_EXPORT int32_t DELETEPERVA(TVRTYPE& ctx);
intptr_t PVcreateEnvF(int32_t& err);
void PVdeleteEnvF(intptr_t& env);
void SETSLVPAR(TVRTYPE& ctx);
void LODSTP(int32_t* wa, TVRTYPE& ctx, int32_t& result);
void APIERR(int32_t* wa, TVRTYPE& ctx, int32_t code, int32_t& reported);
void NUMDRV(int32_t* wa, TVRTYPE& ctx, int32_t row, int32_t var, double& deriv, int32_t& error);
int32_t MSGSLVERR(TVRTYPE& ctx, int32_t code, char* out, int32_t cap);   // the library's text of an error

// Solution report and its helpers.
TAVRO_EXPORT void OUTSOL(int32_t* wa, TVRTYPE& ctx, int32_t& full, const char* header, int32_t hdrdecl,
                         int32_t& hdrlen, const char* pattern, int32_t patdecl, int32_t& patlen);
void GETVVL(int32_t* wa, TVRTYPE& ctx, int32_t j, double& value, double& reduced);
void GETRVL(int32_t* wa, TVRTYPE& ctx, int32_t i, double& slack, double& dual);
void ZEROTL(const TVRTYPE& ctx, double& x);
bool NAMMAT(const char* pattern, int32_t patlen, const char* name, int32_t namelen);
void NOEXP0(char* line, int32_t len);
void TRIMLN(char* text, int32_t n);


// The analysis reports of a generated model: ranges, the diagnosis of infeasible and unbounded
// models, statistics, the formulation and the matrix picture with its name lists.
#pragma once
#include <cstdint>
#include "core/context.h"

// Ranges (GETRNG fills them after a solve). The range blocks HRNGBK: objective increase and decrease per solver column, right-hand-side increase
// and decrease per solver row (entry 1 the objective, unused).
enum : int32_t { RGOBJI = 0, RGOBJD, RGRHSI, RGRHSD };
void GETRNG(int32_t* wa, TVRTYPE& ctx, int32_t& error);
void RNGCLR(TVRTYPE& ctx);
void RNGRPT(int32_t* wa, TVRTYPE& ctx);
void RNGLIN(int32_t* wa, TVRTYPE& ctx, int32_t w, int32_t item, const double* values, bool nonlinear);
TAVRO_EXPORT void DORANGE(int32_t* wa, TVRTYPE& ctx);

// Diagnosis.
TAVRO_EXPORT void DODEBUG(int32_t* wa, TVRTYPE& ctx);
bool DBGSLV(int32_t* wa, TVRTYPE& ctx);
int32_t SOLVM0(int32_t* wa, TVRTYPE& ctx);
bool GETDIM(TVRTYPE& ctx, int32_t& error);
int32_t ROWMAP(int32_t* wa, TVRTYPE& ctx, int32_t k);
int32_t COLMAP(int32_t* wa, TVRTYPE& ctx, int32_t k);

// The formulation report and statistics.
void GENREP(int32_t* wa, TVRTYPE& ctx, int32_t quiet, int32_t from, int32_t to, int32_t squeeze);
void DOSTATS(int32_t* wa, TVRTYPE& ctx, int32_t print, int32_t& result);
void MODSTATS(int32_t* wa, TVRTYPE& ctx, int32_t print, int32_t hheap, int32_t hweight);
void HEAPMK(int32_t n, int32_t capacity, int32_t* index, const int32_t* key);
void HEAPDN(int32_t n, int32_t capacity, int32_t* index, const int32_t* key);

// Matrix picture and name lists.
void DOPICT(int32_t* wa, TVRTYPE& ctx);
TAVRO_EXPORT void GETNOPT(int32_t* wa, TVRTYPE& ctx, int32_t& kind, int32_t& hchars, int32_t& hoffs,
                          int32_t& count, int32_t& maxlen, int32_t& error);
void ROWIDX(int32_t* wa, TVRTYPE& ctx, int32_t& hstart, int32_t& helem, int32_t& hcol, int32_t& error);
char PICSYM(double value);

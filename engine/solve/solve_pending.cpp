// Weak stand-ins for routines of other parts of the engine that the solve side calls; each
// real definition overrides its stand-in at link time.
#include "solve/solve_use.h"
#include "core/memory.h"
#include "core/messages.h"
#include "solve/solver.h"
#include "solve/outops.h"

#define WEAK __attribute__((weak))

WEAK void GENREP(int32_t* wa, TVRTYPE& ctx, int32_t, int32_t, int32_t, int32_t) { errmsh(wa, ctx, 152); }
WEAK void DOSTATS(int32_t* wa, TVRTYPE& ctx, int32_t, int32_t& result) { result = 0; errmsh(wa, ctx, 152); }
WEAK void DOPICT(int32_t* wa, TVRTYPE& ctx) { errmsh(wa, ctx, 152); }
// DBGSLV - stand-in: the model solved once more with presolve off and terse output.
WEAK void DBGSLV(int32_t* wa, TVRTYPE& ctx) {
    int32_t reduce = ctx.REDUCE, terse = ctx.TERSEO, regen = ctx.MREGEN, mode = 0;
    ctx.REDUCE = 0;
    ctx.TERSEO = 1;
    ctx.MREGEN = 0;
    SOLVER(wa, ctx, mode, " ", 1);
    ctx.REDUCE = reduce;
    ctx.TERSEO = terse;
    ctx.MREGEN = regen;
}
WEAK void GETRNG(int32_t*, TVRTYPE&, int32_t& error) { error = 0; }
// The spreadsheet and database writers of the output operations; the compiler refuses their
// records until the link layers are built.
WEAK void OLEOPS(int32_t*, TVRTYPE&, const OUTOP&) {}
WEAK void ODBCOPS(int32_t*, TVRTYPE&, const OUTOP&) {}

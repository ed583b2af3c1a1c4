// Weak stand-ins for routines of other rooms that the command language calls; each real
// definition overrides its stand-in at link time. This file goes away once they all exist.
#include "commands/commands.h"
#include "commands/core_use.h"
#include "core/messages.h"

#define WEAK __attribute__((weak))

// Commands whose work lands with later parts of the engine.
WEAK void DOHELP(TVRTYPE& ctx, int32_t&, int32_t&) { errmsh(nullptr, ctx, 152); }
WEAK void DOALT(int32_t* wa, TVRTYPE& ctx) { errmsh(wa, ctx, 152); }
WEAK void RDMPS(TVRTYPE& ctx, int32_t* wa, int32_t&) { errmsh(wa, ctx, 152); }
WEAK void ROWTRN(int32_t* wa, TVRTYPE& ctx, int32_t& status) { status = 1; errmsh(wa, ctx, 152); }


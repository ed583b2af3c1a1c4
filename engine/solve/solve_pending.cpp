// Weak stand-ins for routines of other parts of the engine that the solve side calls; each
// real definition overrides its stand-in at link time.
#include "solve/solve_use.h"
#include "core/memory.h"
#include "core/messages.h"
#include "solve/outops.h"
#include "solve/solver.h"

#define WEAK __attribute__((weak))

// The spreadsheet and database writers of the output operations; the compiler refuses their
// records until the link layers are built.
WEAK void OLEOPS(int32_t*, TVRTYPE&, const OUTOP&) {}
WEAK void ODBCOPS(int32_t*, TVRTYPE&, const OUTOP&) {}

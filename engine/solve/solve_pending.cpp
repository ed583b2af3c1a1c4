// Weak stand-ins for routines of other parts of the engine that the solve side calls; each
// real definition overrides its stand-in at link time.
#include "solve/solve_use.h"
#include "core/memory.h"
#include "core/messages.h"
#include "solve/outops.h"
#include "solve/solver.h"

#define WEAK __attribute__((weak))


// Weak stand-ins for the input functions and output statements of the data sections, which are
// built elsewhere; the real definitions override them at link time.
#include "core/context.h"
#include "compiler/cmpwork.h"
#include "compiler/statab.h"

#define WEAK __attribute__((weak))

// actext - the input-function and output-statement states: the spreadsheet forms are refused
// ("Worksheet functions not supported on this platform."), the rest is not available here.
WEAK void actext(int32_t* wa, TVRTYPE& ctx, int32_t& state) {
    (void)wa;
    (void)ctx;
    (void)state;
    const CMPWRK& g = cmpwrk();
    if (g.tok == TKIMPT || g.tok == TKWKX) fail(139);
    fail(1);
}

// endout - closes the output-operation list of a DATA section at its ENDDATA or ENDINIT.
WEAK void endout(int32_t* wa, TVRTYPE& ctx) {
    (void)wa;
    (void)ctx;
}

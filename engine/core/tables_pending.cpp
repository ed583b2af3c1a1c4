// Weak stand-in for the release of the sets' member blocks, until the compiler's own lands.
#include "memory.h"
#include "workarray.h"

// RLSLST - releases the member block of every set and clears its handle.
__attribute__((weak)) void RLSLST(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.HKSMBL < 1) return;
    int32_t last = ctx.NSETS < ctx.SETCAP ? ctx.NSETS : ctx.SETCAP;
    for (int32_t s = 1; s <= last; ++s) {
        int32_t h = iget(wa, ctx, ctx.HKSMBL, s);
        if (h > 0) {
            RLSBLK(ctx, h);
            iput(wa, ctx, ctx.HKSMBL, s, 0);
        }
    }
}

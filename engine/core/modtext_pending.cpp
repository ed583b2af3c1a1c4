// Weak stand-ins for the memory-block routines, so that the model text store works before the
// memory manager is linked in: blocks are placed above the highest block in use and never
// compacted. The memory manager's definitions override these at link time.
#include <algorithm>
#include <cstring>
#include "memory.h"
#include "workarray.h"

#define WEAK __attribute__((weak))

WEAK int32_t DBLCAP(int32_t cap) { return cap > 1073741820 ? 2147483640 : 2 * cap; }

WEAK void RLSBLK(TVRTYPE& ctx, int32_t& handle) {
    if (handle < 1 || handle > NHANDL) return;
    ctx.BLKSTA[handle] = 0;
    ctx.BLKLEN[handle] = 0;
    handle = 0;
}

WEAK void SETBLK(int32_t& eltype, int32_t& count, int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& err) {
    err = BLKOK;
    if (handle >= 1 && count < 1) { RLSBLK(ctx, handle); return; }
    const int32_t width = (eltype >= 1 && eltype <= 7) ? TYPTAB[eltype] : 4;
    const int64_t words = ((static_cast<int64_t>(std::max(count, 1)) * width + 7) / 8) * 2;
    if (handle >= 1 && handle <= NHANDL && ctx.BLKSTA[handle] > 0 && words <= ctx.BLKLEN[handle]) {
        ctx.BLKLEN[handle] = static_cast<int32_t>(words);
        return;
    }
    int64_t top = 1;
    for (int32_t h = 3; h <= NHANDL; ++h)
        if (ctx.BLKSTA[h] > 0) top = std::max<int64_t>(top, ctx.BLKSTA[h] + static_cast<int64_t>(ctx.BLKLEN[h]));
    if (top - 1 + words > ctx.MSIZE) { err = BLKNOMEM; return; }
    int32_t h = handle;
    if (h < 1 || h > NHANDL || ctx.BLKSTA[h] <= 0) {
        h = 0;
        for (int32_t k = 3; k <= NHANDL && h == 0; ++k) if (ctx.BLKSTA[k] <= 0) h = k;
        if (h == 0) { err = BLKNOHND; return; }
    } else {
        std::memmove(wa + (top - 1), wa + (ctx.BLKSTA[h] - 1), static_cast<size_t>(ctx.BLKLEN[h]) * 4);
    }
    ctx.BLKSTA[h] = static_cast<int32_t>(top);
    ctx.BLKLEN[h] = static_cast<int32_t>(words);
    handle = h;
}

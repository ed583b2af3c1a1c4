// Weak stand-ins for routines that other parts of the engine provide; each real definition
// overrides its stand-in at link time.
#include <cstring>
#include <map>
#include "core/context.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "compiler/tables_use.h"

#define WEAK __attribute__((weak))

namespace {
std::map<const TVRTYPE*, int32_t>& bump() { static std::map<const TVRTYPE*, int32_t> m; return m; }
}

// SETBLK - stand-in: every new or grown block is placed after the last one (no reuse).
WEAK void SETBLK(int32_t& eltype, int32_t& count, int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& err) {
    err = BLKOK;
    if (handle >= 1 && count < 1) { RLSBLK(ctx, handle); return; }
    int32_t w = TYPTAB[eltype < 1 || eltype > 7 ? 2 : eltype];
    int64_t bytes = static_cast<int64_t>(count < 1 ? 1 : count) * w;
    int32_t words = static_cast<int32_t>((bytes + 7) / 8 * 2);
    int32_t& next = bump()[&ctx];
    if (next == 0) next = 1;
    if (static_cast<int64_t>(next) + words - 1 > ctx.MSIZE) { err = BLKNOMEM; return; }
    int32_t h = handle;
    if (h < 1) {
        for (h = 3; h <= NHANDL; ++h) if (ctx.BLKSTA[h] == 0) break;
        if (h > NHANDL) { err = BLKNOHND; return; }
    } else {
        int32_t keep = ctx.BLKLEN[h] < words ? ctx.BLKLEN[h] : words;
        std::memmove(wa + next - 1, wa + ctx.BLKSTA[h] - 1, static_cast<size_t>(keep) * 4);
    }
    ctx.BLKSTA[h] = next;
    ctx.BLKLEN[h] = words;
    next += words;
    handle = h;
    count = static_cast<int32_t>(static_cast<int64_t>(words) * 4 / w);
}

WEAK void RLSBLK(TVRTYPE& ctx, int32_t& handle) {
    if (handle < 1) return;
    ctx.BLKSTA[handle] = 0;
    ctx.BLKLEN[handle] = 0;
    handle = 0;
}

namespace {
bool grow(int32_t* wa, TVRTYPE& ctx, int32_t& h, int32_t type, int32_t n, int32_t& err) {
    int32_t hh = h;
    err = setblk(type, n, wa, ctx, hh);
    if (err != BLKOK) return false;
    h = hh;
    return true;
}
}

// GROSET - stand-in: grows the set tables by 32 entries.
WEAK void GROSET(int32_t* wa, TVRTYPE& ctx, int32_t& err) {
    int32_t c = ctx.SETCAP + 32;
    if (!grow(wa, ctx, ctx.HKSNAM, ELNAM, c * ctx.NAMUNT, err)) return;
    int32_t* hs[] = {&ctx.HLXSTU, &ctx.HLASTU, &ctx.HINXNT, &ctx.HKSMBL, &ctx.HINANT,
                     &ctx.HNNTRY, &ctx.HKCHST, &ctx.HKSGEN, &ctx.HCNDST};
    for (int32_t* h : hs)
        if (!grow(wa, ctx, *h, ELINT, c, err)) return;
    ctx.SETCAP = c;
}

// GROVAR - stand-in: grows the variable tables by max(n, 256) and moves the top group up.
WEAK void GROVAR(int32_t* wa, TVRTYPE& ctx, int32_t& n, int32_t& err) {
    int32_t g = n > 256 ? n : 256;
    int32_t old = ctx.VARCAP, nw = old + g;
    int32_t e = 0;
    if (!grow(wa, ctx, ctx.HDEFPS, ELINT, nw, e) || !grow(wa, ctx, ctx.HVSTAT, ELINT, nw, e) ||
        !grow(wa, ctx, ctx.HINTFL, ELINT, nw, e) || !grow(wa, ctx, ctx.HVVAL, ELDBL, nw, e) ||
        !grow(wa, ctx, ctx.HREDCS, ELDBL, nw, e)) { err = 2; return; }
    err = 0;
    ctx.VARCAP = nw;
    for (int32_t i = old + 1; i <= nw; ++i) {
        iput(wa, ctx, ctx.HDEFPS, i, OPENMX); iput(wa, ctx, ctx.HVSTAT, i, 0);
        iput(wa, ctx, ctx.HINTFL, i, 0); dput(wa, ctx, ctx.HVVAL, i, UNSETV); dput(wa, ctx, ctx.HREDCS, i, 0.0);
    }
    if (old > 0) {
        for (int32_t k = 1; k <= ctx.VC; ++k) {
            int32_t from = old - k + 1, to = nw - k + 1;
            iput(wa, ctx, ctx.HVSTAT, to, iget(wa, ctx, ctx.HVSTAT, from));
            iput(wa, ctx, ctx.HDEFPS, to, iget(wa, ctx, ctx.HDEFPS, from));
            dput(wa, ctx, ctx.HVVAL, to, dget(wa, ctx, ctx.HVVAL, from));
            dput(wa, ctx, ctx.HVVAL, from, UNSETV); iput(wa, ctx, ctx.HDEFPS, from, OPENMX);
            iput(wa, ctx, ctx.HVSTAT, from, 0); dput(wa, ctx, ctx.HREDCS, from, 0.0);
        }
        for (int32_t s = 1; s <= ctx.NSETS; ++s) {
            int32_t a = iget(wa, ctx, ctx.HINANT, s);
            if (a > 0) iput(wa, ctx, ctx.HINANT, s, a + nw - old);
        }
    }
}

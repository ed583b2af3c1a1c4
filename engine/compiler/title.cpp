// The model title: kept from the TITLE statement, written at the head of the solution report.
#include <cstring>
#include <string>
#include "core/io.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "compiler/compmod.h"

// PUTTTL - keeps n characters as the title; on failure the old title stays.
void PUTTTL(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t n, int32_t& status) {
    status = 0;
    if (n < 0) n = 0;
    int32_t h = ctx.HTITLE;
    int32_t st = setblk_whole(ELCHR, n < 1 ? 1 : n, wa, ctx, h);
    if (st != BLKOK) {
        status = st;
        return;
    }
    ctx.HTITLE = h;
    if (n > 0) std::memcpy(blkbase(wa, ctx, h), text, n);
    ctx.LTITLE = n;
}

// OUTTTL - "  Model Title: " and the title, at most 200 characters, on the unit.
void OUTTTL(int32_t* wa, TVRTYPE& ctx, int32_t unit, int32_t mode) {
    if (ctx.LTITLE <= 0 || ctx.HTITLE <= 0 || mode != 1) return;
    std::string s = "  Model Title: ";
    s.append(reinterpret_cast<const char*>(blkbase(wa, ctx, ctx.HTITLE)), ctx.LTITLE);
    if (s.size() > 200) s.resize(200);
    WRTLIN(ctx, unit, s.data(), static_cast<int32_t>(s.size()));
}

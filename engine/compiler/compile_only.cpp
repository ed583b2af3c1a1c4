// The compile half of a model generation, for callers that need the compiled model without
// generating the scalar model.
#include "compiler/compile_only.h"
#include <string>
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/workarray.h"
#include "compiler/cmpwork.h"
#include "compiler/compmod.h"
#include "compiler/filtab.h"
#include "compiler/members.h"
#include "model/names.h"
#include "compiler/reset.h"
#include "compiler/source.h"

namespace {
// trace - one trace line at trace level 1 or more.
void trace(TVRTYPE& ctx, const std::string& s) {
    if (ctx.TRCLVL >= 1) WRTLIN(ctx, ctx.OUTUNT, s.c_str());
}

// report - writes message n and returns its number.
int32_t report(int32_t* wa, TVRTYPE& ctx, int32_t n) {
    errmsh(wa, ctx, n);
    return n;
}

// skiphdr - passes over a leading "MODEL:" (any case, blanks and comments between its letters).
void skiphdr(int32_t* wa, TVRTYPE& ctx, int32_t modlen) {
    if (ctx.HTXCHR <= 0 || modlen <= 0) return;
    const unsigned char* text = blkbase(wa, ctx, ctx.HTXCHR);
    const char* want = "MODEL:";
    int32_t pos = 0;
    for (int32_t k = 0; k < 6; ++k) {
        char c = ' ';
        GETKX3(ctx, '!', text, pos, modlen, 0, c);
        if (UPCASE(c) != want[k]) {
            ctx.MODPTR = 0;
            return;
        }
    }
    ctx.MODPTR = pos;
}

// compile - statement by statement, then the sets; CMPONLY's result.
int32_t compile(int32_t* wa, TVRTYPE& ctx) {
    ctx.MODPTR = 0;
    int32_t modlen = modtxtlen(wa, ctx);
    int32_t err = 0;
    CLRMOD(wa, ctx, err);
    if (err != 0) return report(wa, ctx, MSG_OUT_OF_MEMORY);
    ctx.NUSREF = 0;
    INIFTB(ctx);
    ctx.NUMEXP = 0;
    ctx.NUMINS = 0;
    if (ctx.HEXPTB > 0 && ctx.EXPCAP > 0) iput(wa, ctx, ctx.HEXPTB, 1, 1);
    skiphdr(wa, ctx, modlen);
    for (;;) {
        int32_t m = ctx.NUMINS, state = 0, sympos = 0;
        trace(ctx, "BEGIN COMPILATION AT BUFFPTR, NUMINS: " + std::to_string(ctx.BUFFPTR) + " " + std::to_string(m));
        COMPMOD(wa, ctx, state, sympos, err);
        trace(ctx, "BACK FROM COMPILER, NERR, NUMINS, VARS= " + std::to_string(err) + " " +
                       std::to_string(ctx.NUMINS) + " " + std::to_string(ctx.SC + ctx.VC));
        ctx.TTL = ctx.SC + ctx.VC;
        if (err > 0) {
            ctx.MSGINT[0] = sympos;
            int32_t n = err + CMPMSG;
            errmsh(wa, ctx, n);
            int32_t e2 = 0;
            CLRMOD(wa, ctx, e2);
            return n;
        }
        if (ctx.NUMINS > m) {
            ++ctx.NUMEXP;
            if (ctx.NUMEXP + 1 >= ctx.EXPCAP) {
                int32_t cap = 2 * ctx.EXPCAP < 64 ? 64 : 2 * ctx.EXPCAP, h = ctx.HEXPTB;
                if (setblk_whole(ELINT, cap, wa, ctx, h) != BLKOK) return report(wa, ctx, MSG_OUT_OF_MEMORY);
                ctx.HEXPTB = h;
                ctx.EXPCAP = cap;
            }
            iput(wa, ctx, ctx.HEXPTB, ctx.NUMEXP, m + 1);
            iput(wa, ctx, ctx.HEXPTB, ctx.NUMEXP + 1, ctx.NUMINS + 1);
        }
        if (state == 15) break;
        if (SRCEND(wa, ctx, ctx.HTXCHR, ctx.MODPTR, modlen, err)) break;
        if (err != 0) {
            ctx.MSGINT[0] = ctx.BUFFPTR;
            return report(wa, ctx, SRCMSG(err));
        }
    }
    trace(ctx, "COMPILATION COMPLETE...");
    for (int32_t s = 1; s <= ctx.NSETS; ++s) {
        GENSET(wa, ctx, s, err);
        if (err != 0) return report(wa, ctx, MSG_SET_ALLOCATION);
    }
    ctx.TTL = ctx.SC + ctx.VC;
    return 0;
}
}  // namespace

// CMPONLY - the compile, which ends the database link that reading its data opened, as a
// generation does.
int32_t CMPONLY(int32_t* wa, TVRTYPE& ctx) {
    int32_t result = compile(wa, ctx);
    CLSDSN(ctx);
    return result;
}

// The member-name clash check, text copies into output records and matrix transposition.
#include "compiler/listhelp.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/workarray.h"
#include "model/names.h"

// CHKNAM - the first three primitive-set members named like a model object go into the message.
void CHKNAM(int32_t* wa, TVRTYPE& ctx) {
    int32_t found = 0;
    ctx.MSGINT[0] = ctx.MSGINT[1] = ctx.MSGINT[2] = 0;
    for (int32_t k = 1; k <= ctx.NKPNAM && found < 3; ++k) {
        char nm[NAMWID];
        int32_t len = 0;
        getnam(wa, ctx, kpname(ctx), k, nm, len);
        int32_t kind = 0, num = 0;
        FNDOBJ(wa, ctx, nm, kind, num);
        if (kind != OBJNON) ctx.MSGINT[found++] = k;
    }
    if (found > 0) errmsh(wa, ctx, MSG_NAMES_IN_BOTH);
}

// CPYSTR - one pool text, NUL included, into the word list.
void CPYSTR(int32_t* wa, TVRTYPE& ctx, int32_t hpool, int32_t& pos, int32_t& htarget, int32_t& count,
            int32_t& cap, int32_t& status) {
    status = 0;
    for (;;) {
        char ch = bget(wa, ctx, hpool, ++pos);
        ++count;
        if (count >= cap || htarget <= 0) {
            int32_t n = cap + 256, h = htarget;
            if (n <= count) n = count + 256;
            int32_t st = setblk_whole(ELINT, n, wa, ctx, h);
            if (st != BLKOK) {
                --count;
                status = st;
                return;
            }
            htarget = h;
            cap = n;
        }
        iput(wa, ctx, htarget, count, static_cast<unsigned char>(ch));
        if (ch == '\0') return;
    }
}

// TRNSPS - value (r-1)K + k goes to place r + (k-1)R of a new block.
void TRNSPS(int32_t* wa, TVRTYPE& ctx, int32_t& h, int32_t r, int32_t k, int32_t& status) {
    status = 0;
    if (r <= 1 || k <= 1) return;
    int32_t n = 0;
    if (setblk_whole(ELDBL, r * k, wa, ctx, n) != BLKOK) {
        status = 1;
        return;
    }
    for (int32_t i = 1; i <= r; ++i)
        for (int32_t j = 1; j <= k; ++j) dput(wa, ctx, n, i + (j - 1) * r, dget(wa, ctx, h, (i - 1) * k + j));
    RLSBLK(ctx, h);
    h = n;
}

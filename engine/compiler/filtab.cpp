// FILTAB: slots on a used list and a free list, each with an open stream and its current line.
#include "filtab.h"
#include <cstring>
#include "core/memory.h"
#include "core/messages.h"
#include "core/streams.h"
#include "core/timecheck.h"

namespace {
void setname(TVRTYPE& ctx, int32_t s, const char* name, int32_t len) {
    if (len > FTNAMW - 1) len = FTNAMW - 1;
    if (len < 0) len = 0;
    std::memset(ctx.FTNAME[s], 0, FTNAMW);
    std::memcpy(ctx.FTNAME[s], name, len);
}
}

// INIFTB - every slot free, nothing current; resets the @FILE reader's pending state. A field
// is written only when it changes: the table spans 18 pages of the record, which after a child
// process of the solver library shares them would each be copied for an unchanged value.
void INIFTB(TVRTYPE& ctx) {
    auto set = [](auto& field, auto value) {
        if (field != value) field = value;
    };
    ctx.FTCAP = NFILSL;
    for (int32_t i = 1; i <= NFILSL; ++i) {
        set(ctx.FTNEXT[i], i < NFILSL ? i + 1 : 0);
        set(ctx.FTPREV[i], i - 1);
        set(ctx.FTSTRM[i], 0);
        set(ctx.FTSAVH[i], 0);
        set(ctx.FTLLEN[i], 0);
        set(ctx.FTRPOS[i], 0);
        set(ctx.FTQUOT[i], 0);
        set(ctx.FTNAME[i][0], '\0');
    }
    ctx.FTUSED = 0;
    ctx.FTFREE = 1;
    ctx.FTCUR = 0;
    ctx.FTINCL = 1;
    ctx.CURLIN = 0;
    ctx.NPEND = 0;
    ctx.PNDNXT = 0;
    ctx.LSTMRK = 1;
    ctx.MQUOTE = 0;
}

// NEWFIL - take the first free slot for a stream and make it the current slot.
int32_t NEWFIL(TVRTYPE& ctx, const char* name, int32_t len, int32_t& stream) {
    int32_t s = ctx.FTFREE;
    if (s <= 0) { stream = 0; return 1; }
    ctx.FTFREE = ctx.FTNEXT[s];
    ctx.FTNEXT[s] = ctx.FTUSED;
    ctx.FTPREV[s] = 0;
    if (ctx.FTUSED > 0) ctx.FTPREV[ctx.FTUSED] = s;
    ctx.FTUSED = s;
    ctx.FTCUR = s;
    setname(ctx, s, name, len);
    ctx.FTSTRM[s] = stream;
    ctx.FTLLEN[s] = 0;
    ctx.FTRPOS[s] = 1;
    ctx.FTSAVH[s] = 0;
    ctx.FTQUOT[s] = 0;
    return 0;
}

// FNDFIL - the used slot whose stored name equals the name, or 0.
int32_t FNDFIL(TVRTYPE& ctx, const char* name, int32_t len) {
    char key[FTNAMW];
    if (len > FTNAMW - 1) return 0;
    std::memset(key, 0, sizeof key);
    std::memcpy(key, name, len);
    for (int32_t s = ctx.FTUSED, n = 0; s > 0 && n < NFILSL; s = ctx.FTNEXT[s], ++n)
        if (std::strcmp(ctx.FTNAME[s], key) == 0) return s;
    return 0;
}

// CLSFTB - close every file of the used list once (its stream becomes 0) and free its blocks;
// a file written is put in place (strm_commit). A close that fails (what was written could not
// be kept) reports MSG_WRITE_FAILED, unless a write to it had already reported it.
void CLSFTB(TVRTYPE& ctx) {
    ctx.FTCUR = 0;
    for (int32_t s = ctx.FTUSED, n = 0; s > 0 && n < NFILSL; s = ctx.FTNEXT[s], ++n) {
        if (ctx.FTSAVH[s] > 0) RLSBLK(ctx, ctx.FTSAVH[s]);
        const int32_t id = ctx.FTSTRM[s];
        const bool known = id != 0 && strm_failed(id);
        if (id != 0 && !strm_commit(id, WAITSTOP(ctx))) {
            if (known) ctx.RUNERR = 1;
            else errmsh(nullptr, ctx, MSG_WRITE_FAILED);
        }
        ctx.FTSTRM[s] = 0;
    }
}

// RLSFIL - close one slot's file and return the slot to the free list.
void RLSFIL(TVRTYPE& ctx, int32_t s) {
    if (s <= 0 || s > NFILSL) return;
    if (ctx.FTSTRM[s] != 0) strm_close(ctx.FTSTRM[s]);
    ctx.FTSTRM[s] = 0;
    if (ctx.FTSAVH[s] > 0) RLSBLK(ctx, ctx.FTSAVH[s]);
    ctx.FTSAVH[s] = 0;
    int32_t nx = ctx.FTNEXT[s], pv = ctx.FTPREV[s];
    if (pv > 0) ctx.FTNEXT[pv] = nx; else ctx.FTUSED = nx;
    if (nx > 0) ctx.FTPREV[nx] = pv;
    ctx.FTNEXT[s] = ctx.FTFREE;
    ctx.FTPREV[s] = 0;
    ctx.FTFREE = s;
    ctx.FTNAME[s][0] = '\0';
    if (ctx.FTCUR == s) ctx.FTCUR = 0;
}

// Run-time "?" values, snapshots of the model text, and clearing the generated model.
#include "gensta.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include "compiler/lexical.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "gen_services.h"
#include "model/scalar_model.h"

// txtcount - the model text's character count: the line table's entry NLINES + 1, minus 1.
int32_t txtcount(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.HTXLIN <= 0 || ctx.HTXCHR <= 0 || ctx.NLINES < 0) return 0;
    int32_t n = iget(wa, ctx, ctx.HTXLIN, ctx.NLINES + 1) - 1;
    return std::clamp(n, 0, ctx.BLKLEN[ctx.HTXCHR] * 4);   // never past the character block
}

// dialogs - the windowed host asks run-time values in its own dialog; a host that runs the
// engine's main program has a terminal only, and the engine asks them there.
static bool dialogs(const TVRTYPE& ctx) { return ctx.HOSTKD == 13 && ctx.TRMHST != 1; }

// RTINPT - asks every listed element that still lacks its value; err 1 when the user stopped.
void RTINPT(int32_t* wa, TVRTYPE& ctx, int32_t& kind, int32_t& err) {
    if (!dialogs(ctx) && ctx.INPUNT == ctx.TRMUNT) {
        SKIPLN(ctx, ctx.SCRUNT, 1);
        WRTLIN(ctx, ctx.SCRUNT, kind == 1 ? "Please input data values for the following variables:"
                                          : "Please input starting values for the following variables:");
        SKIPLN(ctx, ctx.SCRUNT, 1);
    }
    int32_t n = kind == 1 ? ctx.NRTDAT : ctx.NRTSTR;
    for (int32_t i = 1; i <= n; ++i) {
        int32_t h = kind == 1 ? ctx.HRTDAT : ctx.HRTSTR;
        if (h <= 0) break;
        int32_t e = iget(wa, ctx, h, i);
        if (e > ctx.SC) e -= ctx.JSLIDE;
        if (e < 1 || e > ctx.TTL) continue;
        if (kind == 0 && vstat(wa, ctx, e) >= VSFIXD) continue;
        int32_t e1 = 0;
        RTVALU(wa, ctx, e, kind, e1);
        if (e1 > 0) { err = 1; return; }
    }
    err = 0;
}

// RTVALU - asks one element's value when it has none; a cancel or an empty answer stores
// nothing and stops with err 1.
void RTVALU(int32_t* wa, TVRTYPE& ctx, int32_t& element, int32_t& kind, int32_t& err) {
    err = 0;
    if (std::fabs(varval(wa, ctx, element)) < ctx.INFVAL) return;
    char nm[256];
    auto fetch = [&]() {
        int32_t len = std::max(1, std::min(parwrk(ctx).LINLEN - 2, 250));
        COLNAM(wa, ctx, element, nm, len);
        if (len < 0) len = 0;
        nm[len] = 0;
        return len;
    };
    int32_t len = fetch();
    if (dialogs(ctx)) {
        double v = 0;
        int32_t cancel = 0;
        GETRTIC(nm, len, &kind, &v, &cancel);
        if (cancel != 0) { err = 1; return; }
        setvarval(wa, ctx, element, v);
        return;
    }
    for (;;) {
        std::string q = std::string(nm, len) + " ?";
        if (q.size() % 2) q += ' ';
        ctx.CMDLEN = 0;
        PRMPT(ctx, q.c_str(), static_cast<int32_t>(q.size() / 2), 0);
        if (ctx.CMDLEN <= 0 || QUITLN(ctx)) { err = 1; return; }   // no answer, or the input ended
        int32_t pos = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
        int32_t p = pos;
        while (p <= ctx.CMDLEN && ctx.CMDLIN[p - 1] == ' ') ++p;
        double sign = 1;
        int32_t done = pos - 1;   // characters consumed before the number
        if (p <= ctx.CMDLEN && (ctx.CMDLIN[p - 1] == '+' || ctx.CMDLIN[p - 1] == '-')) {
            if (ctx.CMDLIN[p - 1] == '-') sign = -1;
            done = p;
        }
        int32_t noluck = 1;
        double v = 0;
        TXT2NM(ctx, ctx.CMDLIN, done, ctx.CMDLEN, noluck, v);
        if (noluck == 0) {
            ctx.CMDPOS = done;
            setvarval(wa, ctx, element, sign * v);
            return;
        }
        SKIPLN(ctx, ctx.SCRUNT, 1);
        WRTLIN(ctx, ctx.SCRUNT, "Invalid number, please retry!");
        SKIPLN(ctx, ctx.SCRUNT, 1);
        ctx.CMDLEN = 0;
        len = fetch();
    }
}

// SAVTXT - replaces the snapshot by a copy of the model text and records the settings.
void SAVTXT(int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& count) {
    auto drop = [&]() { count = 0; RLSBLK(ctx, handle); handle = 0; };
    if (ctx.HTXLIN <= 0) { drop(); return; }
    count = txtcount(wa, ctx);
    if (count <= 0) { drop(); return; }
    if (setblk(ELCHR, count, wa, ctx, handle) != BLKOK) { drop(); return; }   // a part granted goes, too
    std::memcpy(blkbase(wa, ctx, handle), blkbase(wa, ctx, ctx.HTXCHR), count);
    ctx.SNPQPR = parwrk(ctx).USEQPR;
    ctx.SNPLNR = parwrk(ctx).GLOBAL == 1 ? 1 : parwrk(ctx).LNRISE;
}

// CMPTXT - true when the model text equals the snapshot byte for byte.
int32_t CMPTXT(int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& count) {
    if (handle <= 0 || count <= 0 || ctx.HTXLIN <= 0) return LFALSE;
    if (txtcount(wa, ctx) != count) return LFALSE;
    return std::memcmp(blkbase(wa, ctx, handle), blkbase(wa, ctx, ctx.HTXCHR), count) == 0 ? LTRUE : LFALSE;
}

// TSTOPT - true when a usable solution of the model text now loaded is in memory.
void TSTOPT(int32_t* wa, TVRTYPE& ctx, int32_t& flag) {
    flag = LFALSE;
    const EngineHold hold(ctx);
    if (!hold.held) return;
    if (!(ctx.PRIMAV & 1)) return;
    int32_t s = ctx.SOLSTS;
    if (s != 1 && s != 5 && s != 7 && s != 9) return;
    flag = CMPTXT(wa, ctx, ctx.HSOLSN, ctx.LSOLSN);
}

// CLRGEN - zeroes the generated model's statistics and releases its matrix and GENSNAP.
void CLRGEN(TVRTYPE& ctx) {
    ctx.NROWS = ctx.NVARS = ctx.NINTV = ctx.NNONZ = ctx.NNLROW = ctx.NNLNZ = ctx.NNLVAR = 0;
    for (int32_t& m : ctx.MSTOTH) m = 0;
    ctx.LGENSN = 0;
    for (int32_t i = 0; i < NGMATH; ++i)
        if (i != 7) RLSBLK(ctx, ctx.GMATH[i]);
    RLSBLK(ctx, ctx.HGENSN);
    ctx.HGENSN = 0;
}

// CPY2WD - copies two words (an 8-byte constant of the compiled code).
void CPY2WD(void* target, const void* source) { std::memcpy(target, source, 8); }

// R8TOR4 - the element at the 1-based index, rounded to a 4-byte real.
void R8TOR4(float& result, const double* array, int32_t& index) { result = static_cast<float>(array[index - 1]); }

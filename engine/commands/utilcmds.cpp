// The small commands that the interpreter runs in its dispatch: TRACE, PAGE, IPTOL, WIDTH,
// TIME, MIN/MAX, FREEZE, DBUID/DBPWD, SOLU/NONZ.
#include <cmath>
#include <cstring>
#include <string>
#include "commands/commands.h"
#include "solve/reports.h"
#include "solve/solver.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/io.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "core/params.h"

namespace {
void line(TVRTYPE& ctx, int32_t unit, const std::string& s) {
    WRTLIN(ctx, unit, s.c_str(), static_cast<int32_t>(s.size()));
}
// The old and the new value of an integer setting, on the screen.
void oldnew(TVRTYPE& ctx, int32_t oldv, int32_t newv) {
    SKIPLN(ctx, ctx.SCRUNT, 1);
    line(ctx, ctx.SCRUNT, " Old value:" + fmt_i(oldv, 8));
    line(ctx, ctx.SCRUNT, " New value:" + fmt_i(newv, 8));
    SKIPLN(ctx, ctx.SCRUNT, 1);
}
void disregard(int32_t* wa, TVRTYPE& ctx) { errmsh(wa, ctx, MSG_DISREGARDED); ctx.CMDLEN = 0; }
}  // namespace

// DOTRAC - TRACE: an optional sign and a number, at most 5, its fraction cut off.
void DOTRAC(int32_t*, TVRTYPE& ctx) {
    PRMPT(ctx, "Trace level?", 6);
    if (ctx.CMDLEN == 0) return;
    double sign = 0, v = 0;
    RDSIGN(ctx, sign);
    int32_t status = 1;
    RDREAL(ctx, status, v);
    if (status != 0) return;
    v *= sign < 0 ? -1 : 1;
    if (v > 5) v = 5;
    if (v < -2147483640.0) v = -2147483640.0;
    int32_t nv = static_cast<int32_t>(std::trunc(v));
    oldnew(ctx, ctx.TRCLVL, nv);
    ctx.TRCLVL = nv;
}

// DOPAGE - PAGE: the page length (0 turns paging off).
void DOPAGE(int32_t* wa, TVRTYPE& ctx) {
    SKIPWD(ctx, 1);
    PRMPT(ctx, "Page length?", 6);
    if (ctx.CMDLEN == 0) { disregard(wa, ctx); return; }
    double sign = 0, v = 0;
    RDSIGN(ctx, sign);
    int32_t status = 1;
    RDREAL(ctx, status, v);
    if (status != 0) v = 0;
    if (sign < 0) v = -v;
    if (v < 0 || v > 2147483640.0) { disregard(wa, ctx); return; }
    int32_t nv = static_cast<int32_t>(std::trunc(v));
    oldnew(ctx, parwrk(ctx).LENPAG, nv);
    parwrk(ctx).LENPAG = nv;
}

// DOIPTL - IPTOL: the relative integer tolerance, 0 to 1.
void DOIPTL(int32_t* wa, TVRTYPE& ctx) {
    PRMPT(ctx, "IPTOL?", 3);
    if (ctx.CMDLEN == 0) { disregard(wa, ctx); return; }
    double v = 0;
    int32_t status = 1;
    RDREAL(ctx, status, v);
    if (status != 0 || v < 0 || v > 1) { disregard(wa, ctx); return; }
    SKIPLN(ctx, ctx.SCRUNT, 1);
    line(ctx, ctx.SCRUNT, " Old value:" + fmt_g(parwrk(ctx).IPTOLR, 20, 8));
    line(ctx, ctx.SCRUNT, " New value:" + fmt_g(v, 20, 8));
    SKIPLN(ctx, ctx.SCRUNT, 1);
    parwrk(ctx).IPTOLR = static_cast<float>(v);
}

// DOWIDT - WIDTH: the terminal width, 64 to 200.
void DOWIDT(int32_t* wa, TVRTYPE& ctx) {
    PRMPT(ctx, "Terminal width? ", 8);
    if (ctx.CMDLEN == 0) { disregard(wa, ctx); return; }
    double v = 0;
    int32_t status = 1;
    RDREAL(ctx, status, v);
    if (status != 0 || std::fabs(v) >= 2147483640.0 || std::trunc(v) < 64 || std::trunc(v) > 200) {
        ctx.MSGINT[0] = 64;
        ctx.MSGINT[1] = 200;
        errmsh(wa, ctx, MSG_WIDTH_RANGE);
        ctx.CMDLEN = 0;
        return;
    }
    int32_t nv = static_cast<int32_t>(std::trunc(v));
    oldnew(ctx, parwrk(ctx).LINLEN, nv);
    parwrk(ctx).LINLEN = nv;
}

// DOTIME - TIME: hours, minutes and seconds since the engine started.
void DOTIME(TVRTYPE& ctx) {
    double elapsed = static_cast<double>(monotonic_csec() - ctx.CMDT0) / 100.0;
    if (elapsed < 0) elapsed = 0;
    double h = std::floor(elapsed / 3600);
    double m = std::floor((elapsed - 3600 * h) / 60);
    double s = elapsed - 3600 * h - 60 * m;
    SKIPLN(ctx, ctx.OUTUNT, 1);
    line(ctx, ctx.OUTUNT, " Cumulative HR:MIN:SEC =" + fmt_i(static_cast<int64_t>(h), 4) + ":" +
                              fmt_i(static_cast<int64_t>(m), 2) + ":" + fmt_f(s, 5, 2));
    SKIPLN(ctx, ctx.OUTUNT, 1);
}

// DOMNMX - MIN and MAX: at the terminal a hint; from a command file or a script the rest of
// that source is a model in the row-oriented syntax, entered and translated.
void DOMNMX(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.INPUNT == ctx.TRMUNT) {
        line(ctx, ctx.SCRUNT, " Please use the 'MODEL' command to start entering a model.");
        line(ctx, ctx.SCRUNT, " Then at the prompt start your model with 'MIN' or 'MAX'.");
        return;
    }
    int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
    char first[CMDCAP];
    int32_t m = ctx.CMDLEN - p + 1;
    if (m < 0) m = 0;
    std::memcpy(first, ctx.CMDLIN + p - 1, static_cast<size_t>(m));
    CLRHID(ctx);
    MODENT(0, wa, ctx, first, m, 0);
    int32_t status = 0;
    ROWTRN(wa, ctx, status);
}

// DOFRZE - FREEZE: the current parameters into "TAVRO.CNF".
void DOFRZE(int32_t* wa, TVRTYPE& ctx) {
    SAVPAR(ctx);
    int32_t maxlen = 200, status = 0;
    PUTCONFIG(ctx, "", "", maxlen, status);
    if (status & 1) { errmsh(wa, ctx, MSG_PARAM_WRITE); return; }
    SKIPLN(ctx, ctx.SCRUNT, 1);
    line(ctx, ctx.SCRUNT, " Parameters successfully saved.");
    SKIPLN(ctx, ctx.SCRUNT, 1);
}

// DODBID - DBUID (pwd 0) and DBPWD (pwd 1): the database user id or password as typed, at
// most 127 characters; the password answer is read in secret mode.
void DODBID(TVRTYPE& ctx, int32_t pwd) {
    if (pwd) PRMPT(ctx, "Database password?", 9, 3);
    else PRMPT(ctx, "Database user id? ", 9, 1);
    char* text = pwd ? ctx.DBPWD : ctx.DBUID;
    int32_t& len = pwd ? ctx.DBPLEN : ctx.DBULEN;
    int32_t n = 0;
    if (ctx.CMDLEN > 0 && !QUITLN(ctx)) {   // the end of input gives no answer
        int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
        n = ctx.CMDLEN - p + 1;
        if (n > ctx.DBLIM) n = ctx.DBLIM;
        if (n < 0) n = 0;
        std::memcpy(text, ctx.CMDRAW + p - 1, static_cast<size_t>(n));
    }
    text[n] = '\0';
    len = n;
    ctx.CMDLEN = 0;
}

// DOSOLU - SOLU (full 1) and NONZ (full 0): the solution report with an optional header and
// name pattern.
void DOSOLU(int32_t* wa, TVRTYPE& ctx, int32_t full) {
    if (ctx.NUMCON <= 0 && ctx.TTL <= 0) { errmsh(wa, ctx, MSG_EMPTY_MODEL); ctx.CMDLEN = 0; return; }
    char buf[2 * CMDCAP];
    int32_t hdr = 0, pat = 0;
    SOLHDR(ctx, buf, CMDCAP, hdr);
    SOLPAT(ctx, buf + hdr, CMDCAP, pat);
    OUTSOL(wa, ctx, full, buf, hdr > 0 ? hdr : 1, hdr, buf + hdr, pat > 0 ? pat : 1, pat);
}

// COMMND - the command interpreter: reads command lines, matches their words against CMDTAB,
// applies the hidden-model rule and the count of consecutive bad commands, and dispatches.
#include <csignal>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include "commands/commands.h"
#include "solve/reports.h"
#include "solve/solver.h"
#include "core/clock.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/params.h"
#include "core/streams.h"
#include "core/timecheck.h"
#include "core/workarray.h"
#include "solve/solver.h"

namespace {
// The command line as the line reader would echo it in batch or echo mode; the command
// line is read without echo so that a password typed after HIDE or DBPWD never shows.
void echo(TVRTYPE& ctx, int32_t cmd) {
    if (ctx.BATFLG <= 0 && parwrk(ctx).ECHOIN <= 0) return;
    int32_t n = ctx.CMDLEN;
    if (cmd == C_HIDE || cmd == C_DBPWD) n = SKIPWD(ctx, 0) - 1;
    int32_t p = 2;
    while (p <= n && ctx.CMDRAW[p - 1] == ' ') ++p;
    char c = p <= n ? ctx.CMDRAW[p - 1] : ' ';
    std::string l = ctx.PRMCMD[0] == c && ctx.PRMCMD[1] == ' ' ? std::string() : std::string(ctx.PRMCMD, 2);
    l.append(ctx.CMDRAW, static_cast<size_t>(n > 198 ? 198 : n));
    WRTLIN(ctx, ctx.SCRUNT, l.c_str(), static_cast<int32_t>(l.size()));
}

// The no-model test of the commands that need model text.
bool nomodel(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.NLINES >= 1) return false;
    errmsh(wa, ctx, MSG_NO_MODEL);
    ctx.CMDLEN = 0;
    return true;
}

void solve(int32_t* wa, TVRTYPE& ctx, int32_t mode) { SOLVER(wa, ctx, mode, " ", 1); }

// SMPS and SMPI: a file name that can be written, then the solver's file output. The file is
// tried as a replacing stream that is then dropped, so that one the solver never gets to write
// (no model, a syntax error) stays as it was, or is never made.
void solvefile(int32_t* wa, TVRTYPE& ctx, int32_t mode) {
    int32_t stream = 0;
    CMDOPN(ctx, stream, 3);
    if (stream == 0) return;
    strm_close(stream);
    SOLVER(wa, ctx, mode, ctx.CMDRAW, static_cast<int32_t>(std::strlen(ctx.CMDRAW)));
}

// stopped - the message of a run that a signal ends, with the signal's name.
void stopped(int32_t* wa, TVRTYPE& ctx) {
    const char* name = ctx.STOPSG == SIGTERM ? "SIGTERM" : ctx.STOPSG == SIGHUP ? "SIGHUP" : "";
    setmsgtxt(ctx, name);
    ctx.MSGINT[0] = ctx.STOPSG;
    errmsh(wa, ctx, MSG_RUN_STOPPED);
}

void help(TVRTYPE& ctx, int32_t topic) {
    int32_t unit = ctx.SCRUNT;
    DOHELP(ctx, topic, unit);
    if (ctx.OUTUNT != ctx.SCRUNT) { unit = ctx.OUTUNT; DOHELP(ctx, topic, unit); }
}
// commands - reads and runs commands until QUIT or the batch give-up.
// Long: the command loop's one switch, a case of a line or two per command word.
void commands(int32_t* wa, TVRTYPE& ctx) {
    const int32_t zero = 0, minus1 = -1;
    int32_t nbad = 0;
    for (;;) {
        ctx.CMDLEN = 0;
        ctx.CMDPOS = 0;
        ctx.PAGCNT = 0;
        DUINCM(&ctx.HOSTWD, &zero);
        PRINTB();
        int32_t freew = -ctx.MFREEW;
        STSMEM(&freew, &ctx.MSIZE);
        std::memcpy(ctx.PRMCUR, ctx.PRMCMD, 2);
        ctx.RSPFLG = 0;
        // The command word: read without echo (see echo above).
        GETLIN(ctx, ctx.PRMCUR, 1, 3);
        if (ctx.STOPSG != 0) {   // the host was asked to end the run: the last command is whole
            stopped(wa, ctx);
            return;
        }
        if (ctx.CMDLEN == 0) continue;
        std::memcpy(ctx.PRMCUR, ctx.PRMQST, 2);
        int32_t cmd = 0;
        int32_t how = CMDMAT(ctx.CMDLIN, ctx.CMDLEN, ctx.CMDPOS, cmd);
        echo(ctx, how <= MATCH_PREFIX ? cmd : 0);
        // HELP takes its topic word through the same matcher.
        int32_t topic = -1;
        if (how <= MATCH_PREFIX && cmd == C_HELP) {
            if (how == MATCH_EXACT) nbad = 0;
            int32_t e = SKIPWD(ctx, 1);
            while (e <= ctx.CMDLEN && ctx.CMDLIN[e - 1] == ' ') ++e;
            if (e > ctx.CMDLEN) {
                help(ctx, 0);
                continue;
            }
            ctx.CMDPOS = e;
            how = CMDMAT(ctx.CMDLIN, ctx.CMDLEN, ctx.CMDPOS, topic);
        }
        if (how >= MATCH_NONE) {
            int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
            int32_t n = ctx.CMDLEN - p + 1;
            setmsgtxt(ctx, ctx.CMDLIN + p - 1, n > 64 ? 64 : n);
            errmsh(wa, ctx, how == MATCH_NONE ? MSG_INVALID_COMMAND : MSG_AMBIGUOUS_COMMAND);
            if (++nbad < 6) continue;
            if (ctx.BATFLG > 0) { errmsh(wa, ctx, MSG_BATCH_ERRORS); return; }
            nbad = 0;
            if (ctx.INPUNT == ctx.TRMUNT) continue;
            errmsh(wa, ctx, MSG_TOO_MANY_ERRORS);
            CLSTAK(ctx);
            continue;
        }
        if (how == MATCH_EXACT) nbad = 0;
        if (topic >= 0) { help(ctx, topic); continue; }
        if (ctx.HIDMOD == 1 && CMDTAB[cmd].hidden == 0) { errmsh(wa, ctx, MSG_HIDDEN); continue; }
        ctx.PAGCNT = 0;
        DUINCM(&ctx.HOSTWD, &minus1);
        PRINTB();
        int32_t st = 0, zerolen = 0;
        INTMARK(ctx);
        switch (cmd) {
        case C_MODEL: CLRHID(ctx); MODENT(0, wa, ctx, "", 0, 0); break;
        case C_HMODEL:
            ctx.HIDMOD = 1;
            ctx.TRCLVL = 0;
            std::memset(ctx.HIDPWD, ' ', sizeof ctx.HIDPWD);
            MODENT(0, wa, ctx, "", 0, 1);
            break;
        case C_EXT: if (!nomodel(wa, ctx)) MODENT(1, wa, ctx, "", 0, 0); break;
        case C_LOOK: {
            if (nomodel(wa, ctx)) break;
            SKIPWD(ctx, 1);
            int32_t first = 0, last = 0;
            RDRNG(wa, ctx, first, last);
            ctx.PAGCNT = 0;
            if (first == 0) break;
            int32_t m0 = 0, fl = LFALSE;
            SKIPLN(ctx, ctx.OUTUNT, 1);
            LOOK2(wa, ctx, first, last, m0, ctx.HIDPWD, fl);
            SKIPLN(ctx, ctx.OUTUNT, 1);
            break;
        }
        case C_DEL: {
            if (nomodel(wa, ctx)) break;
            SKIPWD(ctx, 1);
            int32_t first = 0, last = 0;
            RDRNG(wa, ctx, first, last);
            if (first == 0) { errmsh(wa, ctx, MSG_DISREGARDED); ctx.CMDLEN = 0; break; }
            DELLIN(wa, ctx, first, last);
            break;
        }
        case C_ALT:
            if (nomodel(wa, ctx)) break;
            DOALT(wa, ctx);
            if (ctx.NLINES >= 1) {   // the character store is cut to its use
                int32_t cap = iget(wa, ctx, ctx.HTXLIN, ctx.NLINES + 1);
                if (setblk(ELCHR, cap, wa, ctx, ctx.HTXCHR) == BLKOK) ctx.TXCCAP = cap;
            }
            break;
        case C_QUIT: DUINCM(&ctx.HOSTWD, &zero); PRINTB(); return;
        case C_COM:
        case C_CAT: {
            int32_t mode1 = cmd == C_CAT ? 1 : 0;
            DOCAT(ctx, ctx.SCRUNT, mode1);
            if (ctx.OUTUNT != ctx.SCRUNT) DOCAT(ctx, ctx.OUTUNT, mode1);
            break;
        }
        case C_TAKE: DOTAKE(wa, ctx); break;
        case C_GO: solve(wa, ctx, SMGO); break;
        case C_GENL: solve(wa, ctx, SMGENL); break;
        case C_GEN: solve(wa, ctx, SMGEN); break;
        case C_STATS: solve(wa, ctx, SMSTATS); break;
        case C_PICTURE: solve(wa, ctx, SMPICT); break;
        case C_SMPS: solvefile(wa, ctx, SMSMPS); break;
        case C_SMPI: solvefile(wa, ctx, SMSMPI); break;
        case C_DIV: DODIVE(ctx, zerolen, ctx.CMDRAW, st); break;
        case C_RVRT:
        case C_REV: DORVRT(ctx); break;
        case C_TRACE: DOTRAC(wa, ctx); break;
        case C_EDIT: errmsh(wa, ctx, MSG_NO_COMMAND); ctx.CMDLEN = 0; break;
        case C_SOLU: if (!nomodel(wa, ctx)) DOSOLU(wa, ctx, 1); break;
        case C_NONZ: if (!nomodel(wa, ctx)) DOSOLU(wa, ctx, 0); break;
        case C_SAVE: DOSAVE(wa, ctx); break;
        case C_PAGE: DOPAGE(wa, ctx); break;
        case C_IPTOL: DOIPTL(wa, ctx); break;
        case C_RANGE: DORANGE(wa, ctx); break;
        case C_TERS: parwrk(ctx).TERSEO = 1; break;
        case C_VERB: parwrk(ctx).TERSEO = 0; break;
        case C_BAT: ctx.BATFLG = ctx.BATFLG - 1 < 0 ? 1 - ctx.BATFLG : ctx.BATFLG - 1; break;   // |flag - 1|
        case C_MEM: DOMEM(ctx); break;
        case C_CLRMEM: INTMEM(wa, ctx); break;
        case C_PAUS: DOPAUS(ctx); break;
        case C_TIME: DOTIME(ctx); break;
        case C_MIN:
        case C_MAX: DOMNMX(wa, ctx); break;
        case C_BIP: DOBIP(ctx); break;
        case C_WIDTH: DOWIDT(wa, ctx); break;
        case C_HIDE: DOHIDE(wa, ctx); break;
        case C_SET: DOSET(wa, ctx); break;
        case C_FREEZE: DOFRZE(wa, ctx); break;
        case C_RMPS:
        case C_FRMPS: { int32_t fixed = cmd == C_RMPS ? 1 : 0; RDMPS(ctx, wa, fixed); break; }
        case C_DBUID: DODBID(ctx, 0); break;
        case C_DBPWD: DODBID(ctx, 1); break;
        case C_DEBUG: DODEBUG(wa, ctx); break;
        default: break;
        }
        FLSOUT(ctx);
    }
}
}  // namespace

void COMMND(int32_t* wa, TVRTYPE& ctx, int32_t& mode) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    ctx.HOSTWD = mode;
    if (ctx.CMDT0 == 0) ctx.CMDT0 = monotonic_csec();
    // Running out of memory is a message of the command that needed it, never the end.
    for (;;) {
        try {
            commands(wa, ctx);
            return;
        } catch (const std::bad_alloc&) {
            errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
        } catch (const std::length_error&) {
            errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
        }
        FLSOUT(ctx);
    }
}

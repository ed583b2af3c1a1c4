// The diagnosis of infeasible and unbounded linear models (DEBUG): the solver library finds an
// irreducible infeasible set of rows and bounds, or an irreducible unbounded set of variables,
// and the set is printed in its sufficient and its necessary part.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include "perva.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "model/modtext.h"
#include "core/numfmt.h"
#include "solve/loaded.h"
#include "core/num2tx.h"
#include "core/timecheck.h"
#include "solve/reports.h"
#include "solve/solver.h"

namespace {

pvModel mdl(const TVRTYPE& ctx) { return reinterpret_cast<pvModel>(ctx.SLVMOD); }

// regenerate - generates the model afresh (no solve), quietly, with the structural analyser's
// fixing on or off; SOLVER's result.
int32_t regenerate(int32_t* wa, TVRTYPE& ctx, int32_t subout) {
    CtxParams& par = parwrk(ctx);
    int32_t keep = par.SUBOUT, regen = par.MREGEN, msgoff = ctx.MSGOFF, mode = SMGENONLY;
    par.SUBOUT = subout;
    par.MREGEN = 2;
    ctx.MSGOFF = msgoff | 1;
    int32_t result = SOLVER(wa, ctx, mode, " ", 1);
    par.SUBOUT = keep;
    par.MREGEN = regen;
    ctx.MSGOFF = msgoff;
    return result;
}

// asksUser - true when generating the model may ask the user (a value typed at run time, a
// @USER result, a @WARN decision): its text holds "?", "@USER" or "@WARN" anywhere.
bool asksUser(int32_t* wa, const TVRTYPE& ctx) {
    for (int32_t n = 1; n <= ctx.NLINES; ++n) {
        const char* chars = nullptr;
        int32_t len = modline(wa, ctx, n, chars);
        std::string line(chars ? chars : "", chars ? len : 0);
        for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (line.find('?') != std::string::npos || line.find("@USER") != std::string::npos ||
            line.find("@WARN") != std::string::npos)
            return true;
    }
    return false;
}

// The work blocks of one diagnosis, released on every path.
struct Debug {
    int32_t* wa;
    TVRTYPE& ctx;
    int32_t hrows = 0, hcols = 0, hkinds = 0, hlo = 0, hup = 0;
    bool bar = false;
    bool whole = false;   // the model was generated without the structural analyser's fixing

    int* ints(int32_t h) { return reinterpret_cast<int*>(blkbase(wa, ctx, h)); }
    double* dbls(int32_t h) { return reinterpret_cast<double*>(blkbase(wa, ctx, h)); }
    void line(const std::string& s) { WRTLIN(ctx, ctx.OUTUNT, s.data(), static_cast<int32_t>(s.size())); }
    void failed(const char* routine, int32_t code) {
        setmsgtxt(ctx, routine);
        ctx.MSGINT[0] = code;
        errmsh(wa, ctx, MSG_SOLVER_API);
    }
    void finish() {
        for (int32_t* h : {&hrows, &hcols, &hkinds, &hlo, &hup}) {
            RLSBLK(ctx, *h);
            *h = 0;
        }
        if (whole) regenerate(wa, ctx, parwrk(ctx).SUBOUT);
        if (bar) TSBREMV();
        const int32_t zero = 0, one = 1;
        int32_t intr = 0;
        STSGNC(&ctx.HOSTWD, &zero, &one, &intr);
    }
};

// stopper - the search's call-back: the status record to the host, and back to the library the
// user's interrupt request or the run's time limit.
int stopper(pvModel, int, void* data) {
    TVRTYPE& ctx = *static_cast<TVRTYPE*>(data);
    NWATSUPC(&ctx.HOSTWD, ctx.SLVSTI, ctx.SLVSTR);
    return SLVSTP(ctx);
}

// find - the library's search for an infeasible or an unbounded set, which the interrupt and the
// time limit stop; the library's code.
int find(pvModel m, bool infeasible, TVRTYPE& ctx) {
    int code = PVsetCallback(m, stopper, &ctx);
    if (code == 0) code = infeasible ? PVfindIIS(m, 15) : PVfindIUS(m, 15);
    PVsetCallback(m, nullptr, nullptr);
    return code;
}

// status - the library's status of the loaded model; false after message 191.
bool status(Debug& d, int& st) {
    int code = PVgetModelIntParameter(mdl(d.ctx), PVPAR_STATUS, &st);
    if (code != 0) d.failed("PVgetModelIntParameter", code);
    return code == 0;
}

// bound - a bound's magnitude as the bound lines show it.
std::string bound(TVRTYPE& ctx, double v) {
    double a = std::fabs(v);
    if (a >= 1e8) return fmt_e(a, 16, 6);
    char f[15];
    int32_t n = NUM2TX(ctx, a, f);
    return std::string(f + 15 - n, n);
}

// diagnose - steps after the checks: the set, then its rows and bounds.
void diagnose(Debug& d, int st, int ncols, int nrows) {
    TVRTYPE& ctx = d.ctx;
    int32_t* wa = d.wa;
    pvModel m = mdl(ctx);
    // a set may hold both bounds of one column: room for two per column
    if (setblk_whole(ELINT, std::max(nrows, 1), wa, ctx, d.hrows) != BLKOK ||
        setblk_whole(ELINT, std::max(2 * ncols, 1), wa, ctx, d.hcols) != BLKOK ||
        setblk_whole(ELINT, std::max(2 * ncols, 1), wa, ctx, d.hkinds) != BLKOK) {
        errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
        return;
    }
    const int32_t zero = 0, range = 1;
    int32_t intr = 0;
    STSGNC(&ctx.HOSTWD, &zero, &zero, &intr);
    const char cap[] = " Debugging ...";
    TSBPOST(&ctx, &range, cap, static_cast<int>(sizeof cap - 1));
    d.bar = true;
    // The library checks its sets: it finds none in a model that its checks find feasible
    // (infeasible, for an unbounded set) or bounded, whatever the status said; the other kind
    // of set is then looked for, and a model with neither is not one to debug.
    bool infeasible = st == PVSTATUS_INFEASIBLE;
    int sr = 0, nr = 0, sb = 0, nb = 0;
    for (int attempt = 0; attempt < 2 && nr + nb == 0; ++attempt) {
        if (attempt == 1) infeasible = !infeasible;
        int code = find(m, infeasible, ctx);
        if (code == 0) {
            if (infeasible) code = PVgetIIS(m, &sr, &nr, d.ints(d.hrows), &sb, &nb, d.ints(d.hcols), d.ints(d.hkinds));
            else code = PVgetIUS(m, &sb, &nb, d.ints(d.hcols));
        }
        if (ISINTR(code)) {
            errmsh(wa, ctx, MSG_SOLVER_INTERRUPT);
            return;
        }
        if (code != 0) {
            d.failed(infeasible ? "PVfindIIS" : "PVfindIUS", code);
            return;
        }
    }
    if (nr + nb == 0) {
        errmsh(wa, ctx, MSG_DEBUG_NEEDS_LP);
        return;
    }
    SETPANE0LOCK("", 0);
    bool names = parwrk(ctx).TERSEO != 0 || ctx.HIDMOD == 1;   // the formulation would show a hidden model
    if (sr >= 1) {
        SKIPLN(ctx, ctx.OUTUNT, 1);
        d.line(" Sufficient Rows:");
    }
    for (int i = 1; i <= nr; ++i) {
        if (i == sr + 1) {
            SKIPLN(ctx, ctx.OUTUNT, 1);
            d.line(" Necessary Rows:");
        }
        int32_t k = iget(wa, ctx, d.hrows, i);
        if (names) d.line(" " + GROWNM(wa, ctx, ROWMAP(wa, ctx, k)));
        else GENREP(wa, ctx, -1, k + 2, k + 2, 0);
    }
    if (nb >= 1) {
        SKIPLN(ctx, ctx.OUTUNT, 1);
        if (infeasible) {
            if (setblk_whole(ELDBL, std::max(ncols, 1), wa, ctx, d.hlo) != BLKOK ||
                setblk_whole(ELDBL, std::max(ncols, 1), wa, ctx, d.hup) != BLKOK) {
                errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
                return;
            }
            int code = PVgetLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               d.dbls(d.hlo), d.dbls(d.hup));
            if (code != 0) {
                d.failed("PVgetLPBounds", code);
                return;
            }
        }
        if (sb >= 1) d.line(infeasible ? " Sufficient Variable Bounds:" : " Sufficient Variables:");
        for (int i = 1; i <= nb; ++i) {
            if (i == sb + 1) {
                SKIPLN(ctx, ctx.OUTUNT, 1);
                d.line(infeasible ? " Necessary Variable Bounds:" : " Necessary Variables:");
            }
            int32_t k = iget(wa, ctx, d.hcols, i);
            std::string s = " " + VARNAM(wa, ctx, COLMAP(wa, ctx, k));
            if (infeasible) {
                bool lower = iget(wa, ctx, d.hkinds, i) == -1;
                double b = dget(wa, ctx, lower ? d.hlo : d.hup, k + 1);
                s += lower ? " >= " : " <= ";
                s += (b < 0 ? "-" : " ") + bound(ctx, b);
            }
            d.line(s);
        }
    }
    if (nr + nb >= 1) SKIPLN(ctx, ctx.OUTUNT, 1);
}

}  // namespace

// ROWMAP - the generated row of the library's constraint row k (from 0).
int32_t ROWMAP(int32_t* wa, TVRTYPE& ctx, int32_t k) { return LROWGN(wa, ctx, k + 2); }

// COLMAP - the VARTAB entry of the library's column k (from 0).
int32_t COLMAP(int32_t* wa, TVRTYPE& ctx, int32_t k) { return LCOLVR(wa, ctx, k + 1); }

// SOLVM0 - generates the model (no solve) unless its text is unchanged; SOLVER's result.
int32_t SOLVM0(int32_t* wa, TVRTYPE& ctx) {
    int32_t regen = parwrk(ctx).MREGEN, mode = SMGENONLY;
    parwrk(ctx).MREGEN = 0;
    int32_t result = SOLVER(wa, ctx, mode, " ", 1);
    parwrk(ctx).MREGEN = regen;
    return result;
}

// DBGSLV - the model solved once more without presolve, terse and without messages but those of
// the solve's failure; false when the solve failed. The caller marks the solve as the extra one.
bool DBGSLV(int32_t* wa, TVRTYPE& ctx) {
    CtxParams& par = parwrk(ctx);
    int32_t reduce = par.REDUCE, terse = par.TERSEO, regen = par.MREGEN, msgoff = ctx.MSGOFF, mode = SMGO;
    par.REDUCE = 0;
    par.TERSEO = 1;
    par.MREGEN = 0;
    ctx.MSGOFF = msgoff | 1;
    SOLVER(wa, ctx, mode, " ", 1);
    bool failed = ctx.SLVRTY & 2;
    ctx.SLVRTY &= ~2;
    par.REDUCE = reduce;
    par.TERSEO = terse;
    par.MREGEN = regen;
    ctx.MSGOFF = msgoff;
    return !failed;
}

// GETDIM - true when the loaded model is linear; error 1 (code in MSGINT 1) when the library
// fails.
bool GETDIM(TVRTYPE& ctx, int32_t& error) {
    int nv = 0, nc = 0, lnz = 0, qnz = 0, nlc = 0, nlo = 0;
    int code = PVgetDimensions(mdl(ctx), &nv, &nc, &lnz, &qnz, &nlc, &nlo, nullptr, nullptr);
    error = code != 0 ? 1 : 0;
    if (code != 0) ctx.MSGINT[0] = code;
    return code == 0 && qnz == 0 && nlc == 0 && nlo == 0;
}

// DODEBUG - the DEBUG command.
void DODEBUG(int32_t* wa, TVRTYPE& ctx) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    Debug d{wa, ctx};
    auto stop = [&](int32_t msg) {
        if (msg >= 0) errmsh(wa, ctx, msg);
        d.finish();
    };
    if (MODCHK(wa, ctx, LTRUE) != 0) return stop(-1);
    if (!(SOLVM0(wa, ctx) & 1)) return stop(MSG_NO_SOLUTION);
    if (ctx.NROWS <= 0 && ctx.NVARS <= 0) return stop(MSG_DEBUG_NEEDS_LP);
    if (ctx.SLVMOD == 0) return stop(MSG_NO_SOLUTION);
    if (ctx.NINTV > 0) return stop(MSG_DEBUG_INTEGER);
    int32_t err = 0;
    bool linear = GETDIM(ctx, err);
    if (err != 0) {
        d.failed("PVgetDimensions", ctx.MSGINT[0]);
        return stop(-1);
    }
    if (!linear) return stop(MSG_DEBUG_NEEDS_LP);
    int st = 0;
    if (!status(d, st)) return stop(-1);
    // A model solved to its optimum, fixing or not, has no set: it keeps its solution.
    if (st == PVSTATUS_GLOBAL_OPTIMUM || st == PVSTATUS_OPTIMAL) return stop(MSG_DEBUG_NEEDS_LP);
    // The rows that the structural analyser solved are gone from the loaded model, and with them
    // the reason why their variables hold their values: the diagnosis is of the model generated
    // without that fixing, when it is a linear one, and the model is generated as before at the
    // end. A model whose generation asks the user is not generated again.
    if (ctx.NFIXVR > 0 && !asksUser(wa, ctx)) {
        d.whole = (regenerate(wa, ctx, 0) & 1) && GETDIM(ctx, err) && err == 0;
        if (!d.whole && !(regenerate(wa, ctx, parwrk(ctx).SUBOUT) & 1)) return stop(MSG_NO_SOLUTION);
        if (!status(d, st)) return stop(-1);
    }
    if (st == PVSTATUS_NO_SOLUTION) return stop(MSG_NO_SOLUTION);
    if (st == PVSTATUS_GLOBAL_OPTIMUM || st == PVSTATUS_OPTIMAL) return stop(MSG_DEBUG_NEEDS_LP);
    if (st != PVSTATUS_INFEASIBLE && st != PVSTATUS_UNBOUNDED) {
        int32_t retry = ctx.SLVRTY;
        ctx.SLVRTY = 1;   // the solve driver hands the outcome back without reporting it
        bool solved = DBGSLV(wa, ctx);
        ctx.SLVRTY = retry;
        if (!solved) return stop(-1);   // the failure was reported (or the user cancelled)
        if (!status(d, st)) return stop(-1);
        if (st != PVSTATUS_INFEASIBLE && st != PVSTATUS_UNBOUNDED) return stop(MSG_DEBUG_NEEDS_LP);
    }
    int ncols = 0, nrows = 0, x = 0;
    int code = PVgetDimensions(mdl(ctx), &ncols, &nrows, &x, &x, &x, &x, nullptr, nullptr);
    if (code != 0) {
        d.failed("PVgetDimensions", code);
        return stop(-1);
    }
    diagnose(d, st, ncols, nrows);
    d.finish();
}

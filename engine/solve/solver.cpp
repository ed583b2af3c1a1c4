// The solve command and the solve driver: generation, the action of each mode, and the solve
// itself with the solution copied back into the scalar model and the outcome printed.
#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>
#include "perva.h"
#include "compiler/filtab.h"
#include "core/clock.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/timecheck.h"
#include "core/workarray.h"
#include "generator/genmod.h"
#include "generator/gensta.h"
#include "generator/rowval.h"
#include "model/scalar_model.h"
#include "solve/outops.h"
#include "solve/reports.h"
#include "solve/solver.h"
#include "core/status.h"

extern "C" int SLVCBK(pvModel model, int loc, void* data);

namespace {

pvModel mdl(const TVRTYPE& ctx) { return reinterpret_cast<pvModel>(ctx.SLVMOD); }

// Nothing was handed to the library: every row was used up by the structural analyser.
bool noexplicit(const TVRTYPE& ctx) { return ctx.NUMCON - ctx.NFIXVR <= 0; }

void memreport(TVRTYPE& ctx) {
    int32_t freew = -ctx.MFREEW;
    STSMEM(&freew, &ctx.MSIZE);
}

void pane(const char* text) { SETPANE0LOCK(text, static_cast<int>(std::strlen(text))); }

// The outcome lines go to the output unit and again to the screen when output is diverted.
void outline(TVRTYPE& ctx, const std::string& s) {
    WRTLIN(ctx, ctx.OUTUNT, s.data(), static_cast<int32_t>(s.size()));
    if (ctx.OUTUNT != ctx.SCRUNT) WRTLIN(ctx, ctx.SCRUNT, s.data(), static_cast<int32_t>(s.size()));
}
void outblank(TVRTYPE& ctx) { outline(ctx, ""); }

// stopmsg - the message of a solve that the library ended early with code: the run's time limit
// when the library's own clock ended it, or its call-back asked the stop for that; else the
// interrupt (the user's, or a limit of iterations).
int32_t stopmsg(TVRTYPE& ctx, int code) {
    bool timed = code == PVERR_TIME_LIMIT || (code == PVERR_INTERRUPTED && SLVHLT(ctx) == 2);
    return timed ? MSG_TIME_LIMIT : MSG_SOLVER_INTERRUPT;
}

// The state of one solve: work blocks, what the library reported and how it ends. The phases
// return false when the solve ends in them.
struct Solve {
    int32_t* wa;
    TVRTYPE& ctx;
    pvModel m = nullptr;
    int32_t hcol = 0, hrow = 0;
    int32_t room = 1;   // elements the two blocks were given before the solve
    bool outops = true;
    int ncol = 0, ncon = 0;   // the library's columns and rows
    int32_t sense = 0;        // the objective row's sense; 0 without one
    int status = 0;           // the library's model status
    double objective = 0.0;
    bool interrupted = false;
    bool primal = false, dual = false;   // which halves of the solution were had
    int32_t iterations = 0;
    int32_t stopped = 0;   // the fixed rows' dual prices: 0, -1 not had, or the CHKINT flag

    // fail - a failed library call: routine and code for message 191, and the solve ends.
    bool fail(const char* routine, int32_t code) {
        setmsgtxt(ctx, routine);
        ctx.MSGINT[0] = code;
        errmsh(wa, ctx, MSG_SOLVER_API);
        ctx.SOLSTS = 11;
        return stop();
    }
    bool nomemory() {
        errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
        ctx.SOLSTS = 11;
        CLRGEN(ctx);
        return stop();
    }
    bool stop() {
        if (ctx.SLVRTY & 1) ctx.SLVRTY |= 2;
        closing();
        return false;
    }
    // closing - output operations, data files, the last poll, the status display, memory. A
    // solve that ended without an outcome (no solution available, undefined arithmetic, a
    // failure or a stop short of a feasible point) leaves no point to report or write.
    void closing() {
        const int32_t s = ctx.SOLSTS;
        if (s == 6 || s == 10 || s == 11) ctx.PRIMAV = ctx.DUALAV = LFALSE;
        if (outops) {
            int32_t err = 0;
            OUTOPS(wa, ctx, err);
            if (err != 0) errmsh(wa, ctx, MSG_OUTPUT_INCOMPLETE);
        }
        CLSFTB(ctx);
        int32_t intr = 0;
        CHKINT(ctx, 0, 0, intr);
        SETPANE0UNLOCK("", 0);
        TSBREMV();
        memreport(ctx);
        RLSBLK(ctx, hcol);
        RLSBLK(ctx, hrow);
        hcol = hrow = 0;
    }
    double* block(int32_t h) { return reinterpret_cast<double*>(blkbase(wa, ctx, h)); }
    // costs - the reduced costs' block, one per element of the variable tables, cleared: it
    // exists only while there is a solution to hold.
    bool costs() {
        if (setblk_whole(ELDBL, std::max(ctx.TTL, 1), wa, ctx, ctx.HREDCS) != BLKOK) return nomemory();
        ZERODV(block(ctx.HREDCS), std::max(ctx.TTL, 1));
        return true;
    }
    // dimensions - the library's columns and rows.
    bool dimensions() {
        int x = 0;
        int code = PVgetDimensions(m, &ncol, &ncon, &x, &x, &x, &x, nullptr, nullptr);
        return code == 0 || fail("PVgetDimensions", code);
    }
    // blocks - both blocks of at least n elements, and never fewer than they had before the solve.
    bool blocks(int32_t n) {
        n = std::max(n, room);
        return (setblk(ELDBL, n, wa, ctx, hcol) == BLKOK && setblk(ELDBL, n, wa, ctx, hrow) == BLKOK) || nomemory();
    }

    void allfixed();
    bool prepare();
    bool run();
    bool readback();
    void columns();
    bool rows();
    bool ranges();
    void notes();
    void report();
};

// Variables that row r lists as fixed by the structural analyser.
template <class F>
void fixedvars(int32_t* wa, const TVRTYPE& ctx, int32_t r, F f) {
    if (ctx.HRVARS <= 0 || ctx.HROWVR <= 0) return;
    for (int32_t k = rvarst(wa, ctx, r); k < rvarst(wa, ctx, r + 1); ++k) f(ROWVAR(wa, ctx, k));
}

// Derivatives of one row by its fixed variables with NUMDRV's sign (minus the row's slope):
// from the row's own operations, by differences only where those give none.
struct RowSlopes {
    int32_t* wa;
    TVRTYPE& ctx;
    RowTape tape{};
    int32_t row = 0;
    bool exact = false;
    int32_t work = 0;   // operations since the last interrupt poll

    // of - row r is the one to differentiate; a positive CHKINT flag when the run must stop.
    int32_t of(int32_t r) {
        row = r;
        double value = 0, acc = 0;
        int32_t status = 0;
        EVLROW(wa, ctx, r, value, status, acc, &tape);
        exact = status == 0 && tape.derive(ctx);
        work += tape.steps() + 1;
        if (work < LOOPSTEP) return 0;
        work = 0;
        int32_t flag = 0;
        CHKINT(ctx, 2, ctx.NUMCON, flag);
        return flag > 0 ? flag : 0;
    }
    // by - the derivative by v; false when it cannot be had.
    bool by(int32_t v, double& d) {
        if (exact) {
            d = -tape.derivative(v);
            return true;
        }
        int32_t e = 0;
        NUMDRV(wa, ctx, row, v, d, e);
        work += 64;
        return e == 0;
    }
};

// fixedduals - dual prices of the rows that fixed variables, from the explicit rows' prices:
// 0, -1 when a derivative could not be had, or the CHKINT flag that stopped it.
int32_t fixedduals(int32_t* wa, TVRTYPE& ctx, int32_t sense) {
    auto dual = [&](int32_t r) { return rdual(wa, ctx, r); };
    auto setdual = [&](int32_t r, double v) { dput(wa, ctx, ctx.HRDUAL, r, v); };
    auto fixer = [&](int32_t v) { return ROWORD(wa, ctx, colinv(wa, ctx, v)); };
    auto listed = [&](int32_t r) { return ctx.HRVARS > 0 && ctx.HROWVR > 0 && rvarst(wa, ctx, r) < rvarst(wa, ctx, r + 1); };
    for (int32_t p = 1; p <= ctx.NFIXVR; ++p) setdual(ROWORD(wa, ctx, p), 0.0);
    setdual(ctx.OBJROW, ctx.SOLSTS == 3 || ctx.SOLSTS == 8 ? 0.0 : -double(sense));
    RowSlopes slope{wa, ctx};
    bool ok = true;
    for (int32_t p = ctx.NFIXVR + 1; p <= ctx.NUMCON && ok; ++p) {
        int32_t r = ROWORD(wa, ctx, p);
        if (dual(r) == 0.0 || !listed(r)) continue;   // contributes nothing: spare the derivatives
        if (int32_t flag = slope.of(r)) return flag;
        fixedvars(wa, ctx, r, [&](int32_t v) {
            double d = 0;
            if (!ok || !(ok = slope.by(v, d))) return;
            int32_t s = fixer(v);
            setdual(s, dual(s) - d * dual(r));
        });
    }
    for (int32_t p = ctx.NFIXVR; p >= 1 && ok; --p) {
        int32_t v = COLORD(wa, ctx, p), s = ROWORD(wa, ctx, p);
        if (int32_t flag = slope.of(s)) return flag;
        double d = 0;
        if (!(ok = slope.by(v, d))) break;
        setdual(s, d == 0.0 ? 1e30 : dual(s) / d);
        if (dual(s) == 0.0) continue;
        fixedvars(wa, ctx, s, [&](int32_t w) {
            double dw = 0;
            if (!ok || w == v || !(ok = slope.by(w, dw))) return;
            int32_t t = fixer(w);
            setdual(t, dual(t) - dw * dual(s));   // as from an explicit row, whatever the sense
        });
    }
    return ok ? 0 : -1;
}

// allfixed - the outcome when the structural analyser used up every row.
void Solve::allfixed() {
    const int32_t yes = 1;
    ctx.SOLSTS = 5;
    outline(ctx, "   Feasible solution found at iteration:" + fmt_i(0, 20));
    ctx.PRIMAV = ctx.DUALAV = LTRUE;
    SAVTXT(wa, ctx, ctx.HSOLSN, ctx.LSOLSN);
    CLRSTS(&yes);
    ENDSTS(ctx);
    closing();
}

// prepare - the library model made ready: the interrupt poll, the ranges to read, parameters, the
// blocks for the solution, the call-back and the kind of solve.
bool Solve::prepare() {
    const int32_t no = 0;
    ctx.SOLSTS = 11;
    ctx.PRIMAV = ctx.DUALAV = LFALSE;
    if (!dimensions()) return false;
    if (ctx.NLINES <= 0) return false;
    CLRSTAT(&no);
    int32_t intr = 0;
    CHKINT(ctx, 0, 0, intr);
    if (intr > 0) {
        errmsh(wa, ctx, intr == 2 ? MSG_TIME_LIMIT : MSG_GEN_INTERRUPT);
        return stop();
    }
    SAVTXT(wa, ctx, ctx.HSOLSN, ctx.LSOLSN);
    pane("Solving ...");
    sense = ctx.OBJROW > 0 ? NRTYPE(wa, ctx, ctx.OBJROW) / 2 : 0;
    if (ctx.NRTSTR > 0) {
        int32_t kind = 2, err = 0;
        RTINPT(wa, ctx, kind, err);
        RLSBLK(ctx, ctx.HRTSTR);
        ctx.HRTSTR = 0;
        ctx.NRTSTR = 0;
        if (err > 0) return stop();
    }
    SETSLVPAR(ctx);
    int32_t res = 0;
    LODSTP(wa, ctx, res);
    if (res == 1) return nomemory();
    // The blocks that take the solution back are had before the solve, so that a work array
    // too small for them is reported before the solver shows any outcome.
    room = std::max({ncol, ncon, ctx.NUMCON, 1});
    if (!blocks(room)) return false;
    if (ctx.TRCLVL >= 1) {
        PVwriteMPSFile(m, "tavro.mps", 1);
        PVwritePERVAFile(m, "tavro.pvx");
        PVwriteMPIFile(m, "tavro.mpi");
    }
    if (int code = PVsetCallback(m, SLVCBK, &ctx)) return fail("PVsetCallback", code);
    SLVKIND kind = ctx.NINTV > 0 ? SKBRCH : SKPLAIN;
    if (ctx.NNLVAR > 0) {
        if (parwrk(ctx).GLOBAL >= 1) kind = SKGLOB;
        else if (parwrk(ctx).MULTIS >= 2) kind = SKMULT;
    }
    ctx.SLVKND = kind;
    const int32_t range = 1;
    const char cap[] = " Solving model ...";
    TSBPOST(&ctx, &range, cap, static_cast<int>(sizeof cap - 1));
    return true;
}

// Free heap below which the pages freed by a solve stay with the process.
constexpr size_t TRIM_AT = size_t{32} << 20;

// run - the solve itself, the library's verdict and the objective value. The extra solve ends
// here: its caller reads the outcome.
bool Solve::run() {
    bool global = ctx.SLVKND == SKGLOB;
    const char* solver = global ? "PVsolveGOP" : ctx.NINTV > 0 ? "PVsolveMIP" : "PVoptimize";
    // the solver's memory comes first: the generator's own tables and the generated matrix go
    // for the time of the solve, the free pages of the work array go back, and so do those of
    // the blocks that will take the solution
    FREGEN(wa, ctx);
    RLSGMT(ctx);
    FREPAGES(wa, ctx);
    DROPPAGES(wa, ctx, hcol);
    DROPPAGES(wa, ctx, hrow);
    int code;
    if (global) code = PVsolveGOP(m, &status);
    else if (ctx.NINTV > 0) code = PVsolveMIP(m, &status);
    else code = PVoptimize(m, ctx.NNLVAR > 0 ? 0 : parwrk(ctx).SOLVEL, &status);
    ENDSTS(ctx);
    PVsetCallback(m, nullptr, nullptr);
    // the solver's freed heap goes back before the matrix comes back, when there is enough of
    // it to matter: giving back a few pages costs more (each release and each page later taken
    // again is a trip into the kernel) than the memory is worth
    if (mallinfo2().fordblks >= TRIM_AT) malloc_trim(0);
    int32_t gerr = 0;
    RDGMAT(wa, ctx, gerr);
    if (gerr == 1) return nomemory();
    if (gerr != 0) {   // the routine and code are stored for the message
        errmsh(wa, ctx, MSG_SOLVER_API);
        ctx.SOLSTS = 11;
        return stop();
    }
    if (ctx.SLVRTY & 1) {
        SETPANE0UNLOCK("", 0);
        TSBREMV();
        RLSBLK(ctx, hcol);
        RLSBLK(ctx, hrow);
        // the outcome goes back unreported, but a solve that did not end (a limit, an
        // interrupt, the library's failure) is reported as what it is
        if (code != 0) {
            if (ISINTR(code)) {
                errmsh(wa, ctx, stopmsg(ctx, code));
            } else if (code == PVERR_NOT_CONVEX) {
                errmsh(wa, ctx, MSG_NOT_CONVEX);
            } else {
                setmsgtxt(ctx, solver);
                ctx.MSGINT[0] = code;
                errmsh(wa, ctx, MSG_SOLVER_API);
            }
            ctx.SLVRTY |= 2;
        }
        return false;
    }
    if (code != 0) {
        if (ISINTR(code)) {
            errmsh(wa, ctx, stopmsg(ctx, code));
            interrupted = true;
        } else if (code == PVERR_NOT_CONVEX) {
            errmsh(wa, ctx, MSG_NOT_CONVEX);
            ctx.SOLSTS = 11;
            CLRGEN(ctx);
            return stop();
        } else {
            return fail(solver, code);
        }
    }
    if (ctx.NINTV > 0) {
        code = PVgetCurrentMIPSolutionInfo(m, &objective, nullptr);
        return code == 0 || code == PVERR_NO_SOLUTION || fail("PVgetCurrentMipSolutionInfo", code);
    }
    if (status == PVSTATUS_INFORUNB) {   // a second solve tells which of the two
        ctx.SLVRTY = 1;
        bool solved = DBGSLV(wa, ctx);
        ctx.SLVRTY = 0;
        if (!solved) {
            outops = false;
            return stop();
        }
        if ((code = PVgetModelIntParameter(m, PVPAR_STATUS, &status)) != 0)
            return fail("PVgetModelIntParameter", code);
        if (status == PVSTATUS_INFORUNB) {
            errmsh(wa, ctx, MSG_SOLVER_INTERNAL);
            outops = false;
            return stop();
        }
    }
    code = PVgetInfo(m, PVINF_OBJ, &objective);
    if (code == PVERR_NO_SOLUTION) objective = 0.0;   // a status without a point
    else if (code != 0) return fail("PVgetInfo", code);
    return true;
}

// readback - the solution copied back into the scalar model, the ranges and the notes on the
// model; nothing when the solve met undefined arithmetic.
bool Solve::readback() {
    GETSTS(ctx);
    if (ctx.SOLSTS == 10) return true;
    if (int code = GETITER(ctx, iterations)) return fail("PVgetInfo", code);
    if (!dimensions() || !blocks(ncol) || !costs()) return false;
    columns();
    if (!rows() || !ranges()) return false;
    ctx.SLVSTI[SSSKIP] = 1;
    if (parwrk(ctx).TERSEO != 1) notes();
    return true;
}

// columns - values and reduced costs of the explicit variables.
void Solve::columns() {
    ZERODV(block(hcol), ncol);
    ZERODV(block(hrow), ncol);
    if (ctx.NINTV == 0) {
        primal = PVgetPrimalSolution(m, block(hcol)) == 0;
        if (parwrk(ctx).DUALCO > 0) dual = PVgetReducedCosts(m, block(hrow)) == 0;
    } else {
        primal = PVgetMIPSolution(m, &objective, block(hcol)) == 0;
        if (!primal) objective = 0.0;
        if (parwrk(ctx).DUALCO > 0) {
            pane("Running dual solver ...");
            dual = PVgetDualMIPsolution(m, nullptr, block(hrow)) == 0;
        }
    }
    if (!dual) ZERODV(block(hrow), ncol);
    for (int32_t i = 1; i <= ctx.NEXPVR && i <= ncol; ++i) {
        int32_t pos = ctx.NFIXVR + i;
        int32_t el = i > ctx.TTL - ctx.NFIXVR ? i : COLORD(wa, ctx, pos);
        if (el > ctx.TTL) continue;
        double v = dget(wa, ctx, hcol, i), rc = dget(wa, ctx, hrow, i);
        if (primal) setvarval(wa, ctx, el, v);
        dput(wa, ctx, ctx.HREDCS, el, sense == 1 ? -rc : rc);
    }
}

// rows - slacks and dual prices of the rows, those of the rows that fixed variables included.
bool Solve::rows() {
    // the blocks take the larger of the engine's and the library's row counts
    int32_t nrow = std::max({ncon, ctx.NUMCON, 1});
    if (!blocks(nrow)) return false;
    ZERODV(block(hcol), nrow);
    ZERODV(block(hrow), nrow);
    if (ctx.NINTV == 0) {
        primal = primal && PVgetSlacks(m, block(hcol)) == 0;
        dual = dual && parwrk(ctx).DUALCO > 0 && PVgetDualSolution(m, block(hrow)) == 0;
    } else {
        primal = primal && PVgetMIPSlacks(m, block(hcol)) == 0;
        if (dual && parwrk(ctx).DUALCO > 0) {
            pane("Running dual solver ...");
            dual = PVgetDualMIPsolution(m, block(hrow), nullptr) == 0;
        } else {
            dual = false;
        }
    }
    if (!dual) ZERODV(block(hrow), nrow);
    if (!primal) ZERODV(block(hcol), nrow);
    ctx.PRIMAV = primal ? LTRUE : LFALSE;
    ctx.DUALAV = dual ? LTRUE : LFALSE;
    if (ctx.HRSLAK <= 0 || ctx.HRDUAL <= 0) return true;
    if (ctx.OBJROW > 0) {
        dput(wa, ctx, ctx.HRSLAK, ctx.OBJROW, objective);
        dput(wa, ctx, ctx.HRDUAL, ctx.OBJROW, 1.0);
    }
    int32_t off = ctx.NFIXVR + (ctx.OBJROW > 0 ? 1 : 0);
    for (int32_t k = 1; k <= ncon - ctx.DUMROW; ++k) {
        int32_t r = off + k > ctx.NUMCON ? k + 1 : ROWORD(wa, ctx, off + k);
        if (r > ctx.NUMCON) continue;
        double d = dget(wa, ctx, hrow, k);
        dput(wa, ctx, ctx.HRSLAK, r, dget(wa, ctx, hcol, k));
        dput(wa, ctx, ctx.HRDUAL, r, sense == -1 ? -d : d);
    }
    if (parwrk(ctx).DUALCO != 0 && ctx.OBJROW > 0 && ctx.NFIXVR > 0 && dual) {
        pane("Computing duals ...");
        stopped = fixedduals(wa, ctx, sense);
        if (stopped != 0) ctx.DUALAV = LFALSE;
    }
    if (ctx.OBJROW > 0) dput(wa, ctx, ctx.HRDUAL, ctx.OBJROW, sense >= 0 ? 1.0 : -1.0);
    return true;
}

// ranges - the ranges of an optimal continuous solve when they were asked for.
bool Solve::ranges() {
    if (ctx.NINTV != 0 || parwrk(ctx).DUALCO < 2 || !(ctx.SOLSTS == 1 || ctx.SOLSTS == 7) || stopped > 0)
        return true;
    int32_t err = 0;
    GETRNG(wa, ctx, err);
    if (err == 1) return nomemory();
    if (err == 3) {
        errmsh(wa, ctx, MSG_SOLVER_API);
        ctx.SOLSTS = 11;
        return stop();
    }
    return true;
}

// notes - a quadratic model, and what linearization added to the model.
void Solve::notes() {
    if (ctx.NQDNZ > 0) {
        outline(ctx, " Model is quadratic.");
        outblank(ctx);
    }
    if (parwrk(ctx).LNRISE == 1) return;
    int32_t expl = ctx.NUMCON + ctx.DUMROW - ctx.NFIXVR - (ctx.OBJROW > 0 ? 1 : 0);
    int32_t added[] = {ctx.NROWS - 1 - expl, ctx.NVARS - ctx.NEXPVR - ctx.DUMROW, ctx.NINTV - ctx.NINTCL};
    if (added[0] + added[1] + added[2] <= 0) return;
    const char* label[] = {"     Constraints:", "     Variables:  ", "     Integers:   "};
    outline(ctx, "  Linearization components added:");
    for (int k = 0; k < 3; ++k)
        if (added[k] > 0) outline(ctx, label[k] + fmt_i(added[k], 12));
    outblank(ctx);
}

// report - the outcome printed; the solution's text is kept only for a solution worth showing.
void Solve::report() {
    GETSTS(ctx);
    // A variable that the analyser fixed at a root not shown to be the only one leaves both the
    // optimum and the infeasibility unproven: they hold for that root only.
    if (ctx.NUMNUR > 0 && (ctx.SOLSTS == 1 || ctx.SOLSTS == 3))
        ctx.SOLSTS = ctx.SLVSTI[SSSTAT] = ctx.SOLSTS == 1 ? 7 : 8;
    if (stopped > 0) {   // stopped while the fixed rows' dual prices were computed: the point stands
        errmsh(wa, ctx, stopped == 2 ? MSG_TIME_LIMIT : MSG_SOLVER_INTERRUPT);
        ctx.SOLSTS = ctx.SLVSTI[SSSTAT] = 5;
        interrupted = true;
    }
    std::string objline = "  Objective value:" + fmt_gexp(objective, 18, 7);
    NOEXP0(objline.data(), static_cast<int32_t>(objline.size()));
    switch (ctx.SOLSTS) {
    case 1:
    case 7:
        outline(ctx, std::string(ctx.SOLSTS == 1 ? "  Global optimal solution found at iteration:"
                                                 : "  Local optimal solution found at iteration:") +
                         fmt_i(iterations, ctx.SOLSTS == 1 ? 14 : 15));
        if (ctx.OBJROW > 0) outline(ctx, objline);
        outblank(ctx);
        break;
    case 5:
    case 9:
        if (ctx.OBJROW == 0) outline(ctx, "   Feasible solution found at iteration:" + fmt_i(iterations, 20));
        break;
    case 3: errmsh(wa, ctx, MSG_INFEASIBLE); break;
    case 8: errmsh(wa, ctx, MSG_LOCALLY_INFEASIBLE); break;
    case 4: errmsh(wa, ctx, MSG_UNBOUNDED); break;
    case 6: errmsh(wa, ctx, MSG_NO_SOLUTION_AVAILABLE); break;
    case 10: {
        int row = 0;
        ctx.MSGINT[0] = PVgetErrorRowIndex(m, &row) == 0 ? LIBROWNUM(wa, ctx, row) : -1;
        errmsh(wa, ctx, MSG_UNDEFINED_ARITHMETIC);
        break;
    }
    default:
        if (!interrupted) errmsh(wa, ctx, MSG_SOLVER_INTERNAL);
        break;
    }
    int32_t s = ctx.SOLSTS;
    if (!(s == 1 || s == 7 || (s == 5 && ctx.OBJROW == 0))) {
        RLSBLK(ctx, ctx.HSOLSN);
        ctx.HSOLSN = 0;
        ctx.LSOLSN = 0;
    }
    closing();
}

}  // namespace

// ISINTR - true for the library's codes of a solve stopped early (interrupt, time, iterations).
bool ISINTR(int32_t code) { return code == 2016 || code == 2017 || code == 2023; }

// ZERODV - n doubles set to 0.
void ZERODV(double* values, int32_t n) { std::fill(values, values + std::max(n, 0), 0.0); }

// MODCHK - 0 when the model text store holds text, else -1 (message 5 when flag is set).
int32_t MODCHK(int32_t* wa, TVRTYPE& ctx, int32_t flag) {
    bool none = ctx.NLINES <= 0 || ctx.HTXLIN <= 0 || iget(wa, ctx, ctx.HTXLIN, ctx.NLINES + 1) <= 1;
    if (none && (flag & 1)) errmsh(wa, ctx, MSG_NO_MODEL);
    return none ? -1 : 0;
}

// GETITER - the iterations of the last solve; 0, or the library's code with iterations -1.
int32_t GETITER(TVRTYPE& ctx, int32_t& iterations) {
    pvModel m = mdl(ctx);
    iterations = 0;
    static constexpr int plain[] = {PVINF_SIM_ITER, PVINF_BAR_ITER, PVINF_NLP_ITER};
    static constexpr int branch[] = {PVINF_MIP_SIM_ITER, PVINF_MIP_BAR_ITER, PVINF_MIP_NLP_ITER};
    static constexpr int global[] = {PVINF_GOP_ITER};
    std::vector<int> items(plain, plain + 3);
    if (ctx.SLVKND == SKGLOB) items.assign(global, global + 1);
    else if (ctx.SLVKND == SKBRCH) items.assign(branch, branch + 3);
    for (int item : items) {
        int n = 0;
        int code = PVgetInfo(m, item, &n);
        if (code != 0) {
            iterations = -1;
            return code;
        }
        iterations += n;
    }
    return 0;
}

// CHKSTATS - the statistics report of the generated model.
void CHKSTATS(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.NVARS <= 0 && noexplicit(ctx)) {
        errmsh(wa, ctx, MSG_EMPTY_MODEL);
        return;
    }
    int32_t result = 0;
    DOSTATS(wa, ctx, 1, result);
    if (result == 2) errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
}

// WRTMPX - the loaded model as an MPS (form 1) or MPI (form 2) file, which replaces the old one
// only once it is whole.
void WRTMPX(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t form) {
    if (MODCHK(wa, ctx, LFALSE) != 0) {
        errmsh(wa, ctx, MSG_NO_MODEL);
        return;
    }
    int32_t intr = 0;
    CHKINT(ctx, 0, 1, intr);
    int32_t result = 0;
    LDNAMS(wa, ctx, parwrk(ctx).RCMPSN, result);
    if (result == 1) { errmsh(wa, ctx, MSG_OUT_OF_MEMORY); return; }
    if (result == 2) { errmsh(wa, ctx, MSG_SOLVER_API); return; }
    int code = 0;
    const StrmPlaced placed = strm_replace_named(name, [&](const char* path) {
        code = form == 1 ? PVwriteMPSFile(mdl(ctx), path, 0) : PVwriteMPIFile(mdl(ctx), path);
        return code == 0;
    }, WAITSTOP(ctx));
    if (placed == StrmPlaced::Done) return;
    ctx.RUNERR = 1;
    if (placed == StrmPlaced::Failed && code == PVERR_CANNOT_WRITE) {
        errmsh(wa, ctx, MSG_WRITE_FAILED);
    } else if (placed == StrmPlaced::Failed) {
        setmsgtxt(ctx, form == 1 ? "PVwriteMPSFile" : "PVwriteMPIFile");
        ctx.MSGINT[0] = code;
        errmsh(wa, ctx, MSG_SOLVER_API);
    } else if (placed == StrmPlaced::NoFile) {
        setmsgtxt(ctx, name);
        errmsh(wa, ctx, MSG_CANNOT_OPEN);
    } else {
        errmsh(wa, ctx, MSG_WRITE_FAILED);
    }
}

// SOLVER - generates the model and runs the action of the mode; true when generated.
int32_t SOLVER(int32_t* wa, TVRTYPE& ctx, int32_t& mode, const char* name, int32_t) {
    const EngineHold hold(ctx);
    if (!hold.held) return LFALSE;
    int32_t result = LFALSE, intr = 0;
    const int32_t zero = 0, one = 1, yes = 1;
    if (MODCHK(wa, ctx, LTRUE) == 0) {
        CLRSTS(&yes);
        CLRSOLVETIME();
        STSGNC(&ctx.HOSTWD, &zero, &zero, &intr);
        result = GENMOD(wa, ctx);
        // no solve, no output: the records of a model compiled whole are named as skipped
        if (!(result & 1) && mode == SMGO && ctx.GENCMP == 1) OUTSKIP(wa, ctx);
        if ((result & 1) && mode != SMGENONLY) {
            ctx.CMDLEN = 0;
            ctx.CMDPOS = 1;
            bool empty = ctx.NVARS <= 0 && noexplicit(ctx);
            bool report = true;
            switch (mode) {
            case SMGO: {
                DOSOLVE(wa, ctx);
                int32_t s = ctx.SOLSTS;
                if (parwrk(ctx).TERSEO != 1 && s != 6 && s != 10 && s != 11) {
                    int32_t full = 1, nolen = 0;
                    OUTSOL(wa, ctx, full, " ", 1, nolen, " ", 1, nolen);
                }
                break;
            }
            case SMGEN:
            case SMGENL:
                if (empty) report = false;
                else GENREP(wa, ctx, 0, ctx.OBJROW > 0 ? 1 : 2, ctx.NROWS, mode == SMGENL ? 1 : 0);
                break;
            case SMSMPS: WRTMPX(wa, ctx, name, 1); break;
            case SMSMPI: WRTMPX(wa, ctx, name, 2); break;
            case SMSTATS: CHKSTATS(wa, ctx); break;
            case SMPICT:
                if (empty) errmsh(wa, ctx, MSG_EMPTY_MODEL);
                else DOPICT(wa, ctx);
                break;
            default: break;
            }
            if (report) memreport(ctx);
        }
    }
    STSGNC(&ctx.HOSTWD, &zero, &one, &intr);
    return result;
}

// DOSOLVE - solves the loaded model, copies the solution back and prints the outcome.
void DOSOLVE(int32_t* wa, TVRTYPE& ctx) {
    Solve S{wa, ctx};
    S.m = mdl(ctx);
    S.outops = !(ctx.SLVRTY & 1);
    RSTSTS(ctx);
    RNGCLR(ctx);
    // The extra solve hands its outcome back unreported; a failure of it is reported all the same.
    const int32_t msgoff = ctx.MSGOFF;
    if (ctx.SLVRTY & 1) ctx.MSGOFF &= ~1;
    if (noexplicit(ctx)) S.allfixed();   // the structural analyser solved everything
    else if (S.prepare() && S.run() && S.readback()) S.report();
    ctx.MSGOFF = msgoff;
}

// Solver progress: the solve call-back that feeds the status window and passes the user's
// interrupt back to the library, the status read-back and the final status record.
#include "perva.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "solve/solver.h"
#include "core/status.h"
#include "core/timecheck.h"

namespace {

pvModel mdl(const TVRTYPE& ctx) { return reinterpret_cast<pvModel>(ctx.SLVMOD); }

bool cbint(pvModel m, int loc, int item, int32_t& v) {
    int x = 0;
    if (PVgetCallbackInfo(m, loc, item, &x) != 0) return false;
    v = x;
    return true;
}
bool cbdbl(pvModel m, int loc, int item, double& v) { return PVgetCallbackInfo(m, loc, item, &v) == 0; }

}  // namespace

// STATOK - true when the solution status carries an acceptable point.
bool STATOK(const TVRTYPE& ctx) {
    int32_t s = ctx.SOLSTS;
    return s == 1 || s == 4 || s == 5 || s == 7 || s == 9;
}

// GETSTS - the library's solution status as the engine's status code.
void GETSTS(TVRTYPE& ctx) {
    int s = 0;
    int code = ctx.NINTV > 0 ? PVgetMIPSolutionStatus(mdl(ctx), &s) : PVgetSolutionStatus(mdl(ctx), &s);
    if (code != 0 || s == PVSTATUS_UNLOADED) return;
    if (s == 11 || s == 13 || s == 14) s = 11;
    if (s == 2) s = 1;
    if (ctx.OBJROW == 0 && (s == 1 || s == 7)) s = 5;
    ctx.SOLSTS = s;
    ctx.SLVSTI[SSSTAT] = s;
}

// ENDSTS - the last record of a solve, shown at once.
void ENDSTS(TVRTYPE& ctx) {
    ctx.SLVSTI[SSFORC] = 1;
    ctx.SLVSTI[SSSKIP] = 0;
    GETSTS(ctx);
    NWATSUPC(&ctx.HOSTWD, ctx.SLVSTI, ctx.SLVSTR);
}

// SLVCBK - the solve call-back: progress items into the status record, the record to the
// host, and the user's interrupt request or the run's time limit back to the library.
extern "C" int SLVCBK(pvModel model, int loc, void* data) {
    TVRTYPE& ctx = *static_cast<TVRTYPE*>(data);
    int32_t kind = ctx.SLVKND;
    pvModel m = kind == SKGLOB ? mdl(ctx) : model;
    GETSTS(ctx);
    ctx.SLVSTI[SSKIND] = kind;
    int32_t iter = 0;
    bool got = false;
    if (kind == SKGLOB) {
        int x = 0;
        got = PVgetInfo(m, PVINF_GOP_ITER, &x) == 0;
        iter = x;
    } else {
        const int items3[] = {PVINF_MIP_SIM_ITER, PVINF_MIP_BAR_ITER, PVINF_MIP_NLP_ITER};
        const int items4[] = {PVINF_BAR_ITER, PVINF_SIM_ITER, PVINF_NLP_ITER};
        for (int k = 0; k < 3; ++k) {
            int32_t v = 0;
            if (cbint(m, loc, kind == SKBRCH ? items3[k] : items4[k], v)) {
                got = true;
                iter += v;
            }
        }
    }
    if (got) ctx.SLVSTI[SSITER] = iter;
    double d = 0;
    if (cbdbl(m, loc, PVINF_INFEASIBILITY, d)) {
        if (d < 0 ? -d < parwrk(ctx).CUTOFF : d < parwrk(ctx).CUTOFF) {
            if (STATOK(ctx)) d = 0;
        }
        ctx.SLVSTR[SRINFS] = d;
    }
    if (ctx.OBJROW != 0 && cbdbl(m, loc, PVINF_OBJ, d)) ctx.SLVSTR[SROBJ] = d;
    int32_t n = 0;
    switch (kind) {
    case SKBRCH:
        if (cbint(m, loc, PVINF_MIP_BRANCHES, n)) ctx.SLVSTI[SSSTEP] = n;
        if (cbint(m, loc, PVINF_MIP_ACTIVE, n)) ctx.SLVSTI[SSACTV] = n;
        if (cbdbl(m, loc, PVINF_MIP_BOUND, d)) ctx.SLVSTR[SRBND] = d;
        if (cbdbl(m, loc, PVINF_MIP_BEST_OBJ, d)) ctx.SLVSTR[SRBEST] = d;
        break;
    case SKGLOB:
        if (cbdbl(m, loc, PVINF_GOP_BEST, d)) ctx.SLVSTR[SRBEST] = d;
        if (cbdbl(m, loc, PVINF_GOP_BOUND, d)) ctx.SLVSTR[SRBND] = d;
        if (cbint(m, loc, PVINF_GOP_BRANCHES, n) && n > ctx.SLVSTI[SSSTEP]) ctx.SLVSTI[SSSTEP] = n;
        if (cbint(m, loc, PVINF_GOP_ACTIVE, n) && n > ctx.SLVSTI[SSACTV]) ctx.SLVSTI[SSACTV] = n;
        break;
    case SKMULT:
        if (cbint(m, loc, PVINF_MSW_STARTS, n) && n > ctx.SLVSTI[SSSTEP]) ctx.SLVSTI[SSSTEP] = n;
        if (cbdbl(m, loc, PVINF_MSW_BEST, d)) ctx.SLVSTR[SRBEST] = d;
        break;
    default:
        ctx.SLVSTI[SSSTEP] = -1;
        ctx.SLVSTI[SSACTV] = -1;
        ctx.SLVSTR[SRBND] = 0.0;
        ctx.SLVSTR[SRBEST] = 0.0;
        break;
    }
    ctx.SLVSTI[SSMCLS] = ctx.MODCLS;
    NWATSUPC(&ctx.HOSTWD, ctx.SLVSTI, ctx.SLVSTR);
    return SLVSTP(ctx);
}

// The solver library's environment, the engine's parameters copied into it, the starting point
// of a solve and the numeric derivative of a row.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "perva.h"
#include "core/ctx_params.h"
#include "core/memory.h"
#include "core/msgtab.h"
#include "core/messages.h"
#include "model/scalar_model.h"
#include "generator/rowval.h"
#include "solve/reports.h"
#include "solve/solver.h"

namespace {

pvEnv env(const TVRTYPE& ctx) { return reinterpret_cast<pvEnv>(ctx.SLVENV); }
pvModel mdl(const TVRTYPE& ctx) { return reinterpret_cast<pvModel>(ctx.SLVMOD); }

// Where a parameter goes: the environment, the model, or both (environment first).
enum Level : int32_t { LE = 1, LM = 2, LEM = 3 };

struct SolverParam {
    int32_t id;                          // the library's parameter (PVPAR_* of perva.h)
    Level level;
    bool real;
    const char* name;                    // parameter named in a message 191; the library's number
                                         // where no engine parameter sets it
    double (*value)(const TVRTYPE&);
};

int32_t cutmask(const TVRTYPE& c) {
    static constexpr int32_t CtxParams::*bits[] = {
        &CtxParams::GUBCTS, &CtxParams::FLWCTS, &CtxParams::LFTCTS, &CtxParams::PLOCTS,
        &CtxParams::DISCTS, &CtxParams::KNPCTS, &CtxParams::LATCTS, &CtxParams::GOMCTS,
        &CtxParams::COFCTS, &CtxParams::GCDCTS, &CtxParams::OBJCTS, &CtxParams::BASCTS};
    int32_t m = 0, bit = 2;
    for (auto f : bits) {
        if (parwrk(c).*f != 0) m |= bit;
        bit <<= 1;
    }
    return m;
}

int32_t multistarts(const TVRTYPE& c) {
    if (c.NNLVAR <= 0) return 1;
    if (parwrk(c).MULTIS > 0) return parwrk(c).MULTIS;
    return c.NROWS + c.NVARS <= 12 ? 5 : 1;
}

int32_t prblvl(int32_t v) { return v == 0 ? 510 : v == 1 ? 0 : v == 7 ? 638 : v * v + 62; }
int32_t itrlim(const TVRTYPE& c) { return parwrk(c).ITRLIM == 0 ? 2147483640 : parwrk(c).ITRLIM; }
int32_t timlim(const TVRTYPE& c) { return parwrk(c).TIMLIM > 0 ? parwrk(c).TIMLIM : -1; }
int32_t glbref(int32_t v) { constexpr int32_t m[] = {0, 2, 6, 18}; return v >= 0 && v <= 3 ? m[v] : v; }

// The parameters in the order in which the library receives them. HURDLE (the cutoff, or
// switching the cutoff off) is sent by SETSLVPAR itself, in its place after HEURIS.
constexpr SolverParam PARAMS[] = {
    {PVPAR_NLP_OPTIONS, LEM, false, "212", [](const TVRTYPE&) { return 126.0; }},
    {PVPAR_NLP_SOLVER, LEM, false, "201", [](const TVRTYPE&) { return 9.0; }},
    {PVPAR_LP_PRIMAL_TOL, LEM, true, "FLFTOL", [](const TVRTYPE& c) { return double(parwrk(c).FLFTOL); }},
    {PVPAR_NLP_FEASTOL, LEM, true, "FNFTOL", [](const TVRTYPE& c) { return double(parwrk(c).FNFTOL); }},
    {PVPAR_MIP_RELINT, LEM, true, "RELINT", [](const TVRTYPE& c) { return double(parwrk(c).RELINT); }},
    {PVPAR_NLP_OPTTOL, LM, true, "NOPTOL", [](const TVRTYPE& c) { return double(parwrk(c).NOPTOL); }},
    {PVPAR_NLP_DERIVTYPE, LM, false, "DERCMP", [](const TVRTYPE& c) { return double(parwrk(c).DERCMP); }},
    {PVPAR_LP_ITERLIM, LM, false, "ITRLIM", [](const TVRTYPE& c) { return double(itrlim(c)); }},
    {PVPAR_MIP_ITERLIM, LM, false, "ITRLIM", [](const TVRTYPE& c) { return double(itrlim(c)); }},
    {PVPAR_NLP_ITERLIM, LM, false, "ITRLIM", [](const TVRTYPE& c) { return double(itrlim(c)); }},
    {PVPAR_MIP_TIMLIM, LEM, false, "TIMLIM", [](const TVRTYPE& c) { return double(timlim(c)); }},
    {PVPAR_LP_TIMLIM, LM, false, "TIMLIM", [](const TVRTYPE& c) { return double(timlim(c)); }},
    {PVPAR_MIP_CUTAPPLY2, LEM, false, "CUTAPP", [](const TVRTYPE& c) { return parwrk(c).CUTAPP == 2 ? 8.0 : 0.0; }},
    {PVPAR_MIP_CUTAPPLY, LEM, false, "CUTAPP", [](const TVRTYPE& c) { return parwrk(c).CUTAPP == 2 ? 10.0 : parwrk(c).CUTAPP == 1 ? 1.0 : 0.0; }},
    {PVPAR_MIP_INTTOL, LEM, true, "ABSINT", [](const TVRTYPE& c) { return double(parwrk(c).ABSINT); }},
    {PVPAR_MIP_HEURISTICS, LEM, false, "HEURIS", [](const TVRTYPE& c) { return double(parwrk(c).HEURIS); }},
    {PVPAR_MIP_CUTOFF, LM, false, "HURDLE", nullptr},
    {PVPAR_MIP_ABSGAP, LEM, true, "IPTOLA", [](const TVRTYPE& c) { return double(parwrk(c).IPTOLA); }},
    {PVPAR_MIP_RELGAP, LEM, true, "IPTOLR", [](const TVRTYPE& c) { return double(parwrk(c).IPTOLR); }},
    {PVPAR_MIP_RELGAP_AFTER, LEM, false, "TIM2RL", [](const TVRTYPE& c) { return double(parwrk(c).TIM2RL); }},
    {PVPAR_MIP_PREPROCESS, LEM, false, "304", [](const TVRTYPE&) { return 4.0; }},
    {PVPAR_NLP_STEEPEST, LEM, false, "NSTEEP", [](const TVRTYPE& c) { return double(parwrk(c).NSTEEP); }},
    {PVPAR_NLP_CRASH, LEM, false, "NCRASH", [](const TVRTYPE& c) { return double(parwrk(c).NCRASH); }},
    {PVPAR_NLP_SLPDIR, LEM, false, "NSLPDR", [](const TVRTYPE& c) { return double(parwrk(c).NSLPDR); }},
    {PVPAR_NLP_SELCONEVAL, LEM, false, "SELCON", [](const TVRTYPE& c) { return double(parwrk(c).SELCON); }},
    {PVPAR_MIP_PROBING, LEM, false, "PRBLVL", [](const TVRTYPE& c) { return double(prblvl(parwrk(c).PRBLVL)); }},
    {PVPAR_PRESOLVE, LEM, false, "REDUCE", [](const TVRTYPE& c) { return parwrk(c).REDUCE == 0 ? 0.0 : 2.0; }},
    {PVPAR_SCALING, LEM, false, "SCALEM", [](const TVRTYPE& c) { return double(parwrk(c).SCALEM); }},
    {PVPAR_LP_PRINTLEVEL, LEM, false, "31", [](const TVRTYPE&) { return 0.0; }},
    {PVPAR_MIP_BRANCHDIR, LEM, false, "BRANDR", [](const TVRTYPE& c) { return double(parwrk(c).BRANDR); }},
    {PVPAR_MIP_BRANCHPRIO, LEM, false, "BRANPR", [](const TVRTYPE& c) { return parwrk(c).BRANPR == 0 ? 0.0 : 4.0; }},
    {PVPAR_MIP_STRONG, LEM, false, "STRONG", [](const TVRTYPE& c) { return double(parwrk(c).STRONG); }},
    {PVPAR_MIP_REOPT_WARM, LEM, false, "REOPTB", [](const TVRTYPE& c) { return double(parwrk(c).REOPTB); }},
    {PVPAR_MIP_REOPT_COLD, LEM, false, "REOPTX", [](const TVRTYPE& c) { return double(parwrk(c).REOPTX); }},
    {PVPAR_MIP_CUTPASS_ROOT, LEM, false, "MAXCTP", [](const TVRTYPE& c) { return double(parwrk(c).MAXCTP); }},
    {PVPAR_MIP_RELCUTLIM, LEM, true, "RCTLIM", [](const TVRTYPE& c) { return double(parwrk(c).RCTLIM); }},
    {PVPAR_MIP_CUTMASK, LE, false, "cut mask", [](const TVRTYPE& c) { return double(cutmask(c)); }},
    {PVPAR_MIP_CUTMASK2, LE, false, "cut mask", [](const TVRTYPE& c) { return double(cutmask(c)); }},
    {PVPAR_MIP_CUTMASK, LM, false, "cut mask", [](const TVRTYPE& c) { return double(cutmask(c)); }},
    {PVPAR_NLP_MULTISTARTS, LEM, false, "MULTIS", [](const TVRTYPE& c) { return double(multistarts(c)); }},
    {PVPAR_QUADRATIC_RECOG, LM, false, "USEQPR", [](const TVRTYPE& c) { return double(parwrk(c).USEQPR); }},
    {PVPAR_LINEARIZE, LM, false, "LNRISE", [](const TVRTYPE& c) { return parwrk(c).GLOBAL == 1 ? 1.0 : double(parwrk(c).LNRISE); }},
    {PVPAR_LINEARIZE_BIGM, LM, true, "LNBIGM", [](const TVRTYPE& c) { return double(parwrk(c).LNBIGM); }},
    {PVPAR_LINEARIZE_DELTA, LM, true, "LNDLTA", [](const TVRTYPE& c) { return double(parwrk(c).LNDLTA); }},
    {PVPAR_MIP_TREECUTS, LM, false, "MAXCTR", [](const TVRTYPE& c) { return double(parwrk(c).MAXCTR); }},
    {PVPAR_MIP_HEURISTICS_MINTIME, LM, false, "HUMNTM", [](const TVRTYPE& c) { return double(parwrk(c).HUMNTM); }},
    {PVPAR_GOP_OPTTOL, LEM, true, "GLBOPT", [](const TVRTYPE& c) { return double(parwrk(c).GLBOPT); }},
    {PVPAR_GOP_DELTA, LEM, true, "GLBDLT", [](const TVRTYPE& c) { return double(parwrk(c).GLBDLT); }},
    {PVPAR_GOP_VARBOUND, LEM, true, "GLBVBD", [](const TVRTYPE& c) { return double(parwrk(c).GLBVBD); }},
    {PVPAR_GOP_USEBOUND, LEM, false, "GLBUBD", [](const TVRTYPE& c) { return double(parwrk(c).GLBUBD); }},
    {PVPAR_GOP_BRANCH, LEM, false, "GLBBRN", [](const TVRTYPE& c) { return double(parwrk(c).GLBBRN); }},
    {PVPAR_GOP_BOXSEL, LEM, false, "GLBBXS", [](const TVRTYPE& c) { return double(parwrk(c).GLBBXS); }},
    {PVPAR_GOP_REFORM, LEM, false, "GLBREF", [](const TVRTYPE& c) { return double(glbref(parwrk(c).GLBREF)); }},
};

// setone - one library call; the first failure of the batch is reported under the
// parameter's name.
void setone(TVRTYPE& ctx, bool model, bool real, int32_t id, double v, const char* name, int32_t& reported) {
    int32_t code;
    if (model)
        code = real ? PVsetModelDouParameter(mdl(ctx), id, v) : PVsetModelIntParameter(mdl(ctx), id, int32_t(v));
    else
        code = real ? PVsetEnvDouParameter(env(ctx), id, v) : PVsetEnvIntParameter(env(ctx), id, int32_t(v));
    if (code > 0 && !(reported & 1)) {
        std::string r = std::string(model ? (real ? "PVsetModelDouParameter " : "PVsetModelIntParameter ")
                                          : (real ? "PVsetEnvDouParameter " : "PVsetEnvIntParameter ")) + name;
        setmsgtxt(ctx, r.c_str());
    }
    APIERR(nullptr, ctx, code, reported);
}

}  // namespace

// PVcreateEnvF - a new library environment; its error code in err.
intptr_t PVcreateEnvF(int32_t& err) {
    int e = 0;
    pvEnv h = PVcreateEnv(&e);
    err = e;
    return reinterpret_cast<intptr_t>(h);
}

// PVdeleteEnvF - releases the environment; the handle becomes 0.
void PVdeleteEnvF(intptr_t& env) {
    pvEnv h = reinterpret_cast<pvEnv>(env);
    PVdeleteEnv(&h);
    env = 0;
}

// CREATEPERVA - creates the library environment; 1, or 0 when the library refused.
int32_t CREATEPERVA(TVRTYPE& ctx) {
    const EngineHold hold(ctx);
    if (!hold.held) return 0;
    ctx.SLVMOD = 0;
    int e = 0;
    pvEnv h = PVcreateEnv(&e);
    ctx.SLVENV = e != 0 ? 0 : reinterpret_cast<intptr_t>(h);
    return ctx.SLVENV != 0 ? 1 : 0;
}

// DELETEPERVA - releases the model and the environment; 1 when the environment went cleanly.
int32_t DELETEPERVA(TVRTYPE& ctx) {
    const EngineHold hold(ctx);
    if (!hold.held) return 0;
    if (ctx.SLVENV == 0) return 0;
    if (ctx.SLVMOD != 0) {
        pvModel m = mdl(ctx);
        PVdeleteModel(&m);
        ctx.SLVMOD = 0;
    }
    pvEnv h = env(ctx);
    int32_t code = PVdeleteEnv(&h);
    ctx.SLVENV = 0;
    return code == 0 ? 1 : 0;
}

// APIERR - the first failed library call of a batch: its code for message 191.
void APIERR(int32_t* wa, TVRTYPE& ctx, int32_t code, int32_t& reported) {
    if ((reported & 1) || code <= 0) return;
    ctx.MSGINT[0] = code;
    errmsh(wa, ctx, MSG_SOLVER_API);
    reported = LTRUE;
}

// SETSLVPAR - copies the engine's solver parameters into the environment and the model.
void SETSLVPAR(TVRTYPE& ctx) {
    int32_t reported = LFALSE;
    for (const SolverParam& p : PARAMS) {
        if (p.value == nullptr) {   // the hurdle: a value when on, else switched off
            if (parwrk(ctx).HURDLF != 0)
                setone(ctx, true, true, PVPAR_MIP_CUTOFF, double(parwrk(ctx).HURDLE), p.name, reported);
            else
                setone(ctx, true, false, PVPAR_MIP_USECUTOFF, 0.0, p.name, reported);
            continue;
        }
        double v = p.value(ctx);
        if (p.level & LE) setone(ctx, false, p.real, p.id, v, p.name, reported);
        if (p.level & LM) setone(ctx, true, p.real, p.id, v, p.name, reported);
    }
}

// LODSTP - the starting point of a nonlinear or integer model; result 1 when no room.
void LODSTP(int32_t* wa, TVRTYPE& ctx, int32_t& result) {
    result = 0;
    if (ctx.NNLROW <= 0 && ctx.NINTV <= 0) return;
    int32_t ncol = ctx.NVARS;
    if (ncol <= 0) return;
    int32_t h = 0;
    if (setblk(ELDBL, ncol, wa, ctx, h) != BLKOK) {
        RLSBLK(ctx, h);
        result = 1;
        return;
    }
    int32_t real = ncol - ctx.DUMROW;
    for (int32_t i = 1; i <= ncol; ++i) {
        double v = 0.0;
        if (i <= real && i <= ctx.TTL - ctx.DUMROW)
            v = i <= ctx.NEXPVR ? varval(wa, ctx, COLORD(wa, ctx, ctx.NFIXVR + i)) : UNSETV_VALUE;
        dput(wa, ctx, h, i, v);
    }
    PVloadVarStartPoint(mdl(ctx), reinterpret_cast<const double*>(blkbase(wa, ctx, h)));
    RLSBLK(ctx, h);
}

// NUMDRV - the derivative of a row by one variable, by a central difference whose step is 2**-12
// of the variable's size (2**-24 near zero). A fixed step of 2**-12 vanished against large values
// (a derivative of 0, a dual price of 1E30) and swamped small ones; where the change is still
// lost in the rounding of a large row value, the step grows (sixteen times, a few times over).
void NUMDRV(int32_t* wa, TVRTYPE& ctx, int32_t row, int32_t var, double& deriv, int32_t& error) {
    constexpr double REL = 1.0 / 4096.0;
    const double x = varval(wa, ctx, var);
    double h = REL * std::max(std::fabs(x), REL);
    error = 0;
    for (int tries = 0; tries < 8; ++tries, h *= 16) {
        double value[2] = {0, 0};
        int32_t failed = 0;
        for (int k = 0; k < 2 && failed == 0; ++k) {
            setvarval(wa, ctx, var, k == 0 ? x + h : x - h);
            double acc = 0;
            int32_t status = 0, r = row;
            EVLROW(wa, ctx, r, value[k], status, acc);
            if (status > 0) failed = 1;
        }
        if (failed != 0) {   // outside the row's domain: the first step fails, a wider one stops
            if (tries == 0) error = 1;
            break;
        }
        deriv = (value[1] - value[0]) / (2 * h);
        double noise = 1e7 * DBL_EPSILON * std::max(std::fabs(value[0]), std::fabs(value[1]));
        if (std::fabs(value[1] - value[0]) > noise) break;
    }
    setvarval(wa, ctx, var, x);
}

// MSGSLVERR - the solver library's own text for an error code, for message 191.
int32_t MSGSLVERR(TVRTYPE& ctx, int32_t code, char* out, int32_t cap) {
    char text[PV_MAX_ERROR_MESSAGE_LENGTH + 1] = {};
    if (PVgetErrorMessage(env(ctx), code, text) != 0) return 0;
    int32_t n = static_cast<int32_t>(std::strlen(text));
    n = std::min(n, cap);
    std::memcpy(out, text, n);
    return n;
}

// Bounds of variables (@BND, @BIN, @FREE) and the value of @USER.
#include "bounds.h"
#include <cmath>
#include <limits>
#include <string>
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/numfmt.h"
#include "core/workarray.h"
#include "gen_services.h"
#include "model/scalar_model.h"

namespace {
int32_t bndmark(int32_t* wa, const TVRTYPE& c, int32_t v) {
    return (c.HBNDST > 0 && v <= c.NBNDST) ? iget(wa, c, c.HBNDST, v) : -1;
}
}

// SETBND - combines the new pair with the present bounds. The start pair and the free marking
// give no bound; a pair that a declaration set is kept whatever its values (the BNDSET marks
// tell them apart; without that block the stored values alone decide).
void SETBND(int32_t* wa, TVRTYPE& ctx, int32_t v, double lo, double up, int32_t freeflag, int32_t& status) {
    const double inf = ctx.INFVAL;
    v = v < 0 ? -v : v;
    if (freeflag) { lo = -inf; up = inf; }
    if (std::fabs(lo) > inf || std::fabs(up) > inf) { status = 1; return; }
    double lb = lobnd(wa, ctx, v), ub = upbnd(wa, ctx, v);
    int32_t mark = bndmark(wa, ctx, v);
    bool none = mark < 0 ? (lb == 0 && (ub >= inf || ub <= -inf)) : mark != BSREAL;
    if (none) { lb = -inf; ub = inf; }
    double nl = lo < lb ? lb : lo;
    double nu = up > ub ? ub : up;
    if (nu < nl) { status = 2; return; }
    int32_t vs = vstat(wa, ctx, v);
    if (vs < VSFIXD) {
        double x = varval(wa, ctx, v);
        if (x < nl) x = nl;
        if (x > nu) x = nu;
        setvarval(wa, ctx, v, x);
    }
    int32_t newmark = BSREAL;
    if (nu >= inf && nl <= -inf) {
        nl = 0; nu = -inf;
        newmark = BSFREE;
        if (vs < VSFIXD) setvstat(wa, ctx, v, VSFREE);
    }
    dput(wa, ctx, ctx.HLOBND, v, nl);
    dput(wa, ctx, ctx.HUPBND, v, nu);
    if (mark >= 0) iput(wa, ctx, ctx.HBNDST, v, newmark);
    status = 0;
}

// USERFN - calls the user library when the host has one; otherwise asks the user, once for
// each list of arguments within a generation. A library call that fails (a host that takes
// @USER to its library but has none) gives no number: the row's arithmetic fails and is
// reported with it.
double USERFN(TVRTYPE& ctx, int32_t nargs, const double* args) {
    if (ctx.USRLIB & 1) {
        int32_t n = nargs;
        double r = 0;
        if (CALLUSER(&n, args, &r) != 0) return std::numeric_limits<double>::quiet_NaN();
        return r;
    }
    if (ctx.USRASK == 1 && ctx.USRNAR == nargs) {
        bool same = nargs <= USRMXA;
        for (int32_t i = 0; same && i < nargs; ++i) same = ctx.USRARG[i] == args[i];
        if (same) return ctx.USRANS;
    }
    int32_t u = ctx.SCRUNT;
    if (parwrk(ctx).TERSEO != 1) {
        SKIPLN(ctx, u, 1);
        WRTLIN(ctx, u, " Call To @USER Function");
        WRTLIN(ctx, u, " ----------------------");
        SKIPLN(ctx, u, 1);
        WRTLIN(ctx, u, " The  @USER function may be replaced by a function of your");
        WRTLIN(ctx, u, " own design.  This  provides  you  with the ability to add");
        WRTLIN(ctx, u, " your own custom functions to the TAVRO language. For more");
        WRTLIN(ctx, u, " information, please see the TAVRO documentation.");
        SKIPLN(ctx, u, 1);
        WRTLIN(ctx, u, (" Number of arguments:" + fmt_i(nargs, 4)).c_str());
        SKIPLN(ctx, u, 1);
        WRTLIN(ctx, u, " Argument Values:");
        for (int32_t i = 0; i < nargs; ++i) WRTLIN(ctx, u, ("   " + fmt_g(args[i], 12, 5)).c_str());
        SKIPLN(ctx, u, 1);
    }
    static const char prompt[] = "Please input a value for @USER to return for this run:";
    PRMPT(ctx, prompt, static_cast<int32_t>(sizeof prompt - 1) / 2, 0);
    double sign = 0, val = 0;
    int32_t st = 1;
    RDSIGN(ctx, sign);
    RDREAL(ctx, st, val);
    double ans = st == 0 ? (sign == 0 ? 1 : sign) * val : 0;
    ctx.USRANS = ans;
    ctx.USRASK = 1;
    ctx.USRNAR = nargs;
    for (int32_t i = 0; i < nargs && i < USRMXA; ++i) ctx.USRARG[i] = args[i];
    return ans;
}

// The solve clock, the time-limit test and the polls of the user's interrupt.
#include "timecheck.h"
#include "core/clock.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/status.h"

namespace {
constexpr int32_t DAYCSC = 8640000;   // hundredths of a second in a day
}

// STRCLK - takes the start reading of the solve clock: the time of day in GENSTART, and the
// monotonic reading that the time limit is measured against.
void STRCLK(TVRTYPE& ctx) {
    GETCSC(ctx.GENSTART);
    ctx.CLKLST = ctx.GENSTART;
    ctx.CLKDAY = 0;
    ctx.GENMON = monotonic_csec();
    ctx.GENMST = ctx.GENSTART;
    ctx.GENMOK = 1;
}

// TIMCHK - the time-limit test. The time-of-day record (last reading, midnight offset) is kept
// up to date, but the elapsed time comes from the monotonic clock, so a wall clock set back
// or forward never trips the limit. A start reading taken with GETCSC alone gets its monotonic
// twin at the first test.
int32_t TIMCHK(TVRTYPE& ctx, int32_t&) {
    if (parwrk(ctx).TIMLIM <= 0) return LFALSE;
    int32_t now = 0;
    GETCSC(now);
    if (now < ctx.CLKLST) ctx.CLKDAY += DAYCSC;
    ctx.CLKLST = now;
    int64_t mono = monotonic_csec();
    if (ctx.GENMOK != 1 || ctx.GENMST != ctx.GENSTART) {
        int64_t since = static_cast<int64_t>(now) - ctx.GENSTART;
        if (since < 0 || since >= DAYCSC) since = 0;
        ctx.GENMON = mono - since;
        ctx.GENMST = ctx.GENSTART;
        ctx.GENMOK = 1;
    }
    return mono - ctx.GENMON > static_cast<int64_t>(parwrk(ctx).TIMLIM) * 100 ? LTRUE : LFALSE;
}

// SLVSTP - the stop answer of the solver call-backs: minus the host's interrupt slot, or -2
// when the run's time limit has passed (measured from the start of generation, so that the
// limit covers generation, load and every phase of the solve alike).
int32_t SLVSTP(TVRTYPE& ctx) {
    if (ctx.SLVSTI[SSINTR] != 0) return -ctx.SLVSTI[SSINTR];
    int32_t scratch = 0;
    return (TIMCHK(ctx, scratch) & 1) ? -2 : 0;
}

// SLVHLT - the CHKINT flag of a stop that the solver library was asked for through its
// call-backs: 1 the user's interrupt (the host's request counts first), 2 the run's time limit.
int32_t SLVHLT(TVRTYPE& ctx) {
    int32_t scratch = 0;
    return ctx.SLVSTI[SSINTR] == 0 && (TIMCHK(ctx, scratch) & 1) ? 2 : 1;
}

bool USRINT(TVRTYPE& ctx) {
    NWATSUPC(&ctx.HOSTWD, ctx.SLVSTI, ctx.SLVSTR);
    return ctx.SLVSTI[SSINTR] != 0;
}

namespace {
// Whether the user's interrupt already stood when the command now running began.
bool standingAtCommand = false;
}  // namespace

void INTMARK(TVRTYPE& ctx) { standingAtCommand = USRINT(ctx); }

std::function<bool()> WAITSTOP(TVRTYPE& ctx) {
    const bool stale = standingAtCommand;
    return [&ctx, stale] { return !stale && USRINT(ctx) && ctx.STOPSG == 0; };
}

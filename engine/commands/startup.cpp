// INIT, where the engine starts: the record's start values, and the routines that a lower
// floor calls but a higher one owns, handed down in the record so that no floor calls up.
#include "commands/commands.h"
#include "compiler/msgnames.h"
#include "core/msgtab.h"
#include "generator/gen_services.h"
#include "generator/rowval.h"
#include "generator/stranl.h"
#include "solve/solver.h"

namespace {
constexpr MsgLookups lookups{MSGOBJNAM, MSGPARRNG, MSGNONUNQ, MSGSLVERR};
constexpr GenSolve solve{MODCHK, NEWSMD, PVsetUserInstructCallbackF, LDSCLR};
}  // namespace

int32_t INIT(TVRTYPE& ctx) {
    STRVAL(ctx);
    ctx.MSGLKP = &lookups;
    ctx.GENSLV = &solve;
    ctx.ROWEVL = ROWVAL;
    return 0;
}

bool INITED(const TVRTYPE& ctx) {
    return ctx.MSGLKP == &lookups && ctx.GENSLV == &solve && ctx.ROWEVL == static_cast<CodeEval>(ROWVAL);
}

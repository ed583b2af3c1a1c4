// The solver status record.
#include "status.h"
#include <initializer_list>

// RSTSTS - puts SLVSTAT back to its start state; the load counters (slots 6 to 9) keep their values.
void RSTSTS(TVRTYPE& ctx) {
    for (int32_t s : {SSSTAT, SSFORC, SSKIND, SSITER, SSINTR, SSLOAD, SSSKIP, SSCLR, SSMCLS}) ctx.SLVSTI[s] = 0;
    ctx.SLVSTI[SSSTEP] = -1;
    ctx.SLVSTI[SSACTV] = -1;
    ctx.SLVSTR[SRINFS] = 0;
    ctx.SLVSTR[SRLOAD] = 0;
    ctx.SLVSTR[SROBJ] = 1e30;
    ctx.SLVSTR[SRBND] = 1e30;
    ctx.SLVSTR[SRBEST] = 1e30;
    ctx.SLVSTR[SRINF] = 1e30;
}

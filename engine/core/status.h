// The solver status record SLVSTAT that the progress call-backs fill and the host shows.
#pragma once
#include <cstdint>
#include "core/context.h"

// Integer slots of SLVSTAT (SLVSTI).
enum : int32_t {
    SSSTAT = 0,   // solution status (SOLSTS)
    SSFORC = 1,   // force: the host refreshes at once when not 0
    SSKIND = 2,   // solver kind (SLVKIND)
    SSITER = 3,   // iterations
    SSSTEP = 4,   // steps (-1: none)
    SSINTR = 5,   // interrupt request, written by the host
    SSNONZ = 6,   // nonzeros during the load
    SSNLNZ = 7,   // nonlinear nonzeros during the load
    SSNLRW = 8,   // nonlinear rows during the load
    SSNLVR = 9,   // nonlinear variables during the load
    SSLOAD = 10,  // load phase 1, 2 or 3, else 0
    SSACTV = 11,  // active (-1: none)
    SSSKIP = 12,  // skip: the host ignores the record while above 0
    SSCLR = 13,   // cleared only
    SSMCLS = 14,  // model class
};
// The solver kind of a solve: SLVKND in the context, slot SSKIND of the record (0: no solve yet).
enum SLVKIND : int32_t { SKNONE = 0, SKGLOB = 1, SKMULT = 2, SKBRCH = 3, SKPLAIN = 4 };

// Real slots of SLVSTAT (SLVSTR).
enum : int32_t { SRINFS = 0, SROBJ = 1, SRBND = 2, SRBEST = 3, SRLOAD = 4, SRINF = 5 };

void RSTSTS(TVRTYPE& ctx);

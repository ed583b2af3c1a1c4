// Parser tables of the statement compiler: the token texts and, state by state, the tokens each
// state accepts and the state each of them enters. The tables themselves are written at build
// time from grammar.txt (statab_tables.inc); here they are laid out for the compiler.
#include "compiler/statab.h"

namespace {

#include "statab_tables.inc"

struct Derived {
    int32_t ibeg[NSTATE + 2] = {};
    int32_t tok[NTRANS + 2] = {};
    int32_t next[NTRANS + 2] = {};
};

// derive - lays the transitions out 1-based after the empty entry 1 and builds IBEG.
constexpr Derived derive() {
    Derived d;
    d.ibeg[1] = 1;
    for (int32_t s = 1; s <= NSTATE; ++s) d.ibeg[s + 1] = d.ibeg[s] + STCNT_C[s];
    for (int32_t k = 0; k < NTRANS; ++k) {
        d.tok[k + 2] = STTRAN_C[k].tok;
        d.next[k + 2] = STTRAN_C[k].next;
    }
    return d;
}
constexpr Derived DRV = derive();
static_assert(DRV.ibeg[NSTATE + 1] == NTRANS + 1, "transition count");
}  // namespace

static_assert(TOKBEG_C[NTOKEN + 1] == NTOKCH + 1, "token text length");

const char* const TOKTXT = TOKTXT_C;
const int32_t* const TOKBEG = TOKBEG_C;
const int32_t* const STCNT = STCNT_C;
const STTRANS* const STTRAN = STTRAN_C;
const int32_t* const IBEG = DRV.ibeg;
const int32_t* const TOKEN = DRV.tok;
const int32_t* const NEXT = DRV.next;

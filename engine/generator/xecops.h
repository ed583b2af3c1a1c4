// The executor's per-call state, shared by its main loop and its opcode file.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "xecutes.h"

struct XState {
    int32_t* wa;
    TVRTYPE& ctx;
    int32_t& iend;
    int32_t& cnddep;
    int32_t& incomp;
    int32_t& numdef;
    int32_t& nailrw;
    int32_t& hmark;
    int32_t& hlist;
    int32_t& nlist;
    int32_t& rowcst;
    int32_t& rowname;
    int32_t& warnfl;
    int32_t& objrow;
    int32_t& ipass;
    int32_t status;              // 0, or -1 once an unknown variable was met
    int32_t level = 1;           // @FOR level
    bool known[XMAXLV + 2] = {};
    int32_t nail[XMAXLV + 2] = {};
    bool rowopen = false;
    bool notdfl = false;

    int32_t word(int32_t p) const;
    void varref(int32_t v, int32_t slot);
    void zeroterm(int32_t b);
    void clearlist();
    int32_t storerow(int32_t kind);
    int32_t structural(int32_t w);
    int32_t opcode(int32_t w);
    int32_t fold(int32_t code, int32_t k);
};

// The executor's per-call state, shared by its main loop and its opcode file.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>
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
    // The counted references of the open row, each with the operand slot that holds it, in
    // the order of their slots; variable 0 marks a slot whose value vanishes identically (a
    // product with the constant 0). Every entry lies below the operand depth.
    std::vector<std::pair<int32_t, int32_t>> refs = {};

    // word - the MODCOD word at position p (the block may have moved).
    int32_t word(int32_t p) const { return wa[ctx.BLKSTA[ctx.HMODCD] - 1 + p - 1]; }
    void varref(int32_t v, int32_t slot);
    // drop - forgets the references of the operand slots from s up: their values are gone.
    void drop(int32_t s) {
        while (!refs.empty() && refs.back().second >= s) refs.pop_back();
    }
    void merge(int32_t b);
    bool vanishes(int32_t b) const;
    void product(int32_t b);
    void clearlist();
    int32_t storerow(int32_t kind);
    int32_t structural(int32_t w);
    int32_t opcode(int32_t w);
    int32_t fold(int32_t code, int32_t k);
};

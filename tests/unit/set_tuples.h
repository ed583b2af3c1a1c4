// Test helper: the member tuples of a derived set, read back from the set tables.
#pragma once
#include <vector>
#include "model/settab.h"

// set_tuples - the primitive member numbers of each member of set s in turn, flat.
inline std::vector<int32_t> set_tuples(int32_t* wa, const TVRTYPE& c, int32_t s) {
    std::vector<int32_t> t;
    int32_t d = setdim(wa, c, s), n = NNTRYS(wa, c, s), b = INXNTR(wa, c, s);
    for (int32_t i = 0; i < n * d; ++i) t.push_back(NDRVEL(wa, c, b + i));
    return t;
}

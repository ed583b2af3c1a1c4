// Test helper: puts model lines into the model text store and readies the source reader
// (also used by the compile fuzz target).
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "testhost.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "compiler/filtab.h"

// load_model - the lines as the model text; false when the work array has no room for them.
inline bool load_model(testhost::Engine& e, const std::vector<std::string>& lines) {
    TVRTYPE& c = *e.ctx;
    std::string all;
    for (auto& l : lines) all += l;
    int32_t n = static_cast<int32_t>(lines.size());
    if (setblk(ELINT, n + 2, e.wa, c, c.HTXLIN) != BLKOK || setblk(ELINT, n + 2, e.wa, c, c.HTXFLG) != BLKOK ||
        setblk(ELCHR, static_cast<int32_t>(all.size()) + 1, e.wa, c, c.HTXCHR) != BLKOK)
        return false;
    c.TXLCAP = n + 2;
    c.NLINES = n;
    int32_t p = 1;
    for (int32_t i = 1; i <= n; ++i) {
        iput(e.wa, c, c.HTXLIN, i, p);
        iput(e.wa, c, c.HTXFLG, i, 0);
        p += static_cast<int32_t>(lines[i - 1].size());
    }
    iput(e.wa, c, c.HTXLIN, n + 1, p);
    std::memcpy(blkbase(e.wa, c, c.HTXCHR), all.data(), all.size());
    INIFTB(c);
    c.MODPTR = 0;
    c.BUFFPTR = 1;
    c.CBFEND = 0;
    return true;
}

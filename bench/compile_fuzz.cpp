// Fuzz target: random model text through the compile-only path. The compiler must report
// errors by message, never crash, hang or read outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "testhost.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "compiler/compile_only.h"
#include "compiler/filtab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4000) return 0;
    testhost::reset();
    testhost::Engine e(1 << 20);
    TVRTYPE& c = *e.ctx;
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        char ch = static_cast<char>(data[i]);
        if (ch == '\n') { lines.push_back(cur + " "); cur.clear(); }
        else cur += ch;
    }
    lines.push_back(cur);
    std::string all;
    for (auto& l : lines) all += l;
    int32_t n = static_cast<int32_t>(lines.size());
    if (setblk(ELINT, n + 2, e.wa, c, c.HTXLIN) != BLKOK || setblk(ELINT, n + 2, e.wa, c, c.HTXFLG) != BLKOK ||
        setblk(ELCHR, static_cast<int32_t>(all.size()) + 1, e.wa, c, c.HTXCHR) != BLKOK)
        return 0;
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
    c.FTINCL = -1;   // no @FILE inclusion from fuzzed text
    c.BUFFPTR = 1;
    c.CBFEND = 0;
    CMPONLY(e.wa, c);
    return 0;
}

// Fuzz target: random model text through the compile-only path. The compiler must report
// errors by message, never crash, hang or read outside its buffers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "testhost.h"
#include "compiler/compile_only.h"
#include "../tests/unit/modeltext_fixture.h"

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
    if (!load_model(e, lines)) return 0;
    c.FTINCL = -1;   // no @FILE inclusion from fuzzed text
    CMPONLY(e.wa, c);
    return 0;
}

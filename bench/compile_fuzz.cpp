// Fuzz target: random model text through the compile-only path. The compiler must report
// errors by message, never crash, hang or read outside its buffers.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "testhost.h"
#include "compiler/compile_only.h"
#include "../tests/unit/modeltext_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16000) return 0;   // room for lines far past the command line's 200 characters
    // No inclusion from fuzzed text: a named device or pipe would stall the run. The compile
    // step resets the include switch, so such inputs are passed over here.
    std::string up(reinterpret_cast<const char*>(data), size);
    for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (up.find("@FILE") != std::string::npos) return 0;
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
    CMPONLY(e.wa, c);
    return 0;
}

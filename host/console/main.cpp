// tavro - the terminal host of the engine.
//   tavro [-T commandfile] [modelfile]
// Reads commands from standard input (end of input quits) and writes the engine's output to
// standard output.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "console.h"
#include "core/context.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/modtext.h"

namespace {
void on_sigint(int) { console::interrupted = 1; }

// read_file - the whole file into text; false when it cannot be read.
bool read_file(const std::string& name, std::string& text) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

int usage() {
    std::fputs("usage: tavro [-T commandfile] [modelfile]\n", stderr);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string take, model;
    for (int i = 1; i < argc; ++i) {
        if ((std::strcmp(argv[i], "-T") == 0 || std::strcmp(argv[i], "-t") == 0) && i + 1 < argc) take = argv[++i];
        else if (argv[i][0] == '-') return usage();
        else model = argv[i];
    }
    console::interactive = isatty(0);
    std::signal(SIGINT, on_sigint);

    std::vector<char> record(static_cast<size_t>(SIZEOFTVRTYPE()), 0);
    TVRTYPE& ctx = *reinterpret_cast<TVRTYPE*>(record.data());
    INIT(ctx);
    int64_t bytes = static_cast<int64_t>(ctx.MXMEMB) << 20;
    std::vector<int64_t> storage(static_cast<size_t>(bytes / 8));
    int32_t* wa = reinterpret_cast<int32_t*>(storage.data());
    int32_t usrlib = 0;
    TAVRSTART(wa, ctx, bytes, usrlib);
    if (!model.empty()) {
        std::string text;
        if (!read_file(model, text) || text.size() >= 2147483000u) {
            setmsgtxt(ctx, model.c_str(), static_cast<int32_t>(model.size() < 200 ? model.size() : 200));
            int32_t k = 7;
            ERRMSH(wa, ctx, k);
        } else {
            int32_t size = static_cast<int32_t>(text.size()) + 1;
            LOADMODEL(wa, ctx, text.c_str(), size);
        }
    }
    if (!take.empty()) TAKE(wa, ctx, take.c_str());

    // Until the command interpreter exists: QUIT ends, MEM reports memory.
    for (;;) {
        ctx.RSPFLG = 0;
        ctx.CMDLEN = 0; ctx.CMDPOS = 0; ctx.PAGCNT = 0;
        GETLIN(ctx, ctx.PRMCUR, 1, 1);
        const int32_t from = ctx.CMDPOS > 0 ? ctx.CMDPOS - 1 : 0;
        std::string cmd(ctx.CMDLIN + from, ctx.CMDLEN > from ? ctx.CMDLEN - from : 0);
        if (cmd.rfind("QUIT", 0) == 0) break;
        if (cmd.rfind("MEM", 0) == 0) DOMEM(ctx);
    }
    return 0;
}

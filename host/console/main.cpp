// tavro - the terminal host of the engine.
//   tavro [-T commandfile] [modelfile]
// Reads commands from standard input (end of input quits) and writes the engine's output to
// standard output.
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "console.h"
#include "core/context.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"

namespace {
void on_sigint(int) { console::interrupted = 1; }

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
    if (!take.empty()) TAKE(wa, ctx, take.c_str());

    // Until the command interpreter exists: QUIT ends, MEM reports memory.
    for (;;) {
        GETLIN(ctx, ctx.PRMCUR, 1, 1);
        std::string cmd(ctx.CMDLIN + (ctx.CMDPOS > 0 ? ctx.CMDPOS - 1 : 0),
                        ctx.CMDLEN - (ctx.CMDPOS > 0 ? ctx.CMDPOS - 1 : 0));
        if (cmd.rfind("QUIT", 0) == 0) break;
        if (cmd.rfind("MEM", 0) == 0) DOMEM(ctx);
    }
    return 0;
}

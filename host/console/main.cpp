// tavro - the terminal host of the engine.
//   tavro [-T commandfile] [modelfile]
// Runs the engine's main program: commands from standard input (end of input quits), the
// engine's output on standard output.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "console.h"
#include "commands/commands.h"
#include "core/context.h"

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
    std::snprintf(ctx.STRTAK, sizeof ctx.STRTAK, "%s", take.c_str());
    std::snprintf(ctx.STRMOD, sizeof ctx.STRMOD, "%s", model.c_str());
    ctx.USRLIB = console::load_user_library() ? 1 : 0;
    int32_t mode = 888;
    const int32_t ok = TAVRO(ctx, mode);
    return ok == 1 && !console::refused() ? 0 : 1;
}

// tavro - the terminal host of the engine.
//   tavro [-T commandfile] [modelfile]
// Runs the engine's main program: commands from standard input (end of input quits), the
// engine's output on standard output.
//
// Signals: SIGINT interrupts what the engine is doing. SIGTERM and SIGHUP interrupt it too and
// end the run before the next command, once every file being written is whole (exit status 128
// and the signal's number). A write to a closed pipe or beyond the file size limit fails and is
// reported instead of ending the program (SIGPIPE and SIGXFSZ are ignored). Any other signal that
// ends the program first removes the temporary files of what it was writing.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "console.h"
#include "commands/commands.h"
#include "core/context.h"
#include "core/streams.h"

namespace {
TVRTYPE* record_ = nullptr;   // the engine's record, for the signals that end the run
std::vector<struct sigaction> before(static_cast<size_t>(SIGRTMAX) + 1);   // the actions replaced

void on_sigint(int) { console::interrupted = 1; }

volatile std::sig_atomic_t stopsig = 0;   // SIGTERM or SIGHUP, once one came

void on_stop(int sig) {
    console::interrupted = 1;
    console::stopping = 1;
    stopsig = sig;
    if (record_) record_->STOPSG = sig;
}

// on_fatal - a signal that ends the program: the temporary files go, then the action it had
// before (the default, or a sanitizer's report) takes it. A fault of the program itself comes
// again when the faulting instruction runs again.
void on_fatal(int sig, siginfo_t* info, void*) {
    DROPTEMPS();
    sigaction(sig, &before[static_cast<size_t>(sig)], nullptr);
    const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP;
    if (!fault || !info || info->si_code <= 0) raise(sig);
}

void catch_signals() {
    struct sigaction a{};
    sigemptyset(&a.sa_mask);
    a.sa_handler = on_sigint;
    a.sa_flags = SA_RESTART;
    sigaction(SIGINT, &a, nullptr);
    a.sa_handler = on_stop;
    a.sa_flags = 0;              // a wait for input ends: the run is to stop
    sigaction(SIGTERM, &a, nullptr);
    sigaction(SIGHUP, &a, nullptr);
    a.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &a, nullptr);
    sigaction(SIGXFSZ, &a, nullptr);
    std::vector<int> fatal = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                              SIGALRM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) fatal.push_back(s);
    a.sa_sigaction = on_fatal;
    a.sa_flags = SA_SIGINFO | SA_RESTART;
    for (int s : fatal) {
        struct sigaction& old = before[static_cast<size_t>(s)];
        if (sigaction(s, nullptr, &old) != 0) continue;
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;   // left ignored
        sigaction(s, &a, nullptr);
    }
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
    catch_signals();
    console::interactive = isatty(0);

    std::vector<char> record(static_cast<size_t>(SIZEOFTVRTYPE()), 0);
    TVRTYPE& ctx = *reinterpret_cast<TVRTYPE*>(record.data());
    INIT(ctx);
    record_ = &ctx;
    ctx.STOPSG = stopsig;
    std::snprintf(ctx.STRTAK, sizeof ctx.STRTAK, "%s", take.c_str());
    std::snprintf(ctx.STRMOD, sizeof ctx.STRMOD, "%s", model.c_str());
    ctx.USRLIB = console::load_user_library() ? 1 : 0;
    int32_t mode = 888;
    const int32_t ok = TAVRO(ctx, mode);
    std::fflush(stdout);
    if (ctx.STOPSG != 0) return 128 + ctx.STOPSG;
    return ok == 1 && !console::refused() && !console::output_lost() && ctx.RUNERR == 0 ? 0 : 1;
}

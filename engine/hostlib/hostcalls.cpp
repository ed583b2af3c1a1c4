// The rest of the callable-library build's host layer: the interrupt poll, the command state,
// the @USER function, and empty routines in place of the windowed host's display call-backs.
#include <dlfcn.h>
#include <unistd.h>
#include <climits>
#include <cstddef>
#include <string>
#include "core/clock.h"
#include "core/hostcb.h"
#include "core/timecheck.h"

namespace {
using MyUser = void (*)(const int32_t*, const double*, double*);

// user_function - MYUSER of the user library "libmyuser.so" beside the program, looked for once;
// null when there is none.
MyUser user_function() {
    static bool tried = false;
    static MyUser fn = nullptr;
    if (tried) return fn;
    tried = true;
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return fn;
    std::string dir(exe, static_cast<size_t>(n));
    dir.erase(dir.rfind('/') + 1);
    if (void* lib = ::dlopen((dir + "libmyuser.so").c_str(), RTLD_NOW | RTLD_LOCAL))
        fn = reinterpret_cast<MyUser>(::dlsym(lib, "MYUSER"));
    return fn;
}

// context_of - the context record whose host word the engine passed.
TVRTYPE& context_of(const int32_t* hostwd) {
    auto* p = reinterpret_cast<char*>(const_cast<int32_t*>(hostwd)) - offsetof(CtxUnits, HOSTWD);
    return static_cast<TVRTYPE&>(*reinterpret_cast<CtxUnits*>(p));
}
}  // namespace

// CHKINT - the time limit alone decides: interrupt 2 and result 1 once it has passed, else 0.
// The host's interrupt reaches the engine through STSGNC and NWATSUPC.
int32_t CHKINT(TVRTYPE& ctx, int32_t, int32_t, int32_t& interrupt) {
    int32_t scratch = 0;
    if (TIMCHK(ctx, scratch) & 1) {
        interrupt = 2;
        return 1;
    }
    interrupt = 0;
    return 0;
}

int32_t LIBBLD() { return 1; }

extern "C" {
// DUINCM - keeps the command state (0 waiting for a command, -1 running one) in the record.
// @USER always goes to CALLUSER in this build: it has no one to ask for a value (the line the
// engine would read is the host's next command).
int DUINCM(const int32_t* hostwd, const int32_t* n) {
    TVRTYPE& ctx = context_of(hostwd);
    ctx.CMDSTW = *n;
    ctx.USRLIB = 1;
    return 1;
}

// CALLUSER - the user's MYUSER function; 1 (failure) when there is no user library.
int CALLUSER(const int32_t* argc, const double* args, double* result) {
    MyUser fn = user_function();
    if (!fn) return 1;
    fn(argc, args, result);
    return 0;
}

// Nothing of these is shown under a callable-library host.
int LOADW() { return 1; }
int TSBPOST(TVRTYPE*, const int32_t*, const char*, int) { return 1; }
int TSBUPDT(const int32_t*) { return 1; }
int TSBREMV() { return 1; }
int PRINTB() { return 1; }
int NULLNAME() { return 1; }
// A run-time "?" value is not asked for: value and cancel stay as the caller set them.
int GETRTIC(const char*, int, const int32_t*, double*, int32_t*) { return 1; }
int RECVAR(const char*, int, const double*, const double*) { return 1; }
int STSMEM(const int32_t*, const int32_t*) { return 1; }
int EBOX(const int32_t*) { return 1; }
int GOTOLF(const int32_t*) { return 1; }
int CLRSOLVETIME() { return 1; }
int SETPANE0LOCK(const char*, int) { return 1; }
int SETPANE0UNLOCK(const char*, int) { return 1; }
int CLRSTS(const int32_t*) { return 1; }
int CLRSTAT(const int32_t*) { return 1; }
int NOPSUB(const int32_t*) { return 1; }

// The windowed host's terminal and dialogs, which only its own line routines use: no line,
// no answer, no file name.
int EVENTLOOP(char*, int32_t* count, int32_t* quit) { *count = 0; *quit = 1; return 1; }
int READCL(char* line) { line[0] = '\0'; return 1; }
int GETRSPC(const char*, int, char*, int, int32_t* count) { *count = 0; return 1; }
int TEXTOUTF(const char*, int, const int32_t*) { return 1; }
int MORE() { return 1; }
int FGETFILENAME2(const int32_t*, int32_t* length, char*, int) { *length = 0; return 1; }
int WARN(const char*, int, int32_t* cancel) { *cancel = 0; return 1; }
}

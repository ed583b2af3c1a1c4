// faults - put in front of a host with LD_PRELOAD by the fault cases: makes one call that the
// engine guards fail, so that its message can be seen. Only calls made by the engine library
// itself count; every other call, and every call when no fault is chosen, passes through.
//   TAVRO_FAULT_ALLOC=SIZE[@N]      the Nth heap allocation (malloc, calloc, realloc, operator
//                                   new) of SIZE bytes fails, once; SIZE+ counts every
//                                   allocation of at least SIZE bytes
//   TAVRO_FAULT_PV=NAME=CODE[@N]    the Nth call of the solver library's NAME fails with CODE,
//                                   once (PVcreateModel: no model, CODE as its error)
//   TAVRO_FAULT_STATUS=S[@N]        the Nth solve runs and ends with status S: the solve and
//                                   every reading of its model's status say S until the model
//                                   is deleted
//   TAVRO_FAULT_TRACE=1             each call that counts, with its number, on standard error
//                                   (to choose SIZE and N)
//   TAVRO_FAULT_FSIZE=BYTES         no file the host writes grows beyond BYTES (as under ulimit -f):
//                                   a write past it fails as on a full disk
//   TAVRO_FAULT_NOTEMP=1            no temporary file can be made (mkostemp fails with EACCES),
//                                   as in a folder that may not be written
//   TAVRO_FAULT_DLOPEN=FILE         no module of that file name can be loaded: dlopen fails as
//                                   when a segment cannot be mapped (under a memory limit)
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "perva.h"

namespace {

struct Fault {
    long size = -1;       // allocation: the size that counts; -1 no allocation fault
    bool larger = false;  // ... and every larger one
    char pv[64] = {};     // solver routine: its name; empty none
    int code = 0;
    int status = -1;      // solve: the status it ends with; -1 none
    long nth = 1;
    bool trace = false;
};

Fault fault;
std::atomic<int> parsed{0};           // 0 not yet, 1 being read, 2 read
std::atomic<long> seen{0};            // calls that counted
thread_local bool inside __attribute__((tls_model("initial-exec"))) = false;  // in the library's own work: nothing counts
void* engineBase = nullptr;
pvModel poisoned = nullptr;           // the model whose solve ended with the chosen status

// nth - the number after '@' in text, or 1.
long nth(const char* text) {
    const char* at = std::strchr(text, '@');
    return at ? std::atol(at + 1) : 1;
}

// settings - the fault chosen by the environment (getenv does not allocate); none while the
// C library has no environment yet (a sanitizer's runtime allocates before that).
const Fault& settings() {
    static const Fault none;
    int state = 0;
    if (!environ) return none;
    if (parsed.compare_exchange_strong(state, 1)) {
        if (const char* a = std::getenv("TAVRO_FAULT_ALLOC")) {
            char* end = nullptr;
            fault.size = std::strtol(a, &end, 10);
            fault.larger = *end == '+';
            fault.nth = nth(a);
        } else if (const char* p = std::getenv("TAVRO_FAULT_PV")) {
            const char* eq = std::strchr(p, '=');
            size_t n = eq ? static_cast<size_t>(eq - p) : 0;
            if (n > 0 && n < sizeof fault.pv) {
                std::memcpy(fault.pv, p, n);
                fault.code = std::atoi(eq + 1);
                fault.nth = nth(eq);
            }
        } else if (const char* s = std::getenv("TAVRO_FAULT_STATUS")) {
            fault.status = std::atoi(s);
            fault.nth = nth(s);
        }
        const char* t = std::getenv("TAVRO_FAULT_TRACE");
        fault.trace = t && *t == '1';
        parsed = 2;
    }
    return parsed == 2 ? fault : none;
}

// base - the start of the object that holds the address; null when none does.
void* base(void* address, const char** symbol = nullptr) {
    Dl_info info;
    if (!dladdr(address, &info)) return nullptr;
    if (symbol) *symbol = info.dli_sname;
    return info.dli_fbase;
}

// fromEngine - whether the call was made by the engine library (the one that defines GENMOD):
// the first caller outside this library, past an operator new (the host's own or the C++
// library's, which take their memory from malloc) when the call came through one.
bool fromEngine() {
    if (!engineBase) engineBase = base(dlsym(RTLD_DEFAULT, "GENMOD"));
    void* self = base(reinterpret_cast<void*>(&fromEngine));
    void* frames[12];
    int n = backtrace(frames, 12);
    bool mine = false;   // past a sanitizer's backtrace into this library's frames
    for (int i = 0; i < n; ++i) {
        const char* symbol = nullptr;
        void* at = base(frames[i], &symbol);
        if (at == self) mine = true;
        if (at == self || !mine) continue;
        if (at && at == engineBase) return true;
        if (!symbol || std::strncmp(symbol, "_Zn", 3) != 0) return false;
    }
    return false;
}

void say(const char* what, long number, long value) {
    char line[128];
    int n = std::snprintf(line, sizeof line, "fault: %s %ld: %ld\n", what, number, value);
    if (n > 0) (void)!write(2, line, static_cast<size_t>(n));
}

// counts - true when this call is the one to fail: what it is and how far it goes both fit, it
// comes from the engine and it is the Nth such call.
bool counts(const char* what, long value) {
    if (inside) return false;
    inside = true;
    bool engine = fromEngine();
    inside = false;
    if (!engine) return false;
    long k = ++seen;
    if (fault.trace) say(what, k, value);
    return k == fault.nth;
}

bool allocFails(size_t n) {
    const Fault& f = settings();
    long size = static_cast<long>(n);
    return f.size >= 0 && (size == f.size || (f.larger && size > f.size)) && counts("allocation", size);
}

bool pvFails(const char* name) {
    const Fault& f = settings();
    return f.pv[0] && std::strcmp(f.pv, name) == 0 && counts(name, 0);
}

// limitFiles - the file size limit of TAVRO_FAULT_FSIZE, set as the host starts.
__attribute__((constructor)) void limitFiles() {
    const char* b = std::getenv("TAVRO_FAULT_FSIZE");
    if (!b || !*b) return;
    const rlimit r{static_cast<rlim_t>(std::atoll(b)), static_cast<rlim_t>(std::atoll(b))};
    setrlimit(RLIMIT_FSIZE, &r);
}

// next - the definition that this library hides.
template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// While dlsym finds the allocator it may allocate itself: that comes from here.
alignas(16) char early[4096];
size_t earlyUsed = 0;

void* earlyAlloc(size_t n) {
    n = (n + 15) & ~size_t{15};
    if (earlyUsed + n > sizeof early) return nullptr;
    void* p = early + earlyUsed;
    earlyUsed += n;
    return p;
}

bool isEarly(void* p) { return p >= early && p < early + sizeof early; }

using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using FreeFn = void (*)(void*);
MallocFn realMalloc;
CallocFn realCalloc;
ReallocFn realRealloc;
FreeFn realFree;
thread_local bool resolving __attribute__((tls_model("initial-exec"))) = false;

bool resolve() {
    if (realMalloc && realCalloc && realRealloc && realFree) return true;
    if (resolving) return false;
    resolving = true;
    realMalloc = next<MallocFn>("malloc");
    realCalloc = next<CallocFn>("calloc");
    realRealloc = next<ReallocFn>("realloc");
    realFree = next<FreeFn>("free");
    resolving = false;
    return realMalloc && realCalloc && realRealloc && realFree;
}

using NewFn = void* (*)(size_t);
using NewNothrowFn = void* (*)(size_t, const std::nothrow_t&);

void* newOrFail(size_t n, NewFn real) {
    if (allocFails(n)) throw std::bad_alloc();
    return real(n);
}

void* newOrNull(size_t n, NewNothrowFn real) {
    if (allocFails(n)) return nullptr;
    return real(n, std::nothrow);
}

}  // namespace

extern "C" {

void* malloc(size_t n) {
    if (!resolve()) return earlyAlloc(n);
    if (allocFails(n)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realMalloc(n);
}

void* calloc(size_t count, size_t n) {
    if (!resolve()) {
        void* p = count && n > ~size_t{0} / count ? nullptr : earlyAlloc(count * n);
        if (p) std::memset(p, 0, count * n);
        return p;
    }
    if (allocFails(count * n)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realCalloc(count, n);
}

void* realloc(void* p, size_t n) {
    if (isEarly(p)) {   // never freed: a copy on the real heap takes its place
        void* q = malloc(n);
        if (q) std::memcpy(q, p, std::min(n, static_cast<size_t>(early + sizeof early - static_cast<char*>(p))));
        return q;
    }
    if (!resolve()) return earlyAlloc(n);
    if (allocFails(n)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realRealloc(p, n);
}

void free(void* p) {
    if (!p || isEarly(p)) return;
    if (resolve()) realFree(p);
}

pvModel PVcreateModel(pvEnv env, int* error) {
    if (pvFails("PVcreateModel")) {
        if (error) *error = fault.code;
        return nullptr;
    }
    static auto real = next<pvModel (*)(pvEnv, int*)>("PVcreateModel");
    return real(env, error);
}

int PVgetLPData(pvModel model, int* objsense, double* objconst, double* c, double* rhs, char* contype,
                int* colbeg, int* collen, double* value, int* rowind, double* lower, double* upper) {
    if (pvFails("PVgetLPData")) return fault.code;
    static auto real = next<decltype(&PVgetLPData)>("PVgetLPData");
    return real(model, objsense, objconst, c, rhs, contype, colbeg, collen, value, rowind, lower, upper);
}

int PVdeleteModel(pvModel* model) {
    if (model && *model == poisoned) poisoned = nullptr;
    static auto real = next<decltype(&PVdeleteModel)>("PVdeleteModel");
    return real(model);
}

}  // extern "C"

namespace {

// solved - a solve's outcome, with the chosen status in place of its own when this is the Nth
// solve or its model's solve already ended so.
int solved(pvModel model, int code, int* status) {
    const Fault& f = settings();
    if (f.status < 0) return code;
    if (model != poisoned && !counts("solve", 0)) return code;
    poisoned = model;
    if (status) *status = f.status;
    return code;
}

// status - the chosen status when the model is the poisoned one.
int status(pvModel model, int* s, int code) {
    if (model && model == poisoned && s) {
        *s = fault.status;
        return 0;
    }
    return code;
}

}  // namespace

extern "C" {

int PVoptimize(pvModel model, int method, int* st) {
    static auto real = next<decltype(&PVoptimize)>("PVoptimize");
    return solved(model, real(model, method, st), st);
}

int PVsolveMIP(pvModel model, int* st) {
    static auto real = next<decltype(&PVsolveMIP)>("PVsolveMIP");
    return solved(model, real(model, st), st);
}

int PVsolveGOP(pvModel model, int* st) {
    static auto real = next<decltype(&PVsolveGOP)>("PVsolveGOP");
    return solved(model, real(model, st), st);
}

int PVgetSolutionStatus(pvModel model, int* st) {
    static auto real = next<decltype(&PVgetSolutionStatus)>("PVgetSolutionStatus");
    return status(model, st, real(model, st));
}

int PVgetMIPSolutionStatus(pvModel model, int* st) {
    static auto real = next<decltype(&PVgetMIPSolutionStatus)>("PVgetMIPSolutionStatus");
    return status(model, st, real(model, st));
}

// dlopen of a module that TAVRO_FAULT_DLOPEN names fails, and dlerror then gives the loader's
// text for a segment that could not be mapped.
thread_local const char* refusal = nullptr;
char refusalText[1024];

void* dlopen(const char* file, int flags) {
    const char* name = std::getenv("TAVRO_FAULT_DLOPEN");
    if (file && name && *name) {
        const char* slash = std::strrchr(file, '/');
        if (std::strcmp(slash ? slash + 1 : file, name) == 0) {
            std::snprintf(refusalText, sizeof refusalText, "%s: failed to map segment from shared object", file);
            refusal = refusalText;
            return nullptr;
        }
    }
    static auto real = next<void* (*)(const char*, int)>("dlopen");
    return real(file, flags);
}

char* dlerror() {
    if (const char* r = refusal) {
        refusal = nullptr;
        return const_cast<char*>(r);
    }
    static auto real = next<char* (*)()>("dlerror");
    return real();
}

int mkostemp(char* name, int flags) {
    const char* none = std::getenv("TAVRO_FAULT_NOTEMP");
    if (none && *none == '1') {
        errno = EACCES;
        return -1;
    }
    static auto real = next<int (*)(char*, int)>("mkostemp");
    return real(name, flags);
}

}  // extern "C"

void* operator new(size_t n) {
    static auto real = next<NewFn>("_Znwm");
    return newOrFail(n, real);
}
void* operator new[](size_t n) {
    static auto real = next<NewFn>("_Znam");
    return newOrFail(n, real);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    static auto real = next<NewNothrowFn>("_ZnwmRKSt9nothrow_t");
    return newOrNull(n, real);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    static auto real = next<NewNothrowFn>("_ZnamRKSt9nothrow_t");
    return newOrNull(n, real);
}

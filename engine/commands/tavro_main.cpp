// TAVRO - the engine's main program for a host that hands its command loop to the engine.
#include <sys/mman.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include "solve/solver.h"
#include "commands/commands.h"
#include "core/ctx_params.h"
#include "core/tables.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/context.h"
#include "core/hugeheap.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "model/modtext.h"
#include "core/streams.h"

namespace {
constexpr const char* VERSION = "8.0.1";
constexpr const char* RELEASED = "14 December 2026";
constexpr int64_t MINWORDS = 64000;

// The directory that holds the running program, or an empty text when it cannot be told.
std::string progdir() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string p(buf, static_cast<size_t>(n));
    size_t s = p.rfind('/');
    return s == std::string::npos ? "" : (s == 0 ? "/" : p.substr(0, s));
}

bool probe(int64_t words) {
    void* p = std::malloc(static_cast<size_t>(words) * 4);
    if (!p) return false;
    std::free(p);
    return true;
}

// The model file a host named: its whole text handed over as the model text. A file that is
// no text (binary bytes) gives message 49, one too large for the model text message 2.
void loadfile(int32_t* wa, TVRTYPE& ctx, const char* name) {
    const int32_t id = strm_open(name, "rt");
    std::FILE* f = strm_file(id);
    if (!f) { setmsgtxt(ctx, name); errmsh(wa, ctx, MSG_CANNOT_OPEN); return; }
    std::string text;
    char buf[4096];
    size_t n;
    int32_t msg = 0;
    try {
        while (msg == 0 && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            for (size_t i = 0; i < n && msg == 0; ++i)
                if (strm_binary_byte(static_cast<unsigned char>(buf[i]))) msg = MSG_FILE_READ;
            text.append(buf, n);
            if (text.size() >= static_cast<size_t>(OPENMX) - 1) msg = MSG_TOO_MANY_CHARS;
        }
        if (msg == 0 && std::ferror(f)) msg = MSG_FILE_READ;
    } catch (const std::bad_alloc&) {
        msg = 0;
        text.clear();
        strm_close(id);
        errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
        return;
    }
    strm_close(id);
    if (msg != 0) {
        setmsgtxt(ctx, name);
        errmsh(wa, ctx, msg);
        return;
    }
    int32_t size = static_cast<int32_t>(text.size()) + 1;
    LOADMODEL(wa, ctx, text.c_str(), size);
}
}  // namespace

// TAVRO - banner, solver environment, configuration from the program's and then the working
// directory, a work array as large as MXMEMB allows (probing downwards), the start-up command
// files, the command loop until QUIT, and the clean-up. 1 after a normal end, 0 when the
// solver environment or the work array is not available. A record that INIT has not prepared
// runs nothing and says nothing (it has no message texts): 0.
int32_t TAVRO(TVRTYPE& ctx, int32_t& mode) {
    if (!INITED(ctx)) return 0;
    const EngineHold hold(ctx);
    if (!hold.held) return 0;
    ctx.CMDT0 = monotonic_csec();
    ctx.TRMHST = 1;
    std::string l = std::string("  TAVRO ") + VERSION + " (" + RELEASED + ")";
    WRTLIN(ctx, ctx.OUTUNT, l.c_str());
    SKIPLN(ctx, ctx.OUTUNT, 1);
    WRTLIN(ctx, ctx.OUTUNT, "  Copyright (C) 2026 The TAVRO developers.");
    WRTLIN(ctx, ctx.OUTUNT, "  This program comes with no warranty; use it at your own risk.");
    WRTLIN(ctx, ctx.OUTUNT, "  Licensed under the terms that accompany this copy.");

    int32_t err = 0;
    intptr_t env = PVcreateEnvF(err);
    if (err != 0 || env == 0) return 0;
    ctx.SLVENV = env;
    ctx.SLVMOD = 0;

    std::string dira = progdir();
    int32_t maxlen = 260, found = 0, errors = 0;
    GETCONFIG(ctx, dira.c_str(), "", maxlen, found, errors);
    if (errors > 0) errmsh(nullptr, ctx, MSG_CNF_READ);
    ctx.INPUNT = ctx.TRMUNT;

    int64_t request = static_cast<int64_t>(parwrk(ctx).MXMEMB) * (int64_t{1} << 20) / 4;
    if (request > OPENMX) request = OPENMX;
    auto fail = [&]() { DELETEPERVA(ctx); return 0; };
    // the whole request at once when the system grants it; the probes (each a mapping made and
    // given back) only when it does not
    int64_t size = request - request % 8;
    int32_t* wa = static_cast<int32_t*>(std::calloc(static_cast<size_t>(size), 4));
    if (!wa) {
        if (!probe(MINWORDS)) return fail();
        if (probe(request)) {
            size = request;
        } else {
            int64_t lo = MINWORDS, hi = request;
            while (hi - lo > 10000) {
                int64_t mid = (lo + hi) / 2;
                if (probe(mid)) lo = mid; else hi = mid;
            }
            size = static_cast<int64_t>(static_cast<double>(lo) * static_cast<double>(0.9f));
        }
        size -= size % 8;
        wa = static_cast<int32_t*>(std::calloc(static_cast<size_t>(size), 4));
        if (!wa) return fail();
    }
    hugePages(wa, static_cast<size_t>(size) * 4);
    ctx.MSIZE = static_cast<int32_t>(size);
    INTMEM(wa, ctx);

    if (ctx.STRMOD[0]) loadfile(wa, ctx, ctx.STRMOD);
    if (ctx.STRTAK[0]) TAKE(wa, ctx, ctx.STRTAK);
    OPNAUT(ctx);
    COMMND(wa, ctx, mode);
    while (ctx.DIVDEP > 0) DORVRT(ctx);
    CLSTAK(ctx);
    DELETEPERVA(ctx);   // the library's model too
    FREMOD(wa, ctx);    // the model tables kept outside the work array
    std::free(wa);
    return 1;
}

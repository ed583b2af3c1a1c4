// Weak stand-ins for routines of other rooms that the command language calls; each real
// definition overrides its stand-in at link time. This file goes away once they all exist.
#include <time.h>
#include <cmath>
#include <cstring>
#include <string>
#include "commands/commands.h"
#include "commands/core_use.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "core/params.h"
#include "core/clock.h"
#include "core/workarray.h"

#define WEAK __attribute__((weak))

// Memory blocks: a plain bump allocator over the work array (no compaction, no reuse).
WEAK void SETBLK(int32_t& eltype, int32_t& count, int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& err) {
    err = BLKOK;
    int64_t top = 1;
    for (int32_t h = 3; h <= NHANDL; ++h)
        if (ctx.BLKSTA[h] > 0) top = std::max<int64_t>(top, static_cast<int64_t>(ctx.BLKSTA[h]) + ctx.BLKLEN[h]);
    const int64_t words = (static_cast<int64_t>(count) * TYPTAB[eltype] + 7) / 8 * 2;
    if (handle >= 1 && count <= 0) { ctx.BLKSTA[handle] = 0; ctx.BLKLEN[handle] = 0; handle = 0; return; }
    if (handle >= 1 && ctx.BLKSTA[handle] > 0 && words <= ctx.BLKLEN[handle]) { ctx.BLKLEN[handle] = static_cast<int32_t>(words); return; }
    if (handle >= 1 && ctx.BLKSTA[handle] > 0 && ctx.BLKSTA[handle] + ctx.BLKLEN[handle] == top) {
        if (ctx.BLKSTA[handle] + words - 1 > ctx.MSIZE) { err = BLKNOMEM; return; }
        ctx.BLKLEN[handle] = static_cast<int32_t>(words);
        return;
    }
    if (top + words - 1 > ctx.MSIZE) { err = BLKNOMEM; return; }
    int32_t h = handle;
    if (h < 1) {
        for (h = 3; h <= NHANDL && ctx.BLKSTA[h] > 0; ++h) {}
        if (h > NHANDL) { err = BLKNOHND; return; }
    } else if (ctx.BLKSTA[h] > 0) {
        std::memmove(wa + (top - 1), wa + (ctx.BLKSTA[h] - 1), static_cast<size_t>(ctx.BLKLEN[h]) * 4);
    }
    ctx.BLKSTA[h] = static_cast<int32_t>(top);
    ctx.BLKLEN[h] = static_cast<int32_t>(words);
    handle = h;
}
WEAK void RLSBLK(TVRTYPE& ctx, int32_t& handle) {
    if (handle < 1) return;
    ctx.BLKSTA[handle] = 0; ctx.BLKLEN[handle] = 0; handle = 0;
}
WEAK int32_t DBLCAP(int32_t cap) { return cap > OPENMX / 2 ? OPENMX : cap * 2; }
WEAK void FREMOD(int32_t*, TVRTYPE&) {}

// Parameters: a few rows of the table, enough to try SET.
namespace {
const ParEntry PARSTANDIN[101] = {
    {"      ", -1, 0, 0, 0, 0, 0, 0},
    {"ILFTOL", 2, 0, 0, 0, 3e-6f, 0, -1},
    {"FLFTOL", 2, 0, 0, 0, 1e-7f, 0, -1},
    {"INFTOL", 2, 0, 0, 0, 1e-3f, 0, -1},
    {"FNFTOL", 2, 0, 0, 0, 1e-6f, 0, -1},
    {"RELINT", 2, 0, 0, 0, 8e-6f, 0, 1},
    {"NOPTOL", 2, 0, 0, 0, 1e-7f, 0, -1},
    {"ITRSLW", 1, 5, 1, -1, 0, 0, 0},
    {"DERCMP", 1, 0, 0, 1, 0, 0, 0},
    {"ITRLIM", 1, 0, 0, -1, 0, 0, 0},
    {"TIMLIM", 1, 0, 0, -1, 0, 0, 0},
    {"OBJCTS", 1, 1, 0, 1, 0, 0, 0},
    {"MXMEMB", 1, 32, 1, -1, 0, 0, 0},
    {"CUTAPP", 1, 2, 0, 2, 0, 0, 0},
    {"ABSINT", 2, 0, 0, 0, 1e-6f, 0, -1},
    {"HEURIS", 1, 3, 0, 100, 0, 0, 0},
    {"HURDLE", 0, 0, 0, 1, 0, 1, -1},
    {"IPTOLA", 2, 0, 0, 0, 0, 0, -1},
    {"IPTOLR", 2, 0, 0, 0, 0, 0, 1},
    {"TIM2RL", 1, 0, 0, -1, 0, 0, 0},
    {"NODESL", 1, 0, 0, 3, 0, 0, 0},
    {"LENPAG", 1, 0, 0, -1, 0, 0, 0},
    {"LINLEN", 1, 76, 64, 200, 0, 0, 0},
    {"TERSEO", 1, 0, 0, 1, 0, 0, 0},
};
}  // namespace
WEAK ParEntry PARGET(int32_t k) { return PARSTANDIN[k >= 1 && k <= 100 ? k : 0]; }
WEAK int32_t FNDPAR(TVRTYPE&, const char* keyword, int32_t) {
    for (int32_t k = 1; k <= NPARMS; ++k)
        if (PARSTANDIN[k].type >= 0 && std::memcmp(PARSTANDIN[k].key, keyword, 6) == 0) return k;
    return 0;
}
WEAK void SETPAR(TVRTYPE& ctx, const char* keyword, int32_t ivalue, double rvalue, int32_t& status) {
    int32_t k = FNDPAR(ctx, keyword, 6);
    status = 1;
    if (k == 0) return;
    status = 0;
    ctx.PARVLI[k] = ivalue;
    ctx.PARVLR[k] = static_cast<float>(rvalue);
    if (k == 22) ctx.LINLEN = ivalue;
    if (k == 21) ctx.LENPAG = ivalue;
}
WEAK void GETCONFIG(TVRTYPE&, const char*, const char*, int32_t&, int32_t& found, int32_t& errors) {
    found = 0; errors = 0;
}
WEAK void PUTCONFIG(TVRTYPE&, const char*, const char*, int32_t&, int32_t& status) { status = -1; }

// Model text hand-over from a host: lines end at CR, LF or CR LF.
WEAK void LOADMODEL(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t& size) {
    ctx.NLINES = 0;
    int32_t n = 0;
    while (n < size && text[n]) ++n;
    if (setblk(ELCHR, n + 1, wa, ctx, ctx.HTXCHR) != BLKOK) { errmsh(wa, ctx, 0); return; }
    ctx.TXCCAP = n + 1;
    int32_t lines = 1;
    for (int32_t i = 0; i < n; ++i) if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= n || text[i + 1] != '\n'))) ++lines;
    if (setblk(ELINT, lines + 2, wa, ctx, ctx.HTXLIN) != BLKOK || setblk(ELINT, lines + 2, wa, ctx, ctx.HTXFLG) != BLKOK) {
        errmsh(wa, ctx, 0); return;
    }
    ctx.TXLCAP = lines + 2;
    int32_t p = 0, status = 0;
    iput(wa, ctx, ctx.HTXLIN, 1, 1);
    std::string cur;
    for (int32_t i = 0; i <= n; ++i) {
        if (i == n || text[i] == '\r' || text[i] == '\n') {
            if (i == n && cur.empty() && ctx.NLINES > 0 && n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) break;
            ctx.NLINES += 1;
            std::memcpy(blkbase(wa, ctx, ctx.HTXCHR) + p, cur.data(), cur.size());
            p += static_cast<int32_t>(cur.size());
            iput(wa, ctx, ctx.HTXLIN, ctx.NLINES + 1, p + 1);
            iput(wa, ctx, ctx.HTXFLG, ctx.NLINES, 0);
            cur.clear();
            if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        } else {
            cur += text[i] == '\t' ? ' ' : text[i];
        }
    }
    (void)status;
}

// Number reader: digits, an optional point and fraction, an optional exponent.
WEAK void TXT2NM(TVRTYPE&, const char* text, int32_t& pos, int32_t& end, int32_t& noluck, double& value) {
    noluck = 1; value = 0;
    if (pos < 0) return;
    int32_t p = pos + 1;
    while (p <= end && text[p - 1] == ' ') ++p;
    int32_t q = p;
    bool digit = false;
    while (q <= end && text[q - 1] >= '0' && text[q - 1] <= '9') { ++q; digit = true; }
    if (q <= end && text[q - 1] == '.') {
        if (q + 1 <= end && text[q] == '.') return;
        ++q;
        while (q <= end && text[q - 1] >= '0' && text[q - 1] <= '9') { ++q; digit = true; }
    }
    if (!digit) return;
    if (q <= end && (text[q - 1] == 'E' || text[q - 1] == 'e')) {
        int32_t r = q + 1;
        if (r <= end && (text[r - 1] == '+' || text[r - 1] == '-')) ++r;
        if (r <= end && text[r - 1] >= '0' && text[r - 1] <= '9') {
            while (r <= end && text[r - 1] >= '0' && text[r - 1] <= '9') ++r;
            q = r;
        }
    }
    if (parse_double(text + p - 1, q - p, value) <= 0) { value = 0; return; }
    noluck = 0;
    pos = q - 1;
}

// Solver library environment.
WEAK intptr_t PVcreateEnvF(int32_t& err) { err = 0; return 1; }
WEAK void PVdeleteEnvF(intptr_t& env) { env = 0; }

// Commands whose work lands with later parts of the engine.
WEAK int32_t SOLVER(int32_t* wa, TVRTYPE& ctx, int32_t&, const char*, int32_t) { errmsh(wa, ctx, 152); return LFALSE; }
WEAK void DORANGE(int32_t* wa, TVRTYPE& ctx) { errmsh(wa, ctx, 152); }
WEAK void DODEBUG(int32_t* wa, TVRTYPE& ctx) { errmsh(wa, ctx, 152); }
WEAK void OUTSOL(int32_t* wa, TVRTYPE& ctx, int32_t&, const char*, int32_t, int32_t&, const char*, int32_t, int32_t&) {
    errmsh(wa, ctx, 152);
}
WEAK void DOHELP(TVRTYPE& ctx, int32_t&, int32_t&) { errmsh(nullptr, ctx, 152); }
WEAK void DOALT(int32_t* wa, TVRTYPE& ctx) { errmsh(wa, ctx, 152); }
WEAK void RDMPS(TVRTYPE& ctx, int32_t* wa, int32_t&) { errmsh(wa, ctx, 152); }
WEAK void ROWTRN(int32_t* wa, TVRTYPE& ctx, int32_t& status) { status = 1; errmsh(wa, ctx, 152); }

// Monotonic clock in hundredths of a second.
WEAK int64_t monotonic_csec() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 100 + ts.tv_nsec / 10000000;
}

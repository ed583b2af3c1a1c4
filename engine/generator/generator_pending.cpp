// Weak stand-ins for routines that other parts of the engine provide; each real definition
// overrides its stand-in at link time.
#include <cmath>
#include <cstring>
#include <string>
#include "compiler/settab.h"
#include "core/clock.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/workarray.h"
#include "gen_services.h"
#include "scalar_model.h"
#include "xecutes.h"

#define WEAK __attribute__((weak))

namespace {
bool grow(int32_t* wa, TVRTYPE& ctx, int32_t& h, int32_t type, int32_t n) {
    int32_t hh = h;
    if (setblk(type, n, wa, ctx, hh) != BLKOK) return false;
    h = hh;
    return true;
}
}

// GROROW - stand-in: grows every row table to n entries; new slacks and duals are 0.
WEAK void GROROW(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& err) {
    err = 0;
    if (n <= ctx.ROWCAP) return;
    int32_t* ih[] = {&ctx.HRTUPS, &ctx.HRCODS, &ctx.HNRTYP, &ctx.HROWRD, &ctx.HROWIV,
                     &ctx.HRNAME, &ctx.HROWCL, &ctx.HRVARS};
    for (int32_t* h : ih)
        if (!grow(wa, ctx, *h, ELINT, n + 1)) { err = 2; return; }
    if (!grow(wa, ctx, ctx.HRSLAK, ELDBL, n + 1) || !grow(wa, ctx, ctx.HRDUAL, ELDBL, n + 1)) { err = 2; return; }
    for (int32_t i = ctx.ROWCAP + 1; i <= n + 1; ++i) {
        dput(wa, ctx, ctx.HRSLAK, i, 0.0);
        dput(wa, ctx, ctx.HRDUAL, i, 0.0);
    }
    ctx.ROWCAP = n;
}
WEAK void FREMOD(int32_t*, TVRTYPE&) {}

// STRANL - stand-in: one pass of the executor over every expression, rows in their own order.
WEAK void STRANL(int32_t* wa, TVRTYPE& ctx, int32_t& code) {
    code = 0;
    ctx.NUMCON = 0;
    ctx.NFIXVR = 0;
    ctx.OBJROW = 0;
    ctx.NROWTP = 0;
    ctx.NROWVR = 0;
    int32_t err = 0;
    if (ctx.ROWCAP < 1) GROROW(wa, ctx, 256, err);
    int32_t hmark = 0, hlist = 0;
    int32_t n = ctx.TTL > 0 ? ctx.TTL : 1;
    if (err != 0 || setblk(ELINT, n, wa, ctx, hmark) != BLKOK || setblk(ELINT, n, wa, ctx, hlist) != BLKOK) {
        code = 1;
        RLSBLK(ctx, hmark); RLSBLK(ctx, hlist);
        return;
    }
    for (int32_t i = 1; i <= n; ++i) iput(wa, ctx, hmark, i, 0);
    iput(wa, ctx, ctx.HRTUPS, 1, 1);
    iput(wa, ctx, ctx.HRVARS, 1, 1);
    static const int32_t map[17] = {0, 2, 7, 8, 14, 6, 0, 0, 13, 0, 10, 11, 17, 1, 3, 5, 16};
    for (int32_t k = 1; k <= ctx.NUMEXP && code == 0; ++k) {
        int32_t a = std::abs(iget(wa, ctx, ctx.HEXPTB, k));
        int32_t b = std::abs(iget(wa, ctx, ctx.HEXPTB, k + 1)) - 1;
        int32_t cd = 0, inc = 0, nail = 0, nl = 0, rcs = 0, rn = 0, wf = 0, pass = 1, st = 0;
        ctx.OPDEP = ctx.IXDEP = ctx.LPDEP = 0;
        XECUTES(wa, ctx, wa, a, b, cd, inc, ctx.NUMCON, nail, hmark, hlist, nl, rcs, rn, wf,
                ctx.OBJROW, pass, st);
        for (int32_t i = 1; i <= nl; ++i) iput(wa, ctx, hmark, iget(wa, ctx, hlist, i), 0);
        if (st > 0) {
            int32_t s = st <= 16 ? map[st] : 14;
            if (s == 6) ctx.MSGINT[0] = k;
            code = s == 3 ? 1 : s + 2;
        }
    }
    for (int32_t r = 1; r <= ctx.NUMCON; ++r) {
        iput(wa, ctx, ctx.HROWRD, r, r);
        iput(wa, ctx, ctx.HROWIV, r, r);
        iput(wa, ctx, ctx.HROWCL, r, 0);
    }
    RLSBLK(ctx, hmark);
    RLSBLK(ctx, hlist);
}
WEAK void SCALARIZEMODEL(int32_t*, TVRTYPE&, int32_t& err) { err = 0; }
WEAK void DMPSCL(int32_t*, TVRTYPE&) {}
WEAK void FREINS(int32_t*, TVRTYPE&) {}
WEAK int32_t MODCHK(int32_t* wa, TVRTYPE& ctx, int32_t flag) {
    bool none = ctx.NLINES <= 0 || ctx.HTXLIN <= 0 || iget(wa, ctx, ctx.HTXLIN, ctx.NLINES + 1) <= 1;
    if (none && (flag & 1)) errmsh(wa, ctx, 5);
    return none ? -1 : 0;
}
WEAK int32_t NEWSMD(TVRTYPE&) { return 0; }
WEAK int32_t PVsetUserInstructCallbackF(intptr_t, TVRTYPE&) { return 0; }
WEAK void LDSCLR(int32_t*, TVRTYPE&, int32_t& err) { err = 0; }
WEAK void COLNAM(int32_t*, TVRTYPE&, int32_t element, char* text, int32_t& len) {
    std::string s = "X" + std::to_string(element);
    int32_t n = static_cast<int32_t>(s.size()) < len ? static_cast<int32_t>(s.size()) : len;
    std::memcpy(text, s.data(), n);
    len = n;
}
WEAK void PRMPT(TVRTYPE& ctx, const char* prompt, int32_t nunits, int32_t mode) {
    GETLIN(ctx, prompt, nunits, mode);
}
WEAK void RDSIGN(TVRTYPE& ctx, double& sign) {
    int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
    while (p <= ctx.CMDLEN && ctx.CMDLIN[p - 1] == ' ') ++p;
    sign = 0;
    if (p <= ctx.CMDLEN && (ctx.CMDLIN[p - 1] == '+' || ctx.CMDLIN[p - 1] == '-')) {
        sign = ctx.CMDLIN[p - 1] == '+' ? 1 : -1;
        ctx.CMDPOS = p + 1;
    }
}
WEAK void RDREAL(TVRTYPE& ctx, int32_t& status, double& value) {
    int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
    while (p <= ctx.CMDLEN && ctx.CMDLIN[p - 1] == ' ') ++p;
    std::string s(ctx.CMDLIN + p - 1, ctx.CMDLIN + (ctx.CMDLEN > p - 1 ? ctx.CMDLEN : p - 1));
    char* end = nullptr;
    value = s.empty() ? 0 : std::strtod(s.c_str(), &end);
    status = (s.empty() || end == s.c_str()) ? 1 : 0;
    if (status == 0) ctx.CMDPOS = p + static_cast<int32_t>(end - s.c_str());
}
extern "C" WEAK void ODBCEND(intptr_t* handle) { if (handle) *handle = 0; }

WEAK int32_t CHKINT(TVRTYPE& ctx, int32_t item, int32_t value, int32_t& interrupt) {
    interrupt = 0;
    STSGNC(&ctx.HOSTWD, &item, &value, &interrupt);
    return 0;
}
WEAK void GETCSC(int32_t& t) { t = static_cast<int32_t>(monotonic_csec() % 8640000); }
WEAK int64_t monotonic_csec() { return 0; }
WEAK void WARNBOX(TVRTYPE&, const unsigned char* bytes, int32_t start, int32_t len, int32_t& cancel) {
    std::string t(reinterpret_cast<const char*>(bytes) + start - 1, len > 0 ? len : 0);
    int32_t c = 0;
    WARN(t.c_str(), static_cast<int>(t.size()), &c);
    cancel = c;
}


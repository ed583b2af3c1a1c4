// The solution report: value and reduced cost of every variable, slack or surplus and dual price
// of every row, full, nonzero only, by name pattern, or values only under a caller's header.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include "model/settab.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "model/scalar_model.h"
#include "compiler/compmod.h"
#include "generator/gensta.h"
#include "solve/reports.h"
#include "solve/solver.h"

namespace {

constexpr int32_t NAMCAP = 240;

// The state of one report: layout, headings written, progress.
struct Report {
    int32_t* wa;
    TVRTYPE& ctx;
    bool full, second, names;
    int32_t w;
    const char* pat;
    int32_t patlen;
    bool varhead, rowhead;
    int32_t progress = 0;

    void heading(const char* label, int32_t back, const char* cols, const char* secondcol) {
        SKIPLN(ctx, ctx.OUTUNT, 1);
        std::string s = " " + std::string(std::max(w - back, 0), ' ') + label + cols;
        if (second) s += secondcol;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        WRTLIN(ctx, ctx.OUTUNT, s.data(), static_cast<int32_t>(s.size()));
    }
    // item - one listed line: the host's copy, the heading when due, the line.
    void item(char* name, int32_t nlen, double v1, double v2, bool isvar) {
        std::string left(name, nlen);
        RECVAR(left.c_str(), nlen, &v1, &v2);
        bool& done = isvar ? varhead : rowhead;
        if (!done) {
            if (isvar) heading("Variable", 8, "           Value        ", "Reduced Cost");
            else heading("Row", 3, "    Slack or Surplus      ", "Dual Price  ");
            done = true;
        }
        std::string s = " ";
        if (names) {
            TRIMLN(name, w);
            s.append(name, w);
        }
        s += fmt_gexp(v1, 20, 7);
        if (names && second) s += fmt_gexp(v2, 20, 7);
        NOEXP0(s.data(), static_cast<int32_t>(s.size()));
        WRTLIN(ctx, ctx.OUTUNT, s.data(), static_cast<int32_t>(s.size()));
    }
    void advance() {
        ++progress;
        if (ctx.HOSTKD == 13) TSBUPDT(&progress);
    }
};

// OUTVAR - one variable: its name, the pattern test and the line.
void OUTVAR(Report& r, int32_t j, double value, double reduced) {
    char name[NAMCAP];
    int32_t n = r.w;
    COLNAM(r.wa, r.ctx, j, name, n);
    if (!NAMMAT(r.pat, r.patlen, name, n)) return;
    r.item(name, n, value, reduced, true);
}

// variables - every variable in report order; false when the set tables are missing.
bool variables(Report& r) {
    int32_t* wa = r.wa;
    TVRTYPE& ctx = r.ctx;
    auto one = [&](int32_t j) {
        double v = 0, rc = 0;
        GETVVL(wa, ctx, j, v, rc);
        if (v != 0.0 || r.full) OUTVAR(r, j, v, rc);
        r.advance();
    };
    for (int32_t j = 1; j <= ctx.SC; ++j) one(j);
    if (ctx.NSETS > 0 && (ctx.HINANT <= 0 || ctx.HLASTU <= 0 || ctx.HNNTRY <= 0)) return false;
    for (int32_t s = 1; s <= ctx.NSETS; ++s) {
        int32_t na = LASTUB(wa, ctx, s + 1) - LASTUB(wa, ctx, s);
        for (int32_t a = 1; a <= na; ++a)
            for (int32_t m = 1; m <= NNTRYS(wa, ctx, s); ++m) one(attelm(INANTR(wa, ctx, s), na, m, a));
    }
    return true;
}

void rows(Report& r) {
    TVRTYPE& ctx = r.ctx;
    for (int32_t i = 1; i <= ctx.NUMCON; ++i) {
        double slack = 0, dual = 0;
        GETRVL(r.wa, ctx, i, slack, dual);
        if (r.full || slack == 0.0) {
            char name[NAMCAP];
            int32_t n = r.w;
            ROWNAM(r.wa, ctx, ctx.OBJROW > 0 ? i : i + 1, name, n);
            if (NAMMAT(r.pat, r.patlen, name, n)) r.item(name, n, slack, dual, false);
        }
        r.advance();
    }
}

}  // namespace

// ZEROTL - a value at or below CUTOFF in magnitude becomes 0.
void ZEROTL(const TVRTYPE& ctx, double& x) {
    if (std::fabs(x) <= parwrk(ctx).CUTOFF) x = 0.0;
}

// GETVVL - the stored value and reduced cost of VARTAB entry j, CUTOFF applied.
void GETVVL(int32_t* wa, TVRTYPE& ctx, int32_t j, double& value, double& reduced) {
    value = ctx.HVVAL > 0 ? varval(wa, ctx, j) : 0.0;
    reduced = ctx.HREDCS > 0 ? redcst(wa, ctx, j) : 0.0;
    ZEROTL(ctx, value);
    ZEROTL(ctx, reduced);
}

// GETRVL - the slack of row i as reported (equality rows never positive, GT rows as surplus)
// and its dual price, CUTOFF applied.
void GETRVL(int32_t* wa, TVRTYPE& ctx, int32_t i, double& slack, double& dual) {
    slack = ctx.HRSLAK > 0 ? rslack(wa, ctx, i) : 0.0;
    int32_t kind = NRTYPE(wa, ctx, i);
    if (kind == 0) slack = -std::fabs(slack);
    else if (kind == -1) slack = -slack;
    ZEROTL(ctx, slack);
    dual = ctx.HRDUAL > 0 && parwrk(ctx).DUALCO >= 1 ? rdual(wa, ctx, i) : 0.0;
    ZEROTL(ctx, dual);
}

// NAMMAT - true when the pattern is empty, or names the name itself or its elements "NAME(...)".
bool NAMMAT(const char* pattern, int32_t patlen, const char* name, int32_t namelen) {
    if (patlen <= 0) return true;
    int32_t p = 0, n = 0;
    auto skip = [](const char* t, int32_t& i, int32_t len) { while (i < len && t[i] == ' ') ++i; };
    for (;;) {
        skip(pattern, p, patlen);
        skip(name, n, namelen);
        if (p >= patlen) return n >= namelen || name[n] == '(';
        if (n >= namelen) return false;
        if (std::toupper(static_cast<unsigned char>(pattern[p])) != std::toupper(static_cast<unsigned char>(name[n])))
            return false;
        ++p;
        ++n;
    }
}

// NOEXP0 - blanks every exponent E+00 that begins in the first len - 3 characters.
void NOEXP0(char* line, int32_t len) {
    for (int32_t i = 0; i + 3 < len; ++i)
        if (std::memcmp(line + i, "E+00", 4) == 0) std::memset(line + i, ' ', 4);
}

// TRIMLN - right-justifies the text within its first n characters.
void TRIMLN(char* text, int32_t n) {
    int32_t last = n - 1;
    while (last >= 0 && text[last] == ' ') --last;
    if (last < 0 || last == n - 1) return;
    int32_t shift = n - 1 - last;
    std::memmove(text + shift, text, last + 1);
    std::memset(text, ' ', shift);
}

// OUTSOL - the solution report on the current output unit.
void OUTSOL(int32_t* wa, TVRTYPE& ctx, int32_t& full, const char* header, int32_t, int32_t& hdrlen,
            const char* pattern, int32_t, int32_t& patlen) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    if (ctx.TTL == 0 && ctx.SOLSTS == 11) return;
    bool duals = parwrk(ctx).DUALCO >= 1;
    if (duals && !(ctx.DUALAV & 1)) {
        errmsh(wa, ctx, MSG_NO_DUALS);
        duals = false;
    }
    int32_t valid = LFALSE;
    TSTOPT(wa, ctx, valid);
    if (!(valid & 1)) errmsh(wa, ctx, MSG_SOLUTION_STALE);
    else if (ctx.OBJROW > 0 && ctx.NUMNUR > 0) errmsh(wa, ctx, MSG_NONUNIQUE_ROOTS);

    bool valuesonly = hdrlen > 0;
    bool second = ctx.OBJROW > 0 && duals;
    int32_t w = std::max(parwrk(ctx).LINLEN - (second ? 46 : 26), 0);
    w = std::min(w, NAMCAP);
    Report r{wa, ctx, (full & 1) != 0, second, !valuesonly, w, pattern, patlen, valuesonly, valuesonly};

    if (ctx.HOSTKD == 13) {
        int32_t range = ctx.TTL + ctx.NUMCON;
        const char cap[] = " Building solution report ...";
        TSBPOST(&ctx, &range, cap, static_cast<int>(sizeof cap - 1));
    }
    if (valuesonly) {
        std::string s = " " + std::string(header, std::min(hdrlen, 200));
        WRTLIN(ctx, ctx.OUTUNT, s.data(), static_cast<int32_t>(s.size()));
    } else {
        if (ctx.LTITLE > 0 && ctx.HTITLE > 0) {
            SKIPLN(ctx, ctx.OUTUNT, 1);
            OUTTTL(wa, ctx, ctx.OUTUNT, 1);
        }
    }
    // values only once a solve stored them: a generated model holds placeholders until then
    if (ctx.HVVAL <= 0 || !(ctx.PRIMAV & 1)) {
        errmsh(wa, ctx, MSG_NO_SOLUTION);
    } else if (!variables(r)) {
        errmsh(wa, ctx, MSG_NO_SOLUTION);
    } else if (ctx.NUMCON >= 1) {
        rows(r);
    }
    SKIPLN(ctx, ctx.OUTUNT, 1);
    PRINTB();
    if (ctx.HOSTKD == 13) TSBREMV();
}

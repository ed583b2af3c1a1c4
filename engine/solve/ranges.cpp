// The ranges report (RANGE): how far each objective coefficient and each right-hand side may
// move with the optimal basis unchanged. GETRNG fetches the ranges from the solver library
// right after an optimal linear solve and keeps them in the four range blocks; DORANGE checks
// that a report makes sense and writes it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "perva.h"
#include "model/settab.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "model/scalar_model.h"
#include "solve/loaded.h"
#include "generator/gensta.h"
#include "solve/reports.h"
#include "solve/solver.h"

namespace {

double* rblock(int32_t* wa, TVRTYPE& ctx, int32_t k) {
    return reinterpret_cast<double*>(blkbase(wa, ctx, ctx.HRNGBK[k]));
}

bool stored(const TVRTYPE& ctx) {
    for (int32_t h : ctx.HRNGBK)
        if (h <= 0) return false;
    return true;
}

// field - one 17-character value field, right-justified.
std::string field(const TVRTYPE& ctx, double v, bool amount) {
    std::string s;
    if (amount && v >= ctx.INFVAL) s = "INFINITY";
    else if (v == 0.0) s = "0.0";
    else s = fmt_gexp(v, 17, 7);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return std::string(s.size() < 17 ? 17 - s.size() : 0, ' ') + s;
}

// heading - a 59-character heading text after the indent that ends it in column LINLEN - 1.
void heading(TVRTYPE& ctx, const char* text) {
    std::string s(std::max(parwrk(ctx).LINLEN - 60, 1), ' ');
    s += text;
    WRTLIN(ctx, ctx.OUTUNT, s.data(), static_cast<int32_t>(s.size()));
}

}  // namespace

// RNGCLR - releases the range blocks: a solve starts and earlier ranges no longer hold.
void RNGCLR(TVRTYPE& ctx) {
    for (int32_t& h : ctx.HRNGBK) {
        RLSBLK(ctx, h);
        h = 0;
    }
}

// GETRNG - the ranges of the solved model into the range blocks. error 0 done, 1 no room for
// a block, 3 the library failed (routine and code stored for message 191); on failure no block
// is kept.
void GETRNG(int32_t* wa, TVRTYPE& ctx, int32_t& error) {
    error = 0;
    int32_t nv = std::max(ctx.NVARS, 1), nr = std::max(ctx.NROWS, 1) + 1;
    const int32_t counts[4] = {nv, nv, nr, nr};
    for (int32_t k = 0; k < 4; ++k)
        if (setblk_whole(ELDBL, counts[k], wa, ctx, ctx.HRNGBK[k]) != BLKOK) {
            RNGCLR(ctx);
            error = 1;
            return;
        }
    for (int32_t k = 0; k < 4; ++k) ZERODV(rblock(wa, ctx, k), counts[k]);
    pvModel m = reinterpret_cast<pvModel>(ctx.SLVMOD);
    const char* routine = nullptr;
    int code = 0;
    if (ctx.NNLNZ > 0 || ctx.NQDNZ > 0) {
        routine = "PVgetNLPRanges";
        code = PVgetNLPRanges(m, nullptr, nullptr, rblock(wa, ctx, RGRHSD) + 1, rblock(wa, ctx, RGRHSI) + 1,
                              rblock(wa, ctx, RGOBJD), rblock(wa, ctx, RGOBJI));
    } else {
        routine = "PVgetObjectiveRanges";
        code = PVgetObjectiveRanges(m, rblock(wa, ctx, RGOBJD), rblock(wa, ctx, RGOBJI));
        if (code == 0) {
            routine = "PVgetConstraintRanges";
            code = PVgetConstraintRanges(m, rblock(wa, ctx, RGRHSD) + 1, rblock(wa, ctx, RGRHSI) + 1);
        }
    }
    if (code != 0) {
        setmsgtxt(ctx, routine);
        ctx.MSGINT[0] = code;
        RNGCLR(ctx);
        error = 3;
    }
}

// RNGLIN - one line: the name right-justified in w characters, then the current value and the
// allowable increase and decrease. item > 0 is a VARTAB entry, item < 0 the generated row -item.
void RNGLIN(int32_t* wa, TVRTYPE& ctx, int32_t w, int32_t item, const double* values, bool nonlinear) {
    std::vector<char> name(std::max(w, 1), ' ');
    int32_t n = w;
    if (item > 0) COLNAM(wa, ctx, item, name.data(), n);
    else ROWNAM(wa, ctx, RPTROW(ctx, -item), name.data(), n);
    TRIMLN(name.data(), w);
    std::string s = " " + std::string(name.data(), w);
    s += nonlinear ? std::string(8, ' ') + "NONLINEAR" : field(ctx, values[0], false);
    s += field(ctx, values[1], true) + field(ctx, values[2], true);
    WRTLIN(ctx, ctx.OUTUNT, s.data(), static_cast<int32_t>(s.size()));
}

// RNGRPT - the report from the stored ranges.
void RNGRPT(int32_t* wa, TVRTYPE& ctx) {
    Loaded m{wa, ctx};
    int32_t w = std::max(parwrk(ctx).LINLEN - 53, 1);
    bool bar = ctx.HOSTKD == 13;
    int32_t progress = 0;
    auto advance = [&] {
        ++progress;
        if (bar) TSBUPDT(&progress);
    };
    if (bar) {
        int32_t range = std::max(ctx.NEXPVR + ctx.NUMCON - ctx.NFIXVR - 1, 1);
        const char cap[] = " Building sensitivity analysis report ...";
        TSBPOST(&ctx, &range, cap, static_cast<int>(sizeof cap - 1));
    }
    SKIPLN(ctx, ctx.OUTUNT, 1);
    WRTLIN(ctx, ctx.OUTUNT, " Ranges in which the basis is unchanged:");
    SKIPLN(ctx, ctx.OUTUNT, 1);
    heading(ctx, "                      Objective Coefficient Ranges         ");
    heading(ctx, "                  Current        Allowable        Allowable");
    heading(ctx, "Variable      Coefficient         Increase         Decrease");
    auto column = [&](int32_t j) {
        int32_t c = colinv(wa, ctx, j) - ctx.NFIXVR;
        if (c < 1 || c > ctx.NEXPVR || c > m.vars()) return;
        double v[3] = {m.objc(c), dget(wa, ctx, ctx.HRNGBK[RGOBJI], c), dget(wa, ctx, ctx.HRNGBK[RGOBJD], c)};
        ZEROTL(ctx, v[1]);
        ZEROTL(ctx, v[2]);
        RNGLIN(wa, ctx, w, j, v, m.nlvar(c));
        advance();
    };
    bool sets = ctx.NSETS == 0 || (ctx.HINANT > 0 && ctx.HLASTU > 0 && ctx.HNNTRY > 0);
    for (int32_t j = 1; j <= ctx.SC; ++j) column(j);
    if (!sets) {
        errmsh(wa, ctx, MSG_NO_SOLUTION);
    } else {
        for (int32_t s = 1; s <= ctx.NSETS; ++s) {
            int32_t na = LASTUB(wa, ctx, s + 1) - LASTUB(wa, ctx, s);
            for (int32_t a = 1; a <= na; ++a)
                for (int32_t mm = 1; mm <= NNTRYS(wa, ctx, s); ++mm) column(attelm(INANTR(wa, ctx, s), na, mm, a));
        }
        int32_t last = std::min(ctx.NUMCON - ctx.NFIXVR, m.lastrow());
        if (m.rows() >= 1) {
            SKIPLN(ctx, ctx.OUTUNT, 1);
            heading(ctx, "                           Righthand Side Ranges           ");
            heading(ctx, "     Row          Current        Allowable        Allowable");
            heading(ctx, "                      RHS         Increase         Decrease");
            for (int32_t k = 2; k <= last; ++k) {
                double v[3] = {m.rhs(k), dget(wa, ctx, ctx.HRNGBK[RGRHSI], k), dget(wa, ctx, ctx.HRNGBK[RGRHSD], k)};
                ZEROTL(ctx, v[1]);
                ZEROTL(ctx, v[2]);
                RNGLIN(wa, ctx, w, -ROWORD(wa, ctx, ctx.NFIXVR + k), v, m.nlrow(k));
                advance();
            }
        }
    }
    SKIPLN(ctx, ctx.OUTUNT, 1);
    PRINTB();
    if (bar) TSBREMV();
}

// DORANGE - the RANGE command: the checks, then the report. Ranges are shown only when the
// last solve stored them for the solution in memory.
void DORANGE(int32_t* wa, TVRTYPE& ctx) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    if (MODCHK(wa, ctx, LTRUE) != 0) return;
    if (ctx.NROWS <= 0 && ctx.NVARS <= 0) { errmsh(wa, ctx, MSG_NO_SOLUTION); return; }
    if (ctx.NINTV > 0) { errmsh(wa, ctx, MSG_RANGE_INTEGER); return; }
    if (parwrk(ctx).DUALCO < 2) { errmsh(wa, ctx, MSG_RANGE_DISABLED); return; }
    if (!stored(ctx) || ctx.OBJROW <= 0) {
        bool optimal = ctx.SOLSTS == 1 || ctx.SOLSTS == 7;
        errmsh(wa, ctx, optimal && ctx.OBJROW > 0 ? MSG_RANGE_DISABLED : MSG_NO_SOLUTION);
        return;
    }
    int32_t valid = LFALSE;
    TSTOPT(wa, ctx, valid);
    if (!(valid & 1)) errmsh(wa, ctx, MSG_SOLUTION_STALE);
    RNGRPT(wa, ctx);
}

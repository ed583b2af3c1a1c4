// The scalarisation: the explicit rows and variables of the generated model become the
// solver instruction list.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>
#include "model/modcod.h"
#include "core/clock.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "inslst.h"
#include "rowval.h"
#include "tavops.h"
#include "model/scalar_model.h"

namespace {

// heapst - a sizing status (1 work array, 2 heap) as a scalarisation status.
int32_t heapst(int32_t st) { return st == 2 ? SCHMEM : st == 0 ? SCOK : SCWMEM; }

// objfirst - puts the objective row at the first explicit position of the row order.
void objfirst(int32_t* wa, TVRTYPE& ctx) {
    int32_t obj = ctx.OBJROW;
    if (obj <= 0 || obj > ctx.NUMCON) return;
    int32_t p = rowinv(wa, ctx, obj), first = ctx.NFIXVR + 1;
    if (p <= first) return;
    int32_t other = ROWORD(wa, ctx, first);
    iput(wa, ctx, ctx.HROWRD, first, obj);
    iput(wa, ctx, ctx.HROWIV, obj, first);
    iput(wa, ctx, ctx.HROWRD, p, other);
    iput(wa, ctx, ctx.HROWIV, other, p);
}

// Rows and the variables the structural analyser fixed: which were worked out only to
// rounding, and whether a row that reads no open column holds.
struct Fixed {
    int32_t* wa;
    TVRTYPE& ctx;
    RowTape tape{};
    std::vector<char> rounded = {};   // by variable: fixed at a root known only to rounding

    // evaluate - row's value and the size of its terms at the fixed values; false where it fails or reads an open
    // column (value and size then mean nothing).
    bool evaluate(int32_t row, double& value, double& size, bool& curved) {
        double acc = 0;
        int32_t status = 0, r = row;
        EVLROW(wa, ctx, r, value, status, acc, &tape);
        if (status != 0 || ctx.OPKND[0] != -1 || !std::isfinite(value)) return false;
        size = tape.terms(curved);
        return true;
    }
    // reads - row reads a variable fixed at a root known only to rounding.
    bool reads(int32_t row) const {
        for (int32_t k = rvarst(wa, ctx, row); k < rvarst(wa, ctx, row + 1); ++k) {
            int32_t v = ROWVAR(wa, ctx, k);
            if (v >= 0 && v < static_cast<int32_t>(rounded.size()) && rounded[v]) return true;
        }
        return false;
    }
    // mark - the variables fixed at roots of rows curved in the fixed variables, or of rows
    // that read such a variable, in the order they were fixed.
    void mark() {
        rounded.assign(std::max(ctx.TTL, 0) + 1, 0);
        if (ctx.HRVARS <= 0 || ctx.HROWVR <= 0) return;
        for (int32_t p = 1; p <= ctx.NFIXVR; ++p) {
            int32_t row = ROWORD(wa, ctx, p), v = COLORD(wa, ctx, p);
            double value = 0, size = 0;
            bool curved = false;
            if (v < 0 || v > ctx.TTL) continue;
            rounded[v] = reads(row) || (evaluate(row, value, size, curved) && curved);
        }
    }
    // quotients - by variable: the continuous variables fixed from rows linear in the fixed
    // elements whose root is the row's constant over its coefficient, where that division
    // rounded or the constant holds more digits than a double keeps: 2.0559956770181528944E19
    // over 31100 is 661091857562107.04, and a row that takes 3 such X4 from a side of 2E15 keeps
    // a few tenths of rounding that a single number would not show.
    std::vector<FixedQuotient> quotients() {
        std::vector<FixedQuotient> out(std::max(ctx.TTL, 0) + 1);
        for (int32_t p = 1; p <= ctx.NFIXVR; ++p) {
            int32_t row = ROWORD(wa, ctx, p), v = COLORD(wa, ctx, p);
            if (v < 0 || v > ctx.TTL || rounded[v] || INTFLG(wa, ctx, v) != 0 || reads(row)) continue;
            const double x = varval(wa, ctx, v);
            double value = 0, size = 0, b = 0, bsize = 0;
            bool curved = false;
            if (!evaluate(row, value, size, curved) || curved || !tape.derive(ctx)) continue;
            const double a = tape.derivative(v);
            setvarval(wa, ctx, v, 0.0);
            const bool got = evaluate(row, b, bsize, curved);
            setvarval(wa, ctx, v, x);
            // a constant within the rounding of its terms (3.5 * 0.9 - 3.15) is none: its root is
            // the analyser's, on a bound or at 0
            if (!got || curved || !(std::fabs(a) > 0) || !std::isfinite(a) ||
                !(std::fabs(b) > 4 * DBL_EPSILON * bsize))
                continue;
            const double q = -b / a;
            // the analyser's root, to the rounding of its row; the quotient then stands for it
            if (!std::isfinite(q) || std::fabs(q - x) > 1e-9 * std::max(std::fabs(x), 1.0)) continue;
            const bool rounds = std::fma(q, a, b) != 0;
            if (std::fabs(a) != 1.0 && (rounds || b != std::trunc(b))) out[v] = {-b, a, true};
        }
        return out;
    }
    // held - row (of kind) reads no open column, is curved in the fixed variables or reads one
    // known only to rounding, and holds at their values to 1e-7 of its terms' size (the
    // tolerance to which the rows of a nonlinear optimum are checked), or to the final
    // nonlinear feasibility tolerance of that size where it is smaller. Taken as a constant of
    // a linear row it would be judged exactly, and a residual of rounding size (the roots of
    // poorly conditioned rows carry many) called infeasible.
    bool held(int32_t row, int32_t kind) {
        double value = 0, size = 0;
        bool curved = false;
        if (!evaluate(row, value, size, curved) || !(size > 0) || !std::isfinite(size)) return false;
        if (!curved && !reads(row)) return false;
        const double out = kind == RKLT ? std::max(value, 0.0) : kind == RKGT ? std::max(-value, 0.0) : std::fabs(value);
        return out > 0 && out <= std::min(1e-7, double(parwrk(ctx).FNFTOL)) * size;
    }
};

// build - the steps of SCALARIZEMODEL after the progress bar is up to the dummy row.
int32_t build(int32_t* wa, TVRTYPE& ctx) {
    int32_t r = 0, steps = 0;
    Fixed fixed{wa, ctx};
    std::vector<FixedQuotient> quotients;
    if (ctx.NFIXVR > 0) {
        fixed.mark();
        quotients = fixed.quotients();
    }
    for (int32_t p = ctx.NFIXVR + 1; p <= ctx.NUMCON; ++p) {
        int32_t pos = p - ctx.NFIXVR;
        TSBUPDT(&pos);
        NWATSUPC(&ctx.HOSTWD, ctx.SLVSTI, ctx.SLVSTR);
        if (int32_t f = LOOPCK(ctx, steps, 2, pos)) {
            ctx.GENHLT = f;
            return SCHALT;
        }
        int32_t start = ctx.NINSLS, nums = ctx.NNUMTB, row = ROWORD(wa, ctx, p), kind = NRTYPE(wa, ctx, row), st = 0;
        SCLSET(wa, ctx, row, st, &quotients);
        if (st > 0) return st;
        if (row != ctx.OBJROW && ctx.NFIXVR > 0 && fixed.held(row, kind)) {
            // the row is written as the 0 that it is to the tolerance of a nonlinear row
            ctx.NINSLS = start;
            ctx.NNUMTB = nums;
            PSHINS(wa, ctx, tavops::PUSHNUM);
            PSHNUM(wa, ctx, 0.0, st);
            if (st != 0) return heapst(st);
        }
        if (row == ctx.OBJROW) {
            ctx.OBJSTA = start;
            ctx.OBJLEN = ctx.NINSLS - start;
            ctx.OBJSNS = kind == RKMN ? 1 : -1;
        } else {
            ++r;
            iput(wa, ctx, ctx.HIRSTA, r, start);
            iput(wa, ctx, ctx.HIRLEN, r, ctx.NINSLS - start);
            putrowtyp(wa, ctx, r, kind == RKGT ? 'G' : kind == RKLT ? 'L' : 'E');
        }
    }
    ctx.NIRSTA = r;
    ctx.NROWTY = r;
    ctx.DUMROW = 0;
    if (r < 1 || ctx.NEXPVR < 1) {
        // a dummy row "dummy column >= 0" gives the solver at least one row and one column
        ctx.DUMROW = 1;
        ++r;
        iput(wa, ctx, ctx.HIRSTA, r, ctx.NINSLS);
        iput(wa, ctx, ctx.HIRLEN, r, 2);
        putrowtyp(wa, ctx, r, 'G');
        if (ctx.NINSLS + 2 > ctx.INSCAP) {
            int32_t st = insgrow(wa, ctx, ctx.INSCAP + 2);
            if (st != 0) return heapst(st);
        }
        PSHINS(wa, ctx, tavops::PUSHVAR);
        PSHINS(wa, ctx, ctx.NEXPVR);
        ctx.NIRSTA = r;
        ctx.NROWTY = r;
    }
    int32_t st = numgrow(wa, ctx, ctx.NNUMTB);
    if (st == 0) st = insgrow(wa, ctx, ctx.NINSLS);
    if (st != 0) return heapst(st);
    ctx.NUMCAP = ctx.NNUMTB;
    ctx.INSCAP = ctx.NINSLS;
    return SCOK;
}

// start - the steps before the progress bar: objective first, column arrays, row tables and
// the objective of a model without one.
int32_t start(int32_t* wa, TVRTYPE& ctx) {
    objfirst(wa, ctx);
    ctx.NINSLS = 0;
    ctx.NNUMTB = 0;
    int32_t st = 0;
    SCLVAR(wa, ctx, st);
    if (st != 0) return heapst(st);
    int32_t e = std::max(ctx.NUMCON - ctx.NFIXVR, 0);
    if (setblk(ELINT, e + 1, wa, ctx, ctx.HIRSTA) != BLKOK ||
        setblk(ELINT, e + 1, wa, ctx, ctx.HIRLEN) != BLKOK)
        return SCWMEM;
    st = rowtypsize(wa, ctx, e + 1);
    if (st != 0) return heapst(st);
    ctx.NIRSTA = 0;
    ctx.NROWTY = 0;
    ctx.OBJSNS = 0;
    ctx.OBJSTA = 0;
    ctx.OBJLEN = 0;
    if (ctx.OBJROW <= 0) {
        ctx.OBJSNS = 1;
        ctx.OBJLEN = 2;
        if (ctx.INSCAP < 2) {
            st = insgrow(wa, ctx, 256);
            if (st != 0) return heapst(st);
        }
        PSHINS(wa, ctx, tavops::PUSHNUM);
        PSHNUM(wa, ctx, 0.0, st);
        if (st != 0) return heapst(st);
    }
    return SCOK;
}

}  // namespace

// SCALARIZEMODEL - the objective first, then every explicit row, then the dummy row when the
// model lacks a constraint row or a column; the progress bar is removed on every way out.
void SCALARIZEMODEL(int32_t* wa, TVRTYPE& ctx, int32_t& status) {
    status = start(wa, ctx);
    if (status == SCOK) {
        int32_t range = std::max(ctx.NUMCON - ctx.NFIXVR, 0);
        static const char caption[] = " Scalarizing model ...";
        TSBPOST(&ctx, &range, caption, static_cast<int>(sizeof caption - 1));
        status = build(wa, ctx);
    }
    TSBREMV();
}

// SCLVAR - one column per explicit variable plus the dummy column; a free variable's stored
// pair (0, -INFVAL) becomes -INFVAL .. INFVAL; an integer column with bounds 0 and 1 is binary.
void SCLVAR(int32_t* wa, TVRTYPE& ctx, int32_t& status) {
    ctx.NINTCL = 0;
    int32_t n = ctx.NEXPVR;
    status = colsize(wa, ctx, n + 1);
    if (status != 0) return;
    for (int32_t j = 1; j <= n; ++j) {
        int32_t v = COLORD(wa, ctx, ctx.NFIXVR + j);
        double lo = lobnd(wa, ctx, v), up = upbnd(wa, ctx, v);
        if (lo == 0.0 && up == -ctx.INFVAL) {
            lo = -ctx.INFVAL;
            up = ctx.INFVAL;
        }
        char t = 'C';
        if (INTFLG(wa, ctx, v) != 0) {
            ++ctx.NINTCL;
            t = (lo == 0.0 && up == 1.0) ? 'B' : 'I';
        }
        putcol(wa, ctx, j, t, lo, up);
    }
    putcol(wa, ctx, n + 1, 'C', 0.0, ctx.INFVAL);
    ctx.NCOLTY = n + 1;
}

// SCLSET - the row's index tuple into the index slots (of a named row the second half, the
// member positions), then its code into the list.
void SCLSET(int32_t* wa, TVRTYPE& ctx, int32_t row, int32_t& status, const std::vector<FixedQuotient>* quotients) {
    int32_t first = rtupst(wa, ctx, row), last = rtupst(wa, ctx, row + 1) - 1;
    int32_t n = last - first + 1;
    if (n > 0 && rname(wa, ctx, row) > 0) {
        n /= 2;
        first += n;
    }
    if (n < 0) n = 0;
    if (n > ctx.OPXCAP) {
        ctx.IXDEP = ctx.OPXCAP;
        status = SCSLOTS;
        return;
    }
    for (int32_t k = 0; k < n; ++k) ctx.IXSLOT[k] = ROWTUP(wa, ctx, first + k);
    ctx.IXDEP = n;
    SCLROW(wa, ctx, rcodst(wa, ctx, row), OPENMX, status, quotients);
}

// The model statistics report (STATS): size and shape of the model as the solver library holds
// it, the range of its coefficients, an upper bound on its generalized-upper-bound rows, and a
// warning when the coefficients are badly scaled.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "solve/loaded.h"
#include "solve/reports.h"

namespace {

// sink - lets index(i) sink within positions 1..n of a heap by key (1-based views).
void sink(int32_t i, int32_t n, int32_t* index, const int32_t* key) {
    auto k = [&](int32_t p) { return key[index[p - 1] - 1]; };
    while (2 * i <= n) {
        int32_t c = 2 * i;
        if (c + 1 <= n && k(c + 1) > k(c)) ++c;
        if (k(i) >= k(c)) break;
        std::swap(index[i - 1], index[c - 1]);
        i = c;
    }
}

// The figures of one pass over the loaded model.
struct Figures {
    int32_t nlrows = 0, nlcons = 0, nlvars = 0, less = 0, equal = 0, greater = 0;
    int32_t nonzeros = 0, connz = 0, unit = 0, single = 0;
    double smallest = 0, largest = 0;
};

void line(TVRTYPE& ctx, const std::string& s) { WRTLIN(ctx, ctx.OUTUNT, s.data(), static_cast<int32_t>(s.size())); }

}  // namespace

// HEAPMK - arranges index(1..n) into a heap with the greatest key on top.
void HEAPMK(int32_t n, int32_t, int32_t* index, const int32_t* key) {
    for (int32_t i = n / 2; i >= 1; --i) sink(i, n, index, key);
}

// HEAPDN - moves the greatest entry to position n and restores the heap in 1..n - 1.
void HEAPDN(int32_t n, int32_t, int32_t* index, const int32_t* key) {
    if (n <= 1) return;
    std::swap(index[0], index[n - 1]);
    sink(1, n - 1, index, key);
}

// MODSTATS - computes the figures and, with print 1, writes the report; the heap and weight
// blocks hold at least the loaded row count.
void MODSTATS(int32_t* wa, TVRTYPE& ctx, int32_t print, int32_t hheap, int32_t hweight) {
    Loaded m{wa, ctx};
    int32_t nr = m.rows(), nv = m.vars();
    Figures f;
    f.smallest = ctx.INFVAL;
    auto extent = [&](double a) {
        a = std::fabs(a);
        if (a == 0.0) return;
        f.smallest = std::min(f.smallest, a);
        f.largest = std::max(f.largest, a);
    };
    bool objnl = nr >= 1 && m.nlrow(1);
    for (int32_t r = 2; r <= nr; ++r) {
        f.nlrows += m.nlrow(r);
        int32_t s = m.sense(r);
        (s > 0 ? f.less : s == 0 ? f.equal : f.greater) += 1;
        if (m.rhs(r) != 0.0) {
            ++f.nonzeros;
            extent(m.rhs(r));
        }
    }
    f.nlcons = f.nlrows;
    f.nlrows += objnl;
    if (nr >= 1 && m.rhs(1) != 0.0) ++f.nonzeros;
    for (int32_t r = 1; r <= nr; ++r) iput(wa, ctx, hweight, r, 0);
    int64_t total = 0;
    for (int32_t j = 1; j <= nv; ++j) {
        int32_t b = m.colstart(j), e = m.colstart(j + 1), c = 0;
        bool nl = false;
        f.nonzeros += e - b;
        if (e - b <= 1) ++f.single;
        for (int32_t k = b; k < e; ++k) {
            nl = nl || m.rowx(k) < 0;
            if (m.rowx(k) > 0) extent(m.coef(k));
            if (std::abs(m.rowx(k)) == 1 || !m.shown(k)) continue;
            ++c;
            ++f.connz;
            if (m.rowx(k) > 0 && std::fabs(m.coef(k)) == 1.0) ++f.unit;
        }
        f.nlvars += nl;
        if (print == 1 && nr > 1 && c >= 2) {
            int32_t w = std::min(c - 1, 8);
            total += static_cast<int64_t>(c - 1) * w;
            for (int32_t k = b; k < e; ++k) {
                int32_t r = std::abs(m.rowx(k));
                if (m.shown(k) && r >= 1 && r <= nr) iput(wa, ctx, hweight, r, iget(wa, ctx, hweight, r) + w);
            }
        }
    }
    if (print == 1) {
        int32_t gubs = 0;
        if (nr > 1) {
            int32_t n = nr - 1, taken = 0;
            for (int32_t i = 1; i <= n; ++i) iput(wa, ctx, hheap, i, i + 1);
            int32_t* index = reinterpret_cast<int32_t*>(blkbase(wa, ctx, hheap));
            const int32_t* key = reinterpret_cast<const int32_t*>(blkbase(wa, ctx, hweight));
            HEAPMK(n, n, index, key);
            while (total > 0 && n >= 1) {
                HEAPDN(n, n, index, key);
                total -= key[index[n - 1] - 1];
                --n;
                ++taken;
            }
            gubs = nr - taken - 1;
        }
        double density = nr > 0 ? static_cast<double>(f.nonzeros) / ((static_cast<double>(nv) + 1) * nr) : 0.0;
        const char* obj = ctx.OBJROW <= 0 ? "N/A" : m.sense(1) > 0 ? "MIN" : "MAX";
        if (f.nlrows == 0 && f.nlvars == 0) {
            SKIPLN(ctx, ctx.OUTUNT, 1);
            line(ctx, " Rows=" + fmt_i(nr - (ctx.OBJROW <= 0 ? 1 : 0), 8) + " Vars=" + fmt_i(nv, 8) +
                          " No. integer vars=" + fmt_i(ctx.NINTV, 7) + "  ( all are linear)");
            // At widths under 80 the density would be cut to a misleading " Density= 0": it moves to
            // a line of its own there.
            std::string nz = " Nonzeros=" + fmt_i(f.nonzeros, 9) + " Constraint nonz=" + fmt_i(f.connz, 9) + "(" +
                             fmt_i(f.unit, 9) + " are +- 1)";
            std::string dens = " Density=" + fmt_f(density, 6, 3);
            if (nz.size() + dens.size() <= static_cast<size_t>(parwrk(ctx).LINLEN)) {
                line(ctx, nz + dens);
            } else {
                line(ctx, nz);
                line(ctx, dens);
            }
            line(ctx, " Smallest and largest elements in abs value= " + fmt_g(f.smallest, 14, 6) + " " +
                          fmt_g(f.largest, 14, 6));
            line(ctx, " No. < :" + fmt_i(f.less, 8) + " No. =:" + fmt_i(f.equal, 8) + " No. > :" + fmt_i(f.greater, 8) +
                          ", Obj= " + obj + ", GUBs <=" + fmt_i(gubs, 8));
            line(ctx, " Single cols=" + fmt_i(f.single, 5));
        } else {
            line(ctx, " Rows=" + fmt_i(nr, 8) + " Vars=" + fmt_i(nv, 8) + " No. integer vars=" + fmt_i(ctx.NINTV, 8));
            line(ctx, " Nonl rows=" + fmt_i(f.nlrows, 8) + " Nonl vars=" + fmt_i(f.nlvars, 8) +
                          " Nonl constraints=" + fmt_i(f.nlcons, 8));
            line(ctx, " Nonzeros=" + fmt_i(f.nonzeros, 9) + " Constraint nonz=" + fmt_i(f.connz, 9) +
                          " Density=" + fmt_f(density, 5, 3));
            line(ctx, " No. < :" + fmt_i(f.less, 8) + " No. =:" + fmt_i(f.equal, 8) + " No. > :" + fmt_i(f.greater, 8) +
                          ", Obj= " + obj + " Single cols=" + fmt_i(f.single, 5));
        }
        SKIPLN(ctx, ctx.OUTUNT, 1);
    }
    if (f.largest > 1e6 || f.largest > 1e6 * f.smallest) errmsh(wa, ctx, MSG_POORLY_SCALED);
    PRINTB();
}

// DOSTATS - the statistics of the loaded model. result 0 done, 1 no generated model, 2 no room
// for the work blocks.
void DOSTATS(int32_t* wa, TVRTYPE& ctx, int32_t print, int32_t& result) {
    result = 0;
    Loaded m{wa, ctx};
    if (ctx.LGENSN <= 0 || !m.present()) {
        result = 1;
        return;
    }
    int32_t hheap = 0, hweight = 0, n = std::max(m.rows(), 1) + 1;
    if (setblk_whole(ELINT, n, wa, ctx, hheap) == BLKOK && setblk_whole(ELINT, n, wa, ctx, hweight) == BLKOK)
        MODSTATS(wa, ctx, print, hheap, hweight);
    else
        result = 2;
    RLSBLK(ctx, hheap);
    RLSBLK(ctx, hweight);
}

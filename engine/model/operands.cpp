// Operand helpers: inline constants, the MODCOD block start and the attribute element finder.
#include "operands.h"
#include <cstring>
#include <algorithm>
#include "core/memory.h"
#include "core/workarray.h"
#include "model/settab.h"

// GETCNS - the double stored in the operand words.
void GETCNS(const TVRTYPE&, const int32_t* words, double& value) { std::memcpy(&value, words, 8); }

// PUTCNS - store a double over the operand words, bytes in memory order.
void PUTCNS(const TVRTYPE&, double value, int32_t* words) { std::memcpy(words, &value, 8); }

// BLKIDX - the work-array index of MODCOD's first word.
void BLKIDX(const TVRTYPE& ctx, int32_t& start) { start = ctx.HMODCD > 0 ? ctx.BLKSTA[ctx.HMODCD] : 0; }

namespace {
int32_t cmptup(int32_t* wa, const TVRTYPE& c, int32_t at, const int32_t* t, int32_t d) {
    for (int32_t k = 0; k < d; ++k) {
        int32_t v = NDRVEL(wa, c, at + k);
        if (v != t[k]) return v > t[k] ? 1 : -1;
    }
    return 0;
}
}

// fndmem - member number of set s for an index tuple (one entry per component), -1 if none.
int32_t fndmem(int32_t* wa, TVRTYPE& c, int32_t s, const int32_t* t) {
    int32_t d = setdim(wa, c, s);
    int32_t n = NNTRYS(wa, c, s);
    if (d <= 0) return (t[0] >= 1 && t[0] <= n) ? t[0] : -1;
    int32_t blk = KSMBLK(wa, c, s);
    int32_t lx = LXSTUB(wa, c, s);
    if (blk == -1) {
        int64_t m = 0;
        for (int32_t k = 0; k < d; ++k) {
            int32_t nk = NNTRYS(wa, c, NDXSTB(wa, c, lx + k));
            if (t[k] < 1 || t[k] > nk) return -1;
            m = m * nk + (t[k] - 1);
        }
        return static_cast<int32_t>(m + 1);
    }
    if (n <= 0) return -1;
    int32_t base = INXNTR(wa, c, s);
    auto at = [&](int32_t q) { return base + (q - 1) * d; };
    if (blk > 0) {
        auto ord = [&](int32_t j) { return iget(wa, c, blk, j); };
        // Loops look members up in index order: the place of the last hit and the one after it
        // are tried first. A hint is only a guess, confirmed by comparing the tuple; without
        // room for the hints the search goes on without them.
        int32_t none = 0;
        int32_t* hint = &none;
        if (s >= c.FNDHTC) {
            int32_t cap = s + 1, was = c.FNDHTC, err = 0;
            GROBUF(ELINT, cap, c.PFNDHT, err);
            if (err == 0) {
                std::fill(static_cast<int32_t*>(c.PFNDHT) + was, static_cast<int32_t*>(c.PFNDHT) + cap, 0);
                c.FNDHTC = cap;
            }
        }
        if (s < c.FNDHTC) hint = static_cast<int32_t*>(c.PFNDHT) + s;
        for (int32_t q = *hint; q <= *hint + 1; ++q)
            if (q >= 1 && q <= n && cmptup(wa, c, at(ord(q)), t, d) == 0) { *hint = q; return ord(q); }
        int32_t r = cmptup(wa, c, at(ord(1)), t, d);
        if (r == 0) { *hint = 1; return ord(1); }
        if (r > 0) return -1;
        r = cmptup(wa, c, at(ord(n)), t, d);
        if (r == 0) { *hint = n; return ord(n); }
        if (r < 0 || n <= 2) return -1;
        int32_t lo = 1, hi = n;
        while (hi - lo > 1) {
            int32_t mid = (lo + hi) / 2;
            r = cmptup(wa, c, at(ord(mid)), t, d);
            if (r == 0) { *hint = mid; return ord(mid); }
            if (r < 0) lo = mid; else hi = mid;
        }
        return -1;
    }
    for (int32_t q = 1; q <= n; ++q)
        if (cmptup(wa, c, at(q), t, d) == 0) return q;
    return -1;
}

namespace {
// loopmember - the member of set s (dimension d) that an open loop over s stands on, when its
// tuple is t: an element named by the loop's own indices (X(I, J) in @SUM(R(I, J): ...)) is
// the loop's member, found without a search. -1 when no loop over s stands on t.
int32_t loopmember(int32_t* wa, const TVRTYPE& c, int32_t s, int32_t d, const int32_t* t) {
    for (int32_t l = c.LPDEP - 4; l >= 0; l -= 4) {
        const int32_t* q = c.LPSTK + l;
        if (q[0] != s && q[0] != -s) continue;
        const int32_t base = INXNTR(wa, c, s), n = NNTRYS(wa, c, s);
        int32_t at = q[3];
        if (q[0] < 0) {   // over a member index: its entry holds the tuple's start
            if (!c.PSLIDX || at < 0 || at >= c.NSLIDX) return -1;
            at = static_cast<const int32_t*>(c.PSLIDX)[at];
        }
        if (at < base || (at - base) % d != 0 || (at - base) / d >= n) return -1;
        return cmptup(wa, c, at, t, d) == 0 ? (at - base) / d + 1 : -1;
    }
    return -1;
}
}  // namespace

// FNDELM - the attribute element selected by the index values on top of the operand stack.
void FNDELM(int32_t* wa, TVRTYPE& ctx, int32_t a, int32_t s, int32_t mode, int32_t& element) {
    if (s > ctx.NSETS || s < 1) { element = 0; return; }
    int32_t d = setdim(wa, ctx, s);
    int32_t n = d > 0 ? d : 1;
    int32_t t[MXTUPL];
    if (n > MXTUPL || n > ctx.OPDEP) { element = -1; return; }
    for (int32_t k = 0; k < n; ++k) {
        int32_t e = ctx.OPDEP - n + k;   // first pushed = first component
        if (mode == 1 && ctx.OPKND[e] != -1) { element = -2; return; }
        double v = ctx.OPVAL[e];
        t[k] = (!(v <= 2147483640.0 && v >= -2147483640.0)) ? 0 : static_cast<int32_t>(v);   // NaN too
    }
    int32_t m = d > 0 ? loopmember(wa, ctx, s, d, t) : -1;
    if (m < 1) m = fndmem(wa, ctx, s, t);
    if (m < 1) { element = -1; return; }
    element = INANTR(wa, ctx, s) + (m - 1) * setnat(wa, ctx, s) + (a - 1);
}

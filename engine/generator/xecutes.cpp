// The executor's main loop, its structural words, set loops and row storage.
#include "xecutes.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "bounds.h"
#include "model/modcod.h"
#include "model/settab.h"
#include "core/clock.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/workarray.h"
#include "gen_services.h"
#include "model/operands.h"
#include "model/scalar_model.h"
#include "xecops.h"

namespace {

// slicekeys - the positions of set loop s (dimension d, index slots after base) that a pure
// equality condition right after its GETNEXT ties to outer index slots, as a mask, with the
// outer values in val. The condition must be nothing but such tests joined by AND, so that a
// member failing one of them is skipped without any other effect; 0 when it is anything else.
uint32_t slicekeys(const TVRTYPE& ctx, int32_t d, int32_t base, const int32_t* w, int32_t avail,
                   int32_t* val) {
    if (!w || d > 31 || avail < 8 || w[0] != GETNXT || w[2] != BEGCND) return 0;
    uint32_t mask = 0;
    int32_t i = 3, terms = 0;
    while (i + 5 <= avail && w[i] == PUSHX && w[i + 2] == PUSHX && w[i + 4] == CMPEQ) {
        int32_t a = w[i + 1], b = w[i + 3];
        i += 5;
        if (terms++ > 0) {
            if (i >= avail || w[i] != AND) return 0;
            ++i;
        }
        if (a > base) std::swap(a, b);
        if (a < 1 || a > base || b <= base || b > base + d) continue;
        int32_t pos = b - base - 1;
        if (mask & (1u << pos)) continue;
        mask |= 1u << pos;
        val[pos] = ctx.IXSLOT[a - 1];
    }
    if (terms == 0 || i + 1 >= avail || w[i] != ENDCND || w[i + 1] != IFGOTO) return 0;
    return mask;
}

// SliceKey - the tuple positions of a member index, in order.
struct SliceKey {
    int32_t* wa;
    const TVRTYPE& ctx;
    int32_t pos[32] = {};
    int32_t n = 0;
    // cmp - the order of the member at t against the values v: -1, 0 or 1.
    int cmp(int32_t t, const int32_t* v) const {
        for (int32_t k = 0; k < n; ++k) {
            int32_t e = NDRVEL(wa, ctx, t + pos[k]);
            if (e != v[pos[k]]) return e < v[pos[k]] ? -1 : 1;
        }
        return 0;
    }
};

// sliceindex - the member index of set s by the positions in mask: an entry of PSLIDX holding
// s, mask, the member count, the set's first element word, its length, then the members' tuple
// starts sorted by those positions (members in set order within one key). Built on first use
// in a generation; -1 when there is no room.
int32_t sliceindex(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t d, uint32_t mask, const SliceKey& key) {
    int32_t n = NNTRYS(wa, ctx, s), inx = INXNTR(wa, ctx, s);
    const int32_t* b = static_cast<const int32_t*>(ctx.PSLIDX);
    for (int32_t p = 0; b && p < ctx.NSLIDX; p += b[p + 4])
        if (b[p] == s && b[p + 1] == static_cast<int32_t>(mask) && b[p + 2] == n && b[p + 3] == inx) return p;
    int64_t need = static_cast<int64_t>(ctx.NSLIDX) + 5 + n;
    if (need > OPENMX) return -1;
    std::vector<int32_t> keys(static_cast<size_t>(n) * key.n), perm(n);
    for (int32_t m = 0; m < n; ++m) {
        perm[m] = m;
        for (int32_t k = 0; k < key.n; ++k) keys[static_cast<size_t>(m) * key.n + k] = NDRVEL(wa, ctx, inx + m * d + key.pos[k]);
    }
    auto less = [&](int32_t x, int32_t y) {
        const int32_t* kx = keys.data() + static_cast<size_t>(x) * key.n;
        const int32_t* ky = keys.data() + static_cast<size_t>(y) * key.n;
        return std::lexicographical_compare(kx, kx + key.n, ky, ky + key.n);
    };
    int32_t lo = 0, hi = -1;
    if (key.n == 1 && n > 0) {
        auto [a, b] = std::minmax_element(keys.begin(), keys.end());
        lo = *a;
        hi = *b;
    }
    bool sorted = true;
    for (int32_t m = 1; m < n && sorted; ++m) sorted = !less(m, m - 1);
    if (!sorted && key.n == 1 && static_cast<int64_t>(hi) - lo < 4LL * n + 1024) {
        // one position of small whole numbers: a counting sort, in set order within a key
        std::vector<int32_t> at(static_cast<size_t>(hi - lo) + 2, 0);
        for (int32_t m = 0; m < n; ++m) ++at[keys[m] - lo + 1];
        for (size_t k = 1; k < at.size(); ++k) at[k] += at[k - 1];
        for (int32_t m = 0; m < n; ++m) perm[at[keys[m] - lo]++] = m;
    } else if (!sorted) {
        std::stable_sort(perm.begin(), perm.end(), less);
    }
    if (need > ctx.SLIDXC) {
        int32_t cap = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(need, 2LL * ctx.SLIDXC), OPENMX));
        int32_t err = 0;
        GROBUF(ELINT, cap, ctx.PSLIDX, err);
        if (err != 0) return -1;
        ctx.SLIDXC = cap;
    }
    int32_t* e = static_cast<int32_t*>(ctx.PSLIDX) + ctx.NSLIDX;
    e[0] = s; e[1] = static_cast<int32_t>(mask); e[2] = n; e[3] = inx; e[4] = 5 + n;
    for (int32_t m = 0; m < n; ++m) e[5 + m] = inx + perm[m] * d;
    int32_t p = ctx.NSLIDX;
    ctx.NSLIDX += 5 + n;
    return p;
}

}  // namespace

// loopsetup - opens a set loop over s with its index slots unset. When next (the loop's GETNEXT
// word, avail words of code from there) shows that some of the loop's indices must equal indices
// of outer loops, the loop runs over just the members that match them, in set order.
int32_t loopsetup(int32_t* wa, TVRTYPE& ctx, int32_t s, const int32_t* next, int32_t avail) {
    if (ctx.LPDEP + 4 > ctx.OPLCAP) return XSFULL;
    int32_t n = NNTRYS(wa, ctx, s);
    int32_t d = setdim(wa, ctx, s);
    int32_t step, cur, last;
    if (d > 0) { step = d; cur = INXNTR(wa, ctx, s) - d; last = n * d + cur; }
    else { step = -1; cur = 0; last = n; }
    int32_t k = std::max(d, 1);
    if (ctx.IXDEP + k > ctx.OPXCAP) return XSFULL;
    if (n <= 0) last -= 1;
    int32_t set = s;
    int32_t val[32];
    uint32_t mask = n > 0 ? slicekeys(ctx, k, ctx.IXDEP, next, avail, val) : 0;
    if (mask != 0 && d <= 0) {   // a simple set: the one member named
        if (val[0] >= 1 && val[0] <= n) { cur = val[0] - 1; last = val[0]; }
        else { cur = 0; last = -1; }
    } else if (mask != 0) {
        SliceKey key{wa, ctx, {}, 0};
        for (int32_t i = 0; i < d; ++i)
            if (mask & (1u << i)) key.pos[key.n++] = i;
        int32_t p = sliceindex(wa, ctx, s, d, mask, key);
        if (p >= 0) {
            const int32_t* m = static_cast<const int32_t*>(ctx.PSLIDX) + p + 5;
            const int32_t* lo = std::partition_point(m, m + n, [&](int32_t t) { return key.cmp(t, val) < 0; });
            const int32_t* hi = std::partition_point(lo, m + n, [&](int32_t t) { return key.cmp(t, val) <= 0; });
            set = -s;
            cur = static_cast<int32_t>(lo - m) + p + 4;
            last = static_cast<int32_t>(hi - m) + p + 4;
        }
    }
    int32_t* l = ctx.LPSTK + ctx.LPDEP;
    l[0] = set; l[1] = last; l[2] = step; l[3] = cur;
    ctx.LPDEP += 4;
    for (int32_t i = 0; i < k; ++i) ctx.IXSLOT[ctx.IXDEP + i] = -OPENMX;
    ctx.IXDEP += k;
    return 0;
}

// loopnext - moves the innermost loop to its next member and fills its index slots.
bool loopnext(int32_t* wa, TVRTYPE& ctx) {
    int32_t* l = ctx.LPSTK + ctx.LPDEP - 4;
    if (l[0] < 0) {   // over a member index: l[3] walks its entries
        if (++l[3] > l[1]) return false;
        int32_t t = static_cast<const int32_t*>(ctx.PSLIDX)[l[3]];
        int32_t d = l[2];
        for (int32_t i = 0; i < d; ++i) ctx.IXSLOT[ctx.IXDEP - d + i] = NDRVEL(wa, ctx, t + i);
        return true;
    }
    int32_t step = l[2] < 0 ? -l[2] : l[2];
    l[3] += step;
    if (l[3] > l[1]) return false;
    if (l[2] < 0) {
        ctx.IXSLOT[ctx.IXDEP - 1] = l[3];
    } else {
        int32_t d = l[2];
        for (int32_t i = 0; i < d; ++i) ctx.IXSLOT[ctx.IXDEP - d + i] = NDRVEL(wa, ctx, l[3] + i);
    }
    return true;
}

// looppop - closes the innermost loop and drops its index slots.
void looppop(TVRTYPE& ctx) {
    if (ctx.LPDEP < 4) return;
    int32_t* l = ctx.LPSTK + ctx.LPDEP - 4;
    ctx.IXDEP -= l[2] < 0 ? 1 : l[2];
    if (ctx.IXDEP < 0) ctx.IXDEP = 0;
    ctx.LPDEP -= 4;
}

// inmember - membership of the tuple on top of the operand stack; values truncate toward zero
// and anything beyond the integer range names no member.
bool inmember(int32_t* wa, TVRTYPE& ctx, int32_t s) {
    int32_t d = std::max(setdim(wa, ctx, s), 1);
    if (d > MXTUPL || d > ctx.OPDEP) return false;
    int32_t t[MXTUPL];
    for (int32_t k = 0; k < d; ++k) {
        double v = ctx.OPVAL[ctx.OPDEP - d + k];
        if (!(v > -2147483640.0 && v < 2147483640.0)) return false;
        t[k] = static_cast<int32_t>(v);
    }
    return fndmem(wa, ctx, s, t) > 0;
}

// stackfull - message 85 with the index, operand and set-loop depths.
void stackfull(int32_t* wa, TVRTYPE& ctx) {
    ctx.MSGINT[0] = ctx.IXDEP;
    ctx.MSGINT[1] = ctx.OPDEP;
    ctx.MSGINT[2] = ctx.LPDEP;
    errmsh(wa, ctx, MSG_STACK_OVERFLOW);
}

// illegalcode - an internal fault: message 9999 with the routine and the code.
void illegalcode(int32_t* wa, TVRTYPE& ctx, const char* routine, int32_t code) {
    std::string t = std::string(routine) + ": ILLEGAL OP CODE " + std::to_string(code);
    setmsgtxt(ctx, t.c_str());
    ctx.MSGINT[0] = code;
    errmsh(wa, ctx, MSG_SERIOUS);
}

namespace {

// trace - a trace line of the executor: the text and its values in free format.
void trace(TVRTYPE& ctx, const char* text, std::initializer_list<int64_t> vals) {
    std::string s = text;
    for (int64_t v : vals) s += " " + std::to_string(v);
    WRTLIN(ctx, ctx.OUTUNT, s.c_str());
    PRINTB();
}
const char* tf(bool b) { return b ? "T" : "F"; }

// growint - grows an integer block to at least need entries (need, 2 x cap, floor).
bool growint(int32_t* wa, TVRTYPE& ctx, int32_t& h, int32_t& cap, int64_t need, int64_t floor) {
    int64_t n = std::max({need, 2 * static_cast<int64_t>(cap), floor});
    if (n > 2147483640) return false;
    int32_t hh = h;
    if (setblk_whole(ELINT, static_cast<int32_t>(n), wa, ctx, hh) != BLKOK) return false;
    h = hh;
    cap = static_cast<int32_t>(n);
    return true;
}

}  // namespace

// varref - pushes (or, at slot, replaces) the reference to element v with its bookkeeping.
void XState::varref(int32_t v, int32_t slot) {
    drop(slot);
    int32_t vs = vstat(wa, ctx, v);
    if (vs < VSFIXD) {
        ctx.OPKND[slot] = v;
        ctx.OPVAL[slot] = 0;
        status = -1;
    } else {
        ctx.OPKND[slot] = -1;
        ctx.OPVAL[slot] = varval(wa, ctx, v);
    }
    int32_t dp = DEFPAS(wa, ctx, v);
    if (dp == OPENMX && cnddep > 0) { notdfl = true; return; }
    if (rowopen) {
        if (cnddep > 0) {
            nailrw = std::max(nailrw, dp);
        } else if (!vsparam(vs)) {
            // the mark of a listed variable is 1 + its references in the row, less those in
            // products with the constant 0 (product)
            int32_t mk = iget(wa, ctx, hmark, v);
            if (mk == 0) iput(wa, ctx, hlist, ++nlist, v);
            iput(wa, ctx, hmark, v, mk == 0 ? 2 : mk + 1);
            refs.push_back({v, slot});
        }
    } else {
        nail[level] = std::max(nail[level], dp);
    }
}

// merge - the operands from slot b up become the one value at b: their references are its
// own, and the value no longer vanishes identically. A slot that vanishes holds its mark
// alone, just below the entries of the slots above it.
void XState::merge(int32_t b) {
    size_t k = refs.size();
    while (k > 0 && refs[k - 1].second > b) --k;
    size_t out = k;
    if (out > 0 && refs[out - 1] == std::pair<int32_t, int32_t>{0, b}) --out;
    for (; k < refs.size(); ++k)
        if (refs[k].first != 0) refs[out++] = {refs[k].first, b};
    refs.resize(out);
}

// vanishes - true when the operand at slot b is 0 whatever the variables: the constant 0 or a
// product with it.
bool XState::vanishes(int32_t b) const {
    if (ctx.OPKND[b] == -1) return ctx.OPVAL[b] == 0;
    size_t k = refs.size();
    while (k > 0 && refs[k - 1].second > b) --k;
    return k > 0 && refs[k - 1] == std::pair<int32_t, int32_t>{0, b};
}

// product - the product of the two operands at b: where one of them vanishes identically, so
// does the product, and the variables referred to in it have no term in the row by it (a row
// whose only terms of a variable are such does not list it).
void XState::product(int32_t b) {
    if (!rowopen || cnddep > 0 || !(vanishes(b) || vanishes(b + 1))) {
        merge(b);
        return;
    }
    while (!refs.empty() && refs.back().second >= b) {
        int32_t v = refs.back().first;
        refs.pop_back();
        int32_t mk = v > 0 ? iget(wa, ctx, hmark, v) : 0;
        if (mk > 1) iput(wa, ctx, hmark, v, mk - 1);
    }
    refs.push_back({0, b});
}

// clearlist - empties the row variable list and clears its marks.
void XState::clearlist() {
    for (int32_t i = 1; i <= nlist; ++i) iput(wa, ctx, hmark, iget(wa, ctx, hlist, i), 0);
    nlist = 0;
    refs.clear();
}

// storerow - stores the row that ENDROW closes: tables, tuple, objective and variable list.
int32_t XState::storerow(int32_t kind) {
    ++numdef;
    if (ctx.TRCLVL >= 3) trace(ctx, "      HAVE A NEW ROW, NUMDEF=", {numdef});
    int32_t intr = 0;
    CHKINT(ctx, 2, numdef, intr);
    if (intr > 0) { ctx.GENHLT = intr; return XSHALT; }
    if (numdef >= ctx.ROWCAP) {
        int32_t err = 0;
        GROROW(wa, ctx, std::max(2 * ctx.ROWCAP, 256), err);
        if (err != 0 || numdef >= ctx.ROWCAP) return XSMEM;
    }
    int32_t dep = ctx.IXDEP;
    if (dep > 0) {
        int32_t m = rowname > 0 ? 2 : 1;
        int64_t need = static_cast<int64_t>(ctx.NROWTP) + m * dep;
        if (need >= ctx.ROWTPC && !growint(wa, ctx, ctx.HROWTP, ctx.ROWTPC, need + 1, 256)) return XSMEM;
        if (rowname > 0) {
            for (int32_t l = 0; l < ctx.LPDEP; l += 4) {
                int32_t s = ctx.LPSTK[l];
                int32_t d = setdim(wa, ctx, s);
                if (d <= 0) {
                    iput(wa, ctx, ctx.HROWTP, ++ctx.NROWTP, s);
                } else {
                    int32_t lx = LXSTUB(wa, ctx, s);
                    for (int32_t k = 0; k < d; ++k) iput(wa, ctx, ctx.HROWTP, ++ctx.NROWTP, NDXSTB(wa, ctx, lx + k));
                }
            }
        }
        for (int32_t k = 0; k < dep; ++k) iput(wa, ctx, ctx.HROWTP, ++ctx.NROWTP, ctx.IXSLOT[k]);
    }
    iput(wa, ctx, ctx.HRTUPS, numdef + 1, ctx.NROWTP + 1);
    iput(wa, ctx, ctx.HRCODS, numdef, rowcst);
    iput(wa, ctx, ctx.HRNAME, numdef, rowname);
    iput(wa, ctx, ctx.HNRTYP, numdef, kind);
    if (kind == RKMN || kind == RKMX) {
        if (objrow != 0) return XSOBJ2;
        objrow = numdef;
    }
    int32_t used = iget(wa, ctx, ctx.HRVARS, numdef) - 1;
    if (used < 0) used = 0;
    if (static_cast<int64_t>(used) + nlist >= ctx.ROWVRC) {
        int64_t need = 2 * (static_cast<int64_t>(used) + nlist);
        if (!growint(wa, ctx, ctx.HROWVR, ctx.ROWVRC, need + 1, 2)) return XSMEM;
    }
    for (int32_t i = 1; i <= nlist; ++i) {
        int32_t v = iget(wa, ctx, hlist, i);
        if (iget(wa, ctx, hmark, v) > 1) iput(wa, ctx, ctx.HROWVR, ++used, v);
        iput(wa, ctx, hmark, v, 0);
    }
    ctx.NROWVR = used;
    iput(wa, ctx, ctx.HRVARS, numdef + 1, used + 1);
    nlist = 0;
    return 0;
}

// structural - executes a structural word (0 .. -12); returns a status above 0 to stop.
// Long: one switch over the structural words, a few lines each.
int32_t XState::structural(int32_t w) {
    int32_t& ip = ctx.IP;
    switch (w) {
    case BEGROW:
        rowopen = true;
        notdfl = false;
        clearlist();
        rowcst = ip;
        rowname = 0;
        nailrw = nail[level];
        ip += 1;
        return 0;
    case ROWNAM:
        rowcst = ip + 2;
        rowname = word(ip + 1);
        ip += 2;
        return 0;
    case ENDROW: {
        int32_t kind = word(ip + 1);
        rowopen = false;
        ctx.OPDEP = 0;
        if (notdfl) incomp = -1;
        bool nurow = !notdfl && ipass - 1 == nailrw;
        if (ctx.TRCLVL >= 3) {
            trace(ctx, (std::string("      END OF CON IN XECUTES, NUROW= ") + tf(nurow)).c_str(), {});
            WRTLIN(ctx, ctx.OUTUNT, ("      NAILRW, IPASS, NOTDFL= " + std::to_string(nailrw) + " " +
                                     std::to_string(ipass) + " " + tf(notdfl)).c_str());
            PRINTB();
        }
        if (nurow) {
            int32_t st = storerow(kind);
            if (st > 0) return st;
        }
        notdfl = false;
        ip += 2;
        return 0;
    }
    case GIN: case BIN: case FREE: {
        if (ipass - 1 == nailrw) {
            if (ctx.OPDEP != 1 || word(ip + 1) != ENDROW) return XSDECL;
            int32_t v = ctx.OPKND[0];
            if (v > 0 && vstat(wa, ctx, v) <= 5) {
                if (w != FREE) iput(wa, ctx, ctx.HINTFL, v, 1);
                if (w != GIN) {
                    int32_t st = 0;
                    if (w == FREE) SETBND(wa, ctx, v, 0, -ctx.INFVAL, 1, st);
                    else SETBND(wa, ctx, v, 0, 1, 0, st);
                    if (st != 0) { ctx.MSGINT[0] = v; return st == 1 ? XSBBIG : XSBCONF; }
                }
            }
        }
        ctx.OPDEP = 0;
        rowopen = false;
        ip += 3;
        return 0;
    }
    case BND: {
        if (ipass - 1 == nailrw) {
            if (ctx.OPDEP != 3 || ctx.OPKND[0] != -1 || ctx.OPKND[2] != -1) return XSDECL;
            double lo = ctx.OPVAL[0], up = ctx.OPVAL[2];
            int32_t k = ctx.OPKND[1];
            if (k == -1) {
                if (ctx.OPVAL[1] < lo || ctx.OPVAL[1] > up) return XSDECL;
            } else if (k > 0) {
                ctx.MSGINT[0] = k;
                if (lo > up) return XSBCONF;
                int32_t st = 0;
                SETBND(wa, ctx, k, lo, up, 0, st);
                if (st != 0) return st == 1 ? XSBBIG : XSBCONF;
            }
        }
        ctx.OPDEP = 0;
        rowopen = false;
        ip += 3;
        return 0;
    }
    case STOP: {
        if (ctx.OPDEP != 2 || word(ip + 1) != ENDROW) return XSWARN;
        double c = -1;
        int32_t k = ctx.OPKND[1];
        if (k == 0) warnfl = -1;
        else if (k == -1) c = ctx.OPVAL[1];
        else if (DEFPAS(wa, ctx, k) > ipass - 1) warnfl = -1;
        else c = varval(wa, ctx, k);
        if (c > 0) {
            double pv = ctx.OPVAL[0];
            int32_t p = (pv >= 1 && pv <= ctx.NUMINS) ? static_cast<int32_t>(pv) : 0;
            if (p >= 1) {
                int32_t n = std::min(word(p), 4 * (ctx.NUMINS - p));
                if (n > 0) {
                    int32_t cancel = 0;
                    WARNBOX(ctx, reinterpret_cast<const unsigned char*>(wa + ctx.BLKSTA[ctx.HMODCD] - 1),
                            4 * p + 1, n, cancel);
                    if (cancel != 0) return XSHALT;
                }
            }
        }
        ctx.OPDEP = 0;
        rowopen = false;
        ip += 3;
        return 0;
    }
    case BEGFOR:
        if (level + 1 > XMAXLV) return XSDEEP;
        ++level;
        known[level] = known[level - 1];
        nail[level] = nail[level - 1];
        rowopen = false;
        ip += 1;
        return 0;
    case ENDFOR:
        if (level > 1) --level;
        notdfl = false;
        ip += 1;
        return 0;
    case BEGCND:
        ++cnddep;
        ip += 1;
        return 0;
    case ENDCND: {
        --cnddep;
        int32_t t = ctx.OPDEP - 1;
        if (t >= 0 && ctx.OPKND[t] != -1) {
            incomp = -1;
            ctx.OPVAL[t] = 0;
            if (rowopen) notdfl = true;
            else known[level] = false;
            if (ip <= iend - 5 && word(ip + 1) == IFGOTO && word(ip + 3) == BEGROW && word(ip + 4) == ROWNAM)
                rowname = word(ip + 5);
        }
        ip += 1;
        return 0;
    }
    default:
        illegalcode(wa, ctx, "XECUTES", w);
        return XSFAULT;
    }
}

// XECUTES - runs one expression of the compiled code symbolically and stores its new rows.
void XECUTES(int32_t* wa, TVRTYPE& ctx, int32_t*, int32_t& first, int32_t& iend, int32_t& cnddep,
             int32_t& incomp, int32_t& numdef, int32_t& nailrw, int32_t& hmark, int32_t& hlist,
             int32_t& nlist, int32_t& rowcst, int32_t& rowname, int32_t& warnfl, int32_t& objrow,
             int32_t& ipass, int32_t& status) {
    XState x{wa, ctx, iend, cnddep, incomp, numdef, nailrw, hmark, hlist, nlist, rowcst, rowname,
             warnfl, objrow, ipass, 0};
    x.level = 1;
    x.known[1] = true;
    x.nail[1] = 0;
    if (ctx.TRCLVL >= 3) trace(ctx, "      XECUTES: IP, IEND=", {first - 1, iend});
    ctx.IP = first;
    int32_t st = 0, steps = 0;
    while (ctx.IP <= iend) {
        if (ctx.OPDEP >= ctx.OPDCAP) { st = XSFULL; break; }
        if (int32_t f = LOOPCK(ctx, steps, 2, numdef)) {   // long set loops that store no row
            ctx.GENHLT = f;
            st = XSHALT;
            break;
        }
        int32_t w = x.word(ctx.IP);
        st = w <= 0 ? x.structural(w) : x.opcode(w);
        if (st > 0) break;
        x.drop(ctx.OPDEP);   // the references of operands taken off the stack
    }
    if (st == XSFULL) stackfull(wa, ctx);
    status = st > 0 ? st : x.status;
}

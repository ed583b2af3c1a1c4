// Set members: derived-set generation, membership, member names.
#include "members.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "core/clock.h"
#include "core/hostcb.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/workarray.h"
#include "compiler/condplan.h"
#include "model/names.h"
#include "model/settab.h"
#include "compiler/tables_use.h"
#include "model/scalar_model.h"

namespace {
constexpr int32_t WRKLEN = 256;

void putset(int32_t* wa, TVRTYPE& c, int32_t h, int32_t s, int32_t v) { iput(wa, c, h, s, v); }

// Appends one word to NDRVEL, growing it to twice its capacity plus d plus 64.
bool pushdrv(int32_t* wa, TVRTYPE& c, int32_t v, int32_t d) {
    if (c.NNDRVL >= c.NDRCAP) {
        int64_t want = 2 * static_cast<int64_t>(c.NDRCAP) + d + 64;
        int32_t h = c.HNDRVL;
        int32_t n = static_cast<int32_t>(want);
        if (setblk_whole(ELINT, n, wa, c, h) != BLKOK) return false;
        c.HNDRVL = h;
        c.NDRCAP = n;
    }
    c.NNDRVL += 1;
    iput(wa, c, c.HNDRVL, c.NNDRVL, v);
    return true;
}

void nomem(int32_t* wa, TVRTYPE& c) { errmsh(wa, c, MSG_OUT_OF_MEMORY); }

// Search index of derived set c: member numbers in ascending order of their tuples.
bool buildindex(int32_t* wa, TVRTYPE& c, int32_t s) {
    int32_t n = NNTRYS(wa, c, s), d = setdim(wa, c, s), base = INXNTR(wa, c, s);
    std::vector<int32_t> ord(n);
    for (int32_t i = 0; i < n; ++i) ord[i] = i + 1;
    const unsigned char* b = blkbase(wa, c, c.HNDRVL);
    auto pos = [&](int32_t m) { return base + (m - 1) * d; };
    std::stable_sort(ord.begin(), ord.end(), [&](int32_t x, int32_t y) {
        for (int32_t k = 0; k < d; ++k) {
            int32_t a = IGET(b, pos(x) + k), bb = IGET(b, pos(y) + k);
            if (a != bb) return a < bb;
        }
        return false;
    });
    int32_t h = 0;
    if (setblk_whole(ELINT, n, wa, c, h) != BLKOK) return false;
    for (int32_t i = 0; i < n; ++i) iput(wa, c, h, i + 1, ord[i]);
    putset(wa, c, c.HKSMBL, s, h);
    return true;
}

// Generates the members of one set whose parents are generated. 0 done, 1 error,
// 2 the condition needs set *need first, 3 a primitive set without members, 4 interrupted
// (the CHKINT flag in GENHLT).
// Long: one enumeration of the parents' tuples whose fast paths (ranged, @IN candidates,
// dense) share its counters and its roll-back on failure.
int32_t genone(int32_t* wa, TVRTYPE& c, int32_t s, int32_t& need) {
    if (NNTRYS(wa, c, s) <= 0) {
        WINDOZ();
        int32_t d = setdim(wa, c, s);
        if (d <= 0) return 3;
        if (d > MXTUPL) {   // the compiler bounds the dimension well below this
            setmsgtxt(c, "GENSET");
            errmsh(wa, c, MSG_SERIOUS);
            return 1;
        }
        int32_t k0 = kchbeg(wa, c, s), k1 = kchbeg(wa, c, s + 1);
        int32_t np = k1 - k0;
        std::vector<int32_t> par(np), cnt(np), dim(np), cur(np, 1);
        bool dense = true, empty = false;
        for (int32_t j = 0; j < np; ++j) {
            par[j] = KCHILD(wa, c, k0 + j);
            cnt[j] = NNTRYS(wa, c, par[j]);
            dim[j] = setdim(wa, c, par[j]);
            if (KSMBLK(wa, c, par[j]) != -1) dense = false;
            if (cnt[j] <= 0) empty = true;
        }
        putset(wa, c, c.HKSMBL, s, dense ? -1 : 0);
        int32_t cs = CNDSTA(wa, c, s), ce = CNDSTA(wa, c, s + 1) - 1;
        bool cond = c.HCNDCD > 0 && ce >= cs && cs > 0;
        int32_t first = c.NNDRVL + 1, count = 0, saved = c.NNDRVL;
        int32_t tup[MXTUPL];
        int32_t steps = 0;
        // A condition over positions alone is evaluated here; where its AND terms bound the
        // last position (a primitive set's) by earlier ones, only that range is enumerated.
        // A condition with an AND term @IN(S, &1, ..., &d) over primitive parents passes only
        // members of S: those are the candidates, in S's index order (the order of the loop).
        CondPlan plan;
        const int32_t* code = cond ? wa + c.BLKSTA[c.HCNDCD] - 1 : nullptr;
        bool fast = cond && plan.read(wa, c, code, cs, ce, d);
        bool primitive = np == d && std::all_of(dim.begin(), dim.end(), [](int32_t x) { return x <= 0; });
        bool ranged = fast && !plan.bounds.empty() && np > 0 && dim[np - 1] <= 0;
        bool fresh = true;   // the last position starts over for new leading positions
        int32_t top = np > 0 ? cnt[np - 1] : 0;
        if (fast && plan.within > 0 && primitive && !empty) {
            int32_t w = plan.within, wn = NNTRYS(wa, c, w), wh = KSMBLK(wa, c, w), wb = INXNTR(wa, c, w);
            double product = 1;
            for (int32_t j = 0; j < np; ++j) product *= cnt[j];
            for (int32_t i = 1; i <= wn; ++i) {
                if (int32_t f = LOOPCK(c, steps, 1, c.SC + c.VC)) {
                    c.NNDRVL = saved;
                    c.GENHLT = f;
                    return 4;
                }
                int32_t at = wb + (iget(wa, c, wh, i) - 1) * d;
                bool inside = true;
                for (int32_t k = 0; k < d; ++k) {
                    tup[k] = NDRVEL(wa, c, at + k);
                    inside = inside && tup[k] >= 1 && tup[k] <= cnt[k];
                }
                if (!inside || !plan.member(wa, c, tup)) continue;
                for (int32_t k = 0; k < d; ++k)
                    if (!pushdrv(wa, c, tup[k], d)) { c.NNDRVL = saved; nomem(wa, c); return 1; }
                ++count;
            }
            if (count < product) putset(wa, c, c.HKSMBL, s, 0);
            empty = true;   // done: no loop over the product
        }
        while (!empty && np > 0) {
            if (int32_t f = LOOPCK(c, steps, 1, c.SC + c.VC)) {
                c.NNDRVL = saved;
                c.GENHLT = f;
                return 4;
            }
            int32_t t = 0;
            for (int32_t j = 0; j < np; ++j) {
                if (dim[j] <= 0) { tup[t++] = cur[j]; continue; }
                int32_t at = INXNTR(wa, c, par[j]) + (cur[j] - 1) * dim[j];
                for (int32_t k = 0; k < dim[j]; ++k) tup[t++] = NDRVEL(wa, c, at + k);
            }
            bool member = true;
            if (ranged && fresh) {
                fresh = false;
                int32_t lo = 1, hi = cnt[np - 1];
                plan.range(wa, c, tup, lo, hi);
                lo = std::max(lo, 1);
                top = std::min(hi, cnt[np - 1]);
                if (lo > 1 || top < cnt[np - 1]) putset(wa, c, c.HKSMBL, s, 0);
                if (lo > top) {   // no candidate: on to the next leading positions
                    int32_t j = np - 2;
                    while (j >= 0 && ++cur[j] > cnt[j]) { cur[j] = 1; --j; }
                    if (j < 0) break;
                    cur[np - 1] = 1;
                    fresh = true;
                    continue;
                }
                cur[np - 1] = lo;
                tup[t - 1] = lo;
            }
            if (fast) {
                member = plan.member(wa, c, tup);
                if (!member) putset(wa, c, c.HKSMBL, s, 0);
            } else if (cond) {
                c.OPDEP = 0; c.IXDEP = 0; c.LPDEP = 0;
                std::memcpy(c.CNDTUP, tup, sizeof(int32_t) * t);
                int32_t st = 0;
                double acc = 0.0;
                c.ROWEVL(wa, c, c.HCNDCD, cs, ce, st, acc);
                // The windows live by time; after a pump the next step polls for an interrupt.
                if (WINPMP(c)) steps = LOOPSTEP - 1;
                if (st == 9) {
                    c.NNDRVL = saved;
                    double v = c.OPVAL[0];
                    need = (v > 0 && v < 2147483640.0) ? static_cast<int32_t>(v) : 0;
                    return 2;
                }
                if (st != 0) {
                    c.NNDRVL = saved;
                    if (st == -1) { c.MSGINT[1] = s; errmsh(wa, c, MSG_VARIABLE_IN_CONDITION); }
                    else if (st == 1 || st == 5) { c.MSGINT[1] = s; errmsh(wa, c, MSG_CONDITION_ERROR); }
                    else if (st == 2) errmsh(wa, c, MSG_SUBSCRIPT_RANGE);
                    return 1;
                }
                member = c.OPVAL[0] == 1.0;
                if (!member) putset(wa, c, c.HKSMBL, s, 0);
            }
            if (member) {
                for (int32_t k = 0; k < t; ++k)
                    if (!pushdrv(wa, c, tup[k], d)) { c.NNDRVL = saved; nomem(wa, c); return 1; }
                ++count;
            }
            int32_t j = np - 1;   // odometer: the last set varies fastest
            if (ranged && ++cur[j] <= top) continue;
            if (ranged) { cur[j] = 1; --j; fresh = true; }
            while (j >= 0 && ++cur[j] > cnt[j]) { cur[j] = 1; --j; }
            if (j < 0) break;
        }
        putset(wa, c, c.HNNTRY, s, count);
        if (count > 0) putset(wa, c, c.HINXNT, s, first);
    }
    if (setdim(wa, c, s) > 0 && KSMBLK(wa, c, s) == 0 && NNTRYS(wa, c, s) > 0) {
        if (!buildindex(wa, c, s)) { nomem(wa, c); return 1; }
    }
    if (INANTR(wa, c, s) <= 0) {
        int32_t n = setnat(wa, c, s) * NNTRYS(wa, c, s);
        if (n > 0 && !takeatt(wa, c, s, n)) { nomem(wa, c); return 1; }
    }
    return 0;
}
}  // namespace

// takeatt - n attribute elements from the top of the variable tables for set s.
bool takeatt(int32_t* wa, TVRTYPE& c, int32_t s, int32_t n) {
    if (static_cast<int64_t>(c.SC) + c.VC + n >= c.VARCAP) {
        putset(wa, c, c.HINANT, s, 0);
        // twice the size, or the need and an eighth when it is larger: every entry the tables
        // gain is written (and its page cleared by the kernel) now, and doubling past a set of
        // a million members would leave millions unused
        const int64_t need = static_cast<int64_t>(c.SC) + c.VC + n - c.VARCAP;
        int64_t g = std::max<int64_t>(need + need / 8, c.VARCAP);
        if (g < 256) g = 256;
        if (g > 2147483640) return false;
        int32_t gi = static_cast<int32_t>(g), err = 0;
        GROVAR(wa, c, gi, err);
        if (err != 0) return false;
    }
    c.VC += n;
    int32_t first = c.VARCAP - c.VC + 1;
    putset(wa, c, c.HINANT, s, first);
    for (int32_t i = first; i < first + n; ++i) setvstat(wa, c, i, 0);
    return true;
}

// GENSET - generate set s and, before it, every set it depends on. On failure MSGINT 2 names
// the set that failed; an interrupt leaves its CHKINT flag in GENHLT.
void GENSET(int32_t* wa, TVRTYPE& c, int32_t s, int32_t& err) {
    err = 0;
    if (s < 1 || s > c.NSETS || KSGENF(wa, c, s) == 1) return;
    std::vector<int32_t> list;
    list.reserve(WRKLEN);
    list.push_back(s);
    auto push = [&](int32_t v, int32_t examined) {
        if (static_cast<int32_t>(list.size()) >= WRKLEN) {
            c.MSGINT[1] = examined;
            errmsh(wa, c, MSG_SET_STACK_ALLOCATION);
            return false;
        }
        list.push_back(v);
        return true;
    };
    while (!list.empty()) {
        int32_t t = list.back();
        bool pushed = false;
        for (int32_t k = kchbeg(wa, c, t); k < kchbeg(wa, c, t + 1); ++k) {
            int32_t p = KCHILD(wa, c, k);
            if (KSGENF(wa, c, p) != 1) {
                if (!push(p, t)) { err = 1; return; }
                pushed = true;
            }
        }
        if (pushed) continue;
        list.pop_back();
        if (KSGENF(wa, c, t) == 1) continue;
        int32_t need = 0;
        int32_t r = genone(wa, c, t, need);
        if (r == 3) return;
        if (r == 1 || r == 4) { c.MSGINT[1] = t; err = 1; return; }
        if (r == 2) {
            if (need < 1 || need > c.NSETS) { c.MSGINT[1] = t; err = 1; return; }
            if (!push(t, t) || !push(need, t)) { err = 1; return; }
            continue;
        }
        putset(wa, c, c.HKSGEN, t, 1);
    }
}

// ISGENS - true once set s has been generated.
int32_t ISGENS(int32_t* wa, TVRTYPE& c, int32_t s) { return KSGENF(wa, c, s) == 1 ? LTRUE : LFALSE; }

// GENCHD - generate every set named in s's declaration, in order.
void GENCHD(int32_t* wa, TVRTYPE& c, int32_t s, int32_t& err) {
    err = 0;
    for (int32_t k = kchbeg(wa, c, s); k < kchbeg(wa, c, s + 1); ++k) {
        GENSET(wa, c, KCHILD(wa, c, k), err);
        if (err) { err = 1; return; }
    }
}

// CHDUND - true when a set named in s's declaration has an explicit member list.
int32_t CHDUND(int32_t* wa, TVRTYPE& c, int32_t s) {
    for (int32_t k = kchbeg(wa, c, s); k < kchbeg(wa, c, s + 1); ++k)
        if (KSMBLK(wa, c, KCHILD(wa, c, k)) != -1) return LTRUE;
    return LFALSE;
}

// INSETD - true when the ordinal at NDRVEL position q lies within set s's members.
int32_t INSETD(int32_t* wa, TVRTYPE& c, int32_t s, int32_t q) {
    int32_t v = NDRVEL(wa, c, q);
    return (v >= 1 && v <= NNTRYS(wa, c, s)) ? LTRUE : LFALSE;
}

// SETEMP - true for a primitive set (no parent list).
int32_t SETEMP(int32_t* wa, TVRTYPE& c, int32_t s) { return setdim(wa, c, s) == 0 ? LTRUE : LFALSE; }

// INSET - true when the tuple in NDRVEL from q belongs to set s.
int32_t INSET(int32_t* wa, TVRTYPE& c, int32_t s, int32_t q) {
    if (setdim(wa, c, s) <= 0) return INSETD(wa, c, s, q);
    int32_t at = q;
    for (int32_t k = kchbeg(wa, c, s); k < kchbeg(wa, c, s + 1); ++k) {
        int32_t p = KCHILD(wa, c, k);
        int32_t d = setdim(wa, c, p);
        if (KSMBLK(wa, c, p) == -1) {
            if (d <= 0) {
                if (!INSETD(wa, c, p, at)) return LFALSE;
                ++at;
            } else {
                int32_t lx = LXSTUB(wa, c, p);
                for (int32_t j = 0; j < d; ++j, ++at) {
                    int32_t v = NDRVEL(wa, c, at);
                    if (v < 1 || v > NNTRYS(wa, c, NDXSTB(wa, c, lx + j))) return LFALSE;
                }
            }
            continue;
        }
        int32_t t[MXTUPL];
        int32_t dd = d > 0 ? d : 1;
        for (int32_t j = 0; j < dd && j < MXTUPL; ++j) t[j] = NDRVEL(wa, c, at + j);
        at += dd;
        int32_t n = NNTRYS(wa, c, p);
        if (n <= 0) return LFALSE;
        int32_t base = INXNTR(wa, c, p);
        auto cmp = [&](int32_t m) {
            for (int32_t j = 0; j < dd; ++j) {
                int32_t v = NDRVEL(wa, c, base + (m - 1) * dd + j);
                if (v != t[j]) return v < t[j] ? -1 : 1;
            }
            return 0;
        };
        int32_t blk = KSMBLK(wa, c, p);
        bool found = false;
        if (blk > 0) {
            auto ord = [&](int32_t j) { return iget(wa, c, blk, j); };
            int32_t lo = 1, hi = n;
            int32_t r = cmp(ord(lo));
            if (r == 0) found = true;
            else if (r < 0) {
                r = cmp(ord(hi));
                if (r == 0) found = true;
                else if (r > 0) {
                    while (hi - lo > 1) {
                        int32_t mid = (lo + hi) / 2;
                        r = cmp(ord(mid));
                        if (r == 0) { found = true; break; }
                        if (r < 0) lo = mid; else hi = mid;
                    }
                }
            }
        } else {
            for (int32_t m = 1; m <= n && !found; ++m) found = cmp(m) == 0;
        }
        if (!found) return LFALSE;
    }
    return LTRUE;
}

// FNDMBR - ordinal of a member name in primitive set s, or in the first primitive set that
// has it when s <= 0; 0 when not found.
void FNDMBR(int32_t* wa, TVRTYPE& c, const char* name, int32_t s, int32_t& ordinal) {
    ordinal = 0;
    if (c.NSETS <= 0 || c.NKPNAM <= 0 || s > c.NSETS || c.HKPNAM <= 0) return;
    int32_t s0 = s > 0 ? s : 1, s1 = s > 0 ? s : c.NSETS;
    for (int32_t t = s0; t <= s1; ++t) {
        if (setdim(wa, c, t) != 0) continue;
        int32_t first = INXNTR(wa, c, t), n = NNTRYS(wa, c, t);
        if (first <= 0) continue;
        for (int32_t m = 1; m <= n; ++m) {
            if (first + m - 1 > c.NKPNAM) break;
            const char* e = reinterpret_cast<const char*>(blkbase(wa, c, c.HKPNAM)) + (first + m - 2) * NAMWID;
            bool eq = true;
            for (int32_t i = 0; i < NAMWID; ++i) {
                if (e[i] != name[i]) { eq = false; break; }
                if (e[i] == ' ') break;
            }
            if (eq) { ordinal = m; return; }
        }
    }
}

// NRMNAM - normalise a member name in place: leading blanks removed, cut to the limit, a
// leading digit prefixed by "_" (flag bit 0), upper case, other characters to "_".
void NRMNAM(char* text, int32_t& len, int32_t limit, int32_t flags, int32_t& changed) {
    changed = LTRUE;
    if (len <= 0) return;
    int32_t lead = 0;
    while (lead < len && text[lead] == ' ') ++lead;
    if (lead > 0) {
        std::memmove(text, text + lead, len - lead);
        std::memset(text + len - lead, ' ', lead);
        len -= lead;
    }
    if (len > limit) { len = limit; changed = LFALSE; }
    if ((flags & 1) && len > 0 && text[0] >= '0' && text[0] <= '9') {
        if (len == limit) --len;
        std::memmove(text + 1, text, len);
        text[0] = '_';
        ++len;
        changed = LFALSE;
    }
    for (int32_t i = 0; i < len; ++i) {
        char u = UPCASE(text[i]);
        if (u != text[i]) text[i] = u;
        if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')) { text[i] = '_'; changed = LFALSE; }
    }
}

// NRMMBR - NRMNAM with the name width as the limit.
void NRMMBR(char* text, int32_t& len, int32_t flags) {
    int32_t changed = 0;
    NRMNAM(text, len, NAMWID, flags, changed);
}

// ADDMEMS - enter a data statement's member names and attribute values.
void ADDMEMS(int32_t* wa, TVRTYPE& c, MEMCOLS col, char* names, const double* values, int32_t nrec,
             int32_t ncol, int32_t fix, int32_t start, int32_t& err) {
    err = 0;
    int32_t first = 0;
    for (int32_t j = 0; j < ncol; ++j)
        if (col.kind[j] == COLNEW || col.kind[j] == COLOLD) { first = j + 1; break; }
    if (first) {
        int32_t s = col.set[first - 1];
        putset(wa, c, c.HNNTRY, s, nrec);
        int32_t nat = setnat(wa, c, s);
        if (nat * nrec > 0 && !takeatt(wa, c, s, nat * nrec)) { err = 1; return; }
        for (int32_t j = 0; j < ncol; ++j) {
            if (col.kind[j] == COLNEW || col.kind[j] == COLOLD) continue;
            col.pos[j] = INANTR(wa, c, s) + col.obj[j] - LASTUB(wa, c, s);
            col.stride[j] = nat;
        }
    }
    int32_t iname = 0, ival = 0;
    for (int32_t r = 1; r <= nrec; ++r) {
        int32_t tupstart = 0, q = 0;
        bool checked = false;
        auto check = [&]() {
            if (checked || q == 0 || tupstart == 0) return true;
            checked = true;
            return !CHDUND(wa, c, q) || INSET(wa, c, q, tupstart) != 0;
        };
        for (int32_t j = 0; j < ncol; ++j) {
            int32_t k = col.kind[j];
            if (k == COLNEW || k == COLOLD) {
                char* nm = names + static_cast<int64_t>(iname++) * NAMWID;
                int32_t len = NAMWID;
                while (len > 0 && nm[len - 1] == ' ') --len;
                NRMMBR(nm, len, 0);
                if (k == COLNEW) {
                    ADDNAM(wa, c, kpname(c), nm, len, err);
                    if (err) { err = 1; return; }
                    int32_t p = col.obj[j];
                    if (INXNTR(wa, c, p) == 0) putset(wa, c, c.HINXNT, p, c.NKPNAM);
                    continue;
                }
                q = col.set[j];
                int32_t p = col.obj[j];
                if (r == 1) {
                    GENCHD(wa, c, q, err);
                    if (err) { err = 1; return; }
                }
                int32_t lo = INXNTR(wa, c, p), num = 0;
                FNDNMR(wa, c, c.HKPNAM, nm, len, c.KPHASH, c.KPHSIZ, lo, lo + NNTRYS(wa, c, p) - 1, num);
                if (num <= 0 || lo <= 0) {
                    setmsgnam(c, nm, NAMWID);
                    err = 2;
                    return;
                }
                if (!pushdrv(wa, c, num - lo + 1, setdim(wa, c, q))) { err = 1; return; }
                if (tupstart == 0) tupstart = c.NNDRVL;
                if (INXNTR(wa, c, q) == 0) {
                    putset(wa, c, c.HINXNT, q, c.NNDRVL);
                    putset(wa, c, c.HKSMBL, q, 0);
                }
                continue;
            }
            if (!check()) { err = 2; return; }
            double v = values[ival++];
            int32_t e = col.pos[j];
            if (fix > 0) {
                setvstat(wa, c, e, VSDATA);
                setdefpas(wa, c, e, 0);
                setvarval(wa, c, e, v);
            } else if (start > 0 && vstat(wa, c, e) < VSFIXD) {
                setvarval(wa, c, e, v);
            }
            col.pos[j] += col.stride[j];
        }
        if (!check()) { err = 2; return; }
    }
}

// Weak stand-ins for routines that other parts of the engine provide; each real definition
// overrides its stand-in at link time.
#include <cstring>
#include <map>
#include "core/context.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "compiler/tables_use.h"

// GCC and Clang honour this attribute; an ordinary definition of the same name linked elsewhere
// takes precedence over a weak one.
#define WEAK __attribute__((weak))

namespace {
// The next free word position of each context's work array, keyed by the context's address. An
// entry starts at 0 on its first lookup and is never erased.
std::map<const TVRTYPE*, int32_t>& bump() { static std::map<const TVRTYPE*, int32_t> m; return m; }
}

// SETBLK - stand-in: every new or grown block is placed after the last one (no reuse).
WEAK void SETBLK(int32_t& eltype, int32_t& count, int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& err) {
    err = BLKOK;
    // A valid handle with a count below 1 releases the block instead. err stays BLKOK.
    if (handle >= 1 && count < 1) { RLSBLK(ctx, handle); return; }
    // TYPTAB gives the element width in bytes; any element type outside 1 to 7 takes the width of
    // type 2.
    int32_t w = TYPTAB[eltype < 1 || eltype > 7 ? 2 : eltype];
    int64_t bytes = static_cast<int64_t>(count < 1 ? 1 : count) * w;
    // The size is rounded up to whole 8-byte units and counted in 4-byte words. For example, 3
    // elements of width 4 are 12 bytes, which becomes 2 units, or 4 words.
    int32_t words = static_cast<int32_t>((bytes + 7) / 8 * 2);
    int32_t& next = bump()[&ctx];
    bool inuse = false;
    // Only handles 3 to NHANDL are scanned. When none of them holds a block, placement restarts at
    // word 1, which is the only way released space is reused.
    for (int32_t k = 3; k <= NHANDL && !inuse; ++k) inuse = ctx.BLKSTA[k] != 0;
    if (next == 0 || !inuse) next = 1;   // a fresh record (or one whose blocks are all gone)
    // On failure the handle, the tables and the next position are all left unchanged.
    if (static_cast<int64_t>(next) + words - 1 > ctx.MSIZE) { err = BLKNOMEM; return; }
    int32_t h = handle;
    if (h < 1) {
        // A new block takes the lowest free handle from 3 upward. BLKNOHND is returned when none
        // is free.
        for (h = 3; h <= NHANDL; ++h) if (ctx.BLKSTA[h] == 0) break;
        if (h > NHANDL) { err = BLKNOHND; return; }
    } else {
        // A resized block is copied to the new position, keeping the smaller of its old and new
        // lengths. Its old words are simply left behind.
        int32_t keep = ctx.BLKLEN[h] < words ? ctx.BLKLEN[h] : words;
        std::memmove(wa + next - 1, wa + ctx.BLKSTA[h] - 1, static_cast<size_t>(keep) * 4);
    }
    ctx.BLKSTA[h] = next;
    ctx.BLKLEN[h] = words;
    next += words;
    handle = h;
    // count is raised to the number of elements the rounded size holds. The 3-element request
    // above gets 16 / 4 = 4.
    count = static_cast<int32_t>(static_cast<int64_t>(words) * 4 / w);
}

WEAK void RLSBLK(TVRTYPE& ctx, int32_t& handle) {
    // A handle below 1 is ignored. Otherwise the table entry is cleared and the caller's handle is
    // zeroed, but its words are not reclaimed here.
    if (handle < 1) return;
    ctx.BLKSTA[handle] = 0;
    ctx.BLKLEN[handle] = 0;
    handle = 0;
}

namespace {
bool grow(int32_t* wa, TVRTYPE& ctx, int32_t& h, int32_t type, int32_t n, int32_t& err) {
    // A copy of the handle is passed, so a failed setblk leaves h as it was.
    int32_t hh = h;
    err = setblk(type, n, wa, ctx, hh);
    if (err != BLKOK) return false;
    h = hh;
    return true;
}
}

// GROSET - stand-in: grows the set tables by 32 entries.
WEAK void GROSET(int32_t* wa, TVRTYPE& ctx, int32_t& err) {
    int32_t c = ctx.SETCAP + 32;
    // The name table holds NAMUNT units per set. The nine integer tables that follow hold one
    // entry per set.
    if (!grow(wa, ctx, ctx.HKSNAM, ELNAM, c * ctx.NAMUNT, err)) return;
    int32_t* hs[] = {&ctx.HLXSTU, &ctx.HLASTU, &ctx.HINXNT, &ctx.HKSMBL, &ctx.HINANT,
                     &ctx.HNNTRY, &ctx.HKCHST, &ctx.HKSGEN, &ctx.HCNDST};
    for (int32_t* h : hs)
        if (!grow(wa, ctx, *h, ELINT, c, err)) return;
    ctx.SETCAP = c;
}

// GROVAR - stand-in: grows the variable tables by max(n, 256) and moves the top group up.
WEAK void GROVAR(int32_t* wa, TVRTYPE& ctx, int32_t& n, int32_t& err) {
    // The tables grow by at least 256 entries: n = 10 adds 256, while n = 1000 adds 1000.
    int32_t g = n > 256 ? n : 256;
    int32_t old = ctx.VARCAP, nw = old + g;
    int32_t e = 0;
    // Any failing table makes err 2, and VARCAP keeps its old value.
    if (!grow(wa, ctx, ctx.HDEFPS, ELINT, nw, e) || !grow(wa, ctx, ctx.HVSTAT, ELINT, nw, e) ||
        !grow(wa, ctx, ctx.HINTFL, ELINT, nw, e) || !grow(wa, ctx, ctx.HVVAL, ELDBL, nw, e) ||
        !grow(wa, ctx, ctx.HREDCS, ELDBL, nw, e)) { err = 2; return; }
    err = 0;
    ctx.VARCAP = nw;
    // Each new entry starts as OPENMX, status 0, integer flag 0, value UNSETV and reduced cost 0.
    for (int32_t i = old + 1; i <= nw; ++i) {
        iput(wa, ctx, ctx.HDEFPS, i, OPENMX); iput(wa, ctx, ctx.HVSTAT, i, 0);
        iput(wa, ctx, ctx.HINTFL, i, 0); dput(wa, ctx, ctx.HVVAL, i, UNSETV); dput(wa, ctx, ctx.HREDCS, i, 0.0);
    }
    if (old > 0) {
        // The top VC variables sit at the end of the tables and are moved to the new end in order.
        // With old 256, new 512 and VC 2, entry 256 goes to 512 and entry 255 goes to 511. Each
        // vacated slot is reset.
        for (int32_t k = 1; k <= ctx.VC; ++k) {
            int32_t from = old - k + 1, to = nw - k + 1;
            iput(wa, ctx, ctx.HVSTAT, to, iget(wa, ctx, ctx.HVSTAT, from));
            iput(wa, ctx, ctx.HDEFPS, to, iget(wa, ctx, ctx.HDEFPS, from));
            dput(wa, ctx, ctx.HVVAL, to, dget(wa, ctx, ctx.HVVAL, from));
            dput(wa, ctx, ctx.HVVAL, from, UNSETV); iput(wa, ctx, ctx.HDEFPS, from, OPENMX);
            iput(wa, ctx, ctx.HVSTAT, from, 0); dput(wa, ctx, ctx.HREDCS, from, 0.0);
        }
        for (int32_t s = 1; s <= ctx.NSETS; ++s) {
            // Every positive HINANT entry is shifted by the same distance the top group moved.
            int32_t a = iget(wa, ctx, ctx.HINANT, s);
            if (a > 0) iput(wa, ctx, ctx.HINANT, s, a + nw - old);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// ROWVAL - stand-in for the row evaluator, enough for set membership conditions: constants,
// candidate and loop indices, data-valued attributes and variables, arithmetic, comparisons,
// logic, @ABS/@FLOOR/@SIGN/@IF/@SMAX/@SMIN, set loops and @IN.
#include <cmath>
#include "compiler/modcod.h"
#include "compiler/settab.h"
#include "core/messages.h"
#include "generator/operands.h"
#include "generator/scalar_model.h"

namespace {
// Evaluates on the context's operand stack OPVAL, OPKND and OPDEP, and writes its status through
// st. A kind of -1 marks a plain number; otherwise the kind is the number of a variable whose
// value is not yet fixed.
struct Eval {
    int32_t* wa;
    TVRTYPE& c;
    int32_t h;
    int32_t& st;
    int32_t w(int32_t i) const { return iget(wa, c, h, i); }
    bool push(double v, int32_t kind = -1) {
        // A full stack sets st to 8 and pushes nothing.
        if (c.OPDEP >= OPSCAP) { st = 8; return false; }
        c.OPVAL[c.OPDEP] = v; c.OPKND[c.OPDEP] = kind; ++c.OPDEP; return true;
    }
    double& top(int32_t k = 0) { return c.OPVAL[c.OPDEP - 1 - k]; }
    // Pops one operand and puts the result in place of the new top, as a plain number.
    void binop(double v) { --c.OPDEP; top() = v; c.OPKND[c.OPDEP - 1] = -1; }
    void var(int32_t v) {
        int32_t s = vstat(wa, c, v);
        push(varval(wa, c, v), s >= VSFIXD ? -1 : v);
        // A value taken from an unfixed variable sets st to -1, unless an error is already
        // recorded.
        if (s < VSFIXD && st == 0) st = -1;
    }
};
}

WEAK void ROWVAL(int32_t* wa, TVRTYPE& c, int32_t hcode, int32_t start, int32_t end, int32_t& st, double& acc) {
    st = 0;
    acc = 0.0;
    Eval e{wa, c, hcode, st};
    int32_t ip = start;
    // A near-zero divisor leaves a one-entry stack holding |divisor| + 1, stores the code position
    // in MSGINT[2] and sets st to 5.
    auto err5 = [&](double m) { c.OPDEP = 1; c.OPVAL[0] = m; c.MSGINT[2] = ip; st = 5; };
    while (ip <= end) {
        if (c.OPDEP >= OPSCAP) {
            st = 8; c.MSGINT[0] = c.IXDEP; c.MSGINT[1] = c.OPDEP; c.MSGINT[2] = c.LPDEP;
            errmsh(wa, c, 85);
            return;
        }
        int32_t op = e.w(ip);
        // The operand word is read only within two words past end; beyond that it is taken as 0.
        int32_t a1 = ip + 1 <= end + 2 ? e.w(ip + 1) : 0;
        int32_t next = ip + 1;
        switch (op) {
        case ENDROW: return;
        case PUSHN: {
            int32_t wds[2] = {e.w(ip + 1), e.w(ip + 2)};
            // The constant occupies the next NWDDBL words and is decoded by GETCNS.
            double v; GETCNS(c, wds, v); e.push(v); next = ip + 1 + c.NWDDBL; break;
        }
        case PUSHV: e.var(a1); next = ip + 2; break;
        case PUSHS: {
            // The attribute's index values, one per dimension of s (or one for a primitive set),
            // are popped before the element's value is pushed. An element of -2 pushes 0; any
            // other missing element sets st to 2, with s and the attribute in MSGINT.
            int32_t s = e.w(ip + 2), el = 0;
            FNDELM(wa, c, a1, s, 0, el);
            int32_t d = setdim(wa, c, s);
            c.OPDEP -= d > 0 ? d : 1;
            if (el > 0) e.var(el);
            else if (el == -2) e.push(0.0);
            else { c.MSGINT[0] = s; c.MSGINT[1] = a1; st = 2; return; }
            next = ip + 3; break;
        }
        // Loop index slots are numbered from 1; a slot outside the open ones gives 0.
        case PUSHX: e.push(a1 >= 1 && a1 <= c.IXDEP ? c.IXSLOT[a1 - 1] : 0); next = ip + 2; break;
        case PUSHZ: for (int32_t i = 0; i < a1; ++i) if (!e.push(0.0)) { errmsh(wa, c, 85); return; }
            next = ip + 2; break;
        case PSHINF: e.push(c.INFVAL); break;
        case PSHATX: e.push(a1 >= 1 && a1 <= MXTUPL ? c.CNDTUP[a1 - 1] : 0); next = ip + 2; break;
        // Pushes the text's code position and skips its characters, packed four to a word. For
        // example, 5 characters take 2 words, so next becomes ip + 4.
        case PSHSTR: e.push(ip + 1); next = ip + 2 + (a1 + 3) / 4; break;
        case SETUP: {
            int32_t s = a1, n = NNTRYS(wa, c, s), d = setdim(wa, c, s), k = d > 0 ? d : 1;
            if (c.LPDEP + 4 > LPSCAP || c.IXDEP + k > IXSCAP) { st = 8; errmsh(wa, c, 85); return; }
            // A frame holds the set, the last position, the stride (d, or -1 for a primitive set)
            // and the current position, which starts one stride before the first tuple. With d 2,
            // n 3 and INXNTR 10, cur is 8 and last is 14, so positions 10, 12 and 14 are visited.
            int32_t cur = d > 0 ? INXNTR(wa, c, s) - d : 0;
            int32_t last = d > 0 ? n * d + cur : n;
            // An empty set puts last below the first step, so the first GETNXT leaves the loop.
            if (n <= 0) last -= 1;
            int32_t* l = c.LPSTK + c.LPDEP;
            l[0] = s; l[1] = last; l[2] = d > 0 ? d : -1; l[3] = cur;
            c.LPDEP += 4;
            for (int32_t i = 0; i < k; ++i) c.IXSLOT[c.IXDEP++] = -2147483640;
            next = ip + 2; break;
        }
        case GETNXT: {
            int32_t* l = c.LPSTK + c.LPDEP - 4;
            l[3] += l[2] < 0 ? 1 : l[2];
            // Past the last member, control jumps to the loop's end. Otherwise the member number,
            // or the d components read from NDRVEL, fill the loop's index slots.
            if (l[3] > l[1]) { next = a1; break; }
            if (l[2] < 0) c.IXSLOT[c.IXDEP - 1] = l[3];
            else for (int32_t i = 0; i < l[2]; ++i) c.IXSLOT[c.IXDEP - l[2] + i] = NDRVEL(wa, c, l[3] + i);
            next = ip + 2; break;
        }
        case GOTO: next = a1; break;
        // Pops the condition and jumps only when it is exactly zero.
        case IFGOTO: { double v = e.top(); --c.OPDEP; next = v == 0.0 ? a1 : ip + 2; break; }
        case POPSET: {
            int32_t* l = c.LPSTK + c.LPDEP - 4;
            c.IXDEP -= l[2] < 0 ? 1 : l[2];
            c.LPDEP -= 4; break;
        }
        case NEGATE: e.top() = -e.top(); break;
        case NOT: e.top() = e.top() == 0.0 ? 1.0 : 0.0; break;
        case ADD: e.binop(e.top(1) + e.top()); break;
        case SUB: e.binop(e.top(1) - e.top()); break;
        case MUL: e.binop(e.top(1) * e.top()); break;
        case DIV: if (std::fabs(e.top()) < 1e-30) { err5(std::fabs(e.top()) + 1); return; }
            e.binop(e.top(1) / e.top()); break;
        case POW: e.binop(std::pow(e.top(1), e.top())); break;
        case CMPEQ: e.binop(e.top(1) == e.top() ? 1 : 0); break;
        case CMPNE: e.binop(e.top(1) != e.top() ? 1 : 0); break;
        case CMPLE: e.binop(e.top(1) <= e.top() ? 1 : 0); break;
        case CMPGE: e.binop(e.top(1) >= e.top() ? 1 : 0); break;
        case CMPLT: e.binop(e.top(1) < e.top() ? 1 : 0); break;
        case CMPGT: e.binop(e.top(1) > e.top() ? 1 : 0); break;
        // AND and OR count only exactly 1.0 as true, whereas NOT treats any nonzero value as true.
        case AND: e.binop(e.top(1) == 1.0 && e.top() == 1.0 ? 1 : 0); break;
        case OR: e.binop(e.top(1) == 1.0 || e.top() == 1.0 ? 1 : 0); break;
        case MAX: e.binop(std::max(e.top(1), e.top())); break;
        case MIN: e.binop(std::min(e.top(1), e.top())); break;
        case FABS: e.top() = std::fabs(e.top()); break;
        // Truncates toward zero, so -1.5 gives -1. Values beyond the integer range are left
        // unchanged.
        case FFLOOR: if (std::fabs(e.top()) <= 2147483640.0) e.top() = std::trunc(e.top()); break;
        // The operand is added to acc before being replaced by its sign; zero gives 1.
        case FSIGN: acc += e.top(); e.top() = e.top() < 0 ? -1.0 : 1.0; break;
        case SMAX: case SMIN: {
            // Folds a1 operands from the deepest upward and leaves one. With a1 = 3, two entries
            // are popped.
            double v = e.top(a1 - 1);
            for (int32_t i = a1 - 2; i >= 0; --i) v = op == SMAX ? std::max(v, e.top(i)) : std::min(v, e.top(i));
            c.OPDEP -= a1 - 1; e.top() = v; next = ip + 2; break;
        }
        // The three operands are the condition, the value if true and the value if false.
        case OPIF: { double v = e.top(2) != 0.0 ? e.top(1) : e.top(); c.OPDEP -= 2; e.top() = v; break; }
        case OPIN: {
            int32_t s = a1;
            // The set must already be generated; otherwise the stack holds just s and st becomes
            // 9. st 16 means too many components, or fewer on the stack than the set's dimension.
            if (KSGENF(wa, c, s) != 1) { c.OPDEP = 1; c.OPVAL[0] = s; st = 9; return; }
            int32_t d = setdim(wa, c, s), k = d > 0 ? d : 1, t[MXTUPL];
            if (k > MXTUPL || k > c.OPDEP) { st = 16; return; }
            for (int32_t i = 0; i < k; ++i) t[i] = static_cast<int32_t>(c.OPVAL[c.OPDEP - k + i]);
            c.OPDEP -= k;
            e.push(fndmem(wa, c, s, t) > 0 ? 1.0 : 0.0);
            next = ip + 2; break;
        }
        default:
            // Codes -1 to -12 have no effect here and are skipped by their length.
            if (op < 0 && op >= -12) { next = ip + oplen(&op, c.NWDDBL); break; }
            setmsgtxt(c, "ROWVAL");   // a code the compiler never writes
            errmsh(wa, c, 9999);
            st = 8;
            return;
        }
        // A push that failed inside an instruction is reported here, with the index, operand and
        // loop depths.
        if (st == 8) { c.MSGINT[0] = c.IXDEP; c.MSGINT[1] = c.OPDEP; c.MSGINT[2] = c.LPDEP; errmsh(wa, c, 85); return; }
        ip = next;
    }
}

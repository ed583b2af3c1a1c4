// Statement compiler actions for the SETS section: set declarations, member lists, membership
// conditions and attributes; and ADDRNG, the expansion of a member range.
#include <cstring>
#include <string>
#include <vector>
#include "core/clock.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/workarray.h"
#include "compiler/cmpwork.h"
#include "compiler/compmod.h"
#include "compiler/members.h"
#include "model/modcod.h"
#include "model/names.h"
#include "compiler/ranges.h"
#include "model/settab.h"
#include "compiler/statab.h"
#include "compiler/tables_use.h"
#include "model/scalar_model.h"

namespace {

// put - one word of a set-table column.
void put(int32_t* wa, TVRTYPE& ctx, int32_t h, int32_t i, int32_t v) { iput(wa, ctx, h, i, v); }

// declare - a new set: its set-table entry.
void declare(int32_t* wa, TVRTYPE& ctx) {
    // The new set is numbered NSETS as it stands after newname and a possible GROSET; its entries
    // are written at s, and its end marks at s+1. The table grows when s+1 would reach SETCAP-1,
    // or when the HLXSTU column does not exist yet.
    CMPWRK& g = cmpwrk();
    newname(wa, ctx, g);
    if (ctx.NSETS + 1 >= ctx.SETCAP - 1 || ctx.HLXSTU <= 0) {
        int32_t err = 0;
        GROSET(wa, ctx, err);
        if (err != 0) fail(MSG_COMPILE_MEMORY);
    }
    int32_t err = 0;
    ADDNAM(wa, ctx, ksname(ctx), g.sym.KNAME, g.sym.NBYTES, err);
    if (err != 0) fail(MSG_COMPILE_MEMORY);
    int32_t s = ctx.NSETS;
    put(wa, ctx, ctx.HKSMBL, s, -1);
    put(wa, ctx, ctx.HKSGEN, s, 0);
    // Each s+1 entry ends set s's stretch in NDXST, the attributes and KCHLD. Start and end are
    // equal here, so the new set owns empty ranges until parent and attribute move the ends.
    put(wa, ctx, ctx.HLXSTU, s + 1, ctx.NNDXST + 1);
    put(wa, ctx, ctx.HLASTU, s + 1, ctx.NATTR + 1);
    put(wa, ctx, ctx.HKCHST, s, ctx.NKCHLD + 1);
    put(wa, ctx, ctx.HKCHST, s + 1, ctx.NKCHLD + 1);
    put(wa, ctx, ctx.HINXNT, s, 0);
    put(wa, ctx, ctx.HNNTRY, s, 0);
    put(wa, ctx, ctx.HINANT, s, 0);
    // The first set also writes the start of CNDCD (1). A later set starts its condition where the
    // previous one ended (CNDSTA(s)), so start equals end and the condition is empty.
    if (s == 1) {
        put(wa, ctx, ctx.HCNDST, 1, 1);
        put(wa, ctx, ctx.HCNDST, 2, 1);
    } else {
        put(wa, ctx, ctx.HCNDST, s + 1, CNDSTA(wa, ctx, s));
    }
    g.curset = s;
    g.npar = 0;
    g.derlst = false;
    g.incond = false;
    // declins marks the instruction count before the declaration, so endcond can find the
    // condition code written after it.
    g.declins = ctx.NUMINS;
    g.declop = true;
}

// parent - one parent set of a derived set: KCHILD as written, NDXSTB flattened.
void parent(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    std::string nm = symname(g);
    int32_t p = fndnam(wa, ctx, ksname(ctx), nm.data(), g.sym.NBYTES);
    // A name that is not a declared set is refused.
    if (p < 1) fail(MSG_BAD_SET_NAME);
    if (++g.npar > MXPARN) fail(MSG_ATTRIBUTE_INDEX_SPACE);
    int32_t s = g.curset;
    growlst(wa, ctx, ctx.HKCHLD, ctx.KCHCAP, ctx.NKCHLD + 1, 64);
    put(wa, ctx, ctx.HKCHLD, ++ctx.NKCHLD, p);
    put(wa, ctx, ctx.HKCHST, s + 1, ctx.NKCHLD + 1);
    // A primitive parent (dimension 0) enters NDXST itself, and a derived one enters its own NDXST
    // entries. Parents A (primitive) and B (derived from C, D) give A, C, D.
    int32_t d = setdim(wa, ctx, p);
    growlst(wa, ctx, ctx.HNDXST, ctx.NDXCAP, ctx.NNDXST + (d < 1 ? 1 : d), 64);
    if (d == 0) {
        put(wa, ctx, ctx.HNDXST, ++ctx.NNDXST, p);
    } else {
        int32_t b = LXSTUB(wa, ctx, p);
        for (int32_t k = 0; k < d; ++k) {
            int32_t v = NDXSTB(wa, ctx, b + k);
            put(wa, ctx, ctx.HNDXST, ++ctx.NNDXST, v);
        }
    }
    put(wa, ctx, ctx.HLXSTU, s + 1, ctx.NNDXST + 1);
}

// attribute - a new attribute of the set being declared.
void attribute(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    newname(wa, ctx, g);
    int32_t err = 0;
    ADDNAM(wa, ctx, kaname(ctx), g.sym.KNAME, g.sym.NBYTES, err);
    if (err != 0) fail(MSG_COMPILE_MEMORY);
    // The owner column is rebuilt when it is absent or shorter than NATTR. Its new length is the
    // larger of KACAP and NATTR, but at least 16.
    int32_t cap = 0, h = ctx.HIDOWN;
    if (h > 0) cap = static_cast<int32_t>(static_cast<int64_t>(ctx.BLKLEN[h]));
    if (h <= 0 || cap < ctx.NATTR) {
        int32_t n = ctx.KACAP > ctx.NATTR ? ctx.KACAP : ctx.NATTR;
        if (n < 16) n = 16;
        if (setblk_whole(ELINT, n, wa, ctx, h) != BLKOK) fail(MSG_COMPILE_MEMORY);
        ctx.HIDOWN = h;
    }
    // The attribute's entry at NATTR names the declaring set, and the set's attribute range is
    // extended past it.
    put(wa, ctx, ctx.HIDOWN, ctx.NATTR, g.curset);
    put(wa, ctx, ctx.HLASTU, g.curset + 1, ctx.NATTR + 1);
}

// primmbr - one member written in a primitive set's list.
void primmbr(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    int32_t err = 0;
    ADDNAM(wa, ctx, kpname(ctx), g.sym.KNAME, g.sym.NBYTES, err);
    if (err != 0) fail(MSG_COMPILE_MEMORY);
    int32_t s = g.curset;
    // Only the first member records its index in the primitive name table; later members only
    // raise the count. A set's members must therefore sit together in that table.
    if (INXNTR(wa, ctx, s) == 0) put(wa, ctx, ctx.HINXNT, s, ctx.NKPNAM);
    put(wa, ctx, ctx.HNNTRY, s, NNTRYS(wa, ctx, s) + 1);
}

// derstart - "/" opening a derived set's member list: the parents are generated first.
void derstart(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    int32_t s = g.curset;
    g.derdim = setdim(wa, ctx, s);
    g.comp = 0;
    int32_t err = 0;
    // The parents are generated first, because dermbr looks each component up in its parent's
    // generated member list. On failure the set number goes to the message.
    GENCHD(wa, ctx, s, err);
    if (err != 0) {
        ctx.MSGINT[1] = s;
        fail(MSG_SET_ALLOCATION);
    }
    put(wa, ctx, ctx.HINXNT, s, ctx.NNDRVL + 1);
    g.mbrmod = true;
    g.derlst = true;
}

}  // namespace

// dermbr - component k of a derived member tuple written in the text; checks the tuple against
// the parents' member lists when it is complete.
void dermbr(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t k, int32_t d, const char* name, int32_t len,
            int32_t& tupst) {
    // Component k (from 1) belongs to the k-th entry of s's flattened parent list.
    int32_t p = NDXSTB(wa, ctx, LXSTUB(wa, ctx, s) + k - 1);
    int32_t lo = INXNTR(wa, ctx, p), n = NNTRYS(wa, ctx, p), r = 0;
    // The search covers only the parent's stretch lo..lo+n-1, with the name blank-padded to
    // NAMWID. A parent without members leaves r at 0, and the member is refused.
    if (n > 0 && lo > 0) {
        char nm[NAMWID];
        std::memset(nm, ' ', NAMWID);
        std::memcpy(nm, name, len > NAMWID ? NAMWID : len);
        FNDNMR(wa, ctx, ctx.HKPNAM, nm, len, ctx.KPHASH, ctx.KPHSIZ, lo, lo + n - 1, r);
    }
    if (r < 1) {
        setmsgnam(ctx, name, len);
        fail(MSG_MEMBER_NOT_DERIVED);
    }
    growlst(wa, ctx, ctx.HNDRVL, ctx.NDRCAP, ctx.NNDRVL + 1 + d, 64 + d);
    // The member's 1-based position within its parent is stored. With lo=10 and the match at r=12,
    // 3 is stored.
    iput(wa, ctx, ctx.HNDRVL, ++ctx.NNDRVL, r - lo + 1);
    // tupst keeps where the tuple's first component sits, so INSET can test the whole tuple once
    // the last component is stored.
    if (k == 1) tupst = ctx.NNDRVL;
    if (INXNTR(wa, ctx, s) == 0) {
        iput(wa, ctx, ctx.HINXNT, s, ctx.NNDRVL);
        iput(wa, ctx, ctx.HKSMBL, s, 0);
    }
    // The tuple is checked against the parents only when CHDUND holds for s.
    if (k == d && CHDUND(wa, ctx, s) && !INSET(wa, ctx, s, tupst)) {
        setmsgnam(ctx, name, len);
        fail(MSG_MEMBER_NOT_IN_PARENT);
    }
}

namespace {

// endcond - moves the condition code written for the declaration into CNDCOD.
void endcond(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    int32_t s = g.curset;
    // The condition consists of the instructions written since declare recorded declins.
    int32_t from = g.declins + 1, len = ctx.NUMINS - g.declins;
    if (len <= 0) return;
    int32_t at = CNDSTA(wa, ctx, s);
    growlst(wa, ctx, ctx.HCNDCD, ctx.CNDCAP, at + len, 64);
    int32_t nw = ctx.NWDDBL > 0 ? ctx.NWDDBL : 2;
    // Four spare words keep the operand read at code[k+1] inside the vector.
    std::vector<int32_t> code(len + 4, 0);
    for (int32_t k = 0; k < len; ++k) code[k] = getcod(wa, ctx, from + k);
    for (int32_t k = 0; k < len;) {
        int32_t c = code[k];
        // Jump targets are moved from the instruction area to CNDCOD. With from=101 and at=7, a
        // target of 105 becomes 11. oplen steps over each instruction's operands, using nw words
        // for a double.
        if (c == GETNXT || c == GOTO || c == IFGOTO) code[k + 1] = code[k + 1] - from + at;
        k += oplen(&code[k], nw);
    }
    for (int32_t k = 0; k < len; ++k) iput(wa, ctx, ctx.HCNDCD, at + k, code[k]);
    ctx.NCNDCD = at + len - 1;
    iput(wa, ctx, ctx.HCNDST, s + 1, at + len);
    // Resetting NUMINS drops the moved instructions from the instruction area.
    ctx.NUMINS = g.declins;
}

// enddecl - end of a declaration: the condition moves to CNDCOD; a set with members is generated.
void enddecl(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    int32_t s = g.curset;
    g.declop = false;
    put(wa, ctx, ctx.HINANT, s, 0);
    endcond(wa, ctx);
    // A set with written members is generated now. Otherwise its first-member index and count are
    // cleared.
    if (NNTRYS(wa, ctx, s) > 0) {
        gensetc(wa, ctx, s);
    } else {
        put(wa, ctx, ctx.HNNTRY, s, 0);
        put(wa, ctx, ctx.HINXNT, s, 0);
    }
    g.mbrmod = false;
}

}  // namespace

// actset - the actions of the SETS section states.
void actset(int32_t* wa, TVRTYPE& ctx, int32_t& state) {
    CMPWRK& g = cmpwrk();
    switch (state) {
    case 35:
        if (g.itop != 0) fail(MSG_SYNTAX);
        g.setsec = true;
        return;
    case 36: declare(wa, ctx); return;
    case 38: parent(wa, ctx); return;
    case 41: return;
    case 42: attribute(wa, ctx); return;
    case 44: enddecl(wa, ctx); return;
    case 45: g.mbrmod = true; g.derlst = false; return;
    case 46: primmbr(wa, ctx); return;
    case 49: derstart(wa, ctx); return;
    case 50: {
        // comp cycles from 1 to derdim. With derdim 2 it runs 1, 2, and is then reset to 0 so the
        // next tuple starts over.
        g.comp = g.comp % g.derdim + 1;
        dermbr(wa, ctx, g.curset, g.comp, g.derdim, g.sym.KNAME, g.sym.NBYTES, g.tupst);
        if (g.comp == g.derdim) g.comp = 0;
        return;
    }
    case 52: {
        int32_t s = g.curset;
        g.mbrmod = false;
        if (!g.derlst) return;
        // A nonzero comp means the last tuple lacks components.
        if (g.comp != 0) fail(MSG_DERIVED_INDEX_COUNT);
        int32_t d = g.derdim < 1 ? 1 : g.derdim;
        // The member count is the number of words stored from INXNTR(s) on, divided by the
        // dimension. Six words in a 2-dimensional set give 3 members.
        put(wa, ctx, ctx.HNNTRY, s, (ctx.NNDRVL - INXNTR(wa, ctx, s) + 1) / d);
        put(wa, ctx, ctx.HKSMBL, s, 0);
        g.derlst = false;
        return;
    }
    case 56: g.incond = true; return;
    case 55:   // ENDSETS may follow a declaration without its ";"
        if (g.declop) {
            // A declaration cannot end inside a condition or a derived member list.
            if (g.incond || g.derlst) fail(MSG_SYNTAX);
            enddecl(wa, ctx);
        }
        return;
    case 88: {
        int32_t res = 0;
        ADDRNG(wa, ctx, g.curset, g.sym.KNAME, g.sym.NBYTES, res);
        // Result 1 covers every case that is not an expandable range; result 2 is a failed
        // allocation.
        if (res == 1) fail(MSG_IMPLICIT_SET);
        if (res == 2) fail(MSG_COMPILE_MEMORY);
        return;
    }
    default: return;   // states without an action
    }
}

// ADDRNG - the members first..last of set s, first being its member INXNTR(s).
void ADDRNG(int32_t* wa, TVRTYPE& ctx, int32_t s, const char* last, int32_t len, int32_t& result) {
    // Every early return below leaves result 1, which actset reports as an implicit set.
    result = 1;
    if (len > NAMWID) len = NAMWID;
    char lst[64] = {}, fst[64] = {};
    std::memcpy(lst, last, len);
    // When SC is positive and the last name is a variable with data, the shortest text of its
    // value, at most 40 characters, replaces the name.
    if (ctx.SC > 0) {
        char nm[NAMWID];
        std::memset(nm, ' ', NAMWID);
        std::memcpy(nm, last, len);
        int32_t v = fndnam(wa, ctx, kvname(ctx), nm, len);
        if (v > 0 && vstat(wa, ctx, v) == VSDATA) {
            std::string t = fmt_shortest(varval(wa, ctx, v));
            std::memset(lst, 0, sizeof lst);
            std::memcpy(lst, t.data(), t.size() < 40 ? t.size() : 40);
        }
    }
    int32_t f = INXNTR(wa, ctx, s);
    if (f < 1) return;
    int32_t flen = 0;
    getnam(wa, ctx, kpname(ctx), f, fst, flen);
    fst[flen] = '\0';
    bool digits = flen > 0;
    for (int32_t k = 0; k < flen; ++k) digits = digits && fst[k] >= '0' && fst[k] <= '9';
    // A first member made only of digits must be exactly "1".
    if (digits && std::strcmp(fst, "1") != 0) return;
    // A negative size means the two ends form no range.
    int32_t need = RNGSIZ(fst, lst);
    if (need < 0) return;
    int32_t h = 0;
    if (setblk_whole(ELCHR, need + 1, wa, ctx, h) != BLKOK) { result = 2; return; }
    char* buf = reinterpret_cast<char*>(blkbase(wa, ctx, h));
    // RNGEXP writes n NUL-ended names back to back. They are copied out before the block is
    // released.
    int32_t n = RNGEXP(fst, lst, buf);
    std::vector<std::string> names;
    for (int32_t k = 0, p = 0; k < n; ++k) {
        std::string m(buf + p);
        p += static_cast<int32_t>(m.size()) + 1;
        names.push_back(m);
    }
    RLSBLK(ctx, h);
    // The expanded members are added after the existing names. The set's first index and count are
    // then replaced to cover only the added stretch.
    int32_t first = ctx.NKPNAM + 1, added = 0, steps = 0;
    for (auto& m : names) {
        // a long range stays interruptible: the members so far make the set, and the
        // generation driver reports the interrupt after the statement (GENHLT)
        if (int32_t f = LOOPCK(ctx, steps, 1, added)) {
            ctx.GENHLT = f;
            break;
        }
        int32_t err = 0;
        ADDNAM(wa, ctx, kpname(ctx), m.data(), static_cast<int32_t>(m.size()), err);
        if (err != 0) { result = 2; return; }
        ++added;
    }
    // After an interrupt, the count holds only the members added before it.
    iput(wa, ctx, ctx.HINXNT, s, first);
    iput(wa, ctx, ctx.HNNTRY, s, added);
    result = 0;
}

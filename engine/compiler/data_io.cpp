// Statement compiler actions for the interface functions of the data sections: the input
// functions of a data statement (@TEXT, @POINTER, @QRAND; the spreadsheet and database forms
// through their link layers) and the output statements that the solve runs as OUTREC records.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "core/clock.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/workarray.h"
#include "compiler/cmpwork.h"
#include "compiler/loaders.h"
#include "model/names.h"
#include "compiler/qrand.h"
#include "model/settab.h"
#include "compiler/statab.h"
#include "compiler/txtlit.h"
#include "model/scalar_model.h"

namespace {

constexpr int32_t MODEW = 87;   // the letter W: @TEXT output without a mode writes afresh

// Statement-local memory blocks, released however the action ends.
struct Blocks {
    TVRTYPE& ctx;
    std::vector<int32_t> h;
    explicit Blocks(TVRTYPE& c) : ctx(c) {}
    ~Blocks() { for (int32_t x : h) if (x > 0) RLSBLK(ctx, x); }
    int32_t make(int32_t* wa, int32_t type, int32_t count) {
        int32_t x = 0;
        if (setblk_whole(type, count < 1 ? 1 : count, wa, ctx, x) != BLKOK) fail(MSG_COMPILE_MEMORY);
        h.push_back(x);
        return x;
    }
    int32_t& at(size_t i) { return h[i]; }
};

// resetargs - the argument texts of a new interface function.
void resetargs(TVRTYPE& ctx) {
    ctx.NARGTX = 0;
    ctx.NTXTLIT = 0;
}

// addarg - one argument text appended to ARGTXT (its end position is the place of its NUL).
void addarg(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t n) {
    int32_t st = 0;
    ADDTXT(wa, ctx, ctx.HARGTX, ctx.NARGTX, ctx.ARGCAP, text, n, st);
    if (st != 0) fail(MSG_COMPILE_MEMORY);
    growlst(wa, ctx, ctx.HARGEN, ctx.ARGECP, ctx.NTXTLIT + 1, 8);
    iput(wa, ctx, ctx.HARGEN, ++ctx.NTXTLIT, ctx.NARGTX);
}

// argtext - argument text k.
std::string argtext(int32_t* wa, TVRTYPE& ctx, int32_t k) {
    int32_t b = k == 1 ? 1 : iget(wa, ctx, ctx.HARGEN, k - 1) + 1;
    char buf[256];
    int32_t len = 0;
    GETTXT(wa, ctx, ctx.HARGTX, b, buf, sizeof buf, len);
    return std::string(buf, len);
}

// hostchk - the functions that this host kind offers; @WKX is refused everywhere.
void hostchk(const TVRTYPE& ctx, int32_t fn) {
    bool db = ctx.HOSTKD == 12 || ctx.HOSTKD == 13;
    if (fn == TKWKX) fail(db ? MSG_WKX_GONE : MSG_NO_WORKSHEET);
    if (fn == TKOLE && ctx.HOSTKD != 13) fail(MSG_NO_OLE);
    if (fn == TKODBC && !db) fail(MSG_NO_ODBC);
    if (fn == TKPNTR && ctx.HOSTKD != 13) fail(MSG_NO_POINTER);
}

// ---- input functions of a data statement ----

// inpfun - "function(": what the left side allows with it.
void inpfun(TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    g.iofn = g.tok;
    hostchk(ctx, g.iofn);
    if (g.iofn == TKODBC || g.iofn == TKTXTF) {
        if (g.nsetl > 1) fail(MSG_ONE_SET_PER_DATA);
        if (g.mixed) fail(MSG_PARENT_SET_DIFFERS);
        if (g.iofn == TKODBC && g.impset != 0) fail(MSG_NULL_SET_INIT);
    }
    if (g.iofn == TKPNTR) {
        if (g.nsetl > 0 && g.mixed) fail(MSG_PARENT_SET_DIFFERS);
        // the calling program delivers values only: it cannot give a set its members
        if (g.defset != 0 || g.impset != 0) fail(MSG_POINTER_ARGUMENTS);
    }
    resetargs(ctx);
}

// textin - @TEXT: the file's names and numbers enter the statement as if written in the text.
void textin(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (ctx.NTXTLIT != 1) fail(MSG_TEXT_NO_FILE);
    std::string file = argtext(wa, ctx, 1);
    if (file.size() > 200) file.resize(200);
    const int32_t ncol = static_cast<int32_t>(g.cols.size());
    if (ncol < 1) fail(MSG_SYNTAX);
    Blocks b(ctx);
    int32_t hk = b.make(wa, ELINT, ncol);
    for (int32_t k = 0; k < ncol; ++k) {
        int32_t kind = g.cols[static_cast<size_t>(k)].kind;
        iput(wa, ctx, hk, k + 1, kind == 4 || kind == 5 ? kind : 0);
    }
    b.h.push_back(0);
    b.h.push_back(0);
    int32_t expect = static_cast<int32_t>(std::min<int64_t>(g.needed, OPENMX));
    int32_t ntok = 0, st = 0;
    RDDATF(wa, ctx, file.c_str(), ncol, expect, hk, b.at(1), b.at(2), ntok, st);
    if (st != 0) {
        setmsgtxt(ctx, file.c_str());
        switch (st) {
        case 1: fail(MSG_TEXT_OPEN);
        case 2: fail(MSG_TEXT_READ);
        case 3: fail(MSG_TEXT_INPUT);
        case 5: fail(MSG_TEXT_TOO_MANY);
        case 6: fail(MSG_COMPILE_MEMORY);
        default:
            if (expect == OPENMX) {
                ctx.MSGINT[1] = ncol;
                ctx.MSGINT[2] = ntok;
                ctx.MSGINT[3] = g.defset != 0 ? g.defset : g.impset;
                fail(MSG_DATA_ARGUMENTS);
            }
            ctx.MSGINT[1] = expect;
            fail(MSG_DATA_VALUE_COUNT);
        }
    }
    int32_t iv = 0, in = 0;
    for (int32_t t = 0; t < ntok; ++t) {
        int32_t kind = iget(wa, ctx, hk, t % ncol + 1);
        if (kind == 4 || kind == 5) {
            char nm[NAMWID];
            std::memcpy(nm, reinterpret_cast<const char*>(blkbase(wa, ctx, b.at(2))) + static_cast<size_t>(in++) * NAMWID,
                        NAMWID);
            int32_t len = NAMWID;
            while (len > 0 && nm[len - 1] == ' ') --len;
            datnam(wa, ctx, nm, len);
        } else {
            datval(wa, ctx, dget(wa, ctx, b.at(1), ++iv));
        }
    }
}

// pointerin - @POINTER: the calling program's values over the statement's items.
void pointerin(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    const int32_t n = static_cast<int32_t>(g.cols.size());
    if (n < 1 || g.needed >= OPENMX) fail(MSG_POINTER_ARGUMENTS);
    Blocks b(ctx);
    int32_t hi = b.make(wa, ELINT, n), hk = b.make(wa, ELINT, n);
    int32_t hv = b.make(wa, ELDBL, static_cast<int32_t>(g.needed));
    for (int32_t k = 0; k < n; ++k) {
        const DATCOL& c = g.cols[static_cast<size_t>(k)];
        iput(wa, ctx, hi, k + 1, c.ikind == 4 ? c.item : c.next);
        iput(wa, ctx, hk, k + 1, c.ikind == 4 ? 4 : 0);
    }
    int32_t st = 0;
    PTRINP(wa, ctx, n, ctx.HARGEN, ctx.HARGTX, ctx.NTXTLIT, hi, hk, hv, st);
    if (st == 1) fail(MSG_POINTER_ARGUMENTS);
    if (st == 2) fail(MSG_COMPILE_MEMORY);
    if (st == 3) fail(MSG_PARENT_SET_DIFFERS);
    ASGVAL(wa, ctx, hv, hi, hk, n, g.isdata ? 1 : 0, g.isdata ? 0 : 1);
    g.nvals = g.needed;
}

// inpend - ")" of an input function.
void inpend(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    ++ctx.NEXTRF;
    switch (g.iofn) {
    case TKTXTF: textin(wa, ctx); break;
    case TKPNTR: pointerin(wa, ctx); break;
    case TKOLE: oleinp(wa, ctx); break;
    case TKODBC: odbcinp(wa, ctx); break;
    default:   // @IMPORT: member columns are refused, and so is the rest
        for (const DATCOL& c : g.cols)
            if (c.kind == 4 || c.kind == 5) fail(MSG_WKX_SETS);
        fail(MSG_NO_WORKSHEET);
    }
}

// qrandseed - a named seed: a scalar given by the data, limited and truncated toward zero.
void qrandseed(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    std::string nm = symname(g);
    int32_t kind = 0, num = 0;
    FNDOBJ(wa, ctx, nm.data(), kind, num);
    if (kind != OBJVAR || vstat(wa, ctx, num) != VSDATA) fail(MSG_BAD_SEED);
    double v = varval(wa, ctx, num);
    v = std::max(-static_cast<double>(OPENMX), std::min(static_cast<double>(OPENMX), v));
    g.qseed = static_cast<int32_t>(std::trunc(v));
}

// qrandend - ")" of @QRAND: the one attribute of a dense set gets a stratified sample.
void qrandend(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (g.nsetl > 0) fail(MSG_QRAND_SET);
    if (g.cols.size() != 1) fail(MSG_QRAND_ONE_ATTRIBUTE);
    const DATCOL& c = g.cols[0];
    if (c.ikind != 4 || g.impset != 0) fail(MSG_QRAND_DENSE);
    int32_t s = IDOWNR(wa, ctx, c.item);
    if (KSMBLK(wa, ctx, s) != -1) fail(MSG_QRAND_DENSE);
    int32_t d = setdim(wa, ctx, s);
    int32_t n = d == 0 ? NNTRYS(wa, ctx, s) : NNTRYS(wa, ctx, NDXSTB(wa, ctx, LXSTUB(wa, ctx, s)));
    if (n > 0) {
        int32_t dims = NNTRYS(wa, ctx, s) / n;
        std::vector<int32_t> k;
        std::vector<double> u, x;
        try {
            k.resize(static_cast<size_t>(dims) + 1);
            u.resize(static_cast<size_t>(n));
            x.resize(static_cast<size_t>(n) * dims + 1);
        } catch (const std::bad_alloc&) {
            fail(MSG_COMPILE_MEMORY);
        }
        QRANDF(n, dims, x.data(), g.qseed, k.data(), u.data());
        PUTATV(wa, ctx, c.item, 0, x.data(), g.isdata ? 1 : 0);
    }
    g.nvals = g.needed;
}

// ---- output statements ----

// outfun - "function(" of an output statement.
void outfun(TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (!g.isdata) fail(MSG_SYNTAX);
    g.iofn = g.tok;
    hostchk(ctx, g.iofn);
    resetargs(ctx);
    g.oitem.clear();
    g.okind.clear();
    g.oown.clear();
    g.oempty.clear();
    g.omod = 0;
}

// additem - one item of the list.
void additem(int32_t number, int32_t kind, int32_t own, int32_t empty) {
    CMPWRK& g = cmpwrk();
    g.oitem.push_back(number);
    g.okind.push_back(kind);
    g.oown.push_back(own);
    g.oempty.push_back(empty);
}

// outname - a name of the list, with the open modifier's selector.
void outname(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    std::string nm = symname(g);
    int32_t kind = 0, num = 0;
    FNDOBJ(wa, ctx, nm.data(), kind, num);
    int32_t own = 0, source = 0, empty = 0;
    switch (kind) {
    case OBJATT: own = IDOWNR(wa, ctx, num); source = 1; break;
    case OBJVAR: source = 0; break;
    case OBJROW: source = 2; break;
    case OBJSET:
        if (g.omod != 0) fail(MSG_TEXT_MODIFIERS);
        if (g.iofn == TKPNTR || g.iofn == TKWKX) fail(MSG_SET_EXPORT);
        own = num;
        break;
    default:
        setmsgnam(ctx, g.sym.KNAME, g.sym.NBYTES);
        fail(MSG_OUTPUT_NAME);
    }
    if (own > 0) gensetc(wa, ctx, own);
    if (kind == OBJSET) empty = NNTRYS(wa, ctx, num) < 1 ? 4 : 5;
    additem(num, kind == OBJSET ? 12 : 4 * source + g.omod, own, empty);
}

// outtext - a quoted text of the list, kept in TXTLIT.
void outtext(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    int32_t start = ctx.NTXTLT + 1, st = 0;
    ADDTXT(wa, ctx, ctx.HTXTLT, ctx.NTXTLT, ctx.TXTCAP, g.sym.TEXT, g.sym.TLEN, st);
    if (st != 0) fail(MSG_COMPILE_MEMORY);
    additem(start, 13, 0, 0);
}

// outstr - a text, one character code a word, and its 0 word.
void outstr(int32_t* wa, TVRTYPE& ctx, const std::string& s) {
    for (unsigned char c : s) outword(wa, ctx, c);
    outword(wa, ctx, 0);
}

// outidx - the index entry of the record or section end just written: the place of its last
// word (the index grows by 16 entries); false when it cannot grow.
bool outidx(int32_t* wa, TVRTYPE& ctx) {
    int32_t h = ctx.HOUTLS, cap = ctx.OUTLCP;
    if (h <= 0 || ctx.NOUTRC + 1 > cap) {
        cap += 16;
        if (setblk_whole(ELINT, cap, wa, ctx, h) != BLKOK) return false;
        ctx.HOUTLS = h;
        ctx.OUTLCP = cap;
    }
    iput(wa, ctx, ctx.HOUTLS, ++ctx.NOUTRC, ctx.LOUTRC);
    return true;
}

// outrec - ";" or "@STATUS();": the record and its index entry.
void outrec(int32_t* wa, TVRTYPE& ctx, bool status) {
    CMPWRK& g = cmpwrk();
    if (g.omod != 0) fail(MSG_UNMATCHED_PAREN);
    const int32_t kind = g.iofn == TKTXTF ? 1 : g.iofn == TKOLE ? 2 : g.iofn == TKODBC ? 3 : 5;
    const int32_t n = status ? -1 : static_cast<int32_t>(g.oitem.size());
    const int32_t start = ctx.LOUTRC;
    try {
        if (kind == 1 && ctx.NTXTLIT > 2) fail(MSG_TEXT_ARGUMENTS);
        if (kind == 1 && ctx.NTXTLIT == 2 && argtext(wa, ctx, 2).size() != 1) fail(MSG_TEXT_ARGUMENTS);
        if (kind == 5 && ctx.NTXTLIT != 1) fail(MSG_POINTER_ARGUMENTS);
        outword(wa, ctx, kind);
        outword(wa, ctx, n);
        for (int32_t x : g.oitem) outword(wa, ctx, x);
        for (int32_t x : g.okind) outword(wa, ctx, x);
        switch (kind) {
        case 1:
            outstr(wa, ctx, ctx.NTXTLIT >= 1 ? argtext(wa, ctx, 1) : std::string());
            outword(wa, ctx, ctx.NTXTLIT == 2 ? static_cast<unsigned char>(argtext(wa, ctx, 2)[0]) : MODEW);
            break;
        case 2: oleout(wa, ctx, status); break;
        case 3: odbcout(wa, ctx, status); break;
        default: outstr(wa, ctx, argtext(wa, ctx, 1)); break;
        }
    } catch (const CMPERR&) {
        ctx.LOUTRC = start;
        throw;
    }
    if (!outidx(wa, ctx)) {
        ctx.LOUTRC = start;
        fail(MSG_COMPILE_MEMORY);
    }
    g.outsec = true;
}

}  // namespace

// outword - one word at the end of OUTREC, which grows by twice the items plus 256 words.
void outword(int32_t* wa, TVRTYPE& ctx, int32_t w) {
    if (ctx.HOUTRC <= 0 || ctx.LOUTRC + 1 > ctx.OUTRCP) {
        int64_t cap = static_cast<int64_t>(ctx.OUTRCP) + 2 * static_cast<int64_t>(cmpwrk().oitem.size()) + 256;
        int32_t h = ctx.HOUTRC;
        if (cap > OPENMX || setblk_whole(ELINT, static_cast<int32_t>(cap), wa, ctx, h) != BLKOK)
            fail(MSG_COMPILE_MEMORY);
        ctx.HOUTRC = h;
        ctx.OUTRCP = static_cast<int32_t>(cap);
    }
    iput(wa, ctx, ctx.HOUTRC, ++ctx.LOUTRC, w);
}

// actext - the states of the interface functions of the data sections.
void actext(int32_t* wa, TVRTYPE& ctx, int32_t& state) {
    CMPWRK& g = cmpwrk();
    switch (state) {
    // input of a data statement, and the member list of a set declaration
    case 72: inpfun(ctx); return;
    case 62:
        g.iofn = g.tok;
        hostchk(ctx, g.iofn);
        ++ctx.NEXTRF;
        resetargs(ctx);
        return;
    case 73: addarg(wa, ctx, g.sym.TEXT, g.sym.TLEN); return;
    case 74: return;
    case 75:
        if (g.setsec) {
            ++ctx.NEXTRF;
            if (g.iofn == TKOLE) oleset(wa, ctx, state);
            else odbcset(wa, ctx, state);
            return;
        }
        inpend(wa, ctx);
        return;
    case 54: case 98: return;
    // @QRAND
    case 89: {
        int32_t t = 0;
        GETCSC(t);
        g.qseed = t;
        return;
    }
    case 91: g.qseed = g.sym.IVAL; return;
    case 92: qrandseed(wa, ctx); return;
    case 90: qrandend(wa, ctx); return;
    // output statements
    case 63: outfun(ctx); return;
    case 64: addarg(wa, ctx, g.sym.TEXT, g.sym.TLEN); return;
    case 65: return;
    case 66:
        if (g.iofn == TKPNTR && ctx.NTXTLIT != 1) fail(MSG_POINTER_ARGUMENTS);
        return;
    case 68: g.omod = 0; return;
    case 69: outname(wa, ctx); return;
    case 70: g.omod = 0; return;
    case 71:
        if (g.omod != 0) fail(MSG_SYNTAX);
        g.omod = g.tok == TKDUAL ? 1 : g.tok == TKRNGU ? 2 : 3;
        return;
    case 78:
        if (g.omod == 0) fail(MSG_UNMATCHED_PAREN);
        g.omod = 0;
        return;
    case 86: outtext(wa, ctx); return;
    case 67: outrec(wa, ctx, false); return;
    case 79: outrec(wa, ctx, true); return;
    default: fail(MSG_SYNTAX);
    }
}

// endout - ENDDATA or ENDINIT: a section that wrote records ends its list with a 0 word, which
// has an index entry of its own.
void endout(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (!g.outsec) return;
    g.outsec = false;
    outword(wa, ctx, 0);
    if (!outidx(wa, ctx)) fail(MSG_COMPILE_MEMORY);
}

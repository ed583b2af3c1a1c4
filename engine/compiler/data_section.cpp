// Statement compiler actions for the DATA and INIT sections: data statements with the values
// written in the model text, member lists and ranges, "?" and omitted values.
#include <cstring>
#include <string>
#include "core/workarray.h"
#include "compiler/cmpwork.h"
#include "compiler/compmod.h"
#include "compiler/lexical.h"
#include "compiler/source.h"
#include "core/numfmt.h"
#include "compiler/members.h"
#include "model/names.h"
#include "model/settab.h"
#include "compiler/statab.h"
#include "model/scalar_model.h"


namespace {

constexpr int64_t OPEN = 2147483640;

// mbrcol - a column of member names.
bool mbrcol(const DATCOL& c) { return c.kind == 4 || c.kind == 5; }

// rtlist - appends element i to the "?" list of the section.
void rtlist(int32_t* wa, TVRTYPE& ctx, bool data, int32_t i) {
    if (data) {
        growlst(wa, ctx, ctx.HRTDAT, ctx.RTDCAP, ctx.NRTDAT + 1, 64);
        iput(wa, ctx, ctx.HRTDAT, ++ctx.NRTDAT, i);
    } else {
        growlst(wa, ctx, ctx.HRTSTR, ctx.RTSCAP, ctx.NRTSTR + 1, 64);
        iput(wa, ctx, ctx.HRTSTR, ++ctx.NRTSTR, i);
    }
}

// fixval - a value of a DATA statement (fixed) or an INIT statement (a start value only; an
// element fixed by DATA keeps its value).
void fixval(int32_t* wa, TVRTYPE& ctx, bool data, int32_t i, double v) {
    if (data) {
        setvarval(wa, ctx, i, v);
        setvstat(wa, ctx, i, VSDATA);
        setdefpas(wa, ctx, i, 0);
    } else if (vstat(wa, ctx, i) < VSFIXD) {
        setvarval(wa, ctx, i, v);
    }
}

// askval - element i on the "?" list of the section, valued INFVAL until asked. A starting
// value is never asked for an element that DATA fixed (it would keep INFVAL): MSG_SYNTAX.
void askval(int32_t* wa, TVRTYPE& ctx, bool data, int32_t i) {
    if (!data && vstat(wa, ctx, i) >= VSFIXD) fail(MSG_SYNTAX);
    rtlist(wa, ctx, data, i);
    if (data) {
        setvstat(wa, ctx, i, VSRUNT);
        setdefpas(wa, ctx, i, 0);
    }
    setvarval(wa, ctx, i, ctx.INFVAL);
}

// owner_of - owning set of a left-hand object: 0 for a scalar.
int32_t owner_of(int32_t* wa, TVRTYPE& ctx, int32_t kind, int32_t num) {
    if (kind == OBJATT) return IDOWNR(wa, ctx, num);
    if (kind == OBJSET) return num;
    return 0;
}

// leftname - one left-hand name: refusals, columns, owning set and mixed rule.
void leftname(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    std::string nm = symname(g);
    int32_t kind = 0, num = 0;
    FNDOBJ(wa, ctx, nm.data(), kind, num);
    if (kind == OBJROW) fail(MSG_ROW_NAME_USE);
    if (kind == OBJSET) {
        if (!g.isdata) fail(MSG_SET_IN_INIT);
        if (NNTRYS(wa, ctx, num) > 0) fail(MSG_SET_REDEFINED);
        if (g.defset != 0) g.mixed = true;
        ++g.nsetl;
        g.defset = num;
        int32_t d = setdim(wa, ctx, num);
        g.ncolsl += d < 1 ? 1 : d;
    } else {
        g.ncolsl += 1;
    }
    int32_t o = owner_of(wa, ctx, kind, num);
    if (g.owner == -1) g.owner = o;
    else if (g.owner != o) g.mixed = true;
    g.lnames.push_back(nm.substr(0, g.sym.NBYTES));
}

// equals - "=": the column list and the needed count of the statement.
void equals(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    g.mbrmod = true;
    g.cols.clear();
    g.needed = 0;
    g.nvals = 0;
    g.eqseen = true;
    g.lastsy = 1;
    for (auto& n : g.lnames) {
        char nm[NAMWID];
        std::memset(nm, ' ', NAMWID);
        std::memcpy(nm, n.data(), n.size());
        int32_t kind = 0, num = 0;
        FNDOBJ(wa, ctx, nm, kind, num);
        DATCOL c;
        if (kind == OBJATT) {
            int32_t s = IDOWNR(wa, ctx, num);
            if (g.defset == 0) {
                gensetc(wa, ctx, s);
                if (NNTRYS(wa, ctx, s) < 1) g.impset = s;
            }
            c.item = num;
            c.ikind = 4;
            if (NNTRYS(wa, ctx, s) > 0 && INANTR(wa, ctx, s) > 0 && g.defset == 0 && g.impset == 0) {
                c.next = INANTR(wa, ctx, s) + num - LASTUB(wa, ctx, s);
                c.stride = setnat(wa, ctx, s);
                c.count = NNTRYS(wa, ctx, s);
                g.needed += c.count;
            } else {
                c.next = 1;
                c.stride = 1;
                g.needed = OPEN;
            }
            g.cols.push_back(c);
        } else if (kind == OBJSET) {
            int32_t d = setdim(wa, ctx, num);
            if (d == 0) {
                c.kind = 4; c.next = num; c.item = num; c.ikind = 12;
                g.cols.push_back(c);
            } else {
                for (int32_t k = 1; k <= d; ++k) {
                    DATCOL m;
                    m.kind = 5; m.next = num; m.ikind = 12; m.comp = k;
                    m.item = NDXSTB(wa, ctx, LXSTUB(wa, ctx, num) + k - 1);
                    g.cols.push_back(m);
                }
            }
            g.needed = OPEN;
        } else {
            if (kind != OBJVAR) num = newscl(wa, ctx, nm, static_cast<int32_t>(n.size()));
            c.next = num; c.item = num; c.ikind = 0; c.stride = 1; c.count = 1;
            if (g.needed < OPEN) g.needed += 1;
            g.cols.push_back(c);
        }
    }
    if (g.needed > OPEN) g.needed = OPEN;
}

// defining - the statement gives a set its members (listed or implicit).
bool defining(const CMPWRK& g) { return g.defset != 0 || g.impset != 0; }

// column - the column of the next value (values are taken record by record).
DATCOL& column(int32_t* wa, TVRTYPE& ctx) {
    (void)wa;
    (void)ctx;
    CMPWRK& g = cmpwrk();
    return g.cols[static_cast<size_t>(g.nvals % static_cast<int64_t>(g.cols.size()))];
}

// valchk - room for one more value in a statement that is not mixed.
void valchk(TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (g.cols.empty()) fail(MSG_SYNTAX);
    if (g.nvals >= g.needed) {
        ctx.MSGINT[1] = static_cast<int32_t>(g.needed);
        fail(MSG_DATA_VALUE_COUNT);
    }
    if (g.mixed) fail(MSG_PARENT_SET_DIFFERS);
}

// mbrname - a member name given to a member column.
void mbrname(int32_t* wa, TVRTYPE& ctx, DATCOL& c, const char* name, int32_t len) {
    CMPWRK& g = cmpwrk();
    if (c.kind == 4) {
        int32_t err = 0;
        ADDNAM(wa, ctx, kpname(ctx), name, len, err);
        if (err != 0) fail(MSG_COMPILE_MEMORY);
        if (INXNTR(wa, ctx, c.next) == 0) iput(wa, ctx, ctx.HINXNT, c.next, ctx.NKPNAM);
        return;
    }
    int32_t s = c.next, d = setdim(wa, ctx, s);
    dermbr(wa, ctx, s, c.comp, d, name, len, g.tupst);
}

}  // namespace

// datval - the next value of a data statement: a member name, a value kept for a set being
// defined, or a stored value.
void datval(int32_t* wa, TVRTYPE& ctx, double v) {
    CMPWRK& g = cmpwrk();
    valchk(ctx);
    DATCOL& c = column(wa, ctx);
    if (mbrcol(c)) {
        if (!(v >= 1.0 && v <= 2147483640.0 && v == static_cast<double>(static_cast<int64_t>(v))))
            fail(MSG_MEMBER_EXPECTED);
        char t[16];
        int32_t len = 0;
        INT2TX(static_cast<int32_t>(v), t, len);
        int32_t n = 0;
        while (n < len && t[n] != ' ') ++n;
        mbrname(wa, ctx, c, t, n);
    } else if (defining(g)) {
        c.vals.push_back(v);
        c.stats.push_back(g.isdata ? VSDATA : VSVAR);
        c.kind = 1;
    } else {
        fixval(wa, ctx, g.isdata, c.next, v);
        c.next += c.stride;
        c.kind = 1;
    }
    ++g.nvals;
    g.lastsy = 3;
}

// datnam - the next name of a data statement: a member of a member column.
void datnam(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t len) {
    CMPWRK& g = cmpwrk();
    valchk(ctx);
    DATCOL& c = column(wa, ctx);
    if (!mbrcol(c)) fail(MSG_SYNTAX);
    mbrname(wa, ctx, c, name, len);
    ++g.nvals;
    g.lastsy = 3;
}

namespace {
// plainnum - an unsigned number of digits with at most one point among or after them, at
// text[0 .. end), followed by a blank, a line marker, a comma, a semicolon or the text's end:
// its length and value (as the symbol reader rounds it), or 0 for anything else.
int32_t plainnum(const char* text, int32_t end, double& v) {
    int32_t n = 0, digits = 0, point = -1;
    for (; n < end; ++n) {
        char c = text[n];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && point < 0) point = n;
        else break;
    }
    if (digits == 0 || digits > 15 || point == 0) return 0;
    if (n < end && text[n] != ' ' && text[n] != '\0' && text[n] != ',' && text[n] != ';') return 0;
    if (point < 0) {
        int64_t w = 0;
        for (int32_t i = 0; i < n; ++i) w = 10 * w + (text[i] - '0');
        v = static_cast<double>(w);   // exact: at most 15 digits
        return n;
    }
    int32_t len = point == n - 1 ? n - 1 : n;   // "5." is 5
    return parse_double(text, len, v) == len ? n : 0;
}

// number - a number written in the text; the plain numbers that follow it, separated by
// blanks alone, go straight to their elements without the statement tables: a long list of
// data is read at the speed of its digits.
void number(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    double v = g.negate ? -g.sym.VAL : g.sym.VAL;
    g.negate = false;
    datval(wa, ctx, v);
    if (ctx.TRCLVL >= 2 || g.range) return;
    const int32_t linval = g.setsec ? -1 : ctx.NUMINS;
    for (;;) {
        // the symbol reader refills the buffer here: a number is never cut in two
        if (ctx.CBFEND - ctx.BUFFPTR < 220 && MORSRC(ctx, ctx.MODPTR, g.modlen)) return;
        int32_t p = ctx.BUFFPTR;
        char c = ' ';
        GETKX2(wa, ctx, ' ', ctx.CMPBUF, p, ctx.CBFEND, linval, c);
        if (c < '0' || c > '9') return;
        int32_t n = plainnum(ctx.CMPBUF + p - 1, ctx.CBFEND - p + 1, v);
        if (n == 0 || !(v <= NUMBIG)) return;
        g.sym.SYMPOS = p;
        g.sym.VAL = v;
        ctx.BUFFPTR = p - 1 + n;
        datval(wa, ctx, v);
    }
}

// namval - a name written among the values.
void namval(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    datnam(wa, ctx, g.sym.KNAME, g.sym.NBYTES);
}

// question - "?": the element is asked for at run time.
void question(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (g.cols.empty()) fail(MSG_SYNTAX);
    if (g.mixed) fail(MSG_PARENT_SET_DIFFERS);
    ++ctx.NEXTRF;
    DATCOL& c = column(wa, ctx);
    if (mbrcol(c)) fail(MSG_RUNTIME_MEMBERS);
    if (g.nvals >= g.needed) {
        ctx.MSGINT[1] = static_cast<int32_t>(g.needed);
        fail(MSG_DATA_VALUE_COUNT);
    }
    if (defining(g)) {
        c.vals.push_back(ctx.INFVAL);
        c.stats.push_back(VSRUNT);
    } else {
        askval(wa, ctx, g.isdata, c.next);
        c.next += c.stride;
    }
    c.kind = 2;
    ++g.nvals;
    g.lastsy = 3;
}

// omitted - an omitted value: the element keeps what it has.
void omitted(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (g.cols.empty()) fail(MSG_SYNTAX);
    DATCOL& c = column(wa, ctx);
    if (mbrcol(c)) fail(MSG_RUNTIME_MEMBERS);
    if (defining(g)) {
        c.vals.push_back(UNSETV_VALUE);
        c.stats.push_back(-1);
    } else {
        c.next += c.stride;
    }
    ++g.nvals;
}

// defend - ";" of a statement that defines a set: its members, then its attribute elements.
void defend(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    int32_t s = g.defset != 0 ? g.defset : g.impset;
    int64_t ncol = static_cast<int64_t>(g.cols.size());
    if (ncol < 1 || g.nvals % ncol != 0) {
        ctx.MSGINT[1] = static_cast<int32_t>(ncol);
        ctx.MSGINT[2] = static_cast<int32_t>(g.nvals);
        ctx.MSGINT[3] = s;
        fail(MSG_DATA_ARGUMENTS);
    }
    int32_t r = static_cast<int32_t>(g.nvals / ncol);
    if (g.defset == 0 && r < 1) fail(MSG_SYNTAX);
    iput(wa, ctx, ctx.HNNTRY, s, r);
    if (setdim(wa, ctx, s) > 0 && r > 0 && KSMBLK(wa, ctx, s) == -1) iput(wa, ctx, ctx.HKSMBL, s, 0);
    int32_t na = setnat(wa, ctx, s);
    if (na * r > 0 && !takeatt(wa, ctx, s, na * r)) fail(MSG_COMPILE_MEMORY);
    int32_t base = INANTR(wa, ctx, s);
    for (auto& c : g.cols) {
        if (mbrcol(c) || c.ikind != 4) continue;
        int32_t a = c.item - LASTUB(wa, ctx, s);
        for (int32_t k = 0; k < r && k < static_cast<int32_t>(c.vals.size()); ++k) {
            int32_t i = base + a + k * na;
            int32_t st = c.stats[k];
            if (st < 0) continue;
            if (st == VSRUNT) {
                askval(wa, ctx, g.isdata, i);
            } else if (st == VSDATA) {
                fixval(wa, ctx, true, i, c.vals[k]);
            } else {
                setvarval(wa, ctx, i, c.vals[k]);
            }
        }
        c.vals.clear();
        c.stats.clear();
    }
    if (g.impset != 0 && g.defset == 0) {
        int32_t first = ctx.NKPNAM + 1;
        for (int32_t k = 1; k <= r; ++k) {
            char t[16];
            int32_t len = 0;
            INT2TX(k, t, len);
            int32_t n = 0;
            while (n < len && t[n] != ' ') ++n;
            int32_t err = 0;
            ADDNAM(wa, ctx, kpname(ctx), t, n, err);
            if (err != 0) fail(MSG_COMPILE_MEMORY);
        }
        iput(wa, ctx, ctx.HINXNT, s, first);
        iput(wa, ctx, ctx.HNNTRY, s, r);
        gensetc(wa, ctx, s);
    }
}

// oneval - ";" of a statement with one value per column: the value goes to every element.
void oneval(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (g.nvals != static_cast<int64_t>(g.cols.size())) {
        ctx.MSGINT[1] = static_cast<int32_t>(g.needed);
        fail(MSG_DATA_VALUE_COUNT);
    }
    if (g.owner > 0) gensetc(wa, ctx, g.owner);
    for (auto& c : g.cols) {
        int32_t first = c.next - c.stride;
        for (int32_t k = 1; k < c.count; ++k) {
            int32_t i = first + k * c.stride;
            if (c.kind == 1) fixval(wa, ctx, g.isdata, i, varval(wa, ctx, first));
            else if (c.kind == 2) askval(wa, ctx, g.isdata, i);
        }
    }
}

// semi - ";" ending a data statement.
void semi(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (g.lastsy == 2 || (g.lastsy == 1 && g.eqseen && g.nvals == 0 && false)) omitted(wa, ctx);
    g.mbrmod = false;
    if (g.range) {
        rstdat(g);
        return;
    }
    if (defining(g)) defend(wa, ctx);
    else if (g.nvals != g.needed) oneval(wa, ctx);
    rstdat(g);
}

}  // namespace

// rstdat - the statement state back to empty.
void rstdat(CMPWRK& g) {
    g.lnames.clear();
    g.cols.clear();
    g.ncolsl = 0;
    g.nsetl = 0;
    g.owner = -1;
    g.mixed = false;
    g.defset = 0;
    g.impset = 0;
    g.needed = 0;
    g.nvals = 0;
    g.lastsy = 0;
    g.negate = false;
    g.range = false;
    g.eqseen = false;
    g.mbrmod = false;
    g.tupst = 0;
}

// actdat - the actions of the DATA and INIT section states.
void actdat(int32_t* wa, TVRTYPE& ctx, int32_t& state) {
    CMPWRK& g = cmpwrk();
    switch (state) {
    case 25:
        if (g.itop != 0) fail(MSG_SYNTAX);
        g.isdata = g.tok == TKDATA;
        g.outsec = false;
        rstdat(g);
        return;
    case 26: leftname(wa, ctx); return;
    case 76: return;
    case 28: equals(wa, ctx); return;
    case 58:
        if (g.tok == TKMINUS) g.negate = !g.negate;
        return;
    case 30: number(wa, ctx); return;
    case 85: namval(wa, ctx); return;
    case 31: question(wa, ctx); return;
    case 32:
        if (g.lastsy != 3) omitted(wa, ctx);
        g.lastsy = 2;
        return;
    case 34: semi(wa, ctx); return;
    case 96: {
        if (g.nvals != 1 || g.cols.size() != 1 || g.cols[0].kind != 4) fail(MSG_SYNTAX);
        g.range = true;
        return;
    }
    case 97: {
        int32_t res = 0;
        ADDRNG(wa, ctx, g.cols[0].next, g.sym.KNAME, g.sym.NBYTES, res);
        if (res == 1) fail(MSG_IMPLICIT_SET);
        if (res == 2) fail(MSG_COMPILE_MEMORY);
        return;
    }
    case 94: case 95:
        g.mbrmod = false;
        rstdat(g);
        return;
    default:
        actext(wa, ctx, state);
        return;
    }
}

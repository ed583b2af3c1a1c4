// The statement compiler's driver: the table-driven parse of one statement and the helpers its
// state actions share.
#include "compiler/compmod.h"
#include <cstring>
#include <string>
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "compiler/cmpwork.h"
#include "model/modcod.h"
#include "model/names.h"
#include "compiler/source.h"
#include "compiler/source.h"
#include "compiler/statab.h"
#include "compiler/tables_use.h"
#include "model/scalar_model.h"
#include "compiler/members.h"
#include "model/settab.h"

namespace {
// trace - one trace line on the output unit.
void trace(TVRTYPE& ctx, const std::string& s) { WRTLIN(ctx, ctx.OUTUNT, s.c_str()); }
}

// cmpwrk - the compiler's working state (one compilation runs at a time).
CMPWRK& cmpwrk() {
    static CMPWRK g;
    return g;
}

// fail - ends the current action with message m.
void fail(MsgNo m) { throw CMPERR{m - CMPMSG}; }

// room - makes room in MODCOD for the given number of further words.
void room(int32_t* wa, TVRTYPE& ctx, int32_t words) {
    if (ctx.HMODCD > 0 && static_cast<int64_t>(ctx.NUMINS) + words <= ctx.MODCAP) return;
    int64_t want = 2 * static_cast<int64_t>(ctx.MODCAP);
    if (want < 1000) want = 1000;
    while (want < static_cast<int64_t>(ctx.NUMINS) + words) want *= 2;
    if (want > 2147483640) fail(MSG_COMPILE_MEMORY);
    int32_t n = static_cast<int32_t>(want), h = ctx.HMODCD;
    if (setblk_whole(ELINT, n, wa, ctx, h) != BLKOK) fail(MSG_COMPILE_MEMORY);
    ctx.HMODCD = h;
    ctx.MODCAP = n;
}

// putcod, getcod - one word of MODCOD.
void putcod(int32_t* wa, TVRTYPE& ctx, int32_t pos, int32_t word) { iput(wa, ctx, ctx.HMODCD, pos, word); }
int32_t getcod(int32_t* wa, TVRTYPE& ctx, int32_t pos) { return iget(wa, ctx, ctx.HMODCD, pos); }

namespace {
// word - appends one word (room already made).
void word(int32_t* wa, TVRTYPE& ctx, int32_t w) { iput(wa, ctx, ctx.HMODCD, ++ctx.NUMINS, w); }
// mark - remembers the last instruction written and its position.
void mark(int32_t code, int32_t at) {
    CMPWRK& g = cmpwrk();
    g.lastw = code;
    g.lastat = at;
}
}  // namespace

// emit - an instruction without operands.
void emit(int32_t* wa, TVRTYPE& ctx, int32_t code) {
    room(wa, ctx, 1);
    word(wa, ctx, code);
    mark(code, ctx.NUMINS);
}

// emit1 - an instruction with one integer operand.
void emit1(int32_t* wa, TVRTYPE& ctx, int32_t code, int32_t op) {
    room(wa, ctx, 2);
    word(wa, ctx, code);
    word(wa, ctx, op);
    mark(code, ctx.NUMINS - 1);
}

// emit2 - an instruction with two integer operands.
void emit2(int32_t* wa, TVRTYPE& ctx, int32_t code, int32_t op1, int32_t op2) {
    room(wa, ctx, 3);
    word(wa, ctx, code);
    word(wa, ctx, op1);
    word(wa, ctx, op2);
    mark(code, ctx.NUMINS - 2);
}

// emitn - PUSHN with the double in the following words, low word first.
void emitn(int32_t* wa, TVRTYPE& ctx, double v) {
    int32_t nw = ctx.NWDDBL > 0 ? ctx.NWDDBL : 2;
    room(wa, ctx, 1 + nw);
    word(wa, ctx, PUSHN);
    int32_t at = ctx.NUMINS;
    int32_t w[2];
    std::memcpy(w, &v, 8);
    word(wa, ctx, w[0]);
    word(wa, ctx, w[1]);
    for (int32_t k = 2; k < nw; ++k) word(wa, ctx, 0);
    mark(PUSHN, at);
}

// emits - PUSH STR: the count, then four characters a word.
void emits(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t n) {
    if (n < 0) n = 0;
    int32_t nw = (n + 3) / 4;
    room(wa, ctx, 2 + nw);
    word(wa, ctx, PSHSTR);
    int32_t at = ctx.NUMINS;
    word(wa, ctx, n);
    for (int32_t k = 0; k < nw; ++k) {
        char b[4] = {' ', ' ', ' ', ' '};
        for (int32_t j = 0; j < 4 && 4 * k + j < n; ++j) b[j] = text[4 * k + j];
        int32_t w;
        std::memcpy(&w, b, 4);
        word(wa, ctx, w);
    }
    mark(PSHSTR, at);
}

// readsym - one symbol of the given tokens, read by an action itself.
int32_t readsym(int32_t* wa, TVRTYPE& ctx, std::initializer_list<int32_t> toks) {
    CMPWRK& g = cmpwrk();
    int32_t list[8];
    int32_t n = 0;
    for (int32_t t : toks) list[n++] = t;
    int32_t err = 0;
    int32_t save = ctx.MODPTR;
    GETSYM(wa, ctx, ctx.HTXCHR, ctx.MODPTR, g.modlen, TOKTXT, TOKBEG, list, n,
           g.setsec ? -1 : ctx.NUMINS, TKEND, g.sym, err);
    if (err > 0) {
        ctx.MODPTR = save;
        fail(SRCMSG(err));
    }
    return g.sym.NDXKOD;
}

// peekch - the next non-blank character of CMPBUF, left unread.
char peekch(int32_t* wa, TVRTYPE& ctx) {
    int32_t p = ctx.BUFFPTR;
    int32_t keep = ctx.LSTMRK;
    char c = ' ';
    GETKX2(wa, ctx, ' ', ctx.CMPBUF, p, ctx.CBFEND, -1, c);
    ctx.LSTMRK = keep;
    return c;
}

// symname - the 32-character name of the last name symbol.
std::string symname(const CMPWRK& g) {
    std::string s(g.sym.KNAME, 32);
    return s;
}

// Name clash check of a new set, attribute or row name: MSG_NAME_IN_USE naming it.
void newname(int32_t* wa, TVRTYPE& ctx, const CMPWRK& g) {
    std::string nm = symname(g);
    int32_t kind = 0, num = 0;
    FNDOBJ(wa, ctx, nm.data(), kind, num);
    if (kind != OBJNON) {
        setmsgnam(ctx, g.sym.KNAME, g.sym.NBYTES);
        fail(MSG_NAME_IN_USE);
    }
}

// growlst - room for need entries in an integer list block.
void growlst(int32_t* wa, TVRTYPE& ctx, int32_t& h, int32_t& cap, int32_t need, int32_t min) {
    if (h > 0 && need <= cap) return;
    int64_t n = 2 * static_cast<int64_t>(cap);
    if (n < min) n = min;
    while (n < need) n *= 2;
    if (n > 2147483640) fail(MSG_COMPILE_MEMORY);
    int32_t c = static_cast<int32_t>(n), hh = h;
    if (setblk_whole(ELINT, c, wa, ctx, hh) != BLKOK) fail(MSG_COMPILE_MEMORY);
    h = hh;
    cap = c;
}

// newscl - enters a new scalar variable, growing the variable tables first when full.
int32_t newscl(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t len) {
    if (static_cast<int64_t>(ctx.SC) + ctx.VC + 1 >= ctx.VARCAP || ctx.HVSTAT <= 0) {
        int32_t n = 1, err = 0;
        GROVAR(wa, ctx, n, err);
        if (err != 0) fail(MSG_COMPILE_MEMORY);
    }
    int32_t err = 0;
    ADDNAM(wa, ctx, kvname(ctx), name, len, err);
    if (err != 0) fail(MSG_COMPILE_MEMORY);
    setvstat(wa, ctx, ctx.SC, 0);
    return ctx.SC;
}

// gensetc - generates set s for the compiler.
void gensetc(int32_t* wa, TVRTYPE& ctx, int32_t s) {
    int32_t err = 0;
    GENSET(wa, ctx, s, err);
    if (err != 0) {
        ctx.MSGINT[1] = s;
        fail(MSG_SET_ALLOCATION);
    }
}

namespace {
// complete - the statement-complete check: no operators and no set loops left open.
void complete(CMPWRK& g) {
    if (g.itop != 0 || g.isetsp != 0 || g.idxlst) fail(MSG_SYNTAX);
}

// resetcall - the working state at the start of a call.
void resetcall(TVRTYPE& ctx, CMPWRK& g) {
    g.itop = 0;
    g.isetsp = 0;
    g.idxlst = false;
    g.idxexp = 0;
    ctx.NKXNAM = 0;
    g.nparen = 0;
    g.rowknd = RKNONE;
    g.rowst = false;
    g.forfl = false;
    g.awaitc = 0;
    g.attpnd = false;
    g.title = false;
    g.mbrmod = false;
    g.setsec = false;
    g.incond = false;
    g.derlst = false;
    g.declop = false;
    g.lastw = 1;
    g.lastat = 0;
    rstdat(g);
}

// action - runs the action of the state just entered; returns true when the call ends.
bool action(int32_t* wa, TVRTYPE& ctx, int32_t& state) {
    CMPWRK& g = cmpwrk();
    switch (state) {
    case 15:
        complete(g);
        return true;
    case 55:
        actset(wa, ctx, state);
        complete(g);
        g.setsec = false;
        return true;
    case 27:
        complete(g);
        endout(wa, ctx);
        return true;
    case 1: {
        if (g.title && !g.rowst) {   // the ";" of a TITLE statement ends no row
            g.title = false;
            int32_t se = SRCOK;
            // ... unless the title is the model's last statement: then the text ends here.
            if (SRCEND(wa, ctx, ctx.HTXCHR, ctx.MODPTR, g.modlen, se) && se == SRCOK) return true;
            if (se != SRCOK) fail(SRCMSG(se));
            return false;
        }
        g.title = false;
        if (peekch(wa, ctx) == ')') return false;
        finrow(wa, ctx, true);
        if (g.isetsp == 0) {
            complete(g);
            return true;
        }
        return false;
    }
    case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 42: case 43: case 44:
    case 45: case 46: case 47: case 49: case 50: case 51: case 52: case 56: case 87: case 88:
        actset(wa, ctx, state);
        return false;
    case 25: case 26: case 28: case 29: case 30: case 31: case 32: case 34: case 58: case 76:
    case 85: case 94: case 95: case 96: case 97:
        actdat(wa, ctx, state);
        return false;
    case 33:
        return false;
    case 60: {
        int32_t st = 0;
        PUTTTL(wa, ctx, g.sym.TEXT, g.sym.TLEN, st);
        if (st != 0) fail(MSG_COMPILE_MEMORY);
        return false;
    }
    case 48: case 53: case 77: case 93:
        ctx.MSGINT[1] = state;
        fail(MSG_NO_ACTION);
    case 54: case 62: case 63: case 64: case 65: case 66: case 67: case 68: case 69: case 70:
    case 71: case 72: case 73: case 74: case 75: case 78: case 79: case 86: case 89: case 90:
    case 91: case 92: case 98:
        actdat(wa, ctx, state);
        return false;
    default:
        actexp(wa, ctx, state);
        return false;
    }
}
}  // namespace

// COMPMOD - compiles one top-level statement.
void COMPMOD(int32_t* wa, TVRTYPE& ctx, int32_t& state, int32_t& sympos, int32_t& err) {
    CMPWRK& g = cmpwrk();
    resetcall(ctx, g);
    err = 0;
    state = 1;
    g.modlen = modtxtlen(wa, ctx);
    try {
        for (;;) {
            ctx.CMPSTA = g.mbrmod ? 1 : 11;
            if (g.itop > OPSCPC - 3) fail(MSG_OPERATOR_STACK);
            room(wa, ctx, 80);
            if (ctx.TRCLVL >= 5) {
                trace(ctx, " ITOPSP, ISETSP, INDXSP, NPAREN = " + std::to_string(g.itop) + " " +
                               std::to_string(g.isetsp) + " " + std::to_string(ctx.NKXNAM) + " " +
                               std::to_string(g.nparen));
                if (g.itop > 0) {
                    std::string s = " NTOPSP:";
                    for (int32_t k = 1; k <= g.itop; ++k) s += " " + std::to_string(g.ops[k]);
                    trace(ctx, s);
                }
                if (g.isetsp > 0) {
                    std::string s = " NSETSK:", t = " NGOTO :";
                    for (int32_t k = 1; k <= g.isetsp; ++k) {
                        s += " " + std::to_string(g.lv[k].set);
                        t += " " + std::to_string(g.lv[k].ngoto);
                    }
                    trace(ctx, s);
                    trace(ctx, t);
                }
            }
            if (ctx.TRCLVL >= 4) {
                trace(ctx, "");
                trace(ctx, " CALL GETSYM, ISTATE, MFREE= " + std::to_string(state) + " " + std::to_string(ctx.MFREEW));
                trace(ctx, "");
            }
            int32_t save = ctx.MODPTR;
            int32_t serr = 0;
            const int32_t* list = TOKEN + IBEG[state] + 1;
            int32_t nlist = IBEG[state + 1] - IBEG[state];
            GETSYM(wa, ctx, ctx.HTXCHR, ctx.MODPTR, g.modlen, TOKTXT, TOKBEG, list, nlist,
                   g.setsec ? -1 : ctx.NUMINS, TKEND, g.sym, serr);
            sympos = g.sym.SYMPOS;
            if (ctx.TRCLVL >= 4) {
                std::string s = " BACK FROM GETSYM: SYM INDEX, VAL8, KWRK200B, NERR= " +
                                std::to_string(g.sym.NDXKOD) + " " + std::to_string(g.sym.VAL) + " ";
                for (int k = 0; k < 8; ++k) s += g.sym.KNAME[k] ? g.sym.KNAME[k] : ' ';
                s += " " + std::to_string(serr);
                trace(ctx, "");
                trace(ctx, s);
                trace(ctx, "");
            }
            if (serr > 0) {
                ctx.MODPTR = save;
                fail(SRCMSG(serr));
            }
            if (g.sym.NDXKOD < 1) fail(MSG_SYNTAX);
            int32_t k = IBEG[state] + g.sym.NDXKOD;
            g.tok = TOKEN[k];
            state = NEXT[k];
            if (!g.rowst) {
                if (state == 25 || state == 35) {
                    g.rowst = true;
                } else if (g.tok == TKEND || g.tok == TKTITL || g.title) {
                    if (g.tok == TKTITL) g.title = true;
                } else if (g.tok != TKFOR && !g.forfl) {
                    emit(wa, ctx, BEGROW);
                    g.rowst = true;
                }
            }
            if (ctx.TRCLVL >= 2) {
                trace(ctx, "NEXT COMPILER STATE= " + std::to_string(state));
                PRINTB();
            }
            if (action(wa, ctx, state)) break;
        }
    } catch (const CMPERR& e) {
        err = e.k;
    }
    sympos = g.sym.SYMPOS;
    g.mbrmod = false;
    ctx.CMPSTA = 11;
    for (auto& c : g.cols) { c.vals.clear(); c.stats.clear(); }
}

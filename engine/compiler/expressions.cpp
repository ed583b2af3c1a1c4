// Statement compiler actions for the MODEL section: operands, operators, @functions, set loops,
// attribute references, relations, objectives and row names.
#include <cstring>
#include "core/ctx_params.h"
#include "core/workarray.h"
#include "compiler/cmpwork.h"
#include "compiler/members.h"
#include "model/modcod.h"
#include "model/names.h"
#include "model/settab.h"
#include "compiler/statab.h"

namespace {

// nargs - argument count of a call token; -1 for any number (the @functions: operations.def).
int32_t nargs(int32_t t) {
    if (fnopcode(t) != 0) return fnargs(t);
    switch (t) {
    case TKLPAR: return 1;
    case TKBND: return 3;
    case TKWARN: return 2;
    default: return 1;   // @GIN, @BIN, @FREE
    }
}

// prec - precedence of a binary operator token.
int32_t prec(int32_t t) {
    if (t == TKPLUS || t == TKMINUS) return 3;
    if (t == TKMUL || t == TKDIV) return 4;
    if (t == TKPOW) return 5;
    if (t >= 10 && t <= 15) return 2;
    return 1;
}

// isop - an operator stack entry that is an operator, not part of a call marker.
bool isop(int32_t e) { return e >= 3 && e <= 17; }

// push - one entry on the operator stack (MSG_OPERATOR_STACK when full).
void push(int32_t v) {
    CMPWRK& g = cmpwrk();
    if (g.itop >= OPSCPC + 3) fail(MSG_OPERATOR_STACK);
    g.ops[++g.itop] = v;
}

// wrop - writes the code of an operator stack entry.
void wrop(int32_t* wa, TVRTYPE& ctx, int32_t e) {
    if (e == 3) emit(wa, ctx, NEGATE);
    else if (e == 4) emit(wa, ctx, NOT);
    else emit(wa, ctx, e + 26);
}

// dimof - dimension of set s, at least 1 (the index slots a loop over it opens).
int32_t dimof(int32_t* wa, TVRTYPE& ctx, int32_t s) {
    int32_t d = setdim(wa, ctx, s);
    return d < 1 ? 1 : d;
}

// relchk - no call but an enclosing @FOR open, and the paren depth that of the innermost loop.
void relchk(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    popops(wa, ctx);
    if (g.itop > 0 && g.ops[g.itop] != TKFOR) fail(MSG_UNMATCHED_PAREN);
    int32_t want = g.isetsp > 0 ? g.lv[g.isetsp].paren : 0;
    if (g.nparen != want) fail(MSG_UNMATCHED_PAREN);
}

// addslot - appends an index name with the slot of an enclosing index of the same name.
void addslot(TVRTYPE& ctx, const char* name, int32_t partner) {
    CMPWRK& g = cmpwrk();
    if (ctx.NKXNAM + 1 > KXNCAP) fail(MSG_INDEX_STACK);
    ++ctx.NKXNAM;
    std::memset(ctx.KXNAME[ctx.NKXNAM - 1], ' ', NAMWID);
    std::memcpy(ctx.KXNAME[ctx.NKXNAM - 1], name, NAMWID);
    g.partnr[ctx.NKXNAM] = partner;
}

// operand - a number or a name (state 3).
void operand(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (g.tok == TKNUM) {
        emitn(wa, ctx, g.sym.VAL);
        return;
    }
    std::string nm = symname(g);
    int32_t kind = 0, num = 0;
    FNDOBJ(wa, ctx, nm.data(), kind, num);
    switch (kind) {
    case OBJNON: {
        if (parwrk(ctx).USEPNM >= 1) {
            int32_t ord = 0;
            FNDMBR(wa, ctx, nm.data(), 0, ord);
            if (ord > 0) {
                emitn(wa, ctx, ord);
                return;
            }
        }
        emit1(wa, ctx, PUSHV, newscl(wa, ctx, g.sym.KNAME, g.sym.NBYTES));
        return;
    }
    case OBJVAR: emit1(wa, ctx, PUSHV, num); return;
    case OBJIDX: emit1(wa, ctx, PUSHX, num); return;
    case OBJATT: {
        int32_t s = IDOWNR(wa, ctx, num);
        if (peekch(wa, ctx) == '(') {
            push(dimof(wa, ctx, s));
            push(-num);
            g.attpnd = true;
            return;
        }
        if (g.isetsp < 1 || g.lv[g.isetsp].set != s) fail(MSG_ATTRIBUTE_NAME_USE);
        int32_t n = dimof(wa, ctx, s);
        if (ctx.NKXNAM < n) fail(MSG_ATTRIBUTE_NAME_USE);
        emit(wa, ctx, BEGCND);
        for (int32_t k = ctx.NKXNAM - n + 1; k <= ctx.NKXNAM; ++k) emit1(wa, ctx, PUSHX, k);
        emit(wa, ctx, ENDCND);
        emit2(wa, ctx, PUSHS, num - LASTUB(wa, ctx, s) + 1, s);
        return;
    }
    case OBJSET: fail(MSG_SET_NAME_USE);
    default: fail(MSG_ROW_NAME_USE);
    }
}

// binop - a binary operator (state 4).
void binop(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    int32_t t = g.tok;
    while (g.itop > 0) {
        int32_t e = g.ops[g.itop];
        if (!isop(e)) break;
        if (e >= 5 && prec(e) < prec(t)) break;
        --g.itop;
        wrop(wa, ctx, e);
    }
    push(t);
}

// Set loops -----------------------------------------------------------------------------------

// loopstart - "@SUM(", "@MAX(", "@MIN(": the accumulator start and the call marker.
void loopstart(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (g.tok == TKSUM) emit1(wa, ctx, PUSHZ, 1);
    else if (g.tok == TKMAX) { emit(wa, ctx, PSHINF); emit(wa, ctx, NEGATE); }
    else if (g.tok == TKMIN) emit(wa, ctx, PSHINF);
    push(1);
    push(g.tok);
    ++g.nparen;
}

// forstart - "@FOR(": BEGFOR in place of a BEGROW just written; only inside @FOR markers.
void forstart(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    for (int32_t k = g.itop; k >= 1;) {
        int32_t e = g.ops[k];
        if (isop(e)) fail(MSG_FOR_USE);
        if (e != TKFOR) fail(MSG_FOR_USE);
        k -= 2;
    }
    if (g.lastw == BEGROW && g.lastat == ctx.NUMINS) putcod(wa, ctx, ctx.NUMINS, BEGFOR);
    else emit(wa, ctx, BEGFOR);
    g.lastw = BEGFOR;
    g.rowst = false;
    g.forfl = true;
    push(1);
    push(TKFOR);
    ++g.nparen;
}

// loopset - the set of a loop: SETUP, GETNEXT and the set level; placeholders without an index list.
void loopset(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    std::string nm = symname(g);
    int32_t s = fndnam(wa, ctx, ksname(ctx), nm.data(), g.sym.NBYTES);
    if (ctx.NSETS < 1 || s < 1) fail(MSG_BAD_SET_NAME);
    if (g.isetsp + 1 > SETSCP) fail(MSG_SET_STACK);
    SETLVL& l = g.lv[++g.isetsp];
    l.set = s;
    l.paren = g.nparen;
    l.tok = g.ops[g.itop];
    emit1(wa, ctx, SETUP, s);
    emit1(wa, ctx, GETNXT, 0);
    l.ngoto = ctx.NUMINS;
    l.slot0 = ctx.NKXNAM + 1;
    ++g.awaitc;
    int32_t d = dimof(wa, ctx, s);
    if (peekch(wa, ctx) == '(') {
        if (g.isetsp + 1 > SETSCP) fail(MSG_SET_STACK);
        g.idxlst = true;
        g.idxexp = d;
    } else {
        char ph[NAMWID];
        std::memset(ph, ' ', NAMWID);
        ph[0] = '!';
        for (int32_t k = 0; k < d; ++k) addslot(ctx, ph, 0);
    }
}

// idxname - one name of a loop's index list.
void idxname(TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    std::string nm = symname(g);
    int32_t partner = 0;
    for (int32_t k = ctx.NKXNAM; k >= 1; --k)
        if (std::memcmp(ctx.KXNAME[k - 1], nm.data(), NAMWID) == 0) { partner = k; break; }
    addslot(ctx, nm.data(), partner);
}

// loopcolon - ":" ending a loop head: the condition and repeated-index tests, IFGOTO; in a set
// declaration it may end the membership condition instead (state 41).
void loopcolon(int32_t* wa, TVRTYPE& ctx, int32_t& state) {
    CMPWRK& g = cmpwrk();
    if (g.awaitc < 1) {
        if (g.setsec && g.incond) {   // ":" ends a set condition
            popops(wa, ctx);
            g.incond = false;
            state = 41;
            return;
        }
        fail(MSG_SYNTAX);
    }
    SETLVL& l = g.lv[g.isetsp];
    bool cond = l.ngoto < 0;
    if (cond) {
        popops(wa, ctx);
        l.ngoto = -l.ngoto;
    }
    bool tests = cond;
    for (int32_t k = l.slot0; k <= ctx.NKXNAM; ++k) {
        if (g.partnr[k] == 0) continue;
        if (!tests) emit(wa, ctx, BEGCND);
        emit1(wa, ctx, PUSHX, g.partnr[k]);
        emit1(wa, ctx, PUSHX, k);
        emit(wa, ctx, CMPEQ);
        if (tests) emit(wa, ctx, AND);
        tests = true;
    }
    if (tests) {
        emit(wa, ctx, ENDCND);
        emit1(wa, ctx, IFGOTO, l.ngoto - 1);
    }
    --g.awaitc;
    if (l.tok == TKFOR && !g.rowst) {
        emit(wa, ctx, BEGROW);
        g.rowst = true;
    }
}

// loopclose - ")" of a set loop: the accumulator step, GOTO, POPSET and the exit operand.
void loopclose(int32_t* wa, TVRTYPE& ctx, int32_t tok) {
    CMPWRK& g = cmpwrk();
    if (g.isetsp < 1) fail(MSG_SYNTAX);
    SETLVL& l = g.lv[g.isetsp];
    if (l.ngoto < 0) fail(MSG_UNTERMINATED_CONDITION);
    if (tok == TKSUM) emit(wa, ctx, ADD);
    else if (tok == TKMAX) emit(wa, ctx, MAX);
    else if (tok == TKMIN) emit(wa, ctx, MIN);
    else if (g.lastw != ENDROW && g.lastw != ENDFOR) finrow(wa, ctx, false);
    emit1(wa, ctx, GOTO, l.ngoto - 1);
    emit(wa, ctx, POPSET);
    putcod(wa, ctx, l.ngoto, ctx.NUMINS);
    if (tok == TKFOR) {
        emit(wa, ctx, ENDFOR);
        g.rowst = false;
        g.forfl = true;   // the ";" after the block opens no row
    }
    ctx.NKXNAM = l.slot0 - 1;
    --g.isetsp;
}

// closecall - ")" (state 18).
void closecall(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (--g.nparen < 0) fail(MSG_UNMATCHED_PAREN);
    if (!popops(wa, ctx)) fail(MSG_UNMATCHED_PAREN);
    int32_t t = g.ops[g.itop];
    int32_t cnt = g.ops[g.itop - 1];
    if (cnt > 1) fail(MSG_ARGUMENT_COUNT);
    g.itop -= 2;
    if (t < 0) {
        int32_t a = -t, s = IDOWNR(wa, ctx, a);
        emit(wa, ctx, ENDCND);
        emit2(wa, ctx, PUSHS, a - LASTUB(wa, ctx, s) + 1, s);
        return;
    }
    switch (t) {
    case TKLPAR: return;
    case TKSUM: case TKMAX: case TKMIN: case TKFOR: loopclose(wa, ctx, t); return;
    case TKIN: {
        int32_t s = g.ops[g.itop--];
        emit(wa, ctx, ENDCND);
        emit1(wa, ctx, OPIN, s);
        return;
    }
    case TKGIN: case TKBND: case TKBIN: case TKFREE: case TKWARN: {
        const int32_t code[] = {GIN, BND, BIN, FREE, STOP};
        emit(wa, ctx, code[t - TKGIN]);
        if (g.rowknd != RKNONE) fail(MSG_TOO_MANY_RELATIONS);
        g.rowknd = RKVT;
        return;
    }
    default:   // an @function: its word, with the argument count when it takes any number
        if (fnargs(t) == -1) emit1(wa, ctx, fnopcode(t), -cnt);
        else emit(wa, ctx, fnopcode(t));
        if (t == TKUSER) ++ctx.NUSREF;
        return;
    }
}

// comma - "," between arguments: pending operators, one argument fewer left.
void comma(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (!popops(wa, ctx)) fail(MSG_SYNTAX);
    if (--g.ops[g.itop - 1] == 0) fail(MSG_ARGUMENT_COUNT);
}

// sizeof_ - "@SIZE(" set ")": the member count as a constant; the parser goes on in state 18.
void sizeof_(int32_t* wa, TVRTYPE& ctx, int32_t& state) {
    CMPWRK& g = cmpwrk();
    if (readsym(wa, ctx, {TKNAME}) < 1) fail(MSG_SYNTAX);
    std::string nm = symname(g);
    int32_t s = ctx.NSETS > 0 ? fndnam(wa, ctx, ksname(ctx), nm.data(), g.sym.NBYTES) : 0;
    if (s < 1) fail(MSG_BAD_SET_NAME);
    if (readsym(wa, ctx, {TKRPAR}) < 1) fail(MSG_SYNTAX);
    if (KSGENF(wa, ctx, s) != 1) gensetc(wa, ctx, s);
    emitn(wa, ctx, NNTRYS(wa, ctx, s));
    state = 18;
}

// inset - "@IN(" set: the set and the call marker; BEGCND opens the member indices.
void inset(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (readsym(wa, ctx, {TKNAME}) < 1) fail(MSG_IN_FN_USE);
    std::string nm = symname(g);
    int32_t s = ctx.NSETS > 0 ? fndnam(wa, ctx, ksname(ctx), nm.data(), g.sym.NBYTES) : 0;
    if (s < 1) fail(MSG_IN_FN_USE);
    push(s);
    push(dimof(wa, ctx, s) + 1);
    push(TKIN);
    ++g.nparen;
    emit(wa, ctx, BEGCND);
}

// indexfn - "@INDEX(" [set ","] member ")": the member's position as a constant.
void indexfn(int32_t* wa, TVRTYPE& ctx, int32_t state) {
    CMPWRK& g = cmpwrk();
    switch (state) {
    case 80: g.ixn1 = g.ixn2 = 0; g.mbrmod = true; return;
    case 81: std::memcpy(g.ixnam1, g.sym.KNAME, 32); g.ixn1 = g.sym.NBYTES; g.mbrmod = false; return;
    case 82: g.mbrmod = true; return;
    case 83: std::memcpy(g.ixnam2, g.sym.KNAME, 32); g.ixn2 = g.sym.NBYTES; g.mbrmod = false; return;
    default: break;
    }
    g.mbrmod = false;
    int32_t ord = 0;
    if (g.ixn2 > 0) {
        int32_t kind = 0, s = 0;
        FNDOBJ(wa, ctx, g.ixnam1, kind, s);
        if (kind != OBJSET || setdim(wa, ctx, s) != 0) fail(MSG_INDEX_FN_USE);
        if (NNTRYS(wa, ctx, s) < 1) fail(MSG_INDEX_UNDEFINED_SET);
        FNDMBR(wa, ctx, g.ixnam2, s, ord);
    } else {
        FNDMBR(wa, ctx, g.ixnam1, 0, ord);
    }
    if (ord < 1) fail(MSG_INDEX_FN_USE);
    emitn(wa, ctx, ord);
}

// ampers - "&k" in a membership condition: component k of the candidate member.
void ampers(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    if (!g.setsec || !g.incond) fail(MSG_SYNTAX);
    if (readsym(wa, ctx, {TKINT}) < 1) fail(MSG_SYNTAX);
    int32_t k = g.sym.IVAL;
    if (k < 1 || k > setdim(wa, ctx, g.curset)) fail(MSG_SYNTAX);
    emit1(wa, ctx, PSHATX, k);
}

}  // namespace

// popops - writes the operators above the innermost call marker.
bool popops(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    while (g.itop > 0 && isop(g.ops[g.itop])) wrop(wa, ctx, g.ops[g.itop--]);
    return g.itop > 0;
}

// finrow - ends the pending row: SUB for a relation, then ENDROW with the kind.
void finrow(int32_t* wa, TVRTYPE& ctx, bool atsemi) {
    CMPWRK& g = cmpwrk();
    if (atsemi) relchk(wa, ctx);
    if (!(atsemi && g.lastw == ENDFOR)) {
        if (g.rowknd == RKNONE) fail(MSG_NO_RELATION);
        if (g.awaitc > 0) fail(MSG_SYNTAX);
        if (g.rowknd == RKEQ || g.rowknd == RKLT || g.rowknd == RKGT) emit(wa, ctx, SUB);
        emit1(wa, ctx, ENDROW, g.rowknd);
    }
    g.rowst = false;
    g.forfl = false;
    g.rowknd = RKNONE;
}

// actexp - the actions of the expression states.
void actexp(int32_t* wa, TVRTYPE& ctx, int32_t& state) {
    CMPWRK& g = cmpwrk();
    if (state != 3 && state != 16) g.attpnd = false;
    switch (state) {
    case 2:
        if (g.tok == TKMINUS) push(3);
        else if (g.tok == TKNOT) push(4);
        return;
    case 3: g.attpnd = false; operand(wa, ctx); return;
    case 4: binop(wa, ctx); return;
    case 5:
        if (g.setsec && g.incond) fail(MSG_SYNTAX);   // a membership condition holds no row
        if (g.rowknd != RKNONE) fail(MSG_TOO_MANY_RELATIONS);
        g.rowknd = g.tok == TKMAXE ? RKMX : RKMN;
        return;
    case 6:
        if (g.setsec && g.incond) fail(MSG_SYNTAX);
        relchk(wa, ctx);
        if (g.rowknd != RKNONE) fail(MSG_TOO_MANY_RELATIONS);
        g.rowknd = (g.tok == TKLE || g.tok == TKLT) ? RKLT : g.tok == TKEQL ? RKEQ : RKGT;
        return;
    case 7: case 61:
        push(nargs(g.tok));
        push(g.tok);
        ++g.nparen;
        if (g.tok == TKWARN) {
            char text[MXTEXT + 1];
            int32_t len = 0;
            GETSTR(wa, ctx, ctx.HTXCHR, ctx.MODPTR, g.modlen, text, len);
            emits(wa, ctx, text, len);
        }
        return;
    case 8: loopstart(wa, ctx); return;
    case 19: forstart(wa, ctx); return;
    case 9: loopset(wa, ctx); return;
    case 10: ++g.nparen; return;
    case 11: idxname(ctx); return;
    case 12:
        if (--g.idxexp < 1) fail(MSG_INDEX_COUNT);
        return;
    case 13:
        if (g.idxexp != 1) fail(MSG_INDEX_COUNT);
        --g.nparen;
        g.idxlst = false;
        return;
    case 20:
        emit(wa, ctx, BEGCND);
        g.lv[g.isetsp].ngoto = -g.lv[g.isetsp].ngoto;
        return;
    case 14: loopcolon(wa, ctx, state); if (state == 41) actset(wa, ctx, state); return;
    case 16:
        if (!g.attpnd) fail(MSG_SYNTAX);
        g.attpnd = false;
        emit(wa, ctx, BEGCND);
        ++g.nparen;
        return;
    case 17: comma(wa, ctx); return;
    case 18: closecall(wa, ctx); return;
    case 21:
        if (!(g.lastw == BEGROW && g.lastat == ctx.NUMINS)) fail(MSG_ROW_NAME_USE);
        return;
    case 22: {
        newname(wa, ctx, g);
        int32_t err = 0;
        ADDNAM(wa, ctx, krname(ctx), g.sym.KNAME, g.sym.NBYTES, err);
        if (err != 0) fail(MSG_COMPILE_MEMORY);
        emit1(wa, ctx, ROWNAM, ctx.NKRNAM);
        return;
    }
    case 23: return;
    case 24: sizeof_(wa, ctx, state); return;
    case 57: ampers(wa, ctx); return;
    case 59: inset(wa, ctx); return;
    case 80: case 81: case 82: case 83: case 84: indexfn(wa, ctx, state); return;
    default:
        ctx.MSGINT[1] = state;
        fail(MSG_NO_ACTION);
    }
}

// The row evaluator and the value of one generated row.
#include <cmath>
#include "rowval.h"
#include <algorithm>
#include "bounds.h"
#include "model/modcod.h"
#include "model/settab.h"
#include "model/evalops.h"
#include "gen_services.h"
#include "model/operands.h"
#include "model/scalar_model.h"
#include "xecutes.h"

namespace {

// varrule - the value of element v at slot: known values as constants, others at their
// current value with their own kind (status -1).
void varrule(int32_t* wa, TVRTYPE& ctx, int32_t v, int32_t slot, int32_t& status, RowTape* tape) {
    // The slot gets the element's current value whatever its status; only the status decides
    // whether it counts as a known constant or as the element itself.
    ctx.OPVAL[slot] = varval(wa, ctx, v);
    const int32_t vs = vstat(wa, ctx, v);
    // Only an element whose status is exactly VSFIXD becomes a leaf on the tape. Any other
    // element, known or not, is a constant to the derivatives.
    if (tape && vs == VSFIXD) tape->element(slot, v);
    else if (tape) tape->constant(slot);
    // Statuses from VSFIXD up are known (kind -1). Below that the slot's kind is the element's own
    // number, and status becomes -1 only while no other status is set.
    if (vs >= VSFIXD) {
        ctx.OPKND[slot] = -1;
    } else {
        ctx.OPKND[slot] = v;
        if (status == 0) status = -1;
    }
}

// pushelement - PUSHS at p: the attribute element that the subscripts on the stack name
// replaces them; false when evaluation stops (status set).
bool pushelement(int32_t* wa, TVRTYPE& ctx, const int32_t* code, int32_t& p, int32_t& status, RowTape* tape) {
    int32_t& dep = ctx.OPDEP;
    auto fail = [&](int32_t st) { status = st; };
    int32_t a = code[p], s = code[p + 1];
    int32_t d = s >= 1 && s <= ctx.NSETS ? setdim(wa, ctx, s) : 0;
    int32_t e = -1;
    // The subscripts choose which element is read, so each subscript slot that reads a fixed
    // element limits the recorded derivatives to near this point.
    if (tape)
        for (int32_t i = std::max(dep - std::max(d, 1), 0); i < dep; ++i) tape->decides(i);
    // With fewer than max(d, 1) entries on the stack, FNDELM is not called and e stays -1, which
    // ends in XSSUBS.
    if (dep >= std::max(d, 1)) FNDELM(wa, ctx, a, s, 0, e);
    // The d subscripts collapse into one slot. For example, with dep 5 and d 3 the subscripts sit
    // in slots 2 to 4; dep becomes 3 and the element replaces slot 2.
    if (d > 1 && dep >= d) dep -= d - 1;
    if (e > 0) {
        varrule(wa, ctx, e, dep - 1, status, tape);
    } else if (e == -2) {
        if (tape) tape->constant(dep - 1);
        ctx.OPVAL[dep - 1] = 0;
        ctx.OPKND[dep - 1] = 0;
    } else {
        // The set and attribute are left in MSGINT for the caller's message.
        ctx.MSGINT[0] = s;
        ctx.MSGINT[1] = a;
        fail(XSSUBS);
        return false;
    }
    // PUSHS takes three words: the word itself, the attribute and the set.
    p += 3;
    return true;
}

// membership - OPIN at p (word w): 1 when the subscripts on the stack name a member of the set,
// else 0; false when evaluation stops (status set).
bool membership(int32_t* wa, TVRTYPE& ctx, const int32_t* code, int32_t& p, int32_t w, int32_t& status,
                RowTape* tape) {
    int32_t& dep = ctx.OPDEP;
    auto fail = [&](int32_t st) { status = st; };
    int32_t s = code[p];
    if (s < 1 || s > ctx.NSETS) { illegalcode(wa, ctx, "ROWVAL", w); fail(XSFAULT); return false; }
    // An ungenerated set resets the stack to one entry holding the set number, for the caller's
    // report.
    if (ISGENS(wa, ctx, s) == 0) {
        dep = 1;
        ctx.OPVAL[0] = s;
        ctx.OPKND[0] = -1;
        fail(XSNOGEN);
        return false;
    }
    int32_t d = std::max(setdim(wa, ctx, s), 1);
    if (dep < d) { illegalcode(wa, ctx, "ROWVAL", w); fail(XSFAULT); return false; }
    // Each subscript decides the 0/1 result, so one that reads a fixed element limits the
    // derivatives to near this point.
    if (tape)
        for (int32_t i = dep - d; i < dep; ++i) tape->decides(i);
    bool member = inmember(wa, ctx, s);
    int32_t kind = -1;
    // The result's kind is the largest kind among the subscripts: -1 only when every subscript is
    // known.
    for (int32_t i = dep - d; i < dep; ++i) kind = std::max(kind, ctx.OPKND[i]);
    dep -= d - 1;
    // The 0 or 1 result is flat in every element, so the tape holds it as a constant.
    if (tape) tape->constant(dep - 1);
    ctx.OPVAL[dep - 1] = member ? 1.0 : 0.0;
    ctx.OPKND[dep - 1] = kind > 0 ? 0 : kind;
    p += 2;
    return true;
}

// operate - the operator or function w at p over the top of the stack; false when evaluation
// stops (status set).
bool operate(int32_t* wa, TVRTYPE& ctx, const int32_t* code, int32_t& p, int32_t w, int32_t& status, double& acc,
             RowTape* tape) {
    int32_t& dep = ctx.OPDEP;
    auto fail = [&](int32_t st) { status = st; };
    bool inl = w == SMAX || w == SMIN || w == USER;
    // SMAX, SMIN and USER carry their operand count in the next word; the other words have a fixed
    // count.
    int32_t k = inl ? code[p] : oparity(w);
    if (!oplegal(w) || k < 1 || k > dep) { illegalcode(wa, ctx, "ROWVAL", w); fail(XSFAULT); return false; }
    // The k operands are slots b to dep-1, and the result replaces slot b.
    int32_t b = dep - k;
    int32_t kind = -1;
    for (int32_t i = b; i < dep; ++i) kind = std::max(kind, ctx.OPKND[i]);
    double r = 0;
    int32_t rc = OPDONE;
    if (w == USER) {
        r = USERFN(ctx, k, ctx.OPVAL + b);
        if (std::isnan(r)) rc = OPERROR;   // no user function to give the value
    } else rc = opval(ctx, w, ctx.OPVAL + b, k, OpRule::Evaluator, r, acc);
    // A financial-argument return stops with status 1 before the stack is collapsed, with p kept
    // in MSGINT[2].
    if (rc == OPFINAN) { ctx.MSGINT[2] = p; fail(1); return false; }
    dep = b + 1;
    if (rc == OPERROR) {
        // On an arithmetic error the stack keeps one entry holding r, the error's measure.
        dep = 1;
        ctx.OPVAL[0] = r;
        ctx.OPKND[0] = -1;
        ctx.MSGINT[2] = p;
        fail(XSARITH);
        return false;
    }
    if (tape) {
        // This is recorded before slot b is overwritten, so the tape copies the operands as they
        // were.
        if (rc == OPDONE) tape->operation(w, b, k, ctx.OPVAL + b, r);
        else tape->unknown();
    }
    // Only a completed operation writes its result. On any other return, slot b keeps its first
    // operand's value, and the tape has already been marked as having no derivative.
    if (rc == OPDONE) ctx.OPVAL[b] = r;
    // An operand kind above 0 (an unfixed variable) makes the result's kind 0. The result's kind
    // is -1 only when every operand is known.
    ctx.OPKND[b] = kind > 0 ? 0 : kind;
    p += inl ? 2 : 1;
    return true;
}

}  // namespace

// ROWVAL - numeric evaluation of a stretch of code; stops at ENDROW, at the end, or at an error.
void ROWVAL(int32_t* wa, TVRTYPE& ctx, const int32_t* code, int32_t& start, int32_t& end,
            int32_t& status, double& acc, RowTape* tape) {
    status = 0;
    acc = 0;
    int32_t p = start;
    int32_t& dep = ctx.OPDEP;
    auto fail = [&](int32_t st) { status = st; };
    auto push = [&](double v, int32_t k) {
        if (tape) tape->constant(dep);
        ctx.OPVAL[dep] = v;
        ctx.OPKND[dep] = k;
        ++dep;
    };
    while (p <= end) {
        // This check covers one push per word. PUSHZ checks its own count again.
        if (dep >= ctx.OPDCAP) { stackfull(wa, ctx); fail(XSFULL); return; }
        int32_t w = code[p - 1];
        if (w == ENDROW) { p += 2; break; }
        if (w < 0) {
            // Negative words from STOP up take one word each and are passed over. Any other
            // negative word is illegal code.
            if (w < STOP) { illegalcode(wa, ctx, "ROWVAL", w); fail(XSFAULT); return; }
            p += 1;
            continue;
        }
        switch (w) {
        case PUSHN: {
            double v;
            GETCNS(ctx, code + p, v);
            push(v, -1);
            // The constant fills NWDDBL words after the PUSHN word.
            p += 1 + ctx.NWDDBL;
            break;
        }
        case PUSHV:
            // dep grows first, so that varrule writes the new top at dep - 1.
            ++dep;
            varrule(wa, ctx, code[p], dep - 1, status, tape);
            p += 2;
            break;
        case PUSHS:
            if (!pushelement(wa, ctx, code, p, status, tape)) return;
            break;
        case PUSHX: {
            int32_t k = code[p];
            // An index position outside the loaded tuple pushes -OPENMX.
            push(k >= 1 && k <= ctx.IXDEP ? ctx.IXSLOT[k - 1] : -OPENMX, -1);
            p += 2;
            break;
        }
        case PUSHZ: {
            int32_t n = code[p];
            if (dep + n > ctx.OPDCAP) { stackfull(wa, ctx); fail(XSFULL); return; }
            for (int32_t i = 0; i < n; ++i) push(0, -1);
            p += 2;
            break;
        }
        case SETUP: {
            int32_t s = code[p];
            if (s < 1 || s > ctx.NSETS) { illegalcode(wa, ctx, "ROWVAL", w); fail(XSFAULT); return; }
            // With an open end (OPENMX) the loop setup may read any number of words; otherwise it
            // may read only the words left before end.
            int32_t avail = end == OPENMX ? OPENMX : end - p - 1;
            if (loopsetup(wa, ctx, s, code + p + 1, avail) != 0) { stackfull(wa, ctx); fail(XSFULL); return; }
            p += 2;
            break;
        }
        case GETNXT:
            if (ctx.LPDEP < 4) { illegalcode(wa, ctx, "ROWVAL", w); fail(XSFAULT); return; }
            // When loopnext reports no further member, control jumps to the address in the next
            // word.
            p = loopnext(wa, ctx) ? p + 2 : code[p];
            break;
        case GOTO:
            p = code[p];
            break;
        case IFGOTO:
            if (dep < 1) { illegalcode(wa, ctx, "ROWVAL", w); fail(XSFAULT); return; }
            // The branch taken depends on this value, so a condition that reads a fixed element
            // limits the derivatives to near this point.
            if (tape) tape->decides(dep - 1);
            p = ctx.OPVAL[--dep] == 0 ? code[p] : p + 2;
            break;
        case POPSET:
            looppop(ctx);
            p += 1;
            break;
        case PSHINF:
            push(ctx.INFVAL, -1);
            p += 1;
            break;
        case PSHATX: {
            int32_t k = code[p];
            push(k >= 1 && k <= MXTUPL ? ctx.CNDTUP[k - 1] : 0, -1);
            p += 2;
            break;
        }
        case PSHSTR: {
            int32_t n = code[p];
            // The string's position in the code is pushed, not its text. Its |n| characters fill
            // (|n| + 3) / 4 words: for n of 5, p moves on by 4.
            push(p + 1, -1);
            n = n < 0 ? -n : n;
            p += 2 + (n + 3) / 4;
            break;
        }
        case OPIN:
            if (!membership(wa, ctx, code, p, w, status, tape)) return;
            break;
        default:
            if (!operate(wa, ctx, code, p, w, status, acc, tape)) return;
            break;
        }
    }
}

// ROWVAL - the same over a code block named by its handle.
void ROWVAL(int32_t* wa, TVRTYPE& ctx, int32_t hcode, int32_t start, int32_t end, int32_t& status,
            double& acc) {
    // Taking BLKSTA as a 1-based position in wa, code[0] is the block's first word. This form
    // records no tape.
    const int32_t* code = wa + ctx.BLKSTA[hcode] - 1;
    ROWVAL(wa, ctx, code, start, end, status, acc);
}

// EVLROW - loads the row's index tuple into the index slots and evaluates its code.
void EVLROW(int32_t* wa, TVRTYPE& ctx, int32_t& row, double& value, int32_t& status, double& acc,
            RowTape* tape) {
    ctx.OPDEP = 0;
    ctx.LPDEP = 0;
    int32_t t0 = rtupst(wa, ctx, row), t1 = rtupst(wa, ctx, row + 1);
    int32_t n = t1 - t0;
    // A row with a name keeps only the second half of its tuple. For 6 entries it starts 3 on and
    // keeps 3; for 5 it starts 2 on and keeps 3.
    if (rname(wa, ctx, row) > 0) { t0 += n / 2; n -= n / 2; }
    n = std::min(n, ctx.OPXCAP);
    for (int32_t k = 0; k < n; ++k) ctx.IXSLOT[k] = ROWTUP(wa, ctx, t0 + k);
    ctx.IXDEP = n < 0 ? 0 : n;
    // With end at OPENMX, only ENDROW or an error stops the evaluation.
    int32_t start = rcodst(wa, ctx, row), end = OPENMX;
    const int32_t* code = wa + ctx.BLKSTA[ctx.HMODCD] - 1;
    if (tape) tape->start(ctx.OPDCAP);
    ROWVAL(wa, ctx, code, start, end, status, acc, tape);
    value = ctx.OPVAL[0];
    // A -1 status (an unfixed variable was used) is dropped here. Errors of 1 and above pass
    // through.
    if (status < 1) status = 0;
}

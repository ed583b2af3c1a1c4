// The executor's opcodes: pushes, set loops, operators and functions over the operand stack.
#include <algorithm>
#include "model/modcod.h"
#include "model/settab.h"
#include "model/evalops.h"
#include "gen_services.h"
#include "model/operands.h"
#include "model/scalar_model.h"
#include "xecops.h"

// fold - applies operation code to the k top entries: a constant result only when all are
// constants; otherwise kind 0 and the first operand's value slot left alone.
int32_t XState::fold(int32_t code, int32_t k) {
    // b is the slot of the first of the k operands; after folding, the single result lives there
    // and the depth becomes b + 1.
    int32_t b = ctx.OPDEP - k;
    if (b < 0) { illegalcode(wa, ctx, "XECUTES", code); return XSFAULT; }
    // A two-operand MUL goes through product so that a factor that vanishes identically cancels
    // its references; every other code just merges the references into slot b.
    if (code == MUL && k == 2) product(b);
    else merge(b);
    int32_t kind = -1;
    // Constants have kind -1, so the maximum stays -1 only when every operand is a constant. For
    // example, kinds {-1, 7} give 7, and the result is not constant.
    for (int32_t i = b; i < ctx.OPDEP; ++i) kind = std::max(kind, ctx.OPKND[i]);
    ctx.OPDEP = b + 1;
    if (kind != -1) { ctx.OPKND[b] = 0; return 0; }
    double r = 0, acc = 0;
    int32_t rc = opval(ctx, code, ctx.OPVAL + b, k, OpRule::Executor, r, acc);
    if (rc == OPDONE) ctx.OPVAL[b] = r;
    else if (rc == OPERROR) {
        // On an arithmetic error the stack is reduced to one constant holding r, and MSGINT[2]
        // records IP for the message.
        ctx.OPDEP = 1;
        ctx.OPKND[0] = -1;
        ctx.OPVAL[0] = r;
        ctx.MSGINT[2] = ctx.IP;
        return XSARITH;
    }
    return 0;
}

// opcode - executes opcode w (1 .. OPLAST) at IP and moves IP past it.
// Long: one switch over the opcodes, a few lines each.
int32_t XState::opcode(int32_t w) {
    int32_t& ip = ctx.IP;
    int32_t& dep = ctx.OPDEP;
    auto push = [&](double v) { ctx.OPVAL[dep] = v; ctx.OPKND[dep] = -1; ++dep; };
    switch (w) {
    case PUSHN: {
        double v;
        // The constant is read in place from the code block just after the opcode word; it takes
        // NWDDBL words, so IP skips 1 + NWDDBL.
        GETCNS(ctx, wa + ctx.BLKSTA[ctx.HMODCD] - 1 + ip, v);
        push(v);
        ip += 1 + ctx.NWDDBL;
        return 0;
    }
    case PUSHV:
        // The depth grows first so that varref fills the new top slot, dep - 1.
        ++dep;
        varref(word(ip + 1), dep - 1);
        ip += 2;
        return 0;
    case PUSHS: {
        int32_t a = word(ip + 1), s = word(ip + 2);
        int32_t d = s >= 1 && s <= ctx.NSETS ? setdim(wa, ctx, s) : 0;
        int32_t e = 0;
        // A subscripted reference needs at least max(d, 1) operands; e = -1 leads to XSSUBS.
        if (dep < std::max(d, 1)) e = -1;
        else FNDELM(wa, ctx, a, s, 1, e);
        // The d subscript slots collapse into the lowest one. For example, with d = 3 and dep = 5,
        // dep becomes 3 and slot 2 takes the element.
        if (d > 1 && dep >= d) dep -= d - 1;
        if (e > 0) {
            varref(e, dep - 1);
        } else if (e == -2) {
            drop(dep - 1);
            ctx.OPKND[dep - 1] = 0;
            ctx.OPVAL[dep - 1] = 0;
            notdfl = true;
        } else {
            ctx.MSGINT[0] = s;
            ctx.MSGINT[1] = a;
            return XSSUBS;
        }
        ip += 3;
        return 0;
    }
    case PUSHX: {
        int32_t k = word(ip + 1);
        // An index outside the open slots pushes -OPENMX, the value loopsetup gives unset slots.
        push(k >= 1 && k <= ctx.IXDEP ? ctx.IXSLOT[k - 1] : -OPENMX);
        ip += 2;
        return 0;
    }
    case PUSHZ: {
        int32_t n = word(ip + 1);
        // The capacity is checked before pushing, so no zero is written past OPDCAP.
        if (dep + n > ctx.OPDCAP) return XSFULL;
        for (int32_t i = 0; i < n; ++i) push(0);
        ip += 2;
        return 0;
    }
    case SETUP: {
        int32_t s = word(ip + 1);
        if (s < 1 || s > ctx.NSETS) { illegalcode(wa, ctx, "XECUTES", w); return XSFAULT; }
        // next points at the word after SETUP's operand, so loopsetup can inspect the following
        // GETNXT and its condition within the remaining words.
        const int32_t* next = wa + ctx.BLKSTA[ctx.HMODCD] - 1 + ip + 1;
        if (loopsetup(wa, ctx, s, next, ctx.NUMINS - ip - 1) != 0) return XSFULL;
        ip += 2;
        return 0;
    }
    case GETNXT:
        // Each open loop takes four words of LPSTK; with none open the code is illegal.
        if (ctx.LPDEP < 4) { illegalcode(wa, ctx, "XECUTES", w); return XSFAULT; }
        if (loopnext(wa, ctx)) ip += 2;
        else ip = word(ip + 1);
        return 0;
    case GOTO:
        ip = word(ip + 1);
        return 0;
    case IFGOTO: {
        if (dep < 1) { illegalcode(wa, ctx, "XECUTES", w); return XSFAULT; }
        double c = ctx.OPVAL[--dep];
        // The jump is taken on a zero condition, on undefined values inside an open row, or
        // outside rows when this @FOR level is not known.
        bool jump = (rowopen && notdfl) || c == 0 || (!known[level] && !rowopen);
        ip = jump ? word(ip + 1) : ip + 2;
        return 0;
    }
    case POPSET:
        looppop(ctx);
        ip += 1;
        return 0;
    case PSHINF:
        push(ctx.INFVAL);
        ip += 1;
        return 0;
    case PSHATX: {
        int32_t k = word(ip + 1);
        push(k >= 1 && k <= MXTUPL ? ctx.CNDTUP[k - 1] : 0);
        ip += 2;
        return 0;
    }
    case PSHSTR: {
        int32_t n = word(ip + 1);
        // The pushed value is the code position of the length word; the text occupies (n + 3) / 4
        // words, so for n = 5 IP advances by 4.
        push(ip + 1);
        n = n < 0 ? -n : n;
        ip += 2 + (n + 3) / 4;
        return 0;
    }
    case SMAX: case SMIN: case USER: {
        int32_t n = word(ip + 1);
        if (n < 1 || n > dep) { illegalcode(wa, ctx, "XECUTES", w); return XSFAULT; }
        int32_t st = 0;
        if (w == USER) {
            // the executor never calls the user function: over constants the value is 0
            int32_t b = dep - n, kind = -1;
            for (int32_t i = b; i < dep; ++i) kind = std::max(kind, ctx.OPKND[i]);
            merge(b);
            dep = b + 1;
            ctx.OPKND[b] = kind == -1 ? -1 : 0;
            if (kind == -1) ctx.OPVAL[b] = 0;
        } else {
            st = fold(w, n);
        }
        ip += 2;
        return st;
    }
    case OPIN: {
        int32_t s = word(ip + 1);
        if (s < 1 || s > ctx.NSETS) { illegalcode(wa, ctx, "XECUTES", w); return XSFAULT; }
        int32_t d = std::max(setdim(wa, ctx, s), 1);
        bool allc = dep >= d;
        for (int32_t i = dep - d; allc && i < dep; ++i) allc = ctx.OPKND[i] == -1;
        // In the row's nailing pass a tuple that is not all constants cannot be tested and gives
        // XSIN.
        if (ipass - 1 == nailrw && !allc) return XSIN;
        if (dep < d) return XSIN;
        if (ISGENS(wa, ctx, s) == 0) {
            ctx.OPDEP = 1;
            ctx.OPKND[0] = -1;
            ctx.OPVAL[0] = s;
            return XSNOGEN;
        }
        bool member = inmember(wa, ctx, s);
        // The d tuple slots collapse to one slot holding 1 or 0, which is constant only if the
        // whole tuple was.
        dep -= d - 1;
        merge(dep - 1);
        ctx.OPKND[dep - 1] = allc ? -1 : 0;
        ctx.OPVAL[dep - 1] = member ? 1 : 0;
        ip += 2;
        return 0;
    }
    default: {
        // Any other opcode is an operator of fixed arity and is folded over its k operands.
        int32_t k = oparity(w);
        if (k <= 0 || !oplegal(w)) { illegalcode(wa, ctx, "XECUTES", w); return XSFAULT; }
        if (dep < k) { illegalcode(wa, ctx, "XECUTES", w); return XSFAULT; }
        int32_t st = fold(w, k);
        ip += 1;
        return st;
    }
    }
}

// Weak stand-ins for routines that other parts of the engine provide; each real definition
// overrides its stand-in at link time.
#include <cstring>
#include "core/context.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "compiler/tables_use.h"

#define WEAK __attribute__((weak))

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
struct Eval {
    int32_t* wa;
    TVRTYPE& c;
    int32_t h;
    int32_t& st;
    int32_t w(int32_t i) const { return iget(wa, c, h, i); }
    bool push(double v, int32_t kind = -1) {
        if (c.OPDEP >= OPSCAP) { st = 8; return false; }
        c.OPVAL[c.OPDEP] = v; c.OPKND[c.OPDEP] = kind; ++c.OPDEP; return true;
    }
    double& top(int32_t k = 0) { return c.OPVAL[c.OPDEP - 1 - k]; }
    void binop(double v) { --c.OPDEP; top() = v; c.OPKND[c.OPDEP - 1] = -1; }
    void var(int32_t v) {
        int32_t s = vstat(wa, c, v);
        push(varval(wa, c, v), s >= VSFIXD ? -1 : v);
        if (s < VSFIXD && st == 0) st = -1;
    }
};
}

WEAK void ROWVAL(int32_t* wa, TVRTYPE& c, int32_t hcode, int32_t start, int32_t end, int32_t& st, double& acc) {
    st = 0;
    acc = 0.0;
    Eval e{wa, c, hcode, st};
    int32_t ip = start;
    auto err5 = [&](double m) { c.OPDEP = 1; c.OPVAL[0] = m; c.MSGINT[2] = ip; st = 5; };
    while (ip <= end) {
        if (c.OPDEP >= OPSCAP) {
            st = 8; c.MSGINT[0] = c.IXDEP; c.MSGINT[1] = c.OPDEP; c.MSGINT[2] = c.LPDEP;
            errmsh(wa, c, 85);
            return;
        }
        int32_t op = e.w(ip);
        int32_t a1 = ip + 1 <= end + 2 ? e.w(ip + 1) : 0;
        int32_t next = ip + 1;
        switch (op) {
        case ENDROW: return;
        case PUSHN: {
            int32_t wds[2] = {e.w(ip + 1), e.w(ip + 2)};
            double v; GETCNS(c, wds, v); e.push(v); next = ip + 1 + c.NWDDBL; break;
        }
        case PUSHV: e.var(a1); next = ip + 2; break;
        case PUSHS: {
            int32_t s = e.w(ip + 2), el = 0;
            FNDELM(wa, c, a1, s, 0, el);
            int32_t d = setdim(wa, c, s);
            c.OPDEP -= d > 0 ? d : 1;
            if (el > 0) e.var(el);
            else if (el == -2) e.push(0.0);
            else { c.MSGINT[0] = s; c.MSGINT[1] = a1; st = 2; return; }
            next = ip + 3; break;
        }
        case PUSHX: e.push(a1 >= 1 && a1 <= c.IXDEP ? c.IXSLOT[a1 - 1] : 0); next = ip + 2; break;
        case PUSHZ: for (int32_t i = 0; i < a1; ++i) if (!e.push(0.0)) { errmsh(wa, c, 85); return; }
            next = ip + 2; break;
        case PSHINF: e.push(c.INFVAL); break;
        case PSHATX: e.push(a1 >= 1 && a1 <= MXTUPL ? c.CNDTUP[a1 - 1] : 0); next = ip + 2; break;
        case PSHSTR: e.push(ip + 1); next = ip + 2 + (a1 + 3) / 4; break;
        case SETUP: {
            int32_t s = a1, n = NNTRYS(wa, c, s), d = setdim(wa, c, s), k = d > 0 ? d : 1;
            if (c.LPDEP + 4 > LPSCAP || c.IXDEP + k > IXSCAP) { st = 8; errmsh(wa, c, 85); return; }
            int32_t cur = d > 0 ? INXNTR(wa, c, s) - d : 0;
            int32_t last = d > 0 ? n * d + cur : n;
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
            if (l[3] > l[1]) { next = a1; break; }
            if (l[2] < 0) c.IXSLOT[c.IXDEP - 1] = l[3];
            else for (int32_t i = 0; i < l[2]; ++i) c.IXSLOT[c.IXDEP - l[2] + i] = NDRVEL(wa, c, l[3] + i);
            next = ip + 2; break;
        }
        case GOTO: next = a1; break;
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
        case AND: e.binop(e.top(1) == 1.0 && e.top() == 1.0 ? 1 : 0); break;
        case OR: e.binop(e.top(1) == 1.0 || e.top() == 1.0 ? 1 : 0); break;
        case MAX: e.binop(std::max(e.top(1), e.top())); break;
        case MIN: e.binop(std::min(e.top(1), e.top())); break;
        case FABS: e.top() = std::fabs(e.top()); break;
        case FFLOOR: if (std::fabs(e.top()) <= 2147483640.0) e.top() = std::trunc(e.top()); break;
        case FSIGN: acc += e.top(); e.top() = e.top() < 0 ? -1.0 : 1.0; break;
        case SMAX: case SMIN: {
            double v = e.top(a1 - 1);
            for (int32_t i = a1 - 2; i >= 0; --i) v = op == SMAX ? std::max(v, e.top(i)) : std::min(v, e.top(i));
            c.OPDEP -= a1 - 1; e.top() = v; next = ip + 2; break;
        }
        case OPIF: { double v = e.top(2) != 0.0 ? e.top(1) : e.top(); c.OPDEP -= 2; e.top() = v; break; }
        case OPIN: {
            int32_t s = a1;
            if (KSGENF(wa, c, s) != 1) { c.OPDEP = 1; c.OPVAL[0] = s; st = 9; return; }
            int32_t d = setdim(wa, c, s), k = d > 0 ? d : 1, t[MXTUPL];
            if (k > MXTUPL || k > c.OPDEP) { st = 16; return; }
            for (int32_t i = 0; i < k; ++i) t[i] = static_cast<int32_t>(c.OPVAL[c.OPDEP - k + i]);
            c.OPDEP -= k;
            e.push(fndmem(wa, c, s, t) > 0 ? 1.0 : 0.0);
            next = ip + 2; break;
        }
        default:
            if (op < 0 && op >= -12) { next = ip + oplen(&op, c.NWDDBL); break; }
            setmsgtxt(c, "ROWVAL");   // a code the compiler never writes
            errmsh(wa, c, 9999);
            st = 8;
            return;
        }
        if (st == 8) { c.MSGINT[0] = c.IXDEP; c.MSGINT[1] = c.OPDEP; c.MSGINT[2] = c.LPDEP; errmsh(wa, c, 85); return; }
        ip = next;
    }
}

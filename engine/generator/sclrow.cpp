// The row translator: the compiled code of one generated row becomes postfix instructions of
// the solver instruction list. Loops inside the row are unrolled; set conditions and
// subscripts (the code between BEGCND and ENDCND) are computed at once as numbers.
#include <cmath>
#include <algorithm>
#include <string>
#include <vector>
#include "bounds.h"
#include "model/modcod.h"
#include "model/settab.h"
#include "core/messages.h"
#include "core/workarray.h"
#include "model/evalops.h"
#include "inslst.h"
#include "model/opmap.h"
#include "model/operands.h"
#include "ops_translate.h"
#include "model/scalar_model.h"
#include "xecutes.h"

namespace {

constexpr int32_t MAXLVL = 20;   // set-loop levels of one row

// One translation: the code position, the numeric depth and the aggregates of the loop levels.
struct Trans {
    int32_t* wa;
    TVRTYPE& ctx;
    int32_t ip = 0;
    int32_t numeric = 0;
    int32_t pend = 0;           // sign of the PUSH INF before the next loop: -1 @MAX, 1 @MIN
    int32_t count[MAXLVL] = {};  // aggregate count per level: + MAX, - MIN
    int32_t sign[MAXLVL] = {};   // the level's PUSH INF sign, 0 for other loops
    // The operands written outside numeric mode, as a stack: the list word and number-table
    // entry each starts at, and whether it is 0 whatever the variables (the number 0, or a
    // product with such an operand, which is then written as the number 0 alone).
    struct Written {
        int32_t ins, num;
        bool zero;
    };
    std::vector<Written> written = {};
    bool tracked = true;   // the stack follows the list (false once it could not)
    const std::vector<FixedQuotient>* quotients = nullptr;

    int32_t word(int32_t p) const { return iget(wa, ctx, ctx.HMODCD, p); }
    int32_t level() const { return ctx.LPDEP / 4 - 1; }

    // fault - an internal fault of the row: message 9999 naming it.
    int32_t fault(const char* what) {
        std::string t = std::string("SCLROW: ") + what;
        setmsgtxt(ctx, t.c_str());
        ctx.MSGINT[2] = ip;
        errmsh(wa, ctx, MSG_SERIOUS);
        return SCFAULT;
    }
    // push - a value onto the operand stack.
    int32_t push(double v) {
        if (ctx.OPDEP >= ctx.OPDCAP) return SCSTACK;
        ctx.OPVAL[ctx.OPDEP] = v;
        ctx.OPKND[ctx.OPDEP] = -1;
        ++ctx.OPDEP;
        return SCOK;
    }
    // number - pushed in numeric mode, written as PUSHNUM outside it.
    int32_t number(double v) {
        if (numeric > 0) return push(v);
        written.push_back({ctx.NINSLS, ctx.NNUMTB, v == 0});
        PSHINS(wa, ctx, tavops::PUSHNUM);
        int32_t st = 0;
        PSHNUM(wa, ctx, v, st);
        return st == 0 ? SCOK : st == 2 ? SCHMEM : SCWMEM;
    }
    // variable - a known value as a number, an open variable as its solver column.
    int32_t variable(int32_t v) {
        if (numeric <= 0 && quotients && v >= 0 && v < static_cast<int32_t>(quotients->size()) &&
            (*quotients)[v].on && vstat(wa, ctx, v) >= VSFIXD) {
            const FixedQuotient& q = (*quotients)[v];
            int32_t st = number(q.num);
            if (st == SCOK) st = number(q.den);
            return st == SCOK ? operation(tavops::DIVIDE, 2, false) : st;
        }
        if (vstat(wa, ctx, v) >= VSFIXD || numeric > 0) return number(varval(wa, ctx, v));
        written.push_back({ctx.NINSLS, ctx.NNUMTB, false});
        PSHINS(wa, ctx, tavops::PUSHVAR);
        PSHINS(wa, ctx, colinv(wa, ctx, v) - ctx.NFIXVR - 1);
        return SCOK;
    }
    // fold - the top k values replaced by the instruction's value (numeric mode).
    int32_t fold(int32_t op, int32_t k) {
        if (k < 1 || ctx.OPDEP < k) return fault("OPERAND STACK SHORT");
        double* a = ctx.OPVAL + ctx.OPDEP - k;
        double r = 0;
        tavops::Status s = tavops::Ok;
        if (op == tavops::RAND) {
            double seed = a[0];
            RANDU(seed, r);
        } else if (op == tavops::USER) {
            r = USERFN(ctx, k, a);
            if (std::isnan(r)) s = tavops::Domain;   // no user function to give the value
        } else {
            s = tavops::translate(op, a, k, &r);
        }
        if (s == tavops::Domain) {
            ctx.OPDEP = 1;
            ctx.OPVAL[0] = r;
            ctx.OPKND[0] = -1;
            ctx.MSGINT[2] = ip;
            return SCARITH;
        }
        if (s != tavops::Ok) return fault("UNSUPPORTED FUNCTION");
        ctx.OPDEP -= k - 1;
        ctx.OPVAL[ctx.OPDEP - 1] = r;
        ctx.OPKND[ctx.OPDEP - 1] = -1;
        return SCOK;
    }
    // operation - folded in numeric mode, else written (with its count when it has one).
    int32_t operation(int32_t op, int32_t k, bool counted) {
        if (numeric > 0) return fold(op, k);
        const size_t n = written.size();
        tracked = tracked && k >= 1 && n >= static_cast<size_t>(k);
        if (tracked) {
            Written first = written[n - k];
            bool zero = op == tavops::MULTIPLY && k == 2 && (first.zero || written[n - 1].zero);
            written.resize(n - k);
            if (zero) {
                // the operands' words and numbers are the last ones written: they go
                ctx.NINSLS = first.ins;
                ctx.NNUMTB = first.num;
                return number(0.0);
            }
            written.push_back({first.ins, first.num, false});
        }
        PSHINS(wa, ctx, op);
        if (counted) PSHINS(wa, ctx, k);
        return SCOK;
    }
    // member - @IN: the index values on the stack become 1 or 0; outside numeric mode the
    // result is written as a number and leaves the stack.
    int32_t member(int32_t s) {
        if (s < 1 || s > ctx.NSETS) return fault("UNSUPPORTED FUNCTION");
        int32_t d = std::max(setdim(wa, ctx, s), 1);
        if (ctx.OPDEP < d) return fault("UNABLE TO GET INDEX");
        double v = inmember(wa, ctx, s) ? 1.0 : 0.0;
        ctx.OPDEP -= d - 1;
        ctx.OPVAL[ctx.OPDEP - 1] = v;
        ctx.OPKND[ctx.OPDEP - 1] = -1;
        if (numeric > 0) return SCOK;
        --ctx.OPDEP;
        tracked = false;   // index values come from the operand stack, not from the list
        return number(v);
    }
    // subscript - PUSHS: the element named by the index values on the stack, then the variable rule.
    int32_t subscript(int32_t a, int32_t s) {
        if (s < 1 || s > ctx.NSETS) return fault("UNABLE TO GET INDEX");
        int32_t d = std::max(setdim(wa, ctx, s), 1);
        if (ctx.OPDEP < d) return fault("UNABLE TO GET INDEX");
        int32_t e = 0;
        FNDELM(wa, ctx, a, s, 0, e);
        ctx.OPDEP -= d;
        if (e <= 0) return fault("UNABLE TO GET INDEX");
        return variable(e);
    }
    // setup - a new loop level with its aggregate count.
    int32_t setup(int32_t s, int32_t next) {
        if (s < 1 || s > ctx.NSETS) return fault("UNSUPPORTED FUNCTION");
        if (ctx.LPDEP + 4 > std::min(ctx.OPLCAP, 4 * MAXLVL)) return SCLOOPS;
        if (ctx.IXDEP + std::max(setdim(wa, ctx, s), 1) > ctx.OPXCAP) return SCSLOTS;
        const int32_t* w = wa + ctx.BLKSTA[ctx.HMODCD] - 1 + next - 1;
        if (loopsetup(wa, ctx, s, w, ctx.NUMINS - next + 1) != 0) return SCSLOTS;
        count[level()] = 0;
        sign[level()] = pend;
        pend = 0;
        return SCOK;
    }
    // popset - closes the level; its aggregate becomes one MAX or MIN over the values it left,
    // or, when no member gave a value, the aggregate's infinity.
    int32_t popset() {
        int32_t l = level();
        if (l < 0) return fault("UNSUPPORTED FUNCTION");
        int32_t n = count[l], sg = sign[l];
        looppop(ctx);
        if (n != 0) {
            int32_t op = n > 0 ? tavops::MAX : tavops::MIN;
            return operation(op, n < 0 ? -n : n, true);
        }
        if (sg != 0) return number(sg * ctx.INFVAL);
        return SCOK;
    }
    // aggregate - MAX or MIN inside a loop counts toward the level's aggregate.
    int32_t aggregate(int32_t c) {
        int32_t l = level();
        if (l < 0) return operation(c == MAX ? tavops::MAX : tavops::MIN, 2, true);
        count[l] += c == MAX ? 1 : -1;
        return SCOK;
    }

    int32_t step(int32_t c);
    int32_t run(int32_t start);
};

// step - translates the instruction at ip and moves ip past it.
int32_t Trans::step(int32_t c) {
    int32_t st = SCOK;
    switch (c) {
    case STOP: case BIN: case FREE: case IMPORT: case BND: case GIN: case BEGFOR: case ENDFOR:
    case BEGROW:
        ip += 1;
        return SCOK;
    case ROWNAM:
        ip += 2;
        return SCOK;
    case BEGCND: ++numeric; ip += 1; return SCOK;
    case ENDCND: --numeric; ip += 1; return SCOK;
    case PUSHN: {
        int32_t w[2] = {word(ip + 1), word(ip + 2)};
        double v;
        GETCNS(ctx, w, v);
        ip += 1 + ctx.NWDDBL;
        return number(v);
    }
    case PUSHV: st = variable(word(ip + 1)); ip += 2; return st;
    case PUSHS: st = subscript(word(ip + 1), word(ip + 2)); ip += 3; return st;
    case PUSHX: {
        int32_t k = word(ip + 1);
        if (k < 1 || k > ctx.IXDEP) return fault("UNABLE TO GET INDEX");
        ip += 2;
        return number(ctx.IXSLOT[k - 1]);
    }
    case PUSHZ:
        if (word(ip + 1) != 1) return fault("MULTIPLE 0 PUSH");
        ip += 2;
        return number(0.0);
    case SETUP: st = setup(word(ip + 1), ip + 2); ip += 2; return st;
    case GETNXT:
        if (ctx.LPDEP < 4) return fault("UNSUPPORTED FUNCTION");
        ip = loopnext(wa, ctx) ? ip + 2 : word(ip + 1);
        return SCOK;
    case GOTO: ip = word(ip + 1); return SCOK;
    case IFGOTO:
        if (ctx.OPDEP < 1) return fault("OPERAND STACK SHORT");
        ip = ctx.OPVAL[--ctx.OPDEP] == 0 ? word(ip + 1) : ip + 2;
        return SCOK;
    case POPSET: st = popset(); ip += 1; return st;
    case PSHINF:
        pend = word(ip + 1) == NEGATE ? -1 : 1;
        ip += pend < 0 ? 2 : 1;
        return SCOK;
    case PSHATX: {
        int32_t k = word(ip + 1);
        ip += 2;
        return push(k >= 1 && k <= MXTUPL ? ctx.CNDTUP[k - 1] : 0);
    }
    case MAX: case MIN: st = aggregate(c); ip += 1; return st;
    case SMAX: case SMIN: case USER: st = operation(insop(c), word(ip + 1), true); ip += 2; return st;
    case OPIN: st = member(word(ip + 1)); ip += 2; return st;
    default: {
        int32_t op = c >= 1 && c <= OPLAST ? insop(c) : 0;
        if (op == 0) return fault("UNSUPPORTED FUNCTION");
        st = operation(op, oparity(c), false);
        ip += 1;
        return st;
    }
    }
}

// run - the main loop: room for 8 words before each compiled-code word, then its translation.
int32_t Trans::run(int32_t start) {
    ctx.OPDEP = 0;
    ctx.LPDEP = 0;
    ip = start;
    for (;;) {
        if (static_cast<int64_t>(ctx.NINSLS) + 8 > ctx.INSCAP) {
            int64_t cap = std::max<int64_t>(2 * static_cast<int64_t>(ctx.INSCAP) + 16, 1024);
            int32_t g = insgrow(wa, ctx, static_cast<int32_t>(std::min<int64_t>(cap, OPENMX)));
            if (g != 0) return g == 2 ? SCHMEM : SCWMEM;
        }
        if (ip < 1 || ip > ctx.NUMINS) return fault("UNSUPPORTED FUNCTION");
        ctx.IP = ip;
        int32_t c = word(ip);
        if (c == ENDROW) return SCOK;
        int32_t st = step(c);
        if (st != SCOK) return st;
    }
}

}  // namespace

// SCLROW - translates one generated row; status as the scalarisation reports it.
void SCLROW(int32_t* wa, TVRTYPE& ctx, int32_t start, int32_t, int32_t& status,
            const std::vector<FixedQuotient>* quotients) {
    Trans t{wa, ctx};
    t.quotients = quotients;
    status = t.run(start);
}

// Operations of the compiled code on known operands, shared by the executor and the row
// evaluator; the domain rule is the caller's.
#include "evalops.h"
#include <cmath>
#include "compiler/modcod.h"
#include "kernels_use.h"

namespace {

// outside - an argument outside the domain: no fold for the executor, an error for the evaluator.
int32_t outside(OpRule rule, double measure, double& r) {
    // The executor gets OPNOFOLD with r untouched, so it keeps the operation as code; the
    // evaluator gets OPERROR with r set to the caller's measure.
    if (rule == OpRule::Executor) return OPNOFOLD;
    r = measure;
    return OPERROR;
}

// power - a ^ b; the tests run on single-precision copies, the power in double precision.
int32_t power(const TVRTYPE& ctx, double a, double b, OpRule rule, double& r) {
    // The zero and sign tests use single-precision copies, so a base within 1e-30 as a float
    // counts as zero.
    float af = static_cast<float>(a), bf = static_cast<float>(b);
    if (std::fabs(af) <= 1e-30f) {
        if (rule == OpRule::Executor) return OPNOFOLD;
        // With a zero base the evaluator takes an exponent of 1e-30 or less as an error; otherwise
        // the result is the base itself.
        if (b <= 1e-30) { r = (std::fabs(a) - 0.125) * (std::fabs(b) - 0.125); return OPERROR; }
        r = a;
        return OPDONE;
    }
    bool neg = false;
    double base = a;
    // A negative base needs a whole exponent: an odd one flips the sign of the result, an even one
    // keeps it, and a fraction is an error. For (-2)^3, rem is 1 and the result is -8.
    if (af < 0) {
        base = std::fabs(a);
        af = std::fabs(af);
        float rem = std::fabs(std::fmod(bf, 2.0f));
        if (rem == 1.0f) neg = true;
        else if (rem != 0.0f) { r = std::fabs(a) + 1; return OPERROR; }
    }
    double v;
    if (std::fabs(bf) <= 1.0f) {
        v = std::pow(base, b);
    } else {
        // big is the base's magnitude, or its reciprocal when below 1, and t is |b| / LNINF; when
        // either test passes the power is computed directly.
        double big = af < 1.0f ? 1.0 / af : af;
        double e = std::fabs(bf);
        double t = e / ctx.LNINF;
        if ((1 + big / 4) * t <= 1 || std::log(big) * t <= 1) {
            v = std::pow(base, b);
        } else if (af > 1.0f) {
            r = -e * std::log(static_cast<double>(af));
            return OPERROR;
        } else {
            r = 0;
            return OPDONE;
        }
    }
    r = neg ? -v : v;
    return OPDONE;
}

// kernel result: a penalty of -1e-30 or less is an error under both rules.
int32_t penalty(double f, double& r) {
    r = f;
    // Small negatives down to -1e-30 still pass as values.
    return f <= -1e-30 ? OPERROR : OPDONE;
}

// negative result of PBN, PFS, PFD: no fold for the executor, an error for the evaluator.
int32_t negres(OpRule rule, double f, double& r) {
    if (f < 0) return outside(rule, f, r);
    r = f;
    return OPDONE;
}

}  // namespace

// oparity - operands that operation code takes.
int32_t oparity(int32_t code) {
    // -1 marks a count the code does not fix; 0 stands for an unknown code or one with no
    // operands.
    switch (code) {
    case NEGATE: case NOT: case FABS: case FSIN: case FCOS: case FTAN: case FLOG: case FEXP:
    case PSN: case PSL: case LGM: case FSIGN: case FFLOOR: case RAND:
        return 1;
    case PBN: case PFS: case PFD: case OPIF: return 3;
    case PHG: return 4;
    case SMAX: case SMIN: case USER: return -1;
    default:
        if (code >= ADD && code <= MIN) return 2;
        if (code == FPA || code == FPL || code == PEL || code == PEB || code == PPS ||
            code == PPL || code == PTD || code == PCX || code == WRAP) return 2;
        return 0;
    }
}

// opval - the value of one operation on known operands under the caller's rule.
int32_t opval(TVRTYPE& ctx, int32_t code, const double* a, int32_t n, OpRule rule, double& r, double& acc) {
    // x and y fall back to 0 when operands are missing, but a[2] and a[3] are read directly, so n
    // must cover the arity.
    double x = n > 0 ? a[0] : 0, y = n > 1 ? a[1] : 0;
    double f = 0, aux = 0;
    switch (code) {
    case NEGATE: r = -x; return OPDONE;
    case NOT: r = x == 0 ? 1 : 0; return OPDONE;
    case ADD: r = x + y; return OPDONE;
    case SUB: r = x - y; return OPDONE;
    case MUL: r = x * y; return OPDONE;
    case DIV:
        // A divisor below 1e-30 in magnitude is outside the domain, with measure |y| + 1.
        if (std::fabs(y) < 1e-30) return outside(rule, std::fabs(y) + 1, r);
        r = x / y;
        return OPDONE;
    case POW: return power(ctx, x, y, rule, r);
    case CMPEQ: r = x == y; return OPDONE;
    case CMPNE: r = x != y; return OPDONE;
    case CMPLE: r = x <= y; return OPDONE;
    case CMPGE: r = x >= y; return OPDONE;
    case CMPLT: r = x < y; return OPDONE;
    case CMPGT: r = x > y; return OPDONE;
    // AND and OR test for exactly 1, so 2 AND 1 gives 0.
    case AND: r = (x == 1 && y == 1) ? 1 : 0; return OPDONE;
    case OR: r = (x == 1 || y == 1) ? 1 : 0; return OPDONE;
    case MAX: r = y < x ? x : y; return OPDONE;
    case MIN: r = y <= x ? y : x; return OPDONE;
    case FABS: r = std::fabs(x); return OPDONE;
    case FSIN: r = std::sin(x); return OPDONE;
    case FCOS: r = std::cos(x); return OPDONE;
    case FTAN: r = std::tan(x); return OPDONE;
    case FLOG:
        if (x < 1e-30) return outside(rule, std::fabs(x) + 1, r);
        r = std::log(x);
        return OPDONE;
    case FEXP:
        // At or beyond ±LNINF the result is clamped to 1/INFVAL or INFVAL instead of calling exp.
        r = x <= -ctx.LNINF ? 1 / ctx.INFVAL : x >= ctx.LNINF ? ctx.INFVAL : std::exp(x);
        return OPDONE;
    case FPA:
    case FPL:
        // A negative rate or period gives no fold for the executor and OPFINAN for the evaluator;
        // FPA at rate 0 is the limit y.
        if (y < 0 || x < 0) return rule == OpRule::Executor ? OPNOFOLD : OPFINAN;
        if (code == FPA) r = x == 0 ? y : (1 - std::pow(1 + x, -y)) / x;
        else r = std::pow(1 + x, -y);
        return OPDONE;
    case PSN: {
        double z = x, zc = 0;
        PSNFUN(z, f, zc);
        // acc is added to across calls: the kernels add their aux output, while PSN and FSIGN add
        // their argument.
        acc += x;
        r = f;
        return OPDONE;
    }
    case PSL: {
        double z = x, zc = 0;
        PSNFUN(z, f, zc);
        r = 0.3989422803 * std::exp(-x * x / 2) - x * (1 - f);
        return OPDONE;
    }
    case PBN: {
        double nn = y, p = x, k = a[2];
        PBNFUN(nn, p, k, f, aux);
        acc += aux;
        return negres(rule, f, r);
    }
    case PEL: case PEB: {
        double l = x, c = y;
        if (code == PEL) PELFUN(l, c, f, aux); else PEBFUN(l, c, f, aux);
        acc += aux;
        return penalty(f, r);
    }
    case PPS: case PPL: {
        double l = x, k = y, w1 = 0, w2 = 0, loss = 0;
        PPSFUN(l, k, f, w1, w2, loss, aux);
        acc += aux;
        // PPS and PPL share one kernel; PPS returns f and PPL returns the loss output.
        return penalty(code == PPS ? f : loss, r);
    }
    case PFS: {
        double c = y, k = a[2], l = x;
        PFSFUN(c, k, l, f, aux);
        acc += aux;
        return negres(rule, f, r);
    }
    case PTD: {
        double t = y, nu = x;
        PTDFUN(t, nu, f, aux);
        acc += aux;
        return penalty(f, r);
    }
    case PCX: {
        double nu = x, v = y;
        // f carries x into the kernel as well.
        f = x;
        PCXFUN(nu, v, f, aux);
        acc += aux;
        return penalty(f, r);
    }
    case PFD: {
        double n1 = x, n2 = y, v = a[2];
        PFDFUN(n1, n2, v, f, aux);
        acc += aux;
        return negres(rule, f, r);
    }
    case LGM: {
        double v = x, viol = 0;
        GAMLNF(v, f, viol);
        // A violation of 1e-30 or more is an error under both rules, with the violation as its
        // measure.
        if (viol >= 1e-30) { r = viol; return OPERROR; }
        r = f;
        return OPDONE;
    }
    case FSIGN: acc += x; r = x < 0 ? -1 : 1; return OPDONE;
    case FFLOOR:
        // Beyond ±2147483640 the executor does not fold and the evaluator returns x unchanged;
        // otherwise the value is truncated toward zero, so -2.5 gives -2.
        if (std::fabs(x) > 2147483640.0) return rule == OpRule::Executor ? OPNOFOLD : (r = x, OPDONE);
        r = std::trunc(x);
        return OPDONE;
    case PHG: {
        double pop = x, good = y, k = a[2], v = a[3];
        PHGFUN(pop, good, k, v, f, aux);
        acc += aux;
        return penalty(f, r);
    }
    case WRAP: {
        if (y < 1e-30) return outside(rule, std::fabs(y) + 1, r);
        // The result lies in [1, y + 1): with x = 0 and y = 3, fmod gives -1, t is 0, and r
        // becomes 3.
        double t = std::fmod(x - 1, y) + 1;
        r = t < 1 ? t + y : t;
        return OPDONE;
    }
    case SMAX: case SMIN: {
        // With no operands the result is OPNONE; on ties the earlier operand is kept.
        if (n < 1) return OPNONE;
        double best = a[0];
        for (int32_t i = 1; i < n; ++i)
            if (code == SMAX ? a[i] > best : a[i] < best) best = a[i];
        r = best;
        return OPDONE;
    }
    case RAND: {
        double seed = x;
        // RANDU rewrites only this local copy of the seed, so the reduced seed goes nowhere.
        RANDU(seed, r);
        return OPDONE;
    }
    case OPIF: r = x != 0 ? y : a[2]; return OPDONE;
    default: return OPNONE;
    }
}

// RANDU - two Lehmer steps modulo 2^31 - 1 (Schrage's method) from the seed's fraction.
void RANDU(double& seed, double& result) {
    // The seed is made non-negative, reduced to its fraction and written back; 3.25 becomes 0.25
    // and the state starts at k = 536870912. A state of 0 or out of range starts at 1.
    if (seed < 0) seed = -seed;
    double fr = std::fmod(seed, 1.0);
    seed = fr;
    constexpr int64_t M = 2147483647;
    double kd = fr * 2147483648.0;
    int64_t k = static_cast<int64_t>(kd);
    if (k < 1 || k > M - 1) k = 1;
    // Each step computes a·s mod M by Schrage's split with s / q and s % q, adding M when the
    // difference is negative.
    auto step = [](int64_t s, int64_t a, int64_t q, int64_t rr) {
        int64_t hi = s / q, lo = s % q;
        int64_t t = a * lo - rr * hi;
        return t < 0 ? t + M : t;
    };
    k = step(k, 21309, 100778, 5245);
    k = step(k, 34865, 61594, 8837);
    // Dividing by 2^31 puts the result strictly between 0 and 1.
    result = static_cast<double>(k) / 2147483648.0;
}

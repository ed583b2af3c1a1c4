// Operations of the compiled code on known operands, shared by the executor and the row
// evaluator. Arithmetic and functions come from the operations library (tavops) under the
// caller's domain rule; the probability functions from its kernels.
#include "evalops.h"
#include <cmath>
#include "model/modcod.h"
#include "kernels.h"
#include "opmap.h"
#include "tavops.h"

namespace {

namespace K = tavops::kernels;

// penalty - a kernel result: a penalty of -1e-30 or less is an error under both rules.
int32_t penalty(double f, double& r) {
    r = f;
    return f <= -1e-30 ? OPERROR : OPDONE;
}

// negres - a negative result of PBN, PFS, PFD: no fold for the executor, an error for the evaluator.
int32_t negres(OpRule rule, double f, double& r) {
    if (f < 0 && rule == OpRule::Executor) return OPNOFOLD;
    r = f;
    return f < 0 ? OPERROR : OPDONE;
}

// kernel - the probability functions, with the model's argument order mapped to the kernels'.
int32_t kernel(int32_t code, const double* a, OpRule rule, double& r, double& acc) {
    double f = 0, aux = 0, loss = 0;
    switch (code) {
    case PSN: K::PSNFUN(a[0], f, aux); acc += a[0]; r = f; return OPDONE;
    case PSL:
        K::PSNFUN(a[0], f, aux);
        r = 0.3989422803 * std::exp(-a[0] * a[0] / 2) - a[0] * (1 - f);
        return OPDONE;
    case PBN: K::PBNFUN(a[1], a[0], a[2], f, aux); acc += aux; return negres(rule, f, r);
    case PEL: K::PELFUN(a[0], a[1], f, aux); acc += aux; return penalty(f, r);
    case PEB: K::PEBFUN(a[0], a[1], f, aux); acc += aux; return penalty(f, r);
    case PPS: K::PPSFUN(a[0], a[1], f, loss, aux); acc += aux; return penalty(f, r);
    case PPL: K::PPSFUN(a[0], a[1], f, loss, aux); acc += aux; return penalty(loss, r);
    case PFS: K::PFSFUN(a[1], a[2], a[0], f, aux); acc += aux; return negres(rule, f, r);
    case PTD: K::PTDFUN(a[1], a[0], f, aux); acc += aux; return penalty(f, r);
    case PCX: K::PCXFUN(a[0], a[1], f, aux); acc += aux; return penalty(f, r);
    case PFD: K::PFDFUN(a[0], a[1], a[2], f, aux); acc += aux; return negres(rule, f, r);
    case PHG: K::PHGFUN(a[0], a[1], a[2], a[3], f, aux); acc += aux; return penalty(f, r);
    case LGM: {
        double viol = 0;
        K::GAMLNF(a[0], f, viol);
        r = viol >= 1e-30 ? viol : f;
        return viol >= 1e-30 ? OPERROR : OPDONE;
    }
    default: return OPNONE;
    }
}

}  // namespace

// opval - the value of one operation on known operands under the caller's rule.
int32_t opval(TVRTYPE&, int32_t code, const double* a, int32_t n, OpRule rule, double& r, double& acc) {
    switch (code) {
    // the commonest, as the operations library computes them, without its dispatch
    case ADD: r = a[0] + a[1]; return OPDONE;
    case SUB: r = a[0] - a[1]; return OPDONE;
    case MUL: r = a[0] * a[1]; return OPDONE;
    case NEGATE: r = -a[0]; return OPDONE;
    case MAX: r = a[1] < a[0] ? a[0] : a[1]; return OPDONE;
    case MIN: r = a[1] <= a[0] ? a[1] : a[0]; return OPDONE;
    case RAND: {
        double seed = a[0];
        RANDU(seed, r);
        return OPDONE;
    }
    case FSIGN: acc += a[0]; break;
    case POW:
        // The executor folds a power unless its base is zero; a power outside the domain is
        // an arithmetic error under both rules.
        if (rule == OpRule::Executor) {
            if (std::fabs(static_cast<float>(a[0])) <= 1e-30f) return OPNOFOLD;
            rule = OpRule::Evaluator;
        }
        break;
    default: break;
    }
    int32_t t = insop(code);
    if (t == 0 || iskernel(code)) return kernel(code, a, rule, r, acc);
    tavops::Rule tr = rule == OpRule::Executor ? tavops::Rule::Executor : tavops::Rule::Evaluator;
    double v = 0;
    switch (tavops::apply(t, a, n, tr, &v)) {
    case tavops::Ok: r = v; return OPDONE;
    case tavops::NotFolded: return OPNOFOLD;
    case tavops::Financial: return OPFINAN;
    case tavops::Domain: r = v; return OPERROR;
    default: return OPNONE;
    }
}

// RANDU - the operations library's @RAND of the seed; the seed becomes its fractional part.
void RANDU(double& seed, double& result) {
    result = tavops::randUniform(seed);
    seed = std::fmod(std::fabs(seed), 1.0);
}

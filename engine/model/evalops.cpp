// Operations of the compiled code on known operands, shared by the executor and the row
// evaluator. Arithmetic and functions come from the operations library (tavops) under the
// caller's domain rule; the probability functions from its kernels.
#include "evalops.h"
#include <cmath>
#include "model/modcod.h"
#include "opmap.h"
#include "tavops.h"

namespace {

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

// kernel - the probability functions, computed by the operations library's kernels; the
// auxiliary result of @PSN is its argument.
int32_t kernel(int32_t code, const double* a, OpRule rule, double& r, double& acc) {
    double f = 0, aux = 0;
    if (!tavops::kernelValue(insop(code), a, f, aux)) return OPNONE;
    switch (code) {
    case PSL: r = f; return OPDONE;
    case PSN: acc += aux; r = f; return OPDONE;
    case LGM:   // aux: the violation of the domain
        r = aux >= 1e-30 ? aux : f;
        return aux >= 1e-30 ? OPERROR : OPDONE;
    case PBN: case PFS: case PFD: acc += aux; return negres(rule, f, r);
    default: acc += aux; return penalty(f, r);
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

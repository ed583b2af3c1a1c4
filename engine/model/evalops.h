// The value of one operation of the compiled code on known operands, under the domain rule of
// its caller: the executor leaves an operation outside its domain unfolded (the first operand
// stands), the row evaluator reports it with a measure of the violation.
#pragma once
#include <cstdint>
#include "model/modcod.h"
#include "core/context.h"

enum class OpRule : int32_t { Executor, Evaluator };

// Outcome of opval.
enum : int32_t { OPDONE = 0, OPNOFOLD = -1, OPFINAN = 1, OPERROR = 5, OPNONE = 9 };

// opval - computes operation code on the n operands a[0..n-1] (first pushed first). Result in
// r on OPDONE; the measure in r on OPERROR; r untouched on OPNOFOLD and OPFINAN. acc grows by
// the auxiliary result of the kernels and the arguments of @PSN and @SIGN. OPNONE for codes
// that are not operations.
int32_t opval(TVRTYPE& ctx, int32_t code, const double* a, int32_t n, OpRule rule, double& r, double& acc);

// Operands taken by operation code (n-ary codes: -1, the inline count), or 0 for none.
inline int32_t oparity(int32_t code) {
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

// RANDU - uniform number in (0, 1) from the seed; the seed becomes its fractional part.
void RANDU(double& seed, double& result);

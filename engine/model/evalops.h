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
    case NEGATE: case NOT: return 1;
    // the @functions: the arity of their row of operations.def
#define OP(...)
#define FN(name, code, arity, inl, coupling, linear, text, token, ename, ...) case ename: return arity;
#include "operations.def"
#undef OP
#undef FN
    default: return code >= ADD && code <= MIN ? 2 : 0;
    }
}

// RANDU - uniform number in (0, 1) from the seed; the seed becomes its fractional part.
void RANDU(double& seed, double& result);

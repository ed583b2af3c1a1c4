// tavops.h - the operations library: the solver instruction codes, their names and arities,
// and the numeric value of one operation under a chosen domain rule.
#pragma once
#include <cmath>
#include <cstdint>

namespace tavops {

// Solver instruction codes: 0 and 1000 + i, one per row of operations.def.
enum Op : int32_t {
#define OP(name, code, ...) name = code,
#define FN(name, code, ...) name = code,
#include "operations.def"
#undef OP
#undef FN
};
constexpr int32_t OP_FIRST = 1001;
// OP_LAST - the highest code: the last row of operations.def.
constexpr int32_t OP_LAST = 1000 + 0
#define OP(...) + 1
#define FN(...) + 1
#include "operations.def"
#undef OP
#undef FN
    - 1;   // NOOP is a row but not one of 1001 on

// Domain rule: what an operation does outside its function's domain.
enum class Rule {
  Executor,   // leave the operation unfolded: the first operand stands (status NotFolded)
  Evaluator,  // arithmetic error with a measure of the violation (status Domain)
  Point       // as Evaluator, but a power beyond INFVAL whose double value is finite is that
              // value: the solvers' evaluation at their iterates, where a large base is data
};

enum Status : int32_t {
  Ok = 0,
  Financial = 1,     // financial function with a negative argument
  Domain = 5,        // arithmetic error; the result holds the measure
  NotFolded = -1,    // executor rule: no value computed
  Unavailable = -2   // the operation needs a kernel or a call-back this library lacks
};

constexpr double INFVAL = 1e30;

// opName - the 16-character-style name of a code ("" for codes outside the table).
const char* opName(int32_t code);
// opCode - the code of a name (case-sensitive), or -1.
int32_t opCode(const char* name);
// opArity - stack operands taken (-1: given by the inline operand; -2: not evaluated here).
int32_t opArity(int32_t code);
// opHasInline - true for the codes followed by one inline operand word.
bool opHasInline(int32_t code);
// opCoupling - how the second derivatives of a code couple its operands: 0 none (linear or
// piecewise constant), 1 the first with the second (a product), 2 the first with the second
// and the second with itself (a quotient), 3 every operand with every other and itself; 3 for
// codes outside the table.
int32_t opCoupling(int32_t code);
// opLinear - true for a code whose value is affine in its operands taken together (a constant
// plus a multiple of each): the loader keeps a row of such codes over linear terms linear.
bool opLinear(int32_t code);
// apply - the value of code on n operands (first pushed first) under the rule.
Status apply(int32_t code, const double* args, int32_t n, Rule rule, double* result);
// saturations - this thread's count of the values apply held at a limit rather than computed
// (@EXP of more than ln 1E30 gives 1E30): a caller that must know that the values it read are
// the functions' own (a direction followed out to show growth without end) reads it before
// and after.
long& saturations();

// powValue - base ^ e once its domain and range are checked: a square as the product (and the
// first power as the base), exact and quick; any other power by the C library.
inline double powValue(double base, double e) {
  return e == 2 ? base * base : e == 1 ? base : std::pow(base, e);
}

// randUniform - the @RAND value of a seed: two Lehmer steps modulo 2^31 - 1 from the seed's
// fractional part, a number in (0, 1). Piecewise constant in the seed.
double randUniform(double seed);

// opPartial - exact derivative of r = op(a[0..k-1]) with respect to operand i (0 for the
// piecewise-constant codes; not for USER).
double opPartial(int32_t op, const double* a, int32_t k, double r, int32_t i);
// opIsKernel - true for the probability and queueing kernel codes (PSN, PSL, LGM, PEL, PEB,
// PPS, PPL, PTD, PCX, PBN, PFS, PFD, PHG).
bool opIsKernel(int32_t op);
// kernelValue - a kernel code's value on its operands as the code pushes them (the order in
// which the model's function takes its arguments), each handed to the kernel in the kernel's own
// order; aux is the kernel's second result (for LGM the violation of its domain). Each caller
// applies its own domain rule. False for a code that is no kernel.
bool kernelValue(int32_t op, const double* a, double& value, double& aux);
// kernelApply - a kernel code's value on its operands (as pushed); Domain with the measure in
// *r for an argument outside its domain.
Status kernelApply(int32_t op, const double* a, double* r);
// kernelPartial - d/d a[t] of a kernel code on k operands by central differences.
double kernelPartial(int32_t op, const double* a, int32_t k, int32_t t);

}  // namespace tavops

#include <vector>

namespace tavops {

// USER instructions during an evaluation: count arguments in, one value out; nonzero result
// means the user function failed.
struct UserFunc {
  int (*fn)(void* data, int32_t count, const double* args, double* result) = nullptr;
  void* data = nullptr;
};

// Scratch of evalCode, reused between calls so that evaluations allocate nothing once warm.
struct EvalScratch {
  std::vector<double> val, adj, args;
  std::vector<int32_t> op, col, argBeg, argCnt, argNode, stack;
};

enum EvalStatus : int32_t {
  EvalOk = 0,
  EvalFinancial = 1,     // financial function with a negative argument
  EvalDomain = 5,        // arithmetic error; *value holds the measure
  EvalUser = 6,          // the user function failed or is missing
  EvalUnavailable = -2,  // a code this library cannot evaluate (kernels)
  EvalBadCode = -3       // malformed code: stack, operand or index out of range
};

// evalCode - the value of one row's postfix code at x and, when grad is not null, its first
// derivatives by reverse accumulation, added into grad[0..n-1]. The Point rule decides domain
// errors. Derivatives of USER values are central differences; the others are exact.
EvalStatus evalCode(const int32_t* code, int32_t len, const double* nums, int32_t nnums,
                    const double* x, int32_t n, const UserFunc* user, EvalScratch& s,
                    double* value, double* grad);
// tapeGradient - the first derivatives of the code that the last successful evalCode on s
// evaluated, at its point, added into grad: its reverse sweep alone.
EvalStatus tapeGradient(const UserFunc* user, EvalScratch& s, double* grad);

}  // namespace tavops

// tavops.cpp - numeric operations shared by the row evaluation paths.
#include "tavops.h"

#include <cmath>
#include <cstring>

namespace tavops {
namespace {

struct OpInfo {
  const char* name;
  int32_t code;
  int32_t arity;  // -1 inline count, -2 not evaluated here
  bool inlineOperand;
  int32_t coupling;
  bool linear;
};

// OPS - the rows of operations.def, in code order.
constexpr OpInfo OPS[] = {
#define OP(name, code, arity, inl, coupling, linear) {#name, code, arity, inl, coupling, linear != 0},
#define FN(name, code, arity, inl, coupling, linear, ...) {#name, code, arity, inl, coupling, linear != 0},
#include "operations.def"
#undef OP
#undef FN
};
constexpr int32_t NOPS = static_cast<int32_t>(sizeof OPS / sizeof OPS[0]);

// inCodeOrder - the rows run NOOP (0), then 1001, 1002, ... without a gap.
constexpr bool inCodeOrder() {
  for (int32_t i = 0; i < NOPS; ++i)
    if (OPS[i].code != (i == 0 ? 0 : 1000 + i)) return false;
  return true;
}
static_assert(inCodeOrder(), "operations.def: the rows must run NOOP = 0, then 1001, 1002, ... in order");
static_assert(OP_LAST == 1000 + NOPS - 1, "operations.def: OP_LAST is not the last row's code");

// slot - table index of a code, or -1.
int32_t slot(int32_t code) {
  if (code == NOOP) return 0;
  if (code >= OP_FIRST && code <= OP_LAST) return code - 1000;
  return -1;
}

// domain - the outcome of an argument outside the domain under the rule.
Status domain(Rule rule, double measure, double first, double* result) {
  if (rule == Rule::Executor) {
    *result = first;
    return NotFolded;
  }
  *result = measure;
  return Domain;
}

// power - a ^ b with the overflow and negative-base rules on single-precision copies.
Status power(double a, double b, Rule rule, double* result) {
  float af = static_cast<float>(a), bf = static_cast<float>(b);
  if (std::fabs(af) <= 1e-30f) {
    if (b <= 1e-30 && rule != Rule::Executor)
      return domain(rule, (std::fabs(a) - 0.125) * (std::fabs(b) - 0.125), a, result);
    *result = a;
    return rule == Rule::Executor ? NotFolded : Ok;
  }
  bool negate = false;
  double base = a;
  if (af < 0) {
    base = std::fabs(a);
    af = std::fabs(af);
    float r = std::fabs(std::fmod(bf, 2.0f));
    if (r == 1.0f)
      negate = true;
    else if (r != 0.0f)
      return domain(rule, std::fabs(a) + 1, a, result);
  }
  double value;
  if (std::fabs(bf) <= 1.0f) {
    value = powValue(base, b);
  } else {
    double B = static_cast<double>(std::fabs(af));
    double Bp = B < 1 ? 1 / B : B;
    double E = static_cast<double>(std::fabs(bf));
    double t = E / std::log(INFVAL);
    if ((1 + Bp / 4) * t <= 1 || std::log(Bp) * t <= 1)
      value = powValue(base, b);
    else if (std::fabs(af) <= 1)
      value = 0;
    else if (rule != Rule::Point || !std::isfinite(value = powValue(base, b)))
      return domain(rule, -E * std::log(static_cast<double>(std::fabs(af))), a, result);
  }
  *result = negate ? -value : value;
  return Ok;
}

}  // namespace

// opName - see tavops.h.
const char* opName(int32_t code) {
  int32_t s = slot(code);
  return s < 0 ? "" : OPS[s].name;
}

// opCode - see tavops.h.
int32_t opCode(const char* name) {
  for (const OpInfo& op : OPS)
    if (std::strcmp(op.name, name) == 0) return op.code;
  return -1;
}

// opArity - see tavops.h.
int32_t opArity(int32_t code) {
  int32_t s = slot(code);
  return s < 0 ? -2 : OPS[s].arity;
}

// opHasInline - see tavops.h.
bool opHasInline(int32_t code) {
  int32_t s = slot(code);
  return s >= 0 && OPS[s].inlineOperand;
}

// opCoupling - see tavops.h.
int32_t opCoupling(int32_t code) {
  int32_t s = slot(code);
  return s < 0 ? 3 : OPS[s].coupling;
}

// opLinear - see tavops.h.
bool opLinear(int32_t code) {
  const int32_t s = slot(code);
  return s >= 0 && OPS[s].linear;
}

// randUniform - see tavops.h (Schrage's method keeps the products within 64 bits).
double randUniform(double seed) {
  double fr = std::fmod(std::fabs(seed), 1.0);
  constexpr int64_t M = 2147483647;
  int64_t k = static_cast<int64_t>(fr * 2147483648.0);
  if (k < 1 || k > M - 1) k = 1;
  auto step = [](int64_t s, int64_t a, int64_t q, int64_t rr) {
    int64_t t = a * (s % q) - rr * (s / q);
    return t < 0 ? t + M : t;
  };
  k = step(k, 21309, 100778, 5245);
  k = step(k, 34865, 61594, 8837);
  return static_cast<double>(k) / 2147483648.0;
}

// saturations - see tavops.h. The count lives in the static thread-local block even where this
// code is part of a module loaded at run time: a dynamic one trips the sanitizers' leak checker.
long& saturations() {
  thread_local long count __attribute__((tls_model("initial-exec"))) = 0;
  return count;
}

// apply - see tavops.h; folds exactly as the row evaluator does.
Status apply(int32_t code, const double* v, int32_t n, Rule rule, double* r) {
  const double lninf = std::log(INFVAL);
  switch (code) {
    case PLUS: *r = v[0] + v[1]; return Ok;
    case MINUS: *r = v[0] - v[1]; return Ok;
    case MULTIPLY: *r = v[0] * v[1]; return Ok;
    case DIVIDE:
      if (std::fabs(v[1]) < 1e-30) return domain(rule, std::fabs(v[1]) + 1, v[0], r);
      *r = v[0] / v[1];
      return Ok;
    case POWER: return power(v[0], v[1], rule, r);
    case EQUAL: *r = v[0] == v[1]; return Ok;
    case NOTEQUAL: *r = v[0] != v[1]; return Ok;
    case LTOREQ: *r = v[0] <= v[1]; return Ok;
    case GTOREQ: *r = v[0] >= v[1]; return Ok;
    case LTHAN: *r = v[0] < v[1]; return Ok;
    case GTHAN: *r = v[0] > v[1]; return Ok;
    case AND: *r = (v[0] == 1 && v[1] == 1); return Ok;
    case OR: *r = (v[0] == 1 || v[1] == 1); return Ok;
    case NOT: *r = v[0] == 0; return Ok;
    case NEGATE: *r = -v[0]; return Ok;
    case ABS: *r = std::fabs(v[0]); return Ok;
    case LN:
      if (v[0] < 1e-30) return domain(rule, std::fabs(v[0]) + 1, v[0], r);
      *r = std::log(v[0]);
      return Ok;
    case SIN: *r = std::sin(v[0]); return Ok;
    case COS: *r = std::cos(v[0]); return Ok;
    case TAN: *r = std::tan(v[0]); return Ok;
    case EXP:
      if (v[0] >= lninf) ++saturations();
      *r = v[0] <= -lninf ? 1 / INFVAL : v[0] >= lninf ? INFVAL : std::exp(v[0]);
      return Ok;
    case IF: *r = v[0] != 0 ? v[1] : v[2]; return Ok;
    case SIGN: *r = v[0] < 0 ? -1 : 1; return Ok;
    case FLOOR:
      *r = std::fabs(v[0]) > 2147483640.0 ? v[0] : std::trunc(v[0]);
      return Ok;
    case FPA:
      if (v[0] < 0 || v[1] < 0) {
        *r = v[0];
        return rule == Rule::Executor ? NotFolded : Financial;
      }
      *r = v[0] == 0 ? v[1] : (1 - std::pow(1 + v[0], -v[1])) / v[0];
      return Ok;
    case FPL:
      if (v[0] < 0 || v[1] < 0) {
        *r = v[0];
        return rule == Rule::Executor ? NotFolded : Financial;
      }
      *r = std::pow(1 + v[0], -v[1]);
      return Ok;
    case WRAP: {
      if (v[1] < 1e-30) return domain(rule, std::fabs(v[1]) + 1, v[0], r);
      double t = std::fmod(v[0] - 1, v[1]) + 1;
      *r = t < 1 ? t + v[1] : t;
      return Ok;
    }
    case RAND: *r = randUniform(v[0]); return Ok;
    case MIN:
    case MAX: {
      if (n < 1) return Unavailable;
      double best = v[0];
      for (int32_t i = 1; i < n; ++i)
        if (code == MAX ? v[i] > best : v[i] < best) best = v[i];
      *r = best;
      return Ok;
    }
    default: return Unavailable;
  }
}

}  // namespace tavops

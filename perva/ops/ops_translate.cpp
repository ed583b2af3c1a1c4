// ops_translate.cpp - instruction values under the row translator's domain rule.
#include "ops_translate.h"

#include <cmath>

namespace tavops {
namespace {

// fail - an arithmetic error with the measure of the violation.
Status fail(double measure, double* result) {
  *result = measure;
  return Domain;
}

// powr - a ^ b: a zero base needs a positive exponent, a negative base a whole one, and the
// power must not overflow.
Status powr(double a, double b, double* result) {
  const double L = std::log(INFVAL);
  double aa = std::fabs(a);
  if (aa <= 1e-30) {
    if (b > 1e-30) {
      *result = 0.0;
      return Ok;
    }
    return fail(aa + 1, result);
  }
  bool negate = false;
  if (a < 0) {
    double r = std::fmod(b, 2.0);
    if (r == 1.0 || r == -1.0)
      negate = true;
    else if (r != 0.0)
      return fail(aa + 1, result);
  }
  double ab = std::fabs(b), value;
  if (ab <= 1) {
    value = powValue(aa, b);
  } else {
    double A = aa > 1 ? aa : 1 / aa;
    if ((ab / L) * (1 + A / 4) <= 1 || ab * std::log(A) <= L)
      value = powValue(aa, b);
    else if (aa > 1)
      return fail(ab * std::log(aa), result);
    else
      value = 0.0;
  }
  *result = negate ? -value : value;
  return Ok;
}

// nonneg - a kernel's result, an error when it is negative.
Status nonneg(double f, double* result) {
  if (f < 0) return fail(f, result);
  *result = f;
  return Ok;
}

// penalty - a kernel's result, an error when it is -1e-30 or less.
Status penalty(double f, double* result) {
  if (f <= -1e-30) return fail(f, result);
  *result = f;
  return Ok;
}

}  // namespace

Status translate(int32_t code, const double* v, int32_t n, double* r) {
  double f = 0, aux = 0;
  switch (code) {
    case POWER: return powr(v[0], v[1], r);
    case EXP: {
      const double L = std::log(INFVAL);
      if (v[0] <= -L || v[0] >= L) return fail(std::fabs(v[0]), r);
      *r = std::exp(v[0]);
      return Ok;
    }
    case FLOOR:
      if (std::fabs(v[0]) > 2147483640.0) return fail(std::fabs(v[0]), r);
      *r = std::trunc(v[0]);
      return Ok;
    case FPA:
    case FPL:
      if (v[0] < 0 || v[1] < 0) return fail(std::fabs(v[0]) + std::fabs(v[1]), r);
      return apply(code, v, n, Rule::Evaluator, r);
    case PSN:
    case PSL:
      kernelValue(code, v, f, aux);
      *r = f;
      return Ok;
    case PBN:
    case PFS:
    case PFD:
      kernelValue(code, v, f, aux);
      return nonneg(f, r);
    case PEL:
    case PEB:
    case PPS:
    case PPL:
    case PTD:
    case PCX:
    case PHG:
      kernelValue(code, v, f, aux);
      return penalty(f, r);
    case LGM:   // aux: the violation of the domain
      kernelValue(code, v, f, aux);
      if (aux != 0) return fail(aux, r);
      *r = f;
      return Ok;
    case USER:
    case PUSHNUM:
    case PUSHVAR:
      return Unavailable;
    default:
      return apply(code, v, n, Rule::Evaluator, r);
  }
}

}  // namespace tavops

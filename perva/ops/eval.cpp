// eval.cpp - values and exact first derivatives of postfix instruction code.
#include <cmath>

#include "tavops.h"

namespace tavops {

// opPartial - derivative of node value r = op(a[0..k-1]) with respect to operand i.
double opPartial(int32_t op, const double* a, int32_t k, double r, int32_t i) {
  const double lninf = std::log(INFVAL);
  switch (op) {
    case PLUS: return 1;
    case MINUS: return i == 0 ? 1 : -1;
    case MULTIPLY: return i == 0 ? a[1] : a[0];
    case DIVIDE: return i == 0 ? 1 / a[1] : -a[0] / (a[1] * a[1]);
    case POWER:
      if (i == 0) return a[1] == 0 ? 0 : a[1] * powValue(a[0], a[1] - 1);
      return a[0] > 0 ? r * std::log(a[0]) : 0;
    case NEGATE: return -1;
    case ABS: return a[0] > 0 ? 1 : a[0] < 0 ? -1 : 0;
    case LN: return 1 / a[0];
    case SIN: return std::cos(a[0]);
    case COS: return -std::sin(a[0]);
    case TAN: {
      double c = std::cos(a[0]);
      return 1 / (c * c);
    }
    case EXP: return (a[0] <= -lninf || a[0] >= lninf) ? 0 : r;
    case IF: return i == 0 ? 0 : ((a[0] != 0) == (i == 1) ? 1 : 0);
    case MIN:
    case MAX: {
      // the first operand that holds the result carries the derivative
      for (int32_t t = 0; t < k; ++t)
        if (a[t] == r) return t == i ? 1 : 0;
      return 0;
    }
    case WRAP:
      // r = i - q n for a whole q
      return i == 0 ? 1 : (r - a[0]) / a[1];
    case FPA: {
      double rate = a[0], per = a[1];
      if (rate == 0) return i == 0 ? -per * (per + 1) / 2 : 1;
      double d = std::pow(1 + rate, -per);
      if (i == 1) return d * std::log(1 + rate) / rate;
      return (per * d / (1 + rate) * rate - (1 - d)) / (rate * rate);
    }
    case FPL: {
      double d = std::pow(1 + a[0], -a[1]);
      return i == 0 ? -a[1] * d / (1 + a[0]) : -d * std::log(1 + a[0]);
    }
    default: return 0;  // comparisons, logic, SIGN, FLOOR: piecewise constant
  }
}

// opIsKernel - true for the probability and queueing kernels.
bool opIsKernel(int32_t op) {
  switch (op) {
    case PSN: case PSL: case LGM: case PEL: case PEB: case PPS: case PPL: case PTD: case PCX:
    case PBN: case PFS: case PFD: case PHG: return true;
    default: return false;
  }
}

// kernelApply - the value of a kernel code on its operands in the order the code takes them;
// a result at or below -1e-30 (a violation above 1e-30 for LGM) is a domain error.
Status kernelApply(int32_t op, const double* a, double* r) {
  double f = 0, aux = 0;
  if (!kernelValue(op, a, f, aux)) return Unavailable;
  if (op == LGM) {   // aux: the violation of the domain
    *r = aux >= 1e-30 ? aux : f;
    return aux >= 1e-30 ? Domain : Ok;
  }
  *r = f;
  return f <= -1e-30 && op != PSL ? Domain : Ok;
}

// kernelPartial - d/d a[t] of a kernel by central differences (0 where a side fails).
double kernelPartial(int32_t op, const double* a, int32_t k, int32_t t) {
  double b[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < k && i < 4; ++i) b[i] = a[i];
  double h = 1e-6 * std::max(1.0, std::fabs(a[t])), hi, lo;
  b[t] = a[t] + h;
  if (kernelApply(op, b, &hi) != Ok) return 0;
  b[t] = a[t] - h;
  if (kernelApply(op, b, &lo) != Ok) return 0;
  return (hi - lo) / (2 * h);
}

EvalStatus evalCode(const int32_t* code, int32_t len, const double* nums, int32_t nnums,
                    const double* x, int32_t n, const UserFunc* user, EvalScratch& s,
                    double* value, double* grad) {
  s.val.clear(); s.op.clear(); s.col.clear(); s.argBeg.clear(); s.argCnt.clear();
  s.argNode.clear(); s.stack.clear();
  // a node per code word at most, and an operand per node at most: room for a long row at
  // once, not grown and copied step by step
  if (s.val.capacity() < (size_t)len) {
    s.val.reserve(len); s.op.reserve(len); s.col.reserve(len); s.argBeg.reserve(len);
    s.argCnt.reserve(len); s.argNode.reserve(len); s.stack.reserve(len);
  }
  auto node = [&](int32_t op, double v, int32_t col, int32_t k) {
    s.op.push_back(op);
    s.val.push_back(v);
    s.col.push_back(col);
    s.argBeg.push_back((int32_t)s.argNode.size() - k);
    s.argCnt.push_back(k);
    s.stack.push_back((int32_t)s.val.size() - 1);
  };
  for (int32_t p = 0; p < len; ++p) {
    int32_t op = code[p];
    int32_t inl = 0;
    if (opHasInline(op)) {
      if (p + 1 >= len) return EvalBadCode;
      inl = code[++p];
    }
    if (op == NOOP) continue;
    if (op == PUSHNUM) {
      if (inl < 0 || inl >= nnums) return EvalBadCode;
      node(PUSHNUM, nums[inl], -1, 0);
      continue;
    }
    if (op == PUSHVAR) {
      if (inl < 0 || inl >= n) return EvalBadCode;
      node(PUSHVAR, x[inl], inl, 0);
      continue;
    }
    int32_t arity = opArity(op);
    if (arity == -2) return op >= OP_FIRST && op <= OP_LAST ? EvalUnavailable : EvalBadCode;
    int32_t k = arity == -1 ? inl : arity;
    if (k < 0 || (size_t)k > s.stack.size()) return EvalBadCode;
    s.args.resize(k);
    for (int32_t t = 0; t < k; ++t) {
      int32_t id = s.stack[s.stack.size() - k + t];
      s.argNode.push_back(id);
      s.args[t] = s.val[id];
    }
    s.stack.resize(s.stack.size() - k);
    double r = 0;
    if (op == USER) {
      if (!user || !user->fn || user->fn(user->data, k, s.args.data(), &r) != 0) return EvalUser;
    } else if (opIsKernel(op)) {
      if (kernelApply(op, s.args.data(), &r) != Ok) {
        *value = r;
        return EvalDomain;
      }
    } else {
      Status st = apply(op, s.args.data(), k, Rule::Point, &r);
      if (st == Unavailable) return EvalUnavailable;
      if (st != Ok) {
        *value = r;
        return st == Financial ? EvalFinancial : EvalDomain;
      }
    }
    node(op, r, -1, k);
  }
  if (s.stack.size() != 1) return EvalBadCode;
  *value = s.val[s.stack[0]];
  return grad ? tapeGradient(user, s, grad) : EvalOk;
}

EvalStatus tapeGradient(const UserFunc* user, EvalScratch& s, double* grad) {
  const int32_t root = s.stack[0];
  s.adj.assign(s.val.size(), 0.0);
  s.adj[root] = 1;
  for (int32_t i = root; i >= 0; --i) {
    double a = s.adj[i];
    if (a == 0) continue;
    if (s.op[i] == PUSHVAR) {
      grad[s.col[i]] += a;
      continue;
    }
    int32_t k = s.argCnt[i], b = s.argBeg[i];
    if (k == 0) continue;
    s.args.resize(k);
    for (int32_t t = 0; t < k; ++t) s.args[t] = s.val[s.argNode[b + t]];
    for (int32_t t = 0; t < k; ++t) {
      if (s.op[s.argNode[b + t]] == PUSHNUM) continue;  // a number needs no derivative
      double d;
      if (s.op[i] == USER) {
        double h = 1e-6 * std::max(1.0, std::fabs(s.args[t])), lo, hi, save = s.args[t];
        s.args[t] = save + h;
        if (user->fn(user->data, k, s.args.data(), &hi) != 0) return EvalUser;
        s.args[t] = save - h;
        if (user->fn(user->data, k, s.args.data(), &lo) != 0) return EvalUser;
        s.args[t] = save;
        d = (hi - lo) / (2 * h);
      } else if (opIsKernel(s.op[i])) {
        d = kernelPartial(s.op[i], s.args.data(), k, t);
      } else {
        d = opPartial(s.op[i], s.args.data(), k, s.val[i], t);
      }
      s.adj[s.argNode[b + t]] += a * d;
    }
  }
  return EvalOk;
}

}  // namespace tavops

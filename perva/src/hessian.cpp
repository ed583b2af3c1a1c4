// hessian.cpp - second derivatives of a row's instruction code by forward-over-reverse
// accumulation over the tape that the evaluation leaves behind.
#include <cmath>

#include "model.h"
#include "nlp.h"

namespace {

using namespace tavops;

// UserCall - USER instructions of the row, differentiated by central differences.
struct UserCall {
  pvModelRec& m;
  // value - the user function at args; false when it fails.
  bool value(std::vector<double>& a, double* r) const {
    return m.userfn && m.userfn(&m, (int)a.size(), a.data(), m.userdata, r) == 0;
  }
  // first - d/d a[t] by central differences.
  bool first(std::vector<double>& a, int t, double* d) const {
    double save = a[t], h = 1e-6 * std::max(1.0, std::fabs(save)), hi, lo;
    a[t] = save + h;
    bool ok = value(a, &hi);
    a[t] = save - h;
    ok = ok && value(a, &lo);
    a[t] = save;
    *d = (hi - lo) / (2 * h);
    return ok;
  }
  // second - d2/(d a[t] d a[s]) by central differences of the first derivative.
  bool second(std::vector<double>& a, int t, int s, double* d) const {
    double save = a[s], h = 1e-4 * std::max(1.0, std::fabs(save)), hi, lo;
    a[s] = save + h;
    bool ok = first(a, t, &hi);
    a[s] = save - h;
    ok = ok && first(a, t, &lo);
    a[s] = save;
    *d = (hi - lo) / (2 * h);
    return ok;
  }
};

// secondPartial - d2 r / (d a[t] d a[s]) of one operation, exact where the operation has a
// closed form (finite differences of the exact first derivative for the annuity factor).
double secondPartial(int32_t op, const double* a, int32_t k, double r, int t, int s) {
  switch (op) {
    case MULTIPLY: return t != s ? 1 : 0;
    case DIVIDE:
      if (t == 0 && s == 0) return 0;
      if (t != s) return -1 / (a[1] * a[1]);
      return 2 * a[0] / (a[1] * a[1] * a[1]);
    case POWER: {
      double b = a[1];
      if (t == 0 && s == 0) return b == 0 || b == 1 ? 0 : b * (b - 1) * std::pow(a[0], b - 2);
      if (a[0] <= 0) return 0;
      double l = std::log(a[0]);
      if (t != s) return std::pow(a[0], b - 1) * (1 + b * l);
      return r * l * l;
    }
    case LN: return -1 / (a[0] * a[0]);
    case SIN: return -std::sin(a[0]);
    case COS: return -std::cos(a[0]);
    case TAN: return 2 * r * (1 + r * r);
    case EXP: return opPartial(EXP, a, k, r, 0);
    case FPL: {
      double q = 1 + a[0], l = std::log(q);
      if (t == 0 && s == 0) return a[1] * (a[1] + 1) * std::pow(q, -a[1] - 2);
      if (t != s) return std::pow(q, -a[1] - 1) * (a[1] * l - 1);
      return r * l * l;
    }
    case FPA: {
      double b[2] = {a[0], a[1]}, h = 1e-6 * std::max(1.0, std::fabs(a[s])), hi, lo, v;
      b[s] = a[s] + h;
      tavops::apply(FPA, b, 2, Rule::Evaluator, &v);
      hi = opPartial(FPA, b, 2, v, t);
      b[s] = a[s] - h;
      tavops::apply(FPA, b, 2, Rule::Evaluator, &v);
      lo = opPartial(FPA, b, 2, v, t);
      return (hi - lo) / (2 * h);
    }
    default: return 0;  // linear or piecewise constant
  }
}

// kernelSecond - d2/(d a[t] d a[s]) of a kernel by central differences of its first
// derivative.
double kernelSecond(int32_t op, std::vector<double>& a, int t, int s) {
  double save = a[s], h = 1e-4 * std::max(1.0, std::fabs(save));
  a[s] = save + h;
  double hi = kernelPartial(op, a.data(), (int32_t)a.size(), t);
  a[s] = save - h;
  double lo = kernelPartial(op, a.data(), (int32_t)a.size(), t);
  a[s] = save;
  return (hi - lo) / (2 * h);
}

}  // namespace

int rowHessian(pvModelRec& m, int row, const double* x, const int* cols, int k, double w,
               double* out) {
  if (k == 0 || w == 0) return 0;
  double value;
  int err = evalRow(m, row, x, &value, nullptr);
  if (err) return err;
  EvalScratch& s = m.scratch;
  const int N = (int)s.val.size();
  if (N == 0) return 0;
  // position of each column in cols
  std::vector<int>& pos = m.hessPos;
  if ((int)pos.size() != m.n) pos.assign(m.n, -1);
  for (int a = 0; a < k; ++a) pos[cols[a]] = a;
  UserCall user{m};
  // first partials of every operand, and the adjoints
  std::vector<double> pd(s.argNode.size()), adj(N, 0.0), dot(N), adot(N), args;
  for (int i = 0; i < N; ++i) {
    int32_t kk = s.argCnt[i], b = s.argBeg[i];
    if (kk == 0) continue;
    args.resize(kk);
    for (int t = 0; t < kk; ++t) args[t] = s.val[s.argNode[b + t]];
    for (int t = 0; t < kk; ++t) {
      if (s.op[i] == USER) {
        if (!user.first(args, t, &pd[b + t])) return PVERR_NUMERIC;
      } else if (opIsKernel(s.op[i])) {
        pd[b + t] = kernelPartial(s.op[i], args.data(), kk, t);
      } else {
        pd[b + t] = opPartial(s.op[i], args.data(), kk, s.val[i], t);
      }
    }
  }
  const int root = N - 1;
  adj[root] = 1;
  for (int i = root; i >= 0; --i) {
    if (adj[i] == 0) continue;
    for (int t = 0, b = s.argBeg[i]; t < s.argCnt[i]; ++t) adj[s.argNode[b + t]] += adj[i] * pd[b + t];
  }
  int result = 0;
  for (int c = 0; c < k && !result; ++c) {
    // tangent along column cols[c]
    for (int i = 0; i < N; ++i) {
      if (s.op[i] == PUSHVAR) {
        dot[i] = s.col[i] == cols[c] ? 1 : 0;
        continue;
      }
      double d = 0;
      for (int t = 0, b = s.argBeg[i]; t < s.argCnt[i]; ++t) d += pd[b + t] * dot[s.argNode[b + t]];
      dot[i] = d;
    }
    std::fill(adot.begin(), adot.end(), 0.0);
    for (int i = root; i >= 0; --i) {
      if (s.op[i] == PUSHVAR) {
        int a = pos[s.col[i]];
        if (a >= c && adot[i] != 0) out[a * (a + 1) / 2 + c] += w * adot[i];
        continue;
      }
      int32_t kk = s.argCnt[i], b = s.argBeg[i];
      if (kk == 0) continue;
      bool curved = adj[i] != 0;
      if (curved) {
        args.resize(kk);
        for (int t = 0; t < kk; ++t) args[t] = s.val[s.argNode[b + t]];
      }
      for (int t = 0; t < kk; ++t) {
        double v = adot[i] * pd[b + t];
        if (curved)
          for (int q = 0; q < kk; ++q) {
            double dq = dot[s.argNode[b + q]];
            if (dq == 0) continue;
            double h;
            if (s.op[i] == USER) {
              if (!user.second(args, t, q, &h)) { result = PVERR_NUMERIC; break; }
            } else if (opIsKernel(s.op[i])) {
              h = kernelSecond(s.op[i], args, t, q);
            } else {
              h = secondPartial(s.op[i], args.data(), kk, s.val[i], t, q);
            }
            v += adj[i] * h * dq;
          }
        adot[s.argNode[b + t]] += v;
      }
    }
  }
  for (int a = 0; a < k; ++a) pos[cols[a]] = -1;
  return result;
}

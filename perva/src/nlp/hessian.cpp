// hessian.cpp - second derivatives of a row's instruction code by forward-over-reverse
// accumulation over the tape that the evaluation leaves behind.
#include <algorithm>
#include <cmath>

#include "api/api.h"
#include "input/input.h"
#include "nlp/nlp.h"

namespace pv::nlp {

using api::HessScratch;

using input::evalRow;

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
      if (t == 0 && s == 0) return b == 0 || b == 1 ? 0 : b == 2 ? 2 : b * (b - 1) * std::pow(a[0], b - 2);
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
    default: {
      // linear or piecewise constant: none; any other curved operation without a closed form
      // here: central differences of its exact first derivative, as for the annuity factor
      if (opCoupling(op) == 0 || k < 1) return 0;
      std::vector<double> b(a, a + k);
      double h = 1e-6 * std::max(1.0, std::fabs(a[s])), hi, lo, v;
      b[s] = a[s] + h;
      tavops::apply(op, b.data(), k, Rule::Evaluator, &v);
      hi = opPartial(op, b.data(), k, v, t);
      b[s] = a[s] - h;
      tavops::apply(op, b.data(), k, Rule::Evaluator, &v);
      lo = opPartial(op, b.data(), k, v, t);
      return (hi - lo) / (2 * h);
    }
  }
}

// curvedOp - how an operation's second derivatives couple its operands: the coupling column of
// operations.def (tavops::opCoupling).
int curvedOp(int32_t op) { return tavops::opCoupling(op); }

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

int rowHessian(pvModelRec& m, int row, const double* x, const HessRow& h, double w,
               double* out, bool taped) {
  const int k = (int)h.cols.size();
  if (k == 0 || w == 0) return 0;
  double value;
  int err = taped ? 0 : evalRow(m, row, x, &value, nullptr);
  if (err) return err;
  EvalScratch& s = m.scratch;
  const int N = (int)s.val.size();
  if (N == 0) return 0;
  // the work vectors live with the model: a large row would otherwise ask for fresh pages on
  // every evaluation
  HessScratch& z = m.hess;
  std::vector<int>& pos = z.pos;
  if ((int)pos.size() != m.n) pos.assign(m.n, -1);
  for (int a = 0; a < k; ++a) pos[h.cols[a]] = a;
  struct Unmark {
    std::vector<int>& pos;
    const std::vector<int>& cols;
    ~Unmark() {
      for (int j : cols) pos[j] = -1;
    }
  } unmark{pos, h.cols};
  UserCall user{m};
  const int C = h.ncolor;
  std::vector<char>& live = z.live;  // the node's value depends on a column
  std::vector<double>&pd = z.pd, &adj = z.adj, &dot = z.dot, &adot = z.adot, &acc = z.acc,
      &args = z.args;
  live.resize(N);
  pd.resize(s.argNode.size());
  adj.assign(N, 0.0);
  dot.resize((size_t)N * C);
  adot.assign((size_t)N * C, 0.0);
  acc.assign((size_t)k * C, 0.0);
  // first partials of every operand that depends on a column
  for (int i = 0; i < N; ++i) {
    int32_t kk = s.argCnt[i], b = s.argBeg[i];
    live[i] = s.op[i] == PUSHVAR;
    if (kk == 0) continue;
    args.resize(kk);
    for (int t = 0; t < kk; ++t) {
      args[t] = s.val[s.argNode[b + t]];
      live[i] = live[i] || live[s.argNode[b + t]];
    }
    for (int t = 0; t < kk; ++t) {
      pd[b + t] = 0;
      if (!live[s.argNode[b + t]]) continue;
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
  // tangents along the sums of the columns of each colour, all colours in one sweep
  for (int i = 0; i < N; ++i) {
    double* d = &dot[(size_t)i * C];
    std::fill(d, d + C, 0.0);
    if (s.op[i] == PUSHVAR) {
      int a = pos[s.col[i]];
      if (a >= 0) d[h.color[a]] = 1;
      continue;
    }
    if (!live[i]) continue;
    for (int t = 0, b = s.argBeg[i]; t < s.argCnt[i]; ++t) {
      const double* e = &dot[(size_t)s.argNode[b + t] * C];
      for (int c = 0; c < C; ++c) d[c] += pd[b + t] * e[c];
    }
  }
  // second-order adjoints in one reverse sweep: acc[a][c] becomes (H s_c)[a]
  for (int i = root; i >= 0; --i) {
    const double* ai = &adot[(size_t)i * C];
    if (s.op[i] == PUSHVAR) {
      int a = pos[s.col[i]];
      if (a >= 0)
        for (int c = 0; c < C; ++c) acc[(size_t)a * C + c] += ai[c];
      continue;
    }
    int32_t kk = s.argCnt[i], b = s.argBeg[i];
    if (kk == 0 || !live[i]) continue;
    bool curved = adj[i] != 0 && curvedOp(s.op[i]) != 0;
    if (curved) {
      args.resize(kk);
      for (int t = 0; t < kk; ++t) args[t] = s.val[s.argNode[b + t]];
    }
    for (int t = 0; t < kk; ++t) {
      if (!live[s.argNode[b + t]]) continue;
      double* at = &adot[(size_t)s.argNode[b + t] * C];
      for (int c = 0; c < C; ++c) at[c] += ai[c] * pd[b + t];
      if (!curved) continue;
      for (int q = 0; q < kk; ++q) {
        const double* dq = &dot[(size_t)s.argNode[b + q] * C];
        if (std::all_of(dq, dq + C, [](double v) { return v == 0; })) continue;
        double hh;
        if (s.op[i] == USER) {
          if (!user.second(args, t, q, &hh)) return PVERR_NUMERIC;
        } else if (opIsKernel(s.op[i])) {
          hh = kernelSecond(s.op[i], args, t, q);
        } else {
          hh = secondPartial(s.op[i], args.data(), kk, s.val[i], t, q);
        }
        double f = adj[i] * hh;
        if (f != 0)
          for (int c = 0; c < C; ++c) at[c] += f * dq[c];
      }
    }
  }
  // (H s_c)[a] is H[a][b] for the one column b of colour c that row a of H holds
  for (size_t p = 0; p < h.pairs.size(); ++p)
    out[p] += w * acc[(size_t)h.pairs[p].first * C + h.color[h.pairs[p].second]];
  return 0;
}

void colourHessian(HessRow& h) {
  // distance-2 colouring of the symmetric pattern: two columns sharing a colour are neither
  // adjacent nor have a common neighbour, so each row of H meets a colour at most once
  const int k = (int)h.cols.size();
  std::vector<std::vector<int>> adj(k);
  for (auto& p : h.pairs) {
    adj[p.first].push_back(p.second);
    if (p.first != p.second) adj[p.second].push_back(p.first);
  }
  h.color.assign(k, -1);
  h.ncolor = 0;
  std::vector<int> mark;
  for (int j = 0; j < k; ++j) {
    mark.assign(h.ncolor + 1, 0);
    for (int a : adj[j]) {
      if (h.color[a] >= 0) mark[h.color[a]] = 1;
      for (int b : adj[a])
        if (b != j && h.color[b] >= 0) mark[h.color[b]] = 1;
    }
    int c = 0;
    while (mark[c]) ++c;
    h.color[j] = c;
    h.ncolor = std::max(h.ncolor, c + 1);
  }
}

void rowHessianPattern(const pvModelRec& m, int row, std::vector<std::pair<int, int>>& pairs) {
  pairs.clear();
  int slot = row < 0 ? m.m : row;
  if (slot >= (int)m.rowbeg.size()) return;
  const int* code = m.code.data() + m.rowbeg[slot];
  const int len = m.rowlen[slot];
  // nodes in postfix order: the column of a PUSHVAR, and the first node of each subtree
  std::vector<int> col, first, stack, cols;
  std::vector<int> argFirst, argLast;
  auto depsOf = [&](int from, int to, std::vector<int>& out) {
    out.clear();
    for (int i = from; i <= to; ++i)
      if (col[i] >= 0) out.push_back(col[i]);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  };
  std::vector<int> a, b, u;
  for (int p = 0; p < len; ++p) {
    int32_t op = code[p], inl = 0;
    if (opHasInline(op)) {
      if (p + 1 >= len) return;
      inl = code[++p];
    }
    if (op == NOOP) continue;
    int id = (int)col.size();
    if (op == PUSHNUM || op == PUSHVAR) {
      col.push_back(op == PUSHVAR ? inl : -1);
      first.push_back(id);
      stack.push_back(id);
      continue;
    }
    int32_t ar = opArity(op);
    int k = ar == -1 ? inl : ar;
    if (k < 0 || k > (int)stack.size()) return;
    argFirst.assign(k, 0);
    argLast.assign(k, 0);
    for (int t = 0; t < k; ++t) {
      argLast[t] = stack[stack.size() - k + t];
      argFirst[t] = first[argLast[t]];
    }
    stack.resize(stack.size() - k);
    int kind = curvedOp(op);
    auto cross = [&](const std::vector<int>& x, const std::vector<int>& y) {
      for (int i : x)
        for (int j : y) pairs.push_back({std::max(i, j), std::min(i, j)});
    };
    if (kind == 1 || kind == 2) {
      depsOf(argFirst[0], argLast[0], a);
      depsOf(argFirst[1], argLast[1], b);
      cross(a, b);
      if (kind == 2) cross(b, b);
    } else if (kind == 3 && k > 0) {
      depsOf(argFirst[0], argLast[k - 1], u);
      cross(u, u);
    }
    col.push_back(-1);
    first.push_back(k > 0 ? argFirst[0] : id);
    stack.push_back(id);
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

}  // namespace pv::nlp

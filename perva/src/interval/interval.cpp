// interval.cpp - interval arithmetic with outward rounding over the instruction list.
#include "interval/interval.h"

#include <algorithm>
#include <cmath>

#include "../ops/kernels.h"
#include "../ops/tavops.h"

namespace pv::interval {

using api::QTerm;

namespace {

constexpr double INF = Ival::kInf;
const double PI = std::acos(-1.0);

// out - the interval [a, b] widened outward; the library functions are within an ulp or two.
Ival out(double a, double b, int ulps = 1) {
  for (int k = 0; k < ulps; ++k) {
    a = down(a);
    b = up(b);
  }
  return Ival(std::isnan(a) ? -INF : a, std::isnan(b) ? INF : b);
}

// mulb - a product of two bounds where 0 times an infinity counts 0.
double mulb(double a, double b) { return (a == 0 || b == 0) ? 0.0 : a * b; }

Ival sqr(Ival a) {
  if (a.empty()) return Ival::none();
  double l = std::fabs(a.lo), h = std::fabs(a.hi);
  if (a.lo <= 0 && a.hi >= 0) return Ival(0, up(std::max(l, h) * std::max(l, h)));
  double s = std::min(l, h), b = std::max(l, h);
  return out(s * s, b * b);
}

// powi - a to the whole power k.
Ival powi(Ival a, int k) {
  if (k == 0) return Ival(1);
  if (k == 1) return a;
  if (k < 0) return Ival(1) / powi(a, -k);
  if (k % 2 == 0) {
    Ival s = sqr(a);
    Ival r = out(std::pow(s.lo, k / 2), std::pow(s.hi, k / 2), 2);
    r.lo = std::max(r.lo, 0.0);  // an even power never goes below 0
    return r;
  }
  return out(std::pow(a.lo, k), std::pow(a.hi, k), 2);
}

// mono - an increasing function f over a.
template <class F>
Ival mono(Ival a, F f) {
  if (a.empty()) return Ival::none();
  return out(a.lo == -INF ? f(-1e300) : f(a.lo), a.hi == INF ? f(1e300) : f(a.hi), 2);
}

// expI - the exponential itself, not the evaluator's (which holds it at 1E30 beyond the
// logarithm of that, and at 1E-30 below its negative): a bound on the box holds for the
// model's function, whose values at the caps no point of the search is taken at. The upper
// end keeps the evaluator's 1E-30, which lies above the function there.
Ival expI(Ival a) {
  if (a.empty()) return Ival::none();
  const double lninf = std::log(tavops::INFVAL);
  double lo = a.lo <= -lninf ? 0.0 : std::exp(a.lo);
  double hi = a.hi <= -lninf ? 1 / tavops::INFVAL : a.hi == INF ? INF : std::exp(a.hi);
  if (lo == INF) lo = std::numeric_limits<double>::max();
  Ival r = out(lo, hi, 2);
  r.lo = std::max(r.lo, 0.0);
  return r;
}

// lse - the logarithm of the sum of the exponentials of v, worked out without overflow (the
// largest taken out first); each exponential at least 1E-30 where floor, as the evaluator
// holds it.
double lse(const std::vector<double>& v, bool floor) {
  const double lninf = std::log(tavops::INFVAL);
  double big = -INF;
  for (double x : v) big = std::max(big, floor ? std::max(x, -lninf) : x);
  if (!std::isfinite(big)) return big;
  double sum = 0;
  for (double x : v) sum += std::exp((floor ? std::max(x, -lninf) : x) - big);
  return big + std::log(sum);
}

// lnI - the natural logarithm where it is defined (from 1e-30 up).
Ival lnI(Ival a) {
  a = meet(a, Ival(1e-30, INF));
  if (a.empty()) return Ival::none();
  return out(std::log(a.lo), a.hi == INF ? INF : std::log(a.hi), 2);
}

// sinI - the sine: the ends, and 1 or -1 where a peak lies inside.
Ival sinI(Ival a) {
  if (a.empty()) return Ival::none();
  if (!(a.width() < 2 * PI)) return Ival(-1, 1);
  double lo = std::min(std::sin(a.lo), std::sin(a.hi)), hi = std::max(std::sin(a.lo), std::sin(a.hi));
  // peaks at pi/2 + 2k pi, troughs at -pi/2 + 2k pi
  double k = std::ceil((a.lo - PI / 2) / (2 * PI));
  if (PI / 2 + 2 * PI * k <= a.hi + 1e-12) hi = 1;
  k = std::ceil((a.lo + PI / 2) / (2 * PI));
  if (-PI / 2 + 2 * PI * k <= a.hi + 1e-12) lo = -1;
  Ival r = out(lo, hi, 2);
  return meet(r, Ival(-1, 1));
}

Ival cosI(Ival a) { return sinI(a + Ival(PI / 2 - 1e-16, PI / 2 + 1e-16)); }

Ival tanI(Ival a) {
  if (a.empty()) return Ival::none();
  if (!(a.width() < PI)) return Ival();
  double k = std::ceil((a.lo - PI / 2) / PI);
  if (PI / 2 + PI * k <= a.hi + 1e-12) return Ival();
  return out(std::tan(a.lo), std::tan(a.hi), 2);
}

Ival absI(Ival a) {
  if (a.empty()) return a;
  if (a.lo >= 0) return a;
  if (a.hi <= 0) return -a;
  return Ival(0, std::max(-a.lo, a.hi));
}

// powI - a ^ b under the library's rules: a whole exponent for any base, else a base from 0.
Ival powI(Ival a, Ival b, int* ok) {
  *ok = 1;
  if (b.lo == b.hi && std::isfinite(b.lo)) {
    double e = b.lo;
    if (e == std::round(e) && std::fabs(e) < 1e6) return powi(a, (int)e);
    a = meet(a, Ival(0, INF));
    if (a.empty()) return Ival::none();
    if (e > 0) return out(std::pow(a.lo, e), a.hi == INF ? INF : std::pow(a.hi, e), 2);
    if (a.lo <= 0) return Ival(a.hi == INF ? 0 : down(std::pow(a.hi, e)), INF);
    return out(a.hi == INF ? 0 : std::pow(a.hi, e), std::pow(a.lo, e), 2);
  }
  // a variable exponent: exp(b ln a) where the base is positive
  if (a.lo > 0) return expI(b * lnI(a));
  *ok = 0;
  return Ival();
}

// compare - [0, 1] unless the relation holds (1) or fails (0) all over the box.
Ival compare(int32_t op, Ival a, Ival b) {
  using namespace tavops;
  bool yes = false, no = false;
  switch (op) {
    case LTOREQ: yes = a.hi <= b.lo; no = a.lo > b.hi; break;
    case GTOREQ: yes = a.lo >= b.hi; no = a.hi < b.lo; break;
    case LTHAN: yes = a.hi < b.lo; no = a.lo >= b.hi; break;
    case GTHAN: yes = a.lo > b.hi; no = a.hi <= b.lo; break;
    case EQUAL: yes = a.lo == a.hi && b.lo == b.hi && a.lo == b.lo; no = a.hi < b.lo || b.hi < a.lo; break;
    case NOTEQUAL: no = a.lo == a.hi && b.lo == b.hi && a.lo == b.lo; yes = a.hi < b.lo || b.hi < a.lo; break;
    default: break;
  }
  return yes ? Ival(1) : no ? Ival(0) : Ival(0, 1);
}

// point - true when a holds the single value v.
bool point(Ival a, double v) { return a.lo == v && a.hi == v; }

// kernelRange - the range of a probability or queueing kernel on a box of its operands. Each
// kernel is monotone in most of its operands (a distribution rises with the point where it
// is taken and falls with the parameters that move its mass up); where every operand that
// varies has a known direction the range comes from the two corners giving the least and the
// greatest value, else it is the kernel's whole range. Points outside a kernel's domain have
// no value and count for nothing.
Ival kernelRange(int32_t op, const Ival* a, int k) {
  using namespace tavops;
  Ival whole(0, 1);
  int dir[4] = {0, 0, 0, 0};
  switch (op) {
    case PSN: dir[0] = 1; break;
    case PSL: dir[0] = -1; whole = Ival(0, INF); break;
    case PEB: dir[0] = 1; dir[1] = -1; break;
    case PPS: dir[0] = -1; dir[1] = 1; break;
    // the approximations of these two are not monotone everywhere (the loss levels off far
    // out, the loss probability jumps to 1 at high loads): their whole range
    case PEL: break;
    case PPL: whole = Ival(0, INF); break;
    case PTD:  // (degrees of freedom, t): more freedom moves mass towards 0
      dir[1] = 1;
      dir[0] = a[1].lo >= 0 ? 1 : a[1].hi <= 0 ? -1 : 0;
      break;
    case PCX: dir[0] = -1; dir[1] = 1; break;
    case PBN: dir[0] = -1; dir[1] = -1; dir[2] = 1; break;
    case PFD: dir[2] = 1; break;
    case PHG: dir[0] = 1; dir[1] = -1; dir[2] = -1; dir[3] = 1; break;
    case PFS: whole = Ival(0, INF); break;
    default: return Ival();
  }
  double lo[4], hi[4];
  for (int t = 0; t < k && t < 4; ++t) {
    if (a[t].empty()) return Ival::none();
    if (a[t].lo == a[t].hi) {
      lo[t] = hi[t] = a[t].lo;
      continue;
    }
    // kernels loop over their operands' sizes: far ends get the whole range
    if (dir[t] == 0 || !(std::fabs(a[t].lo) <= 1e6 && std::fabs(a[t].hi) <= 1e6)) return whole;
    lo[t] = dir[t] > 0 ? a[t].lo : a[t].hi;
    hi[t] = dir[t] > 0 ? a[t].hi : a[t].lo;
  }
  double fl, fh;
  if (kernelApply(op, lo, &fl) != Ok || kernelApply(op, hi, &fh) != Ok) return whole;
  if (!std::isfinite(fl) || !std::isfinite(fh) || fl > fh) return whole;
  // a margin for the rounding of the kernels' sums, wider for the chi-square series, which
  // wavers by about 1e-7 where it switches between its forms
  const double g = op == PCX ? 1e-6 : 1e-12;
  Ival r(fl - g * (1 + std::fabs(fl)), fh + g * (1 + std::fabs(fh)));
  return meet(r, Ival(whole.lo - g, whole.hi + g));
}

// lgmI - ln Gamma over a: falling up to its least value near 1.4616, rising beyond.
Ival lgmI(Ival a) {
  const double xm = 1.4616321449683623, fm = -0.12148629053584961;
  a = meet(a, Ival(8e-8, INF));
  if (a.empty()) return Ival::none();
  auto f = [](double v) {
    double r = 0, viol = 0;
    tavops::kernels::GAMLNF(v, r, viol);
    return r;
  };
  double margin = 1e-7;
  if (a.lo >= xm) return Ival(f(a.lo) - margin * (1 + std::fabs(f(a.lo))), a.hi == INF ? INF : f(a.hi) + margin * (1 + std::fabs(f(a.hi))));
  if (a.hi <= xm) return Ival(f(a.hi) - margin * (1 + std::fabs(f(a.hi))), f(a.lo) + margin * (1 + std::fabs(f(a.lo))));
  double top = a.hi == INF ? INF : std::max(f(a.lo), f(a.hi));
  return Ival(fm - margin, top + margin * (1 + std::fabs(top)));
}

// fpaI, fplI - the present value of an annuity and of one payment at rate r over n periods:
// both fall as the rate rises; the annuity rises with n, the single payment falls.
Ival fpaI(Ival r, Ival n) {
  r = meet(r, Ival(0, INF));
  n = meet(n, Ival(0, INF));
  if (r.empty() || n.empty()) return Ival::none();
  auto f = [](double rr, double nn) {
    if (nn == INF) return rr == 0 ? INF : 1 / rr;
    if (rr == INF) return 0.0;
    return rr == 0 ? nn : (1 - std::pow(1 + rr, -nn)) / rr;
  };
  return out(f(r.hi, n.lo), f(r.lo, n.hi), 4);
}
Ival fplI(Ival r, Ival n) {
  r = meet(r, Ival(0, INF));
  n = meet(n, Ival(0, INF));
  if (r.empty() || n.empty()) return Ival::none();
  auto f = [](double rr, double nn) {
    if (nn == 0) return 1.0;
    if (rr == 0) return 1.0;
    if (nn == INF || rr == INF) return 0.0;
    return std::pow(1 + rr, -nn);
  };
  return meet(out(f(r.hi, n.hi), f(r.lo, n.lo), 4), Ival(0, 1));
}

}  // namespace

Ival operator+(Ival a, Ival b) {
  if (a.empty() || b.empty()) return Ival::none();
  return Ival(down(a.lo + b.lo), up(a.hi + b.hi));
}
Ival operator-(Ival a, Ival b) {
  if (a.empty() || b.empty()) return Ival::none();
  return Ival(down(a.lo - b.hi), up(a.hi - b.lo));
}
Ival operator-(Ival a) { return a.empty() ? a : Ival(-a.hi, -a.lo); }
Ival operator*(Ival a, Ival b) {
  if (a.empty() || b.empty()) return Ival::none();
  double p[4] = {mulb(a.lo, b.lo), mulb(a.lo, b.hi), mulb(a.hi, b.lo), mulb(a.hi, b.hi)};
  return Ival(down(*std::min_element(p, p + 4)), up(*std::max_element(p, p + 4)));
}
Ival operator/(Ival a, Ival b) {
  if (a.empty() || b.empty()) return Ival::none();
  // a divisor of 0 is undefined, so a divisor that only touches 0 at one end has the
  // reciprocals beyond its other end
  if (b.lo == 0 && b.hi > 0) return a * Ival(down(1 / b.hi), INF);
  if (b.hi == 0 && b.lo < 0) return a * Ival(-INF, up(1 / b.lo));
  if (b.lo <= 0 && b.hi >= 0) return Ival();
  Ival r(1 / b.hi, 1 / b.lo);
  return a * out(r.lo, r.hi);
}
Ival meet(Ival a, Ival b) { return Ival(std::max(a.lo, b.lo), std::min(a.hi, b.hi)); }
Ival hull(Ival a, Ival b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return Ival(std::min(a.lo, b.lo), std::max(a.hi, b.hi));
}

bool IntervalRow::decode(const int32_t* code, int32_t len, const double* nums, int32_t nnums,
                         int n) {
  using namespace tavops;
  nodes_.clear();
  args_.clear();
  nums_.assign(nums, nums + nnums);
  std::vector<int32_t> stack;
  for (int32_t p = 0; p < len; ++p) {
    int32_t op = code[p], inl = 0;
    if (opHasInline(op)) {
      if (p + 1 >= len) return false;
      inl = code[++p];
    }
    if (op == NOOP) continue;
    if (op == PUSHNUM || op == PUSHVAR) {
      if (inl < 0 || inl >= (op == PUSHNUM ? nnums : n)) return false;
      nodes_.push_back({op, inl, 0});
      stack.push_back((int32_t)nodes_.size() - 1);
      continue;
    }
    int32_t arity = opArity(op);
    if (arity == -2) return false;
    int32_t k = arity == -1 ? inl : arity;
    if (k < 0 || (size_t)k > stack.size()) return false;
    nodes_.push_back({op, (int32_t)args_.size(), k});
    args_.insert(args_.end(), stack.end() - k, stack.end());
    stack.resize(stack.size() - k);
    stack.push_back((int32_t)nodes_.size() - 1);
  }
  // the one column each node depends on: -1 none, -2 more than one (or an operation whose
  // value is not a function of its operands alone)
  col_.assign(nodes_.size(), -1);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& d = nodes_[i];
    if (d.op == PUSHVAR) col_[i] = d.arg;
    else if (d.op == PUSHNUM || d.op == tavops::PI) col_[i] = -1;
    else if (d.count == 0 || d.op == RAND || d.op == USER) col_[i] = -2;
    for (int t = 0; t < d.count && col_[i] != -2; ++t) {
      int c = col_[args_[d.arg + t]];
      if (c == -2 || (c >= 0 && col_[i] >= 0 && c != col_[i])) col_[i] = -2;
      else if (c >= 0) col_[i] = c;
    }
  }
  // the logarithms of sums of exponentials, and the exponentials' operands
  lse_.assign(nodes_.size(), {});
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].op != LN || nodes_[i].count != 1) continue;
    std::vector<int32_t> todo{args_[nodes_[i].arg]}, found;
    bool all = true;
    while (!todo.empty() && all) {
      const Node& q = nodes_[todo.back()];
      todo.pop_back();
      if (q.op == PLUS && q.count == 2) todo.push_back(args_[q.arg]), todo.push_back(args_[q.arg + 1]);
      else if (q.op == EXP && q.count == 1) found.push_back(args_[q.arg]);
      else if (q.op == PUSHNUM && nums_[q.arg] > 0) found.push_back(-1 - q.arg);  // exp(ln c)
      else all = false;
    }
    if (all) lse_[i] = std::move(found);
  }
  return stack.size() == 1 && stack[0] == (int32_t)nodes_.size() - 1;
}

// forward, eval and backward name the operations they know; any other takes the whole line,
// no smooth derivative and no narrowing. Their cases were written for the operations up to
// the one named here: a new row of operations.def stops the build until it has its cases (or
// is left to those defaults on purpose) and is named here in its turn.
static_assert(tavops::OP_LAST == tavops::MULTINV,
              "a new operation: give it its cases in IntervalRow::forward, eval and backward, "
              "then name it in this check");

void IntervalRow::forward(const Ival* box) {
  using namespace tavops;
  val_.resize(nodes_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& d = nodes_[i];
    const int32_t* a = args_.data() + d.arg;
    auto A = [&](int t) { return val_[a[t]]; };
    Ival r;
    int ok = 1;
    switch (d.op) {
      case PUSHNUM: r = Ival(nums_[d.arg]); break;
      case PUSHVAR: r = box[d.arg]; break;
      case PLUS: r = A(0) + A(1); break;
      case MINUS: r = A(0) - A(1); break;
      case MULTIPLY: r = a[0] == a[1] ? sqr(A(0)) : A(0) * A(1); break;
      case DIVIDE: {
        // the row is undefined where the divisor is within 1e-30 of 0
        Ival b = A(1);
        if (b.lo >= -1e-30 && b.lo <= 1e-30) b.lo = 1e-30;
        if (b.hi <= 1e-30 && b.hi >= -1e-30) b.hi = -1e-30;
        r = b.empty() ? Ival::none() : A(0) / b;
        break;
      }
      case POWER: r = powI(A(0), A(1), &ok); break;
      case NEGATE: r = -A(0); break;
      case ABS: r = absI(A(0)); break;
      case LN:
        r = lnI(A(0));
        if (!lse_[i].empty()) {
          // the largest exponent taken out: no overflow where the exponentials pass 1E308
          los_.clear(), his_.clear();
          for (int32_t k : lse_[i]) {
            const Ival v = exponent(k);
            los_.push_back(v.lo), his_.push_back(v.hi);
          }
          Ival t = out(lse(los_, false), lse(his_, true), 4);
          r = meet(r, t).empty() ? t : meet(r, t);
        }
        break;
      case EXP: r = expI(A(0)); break;
      case SIN: r = sinI(A(0)); break;
      case COS: r = cosI(A(0)); break;
      case TAN: r = tanI(A(0)); break;
      case EQUAL: case NOTEQUAL: case LTOREQ: case GTOREQ: case LTHAN: case GTHAN:
        r = compare(d.op, A(0), A(1));
        break;
      case AND: case OR: case NOT: r = Ival(0, 1); break;
      case IF:
        r = point(A(0), 0) ? A(2) : (A(0).lo > 0 || A(0).hi < 0) ? A(1) : hull(A(1), A(2));
        break;
      case SIGN: r = A(0).lo >= 0 ? Ival(1) : A(0).hi < 0 ? Ival(-1) : Ival(-1, 1); break;
      case FLOOR: {
        // the whole part (numbers beyond 2^31 kept as they are): never decreasing, so its
        // range is its values at the ends
        auto whole = [](double v) { return std::fabs(v) > 2147483640.0 ? v : std::trunc(v); };
        r = Ival(whole(A(0).lo), whole(A(0).hi));
        break;
      }
      case RAND: r = Ival(0, 1); break;
      case PSN: case PSL: case PEL: case PEB: case PPS: case PPL: case PTD: case PCX: case PBN:
      case PFS: case PFD: case PHG:
      {
        Ival ops[4];
        for (int t = 0; t < d.count && t < 4; ++t) ops[t] = A(t);
        r = d.count <= 4 ? kernelRange(d.op, ops, d.count) : Ival();
        break;
      }
      case LGM: r = lgmI(A(0)); break;
      case FPA: r = fpaI(A(0), A(1)); break;
      case FPL: r = fplI(A(0), A(1)); break;
      case WRAP: {
        // fmod(x - 1, n) + 1 moved into [1, n + 1)
        Ival nn = meet(A(1), Ival(1e-30, INF));
        r = nn.empty() ? Ival::none() : Ival(1, up(nn.hi + 1));
        break;
      }
      case MIN: case MAX: {
        r = A(0);
        for (int t = 1; t < d.count; ++t)
          r = d.op == MIN ? Ival(std::min(r.lo, A(t).lo), std::min(r.hi, A(t).hi))
                          : Ival(std::max(r.lo, A(t).lo), std::max(r.hi, A(t).hi));
        break;
      }
      default: r = Ival(); break;  // no range is known: the whole line
    }
    (void)ok;
    // an empty operand leaves no defined point in the box
    for (int t = 0; t < d.count; ++t)
      if (A(t).empty()) r = Ival::none();
    val_[i] = r;
  }
}

Ival IntervalRow::eval(const Ival* box, Ival* grad, bool* smooth) {
  using namespace tavops;
  forward(box);
  Ival root = val_.back();
  if (!grad) return root;
  bool sm = true;
  adj_.assign(nodes_.size(), Ival(0));
  adj_.back() = Ival(1);
  for (size_t i = nodes_.size(); i-- > 0;) {
    const Node& d = nodes_[i];
    Ival w = adj_[i];
    if (d.op == PUSHVAR) {
      grad[d.arg] = grad[d.arg] + w;
      continue;
    }
    if (d.count == 0 || point(w, 0)) continue;
    if (!lse_[i].empty()) {
      // the slope of the logarithm of a sum of exponentials in each exponent: that
      // exponential's share of the sum, between 0 and 1
      const std::vector<int32_t>& e = lse_[i];
      for (size_t k = 0; k < e.size(); ++k) {
        if (e[k] < 0) continue;  // a number's
        double lo = 1, hi = 1;
        for (size_t j = 0; j < e.size(); ++j)
          if (j != k) lo += std::exp(exponent(e[j]).hi - val_[e[k]].lo), hi += std::exp(exponent(e[j]).lo - val_[e[k]].hi);
        Ival share(std::isnan(lo) ? 0.0 : std::max(0.0, 1 / lo - 1e-12),
                   std::isnan(hi) ? 1.0 : std::min(1.0, 1 / hi + 1e-12));
        adj_[e[k]] = adj_[e[k]] + w * share;
      }
      continue;
    }
    const int32_t* a = args_.data() + d.arg;
    auto A = [&](int t) { return val_[a[t]]; };
    tmp_.assign(d.count, Ival(0));
    switch (d.op) {
      case PLUS: tmp_[0] = 1; tmp_[1] = 1; break;
      case MINUS: tmp_[0] = 1; tmp_[1] = -1; break;
      case MULTIPLY: tmp_[0] = A(1); tmp_[1] = A(0); break;
      case DIVIDE: tmp_[0] = Ival(1) / A(1); tmp_[1] = -(A(0) / sqr(A(1))); break;
      case POWER: {
        Ival b = A(1);
        if (b.lo == b.hi && std::isfinite(b.lo)) {
          int ok;
          tmp_[0] = b.lo == 0 ? Ival(0) : b * powI(A(0), Ival(b.lo - 1), &ok);
          if (!ok) sm = false;
        } else if (A(0).lo > 0) {
          int ok;
          Ival p = powI(A(0), b, &ok);
          tmp_[0] = b * powI(A(0), b - Ival(1), &ok);
          tmp_[1] = p * lnI(A(0));
        } else {
          sm = false;
        }
        break;
      }
      case NEGATE: tmp_[0] = -1; break;
      case ABS: tmp_[0] = A(0).lo >= 0 ? Ival(1) : A(0).hi <= 0 ? Ival(-1) : Ival(-1, 1); break;
      case LN: tmp_[0] = Ival(1) / A(0); break;
      case EXP: tmp_[0] = val_[i]; break;
      case SIN: tmp_[0] = cosI(A(0)); break;
      case COS: tmp_[0] = -sinI(A(0)); break;
      case TAN: tmp_[0] = Ival(1) + sqr(val_[i]); break;
      case MIN: case MAX:
        for (int t = 0; t < d.count; ++t) tmp_[t] = Ival(0, 1);
        break;
      case IF:
        if (point(A(0), 0)) tmp_[2] = 1;
        else if (A(0).lo > 0 || A(0).hi < 0) tmp_[1] = 1;
        else sm = false;
        break;
      case SIGN: case FLOOR:
        if (!(d.op == SIGN && (A(0).lo >= 0 || A(0).hi < 0))) sm = false;
        break;
      case EQUAL: case NOTEQUAL: case LTOREQ: case GTOREQ: case LTHAN: case GTHAN:
        if (!point(val_[i], 0) && !point(val_[i], 1)) sm = false;
        break;
      case AND: case OR: case NOT: break;
      default: sm = false; break;
    }
    for (int t = 0; t < d.count; ++t) adj_[a[t]] = adj_[a[t]] + w * tmp_[t];
  }
  *smooth = sm;
  return root;
}

bool IntervalRow::narrow(Ival target, Ival* box) {
  forward(box);
  val_.back() = meet(val_.back(), target);
  return backward(box);
}

bool IntervalRow::backward(Ival* box) {
  using namespace tavops;
  for (size_t i = nodes_.size(); i-- > 0;) {
    const Node& d = nodes_[i];
    Ival r = val_[i];
    if (r.empty()) return false;
    if (d.op == PUSHVAR) {
      box[d.arg] = meet(box[d.arg], r);
      if (box[d.arg].empty()) return false;
      continue;
    }
    const int32_t* a = args_.data() + d.arg;
    auto set = [&](int t, Ival v) { val_[a[t]] = meet(val_[a[t]], v); };
    Ival x = d.count > 0 ? val_[a[0]] : Ival(), y = d.count > 1 ? val_[a[1]] : Ival();
    switch (d.op) {
      case PLUS: set(0, r - y); set(1, r - x); break;
      case MINUS: set(0, r + y); set(1, x - r); break;
      case NEGATE: set(0, -r); break;
      case MULTIPLY:
        if (a[0] == a[1]) {
          if (r.hi < INF) {
            double s = up(std::sqrt(std::max(0.0, r.hi)));
            set(0, Ival(-s, s));
          }
        } else {
          if (y.lo > 0 || y.hi < 0) set(0, r / y);
          if (x.lo > 0 || x.hi < 0) set(1, r / x);
        }
        break;
      case DIVIDE:
        set(0, r * y);
        break;
      case EXP:
        if (r.hi < tavops::INFVAL) set(0, Ival(-INF, up(std::log(std::max(r.hi, 1e-300))) + 1e-12));
        break;
      case LN:
        set(0, Ival(r.lo == -INF ? -INF : down(std::exp(r.lo)), r.hi == INF ? INF : up(std::exp(r.hi))));
        break;
      case POWER:
        if (y.lo == y.hi && y.lo == 2 && r.hi < INF) {
          double s = up(std::sqrt(std::max(0.0, r.hi)) * (1 + 1e-15));
          set(0, Ival(-s, s));
        } else if (y.lo == y.hi && y.lo > 0 && y.lo < 1 && r.hi < INF) {
          // a power between 0 and 1 is defined on x >= 0 only (but for a base within 1E-30 of
          // 0, which it keeps), and rises there; the root's rounding grows with the logarithm
          // of its argument
          const double h = std::max(0.0, r.hi);
          const double e = 1e-14 * (1 + (h > 0 ? std::fabs(std::log(h)) : 0));
          set(0, Ival(-2e-30, std::max(up(std::pow(h, 1 / y.lo)) * (1 + e), 2e-30)));
        }
        break;
      default: break;
    }
    for (int t = 0; t < d.count; ++t)
      if (val_[a[t]].empty()) return false;
  }
  return true;
}

IntervalModel::IntervalModel(pvModelRec& m) : m_(m) {
  const int M = m.m;
  code_.assign(M + 1, 0);
  if (m.nonlinear) {
    for (int r : m.nlrow) code_[r] = 1;
    for (int i = 0; i < M; ++i)
      if (m.nlconflag[i]) code_[i] = 1;
    code_[M] = !m.nlobj.empty();
  }
  rows_.resize(M + 1);
  lin_.assign(M + 1, {});
  quad_.assign(M + 1, {});
  shapes_.assign(M + 1, FormShape());
  for (int r = 0; r <= M; ++r) {
    if (!code_[r]) continue;
    int slot = r;
    if (slot >= (int)m.rowbeg.size() || m.rowlen[slot] <= 0) {
      code_[r] = 0;
      continue;
    }
    if (!rows_[r].decode(m.code.data() + m.rowbeg[slot], m.rowlen[slot], m.numbers.data(),
                         (int)m.numbers.size(), m.n))
      ok_ = false;
  }
  exps_.assign(M + 1, 0);
  for (int r = 0; r <= M; ++r)
    for (int i = 0; code_[r] && i < rows_[r].nodes() && !exps_[r]; ++i) exps_[r] = rows_[r].op(i) == tavops::EXP;
  for (int j = 0; j < m.n; ++j) {
    if (m.obj[j] != 0) lin_[M].push_back({j, m.obj[j]});
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) lin_[m.rowind[k]].push_back({j, m.val[k]});
  }
  for (size_t t = 0; t < m.quad.size(); ++t)
    quad_[m.quad[t].row < 0 ? M : m.quad[t].row].push_back((int)t);
  g_.resize(m.n);
  ptbox_.resize(m.n);
}

Ival IntervalModel::rowTarget(int row, double delta, const Ival* box) {
  char t = m_.contype[row];
  double b = m_.rhs[row];
  // a row whose terms are small on the box is widened in proportion to them
  if (box) delta *= std::min(1.0, termScale(row, box));
  return Ival(t == 'L' ? -INF : b - delta, t == 'G' ? INF : b + delta);
}

double IntervalModel::termScale(int row, const Ival* box) {
  double s = row < m_.m ? std::fabs(m_.rhs[row]) : 0.0;
  auto mag = [](const Ival& v) { return std::max(std::fabs(v.lo), std::fabs(v.hi)); };
  if (code_[row]) {
    // the summands: the nodes below the chain of sums and differences from the root
    IntervalRow& r = rows_[row];
    r.ranges(box);
    std::vector<int> todo = {r.nodes() - 1};
    while (!todo.empty()) {
      int i = todo.back();
      todo.pop_back();
      int32_t op = r.op(i);
      if (op == tavops::PLUS || op == tavops::MINUS || op == tavops::NEGATE) {
        for (int t = 0; t < r.count(i); ++t) todo.push_back(r.operands(i)[t]);
      } else {
        s = std::max(s, mag(r.value(i)));
      }
    }
    return s;
  }
  for (auto& [j, a] : lin_[row]) s = std::max(s, mag(Ival(a) * box[j]));
  for (int t : quad_[row]) {
    const QTerm& q = m_.quad[t];
    s = std::max(s, mag(Ival((q.c1 == q.c2 ? 0.5 : 1.0) * q.v) * (box[q.c1] * box[q.c2])));
  }
  return s;
}

// The passes over a row's tape that one bound of a separable row may take, counted in the
// tape's operations: each column's bisection passes over the whole tape, so a row of many
// columns would otherwise cost the square of its columns at every node of the search. Past
// this count the bound is not had (-infinity), which holds as a bound.
constexpr double SEPARABLE_WORK = 5e7;

// Long: the steps (summands, groups by column, bisection of each group) share the row's
// forward-pass ranges; each step is named by its comment.
double IntervalModel::separableLower(int row, const Ival* box, double sign) {
  using namespace tavops;
  if (!code_[row]) return -INF;
  IntervalRow& r = rows_[row];
  r.ranges(box);
  // the summands of the top-level sum with their factors, constant factors taken out
  struct Part {
    int node;
    double coef;
  };
  std::vector<Part> parts, todo = {{r.nodes() - 1, sign}};
  auto constant = [&](int i, double* v) {
    const Ival& x = r.value(i);
    *v = x.lo;
    return r.single(i) == -1 && x.lo == x.hi && std::isfinite(x.lo);
  };
  while (!todo.empty()) {
    Part p = todo.back();
    todo.pop_back();
    const int32_t* a = r.operands(p.node);
    double v;
    switch (r.op(p.node)) {
      case PLUS: todo.push_back({a[0], p.coef}), todo.push_back({a[1], p.coef}); continue;
      case MINUS: todo.push_back({a[0], p.coef}), todo.push_back({a[1], -p.coef}); continue;
      case NEGATE: todo.push_back({a[0], -p.coef}); continue;
      case MULTIPLY:
        if (a[0] != a[1] && constant(a[0], &v)) { todo.push_back({a[1], p.coef * v}); continue; }
        if (a[0] != a[1] && constant(a[1], &v)) { todo.push_back({a[0], p.coef * v}); continue; }
        break;
      case DIVIDE:
        if (constant(a[1], &v) && v != 0) { todo.push_back({a[0], p.coef / v}); continue; }
        break;
      default: break;
    }
    parts.push_back(p);
  }
  // the parts of more columns than one by their ranges; those of one column grouped by it
  Ival rest(0);
  std::vector<std::vector<Part>> group(m_.n);
  bool curved = false;
  for (const Part& p : parts) {
    int c = r.single(p.node);
    if (c >= 0 && std::isfinite(box[c].lo) && std::isfinite(box[c].hi)) {
      group[c].push_back(p);
      curved = curved || r.op(p.node) != PUSHVAR;
    } else {
      rest = rest + Ival(p.coef) * r.value(p.node);
    }
  }
  if (!curved || !std::isfinite(rest.lo)) return -INF;
  double lower = rest.lo;
  // a column whose every occurrence lies in its group, under smooth operations only: the
  // row's derivative in it is the group's, which gives the mean-value form of the group on a
  // piece
  std::vector<int> uses(m_.n, 0), inGroup(m_.n, 0);
  for (int i = 0; i < r.nodes(); ++i)
    if (r.op(i) == PUSHVAR) ++uses[r.single(i)];
  for (const Part& p : parts) {
    int c = r.single(p.node);
    if (c < 0 || group[c].empty()) continue;
    std::vector<int> stack = {p.node};
    while (!stack.empty()) {
      int i = stack.back();
      stack.pop_back();
      int32_t op = r.op(i);
      if (op == PUSHVAR) ++inGroup[c];
      // the derivative enclosures of these operations hold all over a piece
      bool smoothOp = op == PUSHVAR || op == PUSHNUM || op == PLUS || op == MINUS ||
                      op == MULTIPLY || op == DIVIDE || op == POWER || op == NEGATE ||
                      op == EXP || op == LN || op == SIN || op == COS;
      if (!smoothOp) inGroup[c] = -1 - m_.n;
      for (int t = 0; t < r.count(i); ++t) stack.push_back(r.operands(i)[t]);
    }
  }
  std::vector<Ival> b(box, box + m_.n), grad(m_.n);
  double work = 0;
  // sumOn - the group's range with its column within piece (ranges from the forward pass)
  auto sumOn = [&](int c, const std::vector<Part>& g, Ival piece) {
    work += r.nodes();
    b[c] = piece;
    r.ranges(b.data());
    Ival s(0);
    for (const Part& p : g) s = s + Ival(p.coef) * r.value(p.node);
    return s;
  };
  // lowOn - the least of the group on piece: the tighter of its range and its mean-value form
  auto lowOn = [&](int c, const std::vector<Part>& g, Ival piece) {
    double lo = sumOn(c, g, piece).lo;
    if (uses[c] != inGroup[c] || !(piece.hi > piece.lo)) return lo;
    std::fill(grad.begin(), grad.end(), Ival(0));
    bool smooth = true;
    b[c] = piece;
    work += r.nodes();
    r.eval(b.data(), grad.data(), &smooth);
    if (!smooth) return lo;
    double mid = 0.5 * (piece.lo + piece.hi);
    Ival mv = sumOn(c, g, Ival(mid)) + Ival(sign) * grad[c] * (piece - Ival(mid));
    return std::isfinite(mv.lo) ? std::max(lo, mv.lo) : lo;
  };
  for (int c = 0; c < m_.n; ++c) {
    if (group[c].empty()) continue;
    // the group's least value by bisection of its column's range: pieces taken lowest bound
    // first until the lowest is within the tolerance of a value reached
    using Piece = std::pair<double, Ival>;
    auto worse = [](const Piece& x, const Piece& y) { return x.first > y.first; };
    std::vector<Piece> heap = {{lowOn(c, group[c], box[c]), box[c]}};
    double reached = INF, least = heap[0].first;
    for (int k = 0; k < 400 && !heap.empty(); ++k) {
      if (work > SEPARABLE_WORK) return -INF;
      std::pop_heap(heap.begin(), heap.end(), worse);
      Piece q = heap.back();
      heap.pop_back();
      least = q.first;
      if (!std::isfinite(least) || least >= reached - 1e-9 * std::max(1.0, std::fabs(reached))) break;
      double mid = 0.5 * (q.second.lo + q.second.hi);
      Ival at = sumOn(c, group[c], Ival(mid));
      if (std::isfinite(at.hi)) reached = std::min(reached, at.hi);
      if (!(mid > q.second.lo && mid < q.second.hi)) break;
      for (Ival half : {Ival(q.second.lo, mid), Ival(mid, q.second.hi)}) {
        heap.push_back({lowOn(c, group[c], half), half});
        std::push_heap(heap.begin(), heap.end(), worse);
      }
      least = std::min(least, heap.front().first);
    }
    b[c] = box[c];
    if (!std::isfinite(least)) return -INF;
    lower += least;
  }
  return down(lower);
}

double IntervalModel::rowScale(int row, const double* x) {
  const int n = m_.n;
  for (int j = 0; j < n; ++j) ptbox_[j] = Ival(x[j]);
  double s = termScale(row, ptbox_.data());
  // the first-order terms, each column taken at least 1 in size
  std::fill(g_.begin(), g_.end(), Ival(0));
  bool smooth = true;
  if (!natural(row, ptbox_.data(), g_.data(), &smooth).empty() && smooth)
    for (int j = 0; j < n; ++j) {
      double d = std::max(std::fabs(g_[j].lo), std::fabs(g_[j].hi));
      if (std::isfinite(d)) s = std::max(s, d * std::max(1.0, std::fabs(x[j])));
    }
  return s;
}

bool IntervalModel::capped(const double* x, int row) {
  using namespace tavops;
  const double lninf = std::log(INFVAL);
  auto beyond = [](const Ival& v) { return !(std::isfinite(v.lo) && std::isfinite(v.hi) && v.lo <= v.hi); };
  for (int j = 0; j < m_.n; ++j) ptbox_[j] = Ival(x[j]);
  for (int r = row < 0 ? 0 : row; r <= (row < 0 ? m_.m : row); ++r) {
    if (!code_[r]) {
      if (beyond(natural(r, ptbox_.data(), nullptr, nullptr))) return true;
      continue;
    }
    IntervalRow& t = rows_[r];
    t.ranges(ptbox_.data());
    for (int i = 0; i < t.nodes(); ++i)
      if (beyond(t.value(i)) || (t.op(i) == EXP && t.value(t.operands(i)[0]).hi >= lninf)) return true;
  }
  return false;
}

bool IntervalModel::expColumns(const Ival* box, double beyond, std::vector<char>& cols, bool* cap) {
  using namespace tavops;
  const double lninf = std::log(INFVAL);
  cols.assign(m_.n, 0);
  *cap = false;
  bool any = false;
  for (int r = 0; r <= m_.m; ++r) {
    if (!code_[r] || !exps_[r]) continue;
    IntervalRow& t = rows_[r];
    t.ranges(box);
    for (int i = 0; i < t.nodes(); ++i) {
      if (t.op(i) != EXP) continue;
      const double hi = t.value(t.operands(i)[0]).hi;
      *cap = *cap || hi >= lninf;
      if (!(hi >= beyond)) continue;
      any = true;
      // the argument's nodes lie just before it, from its first leaf on
      int k = t.operands(i)[0], first = k;
      while (t.count(first) > 0) first = t.operands(first)[0];
      for (int q = first; q <= k; ++q)
        if (t.op(q) == PUSHVAR) cols[t.column(q)] = 1;
    }
  }
  return any;
}

Ival IntervalModel::natural(int row, const Ival* box, Ival* grad, bool* smooth) {
  const int M = m_.m;
  if (smooth) *smooth = true;
  if (code_[row]) {
    Ival v = rows_[row].eval(box, grad, smooth);
    return row < M ? v + Ival(m_.rhs[row]) : v;
  }
  Ival s(row == M ? m_.objconst : 0.0);
  for (auto& [j, a] : lin_[row]) {
    s = s + Ival(a) * box[j];
    if (grad) grad[j] = grad[j] + Ival(a);
  }
  for (int t : quad_[row]) {
    const QTerm& q = m_.quad[t];
    if (q.c1 == q.c2) {
      s = s + Ival(0.5 * q.v) * sqr(box[q.c1]);
      if (grad) grad[q.c1] = grad[q.c1] + Ival(q.v) * box[q.c1];
    } else {
      s = s + Ival(q.v) * (box[q.c1] * box[q.c2]);
      if (grad) {
        grad[q.c1] = grad[q.c1] + Ival(q.v) * box[q.c2];
        grad[q.c2] = grad[q.c2] + Ival(q.v) * box[q.c1];
      }
    }
  }
  return s;
}

Ival IntervalModel::range(int row, const Ival* box, std::vector<Ival>* grad, bool* smooth) {
  const int n = m_.n;
  std::fill(g_.begin(), g_.end(), Ival(0));
  bool sm = true;
  Ival v = natural(row, box, g_.data(), &sm);
  if (grad) *grad = g_;
  if (smooth) *smooth = sm;
  if (v.empty() || !sm) return v;
  // the mean-value form about the box's centre
  for (int j = 0; j < n; ++j) {
    double lo = box[j].lo, hi = box[j].hi;
    double c = std::isfinite(lo) && std::isfinite(hi) ? 0.5 * (lo + hi)
               : std::isfinite(lo) ? lo : std::isfinite(hi) ? hi : 0.0;
    ptbox_[j] = Ival(c);
  }
  Ival f = natural(row, ptbox_.data(), nullptr, nullptr);
  for (int j = 0; j < n; ++j)
    if (!point(g_[j], 0)) f = f + g_[j] * (box[j] - ptbox_[j]);
  Ival t = meet(v, f);
  return t.empty() ? v : t;
}

bool IntervalModel::narrowSum(int row, Ival target, std::vector<Ival>& box) {
  const int M = m_.m;
  // terms of the sum: linear a x_j, and quadratic ones; each narrowed against the rest
  std::vector<Ival> term;
  for (auto& [j, a] : lin_[row]) term.push_back(Ival(a) * box[j]);
  for (int t : quad_[row]) {
    const QTerm& q = m_.quad[t];
    term.push_back(q.c1 == q.c2 ? Ival(0.5 * q.v) * sqr(box[q.c1]) : Ival(q.v) * (box[q.c1] * box[q.c2]));
  }
  Ival total(row == M ? m_.objconst : 0.0);
  for (const Ival& t : term) total = total + t;
  if (meet(total, target).empty()) return false;
  // rest of the sum for term k: total minus it (infinite ends kept apart)
  size_t k = 0;
  for (auto& [j, a] : lin_[row]) {
    Ival rest(row == M ? m_.objconst : 0.0);
    for (size_t u = 0; u < term.size(); ++u)
      if (u != k) rest = rest + term[u];
    ++k;
    if (rest.whole()) continue;
    Ival x = (target - rest) / Ival(a);
    box[j] = meet(box[j], x);
    if (box[j].empty()) return false;
  }
  return true;
}

bool IntervalModel::tighten(std::vector<Ival>& box, double delta, int passes) {
  const int M = m_.m, n = m_.n;
  std::vector<Ival> before;
  for (int p = 0; p < passes; ++p) {
    before = box;
    for (int i = 0; i < M; ++i) {
      Ival target = rowTarget(i, delta, box.data());
      if (code_[i]) {
        Ival v = range(i, box.data());
        if (meet(v, target).empty()) return false;
        // the code computes the activity less the right-hand side
        if (!rows_[i].narrow(target - Ival(m_.rhs[i]), box.data())) return false;
        // narrow ran the forward pass before the backward one: its root range is the code's
      } else {
        if (!narrowSum(i, target, box)) return false;
      }
    }
    if (!wholeEnds(box)) return false;
    bool moved = false;
    for (int j = 0; j < n; ++j)
      if (box[j].width() < 0.9 * before[j].width()) moved = true;
    if (!moved) break;
  }
  return true;
}

bool IntervalModel::tightenObjective(std::vector<Ival>& box, Ival target) {
  if (code_[m_.m]) return true;
  return narrowSum(m_.m, target, box) && wholeEnds(box);
}

bool IntervalModel::wholeEnds(std::vector<Ival>& box) const {
  for (int j = 0; j < m_.n; ++j)
    if (m_.vartype[j] != 'C') {
      box[j].lo = std::ceil(box[j].lo - 1e-9);
      box[j].hi = std::floor(box[j].hi + 1e-9);
      if (box[j].empty()) return false;
    }
  return true;
}

bool IntervalModel::linearise(int row, const Ival* box, std::vector<double>& c, Ival& value,
                              std::vector<Ival>& grad, const double* at) {
  const int n = m_.n;
  c.resize(n);
  for (int j = 0; j < n; ++j) {
    double lo = box[j].lo, hi = box[j].hi;
    c[j] = at ? at[j]
           : std::isfinite(lo) && std::isfinite(hi) ? 0.5 * (lo + hi)
           : std::isfinite(lo) ? lo : std::isfinite(hi) ? hi : 0.0;
    ptbox_[j] = Ival(c[j]);
  }
  grad.assign(n, Ival(0));
  bool sm = true;
  if (natural(row, at ? ptbox_.data() : box, grad.data(), &sm).empty() || !sm) return false;
  value = natural(row, ptbox_.data(), nullptr, nullptr);
  if (!std::isfinite(value.lo) || !std::isfinite(value.hi)) return false;
  for (int j = 0; j < n; ++j)
    if (!point(grad[j], 0) && (!std::isfinite(grad[j].lo) || !std::isfinite(grad[j].hi)) &&
        box[j].width() > 0)
      return false;
  return true;
}

}  // namespace pv::interval

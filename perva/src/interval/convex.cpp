// convex.cpp - the convexity tests: of quadratic models by their Hessians, and of any model's
// rows on a box by the rules of composition.
#include "interval/interval.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "../ops/tavops.h"

namespace pv::interval {

using api::QTerm;

namespace {

// Coefficients in interval arithmetic that stays exact where it can: an operation on two
// numbers whose result its rounding error (found exactly) shows to be exact keeps a number,
// else the result moves outward on the side of its error alone. Near underflow and for wider
// operands the outward-rounded operators serve.
bool points(Ival a, Ival b) { return a.lo == a.hi && b.lo == b.hi; }
// side - the number r whose exact value lies err beyond it.
Ival side(double r, double err) { return err == 0 ? Ival(r) : err > 0 ? Ival(r, up(r)) : Ival(down(r), r); }
bool normal(double r) { return std::isfinite(r) && (r == 0 || std::fabs(r) > 1e-290); }

Ival sumOf(Ival a, Ival b) {
  if (!points(a, b)) return a + b;
  const double x = a.lo, y = b.lo, s = x + y;
  if (!normal(s) || !normal(x) || !normal(y)) return a + b;
  const double yy = s - x;
  return side(s, (x - (s - yy)) + (y - yy));
}

Ival productOf(Ival a, Ival b) {
  if (!points(a, b)) return a * b;
  const double p = a.lo * b.lo;
  if (!normal(p) || (p == 0 && a.lo != 0 && b.lo != 0)) return a * b;
  return side(p, std::fma(a.lo, b.lo, -p));
}

Ival quotientOf(Ival a, Ival b) {
  if (!points(a, b) || b.lo == 0) return a / b;
  const double q = a.lo / b.lo;
  if (!normal(q) || (q == 0 && a.lo != 0)) return a / b;
  // a - q b exactly; the exact quotient lies beyond q on the side of (a - q b) / b
  const double r = std::fma(-q, b.lo, a.lo);
  return side(q, b.lo > 0 ? r : -r);
}

// semidefinite - true when the symmetric matrix (k x k, row-major, destroyed) is positive
// semidefinite: Cholesky with the largest remaining diagonal as pivot.
bool semidefinite(std::vector<double>& a, int k) {
  double scale = 0;
  for (double v : a) scale = std::max(scale, std::fabs(v));
  const double tol = 1e-9 * std::max(1.0, scale);
  std::vector<char> done(k, 0);
  for (int step = 0; step < k; ++step) {
    int p = -1;
    for (int i = 0; i < k; ++i)
      if (!done[i] && (p < 0 || a[i * k + i] > a[p * k + p])) p = i;
    double d = a[p * k + p];
    if (d < -tol) return false;
    if (d <= tol) {
      // the rest must vanish for the matrix to be semidefinite
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
          if (!done[i] && !done[j] && std::fabs(a[i * k + j]) > tol) return false;
      return true;
    }
    done[p] = 1;
    for (int i = 0; i < k; ++i) {
      if (done[i]) continue;
      double f = a[i * k + p] / d;
      for (int j = 0; j < k; ++j)
        if (!done[j]) a[i * k + j] -= f * a[p * k + j];
    }
  }
  return true;
}

// squares - the quadratic terms q[terms] as a polynomial's quadratic part (the model keeps a
// square's term as its second derivative, half of which is its coefficient).
std::map<std::pair<int, int>, Ival> squares(const std::vector<QTerm>& q, const std::vector<int>& terms) {
  std::map<std::pair<int, int>, Ival> quad;
  for (int t : terms) {
    auto it = quad.emplace(std::make_pair(std::min(q[t].c1, q[t].c2), std::max(q[t].c1, q[t].c2)), Ival(0)).first;
    it->second = sumOf(it->second, q[t].c1 == q[t].c2 ? productOf(Ival(0.5), Ival(q[t].v)) : Ival(q[t].v));
  }
  return quad;
}

// sumUp, productUp, quotientUp - a + b, a b and a / b for a, b >= 0, rounded up (0 kept 0).
double sumUp(double a, double b) { return a + b == 0 ? 0.0 : up(a + b); }
double productUp(double a, double b) { return a * b == 0 ? 0.0 : up(a * b); }
double quotientUp(double a, double b) { return a / b == 0 ? 0.0 : up(a / b); }

// midpoints - sign times the midpoints of the enclosures a.
std::vector<double> midpoints(const std::vector<Ival>& a, double sign) {
  std::vector<double> m(a.size());
  for (size_t i = 0; i < a.size(); ++i) m[i] = sign * (0.5 * a[i].lo + 0.5 * a[i].hi);
  return m;
}

// termsSemidefinite - true when sign times the Hessian of the quadratic terms q[terms] is
// positive semidefinite (within the factorisation's tolerance).
bool termsSemidefinite(const std::vector<QTerm>& q, const std::vector<int>& terms, double sign) {
  std::vector<int> cols;
  std::vector<Ival> h;
  formHessian(squares(q, terms), std::numeric_limits<int>::max(), cols, h);
  std::vector<double> a = midpoints(h, sign);
  return semidefinite(a, (int)cols.size());
}

// rowSemidefinite - the same for the quadratic terms [b, e).
bool rowSemidefinite(const std::vector<QTerm>& q, size_t b, size_t e, double sign) {
  std::vector<int> terms;
  for (size_t t = b; t < e; ++t) terms.push_back((int)t);
  return termsSemidefinite(q, terms, sign);
}

int sum(int a, int b) {
  if (a == AFFINE) return b;
  if (b == AFFINE || a == b) return a;
  return CURVED;
}

int flip(int c) { return c == CURVED ? c : -c; }

// compose - the curvature of h(g) for h of curvature shape (CONVEX, CONCAVE or AFFINE) that
// rises (mono 1), falls (-1) or neither over g's range, g of curvature inner.
int compose(int shape, int mono, int inner) {
  if (inner == AFFINE) return shape;  // h of an affine form keeps h's shape
  if (inner == CURVED || mono == 0) return CURVED;
  // g as h's direction sees it: a rising convex h keeps a convex g convex, a falling one turns
  // a concave g convex
  int seen = mono > 0 ? inner : flip(inner);
  if (shape == AFFINE) return seen;
  return seen == shape ? shape : CURVED;
}

// powerShape - the curvature and direction of y^e over [l, u]; false where y^e is undefined
// somewhere there or changes its shape.
bool powerShape(double e, double l, double u, int* shape, int* mono) {
  if (e == 0) return *shape = AFFINE, *mono = 0, true;
  if (e == 1) return *shape = AFFINE, *mono = 1, true;
  if (e == std::round(e) && std::fabs(e) < 1e6) {
    long p = (long)e;
    if (p > 0) {
      if (p % 2 == 0) {
        *shape = CONVEX;
        *mono = l >= 0 ? 1 : u <= 0 ? -1 : 0;
        return true;
      }
      *mono = 1;
      *shape = l >= 0 ? CONVEX : u <= 0 ? CONCAVE : CURVED;
      return *shape != CURVED;
    }
    if (l > 0) return *shape = CONVEX, *mono = -1, true;
    if (u < 0) {
      *shape = p % 2 == 0 ? CONVEX : CONCAVE;
      *mono = p % 2 == 0 ? 1 : -1;
      return true;
    }
    return false;
  }
  if (!(l >= 0) || (e < 0 && !(l > 0))) return false;
  *shape = e > 1 || e < 0 ? CONVEX : CONCAVE;
  *mono = e > 0 ? 1 : -1;
  return true;
}

// A node's polynomial, when it is one (ok).
struct Poly : QuadPoly {
  bool ok = false;
};

// plus - the entry of key in map a, 0 when absent, raised by v.
template <class K>
void plus(std::map<K, Ival>& a, const K& key, Ival v) {
  auto it = a.emplace(key, Ival(0)).first;
  it->second = sumOf(it->second, v);
}

// add - a += s b for s = 1 or -1 (b's maps taken over when they are the larger).
void add(Poly& a, Poly&& b, double s) {
  if (s == 1 && a.lin.size() + a.quad.size() < b.lin.size() + b.quad.size()) {
    std::swap(a.lin, b.lin);
    std::swap(a.quad, b.quad);
    std::swap(a.c, b.c);
  }
  auto sb = [s](Ival v) { return s < 0 ? -v : v; };
  a.c = sumOf(a.c, sb(b.c));
  for (auto& [j, v] : b.lin) plus(a.lin, j, sb(v));
  for (auto& [k, v] : b.quad) plus(a.quad, k, sb(v));
}

// scale - a times s, or divided by s.
void scale(Poly& a, Ival s, bool divide = false) {
  auto f = [&](Ival& v) { v = divide ? quotientOf(v, s) : productOf(v, s); };
  f(a.c);
  for (auto& p : a.lin) f(p.second);
  for (auto& p : a.quad) f(p.second);
}

// product - a b when its degree is at most 2 (ok false otherwise).
Poly product(const Poly& a, const Poly& b) {
  Poly r;
  if (a.degree() + b.degree() > 2) return r;
  if (a.degree() == 0 || b.degree() == 0) {
    const Poly& k = a.degree() == 0 ? a : b;
    r = a.degree() == 0 ? b : a;
    r.ok = true;
    scale(r, k.c);
    return r;
  }
  if (a.lin.size() * b.lin.size() > 200000) return r;
  r.ok = true;
  r.c = productOf(a.c, b.c);
  for (auto& [j, v] : a.lin) plus(r.lin, j, productOf(v, b.c));
  for (auto& [j, v] : b.lin) plus(r.lin, j, productOf(v, a.c));
  for (auto& [i, u] : a.lin)
    for (auto& [j, v] : b.lin) plus(r.quad, std::make_pair(std::min(i, j), std::max(i, j)), productOf(u, v));
  return r;
}

// Columns beyond which a quadratic form's Hessian is not tested.
constexpr int kFormColumns = 400;

// formShape - what a quadratic part's curvature comes to whatever the box: its midpoints tell
// the shape, then the shift that proves it (see deficit).
FormShape formShape(const std::map<std::pair<int, int>, Ival>& quad) {
  FormShape f;
  f.known = true;
  f.shape = CURVED;
  std::vector<Ival> h;
  if (!formHessian(quad, kFormColumns, f.cols, h)) return f;
  const int k = (int)f.cols.size();
  if (k == 0) {
    f.shape = AFFINE;
    return f;
  }
  for (int sign : {1, -1}) {
    std::vector<double> a = midpoints(h, sign);
    if (semidefinite(a, k)) {
      f.shape = sign;
      break;
    }
  }
  if (f.shape != CURVED) f.deficit = deficit(h, k, f.shape);
  return f;
}

// formCurvature - the curvature of a quadratic part of shape f on box: the shift that proves
// its shape gives the excess over the box (see rowCurvature). CURVED when the shape is neither
// or its excess is not finite.
int formCurvature(const FormShape& f, const Ival* box, double* excess) {
  *excess = 0;
  if (f.shape == CURVED || f.shape == AFFINE) return f.shape;
  // q(x) >= q(y) + q'(y)(x - y) - e/2 |x - y|^2 when q's Hessian is at least -e I
  double e = f.deficit;
  if (e > 0) {
    double diam = 0;  // the box's squared diagonal over the form's columns
    for (int j : f.cols) {
      const double w = box[j].hi - box[j].lo == 0 ? 0.0 : up(box[j].hi - box[j].lo);
      diam = sumUp(diam, productUp(w, w));
    }
    e = productUp(productUp(0.5, e), diam);
  }
  if (!(e < Ival::kInf)) return CURVED;
  *excess = e;
  return f.shape;
}

// polynomials - per node of the row's tree, its polynomial when of degree at most 2.
std::vector<Poly> polynomials(IntervalRow& r) {
  using namespace tavops;
  const int N = r.nodes();
  std::vector<Poly> p(N);
  for (int i = 0; i < N; ++i) {
    const int32_t* a = r.operands(i);
    const Ival& v = r.value(i);
    Poly& o = p[i];
    // each node is the operand of one other alone, so operands are taken over, not copied (and
    // are no polynomial after)
    auto take = [&](int t) {
      if (a[0] == a[1] && t == 0) return p[a[t]];
      Poly q = std::move(p[a[t]]);
      p[a[t]].ok = false;
      return q;
    };
    auto both = [&]() { return r.count(i) == 2 && p[a[0]].ok && p[a[1]].ok; };
    if (r.single(i) == -1 && v.lo == v.hi && std::isfinite(v.lo)) {
      o.ok = true;
      o.c = Ival(v.lo);
      continue;
    }
    switch (r.op(i)) {
      case PUSHVAR: o.ok = true; o.lin.emplace(r.column(i), Ival(1)); break;
      case PLUS: case MINUS:
        if (both()) {
          o = take(0);
          add(o, take(1), r.op(i) == PLUS ? 1 : -1);
        }
        break;
      case NEGATE:
        if (p[a[0]].ok) o = take(0), scale(o, Ival(-1));
        break;
      case MULTIPLY:
        if (both()) o = product(p[a[0]], p[a[1]]);
        break;
      case DIVIDE:
        if (both() && p[a[1]].degree() == 0 && (p[a[1]].c.lo > 0 || p[a[1]].c.hi < 0)) {
          Ival d = p[a[1]].c;
          o = take(0), scale(o, d, true);
        }
        break;
      case POWER:
        if (both() && p[a[1]].degree() == 0) {
          const Ival& ei = p[a[1]].c;
          const double e = ei.lo == ei.hi ? ei.lo : 0;
          if (e == 1) o = take(0);
          else if (e == 2) o = product(p[a[0]], p[a[0]]);
        }
        break;
      default: break;
    }
    if (!o.ok) o = Poly();
  }
  return p;
}

// sameForm - true when the polynomials a and b are the same affine form.
bool sameForm(const Poly& a, const Poly& b) {
  auto same = [](const Ival& x, const Ival& y) { return x.lo == y.lo && x.hi == y.hi; };
  if (!a.ok || !b.ok || a.degree() > 1 || b.degree() > 1 || !same(a.c, b.c) || a.lin.size() != b.lin.size())
    return false;
  for (auto ia = a.lin.begin(), ib = b.lin.begin(); ia != a.lin.end(); ++ia, ++ib)
    if (ia->first != ib->first || !same(ia->second, ib->second)) return false;
  return true;
}

// entropyShape - the curvature of the product u v of the row's nodes u and v, for an affine u
// positive on the box and v a constant plus weighted logarithms of affine forms positive on it
// (of their quotients and products too): with w the weight of ln u and w_L <= 0 those of the
// other forms L, u v = sum |w_L| u ln(u / L) + (w + sum w_L) u ln u + a multiple of u, convex
// when w + sum w_L >= 0, as u ln(u / L) is the perspective of -ln and u ln u is convex. CURVED
// for any other v.
int entropyShape(IntervalRow& r, const std::vector<Poly>& poly, int u, int v) {
  using namespace tavops;
  auto affine = [&](int i) {
    return poly[i].ok && poly[i].degree() <= 1 && r.value(i).lo > 0 && std::isfinite(r.value(i).hi);
  };
  if (!affine(u)) return CURVED;
  Ival wu(0), wl(0);  // the weight of ln u, and the sum of the others'
  bool ok = true;
  auto term = [&](int f, Ival w) {
    if (!affine(f)) ok = false;
    else if (poly[f].degree() == 0) return;  // the logarithm of a constant
    else if (sameForm(poly[f], poly[u])) wu = sumOf(wu, w);
    else if (w.hi <= 0) wl = sumOf(wl, w);
    else ok = false;
  };
  // the weighted logarithms of node i into wu and wl (ok false where i is not such a sum)
  auto walk = [&](auto&& self, int i, Ival w) -> void {
    if (!ok) return;
    const int32_t* a = r.operands(i);
    auto constant = [&](int t) {
      const Ival& k = r.value(a[t]);
      return r.single(a[t]) == -1 && k.lo == k.hi && std::isfinite(k.lo);
    };
    if (r.single(i) == -1) {
      if (!std::isfinite(r.value(i).lo) || !std::isfinite(r.value(i).hi)) ok = false;
      return;  // a constant: a multiple of u
    }
    switch (r.op(i)) {
      case PLUS: self(self, a[0], w), self(self, a[1], w); return;
      case MINUS: self(self, a[0], w), self(self, a[1], -w); return;
      case NEGATE: self(self, a[0], -w); return;
      case MULTIPLY:
        if (constant(0)) return self(self, a[1], productOf(w, r.value(a[0])));
        if (constant(1)) return self(self, a[0], productOf(w, r.value(a[1])));
        break;
      case DIVIDE:
        if (constant(1) && r.value(a[1]).lo != 0) return self(self, a[0], quotientOf(w, r.value(a[1])));
        break;
      case LN: {
        const int g = a[0];
        const int32_t* b = r.operands(g);
        if (r.op(g) == DIVIDE && !affine(g)) return term(b[0], w), term(b[1], -w);
        if (r.op(g) == MULTIPLY && !affine(g)) return term(b[0], w), term(b[1], w);
        return term(g, w);
      }
      default: break;
    }
    ok = false;
  };
  walk(walk, v, Ival(1));
  if (!ok || !(sumOf(wu, wl).lo >= 0)) return CURVED;
  return CONVEX;
}

// expSum - true when node i is a sum of exponentials of convex or affine nodes, each taken a
// positive constant number of times, and of constants not below 0 (c its nodes' curvatures).
// The logarithm of such a sum is convex: with c_0 its constant, ln(c_0 + sum c_k exp(g_k)) is
// the log-sum-exp of g_k + ln c_k (and of ln c_0), which is convex and rises in each of them.
bool expSum(IntervalRow& r, const std::vector<int>& c, int i) {
  using namespace tavops;
  bool some = false;
  auto positive = [&](int t) {
    const Ival& k = r.value(t);
    return r.single(t) == -1 && k.lo == k.hi && k.lo > 0 && std::isfinite(k.lo);
  };
  auto walk = [&](auto&& self, int t) -> bool {
    const int32_t* a = r.operands(t);
    if (r.single(t) == -1) return r.value(t).lo >= 0;  // a constant
    switch (r.op(t)) {
      case PLUS: return self(self, a[0]) && self(self, a[1]);
      case MULTIPLY:
        if (positive(a[0])) return self(self, a[1]);
        if (positive(a[1])) return self(self, a[0]);
        return false;
      case DIVIDE: return positive(a[1]) && self(self, a[0]);
      case EXP:
        some = true;
        return c[a[0]] == AFFINE || c[a[0]] == CONVEX;
      default: return false;
    }
  };
  return walk(walk, i) && some;
}

// nodeRange - the range of node i of the row's tree on box: its forward pass's, narrowed where
// the node is affine to its polynomial's range, whose ends are summed exactly where they can be
// (X - 0.67 for X >= 0.67 starts at 0, where the pass's outward rounding starts it below).
Ival nodeRange(IntervalRow& r, const std::vector<Poly>& poly, const Ival* box, int i) {
  const Ival v = r.value(i);
  const Poly& p = poly[i];
  if (!p.ok || p.degree() > 1) return v;
  double lo = p.c.lo, hi = p.c.hi;
  for (auto& [j, a] : p.lin) {
    if (!std::isfinite(a.lo) || !std::isfinite(a.hi)) return v;
    double l = Ival::kInf, h = -Ival::kInf;
    for (double k : {a.lo, a.hi})
      for (double e : {box[j].lo, box[j].hi}) {
        const Ival t = k == 0 ? Ival(0) : std::isfinite(e) ? productOf(Ival(k), Ival(e))
                                        : Ival((k > 0) == (e > 0) ? Ival::kInf : -Ival::kInf);
        l = std::min(l, t.lo), h = std::max(h, t.hi);
      }
    lo = sumOf(Ival(lo), Ival(l)).lo, hi = sumOf(Ival(hi), Ival(h)).hi;
  }
  return Ival(std::max(v.lo, lo), std::min(v.hi, hi));
}

// composed - the curvature of node i of the row's tree by the rules of composition from its
// operands' (c), with its excess (ex), both set in place.
void composed(IntervalRow& r, const std::vector<Poly>& poly, const Ival* box, std::vector<int>& c,
              std::vector<double>& ex, int i) {
  using namespace tavops;
  const int32_t* a = r.operands(i);
  auto fixed = [&](int t) { return r.single(t) == -1; };
  c[i] = CURVED;
  ex[i] = 0;
  auto E = [&](int t) { return ex[a[t]]; };
  // sums, constant multiples and the greatest or least of terms carry their operands' excess
  // (into ex[i]); an operation that bends its operands needs them exact
  const int32_t op = r.op(i);
  const bool carried = op == PLUS || op == MINUS || op == NEGATE || op == MAX || op == MIN ||
                       (op == MULTIPLY && (fixed(a[0]) || fixed(a[1]))) ||
                       (op == DIVIDE && fixed(a[1]));
  auto C = [&](int t) { return c[a[t]]; };
  auto R = [&](int t) { return nodeRange(r, poly, box, a[t]); };
  // the constant value of operand t (false when it varies)
  auto K = [&](int t, double* k) {
    *k = R(t).lo;
    return fixed(a[t]) && R(t).lo == R(t).hi && std::isfinite(*k);
  };
  auto scaled = [](int cv, double k) { return k == 0 ? AFFINE : k > 0 ? cv : flip(cv); };
  double k;
  int shape, mono;
  switch (r.op(i)) {
    case PLUS: c[i] = sum(C(0), C(1)), ex[i] = sumUp(E(0), E(1)); break;
    case MINUS: c[i] = sum(C(0), flip(C(1))), ex[i] = sumUp(E(0), E(1)); break;
    case NEGATE: c[i] = flip(C(0)), ex[i] = E(0); break;
    case MULTIPLY:
      if (K(0, &k)) c[i] = scaled(C(1), k), ex[i] = productUp(E(1), std::fabs(k));
      else if (K(1, &k)) c[i] = scaled(C(0), k), ex[i] = productUp(E(0), std::fabs(k));
      else if (a[0] == a[1] || (r.op(a[0]) == PUSHVAR && r.op(a[1]) == PUSHVAR &&
                                r.column(a[0]) == r.column(a[1])))
        c[i] = compose(CONVEX, R(0).lo >= 0 ? 1 : R(0).hi <= 0 ? -1 : 0, C(0));
      else if ((shape = entropyShape(r, poly, a[0], a[1])) != CURVED ||
               (shape = entropyShape(r, poly, a[1], a[0])) != CURVED)
        c[i] = shape;
      break;
    case DIVIDE:
      if (K(1, &k) && k != 0) c[i] = scaled(C(0), k), ex[i] = quotientUp(E(0), std::fabs(k));
      else if (K(0, &k) && powerShape(-1, R(1).lo, R(1).hi, &shape, &mono))
        c[i] = scaled(compose(shape, mono, C(1)), k);
      break;
    case POWER:
      if (K(1, &k)) {
        if (powerShape(k, R(0).lo, R(0).hi, &shape, &mono)) c[i] = compose(shape, mono, C(0));
      } else if (K(0, &k) && k > 0) {
        c[i] = k == 1 ? AFFINE : compose(CONVEX, k > 1 ? 1 : -1, C(1));
      }
      break;
    case EXP: c[i] = compose(CONVEX, 1, C(0)); break;
    case LN:
      if (C(0) == CONVEX && E(0) == 0 && expSum(r, c, a[0])) c[i] = CONVEX;
      else if (R(0).lo > 0) c[i] = compose(CONCAVE, 1, C(0));
      break;
    case SQRT:
      if (R(0).lo >= 0) c[i] = compose(CONCAVE, 1, C(0));
      break;
    case ABS: c[i] = compose(CONVEX, R(0).lo >= 0 ? 1 : R(0).hi <= 0 ? -1 : 0, C(0)); break;
    case MAX: case MIN: {
      // the greatest of convex terms is convex, the least of concave ones concave
      int want = r.op(i) == MAX ? CONVEX : CONCAVE;
      c[i] = want;
      for (int t = 0; t < r.count(i); ++t) {
        if (C(t) != AFFINE && C(t) != want) c[i] = CURVED;
        ex[i] = sumUp(ex[i], E(t));
      }
      break;
    }
    default: break;
  }
  if (!carried) {
    ex[i] = 0;
    for (int t = 0; t < r.count(i); ++t)
      if (E(t) > 0) c[i] = CURVED;
  }
  if (c[i] != CURVED && !(ex[i] < Ival::kInf)) c[i] = CURVED;
}

// codeCurvature - the curvature of a coded row's tree on box, which its forward pass last
// saw, and its excess (see rowCurvature).
int codeCurvature(IntervalRow& r, const Ival* box, double* excess) {
  using namespace tavops;
  const int N = r.nodes();
  std::vector<int> c(N, CURVED);
  // per node, its excess: sums and constant multiples of forms carry theirs along; any other
  // operation takes only exact operands
  std::vector<double> ex(N, 0.0);
  auto fixed = [&](int i) { return r.single(i) == -1; };
  // the parts that are quadratic forms count by their Hessians where their curvature is
  // asked for: at the root, or under an operation that is not a polynomial's
  std::vector<Poly> poly = polynomials(r);
  std::vector<char> asked(N, 0);
  asked[N - 1] = 1;
  for (int i = 0; i < N; ++i)
    if (!poly[i].ok)
      for (int t = 0; t < r.count(i); ++t) asked[r.operands(i)[t]] = 1;
  for (int i = 0; i < N; ++i) {
    if (fixed(i) || r.op(i) == PUSHVAR) {
      c[i] = AFFINE;
      continue;
    }
    if (poly[i].ok && asked[i]) {
      c[i] = formCurvature(formShape(poly[i].quad), box, &ex[i]);
      if (c[i] != CURVED && ex[i] == 0) continue;
      // a form whose Hessian test needs a shift (the square of an affine form has no room to
      // spare) or fails: the rules may prove its shape exactly
      const int fc = c[i];
      const double fe = ex[i];
      composed(r, poly, box, c, ex, i);
      if (c[i] == CURVED || (fc != CURVED && ex[i] >= fe)) c[i] = fc, ex[i] = fe;
      continue;
    }
    composed(r, poly, box, c, ex, i);
  }
  *excess = c[N - 1] == CURVED ? 0 : ex[N - 1];
  return c[N - 1];
}

}  // namespace

int rowCurvature(IntervalModel& im, int row, const Ival* box, double* excess) {
  double e = 0;
  if (!excess) excess = &e;
  *excess = 0;
  if (im.coded(row)) {
    IntervalRow& r = im.code(row);
    r.ranges(box);
    return codeCurvature(r, box, excess);
  }
  const std::vector<int>& terms = im.quadratic(row);
  if (terms.empty()) return AFFINE;
  // the part's shape holds on every box: worked out once
  FormShape& f = im.formShape(row);
  if (!f.known) f = formShape(squares(im.model().quad, terms));
  return formCurvature(f, box, excess);
}

bool convexModel(IntervalModel& im, const Ival* box, std::vector<int>& curv,
                 std::vector<double>& excess) {
  pvModelRec& m = im.model();
  const int M = m.m;
  curv.assign(M + 1, CURVED);
  excess.assign(M + 1, 0.0);
  for (char t : m.vartype)
    if (t != 'C') return false;
  for (int i = 0; i <= M; ++i) {
    int c = curv[i] = rowCurvature(im, i, box, &excess[i]);
    char t = i == M ? (m.sense > 0 ? 'L' : 'G') : m.contype[i];
    bool ok = c == AFFINE || (t == 'L' && c == CONVEX) || (t == 'G' && c == CONCAVE);
    if (!ok) return false;
  }
  return true;
}

bool quadraticRow(IntervalModel& im, int row, const Ival* box, QuadPoly& out) {
  pvModelRec& m = im.model();
  out = QuadPoly();
  auto zero = [](const Ival& v) { return v.lo == 0 && v.hi == 0; };
  if (im.coded(row)) {
    IntervalRow& r = im.code(row);
    r.ranges(box);
    std::vector<Poly> p = polynomials(r);
    Poly& top = p[r.nodes() - 1];
    if (!top.ok) return false;
    out.c = top.c;
    for (auto& [j, a] : top.lin)
      if (!zero(a)) out.lin.emplace(j, a);
    for (auto& [k, v] : top.quad)
      if (!zero(v)) out.quad.emplace(k, v);
    return true;
  }
  out.c = Ival(row == m.m ? m.objconst : -m.rhs[row]);
  for (auto& [j, a] : im.linear(row)) plus(out.lin, j, Ival(a));
  out.quad = squares(m.quad, im.quadratic(row));
  return true;
}

bool formHessian(const std::map<std::pair<int, int>, Ival>& quad, int most, std::vector<int>& cols,
                 std::vector<Ival>& hess) {
  auto zero = [](const Ival& v) { return v.lo == 0 && v.hi == 0; };
  std::map<int, int> at;
  for (auto& [ij, v] : quad)
    if (!zero(v)) at.emplace(ij.first, 0), at.emplace(ij.second, 0);
  const int k = (int)at.size();
  cols.clear();
  hess.clear();
  if (k > most) return false;
  for (auto& [j, pos] : at) pos = (int)cols.size(), cols.push_back(j);
  hess.assign((size_t)k * k, Ival(0));
  for (auto& [ij, v] : quad) {
    if (zero(v)) continue;
    int a = at[ij.first], b = at[ij.second];
    // v x_i^2 has the second derivative 2v; v x_i x_j has v in both (i, j) and (j, i)
    if (a == b) hess[a * k + a] = sumOf(hess[a * k + a], productOf(v, Ival(2)));
    else hess[a * k + b] = hess[b * k + a] = sumOf(hess[a * k + b], v);
  }
  return true;
}

bool choleskyPasses(const std::vector<double>& a, int k, double t) {
  const double u = std::numeric_limits<double>::epsilon() / 2;
  const double g = (k + 1) * u / (1 - (k + 1) * u);
  double trace = 0, most = 0;
  for (int i = 0; i < k; ++i) {
    const double d = up(std::fabs(a[i * k + i] + t));
    trace = up(trace + d);
    most = std::max(most, d);
  }
  // twice the margin the rounding errors of the factorisation need, with room for underflow
  const double margin = up(2 * g / (1 - 2 * g) * trace + 1e-300 * k * (2 * k + 2 + most));
  // the diagonal rounded down, its shift first: where t is large and a_ii near -t, t less
  // the margin would round back to t
  std::vector<double> l(a);
  for (int i = 0; i < k; ++i) l[i * k + i] = down(down(a[i * k + i] + t) - margin);
  for (int j = 0; j < k; ++j) {
    double d = l[j * k + j];
    for (int p = 0; p < j; ++p) d -= l[j * k + p] * l[j * k + p];
    if (!(d > 0)) return false;
    d = std::sqrt(d);
    l[j * k + j] = d;
    for (int i = j + 1; i < k; ++i) {
      double v = l[i * k + j];
      for (int p = 0; p < j; ++p) v -= l[i * k + p] * l[j * k + p];
      l[i * k + j] = v / d;
    }
  }
  return true;
}

namespace {

// leastShift - the least t for which choleskyPasses(a, k, t), within a tenth: 0 when it passes
// as it stands, else by bisection of its logarithm below a Gershgorin bound; infinity when
// not even that bound passes.
double leastShift(const std::vector<double>& a, int k) {
  if (k == 0 || choleskyPasses(a, k, 0)) return 0;
  double hi = 0, size = 0;
  for (int i = 0; i < k; ++i) {
    double off = 0;
    for (int j = 0; j < k; ++j) {
      size = std::max(size, std::fabs(a[i * k + j]));
      if (j != i) off += std::fabs(a[i * k + j]);
    }
    hi = std::max(hi, off - a[i * k + i]);
  }
  hi = std::max(hi, 1e-300) * 2 + 1e-12 * size;
  if (!choleskyPasses(a, k, hi)) return Ival::kInf;
  double lo = std::max(1e-16 * size, 1e-300);
  if (choleskyPasses(a, k, lo)) hi = lo;
  while (hi > 1.1 * lo) {
    double mid = std::sqrt(lo) * std::sqrt(hi);
    if (choleskyPasses(a, k, mid)) hi = mid;
    else lo = mid;
  }
  return hi;
}

}  // namespace

double deficit(const std::vector<Ival>& hess, int k, double sign, std::vector<double>* mid) {
  double radius = 0;  // the largest row sum of the entries' widths: a bound of the error's norm
  for (int i = 0; i < k; ++i) {
    double rs = 0;
    for (int j = 0; j < k; ++j) {
      const Ival& e = hess[i * k + j];
      if (!std::isfinite(e.lo) || !std::isfinite(e.hi)) return Ival::kInf;
      if (e.hi > e.lo) rs = up(rs + up(e.hi - e.lo));
    }
    radius = std::max(radius, rs);
  }
  std::vector<double> a = midpoints(hess, sign);
  const double t = leastShift(a, k);
  if (mid) *mid = std::move(a);
  return t == 0 && radius == 0 ? 0.0 : up(t + radius);
}

bool quadConvex(const pvModelRec& m) {
  const std::vector<QTerm>& q = m.quad;
  for (size_t b = 0; b < q.size();) {
    size_t e = b;
    while (e < q.size() && q[e].row == q[b].row) ++e;
    int row = q[b].row;
    bool ok;
    if (row < 0) ok = rowSemidefinite(q, b, e, m.sense);
    else if (m.contype[row] == 'L') ok = rowSemidefinite(q, b, e, 1);
    else if (m.contype[row] == 'G') ok = rowSemidefinite(q, b, e, -1);
    else ok = rowSemidefinite(q, b, e, 1) && rowSemidefinite(q, b, e, -1);
    if (!ok) return false;
    b = e;
  }
  return true;
}

}  // namespace pv::interval

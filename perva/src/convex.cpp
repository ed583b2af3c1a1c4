// convex.cpp - the convexity tests: of quadratic models by their Hessians, and of any model's
// rows on a box by the rules of composition.
#include "convex.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "../ops/tavops.h"
#include "nlp.h"

namespace {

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

// termsSemidefinite - true when sign times the Hessian of the quadratic terms q[terms] is
// positive semidefinite.
bool termsSemidefinite(const std::vector<QTerm>& q, const std::vector<int>& terms, double sign) {
  std::map<int, int> at;
  for (int t : terms) {
    at.emplace(q[t].c1, 0);
    at.emplace(q[t].c2, 0);
  }
  int k = 0;
  for (auto& p : at) p.second = k++;
  std::vector<double> a((size_t)k * k, 0.0);
  for (int t : terms) {
    int i = at[q[t].c1], j = at[q[t].c2];
    if (i == j) {
      a[i * k + i] += sign * q[t].v;
    } else {
      a[i * k + j] += sign * q[t].v;
      a[j * k + i] += sign * q[t].v;
    }
  }
  return semidefinite(a, k);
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

// Columns beyond which a quadratic form's Hessian is not tested.
constexpr int kFormColumns = 400;

// A polynomial of degree at most 2 in the columns: c + sum lin x + sum quad x_i x_j (i <= j).
struct Poly {
  bool ok = false;  // the node is such a polynomial
  double c = 0;
  std::map<int, double> lin;
  std::map<std::pair<int, int>, double> quad;
  int degree() const { return !quad.empty() ? 2 : !lin.empty() ? 1 : 0; }
};

// add - a += s b (b's maps taken over when they are the larger).
void add(Poly& a, Poly&& b, double s) {
  if (s == 1 && a.lin.size() + a.quad.size() < b.lin.size() + b.quad.size()) {
    std::swap(a.lin, b.lin);
    std::swap(a.quad, b.quad);
    std::swap(a.c, b.c);
  }
  a.c += s * b.c;
  for (auto& [j, v] : b.lin) a.lin[j] += s * v;
  for (auto& [k, v] : b.quad) a.quad[k] += s * v;
}

void scale(Poly& a, double s) {
  a.c *= s;
  for (auto& p : a.lin) p.second *= s;
  for (auto& p : a.quad) p.second *= s;
}

// product - a b when its degree is at most 2 (ok false otherwise).
Poly product(const Poly& a, const Poly& b) {
  Poly r;
  if (a.degree() + b.degree() > 2) return r;
  r.ok = true;
  if (a.degree() == 0 || b.degree() == 0) {
    const Poly& k = a.degree() == 0 ? a : b;
    r = a.degree() == 0 ? b : a;
    scale(r, k.c);
    return r;
  }
  if (a.lin.size() * b.lin.size() > 200000) return Poly();
  r.c = a.c * b.c;
  for (auto& [j, v] : a.lin) r.lin[j] += v * b.c;
  for (auto& [j, v] : b.lin) r.lin[j] += v * a.c;
  for (auto& [i, u] : a.lin)
    for (auto& [j, v] : b.lin) r.quad[{std::min(i, j), std::max(i, j)}] += u * v;
  return r;
}

// formCurvature - the curvature of a polynomial's quadratic part by its Hessian.
int formCurvature(const Poly& p) {
  std::vector<QTerm> q;
  std::vector<int> terms;
  std::map<int, int> cols;
  for (auto& [k, v] : p.quad) {
    if (v == 0) continue;
    // the Hessian's entry: twice the coefficient of a square
    q.push_back({0, k.first, k.second, k.first == k.second ? 2 * v : v});
    terms.push_back((int)q.size() - 1);
    cols[k.first] = cols[k.second] = 1;
  }
  if (terms.empty()) return AFFINE;
  if ((int)cols.size() > kFormColumns) return CURVED;
  if (termsSemidefinite(q, terms, 1)) return CONVEX;
  if (termsSemidefinite(q, terms, -1)) return CONCAVE;
  return CURVED;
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
    // each node is the operand of one other alone, so operands are taken over, not copied
    auto take = [&](int t) { return a[0] == a[1] && t == 0 ? p[a[t]] : std::move(p[a[t]]); };
    auto both = [&]() { return r.count(i) == 2 && p[a[0]].ok && p[a[1]].ok; };
    if (r.single(i) == -1 && v.lo == v.hi && std::isfinite(v.lo)) {
      o.ok = true;
      o.c = v.lo;
      continue;
    }
    switch (r.op(i)) {
      case PUSHVAR: o.ok = true; o.lin[r.column(i)] = 1; break;
      case PLUS: case MINUS:
        if (both()) {
          o = take(0);
          add(o, take(1), r.op(i) == PLUS ? 1 : -1);
        }
        break;
      case NEGATE:
        if (p[a[0]].ok) o = take(0), scale(o, -1);
        break;
      case MULTIPLY:
        if (both()) o = product(p[a[0]], p[a[1]]);
        break;
      case DIVIDE:
        if (both() && p[a[1]].degree() == 0 && p[a[1]].c != 0) o = take(0), scale(o, 1 / p[a[1]].c);
        break;
      case POWER:
        if (both() && p[a[1]].degree() == 0) {
          double e = p[a[1]].c;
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

// codeCurvature - the curvature of a coded row's tree on the box its forward pass last saw.
int codeCurvature(IntervalRow& r) {
  using namespace tavops;
  const int N = r.nodes();
  std::vector<int> c(N, CURVED);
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
    const int32_t* a = r.operands(i);
    if (fixed(i) || r.op(i) == PUSHVAR) {
      c[i] = AFFINE;
      continue;
    }
    if (poly[i].ok && asked[i]) {
      c[i] = formCurvature(poly[i]);
      continue;
    }
    auto C = [&](int t) { return c[a[t]]; };
    auto R = [&](int t) { return r.value(a[t]); };
    // the constant value of operand t (false when it varies)
    auto K = [&](int t, double* k) {
      *k = R(t).lo;
      return fixed(a[t]) && R(t).lo == R(t).hi && std::isfinite(*k);
    };
    auto scaled = [](int cv, double k) { return k == 0 ? AFFINE : k > 0 ? cv : flip(cv); };
    double k;
    int shape, mono;
    switch (r.op(i)) {
      case PLUS: c[i] = sum(C(0), C(1)); break;
      case MINUS: c[i] = sum(C(0), flip(C(1))); break;
      case NEGATE: c[i] = flip(C(0)); break;
      case MULTIPLY:
        if (K(0, &k)) c[i] = scaled(C(1), k);
        else if (K(1, &k)) c[i] = scaled(C(0), k);
        else if (a[0] == a[1] || (r.op(a[0]) == PUSHVAR && r.op(a[1]) == PUSHVAR &&
                                  r.column(a[0]) == r.column(a[1])))
          c[i] = compose(CONVEX, R(0).lo >= 0 ? 1 : R(0).hi <= 0 ? -1 : 0, C(0));
        break;
      case DIVIDE:
        if (K(1, &k) && k != 0) c[i] = scaled(C(0), k);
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
        if (R(0).lo > 0) c[i] = compose(CONCAVE, 1, C(0));
        break;
      case SQRT:
        if (R(0).lo >= 0) c[i] = compose(CONCAVE, 1, C(0));
        break;
      case ABS: c[i] = compose(CONVEX, R(0).lo >= 0 ? 1 : R(0).hi <= 0 ? -1 : 0, C(0)); break;
      case MAX: case MIN: {
        // the greatest of convex terms is convex, the least of concave ones concave
        int want = r.op(i) == MAX ? CONVEX : CONCAVE;
        c[i] = want;
        for (int t = 0; t < r.count(i); ++t)
          if (C(t) != AFFINE && C(t) != want) c[i] = CURVED;
        break;
      }
      default: break;
    }
  }
  return c[N - 1];
}

}  // namespace

int rowCurvature(IntervalModel& im, int row, const Ival* box) {
  if (im.coded(row)) {
    IntervalRow& r = im.code(row);
    r.ranges(box);
    return codeCurvature(r);
  }
  const std::vector<int>& terms = im.quadratic(row);
  if (terms.empty()) return AFFINE;
  const std::vector<QTerm>& q = im.model().quad;
  if (termsSemidefinite(q, terms, 1)) return CONVEX;
  if (termsSemidefinite(q, terms, -1)) return CONCAVE;
  return CURVED;
}

bool convexModel(IntervalModel& im, const Ival* box, std::vector<int>& curv) {
  pvModelRec& m = im.model();
  const int M = m.m;
  curv.assign(M + 1, CURVED);
  for (char t : m.vartype)
    if (t != 'C') return false;
  for (int i = 0; i <= M; ++i) {
    int c = curv[i] = rowCurvature(im, i, box);
    char t = i == M ? (m.sense > 0 ? 'L' : 'G') : m.contype[i];
    bool ok = c == AFFINE || (t == 'L' && c == CONVEX) || (t == 'G' && c == CONCAVE);
    if (!ok) return false;
  }
  return true;
}

bool quadraticRow(IntervalModel& im, int row, const Ival* box, QuadPoly& out) {
  pvModelRec& m = im.model();
  out = QuadPoly();
  if (im.coded(row)) {
    IntervalRow& r = im.code(row);
    r.ranges(box);
    std::vector<Poly> p = polynomials(r);
    const Poly& top = p[r.nodes() - 1];
    if (!top.ok) return false;
    out.c = top.c;
    for (auto& [j, a] : top.lin)
      if (a != 0) out.lin.push_back({j, a});
    for (auto& [k, v] : top.quad)
      if (v != 0) out.quad.push_back({k.first, k.second, v});
    return true;
  }
  out.c = row == m.m ? m.objconst : -m.rhs[row];
  out.lin = im.linear(row);
  for (int t : im.quadratic(row)) {
    const QTerm& q = m.quad[t];
    // the model keeps a square's term as half its second derivative
    out.quad.push_back({std::min(q.c1, q.c2), std::max(q.c1, q.c2), q.c1 == q.c2 ? 0.5 * q.v : q.v});
  }
  return true;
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

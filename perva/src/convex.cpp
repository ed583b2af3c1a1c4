// convex.cpp - the convexity test of quadratic models.
#include <algorithm>
#include <cmath>
#include <map>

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

// rowSemidefinite - true when sign times the Hessian of the quadratic terms [b, e) is positive
// semidefinite.
bool rowSemidefinite(const std::vector<QTerm>& q, size_t b, size_t e, double sign) {
  std::map<int, int> at;
  for (size_t t = b; t < e; ++t) {
    at.emplace(q[t].c1, 0);
    at.emplace(q[t].c2, 0);
  }
  int k = 0;
  for (auto& p : at) p.second = k++;
  std::vector<double> a((size_t)k * k, 0.0);
  for (size_t t = b; t < e; ++t) {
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

}  // namespace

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

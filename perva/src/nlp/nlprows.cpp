// nlprows.cpp - values and derivatives of the rows of a quadratic or nonlinear model.
#include "nlp/nlp.h"

#include <algorithm>
#include <unordered_map>

#include "input/input.h"

namespace pv::nlp {

using api::QTerm;
using api::addQuadGradient;
using api::quadValue;

using input::evalRow;
using input::tapeGradient;

namespace {

// sortUnique - sorts v and drops repeats.
void sortUnique(std::vector<int>& v) {
  // Sorting first puts repeats next to each other, so std::unique can drop them all; the erase
  // then trims the leftover tail.
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

// A row whose value() fails keeps the 0 from assign. For a code row, value() has already added rhs
// to v, so the slack is taken from that sum.
void NlpRows::slacks(const double* x, std::vector<double>& slack) {
  slack.assign(m_.m, 0.0);
  double v;
  for (int i = 0; i < m_.m; ++i)
    if (value(i, x, &v) == 0) slack[i] = m_.rhs[i] - v;
}

// The row-wise linear matrix is built by a counting transpose of the column-wise one. Example: two
// entries in row 0 and one in row 1 give rbeg_ counts {0,2,1}. The prefix sum turns these into the
// starts {0,2,3}.
NlpRows::NlpRows(pvModelRec& m) : m_(m) {
  const int M = m.m, n = m.n;
  // row-wise linear matrix
  rbeg_.assign(M + 1, 0);
  for (int k = 0; k < m.colbeg[n]; ++k) rbeg_[m.rowind[k] + 1]++;
  for (int i = 0; i < M; ++i) rbeg_[i + 1] += rbeg_[i];
  rcol_.resize(rbeg_[M]);
  rval_.resize(rbeg_[M]);
  {
    // next holds each row's current fill position. Columns are walked in ascending order, so each
    // row's rcol_ segment comes out sorted.
    std::vector<int> next(rbeg_.begin(), rbeg_.end() - 1);
    for (int j = 0; j < n; ++j)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
        int p = next[m.rowind[k]]++;
        rcol_[p] = j;
        rval_[p] = m.val[k];
      }
  }
  code_.assign(M + 1, 0);
  quad_.assign(M + 1, {});
  hcols_.assign(M + 1, {});
  for (size_t t = 0; t < m.quad.size(); ++t) {
    // A quadratic term with a negative row belongs to the objective, which is slot M.
    int r = m.quad[t].row < 0 ? M : m.quad[t].row;
    quad_[r].push_back((int)t);
    // This first fill of hcols_ only gathers each row's quadratic and nonlinear columns for the
    // Jacobian pattern. It is cleared and rebuilt from the Hessian pairs below.
    hcols_[r].push_back(m.quad[t].c1);
    hcols_[r].push_back(m.quad[t].c2);
  }
  if (m.nonlinear) {
    for (int j = 0; j < n; ++j)
      for (int k = m.nlbeg[j]; k < m.nlbeg[j + 1]; ++k) {
        code_[m.nlrow[k]] = 1;
        hcols_[m.nlrow[k]].push_back(j);
      }
    for (int j : m.nlobj) hcols_[M].push_back(j);
    code_[M] = !m.nlobj.empty();
    for (int i = 0; i < M; ++i)
      if (m.nlconflag[i]) code_[i] = 1;
  }
  // Each constraint's Jacobian columns are the union of its linear, quadratic and nonlinear
  // columns, sorted and deduplicated. jbeg_ is the running offset of each row's block in the flat
  // values array.
  jcols_.assign(M, {});
  jbeg_.assign(M + 1, 0);
  for (int i = 0; i < M; ++i) {
    std::vector<int>& c = jcols_[i];
    c.assign(rcol_.begin() + rbeg_[i], rcol_.begin() + rbeg_[i + 1]);
    c.insert(c.end(), hcols_[i].begin(), hcols_[i].end());
    sortUnique(c);
    jbeg_[i + 1] = jbeg_[i] + (int)c.size();
  }
  jnz_ = jbeg_[M];
  // Hessian: the union of the rows' second-derivative patterns
  std::unordered_map<long long, int> where;
  hrow2_.assign(M + 1, {});
  hpos_.assign(M + 1, {});
  std::vector<std::pair<int, int>> pairs;
  // The loop includes slot M, so the objective's pattern is merged too. Code rows take their
  // pattern from rowHessianPattern. Other rows take theirs from their quadratic terms, stored as
  // (larger, smaller) so that every pair lies in the lower triangle.
  for (int r = 0; r <= M; ++r) {
    pairs.clear();
    if (code_[r]) {
      rowHessianPattern(m, r == M ? -1 : r, pairs);
    } else {
      for (int t : quad_[r]) {
        const QTerm& q = m.quad[t];
        pairs.push_back({std::max(q.c1, q.c2), std::min(q.c1, q.c2)});
      }
    }
    std::vector<int>& c = hcols_[r];
    c.clear();
    for (auto& pr : pairs) {
      c.push_back(pr.first);
      c.push_back(pr.second);
    }
    sortUnique(c);
    HessRow& h = hrow2_[r];
    for (auto& pr : pairs) {
      // pr.second is below n, so the key is unique per pair. Example: with n = 10, pair (3,2)
      // gives key 32. Rows sharing a pair share one Hessian position.
      long long key = (long long)pr.first * n + pr.second;
      auto it = where.find(key);
      int pos;
      if (it == where.end()) {
        pos = (int)hrow_.size();
        where.emplace(key, pos);
        hrow_.push_back(pr.first);
        hcol_.push_back(pr.second);
      } else {
        pos = it->second;
      }
      hpos_[r].push_back(pos);
      // Pairs are stored as indexes into the sorted column list c. Example: with c = {2,5,7}, pair
      // (7,2) becomes (2,0).
      if (code_[r])
        h.pairs.push_back({(int)(std::lower_bound(c.begin(), c.end(), pr.first) - c.begin()),
                           (int)(std::lower_bound(c.begin(), c.end(), pr.second) - c.begin())});
    }
    if (code_[r]) {
      h.cols = c;
      colourHessian(h);
    }
  }
  // the Hessian position of every quadratic term
  qpos_.assign(M + 1, {});
  for (int r = 0; r <= M; ++r)
    for (int t : quad_[r]) {
      const QTerm& q = m.quad[t];
      // The same key as above finds each term's position in the merged pattern.
      qpos_[r].push_back(where.at((long long)std::max(q.c1, q.c2) * n + std::min(q.c1, q.c2)));
    }
  grad_.assign(n, 0.0);
  curvedCol_.assign(n, 0);
  // both columns of each second derivative: a product's columns are curved though neither
  // has a second derivative of its own
  for (size_t k = 0; k < hrow_.size(); ++k) curvedCol_[hrow_[k]] = curvedCol_[hcol_[k]] = 1;
}

int NlpRows::value(int row, const double* x, double* v) {
  if (code_[row]) {
    int err = evalRow(m_, evalRowOf(row), x, v, nullptr);
    if (err) {
      errRow_ = evalRowOf(row);
      return err;
    }
    // Remembering the objective's evaluation point lets objGradient and hessian at the same x
    // reuse the evaluator's scratch.
    if (row == m_.m) keepTape(x);
    // For code rows the right-hand side is added to the evaluated value.
    if (row < m_.m) *v += m_.rhs[row];
    return 0;
  }
  double s = 0;
  if (row == m_.m) {
    s = m_.objconst;
    for (int j = 0; j < m_.n; ++j) s += m_.obj[j] * x[j];
  } else {
    for (int k = rbeg_[row]; k < rbeg_[row + 1]; ++k) s += rval_[k] * x[rcol_[k]];
  }
  for (int t : quad_[row]) s += quadValue(m_.quad[t], x);
  *v = s;
  return 0;
}

// The gradient lands in the shared grad_. Every caller must zero the entries it reads.
int NlpRows::codeGrad(int row, const double* x) {
  double v;
  int err = evalRow(m_, evalRowOf(row), x, &v, grad_.data());
  if (err) errRow_ = evalRowOf(row);
  return err;
}

void NlpRows::jacPattern(int* irow, int* jcol) const {
  for (int i = 0; i < m_.m; ++i)
    for (size_t t = 0; t < jcols_[i].size(); ++t) {
      irow[jbeg_[i] + t] = i;
      jcol[jbeg_[i] + t] = jcols_[i][t];
    }
}

int NlpRows::jacobian(const double* x, double* values) {
  for (int i = 0; i < m_.m; ++i) {
    const std::vector<int>& c = jcols_[i];
    double* out = values + jbeg_[i];
    if (code_[i]) {
      int err = codeGrad(i, x);
      // The row's entries are copied and zeroed before an error is returned, so grad_ is all zero
      // again for the next row.
      for (size_t t = 0; t < c.size(); ++t) {
        out[t] = grad_[c[t]];
        grad_[c[t]] = 0;
      }
      if (err) return err;
      continue;
    }
    // Linear and quadratic parts add into the same dense slot, because a column may appear in
    // both.
    for (int k = rbeg_[i]; k < rbeg_[i + 1]; ++k) grad_[rcol_[k]] += rval_[k];
    for (int t : quad_[i]) addQuadGradient(m_.quad[t], x, grad_.data());
    for (size_t t = 0; t < c.size(); ++t) {
      out[t] = grad_[c[t]];
      grad_[c[t]] = 0;
    }
  }
  return 0;
}

int NlpRows::objGradient(const double* x, double* grad) {
  const int M = m_.m;
  std::fill(grad, grad + m_.n, 0.0);
  if (code_[M]) {
    if (onTape(x)) return tapeGradient(m_, grad);
    double v;
    int err = evalRow(m_, -1, x, &v, grad);
    if (err) errRow_ = -1;
    else keepTape(x);
    return err;
  }
  for (int j = 0; j < m_.n; ++j) grad[j] = m_.obj[j];
  for (int t : quad_[M]) addQuadGradient(m_.quad[t], x, grad);
  return 0;
}

void NlpRows::hessPattern(int* irow, int* jcol) const {
  std::copy(hrow_.begin(), hrow_.end(), irow);
  std::copy(hcol_.begin(), hcol_.end(), jcol);
}

int NlpRows::hessian(const double* x, double objw, const double* lambda, double* values) {
  // Rows add into shared positions, so the values are cleared first.
  std::fill(values, values + hrow_.size(), 0.0);
  for (int r = 0; r <= m_.m; ++r) {
    double w = r == m_.m ? objw : lambda[r];
    const std::vector<int>& c = hcols_[r];
    // Linear rows have no Hessian columns. Rows with zero weight add nothing and are skipped
    // without being evaluated.
    if (w == 0 || c.empty()) continue;
    if (code_[r]) {
      tri_.assign(hpos_[r].size(), 0.0);
      bool taped = r == m_.m && onTape(x);
      int err = rowHessian(m_, evalRowOf(r), x, hrow2_[r], w, tri_.data(), taped);
      if (err) {
        errRow_ = evalRowOf(r);
        return err;
      }
      if (r == m_.m && !taped) keepTape(x);
      // tri_ holds one entry per pattern pair of this row. hpos_ scatters each entry into the
      // merged pattern.
      for (size_t p = 0; p < tri_.size(); ++p) values[hpos_[r][p]] += tri_[p];
      continue;
    }
    for (size_t k = 0; k < quad_[r].size(); ++k) values[qpos_[r][k]] += w * m_.quad[quad_[r][k]].v;
  }
  return 0;
}

}  // namespace pv::nlp

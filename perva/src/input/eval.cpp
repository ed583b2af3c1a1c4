// eval.cpp - values and first derivatives of the loaded rows at a point, USER instructions
// through the registered call-back.
#include <algorithm>

#include "../ops/tavops.h"
#include "api/api.h"
#include "input/input.h"

namespace pv::input {

namespace {

// callUser - hands a USER instruction to the registered call-back.
int callUser(void* data, int32_t count, const double* args, double* result) {
  // The evaluator passes the model back as its opaque data pointer.
  auto* m = static_cast<pvModelRec*>(data);
  // Without a registered call-back, 1 is returned as the evaluator's failure.
  if (!m->userfn) return 1;
  return m->userfn(m, count, const_cast<double*>(args), m->userdata, result);
}

}  // namespace

namespace {

// status - an evaluation's status as the library's code.
int status(pvModelRec& m, int row, tavops::EvalStatus st) {
  switch (st) {
    case tavops::EvalOk: return 0;
    case tavops::EvalUnavailable: return PVERR_UNSUPPORTED_OPCODE;
    case tavops::EvalBadCode: return PVERR_BAD_CODE;
    // Any status not listed counts as a numeric failure, and only this case records the row in
    // errorRow.
    default: m.errorRow = row; return PVERR_NUMERIC;
  }
}

}  // namespace

int evalRow(pvModelRec& m, int row, const double* x, double* value, double* grad) {
  // A negative row is the objective, whose code sits in slot m.m after the constraints.
  int slot = row < 0 ? m.m : row;
  ++m.evalCount;
  // -3 marks the scratch as holding no row's tape until evalCode actually runs.
  m.scratchRow = -3;
  // A slot without code evaluates to the objective's constant, or 0 for a constraint, and grad is
  // left untouched.
  if (slot >= (int)m.rowbeg.size() || m.rowlen[slot] <= 0) {
    *value = row < 0 ? m.objconst : 0.0;
    return 0;
  }
  static_assert(sizeof(int) == sizeof(int32_t));
  tavops::UserFunc user{callUser, &m};
  m.scratchRow = row;
  return status(m, row,
                tavops::evalCode(m.code.data() + m.rowbeg[slot], m.rowlen[slot], m.numbers.data(),
                                 (int32_t)m.numbers.size(), x, m.n, &user, m.scratch, value, grad));
}

// Differentiates the tape of the last evalRow and reports failures against the row it recorded.
int tapeGradient(pvModelRec& m, double* grad) {
  tavops::UserFunc user{callUser, &m};
  return status(m, m.scratchRow, tavops::tapeGradient(&user, m.scratch, grad));
}

void startPoint(const pvModelRec& m, std::vector<double>& x) {
  if ((int)m.start.size() == m.n) {
    x = m.start;
    return;
  }
  x.resize(m.n);
  // Each column is 0 clamped into its bounds: [2, 5] gives 2, [-3, -1] gives -1.
  for (int j = 0; j < m.n; ++j) x[j] = std::min(std::max(0.0, m.lb[j]), m.ub[j]);
}

void nonlinearValues(pvModelRec& m, double* value, double* objvals) {
  std::vector<double> x, grad(m.n, 0.0);
  startPoint(m, x);
  // the nonlinear entries of each row, as positions in the column-wise pattern
  std::vector<int> rowBeg(m.m + 1, 0), pos(m.nlrow.size());
  // Counting sort by row: counts, then prefix sums, then next fills each row's range with the
  // column-wise positions in column order.
  for (int r : m.nlrow) rowBeg[r + 1]++;
  for (int i = 0; i < m.m; ++i) rowBeg[i + 1] += rowBeg[i];
  std::vector<int> next(rowBeg.begin(), rowBeg.end() - 1);
  std::vector<int> colOf(m.nlrow.size());
  for (int j = 0; j < m.n; ++j)
    for (int k = m.nlbeg[j]; k < m.nlbeg[j + 1]; ++k) {
      pos[next[m.nlrow[k]]++] = k;
      colOf[k] = j;
    }
  // Only columns the row pushes are zeroed, so grad is all zero again before the next row; the
  // inline operand after an opcode is skipped.
  auto clearGrad = [&](int row) {
    int slot = row < 0 ? m.m : row;
    for (int p = m.rowbeg[slot], e = p + m.rowlen[slot]; p < e; ++p) {
      if (m.code[p] == tavops::PUSHVAR && p + 1 < e && m.code[p + 1] >= 0 && m.code[p + 1] < m.n)
        grad[m.code[p + 1]] = 0;
      if (tavops::opHasInline(m.code[p])) ++p;
    }
  };
  double v;
  if (value) {
    std::fill(value, value + m.nlrow.size(), 0.0);
    for (int i = 0; i < m.m; ++i) {
      if (rowBeg[i] == rowBeg[i + 1]) continue;
      // A row whose evaluation fails keeps the zeros filled above.
      if (evalRow(m, i, x.data(), &v, grad.data()) == 0)
        for (int t = rowBeg[i]; t < rowBeg[i + 1]; ++t) value[pos[t]] = grad[colOf[pos[t]]];
      clearGrad(i);
    }
  }
  if (objvals) {
    std::fill(objvals, objvals + m.nlobj.size(), 0.0);
    if (!m.nlobj.empty() && evalRow(m, -1, x.data(), &v, grad.data()) == 0)
      for (size_t t = 0; t < m.nlobj.size(); ++t) objvals[t] = grad[m.nlobj[t]];
    if (!m.nlobj.empty()) clearGrad(-1);
  }
}

}  // namespace pv::input

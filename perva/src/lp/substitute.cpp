// substitute.cpp - free columns taken out of a linear model through the equality rows of two
// entries that hold them, before the simplex. Each such column is replaced everywhere by the
// other column of its row in one linear pass; its value and its row's dual price are worked out
// exactly afterwards. The simplex library's presolve makes the same substitutions one at a time,
// each into whole rows, which is quadratic where many of them meet in one dense row (the mean
// of many samples, one row per sample and a row that sums the differences).
#include <cmath>
#include <vector>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinFinite.hpp>

#include "api/api.h"
#include "lp/lp.h"
#include "lp/substitute.h"

namespace pv::lp {

namespace {

// One substitution: row `row` reads a x_keep + b x_gone = rhs.
struct Step {
  int row, gone, keep;
  double a, b, rhs;
};

// Substitutions meeting in one row from which the simplex's own presolve pays more for them than
// the pass here costs: below it, models are solved as they always were.
constexpr int MANY_IN_ONE_ROW = 100;
// Least ratio |b / a| of a substitution: a smaller divisor would magnify the other column's
// coefficients.
constexpr double LEAST_PIVOT = 1e-2;
// A merged coefficient smaller than this part of its terms is their rounding.
constexpr double CANCELLED = 1e-12;

// The model the simplex has, column-ordered.
struct Loaded {
  int n, m;
  const CoinBigIndex* beg;
  const int* len;
  const int* row;
  const double* val;
  const double *cl, *cu, *rl, *ru, *obj;
  explicit Loaded(ClpSimplex& s)
      : n(s.getNumCols()), m(s.getNumRows()), beg(s.matrix()->getVectorStarts()),
        len(s.matrix()->getVectorLengths()), row(s.matrix()->getIndices()),
        val(s.matrix()->getElements()), cl(s.columnLower()), cu(s.columnUpper()),
        rl(s.rowLower()), ru(s.rowUpper()), obj(s.objective()) {}
};

bool isFree(const Loaded& q, int j) { return q.cl[j] <= -COIN_DBL_MAX && q.cu[j] >= COIN_DBL_MAX; }

// chooseSteps - the substitutions, each column taken out at most once and never the kept column
// of another, so that each one reads only columns and rows that no other one changes; false when
// too few of them meet in one row to be worth it.
bool chooseSteps(const pvModelRec& m, const Loaded& q, std::vector<Step>& steps) {
  std::vector<int> rowCount(q.m, 0), colCount(q.n, 0);
  for (int j = 0; j < q.n; ++j)
    for (CoinBigIndex k = q.beg[j]; k < q.beg[j] + q.len[j]; ++k)
      if (q.val[k] != 0) {
        ++rowCount[q.row[k]];
        ++colCount[j];
      }
  // the two entries of each equality row of two
  std::vector<int> c1(q.m, -1), c2(q.m, -1);
  std::vector<double> v1(q.m), v2(q.m);
  for (int j = 0; j < q.n; ++j)
    for (CoinBigIndex k = q.beg[j]; k < q.beg[j] + q.len[j]; ++k) {
      int i = q.row[k];
      if (q.val[k] == 0 || rowCount[i] != 2) continue;
      if (c1[i] < 0) {
        c1[i] = j;
        v1[i] = q.val[k];
      } else {
        c2[i] = j;
        v2[i] = q.val[k];
      }
    }
  enum : char { UNTOUCHED, GONE, KEPT };
  std::vector<char> state(q.n, UNTOUCHED);
  auto movable = [&](int j) { return isFree(q, j) && m.vartype[j] == 'C' && state[j] == UNTOUCHED; };
  for (int i = 0; i < q.m; ++i) {
    if (c2[i] < 0 || q.rl[i] != q.ru[i] || std::fabs(q.rl[i]) >= COIN_DBL_MAX || c1[i] == c2[i]) continue;
    int gone = -1;
    for (int side = 0; side < 2; ++side) {
      int j = side ? c2[i] : c1[i], k = side ? c1[i] : c2[i];
      double b = side ? v2[i] : v1[i], a = side ? v1[i] : v2[i];
      if (!movable(j) || state[k] == GONE || std::fabs(b) < LEAST_PIVOT * std::fabs(a)) continue;
      if (gone < 0 || colCount[j] < colCount[gone]) gone = j;
    }
    if (gone < 0) continue;
    bool first = gone == c1[i];
    Step st{i, gone, first ? c2[i] : c1[i], first ? v2[i] : v1[i], first ? v1[i] : v2[i], q.rl[i]};
    state[st.gone] = GONE;
    state[st.keep] = KEPT;
    steps.push_back(st);
  }
  std::vector<int> hits(q.m, 0);
  int most = 0;
  for (const Step& st : steps)
    for (CoinBigIndex k = q.beg[st.gone]; k < q.beg[st.gone] + q.len[st.gone]; ++k)
      if (q.row[k] != st.row && q.val[k] != 0) most = std::max(most, ++hits[q.row[k]]);
  return most >= MANY_IN_ONE_ROW;
}

// The smaller model and how its columns and rows map to the loaded one's.
struct Reduced {
  std::vector<int> col, row;          // its index of each loaded column and row, -1 when gone
  std::vector<int> colOf, rowOf;      // the loaded index of each of its own
  std::vector<CoinBigIndex> beg;
  std::vector<int> ind;
  std::vector<double> val, cl, cu, rl, ru, obj;
  long double offset = 0;             // the objective's constant
};

// reduce - the loaded model with the steps' columns substituted out and their rows dropped.
void reduce(const Loaded& q, const std::vector<Step>& steps, Reduced& r) {
  r.col.assign(q.n, 0);
  r.row.assign(q.m, 0);
  for (const Step& st : steps) {
    r.col[st.gone] = -1;
    r.row[st.row] = -1;
  }
  for (int j = 0; j < q.n; ++j)
    if (r.col[j] == 0) {
      r.col[j] = (int)r.colOf.size();
      r.colOf.push_back(j);
    }
  for (int i = 0; i < q.m; ++i)
    if (r.row[i] == 0) {
      r.row[i] = (int)r.rowOf.size();
      r.rowOf.push_back(i);
    }
  const int n = (int)r.colOf.size();
  std::vector<long double> obj(q.n), shift(q.m, 0.0L);
  for (int j = 0; j < q.n; ++j) obj[j] = q.obj[j];
  // the other column's terms that each substitution leaves in the rows of the column it takes
  // out, gathered by kept column (a counting sort)
  std::vector<CoinBigIndex> fillBeg(n + 1, 0);
  for (const Step& st : steps)
    fillBeg[r.col[st.keep] + 1] += q.len[st.gone];
  for (int c = 0; c < n; ++c) fillBeg[c + 1] += fillBeg[c];
  std::vector<CoinBigIndex> at(fillBeg.begin(), fillBeg.end() - 1);
  std::vector<int> fillRow(fillBeg[n]);
  std::vector<double> fillVal(fillBeg[n]);
  for (const Step& st : steps) {
    obj[st.keep] -= (long double)q.obj[st.gone] * st.a / st.b;
    r.offset += (long double)q.obj[st.gone] * st.rhs / st.b;
    int c = r.col[st.keep];
    for (CoinBigIndex k = q.beg[st.gone]; k < q.beg[st.gone] + q.len[st.gone]; ++k) {
      int i = q.row[k];
      if (i == st.row || q.val[k] == 0) continue;
      shift[i] -= (long double)q.val[k] * st.rhs / st.b;
      fillRow[at[c]] = i;
      fillVal[at[c]++] = -q.val[k] * st.a / st.b;
    }
  }
  // each kept column's own entries and its fill merged by row
  std::vector<long double> sum(q.m, 0.0L), size(q.m, 0.0L);
  std::vector<int> touched;
  r.beg.assign(1, 0);
  for (int c = 0; c < n; ++c) {
    int j = r.colOf[c];
    auto add = [&](int i, double v) {
      if (r.row[i] < 0 || v == 0) return;
      if (size[i] == 0) touched.push_back(i);
      sum[i] += v;
      size[i] += std::fabs(v);
    };
    for (CoinBigIndex k = q.beg[j]; k < q.beg[j] + q.len[j]; ++k) add(q.row[k], q.val[k]);
    for (CoinBigIndex k = fillBeg[c]; k < at[c]; ++k) add(fillRow[k], fillVal[k]);
    for (int i : touched) {
      if (std::fabs(sum[i]) > CANCELLED * size[i]) {
        r.ind.push_back(r.row[i]);
        r.val.push_back((double)sum[i]);
      }
      sum[i] = size[i] = 0;
    }
    touched.clear();
    r.beg.push_back((CoinBigIndex)r.ind.size());
    r.cl.push_back(q.cl[j]);
    r.cu.push_back(q.cu[j]);
    r.obj.push_back((double)obj[j]);
  }
  for (int i : r.rowOf) {
    auto moved = [&](double v) { return std::fabs(v) < COIN_DBL_MAX ? (double)(v + shift[i]) : v; };
    r.rl.push_back(moved(q.rl[i]));
    r.ru.push_back(moved(q.ru[i]));
  }
}

// restore - the outcome of the smaller model t (its optimum, or where a limit stopped it) as the
// loaded model's into s: the point, the row duals, the reduced costs and activities worked out
// from them, the basis with each substituted column basic and its row at its side. The
// substituted rows hold exactly, so the point's infeasibility is t's.
void restore(ClpSimplex& s, const Loaded& q, const std::vector<Step>& steps, const Reduced& r,
             ClpSimplex& t) {
  double* x = s.primalColumnSolution();
  double* y = s.dualRowSolution();
  const double* tx = t.primalColumnSolution();
  const double* ty = t.dualRowSolution();
  s.createStatus();
  for (int c = 0; c < (int)r.colOf.size(); ++c) {
    x[r.colOf[c]] = tx[c];
    s.setColumnStatus(r.colOf[c], t.getColumnStatus(c));
  }
  for (int k = 0; k < (int)r.rowOf.size(); ++k) {
    y[r.rowOf[k]] = ty[k];
    s.setRowStatus(r.rowOf[k], t.getRowStatus(k));
  }
  for (const Step& st : steps) {
    x[st.gone] = (double)(((long double)st.rhs - (long double)st.a * x[st.keep]) / st.b);
    // the column's reduced cost is zero: c_gone = b y_row + the other rows' a_i y_i
    long double rest = q.obj[st.gone];
    for (CoinBigIndex k = q.beg[st.gone]; k < q.beg[st.gone] + q.len[st.gone]; ++k)
      if (q.row[k] != st.row) rest -= (long double)q.val[k] * y[q.row[k]];
    y[st.row] = (double)(rest / st.b);
    s.setColumnStatus(st.gone, ClpSimplex::basic);
    s.setRowStatus(st.row, ClpSimplex::atLowerBound);
  }
  double* d = s.dualColumnSolution();
  double* act = s.primalRowSolution();
  std::vector<long double> a(q.m, 0.0L);
  long double value = 0;
  for (int j = 0; j < q.n; ++j) {
    long double dj = q.obj[j];
    for (CoinBigIndex k = q.beg[j]; k < q.beg[j] + q.len[j]; ++k) {
      dj -= (long double)q.val[k] * y[q.row[k]];
      a[q.row[k]] += (long double)q.val[k] * x[j];
    }
    d[j] = r.col[j] < 0 ? 0.0 : (double)dj;
    value += (long double)q.obj[j] * x[j];
  }
  for (int i = 0; i < q.m; ++i) act[i] = (double)a[i];
  s.setObjectiveValue((double)value);
  s.setSumPrimalInfeasibilities(t.sumPrimalInfeasibilities());
  s.setNumberIterations(t.numberIterations());
  s.setProblemStatus(t.status());
  s.setSecondaryStatus(0);
}

}  // namespace

// substitutedLp - the loaded, unsolved model s solved through the smaller model that the
// substitutions leave, when many of them meet in one row: Clp's status 0 (an optimum) or 3 (a
// limit stopped it), s then holding the whole model's point, duals, reduced costs, basis and
// iterations as if it had solved it itself; -1 with s as it was otherwise (the caller solves it
// as usual: the structure is not there, or the smaller model is infeasible or unbounded, which
// the whole model's solve settles with its certificates, or a stop was asked for).
int substitutedLp(pvModelRec& m, ClpSimplex& s, int method, bool* stop, double objScale) {
  Loaded q(s);
  std::vector<Step> steps;
  if (!chooseSteps(m, q, steps)) return -1;
  Reduced r;
  reduce(q, steps, r);
  ClpSimplex t;
  t.loadProblem((int)r.colOf.size(), (int)r.rowOf.size(), r.beg.data(), r.ind.data(), r.val.data(),
                r.cl.data(), r.cu.data(), r.obj.data(), r.rl.data(), r.ru.data());
  t.setOptimizationDirection(1.0);
  t.setLogLevel(0);
  t.setObjectiveOffset((double)-r.offset);  // the library subtracts its offset
  int cs = runClp(m, t, method, true, stop, false, objScale);
  if ((cs != 0 && cs != 3) || *stop) return -1;
  restore(s, q, steps, r, t);
  return cs;
}

}  // namespace pv::lp

// diagnose.cpp - irreducible infeasible sets (rows and column bounds) and irreducible
// unbounded sets (columns) of linear models, by filters over Clp solves.
#include <algorithm>
#include <cmath>

#include "clpform.h"
#include "nlp.h"

namespace {

// A member of an infeasible set: a row, or a column's lower (-1) or upper (1) bound.
struct Member {
  int row, col, kind;
};

// The model with any of its rows and bounds switched off, and any of its columns held within
// finite bounds; tells feasibility and, with the objective, unboundedness.
class Tester {
 public:
  Tester(pvModelRec& m, bool withObjective) : m_(m), withObjective_(withObjective) {
    // bounds that the simplex would count as infinite scaled down, as a solve takes them
    double big = largestBound(m);
    coinForm(m, f0_, big >= HUGE_BOUND ? downScale(big) : 1);
    f_ = f0_;
    centre_.assign(m.n, 0.0);
  }
  // set - switches a member on or off.
  void set(const Member& e, bool on) {
    if (e.row >= 0) {
      f_.rowlb[e.row] = on ? f0_.rowlb[e.row] : -COIN_DBL_MAX;
      f_.rowub[e.row] = on ? f0_.rowub[e.row] : COIN_DBL_MAX;
    } else if (e.kind < 0) {
      f_.collb[e.col] = on ? f0_.collb[e.col] : -COIN_DBL_MAX;
    } else {
      f_.colub[e.col] = on ? f0_.colub[e.col] : COIN_DBL_MAX;
    }
  }
  // centre - takes a point of the whole model as the place around which impose holds columns,
  // so that a held model keeps that point however far from zero it lies; false when the model
  // has no point.
  bool centre() {
    ClpSimplex s;
    int iterations = 0;
    if (emptyRowFails(m_, f0_) || feasibleLp(m_, f0_, s, nullptr, iterations) != 0) return false;
    const double* x = s.getColSolution();
    for (int j = 0; j < m_.n; ++j)
      centre_[j] = std::min(std::max(x[j], f0_.collb[j]), f0_.colub[j]);
    return true;
  }
  // impose - bounds a column's infinite sides (on) within a distance of the centre, keeping its
  // finite ones, or gives it its own bounds back.
  void impose(int j, bool on) {
    const double big = 1e7, lo = f0_.collb[j], up = f0_.colub[j];
    const bool loInf = lo <= -COIN_DBL_MAX, upInf = up >= COIN_DBL_MAX;
    f_.collb[j] = on && loInf ? centre_[j] - big : lo;
    f_.colub[j] = on && upInf ? centre_[j] + big : up;
  }
  // status - 0 optimal (feasible, without the objective), 1 infeasible, 2 unbounded (a feasible
  // point and a direction that improves the objective), any other value a failed solve.
  int status() {
    if (emptyRowFails(m_, f_)) return 1;
    ClpSimplex s;
    int iterations = 0;
    int st = feasibleLp(m_, f_, s, nullptr, iterations);
    if (st != 0 || !withObjective_) return st;
    return improvingRay(m_, f_, nullptr) ? 2 : 0;
  }
  const CoinForm& form() const { return f0_; }

 private:
  pvModelRec& m_;
  bool withObjective_;
  CoinForm f0_, f_;
  std::vector<double> centre_;
};

// members - every row and every finite column bound.
std::vector<Member> members(const pvModelRec& m, const CoinForm& f) {
  std::vector<Member> v;
  for (int i = 0; i < m.m; ++i) v.push_back({i, -1, 0});
  for (int j = 0; j < m.n; ++j) {
    if (f.collb[j] > -COIN_DBL_MAX) v.push_back({-1, j, -1});
    if (f.colub[j] < COIN_DBL_MAX) v.push_back({-1, j, 1});
  }
  return v;
}

// elasticFilter - the members that the elastic model has to violate, enforced in turn until
// they alone are infeasible; empty when the model is feasible.
std::vector<int> elasticFilter(const pvModelRec& m, const CoinForm& f,
                               const std::vector<Member>& all) {
  // columns: the model's (free), then one or two elastic columns per member; rows: the
  // model's, then one row per bound
  ClpSimplex s;
  s.setLogLevel(0);
  const int n = m.n;
  std::vector<double> collb(n, -COIN_DBL_MAX), colub(n, COIN_DBL_MAX), obj(n, 0.0);
  s.loadProblem(n, m.m, m.colbeg.data(), m.rowind.data(), m.val.data(), collb.data(),
                colub.data(), obj.data(), f.rowlb.data(), f.rowub.data());
  std::vector<std::vector<int>> elastic(all.size());
  for (size_t k = 0; k < all.size(); ++k) {
    const Member& e = all[k];
    int row = e.row;
    if (row < 0) {
      int c = e.col;
      double one = 1;
      if (e.kind < 0) s.addRow(1, &c, &one, f.collb[c], COIN_DBL_MAX);
      else s.addRow(1, &c, &one, -COIN_DBL_MAX, f.colub[c]);
      row = s.numberRows() - 1;
    }
    double lo = s.getRowLower()[row], up = s.getRowUpper()[row];
    for (double sign : {1.0, -1.0}) {
      // +1 relaxes a lower side, -1 an upper side
      if ((sign > 0 && lo <= -COIN_DBL_MAX) || (sign < 0 && up >= COIN_DBL_MAX)) continue;
      double lo0 = 0, upInf = COIN_DBL_MAX, cost = 1;
      CoinBigIndex start[2] = {0, 1};
      s.addColumns(1, &lo0, &upInf, &cost, start, &row, &sign);
      int col = s.numberColumns() - 1;
      elastic[k].push_back(col);
    }
  }
  std::vector<int> enforced;
  for (;;) {
    s.dual();
    if (s.status() == 1) return enforced;
    if (s.status() != 0) return {};
    const double* x = s.primalColumnSolution();
    size_t before = enforced.size();
    for (size_t k = 0; k < all.size(); ++k) {
      bool violated = false;
      for (int c : elastic[k]) violated = violated || x[c] > 1e-7;
      if (!violated) continue;
      enforced.push_back((int)k);
      for (int c : elastic[k]) s.setColumnUpper(c, 0);
    }
    if (enforced.size() == before) return {};  // nothing violated: the model is feasible
  }
}

// startSet - the checks a set search makes of its model, which then has no set; 0 or an
// error code.
int startSet(pvModel model) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.loaded) return PVERR_NO_MODEL;
  if (m.nonlinear || !m.quad.empty()) return PVERR_NOT_LINEAR;
  m.iisRows.clear(); m.iisCols.clear(); m.iisKind.clear();
  m.iisSufRows = m.iisSufCols = 0;
  return 0;
}

// deletionFilter - drops each candidate still in the set whose absence (change(k, false))
// leaves the solve at status keep; a candidate that is needed is put back (change(k, true)).
template <class Change>
void deletionFilter(Tester& t, const std::vector<int>& cand, std::vector<char>& in, int keep,
                    Change change) {
  for (int k : cand) {
    if (!in[k]) continue;
    change(k, false);
    if (t.status() == keep) in[k] = 0;
    else change(k, true);
  }
}

// irreducible - whether the set, as the tester holds it, gives status keep and each member's
// absence alone (change(k, false), undone by change(k, true)) gives status 0.
template <class Change>
bool irreducible(Tester& t, const std::vector<char>& in, int keep, Change change) {
  if (t.status() != keep) return false;
  for (size_t k = 0; k < in.size(); ++k) {
    if (!in[k]) continue;
    change((int)k, false);
    bool dropped = t.status() == 0;
    change((int)k, true);
    if (!dropped) return false;
  }
  return true;
}

// splitSet - the members in the set as sufficient and necessary: a member is necessary when
// testing it alone (test(k, true), undone by test(k, false)) makes the solve optimal.
template <class Test>
void splitSet(Tester& t, const std::vector<char>& in, Test test, std::vector<int>& suf,
              std::vector<int>& nec) {
  for (size_t k = 0; k < in.size(); ++k) {
    if (!in[k]) continue;
    test((int)k, true);
    (t.status() == 0 ? nec : suf).push_back((int)k);
    test((int)k, false);
  }
}

}  // namespace

extern "C" {

// PVfindIIS - an irreducible infeasible set of an infeasible linear model. The elastic
// filter's set, when infeasible, else every row and bound, goes through a deletion filter; the
// set is kept only when it is infeasible and each member's absence alone makes it feasible,
// and the deletion filter runs once more over every member when the first set fails that.
// Members whose relaxation alone makes the model feasible are the necessary ones and come last.
int PVfindIIS(pvModel model, int level) {
  (void)level;
  if (int err = startSet(model)) return err;
  pvModelRec& m = *model;
  try {
    Tester t(m, false);
    std::vector<Member> all = members(m, t.form());
    auto set = [&](int k, bool on) { t.set(all[k], on); };
    std::vector<int> every(all.size());
    for (size_t k = 0; k < all.size(); ++k) every[k] = (int)k;
    if (t.status() == 0) {  // a feasible model has no set
      m.iisFound = true;
      m.iusFound = false;
      return 0;
    }
    std::vector<int> cand = elasticFilter(m, t.form(), all);
    std::vector<char> in;
    bool found = false;
    for (int pass = cand.empty() ? 1 : 0; pass < 2 && !found; ++pass) {
      if (pass == 1) cand = every;
      in.assign(all.size(), 0);
      for (int k : cand) in[k] = 1;
      for (size_t k = 0; k < all.size(); ++k) t.set(all[k], in[k]);
      if (t.status() != 1) continue;  // the elastic filter's set must be infeasible
      deletionFilter(t, cand, in, 1, set);
      found = irreducible(t, in, 1, set);
    }
    if (!found) return PVERR_SOLVER_FAILED;
    // split: a member is necessary when relaxing it alone makes the model feasible
    for (size_t k = 0; k < all.size(); ++k) t.set(all[k], true);
    std::vector<int> suf, nec;
    splitSet(t, in, [&](int k, bool test) { t.set(all[k], !test); }, suf, nec);
    for (int pass = 0; pass < 2; ++pass)
      for (int k : pass == 0 ? suf : nec) {
        const Member& e = all[k];
        if (e.row >= 0) {
          m.iisRows.push_back(e.row);
          if (pass == 0) ++m.iisSufRows;
        } else {
          m.iisCols.push_back(e.col);
          m.iisKind.push_back(e.kind);
          if (pass == 0) ++m.iisSufCols;
        }
      }
    m.iisFound = true;
    m.iusFound = false;
    return 0;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

// PVgetIIS - the set found: rows (sufficient first), then bounds with their kinds (-1 lower,
// 1 upper).
int PVgetIIS(pvModel model, int* nsufrows, int* nrows, int* rows, int* nsufbnds, int* nbnds,
             int* cols, int* kinds) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.iisFound) return PVERR_NO_SOLUTION;
  if (nsufrows) *nsufrows = m.iisSufRows;
  if (nrows) *nrows = (int)m.iisRows.size();
  if (rows) std::copy(m.iisRows.begin(), m.iisRows.end(), rows);
  if (nsufbnds) *nsufbnds = m.iisSufCols;
  if (nbnds) *nbnds = (int)m.iisCols.size();
  if (cols) std::copy(m.iisCols.begin(), m.iisCols.end(), cols);
  if (kinds) std::copy(m.iisKind.begin(), m.iisKind.end(), kinds);
  return 0;
}

// PVfindIUS - an irreducible unbounded set of an unbounded linear model: columns with an
// infinite bound that, left unbounded while every other such column is held within finite
// bounds, keep the model unbounded, the model being bounded once any one of them is held too.
// A deletion filter over those columns finds it; it is kept only after that check. A member is
// necessary when bounding it alone makes the model bounded.
int PVfindIUS(pvModel model, int level) {
  (void)level;
  if (int err = startSet(model)) return err;
  pvModelRec& m = *model;
  try {
    Tester t(m, true);
    std::vector<int> cand;
    for (int j = 0; j < m.n; ++j)
      if (t.form().collb[j] <= -COIN_DBL_MAX || t.form().colub[j] >= COIN_DBL_MAX)
        cand.push_back(j);
    std::vector<char> in(m.n, 0);
    if (t.status() == 2) {
      if (!t.centre()) return PVERR_SOLVER_FAILED;
      for (int j : cand) in[j] = 1;
      // a member of the set is a column left unbounded: its absence holds it
      auto free = [&](int j, bool on) { t.impose(j, !on); };
      deletionFilter(t, cand, in, 2, free);
      if (!irreducible(t, in, 2, free)) return PVERR_SOLVER_FAILED;
      for (int j : cand) t.impose(j, false);
    }
    std::vector<int> suf, nec;
    splitSet(t, in, [&](int j, bool test) { t.impose(j, test); }, suf, nec);
    m.iisCols = suf;
    m.iisCols.insert(m.iisCols.end(), nec.begin(), nec.end());
    m.iisSufCols = (int)suf.size();
    m.iusFound = true;
    m.iisFound = false;
    return 0;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

// PVgetIUS - the unbounded set found: sufficient columns first.
int PVgetIUS(pvModel model, int* nsuf, int* ncols, int* cols) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.iusFound) return PVERR_NO_SOLUTION;
  if (nsuf) *nsuf = m.iisSufCols;
  if (ncols) *ncols = (int)m.iisCols.size();
  if (cols) std::copy(m.iisCols.begin(), m.iisCols.end(), cols);
  return 0;
}

}  // extern "C"

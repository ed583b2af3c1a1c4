// exactanswer.cpp - a linear model's outcome in rationals for the models whose numbers span
// more magnitudes than any floating-point solve can hold together (a point out at 1e23 fixed by
// rows with coefficients of 1e-5): the simplex in rationals is exact on the model's doubles,
// and its outcome is checked again in rationals before it stands.
#include "api/api.h"
#include "exact/exact.h"
#include "form/form.h"

#include <coin/ClpSimplex.hpp>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

namespace pv::exact {

using api::callBack;
using api::intParam;

using form::CoinForm;
using form::termSums;

void exactForm(pvModelRec& m, const CoinForm& t, ExactForm& f) {
  using Clock = std::chrono::steady_clock;
  int timlim = intParam(m, PVPAR_LP_TIMLIM, -1);
  Clock::time_point end = timlim > 0 ? Clock::now() + std::chrono::seconds(timlim) : Clock::time_point::max();
  f.stopped = [&m, end] { return callBack(m, PVLOC_LP, false) || (end != Clock::time_point::max() && Clock::now() > end); };
  auto open = [](double v) { return std::fabs(v) >= COIN_DBL_MAX ? std::copysign(HUGE_VAL, v) : v; };
  f.rows = m.m;
  f.cols = m.n;
  f.colbeg = m.colbeg.data();
  f.rowind = m.rowind.data();
  f.val = m.val.data();
  for (int j = 0; j < m.n; ++j) {
    f.collb.push_back(open(t.collb[j]));
    f.colub.push_back(open(t.colub[j]));
  }
  for (int i = 0; i < m.m; ++i) {
    f.rowlb.push_back(open(t.rowlb[i]));
    f.rowub.push_back(open(t.rowub[i]));
  }
  f.cost = t.obj;
  f.side = m.rhs;
  f.objective = m.obj;
  f.constant = m.objconst;
}

namespace {

// Part of a value, or of the largest value of the point, by which a floating-point value may
// differ from the exact one and still stand: far below what is printed.
constexpr double EXACT_AGREE = 1e-9, EXACT_AGREE_POINT = 1e-12;

// agrees - the point x and its objective within EXACT_AGREE of the exact optimum r's.
bool agrees(const pvModelRec& m, const std::vector<double>& x, const ExactOutcome& r) {
  double big = 0, terms = std::fabs(m.objconst);
  for (int j = 0; j < m.n; ++j) {
    big = std::max(big, std::fabs(r.x[j]));
    terms += std::fabs(m.obj[j] * r.x[j]);
  }
  for (int j = 0; j < m.n; ++j) {
    double gap = std::fabs(x[j] - r.x[j]);
    if (!(gap <= EXACT_AGREE * std::fabs(r.x[j]) || gap <= EXACT_AGREE_POINT * big)) return false;
  }
  long double value = m.objconst;
  for (int j = 0; j < m.n; ++j) value += (long double)m.obj[j] * x[j];
  return std::fabs((double)value - r.value) <= EXACT_AGREE * std::max(std::fabs(r.value), terms);
}

// withinRounding - true when t has a point in rationals once each finite side and bound is
// widened by four units of rounding of its size at x (the larger of the side and the row's
// terms there, of the bound and x's value), and each side by twice the room the loader found
// in it (the rounding of constants summed into it, as where columns that rows fix were put in;
// none for whole numbers that cancel): the data then fail only by what reading decimals into
// doubles may move them (0.14 + 6.2 + 1.2 supplied against 0.15 + 4.14 + 2.18 + 1.07 asked).
// False also where that solve cannot be made.
bool withinRounding(pvModelRec& m, const CoinForm& t, const std::vector<double>& x) {
  ExactForm f;
  exactForm(m, t, f);
  const double w = 4 * DBL_EPSILON;
  const std::vector<double> terms = termSums(m, x.data());
  auto widen = [w](double& lo, double& up, double size, double room) {
    if (std::isfinite(lo)) lo -= w * std::max(size, std::fabs(lo)) + 2 * room;
    if (std::isfinite(up)) up += w * std::max(size, std::fabs(up)) + 2 * room;
  };
  for (int i = 0; i < m.m; ++i)
    widen(f.rowlb[i], f.rowub[i], terms[i], i < (int)m.rhsRoom.size() ? m.rhsRoom[i] : 0.0);
  for (int j = 0; j < m.n; ++j) widen(f.collb[j], f.colub[j], std::fabs(x[j]), 0.0);
  std::fill(f.cost.begin(), f.cost.end(), 0.0);
  std::fill(f.objective.begin(), f.objective.end(), 0.0);
  ExactOutcome r;
  return solveExactForm(f, r) && r.status == 0;
}

}  // namespace

int exactLpOutcome(pvModelRec& m, const CoinForm& t, ExactOutcome& r) {
  r = ExactOutcome();
  if (m.m > EXACT_FORM_ROWS || m.n > EXACT_FORM_COLS) return -1;
  ExactForm f;
  exactForm(m, t, f);
  if (!solveExactForm(f, r)) r.status = -1;
  return r.status;
}

int exactCheck(pvModelRec& m, const CoinForm& t, const std::vector<double>& x,
               const std::vector<unsigned char>& basis, ExactOutcome& r) {
  r = ExactOutcome();
  if (m.m > EXACT_FORM_ROWS || m.n > EXACT_FORM_COLS) return 0;
  ExactForm f;
  exactForm(m, t, f);
  // the point's values, then its rows' activities
  std::vector<double> at(x);
  std::vector<long double> act(m.m, 0.0L);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) act[m.rowind[k]] += (long double)m.val[k] * x[j];
  for (int i = 0; i < m.m; ++i) at.push_back((double)act[i]);
  long steps = -1;  // the pivots from the floating basis; -1 when it was not a basis to start from
  if (!solveExactFromBasis(f, basis, at, r, steps)) steps = -1;
  // a check that cannot be made (out of pivots or time, or stopped) leaves the certified point
  if (steps < 0 && (m.stopAsked || !solveExactForm(f, r))) {
    r.status = -1;
    return 0;
  }
  // the floating basis exactly optimal, and the point as near as printing can tell: it stands.
  // So does a certified optimum where the rationals find the data infeasible only by their
  // rounding (a side of 1.0000000000000004 that was 1 in the decimals written, against a bound
  // of 1); an infeasibility beyond that, or a ray, is given instead.
  if ((steps == 0 && r.status == 0 && agrees(m, x, r)) || (r.status == 1 && withinRounding(m, t, x))) {
    r.status = -1;
    return 0;
  }
  return 1;
}

void keepExact(pvModelRec& m, const CoinForm& t, const ExactOutcome& r) {
  m.dual.assign(m.m, 0.0);
  m.rc.assign(m.n, 0.0);
  if (r.status == 1) {  // (the infeasibility the floating solve measured stays)
    for (int i = 0; i < m.m; ++i) m.dual[i] = m.sense * r.y[i] / t.objScale;
    return;
  }
  m.infeas = 0;
  m.x = r.x;
  m.slack = r.slack;
  m.objval = r.value;
  if (r.status != 0) return;
  for (int i = 0; i < m.m; ++i) m.dual[i] = m.sense * r.y[i] / t.objScale;
  for (int j = 0; j < m.n; ++j) m.rc[j] = m.sense * r.d[j] / t.objScale;
  // the basis in the simplex's terms: a nonbasic column or row at the bound or side it holds
  m.basis.assign(m.n + m.m, 0);
  for (int k = 0; k < m.n + m.m; ++k) {
    double v = k < m.n ? r.x[k] : m.rhs[k - m.n] - r.slack[k - m.n];
    double lo = k < m.n ? t.collb[k] : t.rowlb[k - m.n], up = k < m.n ? t.colub[k] : t.rowub[k - m.n];
    int st = ClpSimplex::isFree;
    if (r.basic[k]) st = ClpSimplex::basic;
    else if (lo == up) st = k < m.n ? ClpSimplex::isFixed : ClpSimplex::atLowerBound;
    else if (v == up && up < COIN_DBL_MAX) st = ClpSimplex::atUpperBound;
    else if (v == lo && lo > -COIN_DBL_MAX) st = ClpSimplex::atLowerBound;
    m.basis[k] = (unsigned char)st;
  }
}

}  // namespace pv::exact

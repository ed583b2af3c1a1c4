// The inner steps of the integer search: the search in rationals (exactSearch), a model with
// large values tamed (tameModel) and integer columns of equality rows taken over the lattice of
// their whole solutions (latticeModel).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder.h"
#include "form/form.h"
#include "mip/exactmip.h"
#include "mip/lattice.h"
#include "api/api.h"
#include "mip/tame.h"

using pv::api::objectiveAt;

using pv::form::CoinForm;
using pv::form::LARGE_BOUND;
using pv::form::coinForm;
using pv::form::largestBound;

using namespace pv::mip;

namespace {

// holds - x within m's bounds, whole on its integer columns and meeting every row (each side
// held to tol times the row's largest term or side), summed here on their own.
bool holds(const pvModelRec& m, const std::vector<double>& x, double tol = 1e-9) {
  if ((int)x.size() != m.n) return false;
  for (int j = 0; j < m.n; ++j) {
    if (x[j] < m.lb[j] || x[j] > m.ub[j]) return false;
    if (m.vartype[j] != 'C' && x[j] != std::round(x[j])) return false;
  }
  std::vector<long double> act(m.m, 0.0L);
  std::vector<double> size(m.rhs.begin(), m.rhs.end());
  for (double& v : size) v = std::fabs(v);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      act[m.rowind[k]] += (long double)m.val[k] * x[j];
      size[m.rowind[k]] = std::max(size[m.rowind[k]], std::fabs(m.val[k] * x[j]));
    }
  for (int i = 0; i < m.m; ++i) {
    const long double d = act[i] - m.rhs[i], room = tol * std::max(size[i], 1.0);
    if ((m.contype[i] == 'L' && d > room) || (m.contype[i] == 'G' && d < -room) ||
        (m.contype[i] == 'E' && std::fabs(d) > room))
      return false;
  }
  return true;
}

double objectiveAt(const pvModelRec& m, const std::vector<double>& x) {
  long double v = m.objconst;
  for (int j = 0; j < m.n; ++j) v += (long double)m.obj[j] * x[j];
  return (double)v;
}

// 2x + 2y = 3 has no whole solution: its left side is even (by hand).
Prog parity() {
  Prog p;
  p.objective("x0 x1 +").row('E', "2 x0 * 2 x1 * + 3 -");
  return p;
}

// max 5x + 4y  st  6x + 4y <= 24; x + 2y <= 6: the relaxation's optimum is 21 at (3, 1.5), the
// whole one 20 at (4, 0) (every whole point of [0, 10]^2 tried by hand and in python; the cbc
// command agrees).
Prog knapsack() {
  Prog p;
  p.objective("5 x0 * 4 x1 * +", -1).row('L', "6 x0 * 4 x1 * + 24 -").row('L', "x0 2 x1 * + 6 -");
  return p;
}

// min x  st  3x >= 3E15 + 1: x = 1E15 + 1 (3E15 + 1 = 3 * 1E15 + 1, whole and exact in a
// double). x = 1E15 misses the row by 1 in 3E15, within any relative tolerance of doubles.
Prog thinMargin() {
  Prog p;
  p.objective("x0").row('G', "3 x0 * 3000000000000001 -");
  return p;
}

struct ExactCase {
  const char* name;
  Prog (*model)();
  int n;
  std::vector<double> ub;
  bool above;  // search only above the known optimum
  int status;
  std::vector<double> x;
};

class ExactSearch : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactSearch, ProvesTheKnownOutcome) {
  const ExactCase& c = GetParam();
  Solver s;
  ASSERT_EQ(c.model().load(s.model, c.n, std::string(c.n, 'I'), std::vector<double>(c.n, 0.0), c.ub), 0);
  pvModelRec& m = *s.model;
  ASSERT_TRUE(fitsExact(m));
  ExactMip e = exactSearch(m, EXACT_FIRST_WORK, HUGE_VAL, EXACT_FIRST_NODES, 0, c.above ? &c.x : nullptr);
  EXPECT_EQ(e.status, c.status);
  if (c.status == PVSTATUS_GLOBAL_OPTIMUM) {
    EXPECT_EQ(e.x, c.x);
    EXPECT_TRUE(holds(m, e.x, 0));  // exactly, in long double
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ExactSearch,
    ::testing::Values(
        ExactCase{"ParityHasNoWholePoint", parity, 2, {10, 10}, false, PVSTATUS_INFEASIBLE, {}},
        ExactCase{"KnapsackOptimum", knapsack, 2, {10, 10}, false, PVSTATUS_GLOBAL_OPTIMUM, {4, 0}},
        ExactCase{"NothingAboveTheOptimum", knapsack, 2, {10, 10}, true, PVSTATUS_CUTOFF, {4, 0}},
        ExactCase{"ThinMarginAtLargeValues", thinMargin, 1, {1e17}, false, PVSTATUS_GLOBAL_OPTIMUM,
                  {1000000000000001.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// max x + 5b  st  x - 1E12 b <= 0; x <= 10 (x whole, up to 1E12; b binary): the big M is cut to
// 10 and x's bound brought in; the optimum is 15 at (10, 1) (by hand: b = 1 frees x up to 10).
Prog bigM() {
  Prog p;
  p.objective("x0 5 x1 * +", -1).row('L', "x0 1000000000000 x1 * -").row('L', "x0 10 -");
  return p;
}

// min x + y  st  x - y >= 1E15 + 2.5, x continuous in [1E15, 1E15 + 10], y whole in [0, 100]:
// the optimum is 1E15 + 2.5 at y = 0 (by hand: each unit of y costs two of the objective).
// x far out in a narrow range moves into the sides by its start.
Prog farRange() {
  Prog p;
  p.objective("x0 x1 +").row('G', "x0 x1 - 1000000000000002.5 -");
  return p;
}

// min x  st  x + s >= 7.5; x >= 2.5 (x whole up to 1E12, s continuous from 0 up, free of
// cost): s can always meet the first row and is set aside with it; the optimum is 3 (by hand:
// the least whole number from 2.5), s from 4.5 up.
Prog slackAside() {
  Prog p;
  p.objective("x0").row('G', "x0 x1 + 7.5 -").row('G', "x0 2.5 -");
  return p;
}

const double inf = PV_INFINITY;

struct TameCase {
  const char* name;
  Prog (*model)();
  std::string types;
  std::vector<double> lb, ub;
  bool changed;
  std::vector<double> optimum;  // of the model
  double objective;
};

class Tame : public ::testing::TestWithParam<TameCase> {};

// The tamed model keeps the model's optimum among its points (moved by the shift, the columns
// set aside at 0), holds its values below the magnitude the search loses precision at, and its
// own optimum, searched in rationals and made the model's again, is worth the model's.
TEST_P(Tame, KeepsTheOptimumInSmallerValues) {
  const TameCase& c = GetParam();
  const int n = (int)c.types.size();
  Solver s;
  ASSERT_EQ(c.model().load(s.model, n, c.types, c.lb, c.ub), 0);
  pvModelRec& m = *s.model;
  ASSERT_TRUE(holds(m, c.optimum));
  EXPECT_DOUBLE_EQ(objectiveAt(m, c.optimum), c.objective);
  pvModelRec t;
  Taming w;
  ASSERT_EQ(tameModel(m, t, w), c.changed);
  if (!c.changed) return;
  ASSERT_EQ(t.n, m.n);
  EXPECT_LT(largestBound(t), LARGE_BOUND);
  std::vector<double> y = c.optimum;
  for (int j = 0; j < n; ++j) y[j] -= w.shift[j];
  for (int j : w.setAside) y[j] = 0;  // the tamed model holds them at 0, in no row
  EXPECT_TRUE(holds(t, y)) << "the model's optimum is cut off";
  ExactMip e = exactSearch(t, EXACT_FIRST_WORK, HUGE_VAL, EXACT_FIRST_NODES);
  ASSERT_EQ(e.status, PVSTATUS_GLOBAL_OPTIMUM);
  std::vector<double> x = e.x;
  untame(m, w, x);
  EXPECT_TRUE(holds(m, x));
  EXPECT_DOUBLE_EQ(objectiveAt(m, x), c.objective);
}

// The knapsack in the box its rows already imply (x <= 4 from the first, y <= 3 from the
// second) gives taming nothing to do.
INSTANTIATE_TEST_SUITE_P(
    Steps, Tame,
    ::testing::Values(
        TameCase{"BigMCutAndBoundBroughtIn", bigM, "IB", {0, 0}, {1e12, 1}, true, {10, 1}, 15},
        TameCase{"FarNarrowRangeShifted", farRange, "CI", {1e15, 0}, {1e15 + 10, 100}, true,
                 {1e15 + 2.5, 0}, 1e15 + 2.5},
        TameCase{"SlackSetAsideWithItsRow", slackAside, "IC", {0, 0}, {1e12, inf}, true, {3, 4.5}, 3},
        TameCase{"NothingToTame", knapsack, "II", {0, 0}, {4, 3}, false, {4, 0}, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// 3x + 5y = 7 with x whole from -20 up (open above), y whole in [-10, 10]; x + w <= 30 with w
// continuous in [0, 5]. The whole solutions are y = 2 mod 3 with x = (7 - 5y) / 3: from
// (19, -10) to (-11, 8), seven of them (by hand and in python), each with any w in [0, 5]; y's
// bounds cut both ends (y = 11 would give x = -16, within x's bound).
TEST(Lattice, TransformedRowsHoldEveryWholePointAndNoOther) {
  Prog p;
  p.objective("x0 x2 +").row('E', "3 x0 * 5 x1 * + 7 -").row('L', "x0 x2 + 30 -");
  Solver s;
  ASSERT_EQ(p.load(s.model, 3, "IIC", {-20, -10, 0}, {PV_INFINITY, 10, 5}), 0);
  pvModelRec& m = *s.model;
  CoinForm f;
  coinForm(m, f);
  Lattice lat;
  ASSERT_EQ(wholeLattice(m, f, lat), LatticeKind::found);
  ASSERT_EQ(lat.cols, (std::vector<int>{0, 1}));
  ASSERT_EQ(lat.basis.size(), 1u);
  pvModelRec sub;
  latticeModel(m, lat, sub);
  ASSERT_EQ(sub.n, 2);  // w, then the lattice's coordinate
  EXPECT_EQ(sub.vartype[1], 'I');
  const std::vector<double> K = lat.basis[0];
  // every whole point of the model is a point of the model over the lattice, and comes back
  const std::vector<std::vector<double>> points = {{19, -10}, {14, -7}, {9, -4}, {4, -1},
                                                   {-1, 2},   {-6, 5},   {-11, 8}};
  for (const auto& pt : points)
    for (double w : {0.0, 2.5, 5.0}) {
      std::vector<double> orig = {pt[0], pt[1], w};
      ASSERT_TRUE(holds(m, orig));
      const int k = K[0] != 0 ? 0 : 1;
      const double z = (pt[k] - lat.x0[k]) / K[k];
      ASSERT_EQ(z, std::round(z));
      ASSERT_EQ(lat.x0[1 - k] + K[1 - k] * z, pt[1 - k]);
      std::vector<double> y = {w, z};
      EXPECT_TRUE(holds(sub, y)) << pt[0] << " " << pt[1] << " " << w;
      EXPECT_EQ(fromLattice(m, lat, y.data()), orig);
    }
  // and it has no other: of the coordinates that its rows hold, every one is one of the seven
  int found = 0;
  for (double z = -100; z <= 100; ++z) {
    std::vector<double> y = {0, z};
    if (!holds(sub, y)) continue;
    ++found;
    EXPECT_TRUE(holds(m, fromLattice(m, lat, y.data()))) << z;
  }
  EXPECT_EQ(found, 7);
}

}  // namespace

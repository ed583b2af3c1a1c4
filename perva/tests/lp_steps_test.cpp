// The inner steps of the linear solve: the basis carried on in long double (refineBasis) and
// the solve through the model left when free columns of equality rows of two entries are
// substituted out (substitutedLp).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <coin/ClpSimplex.hpp>

#include "builder.h"
#include "form/form.h"
#include "api/api.h"
#include "lp/refine.h"
#include "lp/substitute.h"

using pv::form::CoinForm;
using pv::form::coinForm;
using pv::form::holdsModel;
using pv::form::loadClp;
using pv::form::provesOptimum;
using pv::form::provesRay;

using namespace pv::lp;

namespace {

// max x + y  st  x - y <= 1; y - x <= 1: the strip is open along (1, 1), which raises x + y.
Prog strip() {
  Prog p;
  p.objective("x0 x1 +", -1).row('L', "x0 x1 - 1 -").row('L', "x1 x0 - 1 -");
  return p;
}

enum class Start { optimalPerturbed, slack };

struct RefineCase {
  const char* name;
  Prog (*model)();
  Start start;
  int rc;
  std::vector<double> x, y;  // the point and the minimisation's row duals (rc 0), or the ray
};

class Refine : public ::testing::TestWithParam<RefineCase> {};

// The basis is taken from Clp's solve (with the point moved off its vertex by up to 1e-6) or
// is the slack basis at 0; refineBasis must end on the optimal vertex with residuals at
// rounding, its duals proving it, or on a ray that proves the model unbounded.
TEST_P(Refine, EndsOnTheProvenVertexOrRay) {
  const RefineCase& c = GetParam();
  Solver s;
  ASSERT_EQ(c.model().load(s.model, 2), 0);
  pvModelRec& m = *s.model;
  CoinForm t;
  coinForm(m, t);
  std::vector<unsigned char> status(m.n + m.m);
  std::vector<double> x(m.n, 0.0), y(m.m, 0.0), ray;
  if (c.start == Start::optimalPerturbed) {
    ClpSimplex clp;
    loadClp(clp, m, t);
    clp.primal();
    ASSERT_EQ(clp.status(), 0);
    std::copy(clp.statusArray(), clp.statusArray() + m.n + m.m, status.begin());
    for (int j = 0; j < m.n; ++j) x[j] = clp.getColSolution()[j] + (j + 1) * 1e-6;
  } else {
    for (int j = 0; j < m.n; ++j) status[j] = ClpSimplex::atLowerBound;
    for (int i = 0; i < m.m; ++i) status[m.n + i] = ClpSimplex::basic;
  }
  ASSERT_EQ(refineBasis(m, t, status, x, y, ray), c.rc);
  if (c.rc == 0) {
    for (int j = 0; j < m.n; ++j) EXPECT_NEAR(x[j], c.x[j], 1e-12) << j;
    for (int i = 0; i < m.m; ++i) EXPECT_NEAR(y[i], c.y[i], 1e-12) << i;
    // the rows' residuals at the point are rounding: its certificate of an optimum holds
    std::vector<double> xc = x;
    EXPECT_TRUE(holdsModel(m, t, xc));
    EXPECT_TRUE(provesOptimum(m, t, xc, y.data()));
  } else {
    ASSERT_EQ((int)ray.size(), m.n);
    EXPECT_NEAR(ray[0], ray[1], 1e-12);
    EXPECT_GT(ray[0], 0);
    EXPECT_TRUE(provesRay(m, t, ray));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Refine,
    ::testing::Values(
        // the minimisation's duals of the <= rows are the negated u
        RefineCase{"PerturbedOptimum", productMix, Start::optimalPerturbed, 0, {2, 6}, {0, -1.5, -1}},
        RefineCase{"FromTheSlackBasis", productMix, Start::slack, 0, {2, 6}, {0, -1.5, -1}},
        RefineCase{"UnboundedStrip", strip, Start::slack, 2, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A model of k pairs: x_i in [0, 1] at cost i + 1, y_i free with y_i - x_i = 0 (a free
// column in an equality row of two entries), and one row that every y_i meets:
// sum y_i + z >= need, z fixed at 0.5; a singleton row x_0 <= 0.75. Its optimum takes the
// cheapest x_i first (a fractional knapsack: greedy is optimal).
Prog pairs(int k, double need) {
  Prog p;
  std::string obj, link;
  for (int i = 0; i < k; ++i) {
    obj += std::to_string(i + 1) + " x" + std::to_string(i) + " *" + (i ? " + " : " ");
    link += "x" + std::to_string(k + i) + (i ? " + " : " ");
  }
  p.objective(obj);
  for (int i = 0; i < k; ++i) p.row('E', "x" + std::to_string(k + i) + " x" + std::to_string(i) + " -");
  p.row('G', link + "x" + std::to_string(2 * k) + " + " + std::to_string(need) + " -");
  p.row('L', "x0 0.75 -");
  return p;
}

struct SubstCase {
  const char* name;
  int k;
  double need;
  int rc;
  double objective;  // rc 0
  double linkDual, singletonDual;
};

class Substituted : public ::testing::TestWithParam<SubstCase> {};

TEST_P(Substituted, KeepsTheOptimumOrLeavesTheSimplexAlone) {
  const SubstCase& c = GetParam();
  const int n = 2 * c.k + 1;
  std::vector<double> lb(n, 0.0), ub(n, 1.0);
  for (int i = 0; i < c.k; ++i) {
    lb[c.k + i] = -PV_INFINITY;
    ub[c.k + i] = PV_INFINITY;
  }
  lb[2 * c.k] = ub[2 * c.k] = 0.5;
  Solver s;
  ASSERT_EQ(pairs(c.k, c.need).load(s.model, n, "", lb, ub), 0);
  pvModelRec& m = *s.model;
  CoinForm f;
  coinForm(m, f);
  ClpSimplex clp;
  loadClp(clp, m, f);
  const std::vector<double> x0(clp.getColSolution(), clp.getColSolution() + n);
  bool stop = false;
  ASSERT_EQ(substitutedLp(m, clp, 0, &stop, f.objScale), c.rc);
  if (c.rc < 0) {
    // the simplex as it was: nothing solved, its point untouched
    EXPECT_EQ(clp.numberIterations(), 0);
    EXPECT_EQ(std::vector<double>(clp.getColSolution(), clp.getColSolution() + n), x0);
    return;
  }
  EXPECT_NEAR(clp.objectiveValue(), c.objective, 1e-9);
  const double* x = clp.getColSolution();
  const double* y = clp.getRowPrice();
  for (int i = 0; i < c.k; ++i) EXPECT_NEAR(x[c.k + i], x[i], 1e-12) << i;  // the substituted back
  EXPECT_NEAR(x[0], 0.75, 1e-12);
  EXPECT_NEAR(y[c.k], c.linkDual, 1e-9);
  EXPECT_NEAR(y[c.k + 1], c.singletonDual, 1e-9);
  // the whole model's point and duals, as the library's certificate reads them
  CoinForm t;
  coinForm(m, t);
  std::vector<double> xs(x, x + n), ys(y, y + m.m);
  EXPECT_TRUE(holdsModel(m, t, xs));
  EXPECT_TRUE(provesOptimum(m, t, xs, ys.data()));
}

// k = 120, need 61: x_0 = 0.75 (its row), x_1 .. x_59 = 1 (costs 2 .. 60) and x_60 = 0.75
// (cost 61) to meet 60.5: 0.75 + 1829 + 45.75 = 1875.5; the link row's dual is the marginal
// cost 61 and the singleton row's 1 - 61 = -60 (by hand; glpsol gives 1875.5 with the same
// marginals). Sixty pairs meet too few in one row to pay; 200.5 units cannot be had from 120.
INSTANTIATE_TEST_SUITE_P(
    Steps, Substituted,
    ::testing::Values(SubstCase{"ManyPairsInOneRow", 120, 61, 0, 1875.5, 61, -60},
                      SubstCase{"TooFewPairs", 60, 31, -1, 0, 0, 0},
                      SubstCase{"SmallerModelInfeasible", 120, 201, -1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

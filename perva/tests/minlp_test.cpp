// Mixed-integer quadratic and nonlinear models: branch and bound over the interior-point
// solver. The optima are worked by enumerating the integer values by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "builder.h"

namespace {

struct MinlpCase {
  const char* name;
  Prog prog;
  int n;
  std::string types;
  std::vector<double> lower, upper;
  int quadratic;  // id 219
  int status;
  double objective;
  std::vector<double> x;
};

// min (x - 2.6)^2 + (y - 1.4)^2  st  x + y <= 3.5, x integer in [0, 5], y in [0, 5]:
// x = 2 allows y = 1.4 (0.36); x = 3 holds y to 0.5 (0.97); so x = 2, y = 1.4, 0.36.
Prog nearest() {
  Prog p;
  p.objective("x0 2.6 - 2 ^ x1 1.4 - 2 ^ +").row('L', "x0 x1 + 3.5 -");
  return p;
}

// max ln(1 + a) + ln(1 + 2b) + ln(1 + 3c)  st  a + b + c <= 2, binary: b and c, ln 12.
Prog logPick() {
  Prog p;
  p.objective("1 x0 + LN 1 2 x1 * + LN + 1 3 x2 * + LN +", -1).row('L', "x0 x1 + x2 + 2 -");
  return p;
}

class Minlp : public ::testing::TestWithParam<MinlpCase> {};

TEST_P(Minlp, SolvesToKnownOptimum) {
  const MinlpCase& c = GetParam();
  Solver s;
  if (c.quadratic) { ASSERT_EQ(PVsetModelIntParameter(s.model, 219, 1), 0); }
  ASSERT_EQ(c.prog.load(s.model, c.n, c.types, c.lower, c.upper), 0);
  int st = 0;
  ASSERT_EQ(PVsolveMIP(s.model, &st), 0);
  EXPECT_EQ(st, c.status);
  double obj;
  std::vector<double> x(c.n);
  ASSERT_EQ(PVgetMIPSolution(s.model, &obj, x.data()), 0);
  EXPECT_NEAR(obj, c.objective, 1e-6);
  for (int j = 0; j < c.n; ++j) EXPECT_NEAR(x[j], c.x[j], 1e-6) << j;
  int mst;
  ASSERT_EQ(PVgetMIPSolutionStatus(s.model, &mst), 0);
  EXPECT_EQ(mst, c.status);
  std::vector<double> du(1), rc(c.n);
  EXPECT_EQ(PVgetDualMIPsolution(s.model, du.data(), rc.data()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Minlp,
    ::testing::Values(
        MinlpCase{"Nearest", nearest(), 2, "IC", {0, 0}, {5, 5}, 0, PVSTATUS_LOCAL_OPTIMUM, 0.36, {2, 1.4}},
        MinlpCase{"NearestAsMiqp", nearest(), 2, "IC", {0, 0}, {5, 5}, 1, PVSTATUS_GLOBAL_OPTIMUM, 0.36, {2, 1.4}},
        MinlpCase{"LogPick", logPick(), 3, "BBB", {}, {}, 0, PVSTATUS_LOCAL_OPTIMUM, std::log(12.0), {0, 1, 1}},
        // the same with c held at 0 by its bounds: a and b, ln 6
        MinlpCase{"LogPickFixed", logPick(), 3, "BBB", {0, 0, 0}, {1, 1, 0}, 0, PVSTATUS_LOCAL_OPTIMUM, std::log(6.0), {1, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Minlp, NonConvexMiqpGives2018) {
  Solver s;
  ASSERT_EQ(PVsetModelIntParameter(s.model, 219, 1), 0);
  Prog p;
  p.objective("x0 x0 * x1 x1 * +", -1).row('L', "x0 x1 + 4 -");
  ASSERT_EQ(p.load(s.model, 2, "II", {0, 0}, {3, 3}), 0);
  int st;
  EXPECT_EQ(PVsolveMIP(s.model, &st), PVERR_NOT_CONVEX);
}

int stopSearch(pvModel, int location, void*) { return location == PVLOC_MIP ? 1 : 0; }

TEST(Minlp, InterruptStopsTheSearch) {
  Solver s;
  ASSERT_EQ(logPick().load(s.model, 3, "BBB"), 0);
  ASSERT_EQ(PVsetCallback(s.model, stopSearch, nullptr), 0);
  int st = 0;
  EXPECT_EQ(PVsolveMIP(s.model, &st), PVERR_INTERRUPTED);
  EXPECT_TRUE(st == PVSTATUS_FEASIBLE || st == PVSTATUS_UNFINISHED) << st;
}

TEST(Minlp, GlobalSearchOfAMixedModelRunsTheSearch) {
  Solver s;
  ASSERT_EQ(nearest().load(s.model, 2, "IC", {0, 0}, {5, 5}), 0);
  int st = 0;
  ASSERT_EQ(PVsolveGOP(s.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  double obj;
  ASSERT_EQ(PVgetMIPSolution(s.model, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 0.36, 1e-6);
}

}  // namespace

// The inner steps of the nonlinear solves: the check of an optimum (kktHolds) and its
// multipliers (multipliersAt), the polish of a checked optimum onto the rows and bounds that
// hold at it (polishActive), and the global search reached through its entry (solveGlobal).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder.h"
#include "api/api.h"
#include "nlp/nlp.h"
#include "global/global.h"

using namespace pv::global;
using namespace pv::nlp;

namespace {

const double inf = PV_INFINITY;

// circle's objective (builder.h) with x + y <= 4: the optimum (1, 2) lies inside the row. On
// the row at (1.5, 2.5) the slope (1, 1) is balanced by the multiplier -1 alone: the row would
// have to push the point outwards, and the objective falls inwards (by hand).
Prog roomyCircle() {
  Prog p;
  p.objective("x0 1 - 2 ^ x1 2 - 2 ^ +").row('L', "x0 x1 + 4 -");
  return p;
}

// min (x+1)^2 + (y-1)^2 with x >= 0: the optimum (0, 1), held by x's bound with multiplier 2
// (the slope 2(x+1) = 2 at x = 0; by hand). No rows.
Prog pushedOnBound() {
  Prog p;
  p.objective("x0 1 + 2 ^ x1 1 - 2 ^ +");
  return p;
}

// min (x-1)^2 + (y-1)^2 with x >= 0: the optimum (1, 1) lies inside; at (0, 1) the slope -2
// would need x's bound to pull, a multiplier of the wrong sign.
Prog pulledOffBound() {
  Prog p;
  p.objective("x0 1 - 2 ^ x1 1 - 2 ^ +");
  return p;
}

struct KktCase {
  const char* name;
  Prog (*model)();
  std::vector<double> x, lam;
  bool holds;
  double zl0;  // x's lower bound's multiplier that the check leaves where it holds
};

class Kkt : public ::testing::TestWithParam<KktCase> {};

TEST_P(Kkt, AcceptsTheOptimumAndRefusesTheRest) {
  const KktCase& c = GetParam();
  Solver s;
  ASSERT_EQ(c.model().load(s.model, 2, "", {0, -inf}, {inf, inf}), 0);
  pvModelRec& m = *s.model;
  NlpRows rows(m);
  NlpPoint r{c.x, {0, 0}, {0, 0}, c.lam, {}};
  EXPECT_EQ(kktHolds(m, rows, r), c.holds);
  if (c.holds) {
    EXPECT_NEAR(r.zl[0], c.zl0, 1e-9);
    EXPECT_EQ(r.lam, c.lam);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Kkt,
    ::testing::Values(
        KktCase{"Optimum", circle, {0.5, 1.5}, {1}, true, 0},
        KktCase{"MultiplierOfTheWrongSign", roomyCircle, {1.5, 2.5}, {-1}, false, 0},
        KktCase{"NoMultiplier", circle, {0.5, 1.5}, {0}, false, 0},
        // x + y = 2.1 misses the row by 0.1; (0, 0) meets it but its slope (-2, -4) is unbalanced
        KktCase{"RowMissed", circle, {0.6, 1.5}, {1}, false, 0},
        KktCase{"FeasibleNotOptimal", circle, {0, 0}, {1}, false, 0},
        KktCase{"HeldByItsBound", pushedOnBound, {0, 1}, {}, true, 2},
        KktCase{"BoundPullsTheWrongWay", pulledOffBound, {0, 1}, {}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// alwaysStop - a call-back that asks every solve to stop.
int alwaysStop(pvModel, int, void*) { return 1; }

// The point a stopped search keeps is still checked: the multipliers at circle's optimum (the
// row's 1, by hand) are worked out after the stop was asked, which ends solves, not this LP.
TEST(Multipliers, WorkedOutAfterAStop) {
  Solver s;
  ASSERT_EQ(circle().load(s.model, 2, "", {0, -inf}, {inf, inf}), 0);
  ASSERT_EQ(PVsetCallback(s.model, alwaysStop, nullptr), 0);
  pvModelRec& m = *s.model;
  m.stopAsked = true;
  NlpRows rows(m);
  NlpPoint r{{0.5, 1.5}, {}, {}, {}, {}};
  ASSERT_TRUE(multipliersAt(m, rows, r));
  EXPECT_NEAR(r.lam[0], 1, 1e-9);
  EXPECT_TRUE(kktHolds(m, rows, r));
}

struct PolishCase {
  const char* name;
  Prog (*model)();
  std::vector<double> x, zl, lam;  // the point handed over: a hair off its active set
  std::vector<double> at;          // the optimum it ends on
};

class Polish : public ::testing::TestWithParam<PolishCase> {};

// The point moves onto the rows and bounds that hold at the optimum: the row at equality and
// the column on its bound to the last bit, at the optimum's point.
TEST_P(Polish, MovesATinyMissOntoTheActiveSet) {
  const PolishCase& c = GetParam();
  Solver s;
  ASSERT_EQ(c.model().load(s.model, 2, "", {0, -inf}, {inf, inf}), 0);
  pvModelRec& m = *s.model;
  NlpRows rows(m);
  NlpPoint r{c.x, c.zl, {0, 0}, c.lam, {}};
  {
    NlpPoint asGiven = r;
    ASSERT_TRUE(kktHolds(m, rows, asGiven)) << "the point handed over is a checked optimum";
  }
  ASSERT_TRUE(polishActive(m, rows, r));
  EXPECT_EQ(r.x, c.at);
  EXPECT_TRUE(kktHolds(m, rows, r));
}

// (0.5 + 1e-9, 1.5 + 1e-9) misses x + y <= 2 by 2e-9; (1e-9, 1) lies 1e-9 off x's bound.
INSTANTIATE_TEST_SUITE_P(
    Steps, Polish,
    ::testing::Values(
        PolishCase{"OntoTheRow", circle, {0.5 + 1e-9, 1.5 + 1e-9}, {0, 0}, {1}, {0.5, 1.5}},
        PolishCase{"OntoTheBound", pushedOnBound, {1e-9, 1}, {2, 0}, {}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct GlobalCase {
  const char* name;
  int sense;
  double objective;
};

class Global : public ::testing::TestWithParam<GlobalCase> {};

// min -x^2 - 2y^2 (or max x^2 + 2y^2)  st  x + y <= 3, x and y in [0, 3]: a concave
// minimisation, whose minima lie on the vertices (0, 0), (3, 0) and (0, 3), worth 0, -9 and
// -18 (by hand). (3, 0) is a local minimum: along its two edges the objective rises at first
// (-9 + 6t - t^2 towards (0, 0), -9 + 6t - 3t^2 towards (0, 3)); the search starts there and
// must find (0, 3).
TEST_P(Global, FindsTheGlobalOptimumNotTheLocalOne) {
  const GlobalCase& c = GetParam();
  Solver s;
  Prog p;
  p.objective(c.sense > 0 ? "x0 2 ^ NEG 2 x1 2 ^ * -" : "x0 2 ^ 2 x1 2 ^ * +", c.sense).row('L', "x0 x1 + 3 -");
  ASSERT_EQ(p.load(s.model, 2, "", {0, 0}, {3, 3}), 0);
  const double start[] = {3, 0};
  ASSERT_EQ(PVloadVarStartPoint(s.model, start), 0);
  int st = 0;
  ASSERT_EQ(solveGlobal(*s.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  double obj = 0, bound = 0;
  std::vector<double> x(2);
  ASSERT_EQ(PVgetInfo(s.model, PVINF_OBJ, &obj), 0);
  ASSERT_EQ(PVgetPrimalSolution(s.model, x.data()), 0);
  EXPECT_NEAR(obj, c.objective, 1e-6);
  EXPECT_NEAR(x[0], 0, 1e-6);
  EXPECT_NEAR(x[1], 3, 1e-6);
  ASSERT_EQ(PVgetInfo(s.model, PVINF_GOP_BOUND, &bound), 0);
  EXPECT_NEAR(bound, c.objective, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Steps, Global,
                         ::testing::Values(GlobalCase{"Minimised", 1, -18}, GlobalCase{"Maximised", -1, 18}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

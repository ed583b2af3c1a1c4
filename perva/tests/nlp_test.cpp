// Nonlinear and quadratic solving: local optima with their multipliers, numeric errors,
// interrupts, convexity, multistart and the global search. The optima are worked by hand
// (stationarity of the Lagrangian) and quoted at each case.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "builder.h"

namespace {

struct NlpCase {
  const char* name;
  Prog prog;
  int n;
  int quadratic;  // id 219
  int status;
  double objective;
  std::vector<double> x, dual;
  std::vector<double> lower, upper;
};

// max ln(x) + ln(y)  st  x + 2y <= 4: x = 2, y = 1, objective ln 2; multiplier 1/x = 0.5.
Prog logs() {
  Prog p;
  p.objective("x0 LN x1 LN +", -1).row('L', "x0 2 x1 * + 4 -");
  return p;
}

// min x^2 + xy + y^2 - 3x  st  x + y >= 2 (convex; the free optimum (2, -1) is cut off):
// 2x + y - 3 = u, x + 2y = u, x + y = 2 give x = 2.5, y = -0.5, u = 1.5, objective -2.25.
Prog convexQp() {
  Prog p;
  p.objective("x0 x0 * x0 x1 * + x1 x1 * + 3 x0 * -").row('G', "x0 x1 + 2 -");
  return p;
}

// min exp(x) - 2x + y^2  st  y >= 1: x = ln 2, y = 1, objective 2 - 2 ln 2 + 1; dual 2.
Prog expo() {
  Prog p;
  p.objective("x0 EXP 2 x0 * - x1 2 ^ +").row('G', "x1 1 -");
  return p;
}

class Nlp : public ::testing::TestWithParam<NlpCase> {};

TEST_P(Nlp, SolvesToKnownOptimum) {
  const NlpCase& c = GetParam();
  Solver s;
  if (c.quadratic) { ASSERT_EQ(PVsetModelIntParameter(s.model, 219, 1), 0); }
  ASSERT_EQ(c.prog.load(s.model, c.n, "", c.lower, c.upper), 0);
  int st = 0;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  EXPECT_EQ(st, c.status);
  double obj;
  ASSERT_EQ(PVgetInfo(s.model, PVINF_OBJ, &obj), 0);
  EXPECT_NEAR(obj, c.objective, 1e-6);
  std::vector<double> x(c.n), du(c.dual.size());
  ASSERT_EQ(PVgetPrimalSolution(s.model, x.data()), 0);
  ASSERT_EQ(PVgetDualSolution(s.model, du.data()), 0);
  for (int j = 0; j < c.n; ++j) EXPECT_NEAR(x[j], c.x[j], 1e-6) << j;
  for (size_t i = 0; i < du.size(); ++i) EXPECT_NEAR(du[i], c.dual[i], 1e-6) << i;
  int it;
  ASSERT_EQ(PVgetInfo(s.model, PVINF_NLP_ITER, &it), 0);
  EXPECT_GT(it, 0);
}

const double inf = PV_INFINITY;
INSTANTIATE_TEST_SUITE_P(
    Cases, Nlp,
    ::testing::Values(
        NlpCase{"Circle", circle(), 2, 0, PVSTATUS_LOCAL_OPTIMUM, 0.5, {0.5, 1.5}, {-1}, {-inf, -inf}, {inf, inf}},
        NlpCase{"CircleAsQp", circle(), 2, 1, PVSTATUS_GLOBAL_OPTIMUM, 0.5, {0.5, 1.5}, {-1}, {-inf, -inf}, {inf, inf}},
        NlpCase{"Logs", logs(), 2, 0, PVSTATUS_LOCAL_OPTIMUM, std::log(2.0), {2, 1}, {0.5}, {}, {}},
        NlpCase{"ConvexQp", convexQp(), 2, 1, PVSTATUS_GLOBAL_OPTIMUM, -2.25, {2.5, -0.5}, {1.5}, {-inf, -inf}, {inf, inf}},
        NlpCase{"Exp", expo(), 2, 0, PVSTATUS_LOCAL_OPTIMUM, 3 - 2 * std::log(2.0), {std::log(2.0), 1}, {2}, {-inf, -inf}, {inf, inf}}),
    [](const auto& info) { return std::string(info.param.name); });

int cube(pvModel, int count, double* a, void*, double* r) {
  if (count != 1) return 1;
  *r = a[0] * a[0] * a[0];
  return 0;
}

TEST(Nlp, KernelsAndUserFunctionsByFiniteDifferences) {
  // min x^2/2 - PSN(x): x = phi(x), the fixed point of the normal density
  double fixed = 0;
  for (int k = 0; k < 100; ++k) fixed = 0.3989422804014327 * std::exp(-fixed * fixed / 2);
  // min (USER(x) - 2)^2 + y^2 with USER(x) = x^3: x = cube root of 2
  struct Case {
    const char* text;
    int n;
    double x0;
  } cases[] = {{"x0 2 ^ 2 / x0 PSN -", 1, fixed}, {"x0 USER:1 2 - 2 ^ x1 2 ^ +", 2, std::cbrt(2.0)}};
  for (const Case& c : cases) {
    Solver s;
    ASSERT_EQ(PVsetUserInstructCallback(s.model, cube, nullptr), 0);
    Prog p;
    p.objective(c.text).row('L', "x0 10 -");
    ASSERT_EQ(p.load(s.model, c.n, "", std::vector<double>(c.n, -5), std::vector<double>(c.n, 5)), 0);
    std::vector<double> start(c.n, 1.0);  // off the stationary point x = 0 of the second case
    ASSERT_EQ(PVloadVarStartPoint(s.model, start.data()), 0);
    int st = 0;
    ASSERT_EQ(PVoptimize(s.model, 0, &st), 0) << c.text;
    EXPECT_EQ(st, PVSTATUS_LOCAL_OPTIMUM) << c.text;
    double x[2];
    ASSERT_EQ(PVgetPrimalSolution(s.model, x), 0);
    EXPECT_NEAR(x[0], c.x0, 1e-5) << c.text;
  }
}

struct StatusCase {
  const char* name;
  Prog prog;
  int quadratic;
  int status;
};

class NlpStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(NlpStatus, IsReported) {
  const StatusCase& c = GetParam();
  Solver s;
  if (c.quadratic) { ASSERT_EQ(PVsetModelIntParameter(s.model, 219, 1), 0); }
  ASSERT_EQ(c.prog.load(s.model, 2, "", {-inf, -inf}, {inf, inf}), 0);
  int st = 0;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  EXPECT_EQ(st, c.status);
  int param = 0;
  ASSERT_EQ(PVgetModelIntParameter(s.model, PVPAR_STATUS, &param), 0);
  EXPECT_EQ(param, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NlpStatus,
    ::testing::Values(
        // min -x^2 + y st x - y <= 3: y = x - 3 gives -x^2 + x - 3, unbounded
        StatusCase{"Unbounded", Prog().objective("x0 2 ^ NEG x1 +").row('L', "x0 x1 - 3 -"), 0, PVSTATUS_UNBOUNDED},
        // a convex QP whose rows contradict: infeasible, not just locally
        StatusCase{"InfeasibleQp", Prog().objective("x0 x0 * x1 x1 * +").row('G', "x0 x1 + 4 -").row('L', "x0 x1 + 1 -"), 1, PVSTATUS_INFEASIBLE},
        // the unit disc and x + y >= 3 do not meet: locally infeasible
        StatusCase{"LocallyInfeasible", Prog().objective("x0").row('L', "x0 2 ^ x1 2 ^ + 1 -").row('G', "x0 x1 + 3 -"), 0, PVSTATUS_LOCAL_INFEASIBLE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Nlp, LogOfNegativeGivesNumericErrorAndTheRow) {
  Solver s;
  Prog p;
  // row 1 takes ln(x) with x held in [-5, -1]
  p.objective("x0 x1 +").row('L', "x0 x1 + 10 -").row('G', "x0 LN x1 + 0 -");
  ASSERT_EQ(p.load(s.model, 2, "", {-5, 0}, {-1, 10}), 0);
  int st = 0;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  EXPECT_EQ(st, PVSTATUS_NUMERICAL_ERROR);
  int row = -9;
  ASSERT_EQ(PVgetErrorRowIndex(s.model, &row), 0);
  EXPECT_EQ(row, 1);
}

int stopAtOnce(pvModel, int location, void* data) {
  ++*static_cast<int*>(data);
  return location == PVLOC_NLP ? 1 : 0;
}

TEST(Nlp, InterruptKeepsTheLastPoint) {
  Solver s;
  Prog p;
  // Rosenbrock's valley: many iterations from (-1.2, 1)
  p.objective("1 x0 - 2 ^ 100 x1 x0 2 ^ - 2 ^ * +").row('L', "x0 x1 + 100 -");
  ASSERT_EQ(p.load(s.model, 2, "", {-10, -10}, {10, 10}), 0);
  double start[2] = {-1.2, 1};
  ASSERT_EQ(PVloadVarStartPoint(s.model, start), 0);
  int calls = 0;
  ASSERT_EQ(PVsetCallback(s.model, stopAtOnce, &calls), 0);
  int st = 0;
  EXPECT_EQ(PVoptimize(s.model, 0, &st), PVERR_INTERRUPTED);
  EXPECT_GE(calls, 1);
  EXPECT_TRUE(st == PVSTATUS_FEASIBLE || st == PVSTATUS_UNFINISHED) << st;
  double x[2] = {0, 0}, sl[1];
  ASSERT_EQ(PVgetPrimalSolution(s.model, x), 0);
  ASSERT_EQ(PVgetSlacks(s.model, sl), 0);
  EXPECT_NEAR(sl[0], 100 - x[0] - x[1], 1e-9);
  EXPECT_GT(std::fabs(x[0] - 1) + std::fabs(x[1] - 1), 1e-3);  // stopped short of (1, 1)
}

TEST(Qp, NonConvexUnderRecognitionGives2018) {
  Solver s;
  ASSERT_EQ(PVsetModelIntParameter(s.model, 219, 1), 0);
  Prog p;
  p.objective("x0 x0 * x1 x1 * +", -1).row('L', "x0 x1 + 4 -");
  ASSERT_EQ(p.load(s.model, 2, "", {0, 0}, {3, 3}), 0);
  int st = 0;
  EXPECT_EQ(PVoptimize(s.model, 0, &st), PVERR_NOT_CONVEX);
  // the same objective minimised is convex
  Solver t;
  ASSERT_EQ(PVsetModelIntParameter(t.model, 219, 1), 0);
  Prog q;
  q.objective("x0 x0 * x1 x1 * +").row('G', "x0 x1 + 4 -");
  ASSERT_EQ(q.load(t.model, 2, "", {0, 0}, {3, 3}), 0);
  ASSERT_EQ(PVoptimize(t.model, 0, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);  // x = y = 2, objective 8
  double obj;
  ASSERT_EQ(PVgetInfo(t.model, PVINF_OBJ, &obj), 0);
  EXPECT_NEAR(obj, 8, 1e-6);
}

TEST(Qp, NonConvexConstraintGives2018) {
  Solver s;
  ASSERT_EQ(PVsetModelIntParameter(s.model, 219, 1), 0);
  Prog p;  // x*y <= 1 is not a convex region
  p.objective("x0 x1 +").row('L', "x0 x1 * 1 -");
  ASSERT_EQ(p.load(s.model, 2), 0);
  int st;
  EXPECT_EQ(PVoptimize(s.model, 0, &st), PVERR_NOT_CONVEX);
}

// max x^2 + y^2 on the box [0,3]^2 with x + y <= 4: local maxima at (3,1) and (1,3)
// (objective 10) and the corner (0,0) is a minimum; a vertex (4,0) is cut by the bounds.
TEST(Multistart, KeepsTheBestLocalOptimumAndCountsStarts) {
  Solver s;
  ASSERT_EQ(PVsetModelIntParameter(s.model, 221, 6), 0);
  Prog p;
  p.objective("x0 2 ^ x1 2 ^ +", -1).row('L', "x0 x1 + 4 -");
  ASSERT_EQ(p.load(s.model, 2, "", {0, 0}, {3, 3}), 0);
  int st = 0;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  EXPECT_EQ(st, PVSTATUS_LOCAL_OPTIMUM);
  double best = 0;
  int starts = 0;
  ASSERT_EQ(PVgetInfo(s.model, PVINF_MSW_BEST, &best), 0);
  ASSERT_EQ(PVgetInfo(s.model, PVINF_MSW_STARTS, &starts), 0);
  EXPECT_EQ(starts, 6);
  EXPECT_NEAR(best, 10, 1e-6);
}

// stopGlobal - asks the global search to stop at its third report; each report before it waits
// past the library's 50 ms between two reports, so that every report reaches it.
int stopGlobal(pvModel, int location, void* data) {
  if (location != PVLOC_GOP) return 0;
  if (++*static_cast<int*>(data) >= 3) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  return 0;
}

// shifted Rastrigin: many local minima, 0 at (1.3, -0.7)
Prog rastrigin() {
  Prog p;
  p.objective("20 x0 1.3 - 2 ^ + 10 6.283185307179586 x0 1.3 - * COS * - "
              "x1 0.7 + 2 ^ + 10 6.283185307179586 x1 0.7 + * COS * -");
  return p;
}

TEST(Gop, InterruptKeepsTheBestPoint) {
  Solver s;
  // a row that never binds joins the two columns: apart, each would be proven at once, before
  // the third report
  ASSERT_EQ(rastrigin().row('L', "x0 x1 + 10 -").load(s.model, 2, "", {-5, -5}, {5, 5}), 0);
  int calls = 0, st = 0;
  ASSERT_EQ(PVsetCallback(s.model, stopGlobal, &calls), 0);
  EXPECT_EQ(PVsolveGOP(s.model, &st), PVERR_INTERRUPTED);
  EXPECT_GE(calls, 3);
  EXPECT_TRUE(st == PVSTATUS_FEASIBLE || st == PVSTATUS_LOCAL_OPTIMUM) << st;
  // the point kept is the search's best: its objective is the one reported
  double x[2], best = 0, obj = 0, bound = 0;
  ASSERT_EQ(PVgetPrimalSolution(s.model, x), 0);
  ASSERT_EQ(PVgetInfo(s.model, PVINF_GOP_BEST, &best), 0);
  ASSERT_EQ(PVgetInfo(s.model, PVINF_OBJ, &obj), 0);
  const double tau = 6.283185307179586;
  double f = 20 + std::pow(x[0] - 1.3, 2) - 10 * std::cos(tau * (x[0] - 1.3)) +
             std::pow(x[1] + 0.7, 2) - 10 * std::cos(tau * (x[1] + 0.7));
  EXPECT_NEAR(obj, f, 1e-6);
  EXPECT_NEAR(best, f, 1e-6);
  ASSERT_EQ(PVgetInfo(s.model, PVINF_GOP_BOUND, &bound), 0);
  EXPECT_LE(bound, best);

  // uninterrupted the same search proves 0 after splitting boxes
  Solver t;
  ASSERT_EQ(rastrigin().load(t.model, 2, "", {-5, -5}, {5, 5}), 0);
  ASSERT_EQ(PVsolveGOP(t.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  ASSERT_EQ(PVgetInfo(t.model, PVINF_GOP_BEST, &best), 0);
  EXPECT_NEAR(best, 0, 1e-6);
  int branches = 0;
  ASSERT_EQ(PVgetInfo(t.model, PVINF_GOP_BRANCHES, &branches), 0);
  EXPECT_GT(branches, 0);
}

// g10 of the g-series: min x0 + x1 + x2 under three linear and three bilinear rows whose terms
// reach 1e6; the published optimum is 7049.2480 at (579.3066, 1359.9707, 5109.9707, 182.0177,
// 295.6012, 217.9823, 286.4165, 395.6012).
Prog g10() {
  Prog p;
  p.objective("x0 x1 + x2 +")
      .row('L', "0.0025 x3 x5 + * 1 -")
      .row('L', "0.0025 x4 x6 + x3 - * 1 -")
      .row('L', "0.01 x7 x4 - * 1 -")
      .row('G', "x0 x5 * 833.33252 x3 * - 100 x0 * - 83333.333 +")
      .row('G', "x1 x6 * 1250 x4 * - x1 x3 * - 1250 x3 * +")
      .row('G', "x2 x7 * 1250000 - x2 x4 * - 2500 x4 * +");
  return p;
}

// stopEarly - asks the global search to stop once it has examined 10 boxes, and from then on
// at every report, the final local solve's included (once stopping, each report waits past the
// 50 ms between two reports).
int stopEarly(pvModel m, int location, void* data) {
  if (location != PVLOC_GOP) return 0;
  int boxes = 0;
  bool& stopping = *static_cast<bool*>(data);
  if (PVgetCallbackInfo(m, location, PVINF_GOP_BRANCHES, &boxes) == 0 && boxes >= 10) stopping = true;
  if (stopping) std::this_thread::sleep_for(std::chrono::milliseconds(60));
  return stopping;
}

TEST(Gop, StoppedSearchPrintsACheckedPoint) {
  Solver s;
  const std::vector<double> lo = {100, 1000, 1000, 10, 10, 10, 10, 10},
                            up = {10000, 10000, 10000, 1000, 1000, 1000, 1000, 1000};
  ASSERT_EQ(g10().load(s.model, 8, "", lo, up), 0);
  bool stopping = false;
  int st = 0;
  ASSERT_EQ(PVsetCallback(s.model, stopEarly, &stopping), 0);
  EXPECT_EQ(PVsolveGOP(s.model, &st), PVERR_INTERRUPTED);
  // the final local solve, stopped too, checks no optimum: the point counts as a feasible one
  ASSERT_EQ(st, PVSTATUS_FEASIBLE);
  double x[8], obj = 0;
  ASSERT_EQ(PVgetPrimalSolution(s.model, x), 0);
  ASSERT_EQ(PVgetInfo(s.model, PVINF_OBJ, &obj), 0);
  for (int j = 0; j < 8; ++j) {
    EXPECT_GE(x[j], lo[j] * (1 - 1e-6)) << j;
    EXPECT_LE(x[j], up[j] * (1 + 1e-6)) << j;
  }
  // the rows, each against the size of its terms
  double r[6] = {0.0025 * (x[3] + x[5]) - 1, 0.0025 * (x[4] + x[6] - x[3]) - 1, 0.01 * (x[7] - x[4]) - 1,
                 -(x[0] * x[5] - 833.33252 * x[3] - 100 * x[0] + 83333.333),
                 -(x[1] * x[6] - 1250 * x[4] - x[1] * x[3] + 1250 * x[3]),
                 -(x[2] * x[7] - 1250000 - x[2] * x[4] + 2500 * x[4])};
  double size[6] = {1, 1, 1, 1e7, 1e7, 1e7};
  for (int i = 0; i < 6; ++i) EXPECT_LE(r[i], 1e-6 * size[i]) << i;
  EXPECT_NEAR(obj, x[0] + x[1] + x[2], 1e-9 * obj);
  EXPECT_GE(obj, 7049.2480 - 1e-2);
  // the bound the search reached stays below the optimum
  double bound = 0;
  ASSERT_EQ(PVgetInfo(s.model, PVINF_GOP_BOUND, &bound), 0);
  EXPECT_LE(bound, 7049.2480 + 1e-2);
  EXPECT_GT(bound, 0);
}

TEST(Gop, ProvesTheOptimumAndReportsItsSearch) {
  Solver s;
  ASSERT_EQ(circle().load(s.model, 2), 0);
  int st = 0;
  ASSERT_EQ(PVsolveGOP(s.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  // convex: the first local optimum is proven by the linearisation there, without a split
  int branches = -1, active = -1;
  ASSERT_EQ(PVgetInfo(s.model, PVINF_GOP_BRANCHES, &branches), 0);
  EXPECT_EQ(branches, 0);
  ASSERT_EQ(PVgetInfo(s.model, PVINF_GOP_ACTIVE, &active), 0);
  EXPECT_GE(active, 0);
  double best, bound;
  ASSERT_EQ(PVgetInfo(s.model, PVINF_GOP_BEST, &best), 0);
  EXPECT_NEAR(best, 0.5, 1e-6);
  ASSERT_EQ(PVgetInfo(s.model, PVINF_GOP_BOUND, &bound), 0);
  EXPECT_LE(bound, best);
  EXPECT_NEAR(bound, 0.5, 1e-6);

  // stopped by the iteration limit: the incumbent stands, not proven
  Solver t;
  ASSERT_EQ(PVsetModelIntParameter(t.model, 213, 3), 0);
  ASSERT_EQ(circle().load(t.model, 2), 0);
  EXPECT_EQ(PVsolveGOP(t.model, &st), PVERR_ITERATION_LIMIT);
  EXPECT_TRUE(st == PVSTATUS_LOCAL_OPTIMUM || st == PVSTATUS_FEASIBLE) << st;

  Solver q;
  ASSERT_EQ(PVsetModelIntParameter(q.model, 219, 1), 0);
  ASSERT_EQ(circle().load(q.model, 2), 0);
  ASSERT_EQ(PVsolveGOP(q.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  bound = 0;
  ASSERT_EQ(PVgetInfo(q.model, PVINF_GOP_BOUND, &bound), 0);
  EXPECT_NEAR(bound, 0.5, 1e-6);

  Solver l;  // a linear model goes to the simplex: global
  Prog p;
  p.objective("x0 x1 +").row('G', "x0 2 x1 * + 2 -");
  ASSERT_EQ(p.load(l.model, 2), 0);
  ASSERT_EQ(PVsolveGOP(l.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
}

}  // namespace

// LP and MIP solving: optima, primal and dual values, statuses, limits and interrupts.
// The optima quoted were checked with glpsol and the cbc command-line program.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <csignal>
#include <thread>
#include <cmath>
#include <filesystem>

#include "builder.h"

namespace {

struct LpCase {
  const char* name;
  Prog prog;
  int n;
  int method;
  double objective;
  std::vector<double> x, slack, dual, reduced;
};

// min 2x + 3y + 5z  st  x + y + z >= 4; x + 3y >= 6          (glpsol: 9 at x=3, y=1, z=0,
// marginals r1 1.5, r2 0.5, reduced cost of z 3.5)
Prog diet() {
  Prog p;
  p.objective("2 x0 * 3 x1 * + 5 x2 * +")
      .row('G', "x0 x1 + x2 + 4 -")
      .row('G', "x0 3 x1 * + 6 -");
  return p;
}

class Lp : public ::testing::TestWithParam<LpCase> {};

TEST_P(Lp, SolvesToKnownOptimum) {
  const LpCase& c = GetParam();
  Solver s;
  ASSERT_EQ(c.prog.load(s.model, c.n), 0);
  int st = 0;
  ASSERT_EQ(PVoptimize(s.model, c.method, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  double obj;
  ASSERT_EQ(PVgetInfo(s.model, PVINF_OBJ, &obj), 0);
  EXPECT_NEAR(obj, c.objective, 1e-7);
  std::vector<double> x(c.n), sl(c.slack.size()), du(c.slack.size()), rc(c.n);
  ASSERT_EQ(PVgetPrimalSolution(s.model, x.data()), 0);
  ASSERT_EQ(PVgetSlacks(s.model, sl.data()), 0);
  ASSERT_EQ(PVgetDualSolution(s.model, du.data()), 0);
  ASSERT_EQ(PVgetReducedCosts(s.model, rc.data()), 0);
  for (int j = 0; j < c.n; ++j) {
    EXPECT_NEAR(x[j], c.x[j], 1e-7) << "x" << j;
    EXPECT_NEAR(rc[j], c.reduced[j], 1e-7) << "reduced cost " << j;
  }
  for (size_t i = 0; i < c.slack.size(); ++i) {
    EXPECT_NEAR(sl[i], c.slack[i], 1e-7) << "slack " << i;
    EXPECT_NEAR(du[i], c.dual[i], 1e-7) << "dual " << i;
  }
  int p21;
  ASSERT_EQ(PVgetModelIntParameter(s.model, PVPAR_STATUS, &p21), 0);
  EXPECT_EQ(p21, st);
}

INSTANTIATE_TEST_SUITE_P(
    Textbook, Lp,
    ::testing::Values(
        LpCase{"ProductMixAuto", productMix(), 2, 0, 36, {2, 6}, {2, 0, 0}, {0, 1.5, 1}, {0, 0}},
        LpCase{"ProductMixPrimal", productMix(), 2, 1, 36, {2, 6}, {2, 0, 0}, {0, 1.5, 1}, {0, 0}},
        LpCase{"ProductMixBarrier", productMix(), 2, 3, 36, {2, 6}, {2, 0, 0}, {0, 1.5, 1},
               {0, 0}},
        LpCase{"DietDual", diet(), 3, 2, 9, {3, 1, 0}, {0, 0}, {1.5, 0.5}, {0, 0, 3.5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lp, EveryProgressItemIsServed) {
  Solver s;
  ASSERT_EQ(productMix().load(s.model, 2), 0);
  int st;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  for (int item : {1252, 1254, 1263, 1301, 1302, 1650, 1654}) {
    double d = -1;
    EXPECT_EQ(PVgetInfo(s.model, item, &d), 0) << item;
  }
  for (int item : {1259, 1260, 1261, 1264, 1303, 1304, 1305, 1306, 1309, 1661, 1662, 1663, 1664}) {
    int v = -1;
    EXPECT_EQ(PVgetInfo(s.model, item, &v), 0) << item;
    EXPECT_GE(v, 0) << item;
  }
  int it;
  ASSERT_EQ(PVgetInfo(s.model, PVINF_SIM_ITER, &it), 0);
  EXPECT_GT(it, 0);
}

TEST(Lp, SlackIsRhsMinusActivityForEveryRowType) {
  // min x + y st x + y >= 2 (surplus shows negative), x <= 5, y = 1
  Solver s;
  Prog p;
  p.objective("x0 x1 +").row('G', "x0 x1 + 2 -").row('L', "x0 5 -").row('E', "x1 1 -");
  ASSERT_EQ(p.load(s.model, 2), 0);
  int st;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  double sl[3];
  ASSERT_EQ(PVgetSlacks(s.model, sl), 0);
  EXPECT_NEAR(sl[0], 0, 1e-9);
  EXPECT_NEAR(sl[1], 4, 1e-9);
  EXPECT_NEAR(sl[2], 0, 1e-9);
  // objective constant reaches the objective value
  Solver t;
  Prog q;
  q.objective("x0 10 +").row('G', "x0 3 -");
  ASSERT_EQ(q.load(t.model, 1), 0);
  ASSERT_EQ(PVoptimize(t.model, 0, &st), 0);
  double obj;
  ASSERT_EQ(PVgetInfo(t.model, PVINF_OBJ, &obj), 0);
  EXPECT_DOUBLE_EQ(obj, 13);
}

TEST(Lp, ModelsWithoutRowsOrColumns) {
  Solver s;
  Prog p;
  p.objective("2 x0 * 1 +");
  ASSERT_EQ(p.load(s.model, 1, "", {3}, {5}), 0);
  int st;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  double obj;
  ASSERT_EQ(PVgetInfo(s.model, PVINF_OBJ, &obj), 0);
  EXPECT_DOUBLE_EQ(obj, 7);
  Solver t;
  Prog q;
  q.objective("5");
  ASSERT_EQ(q.load(t.model, 0), 0);
  ASSERT_EQ(PVsolveMIP(t.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  ASSERT_EQ(PVgetMIPSolution(t.model, &obj, nullptr), 0);
  EXPECT_DOUBLE_EQ(obj, 5);
}

// The loaded model as PVgetLPData gives it.
struct LpData {
  int sense = 0;
  double constant = 0;
  std::vector<double> c, rhs, val, lo, up;
  std::vector<char> types;
  std::vector<int> beg, len, rix;
  bool operator==(const LpData& o) const {
    return sense == o.sense && constant == o.constant && c == o.c && rhs == o.rhs && val == o.val &&
           lo == o.lo && up == o.up && types == o.types && beg == o.beg && len == o.len && rix == o.rix;
  }
};

LpData lpData(pvModel m) {
  int n = 0, rows = 0, nz = 0, x = 0;
  EXPECT_EQ(PVgetDimensions(m, &n, &rows, &nz, &x, &x, &x, nullptr, nullptr), 0);
  LpData d;
  d.c.resize(n); d.lo.resize(n); d.up.resize(n); d.beg.resize(n + 1); d.len.resize(n);
  d.rhs.resize(rows); d.types.resize(rows); d.val.resize(nz); d.rix.resize(nz);
  EXPECT_EQ(PVgetLPData(m, &d.sense, &d.constant, d.c.data(), d.rhs.data(), d.types.data(), d.beg.data(),
                        d.len.data(), d.val.data(), d.rix.data(), d.lo.data(), d.up.data()),
            0);
  return d;
}

// A solve holds the only copy of the matrix while it runs: afterwards the model is the one
// loaded, to the bit, and a second solve finds the same optimum. The cases: a plain LP, one
// with an element too small for the simplex to keep, and one solved scaled down (a bound of
// 1e16 that its optimum reaches).
TEST(Lp, SolveLeavesTheModelAsLoaded) {
  struct Case {
    const char* name;
    Prog prog;
    int n;
    std::vector<double> lo, up;
    double objective;
  };
  Prog tiny;
  tiny.objective("x0 x1 +").row('G', "x0 1e-19 x1 * + 2 -").row('G', "x1 1 -");
  Prog far;
  far.objective("x0 x1 +", -1).row('L', "x0 x1 + 3e16 -");
  const Case cases[] = {{"product mix", productMix(), 2, {}, {}, 36},
                        {"tiny element", tiny, 2, {}, {}, 3},
                        {"far bound", far, 2, {0, 0}, {1e16, 1}, 1e16 + 1}};
  for (const Case& c : cases) {
    Solver s;
    ASSERT_EQ(c.prog.load(s.model, c.n, "", c.lo, c.up), 0) << c.name;
    LpData before = lpData(s.model);
    for (int round = 0; round < 2; ++round) {
      int st = 0;
      ASSERT_EQ(PVoptimize(s.model, 0, &st), 0) << c.name;
      EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM) << c.name;
      double obj = 0;
      ASSERT_EQ(PVgetInfo(s.model, PVINF_OBJ, &obj), 0);
      EXPECT_NEAR(obj, c.objective, 1e-9 * std::fabs(c.objective)) << c.name << " round " << round;
      EXPECT_TRUE(lpData(s.model) == before) << c.name << " round " << round;
    }
  }
}

struct StatusCase {
  const char* name;
  Prog prog;
  int presolve;
  int status;
};

Prog infeasible() {
  Prog p;
  p.objective("x0 x1 +").row('G', "x0 x1 + 5 -").row('L', "x0 x1 + 3 -");
  return p;
}

Prog unbounded() {
  Prog p;
  p.objective("x0 x1 +", -1).row('G', "x0 x1 - 1 -");
  return p;
}

class LpStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(LpStatus, IsReportedAndAPointStaysReadable) {
  const StatusCase& c = GetParam();
  Solver s;
  PVsetModelIntParameter(s.model, PVPAR_PRESOLVE, c.presolve);
  ASSERT_EQ(c.prog.load(s.model, 2), 0);
  int st = 0;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  EXPECT_EQ(st, c.status);
  int got;
  ASSERT_EQ(PVgetSolutionStatus(s.model, &got), 0);
  EXPECT_EQ(got, c.status);
  double x[2], sl[2], obj;
  EXPECT_EQ(PVgetPrimalSolution(s.model, x), 0);
  EXPECT_EQ(PVgetSlacks(s.model, sl), 0);
  EXPECT_EQ(PVgetInfo(s.model, PVINF_OBJ, &obj), 0);
  EXPECT_EQ(PVgetDualSolution(s.model, sl), PVERR_NO_SOLUTION);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, LpStatus,
    ::testing::Values(StatusCase{"InfeasiblePresolve", infeasible(), 2, PVSTATUS_INFEASIBLE},
                      StatusCase{"Infeasible", infeasible(), 0, PVSTATUS_INFEASIBLE},
                      StatusCase{"UnboundedPresolve", unbounded(), 2, PVSTATUS_UNBOUNDED},
                      StatusCase{"Unbounded", unbounded(), 0, PVSTATUS_UNBOUNDED}),
    [](const auto& info) { return std::string(info.param.name); });

// The mean of the samples 1..150: x0 + x_i = i for each sample (x0 the mean, x_i the sample's
// difference from it, every column free) and the differences' sum on the side total of 0, with
// the rows of extra on the mean. Each difference is substituted out before the simplex; the
// same model solved without presolve must give the same outcome, point and prices.
struct MeanCase {
  const char* name;
  int sense;
  char total;
  std::vector<std::pair<char, std::string>> extra;
  int status;
  double objective;
};

constexpr int SAMPLES_N = 150;

Prog samples(const MeanCase& c) {
  Prog p;
  p.objective("x0", c.sense);
  std::string sum = "x1";
  for (int i = 1; i <= SAMPLES_N; ++i) {
    p.row('E', "x0 x" + std::to_string(i) + " + " + std::to_string(i) + " -");
    if (i > 1) sum += " x" + std::to_string(i) + " +";
  }
  p.row(c.total, sum);
  for (const auto& [type, text] : c.extra) p.row(type, text);
  return p;
}

class Substituted : public ::testing::TestWithParam<MeanCase> {};

TEST_P(Substituted, AgreesWithTheSolveWithoutPresolve) {
  const MeanCase& c = GetParam();
  const int n = SAMPLES_N + 1, m = SAMPLES_N + 1 + (int)c.extra.size();
  std::vector<double> x[2], y[2], d[2];
  int st[2], iters[2];
  for (int way = 0; way < 2; ++way) {
    Solver s;
    PVsetModelIntParameter(s.model, PVPAR_PRESOLVE, way == 0 ? 2 : 0);
    ASSERT_EQ(samples(c).load(s.model, n, "", std::vector<double>(n, -PV_INFINITY),
                              std::vector<double>(n, PV_INFINITY)), 0);
    ASSERT_EQ(PVoptimize(s.model, 0, &st[way]), 0);
    EXPECT_EQ(st[way], c.status) << (way == 0 ? "substituted" : "without presolve");
    PVgetInfo(s.model, PVINF_SIM_ITER, &iters[way]);
    if (st[way] != PVSTATUS_GLOBAL_OPTIMUM) continue;
    double obj;
    PVgetInfo(s.model, PVINF_OBJ, &obj);
    EXPECT_NEAR(obj, c.objective, 1e-9);
    x[way].resize(n);
    d[way].resize(n);
    y[way].resize(m);
    PVgetPrimalSolution(s.model, x[way].data());
    PVgetReducedCosts(s.model, d[way].data());
    ASSERT_EQ(PVgetDualSolution(s.model, y[way].data()), 0);
  }
  if (c.status != PVSTATUS_GLOBAL_OPTIMUM) return;
  // the substituted model is the mean alone: no iteration for each sample
  EXPECT_LT(iters[0], 10);
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR(x[0][j], x[1][j], 1e-9) << "column " << j;
    EXPECT_NEAR(d[0][j], d[1][j], 1e-12) << "column " << j;
  }
  for (int i = 0; i < m; ++i) EXPECT_NEAR(y[0][i], y[1][i], 1e-12) << "row " << i;
}

// (the mean of 1..150 is 75.5; glpsol agrees on each outcome)
INSTANTIATE_TEST_SUITE_P(
    Mean, Substituted,
    ::testing::Values(MeanCase{"Optimum", 1, 'E', {}, PVSTATUS_GLOBAL_OPTIMUM, 75.5},
                      MeanCase{"HeldByARow", -1, 'L', {{'L', "x0 90 -"}}, PVSTATUS_GLOBAL_OPTIMUM, 90},
                      MeanCase{"Infeasible", 1, 'E', {{'G', "x0 80 -"}}, PVSTATUS_INFEASIBLE, 0},
                      MeanCase{"Unbounded", -1, 'L', {}, PVSTATUS_UNBOUNDED, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// max 5a + 4b + 3c + 7d  st  2a + 3b + c + 4d <= 7; a + b + 2c + 2d <= 5; a, b, c <= 3
// general integers, d binary                     (glpsol and cbc: 18 at a=3, b=0, c=1, d=0)
Prog smallMip() {
  Prog p;
  p.objective("5 x0 * 4 x1 * + 3 x2 * + 7 x3 * +", -1)
      .row('L', "2 x0 * 3 x1 * + x2 + 4 x3 * + 7 -")
      .row('L', "x0 x1 + 2 x2 * + 2 x3 * + 5 -");
  return p;
}

TEST(Mip, SmallModelSolvesToKnownOptimum) {
  Solver s;
  ASSERT_EQ(smallMip().load(s.model, 4, "IIIB", {}, {3, 3, 3, 1}), 0);
  int st = 0;
  ASSERT_EQ(PVsolveMIP(s.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  double obj, x[4], sl[2];
  ASSERT_EQ(PVgetMIPSolution(s.model, &obj, x), 0);
  EXPECT_NEAR(obj, 18, 1e-9);
  EXPECT_NEAR(x[0], 3, 1e-9);
  EXPECT_NEAR(x[1], 0, 1e-9);
  EXPECT_NEAR(x[2], 1, 1e-9);
  EXPECT_NEAR(x[3], 0, 1e-9);
  ASSERT_EQ(PVgetMIPSlacks(s.model, sl), 0);
  EXPECT_NEAR(sl[0], 0, 1e-9);
  EXPECT_NEAR(sl[1], 0, 1e-9);
  int mst;
  ASSERT_EQ(PVgetMIPSolutionStatus(s.model, &mst), 0);
  EXPECT_EQ(mst, PVSTATUS_GLOBAL_OPTIMUM);
  double cur;
  EXPECT_EQ(PVgetCurrentMIPSolutionInfo(s.model, &cur, nullptr), 0);
  EXPECT_NEAR(cur, 18, 1e-9);
}

TEST(Mip, StartingPointIsAcceptedOrIgnored) {
  for (std::vector<double> start : {std::vector<double>{1, 1, 1, 0},        // feasible
                                    std::vector<double>{3, 3, 3, 1},        // infeasible
                                    std::vector<double>{1.2345678806304932, 0, 0, 0}}) {
    Solver s;
    ASSERT_EQ(smallMip().load(s.model, 4, "IIIB", {}, {3, 3, 3, 1}), 0);
    ASSERT_EQ(PVloadVarStartPoint(s.model, start.data()), 0);
    int st;
    ASSERT_EQ(PVsolveMIP(s.model, &st), 0);
    double obj;
    ASSERT_EQ(PVgetMIPSolution(s.model, &obj, nullptr), 0);
    EXPECT_NEAR(obj, 18, 1e-9);
  }
}

TEST(Mip, DualsOfTheFixedLp) {
  // integers fixed at a=3, b=0, c=1, d=0: both rows are tight, only the LP of nothing remains,
  // so add a continuous column e (objective 1, row 1 coefficient 1) to see a real dual.
  Solver s;
  Prog p;
  p.objective("5 x0 * 4 x1 * + 3 x2 * + 7 x3 * + x4 +", -1)
      .row('L', "2 x0 * 3 x1 * + x2 + 4 x3 * + x4 + 7.5 -")
      .row('L', "x0 x1 + 2 x2 * + 2 x3 * + 5 -");
  ASSERT_EQ(p.load(s.model, 5, "IIIBC", {}, {3, 3, 3, 1, 1e30}), 0);
  int st;
  ASSERT_EQ(PVsolveMIP(s.model, &st), 0);
  double obj;
  ASSERT_EQ(PVgetMIPSolution(s.model, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 18.5, 1e-9);  // cbc: 18.5
  double du[2], rc[5];
  ASSERT_EQ(PVgetDualMIPsolution(s.model, du, rc), 0);
  EXPECT_NEAR(du[0], 1, 1e-9);
  EXPECT_NEAR(du[1], 0, 1e-9);
  EXPECT_NEAR(rc[4], 0, 1e-9);
}

TEST(Mip, InfeasibleAndNoSolution) {
  Solver s;
  Prog p;
  p.objective("x0").row('E', "2 x0 * 3 -");
  ASSERT_EQ(p.load(s.model, 1, "I"), 0);
  int st;
  ASSERT_EQ(PVsolveMIP(s.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_INFEASIBLE);
  double obj;
  EXPECT_EQ(PVgetMIPSolution(s.model, &obj, nullptr), PVERR_NO_SOLUTION);
  EXPECT_EQ(PVgetCurrentMIPSolutionInfo(s.model, &obj, nullptr), 0);
}

TEST(Mip, HurdleCutsOffEverySolution) {
  Solver s;
  ASSERT_EQ(PVsetModelDouParameter(s.model, PVPAR_MIP_CUTOFF, 30), 0);
  ASSERT_EQ(smallMip().load(s.model, 4, "IIIB", {}, {3, 3, 3, 1}), 0);
  int st;
  ASSERT_EQ(PVsolveMIP(s.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_CUTOFF);
  ASSERT_EQ(PVsetModelIntParameter(s.model, PVPAR_MIP_USECUTOFF, 0), 0);
  ASSERT_EQ(PVsolveMIP(s.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
}

TEST(Mip, ModelLevelParameterOverridesEnvironment) {
  Solver s;
  ASSERT_EQ(PVsetEnvIntParameter(s.env, PVPAR_MIP_STRONG, 3), 0);
  int v;
  ASSERT_EQ(PVgetModelIntParameter(s.model, PVPAR_MIP_STRONG, &v), 0);
  EXPECT_EQ(v, 3);
  ASSERT_EQ(PVsetModelIntParameter(s.model, PVPAR_MIP_STRONG, 7), 0);
  ASSERT_EQ(PVgetModelIntParameter(s.model, PVPAR_MIP_STRONG, &v), 0);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(PVsetModelIntParameter(s.model, 0, 1), PVERR_BAD_PARAMETER);
  EXPECT_EQ(PVgetModelIntParameter(s.model, 999, &v), PVERR_BAD_PARAMETER);
}

// ---- sample files ----

const char* SAMPLES = "/usr/share/coin/Data/Sample/";

struct SampleCase {
  const char* file;
  bool mip;
  double objective;  // published optimum, confirmed with cbc
};

class Sample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(Sample, ReadsAndSolvesToPublishedOptimum) {
  const SampleCase& c = GetParam();
  std::string path = std::string(SAMPLES) + c.file;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " not installed";
  Solver s;
  ASSERT_EQ(PVreadMPSFile(s.model, path.c_str(), 1), 0);
  int st = 0;
  double obj;
  if (c.mip) {
    ASSERT_EQ(PVsolveMIP(s.model, &st), 0);
    ASSERT_EQ(PVgetMIPSolution(s.model, &obj, nullptr), 0);
  } else {
    ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
    ASSERT_EQ(PVgetInfo(s.model, PVINF_OBJ, &obj), 0);
  }
  EXPECT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  EXPECT_NEAR(obj, c.objective, 1e-6 * std::max(1.0, std::fabs(c.objective)));
  // the free reader takes these files too (their names hold no blanks)
  Solver f;
  ASSERT_EQ(PVreadMPSFile(f.model, path.c_str(), 0), 0);
  int d1[3], d2[3];
  PVgetDimensions(s.model, &d1[0], &d1[1], &d1[2], nullptr, nullptr, nullptr, nullptr, nullptr);
  PVgetDimensions(f.model, &d2[0], &d2[1], &d2[2], nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(std::equal(d1, d1 + 3, d2));
}

INSTANTIATE_TEST_SUITE_P(Coin, Sample,
                         ::testing::Values(SampleCase{"afiro.mps", false, -464.7531428571},
                                           SampleCase{"p0033.mps", true, 3089},
                                           SampleCase{"p0201.mps", true, 7615},
                                           SampleCase{"p0548.mps", true, 8691},
                                           SampleCase{"lseu.mps", true, 1120},
                                           SampleCase{"nw460.mps", true, -176},
                                           SampleCase{"pack1.mps", true, 2},
                                           SampleCase{"scOneInt.mps", true, 63},
                                           SampleCase{"tp3.mps", true, 155},
                                           SampleCase{"brandy.mps", false, 1518.509896},
                                           SampleCase{"finnis.mps", false, 172791.0656},
                                           SampleCase{"exmip1.mps", true, 3.236842105}),
                         [](const auto& info) {
                           std::string f = info.param.file;
                           return f.substr(0, f.find('.'));
                         });

// ---- interrupts ----

// cpuSeconds - the processor time of the calling thread: how long a solve worked after a stop,
// whatever else the machine runs meanwhile.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

struct Stopper {
  int stopAt = 1;  // the call that asks for the stop
  int calls = 0;
  int location = 0;
  bool needIncumbent = false;
  bool paced = false;     // the calls before the stop wait out the library's pause between calls,
                          // so that the next event of the solve calls again whatever its speed
  double stoppedAt = -1;  // cpuSeconds() at the first call that asked for the stop
};

int stopCallback(pvModel m, int location, void* data) {
  auto* st = static_cast<Stopper*>(data);
  st->calls++;
  st->location = location;
  if (st->needIncumbent) {
    double best = 1e30;
    std::vector<double> x(201, -1.0);
    if (PVgetCurrentMIPSolutionInfo(m, &best, x.data()) != 0 || best >= 1e30) return 0;
    // the incumbent's values come along while the search runs on the model's own columns;
    // on a preprocessed model they are known only at the end
    EXPECT_TRUE(x[0] == -1 || x[0] == 0 || x[0] == 1);
  }
  if (st->calls < st->stopAt) {
    if (st->paced) std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return 0;
  }
  if (st->stoppedAt < 0) st->stoppedAt = cpuSeconds();
  return 1;
}

// bigLp - a dense random LP large enough that the simplex needs many iterations.
Prog bigLp(int n, int m) {
  Prog p;
  unsigned seed = 12345;
  auto rnd = [&]() {
    seed = seed * 1103515245u + 12345u;
    return 1 + (seed >> 16) % 97;
  };
  std::string obj;
  for (int j = 0; j < n; ++j)
    obj += " " + std::to_string(rnd()) + " x" + std::to_string(j) + " *" + (j ? " +" : "");
  p.objective(obj, -1);
  for (int i = 0; i < m; ++i) {
    std::string r;
    for (int j = 0; j < n; ++j)
      r += " " + std::to_string(rnd()) + " x" + std::to_string(j) + " *" + (j ? " +" : "");
    p.row('L', r + " 1000 -");
  }
  return p;
}

class Interrupt : public ::testing::TestWithParam<int> {};

TEST_P(Interrupt, StopsLpAndKeepsThePoint) {
  static const Prog big = bigLp(300, 300);   // written once for the four methods
  Solver s;
  ASSERT_EQ(big.load(s.model, 300), 0);
  Stopper stop;
  // past the two polls before the simplex starts: a stop at its first event, on a fast machine
  // as on a busy one
  stop.stopAt = 3;
  stop.paced = true;
  PVsetCallback(s.model, stopCallback, &stop);
  int st = 0;
  EXPECT_EQ(PVoptimize(s.model, GetParam(), &st), PVERR_INTERRUPTED);
  EXPECT_LT(cpuSeconds() - stop.stoppedAt, 1.0);
  EXPECT_EQ(stop.location, PVLOC_LP);
  EXPECT_TRUE(st == PVSTATUS_FEASIBLE || st == PVSTATUS_UNFINISHED) << st;
  std::vector<double> x(300);
  EXPECT_EQ(PVgetPrimalSolution(s.model, x.data()), 0);
  int it;
  EXPECT_EQ(PVgetInfo(s.model, PVINF_SIM_ITER, &it), 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, Interrupt, ::testing::Values(0, 1, 2, 3));

TEST(InterruptMip, StopsMipWithTheIncumbentReadable) {
  std::string path = std::string(SAMPLES) + "p0201.mps";
  if (!std::filesystem::exists(path)) GTEST_SKIP();
  Solver s;
  ASSERT_EQ(PVreadMPSFile(s.model, path.c_str(), 1), 0);
  PVsetModelIntParameter(s.model, PVPAR_MIP_CUTMASK, 0);  // keep the search long
  PVsetModelIntParameter(s.model, PVPAR_MIP_PROBING, 0);
  Stopper stop;
  stop.needIncumbent = true;
  PVsetCallback(s.model, stopCallback, &stop);
  int st = 0;
  int code = PVsolveMIP(s.model, &st);
  if (code == 0 && st == PVSTATUS_GLOBAL_OPTIMUM) GTEST_SKIP() << "solved before a stop";
  EXPECT_EQ(code, PVERR_INTERRUPTED);
  EXPECT_LT(cpuSeconds() - stop.stoppedAt, 1.0);
  EXPECT_EQ(st, PVSTATUS_FEASIBLE);
  double obj;
  ASSERT_EQ(PVgetMIPSolution(s.model, &obj, nullptr), 0);
  EXPECT_GE(obj, 7615 - 1e-6);
}

// A stop asked where the solver makes no iteration (a model that presolve or the root settles)
// is not lost: the outcome is interrupted and the optimum is reported as a feasible point only.
TEST(InterruptAnyPhase, StopIsNeverLost) {
  struct Case { const char* types; int method; bool mip; };
  const Case cases[] = {{"", 0, false}, {"", 1, false}, {"", 2, false}, {"", 3, false}, {"II", 0, true}};
  for (const Case& c : cases) {
    Solver s;
    Prog bounds;  // rows that presolve turns into bounds: no simplex iteration at all
    bounds.objective("x0 x1 +", -1).row('L', "x0 4 -").row('L', "x1 6 -");
    ASSERT_EQ(bounds.load(s.model, 2, c.types), 0);
    int calls = 0;
    PVsetCallback(s.model, [](pvModel, int, void* d) { ++*static_cast<int*>(d); return 1; }, &calls);
    int st = 0;
    int code = c.mip ? PVsolveMIP(s.model, &st) : PVoptimize(s.model, c.method, &st);
    EXPECT_EQ(code, PVERR_INTERRUPTED) << c.method << c.types;
    EXPECT_TRUE(st == PVSTATUS_FEASIBLE || st == PVSTATUS_UNFINISHED) << st;
    int p21 = 0;
    ASSERT_EQ(PVgetModelIntParameter(s.model, PVPAR_STATUS, &p21), 0);
    EXPECT_EQ(p21, st);
    EXPECT_GE(calls, 1);
  }
}

// The program's SIGINT handler stays in place while the simplex works: a signal asks the
// program (which then asks for the stop through the call-back), never the simplex library.
namespace {
void onSigint(int) {}
struct Watch {
  int calls = 0, foreign = 0;
};
}  // namespace

TEST(InterruptSignal, TheProgramKeepsItsHandlerDuringTheSolve) {
  for (int method : {1, 2}) {
    Solver s;
    ASSERT_EQ(bigLp(12, 12).load(s.model, 12), 0);
    auto old = std::signal(SIGINT, onSigint);
    Watch w;
    // a slow call-back is called at every event of the solve, presolve included; the fifth
    // call, well inside the simplex, stops it
    PVsetCallback(s.model, [](pvModel, int, void* d) {
      auto* w = static_cast<Watch*>(d);
      struct sigaction now {};
      sigaction(SIGINT, nullptr, &now);
      if (now.sa_handler != onSigint) ++w->foreign;
      if (++w->calls >= 5) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      return 0;
    }, &w);
    int st = 0;
    EXPECT_EQ(PVoptimize(s.model, method, &st), PVERR_INTERRUPTED) << method;
    std::signal(SIGINT, old);
    EXPECT_GE(w.calls, 5) << method;
    EXPECT_EQ(w.foreign, 0) << method;
  }
}

// A stop asked before the simplex starts (while the model is handed to it) ends the solve at
// once: no iteration, no point.
TEST(InterruptSignal, StopBeforeTheSimplexMakesNoIteration) {
  Solver s;
  ASSERT_EQ(bigLp(40, 40).load(s.model, 40), 0);
  int calls = 0;
  PVsetCallback(s.model, [](pvModel, int, void* d) { return ++*static_cast<int*>(d) == 1 ? 1 : 0; }, &calls);
  int st = 0, it = -1;
  EXPECT_EQ(PVoptimize(s.model, 0, &st), PVERR_INTERRUPTED);
  EXPECT_EQ(st, PVSTATUS_UNFINISHED);
  EXPECT_EQ(PVgetInfo(s.model, PVINF_SIM_ITER, &it), 0);
  EXPECT_EQ(it, 0);
}

TEST(Limits, IterationLimitGivesItsCode) {
  Solver s;
  ASSERT_EQ(bigLp(60, 60).load(s.model, 60), 0);
  PVsetModelIntParameter(s.model, PVPAR_LP_ITERLIM, 3);
  PVsetModelIntParameter(s.model, PVPAR_PRESOLVE, 0);
  int st;
  EXPECT_EQ(PVoptimize(s.model, 1, &st), PVERR_ITERATION_LIMIT);
  EXPECT_TRUE(st == PVSTATUS_FEASIBLE || st == PVSTATUS_UNFINISHED);
}

TEST(Limits, IterationLimitInTheSubstitutedModel) {
  // a dense LP beside the mean of 150 samples (x60 the mean, x61.. the differences, free): the
  // differences are substituted out, and the limit stops the smaller model
  Solver s;
  Prog p = bigLp(60, 60);
  std::string sum = "x61";
  for (int i = 1; i <= 150; ++i) {
    p.row('E', "x60 x" + std::to_string(60 + i) + " + " + std::to_string(i) + " -");
    if (i > 1) sum += " x" + std::to_string(60 + i) + " +";
  }
  p.row('E', sum);
  std::vector<double> lo(211, 0.0), up(211, PV_INFINITY);
  std::fill(lo.begin() + 60, lo.end(), -PV_INFINITY);
  ASSERT_EQ(p.load(s.model, 211, "", lo, up), 0);
  PVsetModelIntParameter(s.model, PVPAR_LP_ITERLIM, 3);
  int st, it;
  EXPECT_EQ(PVoptimize(s.model, 0, &st), PVERR_ITERATION_LIMIT);
  EXPECT_TRUE(st == PVSTATUS_FEASIBLE || st == PVSTATUS_UNFINISHED) << st;
  PVgetInfo(s.model, PVINF_SIM_ITER, &it);
  EXPECT_LE(it, 3);
  // the substituted rows hold at the point kept
  std::vector<double> x(211);
  ASSERT_EQ(PVgetPrimalSolution(s.model, x.data()), 0);
  for (int i = 1; i <= 150; ++i) EXPECT_NEAR(x[60] + x[60 + i], i, 1e-9) << "sample " << i;
}

TEST(Limits, NodeLimitStopsTheSearch) {
  std::string path = std::string(SAMPLES) + "p0201.mps";
  if (!std::filesystem::exists(path)) GTEST_SKIP();
  Solver s;
  ASSERT_EQ(PVreadMPSFile(s.model, path.c_str(), 1), 0);
  PVsetModelIntParameter(s.model, PVPAR_MIP_CUTMASK, 0);
  PVsetModelIntParameter(s.model, PVPAR_MIP_PROBING, 0);
  PVsetModelIntParameter(s.model, PVPAR_MIP_ITERLIM, 2);
  int st;
  EXPECT_EQ(PVsolveMIP(s.model, &st), PVERR_ITERATION_LIMIT);
  EXPECT_TRUE(st == PVSTATUS_FEASIBLE || st == PVSTATUS_UNFINISHED) << st;
}

}  // namespace

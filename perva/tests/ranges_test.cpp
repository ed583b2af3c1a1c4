// Ranging at the optimal basis, and irreducible infeasible and unbounded sets. The ranges
// quoted are glpsol's (--ranges): objective coefficient ranges and the activity ranges of the
// binding rows; an inactive row's rhs may move away freely and towards the activity up to it.
#include <gtest/gtest.h>

#include <algorithm>

#include "builder.h"

namespace {

const double inf = PV_INFINITY;

struct RangeCase {
  const char* name;
  Prog prog;
  int n;
  std::vector<double> objdec, objinc, rowdec, rowinc;
};

class Ranges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Ranges, MatchTextbookRanging) {
  const RangeCase& c = GetParam();
  Solver s;
  ASSERT_EQ(c.prog.load(s.model, c.n), 0);
  int st;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  ASSERT_EQ(st, PVSTATUS_GLOBAL_OPTIMUM);
  size_t m = c.rowdec.size();
  std::vector<double> od(c.n), oi(c.n), rd(m), ri(m);
  ASSERT_EQ(PVgetObjectiveRanges(s.model, od.data(), oi.data()), 0);
  ASSERT_EQ(PVgetConstraintRanges(s.model, rd.data(), ri.data()), 0);
  for (int j = 0; j < c.n; ++j) {
    EXPECT_NEAR(od[j], c.objdec[j], 1e-9) << "column " << j;
    EXPECT_NEAR(oi[j], c.objinc[j], 1e-9) << "column " << j;
  }
  for (size_t i = 0; i < m; ++i) {
    EXPECT_NEAR(rd[i], c.rowdec[i], 1e-9) << "row " << i;
    EXPECT_NEAR(ri[i], c.rowinc[i], 1e-9) << "row " << i;
  }
  // the ranges of the linear model through the nonlinear call are the same
  std::vector<double> rd2(m), ri2(m), od2(c.n), oi2(c.n);
  ASSERT_EQ(PVgetNLPRanges(s.model, nullptr, nullptr, rd2.data(), ri2.data(), od2.data(),
                           oi2.data()), 0);
  EXPECT_EQ(rd2, rd);
  EXPECT_EQ(oi2, oi);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ranges,
    ::testing::Values(
        // max 3x + 5y st x <= 4; 2y <= 12; 3x + 2y <= 18: x in [0, 7.5], y in [2, inf);
        // c1 basic (slack 2), c2 activity [6, 18], c3 [12, 24]
        RangeCase{"ProductMix",
                  Prog().objective("3 x0 * 5 x1 * +", -1).row('L', "x0 4 -")
                      .row('L', "2 x1 * 12 -").row('L', "3 x0 * 2 x1 * + 18 -"),
                  2, {3, 3}, {4.5, inf}, {2, 6, 6}, {inf, 6, 6}},
        // min 2x + 3y + 5z st x + y + z >= 4; x + 3y >= 6: x in [1, 3], y in [2, 6],
        // z in [1.5, inf); r1 activity [2, 6], r2 [4, 12]
        RangeCase{"Diet",
                  Prog().objective("2 x0 * 3 x1 * + 5 x2 * +").row('G', "x0 x1 + x2 + 4 -")
                      .row('G', "x0 3 x1 * + 6 -"),
                  3, {1, 1, 3.5}, {1, 3, inf}, {2, 2}, {2, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ranges, NeedAnOptimalLinearSolve) {
  Solver s;
  Prog p;
  p.objective("x0 x1 +").row('G', "x0 x1 + 1 -").row('L', "x0 x1 + 0 -");  // infeasible
  ASSERT_EQ(p.load(s.model, 2), 0);
  double d[2], i[2];
  EXPECT_EQ(PVgetObjectiveRanges(s.model, d, i), PVERR_NO_SOLUTION);
  int st;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  EXPECT_EQ(PVgetConstraintRanges(s.model, d, i), PVERR_NO_SOLUTION);
}

TEST(Ranges, OfTheLinearisationAtANonlinearOptimum) {
  // min (x - 3)^2 st x <= 1, x >= 0: x = 1; the linearisation is min -4x st x <= 1, so the rhs
  // may fall by 1 (to the bound) and rise freely, the gradient -4 may rise by 4
  Solver s;
  Prog p;
  p.objective("x0 3 - 2 ^").row('L', "x0 1 -");
  ASSERT_EQ(p.load(s.model, 1), 0);
  int st;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  ASSERT_EQ(st, PVSTATUS_LOCAL_OPTIMUM);
  double rd, ri, od, oi;
  ASSERT_EQ(PVgetNLPRanges(s.model, nullptr, nullptr, &rd, &ri, &od, &oi), 0);
  EXPECT_NEAR(rd, 1, 1e-6);
  EXPECT_EQ(ri, inf);
  EXPECT_NEAR(oi, 4, 1e-6);
  EXPECT_EQ(od, inf);
  EXPECT_EQ(PVgetObjectiveRanges(s.model, &od, &oi), PVERR_NOT_LINEAR);
}

TEST(Iis, IsMinimalAndSplitIntoSufficientAndNecessary) {
  // x + y >= 10 (r0), y <= 4 (r1), y <= 5 (r2), x - y <= 100 (r3), x <= 3 (bound):
  // every IIS is r0, the bound and one of r1, r2; relaxing r0 or the bound alone restores
  // feasibility (necessary), relaxing r1 or r2 alone does not (sufficient)
  Solver s;
  Prog p;
  p.objective("x0 x1 +").row('G', "x0 x1 + 10 -").row('L', "x1 4 -").row('L', "x1 5 -")
      .row('L', "x0 x1 - 100 -");
  ASSERT_EQ(p.load(s.model, 2, "", {0, 0}, {3, inf}), 0);
  int st;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  ASSERT_EQ(st, PVSTATUS_INFEASIBLE);
  ASSERT_EQ(PVfindIIS(s.model, 15), 0);
  int sr, nr, sb, nb, rows[4], cols[4], kinds[4];
  ASSERT_EQ(PVgetIIS(s.model, &sr, &nr, rows, &sb, &nb, cols, kinds), 0);
  ASSERT_EQ(nr, 2);
  EXPECT_EQ(sr, 1);
  EXPECT_TRUE(rows[0] == 1 || rows[0] == 2) << rows[0];
  EXPECT_EQ(rows[1], 0);
  ASSERT_EQ(nb, 1);
  EXPECT_EQ(sb, 0);
  EXPECT_EQ(cols[0], 0);
  EXPECT_EQ(kinds[0], 1);
}

TEST(Iis, AllNecessaryWhenTheSetIsUnique) {
  // x + y >= 10, x <= 3, y <= 4 (rows): the three rows, each necessary
  Solver s;
  Prog p;
  p.objective("x0").row('G', "x0 x1 + 10 -").row('L', "x0 3 -").row('L', "x1 4 -");
  ASSERT_EQ(p.load(s.model, 2), 0);
  ASSERT_EQ(PVfindIIS(s.model, 15), 0);
  int sr, nr, sb, nb, rows[3];
  ASSERT_EQ(PVgetIIS(s.model, &sr, &nr, rows, &sb, &nb, nullptr, nullptr), 0);
  EXPECT_EQ(sr, 0);
  ASSERT_EQ(nr, 3);
  std::sort(rows, rows + 3);
  EXPECT_EQ(rows[0] + rows[1] * 10 + rows[2] * 100, 210);
  EXPECT_EQ(nb, 0);
  int dummy;
  EXPECT_EQ(PVgetIUS(s.model, &dummy, &dummy, nullptr), PVERR_NO_SOLUTION);
}

struct NoSetCase {
  const char* name;
  Prog prog;
  int n;
  bool iis, ius;  // which search must find no set
};

class NoSet : public ::testing::TestWithParam<NoSetCase> {};

// A search finds no set, and says so with an empty one, in a model that its checks find not of
// its kind: DEBUG then looks for the other kind of set.
TEST_P(NoSet, WhenTheModelIsNotOfTheKind) {
  const NoSetCase& c = GetParam();
  Solver s;
  ASSERT_EQ(c.prog.load(s.model, c.n), 0);
  int nr = -1, nb = -1;
  if (c.iis) {
    ASSERT_EQ(PVfindIIS(s.model, 15), 0);
    ASSERT_EQ(PVgetIIS(s.model, nullptr, &nr, nullptr, nullptr, &nb, nullptr, nullptr), 0);
    EXPECT_EQ(nr + nb, 0);
  }
  if (c.ius) {
    ASSERT_EQ(PVfindIUS(s.model, 15), 0);
    ASSERT_EQ(PVgetIUS(s.model, nullptr, &nb, nullptr), 0);
    EXPECT_EQ(nb, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoSet,
    ::testing::Values(
        // min x + y st x + y >= 10: feasible and bounded
        NoSetCase{"Optimal", Prog().objective("x0 x1 +").row('G', "x0 x1 + 10 -"), 2, true, true},
        // x + y >= 10, x <= 3, y <= 4: infeasible, no unbounded set however open x and y are
        NoSetCase{"Infeasible", Prog().objective("x0 x1 +", -1).row('G', "x0 x1 + 10 -")
                                     .row('L', "x0 3 -").row('L', "x1 4 -"), 2, false, true},
        // max x + y st x - y <= 1: unbounded, feasible
        NoSetCase{"Unbounded", Prog().objective("x0 x1 +", -1).row('L', "x0 x1 - 1 -"), 2, true,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

struct IusCase {
  const char* name;
  Prog prog;
  int n;
  int nsuf;
  std::vector<int> cols;
};

class Ius : public ::testing::TestWithParam<IusCase> {};

TEST_P(Ius, IsMinimal) {
  const IusCase& c = GetParam();
  Solver s;
  ASSERT_EQ(c.prog.load(s.model, c.n), 0);
  int st;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  ASSERT_EQ(st, PVSTATUS_UNBOUNDED);
  ASSERT_EQ(PVfindIUS(s.model, 15), 0);
  int nsuf, n;
  std::vector<int> cols(c.n);
  ASSERT_EQ(PVgetIUS(s.model, &nsuf, &n, cols.data()), 0);
  cols.resize(n);
  EXPECT_EQ(nsuf, c.nsuf);
  EXPECT_EQ(cols, c.cols);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ius,
    ::testing::Values(
        // max x + y st x - y <= 1: bounding y bounds x too; y alone is necessary
        IusCase{"Chained", Prog().objective("x0 x1 +", -1).row('L', "x0 x1 - 1 -"), 2, 0, {1}},
        // max x + y + z st z <= 5: x or y alone left unbounded keeps the model unbounded (the
        // filter keeps the last of them); bounding either alone does not suffice
        IusCase{"Independent", Prog().objective("x0 x1 + x2 +", -1).row('L', "x2 5 -"), 3, 1,
                {1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

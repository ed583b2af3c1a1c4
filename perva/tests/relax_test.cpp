// The global search's bounds: interval ranges of the kernels and financial functions enclose
// every value taken in the box, and the linear relaxation of a box never rises above the least
// value of the objective there (sampled on random boxes).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <coin/ClpSimplex.hpp>

#include "../src/interval/interval.h"
#include "../src/global/relax.h"
#include "builder.h"

using namespace pv::global;
using namespace pv::interval;

namespace {

struct RangeCase {
  const char* name;
  const char* code;                 // in x0, x1, ...
  std::vector<double> lo, hi;       // the domain boxes are drawn from
};

// value - the code at x through the library's evaluator (false where it has no value).
bool value(const Prog& p, int n, const std::vector<double>& x, double* v) {
  tavops::EvalScratch scratch;
  return tavops::evalCode(p.code.data() + p.objBeg, p.objLen, p.nums.data(), (int)p.nums.size(),
                          x.data(), n, nullptr, scratch, v, nullptr) == tavops::EvalOk;
}

// loadObjective - a model of the objective code alone over the box [lo, hi].
void loadObjective(Prog& p, Solver& s, const char* code, const std::vector<double>& lo,
                   const std::vector<double>& hi) {
  p.objective(code);
  ASSERT_EQ(p.load(s.model, (int)lo.size(), "", lo, hi), 0);
}

class KernelRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(KernelRange, EnclosesSampledValues) {
  const RangeCase& c = GetParam();
  const int n = (int)c.lo.size();
  Prog p;
  Solver s;
  ASSERT_NO_FATAL_FAILURE(loadObjective(p, s, c.code, c.lo, c.hi));
  IntervalModel im(*s.model);
  ASSERT_TRUE(im.ok());
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  int checked = 0;
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<Ival> box(n);
    for (int j = 0; j < n; ++j) {
      double a = c.lo[j] + (c.hi[j] - c.lo[j]) * u(rng), b = c.lo[j] + (c.hi[j] - c.lo[j]) * u(rng);
      box[j] = trial % 4 == 0 && j > 0 ? Ival(std::round(a)) : Ival(std::min(a, b), std::max(a, b));
    }
    Ival r = im.range(s.model->m, box.data());
    ASSERT_FALSE(r.empty()) << c.name;
    EXPECT_TRUE(std::isfinite(r.lo)) << c.name << " trial " << trial;
    for (int k = 0; k < 25; ++k) {
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = box[j].lo + (box[j].hi - box[j].lo) * u(rng);
      double v;
      if (!value(p, n, x, &v)) continue;
      ++checked;
      EXPECT_GE(v, r.lo) << c.name << " at trial " << trial;
      EXPECT_LE(v, r.hi) << c.name << " at trial " << trial;
    }
  }
  EXPECT_GT(checked, 100) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KernelRange,
    ::testing::Values(
        RangeCase{"Psn", "x0 PSN", {-6}, {6}},
        RangeCase{"Psl", "x0 PSL", {-4}, {4}},
        RangeCase{"Lgm", "x0 LGM", {0.1}, {6}},
        RangeCase{"Pel", "x0 x1 PEL", {0.1, 1}, {8, 10}},
        RangeCase{"Peb", "x0 x1 PEB", {0.1, 2}, {1.5, 10}},
        RangeCase{"Pps", "x0 x1 PPS", {0.1, 0}, {10, 15}},
        RangeCase{"Ppl", "x0 x1 PPL", {0.1, 0}, {10, 15}},
        RangeCase{"PtdPositive", "x1 x0 PTD", {0, 1}, {4, 20}},
        RangeCase{"PtdNegative", "x1 x0 PTD", {-4, 1}, {0, 20}},
        RangeCase{"Pcx", "x0 x1 PCX", {1, 0}, {10, 20}},
        RangeCase{"Pbn", "x0 x1 x2 PBN", {0.05, 1, 0}, {0.95, 20, 20}},
        RangeCase{"Pfd", "3 5 x0 PFD", {0}, {6}},
        RangeCase{"Phg", "x0 x1 x2 x3 PHG", {30, 5, 2, 0}, {40, 20, 10, 10}},
        RangeCase{"Fpa", "x0 x1 FPA", {0, 0}, {0.3, 30}},
        RangeCase{"Fpl", "x0 x1 FPL", {0, 0}, {0.3, 30}},
        RangeCase{"Wrap", "x0 x1 WRAP", {-20, 1}, {20, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RelaxCase {
  const char* name;
  const char* code;
  std::vector<double> lo, hi;
};

class Relaxation : public ::testing::TestWithParam<RelaxCase> {};

// The bound of each random box lies below the objective at every sampled point of it.
TEST_P(Relaxation, BoundStaysBelowTheObjective) {
  const RelaxCase& c = GetParam();
  const int n = (int)c.lo.size();
  Prog p;
  Solver s;
  ASSERT_NO_FATAL_FAILURE(loadObjective(p, s, c.code, c.lo, c.hi));
  IntervalModel im(*s.model);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  int bounded = 0;
  for (int level = 1; level <= 3; ++level) {
    BoxRelaxation rel(im, level);
    for (int trial = 0; trial < 30; ++trial) {
      std::vector<Ival> box(n);
      for (int j = 0; j < n; ++j) {
        double a = c.lo[j] + (c.hi[j] - c.lo[j]) * u(rng), b = c.lo[j] + (c.hi[j] - c.lo[j]) * u(rng);
        box[j] = Ival(std::min(a, b), std::max(a, b));
      }
      double bound;
      std::vector<double> x;
      BoxRelaxation::Outcome o = rel.solve(box, 0, &bound, x);
      ASSERT_NE(o, BoxRelaxation::EMPTY) << c.name << " level " << level << " trial " << trial;
      if (o != BoxRelaxation::BOUND) continue;
      ++bounded;
      for (int k = 0; k < 40; ++k) {
        std::vector<double> y(n);
        for (int j = 0; j < n; ++j) y[j] = box[j].lo + (box[j].hi - box[j].lo) * u(rng);
        double v;
        if (!value(p, n, y, &v)) continue;
        EXPECT_LE(bound, v + 1e-9 * (1 + std::fabs(v))) << c.name << " level " << level;
      }
    }
  }
  EXPECT_GT(bounded, 60) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Relaxation,
    ::testing::Values(
        RelaxCase{"Bilinear", "x0 x1 * x1 x2 * - x0 +", {-3, -2, 0}, {4, 5, 3}},
        RelaxCase{"Quotient", "x0 x1 / x0 -", {-2, 0.5}, {3, 4}},
        RelaxCase{"Powers", "x0 4 ^ x0 3 ^ 3 * - x1 0.5 ^ - x1 -1 ^ +", {-2, 0.2}, {2, 5}},
        RelaxCase{"ExpLn", "x0 EXP x1 LN - x0 x1 * +", {-3, 0.1}, {2, 9}},
        RelaxCase{"SinCos", "x0 x0 SIN * x1 COS x0 * +", {-10, -6}, {10, 6}},
        RelaxCase{"AbsTan", "x0 ABS x1 TAN - 2 x0 ^ +", {-3, -1.4}, {3, 1.4}},
        // terms of very different sizes side by side: narrow wells 1/(c + x^6 + y^6) summed
        // under a reciprocal, a Gaussian bump far out, and large and small terms in one sum
        RelaxCase{"Wells",
                  "1 0.002 1 1 x0 32 + 6 ^ + x1 32 + 6 ^ + / + 1 2 x0 16 + 6 ^ + x1 32 + 6 ^ + / + "
                  "1 3 x0 6 ^ + x1 32 + 6 ^ + / + /",
                  {-40, -40}, {-20, -24}},
        RelaxCase{"FarWell", "1 1 x0 6 ^ + x1 6 ^ + / NEG", {-60, -60}, {60, 60}},
        RelaxCase{"Gaussian", "x0 3 - 2 ^ x1 2 ^ + NEG EXP 1000 * NEG", {-20, -20}, {20, 20}},
        RelaxCase{"Sizes", "x0 8 ^ 1e-6 * 1e-6 x1 / + x0 x1 * +", {-30, 1e-3}, {30, 1e3}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CurvatureCase {
  const char* name;
  const char* code;
  std::vector<double> lo, hi;
  int curvature;
};

class Curvature : public ::testing::TestWithParam<CurvatureCase> {};

// The composition rules and the Hessians of quadratic parts tell convex and concave rows on a
// box, and say nothing (CURVED) of the rest; what they call convex lies below its chords at
// sampled pairs of points of the box (concave above).
TEST_P(Curvature, ComposesAndHoldsAtSampledChords) {
  const CurvatureCase& c = GetParam();
  const int n = (int)c.lo.size();
  Prog p;
  Solver s;
  ASSERT_NO_FATAL_FAILURE(loadObjective(p, s, c.code, c.lo, c.hi));
  IntervalModel im(*s.model);
  std::vector<Ival> box(n);
  for (int j = 0; j < n; ++j) box[j] = Ival(c.lo[j], c.hi[j]);
  const int k = rowCurvature(im, s.model->m, box.data());
  EXPECT_EQ(k, c.curvature) << c.name;
  if (k != CONVEX && k != CONCAVE) return;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 500; ++trial) {
    std::vector<double> a(n), b(n), mid(n);
    double t = u(rng);
    for (int j = 0; j < n; ++j) {
      a[j] = c.lo[j] + (c.hi[j] - c.lo[j]) * u(rng);
      b[j] = c.lo[j] + (c.hi[j] - c.lo[j]) * u(rng);
      mid[j] = t * a[j] + (1 - t) * b[j];
    }
    double fa, fb, fm;
    ASSERT_TRUE(value(p, n, a, &fa) && value(p, n, b, &fb) && value(p, n, mid, &fm));
    double chord = t * fa + (1 - t) * fb, slack = 1e-9 * (1 + std::fabs(chord));
    if (k == CONVEX) EXPECT_LE(fm, chord + slack) << c.name;
    else EXPECT_GE(fm, chord - slack) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Curvature,
    ::testing::Values(
        // Trid's objective: convex as a quadratic form, not term by term
        CurvatureCase{"Trid", "x0 1 - 2 ^ x1 1 - 2 ^ + x2 1 - 2 ^ + x1 x0 * x2 x1 * + -",
                      {-9, -9, -9}, {9, 9, 9}, CONVEX},
        CurvatureCase{"Indefinite", "x0 2 ^ x1 2 ^ + x0 x1 * 3 * -", {-1, -1}, {1, 1}, CURVED},
        CurvatureCase{"Bilinear", "x0 x1 *", {0, 0}, {1, 1}, CURVED},
        CurvatureCase{"SquaredSum", "x0 x1 + 2 ^ NEG", {-3, -3}, {3, 3}, CONCAVE},
        CurvatureCase{"ExpOfQuadratic", "x0 2 ^ x1 x0 * + x1 2 ^ + EXP", {-2, -2}, {2, 2}, CONVEX},
        CurvatureCase{"ExpOfConcave", "x0 2 ^ NEG EXP", {-2}, {2}, CURVED},
        CurvatureCase{"LogOfAffine", "x0 2 * x1 + LN", {1, 1}, {5, 5}, CONCAVE},
        CurvatureCase{"CubeOnPositive", "x0 3 ^ x1 ABS +", {0.5, -2}, {3, 2}, CONVEX},
        CurvatureCase{"CubeAcrossZero", "x0 3 ^", {-1}, {1}, CURVED},
        CurvatureCase{"Reciprocal", "1 x0 x1 + /", {0.5, 0.5}, {4, 4}, CONVEX},
        CurvatureCase{"ReciprocalOfConvex", "1 1 x0 2 ^ + /", {-2}, {2}, CURVED},
        CurvatureCase{"SquareOfConvex", "x0 2 ^ 1 + 2 ^ 2 x0 * -", {-2}, {2}, CONVEX},
        CurvatureCase{"RootOfAffine", "x0 1 + 0.5 ^ 3 * x0 -", {0}, {8}, CONCAVE},
        // x - 0.67 starts at 0 exactly for x >= 0.67, where the power is defined
        CurvatureCase{"PowerFromItsBound", "x0 0.67 - 1.5 ^", {0.67}, {3.21}, CONVEX},
        CurvatureCase{"PowerBelowItsBound", "x0 0.67 - 1.5 ^", {0.66}, {3.21}, CURVED},
        CurvatureCase{"MaxOfConvex", "x0 2 ^ x1 x0 - MAX:2", {-2, -2}, {2, 2}, CONVEX},
        CurvatureCase{"Sine", "x0 SIN", {0.5}, {2.5}, CURVED},
        // x ln(x / L) for L affine, x > 0: the perspective of -ln; and its weighted sums
        CurvatureCase{"EntropyOfShare", "x0 2 x0 x0 x1 + x2 + / LN + *", {0.01, 0.01, 0.01}, {5, 5, 5}, CONVEX},
        CurvatureCase{"EntropyOfLogs", "x0 LN x0 x1 + LN - x0 *", {0.01, 0.01}, {5, 5}, CONVEX},
        CurvatureCase{"EntropySums", "x0 x0 x1 / LN * 3 * x1 x1 x0 / LN * +", {0.01, 0.01}, {5, 5}, CONVEX},
        CurvatureCase{"EntropyTurned", "x0 x0 x1 + x0 / LN *", {0.01, 0.01}, {5, 5}, CURVED},
        CurvatureCase{"TimesLogOfOther", "x0 x1 LN *", {0.01, 0.01}, {5, 5}, CURVED},
        CurvatureCase{"EntropyAcrossZero", "x0 x0 x1 / LN *", {-1, 0.01}, {5, 5}, CURVED},
        // the logarithm of positive multiples of exponentials of convex terms and of a constant
        CurvatureCase{"LogSumExp", "x0 EXP x1 2 * x0 - EXP + LN", {-3, -3}, {3, 3}, CONVEX},
        CurvatureCase{"LogSumExpWeighted", "x0 EXP 3 * x1 2 ^ EXP 2 / + 1 + LN 2 * x1 -", {-2, -2}, {2, 2}, CONVEX},
        CurvatureCase{"LogSumExpTurned", "x0 x1 + EXP x1 EXP + LN NEG", {-3, -3}, {3, 3}, CONCAVE},
        CurvatureCase{"LogSumExpOfConcave", "x0 EXP x1 2 ^ NEG EXP + LN", {-2, -2}, {2, 2}, CURVED},
        CurvatureCase{"LogExpDifference", "x0 EXP 2 * x1 EXP - LN", {1, -2}, {2, -1}, CURVED},
        CurvatureCase{"LogSumExpShifted", "x0 x1 - EXP x1 0.5 x0 * - EXP + LN", {-3, -3}, {3, 3}, CONVEX},
        CurvatureCase{"LogSumExpScaled", "2 x0 EXP * x1 2 ^ EXP + 1 + LN 3 *", {-3, -3}, {3, 3}, CONVEX},
        CurvatureCase{"LogSumExpOfConcaveFirst", "x0 2 ^ NEG EXP x1 EXP + LN", {-3, -3}, {3, 3}, CURVED},
        CurvatureCase{"LogOfExpDifference", "x0 EXP x1 EXP - LN", {1, -2}, {2, 0}, CURVED}),
    [](const auto& info) { return std::string(info.param.name); });

// A quadratic part proven semidefinite only up to a shift claims its shape with the excess that
// shift costs over the box (how far the row may fall below a tangent): none for exact positive
// definite forms, a hair for a singular one, at least the true fall where a coefficient of
// -1.85e-17 hides in rounding on a box of width 2e8; under an operation that bends it, only an
// exact form keeps its shape. The square of an affine form, singular too, is convex by the rules
// of composition with no excess, and bent by @EXP keeps its shape.
TEST(Curvature, ClaimsAShapeWithItsExcess) {
  struct Case {
    const char* code;
    std::vector<double> lo, hi;
    int curvature;
    double least, most;  // the excess's range
  } cases[] = {
      {"x0 2 ^ x1 2 ^ + x0 x1 * +", {-1, -1}, {1, 1}, CONVEX, 0, 0},
      {"x0 2 ^ x1 2 ^ + x0 x1 * 2 * -", {-1, -1}, {1, 1}, CONVEX, 1e-300, 1e-12},
      {"x0 2 ^ x1 2 ^ + x0 x1 * 2 * - NEG 3 *", {-1, -1}, {1, 1}, CONCAVE, 1e-300, 1e-12},
      {"x0 2 ^ 0.3333333333333333 * x0 2 ^ 3 / - x1 2 ^ +", {-1e8, -1}, {1e8, 1}, CONVEX, 0.185, 1e3},
      {"x0 2 ^ x1 2 ^ + x0 x1 * 2 * - EXP", {-1, -1}, {1, 1}, CURVED, 0, 0},
      {"x0 x1 - 2 ^", {-1, -1}, {1, 1}, CONVEX, 0, 0},
      {"x0 x1 - 2 ^ NEG 3 *", {-1, -1}, {1, 1}, CONCAVE, 0, 0},
      {"x0 x1 - 2 ^ EXP", {-1, -1}, {1, 1}, CONVEX, 0, 0},
      {"x0 2 ^ 1 + EXP", {-1}, {1}, CONVEX, 0, 0},
  };
  for (const Case& c : cases) {
    Prog p;
    Solver s;
    ASSERT_NO_FATAL_FAILURE(loadObjective(p, s, c.code, c.lo, c.hi));
    IntervalModel im(*s.model);
    std::vector<Ival> box;
    for (size_t j = 0; j < c.lo.size(); ++j) box.push_back(Ival(c.lo[j], c.hi[j]));
    double excess = -1;
    EXPECT_EQ(rowCurvature(im, s.model->m, box.data(), &excess), c.curvature) << c.code;
    EXPECT_GE(excess, c.least) << c.code;
    EXPECT_LE(excess, c.most) << c.code;
  }
}

// A coefficient too small for the simplex (which drops it on loading) neither raises the bound
// nor empties the program: min x with x + a y >= 2, x in [0, 1], y in [0, 1e12] is 1 where
// a y reaches 1 (a >= 1e-12) and has no point below that.
TEST(CheckedLp, SmallCoefficientsKeepBoundsAndVerdictsTrue) {
  struct Case {
    double a;
    bool empty;
  };
  for (Case c : {Case{1e-6, false}, Case{1e-10, false}, Case{1e-11, false}, Case{2e-12, false},
                 Case{1e-13, true}, Case{1e-15, true}}) {
    CheckedLp lp;
    lp.column(0, 1);
    lp.column(0, 1e12);
    std::vector<std::pair<int, double>> row = {{0, 1.0}, {1, c.a}};
    lp.addRow(row, 2, Ival::kInf);
    const double obj[2] = {1, 0};
    ClpSimplex s;
    lp.load(s, obj);
    double bound = -1;
    CheckedLp::Outcome o = lp.minimise(s, obj, &bound);
    if (c.empty) {
      EXPECT_EQ(o, CheckedLp::EMPTY) << c.a;
    } else {
      EXPECT_NE(o, CheckedLp::EMPTY) << c.a;
      if (o == CheckedLp::BOUND) {
        EXPECT_LE(bound, 1e-12) << c.a;
      }
    }
  }
}

// With limits on the squared sums' ranges (forms), the bound lies below the objective at every
// sampled point of the box whose sums keep within the limits, and a box is given up as empty
// only when no sampled point does.
TEST(RelaxationForms, BoundStaysBelowWithinTheLimits) {
  const std::vector<double> lo = {-1, 0, -2}, hi = {2, 3, 1};
  auto sums = [](const std::vector<double>& y) {
    return std::vector<double>{2 * y[0] + y[1] - y[2], y[0] - y[1] + 3 * y[2]};
  };
  Prog p;
  Solver s;
  // -(2 x0 + x1 - x2)^2 - (x0 - x1 + 3 x2)^2 + x2
  const char* code = "0 x0 2 * x1 + x2 - 2 ^ - x0 x1 - x2 3 * + 2 ^ - x2 +";
  ASSERT_NO_FATAL_FAILURE(loadObjective(p, s, code, lo, hi));
  IntervalModel im(*s.model);
  BoxRelaxation rel(im, 2);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  int bounded = 0, empty = 0, split = 0;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Ival> box(3), limits(2);
    for (int j = 0; j < 3; ++j) {
      double a = lo[j] + (hi[j] - lo[j]) * u(rng), b = lo[j] + (hi[j] - lo[j]) * u(rng);
      box[j] = Ival(std::min(a, b), std::max(a, b));
    }
    for (Ival& l : limits) {
      double a = -12 + 24 * u(rng), b = -12 + 24 * u(rng);
      l = Ival(std::min(a, b), std::max(a, b));
    }
    double bound;
    std::vector<double> x;
    BoxRelaxation::Outcome o = rel.solve(box, 0, &bound, x, limits);
    ASSERT_EQ(rel.forms(), 2);
    ASSERT_NE(o, BoxRelaxation::NONE);
    o == BoxRelaxation::BOUND ? ++bounded : ++empty;
    Ival range;
    double at;
    if (o == BoxRelaxation::BOUND && rel.formToSplit(true, &range, &at) >= 0) ++split;
    for (int k = 0; k < 400; ++k) {
      std::vector<double> y(3);
      for (int j = 0; j < 3; ++j) y[j] = box[j].lo + (box[j].hi - box[j].lo) * u(rng);
      std::vector<double> f = sums(y);
      if (f[0] < limits[0].lo || f[0] > limits[0].hi || f[1] < limits[1].lo || f[1] > limits[1].hi)
        continue;
      ASSERT_EQ(o, BoxRelaxation::BOUND) << "trial " << trial;
      double v;
      ASSERT_TRUE(value(p, 3, y, &v));
      EXPECT_LE(bound, v + 1e-9 * (1 + std::fabs(v))) << "trial " << trial;
    }
  }
  EXPECT_GT(bounded, 20);
  EXPECT_GT(empty, 20);
  EXPECT_GT(split, 20);
}

}  // namespace

namespace {

// Rows convex (or concave) on the box are cut at the relaxation's point: min x0 + x1 within
// the unit disc is -sqrt(2), and the squares' tangents at fixed points alone let the bound
// sink to -1.5.
TEST(RelaxationTangents, CutTheDiscCloseToItsLeastValue) {
  Prog p;
  Solver s;
  p.objective("x0 x1 +").row('L', "x0 2 ^ x1 2 ^ + 1 -");
  ASSERT_EQ(p.load(s.model, 2, "", {-2, -2}, {2, 2}), 0);
  IntervalModel im(*s.model);
  BoxRelaxation rel(im, 3);
  double bound;
  std::vector<double> x;
  ASSERT_EQ(rel.solve({Ival(-2, 2), Ival(-2, 2)}, 0, &bound, x), BoxRelaxation::BOUND);
  EXPECT_LE(bound, -std::sqrt(2.0));
  EXPECT_GT(bound, -1.45);
}

// Narrowing the box holds to the disc as well: x0 + x1 >= 1.2 within the unit disc leaves x0
// within [0.2257, 0.9743], the squares' tangents alone [0.2, 1].
TEST(RelaxationTangents, NarrowTheBoxToTheDisc) {
  Prog p;
  Solver s;
  p.objective("x0").row('L', "x0 2 ^ x1 2 ^ + 1 -").row('G', "x0 x1 + 1.2 -");
  ASSERT_EQ(p.load(s.model, 2, "", {-2, -2}, {2, 2}), 0);
  IntervalModel im(*s.model);
  BoxRelaxation rel(im, 3);
  std::vector<Ival> box = {Ival(-2, 2), Ival(-2, 2)};
  ASSERT_TRUE(rel.tighten(box, 0, Ival::kInf, {1, 1}));
  const double least = (1.2 - std::sqrt(2 - 1.44)) / 2, most = (1.2 + std::sqrt(2 - 1.44)) / 2;
  EXPECT_LE(box[0].lo, least);
  EXPECT_GT(box[0].lo, 0.21);
  EXPECT_GE(box[0].hi, most);
  EXPECT_LT(box[0].hi, 0.99);
}

// With a convex row, a concave row of type G and a convex equality, the bound of each random
// box lies below the objective at every sampled point of the box that meets the rows.
TEST(RelaxationTangents, BoundStaysBelowAtPointsMeetingTheRows) {
  Prog p;
  Solver s;
  p.objective("x0 x1 * x2 x0 * -")
      .row('L', "x0 x1 - 2 ^ x2 2 ^ + 1 -")
      .row('G', "x0 2 + LN x2 3 + 0.5 ^ + 1.2 -")
      .row('E', "x1 2 ^ x2 + 0.3 -");
  const std::vector<double> lo = {-1.5, -1.5, -2}, hi = {1.5, 1.5, 1};
  ASSERT_EQ(p.load(s.model, 3, "", lo, hi), 0);
  IntervalModel im(*s.model);
  auto meets = [](const std::vector<double>& y) {
    return (y[0] - y[1]) * (y[0] - y[1]) + y[2] * y[2] <= 1 &&
           std::log(y[0] + 2) + std::sqrt(y[2] + 3) >= 1.2;
  };
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(0, 1);
  int bounded = 0, checked = 0;
  for (int level = 2; level <= 3; ++level) {
    BoxRelaxation rel(im, level);
    for (int trial = 0; trial < 60; ++trial) {
      std::vector<Ival> box(3);
      for (int j = 0; j < 3; ++j) {
        double a = lo[j] + (hi[j] - lo[j]) * u(rng), b = lo[j] + (hi[j] - lo[j]) * u(rng);
        box[j] = Ival(std::min(a, b), std::max(a, b));
      }
      double bound;
      std::vector<double> x;
      BoxRelaxation::Outcome o = rel.solve(box, 0, &bound, x);
      for (int k = 0; k < 400; ++k) {
        std::vector<double> y(3);
        for (int j = 0; j < 2; ++j) y[j] = box[j].lo + (box[j].hi - box[j].lo) * u(rng);
        y[2] = 0.3 - y[1] * y[1];
        if (y[2] < box[2].lo || y[2] > box[2].hi || !meets(y)) continue;
        ++checked;
        ASSERT_NE(o, BoxRelaxation::EMPTY) << "trial " << trial;
        if (o != BoxRelaxation::BOUND) continue;
        double v;
        ASSERT_TRUE(value(p, 3, y, &v));
        EXPECT_LE(bound, v + 1e-9 * (1 + std::fabs(v))) << "trial " << trial;
      }
      bounded += o == BoxRelaxation::BOUND;
    }
  }
  EXPECT_GT(bounded, 40);
  EXPECT_GT(checked, 200);
}

// The bound of a separable row holds below its least value, and a row of so many columns that
// bisecting each would cost the square of its columns at every node gives none (-infinity)
// instead of taking minutes: sum of (xj - 1)^2 - LN(xj + 1) over [0, 3] each.
TEST(SeparableLower, HoldsAndStopsOnItsWork) {
  for (int n : {20, 4000}) {
    std::string code;
    for (int j = 0; j < n; ++j) {
      code += "x" + std::to_string(j) + " 1 - 2 ^ x" + std::to_string(j) + " 1 + LN - ";
      if (j > 0) code += "+ ";
    }
    Prog p;
    Solver s;
    ASSERT_NO_FATAL_FAILURE(loadObjective(p, s, code.c_str(), std::vector<double>(n, 0), std::vector<double>(n, 3)));
    IntervalModel im(*s.model);
    ASSERT_TRUE(im.ok());
    std::vector<Ival> box(n, Ival(0, 3));
    const double bound = im.separableLower(s.model->m, box.data(), 1);
    // each part's least value: (x - 1)^2 - ln(x + 1) is least where 2(x - 1) = 1/(x + 1)
    const double x = std::sqrt(1.5), least = n * ((x - 1) * (x - 1) - std::log(x + 1));
    if (n == 20) {
      EXPECT_LE(bound, least + 1e-9 * std::fabs(least));
      EXPECT_GE(bound, least - 1e-3 * std::fabs(least));
    } else {
      EXPECT_EQ(bound, -INFINITY);
    }
  }
}

}  // namespace

// The Lagrangian bound of quadratic models: never above the Lagrangian (nor the objective at
// points meeting the rows) on random boxes of random models, multipliers of the wrong sign
// ignored, and exact on every box around a set of optima when the multipliers are the optimum's.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "../src/interval/interval.h"
#include "../src/global/lagrange.h"
#include "builder.h"

using namespace pv::global;
using namespace pv::interval;

namespace {

// at - the code from position beg (len instructions) at x (false where it has no value).
bool at(const Prog& p, int beg, int len, const std::vector<double>& x, double* v) {
  tavops::EvalScratch scratch;
  return tavops::evalCode(p.code.data() + beg, len, p.nums.data(), (int)p.nums.size(), x.data(),
                          (int)x.size(), nullptr, scratch, v, nullptr) == tavops::EvalOk;
}

std::vector<Ival> randomBox(std::mt19937& rng, const std::vector<double>& lo,
                            const std::vector<double>& hi) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Ival> box(lo.size());
  for (size_t j = 0; j < lo.size(); ++j) {
    double a = lo[j] + (hi[j] - lo[j]) * u(rng), b = lo[j] + (hi[j] - lo[j]) * u(rng);
    box[j] = Ival(std::min(a, b), std::max(a, b));
  }
  return box;
}

std::vector<double> randomPoint(std::mt19937& rng, const std::vector<Ival>& box) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> y(box.size());
  for (size_t j = 0; j < box.size(); ++j) y[j] = box[j].lo + (box[j].hi - box[j].lo) * u(rng);
  return y;
}

// One row of one column against its multiplier: min x (or max -x, minimised as min x) with
// x >= 1, x <= 1 or x = 1 on [0, 2]. A multiplier of the right sign on x >= 1 makes the
// Lagrangian the constant 1; a wrong sign counts as none, leaving x's least value 0.
TEST(LagrangianBound, TakesMultipliersOfTheirRowsSignsOnly) {
  struct Case {
    int sense;
    char type;
    double lam, bound;
  };
  for (Case c : {Case{1, 'G', -1, 1}, Case{1, 'G', 1, 0}, Case{1, 'E', -1, 1},
                 Case{1, 'E', -0.5, 0.5}, Case{1, 'L', 1, -1}, Case{-1, 'L', 1, 1},
                 Case{-1, 'L', -1, 0}, Case{-1, 'E', 1, 1}}) {
    Prog p;
    Solver s;
    p.objective(c.sense > 0 ? "x0" : "x0 NEG", c.sense).row(c.type, c.sense > 0 ? "x0 1 -" : "1 x0 -");
    ASSERT_EQ(p.load(s.model, 1, "", {0}, {2}), 0);
    IntervalModel im(*s.model);
    const std::vector<Ival> box = {Ival(0, 2)};
    LagrangianBound lb(im, box);
    ASSERT_TRUE(lb.usable());
    lb.setMultipliers({c.lam});
    ASSERT_TRUE(lb.ready());
    EXPECT_NEAR(lb.bound(box), c.bound, 1e-12) << c.sense << " " << c.type << " " << c.lam;
  }
}

// Random quadratic models of four columns (an indefinite objective, a row of each type, the
// equality solved for its linear column) with random multipliers: on random boxes the bound
// lies below the Lagrangian at every sampled point and below the objective at those that meet
// the rows.
TEST(LagrangianBound, StaysBelowTheLagrangianAndTheObjective) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> coef(-2, 2);
  auto num = [&]() { return std::to_string(coef(rng)); };
  // a quadratic in x0, x1, x2 with random coefficients, as postfix code
  auto quadratic = [&]() {
    std::string t = num();
    for (int i = 0; i < 3; ++i) {
      t += " x" + std::to_string(i) + " " + num() + " * +";
      for (int j = i; j < 3; ++j) t += " x" + std::to_string(i) + " x" + std::to_string(j) + " * " + num() + " * +";
    }
    return t;
  };
  const std::vector<double> lo = {-2, -1, -3, -4}, hi = {1, 2, 2, 4};
  int checked = 0, met = 0;
  for (int model = 0; model < 12; ++model) {
    Prog p;
    Solver s;
    const int sense = model % 2 ? -1 : 1;
    p.objective(quadratic() + " x3 " + num() + " * +", sense)
        .row('L', quadratic() + " 3 -")
        .row('G', quadratic() + " 3 +")
        .row('E', "x3 " + quadratic() + " -");
    ASSERT_EQ(p.load(s.model, 4, "", lo, hi), 0);
    IntervalModel im(*s.model);
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<double> lam = {coef(rng), coef(rng), coef(rng)};
      const std::vector<Ival> box = randomBox(rng, lo, hi);
      LagrangianBound lb(im, box);
      ASSERT_TRUE(lb.usable());
      lb.setMultipliers(lam);
      ASSERT_TRUE(lb.ready());
      const double b = lb.bound(box);
      ASSERT_TRUE(std::isfinite(b));
      // the Lagrangian with the multipliers whose signs hold
      const double mu[3] = {std::max(lam[0], 0.0), std::min(lam[1], 0.0), lam[2]};
      for (int k = 0; k < 200; ++k) {
        std::vector<double> y = randomPoint(rng, box);
        double f, g[3];
        ASSERT_TRUE(at(p, p.objBeg, p.objLen, y, &f));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(at(p, p.beg[i], p.len[i], y, &g[i]));
        const double lagr = sense * f + mu[0] * g[0] + mu[1] * g[1] + mu[2] * g[2];
        EXPECT_LE(b, lagr + 1e-9 * (1 + std::fabs(lagr))) << "model " << model << " trial " << trial;
        ++checked;
        // the point moved onto the equality through x3, then held to the other rows
        y[3] -= g[2];
        if (y[3] < box[3].lo || y[3] > box[3].hi || g[0] > 0 || g[1] < 0) continue;
        ASSERT_TRUE(at(p, p.objBeg, p.objLen, y, &f));
        EXPECT_LE(b, sense * f + 1e-9 * (1 + std::fabs(f))) << "model " << model << " trial " << trial;
        ++met;
      }
    }
  }
  EXPECT_EQ(checked, 12 * 20 * 200);
  EXPECT_GT(met, 500);
}

// Optima on a circle: min -x^2 - y^2 - z within the unit ball is -1.25 all along z = 0.5,
// x^2 + y^2 = 0.75, where the ball's multiplier 1 leaves the Lagrangian z^2 - z - 1, convex
// and singular along the circle. With that multiplier (or one off by 1e-8, which makes the
// Hessian indefinite by as much) the bound is -1.25 on every box that reaches z = 0.5, and the
// Lagrangian's least value on the others.
TEST(LagrangianBound, ExactOnEveryBoxAroundACircleOfOptima) {
  Prog p;
  Solver s;
  p.objective("x0 2 ^ NEG x1 2 ^ - x2 -").row('L', "x0 2 ^ x1 2 ^ + x2 2 ^ + 1 -");
  const std::vector<double> lo = {-1.5, -1.5, -1.5}, hi = {1.5, 1.5, 1.5};
  ASSERT_EQ(p.load(s.model, 3, "", lo, hi), 0);
  IntervalModel im(*s.model);
  std::mt19937 rng(31);
  int around = 0;
  for (double mu : {1.0, 1 - 1e-8, 1 + 1e-8}) {
    LagrangianBound lb(im, {Ival(-1.5, 1.5), Ival(-1.5, 1.5), Ival(-1.5, 1.5)});
    lb.setMultipliers({mu});
    ASSERT_TRUE(lb.ready());
    EXPECT_LE(lb.shift(), 1e-7) << mu;
    for (int trial = 0; trial < 100; ++trial) {
      const std::vector<Ival> box = randomBox(rng, lo, hi);
      const double b = lb.bound(box);
      const double z = std::min(std::max(0.5, box[2].lo), box[2].hi);
      const double least = z * z - z - 1;
      EXPECT_NEAR(b, least, mu == 1 ? 1e-12 : 1e-7) << mu;
      around += box[2].lo <= 0.5 && box[2].hi >= 0.5;
    }
  }
  EXPECT_GT(around, 50);
}

// An exactly singular Hessian, [[1, 1], [1, 1]] less 2c on its diagonal, needs a shift above 2c
// to be proven positive definite, and no more than a tenth above it (the shift is found within a
// tenth); with c large, the shift's own rounding is as large as the factorisation's margin.
TEST(LagrangianBound, ShiftsASingularHessianJustEnough) {
  for (double c : {0.0, 1073741824.0}) {
    Prog p;
    Solver s;
    p.objective("x0 x1 + 2 ^ 0.5 * x0 2 ^ x1 2 ^ + " + std::to_string(c) + " * -");
    ASSERT_EQ(p.load(s.model, 2, "", {-1, -1}, {1, 1}), 0);
    IntervalModel im(*s.model);
    LagrangianBound lb(im, {Ival(-1, 1), Ival(-1, 1)});
    lb.setMultipliers({});
    ASSERT_TRUE(lb.ready());
    EXPECT_GT(lb.shift(), 2 * c) << c;
    EXPECT_LE(lb.shift(), 1.1 * 2 * c + 1e-12) << c;
  }
}

}  // namespace

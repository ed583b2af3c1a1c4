// The operations library: folded values under the row-evaluator rule, and values with exact
// first derivatives of postfix code.
#include <gtest/gtest.h>

#include <cmath>

#include "builder.h"
#include "tavops.h"

namespace {

// One row of the apply table: an operation code, its operands, the status apply must return and
// the value it must write; cases that give no rule run under the evaluator rule.
struct ApplyCase {
  int32_t op;
  std::vector<double> args;
  tavops::Status status;
  double result;  // value, or the measure of a domain error
  tavops::Rule rule = tavops::Rule::Evaluator;
};

class Apply : public ::testing::TestWithParam<ApplyCase> {};

// Passes the operands with their count and checks both the returned status and what apply writes
// through r. For a Domain status r holds the error's measure, not a value; the table expects 4 for
// LN of -3, for instance.
TEST_P(Apply, UnderRule) {
  const ApplyCase& c = GetParam();
  // r starts at 0, and the PSN case expects Unavailable with r still 0.
  double r = 0;
  EXPECT_EQ(tavops::apply(c.op, c.args.data(), (int32_t)c.args.size(), c.rule, &r),
            c.status);
  // EXPECT_DOUBLE_EQ allows four units in the last place, so computed results such as -400 *
  // log(10) must match that closely.
  EXPECT_DOUBLE_EQ(r, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Apply,
    ::testing::Values(
        ApplyCase{tavops::DIVIDE, {1, 0}, tavops::Domain, 1},
        ApplyCase{tavops::LN, {-3}, tavops::Domain, 4},
        ApplyCase{tavops::POWER, {-8, 0.5}, tavops::Domain, 9},
        ApplyCase{tavops::POWER, {-2, 3}, tavops::Ok, -8},
        ApplyCase{tavops::POWER, {0, 0}, tavops::Domain, 0.015625},
        ApplyCase{tavops::POWER, {10, 400}, tavops::Domain, -400 * std::log(10.0)},
        ApplyCase{tavops::POWER, {-3e20, 2}, tavops::Domain, -2 * std::log((double)3e20f)},
        // at a solver's point a power beyond INFVAL is its value while the double holds it
        ApplyCase{tavops::POWER, {-3e20, 2}, tavops::Ok, 9e40, tavops::Rule::Point},
        ApplyCase{tavops::POWER, {-2e15, 3}, tavops::Ok, -8e45, tavops::Rule::Point},
        ApplyCase{tavops::POWER, {10, 400}, tavops::Domain, -400 * std::log(10.0),
                  tavops::Rule::Point},
        ApplyCase{tavops::POWER, {-1e20, 2.5}, tavops::Domain, 1e20 + 1, tavops::Rule::Point},
        ApplyCase{tavops::POWER, {0, -1}, tavops::Domain, -0.109375, tavops::Rule::Point},
        ApplyCase{tavops::POWER, {0.5, 400}, tavops::Ok, 0, tavops::Rule::Point},
        ApplyCase{tavops::EXP, {100}, tavops::Ok, 1e30},
        ApplyCase{tavops::EXP, {-100}, tavops::Ok, 1e-30},
        ApplyCase{tavops::FLOOR, {-2.7}, tavops::Ok, -2},
        ApplyCase{tavops::WRAP, {0, 3}, tavops::Ok, 3},
        ApplyCase{tavops::WRAP, {7, 3}, tavops::Ok, 1},
        ApplyCase{tavops::AND, {1, 2}, tavops::Ok, 0},
        ApplyCase{tavops::SIGN, {0}, tavops::Ok, 1},
        ApplyCase{tavops::FPA, {0.1, 10}, tavops::Ok, 6.1445671057046853},
        ApplyCase{tavops::FPL, {-0.1, 10}, tavops::Financial, -0.1},
        ApplyCase{tavops::MAX, {3, 9, 9, 1}, tavops::Ok, 9},
        ApplyCase{tavops::PSN, {1}, tavops::Unavailable, 0}),
    [](const auto& info) {
      // Test names join the operation's name and the case index, e.g. POWER_3 for the fourth row;
      // gtest accepts only letters, digits and underscores here.
      return std::string(tavops::opName(info.param.op)) + "_" + std::to_string(info.index);
    });

// Postfix code over x0, x1, ..., the point to evaluate at, and the exact value; the size of x sets
// the number of columns.
struct EvalCase {
  const char* code;
  std::vector<double> x;
  double value;
};

class Eval : public ::testing::TestWithParam<EvalCase> {};

// Callback for USER:k that writes the sum of squares of its k arguments and returns 0. At (1.5,
// -2) USER:2 gives 2.25 + 4 = 6.25, which the case doubles to 12.5.
int userSum2(void*, int32_t k, const double* a, double* r) {
  *r = 0;
  for (int32_t i = 0; i < k; ++i) *r += a[i] * a[i];
  return 0;
}

TEST_P(Eval, ValueAndDerivativesMatchDifferences) {
  const EvalCase& c = GetParam();
  Prog p;
  p.objective(c.code);
  int32_t n = (int32_t)c.x.size();
  // One scratch serves all three evaluations of each column.
  tavops::EvalScratch s;
  tavops::UserFunc user{userSum2, nullptr};
  std::vector<double> g(n, 0.0);
  double v;
  ASSERT_EQ(tavops::evalCode(p.code.data(), p.objLen, p.nums.data(), (int32_t)p.nums.size(),
                             c.x.data(), n, &user, s, &v, g.data()),
            tavops::EvalOk);
  // The tolerance is relative, with a floor of 1 so that values near zero are not held to a
  // relative test.
  EXPECT_NEAR(v, c.value, 1e-12 * std::max(1.0, std::fabs(c.value)));
  for (int32_t j = 0; j < n; ++j) {
    std::vector<double> xp(c.x), xm(c.x);
    // With h = 1e-6 the central difference errs by about h squared plus rounding near 1e-16 / h,
    // both far inside the 1e-5 tolerance.
    double h = 1e-6;
    xp[j] += h;
    xm[j] -= h;
    double vp, vm;
    // A null gradient pointer asks for the value alone.
    tavops::evalCode(p.code.data(), p.objLen, p.nums.data(), (int32_t)p.nums.size(), xp.data(),
                     n, &user, s, &vp, nullptr);
    tavops::evalCode(p.code.data(), p.objLen, p.nums.data(), (int32_t)p.nums.size(), xm.data(),
                     n, &user, s, &vm, nullptr);
    EXPECT_NEAR(g[j], (vp - vm) / (2 * h), 1e-5 * std::max(1.0, std::fabs(g[j]))) << "x" << j;
  }
}

// First case at (2, 4): 3*2 + 4^2 - 2/4 = 21.5. In the IF case x0 < x1 holds at (1, 3), so the
// test expects the product 3 and not the sum 4.
INSTANTIATE_TEST_SUITE_P(
    Table, Eval,
    ::testing::Values(
        EvalCase{"3 x0 * x1 2 ^ + x0 x1 / -", {2, 4}, 6 + 16 - 0.5},
        EvalCase{"x0 SIN x1 COS * x0 x1 + TAN +", {0.3, 0.4}, std::sin(0.3) * std::cos(0.4) + std::tan(0.7)},
        EvalCase{"x0 LN x1 EXP * x0 NEG ABS +", {1.5, 0.5}, std::log(1.5) * std::exp(0.5) + 1.5},
        EvalCase{"x0 x1 ^", {1.7, 2.3}, std::pow(1.7, 2.3)},
        EvalCase{"x0 x1 LTHAN x0 x1 * x0 x1 + IF", {1, 3}, 3},
        EvalCase{"x0 x1 3 MAX:3 x0 x1 MIN:2 -", {5, 2}, 3},
        EvalCase{"x0 x1 FPA x0 x1 FPL +", {0.05, 12}, (1 - std::pow(1.05, -12)) / 0.05 + std::pow(1.05, -12)},
        EvalCase{"x0 x1 USER:2 2 *", {1.5, -2}, 2 * (2.25 + 4)},
        EvalCase{"x0 x0 * x0 * x0 /", {3}, 9}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// LN of -3 gives EvalDomain with the same measure 4 as apply. "x0 +" lacks an operand, so it is
// bad code. USER:1 with a null user function gives EvalUser.
TEST(Eval, DomainErrorsAndBadCode) {
  tavops::EvalScratch s;
  double v, x[1] = {-3};
  Prog p;
  p.objective("x0 LN");
  EXPECT_EQ(tavops::evalCode(p.code.data(), p.objLen, p.nums.data(), 0, x, 1, nullptr, s, &v,
                             nullptr),
            tavops::EvalDomain);
  EXPECT_EQ(v, 4);
  Prog q;
  q.objective("x0 +");
  EXPECT_EQ(tavops::evalCode(q.code.data(), q.objLen, q.nums.data(), 0, x, 1, nullptr, s, &v,
                             nullptr),
            tavops::EvalBadCode);
  Prog u;
  u.objective("x0 USER:1");
  EXPECT_EQ(tavops::evalCode(u.code.data(), u.objLen, u.nums.data(), 0, x, 1, nullptr, s, &v,
                             nullptr),
            tavops::EvalUser);
}

// Every code from OP_FIRST to OP_LAST must map to a name and back. NOOP maps to 0, and an unknown
// name maps to -1.
TEST(Names, EveryCodeRoundTrips) {
  for (int32_t code = tavops::OP_FIRST; code <= tavops::OP_LAST; ++code)
    EXPECT_EQ(tavops::opCode(tavops::opName(code)), code);
  EXPECT_EQ(tavops::opCode("NOOP"), 0);
  EXPECT_EQ(tavops::opCode("NOPE"), -1);
}

}  // namespace

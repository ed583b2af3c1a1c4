// Every instruction the row translator writes is one the solver library evaluates, with first
// derivatives that agree with central differences of its values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/evalops.h"
#include "model/opmap.h"
#include "tavops.h"

namespace {

// Points of which one lies inside the domain of each operation (rates, probabilities, counts
// and sizes in either order).
const double kArgs[][4] = {{0.3, 4.0, 2.0, 6.0}, {4.0, 0.3, 2.0, 6.0}, {3.0, 5.0, 2.0, 8.0}};

// The instruction list op(x0, ..., x[k-1]) and its evaluation at x.
struct OneOp {
  std::vector<int32_t> code;
  int32_t k;
  OneOp(int32_t op, int32_t k_) : k(k_) {
    for (int32_t j = 0; j < k; ++j) code.insert(code.end(), {tavops::PUSHVAR, j});
    code.push_back(op);
    if (tavops::opHasInline(op)) code.push_back(k);
  }
  tavops::EvalStatus eval(const double* x, double* v, double* g) const {
    tavops::EvalScratch s;
    return tavops::evalCode(code.data(), (int32_t)code.size(), nullptr, 0, x, k, nullptr, s, v, g);
  }
};

TEST(Opcodes, TranslatorInstructionsEvaluateWithTheirDerivatives) {
  int checked = 0;
  for (int32_t c = 1; c <= OPLAST; ++c) {
    int32_t op = insop(c);
    if (op == 0 || op == tavops::USER) continue;  // USER goes through the caller's function
    int32_t k = oparity(c);
    if (k < 0) k = 2;  // a counted operation: two operands
    ASSERT_GE(k, 1) << tavops::opName(op);
    OneOp one(op, k);
    double x[4], v = 0, g[4];
    tavops::EvalStatus st = tavops::EvalDomain;
    for (const auto& p : kArgs) {
      std::copy(p, p + 4, x);
      std::fill(g, g + 4, 0.0);
      st = one.eval(x, &v, g);
      if (st == tavops::EvalOk) break;
    }
    ASSERT_EQ(st, tavops::EvalOk) << tavops::opName(op);
    ASSERT_TRUE(std::isfinite(v)) << tavops::opName(op);
    ++checked;
    if (op == tavops::RAND) {
      EXPECT_EQ(g[0], 0.0);  // piecewise constant on pieces far finer than any difference step
      continue;
    }
    for (int32_t j = 0; j < k; ++j) {
      double h = 1e-6 * std::max(1.0, std::fabs(x[j])), hi, lo, gg[4];
      double save = x[j];
      x[j] = save + h;
      ASSERT_EQ(one.eval(x, &hi, gg), tavops::EvalOk) << tavops::opName(op);
      x[j] = save - h;
      ASSERT_EQ(one.eval(x, &lo, gg), tavops::EvalOk) << tavops::opName(op);
      x[j] = save;
      double fd = (hi - lo) / (2 * h);
      EXPECT_NEAR(g[j], fd, 1e-4 * std::max(1.0, std::fabs(fd))) << tavops::opName(op) << " operand " << j;
    }
  }
  EXPECT_GE(checked, 40);
}

TEST(Opcodes, RandMatchesTheGeneratorsValue) {
  // the library and the generator's folding give one value for one seed
  for (double seed : {0.0, 0.25, 1.5, -3.7, 123.456}) {
    double s = seed, folded = 0, v = 0;
    RANDU(s, folded);
    ASSERT_EQ(tavops::apply(tavops::RAND, &seed, 1, tavops::Rule::Evaluator, &v), tavops::Ok);
    EXPECT_EQ(v, folded) << seed;
    EXPECT_GT(v, 0.0);
    EXPECT_LT(v, 1.0);
  }
}

}  // namespace

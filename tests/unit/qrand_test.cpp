// Quasi-random numbers: the uniform source and the stratification of the sampler's blocks.
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <vector>
#include "compiler/qrand.h"

TEST(Qrand, UniformSource) {
    int32_t seed = 1;
    EXPECT_NEAR(URAND2(seed), 0.3459576, 1e-7);
    EXPECT_EQ(seed, 742938285);
    seed = 0;
    EXPECT_EQ(URAND2(seed), 0.0);
    EXPECT_EQ(seed, 0);
    seed = -5;   // a negative seed still gives the non-negative residue
    double u = URAND2(seed);
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}

// The first block of N points in D dimensions has B points with strata K: point t lies in
// stratum (t div P) mod K[j] of dimension j, and each dimension's B values fall one into each
// of B equal sub-intervals.
TEST(Qrand, FirstBlockIsStratified) {
    struct Case { int32_t n, d, b; std::vector<int32_t> k; };
    for (const Case& c : {Case{100, 2, 10, {5, 2}}, Case{100, 3, 100, {5, 5, 4}}, Case{7, 2, 6, {3, 2}},
                          Case{50, 4, 48, {4, 3, 2, 2}}}) {
        std::vector<double> x(static_cast<size_t>(c.n * c.d)), u(static_cast<size_t>(c.n));
        std::vector<int32_t> k(static_cast<size_t>(c.d));
        int32_t seed = 12345;
        EXPECT_EQ(QRANDF(c.n, c.d, x.data(), seed, k.data(), u.data()), 0);
        int32_t p = 1;
        for (int32_t j = 0; j < c.d; ++j) {
            std::set<int32_t> cells;
            for (int32_t t = 0; t < c.b; ++t) {
                double v = x[static_cast<size_t>(t * c.d + j)];
                ASSERT_GE(v, 0.0);
                ASSERT_LT(v, 1.0);
                EXPECT_EQ(static_cast<int32_t>(v * c.k[j]), (t / p) % c.k[j]) << c.n << "x" << c.d << " dim " << j;
                cells.insert(static_cast<int32_t>(v * c.b));
            }
            EXPECT_EQ(static_cast<int32_t>(cells.size()), c.b) << c.n << "x" << c.d << " dim " << j;
            p *= c.k[j];
        }
    }
}

TEST(Qrand, SameSeedSameTableAndOnePointBlocks) {
    std::vector<double> a(7), b(7), u(7);
    int32_t k[1], s1 = 99, s2 = 99;
    QRANDF(7, 1, a.data(), s1, k, u.data());
    QRANDF(7, 1, b.data(), s2, k, u.data());
    EXPECT_EQ(a, b);
    // one dimension: each point is one uniform value, then one draw from a pool of one
    int32_t s = 99;
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(a[static_cast<size_t>(i)], URAND2(s));
        URAND2(s);
    }
    std::vector<double> none(1, -1.0);
    int32_t s0 = 1;
    EXPECT_EQ(QRANDF(0, 2, none.data(), s0, k, u.data()), 0);
    EXPECT_EQ(none[0], -1.0);
    EXPECT_EQ(s0, 1);
}

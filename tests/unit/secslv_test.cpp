// The one-variable solver and its rounding helpers.
#include <cmath>
#include <functional>
#include "genfix.h"
#include "generator/stranl.h"

namespace {

// Fixture for SECSLV: it builds a single equality row over variable 1 and solves that row for the
// variable.
struct Solve : GenFix {
    // Stores the row that the code builds over variable 1 (row code then ENDROW EQ).
    void row(const std::function<void(Asm&)>& body) {
        Asm a;
        a.op({BEGROW});
        body(a);
        a.op({ENDROW, RKEQ});
        load(a);
        // Pass 1 must define exactly one row, and NUMCON is then set so that SECSLV sees it.
        exec(1);
        ASSERT_EQ(numdef, 1);
        c.NUMCON = 1;
    }
    int32_t solve(double& x) {
        // st starts at 9 so an unwritten status shows, and the root is read back from variable 1's
        // value.
        int32_t r = 1, v = 1, st = 9;
        SECSLV(wa, c, r, v, st);
        x = varval(wa, c, 1);
        return st;
    }
};

}  // namespace

TEST(Rounding, Helpers) {
    struct Case { double (*fn)(double); double y, want; };
    // Ceiling, floor and nearest, with halves going away from zero (2.5 to 3, -2.5 to -3).
    // Out-of-range input such as 5e9 or -1e30 is clamped to plus or minus 2147483640.
    const Case cases[] = {
        {ICEILB, 2.3, 3}, {ICEILB, -2.3, -2}, {ICEILB, 4, 4}, {IFLORB, -2.3, -3}, {IFLORB, 2.7, 2},
        {INEARB, 2.5, 3}, {INEARB, -2.5, -3}, {INEARB, 2.4, 2}, {ICEILB, 5e9, 2147483640},
        {IFLORB, -1e30, -2147483640}, {INEARB, 1e30, 2147483640},
    };
    for (const Case& k : cases) EXPECT_EQ(k.fn(k.y), k.want) << k.y;
}

TEST_F(Solve, Examples) {
    struct Case {
        const char* what;
        std::function<void(Asm&)> body;
        // The cases called free store a lower bound of 0 with an upper bound of -1e30.
        double lo, up;          // bounds as stored
        int32_t integer;
        int32_t status;
        double x;
    };
    const double inf = 1e30;
    // 0 means a root was returned with no other seen. -1 means a root was returned but another
    // exists, as with a second root or the double root at 2. 1 means there is no root within the
    // bounds, or no whole root for an integer variable. -2 comes only from the sin case whose
    // roots are missed, and there x is not checked.
    const Case cases[] = {
        {"x = 3", [](Asm& a) { a.op({PUSHV, 1}).num(3).op({SUB}); }, 0, inf, 0, 0, 3},
        {"x * x = 4, x free: 2 is a root too", [](Asm& a) { a.op({PUSHV, 1, PUSHV, 1, MUL}).num(4).op({SUB}); }, 0, -inf, 0, -1, -2},
        {"x * x = 4 in [-3, 1]", [](Asm& a) { a.op({PUSHV, 1, PUSHV, 1, MUL}).num(4).op({SUB}); }, -3, 1, 0, 0, -2},
        {"x / (1 + x^2) = -0.4 in [-3, 3]: roots -2 and -0.5",
         [](Asm& a) { a.op({PUSHV, 1}).num(1).op({PUSHV, 1}).num(2).op({POW, ADD, DIV}).num(-0.4).op({SUB}); }, -3, 3, 0, -1, -0.5},
        {"x / (1 + x^2) = -0.4 in [-3, -1]",
         [](Asm& a) { a.op({PUSHV, 1}).num(1).op({PUSHV, 1}).num(2).op({POW, ADD, DIV}).num(-0.4).op({SUB}); }, -3, -1, 0, 0, -2},
        {"x ^ 3 = -8, x free", [](Asm& a) { a.op({PUSHV, 1}).num(3).op({POW}).num(8).op({ADD}); }, 0, -inf, 0, 0, -2},
        {"x ^ 0.5 = 2", [](Asm& a) { a.op({PUSHV, 1}).num(0.5).op({POW}).num(2).op({SUB}); }, 0, inf, 0, 0, 4},
        {"(x - 2) ^ 2 = 0: a double root", [](Asm& a) { a.op({PUSHV, 1}).num(2).op({SUB}).num(2).op({POW}); }, 0, inf, 0, -1, 2},
        {"sin(x) = 0.5 in [0, 1]", [](Asm& a) { a.op({PUSHV, 1, FSIN}).num(0.5).op({SUB}); }, 0, 1, 0, 0, std::asin(0.5)},
        {"sin(x) = 0.5 in [0, 3]: 5 pi / 6 is a root too", [](Asm& a) { a.op({PUSHV, 1, FSIN}).num(0.5).op({SUB}); }, 0, 3, 0, -1, std::asin(0.5)},
        {"integer x * x = 4 in [-3, 3]", [](Asm& a) { a.op({PUSHV, 1, PUSHV, 1, MUL}).num(4).op({SUB}); }, -3, 3, 1, -1, -2},
        {"integer x ^ 3 = 27 in [-10, 10]", [](Asm& a) { a.op({PUSHV, 1}).num(3).op({POW}).num(27).op({SUB}); }, -10, 10, 1, 0, 3},
        {"x * x = 4, x >= 0", [](Asm& a) { a.op({PUSHV, 1, PUSHV, 1, MUL}).num(4).op({SUB}); }, 0, inf, 0, 0, 2},
        {"1 / x = 2", [](Asm& a) { a.num(1).op({PUSHV, 1, DIV}).num(2).op({SUB}); }, 0, inf, 0, 0, 0.5},
        {"residual 0 on [3, 5]",
         [](Asm& a) {
             // max(x - 5, 0) - max(3 - x, 0) is zero over all of [3, 5], so 3 comes back with
             // status -1.
             a.op({PUSHV, 1}).num(5).op({SUB}).num(0).op({MAX});
             a.num(3).op({PUSHV, 1, SUB}).num(0).op({MAX, SUB});
         },
         0, inf, 0, -1, 3},
        {"integer in [4.5, 4.8]", [](Asm& a) { a.op({PUSHV, 1}).num(4.6).op({SUB}); }, 4.5, 4.8, 1, 1, 0},
        {"integer 2 x = 7 has no whole root", [](Asm& a) { a.num(2).op({PUSHV, 1, MUL}).num(7).op({SUB}); }, 0, inf, 1, 1, 0},
        {"integer 3 x = 12", [](Asm& a) { a.num(3).op({PUSHV, 1, MUL}).num(12).op({SUB}); }, 0, inf, 1, 0, 4},
        {"x = -5 with x >= 0", [](Asm& a) { a.op({PUSHV, 1}).num(5).op({ADD}); }, 0, inf, 0, 1, 0},
        {"log(x) = 1 from an invalid start", [](Asm& a) { a.op({PUSHV, 1, FLOG}).num(1).op({SUB}); }, 0, inf, 0, 0, std::exp(1.0)},
        {"exp(x) = 10", [](Asm& a) { a.op({PUSHV, 1, FEXP}).num(10).op({SUB}); }, 0, inf, 0, 0, std::log(10.0)},
        {"x ^ 3 = 8", [](Asm& a) { a.op({PUSHV, 1}).num(3).op({POW}).num(8).op({SUB}); }, 0, inf, 0, 0, 2},
        {"x / 100 = 7", [](Asm& a) { a.op({PUSHV, 1}).num(100).op({DIV}).num(7).op({SUB}); }, 0, inf, 0, 0, 700},
        {"x = 7 in [1, 10]", [](Asm& a) { a.op({PUSHV, 1}).num(7).op({SUB}); }, 1, 10, 0, 0, 7},
        {"x = 0", [](Asm& a) { a.op({PUSHV, 1}); }, 0, inf, 0, 0, 0},
        // no root found: 1 only where the row is shown to have none within the bounds
        {"sin(x) = 1.5, x free", [](Asm& a) { a.op({PUSHV, 1, FSIN}).num(1.5).op({SUB}); }, 0, -inf, 0, 1, 0},
        {"exp(x) = 2 x, x free: no root, though exp held at 1e30 meets 2 x at 5e29",
         [](Asm& a) { a.op({PUSHV, 1, FEXP}).num(2).op({PUSHV, 1, MUL, SUB}); }, 0, -inf, 0, 1, 0},
        {"floor(x) = 2.5 jumps over zero at 3", [](Asm& a) { a.op({PUSHV, 1, FFLOOR}).num(2.5).op({SUB}); }, 0, -inf, 0, 1, 0},
        {"sin(x) = -0.92 in [-0.2, 9.7]: roots 4.3097 and 5.1151 the search misses",
         [](Asm& a) { a.op({PUSHV, 1, FSIN}).num(-0.92).op({SUB}); }, -0.2, 9.7, 0, -2, 0},
        {"sin(x) = 0.01 in [1.7, 7.2]: the root 6.2932 lies between two doubles",
         [](Asm& a) { a.op({PUSHV, 1, FSIN}).num(0.01).op({SUB}); }, 1.7, 7.2, 0, -1, 3.131592486915626},
    };
    for (const Case& k : cases) {
        // Each case rebuilds variable 1 and its row before its bounds and integer flag are stored.
        vars(1);
        row(k.body);
        dput(wa, c, c.HLOBND, 1, k.lo);
        dput(wa, c, c.HUPBND, 1, k.up);
        iput(wa, c, c.HINTFL, 1, k.integer);
        double x = 0;
        EXPECT_EQ(solve(x), k.status) << k.what;
        // x and the row's slack are checked only when a root is returned. The tolerance scales
        // with the root, so 700 allows 7e-7.
        if (k.status == 0 || k.status == -1) {
            EXPECT_NEAR(x, k.x, 1e-9 * std::max(1.0, std::fabs(k.x))) << k.what;
            EXPECT_LE(std::fabs(rslack(wa, c, 1)), 1e-9) << k.what;
        }
    }
}

TEST_F(Solve, TraceAtLevelThree) {
    vars(1);
    row([](Asm& a) { a.op({PUSHV, 1}).num(3).op({SUB}); });
    // At trace level 3 the solver prints an entry line, a line after the root finder, and an exit
    // line that reports NOSOLN 0.
    c.TRCLVL = 3;
    double x = 0;
    EXPECT_EQ(solve(x), 0);
    EXPECT_TRUE(saw(" IN SECSLV, ROW, VAR, DTEMP:"));
    EXPECT_TRUE(saw(" AFTER ROOTER, I, X, F( X), ISFZ:"));
    EXPECT_TRUE(saw(" EXIT SECSLV, NOSOLN, X, F(X):  0"));
}

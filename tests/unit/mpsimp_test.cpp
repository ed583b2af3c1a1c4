// MPS import: the number texts and names of the generated model, and LOADMPS's statuses.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "testhost.h"
#include "commands/commands.h"
#include "commands/mpsimp.h"
#include "solve/solver.h"
#include "core/ctx_params.h"

// MPSNUM gives a value its shortest text: integers and short decimals stay as written, and
// anything else is rounded to 12 significant digits, as 1/3 gives 0.333333333333. Values below
// 0.1, and values of 1e12 or more, take the 0.dE±xx form, so 0.05 becomes 0.5E-01 while 0.1 stays
// plain. With 2/3*1e15, rounding to 12 digits gives 0.666666666667E+15.
TEST(MpsImport, NumberTexts) {
    struct Case { double x; const char* text; };
    const Case cases[] = {
        {0, "0"}, {2.5, "2.5"}, {3, "3"}, {1e30, "0.1E+31"}, {0.05, "0.5E-01"}, {0.1, "0.1"},
        {1.0 / 3, "0.333333333333"}, {123456.789, "123456.789"}, {1e12, "0.1E+13"},
        {1.5e-7, "0.15E-06"}, {2.0 / 3 * 1e15, "0.666666666667E+15"},
        // the compiler reads exponents up to 32: from 1e32 on, and below 1e-32, a power of ten
        {1e32, "1 * 10 ^ 32"}, {9.9e31, "0.99E+32"}, {1e-32, "0.1E-31"}, {1.5e33, "1.5 * 10 ^ 33"}, {1e-100, "1 * 10 ^ -100"},
        {1e308, "1 * 10 ^ 308"}, {1.7976931348623157e308, "1.79769313486 * 10 ^ 308"},
    };
    // Streaming k.x names the value whose text differs.
    for (const Case& k : cases) EXPECT_EQ(MPSNUM(k.x), k.text) << k.x;
}

// The cases show the rules: a leading digit or an empty name gets a leading underscore, '-'
// becomes '_', letters are upper-cased, and the result is cut to 32 characters. For "9" followed
// by 31 D's, the underscore makes 33 characters, and the cut drops one D, leaving "_9" and 30 D's.
// MPSFIX returns 5 for these six names.
TEST(MpsImport, NamesAreNormalisedAndCounted) {
    std::vector<std::string> names = {"1X", "a-b", "abc", std::string(40, 'L'), "9" + std::string(31, 'D'), ""};
    EXPECT_EQ(MPSFIX(names), 5);
    EXPECT_EQ(names[0], "_1X");
    EXPECT_EQ(names[1], "A_B");
    EXPECT_EQ(names[2], "ABC");
    EXPECT_EQ(names[3], std::string(32, 'L'));
    EXPECT_EQ(names[4], "_9" + std::string(30, 'D'));
    EXPECT_EQ(names[5], "_");
    // The numbers are zero-padded to the width of the count: 150 needs three digits, giving C001
    // to C150, while 9 needs one, giving R1 to R9.
    std::vector<std::string> c = MPSGEN(150, 'C'), r = MPSGEN(9, 'R');
    EXPECT_EQ(c.front(), "C001");
    EXPECT_EQ(c.back(), "C150");
    EXPECT_EQ(r.front(), "R1");
    EXPECT_EQ(r.back(), "R9");
}

namespace {
// Asks GETMODELSIZE for the buffer length, lets GETMODEL fill the buffer, and reads the text up to
// its first NUL.
std::string model(testhost::Engine& e) {
    int32_t size = 0;
    GETMODELSIZE(e.wa, *e.ctx, size);
    std::vector<char> buf(static_cast<size_t>(size));
    GETMODEL(e.wa, *e.ctx, buf.data());
    return std::string(buf.data());
}
}  // namespace

// LOADMPS is expected to set status 0 for a valid file, 3 for a malformed one and 4 for a missing
// one. The two failed loads must leave the model of the good load in place.
TEST(MpsImport, StatusesOfTheExport) {
    testhost::reset();
    testhost::Engine e;
    parwrk(*e.ctx).ERRDLG = 0;   // message headers on the screen
    const char* good = "mpsimp_test_good.mps";
    const char* bad = "mpsimp_test_bad.mps";
    std::FILE* f = std::fopen(good, "w");
    // One N row C as the objective and one L row R, with column X at -1 in C and 1 in R and a
    // right-hand side of 4. This yields the model MIN = -X with X <= 4.
    std::fputs("NAME T\nROWS\n N C\n L R\nCOLUMNS\n X C -1 R 1\nRHS\n B R 4\nENDATA\n", f);
    std::fclose(f);
    f = std::fopen(bad, "w");
    // This file differs from the good one because X names row Z, which ROWS never declares, and
    // because it has no RHS section.
    std::fputs("NAME T\nROWS\n N C\n L R\nCOLUMNS\n X C -1 Z 1\nENDATA\n", f);
    std::fclose(f);
    int32_t fixed = 0, status = -1;
    LOADMPS(e.wa, *e.ctx, good, fixed, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(model(e), " TITLE T;\r\n [ C] MIN = -  X;\r\n [ R]  X <= 4;\r\n");
    EXPECT_EQ(e.ctx->SOLSTS, 11);
    testhost::reset();
    LOADMPS(e.wa, *e.ctx, bad, fixed, status);
    EXPECT_EQ(status, 3);
    LOADMPS(e.wa, *e.ctx, "mpsimp_test_none.mps", fixed, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(testhost::messages(), (std::vector<int>{182, 7}));
    EXPECT_EQ(model(e), " TITLE T;\r\n [ C] MIN = -  X;\r\n [ R]  X <= 4;\r\n");   // kept
    DELETEPERVA(*e.ctx);
    std::remove(good);
    std::remove(bad);
}

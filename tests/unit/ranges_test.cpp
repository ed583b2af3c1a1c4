// Date and numbered range members.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "compiler/ranges.h"

namespace {
// size is what RNGSIZ must return, or -1 when first and last don't form a range.
struct Case { const char* first; const char* last; int32_t size; std::vector<std::string> members; };
}

TEST(Ranges, SizeAndExpansion) {
    // Each valid size equals members times (longest end text + 1): MON..FRI is 5 × 4 = 20, X8..X11
    // is 4 × 4 = 16, and P01..P03 is 3 × 4 = 12, although its members are shorter.
    const Case cases[] = {
        {"MON", "FRI", 20, {"MON", "TUE", "WED", "THU", "FRI"}},
        {"FRI", "MON", 16, {"FRI", "SAT", "SUN", "MON"}},
        {"SUN", "SUN", 4, {"SUN"}},
        {"jan", "mar", 12, {"JAN", "FEB", "MAR"}},
        {"NOV", "FEB", 16, {"NOV", "DEC", "JAN", "FEB"}},
        {"SUN", "DEC", -1, {}},
        {"NOV2009", "FEB2010", 32, {"NOV2009", "DEC2009", "JAN2010", "FEB2010"}},
        {"MAR2010", "JAN2010", -1, {}},
        {"JAN2010", "JAN2008", 24, {"JAN2010", "JAN2009", "JAN2008"}},
        {"JAN0999", "FEB0999", 16, {"JAN0999", "FEB0999"}},
        {"JAN999", "FEB999", -1, {}},
        {"X8", "X11", 16, {"X8", "X9", "X10", "X11"}},
        {"X10", "X8", 12, {"X10", "X9", "X8"}},
        {"P01", "P03", 12, {"P1", "P2", "P3"}},
        {"1", "5", 10, {"1", "2", "3", "4", "5"}},
        {"X1", "Y3", -1, {}}, {"X1", "XX3", -1, {}},
        {"AB", "AB", 3, {"AB"}}, {"AB", "CD", -1, {}},
    };
    for (auto& c : cases) {
        std::string a = c.first, b = c.last;
        int32_t n = RNGSIZ(a.data(), b.data());
        EXPECT_EQ(n, c.size) << c.first << ".." << c.last;
        if (n < 0) continue;
        // The buffer is filled with 0x7f, so each member must write its own terminating NUL.
        std::vector<char> buf(n + 1, '\x7f');
        a = c.first; b = c.last;
        int32_t k = RNGEXP(a.data(), b.data(), buf.data());
        ASSERT_EQ(k, static_cast<int32_t>(c.members.size())) << c.first;
        const char* p = buf.data();
        // Members are packed back to back, each ending in a NUL.
        for (auto& m : c.members) { EXPECT_EQ(std::string(p), m); p += m.size() + 1; }
        // The expansion must fit within the size RNGSIZ reported.
        EXPECT_LE(p - buf.data(), n);
        // For "jan" the first argument must come back upper-cased.
        EXPECT_EQ(a, std::string(c.first == std::string("jan") ? "JAN" : a));   // ends upper-cased
    }
}

TEST(Ranges, NamesAndYears) {
    // A trailing character makes a day name invalid (-1). MONNDX matches on the leading month
    // letters, so DEC2010 gives 11.
    EXPECT_EQ(DAYNDX("SAT"), 6); EXPECT_EQ(DAYNDX("SATX"), -1);
    EXPECT_EQ(MONNDX("DEC2010"), 11); EXPECT_EQ(MONNDX("XYZ"), -1);
    char y[16];
    // Years are zero-padded to at least four digits; longer years are written in full.
    YR4TXT(999, y); EXPECT_EQ(std::string(y), "0999");
    YR4TXT(12345, y); EXPECT_EQ(std::string(y), "12345");
}

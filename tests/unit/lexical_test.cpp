// Lexical conversions: names, numbers and integers.
#include <gtest/gtest.h>
#include <string>
#include "testhost.h"
#include "compiler/lexical.h"

namespace {
// Each case writes mode into CMPSTA before encoding. name is the expected text and endpos the
// position after the call. Mode 11 refuses "2B" (nothing read, position 0), while mode 1 takes it
// whole.
struct NameCase { const char* text; int32_t mode; const char* name; int32_t endpos; };
// noexp 1 stops before an exponent, so "3E2" gives 3 at position 1. noluck 0 means a number was
// read, 1 that none starts here and 2 that the value is out of reach.
struct NumCase { const char* text; int32_t noexp; int32_t noluck; double value; int32_t endpos; };
// value is the expected result, and noluck 1 marks text where no integer starts.
struct IntCase { const char* text; int32_t noluck; int32_t value; int32_t endpos; };
}

TEST(Lexical, EnkodeNames) {
    testhost::Engine e;
    const NameCase cases[] = {
        {"_X1 ", 11, "_X1", 3}, {"x_1+", 11, "X_1", 3}, {"2B", 11, "", 0}, {"2B", 1, "2B", 2},
        {"X-1", 11, "X", 1}, {"  abc", 11, "ABC", 5}, {"+A", 11, "", 0},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD", 11, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32},
    };
    // Names come back upper-cased and leading blanks are passed over, so "  abc" ends at 5.
    // Reading stops at the first character that cannot continue a name, as the "+" in "x_1+" at 3.
    // The 40-character case keeps 32 characters and leaves the position at 32.
    for (auto& c : cases) {
        e.ctx->CMPSTA = c.mode;
        std::string t = c.text;
        int32_t pos = 0, len = -1;
        char name[32];
        ENKODE(e.wa, *e.ctx, t.data(), pos, static_cast<int32_t>(t.size()), -1, name, len);
        EXPECT_EQ(std::string(name, len), c.name) << c.text;
        EXPECT_EQ(pos, c.endpos) << c.text;
        // Past the name's length the 32-character buffer must hold blanks.
        if (len) { EXPECT_EQ(std::string(name + len, 32 - len), std::string(32 - len, ' ')); }
    }
}

TEST(Lexical, NumberReader) {
    testhost::Engine e;
    const std::string beyond(400, '9');   // digits past the doubles
    // An exponent letter without digits after it is not consumed: "3E" and "3E+x" both give 3 at
    // position 1. A second point ends the number, so "1.5.2" gives 1.5 at 3, while "-1" and "1..5"
    // give noluck 1 at position 0.
    const NumCase cases[] = {
        {".5", 0, 0, 0.5, 2}, {"5.", 0, 0, 5, 2}, {"1.5E3", 0, 0, 1500, 5}, {"2e-3", 0, 0, 0.002, 4},
        {"3E", 0, 0, 3, 1}, {"3E+x", 0, 0, 3, 1}, {"1..5", 0, 1, 0, 0}, {"-1", 0, 1, 0, 0},
        {"3E2", 1, 0, 3, 1}, {"  42 ", 0, 0, 42, 4}, {"1.5.2", 0, 0, 1.5, 3}, {"X", 0, 1, 0, 0},
        // every digit counts: 32 and 35 digits keep their magnitude; 400 are beyond the doubles
        {"12345678901234567890123456789012", 0, 0, 1.2345678901234567890e31, 32},
        {"12345678901234567890123456789012345", 0, 0, 1.2345678901234567890e34, 35},
        {beyond.c_str(), 0, 2, 0, 0},
        // an exponent beyond 32 counts as 32
        {"1E40", 0, 0, 1e32, 4}, {"1E-40", 0, 0, 1e-32, 5}, {"0E99", 0, 0, 0, 4}, {"1E32", 0, 0, 1e32, 4},
        {"1E9999999", 0, 0, 1e32, 9}, {"2.5E-301", 0, 0, 2.5e-32, 8}, {"15E33", 0, 0, 1.5e33, 5},
    };
    for (auto& c : cases) {
        std::string t = c.text;
        int32_t pos = 0, nl = -1;
        double v = -1;
        // Text comes as characters, with the byte pointer null and the second-last argument 0; the
        // next test passes the reverse with 1.
        SCNNUM(*e.ctx, t.data(), nullptr, pos, static_cast<int32_t>(t.size()), c.noexp, nl, 0, v);
        EXPECT_EQ(nl, c.noluck) << c.text;
        // On failure only the status and the position are checked.
        if (nl == 0) { EXPECT_DOUBLE_EQ(v, c.value) << c.text; }
        EXPECT_EQ(pos, c.endpos) << c.text;
    }
}

TEST(Lexical, NumberFromBlockAndManyDigits) {
    testhost::Engine e;
    std::string t = "123456789012345678901234567890.5";   // 30 integer digits
    int32_t pos = 0, nl = -1; double v = 0;
    SCNNUM(*e.ctx, nullptr, reinterpret_cast<const unsigned char*>(t.data()), pos,
           static_cast<int32_t>(t.size()), 0, nl, 1, v);
    EXPECT_EQ(nl, 0);
    EXPECT_DOUBLE_EQ(v, 1.234567890123456789e29);
    // Position 32 is the whole text: 30 digits, the point and the 5.
    EXPECT_EQ(pos, 32);
}

TEST(Lexical, IntegerReader) {
    testhost::Engine e;
    // The reader keeps its value within 2147483640: "2147483641" stops before its last digit,
    // giving 214748364 at position 9 with no failure. Empty text, or text that starts with a
    // letter, gives noluck 1, value 0 and position 0.
    const IntCase cases[] = {
        {"2147483640", 0, 2147483640, 10}, {"2147483641", 0, 214748364, 9}, {"12AB", 0, 12, 2},
        {" 7", 0, 7, 2}, {"A1", 1, 0, 0}, {"", 1, 0, 0},
    };
    for (auto& c : cases) {
        std::string t = c.text;
        int32_t pos = 0, nl = -1, v = -1;
        TXT2INT(*e.ctx, t.data(), pos, static_cast<int32_t>(t.size()), nl, v);
        EXPECT_EQ(nl, c.noluck) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(pos, c.endpos) << c.text;
    }
}

TEST(Lexical, IntToText) {
    char t[10]; int32_t len = 0;
    // Only the magnitude is written, left-aligned and padded with blanks to 10. -42 gives "42"
    // with length 2, and the lowest int32 gives all ten digits of 2147483648.
    INT2TX(-42, t, len);
    EXPECT_EQ(std::string(t, 10), "42        "); EXPECT_EQ(len, 2);
    INT2TX(0, t, len);
    EXPECT_EQ(std::string(t, 1), "0"); EXPECT_EQ(len, 1);
    INT2TX(-2147483647 - 1, t, len);
    EXPECT_EQ(std::string(t, 10), "2147483648"); EXPECT_EQ(len, 10);
}

// Output statements: the OUTREC records and their index as the compiler writes them, and the
// statements it refuses.
#include <gtest/gtest.h>
#include "compile_fixture.h"
#include "compiler/txtlit.h"

namespace {
// The base model: set S with members A and B, attribute X, an objective, and one row R for each
// member.
const std::vector<std::string> HEAD = {"SETS: S /A B/: X; ENDSETS", "MIN = @SUM(S(I): X(I));",
                                       "@FOR(S(I): [R] X(I) >= 1);"};

// Returns HEAD followed by the given statements, in that order.
std::vector<std::string> with(std::vector<std::string> tail) {
    std::vector<std::string> m = HEAD;
    m.insert(m.end(), tail.begin(), tail.end());
    return m;
}

// Reads words 1 to n of block h in order, since iget indexes from one.
std::vector<int32_t> words(Compiled& m, int32_t h, int32_t n) {
    std::vector<int32_t> w;
    for (int32_t k = 1; k <= n; ++k) w.push_back(iget(m.wa, m.c, h, k));
    return w;
}
}  // namespace

// The index HOUTLS holds the running end of each record: the @TEXT record ends at 12, the pointer
// record at 16 and the first section's 0 at 17. The file record adds 11 words to end at 28, and
// its section's 0 ends at 29. The third section, a plain assignment, adds no words. The file name
// is stored as characters ending in 0, while "Cost" goes to the text-literal table instead.
TEST(OutputRecords, LayoutOfRecordsAndSectionEnds) {
    Compiled m(with({"DATA: @TEXT() = 'Cost', X, @DUAL(R) @RANGEU(R); @POINTER(2) = @STATUS(); ENDDATA",
                     "DATA: @TEXT('o.txt', 'a') = S; ENDDATA", "DATA: Y = 1; ENDDATA"}));
    ASSERT_EQ(m.msg, 0);
    int32_t x = m.att("X"), r = fndnam(m.wa, m.c, krname(m.c), "R", 1), s = m.set("S");
    std::vector<int32_t> expect = {1, 4, 1, x, r, r, 13, 4, 9, 10, 0, 87,   // @TEXT() with 4 items
                                   5, -1, '2', 0,                          // @POINTER(2) = @STATUS()
                                   0,                                      // end of the section
                                   1, 1, s, 12, 'o', '.', 't', 'x', 't', 0, 'a',
                                   0};
    ASSERT_EQ(m.c.LOUTRC, static_cast<int32_t>(expect.size()));
    EXPECT_EQ(words(m, m.c.HOUTRC, m.c.LOUTRC), expect);
    EXPECT_EQ(words(m, m.c.HOUTLS, m.c.NOUTRC), (std::vector<int32_t>{12, 16, 17, 28, 29}));
    char text[8];
    int32_t len = 0;
    // Literal 1 in HTXTLT is the first text literal compiled, here "Cost".
    GETTXT(m.wa, m.c, m.c.HTXTLT, 1, text, sizeof text, len);
    EXPECT_EQ(std::string(text, len), "Cost");
}

// Names the statements leave out are filled from the item names, as the 'S' and 'X' text words in
// both records show. Each name is stored as characters ending in 0.
TEST(OutputRecords, LinkRecordsFillDefaults) {
    Compiled m(with({"DATA: @ODBC('src') = S, X; @OLE('b', '', 'R') = S, X; ENDDATA"}));
    ASSERT_EQ(m.msg, 0);
    int32_t x = m.att("X"), s = m.set("S");
    std::vector<int32_t> expect = {3, 2, s, x, 12, 4, 's', 'r', 'c', 0, 'S', 0, 'S', 0, 'X', 0, 0,
                                   2, 2, s, x, 12, 4, 'b', 0, 'S', 0, 'R', 0, 0, 0};
    ASSERT_EQ(m.c.LOUTRC, static_cast<int32_t>(expect.size()));
    EXPECT_EQ(words(m, m.c.HOUTRC, m.c.LOUTRC), expect);
}

// Each malformed statement is rejected with its own message, and none may leave an output record
// behind. An output statement in an INIT section is rejected as well.
TEST(OutputRecords, RefusedStatements) {
    struct Case { const char* stmt; int32_t msg; };
    for (const Case& c : {Case{"@TEXT('a', 'bc') = X;", 31}, Case{"@TEXT('a', 'b', 'c') = X;", 31},
                          Case{"@POINTER(1, 2) = X;", 144}, Case{"@TEXT() = NOSUCH;", 35},
                          Case{"@TEXT() = @DUAL(S);", 168}, Case{"@POINTER(1) = S;", 165},
                          Case{"@TEXT() = @DUAL(X @RANGEU(X));", 11}, Case{"@TEXT() = X);", 12},
                          Case{"@TEXT() = @DUAL(X;", 12}, Case{"@WKX('a') = X;", 192},
                          Case{"@OLE('b', 'R1', 'R2') = X;", 33}, Case{"@ODBC('d', 'T', 'A', 'B') = X;", 45},
                          Case{"@ODBC() = X;", 45}}) {
        Compiled m(with({std::string("DATA: ") + c.stmt + " ENDDATA"}));
        EXPECT_EQ(m.msg, c.msg) << c.stmt;
        EXPECT_EQ(m.c.NOUTRC, 0) << c.stmt;
    }
    Compiled init(with({"INIT: @TEXT() = X; ENDINIT"}));
    EXPECT_EQ(init.msg, 11);
}

// Of the three item lists written to one range, only X, X passes. Mixing in the set S, or the
// model name Z, is rejected.
TEST(OutputRecords, SpreadsheetRangeChecks) {
    struct Case { const char* stmt; int32_t msg; };
    for (const Case& c : {Case{"@OLE('b', 'R') = X, S;", 162}, Case{"@OLE('b', 'R') = Z, X;", 143},
                          Case{"@OLE('b', 'R') = X, X;", 0}}) {
        Compiled m(with({"Z = 1;", std::string("DATA: ") + c.stmt + " ENDDATA"}));
        EXPECT_EQ(m.msg, c.msg) << c.stmt;
    }
}

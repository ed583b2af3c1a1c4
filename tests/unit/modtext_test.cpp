// The model text store: hand-over from the host with any line ends, comparison, line queries.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "model/modtext.h"
#include "core/workarray.h"
#include "testhost.h"

namespace {

class ModText : public ::testing::Test {
protected:
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    void SetUp() override { testhost::reset(); }

    // The text is padded with NULs and its length plus extra is passed as the size, so the text
    // ends at its NUL rather than at the size.
    void load(const std::string& text, int32_t extra = 6400) {
        int32_t size = static_cast<int32_t>(text.size()) + extra;
        std::string buf = text;
        buf.resize(static_cast<size_t>(size) + 1, '\0');
        LOADMODEL(e.wa, c, buf.data(), size);
    }
    // modline gives a pointer and length for one-based line i; a null pointer is read as an empty
    // line.
    std::vector<std::string> lines() {
        std::vector<std::string> v;
        for (int32_t i = 1; i <= c.NLINES; ++i) {
            const char* p = nullptr;
            const int32_t n = modline(e.wa, c, i, p);
            v.emplace_back(p ? p : "", static_cast<size_t>(n));
        }
        return v;
    }
    // Returns NLINES + 1 start offsets, the last one past the final character. "A\nB" gives 1, 2,
    // 3 because line ends are not stored.
    std::vector<int32_t> entries() {
        std::vector<int32_t> v;
        for (int32_t i = 1; i <= c.NLINES + 1; ++i) v.push_back(iget(e.wa, c, c.HTXLIN, i));
        return v;
    }
    bool equal(const std::string& text) {
        int32_t eq = 0;
        CMPMOD(e.wa, c, text.c_str(), static_cast<int32_t>(text.size()) + 1, eq);
        return eq == LTRUE;
    }
    using Lines = std::vector<std::string>;
};

// CRLF, LF and CR each end one line, a final line end adds an empty line, CR before CRLF gives one
// empty line, and a TAB becomes a blank. The 10-character first line of the last case makes the
// entries 1, 11, 18.
TEST_F(ModText, AnyLineEndGivesTheSameLineTable) {
    struct Case { std::vector<std::string> texts; Lines want; std::vector<int32_t> entries; };
    const Case cases[] = {
        {{"A\r\nB", "A\nB", "A\rB"}, {"A", "B"}, {1, 2, 3}},
        {{"A\r\nB\r\n", "A\nB\n", "A\rB\r"}, {"A", "B", ""}, {1, 2, 3, 3}},
        {{"A\r\n\r\nBC", "A\n\nBC", "A\r\rBC", "A\r\r\nBC"}, {"A", "", "BC"}, {1, 2, 2, 4}},
        {{"max = 3*x;\r\n\tx < 4;", "max = 3*x;\n\tx < 4;"}, {"max = 3*x;", " x < 4;"}, {1, 11, 18}},
    };
    for (const Case& k : cases) {
        for (const std::string& t : k.texts) {
            SCOPED_TRACE(testing::PrintToString(t));
            c.NLINES = 0;                         // load afresh each time
            load(t);
            EXPECT_EQ(lines(), k.want);
            EXPECT_EQ(entries(), k.entries);
            EXPECT_EQ(c.TXLCAP, c.NLINES + 2);
            EXPECT_EQ(c.TXCCAP, k.entries.back());
        }
    }
}

// An empty text with a positive size gives one empty line. Size 0 keeps an equal stored text;
// otherwise it loads no line, leaving HTXLIN(1) at 1. Size 3 reads only "AB\n", so the second line
// is empty.
TEST_F(ModText, EmptyTextsAndSmallBuffers) {
    load("", 5);                                  // NUL first, positive size: one empty line
    EXPECT_EQ(lines(), Lines{""});
    int32_t size = 0;
    LOADMODEL(e.wa, c, "", size);                 // equal to the stored empty line: kept
    EXPECT_EQ(c.NLINES, 1);
    c.NLINES = 0;
    LOADMODEL(e.wa, c, "ignored", size);          // size 0: no line
    EXPECT_EQ(c.NLINES, 0);
    EXPECT_EQ(iget(e.wa, c, c.HTXLIN, 1), 1);
    size = 3;
    LOADMODEL(e.wa, c, "AB\nCDEF", size);         // a text longer than the size stops there
    EXPECT_EQ(lines(), (Lines{"AB", ""}));
}

// The stored "A\r\nB" matches any line-end kind and one trailing line end, but not two. A stored
// empty last line still matches the text without it.
TEST_F(ModText, ComparisonToleratesLineEndKindsAndOneTrailingLineEnd) {
    load("A\r\nB");
    struct Case { const char* host; bool eq; };
    const Case cases[] = {
        {"A\r\nB", true}, {"A\nB", true}, {"A\rB", true}, {"A\r\nB\r\n", true},
        {"A\r\nB\r\n\r\n", false}, {"A\r\nBC", false}, {"A\r\n", false}, {"AB", false}, {"", false},
    };
    for (const Case& k : cases) EXPECT_EQ(equal(k.host), k.eq) << testing::PrintToString(std::string(k.host));
    load("A\r\nB\r\n");                           // stored with an empty last line
    EXPECT_TRUE(equal("A\r\nB"));
}

// The lowered 'x' survives, and the trailing CRLF adds no third line; both show that the equal
// text was not reloaded.
TEST_F(ModText, EqualTextIsNotLoadedAgain) {
    load("X = 1;\nY = 2;");
    // Mark the stored text; an equal hand-over must leave the mark in place.
    bput(e.wa, c, c.HTXCHR, 1, 'x');
    load("x = 1;\r\nY = 2;\r\n");
    EXPECT_EQ(lines(), (Lines{"x = 1;", "Y = 2;"}));
    load("X = 1;\nY = 2;");                       // differs from the mark: loaded
    EXPECT_EQ(lines(), (Lines{"X = 1;", "Y = 2;"}));
    load("A\tB");                                 // a TAB is stored as a blank ...
    EXPECT_EQ(lines(), Lines{"A B"});
    EXPECT_FALSE(equal("A\tB"));                  // ... so the same text compares unequal
}

// 1000 lines with a final line end give 1001 lines, so TXLCAP is 1003, and no CR or LF reaches the
// stored characters.
TEST_F(ModText, ManyLinesGrowTheTables) {
    std::string text;
    Lines want;
    for (int i = 0; i < 1000; ++i) {
        want.push_back("line " + std::to_string(i));
        text += want.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    want.push_back("");
    load(text, 1);
    EXPECT_EQ(lines(), want);
    EXPECT_EQ(c.TXLCAP, 1003);
    std::string chars;
    for (int32_t i = 1; i < c.TXCCAP; ++i) chars += bget(e.wa, c, c.HTXCHR, i);
    EXPECT_EQ(chars.find('\r'), std::string::npos);
    EXPECT_EQ(chars.find('\n'), std::string::npos);
}

// Each in-range line is appended at pos followed by CRLF; 0, -1 and 4 lie outside the three lines
// and append nothing.
TEST_F(ModText, GtlineAppendsLinesWithCrLf) {
    load("SETS:\r\n\r\nEND");
    char buf[64];
    int32_t pos = 0;
    for (int32_t n : {1, 2, 3, 0, -1, 4}) GTLINE(e.wa, c, n, pos, buf);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(pos)), "SETS:\r\n\r\nEND\r\n");
}

// A hidden model appends nothing and raises message 111.
TEST_F(ModText, GtlineRefusesAHiddenModel) {
    load("MAX = X;");
    c.HIDMOD = 1;
    char buf[64];
    int32_t pos = 0, n = 1;
    GTLINE(e.wa, c, n, pos, buf);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(c.LASTMSG, 111);
}

// Index 0 gives length 0 and leaves the buffer unchanged for all three queries.
TEST_F(ModText, NameQueriesOutOfRange) {
    char buf[33] = "untouched";
    for (auto* f : {GTROWN, GTATTR, GTSCLR}) {
        int32_t index = 0, len = 99;
        f(e.wa, c, index, buf, len);
        EXPECT_EQ(len, 0);
        EXPECT_STREQ(buf, "untouched");
    }
}

}  // namespace

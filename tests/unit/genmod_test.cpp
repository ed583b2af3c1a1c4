// Code listings, run-time "?" values, text snapshots and the generation driver.
#include <cmath>
#include "genfix.h"
#include "generator/dumps.h"
#include "generator/genmod.h"
#include "generator/gensta.h"

namespace {
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
}

struct GenText : GenFix {
    // The model text store holding one line.
    void text(const std::string& t) {
        int32_t n = static_cast<int32_t>(t.size());
        blk(c.HTXCHR, ELCHR, n < 1 ? 1 : n);
        std::memcpy(blkbase(wa, c, c.HTXCHR), t.data(), t.size());
        blk(c.HTXLIN, ELINT, 4);
        c.NLINES = 1;
        iput(wa, c, c.HTXLIN, 1, 1);
        iput(wa, c, c.HTXLIN, 2, n + 1);
    }
    std::vector<std::string> out() {
        std::vector<std::string> v;
        for (auto& l : testhost::state().lines) v.push_back(rtrim(l));
        return v;
    }
};

TEST_F(GenText, CodeListingLines) {
    vars(1);
    blk(c.HKVNAM, ELNAM, 4);
    std::memcpy(blkbase(wa, c, c.HKVNAM), "PROFIT                          ", NAMWID);
    Asm a;
    for (int32_t i = 0; i < 16; ++i) a.op({POPSET});
    a.num(2.5).str("ABCDE").op({PUSHV, 1, GETNXT, 12, ENDROW, RKGT, 90, POPSET});
    load(a);
    int32_t first = 17, last = a.pos() - 1;
    DMPINL(wa, c, c.HMODCD, first, last);
    std::vector<std::string> want = {
        "        17)   PUSHN         0.25000000D+01",
        "        20)   PUSH STR            5",
        "        24)   PUSHV      PROFIT",
        "        26)   GETNEXT       12",
        "        28)   ENDROW           GT",
    };
    auto got = out();
    ASSERT_GE(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
    EXPECT_TRUE(saw("9999"));
    EXPECT_FALSE(saw("        31)"));

    // the whole listing: one block per expression, a blank line after the last
    testhost::reset();
    Asm b;
    b.op({BEGROW, PUSHV, 1, ENDROW, RKMX});
    b.op({POPSET});
    load(b, {1, 6});
    DMPCOD(wa, c);
    std::vector<std::string> all = {
        "", "    EXPRESSION:      1", "    ------------------",
        "         1)   BEGROW", "         2)   PUSHV      PROFIT", "         4)   ENDROW           MX",
        "", "    EXPRESSION:      2", "    ------------------", "         6)   POPSET", "",
    };
    EXPECT_EQ(out(), all);
    testhost::reset();
    c.NUMEXP = 0;
    DMPCOD(wa, c);
    EXPECT_TRUE(out().empty());
}

TEST_F(GenText, SnapshotsCompareByteForByte) {
    text("MAX = X;");
    int32_t h = 0, n = 0;
    c.USEQPR = 1; c.GLOBAL = 0; c.LNRISE = 3;
    SAVTXT(wa, c, h, n);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(c.SNPQPR, 1);
    EXPECT_EQ(c.SNPLNR, 3);
    EXPECT_EQ(CMPTXT(wa, c, h, n), LTRUE);
    text("MAX = x;");
    EXPECT_EQ(CMPTXT(wa, c, h, n), LFALSE);
    text("MAX = X; ");
    EXPECT_EQ(CMPTXT(wa, c, h, n), LFALSE);
    text("");
    SAVTXT(wa, c, h, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(CMPTXT(wa, c, h, n), LFALSE);
    // a solution counts for the text it was solved with, and only when usable
    text("MIN = Y;");
    SAVTXT(wa, c, c.HSOLSN, c.LSOLSN);
    c.PRIMAV = 1;
    int32_t flag = 0;
    for (int32_t s : {1, 5, 7, 9}) { c.SOLSTS = s; TSTOPT(wa, c, flag); EXPECT_EQ(flag, LTRUE) << s; }
    c.SOLSTS = 3;
    TSTOPT(wa, c, flag);
    EXPECT_EQ(flag, LFALSE);
    c.SOLSTS = 1;
    text("MIN = Y ;");
    TSTOPT(wa, c, flag);
    EXPECT_EQ(flag, LFALSE);
}

TEST_F(GenText, RunTimeValuesOnTheTerminal) {
    struct Case { std::vector<std::string> answers; int32_t err; double value; bool retry; };
    const Case cases[] = {
        {{"-3.5"}, 0, -3.5, false}, {{"+2"}, 0, 2, false}, {{" - 7"}, 0, -7, false},
        {{"12ABC"}, 0, 12, false}, {{"ABC", "5"}, 0, 5, true}, {{""}, 1, 1e30, false},
    };
    for (const Case& k : cases) {
        testhost::reset();
        vars(2);
        c.HOSTKD = 1;
        c.INPUNT = c.TRMUNT;
        value(2, 1e30);
        blk(c.HRTDAT, ELINT, 2);
        iput(wa, c, c.HRTDAT, 1, 2);
        c.NRTDAT = 1;
        for (auto& s : k.answers) testhost::state().input.push_back(s);
        int32_t kind = 1, err = -5;
        RTINPT(wa, c, kind, err);
        EXPECT_EQ(err, k.err) << k.answers[0];
        EXPECT_EQ(varval(wa, c, 2), k.value) << k.answers[0];
        EXPECT_TRUE(saw("Please input data values for the following variables:"));
        EXPECT_EQ(saw("Invalid number, please retry!"), k.retry) << k.answers[0];
    }
    // a known value is not asked; starting values skip fixed variables
    testhost::reset();
    vars(3);
    c.HOSTKD = 1;
    value(1, 4);
    fixed(3, 1e30, 1);
    blk(c.HRTSTR, ELINT, 2);
    iput(wa, c, c.HRTSTR, 1, 1);
    iput(wa, c, c.HRTSTR, 2, 3);
    c.NRTSTR = 2;
    int32_t kind = 0, err = -5;
    RTINPT(wa, c, kind, err);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(saw("Please input starting values for the following variables:"));
    EXPECT_EQ(varval(wa, c, 3), 1e30);
}

TEST_F(GenText, RunTimeValueCancelledInTheWindowedHost) {
    vars(2);
    c.HOSTKD = 13;
    value(1, 1e30);
    int32_t e = 1, kind = 1, err = 0;
    RTVALU(wa, c, e, kind, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(varval(wa, c, 1), 1e30);   // nothing stored
}

TEST_F(GenText, DriverSkipsAnUnchangedModel) {
    // no model text
    c.NLINES = 0;
    EXPECT_EQ(GENMOD(wa, c), LFALSE);
    EXPECT_TRUE(saw("5"));
    text("MODEL: END");
    c.MREGEN = 0;
    c.TRCLVL = 0;
    EXPECT_EQ(GENMOD(wa, c), LTRUE);
    EXPECT_GT(c.HGENSN, 0);
    testhost::reset();
    c.TRCLVL = 1;
    EXPECT_EQ(GENMOD(wa, c), LTRUE);
    EXPECT_EQ(out(), std::vector<std::string>{"MODELS COMPARE ... SKIPPING MODEL GENERATION..."});
    // a changed setting drops the snapshot; MREGEN 2 always generates
    c.USEQPR = c.SNPQPR + 1;
    testhost::reset();
    EXPECT_EQ(GENMOD(wa, c), LTRUE);
    EXPECT_TRUE(saw("BEGIN MODEL GENERATION..."));
    c.MREGEN = 2;
    testhost::reset();
    EXPECT_EQ(GENMOD(wa, c), LTRUE);
    EXPECT_FALSE(saw("MODELS COMPARE"));
    EXPECT_TRUE(saw("COMPILATION COMPLETE..."));
}

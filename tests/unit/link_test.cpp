// The host link codes.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "core/link.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "core/params.h"
#include "screen_fixture.h"
#include "testhost.h"

namespace {

using testhost::messages;


struct Link : ScreenEngine {
    int32_t readi(int32_t code, int32_t flag = 0) {
        int32_t iv = -777;
        double rv = 0;
        LINKTOTAVR(e.wa, c, flag, code, rv, iv);
        return iv;
    }
    double readr(int32_t code) {
        int32_t iv = 0, flag = 0;
        double rv = -777;
        LINKTOTAVR(e.wa, c, flag, code, rv, iv);
        return rv;
    }
    // A set request; returns the integer argument as the call left it.
    int32_t seti(int32_t code, int32_t v) {
        int32_t flag = 1;
        double rv = 0;
        LINKTOTAVR(e.wa, c, flag, code, rv, v);
        return v;
    }
    void setr(int32_t code, double v) {
        int32_t flag = 1, iv = 0;
        LINKTOTAVR(e.wa, c, flag, code, v, iv);
    }
};

TEST_F(Link, StartValues) {
    EXPECT_EQ(readi(25), 11);   // no solve yet
    EXPECT_EQ(readi(5), 0);     // no model text
    EXPECT_EQ(readi(16), 76);
    EXPECT_EQ(readi(41), 0);
    EXPECT_EQ(readi(3), 0);
    EXPECT_EQ(readi(11), c.MSIZE);
    EXPECT_EQ(readr(17), static_cast<double>(3e-6f));
    EXPECT_TRUE(messages().empty());
}

TEST_F(Link, IntegerCodesReadTheirFields) {
    struct { int32_t code; int32_t* fld; } cases[] = {
        {1, &parwrk(c).TERSEO}, {3, &parwrk(c).HURDLF}, {5, &c.NLINES}, {6, &c.NUMCON},
        {7, &c.TTL}, {8, &c.NINTV}, {14, &c.TRMUNT}, {15, &c.INPUNT},
        {16, &parwrk(c).LINLEN}, {24, &parwrk(c).LENPAG}, {25, &c.SOLSTS},
        {28, &c.NEXPVR}, {29, &c.TRCLVL}, {31, &c.SC},
        {34, &parwrk(c).OROUTE}, {35, &parwrk(c).STAWIN}, {36, &parwrk(c).WNLINE},
        {37, &parwrk(c).WNTRIM}, {38, &parwrk(c).ITRLIM}, {39, &parwrk(c).TIMLIM},
        {40, &c.NNLROW}, {41, &parwrk(c).ERRDLG}, {42, &c.OUTUNT},
        {43, &c.SCRUNT}, {51, &c.NFIXVR}, {60, &parwrk(c).SCLRLM},
        {62, &parwrk(c).SCLRDL}, {63, &parwrk(c).PRNCLR}, {66, &parwrk(c).MXMEMB},
        {67, &c.NVARS}, {68, &c.NROWS},
    };
    int32_t v = 4000;
    for (const auto& k : cases) {
        *k.fld = ++v;
        EXPECT_EQ(readi(k.code), v) << k.code;
    }
    EXPECT_EQ(readi(10), c.MSIZE - c.MFREEW);
}

TEST_F(Link, RealCodesReadTheirFields) {
    struct { int32_t code; float* fld; } cases[] = {
        {2, &parwrk(c).IPTOLR}, {4, &parwrk(c).HURDLE}, {17, &parwrk(c).ILFTOL},
        {18, &parwrk(c).FLFTOL}, {19, &parwrk(c).INFTOL}, {20, &parwrk(c).FNFTOL},
        {23, &parwrk(c).RELINT}, {64, &parwrk(c).CUTOFF},
    };
    float v = 0.25f;
    for (const auto& k : cases) {
        *k.fld = (v += 0.125f);
        EXPECT_EQ(readr(k.code), static_cast<double>(v)) << k.code;
    }
}

TEST_F(Link, SetsStayWithinParameterBounds) {
    seti(16, 80);
    EXPECT_EQ(parwrk(c).LINLEN, 80);
    seti(16, 500);
    EXPECT_EQ(parwrk(c).LINLEN, 200);
    seti(16, 0);
    EXPECT_EQ(parwrk(c).LINLEN, 64);
    seti(3, 7);
    EXPECT_EQ(parwrk(c).HURDLF, 1);
    seti(38, -4);
    EXPECT_EQ(parwrk(c).ITRLIM, 0);
    seti(38, 2147483647);
    EXPECT_EQ(parwrk(c).ITRLIM, 2147483640);
    setr(2, 0.1);
    EXPECT_EQ(readr(2), 0.10000000149011612);   // stored as a 4-byte real
    setr(2, 5);
    EXPECT_EQ(parwrk(c).IPTOLR, 1.0f);
    setr(17, -1);
    EXPECT_EQ(parwrk(c).ILFTOL, 0.0f);
    setr(17, 1e300);
    EXPECT_EQ(parwrk(c).ILFTOL, 1e30f);
    setr(18, std::nan(""));
    EXPECT_EQ(parwrk(c).FLFTOL, 1e-7f);                 // a NaN changes nothing
    setr(4, -1e300);                            // the hurdle value has no bounds, but stays finite
    EXPECT_TRUE(std::isfinite(parwrk(c).HURDLE));
    EXPECT_LT(parwrk(c).HURDLE, -1e29f);
    seti(29, 3);
    EXPECT_EQ(c.TRCLVL, 3);
    seti(25, 1);
    EXPECT_EQ(c.SOLSTS, 1);
    EXPECT_EQ(c.PARVLI[22], 76);                // PARVAL follows only at the next SAVPAR
}

TEST_F(Link, ReadOnlyCodesRefuseASet) {
    c.NLINES = 2;
    c.NVARS = 10;
    c.OUTUNT = 3;
    struct { int32_t code; int32_t* fld; } cases[] = {
        {5, &c.NLINES}, {6, &c.NUMCON}, {7, &c.TTL}, {8, &c.NINTV},
        {14, &c.TRMUNT}, {15, &c.INPUNT}, {28, &c.NEXPVR},
        {31, &c.SC}, {40, &c.NNLROW}, {42, &c.OUTUNT},
        {43, &c.SCRUNT}, {51, &c.NFIXVR}, {67, &c.NVARS},
        {68, &c.NROWS}, {11, &c.MSIZE},
    };
    for (const auto& k : cases) {
        const int32_t before = *k.fld;
        seti(k.code, 99);
        EXPECT_EQ(*k.fld, before) << k.code;
    }
    // codes 10, 11 and 69 answer whatever the flag; 21, 22 and 65 leave a set request alone
    EXPECT_EQ(seti(11, 99), c.MSIZE);
    EXPECT_EQ(seti(10, 99), c.MSIZE - c.MFREEW);
    EXPECT_EQ(seti(69, 99), 0);
    EXPECT_EQ(seti(21, 99), 99);
    EXPECT_EQ(seti(65, 99), 99);
    EXPECT_TRUE(messages().empty());
}

TEST_F(Link, ModelTextCodes) {
    EXPECT_EQ(readi(21), 0);
    EXPECT_EQ(readi(22), 0);
    EXPECT_EQ(readi(30), 0);
    // The text "AB", CR LF, "C": line table 1, 3, 4 in block 5, characters in block 6.
    c.NLINES = 2;
    c.HTXLIN = 5;
    c.HTXCHR = 6;
    c.BLKSTA[5] = 101;
    c.BLKLEN[5] = 4;
    c.BLKSTA[6] = 111;
    c.BLKLEN[6] = 1;
    e.wa[100] = 1;
    e.wa[101] = 3;
    e.wa[102] = 4;
    EXPECT_EQ(readi(21), 101);
    EXPECT_EQ(readi(22), 111);
    EXPECT_EQ(readi(30), 3);
    EXPECT_EQ(readi(30, 2), -777);   // answered only for a request flag of 0
    EXPECT_EQ(readi(21, 1), -777);
    // handles that name no block give 0
    c.HTXLIN = 0;
    EXPECT_EQ(readi(21), 0);
    EXPECT_EQ(readi(30), 0);
    c.NLINES = 0;
    c.HTXCHR = 6;
    EXPECT_EQ(readi(22), 0);
}

TEST_F(Link, NonlinearGlobalFlag) {
    c.NNLVAR = 3;
    EXPECT_EQ(readi(69), 0);
    parwrk(c).GLOBAL = 1;
    EXPECT_EQ(readi(69), 1);
    c.NNLVAR = 0;
    EXPECT_EQ(readi(69), 0);
}

// The host's word, the objective row, the name counts, the non-unique-root count and the
// handles of the generated matrix; only the host's word takes a set.
TEST_F(Link, ModelCountsAndMatrixHandles) {
    struct { int32_t code; int32_t* fld; } cases[] = {
        {26, &c.LNKSCR}, {27, &c.OBJROW}, {32, &c.NATTR}, {33, &c.NKRNAM}, {61, &c.NUMNUR},
        {52, &c.GMHAND[GMCOEF]}, {53, &c.GMHAND[GMROWX]}, {54, &c.GMHAND[GMCOLS]},
    };
    int32_t v = 70;
    for (const auto& k : cases) {
        *k.fld = ++v;
        EXPECT_EQ(readi(k.code), v) << k.code;
        seti(k.code, 5);
        EXPECT_EQ(*k.fld, k.code == 26 ? 5 : v) << k.code;
    }
}

// Code 65: the objective row's type halved, 0 without an objective row.
TEST_F(Link, ObjectiveSense) {
    c.OBJROW = 0;
    EXPECT_EQ(readi(65), 0);
    int32_t h = 0, err = 0, type = ELINT, n = 3;
    SETBLK(type, n, e.wa, c, h, err);
    ASSERT_EQ(err, 0);
    c.HNRTYP = h;
    c.NUMCON = 3;
    c.OBJROW = 2;
    for (int32_t t : {-2, 2}) {
        iput(e.wa, c, h, 2, t);
        EXPECT_EQ(readi(65), t / 2);
    }
    c.OBJROW = 4;   // beyond the rows: no objective to read
    EXPECT_EQ(readi(65), 0);
}

TEST_F(Link, InvalidCodesAreReportedNotFatal) {
    for (int32_t code : {0, -5, 9, 72, 1000}) {
        testhost::reset();
        EXPECT_EQ(readi(code), -777) << code;
        EXPECT_EQ(messages(), std::vector<int>{9999}) << code;
        EXPECT_EQ(std::string(c.MSGTXT, 11), "LINKTOTAVR ");
    }
    // codes the table leaves free are not invalid: no answer, no message
    testhost::reset();
    for (int32_t code : {12, 13, 44, 50, 55, 59, 70, 71}) EXPECT_EQ(readi(code), -777) << code;
    EXPECT_TRUE(messages().empty());
}

}  // namespace

// The context record's start values.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "testhost.h"
#include "compiler/cmpwork.h"

TEST(Context, SizeIsStable) {
    EXPECT_EQ(SIZEOFTVRTYPE(), SIZEOFTVRTYPE());
    EXPECT_EQ(SIZEOFTVRTYPE(), static_cast<int32_t>(sizeof(TVRTYPE)));
}

TEST(Context, StartValues) {
    testhost::Engine e(1000003);
    TVRTYPE& c = *e.ctx;
    EXPECT_EQ(c.MSIZE, 250000);
    EXPECT_EQ(c.SOLSTS, 11);
    EXPECT_EQ(c.NLINES, 0);
    EXPECT_EQ(c.HOSTKD, 13);
    EXPECT_EQ(c.NAMUNT, 4);
    EXPECT_EQ(c.NWDDBL, 2);
    EXPECT_EQ(c.INFVAL, 1e30);
    EXPECT_EQ(c.CHPFLG, -1);
    EXPECT_EQ(std::memcmp(c.PRMCUR, ": ", 2), 0);
    EXPECT_EQ(std::memcmp(c.PRMQST, "? ", 2), 0);
    EXPECT_EQ(c.TAKLIM, 10);
    EXPECT_EQ(c.DIVLIM, 10);
}

TEST(Context, WndparamSetsFileFormat) {
    testhost::Engine e;
    e.ctx->FILFMT = 0;
    WNDPARAM(*e.ctx);
    EXPECT_EQ(e.ctx->FILFMT, 1);
}

TEST(Context, DatabaseLoginKeptAndReturned) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    int32_t set = 1, get = 0;
    char uid[128] = "planner", pwd[128] = "";
    DBUSER(c, set, uid, pwd);
    EXPECT_EQ(c.DBULEN, 7);
    EXPECT_EQ(c.DBPLEN, 0);
    char u2[128], p2[128];
    std::memset(u2, 'x', sizeof u2);
    std::memset(p2, 'x', sizeof p2);
    DBUSER(c, get, u2, p2);
    EXPECT_STREQ(u2, "planner");
    EXPECT_STREQ(p2, "");
    std::string longer(200, 'p');
    DBUSER(c, set, uid, longer.data());
    EXPECT_EQ(c.DBPLEN, 127);
}

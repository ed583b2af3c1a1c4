// The context record: the file format a windowed host sets, the database login.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "testhost.h"
#include "compiler/cmpwork.h"
#include "core/ctx_params.h"

// FILFMT is cleared first, so reading 1 afterwards shows that WNDPARAM itself set it.
TEST(Context, WndparamSetsFileFormat) {
    testhost::Engine e;
    parwrk(*e.ctx).FILFMT = 0;
    WNDPARAM(*e.ctx);
    EXPECT_EQ(parwrk(*e.ctx).FILFMT, 1);
}

TEST(Context, DatabaseLoginKeptAndReturned) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    int32_t set = 1, get = 0;
    char uid[128] = "planner", pwd[128] = "";
    DBUSER(c, set, uid, pwd);
    // DBULEN is the length of "planner", 7 characters, and the empty password gives DBPLEN 0.
    EXPECT_EQ(c.DBULEN, 7);
    EXPECT_EQ(c.DBPLEN, 0);
    char u2[128], p2[128];
    // Both buffers are filled with 'x' first, so the string checks show that the get call writes
    // the terminator itself.
    std::memset(u2, 'x', sizeof u2);
    std::memset(p2, 'x', sizeof p2);
    DBUSER(c, get, u2, p2);
    EXPECT_STREQ(u2, "planner");
    EXPECT_STREQ(p2, "");
    std::string longer(200, 'p');
    DBUSER(c, set, uid, longer.data());
    // A 200-character password is cut to 127 characters, one less than the 128-byte buffers.
    EXPECT_EQ(c.DBPLEN, 127);
}

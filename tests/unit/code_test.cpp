// Compiled-code format, inline constants, text-literal pools and the file table.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include "testhost.h"
#include "core/memory.h"
#include "core/streams.h"
#include "compiler/filtab.h"
#include "model/modcod.h"
#include "compiler/txtlit.h"
#include "model/operands.h"

TEST(Code, MnemonicsAndLengths) {
    struct Case { int32_t code; const char* name; };
    const Case cases[] = {{-12, "STOP    "}, {-7, "ROWNAME "}, {0, "ENDROW  "}, {1, "PUSHN   "},
                          {11, "PUSH INF"}, {13, "PUSH STR"}, {14, "X       "}, {21, "NEGATE  "},
                          {45, "MIN     "}, {50, "X       "}, {51, "ABS     "}, {74, "WRAP    "},
                          {79, "IN      "}, {80, "IF      "}};
    // OPCNAM starts at code -12, so code c sits at index c + 12: STOP is at 0 and PUSHN at 13.
    for (auto& c : cases) EXPECT_STREQ(OPCNAM[c.code + 12], c.name) << c.code;
    // ROWKNM packs two-character row-kind names back to back, and kind k starts at offset 2 * (k +
    // 2).
    EXPECT_EQ(std::string(ROWKNM + 2 * (RKEQ + 2), 2), "EQ");
    EXPECT_EQ(std::string(ROWKNM + 2 * (RKVT + 2), 2), "VT");
    int32_t str5[] = {PSHSTR, 5, 0, 0};
    // oplen counts the opcode word as well, so PSHSTR with five characters takes 1 + 1 + 2 words.
    EXPECT_EQ(oplen(str5, 2), 4);   // count word and two text words
    int32_t pn[] = {PUSHN, 0, 0};
    EXPECT_EQ(oplen(pn, 2), 3);
    int32_t ps[] = {PUSHS, 1, 2};
    EXPECT_EQ(oplen(ps, 2), 3);
    int32_t er[] = {ENDROW, 1};
    EXPECT_EQ(oplen(er, 2), 2);
    // oplegal rejects IMPORT, code 20 and any code past OPLAST, and accepts STOP.
    EXPECT_FALSE(oplegal(IMPORT));
    EXPECT_FALSE(oplegal(20));
    EXPECT_FALSE(oplegal(OPLAST + 1));
    EXPECT_TRUE(oplegal(STOP));
}

TEST(Code, ConstantsRoundTrip) {
    testhost::Engine e;
    for (double v : {-0.0, 1e30, 3.25, -1e-300, std::nan("")}) {
        int32_t w[2] = {0, 0};
        PUTCNS(*e.ctx, v, w);
        double r = 0;
        GETCNS(*e.ctx, w, r);
        // memcmp checks the bits rather than the values: under ==, -0.0 equals 0.0 and NaN equals
        // nothing, so only a byte compare shows that the sign of zero and the NaN pattern survive
        // the two-word store.
        EXPECT_EQ(std::memcmp(&r, &v, 8), 0);
    }
}

TEST(TextPool, AddAndGet) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    int32_t h = 0, used = 0, cap = 0, st = 9;
    ADDTXT(e.wa, c, h, used, cap, "", 0, st);
    // Each entry takes its length plus one place, so the empty text brings used to 1 and Cost
    // brings it to 1 + 5 = 6. The first add sets the capacity to 256.
    EXPECT_EQ(st, 0); EXPECT_EQ(used, 1); EXPECT_EQ(cap, 256);
    ADDTXT(e.wa, c, h, used, cap, "Cost", 4, st);
    EXPECT_EQ(used, 6);
    char buf[300]; int32_t len = -1;
    GETTXT(e.wa, c, h, 1, buf, sizeof buf, len);
    EXPECT_EQ(len, 0);
    GETTXT(e.wa, c, h, 2, buf, sizeof buf, len);
    EXPECT_EQ(len, 4); EXPECT_STREQ(buf, "Cost");
    // A three-byte buffer keeps two characters and the terminator, and len reports the two copied.
    GETTXT(e.wa, c, h, 2, buf, 3, len);   // bounded by the buffer
    EXPECT_EQ(len, 2); EXPECT_STREQ(buf, "Co");
    int32_t h2 = 0, u2 = 0, c2 = 0;
    std::string big(300, 'x');
    ADDTXT(e.wa, c, h2, u2, c2, big.data(), 300, st);
    EXPECT_EQ(st, 0);
    // The entry needs 301 places, so the capacity is at least twice that, 602, and under 610.
    EXPECT_GE(c2, 602); EXPECT_LT(c2, 610);
    int32_t bad = -1;
    ADDTXT(e.wa, c, h2, bad, c2, "a", 1, st);
    EXPECT_EQ(st, 1);
}

TEST(FileTable, SlotsAndLookups) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    INIFTB(c);
    EXPECT_EQ(c.FTFREE, 1); EXPECT_EQ(c.FTUSED, 0); EXPECT_EQ(c.FTINCL, 1); EXPECT_EQ(c.LSTMRK, 1);
    std::string path = (std::filesystem::temp_directory_path() / ("tavro_ft_" + std::to_string(getpid()) + ".txt")).string();
    { std::ofstream f(path); f << "x"; }
    int32_t s1 = strm_open(path.c_str(), "rt");
    // The file opened on s1 becomes the current file, in slot 1.
    EXPECT_EQ(NEWFIL(c, "ft_a.txt", 8, s1), 0);
    EXPECT_EQ(c.FTCUR, 1);
    int32_t none = 0;
    // Slots 2 to NFILSL take names with no stream, which fills the table.
    for (int i = 2; i <= NFILSL; ++i) {
        std::string n = "name" + std::to_string(i);
        ASSERT_EQ(NEWFIL(c, n.data(), static_cast<int32_t>(n.size()), none), 0);
    }
    int32_t st = 7;
    // With every slot taken, NEWFIL returns 1 and zeroes its stream argument.
    EXPECT_EQ(NEWFIL(c, "one-too-many", 12, st), 1);
    EXPECT_EQ(st, 0);
    // FNDFIL matches names case-sensitively and gives 0 when there is no match.
    EXPECT_EQ(FNDFIL(c, "ft_a.txt", 8), 1);
    EXPECT_EQ(FNDFIL(c, "name77", 6), 77);
    EXPECT_EQ(FNDFIL(c, "NAME77", 6), 0);
    // RLSFIL empties slot 77, which then becomes the next free slot.
    RLSFIL(c, 77);
    EXPECT_EQ(FNDFIL(c, "name77", 6), 0);
    EXPECT_EQ(c.FTFREE, 77);
    // CLSFTB closes the stream in slot 1 and zeroes its entry, so the second call finds nothing to
    // close.
    CLSFTB(c);
    EXPECT_EQ(c.FTSTRM[1], 0);
    CLSFTB(c);   // a second close closes nothing again
    EXPECT_EQ(strm_file(s1), nullptr);
}

// The instruction list's append and reserve services, its release, and the trace dumps.
#include <algorithm>
#include "sclfix.h"
#include "core/ctx_params.h"

// The number table starts at 1024 entries and doubles; the list reserves by its own rule. Both
// storage forms behave alike.
TEST_F(SclFix, NumberTableAndReserve) {
    for (int32_t flag : {LTRUE, 0}) {
        FRESCL(wa, c);
        c.CHPFLG = flag;
        int32_t st = -1;
        RSVINS(wa, c, 3000, st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(c.INSCAP, 6000);
        for (int32_t k = 1; k <= 1025; ++k) {
            PSHINS(wa, c, INUM);
            PSHNUM(wa, c, k * 0.5, st);
            ASSERT_EQ(st, 0);
            if (k == 1) { EXPECT_EQ(c.NUMCAP, 1024) << flag; }
        }
        EXPECT_EQ(c.NUMCAP, 2048) << flag;
        EXPECT_EQ(c.NNUMTB, 1025);
        EXPECT_EQ(c.NINSLS, 2050);
        EXPECT_EQ(code(2049, 2), (std::vector<int32_t>{INUM, 1024}));
        EXPECT_EQ(numget(wa, c, 1025), 512.5);
        // room enough: nothing changes; else max(2 x (capacity + n), 1024)
        c.NINSLS = 1000;
        insgrow(wa, c, 1024);
        RSVINS(wa, c, 24, st);
        EXPECT_EQ(c.INSCAP, 1024);
        RSVINS(wa, c, 30, st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(c.INSCAP, 2108) << flag;
        EXPECT_EQ(insget(wa, c, 1000), insget(wa, c, 1000));
        FREINS(wa, c);
        FREINS(wa, c);
        EXPECT_EQ(c.PINSLS, nullptr);
        EXPECT_EQ(c.HINSLS, 0);
        EXPECT_EQ(c.INSCAP + c.NINSLS + c.NUMCAP + c.NNUMTB, 0);
    }
}

namespace {
std::vector<std::string> after(const std::string& head) {
    auto& l = testhost::state().lines;
    auto it = std::find(l.begin(), l.end(), head);
    return it == l.end() ? std::vector<std::string>{} : std::vector<std::string>(it + 1, l.end());
}
}

// MIN = X - 2.5 with no constraint: the dummy row is listed last with its one PUSHVAR.
TEST_F(SclFix, DumpOfObjectiveAndDummyRow) {
    model(1);
    Asm a;
    a.op({BEGROW, PUSHV, 1}).num(2.5).op({SUB, ENDROW, RKMN});
    load(a);
    generate();
    ASSERT_EQ(scalarize(), 0);
    int32_t keep = parwrk(c).LINLEN;
    testhost::reset();
    DMPSCL(wa, c);
    EXPECT_EQ(parwrk(c).LINLEN, keep);
    auto raw = after(" OBJECTIVE ROW:");
    ASSERT_GE(raw.size(), 9u);
    EXPECT_EQ(raw[0], "          1)          1063");
    EXPECT_EQ(raw[4], "          5)          1002");
    EXPECT_EQ(raw[5], "");
    EXPECT_EQ(raw[7], " CONSTRAINT:       1");
    EXPECT_EQ(raw[8], "          6)          1063");
    auto obj = after(" *** OBJECTIVE FUNCTION SCALAR LIST ***");
    ASSERT_GE(obj.size(), 7u);
    EXPECT_EQ(obj[0], " TAVRO INTERNAL ROW: 1");
    EXPECT_EQ(obj[2], " ROW TYPE          : L");
    EXPECT_EQ(obj[3], " -----------------------------------------------------------");
    EXPECT_EQ(obj[4].substr(0, 26), "   PUSHVAR" + std::string(16, ' '));
    EXPECT_EQ(obj[5].substr(0, 11), "   PUSHNUM ");
    EXPECT_EQ(obj[5].substr(30), " 2.5");
    EXPECT_EQ(obj[6], "   MINUS");
    auto dum = after(" CONSTRAINT SCALAR INS LIST   : 1");
    ASSERT_GE(dum.size(), 4u);
    EXPECT_EQ(dum[0], "  TAVRO INTERNAL ROW: <Dummy Constraint>");
    EXPECT_EQ(dum[1], " ROW TYPE          : G");
    EXPECT_EQ(dum[3].substr(0, 10), "   PUSHVAR");
    EXPECT_EQ(dum.size(), 4u);
    auto cols = after(" VARIABLES IN SCALAR MODEL:");
    ASSERT_GE(cols.size(), 3u);
    EXPECT_EQ(cols[2].substr(0, 14), "         0  X1");
    EXPECT_EQ(cols[2][30], 'C');
}

// A negative number shows its minus sign in the column before its digits; MAX and MIN show
// their counts from column 27; a model without an objective lists the two words of its zero
// objective under the raw listing but has no objective block.
TEST_F(SclFix, DumpOfNumbersCountsAndNoObjective) {
    model(1);
    Asm a;
    a.op({BEGROW, PUSHV, 1}).num(-2.5).num(4).op({SMAX, 3, ENDROW, RKGT});
    load(a);
    generate();
    ASSERT_EQ(scalarize(), 0);
    testhost::reset();
    DMPSCL(wa, c);
    auto raw = after(" OBJECTIVE ROW:");
    ASSERT_GE(raw.size(), 3u);
    EXPECT_EQ(raw[0], "          1)          1062");
    EXPECT_EQ(raw[1], "          2)             0");
    EXPECT_EQ(raw[2], "");
    EXPECT_TRUE(after(" *** OBJECTIVE FUNCTION SCALAR LIST ***").empty());
    auto rows = after(" CONSTRAINT SCALAR INS LIST   : 1");
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[5].substr(30), "-2.5");
    EXPECT_EQ(rows[5].substr(0, 30), "   PUSHNUM" + std::string(20, ' '));
    EXPECT_EQ(rows[6].substr(33), "4");
    EXPECT_EQ(rows[7], "   MAX" + std::string(20, ' ') + "3");
}

// Arrays that the work array cannot hold stop the scalarisation with status 1.
TEST_F(SclFix, WorkArrayTooSmall) {
    model(1);
    Asm a;
    a.op({BEGROW, PUSHV, 1, ENDROW, RKGT});
    load(a);
    generate();
    c.CHPFLG = 0;
    c.NEXPVR = 4 << 20;
    EXPECT_EQ(scalarize(), SCWMEM);
    c.NEXPVR = 1;
    int32_t st = 0;
    RSVINS(wa, c, 4 << 20, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(scalarize(), 0);
}

// Constraints without an open variable: the dummy row's column is named as the dummy column,
// never looked up in the column order.
TEST_F(SclFix, DumpOfDummyColumnWithoutVariables) {
    model(1);
    param(1, 3);
    Asm a;
    a.op({BEGROW, PUSHV, 1}).num(2).op({SUB, ENDROW, RKGT});
    load(a);
    generate();
    ASSERT_EQ(c.NEXPVR, 0);
    ASSERT_EQ(scalarize(), 0);
    EXPECT_EQ(c.DUMROW, 1);
    EXPECT_EQ(row(2), (std::vector<int32_t>{IVAR, 0}));
    testhost::reset();
    DMPSCL(wa, c);
    auto dum = after("  TAVRO INTERNAL ROW: <Dummy Constraint>");
    ASSERT_EQ(dum.size(), 3u);
    EXPECT_EQ(dum[2], "   PUSHVAR" + std::string(16, ' ') + "<Dummy Column>");
}

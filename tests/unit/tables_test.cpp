// Growth of the set, variable and row table families and the release of the whole model.
#include <gtest/gtest.h>
#include <cstring>
#include "testhost.h"
#include "core/memory.h"
#include "core/tables.h"
#include "core/workarray.h"

namespace {
// Each test gets a fresh engine with a work array of the given size in bytes (4 MiB by default). c
// is a reference into that engine's context and wa points at its work array, so every call below
// acts on the same state the engine owns.
struct Model {
    testhost::Engine e;
    TVRTYPE& c;
    int32_t* wa;
    // The fill spans MSIZE words of four bytes each, so any entry that GROSET, GROVAR or GROROW
    // leaves unwritten reads back as a 0x5A pattern instead of a lucky zero.
    explicit Model(int64_t bytes = 4 << 20) : e(bytes), c(*e.ctx), wa(e.wa) {
        // leftovers in the work array must not show through as start values
        std::memset(wa, 0x5A, static_cast<size_t>(c.MSIZE) * 4);
    }
    // words() reads the block length recorded for a handle. A table of n integers shows n words
    // and a table of n doubles shows 2n words; for example, HVVAL at capacity 7 shows 14.
    int32_t words(int32_t h) const { return c.BLKLEN[h]; }
};
}  // namespace

// The comparison is exact, so the expected value must be written with all its digits as a double.
// A shorter decimal literal would not be equal to it.
TEST(Tables, UnsetValueIsTheWidenedFloat) { EXPECT_EQ(UNSETV, 1.2345678806304932); }

// On empty tables GROSET starts at 32 sets. The name table holds 128 units for those 32 sets. A
// second call grows the capacity to 64 and copies the old entries.
TEST(Tables, GrosetCreatesTheTenSetTables) {
    Model m;
    int32_t err = -1;
    // err starts at -1 so the check proves that GROSET wrote 0 into it, rather than the test
    // reading its own start value.
    GROSET(m.wa, m.c, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m.c.SETCAP, 32);
    EXPECT_EQ(m.words(m.c.HKSNAM), 128 * 2);   // 128 name units of 8 bytes
    // These nine tables and HKSNAM make the ten set tables. Each of the nine holds one word per
    // set, so each shows 32 words at capacity 32.
    for (int32_t h : {m.c.HLXSTU, m.c.HLASTU, m.c.HINXNT, m.c.HKSMBL, m.c.HINANT, m.c.HNNTRY, m.c.HKCHST,
                      m.c.HKSGEN, m.c.HCNDST}) {
        ASSERT_GT(h, 0);
        EXPECT_EQ(m.words(h), 32);
    }
    // Entry 32 is the last slot of the old capacity. Reading it back after growth shows that the
    // copy reaches the top entry and does not stop one short.
    iput(m.wa, m.c, m.c.HNNTRY, 32, 77);
    GROSET(m.wa, m.c, err);
    EXPECT_EQ(m.c.SETCAP, 64);
    EXPECT_EQ(m.words(m.c.HCNDST), 64);
    EXPECT_EQ(iget(m.wa, m.c, m.c.HNNTRY, 32), 77);
}

// A request for 10 still yields 256 entries, so 256 is the smallest capacity GROVAR makes. Indices
// are 1-based; checking 1, 128 and 256 covers the first, a middle and the last entry.
TEST(Tables, GrovarOnEmptyTablesGives256StartEntries) {
    Model m;
    int32_t err = -1;
    GROVAR(m.wa, m.c, 10, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m.c.VARCAP, 256);
    for (int32_t i : {1, 128, 256}) {
        EXPECT_EQ(dget(m.wa, m.c, m.c.HVVAL, i), 1.2345678806304932);
        EXPECT_EQ(iget(m.wa, m.c, m.c.HVSTAT, i), 0);
        EXPECT_EQ(iget(m.wa, m.c, m.c.HDEFPS, i), 2147483640);
        EXPECT_EQ(iget(m.wa, m.c, m.c.HINTFL, i), 0);
    }
    EXPECT_EQ(m.c.HREDCS, 0);   // reduced costs come with a solution, not with the tables
}

// Growth from 256 to 512 moves each table's entries up by the 256 added slots. Entry 254 lands at
// 510, so the top entries keep their distance from the end of the table.
TEST(Tables, GrovarMovesTheAttributeEntriesUp) {
    Model m;
    int32_t err = 0;
    GROSET(m.wa, m.c, err);
    GROVAR(m.wa, m.c, 256, err);
    ASSERT_EQ(m.c.VARCAP, 256);
    // The counts are set by hand so that HINANT entries 1 to 3 are in use when GROVAR grows the
    // tables.
    m.c.VC = 3;
    m.c.NSETS = 3;
    iput(m.wa, m.c, m.c.HINANT, 1, 254);
    // A zero HINANT entry must stay zero after growth, while 254 and 255 follow their entries to
    // 510 and 511.
    iput(m.wa, m.c, m.c.HINANT, 2, 0);
    iput(m.wa, m.c, m.c.HINANT, 3, 255);
    for (int32_t i = 254; i <= 256; ++i) {
        iput(m.wa, m.c, m.c.HDEFPS, i, i);
        iput(m.wa, m.c, m.c.HVSTAT, i, 5);
        iput(m.wa, m.c, m.c.HINTFL, i, 1);
        dput(m.wa, m.c, m.c.HVVAL, i, i + 0.5);
    }
    GROVAR(m.wa, m.c, 256, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m.c.VARCAP, 512);
    for (int32_t k = 0; k < 3; ++k) {
        int32_t from = 254 + k, to = 510 + k;
        EXPECT_EQ(iget(m.wa, m.c, m.c.HDEFPS, to), from);
        EXPECT_EQ(iget(m.wa, m.c, m.c.HVSTAT, to), 5);
        EXPECT_EQ(dget(m.wa, m.c, m.c.HVVAL, to), from + 0.5);
        EXPECT_EQ(iget(m.wa, m.c, m.c.HINTFL, to), 0);     // not carried over
        EXPECT_EQ(iget(m.wa, m.c, m.c.HDEFPS, from), 2147483640);
        EXPECT_EQ(iget(m.wa, m.c, m.c.HVSTAT, from), 0);
        EXPECT_EQ(dget(m.wa, m.c, m.c.HVVAL, from), UNSETV);
        EXPECT_EQ(iget(m.wa, m.c, m.c.HINTFL, from), 1);   // keeps its old value
    }
    EXPECT_EQ(iget(m.wa, m.c, m.c.HINANT, 1), 510);
    EXPECT_EQ(iget(m.wa, m.c, m.c.HINANT, 2), 0);
    EXPECT_EQ(iget(m.wa, m.c, m.c.HINANT, 3), 511);
}

// The first GROVAR fits in the 2000 words. The second would need the 512-entry tables and cannot
// fit, so it reports err 2 and leaves VARCAP at 256.
TEST(Tables, GrovarFailureKeepsTheCapacity) {
    Model m(8000);   // 2000 words: 256 entries need 3 * 256 + 2 * 512 = 1792
    int32_t err = 0;
    GROVAR(m.wa, m.c, 10, err);
    ASSERT_EQ(err, 0);
    GROVAR(m.wa, m.c, 10, err);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(m.c.VARCAP, 256);
}

// GROROW(100) gives the 256 floor. SIZROW then sets exactly 300, and GROROW(600) gives exactly
// 600. Entry 300 keeps its slack, and the new slots 301 to 600 read 0.0 in both slack and dual
// rather than the 0x5A fill.
TEST(Tables, GrorowSizesAndClearsSlacksAndDuals) {
    Model m;
    int32_t err = -1;
    GROROW(m.wa, m.c, 100, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m.c.ROWCAP, 256);
    SIZROW(m.wa, m.c, 300, err);
    EXPECT_EQ(m.c.ROWCAP, 300);
    dput(m.wa, m.c, m.c.HRSLAK, 300, 4.0);
    GROROW(m.wa, m.c, 600, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m.c.ROWCAP, 600);
    EXPECT_EQ(dget(m.wa, m.c, m.c.HRSLAK, 300), 4.0);
    for (int32_t i = 301; i <= 600; ++i) {
        ASSERT_EQ(dget(m.wa, m.c, m.c.HRSLAK, i), 0.0) << i;
        ASSERT_EQ(dget(m.wa, m.c, m.c.HRDUAL, i), 0.0) << i;
    }
    for (int32_t h : {m.c.HRTUPS, m.c.HRCODS, m.c.HNRTYP, m.c.HROWRD, m.c.HROWIV, m.c.HRNAME, m.c.HRVARS,
                      m.c.HROWCL})
        EXPECT_EQ(m.words(h), 600);
}

// SIZVAR takes the count as given, with no 256 floor. Its tables are sized from that count: 14
// words for 7 doubles and 8 words for the HDEFPS table.
TEST(Tables, SizvarResizesWithoutStartValues) {
    Model m;
    int32_t err = -1;
    SIZVAR(m.wa, m.c, 7, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m.c.VARCAP, 7);
    EXPECT_EQ(m.words(m.c.HVVAL), 14);
    EXPECT_EQ(m.words(m.c.HDEFPS), 8);
}

// testhost::reset clears the host's records first, so MNFREH counts only what this test frees.
// After FREMOD, every word except the model text block is free again.
TEST(Tables, FremodReleasesEverythingAndIsHarmlessTwice) {
    testhost::reset();
    Model m;
    int32_t err = 0;
    GROSET(m.wa, m.c, err);
    GROVAR(m.wa, m.c, 10, err);
    GROROW(m.wa, m.c, 10, err);
    // member blocks of two sets, some generated-model blocks, a snapshot and heap lists
    m.c.NSETS = 2;
    for (int32_t s = 1; s <= 2; ++s) {
        int32_t h = 0;
        // setblk fills in h, and storing h in HKSMBL is how FREMOD reaches each set's member
        // block.
        setblk(ELINT, 5, m.wa, m.c, h);
        iput(m.wa, m.c, m.c.HKSMBL, s, h);
    }
    setblk(ELDBL, 9, m.wa, m.c, m.c.GMHAND[GMCOEF]);
    setblk(ELINT, 9, m.wa, m.c, m.c.GMHAND[GMCOLS]);
    setblk(ELINT, 20, m.wa, m.c, m.c.HMODCD);
    setblk(ELCHR, 40, m.wa, m.c, m.c.HGENSN);
    m.c.LGENSN = 40;
    setblk(ELINT, 3, m.wa, m.c, m.c.HRNGBK[2]);
    setblk(ELINT, 3, m.wa, m.c, m.c.HDBLST);
    setblk(ELCHR, 10, m.wa, m.c, m.c.HTXCHR);   // the model text stays
    int32_t cap = 10;
    // GROBUF puts a heap buffer of 10 doubles in PNUMTB; FREMOD must release it and leave the
    // pointer null.
    GROBUF(ELDBL, cap, m.c.PNUMTB, err);
    m.c.TTL = 9; m.c.NUMCON = 4; m.c.SC = 2; m.c.NNONZ = 17;

    FREMOD(m.wa, m.c);
    EXPECT_EQ(m.c.MFREEW + m.c.BLKLEN[m.c.HTXCHR], m.c.MSIZE) << "a block of the model was left";
    EXPECT_EQ(m.c.MNFREH, 237);
    EXPECT_GT(m.c.HTXCHR, 0);
    EXPECT_EQ(m.c.PNUMTB, nullptr);
    EXPECT_EQ(m.c.SETCAP, 0);
    EXPECT_EQ(m.c.NSETS, 0);
    EXPECT_EQ(m.c.VARCAP, 0);
    EXPECT_EQ(m.c.ROWCAP, 0);
    EXPECT_EQ(m.c.TTL, 0);
    EXPECT_EQ(m.c.NUMCON, 0);
    EXPECT_EQ(m.c.SC, 0);
    EXPECT_EQ(m.c.NNONZ, 0);
    EXPECT_EQ(m.c.LGENSN, 0);
    EXPECT_EQ(m.c.HKSNAM, 0);
    EXPECT_EQ(m.c.GMHAND[GMCOEF], 0);

    // LASTMSG is cleared first so that any message from the second FREMOD would show. An unchanged
    // MNFREH shows that the second call freed nothing more.
    m.c.LASTMSG = 0;
    FREMOD(m.wa, m.c);
    EXPECT_EQ(m.c.LASTMSG, 0);
    EXPECT_EQ(m.c.MNFREH, 237);

    // and the families grow again from empty
    GROVAR(m.wa, m.c, 0, err);
    // After FREMOD, a zero capacity and zero handles count as empty tables, so GROVAR(0) again
    // gives the 256-entry start.
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m.c.VARCAP, 256);
}

// INTMEM differs from FREMOD in what it keeps. The freed words give MFREEW == MSIZE, with no model
// text kept. It clears handles and counters, releases the heap buffer in PINSLS and keeps
// constants such as NWDDBL and INFVAL.
TEST(Tables, IntmemForgetsEveryModelTable) {
    Model m;
    int32_t err = 0;
    GROSET(m.wa, m.c, err);
    GROVAR(m.wa, m.c, 10, err);
    m.c.NSETS = 4; m.c.TTL = 3; m.c.HTXLIN = 5; m.c.NLINES = 8; m.c.HSOLSN = 6; m.c.HODBC = 99;
    int32_t cap = 1;
    GROBUF(ELINT, cap, m.c.PINSLS, err);
    INTMEM(m.wa, m.c);
    EXPECT_EQ(m.c.SETCAP, 0);
    EXPECT_EQ(m.c.VARCAP, 0);
    EXPECT_EQ(m.c.HVVAL, 0);
    EXPECT_EQ(m.c.NSETS, 0);
    EXPECT_EQ(m.c.TTL, 0);
    EXPECT_EQ(m.c.HTXLIN, 0);
    EXPECT_EQ(m.c.NLINES, 0);
    EXPECT_EQ(m.c.HSOLSN, 0);
    EXPECT_EQ(m.c.HODBC, 0);
    EXPECT_EQ(m.c.PINSLS, nullptr);
    EXPECT_EQ(m.c.MFREEW, m.c.MSIZE);
    EXPECT_EQ(m.c.NWDDBL, 2);         // constants stay
    EXPECT_EQ(m.c.INFVAL, 1e30);
}

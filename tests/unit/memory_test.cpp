// The memory manager: granules, placement, growth, relocation, compaction, release, limits,
// the MEM report and heap buffers.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "testhost.h"
#include "core/memory.h"
#include "core/workarray.h"

namespace {

// A work array of exactly `words` words.
struct Mem {
    testhost::Engine e;
    TVRTYPE& c;
    int32_t* wa;
    // The engine takes its size in bytes, four per word; the product is formed in 64 bits.
    explicit Mem(int32_t words) : e(static_cast<int64_t>(words) * 4), c(*e.ctx), wa(e.wa) {}
    // New block of n elements of the type; returns the handle.
    int32_t make(int32_t type, int32_t n, int32_t* err = nullptr) {
        // setblk returns the error code and puts the handle in h. A null err just drops the code.
        int32_t h = 0, e = setblk(type, n, wa, c, h);
        if (err) *err = e;
        return h;
    }
    // n goes in as the wanted count and comes back as the granted or rounded count, as the tests
    // below check.
    int32_t resize(int32_t h, int32_t type, int32_t& n) {
        int32_t err = 0;
        SETBLK(type, n, wa, c, h, err);
        return err;
    }
    void fill(int32_t h, int32_t seed) {
        // BLKLEN counts words and an ELINT element is one word, so the whole block is filled. The
        // seed tells blocks and their generations apart.
        for (int32_t i = 1; i <= c.BLKLEN[h]; ++i) iput(wa, c, h, i, seed * 1000 + i);
    }
    bool holds(int32_t h, int32_t seed, int32_t n) {
        for (int32_t i = 1; i <= n; ++i)
            if (iget(wa, c, h, i) != seed * 1000 + i) return false;
        return true;
    }
};

// The chain runs from the start to the end sentinel with increasing, non-overlapping, odd starts
// and even lengths; lengths plus free words make the size; free handles are counted right.
void expect_consistent(const TVRTYPE& c) {
    // Handle 1 starts the chain and handle 2 ends it, so real blocks are handles 3 and up. Starts
    // are 1-based words, so an odd start puts a block at a multiple of 8 bytes.
    int64_t used = 0;
    int32_t n = 0, prev_end = 0;
    for (int32_t h = c.BLKNXT[1]; h != 2; h = c.BLKNXT[h]) {
        ASSERT_GT(h, 2);
        ASSERT_LE(++n, NHANDL);
        EXPECT_GT(c.BLKSTA[h], prev_end) << "block " << h << " overlaps";
        EXPECT_EQ(c.BLKSTA[h] % 2, 1) << "block " << h << " off the 8-byte grid";
        EXPECT_EQ(c.BLKLEN[h] % 2, 0);
        EXPECT_EQ(c.BLKPRV[c.BLKNXT[h]], h);
        prev_end = c.BLKSTA[h] + c.BLKLEN[h] - 1;
        used += c.BLKLEN[h];
    }
    EXPECT_LE(prev_end, c.MSIZE);
    EXPECT_EQ(used + c.MFREEW, c.MSIZE);
    int32_t nfree = 0;
    // Free handles form their own list through BLKNXT, ended by 0.
    for (int32_t h = c.MFREEH; h != 0; h = c.BLKNXT[h]) ++nfree;
    EXPECT_EQ(nfree, c.MNFREH);
    // Chained and free handles together account for every handle except the two sentinels.
    EXPECT_EQ(n + nfree, NHANDL - 2);
    // MNOHOL 1 promises that all free words lie above the last block.
    if (c.MNOHOL == 1) {
        EXPECT_EQ(prev_end + c.MFREEW, c.MSIZE) << "no-holes flag set with a hole";
    }
}

}  // namespace

TEST(Memory, IntmemLaysOutAnEmptyTable) {
    Mem m(1001);
    EXPECT_EQ(m.c.MSIZE, 1000);   // 4004 bytes: rounded to 8 bytes, 1000 words
    EXPECT_EQ(m.c.MFREEW, 1000);
    // The MEM report below gives 240 handles. Less the two sentinels this leaves 238 free,
    // starting at 3. The end sentinel starts just past the last word.
    EXPECT_EQ(m.c.MNFREH, 238);
    EXPECT_EQ(m.c.MFREEH, 3);
    EXPECT_EQ(m.c.BLKSTA[2], 1001);
    EXPECT_EQ(m.c.MNOHOL, 1);
    expect_consistent(m.c);
}

TEST(Memory, CountsAreRoundedToGranules) {
    struct Case { int32_t type, count, granted, words; };
    // Counts round up to whole 8-byte granules: 9 characters become 16 in 4 words, 3 ints become
    // 4, and 5 16-bit items become 8 in 4 words. A count of 0 still gets one granule, except for
    // doubles, where it gets none.
    const Case cases[] = {
        {ELCHR, 0, 8, 2}, {ELCHR, 9, 16, 4}, {ELINT, 0, 2, 2}, {ELINT, 3, 4, 4}, {ELINT, 4, 4, 4},
        {ELDBL, 0, 0, 0}, {ELDBL, 5, 5, 10}, {ELNAM, 1, 1, 2}, {ELI16, 5, 8, 4},
    };
    for (const Case& k : cases) {
        Mem m(1000);
        int32_t h = 0, n = k.count, err = -1;
        int32_t type = k.type;
        SETBLK(type, n, m.wa, m.c, h, err);
        EXPECT_EQ(err, BLKOK);
        EXPECT_GE(h, 3);
        EXPECT_EQ(n, k.granted) << "type " << k.type << " count " << k.count;
        EXPECT_EQ(m.c.BLKLEN[h], k.words) << "type " << k.type << " count " << k.count;
        EXPECT_EQ(m.c.MFREEW, 1000 - k.words);
        expect_consistent(m.c);
    }
}

TEST(Memory, FirstFitReusesAHoleAndReportsToTheHost) {
    Mem m(1000);
    int32_t a = m.make(ELINT, 10), b = m.make(ELINT, 10), c = m.make(ELINT, 10);
    EXPECT_EQ(m.c.BLKSTA[a], 1);
    EXPECT_EQ(m.c.BLKSTA[b], 11);
    EXPECT_EQ(m.c.BLKSTA[c], 21);
    // Releasing a block zeroes the caller's handle.
    RLSBLK(m.c, b);
    EXPECT_EQ(b, 0);
    int32_t d = m.make(ELDBL, 3);   // 6 words: fits the 10-word hole
    EXPECT_EQ(m.c.BLKSTA[d], 11);
    // After the grant the host has been told the size and the free words.
    EXPECT_EQ(testhost::state().stsmem_free, m.c.MFREEW);
    EXPECT_EQ(testhost::state().stsmem_size, 1000);
    expect_consistent(m.c);
}

TEST(Memory, ReleasingTheLastBlockKeepsTheNoHolesFlag) {
    Mem m(1000);
    int32_t a = m.make(ELINT, 10), b = m.make(ELINT, 10);
    // b is the last block, so freeing it leaves all free words on top. Freeing a opens a hole
    // below b.
    RLSBLK(m.c, b);
    EXPECT_EQ(m.c.MNOHOL, 1);
    b = m.make(ELINT, 10);
    RLSBLK(m.c, a);
    EXPECT_EQ(m.c.MNOHOL, 0);
    expect_consistent(m.c);
}

TEST(Memory, ShortageCompactsWhenThereAreHoles) {
    Mem m(100);
    int32_t a = m.make(ELINT, 30), b = m.make(ELINT, 30), c = m.make(ELINT, 30);
    m.fill(b, 2);
    m.fill(c, 3);
    RLSBLK(m.c, a);
    EXPECT_EQ(m.c.MNOHOL, 0);
    int32_t d = m.make(ELINT, 35);   // 40 free words, but the largest gap has 30
    EXPECT_GT(d, 0);
    // 35 ints round to 36 words and no gap holds them. One compaction slides b and c down by 30,
    // moving two blocks and 60 words, and d lands at 61 with no hole left.
    EXPECT_EQ(m.c.MCOMPS, 1);
    EXPECT_EQ(m.c.BLKSTA[b], 1);
    EXPECT_EQ(m.c.BLKSTA[c], 31);
    EXPECT_TRUE(m.holds(b, 2, 30));
    EXPECT_TRUE(m.holds(c, 3, 30));
    EXPECT_EQ(m.c.BLKSTA[d], 61);
    EXPECT_EQ(m.c.MWMOVD, 60);
    EXPECT_EQ(m.c.MBMOVD, 2);
    EXPECT_EQ(m.c.MNOHOL, 1);
    expect_consistent(m.c);
}

TEST(Memory, GrowsInPlaceIntoAGapOfExactlyTheNeededSize) {
    Mem m(1000);
    int32_t a = m.make(ELINT, 10), b = m.make(ELINT, 10), c = m.make(ELINT, 10);
    m.fill(a, 1);
    RLSBLK(m.c, b);
    int32_t n = 20;
    // The 10-word gap left by b lies right above a, so a grows in place to 20 words without
    // moving.
    EXPECT_EQ(m.resize(a, ELINT, n), BLKOK);
    EXPECT_EQ(m.c.BLKSTA[a], 1);
    EXPECT_EQ(m.c.BLKLEN[a], 20);
    EXPECT_TRUE(m.holds(a, 1, 10));
    EXPECT_EQ(m.c.MBMOVD, 0);
    (void)c;
    expect_consistent(m.c);
}

TEST(Memory, RelocationPassesOverAGapOfExactlyTheNewLength) {
    Mem m(50);
    int32_t a = m.make(ELINT, 6), b = m.make(ELINT, 4), c = m.make(ELINT, 12);
    int32_t d = m.make(ELINT, 10), e = m.make(ELINT, 8);   // top gap: words 41..50, 10 words
    m.fill(a, 1);
    RLSBLK(m.c, c);                                          // gap 11..22, 12 words
    int32_t n = 10;
    // The test expects a to move into the 12-word gap at 11..22, with 6 words moved, and to sit
    // between b and d in the chain. This leaves a hole at 1..6.
    EXPECT_EQ(m.resize(a, ELINT, n), BLKOK);
    EXPECT_EQ(m.c.BLKSTA[a], 11) << "the top gap of exactly 10 words must not be taken";
    EXPECT_EQ(m.c.BLKLEN[a], 10);
    EXPECT_TRUE(m.holds(a, 1, 6));
    EXPECT_EQ(m.c.BLKNXT[b], a);
    EXPECT_EQ(m.c.BLKNXT[a], d);
    EXPECT_EQ(m.c.MBMOVD, 1);
    EXPECT_EQ(m.c.MWMOVD, 6);
    EXPECT_EQ(m.c.MNOHOL, 0);
    (void)e;
    expect_consistent(m.c);
}

TEST(Memory, RelocationIntoTheGapJustBelowKeepsTheChain) {
    Mem m(40);
    int32_t a = m.make(ELINT, 12), b = m.make(ELINT, 4), c = m.make(ELINT, 24);   // full
    m.fill(b, 2);
    RLSBLK(m.c, a);                    // gap 1..12 just below b
    int32_t n = 10;
    // c sits right above b, so b moves into 1..12 and becomes the first block of the chain.
    EXPECT_EQ(m.resize(b, ELINT, n), BLKOK);
    EXPECT_EQ(m.c.BLKSTA[b], 1);
    EXPECT_TRUE(m.holds(b, 2, 4));
    EXPECT_EQ(m.c.BLKNXT[1], b);
    EXPECT_EQ(m.c.BLKNXT[b], c);
    expect_consistent(m.c);
}

TEST(Memory, PartialGrantTakesAllFreeWordsAfterCompaction) {
    Mem m(130);
    int32_t a = m.make(ELINT, 10), x = m.make(ELINT, 10), b = m.make(ELINT, 20), c = m.make(ELINT, 90);
    m.fill(a, 1);
    m.fill(b, 2);
    RLSBLK(m.c, x);
    RLSBLK(m.c, c);                    // 100 free words: 10 in a hole, 90 on top
    int32_t n = 210;
    // 210 words cannot be had, so after compaction a takes every free word: its 10 plus the 100
    // free make 110. b moves up to 111 and nothing is left free.
    EXPECT_EQ(m.resize(a, ELINT, n), BLKPART);
    EXPECT_EQ(n, 110);
    EXPECT_EQ(m.c.BLKLEN[a], 110);
    EXPECT_EQ(m.c.MFREEW, 0);
    EXPECT_EQ(m.c.MCOMPS, 1);
    EXPECT_TRUE(m.holds(a, 1, 10));
    EXPECT_EQ(m.c.BLKSTA[b], 111);     // shifted above the grown block
    EXPECT_TRUE(m.holds(b, 2, 20));
    expect_consistent(m.c);
}

TEST(Memory, NewBlockGetsAPartialGrantOrNothing) {
    Mem m(100);
    int32_t err = 0;
    int32_t a = m.make(ELDBL, 60, &err);   // 120 words wanted, 100 there
    EXPECT_EQ(err, BLKPART);
    // 100 words hold 50 doubles, so the partial grant is the whole array.
    EXPECT_EQ(m.c.BLKLEN[a], 100);
    int32_t h = 0, n = 1;
    int32_t type = ELINT;
    // With no free word left, a new block is refused outright: the handle stays 0 and the count
    // becomes 0.
    SETBLK(type, n, m.wa, m.c, h, err);
    EXPECT_EQ(err, BLKNOMEM);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(n, 0);
    expect_consistent(m.c);
}

TEST(Memory, WholeRequestsUndoAPartialGrant) {
    Mem m(100);
    int32_t a = m.make(ELINT, 10);
    m.fill(a, 1);
    EXPECT_EQ(setblk_whole(ELINT, 500, m.wa, m.c, a), BLKNOMEM);   // grown block given back
    EXPECT_EQ(m.c.BLKLEN[a], 10);
    EXPECT_TRUE(m.holds(a, 1, 10));
    int32_t h = 0;
    EXPECT_EQ(setblk_whole(ELDBL, 60, m.wa, m.c, h), BLKNOMEM);    // new block released
    EXPECT_EQ(h, 0);
    // Releasing the partial new block restores the 90 free words left after a.
    EXPECT_EQ(m.c.MFREEW, 90);
    expect_consistent(m.c);
}

TEST(Memory, GrowthWithNoFreeWordLeavesTheBlock) {
    Mem m(20);
    int32_t a = m.make(ELINT, 10), b = m.make(ELINT, 10);
    m.fill(a, 1);
    // 11 rounds to 12 and the array has no free word, so the block is kept as it was.
    int32_t n = 11;
    EXPECT_EQ(m.resize(a, ELINT, n), BLKNOMEM);
    EXPECT_EQ(n, 12);   // the caller's count holds the rounded request
    EXPECT_EQ(m.c.BLKLEN[a], 10);
    EXPECT_TRUE(m.holds(a, 1, 10));
    (void)b;
    expect_consistent(m.c);
}

TEST(Memory, PerBlockLimitChangesNothing) {
    Mem m(1000);
    int32_t a = m.make(ELINT, 10);
    // 536870910 ints are 2147483640 bytes. These requests fail with the count left as given, both
    // for a resize and for a new block.
    const int32_t limit[] = {536870910, 2147483647};
    for (int32_t big : limit) {
        int32_t n = big;
        EXPECT_EQ(m.resize(a, ELINT, n), BLKNOMEM);
        EXPECT_EQ(n, big);
        EXPECT_EQ(m.c.BLKLEN[a], 10);
        int32_t h = 0;
        n = big;
        EXPECT_EQ(m.resize(h, ELINT, n), BLKNOMEM);
    }
    int32_t n = 268435455, h = 0;   // 2147483640 / 8: the limit for doubles
    EXPECT_EQ(m.resize(h, ELDBL, n), BLKNOMEM);
    // Nothing was taken or moved; only a's 10 words are in use.
    EXPECT_EQ(m.c.MFREEW, 990);
    expect_consistent(m.c);
}

TEST(Memory, RunsOutOfHandles) {
    Mem m(1000);
    std::vector<int32_t> hs;
    // Zero-length double blocks take no words, so this uses up every handle and no memory.
    for (int i = 0; i < 238; ++i) hs.push_back(m.make(ELDBL, 0));
    EXPECT_EQ(m.c.MNFREH, 0);
    int32_t err = 0;
    int32_t h = m.make(ELINT, 1, &err);
    // With no handle left the error is BLKNOHND. One release makes a handle free again.
    EXPECT_EQ(err, BLKNOHND);
    EXPECT_EQ(h, 0);
    RLSBLK(m.c, hs[100]);
    EXPECT_GT(m.make(ELINT, 1, &err), 0);
    EXPECT_EQ(err, BLKOK);
    expect_consistent(m.c);
}

TEST(Memory, CountBelowOneReleasesAndShrinkFreesWords) {
    Mem m(1000);
    int32_t a = m.make(ELINT, 20), b = m.make(ELINT, 20);
    int32_t n = 7;
    // Shrinking to 7 rounds to 8 and frees the 12 words between a and b, which makes a hole.
    EXPECT_EQ(m.resize(a, ELINT, n), BLKOK);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(m.c.BLKLEN[a], 8);
    EXPECT_EQ(m.c.MNOHOL, 0);
    int32_t type = ELINT, zero = 0, err = -1;
    // A count of 0 on an existing block releases it and zeroes the handle, leaving 1000 - 8 = 992
    // words free.
    SETBLK(type, zero, m.wa, m.c, b, err);
    EXPECT_EQ(err, BLKOK);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(m.c.MFREEW, 992);
    expect_consistent(m.c);
}

TEST(Memory, HandleNamingNoBlockIsReportedAndIgnored) {
    testhost::reset();
    Mem m(1000);
    int32_t a = m.make(ELINT, 10);
    // The cases are an unused handle, the end sentinel, the start sentinel and a handle past the
    // last one (240).
    const int32_t bad[] = {a + 1, 2, 1, 241};
    for (int32_t h : bad) {
        int32_t before = m.c.MFREEW;
        int32_t hh = h, n = 4, err = 0, type = ELINT;
        m.c.LASTMSG = 0;
        SETBLK(type, n, m.wa, m.c, hh, err);
        // Both calls report 9999 with their own name in MSGTXT, leave the handle as passed and
        // change no free-word count.
        EXPECT_EQ(m.c.LASTMSG, 9999);
        EXPECT_EQ(std::string(m.c.MSGTXT, 6), "SETBLK");
        EXPECT_NE(err, BLKOK);
        EXPECT_EQ(hh, h);
        m.c.LASTMSG = 0;
        RLSBLK(m.c, hh);
        EXPECT_EQ(m.c.LASTMSG, 9999);
        EXPECT_EQ(std::string(m.c.MSGTXT, 6), "RLSBLK");
        EXPECT_EQ(hh, h);
        EXPECT_EQ(m.c.MFREEW, before);
    }
    int32_t none = 0;
    m.c.LASTMSG = 0;
    // Releasing handle 0 does nothing and reports nothing.
    RLSBLK(m.c, none);
    EXPECT_EQ(m.c.LASTMSG, 0);
    expect_consistent(m.c);
}

TEST(Memory, RandomWorkloadKeepsContentsAndTable) {
    Mem m(4000);
    // A fixed seed makes the 5000 steps the same on every run.
    std::mt19937 rng(12345);
    struct Blk { int32_t h = 0, n = 0, seed = 0; };
    std::vector<Blk> blks(60);
    for (int step = 0; step < 5000; ++step) {
        Blk& b = blks[rng() % blks.size()];
        int32_t want = static_cast<int32_t>(rng() % 300);
        int32_t n = want, err = 0, type = ELINT;
        int32_t had = b.h;
        SETBLK(type, n, m.wa, m.c, b.h, err);
        // A count below 1 on a live block releases it.
        if (had >= 1 && want < 1) { ASSERT_EQ(b.h, 0); b.n = 0; continue; }
        if (err == BLKNOMEM || err == BLKNOHND) {
            // On failure an existing block must still hold its old contents.
            if (had >= 1) { ASSERT_TRUE(m.holds(b.h, b.seed, b.n)); }
            continue;
        }
        ASSERT_GE(b.h, 3);
        // After a resize, the words common to the old and new counts must survive any move or
        // compaction.
        if (had >= 1) { ASSERT_TRUE(m.holds(b.h, b.seed, std::min(b.n, n))) << "step " << step; }
        b.seed = step;
        b.n = n;
        for (int32_t i = 1; i <= n; ++i) iput(m.wa, m.c, b.h, i, b.seed * 1000 + i);
        if (step % 500 == 0) expect_consistent(m.c);
    }
    for (Blk& b : blks)
        if (b.h) { ASSERT_TRUE(m.holds(b.h, b.seed, b.n)); }
    expect_consistent(m.c);
    // MLOWFW may not exceed the current free words.
    EXPECT_GE(m.c.MLOWFW, 0);
    EXPECT_LE(m.c.MLOWFW, m.c.MFREEW);
}

TEST(Memory, MemReportRightAfterIntmem) {
    testhost::reset();
    // 4 << 20 bytes is the 4194304 on the report's first line. The two sentinels are the two
    // handles in use.
    testhost::Engine e(4 << 20);
    testhost::state().lines.clear();
    DOMEM(*e.ctx);
    const std::vector<std::string> want = {
        "",
        " Total generator memory           4194304",
        " Peak generator memory usage            0",
        " Current generator memory usage         0",
        "",
        " Total handles                        240",
        " Peak handle usage                      2",
        " Current handle usage                   2",
        "",
        " Total bytes moved                      0",
        " Total blocks moved                     0",
        " Total heap compacts                    0",
        "",
        " Fragmentation ratio                0.000",
        "",
    };
    EXPECT_EQ(testhost::state().lines, want);
}

TEST(Memory, MemReportAfterWork) {
    testhost::reset();
    Mem m(100);
    int32_t a = m.make(ELINT, 10), b = m.make(ELINT, 10);
    RLSBLK(m.c, a);   // 90 free words, 80 of them above the last block
    testhost::state().lines.clear();
    DOMEM(m.c);
    const auto& l = testhost::state().lines;
    ASSERT_EQ(l.size(), 15u);
    // 100 words are 400 bytes. The two 10-word blocks made a peak of 80 bytes, and 40 remain after
    // a's release. Handles peak at 4 (two sentinels and two blocks) and fall to 3.
    EXPECT_EQ(l[1], " Total generator memory               400");
    EXPECT_EQ(l[2], " Peak generator memory usage           80");
    EXPECT_EQ(l[3], " Current generator memory usage        40");
    EXPECT_EQ(l[6], " Peak handle usage                      4");
    EXPECT_EQ(l[7], " Current handle usage                   3");
    // The ratio is the hole's 10 words over the 90 free words: 10 / 90 = 0.111.
    EXPECT_EQ(l[13], " Fragmentation ratio                0.111");
    (void)b;
}

// The pages of a free gap go back to the system; the blocks on either side keep their words, and
// the gap takes a new block again.
TEST(Memory, FreePagesGoBackAndTheBlocksKeepTheirWords) {
    const int32_t big = 3 << 20;   // 12 MB: whole huge pages inside it whatever the alignment
    // The 8192 spare words leave room for a and c beside b.
    Mem m(big + 8192);
    int32_t a = m.make(ELINT, 1000), b = m.make(ELINT, big), c = m.make(ELINT, 1000);
    m.fill(a, 1);
    m.fill(b, 2);
    m.fill(c, 3);
    // The gap's address is taken before the release, while b still names it.
    const int32_t* gap = m.wa + m.c.BLKSTA[b] - 1;
    RLSBLK(m.c, b);
    FREPAGES(m.wa, m.c);
    // the middle of the gap is no longer resident
    const uintptr_t page = uintptr_t{2} << 20;
    // Adding 8 MB (four 2 MB pages) and rounding down to a 2 MB boundary gives an address 6 to 8
    // MB into the 12 MB gap, clear of a and c.
    uintptr_t mid = (reinterpret_cast<uintptr_t>(gap) + 4 * page) & ~(page - 1);
    unsigned char res[16];
    // mincore gives one byte per 4 KB page for these 64 KB; a clear low bit means the page is not
    // resident.
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(mid), 16 * 4096, res), 0);
    for (unsigned char r : res) EXPECT_EQ(r & 1, 0);
    EXPECT_TRUE(m.holds(a, 1, 1000));
    EXPECT_TRUE(m.holds(c, 3, 1000));
    // After b's release (3 << 20) + 6192 words are free, so a block of b's size fits again, and
    // its pages must take and keep new words.
    int32_t d = m.make(ELINT, big);
    ASSERT_GT(d, 0);
    m.fill(d, 4);
    EXPECT_TRUE(m.holds(d, 4, big));
    expect_consistent(m.c);
}

TEST(Memory, DoubledCapacity) {
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0}, {1, 2}, {256, 512}, {1073741820, 2147483640}, {1073741821, 2147483640}, {2147483640, 2147483640},
    };
    // Doubling stops at 2147483640: 1073741821 doubled would be 2147483642, so it is capped.
    for (auto [in, out] : cases) EXPECT_EQ(DBLCAP(in), out) << in;
}

TEST(Memory, DuplicateAndCompareBlocks) {
    Mem m(1000);
    int32_t a = m.make(ELDBL, 3);
    for (int32_t i = 1; i <= 3; ++i) dput(m.wa, m.c, a, i, i * 1.5);
    int32_t t = 0, err = -1;
    // The copy gets a new handle with the same 6 words.
    DUPBLK(m.wa, m.c, a, t, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m.c.BLKLEN[t], 6);
    EXPECT_EQ(dget(m.wa, m.c, t, 3), 4.5);
    EXPECT_EQ(CMPBLK(m.wa, m.c, a, t), LTRUE);
    dput(m.wa, m.c, t, 2, 0.0);
    EXPECT_EQ(CMPBLK(m.wa, m.c, a, t), LFALSE);
    int32_t zero = 0;
    // Handle 0 never compares equal to a block, while two empty blocks do. Duplicating handle 0
    // gives handle 0 and no error.
    EXPECT_EQ(CMPBLK(m.wa, m.c, a, zero), LFALSE);
    int32_t e1 = m.make(ELDBL, 0), e2 = m.make(ELDBL, 0);
    EXPECT_EQ(CMPBLK(m.wa, m.c, e1, e2), LTRUE);
    int32_t t2 = 0;
    DUPBLK(m.wa, m.c, zero, t2, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(t2, 0);
}

TEST(Memory, DuplicateThatDoesNotFitLeavesNoBlock) {
    Mem m(40);
    int32_t a = m.make(ELINT, 30);
    int32_t t = 0, err = 0;
    int32_t before = m.c.MFREEW;
    // The 30-word copy finds only 10 free words. It fails with err 1 and leaves the free words
    // unchanged.
    DUPBLK(m.wa, m.c, a, t, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(m.c.MFREEW, before);
    expect_consistent(m.c);
}

TEST(Memory, WordCopiesOverlapSafely) {
    int32_t w[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CPYUP(w, 1, 3, 5);   // words 3..7 to 1..5
    // Words 1..5 now hold 3..7, and words 6 and 7 keep their values.
    EXPECT_EQ(std::vector<int32_t>(w, w + 7), (std::vector<int32_t>{3, 4, 5, 6, 7, 6, 7}));
    int32_t v[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // CPYDN counts from the top: the destination ends at word 10 and the source at word 7.
    CPYDN(v, 10, 7, 5);  // words 3..7 to 6..10
    EXPECT_EQ(std::vector<int32_t>(v, v + 10), (std::vector<int32_t>{1, 2, 3, 4, 5, 3, 4, 5, 6, 7}));
    // A count of 0 leaves the words as they are.
    CPYDN(v, 10, 7, 0);
    EXPECT_EQ(v[9], 7);
}

TEST(Memory, BlockAddressForTheHost) {
    Mem m(1000);
    int32_t a = m.make(ELINT, 4), b = m.make(ELINT, 4);
    intptr_t addr = 0;
    GETBLKADDR(m.wa, m.c, b, addr);
    // a takes words 1..4, so b starts at word 5, which is wa + 4 because words are 1-based.
    EXPECT_EQ(addr, reinterpret_cast<intptr_t>(m.wa + 4));
    int32_t none = 17;
    // Handle 17 names no block, so the address is 0.
    GETBLKADDR(m.wa, m.c, none, addr);
    EXPECT_EQ(addr, 0);
    (void)a;
}

TEST(Memory, HeapBuffersGrowInStepsOf32) {
    void* p = nullptr;
    int32_t cap = 1, err = -1;
    GROBUF(ELDBL, cap, p, err);
    EXPECT_EQ(err, 0);
    // Capacities round up to a multiple of 32: 1 becomes 32 and 33 becomes 64, and growth keeps
    // the old elements.
    EXPECT_EQ(cap, 32);
    ASSERT_NE(p, nullptr);
    static_cast<double*>(p)[31] = 2.5;
    cap = 33;
    GROBUF(ELDBL, cap, p, err);
    EXPECT_EQ(cap, 64);
    EXPECT_EQ(static_cast<double*>(p)[31], 2.5);
    intptr_t a = 0;
    LOCADR(p, a);
    EXPECT_EQ(a, reinterpret_cast<intptr_t>(p));
    FREBUF(p);
    // FREBUF nulls the pointer, so the second call receives a null pointer.
    EXPECT_EQ(p, nullptr);
    FREBUF(p);
    EXPECT_EQ(CREALC(p, 16), 0);
    CFREE(p);
}

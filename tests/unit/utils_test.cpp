// Engine utilities: name builders, compact number text, heap sort, hash, text and file helpers,
// and the solver status reset.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include "testhost.h"
#include "core/utils.h"
#include "core/memory.h"
#include "core/tables.h"
#include "core/workarray.h"
#include "core/num2tx.h"
#include "core/status.h"

namespace fs = std::filesystem;

namespace {
// A scratch directory that is the working directory while the fixture lives.
struct InTempDir : ::testing::Test {
    // The directory name carries the process id so that test processes running at once do not
    // share it. TearDown restores the old working directory before removing this one.
    fs::path old, dir;
    void SetUp() override {
        old = fs::current_path();
        dir = fs::temp_directory_path() / ("tavro-utils-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(old);
        fs::remove_all(dir);
    }
    // Binary mode writes "\r\n" and a lone "\r" byte for byte, which the line-end test depends on.
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
};

// The field is filled with '#' and NUM2TX returns the length of the text it set at the field's
// right end. Taking the last n characters yields that text, and any '#' in the result means the
// returned length is larger than the text actually written.
std::string num2tx(double x) {
    testhost::Engine e(1 << 16);
    char f[15];
    std::memset(f, '#', 15);
    int32_t n = NUM2TX(*e.ctx, x, f);
    return std::string(f + 15 - n, n);
}
}  // namespace

// The hash stays between 1 and the table size; the empty name gives 1.
TEST(Utils, HashOfNames) {
    struct Case { const char* name; int32_t size, want; };
    const Case cases[] = {{"A", 997, 345}, {"PLANT", 997, 838}, {"", 997, 1}};
    for (const Case& k : cases) EXPECT_EQ(HASHNM(k.name, k.size), k.want) << k.name;
    // long names and bytes above 127 stay within the table
    const char* odd[] = {"A_VERY_LONG_NAME_OF_THIRTY_TWO_C", "\xE9T\xC9", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"};
    for (const char* s : odd) {
        int32_t h = HASHNM(s, 997);
        EXPECT_GE(h, 1);
        EXPECT_LE(h, 997);
    }
}

// Blanks are squeezed out, the text moves left and the rest of the original length is blanked. len
// returns the kept length. For example, "FLOW( PLANT1, CITY22)" keeps "FLOWPLAN", length 8, with
// the shortened flag set to 1.
TEST(Utils, SqueezedNames) {
    struct Case { const char* in; int32_t len; const char* out; int32_t outlen, shortened; };
    const Case cases[] = {
        {"X( A, B)   ", 11, "X(A,B      ", 5, 0},
        {"FLOW( PLANT1, CITY22)", 21, "FLOWPLAN             ", 8, 1},
        {"COST", 4, "COST", 4, 0},
        {"ABCDEFGH)", 9, "ABCDEFGH ", 8, 0},
        {"AB(C,D,E,FG)", 12, "ABCDE,FG    ", 8, 1},
    };
    for (const Case& k : cases) {
        char buf[64];
        std::memcpy(buf, k.in, k.len);
        int32_t len = k.len, sh = -1;
        SQZNAM(buf, len, sh);
        EXPECT_EQ(std::string(buf, k.len), k.out) << k.in;
        EXPECT_EQ(len, k.outlen) << k.in;
        EXPECT_EQ(sh, k.shortened) << k.in;
    }
}

// The sign is not printed (-42 gives "42"). 1000000 and 1234567.89 stay in plain form, while
// 9999999 and 12345678 take the E form with seven digits. 99.999996 rounds to "100", and NaN
// prints as "*****".
TEST(Utils, CompactNumberText) {
    struct Case { double x; const char* text; };
    const Case cases[] = {
        {-42, "42"}, {0.0000004, "0"}, {0.0000012, ".0000012"}, {12345678, "0.1234568E+08"}, {7, "7"},
        {3.14159265, "3.141593"}, {2.5, "2.5"}, {0.001234, ".001234"}, {1234567.89, "1234568"},
        {123456.94, "123456.9"}, {123456.96, "123457"}, {99.999996, "100"}, {0, "0"},
        {9999999, "0.9999999E+07"}, {2e9, "0.2E+10"}, {std::nan(""), "*****"}, {1000000, "1000000"}, {12, "12"},
    };
    for (const Case& k : cases) EXPECT_EQ(num2tx(k.x), k.text) << k.x;
}

// The number is zero-padded so that prefix and digits fill the width, as in "R0007". A number too
// long for the width is printed whole, not cut, as in "R123456".
TEST(Utils, NumberedNames) {
    testhost::Engine e(1 << 16);
    struct Case { const char* prefix; int32_t width, number; const char* want; };
    const Case cases[] = {{"R", 5, 7, "R0007"}, {"R", 5, 123456, "R123456"}, {"_C", 5, 3, "_C003"}, {"", 3, 12, "012"}};
    for (const Case& k : cases) {
        char out[32];
        std::memset(out, '#', sizeof out);
        NUMNAM(*e.ctx, k.prefix, k.width, k.number, out);
        EXPECT_STREQ(out, k.want);
    }
}

// Positions are 1-based: a from position 2 is {1,2,3} and b from 1 is {1,3,0}. They first differ
// at 2 < 3, giving -1. Comparing only one entry finds 1 = 1 and gives 0.
TEST(Utils, TupleCompare) {
    const int32_t a[] = {9, 1, 2, 3}, b[] = {1, 3, 0};
    EXPECT_EQ(CMPTUP(a, 2, b, 1, 3), -1);
    EXPECT_EQ(CMPTUP(b, 1, a, 2, 3), 1);
    EXPECT_EQ(CMPTUP(a, 2, a, 2, 3), 0);
    EXPECT_EQ(CMPTUP(a, 2, b, 1, 1), 0);
}

// The tuples (2,1), (1,5) and (2,0) sort ascending to (1,5), (2,0), (2,1), whose key positions are
// 3, 5 and 1. The HEAPPP loop shrinks the heap from its full count down to 2.
TEST(Utils, HeapSortOrdersTuples) {
    // tuples (2,1), (1,5), (2,0) at positions 1, 3, 5 of the keys
    const int32_t keys[] = {2, 1, 1, 5, 2, 0};
    int32_t order[] = {1, 3, 5};
    HEAPBD(3, 2, order, keys);
    for (int32_t c = 3; c >= 2; --c) HEAPPP(c, 2, order, keys);
    EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{3, 5, 1}));

    std::mt19937 rng(7);
    for (int32_t count : {0, 1, 2, 17, 200}) {
        std::vector<int32_t> k(static_cast<size_t>(count) * 3), o(count);
        // Keys drawn from -1 to 2 give many ties, so the order check uses <=. The permutation
        // check catches lost or repeated positions, and counts 0 and 1 cover the loops that never
        // run.
        for (auto& v : k) v = static_cast<int32_t>(rng() % 4) - 1;
        for (int32_t i = 0; i < count; ++i) o[i] = 3 * i + 1;
        HEAPBD(count, 3, o.data(), k.data());
        for (int32_t c = count; c >= 2; --c) HEAPPP(c, 3, o.data(), k.data());
        for (int32_t i = 1; i < count; ++i)
            ASSERT_LE(CMPTUP(k.data(), o[i - 1], k.data(), o[i], 3), 0) << "count " << count << " at " << i;
        std::vector<int32_t> sorted = o;
        std::sort(sorted.begin(), sorted.end());
        for (int32_t i = 0; i < count; ++i) ASSERT_EQ(sorted[i], 3 * i + 1);   // a permutation
    }
}

// CATINT appends a blank and then the number. CCUTBL cuts the text at its first blank. CSTRCM
// returns -1, 0 or 1, and ISNAN also counts infinity as not a number.
TEST(Utils, TextHelpers) {
    char t[64] = "X";
    CATINT(t, 50);
    EXPECT_STREQ(t, "X 50");
    std::strcpy(t, "X");
    CATINT(t, -3);
    EXPECT_STREQ(t, "X -3");
    std::strcpy(t, "MY FILE.TXT");
    CCUTBL(t);
    EXPECT_STREQ(t, "MY");
    EXPECT_EQ(LENSTR("abc"), 3);
    EXPECT_EQ(LENSTR(""), 0);
    EXPECT_EQ(CSTRCM("abc", "abd"), -1);
    EXPECT_EQ(CSTRCM("abc", "abc"), 0);
    EXPECT_EQ(CSTRCM("b", "abc"), 1);
    EXPECT_EQ(CSTRCM("a\xE9", "az"), 1);   // bytes compare unsigned
    char line[200];
    std::memset(line, ' ', 200);
    EXPECT_EQ(LENTRM(line), 0);
    std::memcpy(line, "AB C", 4);
    EXPECT_EQ(LENTRM(line), 4);
    EXPECT_EQ(ISNAN(std::nan("")), LTRUE);
    EXPECT_EQ(ISNAN(std::numeric_limits<double>::infinity()), LTRUE);
    EXPECT_EQ(ISNAN(1e30), LFALSE);
}

// CRLF and a lone CR both come back as "\n", and the last line is returned without a line end. The
// next read returns 0, and CFEOF then reports end of file.
TEST_F(InTempDir, LastLineWithoutLineEnd) {
    write("a.txt", "one\r\ntwo\rthree");
    int32_t s = CFOPNM("a.txt", "rt");
    ASSERT_NE(s, 0);
    char buf[64];
    const char* want[] = {"one\n", "two\n", "three"};
    for (const char* w : want) {
        ASSERT_NE(CFGETS(buf, 64, s), 0);
        EXPECT_STREQ(buf, w);
    }
    EXPECT_EQ(CFGETS(buf, 64, s), 0);
    EXPECT_NE(CFEOF(s), 0);
    CFCLOS(s);
}

// A buffer of 5 takes 4 characters and the terminator. The line end has not been reached, so CFEOF
// still reports 0.
TEST_F(InTempDir, LongLineComesInPieces) {
    write("b.txt", "abcdefgh\n");
    int32_t s = CFOPNM("b.txt", "rt");
    char buf[5];
    ASSERT_NE(CFGETS(buf, 5, s), 0);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(CFEOF(s), 0);
    CFCLS2(s);
}

// With s set to 1, the opened file takes CPUTLN's line; with s set to 0, CFGETS reads it back. A
// missing file gives err 1 and s 0. The 0 handle makes CPUTLN return -1 and CFEOF report end of
// file.
TEST_F(InTempDir, OpenWriteAndReadBackNamesWithBlanks) {
    int32_t s = 1, err = -1;
    CFOPEN("my out.txt", s, err);   // the name is used as given, blank and all
    ASSERT_EQ(err, 0);
    ASSERT_NE(s, 0);
    EXPECT_EQ(CPUTLN("hello", s), 0);
    CFCLOS(s);
    EXPECT_EQ(CEXIST("my out.txt"), 1);
    EXPECT_EQ(CEXIST("my"), 0);
    s = 0;
    CFOPEN("my out.txt", s, err);
    ASSERT_EQ(err, 0);
    char buf[16];
    ASSERT_NE(CFGETS(buf, 16, s), 0);
    EXPECT_STREQ(buf, "hello\n");
    CFCLOS(s);
    s = 0;
    CFOPEN("missing.txt", s, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(CFOPNM("missing.txt", "rt"), 0);
    EXPECT_EQ(CPUTLN("x", 0), -1);
    EXPECT_NE(CFEOF(0), 0);
}

// CFULLP resolves ".." and keeps letter case. A buffer too short for the path gives 1 and an empty
// string. SAMEPTH compares the resolved paths; an empty name gives 0 with err 1.
TEST_F(InTempDir, FullPathsAndSamePath) {
    fs::create_directories("sub");
    char p[300];
    ASSERT_EQ(CFULLP(p, "new.txt", 300), 0);   // need not exist
    EXPECT_EQ(std::string(p), (fs::canonical(dir) / "new.txt").string());
    ASSERT_EQ(CFULLP(p, "sub/../Case.TXT", 300), 0);
    EXPECT_EQ(std::string(p), (fs::canonical(dir) / "Case.TXT").string());
    EXPECT_EQ(CFULLP(p, "new.txt", 5), 1);
    EXPECT_STREQ(p, "");
    int32_t err = -1;
    EXPECT_EQ(SAMEPTH("x.dat", "./sub/../x.dat", err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(SAMEPTH("x.dat", "X.DAT", err), 0);   // names are case-sensitive
    EXPECT_EQ(SAMEPTH("", "x.dat", err), 0);
    EXPECT_EQ(err, 1);
}

// Here HROWIV puts row r at position r. With NFIXVR 1 and OBJROW 4, row 3 is reported at 2, and
// row 5, past NUMCON, gives -1. With OBJROW 0, row 3 is reported at 3.
TEST(Utils, RowPositionAmongTheSolversRows) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    int32_t err = 0;
    SIZROW(e.wa, c, 4, err);
    const int32_t inv[] = {1, 2, 3, 4};   // row r sits at position r
    for (int32_t r = 1; r <= 4; ++r) iput(e.wa, c, c.HROWIV, r, inv[r - 1]);
    c.NUMCON = 4;
    c.NFIXVR = 1;
    c.OBJROW = 4;
    EXPECT_EQ(ROWPOS(e.wa, c, 3), 2);
    EXPECT_EQ(ROWPOS(e.wa, c, 1), -1);   // used up by the analyser
    EXPECT_EQ(ROWPOS(e.wa, c, 5), -1);
    c.OBJROW = 0;
    EXPECT_EQ(ROWPOS(e.wa, c, 3), 3);
}

// Of the 16 integer slots, 6 to 9 and 15 keep their 7, slots 4 and 11 become -1 and the rest 0. Of
// the six real slots, 0 and 4 become 0 and the others 1e30.
TEST(Status, ResetKeepsTheLoadCounters) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    for (int32_t& v : c.SLVSTI) v = 7;
    for (double& v : c.SLVSTR) v = 7;
    RSTSTS(c);
    const int32_t want[16] = {0, 0, 0, 0, -1, 0, 7, 7, 7, 7, 0, -1, 0, 0, 0, 7};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c.SLVSTI[i], want[i]) << "slot " << i;
    const double wantr[6] = {0, 1e30, 1e30, 1e30, 0, 1e30};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.SLVSTR[i], wantr[i]) << "slot " << i;
}

// reset runs after the engine is built, so only PRTNUM's lines are recorded. 42 prints as an
// integer, 3.25 with six decimals, and 1.5e12 and -2.5e-5 in E form with seven digits.
TEST(Utils, PrtnumChoosesTheFormByMagnitude) {
    testhost::Engine e;
    testhost::reset();
    for (double v : {42.0, 3.25, 1.5e12, -2.5e-5}) PRTNUM(*e.ctx, e.ctx->SCRUNT, " N =", v);
    const std::vector<std::string> want = {" N =             42", " N =       3.250000",
                                           " N =  0.1500000E+13", " N = -0.2500000E-04"};
    EXPECT_EQ(testhost::state().lines, want);
}

// The int, double and byte are put at different indices of one 64-byte buffer and each reads back
// unchanged. FREBUF releases the buffer and nulls the pointer.
TEST(Utils, ElementAccessorsReadAndWriteHeapBuffers) {
    void* p = nullptr;
    ASSERT_EQ(CREALC(p, 64), 0);
    auto* b = static_cast<unsigned char*>(p);
    IPUT(b, 3, 77);
    DPUT(b, 4, 2.5);
    BPUT(b, 1, 'Z');
    char c = 0;
    BGET(b, 1, c);
    EXPECT_EQ(IGET(b, 3), 77);
    EXPECT_EQ(DGET(b, 4), 2.5);
    EXPECT_EQ(c, 'Z');
    FREBUF(p);
    EXPECT_EQ(p, nullptr);
}

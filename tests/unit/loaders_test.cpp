// Data-section loaders: @TEXT files, member lists, value distribution and @POINTER arguments.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>
#include "bounded.h"
#include "compile_fixture.h"
#include "core/memory.h"
#include "compiler/loaders.h"

namespace {
std::string tmpfile_with(const std::string& text) {
    // The name carries a random suffix. Binary mode keeps the CR LF of the texts as written.
    std::string name = testing::TempDir() + "tavro_rddatf_" + std::to_string(std::rand()) + ".txt";
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

// status is RDDATF's result and ntok the number of tokens read. Values and names come back from
// separate blocks.
struct Read { int32_t status, ntok; std::vector<double> vals; std::vector<std::string> names; };

// kinds gives the kind of each of the n tokens in one record, and e is the expected token count or
// OPENMX. A kind of 4 or 5 marks a name; every other kind marks a number.
Read rddatf(Compiled& m, const std::string& text, int32_t n, int32_t e, std::vector<int32_t> kinds) {
    std::string f = tmpfile_with(text);
    int32_t hk = 0, hv = 0, hn = 0;
    setblk(ELINT, n, m.wa, m.c, hk);
    for (int32_t k = 1; k <= n; ++k) iput(m.wa, m.c, hk, k, kinds[k - 1]);
    Read r{};
    RDDATF(m.wa, m.c, f.c_str(), n, e, hk, hv, hn, r.ntok, r.status);
    int32_t nv = 0, nn = 0;
    // Each token takes the kind of its column, k % n, so with kinds {4, 0} the tokens alternate
    // name, number.
    for (int32_t k = 0; k < r.ntok; ++k) (kinds[k % n] == 4 || kinds[k % n] == 5) ? ++nn : ++nv;
    if (r.status == 0) {
        for (int32_t k = 1; k <= nv; ++k) r.vals.push_back(dget(m.wa, m.c, hv, k));
        // Names sit in 32-character slots; the helper keeps only the first two characters of each,
        // enough for the names used here.
        for (int32_t k = 1; k <= nn; ++k)
            r.names.push_back(std::string(reinterpret_cast<const char*>(blkbase(m.wa, m.c, hn)) + (k - 1) * 32, 2));
    }
    std::remove(f.c_str());
    return r;
}
}  // namespace

TEST(Loaders, TextFileValuesAndCounts) {
    Compiled m({"END"});
    // Blanks, commas, CR and LF all separate tokens. An empty field between two commas adds no
    // value, and blank lines at the end add nothing.
    Read r = rddatf(m, "1, 2,,3\r\n-4\n\n", 1, 4, {0});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.vals, (std::vector<double>{1, 2, 3, -4}));
    // Three numbers where four are expected give status 4, with the expected count in MSGINT[1].
    // Five numbers give status 5.
    r = rddatf(m, "1 2 3\n", 1, 4, {0});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(m.c.MSGINT[1], 4);
    EXPECT_EQ(rddatf(m, "1 2 3 4 5\n", 1, 4, {0}).status, 5);
    r = rddatf(m, "K1 3 K2 4\n", 2, OPENMX, {4, 0});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.names, (std::vector<std::string>{"K1", "K2"}));
    EXPECT_EQ(r.vals, (std::vector<double>{3, 4}));
    // Seven tokens with three per record leave the last record incomplete, which also gives 4.
    EXPECT_EQ(rddatf(m, "A 1 2 B 3 4 C\n", 3, OPENMX, {4, 0, 0}).status, 4);
    // A token that is not a number where one is expected gives 3. A file that does not exist gives
    // 1, and no kinds block is passed.
    EXPECT_EQ(rddatf(m, "1 X 3\n", 1, 3, {0}).status, 3);
    int32_t hv = 0, hn = 0, nt = 0, st = 0;
    RDDATF(m.wa, m.c, "/no/such/file.txt", 1, 1, 0, hv, hn, nt, st);
    EXPECT_EQ(st, 1);
}

// One line of 32 MiB of blanks between numbers is read within 16 MiB: the line is never held
// whole (it is twice what the reader may take).
TEST(Loaders, TextFileLineOfAnyLengthInBoundedMemory) {
    Compiled m({"END"});
    // The process id keeps this file's name apart from other runs.
    const std::string file = testing::TempDir() + "tavro_rddatf_long_" + std::to_string(::getpid());
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        const std::string blanks(1 << 20, ' ');
        std::fputs("1 2 3", f);
        // 32 writes of 1 MiB of blanks make the 32 MiB line. After it, a minus, a tab and a blank
        // before 4 must still read as -4, and the final 5 has no line end.
        for (int k = 0; k < 32; ++k) std::fwrite(blanks.data(), 1, blanks.size(), f);
        std::fputs("-\t 4\n5", f);
        ASSERT_EQ(std::fclose(f), 0);
    }
    int32_t hk = 0;
    setblk(ELINT, 1, m.wa, m.c, hk);
    iput(m.wa, m.c, hk, 1, 0);
    // bounded runs the read with 16 MiB as its second argument. The lambda holds only when all
    // five numbers arrive with the right values.
    EXPECT_EQ(bounded([&] {
        int32_t hv = 0, hn = 0, ntok = 0, status = -1;
        RDDATF(m.wa, m.c, file.c_str(), 1, 5, hk, hv, hn, ntok, status);
        return status == 0 && ntok == 5 && dget(m.wa, m.c, hv, 4) == -4 && dget(m.wa, m.c, hv, 5) == 5;
    }, 16u << 20), 0);
    std::remove(file.c_str());
}

// A FIFO in place of a data file is refused at once, whether or not a program writes into it:
// the open never waits for one.
TEST(Loaders, TextFileFifoRefused) {
    Compiled m({"END"});
    const std::string fifo = testing::TempDir() + "tavro_rddatf_fifo_" + std::to_string(::getpid());
    // Mode 0600 limits the FIFO to the test's user.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int32_t hk = 0;
    setblk(ELINT, 1, m.wa, m.c, hk);
    iput(m.wa, m.c, hk, 1, 0);
    int32_t hv = 0, hn = 0, ntok = 0, status = -1;
    RDDATF(m.wa, m.c, fifo.c_str(), 1, 1, hk, hv, hn, ntok, status);
    EXPECT_EQ(status, 1);
    // Opening a FIFO with O_RDWR does not block, and it keeps a writer attached for the second
    // read.
    const int writer = ::open(fifo.c_str(), O_RDWR);   // a writer is there
    RDDATF(m.wa, m.c, fifo.c_str(), 1, 1, hk, hv, hn, ntok, status);
    EXPECT_EQ(status, 1);
    ::close(writer);
    std::remove(fifo.c_str());
}

TEST(Loaders, SetMembersFromNames) {
    Compiled m({"SETS: S /A B/; U /C D/; D(S, U); P; ENDSETS"});
    ASSERT_EQ(m.msg, 0);
    // ELNAM elements are 8 bytes, so four of them form one 32-byte name slot, which is filled with
    // blanks and then the name.
    auto names = [&](std::vector<std::string> v) {
        int32_t h = 0;
        setblk(ELNAM, static_cast<int32_t>(v.size()) * 4, m.wa, m.c, h);
        char* b = reinterpret_cast<char*>(blkbase(m.wa, m.c, h));
        for (size_t k = 0; k < v.size(); ++k) {
            std::memset(b + k * 32, ' ', 32);
            std::memcpy(b + k * 32, v[k].data(), v[k].size());
        }
        return h;
    };
    // D is derived from S and U, so each of its members takes two names in order.
    int32_t d = m.set("D"), p = m.set("P"), st = -1;
    auto undefine = [&]() {   // the compile generated D over all pairs; start it empty again
        iput(m.wa, m.c, m.c.HNNTRY, d, 0);
        iput(m.wa, m.c, m.c.HINXNT, d, 0);
        iput(m.wa, m.c, m.c.HKSGEN, d, 0);
        iput(m.wa, m.c, m.c.HKSMBL, d, -1);
        m.c.NNDRVL = 0;
    };
    undefine();
    // Three names do not split into pairs, which gives 3. An unknown name gives 4 and leaves that
    // name in MSGTXT.
    SETMEM(m.wa, m.c, d, names({"A", "C", "B"}), 1, 3, st);
    EXPECT_EQ(st, 3);
    SETMEM(m.wa, m.c, d, names({"A", "X"}), 1, 2, st);
    EXPECT_EQ(st, 4);
    EXPECT_EQ(std::string(m.c.MSGTXT, 1), "X");
    undefine();
    // "A D" gives the pair (1, 2) and "B C" gives (2, 1), by position in S and U. Loading D again
    // once it has members gives 2.
    SETMEM(m.wa, m.c, d, names({"A", "D", "B", "C"}), 1, 4, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(m.tuples(d), (std::vector<int32_t>{1, 2, 2, 1}));
    SETMEM(m.wa, m.c, d, names({"A", "D"}), 1, 2, st);
    EXPECT_EQ(st, 2);
    // The two arguments after the names are the first name and the count, so 2, 2 takes X2 and X3
    // for P.
    SETMEM(m.wa, m.c, p, names({"X1", "X2", "X3"}), 2, 2, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(m.members(p), (std::vector<std::string>{"X2", "X3"}));
}

TEST(Loaders, ValuesFixedAndStartValues) {
    Compiled m({"SETS: S /A B C/: X, Y; ENDSETS", "DATA: Y = 1 2 3; ENDDATA"});
    ASSERT_EQ(m.msg, 0);
    int32_t x = m.att("X"), y = m.att("Y");
    const double v[] = {7, 8, 9};
    PUTATV(m.wa, m.c, y, 0, v, 0);   // start values: Y is fixed, keeps its data
    EXPECT_EQ(m.val(m.elem(y, 2)), 2.0);
    // With the last argument 1 the values are data: X takes 9 at its third member, and that
    // member's status becomes VSDATA.
    PUTATV(m.wa, m.c, x, 0, v, 1);
    EXPECT_EQ(m.val(m.elem(x, 3)), 9.0);
    EXPECT_EQ(m.st(m.elem(x, 3)), VSDATA);
}

TEST(Loaders, PointerArguments) {
    Compiled m({"SETS: S /A B C/: X, Y; ENDSETS", "MAX = Z;"});
    ASSERT_EQ(m.msg, 0);
    auto run = [&](std::vector<std::string> args, std::vector<int32_t> items, std::vector<int32_t> kinds,
                   std::vector<double>* out = nullptr) {
        // All arguments go NUL-terminated into one text block. hen holds, for each argument, the
        // offset just past its NUL, so "1" and "2" give 2 and 4.
        int32_t hen = 0, htx = 0, hit = 0, hkd = 0, hv = 0;
        std::string all;
        setblk(ELINT, static_cast<int32_t>(args.size()), m.wa, m.c, hen);
        for (size_t k = 0; k < args.size(); ++k) {
            all += args[k];
            all += '\0';
            iput(m.wa, m.c, hen, static_cast<int32_t>(k) + 1, static_cast<int32_t>(all.size()));
        }
        setblk(ELCHR, static_cast<int32_t>(all.size()), m.wa, m.c, htx);
        std::memcpy(blkbase(m.wa, m.c, htx), all.data(), all.size());
        int32_t n = static_cast<int32_t>(items.size());
        setblk(ELINT, n, m.wa, m.c, hit);
        setblk(ELINT, n, m.wa, m.c, hkd);
        // items are the attribute or scalar indexes; in this test, kind 4 marks the attributes X
        // and Y and kind 0 the scalar Z.
        for (int32_t k = 1; k <= n; ++k) { iput(m.wa, m.c, hit, k, items[k - 1]); iput(m.wa, m.c, hkd, k, kinds[k - 1]); }
        // Only the first six of the 16 doubles are read back.
        setblk(ELDBL, 16, m.wa, m.c, hv);
        int32_t st = -1;
        PTRINP(m.wa, m.c, n, hen, htx, static_cast<int32_t>(args.size()), hit, hkd, hv, st);
        if (out) for (int32_t k = 1; k <= 6; ++k) out->push_back(dget(m.wa, m.c, hv, k));
        return st;
    };
    int32_t x = m.att("X"), y = m.att("Y"), z = m.scl("Z");
    // Without a host table, whole numbers give 0 (3.0000000001 passes) and 2.5 gives 1, as do two
    // arguments for three items. One argument for a scalar followed by an attribute gives 3; one
    // argument each gives 0.
    EXPECT_EQ(run({"1"}, {x, y}, {4, 4}), 0);
    EXPECT_EQ(run({"3.0000000001"}, {x}, {4}), 0);
    EXPECT_EQ(run({"2.5"}, {x}, {4}), 1);
    EXPECT_EQ(run({"1", "2"}, {x, y, z}, {4, 4, 0}), 1);
    EXPECT_EQ(run({"1"}, {z, x}, {0, 4}), 3);
    EXPECT_EQ(run({"1", "2"}, {z, x}, {0, 4}), 0);
    // With the host's table: one pointer for two attributes holds their values member by member
    // and is stored attribute by attribute; a pointer the host does not have, or an array too
    // short for the items, is refused.
    auto& ptr = testhost::state().pointers;
    ptr.active = true;
    ptr.arrays = {{1, 2, 3, 4, 5, 6}, {7, 8}};
    std::vector<double> got;
    // Pointer 1 holds X and Y interleaved by member, as (1, 2), (3, 4), (5, 6); stored per
    // attribute it reads 1, 3, 5 and then 2, 4, 6.
    EXPECT_EQ(run({"1"}, {x, y}, {4, 4}, &got), 0);
    EXPECT_EQ(got, (std::vector<double>{1, 3, 5, 2, 4, 6}));
    // Pointer 2 has two values for X's three members and pointer 3 is not in the table; both give
    // 1.
    EXPECT_EQ(run({"2"}, {x}, {4}), 1);
    EXPECT_EQ(run({"3"}, {z}, {0}), 1);
    // Clearing the host state drops the pointer table for later tests.
    testhost::reset();
}

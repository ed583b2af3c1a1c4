// The spreadsheet link on the test workbook: range names, text ranges, the statuses of the
// member calls, and a write that keeps every other part of the workbook.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>
#include "tavrxl2.h"

namespace {
struct Book {
    std::string path;
    intptr_t h = 0;
    Book() {
        path = (std::filesystem::temp_directory_path() / ("xl" + std::to_string(::getpid()) + ".xlsx")).string();
        std::filesystem::copy_file("../e2e/ole_io.plan.xlsx.in", path, std::filesystem::copy_options::overwrite_existing);
        EXPECT_NE(XLXINIT(&h), 0);
        EXPECT_NE(XLXOPENFILE(&h, path.c_str()), 0);
    }
    ~Book() {
        XLXEXIT(&h);
        std::remove(path.c_str());
    }
};
}  // namespace

TEST(SpreadsheetLink, NamesAndTextRanges) {
    Book b;
    char buf[16];
    int32_t size = sizeof buf, count = 0;
    ASSERT_NE(XLXGETNAMES2(&b.h, buf, &size, &count), 0);
    EXPECT_EQ(count, 10);
    std::vector<char> big(static_cast<size_t>(size) + 1);
    int32_t room = size + 1;
    ASSERT_NE(XLXGETNAMES2(&b.h, big.data(), &room, &count), 0);
    EXPECT_EQ(std::string(big.data()), "CAP");
    const char* text = nullptr;
    int32_t zero = 0;
    ASSERT_NE(XLXREADTEXTRANGE(&b.h, "Sheet1!A1:B2", &zero, &text), 0);
    EXPECT_EQ(std::string(text), "Lyon 10\nnantes 25\n");
    char active[512];
    ASSERT_NE(XLXGETNAMEOFACTIVEWORKBOOK(&b.h, active), 0);
    EXPECT_EQ(std::string(active), b.path);
}

TEST(SpreadsheetLink, MemberStatuses) {
    Book b;
    int32_t cap = 0, w = 32, count = 0, st = -1;
    struct Case { const char* range; int32_t cap, status, count; };
    for (const Case& c : {Case{"CITIES", 2, 2, 3}, Case{"CITIES", 3, 0, 3}, Case{"nosuch", 3, 1, 0},
                          Case{"GAP", 3, 6, 0}, Case{"Nosheet!A1:A2", 3, 1, 0}, Case{"Sheet1!A1:ZZZZ2", 3, 1, 0}}) {
        std::vector<char> buf(static_cast<size_t>(c.cap) * 32);
        cap = c.cap;
        XLXGETSETMEMBERS(&b.h, c.range, buf.data(), &cap, &w, &count, &st);
        EXPECT_EQ(st, c.status) << c.range;
        EXPECT_EQ(count, c.count) << c.range;
    }
}

TEST(SpreadsheetLink, WriteKeepsTheRestAndReadsBack) {
    {
        Book b;
        const char texts[] = "A                               B                               ";
        int32_t n = 2, w = 32, size = 0, st = -1;
        XLXPUTSETMEMBERS(&b.h, "Sheet1!M2:M3", texts, &n, &w, &size, &st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(size, 2);
        double v[] = {1.5, 2};
        int32_t nr = 1, ends[] = {3}, starts[] = {1, 3}, found = 0, mism = 0, moved = 0;
        ASSERT_NE(XLXEXPORT2(&b.h, &nr, "CAP", ends, v, starts, &found, &mism, &moved), 0);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(mism, 1);
        EXPECT_EQ(moved, 2);
        intptr_t h2 = 0;
        XLXINIT(&h2);
        ASSERT_NE(XLXOPENFILE(&h2, b.path.c_str()), 0);
        const char* text = nullptr;
        int32_t zero = 0;
        ASSERT_NE(XLXREADTEXTRANGE(&h2, "Sheet1!A1:C3", &zero, &text), 0);
        EXPECT_EQ(std::string(text), "Lyon 10 1.5\nnantes 25 2\nParis 30 50\n");
        ASSERT_NE(XLXREADTEXTRANGE(&h2, "Sheet1!M2:M3", &zero, &text), 0);
        EXPECT_EQ(std::string(text), "A\nB\n");
        XLXEXIT(&h2);
        XLXEXIT(&h2);   // a released link is left alone
    }
}

// A workbook that cannot be written (here: the file-size limit stops the new copy) reports a
// link failure, and the original file is left as it was, with no temporary file beside it.
TEST(SpreadsheetLink, FailedWriteKeepsTheOriginal) {
    Book b;
    auto bytes = [](const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const std::string before = bytes(b.path);
    ASSERT_FALSE(before.empty());
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* oldsig = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const char texts[] = "A                               ";
    int32_t n = 1, w = 32, size = 0, st = -1;
    XLXPUTSETMEMBERS(&b.h, "Sheet1!M2", texts, &n, &w, &size, &st);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldsig);
    EXPECT_EQ(st, 4);
    EXPECT_EQ(bytes(b.path), before);
    const auto dir = std::filesystem::path(b.path).parent_path();
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().string().rfind(b.path + ".tmp", 0), std::string::npos) << e.path();
}

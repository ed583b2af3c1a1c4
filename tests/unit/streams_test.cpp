// Writers of one file at the same time: each replacing writer's text lands whole (the file is
// one of them, never a mix), and appending writers' texts follow each other, each whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "core/streams.h"

namespace {

constexpr int WRITERS = 8, ROUNDS = 10, LINES = 200;

std::string line(int writer, int round, int k) {
    return "writer " + std::to_string(writer) + " round " + std::to_string(round) + " line " +
           std::to_string(k) + std::string(60, '.') + "\n";
}

// writers - WRITERS processes each write ROUNDS texts of LINES lines into path, opened by open.
void writers(const std::string& path, int32_t (*open)(const char*)) {
    std::vector<pid_t> kids;
    for (int w = 0; w < WRITERS; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            bool ok = true;
            for (int r = 0; r < ROUNDS; ++r) {
                const int32_t id = open(path.c_str());
                ok = ok && id != 0;
                for (int k = 0; id && k < LINES; ++k) std::fputs(line(w, r, k).c_str(), strm_file(id));
                ok = ok && strm_commit(id);
            }
            ::_exit(ok ? 0 : 1);
        }
        kids.push_back(pid);
    }
    for (pid_t k : kids) {
        int st = 0;
        ::waitpid(k, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
}

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l + "\n");
    return out;
}

// block - whether the LINES lines from at are one writer's text of one round, in order.
bool block(const std::vector<std::string>& l, size_t at) {
    if (at + LINES > l.size()) return false;
    int w = -1, r = -1;
    if (std::sscanf(l[at].c_str(), "writer %d round %d", &w, &r) != 2) return false;
    for (int k = 0; k < LINES; ++k)
        if (l[at + k] != line(w, r, k)) return false;
    return true;
}

}  // namespace

TEST(Writers, ConcurrentReplacingAndAppendingLandWhole) {
    const std::string dir = testing::TempDir() + "tavro_writers_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string replaced = dir + "/replaced.txt", appended = dir + "/appended.txt";
    std::ofstream(replaced) << "old\n";
    std::ofstream(appended) << "old\n";
    writers(replaced, [](const char* name) { return strm_open_replace(name); });
    writers(appended, strm_open_append);
    const auto r = lines(replaced);
    EXPECT_EQ(r.size(), static_cast<size_t>(LINES));
    EXPECT_TRUE(block(r, 0));
    const auto a = lines(appended);
    ASSERT_EQ(a.size(), 1u + WRITERS * ROUNDS * LINES);
    EXPECT_EQ(a[0], "old\n");
    for (size_t at = 1; at < a.size(); at += LINES) EXPECT_TRUE(block(a, at)) << "at line " << at;
    size_t left = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) left += e.path().filename().string().rfind(".tavro-", 0) == 0;
    EXPECT_EQ(left, 0u);
    std::filesystem::remove_all(dir);
}

// The console host and the signals of the system: SIGTERM and SIGHUP end the run once the files
// being written are whole, a signal that ends the program takes the temporary files with it, a
// closed pipe on the standard output fails the output, not the session, and SIGINT stops a
// DEBUG and a writer's wait for another writer's lock.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A scratch folder of its own for each run of the host.
struct Scratch {
    std::string dir;
    Scratch() {
        std::string t = testing::TempDir() + "tavsig.XXXXXX";
        dir = mkdtemp(t.data()) ? t : std::string();
    }
    ~Scratch() {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    // temps - the number of temporary files of writers in the folder.
    int temps() const {
        int n = 0;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) n += std::string(e->d_name).rfind(".tavro-", 0) == 0;
            closedir(d);
        }
        return n;
    }
};

// The host in the folder: the script on its standard input (kept open), its output and errors
// into the file "out"; out_fd, when given, is its standard output instead.
struct Host {
    pid_t pid = -1;
    int in = -1;
    Host(const Scratch& s, const std::string& script, int out_fd = -1) {
        int p[2];
        if (pipe(p) != 0) return;
        pid = fork();
        if (pid == 0) {
            if (chdir(s.dir.c_str()) != 0) _exit(127);
            dup2(p[0], 0);
            const int out = open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out_fd >= 0 ? out_fd : out, 1);
            dup2(out, 2);
            close(p[1]);
            execl(TAVRO_BIN, "tavro", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(p[0]);
        in = p[1];
        if (write(in, script.data(), script.size()) != static_cast<ssize_t>(script.size())) {}
    }
    ~Host() {
        if (in >= 0) close(in);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // status - the wait status once it ended; -1 when it has not ended within ten seconds.
    int status() {
        int st = 0;
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                return st;
            }
            usleep(10000);
        }
        return -1;
    }
};

// A model whose output operations write a.txt and then b.txt: while b.txt's lock is held by
// someone else, the host waits there with a.txt's new text in a temporary file.
const char* TWOFILES =
    "MODEL:\nSETS:\n S /1..5/: X;\nENDSETS\nDATA:\n @TEXT('a.txt') = X;\n @TEXT('b.txt') = X;\nENDDATA\n"
    "MAX = @SUM(S: X);\n@FOR(S(I): X(I) <= 2);\nEND\nTERSE\nGO\nSAVE later.tvr\n";

// waitTemp - true once a temporary file shows in the folder (within ten seconds).
bool waitTemp(const Scratch& s) {
    for (int i = 0; i < 1000 && s.temps() == 0; ++i) usleep(10000);
    return s.temps() > 0;
}

// child - the first child process of pid, once one shows (within thirty seconds); -1 when none.
pid_t child(pid_t pid) {
    for (int i = 0; i < 3000; ++i) {
        if (DIR* d = opendir("/proc")) {
            while (dirent* e = readdir(d)) {
                std::istringstream stat(slurp("/proc/" + std::string(e->d_name) + "/stat"));
                std::string name, state;
                pid_t self = 0, parent = 0;
                if (stat >> self >> name >> state >> parent && parent == pid) {
                    closedir(d);
                    return self;
                }
            }
            closedir(d);
        }
        usleep(10000);
    }
    return -1;
}

}  // namespace

// SIGINT while DEBUG searches a model whose set takes minutes to find (a cycle of 1,500 rows,
// each X(I) above the next by at least 1, the last above the first): the search, in a helper
// process of the host, stops at once, DEBUG says that it was interrupted, and the session goes on
// to its end.
TEST(Signals, InterruptStopsDebug) {
    Scratch s;
    Host h(s, "MODEL:\nSETS:\n S /1..1500/: X;\nENDSETS\nMIN = @SUM(S: X);\n"
              "@FOR(S(I) | I #LT# 1500: X(I) - X(I + 1) >= 1);\nX(1500) - X(1) >= 1;\nEND\n"
              "TERSE\nGO\nDEBUG\nQUIT\n");
    ASSERT_GT(child(h.pid), 0);   // the search has begun
    kill(h.pid, SIGINT);
    const int st = h.status();
    ASSERT_TRUE(WIFEXITED(st)) << st;
    const std::string out = slurp(s.at("out"));
    EXPECT_NE(out.find(" The solver was interrupted prior to completion."), std::string::npos) << out;
}

// SIGTERM and SIGHUP in the middle of the output operations: the files are written whole, the
// run ends before the next command with its message and the status of the signal.
TEST(Signals, StopEndsTheRunAfterTheWrites) {
    for (int sig : {SIGTERM, SIGHUP}) {
        Scratch s;
        put(s.at("a.txt"), "old a\n");
        put(s.at("b.txt"), "old b\n");
        const int lock = open(s.at("b.txt").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        Host h(s, TWOFILES);
        ASSERT_TRUE(waitTemp(s));
        kill(h.pid, sig);
        usleep(200000);
        close(lock);
        const int st = h.status();
        ASSERT_TRUE(WIFEXITED(st)) << sig;
        EXPECT_EQ(WEXITSTATUS(st), 128 + sig);
        const std::string a = slurp(s.at("a.txt"));
        EXPECT_EQ(a, slurp(s.at("b.txt")));
        size_t n = 0;
        for (size_t at = 0; (at = a.find(" 2.0000000\n", at)) != std::string::npos; ++at) ++n;
        EXPECT_EQ(n, 5u) << a;
        EXPECT_EQ(access(s.at("later.tvr").c_str(), F_OK), -1);
        EXPECT_EQ(s.temps(), 0);
        const std::string out = slurp(s.at("out"));
        EXPECT_NE(out.find(" The run was asked to stop by a signal and ends here:\n " +
                           std::string(sig == SIGTERM ? "SIGTERM" : "SIGHUP")), std::string::npos) << out;
    }
}

// SIGINT while the output operations wait for the lock that another writer holds on b.txt: the
// wait ends at once (the lock would keep it for five seconds), b.txt's write fails with its
// message and b.txt stays as it was, no temporary file remains. The commands come from a
// command file, where the host does not clear the interrupt between commands: the SAVE after
// the interrupted GO still waits its turn at later.tvr's lock (held a moment longer) and writes
// the model there.
TEST(Signals, InterruptEndsTheWaitForTheLock) {
    Scratch s;
    put(s.at("a.txt"), "old a\n");
    put(s.at("b.txt"), "old b\n");
    put(s.at("later.tvr"), "old later\n");
    put(s.at("run.tvs"), TWOFILES);
    const int lock = open(s.at("b.txt").c_str(), O_RDONLY | O_CLOEXEC);
    const int later = open(s.at("later.tvr").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    ASSERT_EQ(flock(later, LOCK_EX), 0);
    Host h(s, "TAKE run.tvs\nQUIT\n");
    ASSERT_TRUE(waitTemp(s));
    kill(h.pid, SIGINT);
    const std::string failed = " Unable to open file:\n    b.txt\n";
    const auto sent = std::chrono::steady_clock::now();
    while (slurp(s.at("out")).find(failed) == std::string::npos && std::chrono::steady_clock::now() - sent < std::chrono::seconds(10))
        usleep(10000);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3)) << slurp(s.at("out"));
    usleep(300000);   // the SAVE waits for later.tvr meanwhile
    close(later);
    const int st = h.status();
    close(lock);
    ASSERT_TRUE(WIFEXITED(st)) << st;
    EXPECT_EQ(WEXITSTATUS(st), 1);   // a write failed
    EXPECT_EQ(slurp(s.at("b.txt")), "old b\n");
    EXPECT_NE(slurp(s.at("later.tvr")).find("@TEXT('b.txt') = X;"), std::string::npos) << slurp(s.at("out"));
    EXPECT_EQ(s.temps(), 0);
}

// A signal that ends the program in the middle of a write removes the temporary file; the old
// file stays.
TEST(Signals, EndingSignalTakesTheTemporaryFiles) {
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM}) {
        Scratch s;
        put(s.at("a.txt"), "old a\n");
        put(s.at("b.txt"), "old b\n");
        const int lock = open(s.at("b.txt").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        Host h(s, TWOFILES);
        ASSERT_TRUE(waitTemp(s));
        kill(h.pid, sig);
        const int st = h.status();
        close(lock);
        ASSERT_TRUE(WIFSIGNALED(st)) << sig;
        EXPECT_EQ(WTERMSIG(st), sig);
        EXPECT_EQ(s.temps(), 0);
        EXPECT_EQ(slurp(s.at("a.txt")), "old a\n");
    }
}

// Output into a pipe nobody reads: the failure is reported once on the standard error, the rest
// of the script runs, and the run ends with a failure status.
TEST(Signals, ClosedPipeFailsTheOutputNotTheSession) {
    Scratch s;
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    Host h(s, "MODEL:\nMAX = X;\nX < 2;\nEND\nLOOK ALL\nSAVE m.tvr\nLOOK ALL\nQUIT\n", p[1]);
    close(p[1]);
    const int st = h.status();
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_NE(slurp(s.at("m.tvr")).find("MAX = X;"), std::string::npos);
    EXPECT_EQ(slurp(s.at("out")),
              "tavro: the standard output cannot be written (Broken pipe); its text is lost.\n");
}

// The console host at a terminal: the program runs on a pseudo-terminal and is driven as a
// user would type. Lines are edited and recalled (libedit); password answers are never shown
// and never recalled.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

class Terminal {
public:
    explicit Terminal(const std::string& dir = testing::TempDir()) {
        pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm", 1);
            execl(TAVRO_BIN, "tavro", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool started() const { return pid_ > 0; }
    // Reads the program's output until it holds text after the position reached so far; false
    // after a minute without it (it comes at once on a quiet machine; the minute is for a busy one).
    bool expect(const std::string& text) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const size_t at = out_.find(text, seen_);
            if (at != std::string::npos) { seen_ = at + text.size(); return true; }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return false;
            out_.append(buf, static_cast<size_t>(n));
        }
    }
    // drain - takes in whatever the program writes within the given time.
    void drain(int ms) {
        pollfd p{fd_, POLLIN, 0};
        char buf[4096];
        while (poll(&p, 1, ms) > 0) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return;
            out_.append(buf, static_cast<size_t>(n));
        }
    }
    void type(const std::string& keys) { ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
    const std::string& output() const { return out_; }
    void signal(int sig) { kill(pid_, sig); }
    // The program's exit status; -1 when it has not ended a minute on (it is then killed).
    int finish() {
        int status = 0;
        for (int i = 0; i < 6000; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) { pid_ = -1; return status; }
            usleep(10000);
        }
        return -1;
    }

private:
    int fd_ = -1;
    pid_t pid_ = -1;
    std::string out_;
    size_t seen_ = 0;
};

}  // namespace

TEST(Terminal, PasswordsAreNeitherShownNorRecalled) {
    Terminal t;
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.expect(": "));
    t.type("MODEL:\r");
    ASSERT_TRUE(t.expect("? "));
    t.type("MAX = x;\r");
    ASSERT_TRUE(t.expect("? "));
    t.type("x < 3;\r");
    ASSERT_TRUE(t.expect("? "));
    t.type("END\r");
    ASSERT_TRUE(t.expect(": "));
    t.type("HIDE\r");
    ASSERT_TRUE(t.expect("Password?"));
    t.type("sesame1\r");
    ASSERT_TRUE(t.expect("Please reenter password to verify:"));
    t.type("sesame1\r");
    ASSERT_TRUE(t.expect("Model is now hidden."));
    ASSERT_TRUE(t.expect(": "));
    t.type("\x1b[A\r");                       // the line recalled is HIDE, not the password
    ASSERT_TRUE(t.expect("Password?"));
    t.type("sesame1\r");
    ASSERT_TRUE(t.expect("Model is no longer hidden."));
    EXPECT_EQ(t.output().find("sesame1"), std::string::npos);
    ASSERT_TRUE(t.expect(": "));
    t.type("LOOX\x7fK ALL\r");                // a typing error mended with the backspace key
    EXPECT_TRUE(t.expect("1]MAX = x;"));
    ASSERT_TRUE(t.expect(": "));
    t.type("\x04");                            // end of input at the prompt ends the session
    EXPECT_EQ(t.finish(), 0);
}

// Ctrl-C at the prompt drops the line being typed; the session goes on.
TEST(Terminal, InterruptAtThePromptKeepsTheSession) {
    Terminal t;
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.expect(": "));
    t.type("MEM");
    ASSERT_TRUE(t.expect("MEM"));
    usleep(200000);                            // the line editor has the keys
    t.type("\x03");
    ASSERT_TRUE(t.expect(": "));
    t.type("PAGE 0\r");
    EXPECT_TRUE(t.expect("New value:"));
    EXPECT_EQ(t.output().find("Total generator memory"), std::string::npos);
    ASSERT_TRUE(t.expect(": "));
    t.type("QUIT\r");
    EXPECT_EQ(t.finish(), 0);
}

// Every form of HIDE and DBPWD that the engine takes stays out of the history when it carries a
// password: the up arrow, pressed once for each of them, recalls only the line typed before them.
// A tab (typed as Ctrl-V Tab) parts the words as a blank does.
TEST(Terminal, AbbreviatedPasswordCommandsAreNotRecalled) {
    Terminal t;
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.expect(": "));
    t.type("TIME\r");
    ASSERT_TRUE(t.expect("\n: "));                 // the prompt, not the ": " of the times
    const char* forms[] = {"DBP ", "dbpw ", "DBPWD ", "HID ", "hide ", "DBPWDX ", "HIDE\x16\t", "DBPWD\x16\t",
                           "\x16\tdbp\x16\t"};
    for (const char* f : forms) {
        t.type(std::string(f) + "s3cr3t\r");
        ASSERT_TRUE(t.expect("\n: ")) << f;
    }
    t.drain(300);                              // the typed lines' echo is all in
    const size_t mark = t.output().size();
    for (size_t i = 0; i < std::size(forms); ++i) t.type("\x1b[A");
    EXPECT_TRUE(t.expect("TIME"));
    t.drain(300);
    EXPECT_EQ(t.output().find("s3cr3t", mark), std::string::npos) << t.output().substr(mark);
    t.type("\x15QUIT\r");
    EXPECT_EQ(t.finish(), 0);
}

// SIGTERM while the line editor waits at the prompt ends the session with its message and the
// signal's status; so does SIGHUP.
TEST(Terminal, StopSignalAtThePromptEndsTheSession) {
    for (int sig : {SIGTERM, SIGHUP}) {
        Terminal t;
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.expect(": "));
        t.type("MOD");
        t.drain(200);
        t.signal(sig);
        EXPECT_TRUE(t.expect("The run was asked to stop by a signal and ends here:"));
        const int st = t.finish();
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 128 + sig) << st;
    }
}

// Ctrl-C while an integer search runs, with a time limit set that the search does not reach, is
// the user's interrupt (message 95), never the time limit. The model is a market split without
// a point (5 rows of 40 binaries, each row's side half its sum: cbc and glpsol stop at their
// time limits without a point); the signal comes once the solve has begun, which the copies of
// the model that trace level 1 writes just before it show.
TEST(Terminal, InterruptDuringASearchIsTheUsers) {
    std::string dir = testing::TempDir() + "tavro-split-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const char* model =
        "PAGE 0\nSET TIMLIM 600\nTRACE 1\nMODEL:\nSETS: R /1..5/: D; C /1..40/: X; M(R, C): A; ENDSETS\nDATA:\n"
        " D = 789 1057 1019 1045 1006;\n A =\n"
        " 41 19 50 83 6 9 68 12 46 74 7 64 27 4 11 55 53 8 30 11 70 54 7 72 15 28 80 80 74 7 73 74 50 6 28 5 71 17 37 53\n"
        " 18 69 15 73 39 71 87 23 13 74 73 81 24 47 12 70 91 8 72 7 79 26 63 87 68 54 99 40 59 74 58 46 38 31 23 89 99 31 10 73\n"
        " 38 67 63 43 93 57 36 77 9 15 65 53 21 96 43 19 62 53 5 85 9 97 71 73 40 43 88 44 76 63 74 58 8 11 34 60 89 85 8 7\n"
        " 93 89 39 82 73 87 57 36 91 49 85 44 2 59 45 21 78 14 63 7 27 98 36 16 94 31 50 50 63 10 21 57 51 70 35 17 55 70 35 90\n"
        " 53 45 87 48 29 19 10 22 19 29 84 29 1 62 75 23 33 36 0 18 53 68 47 78 72 40 16 88 65 79 83 86 94 6 58 99 87 71 50 50;\n"
        "ENDDATA\n@FOR(R(I): @SUM(C(J): A(I, J) * X(J)) = D(I));\n@FOR(C(J): @BIN(X(J)));\nEND\nGO\n";
    const std::string script = dir + "/split.tvs", copy = dir + "/tavro.mpi";
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(model, f);
    std::fclose(f);
    {
        Terminal t(dir);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.expect(": "));
        t.type("TAKE split.tvs\r");
        struct stat st;
        for (int i = 0; i < 6000 && stat(copy.c_str(), &st) != 0; ++i) t.drain(10);   // (the trace fills the terminal)
        ASSERT_EQ(stat(copy.c_str(), &st), 0) << t.output();
        t.signal(SIGINT);
        EXPECT_TRUE(t.expect("The solver was interrupted prior to completion."));
        EXPECT_EQ(t.output().find("time limit"), std::string::npos) << t.output();
        ASSERT_TRUE(t.expect(": "));
        t.type("QUIT\r");
        EXPECT_EQ(t.finish(), 0);
    }
    for (const char* name : {"split.tvs", "tavro.mps", "tavro.pvx", "tavro.mpi"}) std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}

// The configuration file "TAVRO.CNF" and the option hand-over.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "core/config.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "core/params.h"
#include "testhost.h"

namespace fs = std::filesystem;

namespace {

using testhost::messages;

// Every written file starts with this heading, and its lines end with CR LF.
const std::string kHead = "! TAVRO Custom Configuration Data:\r\n";


// Binary mode keeps each CR LF byte for byte, in reading and in writing.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

// Each test gets its own directory tree under the temp directory, named by process id and test
// name. a is passed as the program directory and b as the working one.
struct Config : ::testing::Test {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    fs::path root, a, b;
    int32_t maxlen = 260;
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("tavro-cnf-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        a = root / "prog";
        b = root / "work";
        fs::create_directories(a);
        fs::create_directories(b);
        // Clears the messages and lines the host captured.
        testhost::reset();
    }
    void TearDown() override { fs::remove_all(root); }
    // The status is preset to -9, so a call that leaves it untouched fails the assertion.
    void set(const char* key, int32_t iv, double rv) {
        int32_t st = -9;
        SETPAR(c, key, iv, rv, st);
        ASSERT_EQ(st, 0) << key;
    }
    int32_t put() {
        int32_t st = -9;
        // maxlen bounds the directory strings; PathsJoinWithASlash shows the 255 limit on the
        // joined path.
        PUTCONFIG(c, a.c_str(), b.c_str(), maxlen, st);
        return st;
    }
    // Message headers on the screen, no dialog.
    void nodialog() { set("ERRDLG", 0, 0); }
    // Reads the given file contents from directory B only; returns the error count.
    int32_t get(const std::string& bytes, int32_t* found = nullptr) {
        spit(b / "TAVRO.CNF", bytes);
        int32_t f = -9, errs = -9;
        GETCONFIG(c, a.c_str(), b.c_str(), maxlen, f, errs);
        if (found) *found = f;
        return errs;
    }
};

TEST_F(Config, DefaultsWriteOnlyTheHeading) {
    // With every parameter at its default only the heading is written. It goes into the working
    // directory, and nothing goes into the program directory.
    EXPECT_EQ(put(), 0);
    EXPECT_EQ(slurp(b / "TAVRO.CNF"), kHead);
    EXPECT_FALSE(fs::exists(a / "TAVRO.CNF"));
}

TEST_F(Config, ChangedParametersWriteInNumberOrder) {
    set("LINLEN", 80, 0);
    set("ILFTOL", 0, 1e-5);
    EXPECT_EQ(put(), 0);
    // ILFTOL is parameter 1 and LINLEN is parameter 22, so ILFTOL is written first although it was
    // set second. 1e-5 is held as a float and shows as 0.99999997E-05.
    EXPECT_EQ(slurp(b / "TAVRO.CNF"), kHead + "ILFTOL=  0.99999997E-05\r\nLINLEN=  80\r\n");
}

TEST_F(Config, RealLinesTakeTheGeneralForm) {
    // A value whose 8-digit rounding lies from 0.1 up to 1e8 is written fixed with four trailing
    // blanks; any other value, zero included, is written in exponent form. So 12345678 shows as
    // "12345678." and 1e8 as 0.10000000E+09.
    struct { const char* key; int32_t iv; double rv; const char* line; } cases[] = {
        {"RCTLIM", 0, 0.5, "RCTLIM=  0.50000000    "},
        {"GLBVBD", 0, 1.5, "GLBVBD=   1.5000000    "},
        {"LNBIGM", 0, 12345678, "LNBIGM=   12345678.    "},
        {"LNBIGM", 0, 1e8, "LNBIGM=  0.10000000E+09"},
        {"ILFTOL", 0, 0, "ILFTOL=  0.00000000E+00"},
        {"ILFTOL", 0, 0.1, "ILFTOL=  0.10000000    "},
        {"HURDLE", 1, -3, "HURDLE=  -3.0000000    "},
        {"HURDLE", 1, -0.05, "HURDLE= -0.50000001E-01"},
        {"HURDLE", 1, 0, "HURDLE=  0.00000000E+00"},
    };
    for (const auto& k : cases) {
        // DEFPAR resets all parameters, so each case writes exactly one changed line.
        DEFPAR(c);
        set(k.key, k.iv, k.rv);
        ASSERT_EQ(put(), 0);
        EXPECT_EQ(slurp(b / "TAVRO.CNF"), kHead + k.line + "\r\n") << k.key;
    }
    DEFPAR(c);
    set("HURDLE", 0, 7);   // off: no line whatever the value
    ASSERT_EQ(put(), 0);
    EXPECT_EQ(slurp(b / "TAVRO.CNF"), kHead);
}

TEST_F(Config, WrittenValuesReadBackExactly) {
    set("LINLEN", 120, 0);
    set("ITRLIM", 2147483640, 0);
    set("ERRDLG", 0, 0);
    set("FLFTOL", 0, 0.1);
    set("IPTOLR", 0, 1);
    set("GLBVBD", 0, 1e30);
    set("LNDLTA", 0, 3.14159265);
    set("HURDLE", 1, -12.75);
    // The saved and working values are copied before the round trip. DEFPAR then clears them, so
    // the reread must restore them.
    const CtxParVal saved = c;
    const CtxParams savedwork = parwrk(c);
    ASSERT_EQ(put(), 0);
    DEFPAR(c);
    int32_t found = 0, errs = -1;
    GETCONFIG(c, a.c_str(), b.c_str(), maxlen, found, errs);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(errs, 0);
    // The check compares bytes, so the written text must reproduce the same bits after rounding.
    EXPECT_EQ(std::memcmp(c.PARVLI, saved.PARVLI, sizeof saved.PARVLI), 0);
    EXPECT_EQ(std::memcmp(c.PARVLR, saved.PARVLR, sizeof saved.PARVLR), 0);
    EXPECT_EQ(parwrk(c).LNDLTA, savedwork.LNDLTA);
    EXPECT_EQ(parwrk(c).HURDLF, 1);
}

TEST_F(Config, ReaderAcceptsEveryLineEndAndFreeForm) {
    // Name and value may be separated by "=", ":" or a blank. A "+" sign is allowed and text after
    // the number is ignored. LINLEN's default is 76.
    struct { const char* bytes; int32_t linlen, terseo, errors; } cases[] = {
        {"LINLEN=  80\r\n", 80, 0, 0},
        {"LINLEN 81\n", 81, 0, 0},
        {"LINLEN=82\r", 82, 0, 0},
        {"LINLEN:  83", 83, 0, 0},
        {"LINLEN=  +84 trailing words\n", 84, 0, 0},
        {"linlen=  90\r\nTERSEO=  1\r\n", 76, 1, 0},                    // lower case is not a keyword
        {"! heading\r\n\r\nLINLEN=  70\r\nLINLEN=  71\r\n", 71, 0, 0},  // the later line wins
        {"LINLEN=  70\rTERSEO=  1\nLINLEN=  72\r\n", 72, 1, 0},          // mixed line ends
        {"LINLEN=\r\nTERSEO=  1\r\n", 76, 0, 1},                        // no value: the file ends there
        {"LINLEN=  500\r\nTERSEO=  1\r\n", 76, 1, 1},                   // refused (129), reading goes on
        {"LINLEN=  8x\r\nTERSEO=  1\r\n", 76, 1, 1},                    // a bad number
        {"LINLEN=  80.5\r\nTERSEO=  1\r\n", 76, 1, 1},                  // not an integer
        {"TERSEO=  1\r\nLINLEN=  99999999999\r\n", 76, 1, 1},           // beyond 32 bits
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bytes);
        // Each case starts from the defaults, with messages shown on the screen and an empty
        // message capture.
        DEFPAR(c);
        nodialog();
        testhost::reset();
        EXPECT_EQ(get(k.bytes), k.errors);
        EXPECT_EQ(parwrk(c).LINLEN, k.linlen);
        EXPECT_EQ(parwrk(c).TERSEO, k.terseo);
    }
}

TEST_F(Config, RealAndHurdleLines) {
    nodialog();
    // ILFTOL accepts a D exponent. RCTLIM -0.5 is the one refused line, so the error count is 1
    // and RCTLIM keeps its default of 0.75.
    EXPECT_EQ(get("HURDLE=  12.5\r\nILFTOL=  1.5D-3\r\nRCTLIM=  -0.5\r\nCUTOFF=  2E-6\r\n"), 1);
    EXPECT_EQ(parwrk(c).HURDLF, 1);
    EXPECT_EQ(parwrk(c).HURDLE, 12.5f);
    EXPECT_EQ(parwrk(c).ILFTOL, 1.5e-3f);
    EXPECT_EQ(parwrk(c).RCTLIM, 0.75f);   // below its minimum: refused
    EXPECT_EQ(parwrk(c).CUTOFF, 2e-6f);
    EXPECT_EQ(messages(), std::vector<int>{129});
}

TEST_F(Config, BadLineReports129ThenTheStartUp132) {
    nodialog();
    int32_t found = 0;
    const int32_t errs = get("! TAVRO Custom Configuration Data:\r\nLINLEN=  500\r\n", &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(errs, 1);
    // The reader reports 129 itself; 132 is raised by hand here, as the start-up would raise it.
    if (errs > 0) errmsh(e.wa, c, 132);   // as the start-up reports a configuration with errors
    EXPECT_EQ(messages(), (std::vector<int>{129, 132}));
    EXPECT_EQ(c.LASTMSG, 132);
    // 500 is above LINLEN's upper bound of 200, so the default 76 stays.
    EXPECT_EQ(parwrk(c).LINLEN, 76);
}

TEST_F(Config, WorkingDirectoryWinsOverProgramDirectory) {
    // Both files are read. b's LINLEN 90 overrides a's 70, while a's TERSEO 1 survives.
    spit(a / "TAVRO.CNF", kHead + "LINLEN=  70\r\nTERSEO=  1\r\n");
    spit(b / "TAVRO.CNF", kHead + "LINLEN=  90\r\n");
    int32_t found = 0, errs = -1;
    GETCONFIG(c, a.c_str(), b.c_str(), maxlen, found, errs);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(errs, 0);
    EXPECT_EQ(parwrk(c).LINLEN, 90);
    EXPECT_EQ(parwrk(c).TERSEO, 1);
}

TEST_F(Config, MissingFilesAreNoError) {
    int32_t found = -1, errs = -1;
    // With no file in either directory, found is 0 and nothing counts as an error.
    GETCONFIG(c, a.c_str(), b.c_str(), maxlen, found, errs);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(errs, 0);
    EXPECT_EQ(parwrk(c).LINLEN, 76);
}

TEST_F(Config, BothFilesWithErrorsCountTwice) {
    // 1 is below LINLEN's lower bound of 64, so each file counts one error.
    spit(a / "TAVRO.CNF", "LINLEN=  1\r\n");
    spit(b / "TAVRO.CNF", "LINLEN=  1\r\n");
    int32_t found = 0, errs = 0;
    GETCONFIG(c, a.c_str(), b.c_str(), maxlen, found, errs);
    EXPECT_EQ(errs, 2);
}

TEST_F(Config, ReaderKeepsUnsavedWorkingChanges) {
    // A working value changed without SAVPAR is not overwritten by a file that does not name it.
    parwrk(c).TERSEO = 1;   // as the TERSE command does
    get("LINLEN=  80\r\n");
    EXPECT_EQ(parwrk(c).TERSEO, 1);
    EXPECT_EQ(parwrk(c).LINLEN, 80);
}

TEST_F(Config, WriterSavesWorkingChangesFirst) {
    // Both working changes appear in the written file, with no SAVPAR call first.
    parwrk(c).LINLEN = 100;   // as the WIDTH command does, without SAVPAR
    parwrk(c).TERSEO = 1;
    EXPECT_EQ(put(), 0);
    EXPECT_EQ(slurp(b / "TAVRO.CNF"), kHead + "LINLEN=  100\r\nTERSEO=  1\r\n");
}

TEST_F(Config, WriterFallsBackToTheProgramDirectory) {
    const fs::path gone = root / "missing";
    int32_t st = -9;
    // With the working directory missing, the file goes to the program directory. With both
    // missing, the status is -1.
    PUTCONFIG(c, a.c_str(), gone.c_str(), maxlen, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(slurp(a / "TAVRO.CNF"), kHead);
    PUTCONFIG(c, gone.c_str(), gone.c_str(), maxlen, st);
    EXPECT_EQ(st, -1);
}

TEST_F(Config, PathsJoinWithASlash) {
    std::string p;
    // An empty directory gives the bare name, a trailing slash is not doubled, and the directory
    // ends at its first NUL.
    EXPECT_TRUE(CNFPATH("", 260, "TAVRO.CNF", p));
    EXPECT_EQ(p, "TAVRO.CNF");
    EXPECT_TRUE(CNFPATH("/opt/Tv", 260, "TAVRO.CNF", p));
    EXPECT_EQ(p, "/opt/Tv/TAVRO.CNF");
    EXPECT_TRUE(CNFPATH("/opt/Tv/", 260, "TAVRO.CNF", p));
    EXPECT_EQ(p, "/opt/Tv/TAVRO.CNF");
    EXPECT_TRUE(CNFPATH("dir\0ignored", 260, "TAVRO.CNF", p));
    EXPECT_EQ(p, "dir/TAVRO.CNF");
    const char nonul[4] = {'a', 'b', 'c', 'd'};
    EXPECT_FALSE(CNFPATH(nonul, 4, "TAVRO.CNF", p));   // no NUL within the maximum length
    // 250 characters + "/" + 9 characters makes 260, which exceeds 255. 245 + 1 + 9 is exactly
    // 255.
    const std::string longdir(250, 'x');
    EXPECT_FALSE(CNFPATH(longdir.c_str(), 260, "TAVRO.CNF", p));   // longer than 255
    EXPECT_TRUE(CNFPATH(longdir.substr(0, 245).c_str(), 260, "TAVRO.CNF", p));
    EXPECT_EQ(p.size(), 255u);
}

TEST_F(Config, NameIsCaseSensitive) {
    // Only the exact name TAVRO.CNF is looked for.
    spit(b / "tavro.cnf", "LINLEN=  80\r\n");
    int32_t found = -1, errs = -1;
    GETCONFIG(c, a.c_str(), b.c_str(), maxlen, found, errs);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(parwrk(c).LINLEN, 76);
}

TEST_F(Config, HandOverGivesTableAndCurrentValues) {
    CTAVROTolerances t{};
    // count goes in as the capacity of the arrays and comes back as NPARMS.
    t.count = 100;
    set("HURDLE", 1, 4.5);
    parwrk(c).LINLEN = 90;   // a working change reaches the snapshot
    RETTOLS(c, t.count, t.type, t.fvalue, t.fdefault, t.flower, t.fupper, t.ivalue, t.idefault,
            t.ilower, t.iupper);
    EXPECT_EQ(t.count, NPARMS);
    // Rows use 1-based parameter numbers. Row 16 is HURDLE as on/off, with its value in fvalue and
    // its flag in ivalue. Row 22 is LINLEN with the working 90, default 76 and range 64 to 200.
    struct { int n, type; float fv, fd, fl, fu; int32_t iv, id, il, iu; } rows[] = {
        {1, PTREAL, 3e-6f, 3e-6f, 0, -1, 0, 0, 0, 0},
        {5, PTREAL, 8e-6f, 8e-6f, 0, 1, 0, 0, 0, 0},
        {16, PTONOF, 4.5f, 0, 1, -1, 1, 0, 0, 1},
        {22, PTINT, 0, 0, 0, 0, 90, 76, 64, 200},
        {9, PTINT, 0, 0, 0, 0, 0, 0, 0, -1},
        {87, PTINT, 0, 0, 0, 0, 1, 1, 0, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.n);
        const int i = r.n - 1;
        EXPECT_EQ(t.type[i], r.type);
        EXPECT_EQ(t.fvalue[i], r.fv);
        EXPECT_EQ(t.fdefault[i], r.fd);
        EXPECT_EQ(t.flower[i], r.fl);
        EXPECT_EQ(t.fupper[i], r.fu);
        EXPECT_EQ(t.ivalue[i], r.iv);
        EXPECT_EQ(t.idefault[i], r.id);
        EXPECT_EQ(t.ilower[i], r.il);
        EXPECT_EQ(t.iupper[i], r.iu);
    }
    // t was zero-initialized, so the slot just past NPARMS still reads 0.
    EXPECT_EQ(t.type[NPARMS], 0);   // beyond the count: untouched
}

TEST_F(Config, TakeBackKeepsValuesWithinBounds) {
    CTAVROTolerances t{};
    t.count = 100;
    RETTOLS(c, t.count, t.type, t.fvalue, t.fdefault, t.flower, t.fupper, t.ivalue, t.idefault,
            t.ilower, t.iupper);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    t.ivalue[22 - 1] = 500;    // LINLEN above 200
    t.ivalue[27 - 1] = 10;     // WNLINE below 200
    t.ivalue[9 - 1] = -5;      // ITRLIM below 0
    t.ivalue[10 - 1] = 2147483647;   // TIMLIM above the open-count marker
    t.fvalue[5 - 1] = 2.0f;    // RELINT above 1
    t.fvalue[1 - 1] = -1.0f;   // ILFTOL below 0
    t.fvalue[2 - 1] = nan;     // FLFTOL: kept
    t.fvalue[82 - 1] = 3e38f;  // GLBVBD above the engine's infinity
    t.ivalue[16 - 1] = 7;      // HURDLE flag
    t.fvalue[16 - 1] = -2.5f;  // HURDLE value: no bounds
    t.ivalue[23 - 1] = 1;      // TERSEO within bounds
    // The 5 stored at ivalue[95] does not show up in PARVLI, as the check below confirms.
    t.count = 200;             // more than the table holds
    t.ivalue[95] = 5;
    RECTOLS(c, t.count, t.fvalue, t.ivalue);
    // Out-of-range values are clamped to the nearest bound: 500 to 200, 10 up to 200, -5 to 0, 2
    // to 1, -1 to 0, 3e38 down to 1e30, and the flag 7 to 1.
    EXPECT_EQ(parwrk(c).LINLEN, 200);
    EXPECT_EQ(parwrk(c).WNLINE, 200);
    EXPECT_EQ(parwrk(c).ITRLIM, 0);
    EXPECT_EQ(parwrk(c).TIMLIM, 2147483640);
    EXPECT_EQ(parwrk(c).RELINT, 1.0f);
    EXPECT_EQ(parwrk(c).ILFTOL, 0.0f);
    // The NaN is not taken, so FLFTOL keeps its prior 1e-7.
    EXPECT_EQ(parwrk(c).FLFTOL, 1e-7f);
    EXPECT_EQ(parwrk(c).GLBVBD, 1e30f);
    EXPECT_EQ(parwrk(c).HURDLF, 1);
    EXPECT_EQ(parwrk(c).HURDLE, -2.5f);
    EXPECT_EQ(parwrk(c).TERSEO, 1);
    EXPECT_EQ(c.PARVLI[96], 0);   // unused slots stay 0

    // A negative count takes nothing. A count of 22 takes parameters 1 to 22, which reaches
    // LINLEN.
    int32_t none = -3;
    t.ivalue[22 - 1] = 100;
    RECTOLS(c, none, t.fvalue, t.ivalue);
    EXPECT_EQ(parwrk(c).LINLEN, 200);
    int32_t some = 22;
    RECTOLS(c, some, t.fvalue, t.ivalue);
    EXPECT_EQ(parwrk(c).LINLEN, 100);
}

}  // namespace

namespace {
// The rounded value, not the raw one, decides between the two forms.
TEST(ConfigNumbers, RoundingDecidesTheForm) {
    // These cases call fmt_gexp with width 16 and 8 digits. 99999999.5 rounds to 1.0000000E+08 and
    // so takes exponent form although it is below 1e8. 0.0999999999 rounds up to 0.1 and stays
    // fixed, while 0.09999999 does not round up.
    struct { double v; const char* text; } cases[] = {
        {99999999.5, "  0.10000000E+09"},
        {99999994.0, "   99999994.    "},
        {0.0999999999, "  0.10000000    "},
        {0.09999999, "  0.99999990E-01"},
        {-123.456, "  -123.45600    "},
        {9.999999999, "   10.000000    "},
    };
    for (const auto& k : cases) EXPECT_EQ(fmt_gexp(k.v, 16, 8), k.text) << k.v;
}
}  // namespace

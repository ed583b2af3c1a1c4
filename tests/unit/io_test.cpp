// Line input and output: reading from the host, its script and command files; writing with
// paging, width and diversion; the command-source and diversion stacks.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "core/ctx_params.h"
#include "core/io.h"
#include "core/streams.h"
#include "testhost.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh test-host engine and its own empty temporary directory. TearDown undoes
// any output diversion and closes every command file still stacked, so nothing leaks into the next
// test. With quit_when_empty set, a read from a host with no scripted input left gives a quit
// rather than waiting.
class Io : public ::testing::Test {
protected:
    testhost::Engine e;
    // Every routine under test reads and writes this context, so the tests inspect its fields
    // directly.
    TVRTYPE& c = *e.ctx;
    fs::path dir;

    void SetUp() override {
        testhost::reset();
        testhost::state().quit_when_empty = true;
        // The process id and the test name keep concurrent runs and different tests apart. The
        // remove_all call clears anything left under the same name before the directory is made
        // again.
        dir = fs::temp_directory_path() / ("tavro_io_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A known width of 76 is needed by the cutting tests. A page length of 0 turns paging off,
        // so no "more" call happens unless a test sets LENPAG; PagingWithMore shows zero never
        // pages.
        parwrk(c).LINLEN = 76;
        parwrk(c).LENPAG = 0;
    }
    void TearDown() override {
        // The diversion is reverted before the directory is removed, so its file is closed first.
        // The take stack is then popped from the top, closing each stream.
        RVRTOUT(c);
        while (c.TAKDEP > 0) { strm_close(c.TAKSTK[c.TAKDEP - 1]); --c.TAKDEP; }
        fs::remove_all(dir);
    }
    // The file is written in binary mode, so "\r\n" and lone "\r" reach it unchanged. The
    // temporary ofstream is destroyed at the end of the statement, which flushes and closes the
    // file before the path is returned to TAKE.
    std::string file(const std::string& name, const std::string& bytes) {
        std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string slurp(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // What the command interpreter does before it reads a command.
    void next_command() { c.RSPFLG = 0; c.CMDLEN = 0; c.CMDPOS = 0; c.PAGCNT = 0; }
    // Reads with the context's current prompt. After the read, CMDLIN holds the line, upcased or
    // not according to the mode, and CMDRAW holds the copy as typed.
    void read(int32_t mode = GLCMD) { GETLIN(c, c.PRMCUR, 1, mode); }
    // Only the first CMDLEN characters count. Whatever lies past them in the buffer is ignored.
    std::string line() const { return std::string(c.CMDLIN, static_cast<size_t>(c.CMDLEN)); }
    std::string typed() const { return std::string(c.CMDRAW, static_cast<size_t>(c.CMDLEN)); }
};

// ---- reading ------------------------------------------------------------------------------

TEST_F(Io, UpcasesWithPositionAndKeepsTypedCopy) {
    // from_file selects between a one-line command file pushed by TAKE and a line from the host.
    // pos is the expected 1-based CMDPOS of the first non-blank character. For "\tgo\t", the
    // leading tab becomes a blank and the trailing one is cut, giving " GO" with pos 2 and length
    // 3.
    struct Case { bool from_file; int32_t mode; const char* text; const char* want; int32_t pos; };
    const Case cases[] = {
        {true, GLCMD, "  take x.txt", "  TAKE X.TXT", 3},
        {false, GLCMD, "  take x.txt", "  TAKE X.TXT", 3},
        {true, GLTEXT, "  max = 2*x;", "  max = 2*x;", 3},
        {false, GLSECCMD, "Pass Word", "PASS WORD", 1},
        {false, GLSECTXT, "Pass Word", "Pass Word", 1},
        {true, GLCMD, "\tgo\t", " GO", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // The same file name is rewritten for each case. The previous case has already popped it.
        if (k.from_file) TAKE(e.wa, c, file("in.tvs", std::string(k.text) + "\n").c_str());
        else testhost::state().input = {k.text};
        next_command();
        read(k.mode);
        EXPECT_EQ(line(), k.want);
        EXPECT_EQ(c.CMDPOS, k.pos);
        EXPECT_EQ(c.CMDLEN, static_cast<int32_t>(std::string(k.want).size()));
        std::string as_typed(k.text);
        // CMDRAW also holds tabs as blanks. It is compared only up to CMDLEN, so the trailing part
        // that was cut does not matter.
        for (char& ch : as_typed) if (ch == '\t') ch = ' ';
        EXPECT_EQ(typed(), as_typed.substr(0, static_cast<size_t>(c.CMDLEN)));
        // A second read reaches end of file and pops the file. INPUNT returns to 0, so the next
        // case starts from the host.
        if (k.from_file) { next_command(); read(); EXPECT_EQ(c.INPUNT, 0); }
    }
}

TEST_F(Io, CommentsSkippedForCommandsKeptForText) {
    struct Case { int32_t mode; const char* want; };
    // In command mode, lines starting with '!' are skipped, indented ones too, so "mem" arrives.
    // In text mode the first comment line comes back untouched. Both give CMDPOS 1.
    const Case cases[] = {{GLCMD, "MEM"}, {GLTEXT, "! note"}};
    for (const Case& k : cases) {
        testhost::state().input = {"! note", "  ! more", "mem"};
        next_command();
        read(k.mode);
        EXPECT_EQ(line(), k.want);
        EXPECT_EQ(c.CMDPOS, 1);
    }
}

TEST_F(Io, CommandFileLineEndsNeverReachTheCommand) {
    // Lines are tested ending in CRLF, LF and a lone CR. The text also ends in a comment with no
    // line end.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(eol)));
        std::string text = std::string("! first comment") + eol + "  ! second" + eol + "look all" + eol +
                           eol + "take b.tvs" + eol + "! trailing";
        TAKE(e.wa, c, file("c.tvs", text).c_str());
        next_command(); read();
        EXPECT_EQ(line(), "LOOK ALL");
        next_command(); read();
        EXPECT_EQ(c.CMDLEN, 0);                 // the empty line
        next_command(); read();
        EXPECT_EQ(line(), "TAKE B.TVS");
        EXPECT_EQ(typed(), "take b.tvs");
        // Both buffers are searched over their whole capacity, not just CMDLEN, so no carriage
        // return may be left anywhere.
        EXPECT_EQ(std::string(c.CMDLIN, CMDCAP).find('\r'), std::string::npos);
        EXPECT_EQ(std::string(c.CMDRAW, CMDCAP).find('\r'), std::string::npos);
        next_command(); read();                 // only the comment is left: end of file
        EXPECT_EQ(c.CMDLEN, 0);
        EXPECT_EQ(c.INPUNT, 0);
        EXPECT_EQ(c.TAKDEP, 0);
    }
}

// A line longer than 199 characters arrives as two lines, the first 199 characters and the
// rest; one too long for two lines is no command text: message 49 with the file's name, and the
// file is left.
TEST_F(Io, OverlongCommandFileLineIsSplitInTwo) {
    struct Case { size_t len; int32_t first, second; };
    // Example: 250 characters give 199 and then 51, and 200 give 199 and then a one-character
    // piece "Z". 398 is the most that still fits in two pieces, and 199 or fewer stay whole.
    const Case cases[] = {{250, 199, 51}, {200, 199, 1}, {199, 199, 0}, {198, 198, 0}, {398, 199, 199}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.len);
        std::string body(k.len - 1, 'a');
        body += 'z';
        TAKE(e.wa, c, file("long.tvs", body + "\r\nnext\r\n").c_str());
        c.LASTMSG = -1;
        next_command(); read();
        EXPECT_EQ(c.CMDLEN, k.first);
        if (k.second > 0) {
            next_command(); read();
            // The second piece is upcased like any command. It ends in the 'Z' that marks the last
            // character of the long line, which shows nothing was lost at the split.
            EXPECT_EQ(line(), std::string(static_cast<size_t>(k.second - 1), 'A') + "Z");
        }
        // Splitting raises no message.
        EXPECT_EQ(c.LASTMSG, -1);
        next_command(); read();
        EXPECT_EQ(line(), "NEXT");
        next_command(); read();
        EXPECT_EQ(c.INPUNT, 0);
    }
    // a line too long for two pieces: no piece of it runs
    const std::string name = file("long.tvs", std::string(399, 'b') + "\nnext\n");
    TAKE(e.wa, c, name.c_str());
    next_command(); read();
    EXPECT_EQ(c.LASTMSG, 49);
    EXPECT_EQ(std::string(c.MSGTXT, name.size()), name);
    EXPECT_EQ(c.CMDLEN, 0);
    EXPECT_EQ(c.TAKDEP, 0);
}

// Bytes that no text file holds stop the file with message 49; an endless file of them too.
// The bytes 30 and 31 of scrambled model lines, TAB, FF and the DOS end mark are text.
TEST_F(Io, BinaryCommandFileIsAReadError) {
    // All eight bytes before the line end are kept in text mode, so CMDLEN is 8 and no message is
    // raised.
    TAKE(e.wa, c, file("text.tvs", std::string("a\x1e\x1f\t\f\x1a\xe9z\n")).c_str());
    c.LASTMSG = -1;
    next_command(); read(GLTEXT);
    EXPECT_EQ(c.CMDLEN, 8);
    EXPECT_EQ(c.LASTMSG, -1);
    // This read drains the file's end so the stack is empty before the loop.
    next_command(); read();
    // The first source has a good first line and bad bytes on its second. /dev/zero never ends and
    // holds only NUL bytes. An outer file is pushed under each, so an error must pop only the bad
    // one.
    for (const std::string& name : {file("bin.tvs", std::string("look\n\x01\x02x\nnever\n")), std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        TAKE(e.wa, c, file("outer.tvs", "after\n").c_str());
        TAKE(e.wa, c, name.c_str());
        c.LASTMSG = -1;
        next_command(); read();
        // The bad file's first line arrives normally as LOOK. Its error comes on the next read.
        if (line() == "LOOK") { next_command(); read(); }
        EXPECT_EQ(c.LASTMSG, 49);
        EXPECT_EQ(std::string(c.MSGTXT, name.size()), name);
        EXPECT_EQ(c.TAKDEP, 1);
        next_command(); read();
        EXPECT_EQ(line(), "AFTER");
        // This read ends the outer file, so each iteration starts with an empty stack.
        next_command(); read();
    }
}

TEST_F(Io, EndOfLastCommandFileReturnsEmptyLineAtTheTerminal) {
    const std::string outer = file("outer.tvs", "one\nthree\n");
    const std::string inner = file("inner.tvs", "two\n");
    testhost::state().input = {"typed"};
    TAKE(e.wa, c, outer.c_str());
    next_command(); read();
    EXPECT_EQ(line(), "ONE");
    TAKE(e.wa, c, inner.c_str());
    EXPECT_EQ(c.TAKDEP, 2);
    next_command(); read();
    EXPECT_EQ(line(), "TWO");
    next_command(); read();                     // the inner file ends: the outer one goes on
    EXPECT_EQ(line(), "THREE");
    EXPECT_EQ(c.TAKDEP, 1);
    next_command(); read();
    EXPECT_EQ(c.CMDLEN, 0);
    EXPECT_EQ(c.CMDPOS, 0);
    // After the last file ends, input returns to the terminal unit with an empty line. The host is
    // not read at this point.
    EXPECT_EQ(c.INPUNT, c.TRMUNT);
    EXPECT_EQ(c.TAKDEP, 0);
    EXPECT_EQ(testhost::state().input.size(), 1u);   // the host was not asked
    next_command(); read();
    EXPECT_EQ(line(), "TYPED");
}

// With no input left, the host quits. GETLIN turns that into the command QUIT, upcased even in
// text mode.
TEST_F(Io, QuitFromTheHostBecomesQuit) {
    testhost::state().input.clear();
    c.CMDLEN = 0;
    read(GLTEXT);
    EXPECT_EQ(line(), "QUIT");
    EXPECT_EQ(c.CMDPOS, 1);
}

// CMDPOS is left on "GO" from an earlier read. Without resetting the command state, read moves to
// the next item, ALL at position 5, and the host is not read.
TEST_F(Io, TextRemainingMovesToTheNextItemWithoutReading) {
    testhost::state().input = {"never read"};
    std::memcpy(c.CMDLIN, "GO  ALL", 7);
    c.CMDLEN = 7;
    c.CMDPOS = 1;
    read();
    EXPECT_EQ(c.CMDPOS, 5);
    EXPECT_EQ(testhost::state().input.size(), 1u);
    // After a read RSPFLG is odd, which sends further reads of the same command to the response
    // dialog. Clearing it makes the next read a fresh command line.
    c.RSPFLG = 0;
    read();                                     // nothing after ALL: a new line is read
    EXPECT_EQ(line(), "NEVER READ");
}

TEST_F(Io, PromptsAndEchoedPrompt) {
    auto& s = testhost::state();
    s.input = {": mem"};
    next_command(); read();
    // The short prompt goes to the window only. An echoed ": " at the start of the reply is
    // stripped.
    EXPECT_EQ(s.window, ": ");                  // the short prompt, without line end
    EXPECT_EQ(line(), "MEM");                   // the echoed prompt is removed
    s.window.clear();
    s.lastcl = "something";                     // the window's last line is not blank
    s.input = {"x"};
    next_command(); read();
    // With a non-blank last window line, no prompt is written.
    EXPECT_EQ(s.window, "");
    s.lastcl.clear();
    s.input = {"3"};
    next_command();
    // A prompt passed explicitly appears as a whole line in the output lines, not in the window.
    GETLIN(c, "Trace level?", 6, GLCMD);
    EXPECT_EQ(s.lines, std::vector<std::string>{"Trace level?"});
    EXPECT_EQ(line(), "3");
}

TEST_F(Io, FurtherReadsOfOneCommandUseTheResponseDialog) {
    auto& s = testhost::state();
    s.input = {"set"};
    s.responses = {"42"};
    next_command(); read();
    EXPECT_EQ(line(), "SET");
    GETLIN(c, "Value?", 3, GLCMD);              // same command: RSPFLG is odd now
    EXPECT_EQ(line(), "42");
    // The host input list was read only once; the second value came from responses.
    EXPECT_EQ(s.input.size(), 0u);
    EXPECT_TRUE(s.responses.empty());
    // With no response left, the dialog counts as cancelled.
    GETLIN(c, "Value?", 3, GLCMD);              // cancelled dialog: an empty line
    EXPECT_EQ(c.CMDLEN, 0);
}

TEST_F(Io, EchoInBatchModeButNeverInSecretMode) {
    struct Case { int32_t mode; std::vector<std::string> echoed; };
    const Case cases[] = {
        {GLCMD, {": pw Sesame"}},
        {GLTEXT, {": pw Sesame"}},
        {GLSECCMD, {}},
        {GLSECTXT, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        testhost::reset();
        // In batch mode a read line is echoed as ": " followed by the text as typed. Secret modes
        // echo nothing, though CMDRAW still holds the text.
        c.BATFLG = 1;
        testhost::state().input = {"pw Sesame"};
        next_command(); read(k.mode);
        EXPECT_EQ(typed(), "pw Sesame");
        EXPECT_EQ(testhost::state().lines, k.echoed);
    }
    // Nor into a diversion file.
    const std::string out = (dir / "div.txt").string();
    int32_t status = 1;
    DVRTOUT(c, out.c_str(), status);
    ASSERT_EQ(status, 0);
    // ECHOIN is set and batch mode is off, yet a secret line must still not reach the diversion
    // file. The file is read only after RVRTOUT has closed it.
    parwrk(c).ECHOIN = 1; c.BATFLG = 0;
    testhost::state().input = {"Sesame"};
    next_command(); read(GLSECTXT);
    RVRTOUT(c);
    EXPECT_EQ(slurp(out), "");
}

TEST_F(Io, TakeInsideInMemoryScriptResumesTheScript) {
    auto& s = testhost::state();
    s.input = {"first", "second"};
    int32_t status = 1;
    DOMEMTAKE(c, status);
    ASSERT_EQ(status, 0);
    // The host's input becomes a script stacked as a command source, MEMSRC. No prompt is shown
    // while it is read.
    EXPECT_EQ(c.INPUNT, MEMSRC);
    next_command(); read();
    EXPECT_EQ(line(), "FIRST");
    EXPECT_EQ(s.window, "");                    // no prompt for the script
    TAKE(e.wa, c, file("sub.tvs", "from file\r\n").c_str());
    next_command(); read();
    EXPECT_EQ(line(), "FROM FILE");
    next_command(); read();                     // the file ends: back to the script
    EXPECT_EQ(line(), "SECOND");
    EXPECT_EQ(c.INPUNT, MEMSRC);
    UNDOMEMTAKE(c);
    EXPECT_EQ(c.INPUNT, 0);
    EXPECT_EQ(c.TAKDEP, 0);
    UNDOMEMTAKE(c);                             // the host calls it twice: harmless
    EXPECT_EQ(c.INPUNT, 0);
    EXPECT_EQ(c.TAKDEP, 0);
}

TEST_F(Io, UndoMemTakeClosesFilesTheScriptLeftOpenAndResumesTheFileBelow) {
    TAKE(e.wa, c, file("outer.tvs", "outer\n").c_str());
    const int32_t outer = c.INPUNT;
    int32_t status = 1;
    DOMEMTAKE(c, status);
    ASSERT_EQ(status, 0);
    // A file pushed above the script. UNDOMEMTAKE closes it along with the script, and strm_file
    // then gives nullptr for its unit.
    TAKE(e.wa, c, file("inner.tvs", "inner\n").c_str());
    const int32_t inner = c.INPUNT;
    ASSERT_NE(strm_file(inner), nullptr);
    UNDOMEMTAKE(c);
    EXPECT_EQ(strm_file(inner), nullptr);
    EXPECT_EQ(c.INPUNT, outer);
    EXPECT_EQ(c.TAKDEP, 1);
    next_command(); read();
    EXPECT_EQ(line(), "OUTER");
}

TEST_F(Io, FullStackRefusesTakeAndMemTake) {
    const std::string f = file("a.tvs", "x\n");
    // Ten entries fill the stack; the same file may be open ten times.
    for (int i = 0; i < 10; ++i) TAKE(e.wa, c, f.c_str());
    EXPECT_EQ(c.TAKDEP, 10);
    const int32_t top = c.INPUNT;
    c.LASTMSG = -1;
    // An eleventh TAKE is refused with message 6 and the depth stays at 10.
    TAKE(e.wa, c, f.c_str());
    EXPECT_EQ(c.LASTMSG, 6);
    EXPECT_EQ(c.TAKDEP, 10);
    int32_t status = 0;
    c.LASTMSG = -1;
    // DOMEMTAKE hits the same limit: status 1, message 6, and the current unit is unchanged.
    DOMEMTAKE(c, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(c.LASTMSG, 6);
    EXPECT_EQ(c.INPUNT, top);
}

TEST_F(Io, TakeOfMissingFileOrDirectoryReportsSeven) {
    // Both a missing file and a directory fail with message 7 and the name in MSGTXT. Nothing is
    // stacked.
    for (std::string name : {(dir / "absent.tvs").string(), dir.string()}) {
        SCOPED_TRACE(name);
        c.LASTMSG = -1;
        TAKE(e.wa, c, name.c_str());
        EXPECT_EQ(c.LASTMSG, 7);
        EXPECT_EQ(std::string(c.MSGTXT, name.size()), name);
        EXPECT_EQ(c.TAKDEP, 0);
        EXPECT_EQ(c.INPUNT, 0);
    }
}

TEST_F(Io, ReadErrorReportsAndPopsTheFile) {
    TAKE(e.wa, c, file("outer.tvs", "after\n").c_str());
    // Only the failing file is popped on the read error, so the outer file goes on.
    TAKE(e.wa, c, "/proc/self/mem");            // opens, but every read fails
    ASSERT_EQ(c.TAKDEP, 2);
    c.LASTMSG = -1;
    next_command(); read();
    EXPECT_EQ(c.LASTMSG, 49);
    EXPECT_EQ(std::string(c.MSGTXT, 14), "/proc/self/mem");
    EXPECT_EQ(c.CMDLEN, 0);
    EXPECT_EQ(c.TAKDEP, 1);
    next_command(); read();
    EXPECT_EQ(line(), "AFTER");
}

// A typed line longer than 199 characters is cut with message 3.
TEST_F(Io, EventLoopLineIsBoundedAndCutAtALineEnd) {
    // 199 characters fit. 200 are cut to 199 with message 3. A line holding "\r\n" ends there, so
    // "def" never reaches the command.
    testhost::state().input = {std::string(199, 'p'), std::string(200, 'q'), "abc\r\ndef"};
    c.LASTMSG = -1;
    next_command(); read(GLTEXT);
    EXPECT_EQ(c.CMDLEN, 199);
    EXPECT_EQ(c.LASTMSG, -1);
    next_command(); read(GLTEXT);
    EXPECT_EQ(c.CMDLEN, 199);
    EXPECT_EQ(c.LASTMSG, 3);
    next_command(); read();
    EXPECT_EQ(line(), "ABC");
}

// ---- writing ------------------------------------------------------------------------------

TEST_F(Io, PagingWithMore) {
    struct Case { int32_t lenpag, batflg, lines, more; };
    const Case cases[] = {{20, 0, 20, 0}, {20, 0, 21, 1}, {20, 0, 45, 2}, {20, 1, 45, 0}, {0, 0, 45, 0}};
    for (const Case& k : cases) {
        testhost::reset();
        parwrk(c).LENPAG = k.lenpag; c.BATFLG = k.batflg; c.PAGCNT = 0;
        for (int i = 0; i < k.lines; ++i) WRTLIN(c, c.SCRUNT, "line");
        EXPECT_EQ(testhost::state().more_calls, k.more) << k.lenpag << " " << k.batflg << " " << k.lines;
        EXPECT_EQ(testhost::state().lines.size(), static_cast<size_t>(k.lines));
    }
}

TEST_F(Io, LinesAreCutToTheWidthWithoutTrailingBlanks) {
    struct Case { int32_t linlen; std::string in, out; };
    const Case cases[] = {
        {76, std::string(100, 'x'), std::string(76, 'x')},
        {200, std::string(250, 'y'), std::string(200, 'y')},
        {76, "ab   ", "ab"},
        {76, std::string("cd\0\0", 4), "cd"},
        {76, std::string(76, ' ') + "tail", ""},
    };
    for (const Case& k : cases) {
        testhost::reset();
        parwrk(c).LINLEN = k.linlen;
        WRTLIN(c, c.SCRUNT, k.in.data(), static_cast<int32_t>(k.in.size()));
        ASSERT_EQ(testhost::state().lines.size(), 1u);
        EXPECT_EQ(testhost::state().lines[0], k.out);
    }
    testhost::reset();
    // SKIPLN writes the given number of empty lines.
    SKIPLN(c, c.SCRUNT, 2);
    EXPECT_EQ(testhost::state().lines, (std::vector<std::string>{"", ""}));
}

TEST_F(Io, HostDiversionReceivesTheOutputAndOpensOnlyOnce) {
    const std::string a = (dir / "a.out").string(), b = (dir / "b.out").string();
    int32_t status = -1;
    DVRTOUT(c, a.c_str(), status);
    ASSERT_EQ(status, 0);
    // A diversion sets the screen unit to a file, and the report unit follows it.
    EXPECT_NE(c.SCRUNT, 0);
    EXPECT_EQ(c.OUTUNT, c.SCRUNT);
    // A second diversion while one is open fails and does not create its file.
    DVRTOUT(c, b.c_str(), status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(b));
    // LENPAG 1 would page on the screen, but diverted output never calls "more". Trailing blanks
    // are stripped in the file too.
    parwrk(c).LENPAG = 1;
    WRTLIN(c, c.SCRUNT, "screen line");
    WRTLIN(c, c.OUTUNT, "report line   ");
    RVRTOUT(c);
    EXPECT_EQ(c.SCRUNT, 0);
    EXPECT_EQ(c.OUTUNT, 0);
    EXPECT_EQ(slurp(a), "screen line\nreport line\n");
    EXPECT_TRUE(testhost::state().lines.empty());
    EXPECT_EQ(testhost::state().more_calls, 0);
    DVRTOUT(c, b.c_str(), status);
    EXPECT_EQ(status, 0);
    RVRTOUT(c);
    // A path in a missing directory fails and leaves the screen unit at 0.
    DVRTOUT(c, (dir / "no" / "such.out").string().c_str(), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(c.SCRUNT, 0);
}

TEST_F(Io, DivertFileAboveHostDiversionSurvivesRvrtout) {
    const std::string host = (dir / "host.out").string(), user = (dir / "user.out").string();
    int32_t status = -1;
    DVRTOUT(c, host.c_str(), status);
    ASSERT_EQ(status, 0);
    const int32_t hs = c.SCRUNT;
    // A DIVERT command inside the script.
    const int32_t d = strm_open(user.c_str(), "w");
    c.DIVSTK[c.DIVDEP++] = c.OUTUNT;
    c.OUTUNT = d;
    // RVRTOUT closes the host's file but leaves the user's diversion active. It replaces the
    // stacked host unit with 0.
    RVRTOUT(c);
    EXPECT_EQ(strm_file(hs), nullptr);
    EXPECT_EQ(c.OUTUNT, d);
    EXPECT_EQ(c.DIVSTK[0], 0);                  // RVRT later returns to the screen
    WRTLIN(c, c.OUTUNT, "still diverted");
    // The test closes the stream and empties the stack itself before reading the file.
    strm_close(d);
    c.DIVDEP = 0;
    EXPECT_EQ(slurp(user), "still diverted\n");
}

TEST_F(Io, FailedFileWriteReportsOnceAndGoesOn) {
    int32_t status = -1;
    DVRTOUT(c, "/dev/full", status);            // every flush fails, message 195 included
    ASSERT_EQ(status, 0);
    c.LASTMSG = -1;
    // 200 lines of 70 characters, about 14,200 bytes, give the stream output to flush. Each flush
    // fails, message 195 is set, and writing continues without stopping the loop.
    for (int i = 0; i < 200; ++i) WRTLIN(c, c.SCRUNT, std::string(70, 'w').c_str());
    EXPECT_EQ(c.LASTMSG, 195);
    RVRTOUT(c);
}

TEST_F(Io, TerminalUnitWhileDivertedGoesStraightToTheWindow) {
    int32_t status = -1;
    DVRTOUT(c, (dir / "d.out").string().c_str(), status);
    ASSERT_EQ(status, 0);
    // The terminal unit bypasses the diversion and goes to the window, not to the output lines.
    WRTLIN(c, c.TRMUNT, "to window");
    EXPECT_EQ(testhost::state().window, "to window");
    EXPECT_TRUE(testhost::state().lines.empty());
}

// ---- file names from the command line --------------------------------------------------------

TEST_F(Io, OpnfilUsesTheNameAsTyped) {
    const std::string name = file("Mixed Case.tvs", "x\n");
    testhost::state().input = {"take " + name};
    next_command(); read();
    int32_t s = 0;
    // OPNFIL takes the name from the typed copy, so the space and mixed case survive upcasing.
    // Mode 1 opens the file for reading. The rest of the line is consumed: CMDLEN is 0 and CMDPOS
    // is 1.
    OPNFIL(c, s, 1);
    EXPECT_NE(s, 0);
    EXPECT_EQ(c.CMDLEN, 0);
    EXPECT_EQ(c.CMDPOS, 1);
    strm_close(s);

    const std::string out = (dir / "Out.TXT").string();
    testhost::state().input = {"divert   " + out};
    next_command(); read();
    // Mode 2 creates the file with its name exactly as typed.
    OPNFIL(c, s, 2);
    ASSERT_NE(s, 0);
    strm_close(s);
    EXPECT_TRUE(fs::exists(out));

    testhost::state().input = {"take " + (dir / "missing").string()};
    next_command(); read();
    c.LASTMSG = -1;
    // A missing file leaves the unit at 0 with message 7.
    OPNFIL(c, s, 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(c.LASTMSG, 7);
}

TEST_F(Io, OpnfilAsksTheHostWhenNoNameFollows) {
    const std::string name = file("picked.tvs", "x\n");
    auto& st = testhost::state();
    st.input = {"take", "take"};
    st.filenames = {name};
    next_command(); read();
    int32_t s = 0;
    // With no name after TAKE, the host's file dialog supplies one from filenames.
    OPNFIL(c, s, 1);
    EXPECT_NE(s, 0);
    strm_close(s);
    next_command(); read();                     // the dialog is cancelled: nothing, no message
    c.LASTMSG = -1;
    // With filenames empty the dialog is cancelled. No unit is opened, no message is set, and the
    // line is consumed.
    OPNFIL(c, s, 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(c.LASTMSG, -1);
    EXPECT_EQ(c.CMDLEN, 0);
}

// ---- helpers --------------------------------------------------------------------------------

TEST(IoHelpers, SkplblRemovesAnEchoedPrompt) {
    struct Case { const char* in; const char* out; };
    // Leading blanks and a colon, with or without a following blank, are removed, and n shrinks to
    // match. A lone ":" gives an empty string. Text not starting with a colon, like "? x", is left
    // alone.
    const Case cases[] = {{": mem", "mem"}, {"  :go", "go"}, {"mem", "mem"}, {":", ""}, {"? x", "? x"}};
    for (const Case& k : cases) {
        char buf[32];
        int32_t n = static_cast<int32_t>(std::strlen(k.in));
        std::memcpy(buf, k.in, static_cast<size_t>(n));
        SKPLBL(buf, ": ", n);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), k.out) << k.in;
    }
}

TEST(IoHelpers, NonBlankScanners) {
    int32_t pos = 1;
    char ch = 0;
    // Positions are 1-based and the scan begins after pos: from 1 it finds 'O' at 2, and from 2 it
    // finds 'A' at 5.
    NXTNBK("GO  ALL", pos, 7, ch);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(ch, 'O');
    pos = 2;
    NXTNBK("GO  ALL", pos, 7, ch);
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(ch, 'A');
    pos = 1;
    // When no non-blank remains, pos becomes length plus one and ch a blank.
    NXTNBK("A   ", pos, 4, ch);
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(ch, ' ');
    FSTNBK("   x", ch);
    EXPECT_EQ(ch, 'x');
    // The line end stops FSTNBK before "x", so the result is a blank.
    FSTNBK("  \r\nx", ch);
    EXPECT_EQ(ch, ' ');
    char line[] = "ab Cd";
    char copy[8] = {};
    // UPLINE upcases the line in place and leaves the original in the copy.
    UPLINE(line, 5, copy);
    EXPECT_STREQ(line, "AB CD");
    EXPECT_STREQ(copy, "ab Cd");
}

}  // namespace

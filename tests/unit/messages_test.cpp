// Numbered messages: header, bodies, endings, diversion copy, position display and @WARN.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include "testhost.h"
#include "core/ctx_params.h"
#include "core/messages.h"
#include "core/msgtab.h"
#include "core/numfmt.h"
#include "core/streams.h"

using Lines = std::vector<std::string>;

namespace {

// Look-ups with fixed answers, so bodies that show names can be checked exactly.
int32_t nonunique_count = 0;

// Builds the name from a prefix picked by the kind's enumerator value plus the number, adding
// "_num2" only for attributes. It copies at most cap bytes with no terminator and returns the
// count copied. Attribute 3, 2 gives "ATTR3_2   ", ten bytes, so a cap of 5 yields "ATTR3" and 5.
// The prefix table must keep MsgObj's enumerator order.
int32_t fake_name(int32_t*, TVRTYPE&, MsgObj kind, int32_t num, int32_t num2, char* out, int32_t cap) {
    static const char* const prefix[] = {"SET", "ATTR", "MEMBER", "ROWNAME", "X", "ROW"};
    std::string s = prefix[static_cast<int>(kind)] + std::to_string(num);
    if (kind == MsgObj::Attribute) s += "_" + std::to_string(num2);
    s += "   ";   // trailing blanks are never shown
    int32_t n = std::min<int32_t>(static_cast<int32_t>(s.size()), cap);
    std::memcpy(out, s.data(), n);
    return n;
}
// Gives fixed ranges for parameters 22, 9, 5, 1 and 16 and reports every other number as unknown.
// The Bodies cases show what each produces: 22 shows 64 to 200, and a negative upper bound, as in
// 9 and 1, shows as "+inf.". Parameter 16, whose first field is 0, leaves only the first body
// line.
bool fake_parrange(TVRTYPE&, int32_t parno, MsgParRange& r) {
    switch (parno) {
    case 22: r = {1, 64, 200, 0, 0}; return true;
    case 9: r = {1, 0, -1, 0, 0}; return true;
    case 5: r = {2, 0, 0, 0.0f, 1.0f}; return true;
    case 1: r = {2, 0, 0, 0.5f, -1.0f}; return true;
    case 16: r = {0, 0, 1, 1.0f, -1.0f}; return true;
    default: return false;
    }
}
// Always fills three pairs, rows 1 to 3 with variables 10 to 12, and returns the shared
// nonunique_count. A test therefore chooses how many pairs message 66 lists by setting that count
// first.
int32_t fake_nonunique(int32_t*, TVRTYPE&, int32_t rows[3], int32_t vars[3]) {
    for (int k = 0; k < 3; ++k) { rows[k] = k + 1; vars[k] = 10 + k; }
    return nonunique_count;
}
// Copies "Error code <code> text." up to cap bytes without a terminator; message 191 shows it as
// its last body line.
int32_t fake_solvererr(TVRTYPE&, int32_t code, char* out, int32_t cap) {
    std::string s = "Error code " + std::to_string(code) + " text.";
    int32_t n = std::min<int32_t>(static_cast<int32_t>(s.size()), cap);
    std::memcpy(out, s.data(), n);
    return n;
}
// The aggregate order must match MsgLookups' member order; SetUp installs this table through
// MSGLKP before every test.
constexpr MsgLookups fakes{fake_name, fake_parrange, fake_nonunique, fake_solvererr};

// CMPBUF contents: a line marker for line ln followed by the line's text.
std::string marked(int32_t ln, const std::string& text) {
    // The marker's first byte stays NUL and UNPKLN fills the rest from the line number. Marked
    // lines can then be joined into one buffer, and the display shows the marked line that holds a
    // position.
    std::string m(MRKLEN, '\0');
    UNPKLN(ln, &m[1]);
    return m + text;
}

// Each test starts with the host capture reset and dialogs off, so the header is written. It also
// has a 76-column width, screen and output units 0, messages on, a visible model, the fixed
// look-ups, zeroed integer arguments and empty text and name arguments.
struct Messages : ::testing::Test {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    void SetUp() override {
        testhost::reset();
        parwrk(c).ERRDLG = 0;
        parwrk(c).LINLEN = 76;
        c.SCRUNT = c.OUTUNT = 0;
        c.MSGOFF = 0;
        c.HIDMOD = 0;
        c.MSGLKP = &fakes;
        std::memset(c.MSGINT, 0, sizeof c.MSGINT);
        setmsgtxt(c, "");
        setmsgnam(c, "");
    }
    // Returns only the lines the host captured during this one call, because the capture is
    // cleared first.
    Lines say(int32_t n) {
        testhost::state().lines.clear();
        ERRMSH(e.wa, c, n);
        return testhost::state().lines;
    }
    // Nothing past b is copied, so CBFEND is the only end the position display can go by.
    void buffer(const std::string& b) {
        std::memset(c.CMPBUF, 'Z', sizeof c.CMPBUF);   // beyond the end: never shown
        std::memcpy(c.CMPBUF, b.data(), b.size());
        c.CBFEND = static_cast<int32_t>(b.size());
    }
};

// Reads a diverted copy back with CR and LF stripped. A file that cannot be opened gives no lines,
// which the diversion test takes to mean the host received every unit.
Lines readfile(const std::string& path) {
    Lines out;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return out;
    char b[512];
    while (std::fgets(b, sizeof b, f)) {
        std::string s(b);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        out.push_back(s);
    }
    std::fclose(f);
    return out;
}

}  // namespace

// With dialogs off, the screen gets a blank, the header with the number right-aligned in five
// columns, a blank, the body and two blank endings. The record hook is called with 1 then 0, and
// the error box once with the number.
TEST_F(Messages, HeaderBodyAndEndingWithoutDialog) {
    EXPECT_EQ(say(5), (Lines{"", " [Error Code:    5]", "", "  There is no current model.", "", ""}));
    EXPECT_EQ(testhost::state().record_calls, (std::vector<int>{1, 0}));
    EXPECT_EQ(testhost::state().ebox_calls, (std::vector<int>{5}));
    EXPECT_EQ(c.LASTMSG, 5);
}

// With dialogs on, the screen copy drops the header while the copy diverted to OUTUNT keeps header
// and body. The hook calls are unchanged.
TEST_F(Messages, DialogScreenCopyHasNoHeaderDivertedCopyHas) {
    parwrk(c).ERRDLG = 1;
    std::string path = ::testing::TempDir() + "msg_divert.txt";
    c.OUTUNT = strm_open(path.c_str(), "w");
    ASSERT_NE(c.OUTUNT, 0);
    Lines screen = say(5);
    strm_close(c.OUTUNT);
    Lines file = readfile(path);
    std::remove(path.c_str());
    const Lines body{"  There is no current model.", "", ""};
    Lines withhdr{"", " [Error Code:    5]", ""};
    withhdr.insert(withhdr.end(), body.begin(), body.end());
    if (file.empty()) {   // a line writer that sends every unit to the host
        Lines both = body;
        both.insert(both.end(), withhdr.begin(), withhdr.end());
        EXPECT_EQ(screen, both);
    } else {
        EXPECT_EQ(screen, body);
        EXPECT_EQ(file, withhdr);
    }
    EXPECT_EQ(testhost::state().record_calls, (std::vector<int>{1, 0}));
    EXPECT_EQ(testhost::state().ebox_calls, (std::vector<int>{5}));
}

// Numbers 300 and 9 write only the header and one blank, and 123456 overflows five columns and
// shows stars. Number 83 is reported as 70, which becomes LASTMSG and the error-box number; its
// body names attribute 3, subscript 2, from MSGINT[0] and MSGINT[1].
TEST_F(Messages, NumbersWithSpecialHandling) {
    struct Case { int32_t n; Lines lines; int32_t last; };
    const Case cases[] = {
        {300, {"", " [Error Code:  300]", ""}, 300},
        {9, {"", " [Error Code:    9]", ""}, 9},
        {123456, {"", " [Error Code:*****]", ""}, 123456},
        {83, {"", " [Error Code:   70]", "", " Subscript out of range on attribute:", "   ATTR3_2", "", ""}, 70},
    };
    for (const Case& k : cases) {
        testhost::reset();
        c.MSGINT[0] = 3; c.MSGINT[1] = 2;
        EXPECT_EQ(say(k.n), k.lines) << k.n;
        EXPECT_EQ(c.LASTMSG, k.last) << k.n;
        EXPECT_EQ(testhost::state().ebox_calls, (std::vector<int>{k.last})) << k.n;
    }
}

// MSGOFF -1 silences the call entirely: no lines, neither hook, and LASTMSG keeps its earlier 17.
TEST_F(Messages, SuppressedMessagesWriteNothing) {
    c.LASTMSG = 17;
    c.MSGOFF = -1;
    EXPECT_TRUE(say(5).empty());
    EXPECT_EQ(c.LASTMSG, 17);
    EXPECT_TRUE(testhost::state().record_calls.empty());
    EXPECT_TRUE(testhost::state().ebox_calls.empty());
}

TEST_F(Messages, PositionDisplay) {
    struct Case {
        std::string buf; int32_t pos; int32_t linlen; int32_t before;
        std::string line; int32_t caret; int32_t after;
    };
    const std::string two = marked(12, "X = 3 +;") + marked(13, "Y = (2;");
    const std::string longl = marked(300, std::string(60, 'a') + std::string(60, 'b') + std::string(30, 'c'));
    const Case cases[] = {
        // the marked line holding the position, up to the next marker
        {two, 14, 76, 1, "     12] X = 3 +;", 16, 12},
        {two, 25, 76, 1, "     13] Y = (2;", 13, 13},
        // line numbers past 16 bits
        {marked(40000, "Z;"), 7, 76, 1, "  40000] Z;", 9, 40000},
        {marked(65602, "Z;"), 7, 76, 1, "  65602] Z;", 9, 65602},
        // no marker before the position: text from the start, last marked line unchanged
        {"A + B", 3, 76, 7, "      7] A + B", 11, 7},
        // a long line is narrowed around the position
        {longl, 82, 64, 1, "    300] " + std::string(10, 'a') + std::string(41, 'b'), 34, 300},
        // positions outside the buffer are taken at its ends
        {two, 5000, 76, 1, "     13] Y = (2;", 16, 13},
        {"A + B", -3, 76, 7, "      7] A + B", 9, 7},
    };
    // Each call must write exactly two lines, the text prefixed by the line number in seven
    // columns and "] ", and a caret line. It must leave LSTMRK at the line shown and ask the host
    // once to go there. At width 64 the long case keeps 51 columns, 10 'a' then 41 'b', with the
    // caret 25 into them, at 9 + 25 = 34.
    for (const Case& k : cases) {
        testhost::reset();
        buffer(k.buf);
        parwrk(c).LINLEN = k.linlen;
        c.LSTMRK = k.before;
        ERRPOS(c, c.SCRUNT, k.pos);
        const Lines& l = testhost::state().lines;
        ASSERT_EQ(l.size(), 2u) << k.pos;
        EXPECT_EQ(l[0], k.line) << k.pos;
        EXPECT_EQ(l[1], std::string(k.caret, ' ') + "^") << k.pos;
        EXPECT_EQ(c.LSTMRK, k.after) << k.pos;
        EXPECT_EQ(testhost::state().gotolf_calls, (std::vector<int>{k.after})) << k.pos;
    }
}

// MSGINT[0] is a one-based buffer position, so MRKLEN + 7 is text offset 6, the '+', and the caret
// sits at 9 + 6 = 15. The display follows the body's blank line and ends with a single blank.
TEST_F(Messages, PositionMessageEndsWithTheDisplay) {
    buffer(marked(12, "X = 3 +;"));
    c.MSGINT[0] = MRKLEN + 7;
    EXPECT_EQ(say(12), (Lines{"", " [Error Code:   12]", "", "  Unmatched parenthesis.", "",
                              "     12] X = 3 +;", std::string(15, ' ') + "^", ""}));
}

// A hidden model writes the same header and body but no position lines, and the host is never
// asked to go to a line.
TEST_F(Messages, HiddenModelShowsNoPosition) {
    buffer(marked(12, "X = 3 +;"));
    c.MSGINT[0] = MRKLEN + 7;
    c.HIDMOD = 1;
    EXPECT_EQ(say(12), (Lines{"", " [Error Code:   12]", "", "  Unmatched parenthesis.", "", ""}));
    EXPECT_TRUE(testhost::state().gotolf_calls.empty());
}

// The second argument is a one-based start in the block and the third a length. Length 0 shows the
// 129-character built-in text, length 200 from position 2 is cut to 75 'w', and length 3 from
// position 1 gives "xww". The last argument receives the host's cancel answer, replacing the
// earlier 5.
TEST_F(Messages, WarnBox) {
    const std::string own = "TAVRO has encountered an @WARN function in the model. Please press the OK "
                            "button to continue, or press Cancel to halt the solver.";
    ASSERT_EQ(own.size(), 129u);
    std::vector<unsigned char> block(300, 'w');
    block[0] = 'x';
    int32_t cancel = 5;
    testhost::state().warn_cancel = 1;
    WARNBOX(c, block.data(), 1, 0, cancel);
    EXPECT_EQ(cancel, 1);
    testhost::state().warn_cancel = 0;
    WARNBOX(c, block.data(), 2, 200, cancel);
    EXPECT_EQ(cancel, 0);
    WARNBOX(c, block.data(), 1, 3, cancel);
    EXPECT_EQ(testhost::state().warn_texts, (Lines{own, std::string(75, 'w'), "xww"}));
}

// Bodies and endings with the header off (dialog on, no diversion).
TEST_F(Messages, Bodies) {
    struct Case { int32_t n; std::function<void(TVRTYPE&)> set; Lines body; };
    const std::string sixty4(64, 'F');
    // Some cases pin limits. Message 7 shows only 64 characters of the file name even at width
    // 120, and 37 cuts the name to 32. Message 57 shows CMDLIN only up to CMDLEN, 102 shows its
    // first word, and 85 prints 123456 as stars. Message 63 shows the raw 17 when MSGINT[1] is 0,
    // and row name 4 otherwise.
    const Case cases[] = {
        {4, [](TVRTYPE& x) { x.NLINES = 42; },
         {" Valid lines are 1 to    42. Type 'ALL' to reference all lines.", "", ""}},
        {7, [&](TVRTYPE& x) { setmsgtxt(x, (sixty4 + "GONE").c_str()); parwrk(x).LINLEN = 120; },
         {" Unable to open file: " + sixty4, "", ""}},
        {13, [](TVRTYPE& x) { setmsgnam(x, "SHEET!A1:B2"); },
         {"  A specified spreadsheet range was not found.", "     SHEET!A1:B2", "", ""}},
        {29, [](TVRTYPE& x) { x.MSGINT[1] = 3; x.HIDMOD = 1; },
         {"  Invalid number of values in a DATA: or an INIT: statement.",
          "  The number of required arguments is            3.", "", ""}},
        {37, [](TVRTYPE& x) { setmsgnam(x, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"); x.HIDMOD = 1; },
         {" Name already in use: ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "  Choose a different name.", "", ""}},
        {57, [](TVRTYPE& x) { setmsgtxt(x, "data.txt"); std::memcpy(x.CMDLIN, "1 2 x 4 JUNK", 12); x.CMDLEN = 7; },
         {" Invalid input encountered in @TEXT data file:", "", "    data.txt", "", " on line:", "",
          "    1 2 x 4", "", ""}},
        {58, [](TVRTYPE& x) { setmsgtxt(x, "d.txt"); x.MSGINT[1] = 10; x.MSGINT[2] = 7; x.HIDMOD = 1; },
         {" Not enough values found in @TEXT data file:", "", "    d.txt", "", "        10 values needed",
          "         7 values found", "", ""}},
        {63, [](TVRTYPE& x) { x.MSGINT[0] = 17; x.MSGINT[1] = 0; },
         {" Model is ill defined.", "", "  Check for undefined indices and/or conditions in expression:", " 17",
          "", ""}},
        {63, [](TVRTYPE& x) { x.MSGINT[0] = 17; x.MSGINT[1] = 4; },
         {" Model is ill defined.", "", "  Check for undefined indices and/or conditions in expression:",
          " ROWNAME4", "", ""}},
        {66, [](TVRTYPE&) { nonunique_count = 5; },
         {"  Warning: Total fixed rows with non-unique roots:            5",
          "  The first three non-unique root row and variable pairs are:", "     ROW1, X10", "     ROW2, X11",
          "     ROW3, X12", "  The solution is not unique and may not be optimal.", "", ""}},
        {66, [](TVRTYPE&) { nonunique_count = 1; },
         {"  Warning: Total fixed rows with non-unique roots:            1",
          "  The non-unique root row and variable pair is:", "     ROW1, X10",
          "  The solution is not unique and may not be optimal.", "", ""}},
        {72, [](TVRTYPE& x) { x.MSGINT[0] = 8; x.MSGINT[1] = 9; },
         {" Unable to solve for fixed variable:", "    X9", " in constraint:", "    ROW8", "", ""}},
        {74, [](TVRTYPE& x) { x.MSGINT[0] = 6; },
         {" Magnitude of bound exceeds:   1.0000E+30", " On variable: X6", "", ""}},
        {85, [](TVRTYPE& x) { x.MSGINT[0] = 1; x.MSGINT[1] = 123456; x.MSGINT[2] = -3; },
         {" Stack overflow. Expression too complex. (    1*****   -3)", "", ""}},
        {86, [](TVRTYPE& x) { x.MSGINT[0] = 2; }, {" Arithmetic error in constraint:", "    ROW2", "", ""}},
        {102, [](TVRTYPE& x) { std::memcpy(x.CMDLIN, "FOO BAR", 7); },
         {" Unrecognized variable name: FOO", "", ""}},
        {125, [](TVRTYPE& x) { x.MSGINT[0] = 3; }, {"  The following set contains no members: SET3", "", ""}},
        {129, [](TVRTYPE& x) { x.MSGINT[0] = 22; },
         {"  The parameter value was invalid.", "  An integer value was expected in the range of:",
          "           64 to          200", "", ""}},
        {129, [](TVRTYPE& x) { x.MSGINT[0] = 9; },
         {"  The parameter value was invalid.", "  An integer value was expected in the range of:",
          "            0 to +inf.", "", ""}},
        {129, [](TVRTYPE& x) { x.MSGINT[0] = 5; },
         {"  The parameter value was invalid.", "  A decimal value was expected in the range of:",
          "       0.000000E+00 to        1.000000", "", ""}},
        {129, [](TVRTYPE& x) { x.MSGINT[0] = 1; },
         {"  The parameter value was invalid.", "  A decimal value was expected in the range of:",
          "          0.5000000 to +inf.", "", ""}},
        {129, [](TVRTYPE& x) { x.MSGINT[0] = 16; }, {"  The parameter value was invalid.", ""}},
        {146, [](TVRTYPE& x) { x.MSGINT[0] = 4; x.MSGINT[1] = 0; x.MSGINT[2] = 6; },
         {" The following names appeared in the model and the data:", "    MEMBER4", "    MEMBER6", ""}},
        {156, [](TVRTYPE& x) { x.MSGINT[1] = 2; x.MSGINT[2] = 5; x.MSGINT[3] = 1; x.HIDMOD = 1; },
         {" Incorrect number of arguments in a Data statement.",
          "     Argument count must be a multiple of:            2",
          "                Number of arguments found:            5",
          "                               Parent set: SET1", "", ""}},
        {191, [](TVRTYPE& x) { x.MSGINT[0] = 2009; setmsgtxt(x, "PVsolve"); },
         {"  The PERVA API returned the following error code:        2009", "  PERVA API routine: PVsolve",
          "  Error code 2009 text.", ""}},
        {9999, [](TVRTYPE&) {},
         {"  The optimizer failed due to a serious error.  Please refer",
          "  to your documentation under Appendix B, \"Error Messages\".", "", ""}},
    };
    // SetUp is repeated because each lambda changes the context. It does not reset
    // nonunique_count, so both message 66 cases set it themselves.
    for (const Case& k : cases) {
        SetUp();
        parwrk(c).ERRDLG = 1;
        k.set(c);
        EXPECT_EQ(say(k.n), k.body) << k.n;
    }
}

// Every number from -2 to 210 and from 9990 to 10001 must write a blank, the header and a blank,
// with 83 headed as 70. The silent numbers write exactly those three lines, while 0 to 8 and 9999
// must add a body. A zeroed CMPBUF with CBFEND 800 gives any position argument a buffer to read.
TEST_F(Messages, EveryNumberCanBeWritten) {
    std::memset(c.CMPBUF, 0, sizeof c.CMPBUF);
    c.CBFEND = 800;
    const std::vector<int32_t> silent{9, 10, 25, 78, 79, 94, 207, 9998, 10000};
    for (int32_t n = -2; n <= 10001; n = (n == 210 ? 9990 : n + 1)) {
        c.MSGINT[0] = 100000; c.MSGINT[1] = -7; c.MSGINT[2] = 3; c.MSGINT[3] = 0;
        Lines l = say(n);
        ASSERT_GE(l.size(), 3u) << n;
        EXPECT_EQ(l[1], " [Error Code:" + fmt_i(n == 83 ? 70 : n, 5) + "]") << n;
        if (std::find(silent.begin(), silent.end(), n) != silent.end()) {
            EXPECT_EQ(l.size(), 3u) << n;
        }
        if ((n >= 0 && n <= 8) || n == 9999) {
            EXPECT_GT(l.size(), 3u) << n;
        }
    }
}

// An OUTUNT opened for reading makes every diverted write fail. Messages 5 and 195 must both
// return, and MSGW195 must stay 0.
TEST_F(Messages, FailingFileUnitDoesNotRepeatWithoutEnd) {
    std::string path = ::testing::TempDir() + "msg_readonly.txt";
    { std::FILE* f = std::fopen(path.c_str(), "w"); std::fclose(f); }
    c.OUTUNT = strm_open(path.c_str(), "r");   // every write to it fails
    ASSERT_NE(c.OUTUNT, 0);
    say(5);
    say(195);
    EXPECT_EQ(c.MSGW195, 0);
    strm_close(c.OUTUNT);
    std::remove(path.c_str());
}

// At width 15 these cases use the fixed form with seven significant digits from 0.1 up to below
// 1e7, and the E form with six decimals otherwise. 9999999.6 rounds to 1e7 and so switches to the
// E form, and 1234567 keeps a bare trailing point.
TEST(NumFmt, FreeFormRealsAndScientific) {
    struct Case { double v; const char* text; };
    const Case cases[] = {
        {64.0, "       64.00000"}, {0.1f, "      0.1000000"}, {0.05, "   5.000000E-02"},
        {1e7, "   1.000000E+07"}, {9999999.6, "   1.000000E+07"}, {1234567.0, "       1234567."},
        {0.0, "   0.000000E+00"}, {-2.5e-5, "  -2.500000E-05"}, {-3.25, "      -3.250000"},
    };
    for (const Case& k : cases) EXPECT_EQ(fmt_free_real(k.v, 15), k.text) << k.v;
    // fmt_es takes the width and then the number of decimals and right-aligns the E form.
    EXPECT_EQ(fmt_es(1e30, 12, 4), "  1.0000E+30");
    EXPECT_EQ(fmt_es(-0.000123, 11, 2), "  -1.23E-04");
}

// Every message that the table holds has a name in msgtab.h, and every name there has a text.
TEST_F(Messages, EveryTextHasANameAndEveryNameAText) {
    std::ifstream header("../../engine/core/msgtab.h");
    ASSERT_TRUE(header.is_open());
    const std::regex name(R"(^\s*MSG_[A-Z0-9_]+ = (\d+),)");
    std::set<int32_t> named;
    for (std::string l; std::getline(header, l);) {
        std::smatch m;
        if (!std::regex_search(l, m, name)) continue;
        // A number named twice fails the insert and this check.
        EXPECT_TRUE(named.insert(std::stoi(m[1])).second) << l;
    }
    ASSERT_GT(named.size(), 100u);
    // MSGBODY reports whether a text exists for n; over -1 to 10000 this must hold exactly for the
    // numbers named in the header.
    for (int32_t n = -1; n <= 10000; ++n) {
        MsgEnd end = MsgEnd::Two;
        const bool text = MSGBODY(e.wa, c, 0, n, end);
        EXPECT_EQ(text, named.count(n) == 1) << n;
    }
}

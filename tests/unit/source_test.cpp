// Model source reading: the character stream with markers, comments and @FILE inclusion.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>
#include "modeltext_fixture.h"
#include "compiler/source.h"

namespace {
// Builds the marker the stream puts before a line's text: MRKLEN bytes that start as NUL, with
// UNPKLN writing the line number from byte 1, then the blank that follows every marker.
std::string mark(int line) {
    std::string m(MRKLEN, '\0');
    UNPKLN(line, &m[1]);
    return m + " ";
}

// The whole stream; err receives the first error.
std::string stream(testhost::Engine& e, int32_t& err) {
    TVRTYPE& c = *e.ctx;
    int32_t len = modtxtlen(e.wa, c);
    std::string out;
    // Each NXTSRC call yields one character, and follow and state start at zero on every call. The
    // loop ends on an error or when state comes back as -1, and the cap of 100000 reads stops a
    // stream that never ends from hanging the test.
    for (int i = 0; i < 100000; ++i) {
        int32_t follow = 0, state = 0; char ch = ' ';
        NXTSRC(e.wa, c, '!', c.HTXCHR, c.MODPTR, len, follow, ch, state, err);
        if (err || state == -1) break;
        out += ch;
    }
    return out;
}
// For streams meant to read cleanly: any error fails the test.
std::string stream(testhost::Engine& e) { int32_t err = 0; auto s = stream(e, err); EXPECT_EQ(err, 0); return s; }

// A scratch file outside the source tree; returns its path.
std::string tmp(const std::string& name) {
    // The process id in the name keeps concurrent runs from sharing files.
    return (std::filesystem::temp_directory_path() / ("tavro_" + std::to_string(getpid()) + "_" + name)).string();
}
std::string writefile(const std::string& name, const std::string& bytes) {
    std::string p = tmp(name);
    // Binary mode and std::string's operator<< write every byte, so CR, form feed and NUL bytes
    // reach the file unchanged.
    std::ofstream f(p, std::ios::binary); f << bytes;
    return p;
}
}

TEST(Source, MarkersCommentsAndLines) {
    struct Case { std::vector<std::string> lines; std::string want; };
    const Case cases[] = {
        {{"A", "B"}, mark(1) + "A" + mark(2) + "B"},
        {{"X=1;!c;Y=2;"}, mark(1) + "X=1; Y=2;"},
        {{"A", "", "B"}, mark(1) + "A" + mark(3) + "B"},
        {{"A !x", "B"}, mark(1) + "A "},                      // an unclosed comment swallows the rest
        {{"A ! spans", " lines;B"}, mark(1) + "A " + mark(2) + "B"},
        {{"T='a!b;' C"}, mark(1) + "T='a!b;' C"},               // "!" inside a quoted text
        {{"T='@FILE(x)'"}, mark(1) + "T='@FILE(x)'"},
        {{"X@Y"}, mark(1) + "X@Y"},
        {{"Q=\"it's\";!c;R"}, mark(1) + "Q=\"it's\"; R"},
    };
    for (auto& cs : cases) {
        testhost::Engine e;
        load_model(e, cs.lines);
        EXPECT_EQ(stream(e), cs.want) << cs.lines[0];
    }
}

// PACKLN reads the marker bytes low byte first: 0x2c + 0x01*256 = 300, 0x42 + 0x01*65536 = 65602,
// and 0x40 + 0x0d*256 + 0x03*65536 = 200000.
TEST(Source, LineNumbersAboveByteRange) {
    testhost::Engine e;
    std::vector<std::string> lines(299, "");
    lines.push_back("Z");
    load_model(e, lines);
    EXPECT_EQ(stream(e), mark(300) + "Z");
    EXPECT_EQ(PACKLN("\x2c\x01\x00\x00"), 300);
    EXPECT_EQ(PACKLN("\x42\x00\x01\x00"), 65602);   // past 16 bits
    EXPECT_EQ(PACKLN("\x40\x0d\x03\x00"), 200000);
}

// The first @FILE reads up to the '~'. The spaced, lower-case form with double quotes resumes
// after it (6 7), and the third finds the file read to its end and starts again at 1. Tabs, CR and
// newlines become blanks, and runs of blanks become one.
TEST(Source, FileSegmentsAndReopen) {
    std::string f1 = writefile("f1.txt", "1  2\t3\r\n4 ! c;5~6\n7");
    testhost::Engine e;
    load_model(e, {"X @FILE('" + f1 + "') Y @ f i l e ( \"" + f1 + "\" ) Z @FILE(" + f1 + ")W"});
    std::string want = mark(1) + "X  1 2 3 4 5 Y 6 7 Z  1 2 3 4 5W";
    EXPECT_EQ(stream(e), want);
    EXPECT_EQ(e.ctx->NEXTDT, 3);
    EXPECT_EQ(e.ctx->FTCUR, 0);
    CLSFTB(*e.ctx);
}

// Tab, CR and form feed bytes become blanks, so C\r\rD gives C D. The 300-character token passes
// through whole.
TEST(Source, FileBytesBecomeBlanks) {
    std::string f1 = writefile("ctl.txt", std::string("A\tB\rC\r\rD\f", 9));
    std::string longtok(300, '7');
    std::string f2 = writefile("long.txt", "X " + longtok + " Y\n");
    testhost::Engine e;
    load_model(e, {"@FILE(" + f1 + ");@FILE(" + f2 + ")"});
    EXPECT_EQ(stream(e), mark(1) + " A B C D; X " + longtok + " Y");
}

// Codes here: 3 for a name that cannot be opened, including a directory; 1 for a malformed @FILE;
// 4 for content that is not text. MSGTXT begins with the name, which is cut to 200 characters for
// the long one.
TEST(Source, InclusionErrors) {
    struct Case { std::string line; int32_t err; std::string msg; };
    std::string big(256, 'n');
    const Case cases[] = {
        {"@FILE(" + tmp("missing.txt") + ")", 3, tmp("missing.txt")},
        {"@FILE(" + big + ")", 1, big.substr(0, 200)},
        {"@FILE('a.txt' x)", 1, "a.txt"},
        {"@FILE(a.txt", 1, "a.txt"},
        {"@FILE(.)", 3, "."},                                  // a directory is not opened as a file
        {"@FILE(/dev/zero)", 4, "/dev/zero"},                  // binary bytes are no text
        {"@FILE(" + writefile("nul.txt", std::string("1 2\n3\0", 6)) + ")", 4, ""},
        {"@FILE(" + writefile("noend.txt", std::string((1 << 20) + 10, '8')) + ")", 4, ""},
    };
    for (auto& cs : cases) {
        testhost::Engine e;
        load_model(e, {cs.line});
        int32_t err = 0;
        stream(e, err);
        EXPECT_EQ(err, cs.err) << cs.line;
        if (cs.msg.empty()) EXPECT_EQ(e.ctx->MSGTXT[0], '/');   // the full path
        else EXPECT_EQ(std::string(e.ctx->MSGTXT, cs.msg.size()), cs.msg);
    }
    std::string f2 = writefile("f2.txt", "1");
    testhost::Engine e;
    load_model(e, {"@FILE(" + f2 + ")"});
    // With FTFREE set to zero, the same readable file yields error 2.
    e.ctx->FTFREE = 0;
    int32_t err = 0;
    stream(e, err);
    EXPECT_EQ(err, 2);
}

TEST(Source, FilbufKeepsMarkersWhole) {
    testhost::Engine e;
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i) lines.push_back("AB");
    load_model(e, lines);
    TVRTYPE& c = *e.ctx;
    int32_t len = modtxtlen(e.wa, c), err = 0;
    FILBUF(e.wa, c, c.HTXCHR, c.MODPTR, len, err);
    EXPECT_EQ(err, 0);
    EXPECT_GE(c.CBFEND, 792);
    EXPECT_LE(c.CBFEND, 800);
    // no marker is cut: each is whole and followed by its blank and a character
    for (int32_t i = MRKLEN; i < c.CBFEND; ++i) {   // after the leading marker
        if (c.CMPBUF[i] != '\0') continue;
        ASSERT_LE(i + MRKLEN + 1, c.CBFEND - 1) << i;
        EXPECT_EQ(c.CMPBUF[i + MRKLEN - 1], '\0');
        EXPECT_EQ(c.CMPBUF[i + MRKLEN], ' ');
        i += MRKLEN - 1;
    }
}

TEST(Source, Getkx2RecordsLineValues) {
    testhost::Engine e;
    load_model(e, {"A", "B", "C"});
    TVRTYPE& c = *e.ctx;
    std::string t = mark(2) + "X !c; Y";
    int32_t pos = 0; char ch = ' ';
    GETKX2(e.wa, c, '!', t.data(), pos, static_cast<int32_t>(t.size()), 77, ch);
    EXPECT_EQ(ch, 'X'); EXPECT_EQ(pos, MRKLEN + 2);
    EXPECT_EQ(iget(e.wa, c, c.HTXFLG, 2), 77);
    EXPECT_EQ(c.LSTMRK, 2);
    GETKX2(e.wa, c, '!', t.data(), pos, static_cast<int32_t>(t.size()), -1, ch);
    EXPECT_EQ(ch, 'Y');
    GETKX2(e.wa, c, '!', t.data(), pos, static_cast<int32_t>(t.size()), -1, ch);
    EXPECT_EQ(ch, ' ');
    std::string bad = mark(900) + "Z";   // a line beyond the model: nothing recorded
    pos = 0;
    GETKX2(e.wa, c, ' ', bad.data(), pos, static_cast<int32_t>(bad.size()), 5, ch);
    EXPECT_EQ(ch, 'Z');
}

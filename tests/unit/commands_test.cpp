// The command language: command-word matching, command-line readers, the model text store,
// the listing and its scrambler, and the text hand-over.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "testhost.h"
#include "commands/commands.h"
#include "core/clock.h"
#include "core/ctx_params.h"
#include "core/io.h"
#include "model/modtext.h"

namespace {
// Puts an up-cased command line into CMDLIN (and as typed into CMDRAW) at read position pos.
void setline(TVRTYPE& c, const std::string& typed, int32_t pos = 1) {
    // Both buffers are blanked first, so the columns after the typed text read as blanks rather
    // than as whatever an earlier call left there.
    std::memset(c.CMDLIN, ' ', sizeof c.CMDLIN);
    std::memset(c.CMDRAW, ' ', sizeof c.CMDRAW);
    for (size_t i = 0; i < typed.size(); ++i) {
        c.CMDRAW[i] = typed[i];
        c.CMDLIN[i] = UPCHAR(typed[i]);
    }
    c.CMDLEN = static_cast<int32_t>(typed.size());
    c.CMDPOS = pos;
}

void load(testhost::Engine& e, const std::string& text) {
    // The size handed to LOADMODEL counts the terminating null.
    int32_t size = static_cast<int32_t>(text.size()) + 1;
    LOADMODEL(e.wa, *e.ctx, text.c_str(), size);
}

std::string model(testhost::Engine& e) {
    int32_t size = 0;
    GETMODELSIZE(e.wa, *e.ctx, size);
    // The buffer is prefilled with x and has eight spare bytes, so a missing terminator at size -
    // 1 fails the check below instead of going unseen.
    std::vector<char> buf(static_cast<size_t>(size) + 8, 'x');
    GETMODEL(e.wa, *e.ctx, buf.data());
    EXPECT_EQ(buf[static_cast<size_t>(size) - 1], '\0');
    return std::string(buf.data());
}
}  // namespace

// CMDMAT reports exact for a full name or an accepted long form (GENERATE gives C_GEN), prefix
// when an abbreviation leads to one command (L and LOO give LOOK), ambiguous when it does not (G,
// DE) and none otherwise. MOD: fails where MODEL: matches, so the colon is part of the word.
TEST(CommandWords, MatcherFollowsTableOrder) {
    struct Case { const char* typed; int32_t how; int32_t cmd; };
    const Case cases[] = {
        {"GEN", MATCH_EXACT, C_GEN},        {"GENERATE", MATCH_EXACT, C_GEN},
        {"GENL", MATCH_EXACT, C_GENL},      {"G", MATCH_AMBIG, 0},
        {"DE", MATCH_AMBIG, 0},             {"DEL", MATCH_EXACT, C_DEL},
        {"L", MATCH_PREFIX, C_LOOK},        {"LOO", MATCH_PREFIX, C_LOOK},
        {"DIVERT", MATCH_EXACT, C_DIV},     {"COMMANDS", MATCH_EXACT, C_COM},
        {"MOD:", MATCH_NONE, 0},            {"MODEL:", MATCH_EXACT, C_MODEL},
        {"SOLUTION", MATCH_EXACT, C_SOLU},  {"SMP", MATCH_AMBIG, 0},
        {"B", MATCH_AMBIG, 0},              {"HM", MATCH_PREFIX, C_HMODEL},
        {"FR", MATCH_AMBIG, 0},             {"PIC", MATCH_PREFIX, C_PICTURE},
        {"X", MATCH_NONE, 0},               {"QUIT", MATCH_EXACT, C_QUIT},
        {"TERSE", MATCH_EXACT, C_TERS},     {"VERBOSE", MATCH_EXACT, C_VERB},
        {"DBP", MATCH_PREFIX, C_DBPWD},     {"SMPI", MATCH_EXACT, C_SMPI},
    };
    for (const Case& k : cases) {
        // The two leading blanks put the word at column 3, the third argument, and the trailing 1
        // 2 shows that matching stops at the blank after the word.
        std::string line = std::string("  ") + k.typed + " 1 2";
        int32_t cmd = -1;
        int32_t how = CMDMAT(line.c_str(), static_cast<int32_t>(line.size()), 3, cmd);
        EXPECT_EQ(how, k.how) << k.typed;
        EXPECT_EQ(cmd, k.cmd) << k.typed;
    }
}

TEST(Readers, SignsNumbersAndWords) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    setline(c, "SET  -2.5E1 x", 4);
    EXPECT_EQ(SKIPWD(c, 0), 5);
    double sign = 0, v = 0;
    int32_t st = 1;
    // RDSIGN passes the blanks, takes the minus at column 6 and leaves CMDPOS at 7.
    RDSIGN(c, sign);
    EXPECT_EQ(sign, -1);
    EXPECT_EQ(c.CMDPOS, 7);
    // 2.5E1 reads as 25 with status 0, and CMDPOS ends at 11.
    RDREAL(c, st, v);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(v, 25);
    EXPECT_EQ(c.CMDPOS, 11);
    c.CMDPOS = 13;
    RDREAL(c, st, v);   // "x": no number, position unchanged
    EXPECT_GT(st, 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(c.CMDPOS, 13);
    // With no sign present RDSIGN gives 0, and SKIPWD(c, 1) then moves CMDPOS past PAGE to 5.
    setline(c, "PAGE", 1);
    RDSIGN(c, sign);
    EXPECT_EQ(sign, 0);
    EXPECT_EQ(SKIPWD(c, 1), 5);
    EXPECT_EQ(c.CMDPOS, 5);
}

TEST(Readers, LineNumbers) {
    testhost::Engine e;
    load(e, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12");
    TVRTYPE& c = *e.ctx;
    ASSERT_EQ(c.NLINES, 12);
    struct Case { const char* text; int32_t n; int32_t pos; };
    // RDLINO takes a whole number from 1 to NLINES and moves past it: 3 7 stops at 2 and 12 stops
    // at 3. 13, 0, 2.5 and ALL give 0 and leave CMDPOS at 1.
    const Case cases[] = {{"3 7", 3, 2}, {"12", 12, 3}, {"13", 0, 1}, {"0", 0, 1}, {"2.5", 0, 1}, {"ALL", 0, 1}};
    for (const Case& k : cases) {
        setline(c, k.text, 1);
        int32_t n = -1;
        RDLINO(c, n);
        EXPECT_EQ(n, k.n) << k.text;
        EXPECT_EQ(c.CMDPOS, k.pos) << k.text;
    }
}

TEST(Readers, SolutionHeaderAndPattern) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    struct Case { const char* line; const char* header; const char* pattern; };
    // SOLHDR takes a quoted header, up-cased as CMDLIN is. SOLPAT takes the rest with blanks
    // dropped and stops at !. An unclosed quote gives no header and stays in the pattern, and a
    // line with no argument gives both empty.
    const Case cases[] = {
        {"SOLU 'My Header' X*", "MY HEADER", "X*"},
        {"SOLU X Y", "", "XY"},
        {"SOLU 'open", "", "'OPEN"},
        {"SOLU X !comment", "", "X"},
        {"NONZ", "", ""},
    };
    for (const Case& k : cases) {
        setline(c, k.line, 1);
        char buf[400];
        int32_t h = -1, p = -1;
        SOLHDR(c, buf, 200, h);
        SOLPAT(c, buf + h, 200, p);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(h)), k.header) << k.line;
        EXPECT_EQ(std::string(buf + h, static_cast<size_t>(p)), k.pattern) << k.line;
    }
}

TEST(TextStore, DeleteAndInsertKeepTheLayout) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    load(e, "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8\r\nL9\r\nL10");
    DELLIN(e.wa, c, 3, 5);
    EXPECT_EQ(model(e), "L1\r\nL2\r\nL6\r\nL7\r\nL8\r\nL9\r\nL10\r\n");
    EXPECT_EQ(c.TXLCAP, c.NLINES + 2);
    DELLIN(e.wa, c, 6, 99);
    EXPECT_EQ(model(e), "L1\r\nL2\r\nL6\r\nL7\r\nL8\r\n");
    DELLIN(e.wa, c, 11, 12);   // nothing to delete; the capacities are trimmed
    EXPECT_EQ(c.NLINES, 5);
    // TXCCAP comes down to 11 with five two-character lines left.
    EXPECT_EQ(c.TXCCAP, 11);
    int32_t st = -1;
    INSLIN(e.wa, c, "new line", 8, 2, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(model(e), "L1\r\nnew line\r\nL2\r\nL6\r\nL7\r\nL8\r\n");
    INSLIN(e.wa, c, "more", 4, 1, st);
    EXPECT_EQ(st, 2);   // the line table holds n + 2 entries after the trim: full
    DELLIN(e.wa, c, 6, 6);
    for (int32_t bad : {0, 7}) {
        DELLIN(e.wa, c, 5, 5);
        INSLIN(e.wa, c, "x", 1, bad, st);
        EXPECT_EQ(st, 1);
    }
    INSLIN(e.wa, c, "x", 0, 1, st);
    EXPECT_EQ(st, 1);
    INSLIN(e.wa, c, "end", 3, c.NLINES + 1, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(model(e), "L1\r\nnew line\r\nL2\r\nL6\r\nend\r\n");
}

TEST(TextStore, HandOver) {
    testhost::Engine e;
    int32_t size = 0;
    GETMODELSIZE(e.wa, *e.ctx, size);
    // An empty store reports size 1, the terminator alone.
    EXPECT_EQ(size, 1);
    EXPECT_EQ(model(e), "");
    load(e, "MODEL:\r\n\r\nEND");
    GETMODELSIZE(e.wa, *e.ctx, size);
    // 16 is the 15 characters of the text with CR LF after END, plus the terminator.
    EXPECT_EQ(size, 16);
    EXPECT_EQ(model(e), "MODEL:\r\n\r\nEND\r\n");
    e.ctx->HIDMOD = 1;   // a hidden model is not handed out
    EXPECT_EQ(model(e), "");
}

TEST(Scrambler, RestoresLinesAndKeys) {
    const std::vector<std::string> lines = {"   1]MODEL:", "   2] max = 2*x + 3*y; ! profit", "", "   4]x<=4;",
                                            std::string(180, 'Z'), "   6]~}|{ printable ASCII !\"#$%&'()*+,-./"};
    for (int32_t key : {30, 32, 65, 126, 254}) {
        int32_t ss = 0, su = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            char buf[CMDCAP + 8];
            std::memset(buf, ' ', sizeof buf);
            std::memcpy(buf, lines[i].data(), lines[i].size());
            const int32_t index = static_cast<int32_t>(i) + 1;
            // The same index goes to SCRMBL and UNSCRM, and ss and su carry state from line to
            // line, so unscrambling must follow the scrambling order.
            SCRMBL(buf, key, ss, index, 43210.57);
            // The scrambled line is two characters longer than the text, ends in a non-blank and
            // has no byte below 30.
            int32_t len = static_cast<int32_t>(lines[i].size()) + 2;
            EXPECT_NE(buf[len - 1], ' ');
            for (int32_t j = 0; j < len; ++j) EXPECT_GE(static_cast<unsigned char>(buf[j]), 30);
            int32_t k = 0;
            // UNSCRM recovers the key and the text and brings su to the same state as ss.
            UNSCRM(buf, len, su, k, index);
            EXPECT_EQ(k, key);
            EXPECT_EQ(std::string(buf, static_cast<size_t>(len)), lines[i]);
            EXPECT_EQ(su, ss);
        }
    }
}

TEST(Listing, NumbersLinesAndFramesTheWholeText) {
    testhost::Engine e;
    testhost::reset();
    load(e, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl");
    int32_t f = 1, l = 99, mode = 0, flags = LFALSE;
    LOOK2(e.wa, *e.ctx, f, l, mode, "        ", flags);
    auto& out = testhost::state().lines;
    ASSERT_EQ(out.size(), 14u);
    EXPECT_EQ(out[0], " MODEL:");
    EXPECT_EQ(out[1], "    1]a");
    EXPECT_EQ(out[12], "   12]l");
    EXPECT_EQ(out[13], " END");
    testhost::reset();
    // Part of the text is listed without the frame, and its number field is one column narrower.
    f = 3; l = 5;
    LOOK2(e.wa, *e.ctx, f, l, mode, "        ", flags);
    ASSERT_EQ(testhost::state().lines.size(), 3u);
    EXPECT_EQ(testhost::state().lines[0], "   3]c");
}

TEST(Listing, TooLongLineStopsTheListing) {
    testhost::Engine e;
    testhost::reset();
    parwrk(*e.ctx).LINLEN = 80;
    std::string text;
    for (int i = 1; i <= 100; ++i) text += (i == 50 ? std::string(73, 'a') : i == 60 ? std::string(74, 'b') : "x") + (i < 100 ? "\r\n" : "");
    load(e, text);
    int32_t f = 1, l = 100, mode = 0, flags = LFALSE;
    LOOK2(e.wa, *e.ctx, f, l, mode, "        ", flags);
    auto& out = testhost::state().lines;
    // header, 59 lines, then message 113 for line 60: no trailer
    EXPECT_EQ(out[0], " MODEL:");
    EXPECT_EQ(out[50], "    50]" + std::string(73, 'a'));
    EXPECT_EQ(e.ctx->LASTMSG, 113);
    EXPECT_EQ(e.ctx->MSGINT[0], 60);
    for (const auto& s : out) EXPECT_NE(s, " END");
}

TEST(ModelEntry, RowSyntaxModelEndsWithItsCommandFile) {
    testhost::Engine e;
    testhost::reset();
    TVRTYPE& c = *e.ctx;
    const std::string dir = ::testing::TempDir();
    const std::string outer = dir + "/outer_cmds.tvs", inner = dir + "/inner_model.tvs";
    std::FILE* f = std::fopen(outer.c_str(), "w");
    std::fputs("NEXT COMMAND\n", f);
    std::fclose(f);
    f = std::fopen(inner.c_str(), "w");
    std::fputs("x >= 1;\r\ny <= 2;\r\n", f);
    std::fclose(f);
    TAKE(e.wa, c, outer.c_str());
    TAKE(e.wa, c, inner.c_str());
    ASSERT_EQ(c.TAKDEP, 2);
    // MODENT takes the typed first line and reads the rest of the model from the innermost taken
    // file up to its end.
    MODENT(0, e.wa, c, "MAX = X + Y;", 12, 0);
    EXPECT_EQ(model(e), "MAX = X + Y;\r\nx >= 1;\r\ny <= 2;\r\n");
    // With the line cleared, GETLIN reads a fresh line, which comes from the outer file now that
    // the inner one is done.
    c.CMDLEN = 0;
    c.CMDPOS = 0;
    GETLIN(c, ": ", 1, 1);   // the outer file goes on with its own next line
    EXPECT_EQ(std::string(c.CMDLIN, static_cast<size_t>(c.CMDLEN)), "NEXT COMMAND");
    EXPECT_EQ(c.TAKDEP, 1);
    std::remove(outer.c_str());
    std::remove(inner.c_str());
}

TEST(Utilities, TimeRightAfterTheStart) {
    testhost::Engine e;
    testhost::reset();
    // Setting CMDT0 to now makes the cumulative hours and minutes zero. rfind at 0 checks that the
    // line starts that way, whatever the seconds.
    e.ctx->CMDT0 = monotonic_csec();
    DOTIME(*e.ctx);
    auto& out = testhost::state().lines;
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].rfind(" Cumulative HR:MIN:SEC =   0: 0: ", 0), 0u) << out[1];
}

TEST(Listing, HiddenModelIsNotListedPlain) {
    testhost::Engine e;
    testhost::reset();
    load(e, "secret = 1;");
    e.ctx->HIDMOD = 1;
    int32_t f = 1, l = 1, mode = 0, flags = LFALSE;
    LOOK2(e.wa, *e.ctx, f, l, mode, "        ", flags);
    // A hidden model gives message 111 and shows no line of its text.
    EXPECT_EQ(e.ctx->LASTMSG, 111);
    for (const auto& s : testhost::state().lines) EXPECT_EQ(s.find("secret"), std::string::npos) << s;
}

// A SAVE that runs out of room (the file size limit stands in for a full disk) reports message
// 195 and leaves the earlier file of that name whole; the link it was written through stays.
TEST(Save, FailedWriteKeepsTheEarlierFile) {
    const std::string dir = testing::TempDir() + "tavro_save_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string target = dir + "/model.tvr", link = dir + "/link.tvr";
    std::ofstream(target) << "old text\n";
    std::filesystem::create_symlink("model.tvr", link);
    testhost::Engine e;
    testhost::reset();
    std::string text;
    // The 400 lines come to 5380 bytes (10 × 10 + 90 × 12 + 300 × 14), well past the 1024-byte
    // limit.
    for (int i = 0; i < 400; ++i) text += "x" + std::to_string(i) + " >= " + std::to_string(i) + ";\r\n";
    load(e, text);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1024;
    // SIGXFSZ is ignored so that a write past RLIMIT_FSIZE fails with an error instead of ending
    // the test process. The limit and the signal are both restored right after.
    auto keep = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    setline(*e.ctx, "SAVE " + link);
    DOSAVE(e.wa, *e.ctx);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, keep);
    EXPECT_EQ(e.ctx->LASTMSG, 195);
    std::ifstream in(target);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "old text\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    size_t files = 0;
    for (auto& f : std::filesystem::directory_iterator(dir)) { (void)f; ++files; }
    EXPECT_EQ(files, 2u);   // no temporary file is left behind
    // Without the limit the same SAVE succeeds: there is no message, the link is still a link and
    // the target holds the whole text.
    setline(*e.ctx, "SAVE " + link);
    e.ctx->LASTMSG = -1;
    DOSAVE(e.wa, *e.ctx);
    EXPECT_EQ(e.ctx->LASTMSG, -1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_GT(std::filesystem::file_size(target), 4000u);
    std::filesystem::remove_all(dir);
}

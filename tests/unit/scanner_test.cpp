// Symbol scanner: literal and class tokens, whole-word END, texts, refills.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "modeltext_fixture.h"
#include "compiler/scanner.h"
#include "compiler/source.h"

namespace {
// Token table: 1 END, 2 name, 3 ENDDATA, 4 #EQ#, 5 <=, 6 <, 7 number, 8 text, 9 quoted text,
// 10 integer, 11 ";", 12 ",".
const std::vector<std::string> kToks = {"END", "!2", "ENDDATA", "#EQ#", "<=", "<", "!1", "!3", "!4", "!5", ";", ","};
// Packs every token of kToks into one string with 1-based start offsets for GETSYM. beg[k] is
// where token k starts and the extra last entry marks one past the end, so token k spans beg[k] to
// beg[k+1]-1. For example "END" starts at 1, "!2" at 4 and "ENDDATA" at 6.
struct Table {
    std::string txt;
    // Slot 0 is padding, so token numbers index beg directly.
    std::vector<int32_t> beg{0};
    Table() {
        for (auto& t : kToks) { beg.push_back(static_cast<int32_t>(txt.size()) + 1); txt += t; }
        beg.push_back(static_cast<int32_t>(txt.size()) + 1);
    }
};
// Built once on first use, so the string and offsets stay alive for every later GETSYM call.
const Table& table() { static Table t; return t; }

// Asks GETSYM for one symbol from the tokens named in list and fails the test on any error code.
// NDXKOD is the 1-based position in list of the token read, or 0 when none fits.
SYMOUT sym(testhost::Engine& e, std::vector<int32_t> list, int32_t linval = -1) {
    TVRTYPE& c = *e.ctx;
    SYMOUT out;
    int32_t err = 0, len = modtxtlen(e.wa, c);
    GETSYM(e.wa, c, c.HTXCHR, c.MODPTR, len, table().txt.data(), table().beg.data(), list.data(),
           static_cast<int32_t>(list.size()), linval, 1, out, err);
    EXPECT_EQ(err, 0);
    return out;
}
}

TEST(Scanner, TokenChoice) {
    struct Case { std::string src; std::vector<int32_t> list; int32_t kod; std::string name; };
    // "ENDX" is not END as a whole word, so the name wins and gives 2. "ENDDATA" with 3 listed
    // gives list entry 2; without 3 the whole word comes back as a name. "end" matches in lower
    // case, and blanks inside "# e q #" and "< =" are passed over. "<5" gives "<", and an empty
    // source or list gives 0.
    const Case cases[] = {
        {"END;", {1, 2}, 1, ""}, {"end ", {1, 2}, 1, ""}, {"ENDX", {1, 2}, 2, "ENDX"},
        {"ENDDATA", {1, 3, 2}, 2, ""}, {"ENDDATA", {1, 2}, 2, "ENDDATA"}, {"END", {1}, 1, ""},
        {"# e q #", {4}, 1, ""}, {"< =", {5, 6}, 1, ""}, {"<5", {5, 6}, 2, ""},
        {"x", {7}, 0, ""}, {"", {2}, 0, ""}, {"A", {}, 0, ""},
    };
    for (auto& cs : cases) {
        testhost::Engine e;
        load_model(e, {cs.src});
        SYMOUT s = sym(e, cs.list);
        EXPECT_EQ(s.NDXKOD, cs.kod) << cs.src;
        if (!cs.name.empty()) EXPECT_EQ(std::string(s.KNAME, s.NBYTES), cs.name) << cs.src;
    }
}

TEST(Scanner, ValuesAndFailureKeepsPosition) {
    testhost::Engine e;
    load_model(e, {"X 2.5e1 17 ABCDEFGHIJKLMNOPQRSTUVWXYZ_BCDEFGHIJKLMN;"});
    EXPECT_EQ(sym(e, {7}).NDXKOD, 0);          // no number: nothing consumed
    // The failed number request left X in place, so a name request still reads it.
    SYMOUT s = sym(e, {2});
    EXPECT_EQ(s.NDXKOD, 1); EXPECT_EQ(std::string(s.KNAME, 1), "X");
    // With number listed first, "2.5e1" comes back as VAL 25.
    s = sym(e, {7, 10});
    EXPECT_EQ(s.NDXKOD, 1); EXPECT_DOUBLE_EQ(s.VAL, 25.0);
    s = sym(e, {10});
    EXPECT_EQ(s.NDXKOD, 1); EXPECT_EQ(s.IVAL, 17);
    // Names keep at most 32 characters. The 32-character head ending "_BCDEF" comes first, and the
    // rest, "GHIJKLMN", is read as the next name.
    s = sym(e, {2});
    EXPECT_EQ(std::string(s.KNAME, s.NBYTES), "ABCDEFGHIJKLMNOPQRSTUVWXYZ_BCDEF");
    s = sym(e, {2});
    EXPECT_EQ(std::string(s.KNAME, s.NBYTES), "GHIJKLMN");
    EXPECT_EQ(sym(e, {11}).NDXKOD, 1);
    EXPECT_EQ(sym(e, {11, 2}).NDXKOD, 0);      // source exhausted
}

TEST(Scanner, Texts) {
    struct Case { std::string src; int32_t tok; int32_t kod; std::string text; };
    // Token 8 reads unquoted text up to the comma and keeps the trailing blank, while token 9
    // needs quotes. An unclosed quote fails, and ! and ; inside quotes stay text. Double quotes
    // can hold an apostrophe, ")" gives empty text, 200 characters fit and 201 fail.
    const Case cases[] = {
        {"abc ,d", 8, 1, "abc "}, {"'a b'", 8, 1, "a b"}, {"'a b'", 9, 1, "a b"}, {"abc", 9, 0, ""},
        {"'abc", 8, 0, ""}, {"'a!b;' X", 8, 1, "a!b;"}, {"\"it's\"", 9, 1, "it's"}, {")", 8, 1, ""},
        {"'" + std::string(200, 't') + "'", 9, 1, std::string(200, 't')},
        {"'" + std::string(201, 't') + "'", 9, 0, ""},
    };
    for (auto& cs : cases) {
        testhost::Engine e;
        load_model(e, {cs.src});
        SYMOUT s = sym(e, {cs.tok});
        EXPECT_EQ(s.NDXKOD, cs.kod) << cs.src;
        if (s.NDXKOD) EXPECT_EQ(std::string(s.TEXT, s.TLEN), cs.text) << cs.src;
    }
    // After the text "abc " and the comma, GETSTR returns the rest, "d", without the semicolon.
    testhost::Engine e;
    load_model(e, {"abc ,d;"});
    sym(e, {8});
    EXPECT_EQ(sym(e, {12}).NDXKOD, 1);
    int32_t len = 0; char t[201];
    GETSTR(e.wa, *e.ctx, e.ctx->HTXCHR, e.ctx->MODPTR, modtxtlen(e.wa, *e.ctx), t, len);
    EXPECT_EQ(std::string(t, len), "d");
}

TEST(Scanner, LongRunsOfBlankAndCommentLines) {
    for (std::string filler : {std::string("! a comment line;"), std::string(120, ' ')}) {
        testhost::Engine e;
        std::vector<std::string> lines{"A"};
        // 400 filler lines sit between A and B. B then arrives as a name (entry 2, since it is not
        // END), then END, and the source reads as ended.
        for (int i = 0; i < 400; ++i) lines.push_back(filler);
        lines.push_back("B END");
        load_model(e, lines);
        EXPECT_EQ(sym(e, {2}).NDXKOD, 1);
        SYMOUT s = sym(e, {1, 2});
        EXPECT_EQ(s.NDXKOD, 2);
        EXPECT_EQ(std::string(s.KNAME, s.NBYTES), "B");
        EXPECT_EQ(sym(e, {1, 2}).NDXKOD, 1);
        int32_t err = 0;
        EXPECT_TRUE(SRCEND(e.wa, *e.ctx, e.ctx->HTXCHR, e.ctx->MODPTR, modtxtlen(e.wa, *e.ctx), err));
    }
}

TEST(Scanner, ManyRefillsCutNoToken) {
    testhost::Engine e;
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i) lines.push_back("NAME" + std::to_string(i) + " 12345.625;");
    load_model(e, lines);
    for (int i = 0; i < 300; ++i) {
        // The line value i goes with each name read, and the check after the loop reads one back.
        SYMOUT s = sym(e, {2}, i);
        ASSERT_EQ(std::string(s.KNAME, s.NBYTES), "NAME" + std::to_string(i));
        s = sym(e, {7});
        ASSERT_EQ(s.NDXKOD, 1);
        ASSERT_DOUBLE_EQ(s.VAL, 12345.625);
        ASSERT_EQ(sym(e, {11}).NDXKOD, 1);
    }
    EXPECT_EQ(iget(e.wa, *e.ctx, e.ctx->HTXFLG, 200), 199);   // line value recorded as passed
}

TEST(Scanner, SymbolAfterLongBlankRunIsWhole) {
    // Steps of 3 from 730 to 800 start the 31-character name at 24 different columns. Each time
    // the name, the number and B must come back whole.
    for (int blanks = 730; blanks <= 800; blanks += 3) {
        testhost::Engine e;
        std::string name = "N" + std::string(30, 'Q');
        load_model(e, {"A", std::string(blanks, ' ') + name + " 123456789.125 B"});
        EXPECT_EQ(sym(e, {2}).NDXKOD, 1);
        SYMOUT s = sym(e, {2});
        EXPECT_EQ(std::string(s.KNAME, s.NBYTES), name) << blanks;
        s = sym(e, {7});
        EXPECT_DOUBLE_EQ(s.VAL, 123456789.125) << blanks;
        s = sym(e, {2});
        EXPECT_EQ(std::string(s.KNAME, s.NBYTES), "B") << blanks;
    }
}

TEST(Scanner, Skipbl) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    std::memcpy(c.CMDLIN, "  AB  ", 6);
    c.CMDLEN = 6; c.CMDPOS = 1;
    char ch = 0;
    // CMDPOS is 1-based: from 1 it skips two blanks and stops on 'A' at 3.
    SKIPBL(c, ch);
    EXPECT_EQ(ch, 'A'); EXPECT_EQ(c.CMDPOS, 3);
    c.CMDPOS = 5;
    // From 5 only blanks remain, so it stops at CMDLEN + 1 = 7 and returns a blank.
    SKIPBL(c, ch);
    EXPECT_EQ(ch, ' '); EXPECT_EQ(c.CMDPOS, 7);
}

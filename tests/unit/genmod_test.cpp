// Code listings, run-time "?" values, text snapshots and the generation driver.
#include <algorithm>
#include <cmath>
#include "genfix.h"
#include "generator/dumps.h"
#include "core/ctx_params.h"
#include "core/msgtab.h"
#include "generator/genmod.h"
#include "generator/gensta.h"
#include "generator/rowval.h"

namespace {
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
}

struct GenText : GenFix {
    // The model text store holding one line.
    void text(const std::string& t) {
        int32_t n = static_cast<int32_t>(t.size());
        blk(c.HTXCHR, ELCHR, n < 1 ? 1 : n);
        std::memcpy(blkbase(wa, c, c.HTXCHR), t.data(), t.size());
        blk(c.HTXLIN, ELINT, 4);
        c.NLINES = 1;
        iput(wa, c, c.HTXLIN, 1, 1);
        iput(wa, c, c.HTXLIN, 2, n + 1);
    }
    std::vector<std::string> out() {
        std::vector<std::string> v;
        for (auto& l : testhost::state().lines) v.push_back(rtrim(l));
        return v;
    }
};

TEST_F(GenText, CodeListingLines) {
    vars(1);
    blk(c.HKVNAM, ELNAM, 4);
    std::memcpy(blkbase(wa, c, c.HKVNAM), "PROFIT                          ", NAMWID);
    Asm a;
    for (int32_t i = 0; i < 16; ++i) a.op({POPSET});
    a.num(2.5).str("ABCDE").op({PUSHV, 1, GETNXT, 12, ENDROW, RKGT, 90, POPSET});
    load(a);
    int32_t first = 17, last = a.pos() - 1;
    DMPINL(wa, c, c.HMODCD, first, last);
    std::vector<std::string> want = {
        "        17)   PUSHN         0.25000000D+01",
        "        20)   PUSH STR            5",
        "        24)   PUSHV      PROFIT",
        "        26)   GETNEXT       12",
        "        28)   ENDROW           GT",
    };
    auto got = out();
    ASSERT_GE(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
    EXPECT_EQ(c.LASTMSG, 9999);
    EXPECT_FALSE(saw("        31)"));

    // the whole listing: one block per expression, a blank line after the last
    testhost::reset();
    Asm b;
    b.op({BEGROW, PUSHV, 1, ENDROW, RKMX});
    b.op({POPSET});
    load(b, {1, 6});
    DMPCOD(wa, c);
    std::vector<std::string> all = {
        "", "    EXPRESSION:      1", "    ------------------",
        "         1)   BEGROW", "         2)   PUSHV      PROFIT", "         4)   ENDROW           MX",
        "", "    EXPRESSION:      2", "    ------------------", "         6)   POPSET", "",
    };
    EXPECT_EQ(out(), all);
    testhost::reset();
    c.NUMEXP = 0;
    DMPCOD(wa, c);
    EXPECT_TRUE(out().empty());
}

TEST_F(GenText, SnapshotsCompareByteForByte) {
    text("MAX = X;");
    int32_t h = 0, n = 0;
    parwrk(c).USEQPR = 1; parwrk(c).GLOBAL = 0; parwrk(c).LNRISE = 3;
    SAVTXT(wa, c, h, n);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(c.SNPQPR, 1);
    EXPECT_EQ(c.SNPLNR, 3);
    EXPECT_EQ(CMPTXT(wa, c, h, n), LTRUE);
    text("MAX = x;");
    EXPECT_EQ(CMPTXT(wa, c, h, n), LFALSE);
    text("MAX = X; ");
    EXPECT_EQ(CMPTXT(wa, c, h, n), LFALSE);
    text("");
    SAVTXT(wa, c, h, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(CMPTXT(wa, c, h, n), LFALSE);
    // a solution counts for the text it was solved with, and only when usable
    text("MIN = Y;");
    SAVTXT(wa, c, c.HSOLSN, c.LSOLSN);
    c.PRIMAV = 1;
    int32_t flag = 0;
    for (int32_t s : {1, 5, 7, 9}) { c.SOLSTS = s; TSTOPT(wa, c, flag); EXPECT_EQ(flag, LTRUE) << s; }
    c.SOLSTS = 3;
    TSTOPT(wa, c, flag);
    EXPECT_EQ(flag, LFALSE);
    c.SOLSTS = 1;
    text("MIN = Y ;");
    TSTOPT(wa, c, flag);
    EXPECT_EQ(flag, LFALSE);
}

// A snapshot that does not fit is no snapshot, and the part of it that the work array could
// still give does not stay behind.
TEST_F(GenText, SnapshotThatDoesNotFitKeepsNoWords) {
    text(std::string(4000, 'X'));
    int32_t fill = 0;
    blk(fill, ELCHR, (c.MFREEW - 64) * 4);   // 256 bytes stay free
    const int32_t freew = c.MFREEW, handles = c.MNFREH;
    int32_t h = 0, n = 0;
    SAVTXT(wa, c, h, n);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(c.MFREEW, freew);
    EXPECT_EQ(c.MNFREH, handles);
}

TEST_F(GenText, RunTimeValuesOnTheTerminal) {
    struct Case { std::vector<std::string> answers; int32_t err; double value; bool retry; };
    const Case cases[] = {
        {{"-3.5"}, 0, -3.5, false}, {{"+2"}, 0, 2, false}, {{" - 7"}, 0, -7, false},
        {{"12ABC"}, 0, 12, false}, {{"ABC", "5"}, 0, 5, true}, {{""}, 1, 1e30, false},
    };
    for (const Case& k : cases) {
        testhost::reset();
        vars(2);
        c.HOSTKD = 1;
        c.INPUNT = c.TRMUNT;
        value(2, 1e30);
        blk(c.HRTDAT, ELINT, 2);
        iput(wa, c, c.HRTDAT, 1, 2);
        c.NRTDAT = 1;
        // the first answer comes from the command window, later ones may come from the
        // host's response dialog
        c.RSPFLG = 0;
        for (auto& s : k.answers) testhost::state().input.push_back(s);
        for (size_t i = 1; i < k.answers.size(); ++i) testhost::state().responses.push_back(k.answers[i]);
        int32_t kind = 1, err = -5;
        RTINPT(wa, c, kind, err);
        EXPECT_EQ(err, k.err) << k.answers[0];
        EXPECT_EQ(varval(wa, c, 2), k.value) << k.answers[0];
        EXPECT_TRUE(saw("Please input data values for the following variables:"));
        EXPECT_EQ(saw("Invalid number, please retry!"), k.retry) << k.answers[0];
    }
    // a known value is not asked; starting values skip fixed variables
    testhost::reset();
    vars(3);
    c.HOSTKD = 1;
    value(1, 4);
    fixed(3, 1e30, 1);
    blk(c.HRTSTR, ELINT, 2);
    iput(wa, c, c.HRTSTR, 1, 1);
    iput(wa, c, c.HRTSTR, 2, 3);
    c.NRTSTR = 2;
    int32_t kind = 0, err = -5;
    RTINPT(wa, c, kind, err);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(saw("Please input starting values for the following variables:"));
    EXPECT_EQ(varval(wa, c, 3), 1e30);
}

TEST_F(GenText, RunTimeValueCancelledInTheWindowedHost) {
    vars(2);
    c.HOSTKD = 13;
    value(1, 1e30);
    int32_t e = 1, kind = 1, err = 0;
    RTVALU(wa, c, e, kind, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(varval(wa, c, 1), 1e30);   // nothing stored
}

TEST_F(GenText, DriverSkipsAnUnchangedModel) {
    // no model text
    c.NLINES = 0;
    EXPECT_EQ(GENMOD(wa, c), LFALSE);
    EXPECT_EQ(c.LASTMSG, 5);
    text("MODEL: END");
    parwrk(c).MREGEN = 0;
    c.TRCLVL = 0;
    EXPECT_EQ(GENMOD(wa, c), LTRUE);
    EXPECT_GT(c.HGENSN, 0);
    testhost::reset();
    c.TRCLVL = 1;
    EXPECT_EQ(GENMOD(wa, c), LTRUE);
    EXPECT_EQ(out(), std::vector<std::string>{"MODELS COMPARE ... SKIPPING MODEL GENERATION..."});
    // a changed setting drops the snapshot; MREGEN 2 always generates
    parwrk(c).USEQPR = c.SNPQPR + 1;
    testhost::reset();
    EXPECT_EQ(GENMOD(wa, c), LTRUE);
    EXPECT_TRUE(saw("BEGIN MODEL GENERATION..."));
    parwrk(c).MREGEN = 2;
    testhost::reset();
    EXPECT_EQ(GENMOD(wa, c), LTRUE);
    EXPECT_FALSE(saw("MODELS COMPARE"));
    EXPECT_TRUE(saw("COMPILATION COMPLETE..."));
}

// Whole models through the driver: the compiler, set generation, the layout of the variable
// tables, one pass of the executor over every expression, and the column order.
#include "modeltext_fixture.h"
#include "compiler/compile_only.h"
#include "model/names.h"
#include "model/settab.h"

namespace {
const std::vector<std::string> PRODMIX = {
    "SETS:", " PRODUCT / A B C /: PRICE, X;", " RESOURCE / R1 R2 /: CAP;",
    " USE(RESOURCE, PRODUCT): RATE;", "ENDSETS",
    "MAX = @SUM(PRODUCT(I): PRICE(I) * X(I));",
    "@FOR(RESOURCE(R): @SUM(PRODUCT(P): RATE(R, P) * X(P)) <= CAP(R));",
    "DATA:", " PRICE = 10 20 30;", " CAP = 100 200;", " RATE = 1 2 3 4 5 6;", "ENDDATA", "END"};
}

struct Golden : GenFix {
    int32_t gen(const std::vector<std::string>& lines) {
        load_model(e, lines);
        parwrk(c).MREGEN = 2;
        c.LASTMSG = 0;
        return GENMOD(wa, c);
    }
    int32_t elem(const char* att, int32_t m) {
        int32_t a = fndnam(wa, c, kaname(c), att, static_cast<int32_t>(std::strlen(att)));
        int32_t s = IDOWNR(wa, c, a);
        return attelm(INANTR(wa, c, s), setnat(wa, c, s), m, a - LASTUB(wa, c, s) + 1);
    }
    int32_t scalar(const char* nm) { return fndnam(wa, c, kvname(c), nm, static_cast<int32_t>(std::strlen(nm))); }
};

TEST_F(Golden, ProductMixRowsAndColumns) {
    ASSERT_EQ(gen(PRODMIX), LTRUE);
    ASSERT_EQ(c.NUMCON, 3);
    EXPECT_EQ(c.OBJROW, 1);
    EXPECT_EQ(NRTYPE(wa, c, 1), RKMX);
    EXPECT_EQ(NRTYPE(wa, c, 2), RKLT);
    EXPECT_EQ(tuple(1), std::vector<int32_t>{});
    EXPECT_EQ(tuple(2), std::vector<int32_t>{1});
    EXPECT_EQ(tuple(3), std::vector<int32_t>{2});
    // the attribute elements follow the scalars; the variables come first in the column
    // order, the data values last in the reverse of the order met
    EXPECT_EQ(c.SC, 0);
    EXPECT_EQ(c.TTL, 6 + 2 + 6);
    EXPECT_EQ(c.NEXPVR, 3);
    std::vector<int32_t> cols = {COLORD(wa, c, 1), COLORD(wa, c, 2), COLORD(wa, c, 3)};
    std::sort(cols.begin(), cols.end());
    EXPECT_EQ(cols, (std::vector<int32_t>{elem("X", 1), elem("X", 2), elem("X", 3)}));
    for (int32_t m = 1; m <= 3; ++m) EXPECT_EQ(varval(wa, c, elem("PRICE", m)), 10.0 * m);
    for (int32_t i = c.NEXPVR + 1; i < c.TTL; ++i) {
        EXPECT_TRUE(vsparam(vstat(wa, c, COLORD(wa, c, i)))) << i;
        EXPECT_GT(COLORD(wa, c, i), COLORD(wa, c, i + 1)) << i;
    }
    for (int32_t i = 1; i <= c.TTL; ++i) EXPECT_EQ(colinv(wa, c, COLORD(wa, c, i)), i);
    // the explicit variables' lists are carried by the instruction list: none kept here
    EXPECT_EQ(rowvars(2), std::vector<int32_t>{});
}

TEST_F(Golden, VariableListsOfTheExecutedRows) {
    load_model(e, PRODMIX);
    ASSERT_EQ(CMPONLY(wa, c), 0);
    int32_t n = c.VARCAP;
    blk(hmark, ELINT, n);
    blk(hlist, ELINT, n);
    int32_t err = 0;
    GROROW(wa, c, 256, err);
    iput(wa, c, c.HRTUPS, 1, 1);
    iput(wa, c, c.HRVARS, 1, 1);
    numdef = 0; objrow = 0; c.NROWTP = c.NROWVR = 0;
    EXPECT_EQ(exec(1).status, -1);
    ASSERT_EQ(numdef, 3);
    std::vector<int32_t> xs = {elem("X", 1), elem("X", 2), elem("X", 3)};
    for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(rowvars(r), xs) << r;
    EXPECT_EQ(objrow, 1);
}

TEST_F(Golden, DeclarationsSetBoundsAndTypes) {
    ASSERT_EQ(gen({"MIN = X + Y + Z + W;", "@BND(1, X, 5);", "@GIN(Y);", "@FREE(Z);", "@BIN(W);",
                   "X + Y >= 2;", "END"}), LTRUE);
    int32_t x = scalar("X"), y = scalar("Y"), z = scalar("Z"), w = scalar("W");
    EXPECT_EQ(lobnd(wa, c, x), 1);
    EXPECT_EQ(upbnd(wa, c, x), 5);
    EXPECT_EQ(INTFLG(wa, c, y), 1);
    EXPECT_EQ(upbnd(wa, c, y), 1e30);
    EXPECT_EQ(upbnd(wa, c, z), -1e30);
    EXPECT_EQ(vstat(wa, c, z), VSFREE);
    EXPECT_EQ(INTFLG(wa, c, w), 1);
    EXPECT_EQ(upbnd(wa, c, w), 1);
    EXPECT_EQ(c.NUMCON, 2);
}

// Once the solver has the model, the generator's own tables go; a compilation over what is left
// starts the variable tables afresh, and a new generation builds them whole again.
TEST_F(Golden, TablesReleasedForTheSolveComeBackWhole) {
    ASSERT_EQ(gen(PRODMIX), LTRUE);
    FREGEN(wa, c);
    for (int32_t h : {c.HLOBND, c.HUPBND, c.HBNDST, c.HINTFL, c.HDEFPS}) EXPECT_EQ(h, 0);
    // a smaller model, so that the compilation needs no new room of its own
    load_model(e, {"SETS:", " S / 1..2 /: P, Y;", "ENDSETS", "MIN = @SUM(S(I): P(I) * Y(I));", "DATA:",
                   " P = 4 5;", "ENDDATA", "END"});
    ASSERT_EQ(CMPONLY(wa, c), 0);
    for (int32_t h : {c.HDEFPS, c.HVSTAT, c.HINTFL, c.HVVAL}) EXPECT_GT(h, 0);   // none written through handle 0
    for (int32_t m = 1; m <= 2; ++m) {
        EXPECT_EQ(varval(wa, c, elem("P", m)), 3.0 + m);
        EXPECT_EQ(vstat(wa, c, elem("P", m)), VSDATA);
        EXPECT_EQ(DEFPAS(wa, c, elem("P", m)), 0);
        EXPECT_EQ(vstat(wa, c, elem("Y", m)), VSVAR);
    }
    ASSERT_EQ(gen({"MIN = X + Y;", "@BND(1, X, 5);", "@GIN(Y);", "X + Y >= 2;", "END"}), LTRUE);
    EXPECT_EQ(lobnd(wa, c, scalar("X")), 1);
    EXPECT_EQ(INTFLG(wa, c, scalar("Y")), 1);
}

TEST_F(Golden, FailuresAndMessages) {
    // a second objective is message 68, never an equality row
    EXPECT_EQ(gen({"MIN = X;", "MAX = X;", "END"}), LFALSE);
    EXPECT_EQ(c.LASTMSG, 68);
    EXPECT_EQ(c.HGENSN, 0);
    // conflicting bounds name the variable
    testhost::reset();
    EXPECT_EQ(gen({"MIN = X;", "@BND(5, X, 3);", "END"}), LFALSE);
    EXPECT_EQ(c.LASTMSG, 75);
    // a compiler error is its message with the symbol position
    testhost::reset();
    EXPECT_EQ(gen({"X + * Y >= 2;", "END"}), LFALSE);
    EXPECT_EQ(c.LASTMSG, 11);
    // the user's interrupt stops the run with message 90
    testhost::reset();
    testhost::state().interrupt = 1;
    EXPECT_EQ(gen({"MIN = X;", "END"}), LFALSE);
    EXPECT_EQ(c.LASTMSG, 90);
    EXPECT_EQ(c.MSGINT[0] > 0, true);
}

TEST_F(Golden, WarnTraceAndRunTimeValues) {
    // @WARN raises the host's warning once
    ASSERT_EQ(gen({"MIN = X;", "@WARN('LOOK OUT', 1 #GT# 0);", "END"}), LTRUE);
    ASSERT_EQ(testhost::state().warn_texts.size(), 1u);
    EXPECT_EQ(testhost::state().warn_texts[0], "LOOK OUT");
    // TRACE 1 lists the compiled code
    testhost::reset();
    c.TRCLVL = 1;
    ASSERT_EQ(gen({"MIN = X;", "END"}), LTRUE);
    EXPECT_TRUE(saw("    EXPRESSION:      1"));
    EXPECT_TRUE(saw("         1)   BEGROW"));
    EXPECT_TRUE(saw("         4)   ENDROW           MN"));
    EXPECT_FALSE(saw("SET CONDITION ON SET:"));
    testhost::reset();
    ASSERT_EQ(gen({"SETS:", " S / 1..4 /: X;", " T(S) | &1 #GT# 2: Y;", "ENDSETS",
                   "MIN = @SUM(T(I): Y(I));", "END"}), LTRUE);
    EXPECT_TRUE(saw("    SET CONDITION ON SET:      2"));
    EXPECT_TRUE(saw("         1)   PUSH ATX       1"));
    c.TRCLVL = 0;
    // "?" in DATA: the terminal answer is stored; Cancel in the windowed host stops quietly
    testhost::reset();
    c.HOSTKD = 1;
    c.INPUNT = c.TRMUNT;
    testhost::state().input = {"4"};
    c.RSPFLG = 0;
    ASSERT_EQ(gen({"MIN = P * X;", "X >= 1;", "DATA:", " P = ?;", "ENDDATA", "END"}), LTRUE);
    EXPECT_EQ(varval(wa, c, scalar("P")), 4);
    testhost::reset();
    c.HOSTKD = 13;
    EXPECT_EQ(gen({"MIN = P * X;", "X >= 1;", "DATA:", " P = ?;", "ENDDATA", "END"}), LFALSE);
    EXPECT_EQ(c.LASTMSG, 0);   // stopped without a message
}

TEST_F(Golden, RunTimeValuesFollowTheVariableTablesWhenTheyGrow) {
    // the "?" elements are listed before a large set makes the variable tables grow
    testhost::reset();
    c.HOSTKD = 1;
    c.INPUNT = c.TRMUNT;
    testhost::state().input = {"4"};
    testhost::state().responses = {"5"};   // a further read of the same command: the dialog
    c.RSPFLG = 0;
    ASSERT_EQ(gen({"SETS:", " S / 1..2 /: P;", "ENDSETS", "DATA:", " P = ? ?;", "ENDDATA",
                   "SETS:", " T / 1..600 /: Y;", "ENDSETS",
                   "MIN = @SUM(S(I): P(I) * X) + @SUM(T(J): Y(J));", "X >= 1;", "END"}), LTRUE)
        << testhost::state().window;
    EXPECT_EQ(varval(wa, c, elem("P", 1)), 4);
    EXPECT_EQ(varval(wa, c, elem("P", 2)), 5);
}

TEST_F(Golden, NamedRowsUnderDataConditions) {
    std::vector<std::string> m = PRODMIX;
    m.insert(m.end() - 1, "@FOR(PRODUCT(I) | PRICE(I) #GT# 15: [LIM] X(I) <= 5);");
    m.erase(m.begin() + 6);   // no @FOR over the resources
    ASSERT_EQ(gen(m), LTRUE);
    ASSERT_EQ(c.NUMCON, 3);
    int32_t lim = fndnam(wa, c, krname(c), "LIM", 3);
    ASSERT_GT(lim, 0);
    int32_t product = fndnam(wa, c, ksname(c), "PRODUCT", 7);
    EXPECT_EQ(rname(wa, c, 2), lim);
    EXPECT_EQ(tuple(2), (std::vector<int32_t>{product, 2}));
    EXPECT_EQ(tuple(3), (std::vector<int32_t>{product, 3}));
    EXPECT_EQ(NRTYPE(wa, c, 3), RKLT);
    // the row evaluator reloads the member from the second half of the tuple
    dput(wa, c, c.HVVAL, elem("X", 3), 7);
    int32_t row = 3, st = 0;
    double v = 0, acc = 0;
    EVLROW(wa, c, row, v, st, acc);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(v, 2);
}

// The members of a long range are read with polls between them: the interrupt stops the reading
// (the set holds only the members read so far) and the run ends with message 90.
TEST_F(Golden, InterruptsReachALongMemberRange) {
    testhost::reset();
    testhost::state().interrupt_after = 3;
    EXPECT_EQ(gen({"SETS:", " A /1..20000/: Z;", "ENDSETS", "MIN = @SUM(A(I): Z(I));", "END"}), LFALSE);
    EXPECT_EQ(c.LASTMSG, 90);
    EXPECT_LT(c.NKPNAM, 20000);
}

// Long loops poll for the interrupt: a derived set over a large product with a condition that
// bounds no position (every pair is tested), and an executor loop that stores no row. A run
// without the polls asks the host fewer than 20 times.
TEST_F(Golden, InterruptsReachLongLoops) {
    struct Case { const char* lines[3]; int32_t msg; };
    const Case cases[] = {
        {{" D(A, A) | &1 #EQ# &2 #OR# &1 #EQ# 0: Y;", "MIN = @SUM(D(I, J): Y(I, J));", ""}, MSG_GEN_INTERRUPT},
        {{"", "MIN = @SUM(A(I): Z(I));", "@FOR(A(I): @FOR(A(J) | I #EQ# 0: Z(I) <= J));"},
         MSG_ANALYSIS_INTERRUPT},
    };
    for (const Case& k : cases) {
        testhost::reset();
        std::vector<std::string> m = {"SETS:", " A /1..1500/: Z;", k.lines[0], "ENDSETS", k.lines[1], k.lines[2], "END"};
        testhost::state().interrupt_after = 20;
        EXPECT_EQ(gen(m), LFALSE) << k.lines[1];
        EXPECT_EQ(c.LASTMSG, k.msg) << k.lines[1];
        EXPECT_EQ(testhost::state().polls, 20) << k.lines[1];
    }
}

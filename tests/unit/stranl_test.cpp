// The structural analyser through compiled models: passes, fixed variables, row and column
// orders, and the analyser's errors.
#include <cmath>
#include "genfix.h"
#include "modeltext_fixture.h"
#include "model/names.h"
#include "model/settab.h"
#include "generator/genmod.h"
#include "generator/stranl.h"
#include "core/ctx_params.h"

namespace {

struct Analysed : GenFix {
    // Generates the model; SUBOUT on unless asked otherwise.
    int32_t gen(const std::vector<std::string>& lines, int32_t subout = 1) {
        load_model(e, lines);
        parwrk(c).MREGEN = 2;
        parwrk(c).SUBOUT = subout;
        c.LASTMSG = 0;
        return GENMOD(wa, c);
    }
    int32_t var(const char* nm) { return fndnam(wa, c, kvname(c), nm, static_cast<int32_t>(std::strlen(nm))); }
    int32_t elem(const char* att, int32_t m) {
        int32_t a = fndnam(wa, c, kaname(c), att, static_cast<int32_t>(std::strlen(att)));
        int32_t s = IDOWNR(wa, c, a);
        return attelm(INANTR(wa, c, s), setnat(wa, c, s), m, a - LASTUB(wa, c, s) + 1);
    }
    std::vector<int32_t> roword() {
        std::vector<int32_t> v;
        for (int32_t k = 1; k <= c.NUMCON; ++k) v.push_back(ROWORD(wa, c, k));
        return v;
    }
    std::vector<int32_t> colord(int32_t n) {
        std::vector<int32_t> v;
        for (int32_t k = 1; k <= n; ++k) v.push_back(COLORD(wa, c, k));
        return v;
    }
    // Both orders and their inverses are permutations of each other.
    void consistent() {
        for (int32_t k = 1; k <= c.NUMCON; ++k) EXPECT_EQ(rowinv(wa, c, ROWORD(wa, c, k)), k) << k;
        for (int32_t k = 1; k <= c.TTL; ++k) EXPECT_EQ(colinv(wa, c, COLORD(wa, c, k)), k) << k;
    }
};

}  // namespace

TEST_F(Analysed, ChainOfFixedVariables) {
    ASSERT_EQ(gen({"Z = Y + X;", "Y = 2 * X;", "X = 3;"}), LTRUE);
    ASSERT_EQ(c.NUMCON, 3);
    EXPECT_EQ(c.NFIXVR, 3);
    EXPECT_EQ(c.NEXPVR, 0);
    const int32_t x = var("X"), y = var("Y"), z = var("Z");
    EXPECT_EQ(roword(), (std::vector<int32_t>{3, 2, 1}));   // solved in dependency order
    EXPECT_EQ(colord(3), (std::vector<int32_t>{x, y, z}));
    EXPECT_EQ(varval(wa, c, x), 3);
    EXPECT_EQ(varval(wa, c, y), 6);
    EXPECT_EQ(varval(wa, c, z), 9);
    for (int32_t v : {x, y, z}) {
        EXPECT_EQ(vstat(wa, c, v), VSFIXD);
        EXPECT_EQ(DEFPAS(wa, c, v), 1);
    }
    EXPECT_EQ(rslack(wa, c, 1), 0);
    consistent();
}

TEST_F(Analysed, ForConditionOnAFixedVariable) {
    // pass 1 stores the equations and leaves the @FOR unfinished; pass 2 stores its rows
    c.TRCLVL = 1;
    ASSERT_EQ(gen({"SETS:", " S /1..5/: Z;", "ENDSETS", "X = 3;", "Y = X - 1;",
                   "@FOR(S(I) | I #LE# Y: Z(I) >= I);", "MIN = @SUM(S(I): Z(I));"}),
              LTRUE);
    EXPECT_TRUE(saw("BEGIN S.A. PASS:     2"));
    EXPECT_FALSE(saw("BEGIN S.A. PASS:     3"));
    ASSERT_EQ(c.NUMCON, 5);
    EXPECT_EQ(c.NFIXVR, 2);
    EXPECT_EQ(c.OBJROW, 3);
    EXPECT_EQ(roword(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(tuple(4), std::vector<int32_t>{1});
    EXPECT_EQ(tuple(5), std::vector<int32_t>{2});
    EXPECT_EQ(colord(2), (std::vector<int32_t>{var("X"), var("Y")}));
    EXPECT_EQ(DEFPAS(wa, c, var("Y")), 1);
    EXPECT_EQ(c.NEXPVR, 5);
    EXPECT_EQ(COLORD(wa, c, 3), elem("Z", 1));
    consistent();
}

TEST_F(Analysed, BlocksAndInequalitiesStayExplicit) {
    struct Case { const char* what; std::vector<std::string> model; int32_t fixed, rows; };
    const Case cases[] = {
        {"two-row block", {"X + Y = 3;", "X - Y = 1;"}, 0, 2},
        {"fixed variable also in an inequality", {"X + Y <= 5;", "X = 1;"}, 1, 2},
        {"no equalities", {"MAX = X + Y;", "X + 2 * Y <= 4;"}, 0, 2},
        {"singleton solved, block kept", {"X = 2;", "Y + W = X;", "Y - W = 0;"}, 1, 3},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(gen(k.model), LTRUE) << k.what;
        EXPECT_EQ(c.NUMCON, k.rows) << k.what;
        EXPECT_EQ(c.NFIXVR, k.fixed) << k.what;
        consistent();
    }
    // the fixed row comes first; the explicit rows follow in number order
    ASSERT_EQ(gen({"X + Y <= 5;", "X = 1;"}), LTRUE);
    EXPECT_EQ(roword(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(vstat(wa, c, var("Y")), VSVAR);
    // without fixed-variable reduction the same model fixes nothing
    ASSERT_EQ(gen({"X + Y <= 5;", "X = 1;"}, 0), LTRUE);
    EXPECT_EQ(c.NFIXVR, 0);
    EXPECT_EQ(roword(), (std::vector<int32_t>{1, 2}));
}

TEST_F(Analysed, EveryRowFixedButADeclaredVariableRemains) {
    ASSERT_EQ(gen({"X = 3;", "@GIN(Y);"}), LTRUE);
    EXPECT_EQ(c.NUMCON, 1);
    EXPECT_EQ(c.NFIXVR, 1);
    EXPECT_EQ(c.NEXPVR, 1);
    EXPECT_EQ(COLORD(wa, c, 2), var("Y"));
    EXPECT_EQ(vstat(wa, c, var("Y")), VSVAR);
    EXPECT_EQ(INTFLG(wa, c, var("Y")), 1);
}

TEST_F(Analysed, Errors) {
    struct Case {
        const char* what;
        std::vector<std::string> model;
        int32_t subout, msg, result;
        int32_t arg1, arg2;   // MSGINT 1 and 2 (-1: not checked)
    };
    const Case cases[] = {
        {"undefined arithmetic operation", {"X >= 1;", "X <= 10 ^ 400;"}, 1, 69, LFALSE, 2, -1},
        {"unsolvable fixed variable", {"Y >= 0;", "X + 5 = 0;"}, 1, 72, LFALSE, 2, 2},
        {"conflicting bounds", {"X >= 0;", "@BND(5, X, 3);"}, 1, 75, LFALSE, 1, -1},
        {"ill-defined model", {"SETS:", " S /1..3/: Z;", "ENDSETS", "X >= 1;", "@FOR(S(I) | X #GT# 0: Z(I) <= 5);"},
         1, 63, LFALSE, 2, 0},
        {"condition on an equation without reduction", {"SETS:", " S /1..3/: Z;", "ENDSETS", "X = 3;",
         "@FOR(S(I) | I #LE# X: Z(I) >= 1);"}, 0, 63, LFALSE, 2, 0},
        {"second objective", {"MAX = X;", "MIN = X;"}, 1, 68, LFALSE, -1, -1},
        {"non-unique root the structure waits on is a warning",
         {"SETS:", " S /1..3/: Z;", "ENDSETS", "@SMAX(0, X - 5) = 0;", "@FOR(S(I) | I #LE# X: Z(I) >= 1);"},
         1, 66, LTRUE, -1, -1},
        {"undecidable @WARN", {"@WARN('TOO BIG', X #GT# 2);", "X + Y <= 4;"}, 1, 147, LFALSE, -1, -1},
    };
    for (const Case& k : cases) {
        testhost::reset();
        EXPECT_EQ(gen(k.model, k.subout), k.result) << k.what;
        EXPECT_EQ(c.LASTMSG, k.msg) << k.what;
        if (k.arg1 >= 0) { EXPECT_EQ(c.MSGINT[0], k.arg1) << k.what; }
        if (k.arg2 >= 0) { EXPECT_EQ(c.MSGINT[1], k.arg2) << k.what; }
    }
    // the non-unique pair is kept for the reports, and the warning names it
    testhost::reset();
    ASSERT_EQ(gen({"SETS:", " S /1..3/: Z;", "ENDSETS", "@SMAX(0, X - 5) = 0;", "@FOR(S(I) | I #LE# X: Z(I) >= 1);"}),
              LTRUE);
    EXPECT_TRUE(saw(" Warning: Total fixed rows with non-unique roots:            1"));
    EXPECT_TRUE(saw(" The non-unique root row and variable pair is:"));
    EXPECT_EQ(c.NUMNUR, 1);
    EXPECT_EQ(iget(wa, c, c.HNURLS, 1), 1);
    EXPECT_EQ(iget(wa, c, c.HNURLS, 2), var("X"));
    EXPECT_EQ(vstat(wa, c, var("X")), VSFIXD);
}

TEST_F(Analysed, RootNotShownUniqueStaysARow) {
    // every X in [0, 5] is a root: the row stays for the solver, and so does the row that needs
    // X; the rows before them are fixed as before, those after them follow in number order
    testhost::reset();
    ASSERT_EQ(gen({"W = 2;", "@SMAX(0, X - 5) = 0;", "Y - X = W;", "Z = 3;"}), LTRUE);
    EXPECT_NE(c.LASTMSG, 66);
    EXPECT_EQ(c.NUMNUR, 0);
    EXPECT_EQ(c.NFIXVR, 2);
    EXPECT_EQ(roword(), (std::vector<int32_t>{1, 4, 2, 3}));
    EXPECT_EQ(vstat(wa, c, var("W")), VSFIXD);
    EXPECT_EQ(vstat(wa, c, var("Z")), VSFIXD);
    EXPECT_EQ(vstat(wa, c, var("X")), VSVAR);
    EXPECT_EQ(vstat(wa, c, var("Y")), VSVAR);
    consistent();
}

TEST_F(Analysed, WarnDecidedInTheRerun) {
    testhost::reset();
    ASSERT_EQ(gen({"@WARN('X IS BIG', X #GT# 2);", "X = 3;", "X + Y <= 9;"}), LTRUE);
    ASSERT_EQ(testhost::state().warn_texts.size(), 1u);
    EXPECT_EQ(testhost::state().warn_texts[0], "X IS BIG");
}

TEST_F(Analysed, InterruptAndTimeLimit) {
    // a model that stores no row: only the analyser's own poll sees the host's flag
    for (int32_t flag : {1, 2}) {
        vars(2);
        Asm a;
        a.op({BEGROW, PUSHV, 2, GIN, ENDROW, RKVT});
        load(a);
        blk(c.HCOLRD, ELINT, 2);
        blk(c.HCOLIV, ELINT, 2);
        testhost::reset();
        testhost::state().interrupt = flag;
        c.LASTMSG = 0;
        int32_t code = -1;
        STRANL(wa, c, code);
        EXPECT_EQ(code, flag == 1 ? SAHALT : SATIME) << flag;
        EXPECT_EQ(c.LASTMSG == 135, flag == 2) << flag;
    }
}

TEST_F(Analysed, ThreePassesAndOneRootLeftToTheSolver) {
    // Z(1), Z(2) are fixed in pass 2; the condition on Z(2) is decided in pass 3. The
    // non-unique root of pass 1 is left to the solver in every pass, and never counted.
    c.TRCLVL = 1;
    ASSERT_EQ(gen({"SETS:", " S /1..3/: Z, W;", "ENDSETS", "@SMAX(0, V - 5) = 0;", "X = 2;",
                   "@FOR(S(I) | I #LE# X: Z(I) = I);", "@FOR(S(I) | I #LE# Z(2): W(I) >= 1);"}),
              LTRUE);
    EXPECT_TRUE(saw("BEGIN S.A. PASS:     3"));
    EXPECT_FALSE(saw("BEGIN S.A. PASS:     4"));
    EXPECT_NE(c.LASTMSG, 66);
    EXPECT_EQ(c.NUMNUR, 0);
    ASSERT_EQ(c.NUMCON, 6);
    EXPECT_EQ(c.NFIXVR, 3);
    EXPECT_EQ(vstat(wa, c, var("V")), VSVAR);
    EXPECT_EQ(DEFPAS(wa, c, elem("Z", 2)), 2);
    EXPECT_EQ(varval(wa, c, elem("Z", 2)), 2);
    EXPECT_EQ(vstat(wa, c, elem("Z", 3)), VSVAR);
    EXPECT_EQ(tuple(5), std::vector<int32_t>{1});
    EXPECT_EQ(tuple(6), std::vector<int32_t>{2});
    consistent();
}

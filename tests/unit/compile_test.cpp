// Statement compiler: compiled code, set table and data values of small models; syntax errors
// with their message and position.
#include <gtest/gtest.h>
#include "compile_fixture.h"
#include "compiler/compmod.h"
#include "core/ctx_params.h"

// Scalar variables are numbered in order of first appearance (X is 1, Y is 2). A relation row
// compiles as left side minus right side, so X + Y <= 4 becomes X Y ADD 4 SUB. END closes the
// model.
TEST(Compile, ScalarRows) {
    Compiled m({"MAX = 3 * X + 2 * Y;", "X + Y <= 4;", "END"});
    ASSERT_EQ(m.msg, 0);
    // Across these tests the ENDROW operand follows the row kind: 2 after MAX, -2 after MIN, 1
    // after <=, -1 after >= and >, and 0 after =. A row with no relation, such as @GIN, @BND or
    // @WARN, gets 3.
    EXPECT_EQ(m.code(), "BEGROW PUSHN 3 PUSHV 1 MUL PUSHN 2 PUSHV 2 MUL ADD ENDROW 2 "
                        "BEGROW PUSHV 1 PUSHV 2 ADD PUSHN 4 SUB ENDROW 1");
    // NUMEXP counts rows, one for the objective and one for the constraint.
    EXPECT_EQ(m.c.NUMEXP, 2);
}

// Each @SUM compiles to a loop. SETUP opens the set, GETNEXT jumps to POPSET once the set is
// exhausted, and GOTO returns to GETNEXT. Index expressions sit between BEGCND and ENDCND.
TEST(Compile, ProductMixWithSumAndFor) {
    Compiled m({"SETS:",
                " PRODUCT / A B C /: PRICE, X;",
                " RESOURCE / R1 R2 /: CAP;",
                " USE(RESOURCE, PRODUCT): RATE;",
                "ENDSETS",
                "MAX = @SUM(PRODUCT(I): PRICE(I) * X(I));",
                "@FOR(RESOURCE(R): @SUM(PRODUCT(P): RATE(R, P) * X(P)) <= CAP(R));",
                "DATA:",
                " PRICE = 10 20 30;",
                " CAP = 100 200;",
                " RATE = 1 2 3 4 5 6;",
                "ENDDATA",
                "END"});
    ASSERT_EQ(m.msg, 0);
    // words: 1 BEGROW, 2 PUSHZ 1, 4 SETUP 1, 6 GETNEXT, 8 .. 23 body, 24 GOTO 6, 26 POPSET, 27 ENDROW
    EXPECT_EQ(m.code(1, 28),
              "BEGROW PUSHZ 1 SETUP 1 GETNEXT 26 BEGCND PUSHX 1 ENDCND PUSHS 1 1 "
              "BEGCND PUSHX 1 ENDCND PUSHS 2 1 MUL ADD GOTO 6 POPSET ENDROW 2");
    // Row 2 starts at word 29. The outer GETNEXT at word 32 exits to POPSET at 74 and the inner
    // GETNEXT at 39 exits to POPSET at 61, so GOTO 39 closes the @SUM and GOTO 32 closes the @FOR,
    // before ENDFOR at 75. PUSHX 1 is R and PUSHX 2 is P. PUSHS gives an attribute position and
    // its set, e.g. RATE is 1 3 and CAP is 1 2.
    EXPECT_EQ(m.code(29),
              "BEGFOR SETUP 2 GETNEXT 74 BEGROW PUSHZ 1 SETUP 1 GETNEXT 61 "
              "BEGCND PUSHX 1 PUSHX 2 ENDCND PUSHS 1 3 BEGCND PUSHX 2 ENDCND PUSHS 2 1 MUL ADD GOTO 39 POPSET "
              "BEGCND PUSHX 1 ENDCND PUSHS 1 2 SUB ENDROW 1 GOTO 32 POPSET ENDFOR");
    EXPECT_EQ(m.c.NUMEXP, 2);
    // HEXPTB holds the first word of each row, plus one more entry, NUMINS + 1, that closes the
    // last row.
    EXPECT_EQ(iget(m.wa, m.c, m.c.HEXPTB, 2), 29);
    EXPECT_EQ(iget(m.wa, m.c, m.c.HEXPTB, 3), m.c.NUMINS + 1);
    // set table
    int32_t use = m.set("USE");
    // USE crosses 2 resources with 3 products, so it is 2-dimensional with 6 entries. Set 1 is
    // PRODUCT, the first one declared.
    EXPECT_EQ(setdim(m.wa, m.c, use), 2);
    EXPECT_EQ(NNTRYS(m.wa, m.c, use), 6);
    EXPECT_EQ(m.members(1), (std::vector<std::string>{"A", "B", "C"}));
    // data values
    int32_t price = m.att("PRICE"), rate = m.att("RATE");
    // PRICE takes 10 20 30 in element order, and each element is marked as data.
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(m.val(m.elem(price, k)), 10.0 * k);
        EXPECT_EQ(m.st(m.elem(price, k)), VSDATA);
    }
    // RATE's six values fill its entries in order, so element 5 holds 5.
    EXPECT_EQ(m.val(m.elem(rate, 5)), 5.0);
    // X gets no DATA values, so it remains a variable.
    EXPECT_EQ(m.st(m.elem(m.att("X"), 1)), VSVAR);
}

// Each case is one line of model text: the message and the column of the symbol it points at.
TEST(Compile, SyntaxErrors) {
    // col is the 1-based column of the symbol that MSGINT[0] points at. A col of 0 skips the
    // position check, as for the valid "MAX = X; " and for the thirteen nested @SUM that give 18.
    struct Case { const char* src; int32_t msg; int32_t col; };
    const Case cases[] = {
        {"X + * Y >= 2;", 11, 5},
        {";", 15, 1},
        {"X + 1;", 15, 6},
        {"X + (Y >= 2);", 12, 8},
        {"X + 1) >= 2;", 12, 6},
        {"X = 1 = 2;", 22, 7},
        {"@GIN(X) >= 1;", 22, 9},
        {"MAX = X; ", 0, 0},
        {"@ABS(X, Y) >= 1;", 23, 7},
        {"@SUM(S(I): X(I)) >= 1;", 24, 6},
        {"[R1] X >= 1; [R1] Y >= 2;", 37, 15},
        {"[X] X >= 1;", 28, 5},
        {"X >= 1 [R];", 11, 8},
        {"X(1) >= 2;", 11, 2},
        {"X + @FOR(S(I): Y >= 1);", 11, 5},
        {"SETS: S /A B/; S /C/; ENDSETS", 37, 16},
        {"SETS: S(T); ENDSETS", 24, 9},
        {"SETS: S /A B/; T(S) | &2 #GT# 1: ; ENDSETS", 11, 24},
        {"SETS: S /A B/; T(S) | &1 #GT# 1; ENDSETS", 15, 32},
        {"SETS: S /A B/; T(S, S) / A B, A /; ENDSETS", 40, 33},
        {"SETS: S /A B/; T(S) / C /; ENDSETS", 39, 23},
        {"SETS: S /A B/; ENDSETS @SUM(S(I, J): 1) >= 1;", 26, 32},
        {"SETS: S /A B/: V; ENDSETS V >= 1;", 21, 27},
        {"SETS: S /A B/; ENDSETS S >= 1;", 20, 24},
        {"SETS: S /A B/; ENDSETS @SUM(S(I) | I #GT# 1) >= 1;", 44, 44},
        {"DATA: X = 1 2; ENDDATA", 29, 13},
        {"@INDEX(Q) >= 1;", 19, 9},
        {"@IN(Q, 1) >= 1;", 52, 5},
        {"SETS: S /A/; ENDSETS MAX = @SUM(S(I): @FOR(S(J): X >= 1));", 50, 39},
        {"SETS: S /A/; ENDSETS MAX = @SUM(S(I): @SUM(S(I): @SUM(S(I): @SUM(S(I): @SUM(S(I): @SUM(S(I): @SUM(S(I): @SUM(S(I): @SUM(S(I): @SUM(S(I): @SUM(S(I): @SUM(S(I): @SUM(S(I): 1)))))))))))));", 18, 0},
    };
    // Each case compiles on a fresh engine, so no names carry over between cases.
    for (auto& cs : cases) {
        Compiled m({cs.src});
        EXPECT_EQ(m.msg, cs.msg) << cs.src;
        if (cs.col != 0) { EXPECT_EQ(m.column(m.c.MSGINT[0]), cs.col) << cs.src; }
    }
}


// The cases show the precedence rules: subtraction and ^ group from the left, unary minus binds
// before ^, and #NOT# binds before #AND#. SMAX and USER carry their argument count as an operand,
// @WARN compiles to STOP, and a [name] adds ROWNAME.
TEST(Compile, ExpressionShapes) {
    struct Case { const char* src; const char* code; };
    const Case cases[] = {
        {"X - Y - Z >= 0;", "BEGROW PUSHV 1 PUSHV 2 SUB PUSHV 3 SUB PUSHN 0 SUB ENDROW -1"},
        {"X ^ 2 ^ 3 = 1;", "BEGROW PUSHV 1 PUSHN 2 POW PUSHN 3 POW PUSHN 1 SUB ENDROW 0"},
        {"-X ^ 2 <= 1;", "BEGROW PUSHV 1 NEGATE PUSHN 2 POW PUSHN 1 SUB ENDROW 1"},
        {"X + 2 * Y > #NOT# Z #AND# 1;",
         "BEGROW PUSHV 1 PUSHN 2 PUSHV 2 MUL ADD PUSHV 3 NOT PUSHN 1 AND SUB ENDROW -1"},
        {"MIN = @SMAX(X, 2, @ABS(Y));", "BEGROW PUSHV 1 PUSHN 2 PUSHV 2 ABS SMAX 3 ENDROW -2"},
        {"MIN = @IF(X #GT# 1, 2, (3));", "BEGROW PUSHV 1 PUSHN 1 CMPGT PUSHN 2 PUSHN 3 IF ENDROW -2"},
        {"[COST] MIN = X;", "BEGROW ROWNAME 1 PUSHV 1 ENDROW -2"},
        {"@GIN(X);", "BEGROW PUSHV 1 GIN ENDROW 3"},
        {"@BND(1, X, 5);", "BEGROW PUSHN 1 PUSHV 1 PUSHN 5 BND ENDROW 3"},
        {"@WARN('bad x', X #LT# 0);", "BEGROW PUSH STR 'bad x' PUSHV 1 PUSHN 0 CMPLT STOP ENDROW 3"},
        {"MAX = @USER(X, 1);", "BEGROW PUSHV 1 PUSHN 1 USER 2 ENDROW 2"},
    };
    for (auto& cs : cases) {
        Compiled m({cs.src});
        EXPECT_EQ(m.msg, 0) << cs.src;
        EXPECT_EQ(m.code(), cs.code) << cs.src;
    }
}

// @SIZE and @INDEX are folded to constants while compiling: T has 3 × 3 = 9 entries, B is member 2
// and C is member 3.
TEST(Compile, SetFunctionsAndRepeatedIndex) {
    Compiled m({"SETS: S /A B C/: V; T(S, S); ENDSETS",
                "MAX = @SIZE(T) + @INDEX(B) + @INDEX(S, C);",
                "@FOR(S(I): @FOR(T(I, J) | J #GT# 1: V(J) >= @IN(T, I, J)));",
                "MIN = @MAX(S: V);"});
    ASSERT_EQ(m.msg, 0);
    EXPECT_EQ(m.code(1, m.c.NUMINS),
              "BEGROW PUSHN 9 PUSHN 2 ADD PUSHN 3 ADD ENDROW 2 "
              "BEGFOR SETUP 1 GETNEXT 66 BEGFOR SETUP 2 GETNEXT 62 BEGCND PUSHX 3 PUSHN 1 CMPGT "
              "PUSHX 1 PUSHX 2 CMPEQ AND ENDCND IFGOTO 23 BEGROW BEGCND PUSHX 3 ENDCND PUSHS 1 1 "
              "BEGCND PUSHX 2 PUSHX 3 ENDCND IN 2 SUB ENDROW -1 GOTO 23 POPSET ENDFOR GOTO 18 POPSET ENDFOR "
              "BEGROW PUSH INF NEGATE SETUP 1 GETNEXT 85 BEGCND PUSHX 1 ENDCND PUSHS 1 1 MAX GOTO 73 POPSET ENDROW -2");
}

// C names a member of S but no scalar. USEPNM decides how it compiles: as that member's number
// (PUSHN, with no scalar made) or as a new scalar variable (PUSHV, with SC 1).
TEST(Compile, UndefinedNameAsMemberIndex) {
    for (int32_t use : {0, 1}) {
        testhost::Engine e;
        load_model(e, {"SETS: S /A B C/; ENDSETS MAX = C;"});
        // The compile reads this parameter, so it is set after loading and before CMPONLY.
        parwrk(*e.ctx).USEPNM = use;
        ASSERT_EQ(CMPONLY(e.wa, *e.ctx), 0);
        // Word 2 is the first opcode after BEGROW.
        int32_t w = iget(e.wa, *e.ctx, e.ctx->HMODCD, 2);
        EXPECT_EQ(w, use ? PUSHN : PUSHV);
        EXPECT_EQ(e.ctx->SC, use ? 0 : 1);
    }
}

// P keeps the pairs with &1 < &2, which are the 6 pairs drawn from 1..4. Q keeps the P entries
// whose first member has at least 2 members of S at or below it, i.e. a first member of 2 or more:
// (2,3), (2,4) and (3,4).
TEST(Compile, DerivedSetsWithConditions) {
    Compiled m({"SETS:",
                " S / 1..4 /: W;",
                " P(S, S) | &1 #LT# &2: C;",
                " Q(P) | @SUM(S(K) | K #LE# &1: 1) #GE# 2:;",
                " R(S, S) / 1 2, 3 4 /;",
                "ENDSETS",
                "MAX = @SUM(P(I, J): C(I, J));"});
    ASSERT_EQ(m.msg, 0);
    int32_t s = m.set("S"), p = m.set("P"), q = m.set("Q"), r = m.set("R");
    EXPECT_EQ(m.members(s), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(m.tuples(p), (std::vector<int32_t>{1, 2, 1, 3, 1, 4, 2, 3, 2, 4, 3, 4}));
    EXPECT_EQ(m.tuples(q), (std::vector<int32_t>{2, 3, 2, 4, 3, 4}));
    EXPECT_EQ(m.tuples(r), (std::vector<int32_t>{1, 2, 3, 4}));
    // R lists its tuples explicitly and so has a member block, unlike the empty U in
    // SetsSectionMembers, whose KSMBLK is -1.
    EXPECT_EQ(KSMBLK(m.wa, m.c, r) == -1, false);
    // SETS wrote no model code; the conditions live in CNDCOD with their own jump targets
    EXPECT_EQ(m.code(), "BEGROW PUSHZ 1 SETUP 2 GETNEXT 20 BEGCND PUSHX 1 PUSHX 2 ENDCND PUSHS 1 2 ADD "
                        "GOTO 6 POPSET ENDROW 2");
    // Q's condition code runs from its own CNDSTA to the next set's CNDSTA, and the jump targets
    // inside it are positions in HCNDCD.
    int32_t a = CNDSTA(m.wa, m.c, q), b = CNDSTA(m.wa, m.c, q + 1);
    std::vector<int32_t> cq;
    for (int32_t k = a; k < b; ++k) cq.push_back(iget(m.wa, m.c, m.c.HCNDCD, k));
    ASSERT_GE(cq.size(), 8u);
    // PUSHZ 1 and SETUP take two words each, so the GETNXT of the inner @SUM sits at offset 4 and
    // its exit target at offset 5.
    EXPECT_EQ(cq[0], PUSHZ);
    EXPECT_EQ(cq[4], GETNXT);
    EXPECT_EQ(cq[5] >= a && cq[5] < b, true);   // exit lands inside the condition
    // S has no condition, so its span is empty.
    EXPECT_EQ(CNDSTA(m.wa, m.c, s), CNDSTA(m.wa, m.c, s + 1));
}

// Y shows the separators. An empty field between commas leaves the element unset and variable, "-
// -4" gives 4, "+6" gives 6, and the empty field before ";" leaves element 10 unset.
TEST(Compile, DataValues) {
    Compiled m({"SETS: S /1..10/: X, Y; E: A; F: B; ENDSETS",
                "DATA:",
                " X = 5;",
                " Y = 1, , 3, -2, - -4, +6, 7, 8, 9, ;",
                " P, Q = ? 2;",
                " E, A = K1 3 K2 4;",
                " B = 7 8 9;",
                "ENDDATA",
                "INIT: P = 1; Q = 4; R = 5; ENDINIT"});
    ASSERT_EQ(m.msg, 0);
    int32_t x = m.att("X"), y = m.att("Y");
    for (int32_t k = 1; k <= 10; ++k) {
        // A single value fills every element of X.
        EXPECT_EQ(m.val(m.elem(x, k)), 5.0);
        EXPECT_EQ(m.st(m.elem(x, k)), VSDATA);
    }
    const double ys[] = {1, UNSETV_VALUE, 3, -2, 4, 6, 7, 8, 9, UNSETV_VALUE};
    for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(m.val(m.elem(y, k)), ys[k - 1]) << k;
    EXPECT_EQ(m.st(m.elem(y, 2)), VSVAR);
    int32_t p = m.scl("P"), q = m.scl("Q"), r = m.scl("R");
    // "?" marks P for input at run time: its status is VSRUNT, its value is INFVAL, and P is the
    // one entry listed in HRTDAT.
    EXPECT_EQ(m.st(p), VSRUNT);
    EXPECT_EQ(m.val(p), m.c.INFVAL);
    EXPECT_EQ(m.c.NRTDAT, 1);
    EXPECT_EQ(iget(m.wa, m.c, m.c.HRTDAT, 1), p);
    EXPECT_EQ(m.c.NEXTRF, 1);
    // INIT gives R its value while leaving R a variable.
    EXPECT_EQ(m.val(q), 2.0);   // fixed by DATA: INIT leaves it
    EXPECT_EQ(m.st(r), VSVAR);
    EXPECT_EQ(m.val(r), 5.0);
    int32_t e = m.set("E"), f = m.set("F");
    // "E, A = K1 3 K2 4" reads member and value pairs, creating E's members as it goes.
    EXPECT_EQ(m.members(e), (std::vector<std::string>{"K1", "K2"}));
    EXPECT_EQ(m.val(m.elem(m.att("A"), 2)), 4.0);
    // F had no members, so B's three values create members 1 to 3.
    EXPECT_EQ(m.members(f), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(m.val(m.elem(m.att("B"), 3)), 9.0);
    EXPECT_EQ(m.st(m.elem(m.att("B"), 3)), VSDATA);
}

// A long run of values separated by blanks, over several lines, in every written form: each
// takes the value the symbol reader gives it; a value too many is reported where it stands.
TEST(Compile, DataValuesInARun) {
    // "4 - 5" reads as one value, -5, while "6,7" reads as two values. 007 gives 7 and "3." gives
    // 3.
    Compiled m({"SETS: S /1..14/: X; ENDSETS",
                "DATA:",
                " X = 1 2.5 3. 007 12345678901234",
                "  1234567890123456 1E2 .5 0.125",
                "  4 - 5 6,7 8;",
                "ENDDATA"});
    ASSERT_EQ(m.msg, 0);
    const double xs[] = {1, 2.5, 3, 7, 12345678901234.0, 1234567890123456.0, 100, 0.5, 0.125, 4, -5, 6, 7, 8};
    for (int32_t k = 1; k <= 14; ++k) EXPECT_EQ(m.val(m.elem(m.att("X"), k)), xs[k - 1]) << k;
    // Five values for three elements give 29. MSGINT[0] points at the fourth value, which is at
    // column 44 of the line.
    Compiled over({"SETS: S /1..3/: X; ENDSETS DATA: X = 1 2 3 4 5; ENDDATA"});
    EXPECT_EQ(over.msg, 29);
    EXPECT_EQ(over.column(over.c.MSGINT[0]), 44);   // the value 4
}

// D's pairs are stored as member numbers: "1 P" becomes (1, 1) and "3 Q" becomes (3, 2). The empty
// INIT section is accepted.
TEST(Compile, DataMembers) {
    Compiled m({"SETS: S; T; U; V; D(S, V); ENDSETS",
                "DATA: S = 1 2 3; T = A1..A5; U = X Y;",
                " V = P Q; D = 1 P, 3 Q;",
                "ENDDATA",
                "INIT: ENDINIT"});
    ASSERT_EQ(m.msg, 0);
    EXPECT_EQ(m.members(m.set("S")), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(m.members(m.set("T")), (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5"}));
    EXPECT_EQ(m.members(m.set("U")), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(m.tuples(m.set("D")), (std::vector<int32_t>{1, 1, 3, 2}));
}

TEST(Compile, DerivedMembersAfterAnAttribute) {
    // Each record gives W's value and then D's pair. Tuples stay in reading order, so (B,Q) =
    // (2,2) comes before (A,P) = (1,1), and W(2) is the second record's 6.
    Compiled m({"SETS: S /A B/; V /P Q/; D(S, V): W; ENDSETS", "DATA: W, D = 5 B Q 6 A P; ENDDATA"});
    ASSERT_EQ(m.msg, 0);
    EXPECT_EQ(m.tuples(m.set("D")), (std::vector<int32_t>{2, 2, 1, 1}));
    EXPECT_EQ(m.val(m.elem(m.att("W"), 2)), 6.0);
}

TEST(Compile, EndsetsAfterAttributesWithoutSemicolon) {
    // ENDSETS right after the attribute X closes the section. Y is then the only scalar, hence
    // PUSHV 1.
    Compiled m({"SETS: S /A B C/; T(S) | &1 #GE# 2: X ENDSETS", "MAX = Y;"});
    ASSERT_EQ(m.msg, 0);
    EXPECT_EQ(m.code(), "BEGROW PUSHV 1 ENDROW 2");
    EXPECT_EQ(m.c.NUMEXP, 1);
    EXPECT_EQ(m.tuples(m.set("T")), (std::vector<int32_t>{2, 3}));
}

TEST(Compile, InOnAPrimitiveSet) {
    Compiled m({"SETS: S /A B/; ENDSETS MAX = @IN(S, 2);"});
    ASSERT_EQ(m.msg, 0);
    // On a one-dimensional set @IN takes one index, hence IN 1.
    EXPECT_EQ(m.code(), "BEGROW BEGCND PUSHN 2 ENDCND IN 1 ENDROW 2");
}

TEST(Compile, DataErrors) {
    // int2, where nonzero, is checked against MSGINT[1]; "X = 1 2" gives 29 with 10, the member
    // count of S. In the F case, D holds only (A, C), so B D is not among its tuples.
    struct Case { std::vector<std::string> src; int32_t msg; int32_t int2; };
    const std::string sets = "SETS: S /1..10/: X; E: A; T; ENDSETS";
    const Case cases[] = {
        {{sets, "DATA: X = 1 2; ENDDATA"}, 29, 10},
        {{sets, "DATA: E, A = K1 3 K2 4 K3; ENDDATA"}, 156, 2},
        {{sets, "DATA: T = 0; ENDDATA"}, 158, 0},
        {{sets, "DATA: T = 2.5; ENDDATA"}, 158, 0},
        {{sets, "DATA: Z, X = 1 2; ENDDATA"}, 16, 0},
        {{sets, "DATA: S = 4; ENDDATA"}, 154, 0},
        {{sets, "INIT: T = 4; ENDINIT"}, 153, 0},
        {{sets, "DATA: T = A, ; ENDDATA"}, 169, 0},
        {{sets, "DATA: T = 3..7; ENDDATA"}, 190, 0},
        {{"SETS: S /A B/; U /C D/; D(S, U) / A C /; ENDSETS", "DATA: ENDDATA"}, 0, 0},
        {{"SETS: S /A B/; U /C D/; D(S, U) / A C /; F(D); ENDSETS", "DATA: F = B D; ENDDATA"}, 159, 0},
        {{"SETS: S /A B/; U /C D/; ENDSETS", "DATA: Q = 1; ENDDATA"}, 0, 0},
    };
    for (auto& cs : cases) {
        Compiled m(cs.src);
        EXPECT_EQ(m.msg, cs.msg) << cs.src[1];
        if (cs.int2) { EXPECT_EQ(m.c.MSGINT[1], cs.int2) << cs.src[1]; }
    }
}

TEST(Compile, TitleAndEnd) {
    // Only the last TITLE is kept, and END stops the reading. "Y >= 1" after END is never
    // compiled, so X stays scalar 1.
    Compiled m({"TITLE Mix 'one';", "MAX = X;", "TITLE 'Second title';", "X <= 3;", "END", "Y >= 1;"});
    ASSERT_EQ(m.msg, 0);
    EXPECT_EQ(m.code(), "BEGROW PUSHV 1 ENDROW 2 BEGROW PUSHV 1 PUSHN 3 SUB ENDROW 1");
    EXPECT_EQ(m.c.NUMEXP, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blkbase(m.wa, m.c, m.c.HTITLE)), m.c.LTITLE), "Second title");
    // The title goes through the host's line capture, which is cleared first so that the last line
    // comes from OUTTTL.
    testhost::state().lines.clear();
    OUTTTL(m.wa, m.c, m.c.SCRUNT, 1);
    ASSERT_FALSE(testhost::state().lines.empty());
    EXPECT_EQ(testhost::state().lines.back(), "  Model Title: Second title");
}


TEST(Compile, LongRowGrowsTheCode) {
    std::vector<std::string> lines = {"MAX = X1"};
    for (int k = 2; k <= 600; ++k) lines.push_back(" + X" + std::to_string(k));
    lines.push_back(";");
    Compiled m(lines);
    ASSERT_EQ(m.msg, 0);
    // The count is 1 BEGROW word, 600 two-word PUSHV, 599 ADD and a two-word ENDROW, 1802 words in
    // all. The check on MODCAP below shows the code area holds them all.
    EXPECT_EQ(m.c.NUMINS, 1 + 600 * 2 + 599 + 2);
    EXPECT_EQ(m.c.SC, 600);
    EXPECT_GE(m.c.MODCAP, m.c.NUMINS);
    // ENDROW's operand is the last word, so the ENDROW opcode sits at NUMINS - 1.
    EXPECT_EQ(iget(m.wa, m.c, m.c.HMODCD, m.c.NUMINS - 1), ENDROW);
}

TEST(Compile, TraceNamesTheStates) {
    testhost::Engine e;
    load_model(e, {"MAX = X;"});
    // A trace level of 2, set before the compile, makes it print each state change.
    e.ctx->TRCLVL = 2;
    testhost::state().lines.clear();
    ASSERT_EQ(CMPONLY(e.wa, *e.ctx), 0);
    int n = 0;
    // rfind with start position 0 tests whether the line begins with the prefix.
    for (auto& l : testhost::state().lines) n += l.rfind("NEXT COMPILER STATE=", 0) == 0;
    EXPECT_EQ(n, 3);   // MAX= enters 5, X enters 3, ";" enters 1
}

TEST(Compile, ModelHeaderIsPassedOver) {
    // A leading "MODEL:" is passed over in either case, and lower-case keywords are accepted.
    for (const char* src : {"MODEL: MAX = X; END", "model : max = x; end", "MAX = X; END"}) {
        Compiled m({src});
        EXPECT_EQ(m.msg, 0) << src;
        EXPECT_EQ(m.code(), "BEGROW PUSHV 1 ENDROW 2") << src;
    }
}

TEST(Compile, SetsSectionMembers) {
    // N is set in DATA before SETS and bounds S's range, giving 12 members.
    Compiled m({"DATA: N = 12; ENDDATA",
                "SETS: S / 1..N /; T / A A B /; U; W(S, T) / 3 A, 12 B /; ENDSETS"});
    ASSERT_EQ(m.msg, 0);
    int32_t s = m.set("S"), t = m.set("T"), u = m.set("U"), w = m.set("W");
    EXPECT_EQ(NNTRYS(m.wa, m.c, s), 12);
    EXPECT_EQ(m.members(s).back(), "12");
    // Duplicate members are kept as listed, so T's B is member 3 and W's "12 B" becomes (12, 3).
    EXPECT_EQ(m.members(t), (std::vector<std::string>{"A", "A", "B"}));
    // An empty set has no entries, an entry index of 0 and no member block (KSMBLK is -1).
    EXPECT_EQ(NNTRYS(m.wa, m.c, u), 0);
    EXPECT_EQ(INXNTR(m.wa, m.c, u), 0);
    EXPECT_EQ(KSMBLK(m.wa, m.c, u), -1);
    EXPECT_EQ(m.tuples(w), (std::vector<int32_t>{3, 1, 12, 3}));
    EXPECT_EQ(LXSTUB(m.wa, m.c, w + 1) - LXSTUB(m.wa, m.c, w), 2);
}

// A compile that reads data from a database ends the link it opened, as a generation does,
// whether the data came or not (here no data source answers to the name).
TEST(Compile, DatabaseLinkEndsWithTheCompile) {
    testhost::Engine e;
    load_model(e, {"SETS:", " S: X;", "ENDSETS", "DATA:", " S = @ODBC('nosuch', 'T', 'C');", "ENDDATA",
                   "MAX = @SUM(S: X);"});
    // The compile's result is not checked; only HODBC and LODSN must be back at 0.
    CMPONLY(e.wa, *e.ctx);
    EXPECT_EQ(e.ctx->HODBC, 0);
    EXPECT_EQ(e.ctx->LODSN, 0);
}

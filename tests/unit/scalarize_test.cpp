// The scalarisation: golden instruction lists of small models, word by word, with their
// number tables, row and column descriptions, in both storage forms of the list.
#include "sclfix.h"

namespace {
const double INF = 1e30;
}

// Product mix: MAX = @SUM(P(i): PROFIT(i) * X(i)); @SUM(P(i): HOURS(i) * X(i)) <= 100;
// @FOR(P(i): @BND(0, X(i), 40)); @FOR(P(i): @GIN(X(i))). P has three members with the
// attributes PROFIT, HOURS (data) and X (elements 3, 6, 9).
struct ProductMix : SclFix {
    void build() {
        model(9);
        settab();
        int32_t p = primset(3, 3, 1);
        const double profit[] = {20, 30, 25}, hours[] = {2, 3, 4};
        for (int32_t m = 0; m < 3; ++m) { param(1 + 3 * m, profit[m]); param(2 + 3 * m, hours[m]); }
        Asm a;
        std::vector<int32_t> starts{a.pos()};
        a.op({BEGROW, PUSHZ, 1});
        int32_t g = a.loop(p);
        att(a, 1, p, 1); att(a, 3, p, 1); a.op({MUL, ADD});
        a.endloop(g);
        a.op({ENDROW, RKMX});
        starts.push_back(a.pos());
        a.op({BEGROW, PUSHZ, 1});
        g = a.loop(p);
        att(a, 2, p, 1); att(a, 3, p, 1); a.op({MUL, ADD});
        a.endloop(g);
        a.num(100).op({SUB, ENDROW, RKLT});
        starts.push_back(a.pos());
        a.op({BEGFOR});
        g = a.loop(p);
        a.op({BEGROW}).num(0); att(a, 3, p, 1); a.num(40).op({BND, ENDROW, RKVT});
        a.endloop(g);
        a.op({ENDFOR});
        starts.push_back(a.pos());
        a.op({BEGFOR});
        g = a.loop(p);
        a.op({BEGROW}); att(a, 3, p, 1); a.op({GIN, ENDROW, RKVT});
        a.endloop(g);
        a.op({ENDFOR});
        load(a, starts);
        generate();
    }
    void check() {
        ASSERT_EQ(scalarize(), 0);
        EXPECT_EQ(c.NUMCON, 2);
        EXPECT_EQ(c.NEXPVR, 3);
        const std::vector<int32_t> obj = {INUM, 0, INUM, 1, IVAR, 0, IMUL, IPLUS, INUM, 2, IVAR, 1,
                                          IMUL, IPLUS, INUM, 3, IVAR, 2, IMUL, IPLUS};
        const std::vector<int32_t> con = {INUM, 4, INUM, 5, IVAR, 0, IMUL, IPLUS, INUM, 6, IVAR, 1,
                                          IMUL, IPLUS, INUM, 7, IVAR, 2, IMUL, IPLUS, INUM, 8, IMINUS};
        std::vector<int32_t> all = obj;
        all.insert(all.end(), con.begin(), con.end());
        EXPECT_EQ(code(), all);
        EXPECT_EQ(nums(), (std::vector<double>{0, 20, 30, 25, 0, 2, 3, 4, 100}));
        EXPECT_EQ(c.INSCAP, c.NINSLS);
        EXPECT_EQ(c.NUMCAP, c.NNUMTB);
        EXPECT_EQ(c.OBJSTA, 0);
        EXPECT_EQ(c.OBJLEN, 20);
        EXPECT_EQ(c.OBJSNS, -1);
        EXPECT_EQ(c.NIRSTA, 1);
        EXPECT_EQ(rowsta(wa, c, 1), 20);
        EXPECT_EQ(rowlen(wa, c, 1), 23);
        EXPECT_EQ(rowtyp(wa, c, 1), 'L');
        EXPECT_EQ(c.DUMROW, 0);
        EXPECT_EQ(c.NINTCL, 3);
        for (int32_t j = 1; j <= 3; ++j) {
            EXPECT_EQ(coltyp(wa, c, j), 'I');
            EXPECT_EQ(collow(wa, c, j), 0);
            EXPECT_EQ(colupp(wa, c, j), 40);
        }
        EXPECT_EQ(coltyp(wa, c, 4), 'C');
        EXPECT_EQ(colupp(wa, c, 4), INF);
    }
};

TEST_F(ProductMix, OnTheHeap) {
    build();
    check();
}

TEST_F(ProductMix, InMemoryBlocks) {
    c.CHPFLG = 0;
    build();
    check();
    EXPECT_GT(c.HINSLS, 0);
    EXPECT_EQ(c.PINSLS, nullptr);
}

// Z >= @MAX(S(j): Y(j) * C(j)); @SMIN(Z, 4, 7) <= 10; Z <= @MIN(S(j) | C(j) #GT# 100: Y(j));
// Z >= @MAX(E(k): Z). Z is element 1; S has three members with C (data 5, 9, 4) and Y; E is
// empty. No objective.
TEST_F(SclFix, MaxOverSetAndSminWithConstants) {
    model(7);
    settab();
    int32_t s = primset(3, 2, 2);
    int32_t e = primset(0, 0, 8);
    const double cv[] = {5, 9, 4};
    for (int32_t m = 0; m < 3; ++m) param(2 + 2 * m, cv[m]);
    Asm a;
    std::vector<int32_t> starts{a.pos()};
    a.op({BEGROW, PUSHV, 1, PSHINF, NEGATE});
    int32_t g = a.loop(s);
    att(a, 2, s, 1); att(a, 1, s, 1); a.op({MUL, MAX});
    a.endloop(g);
    a.op({SUB, ENDROW, RKGT});
    starts.push_back(a.pos());
    a.op({BEGROW, PUSHV, 1}).num(4).num(7).op({SMIN, 3}).num(10).op({SUB, ENDROW, RKLT});
    starts.push_back(a.pos());
    a.op({BEGROW, PUSHV, 1, PSHINF});
    g = a.loop(s);
    a.op({BEGCND}); att(a, 1, s, 1); a.num(100).op({CMPGT, ENDCND});
    a.ifgoto(g);
    att(a, 2, s, 1); a.op({MIN});
    a.endloop(g);
    a.op({SUB, ENDROW, RKLT});
    starts.push_back(a.pos());
    a.op({BEGROW, PUSHV, 1, PSHINF, NEGATE});
    g = a.loop(e);
    a.op({PUSHV, 1, MAX});
    a.endloop(g);
    a.op({SUB, ENDROW, RKGT});
    load(a, starts);
    generate();
    ASSERT_EQ(c.NUMCON, 4);
    ASSERT_EQ(scalarize(), 0);
    // columns: Z, Y1, Y2, Y3
    EXPECT_EQ(objective(), (std::vector<int32_t>{INUM, 0}));
    EXPECT_EQ(c.OBJSNS, 1);
    EXPECT_EQ(row(1), (std::vector<int32_t>{IVAR, 0, IVAR, 1, INUM, 1, IMUL, IVAR, 2, INUM, 2, IMUL,
                                            IVAR, 3, INUM, 3, IMUL, IMAX, 3, IMINUS}));
    EXPECT_EQ(row(2), (std::vector<int32_t>{IVAR, 0, INUM, 4, INUM, 5, IMIN, 3, INUM, 6, IMINUS}));
    EXPECT_EQ(row(3), (std::vector<int32_t>{IVAR, 0, INUM, 7, IMINUS}));
    EXPECT_EQ(row(4), (std::vector<int32_t>{IVAR, 0, INUM, 8, IMINUS}));
    EXPECT_EQ(nums(), (std::vector<double>{0, 5, 9, 4, 4, 7, 10, INF, -INF}));
    EXPECT_EQ(std::string({rowtyp(wa, c, 1), rowtyp(wa, c, 2), rowtyp(wa, c, 3), rowtyp(wa, c, 4)}), "GLLG");
    EXPECT_EQ(c.OPDEP, 0);
}

// MIN = A + B; @FREE(A); @BIN(B); @GIN(C); @BND(0, C, 2); @GIN(D); @FREE(D); E untouched.
// Only the objective: the dummy row carries the dummy column.
TEST_F(SclFix, ColumnTypesAndTheDummyRow) {
    model(5);
    Asm a;
    std::vector<int32_t> starts{a.pos()};
    a.op({BEGROW, PUSHV, 1, PUSHV, 2, ADD, ENDROW, RKMN});
    auto decl = [&](int32_t v, int32_t what) {
        starts.push_back(a.pos());
        a.op({BEGROW, PUSHV, v, what, ENDROW, RKVT});
    };
    decl(1, FREE);
    decl(2, BIN);
    decl(3, GIN);
    starts.push_back(a.pos());
    a.op({BEGROW}).num(0).op({PUSHV, 3}).num(2).op({BND, ENDROW, RKVT});
    decl(4, GIN);
    decl(4, FREE);
    load(a, starts);
    generate();
    ASSERT_EQ(scalarize(), 0);
    EXPECT_EQ(objective(), (std::vector<int32_t>{IVAR, 0, IVAR, 1, IPLUS}));
    EXPECT_EQ(c.OBJSNS, 1);
    EXPECT_EQ(c.DUMROW, 1);
    EXPECT_EQ(c.NIRSTA, 1);
    EXPECT_EQ(row(1), (std::vector<int32_t>{IVAR, 5}));
    EXPECT_EQ(rowtyp(wa, c, 1), 'G');
    struct Col { char type; double lo, up; };
    const Col want[] = {{'C', -INF, INF}, {'B', 0, 1}, {'I', 0, 2}, {'I', -INF, INF}, {'C', 0, INF}, {'C', 0, INF}};
    for (int32_t j = 1; j <= 6; ++j) {
        EXPECT_EQ(coltyp(wa, c, j), want[j - 1].type) << j;
        EXPECT_EQ(collow(wa, c, j), want[j - 1].lo) << j;
        EXPECT_EQ(colupp(wa, c, j), want[j - 1].up) << j;
    }
    EXPECT_EQ(c.NINTCL, 3);
}

// Constraints 1 and 2, then the objective: the objective's code comes first and the row that
// stood first takes its place in the row order.
TEST_F(SclFix, ObjectiveMovesFirst) {
    model(2);
    Asm a;
    std::vector<int32_t> starts{a.pos()};
    a.op({BEGROW, PUSHV, 1}).num(1).op({SUB, ENDROW, RKGT});
    starts.push_back(a.pos());
    a.op({BEGROW, PUSHV, 2}).num(2).op({SUB, ENDROW, RKEQ});
    starts.push_back(a.pos());
    a.op({BEGROW, PUSHV, 1, PUSHV, 2, ADD, ENDROW, RKMN});
    load(a, starts);
    generate();
    ASSERT_EQ(c.OBJROW, 3);
    ASSERT_EQ(scalarize(), 0);
    EXPECT_EQ(code(), (std::vector<int32_t>{IVAR, 0, IVAR, 1, IPLUS, IVAR, 1, INUM, 0, IMINUS, IVAR, 0, INUM, 1, IMINUS}));
    EXPECT_EQ(c.OBJLEN, 5);
    EXPECT_EQ(ROWORD(wa, c, 1), 3);
    EXPECT_EQ(ROWORD(wa, c, 3), 1);
    EXPECT_EQ(rowinv(wa, c, 1), 3);
    EXPECT_EQ(rowinv(wa, c, 3), 1);
    EXPECT_EQ(std::string({rowtyp(wa, c, 1), rowtyp(wa, c, 2)}), "EG");
    EXPECT_EQ(c.DUMROW, 0);
}

// X = 3 is solved in advance (a fixed row); @GIN(Y) leaves Y open: Y still reaches the solver
// as a column, the model gets the zero objective and the dummy row.
TEST_F(SclFix, EveryRowFixedButVariablesRemain) {
    model(2);
    Asm a;
    std::vector<int32_t> starts{a.pos()};
    a.op({BEGROW, PUSHV, 1}).num(3).op({SUB, ENDROW, RKEQ});
    starts.push_back(a.pos());
    a.op({BEGROW, PUSHV, 2, GIN, ENDROW, RKVT});
    load(a, starts);
    generate();
    fixed(1, 3, 1);
    columns({1});
    ASSERT_EQ(c.NEXPVR, 1);
    ASSERT_EQ(scalarize(), 0);
    EXPECT_EQ(code(), (std::vector<int32_t>{INUM, 0, IVAR, 1}));
    EXPECT_EQ(c.DUMROW, 1);
    EXPECT_EQ(c.NIRSTA, 1);
    EXPECT_EQ(coltyp(wa, c, 1), 'I');
    EXPECT_EQ(c.NINTCL, 1);
}

// A named row inside a loop keeps the loop's set and the member in its tuple; only the member
// reaches the index slot. A fixed variable becomes its value.
TEST_F(SclFix, NamedRowLoadsTheSecondHalfOfItsTuple) {
    model(4);
    settab();
    int32_t p = primset(3, 1, 1);
    fixed(4, 2.5, 1);
    Asm a;
    a.op({BEGFOR});
    int32_t g = a.loop(p);
    a.op({BEGROW, ROWNAM, 1}); att(a, 1, p, 1); a.op({PUSHV, 4, MUL, PUSHX, 1, SUB, ENDROW, RKLT});
    a.endloop(g);
    a.op({ENDFOR});
    load(a);
    generate();
    ASSERT_EQ(c.NUMCON, 3);
    ASSERT_EQ(tuple(2), (std::vector<int32_t>{p, 2}));
    ASSERT_EQ(scalarize(), 0);
    for (int32_t r = 1; r <= 3; ++r)
        EXPECT_EQ(row(r), (std::vector<int32_t>{IVAR, r - 1, INUM, 2 * r - 1, IMUL, INUM, 2 * r, IMINUS})) << r;
    EXPECT_EQ(nums(), (std::vector<double>{0, 2.5, 1, 2.5, 2, 2.5, 3}));
}

// A row whose translation fails stops the scalarisation with the translator's status.
TEST_F(SclFix, FailingRowStopsTheScalarisation) {
    model(1);
    Asm a;
    std::vector<int32_t> starts{a.pos()};
    a.op({BEGROW, PUSHV, 1, BEGCND}).num(1).num(0).op({DIV, ENDCND, IFGOTO, 0, ENDROW, RKLT});
    load(a, starts);
    generate();
    ASSERT_EQ(c.NUMCON, 1);
    EXPECT_EQ(scalarize(), SCARITH);
    EXPECT_EQ(c.OPDEP, 1);
}

// Whole models from their text through the generation driver; the instruction list is built
// again from the generated tables (the driver hands its own to the solver and releases it).
#include "generator/genmod.h"
#include "modeltext_fixture.h"
#include "core/ctx_params.h"

struct TextModel : SclFix {
    int32_t gen(const std::vector<std::string>& lines) {
        load_model(e, lines);
        parwrk(c).MREGEN = 2;
        if (GENMOD(wa, c) != LTRUE) return -1;
        return scalarize();
    }
};

// Golden lists of whole models: the objective's code, rows' codes, the number table and the
// row types; the column types and bounds where a case gives them. ProductMix is the assembled
// ProductMix above, written as text; MaxOverSet is SclFix.MaxOverSetAndSminWithConstants without
// its empty set; DerivedSet has rows over a two-dimensional set: subscripts of a derived set's
// attribute, and a loop over the derived set's member pairs.
TEST_F(TextModel, GoldenLists) {
    struct Column { char type; double lo, up; };
    struct Case {
        const char* name;
        std::vector<std::string> model;
        std::vector<int32_t> objective;                            // empty: not checked
        std::vector<std::pair<int32_t, std::vector<int32_t>>> rows;   // row number, its code
        std::vector<double> nums;
        std::string rowtypes;
        int32_t sense;
        std::vector<Column> columns;                               // the first columns, in order
        int32_t integers;
    };
    const Case cases[] = {
        {"ProductMix",
         {"SETS:", " PRODUCT / A B C /: PROFIT, HOURS, X;", "ENDSETS",
          "MAX = @SUM(PRODUCT(I): PROFIT(I) * X(I));", "@SUM(PRODUCT(I): HOURS(I) * X(I)) <= 100;",
          "@FOR(PRODUCT(I): @BND(0, X(I), 40));", "@FOR(PRODUCT(I): @GIN(X(I)));",
          "DATA:", " PROFIT = 20 30 25;", " HOURS = 2 3 4;", "ENDDATA", "END"},
         {INUM, 0, INUM, 1, IVAR, 0, IMUL, IPLUS, INUM, 2, IVAR, 1, IMUL, IPLUS, INUM, 3, IVAR, 2, IMUL, IPLUS},
         {{1, {INUM, 4, INUM, 5, IVAR, 0, IMUL, IPLUS, INUM, 6, IVAR, 1, IMUL, IPLUS, INUM, 7, IVAR, 2,
               IMUL, IPLUS, INUM, 8, IMINUS}}},
         {0, 20, 30, 25, 0, 2, 3, 4, 100}, "L", -1,
         {{'I', 0, 40}, {'I', 0, 40}, {'I', 0, 40}}, 3},
        {"MaxOverSet",
         {"SETS:", " S / S1 S2 S3 /: C, Y;", "ENDSETS", "Z >= @MAX(S(J): Y(J) * C(J));",
          "@SMIN(Z, 4, 7) <= 10;", "DATA:", " C = 5 9 4;", "ENDDATA", "END"},
         {INUM, 0},
         {{1, {IVAR, 0, IVAR, 1, INUM, 1, IMUL, IVAR, 2, INUM, 2, IMUL, IVAR, 3, INUM, 3, IMUL, IMAX, 3,
               IMINUS}},
          {2, {IVAR, 0, INUM, 4, INUM, 5, IMIN, 3, INUM, 6, IMINUS}}},
         {0, 5, 9, 4, 4, 7, 10}, "GL", 1, {}, -1},
        {"DerivedSet",
         {"SETS:", " PRODUCT / A B /: X;", " RESOURCE / R1 R2 /: CAP;", " USE(RESOURCE, PRODUCT): RATE;",
          "ENDSETS", "@FOR(RESOURCE(R): @SUM(PRODUCT(P): RATE(R, P) * X(P)) <= CAP(R));",
          "@SUM(USE(R, P) | R #EQ# 2: RATE(R, P) * X(P)) >= 1;",
          "DATA:", " CAP = 100 200;", " RATE = 1 2 3 4;", "ENDDATA", "END"},
         {},
         {{1, {INUM, 1, INUM, 2, IVAR, 0, IMUL, IPLUS, INUM, 3, IVAR, 1, IMUL, IPLUS, INUM, 4, IMINUS}},
          {3, {INUM, 9, INUM, 10, IVAR, 0, IMUL, IPLUS, INUM, 11, IVAR, 1, IMUL, IPLUS, INUM, 12, IMINUS}}},
         {0, 0, 1, 2, 100, 0, 3, 4, 200, 0, 3, 4, 1}, "LLG", 1, {}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(gen(k.model), 0);
        ASSERT_EQ(c.NIRSTA, static_cast<int32_t>(k.rowtypes.size()));
        if (!k.objective.empty()) { EXPECT_EQ(objective(), k.objective); }
        for (const auto& [i, code] : k.rows) EXPECT_EQ(row(i), code) << "row " << i;
        EXPECT_EQ(nums(), k.nums);
        std::string types;
        for (int32_t i = 1; i <= c.NIRSTA; ++i) types += rowtyp(wa, c, i);
        EXPECT_EQ(types, k.rowtypes);
        EXPECT_EQ(c.OBJSNS, k.sense);
        EXPECT_EQ(c.DUMROW, 0);
        for (size_t j = 0; j < k.columns.size(); ++j) {
            const int32_t col = static_cast<int32_t>(j) + 1;
            EXPECT_EQ(coltyp(wa, c, col), k.columns[j].type) << col;
            EXPECT_EQ(collow(wa, c, col), k.columns[j].lo) << col;
            EXPECT_EQ(colupp(wa, c, col), k.columns[j].up) << col;
        }
        if (k.integers >= 0) { EXPECT_EQ(c.NINTCL, k.integers); }
    }
}

TEST_F(TextModel, ColumnTypesDummyRowAndObjective) {
    ASSERT_EQ(gen({"MIN = A + B + C + D + E;", "@FREE(A);", "@BIN(B);", "@GIN(C);", "@BND(0, C, 2);",
                   "@GIN(D);", "@FREE(D);", "END"}), 0);
    EXPECT_EQ(code(), (std::vector<int32_t>{IVAR, 0, IVAR, 1, IPLUS, IVAR, 2, IPLUS, IVAR, 3, IPLUS, IVAR, 4,
                                            IPLUS, IVAR, 5}));
    EXPECT_EQ(c.OBJLEN, 14);
    EXPECT_EQ(c.OBJSNS, 1);
    EXPECT_EQ(c.DUMROW, 1);
    EXPECT_EQ(rowsta(wa, c, 1), 14);
    EXPECT_EQ(rowtyp(wa, c, 1), 'G');
    const std::string types = "CBIICC";
    const double INF = 1e30;
    const double lo[] = {-INF, 0, 0, -INF, 0, 0}, up[] = {INF, 1, 2, INF, INF, INF};
    for (int32_t j = 1; j <= 6; ++j) {
        EXPECT_EQ(coltyp(wa, c, j), types[j - 1]) << j;
        EXPECT_EQ(collow(wa, c, j), lo[j - 1]) << j;
        EXPECT_EQ(colupp(wa, c, j), up[j - 1]) << j;
    }
    EXPECT_EQ(c.NINTCL, 3);
}

// At trace level 1 the driver prints the list it built.
TEST_F(TextModel, TraceLevelOnePrintsTheList) {
    load_model(e, {"MAX = 3 * X + 2 * Y;", "X + Y <= 4;", "@BND(0, X, 3);", "END"});
    parwrk(c).MREGEN = 2;
    c.TRCLVL = 1;
    ASSERT_EQ(GENMOD(wa, c), LTRUE);
    EXPECT_TRUE(saw(" *** OBJECTIVE FUNCTION SCALAR LIST ***"));
    EXPECT_TRUE(saw(" CONSTRAINT SCALAR INS LIST   : 1"));
    EXPECT_FALSE(saw("<Dummy Constraint>"));
    EXPECT_TRUE(saw("         0  X                 C" + std::string(16, ' ') + "0" + std::string(22, ' ') + "3"));
}

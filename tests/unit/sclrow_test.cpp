// The row translator: one row's compiled code to instructions, numeric mode, limits and faults.
#include <cmath>
#include <functional>
#include "sclfix.h"

namespace {

// Fixture for SCLROW with variable 1 open, variable 2 fixed, and four primitive sets. Their
// numbers s3, s4, s2 and s0 are kept for loops and @IN.
struct SclRow : SclFix {
    int32_t s3 = 0, s4 = 0, s2 = 0, s0 = 0;
    // Variables 1 (open) and 2 (fixed at 7.5); primitive sets of 3, 4, 2 and 0 members.
    void SetUp() override {
        SclFix::SetUp();
        model(2);
        fixed(2, 7.5, 1);
        columns({});
        settab();
        s3 = primset(3, 0, 3);
        s4 = primset(4, 0, 3);
        s2 = primset(2, 0, 3);
        s0 = primset(0, 0, 3);
    }
    // Translates the row built by body (BEGROW .. ENDROW added around it) into an empty list.
    int32_t tr(const std::function<void(Asm&)>& body) {
        Asm a;
        a.op({BEGROW});
        body(a);
        a.op({ENDROW, RKLT});
        load(a);
        c.NINSLS = 0;
        c.NNUMTB = 0;
        c.IXDEP = 0;
        int32_t st = -99;
        SCLROW(wa, c, 1, OPENMX, st);
        return st;
    }
    // Numeric mode: the body inside BEGCND .. ENDCND; the value stays on the operand stack.
    int32_t num(const std::function<void(Asm&)>& body, int32_t* failpos = nullptr) {
        return tr([&](Asm& a) {
            a.op({BEGCND});
            body(a);
            if (failpos) *failpos = a.pos() - 1;
            a.op({ENDCND});
        });
    }
};

struct Emit {
    const char* what;
    std::function<void(Asm&, SclRow&)> body;
    std::vector<int32_t> code;
    std::vector<double> nums;
};

}  // namespace

TEST_F(SclRow, Translations) {
    const double INF = 1e30;
    // INUM and IVAR take 0-based indexes into the number table and the columns. Aggregates over a
    // set are unrolled with one term per member. The @SUM start stays as INUM 0, while the @MAX
    // start is dropped and IMAX carries the term count, here 4. Over an empty set only the start
    // value remains: 0, -1e30 or 1e30. Fixed variables, @IN results and loop indexes become
    // numbers.
    const Emit cases[] = {
        {"2 * x + 3", [](Asm& a, SclRow&) { a.num(2).op({PUSHV, 1, MUL}).num(3).op({ADD}); },
         {INUM, 0, IVAR, 0, IMUL, INUM, 1, IPLUS}, {2, 3}},
        {"fixed variable", [](Asm& a, SclRow&) { a.op({PUSHV, 2}); }, {INUM, 0}, {7.5}},
        {"@SUM over three", [](Asm& a, SclRow& f) {
             a.op({PUSHZ, 1}); int32_t g = a.loop(f.s3); a.op({PUSHV, 1, ADD}); a.endloop(g); },
         {INUM, 0, IVAR, 0, IPLUS, IVAR, 0, IPLUS, IVAR, 0, IPLUS}, {0}},
        {"@SUM over none", [](Asm& a, SclRow& f) {
             a.op({PUSHZ, 1}); int32_t g = a.loop(f.s0); a.op({PUSHV, 1, ADD}); a.endloop(g); },
         {INUM, 0}, {0}},
        {"@MAX over four", [](Asm& a, SclRow& f) {
             a.op({PSHINF, NEGATE}); int32_t g = a.loop(f.s4); a.op({PUSHX, 1, PUSHV, 1, MUL, MAX}); a.endloop(g); },
         {INUM, 0, IVAR, 0, IMUL, INUM, 1, IVAR, 0, IMUL, INUM, 2, IVAR, 0, IMUL, INUM, 3, IVAR, 0, IMUL, IMAX, 4},
         {1, 2, 3, 4}},
        {"@MAX over none", [](Asm& a, SclRow& f) {
             a.op({PSHINF, NEGATE}); int32_t g = a.loop(f.s0); a.op({PUSHV, 1, MAX}); a.endloop(g); },
         {INUM, 0}, {-INF}},
        {"@MIN over none", [](Asm& a, SclRow& f) {
             a.op({PSHINF}); int32_t g = a.loop(f.s0); a.op({PUSHV, 1, MIN}); a.endloop(g); },
         {INUM, 0}, {INF}},
        {"@SMIN(x, 4, 5)", [](Asm& a, SclRow&) { a.op({PUSHV, 1}).num(4).num(5).op({SMIN, 3}); },
         {IVAR, 0, INUM, 0, INUM, 1, IMIN, 3}, {4, 5}},
        {"condition in @SUM", [](Asm& a, SclRow& f) {
             a.op({PUSHZ, 1});
             int32_t g = a.loop(f.s3);
             // CMPNE 2 skips member 2, so only two of the three terms are emitted.
             a.op({BEGCND, PUSHX, 1}).num(2).op({CMPNE, ENDCND});
             a.ifgoto(g);
             a.op({PUSHV, 1, ADD});
             a.endloop(g); },
         {INUM, 0, IVAR, 0, IPLUS, IVAR, 0, IPLUS}, {0}},
        {"@IN as a value", [](Asm& a, SclRow& f) {
             a.op({PUSHZ, 1});
             int32_t g = a.loop(f.s3);
             a.op({BEGCND, PUSHX, 1, ENDCND, OPIN, f.s2, ADD});
             a.endloop(g); },
         {INUM, 0, INUM, 1, IPLUS, INUM, 2, IPLUS, INUM, 3, IPLUS}, {0, 1, 1, 0}},
        {"functions", [](Asm& a, SclRow&) { a.op({PUSHV, 1, FLOG, FEXP, NEGATE, PUSHV, 1, DIV}); },
         {IVAR, 0, ILN, 1030, INEG, IVAR, 0, IDIV}, {}},
        {"@USER and @IF", [](Asm& a, SclRow&) { a.op({PUSHV, 1}).num(2).op({USER, 2, PUSHV, 1, PUSHV, 2, OPIF}); },
         {IVAR, 0, INUM, 0, 1054, 2, IVAR, 0, INUM, 1, 1034}, {2, 7.5}},
    };
    for (const Emit& k : cases) {
        EXPECT_EQ(tr([&](Asm& a) { k.body(a, *this); }), 0) << k.what;
        EXPECT_EQ(code(), k.code) << k.what;
        EXPECT_EQ(nums(), k.nums) << k.what;
        // Every translation must leave the operand and loop stacks empty.
        EXPECT_EQ(c.OPDEP, 0) << k.what;
        EXPECT_EQ(c.LPDEP, 0) << k.what;
    }
}

TEST_F(SclRow, NumericMode) {
    struct Case { const char* what; std::vector<double> args; int32_t code, inl, st; double val; };
    // Inside a condition the value is computed during translation, so no instruction is written
    // and one value stays on the stack. Status 5 marks a value that can't be formed, such as 1/0,
    // 0^0, (-2)^0.5, 10^40 or FLOOR(3e9). The underflow 0.1^40 gives 0, and SIGN(0) gives 1.
    const Case cases[] = {
        {"1/0", {1, 0}, DIV, 0, 5, 0},
        {"(-2)^3", {-2, 3}, POW, 0, 0, -8},
        {"(-2)^0.5", {-2, 0.5}, POW, 0, 5, 0},
        {"0^0", {0, 0}, POW, 0, 5, 0},
        {"0^2", {0, 2}, POW, 0, 0, 0},
        {"10^40", {10, 40}, POW, 0, 5, 0},
        {"0.1^40", {0.1, 40}, POW, 0, 0, 0},
        {"FLOOR(-2.7)", {-2.7}, FFLOOR, 0, 0, -2},
        {"FLOOR(3e9)", {3e9}, FFLOOR, 0, 5, 0},
        {"SIGN(0)", {0}, FSIGN, 0, 0, 1},
        {"EXP(100)", {100}, FEXP, 0, 5, 0},
        {"LOG(0)", {0}, FLOG, 0, 5, 0},
        {"FPA(-1,2)", {-1, 2}, FPA, 0, 5, 0},
        {"FPL(0.1,10)", {0.1, 10}, FPL, 0, 0, 0.3855433},
        {"SMAX(3,7,7)", {3, 7, 7}, SMAX, 3, 0, 7},
        {"2 AND 1", {2, 1}, AND, 0, 0, 0},
        {"PBN(0.5,10,5)", {0.5, 10, 5}, PBN, 0, 0, 0.62304688},
        {"PCX(2,3)", {2, 3}, PCX, 0, 0, 0.77686984},
        {"LGM(-1)", {-1}, LGM, 0, 5, 0},
        {"WRAP(5,0)", {5, 0}, WRAP, 0, 5, 0},
    };
    for (const Case& k : cases) {
        int32_t at = 0;
        int32_t st = num([&](Asm& a) {
            for (double x : k.args) a.num(x);
            if (k.inl) a.op({k.code, k.inl}); else a.op({k.code});
        }, &at);
        EXPECT_EQ(st, k.st) << k.what;
        EXPECT_EQ(c.NINSLS, 0) << k.what;
        EXPECT_EQ(c.OPDEP, 1) << k.what;
        if (st == 0) { EXPECT_NEAR(c.OPVAL[0], k.val, 1e-7) << k.what; }
        // On status 5, MSGINT[2] holds the position of the failing operator word. at points past
        // an inline count, so one is taken off when the operator has one.
        if (st == 5) { EXPECT_EQ(c.MSGINT[2], at - (k.inl ? 1 : 0)) << k.what; }
    }
    // an aggregate inside a condition is combined as numbers: @MAX(S4(j): j) is 4
    EXPECT_EQ(num([&](Asm& a) {
        a.op({PSHINF, NEGATE});
        int32_t g = a.loop(s4);
        a.op({PUSHX, 1, MAX});
        a.endloop(g);
    }), 0);
    EXPECT_EQ(c.OPDEP, 1);
    EXPECT_EQ(c.OPVAL[0], 4);
}

TEST_F(SclRow, Limits) {
    // 21 nested loops
    EXPECT_EQ(tr([&](Asm& a) { for (int i = 0; i < 21; ++i) a.op({SETUP, s3}); }), SCLOOPS);
    // 61 index slots
    Asm a;
    a.op({BEGROW, SETUP, s3, ENDROW, RKLT});
    load(a);
    c.NINSLS = c.NNUMTB = 0;
    // IXDEP starts at 60, so the single slot of the SETUP loop makes the 61st, which is refused.
    c.IXDEP = 60;
    int32_t st = 0;
    SCLROW(wa, c, 1, OPENMX, st);
    EXPECT_EQ(st, SCSLOTS);
    // 257 values on the operand stack
    EXPECT_EQ(num([](Asm& b) { for (int i = 0; i < 257; ++i) b.num(1); }), SCSTACK);
    // The 257th push is refused, leaving 256 values on the stack.
    EXPECT_EQ(c.OPDEP, 256);
}

TEST_F(SclRow, FaultsAreMessage9999) {
    struct Case { const char* what; std::function<void(Asm&)> body; const char* text; };
    const Case cases[] = {
        {"PUSHZ 2", [](Asm& a) { a.op({PUSHZ, 2}); }, "MULTIPLE 0 PUSH"},
        {"no such member", [&](Asm& a) { a.op({BEGCND}).num(9).op({ENDCND, PUSHS, 1, s3}); }, "UNABLE TO GET INDEX"},
        {"text", [](Asm& a) { a.str("AB"); }, "UNSUPPORTED FUNCTION"},
        {"code 90", [](Asm& a) { a.op({90}); }, "UNSUPPORTED FUNCTION"},
    };
    for (const Case& k : cases) {
        // Cleared each time so the check proves that this case set message 9999.
        c.LASTMSG = 0;
        EXPECT_EQ(tr(k.body), SCFAULT) << k.what;
        EXPECT_EQ(c.LASTMSG, 9999) << k.what;
        // Only the "SCLROW: " prefix plus the expected text's length is compared, so any text
        // after that is ignored.
        EXPECT_EQ(std::string(c.MSGTXT, 8 + std::strlen(k.text)), std::string("SCLROW: ") + k.text) << k.what;
    }
}

// The list grows before a word is translated when fewer than 8 words are free: to 1024 words
// from empty, then to twice the capacity plus 16.
TEST_F(SclRow, ListGrowth) {
    EXPECT_EQ(tr([](Asm& a) { a.op({PUSHV, 1}); }), 0);
    EXPECT_EQ(c.INSCAP, 1024);
    // With 1020 of 1024 words used, only 4 are free, fewer than 8. The list therefore grows to 2 *
    // 1024 + 16 = 2064 before the variable's two words land at 1021 and 1022.
    c.NINSLS = 1020;
    Asm a;
    a.op({BEGROW, PUSHV, 1, ENDROW, RKLT});
    load(a);
    int32_t st = 0;
    SCLROW(wa, c, 1, OPENMX, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(c.INSCAP, 2064);
    EXPECT_EQ(code(1021, 2), (std::vector<int32_t>{IVAR, 0}));
}

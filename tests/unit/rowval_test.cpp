// The row evaluator: rows at the current point, set conditions, the accumulator and @USER.
#include <cmath>
#include "genfix.h"
#include "generator/bounds.h"
#include "generator/rowval.h"

namespace {
struct RowCase { const char* what; double x; int32_t code; int32_t rvst; int32_t evst; double val; };
}

TEST_F(GenFix, EvaluatesRowsAtTheCurrentPoint) {
    // row: 1 / x, @LOG(x), x * 2 with x the unfixed variable 1 at the given value
    const RowCase cases[] = {
        {"1/x at 0", 0, DIV, 5, 5, 1},
        {"1/x at 4", 4, DIV, -1, 0, 0.25},
        {"LOG(x) at -3", -3, FLOG, 5, 5, 4},
        {"x*2 at 3", 3, MUL, -1, 0, 6},
    };
    for (const RowCase& k : cases) {
        vars(1);
        value(1, k.x);
        Asm a;
        a.op({BEGROW});
        if (k.code == DIV) a.num(1).op({PUSHV, 1, DIV});
        else if (k.code == FLOG) a.op({PUSHV, 1, FLOG});
        else a.op({PUSHV, 1}).num(2).op({MUL});
        a.op({ENDROW, RKEQ});
        load(a);
        exec(1);
        ASSERT_EQ(numdef, 1) << k.what;
        int32_t st = 0, s1 = 1, e1 = a.pos() - 1;
        double acc = 0;
        c.OPDEP = 0;
        ROWVAL(wa, c, a.w.data(), s1, e1, st, acc);
        EXPECT_EQ(st, k.rvst) << k.what;
        int32_t row = 1;
        double v = 0;
        EVLROW(wa, c, row, v, st, acc);
        EXPECT_EQ(st, k.evst) << k.what;
        EXPECT_DOUBLE_EQ(v, k.val) << k.what;
        if (k.evst == 5) { EXPECT_EQ(c.OPDEP, 1) << k.what; }
    }
    // a fixed variable is a known value: no -1
    vars(1);
    fixed(1, 3, 1);
    Asm a;
    a.op({BEGROW, PUSHV, 1}).num(2).op({MUL, ENDROW, RKEQ});
    int32_t st = 0, s1 = 1, e1 = a.pos() - 1;
    double acc = 0;
    c.OPDEP = 0;
    ROWVAL(wa, c, a.w.data(), s1, e1, st, acc);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(c.OPVAL[0], 6);
}

TEST_F(GenFix, SetConditionWithALoopAndTheAccumulator) {
    // condition code of its own: @SUM(S(j): j) #GT# ATX(1) + PSN(0) + SIGN(-2), with the jump
    // positions inside that code
    vars(1);
    settab();
    int32_t s = primset(3, 0, 0);
    Asm a;
    a.op({PUSHZ, 1});
    int32_t g = a.loop(s);
    a.op({PUSHX, 1, ADD});
    a.endloop(g);
    a.op({PSHATX, 1}).num(0).op({PSN, ADD}).num(-2).op({FSIGN, ADD, CMPGT});
    c.CNDTUP[0] = 5;
    int32_t st = 0, s1 = 1, e1 = a.pos() - 1;
    double acc = 0;
    c.OPDEP = c.IXDEP = c.LPDEP = 0;
    ROWVAL(wa, c, a.w.data(), s1, e1, st, acc);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(c.OPVAL[0], 1);   // 6 > 5 + 0.5 - 1
    EXPECT_DOUBLE_EQ(acc, -2);          // PSN's argument 0 plus SIGN's -2
    c.CNDTUP[0] = 7;
    c.OPDEP = 0;
    ROWVAL(wa, c, a.w.data(), s1, e1, st, acc);
    EXPECT_EQ(c.OPVAL[0], 0);
    // a variable in a condition gives -1; @IN on a set not generated gives 9
    Asm b;
    b.op({PUSHV, 1}).num(0).op({CMPGT});
    e1 = b.pos() - 1;
    c.OPDEP = 0;
    ROWVAL(wa, c, b.w.data(), s1, e1, st, acc);
    EXPECT_EQ(st, -1);
    iput(wa, c, c.HKSGEN, s, 0);
    Asm d;
    d.op({BEGCND}).num(1).op({ENDCND, OPIN, s});
    e1 = d.pos() - 1;
    c.OPDEP = 0;
    ROWVAL(wa, c, d.w.data(), s1, e1, st, acc);
    EXPECT_EQ(st, 9);
    EXPECT_EQ(c.OPVAL[0], s);
}

TEST_F(GenFix, UserFunctionAsksOncePerArguments) {
    c.HOSTKD = 1;
    c.USRLIB = 0;
    c.USRASK = 0;
    c.RSPFLG = 0;
    testhost::state().input = {"- 2.5", "7"};
    testhost::state().responses = {"7", ""};
    double args[2] = {1, 2};
    EXPECT_EQ(USERFN(c, 2, args), -2.5);
    EXPECT_TRUE(saw(" Call To @USER Function"));
    EXPECT_TRUE(saw(" Number of arguments:   2"));
    c.CMDLEN = 0;
    EXPECT_EQ(USERFN(c, 2, args), -2.5);   // the same arguments: not asked again
    args[1] = 3;
    c.CMDLEN = 0;
    EXPECT_EQ(USERFN(c, 2, args), 7);      // other arguments: asked again
    testhost::state().input = {""};
    testhost::state().responses = {""};
    c.CMDLEN = 0;
    args[0] = 9;
    EXPECT_EQ(USERFN(c, 2, args), 0);      // no number: 0
}

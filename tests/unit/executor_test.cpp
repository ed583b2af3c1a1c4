// The executor: constant folds, rows over set loops, passes, declarations, @WARN and faults.
#include <cmath>
#include "genfix.h"
#include "generator/bounds.h"
#include "model/evalops.h"
#include "generator/rowval.h"

namespace {
// One operation over constant operands, folded by the executor and by the row evaluator.
struct Fold {
    // The args are pushed as constants in order, just before the operation, and what labels each
    // failure message.
    const char* what;
    std::vector<double> args;
    int32_t code, inl;       // opcode and its inline count (0: none)
    int32_t xst; double xval;  // executor: status and value
    int32_t est; double eval;  // row evaluator: status and value
};
}

// Each case runs twice over the same words: once through exec, and once directly through ROWVAL,
// the row evaluator. The two sets of expected columns differ where the two rules disagree, as in
// 0^0, 5/0, LOG(0) and WRAP(5,0).
TEST_F(GenFix, FoldsUnderBothRules) {
    // The expected values of the overflowing powers are written with it: 10^40 must give
    // -40*log(10) with status 5 under both rules.
    const double l10 = std::log(10.0);
    const Fold cases[] = {
        {"2^3", {2, 3}, POW, 0, 0, 8, 0, 8},
        {"(-2)^3", {-2, 3}, POW, 0, 0, -8, 0, -8},
        {"(-2)^2", {-2, 2}, POW, 0, 0, 4, 0, 4},
        {"(-8)^0.5", {-8, 0.5}, POW, 0, 5, 9, 5, 9},
        {"10^20", {10, 20}, POW, 0, 0, 1e20, 0, 1e20},
        {"10^40", {10, 40}, POW, 0, 5, -40 * l10, 5, -40 * l10},
        {"10^400", {10, 400}, POW, 0, 5, -400 * l10, 5, -400 * l10},
        {"0.5^400", {0.5, 400}, POW, 0, 0, 0, 0, 0},
        {"0^2", {0, 2}, POW, 0, 0, 0, 0, 0},
        {"1e-31^5", {1e-31, 5}, POW, 0, 0, 1e-31, 0, 1e-31},
        {"0^0", {0, 0}, POW, 0, 0, 0, 5, 0.015625},
        {"5/0", {5, 0}, DIV, 0, 0, 5, 5, 1},
        {"LOG(0)", {0}, FLOG, 0, 0, 0, 5, 1},
        {"LOG(-3)", {-3}, FLOG, 0, 0, -3, 5, 4},
        {"EXP(100)", {100}, FEXP, 0, 0, 1e30, 0, 1e30},
        {"EXP(-100)", {-100}, FEXP, 0, 0, 1e-30, 0, 1e-30},
        {"FLOOR(-2.7)", {-2.7}, FFLOOR, 0, 0, -2, 0, -2},
        {"FLOOR(3e9)", {3e9}, FFLOOR, 0, 0, 3e9, 0, 3e9},
        {"WRAP(0,3)", {0, 3}, WRAP, 0, 0, 3, 0, 3},
        {"WRAP(4,3)", {4, 3}, WRAP, 0, 0, 1, 0, 1},
        {"WRAP(2.5,3)", {2.5, 3}, WRAP, 0, 0, 2.5, 0, 2.5},
        {"WRAP(5,0)", {5, 0}, WRAP, 0, 0, 5, 5, 1},
        {"2 AND 1", {2, 1}, AND, 0, 0, 0, 0, 0},
        {"1 OR 0", {1, 0}, OR, 0, 0, 1, 0, 1},
        {"NOT 2", {2}, NOT, 0, 0, 0, 0, 0},
        {"IF(2,5,6)", {2, 5, 6}, OPIF, 0, 0, 5, 0, 5},
        {"SMAX(3,7,7)", {3, 7, 7}, SMAX, 3, 0, 7, 0, 7},
        {"SMIN(4)", {4}, SMIN, 1, 0, 4, 0, 4},
        {"FPA(0,10)", {0, 10}, FPA, 0, 0, 10, 0, 10},
        {"FPA(0.1,10)", {0.1, 10}, FPA, 0, 0, 6.1445671, 0, 6.1445671},
        {"FPL(0.1,10)", {0.1, 10}, FPL, 0, 0, 0.3855433, 0, 0.3855433},
        {"FPA(-1,2)", {-1, 2}, FPA, 0, 0, -1, 1, -1},
        {"MAX(3,9)", {3, 9}, MAX, 0, 0, 9, 0, 9},
        {"MIN(3,9)", {3, 9}, MIN, 0, 0, 3, 0, 3},
        {"SIGN(-4)", {-4}, FSIGN, 0, 0, -1, 0, -1},
        {"3 >= 2", {3, 2}, CMPGE, 0, 0, 1, 0, 1},
        {"PSN(1)", {1}, PSN, 0, 0, 0.84134474, 0, 0.84134474},
        {"RAND(0.5)", {0.5}, RAND, 0, 0, 0.67297880, 0, 0.67297880},
        {"PEL(2,3)", {2, 3}, PEL, 0, 0, 4.0 / 19, 0, 4.0 / 19},
        {"PEB(2,3)", {2, 3}, PEB, 0, 0, 4.0 / 9, 0, 4.0 / 9},
        {"PBN(0.5,10,5)", {0.5, 10, 5}, PBN, 0, 0, 0.62304688, 0, 0.62304688},
        {"PTD(1,1)", {1, 1}, PTD, 0, 0, 0.75, 0, 0.75},
        {"PCX(2,3)", {2, 3}, PCX, 0, 0, 0.77686984, 0, 0.77686984},
        {"PHG(10,4,3,1)", {10, 4, 3, 1}, PHG, 0, 0, 2.0 / 3, 0, 2.0 / 3},
        {"LGM(5)", {5}, LGM, 0, 0, std::log(24.0), 0, std::log(24.0)},
        // the remaining kernels, with arguments that give another value in another order
        {"PSL(1)", {1}, PSL, 0, 0, 0.08331547, 0, 0.08331547},
        {"PPS(3,2)", {3, 2}, PPS, 0, 0, 0.42319152, 0, 0.42319152},
        {"PPL(3,2)", {3, 2}, PPL, 0, 0, 1.2489362, 0, 1.2489362},
        {"PTD(5,1.3)", {5, 1.3}, PTD, 0, 0, 0.87484968, 0, 0.87484968},
        {"PFS(5,4,30)", {5, 4, 30}, PFS, 0, 0, 7.5246996, 0, 7.5246996},
        {"PFD(2,7,1.5)", {2, 7, 1.5}, PFD, 0, 0, 0.71302561, 0, 0.71302561},
    };
    // outside their domains: the kernels' penalties are arithmetic errors under both rules
    // (PBN's negative result only for the evaluator)
    const Fold penalties[] = {
        {"LGM(-1)", {-1}, LGM, 0, 5, 0, 5, 0},
        {"PEL(-1,3)", {-1, 3}, PEL, 0, 5, 0, 5, 0},
        {"PCX(-2,3)", {-2, 3}, PCX, 0, 5, 0, 5, 0},
        {"PBN(2,10,5)", {2, 10, 5}, PBN, 0, 0, 2, 5, 0},
    };
    // For an executor error only a nonzero operand is required; otherwise the value must match
    // exactly. The evaluator is held only to its status and a nonzero result.
    for (const Fold& f : penalties) {
        Asm a;
        for (double x : f.args) a.num(x);
        a.op({f.code});
        vars(1);
        load(a);
        EXPECT_EQ(exec(1).status, f.xst) << f.what;
        if (f.xst == 5) { EXPECT_NE(c.OPVAL[0], 0) << f.what; }
        else EXPECT_EQ(c.OPVAL[0], f.xval) << f.what;
        // The range covers the whole assembled code, since pos() is one past the last word. For
        // PEL(-1,3) that is 3 + 3 + 1 = 7 words, so pos() is 8 and e1 is 7.
        int32_t st = 0, s1 = 1, e1 = a.pos() - 1;
        double acc = 0;
        // The evaluator pushes onto the same operand stack, so the depth is cleared to put its
        // result in OPVAL[0], which the next check reads.
        c.OPDEP = 0;
        ROWVAL(wa, c, a.w.data(), s1, e1, st, acc);
        EXPECT_EQ(st, f.est) << f.what;
        EXPECT_NE(c.OPVAL[0], 0) << f.what;
    }
    for (const Fold& f : cases) {
        Asm a;
        for (double x : f.args) a.num(x);
        // The inline count is emitted only when nonzero. SMAX(3,7,7) assembles as the two words
        // SMAX 3 after its three constants.
        if (f.inl) a.op({f.code, f.inl}); else a.op({f.code});
        vars(1);
        load(a);
        Run r = exec(1);
        EXPECT_EQ(r.status, f.xst) << f.what;
        EXPECT_EQ(c.OPDEP, 1) << f.what;
        // A fold leaves exactly one operand of kind -1, the constant kind; KindRule shows kind 0
        // for expressions.
        EXPECT_EQ(c.OPKND[0], -1) << f.what;
        // The tolerance is 1e-7 times the larger of 1 and |expected|. Small values therefore
        // compare absolutely, and 1e20 is allowed an error of 1e13.
        EXPECT_NEAR(c.OPVAL[0], f.xval, 1e-7 * std::max(1.0, std::fabs(f.xval))) << f.what;
        // On status 5, MSGINT[2] must be the position of the operation word. For (-8)^0.5 that is
        // two 3-word constants, then POW at 7, and pos() is 8, so 8 - 1 = 7. When an inline count
        // follows, the operation is one word earlier.
        if (f.xst == 5) { EXPECT_EQ(c.MSGINT[2], a.pos() - (f.inl ? 2 : 1)) << f.what; }
        int32_t st = 0, s1 = 1, e1 = a.pos() - 1;
        double acc = 0;
        // ROWVAL is called directly rather than through exec, which clears these depths itself, so
        // all three are reset here.
        c.OPDEP = c.LPDEP = c.IXDEP = 0;
        ROWVAL(wa, c, a.w.data(), s1, e1, st, acc);
        EXPECT_EQ(st, f.est) << f.what;
        // A case whose evaluator status is 1, such as FPA(-1,2), has its evaluator value left
        // unchecked.
        if (f.est != 1) { EXPECT_NEAR(c.OPVAL[0], f.eval, 1e-7 * std::max(1.0, std::fabs(f.eval))) << f.what; }
    }
}

TEST_F(GenFix, KindRule) {
    vars(2);
    // x + 1 is an expression; @IF over a constant condition with a variable branch too;
    // @USER over constants is the constant 0 without a call.
    Asm a;
    // The first statement is variable 1 plus the constant 1.
    a.op({PUSHV, 1}).num(1).op({ADD});
    // The condition 1 selects PUSHV 2; the third operand is the constant 3.
    a.num(1).op({PUSHV, 2}).num(3).op({OPIF});
    // USER 2 takes the two constants 4 and 5 as its arguments.
    a.num(4).num(5).op({USER, 2});
    load(a);
    Run r = exec(1);
    EXPECT_EQ(r.status, -1);
    // One result stays on the stack for each of the three statements, in code order.
    ASSERT_EQ(c.OPDEP, 3);
    EXPECT_EQ(c.OPKND[0], 0);
    EXPECT_EQ(c.OPKND[1], 0);
    EXPECT_EQ(c.OPKND[2], -1);
    EXPECT_EQ(c.OPVAL[2], 0);
}

TEST_F(GenFix, RowsOverASetLoop) {
    // @FOR(S(i): x(i) + y >= i) with y the scalar 1 and x(i) the elements 2..4; plus a named row
    // and a MIN objective outside any loop.
    vars(4);
    settab();
    // There are 3 members with one attribute whose elements start at variable 2. So x(i) is
    // variable i + 1 and y is variable 1.
    int32_t s = primset(3, 1, 2);
    Asm a;
    a.op({BEGFOR});
    // loop returns the position of the GETNXT exit word; endloop fills that word with the position
    // of POPSET.
    int32_t g = a.loop(s);
    // The row is x(i) + y + y - i, with RKGT as the kind word after ENDROW. y is pushed twice, but
    // the row's variable list must hold it only once.
    a.op({BEGROW, BEGCND, PUSHX, 1, ENDCND, PUSHS, 1, s, PUSHV, 1, ADD, PUSHV, 1, ADD, PUSHX, 1, SUB, ENDROW, RKGT});
    a.endloop(g);
    a.op({ENDFOR});
    int32_t e2 = a.pos();
    a.op({BEGFOR});
    g = a.loop(s);
    a.op({BEGROW, ROWNAM, 7, BEGCND, PUSHX, 1, ENDCND, PUSHS, 1, s, ENDROW, RKLT});
    a.endloop(g);
    a.op({ENDFOR});
    int32_t e3 = a.pos();
    a.op({BEGROW, PUSHV, 1, ENDROW, RKMN});
    // Three expression starts are given: the two loops, and the objective at e3.
    load(a, {1, e2, e3});
    // Trace level 3 produces the lines that saw() searches. It is reset so that later runs print
    // nothing.
    c.TRCLVL = 3;
    Run r = exec(1);
    c.TRCLVL = 0;
    EXPECT_TRUE(saw("      XECUTES: IP, IEND= 0 " + std::to_string(c.NUMINS)));
    EXPECT_TRUE(saw("      HAVE A NEW ROW, NUMDEF= 7"));
    EXPECT_TRUE(saw("      NAILRW, IPASS, NOTDFL= 0 1 F"));
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.incomp, 0);
    // Three rows come from each loop, plus the objective, for 7 rows.
    ASSERT_EQ(numdef, 7);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(rowvars(i), (std::vector<int32_t>{i + 1, 1})) << i;   // y listed once
        EXPECT_EQ(tuple(i), (std::vector<int32_t>{i})) << i;
        EXPECT_EQ(NRTYPE(wa, c, i), RKGT);
        EXPECT_EQ(rname(wa, c, i), 0);
        // 6 is the BEGROW word of the first loop: BEGFOR is 1, SETUP s is 2 and 3, GETNXT is 4 and
        // 5. For the named rows, e2 + 8 is the BEGCND word just after ROWNAM 7.
        EXPECT_EQ(rcodst(wa, c, i), 6);
        // The named rows keep the set and the member as their tuple.
        EXPECT_EQ(tuple(3 + i), (std::vector<int32_t>{s, i})) << i;
        EXPECT_EQ(rname(wa, c, 3 + i), 7);
        EXPECT_EQ(rcodst(wa, c, 3 + i), e2 + 8);
    }
    // The objective follows the six loop rows, so it is row 7, and it has no tuple.
    EXPECT_EQ(objrow, 7);
    EXPECT_EQ(tuple(7), std::vector<int32_t>{});
    EXPECT_EQ(c.OPDEP, 0);
    EXPECT_EQ(c.LPDEP, 0);
    EXPECT_EQ(c.IXDEP, 0);
    // a later pass stores nothing again; a second objective row is status 15
    int32_t obj = objrow;
    // numdef stays at 7, which shows that pass 2 repeated no row.
    r = exec(2);
    EXPECT_EQ(numdef, 7);
    // With objrow cleared, running only the objective expression is accepted. With objrow
    // restored, the same run is refused as XSOBJ2.
    objrow = 0;
    r = exec(1, e3);
    EXPECT_EQ(r.status, -1);
    objrow = obj;
    r = exec(1, e3);
    EXPECT_EQ(r.status, XSOBJ2);

    // the row evaluator at the current values: x(2) = 2, y = 3 gives 2 + 3 + 3 - 2
    value(1, 3); value(3, 2);
    int32_t row = 2, est = 0;
    double v = 0, acc = 0;
    // Row 2 is the first loop's row for member 2.
    EVLROW(wa, c, row, v, est, acc);
    EXPECT_EQ(est, 0);
    EXPECT_DOUBLE_EQ(v, 6);
    row = 5;                          // a named row loads the second half of its tuple
    EVLROW(wa, c, row, v, est, acc);
    // Row 5 is the named row for member 2, x(2) with value 2.
    EXPECT_DOUBLE_EQ(v, 2);
}

TEST_F(GenFix, DerivedSetLoopAndMembership) {
    vars(8);
    settab();
    int32_t a1 = primset(2, 0, 0), a2 = primset(3, 0, 0);
    // d has three member pairs and one attribute starting at element 5, so member m's z is
    // variable 4 + m. Member 3 is therefore variable 7.
    int32_t d = derset({a1, a2}, {{1, 2}, {2, 1}, {2, 3}}, 1, 5);
    // @FOR(D(i, j): z(i, j) >= j) stores one row per member with tuple (i, j)
    Asm a;
    a.op({BEGFOR});
    int32_t g = a.loop(d);
    // Two index pushes, i then j, subscript the derived set d; the row is z(i, j) - j.
    a.op({BEGROW, BEGCND, PUSHX, 1, PUSHX, 2, ENDCND, PUSHS, 1, d, PUSHX, 2, SUB, ENDROW, RKGT});
    a.endloop(g);
    a.op({ENDFOR});
    int32_t e2 = a.pos();
    // The constant tuples give OPIN results in order: (2,3) is a member, (1,1) is not, 2 is one of
    // a1's two members and 3 is not.
    a.op({BEGCND}).num(2).num(3).op({ENDCND, OPIN, d});
    a.op({BEGCND}).num(1).num(1).op({ENDCND, OPIN, d});
    a.op({BEGCND}).num(2).op({ENDCND, OPIN, a1});   // a set without attributes
    a.op({BEGCND}).num(3).op({ENDCND, OPIN, a1});
    load(a, {1, e2});
    // Only the loop expression runs here, because the range stops before e2.
    exec(1, 1, e2 - 1);
    ASSERT_EQ(numdef, 3);
    EXPECT_EQ(tuple(3), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(rowvars(3), std::vector<int32_t>{7});
    Run r = exec(1, e2);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(c.OPDEP, 4);
    EXPECT_EQ(c.OPVAL[0], 1);
    EXPECT_EQ(c.OPVAL[1], 0);
    EXPECT_EQ(c.OPVAL[2], 1);
    EXPECT_EQ(c.OPVAL[3], 0);
    // a set not generated yet
    iput(wa, c, c.HKSGEN, d, 0);
    r = exec(1, e2);
    EXPECT_EQ(r.status, XSNOGEN);
    EXPECT_EQ(c.OPVAL[0], d);
}

TEST_F(GenFix, PassRuleForConditionsOnVariables) {
    // @FOR(S(i) | z(i) #GT# 0: x(i) >= 1): z fixed in pass 2 for members 1 and 3
    vars(7);
    settab();
    // There are 2 attributes starting at variable 2, so member m has x at 2m and z at 2m + 1.
    // z(1), z(2) and z(3) are variables 3, 5 and 7, with values 1, 0 and 4.
    int32_t s = primset(3, 2, 2);   // attribute 1 = x, attribute 2 = z
    fixed(3, 1, 2); fixed(5, 0, 2); fixed(7, 4, 2);
    Asm a;
    a.op({BEGFOR});
    int32_t g = a.loop(s);
    // The outer condition compares z(i) with 0. When it is false, the IFGOTO below jumps back to
    // GETNXT and no row is stored for that member.
    a.op({BEGCND, BEGCND, PUSHX, 1, ENDCND, PUSHS, 2, s}).num(0).op({CMPGT, ENDCND});
    a.ifgoto(g);
    a.op({BEGROW, BEGCND, PUSHX, 1, ENDCND, PUSHS, 1, s}).num(1).op({SUB, ENDROW, RKGT});
    a.endloop(g);
    a.op({ENDFOR});
    load(a);
    // Although z is fixed with pass 2, no row is stored in passes 1 or 2. Only pass 3 stores the
    // rows for members 1 and 3.
    for (int32_t pass : {1, 2}) { exec(pass); EXPECT_EQ(numdef, 0) << pass; }
    exec(3);
    ASSERT_EQ(numdef, 2);
    EXPECT_EQ(tuple(1), std::vector<int32_t>{1});
    EXPECT_EQ(tuple(2), std::vector<int32_t>{3});
    // Pass 4 stores no row again, so the count stays at 2.
    exec(4);
    EXPECT_EQ(numdef, 2);
    // the same condition on unknown variables: nothing stored, the expression is incomplete
    for (int32_t v : {3, 5, 7}) { iput(wa, c, c.HVSTAT, v, VSVAR); iput(wa, c, c.HDEFPS, v, DEFUNK); }
    load(a);
    Run r = exec(1);
    EXPECT_EQ(numdef, 0);
    EXPECT_EQ(r.incomp, -1);
}

TEST_F(GenFix, Declarations) {
    vars(3);
    // pre holds BND's constant lower and upper bounds; lo, up, vs and intf are the expected state
    // of variable 2 afterwards.
    struct Case { const char* what; std::vector<double> pre; int32_t decl; int32_t st; double lo, up; int32_t vs, intf; };
    const double inf = 1e30;
    const Case cases[] = {
        {"BND(-5,x,10)", {-5, 10}, BND, 0, -5, 10, 0, 0},
        {"BND(5,x,3)", {5, 3}, BND, XSBCONF, 0, inf, 0, 0},
        {"BND(-1e31,x,1)", {-1e31, 1}, BND, XSBBIG, 0, inf, 0, 0},
        {"FREE(x)", {}, FREE, 0, 0, -inf, VSFREE, 0},
        {"BIN(x)", {}, BIN, 0, 0, 1, 0, 1},
        {"GIN(x)", {}, GIN, 0, 0, inf, 0, 1},
    };
    for (const Case& k : cases) {
        vars(3);
        Asm a;
        a.op({BEGROW});
        // BND takes its lower bound, variable 2 and its upper bound in that order. The other
        // declarations take only the variable.
        if (k.decl == BND) a.num(k.pre[0]).op({PUSHV, 2}).num(k.pre[1]);
        else a.op({PUSHV, 2});
        a.op({k.decl, ENDROW, RKVT});
        load(a);
        Run r = exec(1);
        // A declaration that succeeds reports -1; a failure reports its own status.
        EXPECT_EQ(r.status, k.st == 0 ? -1 : k.st) << k.what;
        // A failed bound names variable 2 in MSGINT[0] and leaves the start bounds 0 and 1e30.
        if (k.st == XSBCONF || k.st == XSBBIG) { EXPECT_EQ(c.MSGINT[0], 2) << k.what; }
        EXPECT_EQ(lobnd(wa, c, 2), k.lo) << k.what;
        EXPECT_EQ(upbnd(wa, c, 2), k.up) << k.what;
        EXPECT_EQ(vstat(wa, c, 2), k.vs) << k.what;
        EXPECT_EQ(INTFLG(wa, c, 2), k.intf) << k.what;
        EXPECT_EQ(numdef, 0) << k.what;
        // Running pass 2 again must leave the lower bound as declared.
        if (k.st == 0) { exec(2); EXPECT_EQ(lobnd(wa, c, 2), k.lo) << k.what << " pass 2"; }
    }
    // constant middle arguments: outside the bounds is improper, inside does nothing
    for (double mid : {7.0, 2.0}) {
        Asm a;
        // The middle argument is a constant, where a variable would normally stand.
        a.op({BEGROW}).num(1).num(mid).num(3).op({BND, ENDROW, RKVT});
        load(a);
        EXPECT_EQ(exec(1).status, mid == 7 ? XSDECL : 0);
    }
    Asm bad;
    // GIN is given two variable operands here, which is XSDECL.
    bad.op({BEGROW, PUSHV, 1, PUSHV, 2, GIN, ENDROW, RKVT});
    load(bad);
    EXPECT_EQ(exec(1).status, XSDECL);
}

TEST_F(GenFix, SetBoundsCombines) {
    vars(1);
    const double inf = 1e30;
    int32_t st = 0;
    // Successive bounds intersect: [0,5] and [-3,2] give [0,2].
    SETBND(wa, c, 1, 0, 5, 0, st);
    SETBND(wa, c, 1, -3, 2, 0, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(lobnd(wa, c, 1), 0);
    EXPECT_EQ(upbnd(wa, c, 1), 2);
    // [6,9] does not meet [0,2]. The status is 2 and the upper bound stays 2.
    SETBND(wa, c, 1, 6, 9, 0, st);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(upbnd(wa, c, 1), 2);
    // a value outside the new bounds moves in unless the variable is fixed
    vars(2);
    // Variable 1 at 7 is moved to the new upper bound 5. Variable 2 is fixed, so it keeps 7.
    value(1, 7); fixed(2, 7, 1);
    SETBND(wa, c, 1, 0, 5, 0, st);
    SETBND(wa, c, 2, 0, 5, 0, st);
    EXPECT_EQ(varval(wa, c, 1), 5);
    EXPECT_EQ(varval(wa, c, 2), 7);
    // free, then bounded: the bounds apply and the variable stays free-status
    vars(1);
    // The free flag stores -inf as the upper bound, which is the free marking.
    SETBND(wa, c, 1, 0, 0, 1, st);
    EXPECT_EQ(upbnd(wa, c, 1), -inf);
    SETBND(wa, c, 1, -2, 3, 0, st);
    EXPECT_EQ(lobnd(wa, c, 1), -2);
    EXPECT_EQ(upbnd(wa, c, 1), 3);
    EXPECT_EQ(vstat(wa, c, 1), VSFREE);
    // a declared pair equal to the start pair or to the free marking is a real bound
    vars(1);
    // The first pair equals the start pair but still counts, so the second call intersects it to
    // give [0,10].
    SETBND(wa, c, 1, 0, inf, 0, st);
    SETBND(wa, c, 1, -5, 10, 0, st);
    EXPECT_EQ(lobnd(wa, c, 1), 0);
    EXPECT_EQ(upbnd(wa, c, 1), 10);
    vars(1);
    SETBND(wa, c, 1, 0, -inf, 0, st);
    EXPECT_EQ(st, 2);
}

TEST_F(GenFix, RandomNumbers) {
    double s1 = 0.5, s2 = -0.5, r1 = 0, r2 = 0;
    // The seeds 0.5 and -0.5 give the same draw, and the negative seed is left as 0.5.
    RANDU(s1, r1);
    RANDU(s2, r2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(s2, 0.5);
    double s3 = 3.25, s4 = 0.25;
    // The seeds 3.25 and 0.25 give the same draw.
    RANDU(s3, r1);
    RANDU(s4, r2);
    EXPECT_EQ(r1, r2);
    double z = 0, one = 1.0 / 2147483648.0;
    // A zero seed gives the same draw as the seed 1/2^31, and that draw lies strictly between 0
    // and 1.
    RANDU(z, r1);
    RANDU(one, r2);
    EXPECT_EQ(r1, r2);
    EXPECT_GT(r1, 0);
    EXPECT_LT(r1, 1);
}

TEST_F(GenFix, WarnStatements) {
    vars(1);
    // cancel is the host's answer to the warning; shown is how many texts should reach the host.
    struct Case { double cond; int32_t cancel; int32_t st; size_t shown; };
    // A true condition shows HELLO once, and a false one shows nothing. When the host cancels, the
    // run stops with XSHALT.
    for (const Case& k : {Case{1, 0, 0, 1}, Case{0, 0, 0, 0}, Case{1, 1, XSHALT, 1}}) {
        testhost::reset();
        testhost::state().warn_cancel = k.cancel;
        Asm a;
        a.op({BEGROW}).str("HELLO").num(k.cond).op({STOP, ENDROW, RKVT});
        load(a);
        EXPECT_EQ(exec(1).status, k.st);
        ASSERT_EQ(testhost::state().warn_texts.size(), k.shown);
        if (k.shown) { EXPECT_EQ(testhost::state().warn_texts[0], "HELLO"); }
    }
    testhost::reset();
    Asm a;
    // The condition is a variable, so the warning is only flagged in warnfl and never shown.
    a.op({BEGROW}).str("HELLO").op({PUSHV, 1, STOP, ENDROW, RKVT});
    load(a);
    Run r = exec(1);
    EXPECT_EQ(r.warnfl, -1);
    EXPECT_TRUE(testhost::state().warn_texts.empty());
    Asm bad;
    // A STOP with a condition but no message string fails with XSWARN.
    bad.op({BEGROW}).num(1).op({STOP, ENDROW, RKVT});
    load(bad);
    EXPECT_EQ(exec(1).status, XSWARN);
}

TEST_F(GenFix, FaultsAndLimits) {
    vars(1);
    settab();
    int32_t s = primset(2, 1, 1);
    // an illegal code is an internal fault reported as message 9999
    for (int32_t bad : {90, 15, static_cast<int32_t>(IMPORT), -13}) {
        testhost::reset();
        c.LASTMSG = 0;
        Asm a;
        a.num(1).op({bad});
        load(a);
        EXPECT_EQ(exec(1).status, XSFAULT) << bad;
        EXPECT_EQ(c.LASTMSG, 9999) << bad;
        int32_t st = 0, s1 = 1, e1 = a.pos() - 1;
        double acc = 0;
        ROWVAL(wa, c, a.w.data(), s1, e1, st, acc);
        EXPECT_EQ(st, bad == IMPORT ? 0 : XSFAULT) << bad;
    }
    // a full operand stack, too many zeros, too many set loops, too many @FOR levels
    Asm full;
    // 257 constant pushes overflow the operand stack, which gives XSFULL and message 85.
    for (int32_t i = 0; i < 257; ++i) full.num(1);
    load(full);
    c.LASTMSG = 0;
    EXPECT_EQ(exec(1).status, XSFULL);
    EXPECT_EQ(c.LASTMSG, 85);
    Asm z;
    // A single PUSHZ with a count of 300 also fills the stack.
    z.op({PUSHZ, 300});
    load(z);
    EXPECT_EQ(exec(1).status, XSFULL);
    Asm loops;
    // 21 set loops left open fill the loop stack.
    for (int32_t i = 0; i < 21; ++i) loops.op({SETUP, s});
    load(loops);
    EXPECT_EQ(exec(1).status, XSFULL);
    Asm deep;
    // 31 nested @FOR levels run without error.
    for (int32_t i = 0; i < 31; ++i) deep.op({BEGFOR});
    for (int32_t i = 0; i < 31; ++i) deep.op({ENDFOR});
    load(deep);
    EXPECT_EQ(exec(1).status, 0);
    // One more BEGFOR at the front and ENDFOR at the end keeps the code balanced at 32 levels,
    // which is XSDEEP.
    deep.w.insert(deep.w.begin(), BEGFOR);
    deep.op({ENDFOR});
    load(deep);
    EXPECT_EQ(exec(1).status, XSDEEP);
    // a subscript that names no member
    Asm sub;
    // Index 3 is past the set's 2 members. The message names the set and index position 1.
    sub.op({BEGCND}).num(3).op({ENDCND, PUSHS, 1, s});
    load(sub);
    EXPECT_EQ(exec(1).status, XSSUBS);
    EXPECT_EQ(c.MSGINT[0], s);
    EXPECT_EQ(c.MSGINT[1], 1);
}

TEST_F(GenFix, SetFunctionsOverConstants) {
    // @MAX, @MIN and @SUM over data values 3, 9, 4, and over a set with no member
    vars(3);
    settab();
    // With one attribute starting at variable 1, the data values 3, 9 and 4 are its elements. none
    // has no members.
    int32_t s = primset(3, 1, 1), none = primset(0, 0, 0);
    param(1, 3); param(2, 9); param(3, 4);
    struct Case { int32_t set; int32_t op; double want; };
    const Case cases[] = {{s, MAX, 9}, {s, MIN, 3}, {s, ADD, 16}, {none, MAX, -1e30}, {none, MIN, 1e30}, {none, ADD, 0}};
    for (const Case& k : cases) {
        Asm a;
        // MAX starts from -1e30 and MIN from 1e30, and a sum starts from 0. On the empty set the
        // body never runs, so each result is its start value.
        if (k.op == MAX) a.op({PSHINF, NEGATE});
        else if (k.op == MIN) a.op({PSHINF});
        else a.op({PUSHZ, 1});
        int32_t g = a.loop(k.set);
        if (k.set == s) a.op({BEGCND, PUSHX, 1, ENDCND, PUSHS, 1, s});
        else a.op({PUSHX, 1});
        a.op({k.op});
        a.endloop(g);
        load(a);
        Run r = exec(1);
        EXPECT_EQ(r.status, 0);
        // The loop must leave exactly one constant on the stack.
        ASSERT_EQ(c.OPDEP, 1);
        EXPECT_EQ(c.OPKND[0], -1);
        EXPECT_EQ(c.OPVAL[0], k.want);
    }
}

// Solving hand-built scalar models: instruction lists loaded into the solver library, the solve
// driver's read-back into the model tables, the outcome lines and the solution report.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "testhost.h"
#include "perva.h"
#include "model/names.h"
#include "compiler/reset.h"
#include "core/ctx_params.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/workarray.h"
#include "model/scalar_model.h"
#include "solve/solver.h"
#include "core/status.h"

namespace {

// The library's model parameters as the engine set them.
void PVgetModelIntParameterT(TVRTYPE& c, int id, int& v) {
    // These wrappers read a parameter back from the library model held in SLVMOD, so tests can
    // compare it with what the engine wrote.
    PVgetModelIntParameter(reinterpret_cast<pvModel>(c.SLVMOD), id, &v);
}
void PVgetModelDouParameterT(TVRTYPE& c, int id, double& v) {
    PVgetModelDouParameter(reinterpret_cast<pvModel>(c.SLVMOD), id, &v);
}

// Opcodes used by emit below; PUSHNUM takes a numbers-table index and PUSHVAR takes a 0-based
// variable index.
constexpr int32_t PUSHNUM = 1062, PUSHVAR = 1063, PLUS = 1001, MINUS = 1002, MULTIPLY = 1003;

struct Row {
    // Row kind codes; rhs is used only for constraint rows.
    int32_t kind;                 // -2 MN, 2 MX, -1 GT, 0 EQ, 1 LT
    std::vector<double> coef;     // one per variable
    double rhs;
};

// A scalar model built the way generation leaves it: every row and variable explicit, the
// objective (when any) as row 1, the instruction list in memory blocks.
struct SolveModel {
    // e is declared before c and wa because members are initialised in declaration order and both
    // are bound from e.
    testhost::Engine e;
    TVRTYPE& c;
    int32_t* wa;
    SolveModel(const std::vector<std::string>& vars, const std::vector<Row>& rows,
               const std::vector<char>& types = {}) : c(*e.ctx), wa(e.wa) {
        testhost::reset();
        int32_t err = 0;
        CLRMOD(wa, c, err);
        c.CHPFLG = 0;
        c.NLINES = 1;
        setblk(ELINT, 2, wa, c, c.HTXLIN);
        iput(wa, c, c.HTXLIN, 1, 1);
        iput(wa, c, c.HTXLIN, 2, 10);
        setblk(ELCHR, 9, wa, c, c.HTXCHR);   // one line of model text for the snapshots
        for (int32_t i = 1; i <= 9; ++i) bput(wa, c, c.HTXCHR, i, "MAX = X ;"[i - 1]);
        int32_t n = static_cast<int32_t>(vars.size()), m = static_cast<int32_t>(rows.size());
        for (auto& v : vars) ADDNAM(wa, c, kvname(c), v.data(), static_cast<int32_t>(v.size()), err);
        c.TTL = n;
        c.NEXPVR = n;
        c.NFIXVR = 0;
        // Tables are indexed from 1, so n variables need n+1 slots.
        for (int32_t* h : {&c.HVSTAT, &c.HCOLRD, &c.HCOLIV, &c.HINTFL, &c.HDEFPS}) setblk(ELINT, n + 1, wa, c, *h);
        for (int32_t* h : {&c.HVVAL, &c.HREDCS, &c.HLOBND, &c.HUPBND}) setblk(ELDBL, n + 1, wa, c, *h);
        for (int32_t j = 1; j <= n; ++j) {
            // Identity mappings: engine row and column j are library row and column j.
            iput(wa, c, c.HCOLRD, j, j);
            iput(wa, c, c.HCOLIV, j, j);
            setvarval(wa, c, j, 0.0);
            dput(wa, c, c.HREDCS, j, 0.0);
        }
        c.NUMCON = m;
        // A first row of kind -2 or 2 becomes the objective, row 1; otherwise OBJROW is 0 and
        // every row is a constraint.
        c.OBJROW = !rows.empty() && (rows[0].kind == -2 || rows[0].kind == 2) ? 1 : 0;
        // m+2 slots, because the loop below also fills row m+1.
        for (int32_t* h : {&c.HNRTYP, &c.HROWRD, &c.HROWIV, &c.HRNAME, &c.HRTUPS, &c.HRVARS}) setblk(ELINT, m + 2, wa, c, *h);
        for (int32_t* h : {&c.HRSLAK, &c.HRDUAL}) setblk(ELDBL, m + 2, wa, c, *h);
        for (int32_t r = 1; r <= m + 1; ++r) {
            // Only real rows get a kind; slot m+1 receives the mappings alone.
            if (r <= m) iput(wa, c, c.HNRTYP, r, rows[r - 1].kind);
            iput(wa, c, c.HROWRD, r, r);
            iput(wa, c, c.HROWIV, r, r);
            iput(wa, c, c.HRNAME, r, 0);
            iput(wa, c, c.HRTUPS, r, 1);
            iput(wa, c, c.HRVARS, r, 1);
        }
        // instruction list: objective first, then the constraints
        std::vector<int32_t> code;
        std::vector<double> nums;
        std::vector<int32_t> starts, lens;
        std::string rtypes;
        // emit writes the postfix sum of coef*x over nonzero coefficients, with PLUS from the
        // second term on; a constraint then adds PUSHNUM rhs and MINUS to form lhs - rhs. For
        // example X + 2Y <= 120 becomes 5 + 5 + 1 + 3 = 14 codes. It returns a 0-based start and a
        // length.
        auto emit = [&](const Row& row, bool objective) {
            int32_t start = static_cast<int32_t>(code.size());
            bool first = true;
            for (int32_t j = 0; j < n; ++j) {
                if (row.coef[j] == 0.0) continue;
                code.insert(code.end(), {PUSHNUM, static_cast<int32_t>(nums.size()), PUSHVAR, j, MULTIPLY});
                nums.push_back(row.coef[j]);
                if (!first) code.push_back(PLUS);
                first = false;
            }
            // With no term emitted, the list is just the constant, with no MINUS, because nothing
            // precedes it on the stack.
            if (first || !objective) {
                code.insert(code.end(), {PUSHNUM, static_cast<int32_t>(nums.size())});
                nums.push_back(objective ? 0.0 : row.rhs);
                if (!first) code.push_back(MINUS);
            }
            return std::pair{start, static_cast<int32_t>(code.size()) - start};
        };
        // Without an objective a zero row is emitted, so OBJSTA and OBJLEN always describe a list
        // that pushes 0.
        Row none{-2, std::vector<double>(n, 0.0), 0};
        auto [os, ol] = emit(c.OBJROW ? rows[0] : none, true);
        c.OBJSTA = os;
        c.OBJLEN = ol;
        // OBJSNS is -1 for maximise and 1 otherwise.
        c.OBJSNS = c.OBJROW && rows[0].kind == 2 ? -1 : 1;
        // Constraint rows follow the objective, and each adds its type letter G, L or E.
        for (int32_t r = c.OBJROW + 1; r <= m; ++r) {
            auto [s, l] = emit(rows[r - 1], false);
            starts.push_back(s);
            lens.push_back(l);
            int32_t k = rows[r - 1].kind;
            rtypes += k == -1 ? 'G' : k == 1 ? 'L' : 'E';
        }
        c.DUMROW = 0;
        // The dummy row references variable n, the extra column n+1 set up in the column tables
        // below, and is the equation x - 0, with 5 codes.
        if (starts.empty()) {   // no constraint: the dummy row and column
            c.DUMROW = 1;
            starts.push_back(static_cast<int32_t>(code.size()));
            code.insert(code.end(), {PUSHVAR, n, PUSHNUM, static_cast<int32_t>(nums.size()), MINUS});
            nums.push_back(0.0);
            lens.push_back(5);
            rtypes += 'E';
        }
        // put_ints copies the vector into a 1-based block of size+1.
        auto put_ints = [&](int32_t& h, const std::vector<int32_t>& v) {
            setblk(ELINT, static_cast<int32_t>(v.size()) + 1, wa, c, h);
            for (size_t k = 0; k < v.size(); ++k) iput(wa, c, h, static_cast<int32_t>(k) + 1, v[k]);
        };
        put_ints(c.HINSLS, code);
        c.NINSLS = c.INSCAP = static_cast<int32_t>(code.size());
        setblk(ELDBL, static_cast<int32_t>(nums.size()) + 1, wa, c, c.HNUMTB);
        for (size_t k = 0; k < nums.size(); ++k) dput(wa, c, c.HNUMTB, static_cast<int32_t>(k) + 1, nums[k]);
        c.NNUMTB = c.NUMCAP = static_cast<int32_t>(nums.size());
        // The starts stay 0-based offsets into the 1-based code block, so readers add 1, as
        // LoadFailures does.
        put_ints(c.HIRSTA, starts);
        put_ints(c.HIRLEN, lens);
        setblk(ELCHR, static_cast<int32_t>(rtypes.size()) + 1, wa, c, c.HROWTY);
        std::memcpy(blkbase(wa, c, c.HROWTY), rtypes.data(), rtypes.size());
        // n+2 slots hold the extra column n+1.
        setblk(ELCHR, n + 2, wa, c, c.HCOLTY);
        setblk(ELDBL, n + 2, wa, c, c.HCOLLB);
        setblk(ELDBL, n + 2, wa, c, c.HCOLUB);
        c.NINTCL = 0;
        for (int32_t j = 1; j <= n + 1; ++j) {
            // Unlisted columns and column n+1 are continuous. Binary columns get upper bound 1 and
            // all others 1e30, and NINTCL counts the non-'C' columns.
            char t = j <= n && j <= static_cast<int32_t>(types.size()) ? types[j - 1] : 'C';
            c.NINTCL += t != 'C';
            bput(wa, c, c.HCOLTY, j, t);
            dput(wa, c, c.HCOLLB, j, 0.0);
            dput(wa, c, c.HCOLUB, j, t == 'B' ? 1.0 : 1e30);
        }
        EXPECT_NE(c.SLVENV, 0);
        // NEWSMD creates the library model that the load fills, and 0 means success.
        EXPECT_EQ(NEWSMD(c), 0);
    }
    int32_t load() {
        // err starts at -1 so that a load which never writes it shows up.
        int32_t err = -1;
        LDSCLR(wa, c, err);
        return err;
    }
    // The whole GO path after generation: the solve and the report.
    std::vector<std::string> go() {
        EXPECT_EQ(load(), 0);
        // Captured lines are cleared so that the returned lines hold only the solve and report
        // output.
        testhost::state().lines.clear();
        DOSOLVE(wa, c);
        int32_t full = 1, nolen = 0;
        // full 1 with a one-blank header and pattern and zero lengths requests the complete
        // report.
        OUTSOL(wa, c, full, " ", 1, nolen, " ", 1, nolen);
        return testhost::state().lines;
    }
    double value(int32_t j) { return varval(wa, c, j); }
    double slack(int32_t r) { return rslack(wa, c, r); }
    double dual(int32_t r) { return rdual(wa, c, r); }
};

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (auto& l : v) s += l + "\n";
    return s;
}

// MAX = 20 X + 30 Y; X <= 50; Y <= 60; X + 2 Y <= 120.
SolveModel* productmix() {
    // Row 1 is the objective; the optimum is X = 50, Y = 35 with objective 20*50 + 30*35 = 2050.
    return new SolveModel({"X", "Y"}, {{2, {20, 30}, 0}, {1, {1, 0}, 50}, {1, {0, 1}, 60}, {1, {1, 2}, 120}});
}

}  // namespace

TEST(SolveDriver, ProductMixLoadsIntoTheMatrix) {
    std::unique_ptr<SolveModel> m(productmix());
    ASSERT_EQ(m->load(), 0);
    TVRTYPE& c = m->c;
    // Four rows including the objective, and 2 objective entries plus 1 + 1 + 2 constraint entries
    // make 6 nonzeros.
    EXPECT_EQ(c.NROWS, 4);
    EXPECT_EQ(c.NVARS, 2);
    EXPECT_EQ(c.NNONZ, 6);
    EXPECT_EQ(c.MODCLS, 1);
    EXPECT_EQ(iget(m->wa, c, c.GMHAND[GMRTYP], 1), -1);       // maximise
    EXPECT_EQ(dget(m->wa, c, c.GMHAND[GMCOEF], 1), -20.0);    // objective entries reversed
    EXPECT_EQ(dget(m->wa, c, c.GMHAND[GMOBJC], 1), 20.0);     // the library's own sign kept
    EXPECT_EQ(c.NINSLS, 0);                                    // the list is released
    EXPECT_EQ(c.HINSLS + c.HIRSTA + c.HIRLEN, 0);              // with its row starts and lengths
}

TEST(SolveDriver, ProductMixReport) {
    std::unique_ptr<SolveModel> m(productmix());
    std::string out = join(m->go());
    // Rows 2 and 4 bind, and their duals satisfy the objective coefficients: 20 = 5*1 + 15*1 and
    // 30 = 15*2. Row 3 has slack 60 - 35 = 25, and row 1 reports the objective value with dual 1.
    EXPECT_EQ(out,
              "  Global optimal solution found at iteration:             0\n"
              "  Objective value:      2050.000\n"
              "\n"
              "\n"
              "                       Variable           Value        Reduced Cost\n"
              "                              X        50.00000           0.0000000\n"
              "                              Y        35.00000           0.0000000\n"
              "\n"
              "                            Row    Slack or Surplus      Dual Price\n"
              "                              1        2050.000            1.000000\n"
              "                              2       0.0000000            5.000000\n"
              "                              3        25.00000           0.0000000\n"
              "                              4       0.0000000            15.00000\n"
              "\n");
    EXPECT_EQ(m->c.SOLSTS, 1);
    // the status record after a plain solve: no steps, no active count, no bound
    const int32_t* si = m->c.SLVSTI;
    EXPECT_EQ(si[SSSTAT], 1);
    EXPECT_EQ(si[SSSTEP], -1);
    EXPECT_EQ(si[SSACTV], -1);
    EXPECT_EQ(si[SSSKIP], 1);
    EXPECT_EQ(si[SSFORC], 1);
    EXPECT_EQ(si[SSKIND], SKPLAIN);
    // 1 + 1 + 2 nonzeros in the three constraints.
    EXPECT_EQ(si[SSNONZ], 4);   // the constraints' nonzeros, from the load call-back
    EXPECT_EQ(m->c.SLVSTR[SRBND], 0.0);
}

TEST(SolveDriver, OutcomesByModel) {
    struct Case {
        const char* what;
        std::vector<std::string> vars;
        std::vector<Row> rows;
        std::vector<char> types;
        int32_t status;
        const char* first;   // the outcome line
    };
    const Case cases[] = {
        {"mip", {"X", "Y"}, {{2, {5, 4}, 0}, {1, {6, 4}, 24}, {1, {1, 2}, 6}}, {'I', 'I'}, 1, "  Global optimal solution found at iteration:             3"},
        {"no objective", {"X", "Y"}, {{-1, {1, 1}, 2}, {1, {1, 0}, 5}}, {}, 5, "   Feasible solution found at iteration:                   0"},
        {"infeasible", {"X"}, {{-2, {1}, 0}, {-1, {1}, 5}, {1, {1}, 3}}, {}, 3, " No feasible solution found."},
        {"unbounded", {"X", "Y"}, {{2, {1, 1}, 0}, {1, {1, -1}, 1}}, {}, 4, " Unbounded solution."},
    };
    for (const Case& k : cases) {
        SolveModel m(k.vars, k.rows, k.types);
        std::vector<std::string> lines = m.go();
        EXPECT_EQ(m.c.SOLSTS, k.status) << k.what;
        ASSERT_FALSE(lines.empty()) << k.what;
        EXPECT_EQ(lines[0], k.first) << k.what;
        // the second column only with an objective and duals
        bool second = join(lines).find("Reduced Cost") != std::string::npos;
        EXPECT_EQ(second, k.status == 1) << k.what << "\n" << join(lines);
    }
}

TEST(SolveDriver, MipValuesAndSlacks) {
    SolveModel m({"X", "Y"}, {{2, {5, 4}, 0}, {1, {6, 4}, 24}, {1, {1, 2}, 6}}, {'I', 'I'});
    m.go();
    EXPECT_EQ(m.value(1), 4.0);
    EXPECT_EQ(m.value(2), 0.0);
    // Row 1 is the objective, 5*4 = 20. Row 3 has slack 6 - 4 = 2, and row 2 binds at 6*4 = 24.
    EXPECT_EQ(m.slack(1), 20.0);   // the objective row carries the objective value
    EXPECT_EQ(m.slack(3), 2.0);
    EXPECT_EQ(m.c.NINTV, 2);
    EXPECT_EQ(m.c.MODCLS, 2);      // pure integer linear
}

// A node limit stops the search early: message 95, and the point found so far is reported.
TEST(SolveDriver, StoppedMipReportsItsPoint) {
    // A 15-item binary knapsack with capacity 41.5; with ITRLIM 1 and heuristics and cuts off, the
    // search stops before proving optimality.
    std::vector<double> w = {12, 11, 9, 8, 7, 6, 5, 4, 3, 2, 13, 14, 15, 10, 1};
    std::vector<double> p = {24, 21, 19, 15, 14, 13, 9, 8, 7, 3, 26, 27, 31, 20, 2};
    std::vector<std::string> v;
    for (size_t j = 0; j < w.size(); ++j) v.push_back("X" + std::to_string(j + 1));
    SolveModel m(v, {{2, p, 0}, {1, w, 41.5}}, std::vector<char>(w.size(), 'B'));
    // parwrk gives a reference to the engine's parameters, so the assignments reach the following
    // solve.
    CtxParams& par = parwrk(m.c);
    par.ITRLIM = 1;
    par.HEURIS = 0;
    par.CUTAPP = 0;
    par.PRBLVL = 1;
    for (int32_t* cut : {&par.GUBCTS, &par.FLWCTS, &par.LFTCTS, &par.PLOCTS, &par.DISCTS, &par.KNPCTS,
                         &par.LATCTS, &par.GOMCTS, &par.COFCTS, &par.GCDCTS, &par.OBJCTS, &par.BASCTS})
        *cut = 0;
    std::string out = join(m.go());
    EXPECT_NE(out.find(" The solver was interrupted prior to completion."), std::string::npos) << out;
}

// Every row used up by the structural analyser: feasible at iteration 0, no library call.
TEST(SolveDriver, ModelFixedEntirely) {
    // A single equation X = 3, marked fixed with no variable left for the library, and its value
    // set by hand.
    SolveModel m({"X"}, {{0, {1}, 3}});
    m.c.NFIXVR = 1;
    m.c.NEXPVR = 0;
    setvarval(m.wa, m.c, 1, 3.0);
    testhost::state().lines.clear();
    DOSOLVE(m.wa, m.c);
    EXPECT_EQ(m.c.SOLSTS, 5);
    ASSERT_FALSE(testhost::state().lines.empty());
    EXPECT_EQ(testhost::state().lines[0], "   Feasible solution found at iteration:                   0");
    EXPECT_EQ(m.c.PRIMAV, LTRUE);
}

TEST(SolveDriver, ReportForms) {
    struct Case {
        const char* what;
        int32_t full, dualco, linlen;
        const char* header;
        const char* pattern;
        const char* expected;
    };
    // full 0 keeps both variables but only rows 2 and 4. A pattern limits the listing to matching
    // variables, dualco 0 drops the second column, a header replaces the column titles, and linlen
    // 50 narrows the right-aligned columns.
    const Case cases[] = {
        {"nonzeros only", 0, 1, 76, "", "",
         "\n"
         "                       Variable           Value        Reduced Cost\n"
         "                              X        50.00000           0.0000000\n"
         "                              Y        35.00000           0.0000000\n"
         "\n"
         "                            Row    Slack or Surplus      Dual Price\n"
         "                              2       0.0000000            5.000000\n"
         "                              4       0.0000000            15.00000\n"
         "\n"},
        {"no duals", 1, 0, 76, "", "Y",
         "\n"
         "                                           Variable           Value\n"
         "                                                  Y        35.00000\n"
         "\n"},
        {"values under a header", 1, 1, 76, "MY VALUES", "X",
         " MY VALUES\n"
         "         50.00000\n"
         "\n"},
        {"narrow page", 1, 1, 50, "", "X",
         "\n"
         " Variable           Value        Reduced Cost\n"
         "    X        50.00000           0.0000000\n"
         "\n"},
    };
    std::unique_ptr<SolveModel> m(productmix());
    // The model is solved once; each case only reprints the report with changed parameters.
    m->go();
    for (const Case& k : cases) {
        testhost::state().lines.clear();
        parwrk(m->c).DUALCO = k.dualco;
        parwrk(m->c).LINLEN = k.linlen;
        int32_t full = k.full, hl = static_cast<int32_t>(std::strlen(k.header)), pl = static_cast<int32_t>(std::strlen(k.pattern));
        // The header and pattern lengths are each passed twice.
        OUTSOL(m->wa, m->c, full, k.header, hl, hl, k.pattern, pl, pl);
        EXPECT_EQ(join(testhost::state().lines), k.expected) << k.what;
    }
}

TEST(SolveDriver, NameHelpers) {
    struct M { const char* pat; const char* name; bool match; };
    // Matching ignores case and blanks inside the name. A bare pattern matches any index list, a
    // prefix alone does not match, and an empty pattern matches everything.
    const M cases[] = {{"X", "X", true}, {"X", "X( A, B)", true}, {"x(1,2)", "X( 1, 2)", true},
                       {"XY", "X", false}, {"X", "XY", false}, {"", "ANY", true}};
    for (auto& k : cases)
        EXPECT_EQ(NAMMAT(k.pat, static_cast<int32_t>(std::strlen(k.pat)), k.name, static_cast<int32_t>(std::strlen(k.name))),
                  k.match) << k.pat << " " << k.name;
    // Only the four characters "E+00" are blanked, so "1.0E+001" keeps its final 1.
    char line[] = "  0.5000000E+00 1.0E+001";
    NOEXP0(line, static_cast<int32_t>(std::strlen(line)));
    EXPECT_STREQ(line, "  0.5000000     1.0    1");
    char t[] = "AB   ";
    // Trailing blanks move to the front, right-aligning the text in its 5 characters.
    TRIMLN(t, 5);
    EXPECT_STREQ(t, "   AB");
    testhost::Engine e;
    char p[9] = {};
    // The prefix is followed by the number zero-filled to fill the 8 characters.
    PADNAM(*e.ctx, "R", 1, 12, p);
    EXPECT_STREQ(p, "R0000012");
}

TEST(SolveDriver, RowAndColumnNames) {
    std::unique_ptr<SolveModel> m(productmix());
    ASSERT_EQ(m->load(), 0);
    char b[16];
    // n is in/out: buffer size in, name length out, so it is reset before each call.
    int32_t n = 16;
    ROWNAM(m->wa, m->c, 3, b, n);
    EXPECT_EQ(std::string(b, n), "3");
    n = 16;
    // Column 3 is one past the 2 variables and becomes _C1; row 5 is one past the 4 rows and
    // becomes _R1.
    COLNAM(m->wa, m->c, 3, b, n);   // beyond the model's variables: a generated name
    EXPECT_EQ(std::string(b, n), "_C1");
    n = 16;
    ROWNAM(m->wa, m->c, 5, b, n);
    EXPECT_EQ(std::string(b, n), "_R1");
    m->c.OBJROW = 0;
    n = 16;
    // Without an objective row, row 1 gets an empty name.
    ROWNAM(m->wa, m->c, 1, b, n);
    EXPECT_EQ(n, 0);
}

TEST(SolveDriver, ParametersReachTheLibrary) {
    std::unique_ptr<SolveModel> m(productmix());
    TVRTYPE& c = m->c;
    CtxParams& par = parwrk(c);
    par.ITRLIM = 0;
    par.TIMLIM = 0;
    par.PRBLVL = 4;
    par.HURDLF = 1;
    par.HURDLE = 7.5f;
    par.HUMNTM = 3;
    par.DECOMP = 1;
    for (int32_t* cut : {&par.GUBCTS, &par.FLWCTS, &par.LFTCTS, &par.PLOCTS, &par.DISCTS, &par.KNPCTS, &par.LATCTS,
                         &par.GOMCTS, &par.COFCTS, &par.GCDCTS, &par.OBJCTS, &par.BASCTS})
        *cut = 1;
    // SETSLVPAR writes the engine parameters into the library model; the checks read back selected
    // ids.
    SETSLVPAR(c);
    auto geti = [&](int id) { int v = -99; PVgetModelIntParameterT(c, id, v); return v; };
    EXPECT_EQ(geti(30), 2147483640);
    EXPECT_EQ(geti(52), -1);
    EXPECT_EQ(geti(303), 78);
    EXPECT_EQ(geti(314), 8190);
    EXPECT_EQ(geti(334), 3);   // written once, with the value the parameter names
    double h = 0;
    PVgetModelDouParameterT(c, 322, h);
    // 7.5 is exact in a float, so it survives the conversion to double unchanged.
    EXPECT_EQ(h, 7.5);
    EXPECT_TRUE(testhost::messages().empty());
}

// The G20.7 field of report lines after exponents E+00 are blanked.
TEST(SolveDriver, ReportNumberField) {
    struct Case { double v; const char* text; };
    const Case cases[] = {
        {0.25, "       0.2500000    "}, {1234.5, "        1234.500    "}, {0.0015, "       0.1500000E-02"},
        {0.0, "       0.0000000    "}, {-3.0, "       -3.000000    "}, {1e7, "       0.1000000E+08"},
        {9999999.6, "       0.1000000E+08"}, {0.1, "       0.1000000    "}, {-0.05, "      -0.5000000E-01"},
    };
    for (const Case& k : cases) {
        // A 20-wide field with 7 significant digits: 9999999.6 rounds to the same 0.1000000E+08 as
        // 1e7, and exponents E+00 are then blanked.
        std::string s = fmt_gexp(k.v, 20, 7);
        NOEXP0(s.data(), static_cast<int32_t>(s.size()));
        EXPECT_EQ(s, k.text) << k.v;
    }
}

TEST(SolveDriver, LoadFailures) {
    {   // X / 0 in the second constraint: an arithmetic error named by its engine row
        std::unique_ptr<SolveModel> m(productmix());
        TVRTYPE& c = m->c;
        // Row 3 (Y <= 60) is the second constraint; its 0-based start plus 1 indexes the block.
        // Its codes occupy offsets 0..7, with b's table index at +6 and MINUS at +7.
        int32_t start = iget(m->wa, c, c.HIRSTA, 2) + 1;   // PUSHNUM a PUSHVAR 1 MULTIPLY PUSHNUM b MINUS
        ASSERT_EQ(iget(m->wa, c, c.HINSLS, start + 7), MINUS);
        iput(m->wa, c, c.HINSLS, start + 7, 1004);
        // The numbers table is 1-based, hence +1 on the stored index when zeroing b.
        dput(m->wa, c, c.HNUMTB, iget(m->wa, c, c.HINSLS, start + 6) + 1, 0.0);
        EXPECT_EQ(m->load(), 4);
        // The engine row is 3, because the objective is row 1.
        EXPECT_EQ(c.MSGINT[0], 3);
        EXPECT_EQ(c.NINSLS, 0);   // the list is released whatever the outcome
    }
    {   // an interrupt during the load stops it through the load call-back: the user's stop
        std::unique_ptr<SolveModel> m(productmix());
        // The interrupt flag is cleared right after the load so that it does not stay set.
        testhost::state().interrupt = 1;
        EXPECT_EQ(m->load(), 5);
        testhost::state().interrupt = 0;
        EXPECT_EQ(m->c.GENHLT, 1);
    }
}

// Without a library model every model parameter fails: one message 191 for the whole batch,
// naming the first parameter that failed.
TEST(SolveDriver, ParameterFailuresReportedOnce) {
    testhost::Engine e;
    testhost::reset();
    TVRTYPE& c = *e.ctx;
    // With SLVMOD 0 there is no library model, so every parameter write fails.
    c.SLVMOD = 0;
    SETSLVPAR(c);
    int shown = 0;
    for (auto& l : testhost::state().lines) shown += l.find("The PERVA API returned") != std::string::npos;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(std::string(c.MSGTXT, 26), "PVsetModelIntParameter 212");
    EXPECT_EQ(c.MSGINT[0], 2003);
}

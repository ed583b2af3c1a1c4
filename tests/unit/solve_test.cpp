// Solving hand-built scalar models: instruction lists loaded into the solver library, the solve
// driver's read-back into the model tables, the outcome lines and the solution report.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "testhost.h"
#include "compiler/names.h"
#include "compiler/reset.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "generator/scalar_model.h"
#include "solve/solver.h"

namespace {

constexpr int32_t PUSHNUM = 1062, PUSHVAR = 1063, PLUS = 1001, MINUS = 1002, MULTIPLY = 1003;

struct Row {
    int32_t kind;                 // -2 MN, 2 MX, -1 GT, 0 EQ, 1 LT
    std::vector<double> coef;     // one per variable
    double rhs;
};

// A scalar model built the way generation leaves it: every row and variable explicit, the
// objective (when any) as row 1, the instruction list in memory blocks.
struct SolveModel {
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
        int32_t n = static_cast<int32_t>(vars.size()), m = static_cast<int32_t>(rows.size());
        for (auto& v : vars) ADDNAM(wa, c, kvname(c), v.data(), static_cast<int32_t>(v.size()), err);
        c.TTL = n;
        c.NEXPVR = n;
        c.NFIXVR = 0;
        for (int32_t* h : {&c.HVSTAT, &c.HCOLRD, &c.HCOLIV, &c.HINTFL, &c.HDEFPS}) setblk(ELINT, n + 1, wa, c, *h);
        for (int32_t* h : {&c.HVVAL, &c.HREDCS, &c.HLOBND, &c.HUPBND}) setblk(ELDBL, n + 1, wa, c, *h);
        for (int32_t j = 1; j <= n; ++j) {
            iput(wa, c, c.HCOLRD, j, j);
            iput(wa, c, c.HCOLIV, j, j);
            setvarval(wa, c, j, 0.0);
            dput(wa, c, c.HREDCS, j, 0.0);
        }
        c.NUMCON = m;
        c.OBJROW = !rows.empty() && (rows[0].kind == -2 || rows[0].kind == 2) ? 1 : 0;
        for (int32_t* h : {&c.HNRTYP, &c.HROWRD, &c.HROWIV, &c.HRNAME, &c.HRTUPS, &c.HRVARS}) setblk(ELINT, m + 2, wa, c, *h);
        for (int32_t* h : {&c.HRSLAK, &c.HRDUAL}) setblk(ELDBL, m + 2, wa, c, *h);
        for (int32_t r = 1; r <= m + 1; ++r) {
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
            if (first || !objective) {
                code.insert(code.end(), {PUSHNUM, static_cast<int32_t>(nums.size())});
                nums.push_back(objective ? 0.0 : row.rhs);
                if (!first) code.push_back(MINUS);
            }
            return std::pair{start, static_cast<int32_t>(code.size()) - start};
        };
        Row none{-2, std::vector<double>(n, 0.0), 0};
        auto [os, ol] = emit(c.OBJROW ? rows[0] : none, true);
        c.OBJSTA = os;
        c.OBJLEN = ol;
        c.OBJSNS = c.OBJROW && rows[0].kind == 2 ? -1 : 1;
        for (int32_t r = c.OBJROW + 1; r <= m; ++r) {
            auto [s, l] = emit(rows[r - 1], false);
            starts.push_back(s);
            lens.push_back(l);
            int32_t k = rows[r - 1].kind;
            rtypes += k == -1 ? 'G' : k == 1 ? 'L' : 'E';
        }
        c.DUMROW = 0;
        if (starts.empty()) {   // no constraint: the dummy row and column
            c.DUMROW = 1;
            starts.push_back(static_cast<int32_t>(code.size()));
            code.insert(code.end(), {PUSHVAR, n, PUSHNUM, static_cast<int32_t>(nums.size()), MINUS});
            nums.push_back(0.0);
            lens.push_back(5);
            rtypes += 'E';
        }
        auto put_ints = [&](int32_t& h, const std::vector<int32_t>& v) {
            setblk(ELINT, static_cast<int32_t>(v.size()) + 1, wa, c, h);
            for (size_t k = 0; k < v.size(); ++k) iput(wa, c, h, static_cast<int32_t>(k) + 1, v[k]);
        };
        put_ints(c.HINSLS, code);
        c.NINSLS = c.INSCAP = static_cast<int32_t>(code.size());
        setblk(ELDBL, static_cast<int32_t>(nums.size()) + 1, wa, c, c.HNUMTB);
        for (size_t k = 0; k < nums.size(); ++k) dput(wa, c, c.HNUMTB, static_cast<int32_t>(k) + 1, nums[k]);
        c.NNUMTB = c.NUMCAP = static_cast<int32_t>(nums.size());
        put_ints(c.HIRSTA, starts);
        put_ints(c.HIRLEN, lens);
        setblk(ELCHR, static_cast<int32_t>(rtypes.size()) + 1, wa, c, c.HROWTY);
        std::memcpy(blkbase(wa, c, c.HROWTY), rtypes.data(), rtypes.size());
        setblk(ELCHR, n + 2, wa, c, c.HCOLTY);
        setblk(ELDBL, n + 2, wa, c, c.HCOLLB);
        setblk(ELDBL, n + 2, wa, c, c.HCOLUB);
        c.NINTCL = 0;
        for (int32_t j = 1; j <= n + 1; ++j) {
            char t = j <= n && j <= static_cast<int32_t>(types.size()) ? types[j - 1] : 'C';
            c.NINTCL += t != 'C';
            bput(wa, c, c.HCOLTY, j, t);
            dput(wa, c, c.HCOLLB, j, 0.0);
            dput(wa, c, c.HCOLUB, j, t == 'B' ? 1.0 : 1e30);
        }
        EXPECT_EQ(CREATEPERVA(c), 1);
        EXPECT_EQ(NEWSMD(c), 0);
    }
    ~SolveModel() { DELETEPERVA(c); }
    int32_t load() {
        int32_t err = -1;
        LDSCLR(wa, c, err);
        return err;
    }
    // The whole GO path after generation: the solve and the report.
    std::vector<std::string> go() {
        EXPECT_EQ(load(), 0);
        testhost::state().lines.clear();
        DOSOLVE(wa, c);
        int32_t full = 1, nolen = 0;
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
    return new SolveModel({"X", "Y"}, {{2, {20, 30}, 0}, {1, {1, 0}, 50}, {1, {0, 1}, 60}, {1, {1, 2}, 120}});
}

}  // namespace

TEST(Solve, ProductMixLoadsIntoTheMatrix) {
    std::unique_ptr<SolveModel> m(productmix());
    ASSERT_EQ(m->load(), 0);
    TVRTYPE& c = m->c;
    EXPECT_EQ(c.NROWS, 4);
    EXPECT_EQ(c.NVARS, 2);
    EXPECT_EQ(c.NNONZ, 6);
    EXPECT_EQ(c.MODCLS, 1);
    EXPECT_EQ(iget(m->wa, c, c.GMHAND[GMRTYP], 1), -1);       // maximise
    EXPECT_EQ(dget(m->wa, c, c.GMHAND[GMCOEF], 1), -20.0);    // objective entries reversed
    EXPECT_EQ(dget(m->wa, c, c.GMHAND[GMOBJC], 1), 20.0);     // the library's own sign kept
    EXPECT_EQ(c.NINSLS, 0);                                    // the list is released
}

TEST(Solve, ProductMixReport) {
    std::unique_ptr<SolveModel> m(productmix());
    std::string out = join(m->go());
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
}

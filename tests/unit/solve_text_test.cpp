// The solve command over model texts: model files, debug copies, dual prices of rows that the
// structural analyser used up, and the settings that change what a solve reports.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "testhost.h"
#include "modeltext_fixture.h"
#include "perva.h"
#include "model/scalar_model.h"
#include "solve/solver.h"
#include "core/ctx_params.h"

namespace {

struct SolveText {
    testhost::Engine e;
    TVRTYPE& c;
    int32_t* wa;
    explicit SolveText(const std::vector<std::string>& lines) : c(*e.ctx), wa(e.wa) {
        testhost::reset();
        load_model(e, lines);
    }
    int32_t run(int32_t mode, const char* name = " ") {
        testhost::state().lines.clear();
        return SOLVER(wa, c, mode, name, 1);
    }
    std::string out() {
        std::string s;
        for (auto& l : testhost::state().lines) s += l + "\n";
        return s;
    }
};

const std::vector<std::string> PRODMIX = {"MAX = 20 * X + 30 * Y;", "X <= 50;", "Y <= 60;",
                                          "X + 2 * Y <= 120;", "@GIN(Y);", "END"};

// objective - the optimum of an MPS file solved by the library on its own.
double objective(const char* file, bool mip) {
    int err = 0;
    pvEnv env = PVcreateEnv(&err);
    pvModel m = PVcreateModel(env, &err);
    double obj = -1;
    int st = 0;
    if (PVreadMPSFile(m, file, 0) == 0 && (mip ? PVsolveMIP(m, &st) : PVoptimize(m, 0, &st)) == 0)
        PVgetInfo(m, mip ? 1301 : 1252, &obj);
    PVdeleteModel(&m);
    PVdeleteEnv(&env);
    return obj;
}

}  // namespace

TEST(SolveText, ModelFilesReadBackAsTheSameModel) {
    auto dir = std::filesystem::temp_directory_path() / ("tavro_solve_text_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string mps = (dir / "pm.mps").string(), gen = (dir / "gen.mps").string();
    SolveText t(PRODMIX);
    ASSERT_EQ(t.run(SMSMPS, mps.c_str()), LTRUE);
    parwrk(t.c).RCMPSN = 1;
    ASSERT_EQ(t.run(SMSMPS, gen.c_str()), LTRUE);
    EXPECT_EQ(objective(mps.c_str(), true), 2050.0);
    EXPECT_EQ(objective(gen.c_str(), true), 2050.0);
    std::string text;
    if (FILE* f = std::fopen(gen.c_str(), "rb")) {
        char b[4096];
        text.assign(b, std::fread(b, 1, sizeof b, f));
        std::fclose(f);
    }
    EXPECT_NE(text.find(" N ROBJ"), std::string::npos) << text;
    EXPECT_NE(text.find(" L R03"), std::string::npos) << text;
    EXPECT_NE(text.find(" C02 R03 2"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

TEST(SolveText, TraceLeavesDebugCopies) {
    auto dir = std::filesystem::temp_directory_path() / ("tavro_solve_trace_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto keep = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    {
        SolveText t(PRODMIX);
        t.c.TRCLVL = 1;
        EXPECT_EQ(t.run(SMGO), LTRUE);
    }
    for (const char* f : {"tavro.mps", "tavro.pvx", "tavro.mpi"}) EXPECT_TRUE(std::filesystem::exists(f)) << f;
    std::filesystem::current_path(keep);
    std::filesystem::remove_all(dir);
}

// DUALCO 0: no reduced costs or dual prices, no second column; the objective row keeps its 1.
TEST(SolveText, NoDualComputations) {
    SolveText t({"MAX = 20 * X + 30 * Y;", "X <= 50;", "X + 2 * Y <= 120;", "END"});
    parwrk(t.c).DUALCO = 0;
    t.run(SMGO);
    EXPECT_EQ(t.out().find("Dual Price"), std::string::npos) << t.out();
    EXPECT_EQ(t.c.DUALAV, LFALSE);
    EXPECT_EQ(rdual(t.wa, t.c, 1), 1.0);
    EXPECT_EQ(rdual(t.wa, t.c, 3), 0.0);
}

// An interrupt already asked for when the solve starts: message 90 and no solve.
TEST(SolveText, InterruptBeforeTheSolve) {
    SolveText t(PRODMIX);
    int32_t mode = SMGENONLY;
    ASSERT_EQ(SOLVER(t.wa, t.c, mode, " ", 1), LTRUE);
    testhost::state().interrupt = 1;
    testhost::state().lines.clear();
    DOSOLVE(t.wa, t.c);
    testhost::state().interrupt = 0;
    EXPECT_NE(t.out().find(" User interrupt during model generation."), std::string::npos) << t.out();
    EXPECT_EQ(t.c.SOLSTS, 11);
}

// An interrupt that arrives at the solver's first call-back, in a model that the solver settles
// without an iteration, is not lost: message 95 and no optimum (nor any point: the solver had not
// begun).
TEST(SolveText, InterruptDuringTheSolveIsNeverLost) {
    SolveText t({"MAX = X + Y;", "X <= 4;", "Y <= 6;", "END"});
    int32_t mode = SMGENONLY;
    ASSERT_EQ(SOLVER(t.wa, t.c, mode, " ", 1), LTRUE);
    testhost::state().lines.clear();
    testhost::state().interrupt_after = testhost::state().polls + 2;   // past DOSOLVE's own poll
    DOSOLVE(t.wa, t.c);
    EXPECT_NE(t.out().find(" The solver was interrupted prior to completion."), std::string::npos) << t.out();
    EXPECT_EQ(t.out().find("Global optimal"), std::string::npos) << t.out();
    EXPECT_EQ(t.c.SOLSTS, 11);   // taken before the simplex began: no point
}

// An interrupt while the solver takes the model (its load call-back) is the user's interrupt
// of the solve, message 95, not a failure of the solver library; nothing is solved.
TEST(SolveText, InterruptDuringTheLoad) {
    SolveText t(PRODMIX);
    testhost::state().interrupt_in_load = 1;
    t.run(SMGO);
    testhost::state().interrupt_in_load = 0;
    EXPECT_EQ(t.out(), " The solver was interrupted prior to completion.\n\n\n");
}

// A row that fixes a variable gets its dual price from the explicit rows; glpsol gives the
// marginals 5 and 1 for both senses (a price is the objective's improvement per unit).
TEST(SolveText, DualPricesOfFixedRows) {
    struct Case { const char* obj; const char* row; double sign; };
    const Case cases[] = {{"MIN = 4 * X + Y;", "Y >= X - 2;", -1.0}, {"MAX = 4 * X + Y;", "Y <= X - 2;", 1.0}};
    for (const Case& k : cases) {
        SolveText t({k.obj, "X = 10;", k.row, "END"});
        ASSERT_EQ(t.run(SMGO), LTRUE);
        ASSERT_EQ(t.c.NFIXVR, 1);
        EXPECT_EQ(t.c.SOLSTS, 1);
        EXPECT_EQ(varval(t.wa, t.c, 2), 8.0);
        EXPECT_NEAR(rdual(t.wa, t.c, 2), 5.0 * k.sign, 1e-6) << k.obj << "\n" << t.out();
        EXPECT_NEAR(rdual(t.wa, t.c, 3), 1.0 * k.sign, 1e-6) << k.obj << "\n" << t.out();
        EXPECT_EQ(rdual(t.wa, t.c, 1), k.sign);
    }
}

// A transportation model whose data are rows that fix them: most of the work after the solve is
// the dual prices of those rows, and an interrupt there stops the run (message 95): the point
// is reported, no dual prices and no optimum are claimed. The interrupt is the host's answer to
// the second poll after the pane "Computing duals ..." went up, so it falls inside that step
// (the solver's own polls come and go with the clock: they are all made before the pane).
TEST(SolveText, InterruptWhileFixedRowsArePriced) {
    const std::vector<std::string> model = {
        "SETS:", " S /1..30/: CAP;", " D /1..30/: DEM;", " R(S, D): C, X;", "ENDSETS",
        "MIN = @SUM(R(I, J): C(I, J) * X(I, J));",
        "@FOR(S(I): @SUM(D(J): X(I, J)) <= CAP(I));",
        "@FOR(D(J): @SUM(S(I): X(I, J)) >= DEM(J));",
        "@FOR(S(I): CAP(I) = 100 + (I * 37 - 50 * @FLOOR(I * 37 / 50)));",
        "@FOR(D(J): DEM(J) = 50 + (J * 29 - 40 * @FLOOR(J * 29 / 40)));",
        "@FOR(R(I, J): C(I, J) = 1 + ((I * 13 + J * 7) - 97 * @FLOOR((I * 13 + J * 7) / 97)));", "END"};
    auto pane = []() {
        for (auto& [text, polls] : testhost::state().panes)
            if (text == "Computing duals ...") return polls;
        return -1;
    };
    int whole = 0, before = 0;
    {
        SolveText t(model);
        parwrk(t.c).TERSEO = 1;
        ASSERT_EQ(t.run(SMGO), LTRUE);
        ASSERT_NE(t.out().find("Global optimal"), std::string::npos) << t.out();
        EXPECT_EQ(t.c.DUALAV, LTRUE);
        before = pane();
        whole = testhost::state().polls;
    }
    ASSERT_GE(before, 0);
    ASSERT_GE(whole - before, 3);   // the step polls at least twice, and the solve's closing once
    SolveText t(model);
    parwrk(t.c).TERSEO = 1;
    testhost::state().interrupt_pane = "Computing duals ...";
    testhost::state().interrupt_pane_after = 2;
    ASSERT_EQ(t.run(SMGO), LTRUE);
    ASSERT_GE(pane(), 0);
    EXPECT_NE(t.out().find(" The solver was interrupted prior to completion."), std::string::npos) << t.out();
    EXPECT_EQ(t.out().find("Global optimal"), std::string::npos) << t.out();
    EXPECT_EQ(t.c.SOLSTS, 5);
    EXPECT_EQ(t.c.PRIMAV, LTRUE);
    EXPECT_EQ(t.c.DUALAV, LFALSE);
}

// A model generated but never solved has no solution to report.
TEST(SolveText, ReportBeforeAnySolve) {
    SolveText t({"MAX = 20 * X + 30 * Y;", "X + 2 * Y <= 120;", "END"});
    ASSERT_EQ(t.run(SMGENONLY), LTRUE);
    testhost::state().lines.clear();
    int32_t full = 1, nolen = 0;
    OUTSOL(t.wa, t.c, full, " ", 1, nolen, " ", 1, nolen);
    EXPECT_NE(t.out().find(" Solution is currently undefined."), std::string::npos) << t.out();
    EXPECT_EQ(t.out().find("Variable"), std::string::npos) << t.out();
}

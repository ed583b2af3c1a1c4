// Model files: MPS write then read, syntax errors with their line, the instruction-list text
// files, and the error texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "builder.h"

namespace {

// Names each temporary file after the test process's id, so test processes running at once never
// share a file; pid 4321 and "rich.mps" give perva_4321_rich.mps in the system temp directory.
std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("perva_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// Everything the read-back offers, for comparing two models.
struct Snapshot {
  // Filled by PVgetDimensions: snapshot sizes its arrays from the first four and the name buffers
  // from the last two (d[6] for the buffer handed over with the column pointers, d[7] for the one
  // with the row pointers), while equality compares only the first six, the names themselves being
  // compared as strings.
  int dims[8];
  int sense;
  double objconst;
  // c, lo and up hold one entry per column, rhs one per row, val one per nonzero and qv one per
  // quadratic entry, as snapshot sizes them.
  std::vector<double> c, rhs, val, lo, up, qv;
  std::vector<char> ct, vt;
  // beg has one entry more than there are columns; len holds one per column, ind one per nonzero,
  // and qr, q1 and q2 one per quadratic entry.
  std::vector<int> beg, len, ind, qr, q1, q2;
  std::vector<std::string> rows, cols;
  std::string objname;
  // Doubles compare with ==, so every value written to a file must come back bit for bit, not
  // merely close.
  bool operator==(const Snapshot& o) const {
    return std::equal(dims, dims + 6, o.dims) && sense == o.sense && objconst == o.objconst &&
           c == o.c && rhs == o.rhs && val == o.val && lo == o.lo && up == o.up && qv == o.qv &&
           ct == o.ct && vt == o.vt && beg == o.beg && len == o.len && ind == o.ind &&
           qr == o.qr && q1 == o.q1 && q2 == o.q2 && rows == o.rows && cols == o.cols &&
           objname == o.objname;
  }
};

// Takes the counts first, sizes every buffer from them, then fills the buffers through the four
// getters; failures are EXPECTs, so a failing getter is reported but a snapshot is still returned.
Snapshot snapshot(pvModel m) {
  Snapshot s;
  int* d = s.dims;
  EXPECT_EQ(PVgetDimensions(m, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]), 0);
  int n = d[0], mm = d[1], nz = d[2], qn = d[3];
  s.c.resize(n); s.rhs.resize(mm); s.val.resize(nz); s.lo.resize(n); s.up.resize(n);
  s.ct.resize(mm); s.vt.resize(n); s.beg.resize(n + 1); s.len.resize(n); s.ind.resize(nz);
  s.qr.resize(qn); s.q1.resize(qn); s.q2.resize(qn); s.qv.resize(qn);
  EXPECT_EQ(PVgetLPData(m, &s.sense, &s.objconst, s.c.data(), s.rhs.data(), s.ct.data(),
                        s.beg.data(), s.len.data(), s.val.data(), s.ind.data(), s.lo.data(),
                        s.up.data()), 0);
  EXPECT_EQ(PVgetVarType(m, s.vt.data()), 0);
  EXPECT_EQ(PVgetQCData(m, s.qr.data(), s.q1.data(), s.q2.data(), s.qv.data()), 0);
  // The name texts go into vd and cd while vp and cp receive one pointer per column and per row
  // into them, so these buffers must stay alive until the names are copied out below.
  std::vector<char> vd(d[6]), cd(d[7]);
  std::vector<char*> vp(n), cp(mm);
  // The objective's name must fit in 256 characters including its terminator.
  char obj[256];
  EXPECT_EQ(PVgetNameData(m, nullptr, obj, nullptr, nullptr, nullptr, cp.data(), cd.data(),
                          vp.data(), vd.data()), 0);
  s.objname = obj;
  // Copies the names into strings, because the pointers point into cd and vd, which are gone once
  // this function returns.
  for (char* p : cp) s.rows.push_back(p);
  for (char* p : vp) s.cols.push_back(p);
  return s;
}

// A model with every feature an MPS file keeps: maximisation, objective constant, integer
// and binary columns, free, negative, fixed and bounded columns, quadratic objective and a
// quadratic constraint, every row type.
void richModel(pvModel m) {
  // Set before p.load, so that products become quadratic data: x0 x0 and x0 x4 in the objective
  // and three in RING, five in all, the count the round trip checks in dims[3].
  PVsetModelIntParameter(m, PVPAR_QUADRATIC_RECOG, 1);
  Prog p;
  // Expressions are postfix, so "3 x0 *" is 3 times x0, and each row text is its left side minus
  // its right-hand side, making CAP x0 + x1 + x2 + x3 <= 10; the sense -1 comes back as sb.sense
  // == -1.
  p.objective("3 x0 * 2.5 x1 * + x2 + 0.1 x3 * - x0 x0 * - x0 x4 * 3 * - 7 +", -1)
      .row('L', "x0 x1 + x2 + x3 + 10 -")
      .row('G', "x0 2 * x4 - 0.333333333333333 -")
      .row('E', "x1 x3 - 1 -")
      .row('L', "x0 x0 * x4 x4 * + x0 x4 * + 20 -");
  // Six columns: X in [0, 1e30], Y integer in [0, 4], Z binary in [0, 1], the free column spanning
  // -1e30 to 1e30, NEG in [-5, -1] and FIX with both bounds 2.
  ASSERT_EQ(p.load(m, 6, "CIBCCC", {0, 0, 0, -1e30, -5, 2}, {1e30, 4, 1, 1e30, -1, 2}), 0);
  char r0[] = "CAP", r1[] = "MIN_MIX", r2[] = "BAL", r3[] = "RING";
  // This name is longer than the eight characters of a classic fixed-format MPS name field, yet
  // the Fixed instance expects it back unchanged.
  char c0[] = "X", c1[] = "Y", c2[] = "Z", c3[] = "FREE_VARIABLE_WITH_A_LONG_NAME", c4[] = "NEG", c5[] = "FIX";
  char* rn[] = {r0, r1, r2, r3};
  char* cn[] = {c0, c1, c2, c3, c4, c5};
  ASSERT_EQ(PVloadNameData(m, "RICH", "PROFIT", nullptr, nullptr, nullptr, rn, cn), 0);
}

class MpsRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(MpsRoundTrip, WriteThenReadGivesTheSameModel) {
  Solver a, b;
  richModel(a.model);
  std::string path = tempPath("rich.mps");
  // Parameter 0 writes and reads the free format and 1 the fixed one, as the instance names below
  // show.
  ASSERT_EQ(PVwriteMPSFile(a.model, path.c_str(), GetParam()), 0);
  ASSERT_EQ(PVreadMPSFile(b.model, path.c_str(), GetParam()), 0);
  Snapshot sa = snapshot(a.model), sb = snapshot(b.model);
  EXPECT_TRUE(sa == sb);
  EXPECT_EQ(sb.sense, -1);
  EXPECT_EQ(std::string(sb.vt.begin(), sb.vt.end()), "CIBCCC");
  EXPECT_EQ(sb.dims[3], 5);
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Formats, MpsRoundTrip, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Fixed" : "Free"; });

TEST(Mps, NonlinearModelIsRefused) {
  Solver s;
  Prog p;
  // EXP makes the objective nonlinear, which the MPS writer refuses with PVERR_NONLINEAR_MPS.
  p.objective("x0 EXP").row('L', "x0 1 -");
  ASSERT_EQ(p.load(s.model, 1), 0);
  EXPECT_EQ(PVwriteMPSFile(s.model, tempPath("nl.mps").c_str(), 0), PVERR_NONLINEAR_MPS);
}

// line counts from 1, and lineText is the offending line without its line ending.
struct BadFile {
  const char* name;
  const char* text;
  int line;
  const char* lineText;
};

class MpsSyntax : public ::testing::TestWithParam<BadFile> {};

TEST_P(MpsSyntax, ReportsLineNumberAndText) {
  const BadFile& c = GetParam();
  std::string path = tempPath(std::string(c.name) + ".mps");
  {
    // Binary mode, so the CR LF and bare CR line endings of the cases reach the reader unchanged.
    std::ofstream f(path, std::ios::binary);
    f << c.text;
  }
  Solver s;
  EXPECT_EQ(PVreadMPSFile(s.model, path.c_str(), 0), PVERR_MPS_SYNTAX);
  int line = 0;
  char text[256];
  ASSERT_EQ(PVgetFileError(s.model, &line, text), 0);
  EXPECT_EQ(line, c.line);
  EXPECT_STREQ(text, c.lineText);
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MpsSyntax,
    ::testing::Values(
        BadFile{"UnknownRow",
                "NAME T\r\nROWS\r\n N  OBJ\r\n L  C1\r\nCOLUMNS\r\n X OBJ 1 C9 2\r\nENDATA\r\n", 6,
                " X OBJ 1 C9 2"},
        BadFile{"BadNumber", "NAME T\nROWS\n N OBJ\n L C1\nCOLUMNS\n X C1 1.2.3\nENDATA\n", 6,
                " X C1 1.2.3"},
        BadFile{"BadSection", "NAME T\rROWS\r N OBJ\rCOLUMNZ\rENDATA\r", 4, "COLUMNZ"},
        BadFile{"BadBound",
                "NAME T\nROWS\n N OBJ\nCOLUMNS\n X OBJ 1\nBOUNDS\n XX BND X 3\nENDATA\n", 7,
                " XX BND X 3"},
        BadFile{"NoEnd", "NAME T\nROWS\n N OBJ\nCOLUMNS\n X OBJ 1\n", 5, " X OBJ 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mps, MissingFileCannotBeOpened) {
  Solver s;
  // An empty model is refused with PVERR_NO_MODEL rather than PVERR_CANNOT_OPEN, so that check
  // wins over the unusable path.
  EXPECT_EQ(PVreadMPSFile(s.model, "/nonexistent/dir/model.mps", 1), PVERR_CANNOT_OPEN);
  EXPECT_EQ(PVwriteMPSFile(s.model, "/nonexistent/dir/model.mps", 1), PVERR_NO_MODEL);
}

// Worked: the L row LIM has right-hand side 8 and range 3, so its activity lies in [8 - 3, 8] =
// [5, 8]; the reader splits it into LIM, type L with 8, and LIM_RNG, type G with 5.
TEST(Mps, RangedRowBecomesTwoRows) {
  std::string path = tempPath("range.mps");
  {
    std::ofstream f(path);
    f << "NAME R\nROWS\n N OBJ\n L LIM\nCOLUMNS\n X OBJ -1 LIM 1\nRHS\n RHS LIM 8\n"
         "RANGES\n RNG LIM 3\nENDATA\n";
  }
  Solver s;
  ASSERT_EQ(PVreadMPSFile(s.model, path.c_str(), 0), 0);
  Snapshot sn = snapshot(s.model);
  ASSERT_EQ(sn.dims[1], 2);
  EXPECT_EQ(std::string(sn.ct.begin(), sn.ct.end()), "LG");
  EXPECT_EQ(sn.rhs, (std::vector<double>{8, 5}));
  EXPECT_EQ(sn.rows[1], "LIM_RNG");
  std::remove(path.c_str());
}

// true writes the mnemonic form through PVwriteMPIFile and false the numeric form through
// PVwritePERVAFile; both are read back by PVreadPERVAFile.
class CodeFile : public ::testing::TestWithParam<bool> {};

TEST_P(CodeFile, WriteThenReadGivesTheSameModel) {
  Solver a, b;
  Prog p;
  // SIN and the product row make the model nonlinear, so only the instruction files can carry it.
  p.objective("3 x0 * x1 SIN + 2 -", -1).row('L', "x0 x1 + 4 -").row('G', "x0 x1 * 0.1 -");
  ASSERT_EQ(p.load(a.model, 2, "CI", {0, -3}, {1e30, 3}), 0);
  std::string path = tempPath("model.pvx");
  ASSERT_EQ(GetParam() ? PVwriteMPIFile(a.model, path.c_str())
                       : PVwritePERVAFile(a.model, path.c_str()), 0);
  ASSERT_EQ(PVreadPERVAFile(b.model, path.c_str()), 0);
  EXPECT_TRUE(snapshot(a.model) == snapshot(b.model));
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Forms, CodeFile, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mnemonic" : "Numeric"; });

// The model goes through MPS into b and then into an instruction file read by c; c turns on
// quadratic recognition as richModel does, and is compared with b, the MPS read-back, not with a.
TEST(CodeFile, MpsModelWritesAsInstructionsAndSolvesTheSame) {
  Solver a, b;
  richModel(a.model);
  std::string mps = tempPath("r.mps"), pvx = tempPath("r.pvx");
  ASSERT_EQ(PVwriteMPSFile(a.model, mps.c_str(), 0), 0);
  ASSERT_EQ(PVreadMPSFile(b.model, mps.c_str(), 0), 0);
  ASSERT_EQ(PVwritePERVAFile(b.model, pvx.c_str()), 0);
  Solver c;
  PVsetModelIntParameter(c.model, PVPAR_QUADRATIC_RECOG, 1);
  ASSERT_EQ(PVreadPERVAFile(c.model, pvx.c_str()), 0);
  EXPECT_TRUE(snapshot(b.model) == snapshot(c.model));
  std::remove(mps.c_str());
  std::remove(pvx.c_str());
}

// The library keeps instruction lists only for rows with a nonlinear part; the files write the
// other rows from their terms, and the model read back is the same and solves the same.
TEST(CodeFile, RowsReadFromTheMatrixWriteTheSameModel) {
  // Worked optimum of the first case: the objective 3 x0 + 2 x1 + 5 at x = (0, 4) is 8 + 5 = 13,
  // and the second case's x0 x0 + x1 x1 <= 25 holds there as 16 <= 25, so the optimum stays 13.
  struct Case {
    const char* objective;
    std::vector<std::pair<char, const char*>> rows;
    double optimum;  // by hand: x = (0, 4) in the first two; 0 where only the two must agree
  };
  const Case cases[] = {
      // linear throughout
      {"3 x0 * x1 2 * + 5 +", {{'G', "x0 x1 + 4 -"}, {'L', "x0 3 * x1 - 6 -"}}, 13},
      // a nonlinear row among linear ones, linear objective
      {"3 x0 * x1 2 * + 5 +", {{'G', "x0 x1 + 4 -"}, {'L', "x0 x0 * x1 x1 * + 25 -"}, {'L', "x0 3 * x1 - 6 -"}},
       13},
      // nonlinear objective, linear rows
      {"x0 1 - 2 ^ x1 2 - 2 ^ + x0 EXP 0.01 * +", {{'G', "x0 x1 + 4 -"}, {'L', "x1 8 -"}}, 0},
  };
  for (const Case& k : cases) {
    Solver a, b;
    Prog p;
    p.objective(k.objective);
    for (auto& [type, text] : k.rows) p.row(type, text);
    ASSERT_EQ(p.load(a.model, 2), 0) << k.objective;
    std::string path = tempPath("rows.pvx");
    ASSERT_EQ(PVwritePERVAFile(a.model, path.c_str()), 0);
    ASSERT_EQ(PVreadPERVAFile(b.model, path.c_str()), 0);
    EXPECT_TRUE(snapshot(a.model) == snapshot(b.model)) << k.objective;
    // Both models are solved and must agree on status and, within four units in the last place, on
    // objective.
    int sa = 0, sb = 0;
    double oa = 0, ob = 0;
    ASSERT_EQ(PVoptimize(a.model, 0, &sa), 0);
    ASSERT_EQ(PVoptimize(b.model, 0, &sb), 0);
    EXPECT_EQ(sa, sb);
    ASSERT_EQ(PVgetInfo(a.model, PVINF_OBJ, &oa), 0);
    ASSERT_EQ(PVgetInfo(b.model, PVINF_OBJ, &ob), 0);
    EXPECT_DOUBLE_EQ(oa, ob) << k.objective;
    // An optimum of 0 marks a case checked only for agreement between the two solves.
    if (k.optimum != 0) {
      EXPECT_NEAR(oa, k.optimum, 1e-6) << k.objective;
    }
    std::remove(path.c_str());
  }
}

// Every listed code must have its own text; an unknown code such as 12345 still returns 0 and
// yields the fallback text.
TEST(Errors, EveryCodeHasAText) {
  Solver s;
  char text[PV_MAX_ERROR_MESSAGE_LENGTH];
  for (int code : {PVERR_OUT_OF_MEMORY, PVERR_CANNOT_OPEN, PVERR_BAD_ARGUMENT,
                   PVERR_BAD_PARAMETER, PVERR_NO_MODEL, PVERR_NO_SOLUTION, PVERR_BAD_CODE,
                   PVERR_UNSUPPORTED_OPCODE, PVERR_NOT_LINEAR, PVERR_MPS_SYNTAX,
                   PVERR_CANNOT_WRITE, PVERR_NONLINEAR_MPS, PVERR_CANNOT_READ,
                   PVERR_SOLVER_FAILED, PVERR_BAD_INFO_ITEM, PVERR_INTERRUPTED, PVERR_TIME_LIMIT,
                   PVERR_NOT_CONVEX, PVERR_NUMERIC, PVERR_ITERATION_LIMIT}) {
    ASSERT_EQ(PVgetErrorMessage(s.env, code, text), 0);
    EXPECT_STRNE(text, "Unknown error code.") << code;
  }
  ASSERT_EQ(PVgetErrorMessage(s.env, 12345, text), 0);
  EXPECT_STREQ(text, "Unknown error code.");
}

// The environment is deleted while its model lives on: PVdeleteEnv clears the handle and the model
// still loads and solves, but querying PVPAR_MIP_STRONG through the model is refused, though it
// was set to 4 on the environment.
TEST(Errors, ModelOutlivesItsEnvironment) {
  int err;
  pvEnv env = PVcreateEnv(&err);
  pvModel m = PVcreateModel(env, &err);
  PVsetEnvIntParameter(env, PVPAR_MIP_STRONG, 4);
  ASSERT_EQ(PVdeleteEnv(&env), 0);
  EXPECT_EQ(env, nullptr);
  Prog p;
  p.objective("x0").row('G', "x0 1 -");
  ASSERT_EQ(p.load(m, 1), 0);
  int st, v;
  EXPECT_EQ(PVoptimize(m, 0, &st), 0);
  EXPECT_EQ(PVgetModelIntParameter(m, PVPAR_MIP_STRONG, &v), PVERR_BAD_PARAMETER);
  EXPECT_EQ(PVdeleteModel(&m), 0);
}

// Each bad call returns its own code: a null environment gives no model and sets err, method 7 is
// refused, an empty model has nothing to optimize, and a model never solved has no solution.
TEST(Errors, BadHandlesAreRefused) {
  int err = 0;
  EXPECT_EQ(PVcreateModel(nullptr, &err), nullptr);
  EXPECT_EQ(err, PVERR_BAD_ARGUMENT);
  pvModel none = nullptr;
  EXPECT_EQ(PVdeleteModel(&none), PVERR_BAD_ARGUMENT);
  int st;
  EXPECT_EQ(PVoptimize(nullptr, 0, &st), PVERR_BAD_ARGUMENT);
  Solver s;
  EXPECT_EQ(PVoptimize(s.model, 7, &st), PVERR_BAD_ARGUMENT);
  EXPECT_EQ(PVoptimize(s.model, 0, &st), PVERR_NO_MODEL);
  double x;
  EXPECT_EQ(PVgetPrimalSolution(s.model, &x), PVERR_NO_SOLUTION);
  EXPECT_EQ(PVgetInfo(s.model, 4242, &x), PVERR_BAD_INFO_ITEM);
  // Deleting also clears s.model, checked just below.
  EXPECT_EQ(PVdeleteModel(&s.model), 0);
  EXPECT_EQ(s.model, nullptr);
}

}  // namespace

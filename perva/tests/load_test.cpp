// Loading and analysing instruction lists: matrices, quadratic terms, nonlinear patterns,
// numeric errors and the load call-back.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>

#include "builder.h"

namespace {

// One row or the objective, split into parts that compare without regard to order: lin maps a
// column to its coefficient, quad holds (column, column, value) triples with the value compared
// exactly, and nl holds the columns that appear nonlinearly.
struct RowView {
  double rhs = 0;
  std::map<int, double> lin;
  std::set<std::tuple<int, int, double>> quad;
  std::set<int> nl;
};

// view - the read-back parts of constraint row (0-based) or of the objective (-1).
RowView view(pvModel m, int row) {
  int n, mm, nz, qnz, nlc, nlo, vs, cs;
  EXPECT_EQ(PVgetDimensions(m, &n, &mm, &nz, &qnz, &nlc, &nlo, &vs, &cs), 0);
  std::vector<double> c(n), rhs(mm), val(nz), lo(n), up(n);
  std::vector<int> beg(n + 1), cnt(n), ind(nz);
  std::vector<char> ct(mm);
  int sense;
  double oc;
  // The matrix comes back column by column: the entries of column j are k in [beg[j], beg[j] +
  // cnt[j]), with ind[k] the entry's row and val[k] its value.
  EXPECT_EQ(PVgetLPData(m, &sense, &oc, c.data(), rhs.data(), ct.data(), beg.data(), cnt.data(),
                        val.data(), ind.data(), lo.data(), up.data()), 0);
  RowView v;
  // The constant goes to the opposite side for a row but stays as written for the objective: "3 x0
  // * 2 x1 * + 5 -" reads back as rhs 5, while the objective "10 x0 * x1 - 3 +" reads back as 3.
  v.rhs = row < 0 ? oc : rhs[row];
  for (int j = 0; j < n; ++j) {
    // The objective's linear part is read from c, and a row's linear part is read from the matrix
    // entries whose row index equals row.
    if (row < 0 && c[j] != 0) v.lin[j] = c[j];
    for (int k = beg[j]; k < beg[j] + cnt[j]; ++k)
      if (ind[k] == row) v.lin[j] = val[k];
  }
  // The first call only reports the count. Sizing each buffer at qc + 1 keeps it non-empty, so a
  // row with no quadratic terms still passes non-null pointers on the second call.
  int qc = 0;
  EXPECT_EQ(PVgetQCDatai(m, row, &qc, nullptr, nullptr, nullptr), 0);
  std::vector<int> q1(qc + 1), q2(qc + 1);
  std::vector<double> qv(qc + 1);
  EXPECT_EQ(PVgetQCDatai(m, row, &qc, q1.data(), q2.data(), qv.data()), 0);
  for (int k = 0; k < qc; ++k) v.quad.insert({q1[k], q2[k], qv[k]});
  // Nonlinear entries of rows are laid out like the matrix (nb, ncnt, nrow) and sized by nlc, the
  // count of those entries. The objective's nonlinear columns come as a flat list of nobj entries
  // in ocols.
  std::vector<int> nb(n + 1), ncnt(n), nrow(nlc), ocols(n), flags(mm);
  std::vector<double> nval(nlc), ovals(n);
  int nobj;
  EXPECT_EQ(PVgetNLPData(m, nb.data(), ncnt.data(), nval.data(), nrow.data(), &nobj,
                         ocols.data(), ovals.data(), flags.data()), 0);
  // The objective lists its columns directly, while a row's columns are found by scanning every
  // column's nonlinear entries for that row.
  if (row < 0) {
    for (int k = 0; k < nobj; ++k) v.nl.insert(ocols[k]);
  } else {
    for (int j = 0; j < n; ++j)
      for (int k = nb[j]; k < nb[j] + ncnt[j]; ++k)
        if (nrow[k] == row) v.nl.insert(j);
  }
  return v;
}

// One row's postfix code, the PVPAR_QUADRATIC_RECOG setting it loads under, and the parts expected
// back. name also serves as the test name.
struct DecodeCase {
  const char* name;
  const char* code;
  int recog;
  double rhs;
  std::map<int, double> lin;
  std::set<std::tuple<int, int, double>> quad;
  std::set<int> nl;
};

// Lets gtest print a failing case by its name and code instead of raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name << " (\"" << c.code << "\", recognition " << c.recog << ")";
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

// The row is loaded as the only 'L' row over three columns, with a constant objective, and is read
// back as row 0.
TEST_P(Decode, RowSplitsIntoItsParts) {
  const DecodeCase& c = GetParam();
  Solver s;
  ASSERT_EQ(PVsetModelIntParameter(s.model, PVPAR_QUADRATIC_RECOG, c.recog), 0);
  Prog p;
  p.objective("0").row('L', c.code);
  ASSERT_EQ(p.load(s.model, 3), 0);
  RowView v = view(s.model, 0);
  EXPECT_DOUBLE_EQ(v.rhs, c.rhs);
  EXPECT_EQ(v.lin, c.lin);
  EXPECT_EQ(v.quad, c.quad);
  EXPECT_EQ(v.nl, c.nl);
}

// Worked cases: 2(x0 - 3 x1) + x0/4 folds to 2.25 x0 - 6 x1. (x0 + 1)(x1 - 2) = x0 x1 - 2 x0 + x1
// - 2, so rhs is 2. Quadratic values are second derivatives, so (x1 - x0)^2 gives 2 on each
// diagonal and -2 off it. A column used both linearly and under EXP is listed only as nonlinear. A
// SIN anywhere in the row makes its product nonlinear too. Constant IF conditions and MIN:3 of
// constants fold away.
INSTANTIATE_TEST_SUITE_P(
    Rows, Decode,
    ::testing::Values(
        DecodeCase{"LinearSum", "3 x0 * 2 x1 * + 5 -", 0, 5, {{0, 3}, {1, 2}}, {}, {}},
        DecodeCase{"ProductsOfConstantsFold", "2 x0 3 x1 * - * x0 4 / +", 0, 0,
                   {{0, 2.25}, {1, -6}}, {}, {}},
        DecodeCase{"CancellingTermsAndNegation", "x0 x0 - x1 + 7 NEG +", 0, 7, {{1, 1}}, {}, {}},
        DecodeCase{"ConstantPower", "2 3 ^ x2 * 1 2 / -", 0, 0.5, {{2, 8}}, {}, {}},
        DecodeCase{"QuadraticProduct", "x0 1 + x1 2 - *", 1, 2, {{0, -2}, {1, 1}}, {{0, 1, 1.0}},
                   {}},
        DecodeCase{"NegatedQuadratic", "x0 1 + x1 2 - * NEG", 1, -2, {{0, 2}, {1, -1}},
                   {{0, 1, -1.0}}, {}},
        DecodeCase{"QuadraticSquare", "x1 x0 - 2 ^", 1, 0, {},
                   {{0, 0, 2.0}, {1, 1, 2.0}, {0, 1, -2.0}}, {}},
        DecodeCase{"ProductUnrecognised", "x0 x1 *", 0, 0, {}, {}, {0, 1}},
        DecodeCase{"LinearBesideSine", "3 x0 * x1 SIN + 4 -", 0, 4, {{0, 3}}, {}, {1}},
        DecodeCase{"ColumnAlsoUnderExpIsNonlinear", "x0 x0 EXP + x2 +", 0, 0, {{2, 1}}, {}, {0}},
        DecodeCase{"QuadraticBesideSineIsNonlinear", "x0 x1 * x2 SIN +", 1, 0, {}, {}, {0, 1, 2}},
        DecodeCase{"ConstantConditionTakesThen", "1 x0 x1 IF", 0, 0, {{0, 1}}, {}, {}},
        DecodeCase{"ConstantConditionTakesElse", "0 x0 x1 2 * IF", 0, 0, {{1, 2}}, {}, {}},
        DecodeCase{"MaximumOfColumns", "x0 x1 x2 MAX:3", 0, 0, {}, {}, {0, 1, 2}},
        DecodeCase{"ConstantMinimumTimesColumn", "4 9 2 MIN:3 x0 *", 0, 0, {{0, 2}}, {}, {}},
        DecodeCase{"UserFunctionBesideLinear", "x0 x2 USER:2 x1 +", 0, 0, {{1, 1}}, {}, {0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sense -1 comes back unchanged, and so does the upper bound 1e30. The three nonzeros are x0
// and x1 in the 'G' row plus x1 in the 'E' row.
TEST(Load, ObjectiveConstantSenseTypesAndBounds) {
  Solver s;
  Prog p;
  p.objective("10 x0 * x1 - 3 +", -1).row('G', "x0 x1 + 2 -").row('E', "x1 1 -");
  ASSERT_EQ(p.load(s.model, 2, "IB", {-1, 0}, {1e30, 1}), 0);
  RowView o = view(s.model, -1);
  EXPECT_DOUBLE_EQ(o.rhs, 3);
  EXPECT_EQ(o.lin, (std::map<int, double>{{0, 10}, {1, -1}}));
  int sense;
  char ct[2];
  double lo[2], up[2];
  // Arrays that are not wanted are passed as nullptr, and only the sense, types and bounds are
  // fetched.
  ASSERT_EQ(PVgetLPData(s.model, &sense, nullptr, nullptr, nullptr, ct, nullptr, nullptr, nullptr,
                        nullptr, lo, up), 0);
  EXPECT_EQ(sense, -1);
  EXPECT_EQ(std::string(ct, 2), "GE");
  EXPECT_EQ(lo[0], -1);
  EXPECT_EQ(up[0], 1e30);
  char vt[2];
  ASSERT_EQ(PVgetVarType(s.model, vt), 0);
  EXPECT_EQ(std::string(vt, 2), "IB");
  int d[8];
  ASSERT_EQ(PVgetDimensions(s.model, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]), 0);
  EXPECT_EQ(d[0], 2);
  EXPECT_EQ(d[1], 2);
  EXPECT_EQ(d[2], 3);
  EXPECT_EQ(d[6], 6);  // "C1" "C2" with their NULs
}

// Without quadratic recognition, x0 x1 stays nonlinear, so row 0 holds 2 nonlinear entries. The
// objective holds 1, x0 under LN, and keeps x1 linear. The flags mark row 0 as nonlinear and row 1
// as linear.
TEST(Load, NonlinearObjectiveAndCounts) {
  Solver s;
  Prog p;
  p.objective("x0 LN x1 +").row('L', "x0 x1 * 4 -").row('L', "x0 x1 + 9 -");
  ASSERT_EQ(p.load(s.model, 2), 0);
  int nlc, nlo;
  ASSERT_EQ(PVgetDimensions(s.model, nullptr, nullptr, nullptr, nullptr, &nlc, &nlo, nullptr,
                            nullptr), 0);
  EXPECT_EQ(nlc, 2);
  EXPECT_EQ(nlo, 1);
  EXPECT_EQ(view(s.model, -1).lin, (std::map<int, double>{{1, 1}}));
  int flags[2];
  ASSERT_EQ(PVgetNLPData(s.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         flags), 0);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 0);
}

// Counts each call through data and refuses any argument count other than 2. Otherwise it returns
// a0 * a1^2.
int userProduct(pvModel, int count, double* a, void* data, double* r) {
  ++*static_cast<int*>(data);
  if (count != 2) return 1;
  *r = a[0] * a[1] * a[1];
  return 0;
}

// At the start point (2, 5), the derivatives of x0 x1^2 are 25 and 2*2*5 = 20, found by
// differences, hence the 1e-6 tolerance. For x0 x1 they are exactly 5 and 2. For LN x0 the
// derivative is 1/2, and x1 stays linear in the objective.
TEST(Load, NonlinearValuesAreDerivativesAtTheStart) {
  Solver s;
  int calls = 0;
  ASSERT_EQ(PVsetUserInstructCallback(s.model, userProduct, &calls), 0);
  Prog p;
  p.objective("x0 LN x1 +").row('L', "x0 x1 USER:2 3 -").row('L', "x0 x1 * 4 -");
  ASSERT_EQ(p.load(s.model, 2), 0);
  double start[2] = {2, 5};
  ASSERT_EQ(PVloadVarStartPoint(s.model, start), 0);
  int beg[3], cnt[2], rows[4], nobj, ocols[2], flags[2];
  double vals[4], ovals[2];
  ASSERT_EQ(PVgetNLPData(s.model, beg, cnt, vals, rows, &nobj, ocols, ovals, flags), 0);
  std::map<std::pair<int, int>, double> jac;
  for (int j = 0; j < 2; ++j)
    for (int k = beg[j]; k < beg[j] + cnt[j]; ++k) jac[{rows[k], j}] = vals[k];
  EXPECT_NEAR((jac[{0, 0}]), 25, 1e-6);  // user function, by differences
  EXPECT_NEAR((jac[{0, 1}]), 20, 1e-6);
  EXPECT_DOUBLE_EQ((jac[{1, 0}]), 5);
  EXPECT_DOUBLE_EQ((jac[{1, 1}]), 2);
  ASSERT_EQ(nobj, 1);
  EXPECT_EQ(ocols[0], 0);
  EXPECT_DOUBLE_EQ(ovals[0], 0.5);
  EXPECT_GT(calls, 0);
}

// The objective's terms come first, marked with row -1: x0^2 gives (0,0,2) and 3 x0 x1 gives
// (0,1,3). Row 0's x1^2 gives (1,1,2).
TEST(Load, QuadraticTermsAllRowsFromQCData) {
  Solver s;
  PVsetModelIntParameter(s.model, PVPAR_QUADRATIC_RECOG, 1);
  Prog p;
  p.objective("x0 x0 * 3 x0 x1 * * +").row('L', "x1 2 ^ 5 -").row('L', "x0 x1 + 1 -");
  ASSERT_EQ(p.load(s.model, 2), 0);
  int qnz;
  ASSERT_EQ(PVgetDimensions(s.model, nullptr, nullptr, nullptr, &qnz, nullptr, nullptr, nullptr,
                            nullptr), 0);
  ASSERT_EQ(qnz, 3);
  int rows[3], c1[3], c2[3];
  double v[3];
  ASSERT_EQ(PVgetQCData(s.model, rows, c1, c2, v), 0);
  EXPECT_EQ(rows[0], -1);
  EXPECT_EQ(rows[2], 0);
  EXPECT_EQ(std::make_tuple(c1[0], c2[0], v[0]), std::make_tuple(0, 0, 2.0));
  EXPECT_EQ(std::make_tuple(c1[1], c2[1], v[1]), std::make_tuple(0, 1, 3.0));
  EXPECT_EQ(std::make_tuple(c1[2], c2[2], v[2]), std::make_tuple(1, 1, 2.0));
}

// The EXP row makes the model nonlinear, so no quadratic terms are kept and the products count as
// nonlinear. All three of the objective and both rows carry nonlinear terms here, and
// PVINF_LOAD_NLROWS reports 3.
TEST(Load, QuadraticTermsOfANonlinearModelAreNonlinear) {
  Solver s;
  PVsetModelIntParameter(s.model, PVPAR_QUADRATIC_RECOG, 1);
  Prog p;
  p.objective("x0 x1 * x2 + 5 x0 * +").row('L', "x2 EXP 4 -").row('L', "x0 x0 * x1 + 9 -");
  ASSERT_EQ(p.load(s.model, 3), 0);
  int qnz, nlc, nlo;
  ASSERT_EQ(PVgetDimensions(s.model, nullptr, nullptr, nullptr, &qnz, &nlc, &nlo, nullptr,
                            nullptr), 0);
  EXPECT_EQ(qnz, 0);
  EXPECT_EQ(nlc, 2);
  EXPECT_EQ(nlo, 2);
  RowView r = view(s.model, 1);
  EXPECT_EQ(r.nl, (std::set<int>{0}));
  EXPECT_EQ(r.lin, (std::map<int, double>{{1, 1}}));
  RowView o = view(s.model, -1);
  EXPECT_EQ(o.nl, (std::set<int>{0, 1}));
  EXPECT_EQ(o.lin, (std::map<int, double>{{2, 1}}));
  int rows;
  ASSERT_EQ(PVgetInfo(s.model, PVINF_LOAD_NLROWS, &rows), 0);
  EXPECT_EQ(rows, 3);
}

// A load expected to fail: its return code and the row reported, with -1 standing for the
// objective.
struct ErrorCase {
  const char* name;
  const char* objective;
  const char* row;
  int code;
  int errorRow;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name << " (objective \"" << c.objective << "\", row \"" << c.row << "\")";
}

class LoadError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LoadError, GivesCodeAndRow) {
  const ErrorCase& c = GetParam();
  Solver s;
  Prog p;
  // The tested code is always the second row, index 1, after a valid 'L' row.
  p.objective(c.objective).row('L', "x0 1 -").row('G', c.row);
  EXPECT_EQ(p.load(s.model, 2), c.code);
  // -9 is a sentinel, so the check fails unless the call writes a row.
  int row = -9;
  ASSERT_EQ(PVgetErrorRowIndex(s.model, &row), 0);
  EXPECT_EQ(row, c.errorRow);
  int n = -1;
  PVgetDimensions(s.model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(n, 0);  // nothing half-loaded
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LoadError,
    ::testing::Values(
        ErrorCase{"LogOfNegativeInRow", "x0", "-1 LN x1 +", PVERR_NUMERIC, 1},
        ErrorCase{"DivisionByZeroInObjective", "1 0 / x0 *", "x1", PVERR_NUMERIC, -1},
        ErrorCase{"DivisionByZeroInRow", "x0", "x1 0 /", PVERR_NUMERIC, 1},
        ErrorCase{"RootOfNegative", "x0", "-8 0.5 ^", PVERR_NUMERIC, 1},
        ErrorCase{"MissingOperand", "x0", "x1 +", PVERR_BAD_CODE, 1},
        ErrorCase{"OperandLeftOver", "x0", "x1 x0", PVERR_BAD_CODE, 1},
        ErrorCase{"ColumnOutOfRange", "x0", "x7", PVERR_BAD_CODE, 1},
        ErrorCase{"UnsupportedOpcode", "x0 SQRT", "x1", PVERR_UNSUPPORTED_OPCODE, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// 'Q' is not a row type, a length of 99 runs past the row's code, and the model handle is null.
TEST(Load, BadArgumentsAreRefused) {
  Solver s;
  Prog p;
  p.objective("x0").row('Q', "x0");
  EXPECT_EQ(p.load(s.model, 1), PVERR_BAD_ARGUMENT);
  Prog q;
  q.objective("x0").row('L', "x0");
  q.len[0] = 99;
  EXPECT_EQ(q.load(s.model, 1), PVERR_BAD_ARGUMENT);
  EXPECT_EQ(PVloadNLPCode(nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            PVERR_BAD_ARGUMENT);
}

// Columns named through the index array: the kept instruction list of a nonlinear row reads the
// columns the array names, as the matrix does. min (c1 - 1)^2 + (c0 - 3)^2 with c0 + c1 >= 5,
// written over x0 = c1 and x1 = c0: by hand the optimum is c0 = 3.5, c1 = 1.5, objective 0.5.
TEST(Load, IndexArrayNamesTheColumnsOfNonlinearRows) {
  Solver s;
  Prog p;
  p.objective("x0 1 - 2 ^ x1 3 - 2 ^ +").row('G', "x0 x1 + 5 -");
  // Code column x0 becomes model column 1 (c1) and x1 becomes column 0 (c0). The unconstrained
  // minimum (c0, c1) = (3, 1) sums to 4 < 5, so both move up by 0.5, giving (3.5, 1.5) and 0.25 +
  // 0.25 = 0.5.
  const int varndx[] = {1, 0};
  ASSERT_EQ(PVloadNLPCode(s.model, 1, 1, 2, (int)p.nums.size(), &p.sense, p.types.data(), nullptr,
                          p.code.data(), (int)p.code.size(), varndx, p.nums.data(), nullptr,
                          &p.objBeg, &p.objLen, p.beg.data(), p.len.data(), nullptr, nullptr),
            0);
  int status = 0;
  ASSERT_EQ(PVoptimize(s.model, 0, &status), 0);
  double x[2], obj = 0;
  ASSERT_EQ(PVgetPrimalSolution(s.model, x), 0);
  ASSERT_EQ(PVgetInfo(s.model, PVINF_OBJ, &obj), 0);
  EXPECT_NEAR(x[0], 3.5, 1e-5);
  EXPECT_NEAR(x[1], 1.5, 1e-5);
  EXPECT_NEAR(obj, 0.5, 1e-6);
}

// Records the locations reported, in order, and the progress values that could be read. stopAt is
// the location at which the call-back asks the load to stop.
struct LoadLog {
  std::vector<int> locations;
  std::vector<double> progress;
  int stopAt = 0;
};

// A nonzero return, given only at stopAt, asks the load to stop.
int loadCallback(pvModel m, int location, void* data) {
  auto* log = static_cast<LoadLog*>(data);
  log->locations.push_back(location);
  double pr;
  if (PVgetCallbackInfo(m, location, PVINF_LOAD_PROGRESS, &pr) == 0) log->progress.push_back(pr);
  return location == log->stopAt;
}

TEST(Load, CallBackReportsPhasesAndCanStop) {
  Prog p;
  p.objective("x0");
  for (int i = 0; i < 200; ++i) p.row('L', "x0 x1 + 3 -");
  {
    Solver s;
    LoadLog log;
    PVsetCallback(s.model, loadCallback, &log);
    ASSERT_EQ(p.load(s.model, 2), 0);
    ASSERT_GE(log.locations.size(), 3u);
    EXPECT_EQ(log.locations.front(), PVLOC_LOAD_START);
    EXPECT_EQ(log.locations.back(), PVLOC_LOAD_END);
    EXPECT_EQ(log.progress.back(), 100);
    int nz;
    ASSERT_EQ(PVgetInfo(s.model, PVINF_LOAD_NONZEROS, &nz), 0);
    // 200 rows with x0 and x1 each make 400 nonzeros.
    EXPECT_EQ(nz, 400);
  }
  // Stopping at the start, during the load or at its end each fails the load with
  // PVERR_INTERRUPTED. The optimiser then finds no model at all.
  for (int stop : {PVLOC_LOAD_START, PVLOC_LOAD, PVLOC_LOAD_END}) {
    Solver s;
    LoadLog log;
    log.stopAt = stop;
    PVsetCallback(s.model, loadCallback, &log);
    EXPECT_EQ(p.load(s.model, 2), PVERR_INTERRUPTED);
    int st;
    EXPECT_EQ(PVoptimize(s.model, 0, &st), PVERR_NO_MODEL);
  }
}

TEST(Load, MillionsOfInstructionsInOnePass) {
  // a long chain x0 + x1 + ... over many rows must load without trouble
  Prog p;
  p.objective("x0");
  std::string row = "x0";
  for (int j = 1; j < 1000; ++j) row += " x" + std::to_string(j) + " +";
  for (int i = 0; i < 200; ++i) p.row('L', row + " 1 -");
  Solver s;
  ASSERT_EQ(p.load(s.model, 1000), 0);
  int nz;
  PVgetDimensions(s.model, nullptr, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr);
  // 200 rows, each summing all 1000 columns, give 200 * 1000 nonzeros.
  EXPECT_EQ(nz, 200000);
}

TEST(Names, LoadAndGetBack) {
  Solver s;
  Prog p;
  p.objective("x0").row('L', "x0 1 -").row('G', "x1");
  ASSERT_EQ(p.load(s.model, 2), 0);
  char r0[] = "CAP", r1[] = "DEMAND_1", c0[] = "X", c1[] = "Y(2";
  char* rn[] = {r0, r1};
  char* cn[] = {c0, c1};
  ASSERT_EQ(PVloadNameData(s.model, "My_model", "PROFIT", nullptr, nullptr, nullptr, rn, cn), 0);
  int vs, cs;
  ASSERT_EQ(PVgetDimensions(s.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &vs,
                            &cs), 0);
  // The sizes count each name with its NUL: "X" takes 2 and "Y(2" takes 4 for the columns, while
  // "CAP" takes 4 and "DEMAND_1" takes 9 for the rows.
  EXPECT_EQ(vs, 2 + 4);
  EXPECT_EQ(cs, 4 + 9);
  std::vector<char> vd(vs), cd(cs);
  char* vp[2];
  char* cp[2];
  char title[260], obj[256];
  // The name pointers cp and vp are filled to point into the cd and vd buffers sized from those
  // counts.
  ASSERT_EQ(PVgetNameData(s.model, title, obj, nullptr, nullptr, nullptr, cp, cd.data(), vp,
                          vd.data()), 0);
  EXPECT_STREQ(title, "My_model");
  EXPECT_STREQ(obj, "PROFIT");
  EXPECT_STREQ(cp[1], "DEMAND_1");
  EXPECT_STREQ(vp[1], "Y(2");
}

}  // namespace

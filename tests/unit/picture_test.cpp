// The matrix picture's symbols and the name lists that it and the front end's picture window
// read: names back to back without blanks, running end offsets, count and longest name.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "testhost.h"
#include "modeltext_fixture.h"
#include "core/memory.h"
#include "solve/reports.h"
#include "solve/solver.h"

namespace {

struct List {
    std::string chars;
    std::vector<int32_t> offsets;
    int32_t count = -1, maxlen = -1, error = -1;
};

// names - GETNOPT as a host calls it: two small blocks made first, read, then released.
List names(testhost::Engine& e, int32_t kind) {
    TVRTYPE& c = *e.ctx;
    int32_t hc = 0, ho = 0;
    EXPECT_EQ(setblk(ELCHR, 8, e.wa, c, hc), BLKOK);
    EXPECT_EQ(setblk(ELINT, 2, e.wa, c, ho), BLKOK);
    List l;
    GETNOPT(e.wa, c, kind, hc, ho, l.count, l.maxlen, l.error);
    for (int32_t k = 1; k <= l.count; ++k) l.offsets.push_back(iget(e.wa, c, ho, k));
    if (!l.offsets.empty())
        l.chars.assign(reinterpret_cast<const char*>(blkbase(e.wa, c, hc)), l.offsets.back());
    RLSBLK(c, hc);
    RLSBLK(c, ho);
    return l;
}

int32_t generate(testhost::Engine& e, const std::vector<std::string>& lines) {
    testhost::reset();
    load_model(e, lines);
    int32_t mode = SMGENONLY;
    return SOLVER(e.wa, *e.ctx, mode, " ", 1);
}

}  // namespace

TEST(GetNopt, ColumnsAndRowsOfAScalarModel) {
    testhost::Engine e;
    ASSERT_EQ(generate(e, {"MIN = X + 2 * Y + 3 * Z;", "[A] X + Y + Z >= 1;", "X - Y <= 4;", "END"}), LTRUE);
    List cols = names(e, 1);
    EXPECT_EQ(cols.error, 0);
    EXPECT_EQ(cols.chars, "XYZ");
    EXPECT_EQ(cols.offsets, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(cols.count, 3);
    EXPECT_EQ(cols.maxlen, 1);
    List rows = names(e, 0);
    EXPECT_EQ(rows.chars, "1A3");   // the objective row and an unnamed row go by their numbers
    EXPECT_EQ(rows.offsets, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(rows.maxlen, 1);
}

TEST(GetNopt, BlanksLeaveNamesAndTheMissingObjectiveIsEmpty) {
    testhost::Engine e;
    ASSERT_EQ(generate(e, {"SETS:", "A /P Q/;", "B /R/;", "L(A, B): X;", "ENDSETS",
                           "[ROW] @SUM(L(I, J): X(I, J)) >= 2;", "[CAP] X(1, 1) <= 5;", "END"}),
              LTRUE);
    List cols = names(e, 1);
    EXPECT_EQ(cols.chars, "X(P,R)X(Q,R)");
    EXPECT_EQ(cols.offsets, (std::vector<int32_t>{6, 12}));
    EXPECT_EQ(cols.maxlen, 6);
    List rows = names(e, 7);
    EXPECT_EQ(rows.count, 3);
    EXPECT_EQ(rows.chars, "ROWCAP");
    EXPECT_EQ(rows.offsets, (std::vector<int32_t>{0, 3, 6}));
}

TEST(PicSym, OrderOfMagnitudeSymbols) {
    const std::pair<double, char> cases[] = {
        {0.0, 'Z'},    {9e-7, 'Z'},  {1e-6, 'Y'},  {5e-5, 'X'}, {1e-4, 'W'},  {0.005, 'V'}, {0.05, 'U'},
        {0.5, 'T'},    {1.0, '1'},   {-3.0, '3'},  {9.0, '9'},  {2.5, 'A'},   {9.5, 'A'},   {10.0, 'B'},
        {250.0, 'C'},  {1000, 'D'},  {12345, 'E'}, {1e5, 'F'},  {999999, 'F'}, {2e6, 'G'},
    };
    for (const auto& [v, sym] : cases) EXPECT_EQ(PICSYM(v), sym) << v;
}

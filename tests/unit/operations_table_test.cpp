// The tables that operations.def writes (the library's codes, names, arities and couplings, the
// engine's mnemonics, legal codes, arities and map to the library) are the ones the code had
// when each was written by hand.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>

#include "model/evalops.h"
#include "model/modcod.h"
#include "model/opmap.h"
#include "tavops.h"

namespace {

// One row of the hand-written library table: the name, the arity, and whether the instruction
// carries an inline word.
struct OldOp {
    const char* name;
    int32_t arity;
    bool inl;
};
// Entry i stands for code 1000+i, except entry 0, which is code 0. Every entry with arity -1 has
// its inline flag set. -2 is also the arity that opArity gives past OP_LAST.
const OldOp kOldOps[70] = {
    {"NOOP", 0, false},     {"PLUS", 2, false},     {"MINUS", 2, false},
    {"MULTIPLY", 2, false}, {"DIVIDE", 2, false},   {"POWER", 2, false},
    {"EQUAL", 2, false},    {"NOTEQUAL", 2, false}, {"LTOREQ", 2, false},
    {"GTOREQ", 2, false},   {"LTHAN", 2, false},    {"GTHAN", 2, false},
    {"AND", 2, false},      {"OR", 2, false},       {"NOT", 1, false},
    {"PERCENT", -2, false}, {"POSATE", -2, false},  {"NEGATE", 1, false},
    {"ABS", 1, false},      {"SQRT", -2, false},    {"LOG", -2, false},
    {"LN", 1, false},       {"PI", -2, false},      {"SIN", 1, false},
    {"COS", 1, false},      {"TAN", 1, false},      {"ATAN2", -2, false},
    {"ATAN", -2, false},    {"ASIN", -2, false},    {"ACOS", -2, false},
    {"EXP", 1, false},      {"MOD", -2, false},     {"E", -2, false},
    {"TRUE", -2, false},    {"IF", 3, false},       {"PSN", 1, false},
    {"PSL", 1, false},      {"LGM", 1, false},      {"SIGN", 1, false},
    {"FLOOR", 1, false},    {"FPA", 2, false},      {"FPL", 2, false},
    {"PEL", 2, false},      {"PEB", 2, false},      {"PPS", 2, false},
    {"PPL", 2, false},      {"PTD", 2, false},      {"PCX", 2, false},
    {"WRAP", 2, false},     {"PBN", 3, false},      {"PFS", 3, false},
    {"PFD", 3, false},      {"PHG", 4, false},      {"RAND", 1, false},
    {"USER", -1, true},     {"SUM", -2, false},     {"AVG", -2, false},
    {"MIN", -1, true},      {"MAX", -1, true},      {"NPV", -2, false},
    {"EXTAND", -2, false},  {"EXTOR", -2, false},   {"PUSHNUM", 0, true},
    {"PUSHVAR", 0, true},   {"NORMSDIS", -2, false},{"NORMINV", -2, false},
    {"TRIAINV", -2, false}, {"EXPOINV", -2, false}, {"UNIFINV", -2, false},
    {"MULTINV", -2, false}};

// There are 93 blank-padded eight-character mnemonics for engine words -12 to 80, indexed by
// word+12. The "X" entries fill the ranges 14-20, 23-30 and 46-50 that oplegal rejects.
const char* const kOldMnemonics[93] = {
    "STOP    ", "BIN     ", "FREE    ", "IMPORT  ", "BND     ", "ROWNAME ", "GIN     ",
    "BEGCND  ", "ENDCND  ", "BEGFOR  ", "ENDFOR  ", "BEGROW  ", "ENDROW  ",
    "PUSHN   ", "PUSHV   ", "PUSHS   ", "PUSHX   ", "PUSHZ   ", "SETUP   ", "GETNEXT ",
    "GOTO    ", "IFGOTO  ", "POPSET  ", "PUSH INF", "PUSH ATX", "PUSH STR",
    "X       ", "X       ", "X       ", "X       ", "X       ", "X       ", "X       ",
    "NEGATE  ", "NOT     ",
    "X       ", "X       ", "X       ", "X       ", "X       ", "X       ", "X       ", "X       ",
    "ADD     ", "SUB     ", "MUL     ", "DIV     ", "POW     ", "CMPEQ   ", "CMPNE   ",
    "CMPLE   ", "CMPGE   ", "CMPLT   ", "CMPGT   ", "AND     ", "OR      ", "MAX     ", "MIN     ",
    "X       ", "X       ", "X       ", "X       ", "X       ",
    "ABS     ", "SIN     ", "COS     ", "TAN     ", "LOG     ", "EXP     ", "FPA     ", "FPL     ",
    "PSN     ", "PSL     ", "PBN     ", "PEL     ", "PEB     ", "PPS     ", "PPL     ", "PFS     ",
    "PTD     ", "PCX     ", "PFD     ", "LGM     ", "SIGN    ", "FLOOR   ", "PHG     ", "WRAP    ",
    "SMAX    ", "SMIN    ", "RAND    ", "USER    ", "IN      ", "IF      ",
};

// The library instruction of engine words 51 .. 80 (0: none), as the hand-written map had it.
const char* const kOldMap[30] = {"ABS", "SIN", "COS", "TAN", "LN", "EXP", "FPA", "FPL", "PSN",
    "PSL", "PBN", "PEL", "PEB", "PPS", "PPL", "PFS", "PTD", "PCX", "PFD", "LGM", "SIGN", "FLOOR",
    "PHG", "WRAP", "MAX", "MIN", "RAND", "USER", "", "IF"};

// Returns 1 for MULTIPLY, 2 for DIVIDE, 0 for the names in the list and 3 for any other name, so
// SIN, for example, gives 3.
int32_t oldCoupling(const std::string& n) {
    if (n == "MULTIPLY") return 1;
    if (n == "DIVIDE") return 2;
    for (const char* z : {"PLUS", "MINUS", "NEGATE", "IF", "MIN", "MAX", "ABS", "EQUAL", "NOTEQUAL",
                          "LTOREQ", "GTOREQ", "LTHAN", "GTHAN", "AND", "OR", "NOT", "SIGN", "FLOOR",
                          "WRAP", "RAND", "PUSHNUM", "PUSHVAR", "NOOP"})
        if (n == z) return 0;
    return 3;
}

// For each of the 70 codes, the test checks the mapping from code to name and back, along with the
// arity, the inline flag and the coupling. The first code past OP_LAST must give an empty name and
// arity -2.
TEST(OperationsTable, LibraryCodesKeepTheirNamesAritiesAndCouplings) {
    ASSERT_EQ(tavops::OP_FIRST, 1001);
    ASSERT_GE(tavops::OP_LAST, 1069);   // operations added since keep the numbers after it
    for (int32_t i = 0; i < 70; ++i) {
        // Entry 0 maps to code 0 and not 1000, because NOOP is 0 and OP_FIRST is 1001.
        const int32_t code = i == 0 ? 0 : 1000 + i;
        EXPECT_STREQ(tavops::opName(code), kOldOps[i].name) << code;
        EXPECT_EQ(tavops::opCode(kOldOps[i].name), code) << code;
        EXPECT_EQ(tavops::opArity(code), kOldOps[i].arity) << code;
        EXPECT_EQ(tavops::opHasInline(code), kOldOps[i].inl) << code;
        EXPECT_EQ(tavops::opCoupling(code), oldCoupling(kOldOps[i].name)) << code;
    }
    EXPECT_STREQ(tavops::opName(tavops::OP_LAST + 1), "");
    EXPECT_EQ(tavops::opArity(tavops::OP_LAST + 1), -2);
}

// A row marked linear is affine in its operands: the loader builds its terms from the values
// at 0 and at each operand 1, so a function marked by mistake would load wrong coefficients.
TEST(OperationsTable, LinearRowsAreAffineInTheirOperands) {
    // The points mix signs and magnitudes, so a term that is nonlinear in any operand moves the
    // result away from the affine prediction.
    const double points[3][4] = {{2.5, -1.25, 4, 0.5}, {-3, 7, 0.125, -2}, {1e3, 1e-3, -6, 9}};
    for (int32_t code = 0; code <= tavops::OP_LAST; ++code) {
        if (!tavops::opLinear(code)) continue;
        // Counted operations, arity -1, are tried with three operands, while an arity of -2 on a
        // linear row fails the assert. k must stay at most 4 to fit the arrays.
        const int32_t k = tavops::opArity(code) == -1 ? 3 : tavops::opArity(code);
        ASSERT_GE(k, 0) << tavops::opName(code);
        double unit[4] = {0, 0, 0, 0}, f0 = 0, fi[4] = {0, 0, 0, 0};
        // f0 is the value at the origin, and fi[i] is the value at unit vector i, so operand i's
        // coefficient is fi[i]-f0. For PLUS, f0=0 and fi={1,1}, so the point (2.5, -1.25) predicts
        // 1.25.
        ASSERT_EQ(tavops::apply(code, unit, k, tavops::Rule::Evaluator, &f0), tavops::Ok);
        for (int32_t i = 0; i < k; ++i) {
            unit[i] = 1;
            ASSERT_EQ(tavops::apply(code, unit, k, tavops::Rule::Evaluator, &fi[i]), tavops::Ok);
            unit[i] = 0;
        }
        for (const auto& a : points) {
            double want = f0, got = 0;
            for (int32_t i = 0; i < k; ++i) want += (fi[i] - f0) * a[i];
            ASSERT_EQ(tavops::apply(code, a, k, tavops::Rule::Evaluator, &got), tavops::Ok);
            // The tolerance is relative, scaled by 1+|want|, so the 1e3 point is judged fairly.
            EXPECT_NEAR(got, want, 1e-12 * (1 + std::fabs(want))) << tavops::opName(code);
        }
    }
    // Pinning known members on both sides keeps the loop from passing vacuously if opLinear
    // returned false for every code.
    for (const char* name : {"PLUS", "MINUS", "NEGATE"}) EXPECT_TRUE(tavops::opLinear(tavops::opCode(name)));
    for (const char* name : {"MULTIPLY", "DIVIDE", "ABS", "IF", "MIN", "MAX", "FLOOR", "WRAP"})
        EXPECT_FALSE(tavops::opLinear(tavops::opCode(name))) << name;
}

TEST(OperationsTable, EngineWordsKeepTheirMnemonicsArityAndInstruction) {
    ASSERT_GE(OPLAST, 80);   // words added since keep the numbers after it
    // The mnemonic table covers words -12 to OPLAST, which is OPLAST+13 entries.
    ASSERT_EQ(NOPCNM, OPLAST + 13);
    for (int32_t c = -12; c <= 80; ++c) {
        EXPECT_STREQ(OPCNAM[c + 12], kOldMnemonics[c + 12]) << c;
        // Only IMPORT and the three gap ranges are illegal between -12 and 80.
        const bool gap = (c >= 14 && c <= 20) || (c >= 23 && c <= 30) || (c >= 46 && c <= 50);
        EXPECT_EQ(oplegal(c), c != IMPORT && !gap) << c;
    }
    EXPECT_FALSE(oplegal(-13));
    EXPECT_FALSE(oplegal(OPLAST + 1));
    // Words 51 to 80 map to the library instruction named in kOldMap, and an empty entry maps to
    // 0. Only SMAX, SMIN and USER carry an inline operand count.
    for (int32_t c = 51; c <= 80; ++c) {
        const std::string want = kOldMap[c - 51];
        EXPECT_EQ(insop(c), want.empty() ? 0 : tavops::opCode(want.c_str())) << c;
        EXPECT_EQ(fninline(c), c == SMAX || c == SMIN || c == USER) << c;
    }
    // The engine word MAX has no library instruction (insop gives 0); the library's MAX is reached
    // through SMAX instead.
    EXPECT_EQ(insop(ADD), tavops::PLUS);
    EXPECT_EQ(insop(OR), tavops::OR);
    EXPECT_EQ(insop(MAX), 0);
    EXPECT_EQ(insop(OPIN), 0);
    // arities as the hand-written switch gave them
    for (int32_t c : {NEGATE, NOT, FABS, FSIN, FCOS, FTAN, FLOG, FEXP, PSN, PSL, LGM, FSIGN, FFLOOR, RAND})
        EXPECT_EQ(oparity(c), 1) << c;
    // Three-operand words include the conditional OPIF.
    for (int32_t c : {PBN, PFS, PFD, OPIF}) EXPECT_EQ(oparity(c), 3) << c;
    EXPECT_EQ(oparity(PHG), 4);
    for (int32_t c : {SMAX, SMIN, USER}) EXPECT_EQ(oparity(c), -1) << c;
    // Every word from ADD to MIN, that is the arithmetic, comparison, logic and binary MAX/MIN
    // words, is binary.
    for (int32_t c = ADD; c <= MIN; ++c) EXPECT_EQ(oparity(c), 2) << c;
    for (int32_t c : {FPA, FPL, PEL, PEB, PPS, PPL, PTD, PCX, WRAP}) EXPECT_EQ(oparity(c), 2) << c;
    // Pushes, OPIN, ENDROW and the gap word 50 all report arity 0.
    for (int32_t c : {int32_t{PUSHN}, int32_t{OPIN}, int32_t{ENDROW}, int32_t{50}}) EXPECT_EQ(oparity(c), 0) << c;
}

}  // namespace

// The compiled model code: word codes, their inline operands, row kinds and mnemonics.
// MODCOD and CNDCOD hold instructions: a code word followed by its operands. The words of the
// @functions come from the FN rows of perva/ops/operations.def; the rest are listed here.
#pragma once
#include <cstdint>

enum OPCODE : int32_t {
    // structural words
    ENDROW = 0, BEGROW = -1, ENDFOR = -2, BEGFOR = -3, ENDCND = -4, BEGCND = -5, GIN = -6,
    ROWNAM = -7, BND = -8, IMPORT = -9, FREE = -10, BIN = -11, STOP = -12,
    // opcodes
    PUSHN = 1, PUSHV = 2, PUSHS = 3, PUSHX = 4, PUSHZ = 5, SETUP = 6, GETNXT = 7, GOTO = 8,
    IFGOTO = 9, POPSET = 10, PSHINF = 11, PSHATX = 12, PSHSTR = 13,
    NEGATE = 21, NOT = 22,
    ADD = 31, SUB = 32, MUL = 33, DIV = 34, POW = 35, CMPEQ = 36, CMPNE = 37, CMPLE = 38,
    CMPGE = 39, CMPLT = 40, CMPGT = 41, AND = 42, OR = 43, MAX = 44, MIN = 45,
    OPIN = 79,
    // the @functions: FABS = 51 ... WRAP = 74, SMAX = 75 ... USER = 78, OPIF = 80, ...
#define OP(...)
#define FN(name, code, arity, inl, coupling, linear, text, token, ename, opcode, ...) ename = opcode,
#include "operations.def"
#undef OP
#undef FN
};

// OPLAST - the highest opcode.
constexpr int32_t OPLAST = [] {
    int32_t last = OPIN;
#define OP(...)
#define FN(name, code, arity, inl, coupling, linear, text, token, ename, opcode, ...) \
    if (opcode > last) last = opcode;
#include "operations.def"
#undef OP
#undef FN
    return last;
}();

// Row kinds, the operand of ENDROW.
enum ROWKND : int32_t { RKMN = -2, RKGT = -1, RKEQ = 0, RKLT = 1, RKMX = 2, RKVT = 3 };

// Mnemonics: entry c + 13 (1-based) names code c, -12..OPLAST; "X" for codes never written.
constexpr int32_t NOPCNM = OPLAST + 13;
extern const char (&OPCNAM)[NOPCNM][9];
// Two characters per row kind k at 1-based position 2(k + 2) + 1.
constexpr char ROWKNM[] = "MNGTEQLTMXVT";

// fninline - true for an @function word followed by its argument count (SMAX, SMIN, USER).
constexpr bool fninline(int32_t c) {
    switch (c) {
#define OP(...)
#define FN(name, code, arity, inl, coupling, linear, text, token, ename, opcode, ...) \
    case opcode: return inl;
#include "operations.def"
#undef OP
#undef FN
    default: return false;
    }
}

// True for a code that the instruction set defines.
bool oplegal(int32_t code);
// Words taken by the instruction at code[0] (the code word and its operands); nwddbl is the
// number of words per double. 1 for an illegal code.
int32_t oplen(const int32_t* code, int32_t nwddbl);

// Compiled model code: the mnemonic table and instruction lengths.
#include "modcod.h"

const char OPCNAM[NOPCNM][9] = {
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

// oplegal - a code that is ever written (IMPORT is refused by every reader).
bool oplegal(int32_t c) {
    if (c < -12 || c > 80 || c == IMPORT) return false;
    return !((c >= 14 && c <= 20) || (c >= 23 && c <= 30) || (c >= 46 && c <= 50));
}

// oplen - the length in words of the instruction that starts at code[0].
int32_t oplen(const int32_t* code, int32_t nwddbl) {
    switch (code[0]) {
    case PUSHN: return 1 + nwddbl;
    case PSHSTR: { int32_t n = code[1] < 0 ? 0 : code[1]; return 2 + (n + 3) / 4; }
    case PUSHS: return 3;
    case PUSHV: case PUSHX: case PUSHZ: case SETUP: case GETNXT: case GOTO: case IFGOTO:
    case PSHATX: case SMAX: case SMIN: case USER: case OPIN: case ENDROW: case ROWNAM:
        return 2;
    default: return 1;
    }
}

// Compiled model code: the mnemonic table and instruction lengths.
#include "modcod.h"

namespace {

struct Mnemonics {
    char name[NOPCNM][9];
};

// NAMED - the mnemonics of the words that are not @functions (those are in operations.def).
struct Named {
    int32_t code;
    const char* name;
};
constexpr Named NAMED[] = {
    {STOP, "STOP"}, {BIN, "BIN"}, {FREE, "FREE"}, {IMPORT, "IMPORT"}, {BND, "BND"},
    {ROWNAM, "ROWNAME"}, {GIN, "GIN"}, {BEGCND, "BEGCND"}, {ENDCND, "ENDCND"},
    {BEGFOR, "BEGFOR"}, {ENDFOR, "ENDFOR"}, {BEGROW, "BEGROW"}, {ENDROW, "ENDROW"},
    {PUSHN, "PUSHN"}, {PUSHV, "PUSHV"}, {PUSHS, "PUSHS"}, {PUSHX, "PUSHX"}, {PUSHZ, "PUSHZ"},
    {SETUP, "SETUP"}, {GETNXT, "GETNEXT"}, {GOTO, "GOTO"}, {IFGOTO, "IFGOTO"},
    {POPSET, "POPSET"}, {PSHINF, "PUSH INF"}, {PSHATX, "PUSH ATX"}, {PSHSTR, "PUSH STR"},
    {NEGATE, "NEGATE"}, {NOT, "NOT"},
    {ADD, "ADD"}, {SUB, "SUB"}, {MUL, "MUL"}, {DIV, "DIV"}, {POW, "POW"}, {CMPEQ, "CMPEQ"},
    {CMPNE, "CMPNE"}, {CMPLE, "CMPLE"}, {CMPGE, "CMPGE"}, {CMPLT, "CMPLT"}, {CMPGT, "CMPGT"},
    {AND, "AND"}, {OR, "OR"}, {MAX, "MAX"}, {MIN, "MIN"},
    {OPIN, "IN"},
#define OP(...)
#define FN(name, code, arity, inl, coupling, linear, text, token, ename, opcode, mnemonic, run) \
    {opcode, mnemonic},
#include "operations.def"
#undef OP
#undef FN
};

// put - a name blank-padded to 8 characters in slot c.
constexpr bool put(Mnemonics& m, int32_t c, const char* name) {
    char* out = m.name[c + 12];
    if (out[0] != 'X' || out[1] != ' ') return false;   // two names for one code
    int32_t k = 0;
    for (; name[k] != '\0'; ++k) {
        if (k == 8) return false;                        // a name longer than 8 characters
        out[k] = name[k];
    }
    for (; k < 8; ++k) out[k] = ' ';
    out[8] = '\0';
    return true;
}

// build - "X" for every code, then the name of every word the code defines.
constexpr Mnemonics build(bool& ok) {
    Mnemonics m{};
    for (auto& n : m.name) {
        n[0] = 'X';
        for (int32_t k = 1; k < 8; ++k) n[k] = ' ';
        n[8] = '\0';
    }
    ok = true;
    for (const Named& n : NAMED) ok = ok && n.code >= -12 && n.code <= OPLAST && put(m, n.code, n.name);
    return m;
}
constexpr bool mnemonicsFit() {
    bool ok = false;
    build(ok);
    return ok;
}
static_assert(mnemonicsFit(), "modcod.cpp or operations.def: two words share an opcode, or a mnemonic is over 8 characters");
constexpr Mnemonics MNEMONICS = [] { bool ok = false; return build(ok); }();

}  // namespace

const char (&OPCNAM)[NOPCNM][9] = MNEMONICS.name;

// oplegal - a code that is ever written (IMPORT is refused by every reader).
bool oplegal(int32_t c) {
    if (c < -12 || c > OPLAST || c == IMPORT) return false;
    return !(OPCNAM[c + 12][0] == 'X' && OPCNAM[c + 12][1] == ' ');
}

// oplen - the length in words of the instruction that starts at code[0].
int32_t oplen(const int32_t* code, int32_t nwddbl) {
    switch (code[0]) {
    case PUSHN: return 1 + nwddbl;
    case PSHSTR: { int32_t n = code[1] < 0 ? 0 : code[1]; return 2 + (n + 3) / 4; }
    case PUSHS: return 3;
    case PUSHV: case PUSHX: case PUSHZ: case SETUP: case GETNXT: case GOTO: case IFGOTO:
    case PSHATX: case OPIN: case ENDROW: case ROWNAM:
        return 2;
    default: return fninline(code[0]) ? 2 : 1;
    }
}

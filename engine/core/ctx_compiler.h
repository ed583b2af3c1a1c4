// Compiler state of the context record: name tables, set tables, compiled code, literal pools,
// and the evaluation stacks that set conditions are run on.
#pragma once
#include <cstdint>

struct TVRTYPE;

// The generator's numeric evaluation of code positions start..end of the code block hcode
// (ROWVAL): set generation runs set conditions on it.
using CodeEval = void (*)(int32_t* wa, TVRTYPE& ctx, int32_t hcode, int32_t start, int32_t end,
                          int32_t& status, double& acc);

constexpr int32_t NAMWID = 32;     // characters of a name
constexpr int32_t KXNCAP = 48;     // index names open in one statement
constexpr int32_t MXTUPL = 64;     // largest member tuple (candidate tuple size)
constexpr int32_t OPSCAP = 256;    // operand stack entries
constexpr int32_t IXSCAP = 60;     // index slots
constexpr int32_t LPSCAP = 80;     // set-loop stack words (20 loops of 4)

struct CtxCompiler {
    // (the model tables' handles, counts and capacities are in ctx_model.h)
    // --- compiler-owned ---
    CodeEval ROWEVL;                         // the generator's ROWVAL (handed over by INIT)
    char KXNAME[KXNCAP][NAMWID];             // index names of the open loops (count NKXNAM)
    int32_t HARGTX, NARGTX, ARGCAP;          // argument texts of one interface call
    int32_t HARGEN, ARGECP, NTXTLIT;         // their end positions
    int32_t CNDTUP[MXTUPL];                  // candidate tuple of a set condition
    // --- evaluation stacks (OPSTK) ---
    int32_t IP;
    int32_t OPDEP, IXDEP, LPDEP;             // operand depth, index depth, set-loop words
    double OPVAL[OPSCAP];
    int32_t OPKND[OPSCAP];                   // -1 constant, v > 0 variable v, 0 expression
    int32_t IXSLOT[IXSCAP];
    int32_t LPSTK[LPSCAP];
};

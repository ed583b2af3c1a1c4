// The executor: runs the compiled code of one expression over the sets and stores its rows.
#pragma once
#include <cstdint>
#include "core/context.h"

// Executor statuses above 0 (0 and -1 are success: -1 when an unknown variable was met).
enum : int32_t {
    XSWARN = 1, XSSUBS = 2, XSDECL = 3, XSFAULT = 4, XSARITH = 5, XSFULL = 8, XSNOGEN = 9,
    XSHALT = 10, XSBBIG = 11, XSBCONF = 12, XSDEEP = 13, XSMEM = 14, XSOBJ2 = 15, XSIN = 16
};
constexpr int32_t XMAXLV = 32;   // @FOR levels of one expression

// XECUTES - executes MODCOD positions first .. iend in pass ipass (arguments as described with
// the structural analyser's call). status 4 is an internal fault already reported (9999).
void XECUTES(int32_t* wa, TVRTYPE& ctx, int32_t* code, int32_t& first, int32_t& iend,
             int32_t& cnddep, int32_t& incomp, int32_t& numdef, int32_t& nailrw, int32_t& hmark,
             int32_t& hlist, int32_t& nlist, int32_t& rowcst, int32_t& rowname, int32_t& warnfl,
             int32_t& objrow, int32_t& ipass, int32_t& status);

// Set-loop mechanics shared with the row evaluator. Each returns 0 or XSFULL.
int32_t loopsetup(int32_t* wa, TVRTYPE& ctx, int32_t s, const int32_t* next = nullptr, int32_t avail = 0);
// Advances the innermost loop; false when its members are used up.
bool loopnext(int32_t* wa, TVRTYPE& ctx);
void looppop(TVRTYPE& ctx);
// True when the top max(d, 1) operand values name a member of set s (whatever its attributes).
bool inmember(int32_t* wa, TVRTYPE& ctx, int32_t s);
// Writes message 85 with the three depths (a stack of the evaluation stacks is full).
void stackfull(int32_t* wa, TVRTYPE& ctx);
// Writes message 9999 naming the routine that met an illegal code.
void illegalcode(int32_t* wa, TVRTYPE& ctx, const char* routine, int32_t code);

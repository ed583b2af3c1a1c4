// Data-section loaders: members of a set from a name list, values into the variable table,
// @POINTER input from the host, and @TEXT input files.
#pragma once
#include <cstdint>
#include "core/context.h"

// Names f .. f + m - 1 of the name block (32 characters each) become the members of set s.
// status 0; 1 no memory, 2 the set has members, 3 count not a multiple of the dimension,
// 4 a member outside its primitive set or the parent sets, 5 generation failed.
void SETMEM(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t hnam, int32_t f, int32_t m, int32_t& status);
void PUTVAL(int32_t* wa, TVRTYPE& ctx, int32_t pos, double value, int32_t fix);
void PUTATV(int32_t* wa, TVRTYPE& ctx, int32_t item, int32_t form, const double* values, int32_t fix);
void ASGVAL(int32_t* wa, TVRTYPE& ctx, int32_t hval, int32_t hitem, int32_t hkind, int32_t n, int32_t fix,
            int32_t start);
// status 0; 1 bad arguments or the host refused, 2 no memory, 3 items of different owning sets.
void PTRINP(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t hargen, int32_t hargtx, int32_t ntxt,
            int32_t hitem, int32_t hkind, int32_t hval, int32_t& status);
// Reads an @TEXT file: n items per record, expected token count e (2147483640: open).
// hval and hnam are grown as needed and trimmed to what was read. status 0; 1 not opened,
// 2 read error, 3 bad token, 4 wrong count, 5 too many tokens, 6 no memory.
void RDDATF(int32_t* wa, TVRTYPE& ctx, const char* file, int32_t n, int32_t e, int32_t hcolk,
            int32_t& hval, int32_t& hnam, int32_t& ntok, int32_t& status);

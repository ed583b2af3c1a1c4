// Set members: generation of derived sets, membership tests, member names from data.
#pragma once
#include <cstdint>
#include "core/context.h"

void GENSET(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t& err);
int32_t ISGENS(int32_t* wa, TVRTYPE& ctx, int32_t s);
void GENCHD(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t& err);
int32_t CHDUND(int32_t* wa, TVRTYPE& ctx, int32_t s);
int32_t INSETD(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t q);
int32_t INSET(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t q);
int32_t SETEMP(int32_t* wa, TVRTYPE& ctx, int32_t s);
void FNDMBR(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t s, int32_t& ordinal);
void NRMNAM(char* text, int32_t& len, int32_t limit, int32_t flags, int32_t& changed);
void NRMMBR(char* text, int32_t& len, int32_t flags);

// Column kinds of a data statement that lists members.
enum : int32_t { COLNEW = 4, COLOLD = 5 };
// One data statement's columns: kind, set being defined, primitive set (name columns) or
// attribute (value columns), and for value columns the element position and stride (set here
// when the statement defines the members, else given by the caller).
struct MEMCOLS {
    const int32_t* kind;
    const int32_t* set;
    const int32_t* obj;
    int32_t* pos;
    int32_t* stride;
};
// names: 32-character blank-padded entries in record order; values likewise.
void ADDMEMS(int32_t* wa, TVRTYPE& ctx, MEMCOLS cols, char* names, const double* values, int32_t nrec,
             int32_t ncol, int32_t fix, int32_t start, int32_t& err);
// Takes n attribute elements from the top of the variable tables for set s (INANTR(s) set).
bool takeatt(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t n);

// The solver instruction list of the scalar model: postfix code over a number table and the
// solver's columns, per-row starts and lengths, row types, column types and bounds; the
// builders that write it and the dumps that print it.
#pragma once
#include <cstdint>
#include <vector>
#include "core/context.h"

// Statuses of the scalarisation and the row translator.
enum : int32_t {
    SCOK = 0, SCWMEM = 1, SCSTACK = 2, SCLOOPS = 3, SCSLOTS = 4, SCARITH = 5, SCHMEM = 6,
    SCFAULT = 7,  // an internal fault of a row, already reported as message 9999
    SCHALT = 8    // interrupted: the CHKINT flag is in GENHLT
};

// True when the list's arrays live on the process heap (bit 0 of CHPFLG).
inline bool insheap(const TVRTYPE& ctx) { return (ctx.CHPFLG & 1) != 0; }

// PSHINS - appends one word to the instruction list; the caller has made room.
void PSHINS(int32_t* wa, TVRTYPE& ctx, int32_t code);
// PSHNUM - appends a number to the number table and its 0-based index to the instruction list.
// status 0, 1 (work array) or 2 (heap).
void PSHNUM(int32_t* wa, TVRTYPE& ctx, double value, int32_t& status);
// RSVINS - makes room for n more instruction words. status 0, 1 or 2.
void RSVINS(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& status);
// insgrow - resizes the instruction list to cap words; 0, 1 (work array) or 2 (heap).
int32_t insgrow(int32_t* wa, TVRTYPE& ctx, int32_t cap);
// numgrow - resizes the number table to cap entries; 0, 1 or 2.
int32_t numgrow(int32_t* wa, TVRTYPE& ctx, int32_t cap);
// FREINS - releases the instruction list and the number table; counts and capacities 0.
void FREINS(int32_t* wa, TVRTYPE& ctx);
// FRESCL - releases every array of the instruction list.
void FRESCL(int32_t* wa, TVRTYPE& ctx);

// Readers of the list (1-based, in either storage).
int32_t insget(int32_t* wa, const TVRTYPE& ctx, int32_t k);
double numget(int32_t* wa, const TVRTYPE& ctx, int32_t k);
char rowtyp(int32_t* wa, const TVRTYPE& ctx, int32_t r);
char coltyp(int32_t* wa, const TVRTYPE& ctx, int32_t j);
double collow(int32_t* wa, const TVRTYPE& ctx, int32_t j);
double colupp(int32_t* wa, const TVRTYPE& ctx, int32_t j);
// Writers of the row types and of one column's type and bounds.
void putrowtyp(int32_t* wa, TVRTYPE& ctx, int32_t r, char t);
void putcol(int32_t* wa, TVRTYPE& ctx, int32_t j, char t, double lo, double up);
// Sizes the row-type array to n entries, or the column-type and bound arrays; 0, 1 or 2.
int32_t rowtypsize(int32_t* wa, TVRTYPE& ctx, int32_t n);
int32_t colsize(int32_t* wa, TVRTYPE& ctx, int32_t n);
int32_t rowsta(int32_t* wa, const TVRTYPE& ctx, int32_t r);
int32_t rowlen(int32_t* wa, const TVRTYPE& ctx, int32_t r);

// SCALARIZEMODEL - builds the instruction list from the explicit rows and variables.
void SCALARIZEMODEL(int32_t* wa, TVRTYPE& ctx, int32_t& status);
// SCLVAR - column types, bounds and the integer-column count. status 0, 1 or 2.
void SCLVAR(int32_t* wa, TVRTYPE& ctx, int32_t& status);
// A variable the structural analyser fixed from a row linear in it, at a root that the
// division of the row's constant by its coefficient rounded: the rows that read it are given
// that division (num / den), so that the solver counts what the quotient and the constant's
// own decimals rounded off, as it does for a constant of the model. on: written so.
struct FixedQuotient {
    double num = 0, den = 0;
    bool on = false;
};

// SCLSET - loads the row's index values and appends the row's code (the fixed variables
// of quotients written as their divisions).
void SCLSET(int32_t* wa, TVRTYPE& ctx, int32_t row, int32_t& status,
            const std::vector<FixedQuotient>* quotients = nullptr);
// SCLROW - translates the row's compiled code from start to its ENDROW (end is not used).
void SCLROW(int32_t* wa, TVRTYPE& ctx, int32_t start, int32_t end, int32_t& status,
            const std::vector<FixedQuotient>* quotients = nullptr);

// DMPSCL - prints the whole instruction list; DMPROW its raw words; DMPINS the instructions
// in words start+1 .. start+length.
void DMPSCL(int32_t* wa, TVRTYPE& ctx);
void DMPROW(int32_t* wa, TVRTYPE& ctx);
void DMPINS(int32_t* wa, TVRTYPE& ctx, int32_t start, int32_t length);

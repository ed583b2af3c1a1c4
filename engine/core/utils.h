// Small engine utilities: name builders for reports, a heap sort of integer tuples, the name
// hash, text helpers, and the file helpers over stream ids (streams.h).
#pragma once
#include <cstdint>
#include "context.h"

// Name builders.
void SQZNAM(char* name, int32_t& length, int32_t& shortened);
void NUMNAM(TVRTYPE& ctx, const char* prefix, int32_t width, int32_t number, char* result);

// Heap sort of index vectors by n-integer tuples. Offsets and the elements of order are 1-based
// positions in the key arrays (position p is keys[p - 1]); order(1..count) is order[0..count-1].
int32_t CMPTUP(const int32_t* a, int32_t offa, const int32_t* b, int32_t offb, int32_t n);
void HEAPBD(int32_t count, int32_t n, int32_t* order, const int32_t* keys);
void HEAPPP(int32_t count, int32_t n, int32_t* order, const int32_t* keys);

// Hash of a NUL-terminated name into 1..size.
int32_t HASHNM(const char* text, int32_t size);

// Text helpers.
int32_t LENSTR(const char* text);
void CATINT(char* text, int32_t number);
void CCUTBL(char* text);
int32_t CSTRCM(const char* a, const char* b);
int32_t LENTRM(const char* line);        // a 200-character line without its trailing blanks
int32_t ISNAN(double x);                 // true (all bits) for NaN and the infinities
// PRTNUM - the label and the number on the unit, in a form chosen by its magnitude.
void PRTNUM(TVRTYPE& ctx, int32_t unit, const char* label, double value);

// File helpers. Names are used exactly as given; streams are ids, 0 for none.
int32_t CFOPNM(const char* name, const char* mode);
void CFOPEN(const char* name, int32_t& stream, int32_t& err);
void CFCLOS(int32_t stream);
void CFCLS2(int32_t stream);
int32_t CFGETS(char* buf, int32_t n, int32_t stream);
int32_t CFEOF(int32_t stream);
int32_t CPUTLN(const char* text, int32_t stream);
int32_t CEXIST(const char* name);
// Full path of name (made absolute against the working directory, "." and ".." resolved,
// symbolic links of the existing part followed) into result of n characters with its NUL;
// 0 on success, 1 when the name cannot be expanded or does not fit (result is then empty).
int32_t CFULLP(char* result, const char* name, int32_t n);
int32_t SAMEPTH(const char* name1, const char* name2, int32_t& err);

// Position of generated row r among the solver's rows, -1 when it has none.
int32_t ROWPOS(int32_t* wa, TVRTYPE& ctx, int32_t row);

// The model text store MODTXT: the current model text as lines in memory blocks, its hand-over
// from the host, and the host's queries for single lines and for names.
//
// Line table (integers): entry i is the position of line i's first character in the character
// block; entry count + 1 is the characters stored + 1. The line-flag table is kept at the line
// table's capacity. Lines hold no line-end characters.
#pragma once
#include <cstdint>
#include "core/context.h"

// Replace the store with the host's NUL-terminated text (size: the host buffer's size) unless
// the text equals the stored one. Lines end at CR LF, LF or CR.
TAVRO_EXPORT void LOADMODEL(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t& size);
// Append line n and CR LF after the first pos characters of buf; pos is advanced.
TAVRO_EXPORT void GTLINE(int32_t* wa, TVRTYPE& ctx, int32_t& n, int32_t& pos, char* buf);
// Name number index of the row names, attributes or scalar variables: its 32 characters into
// buf and len := position of its last non-blank; len 0 and buf untouched when out of range.
TAVRO_EXPORT void GTROWN(int32_t* wa, TVRTYPE& ctx, int32_t& index, char* buf, int32_t& len);
TAVRO_EXPORT void GTATTR(int32_t* wa, TVRTYPE& ctx, int32_t& index, char* buf, int32_t& len);
TAVRO_EXPORT void GTSCLR(int32_t* wa, TVRTYPE& ctx, int32_t& index, char* buf, int32_t& len);

// True (all bits set) in equal when the host's text equals the stored text, line ends of any
// kind and one trailing line end on either side aside.
void CMPMOD(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t size, int32_t& equal);
// Number of characters of line n (0 for a line out of range) and a pointer to its first one.
int32_t modline(int32_t* wa, const TVRTYPE& ctx, int32_t n, const char*& chars);

// Lexical conversions: names, real numbers and integers read from texts; integers to text.
#pragma once
#include <cstdint>
#include "core/context.h"

// NOLUCK values of the number readers.
enum : int32_t { NUMOK = 0, NUMNONE = 1, NUMRANGE = 2 };
// The largest exponent that the number readers take: a larger one counts as this (1E40 reads as
// 1E32, 1E-40 as 1E-32).
constexpr int32_t NUMEXP = 32;
// The magnitudes (0 aside) whose exponent form 0.dddE+xx keeps an exponent that the readers take:
// from NUMTINY up to, not including, NUMBIG.
constexpr double NUMBIG = 1e32, NUMTINY = 1e-32;

void ENKODE(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t& pos, int32_t end, int32_t linval,
            char* name, int32_t& len);
void TXT2NM(TVRTYPE& ctx, const char* text, int32_t& pos, int32_t end, int32_t& noluck, double& value);
// Reads from block (element 1 at block[0]) when fromblk is non-zero, else from text.
void SCNNUM(TVRTYPE& ctx, const char* text, const unsigned char* block, int32_t& pos, int32_t end,
            int32_t noexp, int32_t& noluck, int32_t fromblk, double& value);
void TXT2INT(TVRTYPE& ctx, const char* text, int32_t& pos, int32_t end, int32_t& noluck, int32_t& ival);
void INT2TX(int32_t n, char* text, int32_t& len);

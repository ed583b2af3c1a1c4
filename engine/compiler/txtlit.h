// Text-literal pools: NUL-terminated texts back to back in a character block, each known by
// the position of its first character.
#pragma once
#include <cstdint>
#include "core/context.h"

// Appends n characters and a NUL; the new text starts at used + 1 (before the call).
// status 0, 1 corrupt counts, 2 the block could not grow.
void ADDTXT(int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& used, int32_t& cap, const char* text,
            int32_t n, int32_t& status);
// Copies the text at start, its NUL included, into buf (at most buflen characters with the NUL;
// a longer text is cut); len is the number of characters before the NUL.
void GETTXT(int32_t* wa, TVRTYPE& ctx, int32_t handle, int32_t start, char* buf, int32_t buflen,
            int32_t& len);

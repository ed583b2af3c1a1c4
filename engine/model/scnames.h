// Names of the scalar model's columns and rows, as the reports, the messages, the analyser's
// traces and the solver library see them. Kept apart from the compiled-code header, whose
// row-name word has the same name as ROWNAM.
#pragma once
#include <cstdint>
#include "core/context.h"

// COLNAM, ROWNAM - the column's or row's name into text (at most len characters; len := the
// count written).
void COLNAM(int32_t* wa, TVRTYPE& ctx, int32_t element, char* text, int32_t& len);
void ROWNAM(int32_t* wa, TVRTYPE& ctx, int32_t row, char* text, int32_t& len);
// PADNAM - an 8-character name: the prefix, zeros, and the number's digits ending in column 8.
void PADNAM(TVRTYPE& ctx, const char* prefix, int32_t plen, double number, char* text);

// gnrnam - the name of generated row r (the reports number rows from 2 when the model has no
// objective row).
inline void gnrnam(int32_t* wa, TVRTYPE& ctx, int32_t r, char* text, int32_t& len) {
    int32_t i = ctx.OBJROW > 0 ? r : r + 1;
    ROWNAM(wa, ctx, i, text, len);
}

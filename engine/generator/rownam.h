// The name of a generated row, written by the solve side; the analyser's traces use it.
// Kept apart from the compiled-code header, whose row-name word has the same name.
#pragma once
#include <cstdint>
#include "core/context.h"

// ROWNAM - the row's name into text (at most len characters; len := the count written).
void ROWNAM(int32_t* wa, TVRTYPE& ctx, int32_t row, char* text, int32_t& len);

// gnrnam - the name of generated row r (the reports number rows from 2 when the model has no
// objective row).
inline void gnrnam(int32_t* wa, TVRTYPE& ctx, int32_t r, char* text, int32_t& len) {
    int32_t i = ctx.OBJROW > 0 ? r : r + 1;
    ROWNAM(wa, ctx, i, text, len);
}

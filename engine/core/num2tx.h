// Compact text of a number's magnitude for generated names and reports.
#pragma once
#include <cstdint>
#include "core/context.h"

// Writes |x| with at most 7 significant digits right-aligned into the 15-character field text
// (its last character is text[14]) and returns the number of characters written (1 to 13).
// Magnitudes from 9999999 on take the exponent form 0.dddddddE+xx without the zeros at the end
// of the digits; infinity and NaN give five overflow characters "*".
int32_t NUM2TX(TVRTYPE& ctx, double x, char* text);

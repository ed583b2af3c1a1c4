// Compact text of a number's magnitude for generated names and reports.
#pragma once
#include <cstdint>
#include "core/context.h"

// Writes |x| with at most 7 significant digits right-aligned into the 15-character field text
// (its last character is text[14]) and returns the number of characters written (1 to 8).
// Magnitudes from 9999999 on, and NaN, give five overflow characters "*".
int32_t NUM2TX(TVRTYPE& ctx, double x, char* text);

// ops_translate.h - the value of an instruction when the row translator folds it on known
// numbers: every argument outside an operation's domain is an arithmetic error.
#pragma once
#include <cstdint>
#include "tavops.h"

namespace tavops {

// translate - the value of code (an instruction code that a row may hold) on n operands, first
// pushed first, in the operands' model order. Ok with the value in result; Domain with a
// measure of the violation in result; Unavailable for codes it does not fold (USER, PUSHNUM,
// PUSHVAR and the codes rows never hold).
Status translate(int32_t code, const double* args, int32_t n, double* result);

}  // namespace tavops

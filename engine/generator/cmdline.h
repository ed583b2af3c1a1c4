// The answer to a question on the command line: the prompt, the end of input, and readers of a
// sign and a number. The generator asks its questions with them; the command readers build on
// them (positions and lengths are those of CMDLIN).
#pragma once
#include <cstdint>
#include "core/context.h"

// PRMPT - the answer to a question: the next word of the command line, or a new line read with
// the prompt (nunits two-character units). mode as GETLIN's.
void PRMPT(TVRTYPE& ctx, const char* prompt, int32_t nunits, int32_t mode = 1);
// True when the line just read is the QUIT that the host's exit request gives; questions and
// model entry end on it so that the interpreter can obey it.
bool QUITLN(const TVRTYPE& ctx);
// RDSIGN - an optional sign after blanks: +1 or -1 with the position moved past it, else 0.
void RDSIGN(TVRTYPE& ctx, double& sign);
// RDREAL - a number at the read position; status 0 with the position on its last character,
// else status > 0, value 0 and the position unchanged.
void RDREAL(TVRTYPE& ctx, int32_t& status, double& value);

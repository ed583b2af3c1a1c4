// LINKTOTAVR - the host's window onto single fields of the engine's state, by link code.
#pragma once
#include <cstdint>
#include "context.h"

// Reads (flag other than 1) or sets (flag 1) the field of a link code. Integer fields travel in
// ival, 4-byte real fields as doubles in rval. An invalid code raises message 9999.
TAVRO_EXPORT void LINKTOTAVR(int32_t* wa, TVRTYPE& ctx, int32_t& flag, int32_t& code, double& rval,
                             int32_t& ival);

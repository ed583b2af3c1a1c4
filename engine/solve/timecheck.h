// The solve clock and the time-limit test of the progress poll.
#pragma once
#include <cstdint>
#include "core/context.h"

// Takes the solve clock's start reading (GENSTART) together with its monotonic twin.
void STRCLK(TVRTYPE& ctx);
// True (all bits) when TIMLIM is positive and more than TIMLIM seconds have passed since the
// start reading; the scratch word is not read.
int32_t TIMCHK(TVRTYPE& ctx, int32_t& scratch);

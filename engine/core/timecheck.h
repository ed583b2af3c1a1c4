// The solve clock and the time-limit test of the progress poll.
#pragma once
#include <cstdint>
#include <functional>
#include "core/context.h"

// Takes the solve clock's start reading (GENSTART) together with its monotonic twin.
void STRCLK(TVRTYPE& ctx);
// True (all bits) when TIMLIM is positive and more than TIMLIM seconds have passed since the
// start reading; the scratch word is not read.
int32_t TIMCHK(TVRTYPE& ctx, int32_t& scratch);
// The answer of a solver call-back after the host has set the interrupt slot: nonzero asks the
// library to stop, for the user's request or for the run's time limit.
int32_t SLVSTP(TVRTYPE& ctx);
// The CHKINT flag of a stop asked through a solver call-back: 1 the user's interrupt, 2 the
// run's time limit.
int32_t SLVHLT(TVRTYPE& ctx);
// USRINT - the user's interrupt request, as the host hands it back with the status record
// (the host clears it at its next command line, the windowed host when a solve starts).
bool USRINT(TVRTYPE& ctx);
// INTMARK - notes, as a command begins, whether the user's interrupt already stands: one left by
// earlier work (inside a command file nothing clears it) is not for this command.
void INTMARK(TVRTYPE& ctx);
// WAITSTOP - the poll of a writer's wait for another writer's lock (see strm_open_replace): true
// once the user's interrupt comes during the command that writes, whenever in it; a request that
// stood when the command began never ends the wait, nor does a signal that ends the run (STOPSG),
// which lets the files being written be finished first.
std::function<bool()> WAITSTOP(TVRTYPE& ctx);

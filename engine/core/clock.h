// Clocks and the interrupt poll.
#pragma once
#include <cstdint>
#include "context.h"

void GETCSC(int32_t& time);          // time of day in hundredths of a second
void GETSEC(double& seconds);        // time of day in seconds (hundredths times the 4-byte real 0.01)
// Hundredths to seconds as GETSEC converts them: times the 4-byte real 0.01 (1 s reads 0.9999999776482582).
inline double csec_to_sec(int32_t cs) { return static_cast<double>(cs) * static_cast<double>(0.01f); }
void GETDAY(int32_t& day);           // today's day number
void DAYNUM(int32_t day, int32_t month, int32_t year, int32_t& daynum, int32_t& weekday);
// Progress report to the host and interrupt poll; result 1 when the time limit has passed.
TAVRO_HOSTLAYER int32_t CHKINT(TVRTYPE& ctx, int32_t item, int32_t value, int32_t& interrupt);
// The interrupt poll of a long loop: CHKINT at every LOOPSTEP-th step counted in steps; the
// CHKINT flag (1 the user, 2 the time limit), or 0 between polls.
constexpr int32_t LOOPSTEP = 4096;
int32_t LOOPPOLL(TVRTYPE& ctx, int32_t& steps, int32_t item, int32_t value);
inline int32_t LOOPCK(TVRTYPE& ctx, int32_t& steps, int32_t item, int32_t value) {
    return ++steps < LOOPSTEP ? 0 : LOOPPOLL(ctx, steps, item, value);
}
// WINPMP - the host's waiting messages (WINDOZ) once the last pump is PUMPMS old, so that a
// loop may call it at every step; true when it pumped (an interrupt may have been asked for).
// PMPCLK is its reading of the clock, every PMPSTR-th call.
constexpr int64_t PUMPMS = 100;
bool PMPCLK(TVRTYPE& ctx);
inline bool WINPMP(TVRTYPE& ctx) { return --ctx.PMPCNT > 0 ? false : PMPCLK(ctx); }
// Monotonic elapsed time in hundredths of a second, for time limits and timing.
int64_t monotonic_csec();

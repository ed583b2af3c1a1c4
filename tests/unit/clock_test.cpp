// Clocks, day numbers, the interrupt poll and the time-limit test.
#include <gtest/gtest.h>
#include <ctime>
#include "core/ctx_params.h"
#include "core/status.h"
#include "testhost.h"
#include "core/clock.h"
#include "core/timecheck.h"

TEST(Clock, DayNumbers) {
    struct Case { int32_t d, m, y, day, weekday; };
    const Case cases[] = {
        {1, 3, 1800, 1, 6},          // Saturday
        {17, 4, 2003, 74192, 4},     // Thursday
        {29, 2, 2000, 73049, 2},     // Tuesday
        {1, 3, 2000, 73050, 3},
        {28, 2, 1900, 36524, 3},
        {1, 1, 1800, -58, 3},        // days before the epoch still count
        {31, 12, 2026, 82851, 4},
    };
    for (const Case& k : cases) {
        int32_t dn = -1, wd = -1;
        DAYNUM(k.d, k.m, k.y, dn, wd);
        EXPECT_EQ(dn, k.day) << k.d << "." << k.m << "." << k.y;
        EXPECT_EQ(wd, k.weekday) << k.d << "." << k.m << "." << k.y;
    }
}

TEST(Clock, ImpossibleDatesGiveZero) {
    struct Case { int32_t d, m, y; };
    const Case cases[] = {{29, 2, 1900}, {1, 13, 2000}, {1, 0, 2000}, {1, 1, 1799}, {31, 4, 2003}, {30, 2, 2000}};
    for (const Case& k : cases) {
        int32_t dn = -1, wd = 42;
        DAYNUM(k.d, k.m, k.y, dn, wd);
        EXPECT_EQ(dn, 0) << k.d << "." << k.m << "." << k.y;
        EXPECT_EQ(wd, 42);   // left alone
    }
}

TEST(Clock, SecondsUseTheFourByteFactor) {
    EXPECT_EQ(csec_to_sec(100), 0.9999999776482582);
    EXPECT_EQ(csec_to_sec(0), 0.0);
    double s = -1;
    GETSEC(s);
    EXPECT_GE(s, 0.0);
    EXPECT_LT(s, 86400.0);
}

TEST(Clock, TimeOfDayAndToday) {
    int32_t cs = -1;
    GETCSC(cs);
    EXPECT_GE(cs, 0);
    EXPECT_LE(cs, 8639999);
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    int32_t want = 0, wd = 0, day = 0;
    DAYNUM(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, want, wd);
    GETDAY(day);
    EXPECT_LE(std::abs(day - want), 1);   // the test may straddle midnight
}

TEST(Clock, MonotonicNeverStepsBack) {
    int64_t a = monotonic_csec(), b = monotonic_csec();
    EXPECT_LE(a, b);
}

TEST(Clock, PollPassesTheItemAndTheHostsInterrupt) {
    testhost::reset();
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    parwrk(c).TIMLIM = 0;
    c.HOSTWD = 3;
    int32_t intr = -1;
    EXPECT_EQ(CHKINT(c, -2, 57, intr), 0);
    EXPECT_EQ(intr, 0);
    testhost::state().interrupt = 1;
    STRCLK(c);
    c.GENMON -= 100000;   // long ago; no limit though
    EXPECT_EQ(CHKINT(c, 1, 9, intr), 0);
    EXPECT_EQ(intr, 1);
    ASSERT_EQ(testhost::state().stsgnc_calls.size(), 2u);
    EXPECT_EQ(testhost::state().stsgnc_calls[0], std::make_pair(-2, 57));
}

TEST(Clock, TimeLimitUsesTheMonotonicClock) {
    testhost::reset();
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    parwrk(c).TIMLIM = 5;
    int32_t intr = -1, scratch = 0;
    STRCLK(c);
    EXPECT_EQ(CHKINT(c, 0, 0, intr), 0);
    EXPECT_EQ(intr, 0);
    // the wall clock was set back: the reading falls below the last one
    c.CLKLST = 8639999;
    EXPECT_EQ(TIMCHK(c, scratch), LFALSE);
    EXPECT_EQ(c.CLKDAY, 8640000);   // the record of midnights still moves on
    // six seconds have passed on the monotonic clock
    c.GENMON -= 600;
    EXPECT_EQ(TIMCHK(c, scratch), LTRUE);
    EXPECT_EQ(CHKINT(c, 0, 0, intr), 1);
    EXPECT_EQ(intr, 2);
}

// The solver call-backs stop the library for the user's request and for the run's time limit,
// which counts from the start of generation; the stop is told apart afterwards.
TEST(Clock, SolverStopAnswer) {
    testhost::reset();
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    STRCLK(c);
    EXPECT_EQ(SLVSTP(c), 0);            // no limit, no request
    c.SLVSTI[SSINTR] = 1;
    EXPECT_EQ(SLVSTP(c), -1);
    c.SLVSTI[SSINTR] = 0;
    parwrk(c).TIMLIM = 5;
    EXPECT_EQ(SLVSTP(c), 0);
    c.GENMON -= 600;                    // six seconds since generation started
    EXPECT_NE(SLVSTP(c), 0);
    EXPECT_EQ(SLVHLT(c), 2);            // the stop was the time limit's
    c.SLVSTI[SSINTR] = 1;
    EXPECT_EQ(SLVHLT(c), 1);            // the user's request counts first
}

TEST(Clock, StartReadingTakenWithTheTimeOfDayAlone) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    parwrk(c).TIMLIM = 5;
    int32_t scratch = 0;
    GETCSC(c.GENSTART);   // what a generator that knows only GETCSC does
    EXPECT_EQ(TIMCHK(c, scratch), LFALSE);
    EXPECT_EQ(c.GENMST, c.GENSTART);
    c.GENMON -= 501;
    EXPECT_EQ(TIMCHK(c, scratch), LTRUE);
}

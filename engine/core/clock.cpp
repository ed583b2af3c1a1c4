// Wall-clock readings (time of day, day number), the monotonic clock and the interrupt poll.
#include "clock.h"
#include <chrono>
#include <ctime>
#include "hostcb.h"
#include "core/timecheck.h"

namespace {
// The local date and time, with hundredths of a second.
void localnow(std::tm& t, int32_t& hundredths) {
    std::timespec ts{};
    std::timespec_get(&ts, TIME_UTC);
    std::time_t s = ts.tv_sec;
    localtime_r(&s, &t);
    hundredths = static_cast<int32_t>(ts.tv_nsec / 10000000);
}
}  // namespace

// GETCSC - the time of day in hundredths of a second (0 .. 8639999).
void GETCSC(int32_t& time) {
    std::tm t{};
    int32_t cs = 0;
    localnow(t, cs);
    int32_t sec = t.tm_sec > 59 ? 59 : t.tm_sec;   // a leap second stays within the day
    time = ((t.tm_hour * 60 + t.tm_min) * 60 + sec) * 100 + cs;
}

// GETSEC - the time of day in seconds: hundredths times the 4-byte real 0.01, so 1 s reads
// 0.9999999776482582.
void GETSEC(double& seconds) {
    int32_t cs = 0;
    GETCSC(cs);
    seconds = csec_to_sec(cs);
}

// GETDAY - today's day number.
void GETDAY(int32_t& day) {
    std::tm t{};
    int32_t cs = 0;
    localnow(t, cs);
    int32_t wd = 0;
    DAYNUM(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, day, wd);
}

// DAYNUM - day number of a Gregorian date counted from 1 March 1800 = 1, and its weekday
// (1 Monday .. 7 Sunday). An impossible month or day, or a year before 1800, gives 0.
void DAYNUM(int32_t day, int32_t month, int32_t year, int32_t& daynum, int32_t& weekday) {
    static constexpr int32_t T[13] = {0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337, 365};
    if (month > 12 || month < 1 || year < 1800) { daynum = 0; return; }
    int32_t y = year - 1800 - (month <= 2 ? 1 : 0);
    int32_t m = month - 2;
    if (m <= 0) m += 12;
    int32_t len = T[m] - T[m - 1];
    if (day > len) {
        bool leap = (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
        if (!(month == 2 && day == 29 && leap)) { daynum = 0; return; }
    }
    daynum = 365 * y + T[m - 1] + day + y / 4 - y / 100 + (y + 200) / 400;
    weekday = (daynum + 4) % 7 + 1;
    if (weekday < 1) weekday += 7;
}

// CHKINT - hands a progress item to the host's status window and polls for an interrupt;
// interrupt 2 and result 1 when the time limit has passed.
int32_t CHKINT(TVRTYPE& ctx, int32_t item, int32_t value, int32_t& interrupt) {
    interrupt = 0;
    STSGNC(&ctx.HOSTWD, &item, &value, &interrupt);
    int32_t scratch = 0;
    if (TIMCHK(ctx, scratch) & 1) {
        interrupt = 2;
        return 1;
    }
    return 0;
}

// LOOPPOLL - LOOPCK's every LOOPSTEP-th step: CHKINT, so that a loop of cheap steps pays next
// to nothing for staying interruptible.
int32_t LOOPPOLL(TVRTYPE& ctx, int32_t& steps, int32_t item, int32_t value) {
    steps = 0;
    int32_t interrupt = 0;
    CHKINT(ctx, item, value, interrupt);
    return interrupt > 0 ? interrupt : 0;
}

// PMPCLK - WINPMP's every PMPSTR-th call; the stride doubles while readings come less than a
// millisecond apart and halves when they come more than four apart, so a loop of cheap steps
// pays a count and a test per step.
bool PMPCLK(TVRTYPE& ctx) {
    auto ms = [] {
        auto d = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    const int64_t now = ms();
    const int64_t gap = now - ctx.PMPRED;
    if (gap < 1 && ctx.PMPSTR < (1 << 20)) ctx.PMPSTR *= 2;
    else if (gap > 4 && ctx.PMPSTR > 1) ctx.PMPSTR /= 2;
    if (ctx.PMPSTR < 1) ctx.PMPSTR = 1;
    ctx.PMPCNT = ctx.PMPSTR;
    ctx.PMPRED = now;
    if (now - ctx.PMPLST < PUMPMS) return false;
    WINDOZ();
    ctx.PMPLST = ctx.PMPRED = ms();   // a pump may have shown a dialog for long
    return true;
}

// monotonic_csec - hundredths of a second on a clock that never steps back.
int64_t monotonic_csec() {
    auto d = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count() / 10;
}

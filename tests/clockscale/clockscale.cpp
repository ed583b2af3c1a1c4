// clockscale - put in front of a host with LD_PRELOAD: every clock the program reads runs N
// times fast (TAVRO_CLOCK_SCALE=N, default 50), as on a machine N times slower or a busy one.
// Each clock keeps its reading at the first call and moves from there N times as far as the
// real clock does: clock_gettime for every clock id, gettimeofday, time and timespec_get (the
// wall clock of clock_gettime), clock() and getrusage's processor times. The kernel is asked
// directly, so that the library needs nothing of the loader and no call comes back here.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int64_t BILLION = 1000000000;

// scale - the factor from TAVRO_CLOCK_SCALE, read once (at least 1).
int64_t scale() {
  static const int64_t n = [] {
    const char* text = std::getenv("TAVRO_CLOCK_SCALE");
    long v = text && *text ? std::strtol(text, nullptr, 10) : 50;
    return (int64_t)(v >= 1 ? v : 1);
  }();
  return n;
}

// A clock's first reading, in nanoseconds, once taken.
struct Base {
  std::atomic<bool> set{false};
  int64_t at = 0;
};

// The first readings: the fixed clock ids, then a few others (the processor clocks of threads
// and processes), looked up by id.
constexpr int FIXED = 16, OTHERS = 64;
Base fixedBase[FIXED];
Base otherBase[OTHERS];
clockid_t otherId[OTHERS];
int others = 0;
std::mutex guard;  // the table of first readings and their taking

// base - the record of clock id's first reading; null when the table of others is full.
Base* base(clockid_t id) {
  if (id >= 0 && id < FIXED) return &fixedBase[id];
  std::lock_guard<std::mutex> hold(guard);
  for (int k = 0; k < others; ++k)
    if (otherId[k] == id) return &otherBase[k];
  if (others == OTHERS) return nullptr;
  otherId[others] = id;
  return &otherBase[others++];
}

// scaled - now (nanoseconds of the clock whose first reading b keeps) moved N times as far from
// that reading as the clock moved.
int64_t scaled(Base* b, int64_t now) {
  if (!b) return now;
  if (!b->set.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(guard);
    if (!b->set.load(std::memory_order_relaxed)) {
      b->at = now;
      b->set.store(true, std::memory_order_release);
    }
  }
  return b->at + (now - b->at) * scale();
}

int64_t nanos(const timespec& t) { return (int64_t)t.tv_sec * BILLION + t.tv_nsec; }

timespec fromNanos(int64_t v) {
  timespec t;
  t.tv_sec = (time_t)(v / BILLION);
  t.tv_nsec = (long)(v % BILLION);
  if (t.tv_nsec < 0) t.tv_sec -= 1, t.tv_nsec += BILLION;
  return t;
}

// readClock - clock id's scaled reading into t; the kernel's error as clock_gettime's.
int readClock(clockid_t id, timespec* t) {
  timespec now;
  if (syscall(SYS_clock_gettime, id, &now) != 0) return -1;
  *t = fromNanos(scaled(base(id), nanos(now)));
  return 0;
}

// usage - a processor time of getrusage's, scaled about its first reading.
void usage(Base* b, timeval& v) {
  int64_t us = scaled(b, ((int64_t)v.tv_sec * 1000000 + v.tv_usec) * 1000) / 1000;
  v.tv_sec = (time_t)(us / 1000000);
  v.tv_usec = (suseconds_t)(us % 1000000);
}

Base userBase[3], systemBase[3];  // per getrusage's who: self, children, thread

int whoIndex(int who) { return who == RUSAGE_SELF ? 0 : who == RUSAGE_CHILDREN ? 1 : 2; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int clock_gettime(clockid_t id, timespec* t) noexcept { return readClock(id, t); }

__attribute__((visibility("default"))) int gettimeofday(timeval* tv, void* tz) noexcept {
  (void)tz;
  timespec t;
  if (readClock(CLOCK_REALTIME, &t) != 0) return -1;
  tv->tv_sec = t.tv_sec;  // (declared never null)
  tv->tv_usec = (suseconds_t)(t.tv_nsec / 1000);
  return 0;
}

__attribute__((visibility("default"))) time_t time(time_t* out) noexcept {
  timespec t;
  if (readClock(CLOCK_REALTIME, &t) != 0) return (time_t)-1;
  if (out) *out = t.tv_sec;
  return t.tv_sec;
}

__attribute__((visibility("default"))) int timespec_get(timespec* t, int base) noexcept {
  if (base != TIME_UTC || readClock(CLOCK_REALTIME, t) != 0) return 0;
  return base;
}

__attribute__((visibility("default"))) clock_t clock() noexcept {
  timespec t;
  if (readClock(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return (clock_t)-1;
  return (clock_t)(t.tv_sec * CLOCKS_PER_SEC + t.tv_nsec / (BILLION / CLOCKS_PER_SEC));
}

__attribute__((visibility("default"))) int getrusage(int who, rusage* r) noexcept {
  if (syscall(SYS_getrusage, who, r) != 0) return -1;
  usage(&userBase[whoIndex(who)], r->ru_utime);
  usage(&systemBase[whoIndex(who)], r->ru_stime);
  return 0;
}

}  // extern "C"

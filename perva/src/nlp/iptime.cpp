// iptime.cpp - Ipopt's clocks, defined by the nonlinear module itself. Ipopt times each of its
// steps (every function evaluation, factorisation and back-solve, several times an iteration)
// through Ipopt::CpuTime, Ipopt::SysTime and Ipopt::WallclockTime, and the library's own
// versions ask the kernel for the process's resource usage, or read the precise clock, on each
// call: a quarter of a small solve went on the first. The module exports these, so the dynamic
// loader binds Ipopt's calls to them (the module comes before Ipopt in the order it searches)
// and each becomes a read of the coarse monotonic clock, which the C library serves from memory
// without a system call or a read of the hardware's counter. Nothing here reads those timings
// but Ipopt's own limits on a solve's processor and wall time (max_cpu_time, max_wall_time),
// left at their defaults of days; they would count elapsed time, in steps of the system's tick,
// a sensible bound for one solve. Where Ipopt is mapped before the module (sanitizer builds map
// it with the library) its own clocks stay in use and only the cost differs.
#include <time.h>

namespace Ipopt {

namespace {
// seconds - the coarse monotonic clock in seconds, from an arbitrary start.
double seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
}  // namespace

// CpuTime, WallclockTime - seconds since an arbitrary start, as Ipopt's timers take differences
// of them.
__attribute__((visibility("default"))) double CpuTime() { return seconds(); }
__attribute__((visibility("default"))) double WallclockTime() { return seconds(); }

// SysTime - the time in the kernel on the process's behalf, which Ipopt only reports: none
// counted.
__attribute__((visibility("default"))) double SysTime() { return 0.0; }

}  // namespace Ipopt

// iptime.cpp - Ipopt's clocks, defined by the nonlinear module itself. Ipopt times each of its
// steps (every function evaluation, factorisation and back-solve, several times an iteration)
// through Ipopt::CpuTime and Ipopt::SysTime, and the library's own versions ask the kernel for
// the process's resource usage on each call: a quarter of a small solve went on it. The module
// exports these two, so the dynamic loader binds Ipopt's calls to them (the module comes before
// Ipopt in the order it searches) and each becomes a read of the monotonic clock that needs no
// system call. Nothing here reads those timings but Ipopt's own limit on a solve's processor
// time (max_cpu_time), left at its default of days; it would count elapsed time, a
// sensible bound for one solve. Where Ipopt is mapped before the module (sanitizer builds map
// it with the library) its own clocks stay in use and only the cost differs.
#include <time.h>

namespace Ipopt {

// CpuTime - seconds since an arbitrary start, as Ipopt's timers take differences of them.
__attribute__((visibility("default"))) double CpuTime() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// SysTime - the time in the kernel on the process's behalf, which Ipopt only reports: none
// counted.
__attribute__((visibility("default"))) double SysTime() { return 0.0; }

}  // namespace Ipopt

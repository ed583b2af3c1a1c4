// mumpssave.cpp - MUMPS's measure of its own structure, which nothing here reads, skipped. The
// sparse solver under Ipopt (MUMPS 5.5) measures, on every call (several an iteration: each
// factorisation and each back-solve), the size that a saved copy of its instance would take:
// a walk over the names of all the structure's components, string compare by string compare,
// which cost a fifth of a small nonlinear solve. The back-solve keeps the two sizes in locals
// that it never reads; the driver turns them into four of its floating-point statistics (the
// sizes in megabytes of the saved files and of the structure, per process and in all), which
// Ipopt never reads (it reads only the error codes, the count of negative pivots and the work
// space sizes among the integer statistics), nor do we. The module defines the routine
// itself: the dynamic loader binds the solver library's own calls to it (the module comes
// before MUMPS in the order it searches), and it reports both sizes as 0 at once. Where MUMPS
// is mapped before the module (sanitizer builds map it with the library), its own routine
// stays in use. What the routine takes and what its callers do with the sizes were read off
// MUMPS 5.5: another series may use them, or pass other arguments, so a build against another
// one stops here until this file is checked against it.
#include <dmumps_c.h>

#include <cstdint>

namespace {
constexpr bool series55(const char* v) {
  return v[0] == '5' && v[1] == '.' && v[2] == '5' && v[3] == '.';
}
static_assert(series55(MUMPS_VERSION),
              "mumpssave.cpp was checked against MUMPS 5.5 only: check it against this MUMPS");
}  // namespace

extern "C" __attribute__((visibility("default"))) void
__dmumps_save_restore_MOD_dmumps_compute_memory_save(void*, std::int64_t* fileSize,
                                                      std::int64_t* structSize) {
  *fileSize = 0;
  *structSize = 0;
}

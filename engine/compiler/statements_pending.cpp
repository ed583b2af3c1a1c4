// Weak stand-ins for the spreadsheet and database forms of the data sections, which their link
// layers serve; the real definitions override them at link time. Until then these forms are
// refused as not supported on this platform.
#include "core/context.h"
#include "compiler/cmpwork.h"

#define WEAK __attribute__((weak))

WEAK void oleinp(int32_t*, TVRTYPE&) { fail(138); }
WEAK void odbcinp(int32_t*, TVRTYPE&) { fail(140); }
WEAK void oleset(int32_t*, TVRTYPE&, int32_t&) { fail(138); }
WEAK void odbcset(int32_t*, TVRTYPE&, int32_t&) { fail(140); }
WEAK void oleout(int32_t*, TVRTYPE&, bool) { fail(138); }
WEAK void odbcout(int32_t*, TVRTYPE&, bool) { fail(140); }

// The parameter table as the SET command reads it.
#if __has_include("core/partab.h")
#include <cstring>
#include "commands/core_use.h"
#include "core/partab.h"

// PARGET - the table entry of parameter k (1..100).
ParEntry PARGET(int32_t k) {
    ParEntry e{};
    if (k < 1 || k > NPARSL) { e.type = -1; return e; }
    const PARDEF& p = parslot(k);
    std::memset(e.key, ' ', 6);
    if (p.key) std::memcpy(e.key, p.key, std::strlen(p.key) < 6 ? std::strlen(p.key) : 6);
    e.type = p.type;
    e.idef = p.idef; e.imin = p.imin; e.imax = p.imax;
    e.rdef = p.rdef; e.rmin = p.rmin; e.rmax = p.rmax;
    return e;
}
#endif

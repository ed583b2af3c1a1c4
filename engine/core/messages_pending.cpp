// Weak defaults for the look-ups of message bodies until the name tables, the parameter
// table, the structural analyser and the solver library supply their own.
#include <cstring>
#include "msgtab.h"

#define WEAK __attribute__((weak))

// MSGOBJNAM - stand-in: the name argument MSGNAM without trailing blanks.
WEAK int32_t MSGOBJNAM(int32_t*, TVRTYPE& ctx, MsgObj, int32_t, int32_t, char* out, int32_t cap) {
    int32_t n = static_cast<int32_t>(sizeof ctx.MSGNAM);
    while (n > 0 && (ctx.MSGNAM[n - 1] == ' ' || ctx.MSGNAM[n - 1] == 0)) --n;
    if (n > cap) n = cap;
    if (n > 0) std::memcpy(out, ctx.MSGNAM, n);
    return n < 0 ? 0 : n;
}
// MSGPARRNG - stand-in: no parameter is known.
WEAK bool MSGPARRNG(TVRTYPE&, int32_t, MsgParRange&) { return false; }
// MSGNONUNQ - stand-in: no fixed rows with non-unique roots.
WEAK int32_t MSGNONUNQ(int32_t*, TVRTYPE&, int32_t*, int32_t*) { return 0; }
// MSGSLVERR - stand-in: no text.
WEAK int32_t MSGSLVERR(TVRTYPE&, int32_t, char*, int32_t) { return 0; }

// Weak stand-ins for core routines that are being written in parallel; each real definition
// overrides its stand-in at link time. This file goes away once every routine below exists.
#include <cstring>
#include <cstdio>
#include <cctype>
#include "clock.h"
#include "memory.h"
#include "context.h"
#include "io.h"
#include "messages.h"
#include "params.h"
#include "hostcb.h"

// Marks each definition below as a weak symbol (GCC and Clang attribute). When a non-weak
// definition of the same name is linked in, the linker uses that one instead.
#define WEAK __attribute__((weak))

// Prints the code in a five-wide field, e.g. n = 129 gives " [Error Code:  129]", and records it
// in LASTMSG.
WEAK void ERRMSH(int32_t*, TVRTYPE& ctx, int32_t& n) {
    char b[64]; std::snprintf(b, sizeof b, " [Error Code:%5d]", n);
    WRTLIN(ctx, ctx.SCRUNT, b);
    ctx.LASTMSG = n;
}
// A negative len means a NUL-ended text. The field is blank-filled, then at most 200 characters
// are copied.
WEAK void setmsgtxt(TVRTYPE& ctx, const char* t, int32_t len) {
    if (len < 0) len = static_cast<int32_t>(std::strlen(t));
    std::memset(ctx.MSGTXT, ' ', sizeof ctx.MSGTXT);
    std::memcpy(ctx.MSGTXT, t, len < 200 ? len : 200);
}
WEAK void setmsgnam(TVRTYPE& ctx, const char* t, int32_t len) {
    if (len < 0) len = static_cast<int32_t>(std::strlen(t));
    std::memset(ctx.MSGNAM, ' ', sizeof ctx.MSGNAM);
    std::memcpy(ctx.MSGNAM, t, len < 132 ? len : 132);
}
WEAK void WRTLIN(TVRTYPE&, int32_t, const char* line, int32_t len) {
    // Lines longer than 255 characters are cut to leave room for the NUL.
    char b[256]; int n = len < 255 ? len : 255;
    std::memcpy(b, line, n); b[n] = 0;
    int32_t one = 1; TEXTOUTF(b, n, &one);
}
WEAK void WRTLIN(TVRTYPE& ctx, int32_t unit, const char* line) {
    WRTLIN(ctx, unit, line, static_cast<int32_t>(std::strlen(line)));
}
WEAK void SKIPLN(TVRTYPE& ctx, int32_t unit, int32_t n) { for (int i = 0; i < n; ++i) WRTLIN(ctx, unit, ""); }
// These match the PARTAB defaults of LINLEN, ERRDLG and MXMEMB.
WEAK void DEFPAR(TVRTYPE& ctx) { ctx.LINLEN = 76; ctx.ERRDLG = 1; ctx.MXMEMB = 32; }
WEAK void SAVPAR(TVRTYPE&) {}
WEAK void LODPAR(TVRTYPE&) {}
WEAK void INTMEM(int32_t*, TVRTYPE&) {}
WEAK void GETSEC(double& s) { s = 0; }
WEAK void GETDAY(int32_t& d) { d = 0; }
WEAK void RSTSTS(TVRTYPE&) {}
WEAK void GETLIN(TVRTYPE& ctx, const char*, int32_t, int32_t) {
    char line[256]; int32_t count = 0, quit = 0;
    EVENTLOOP(line, &count, &quit);
    // Bit 0 of quit becomes the command QUIT. Otherwise the line is upper-cased and read from
    // position 1.
    if (quit & 1) { std::memcpy(ctx.CMDLIN, "QUIT", 4); ctx.CMDLEN = 4; ctx.CMDPOS = 1; return; }
    for (int i = 0; i < count; ++i) ctx.CMDLIN[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    ctx.CMDLEN = count; ctx.CMDPOS = 1;
}
WEAK void TAKE(int32_t*, TVRTYPE&, const char*) {}
WEAK void DOMEM(TVRTYPE&) {}

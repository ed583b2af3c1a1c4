// Text-literal pools.
#include "txtlit.h"
#include <cstring>
#include "core/memory.h"
#include "core/workarray.h"

// ADDTXT - append a text and its NUL, growing the block to 2 (used + n) + 2, at least 256.
void ADDTXT(int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& used, int32_t& cap, const char* text,
            int32_t n, int32_t& status) {
    if (cap < 0 || used < 0 || n < 0 || handle < 0) { status = 1; return; }
    if (static_cast<int64_t>(used) + n + 1 > cap) {
        int64_t want = 2 * (static_cast<int64_t>(used) + n) + 2;
        if (want < 256) want = 256;
        if (want > 2147483640) { status = 2; return; }
        int32_t h = handle, count = static_cast<int32_t>(want);
        if (setblk_whole(ELCHR, count, wa, ctx, h) != BLKOK) { status = 2; return; }
        handle = h;
        cap = count;
    }
    unsigned char* b = blkbase(wa, ctx, handle);
    if (n > 0) std::memcpy(b + used, text, n);
    b[used + n] = 0;
    used += n + 1;
    status = 0;
}

// GETTXT - copy the text at start with its NUL; bounded by the buffer length.
void GETTXT(int32_t* wa, TVRTYPE& ctx, int32_t handle, int32_t start, char* buf, int32_t buflen,
            int32_t& len) {
    len = 0;
    if (buflen < 1) return;
    buf[0] = '\0';
    if (handle <= 0 || start < 1) return;
    const unsigned char* b = blkbase(wa, ctx, handle);
    int32_t lim = ctx.BLKLEN[handle] * 4;
    for (int32_t p = start; p <= lim && len < buflen - 1; ++p) {
        char c = static_cast<char>(b[p - 1]);
        if (c == '\0') break;
        buf[len++] = c;
    }
    buf[len] = '\0';
}

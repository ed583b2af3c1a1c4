// ALT: replaces a text by another in a range of model lines (ALT range 'old'new'). Matching
// ignores letter case; the new text goes in as typed; changed lines are echoed unless the
// model is hidden.
#include <cstring>
#include "commands/commands.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/workarray.h"

namespace {
constexpr int32_t ALTBUF = 300;   // old text, new text and the new line together

// REPSTR - builds the new line from the line of len characters at text: every match of old
// (case ignored) becomes new. count is the number of replacements; overflow is set when the
// new line would outgrow room.
void REPSTR(const char* old, int32_t oldlen, const char* nw, int32_t newlen, const char* text, int32_t len,
            char* out, int32_t room, int32_t& outlen, int32_t& count, bool& overflow) {
    outlen = 0;
    count = 0;
    overflow = false;
    auto put = [&](const char* s, int32_t n) {
        if (outlen + n > room) { overflow = true; return false; }
        std::memcpy(out + outlen, s, static_cast<size_t>(n));
        outlen += n;
        return true;
    };
    int32_t p = 0;
    while (p < len) {
        bool hit = p + oldlen <= len;
        for (int32_t i = 0; hit && i < oldlen; ++i) hit = UPCHAR(text[p + i]) == UPCHAR(old[i]);
        if (hit) {
            ++count;
            if (!put(nw, newlen)) return;
            p += oldlen;
        } else {
            if (!put(text + p, 1)) return;
            ++p;
        }
    }
}

// GETDLM - the text between the delimiter at the read position and the next one, as typed;
// the read position stays on the closing delimiter. -1 when there is no such pair.
int32_t GETDLM(TVRTYPE& ctx, char* text, char delim) {
    const int32_t open = ctx.CMDPOS;
    if (open < 1 || open > ctx.CMDLEN || ctx.CMDLIN[open - 1] != delim) return -1;
    int32_t p = open + 1;
    while (p <= ctx.CMDLEN && ctx.CMDLIN[p - 1] != delim) ++p;
    if (p > ctx.CMDLEN) return -1;
    const int32_t n = p - open - 1;
    std::memcpy(text, ctx.CMDRAW + open, static_cast<size_t>(n));
    ctx.CMDPOS = p;
    return n;
}

// ALTLIN - applies the replacement to line i. status 0 done (count 0: nothing matched), 2 the
// line would become empty, 3 the new line does not fit, 4 no such line; the line keeps its
// text on every status but 0.
void ALTLIN(int32_t* wa, TVRTYPE& ctx, int32_t i, const char* old, int32_t oldlen, const char* nw,
            int32_t newlen, char* out, int32_t room, int32_t& count, int32_t& status) {
    count = 0;
    status = 4;
    if (ctx.NLINES < 1 || i < 1 || i > ctx.NLINES) return;
    int32_t outlen = 0;
    bool overflow = false;
    REPSTR(old, oldlen, nw, newlen, linetext(wa, ctx, i), linelen(wa, ctx, i), out, room, outlen, count, overflow);
    status = 3;
    if (overflow) return;
    status = 0;
    if (count == 0) return;
    status = 2;
    if (outlen == 0) return;
    // In place: the store grows first, so a line is never lost for want of room.
    const int32_t delta = outlen - linelen(wa, ctx, i);
    const int32_t e = iget(wa, ctx, ctx.HTXLIN, ctx.NLINES + 1);
    status = 3;
    if (static_cast<int64_t>(e) + delta >= OPENMX) return;
    if (e + delta > ctx.TXCCAP) {
        if (setblk(ELCHR, e + delta + 1, wa, ctx, ctx.HTXCHR) != BLKOK) return;
        ctx.TXCCAP = e + delta + 1;
    }
    unsigned char* chr = blkbase(wa, ctx, ctx.HTXCHR);
    const int32_t at = iget(wa, ctx, ctx.HTXLIN, i), next = iget(wa, ctx, ctx.HTXLIN, i + 1);
    std::memmove(chr + (next - 1 + delta), chr + (next - 1), static_cast<size_t>(e - next));
    std::memcpy(chr + (at - 1), out, static_cast<size_t>(outlen));
    for (int32_t k = i + 1; k <= ctx.NLINES + 1; ++k) iput(wa, ctx, ctx.HTXLIN, k, iget(wa, ctx, ctx.HTXLIN, k) + delta);
    status = 0;
}
}  // namespace

// DOALT - the ALT command: a line range, then 'old'new' (or with double quotes).
void DOALT(int32_t* wa, TVRTYPE& ctx) {
    auto disregard = [&]() { errmsh(wa, ctx, MSG_DISREGARDED); ctx.CMDLEN = 0; };
    SKIPWD(ctx, 1);
    int32_t first = 0, last = 0;
    RDRNG(wa, ctx, first, last);
    if (first == 0) { disregard(); return; }
    if (last > ctx.NLINES) last = ctx.NLINES;
    // The question takes the rest of this line: blank what was read so far.
    ctx.CMDPOS -= 1;
    for (int32_t p = 1; p <= ctx.CMDPOS && p <= ctx.CMDLEN; ++p) ctx.CMDLIN[p - 1] = ' ';
    PRMPT(ctx, "'Old string'New string'?", 12, 1);
    if (ctx.CMDLEN == 0 || ctx.CMDPOS < 1 || ctx.CMDPOS > ctx.CMDLEN) { disregard(); return; }
    const int32_t pos0 = ctx.CMDPOS, len0 = ctx.CMDLEN;
    char buf[ALTBUF + CMDCAP];
    char delim = '\'';
    int32_t oldlen = GETDLM(ctx, buf, delim);
    if (oldlen <= 0) {
        ctx.CMDPOS = pos0;
        ctx.CMDLEN = len0;
        delim = '"';
        oldlen = GETDLM(ctx, buf, delim);
        if (oldlen <= 0) { disregard(); return; }
    }
    const int32_t newlen = GETDLM(ctx, buf + oldlen, delim);
    if (newlen < 0) { disregard(); return; }
    const int32_t room = ALTBUF - (oldlen + newlen);
    char* out = buf + oldlen + newlen;
    bool echoed = false;
    for (int32_t i = first; i <= last; ++i) {
        int32_t count = 0, status = 0;
        ALTLIN(wa, ctx, i, buf, oldlen, buf + oldlen, newlen, out, room, count, status);
        if (status != 0 || count == 0 || ctx.HIDMOD == 1) continue;
        if (!echoed) SKIPLN(ctx, ctx.OUTUNT, 1);
        echoed = true;
        int32_t li = i, mode = 0, flags = LFALSE;
        LOOK2(wa, ctx, li, li, mode, ctx.HIDPWD, flags);
    }
    if (echoed) SKIPLN(ctx, ctx.OUTUNT, 1);
    ctx.CMDLEN = 0;
}

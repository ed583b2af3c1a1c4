// Listing, saving and hiding the model: LOOK2, the line scrambler and its inverse, SAVE, HIDE.
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "commands/commands.h"
#include "core/clock.h"
#include "core/ctx_params.h"
#include "core/io.h"
#include "core/messages.h"
#include "core/streams.h"

namespace {
int32_t mod226(int32_t v) { v %= 226; return v < 0 ? v + 226 : v; }
int32_t digits(int32_t v) { int32_t w = 1; while (v >= 10) { v /= 10; ++w; } return w; }

// The listing itself; returns 0 when complete, else the number of the line that did not fit
// (nothing after it was written).
int32_t list(int32_t* wa, TVRTYPE& ctx, int32_t first, int32_t last, int32_t mode, const char* key,
             int32_t flags) {
    const int32_t n = ctx.NLINES;
    const int32_t f = first < 1 ? 1 : first, l = last > n ? n : last;
    if (f > l) return 0;
    const bool scr = mode == 1;
    int32_t state = 0, c = 0, j = 8, seed = 0;
    double t = 0;
    if (scr) {
        GETSEC(t);
        seed = static_cast<int32_t>(static_cast<int64_t>(100.0 * t) % 225) + 30;
    }
    auto nextkey = [&]() -> int32_t {
        if (c == 0) return seed;
        j = j == 8 ? 1 : j + 1;
        return static_cast<unsigned char>(key[j - 1]);
    };
    const bool frame = (f == 1 && l == n) || (flags & 1);
    if (frame) {
        WRTLIN(ctx, ctx.OUTUNT, scr ? " HMODEL:" : " MODEL:");
        ctx.PAGCNT += 1;
    }
    const int32_t w = digits(l);
    char line[CMDCAP + 8];
    for (int32_t i = f; i <= l; ++i) {
        const int32_t ni = linelen(wa, ctx, i);
        if (static_cast<int64_t>(w) + 3 + ni >= parwrk(ctx).LINLEN - (scr ? 2 : 0)) return i;
        std::memset(line, ' ', sizeof line);
        LINNUM(i, w, line + 3);
        std::memcpy(line + 3 + w + 1, linetext(wa, ctx, i), static_cast<size_t>(ni));
        int32_t len = 3 + w + 1 + ni;
        if (scr) {
            int32_t k = nextkey();
            ++c;
            GETSEC(t);
            SCRMBL(line, k, state, c, t);
            len += 2;
        }
        WRTLIN(ctx, ctx.OUTUNT, line, len);
    }
    if (scr) {
        while (c <= 8) {
            std::memset(line, ' ', sizeof line);
            int32_t k = nextkey();
            ++c;
            GETSEC(t);
            SCRMBL(line, k, state, c, t);
            WRTLIN(ctx, ctx.OUTUNT, line, 2);
        }
    }
    if (frame) WRTLIN(ctx, ctx.OUTUNT, " END");
    return 0;
}
}  // namespace

// LINNUM - the number right-aligned in width characters, then "]".
void LINNUM(int32_t number, int32_t width, char* text) {
    std::string s = std::to_string(number);
    int32_t pad = width - static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < pad; ++i) *text++ = ' ';
    std::memcpy(text, s.data(), s.size());
    text[s.size()] = ']';
}

// LOOK2 - lists lines first to last on the output unit with their numbers; mode 1 scrambles
// each line with the 8-character key. The frame lines MODEL:/END are written for the whole
// text, or always when flags is odd. While the model is hidden only a scrambled listing is
// given out.
void LOOK2(int32_t* wa, TVRTYPE& ctx, int32_t& first, int32_t& last, int32_t& mode, const char* key,
           int32_t& flags) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    if (ctx.HIDMOD == 1 && mode != 1) { errmsh(wa, ctx, MSG_HIDDEN); return; }
    if (ctx.NLINES < 1) return;
    int32_t bad = list(wa, ctx, first, last, mode, key, flags);
    if (bad) { ctx.MSGINT[0] = bad; errmsh(wa, ctx, MSG_LINE_TOO_WIDE); }
}

// SCRMBL - scrambles one line (at least n + 2 characters of room) in place with key character
// keych; state runs on from line to line; index is the line's number in the listing (from 1);
// seconds is the time of day, which seeds the filler character.
void SCRMBL(char* line, int32_t keych, int32_t& state, int32_t index, double seconds) {
    unsigned char* u = reinterpret_cast<unsigned char*>(line);
    int32_t n = CMDCAP;
    while (n > 0 && u[n - 1] == ' ') --n;
    const int32_t s0 = state;
    int32_t s = state;
    for (int32_t j = 0; j < n; ++j) {
        int32_t v = mod226(u[j] + keych + s - 30) + 30;
        u[j] = static_cast<unsigned char>(v);
        s = (s + v) % 256;
    }
    const int32_t p = ((index - 1) % 7) * n / 7 + 1;
    u[n] = u[p - 1];
    const int32_t e = mod226(keych + s0 - 30) + 30;
    u[p - 1] = static_cast<unsigned char>(e);
    s = (s + e) % 256;
    int64_t fill = static_cast<int64_t>(7.0 * n + 100.0 * seconds + 37.0 * s);
    u[n + 1] = static_cast<unsigned char>(fill % 223 + 33);
    state = s;
}

// UNSCRM - restores a scrambled line of len characters in place (len drops by 2) and yields
// its key character; the exact inverse of SCRMBL for the same state and index.
void UNSCRM(char* line, int32_t& len, int32_t& state, int32_t& keych, int32_t index) {
    unsigned char* u = reinterpret_cast<unsigned char*>(line);
    const int32_t n = len - 2;
    if (n < 0) { len = n; keych = ' '; return; }
    const int32_t s0 = state;
    int32_t s = state;
    const int32_t p = ((index - 1) % 7) * n / 7 + 1;
    const int32_t e = u[p - 1];
    keych = mod226(e - s0 - 30) + 30;
    u[p - 1] = u[n];
    for (int32_t j = 0; j < n; ++j) {
        int32_t y = u[j];
        u[j] = static_cast<unsigned char>(mod226(y - 30 - s - keych) + 30);
        s = (s + y) % 256;
    }
    s = (s + e) % 256;
    state = s;
    u[n] = ' ';
    u[n + 1] = ' ';
    len = n;
}

// DOSAVE - SAVE: the whole model listed into a file, scrambled while the model is hidden. The
// listing is written at the full width of 200 into a new file that replaces the old one only
// when the whole listing was written: a SAVE that fails leaves the earlier file as it was.
void DOSAVE(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.NLINES < 1) { errmsh(wa, ctx, MSG_NO_MODEL); ctx.CMDLEN = 0; return; }
    int32_t stream = 0;
    CMDOPN(ctx, stream, 3);
    if (stream == 0) return;
    const int32_t keepout = ctx.OUTUNT, keepwidth = parwrk(ctx).LINLEN;
    ctx.OUTUNT = stream;
    parwrk(ctx).LINLEN = CMDCAP;
    int32_t bad = list(wa, ctx, 1, ctx.NLINES, ctx.HIDMOD == 1 ? 1 : 0, ctx.HIDPWD, LTRUE);
    parwrk(ctx).LINLEN = keepwidth;
    ctx.OUTUNT = keepout;
    if (bad) {
        strm_close(stream);
        ctx.MSGINT[0] = bad;
        errmsh(wa, ctx, MSG_LINE_TOO_WIDE);
    } else if (strm_failed(stream)) {
        strm_close(stream);                  // the failed write reported message 195
    } else if (!strm_commit(stream)) {
        errmsh(wa, ctx, MSG_WRITE_FAILED);
    }
}

// DOHIDE - HIDE: hides the model behind a password of at most 8 characters (asked twice), or
// unhides it when the password matches. Password answers are read in secret mode.
void DOHIDE(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.NLINES < 1) { errmsh(wa, ctx, MSG_NO_MODEL); ctx.CMDLEN = 0; return; }
    char typed[8];
    int32_t tlen = 0;
    // The answer, as typed, from its first non-blank character to the end of the line.
    auto answer = [&](const char* prompt, int32_t units) -> bool {
        for (;;) {
            GETLIN(ctx, prompt, units, 3);
            if (ctx.CMDLEN == 0 || QUITLN(ctx)) { errmsh(wa, ctx, MSG_DISREGARDED); ctx.CMDLEN = 0; return false; }
            int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
            tlen = ctx.CMDLEN - p + 1;
            if (tlen > 8) {
                ctx.MSGINT[0] = 8;
                errmsh(wa, ctx, MSG_PASSWORD_LENGTH);
                ctx.CMDLEN = 0;
                continue;
            }
            std::memset(typed, ' ', 8);
            std::memcpy(typed, ctx.CMDRAW + p - 1, static_cast<size_t>(tlen));
            return true;
        }
    };
    if (!answer("Password? ", 5)) return;
    if (ctx.HIDMOD == 1) {
        if (std::memcmp(typed, ctx.HIDPWD, 8) != 0) { errmsh(wa, ctx, MSG_WRONG_PASSWORD); return; }
        ctx.HIDMOD = 0;
        SKIPLN(ctx, ctx.SCRUNT, 1);
        WRTLIN(ctx, ctx.SCRUNT, " Model is no longer hidden.");
        SKIPLN(ctx, ctx.SCRUNT, 1);
        return;
    }
    std::memcpy(ctx.HIDPWD, typed, 8);
    const int32_t firstlen = tlen;
    ctx.CMDLEN = 0;
    char again[8];
    {
        GETLIN(ctx, "Please reenter password to verify:", 17, 3);
        if (ctx.CMDLEN == 0 || QUITLN(ctx)) { errmsh(wa, ctx, MSG_DISREGARDED); ctx.CMDLEN = 0; return; }
        int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
        tlen = ctx.CMDLEN - p + 1;
        std::memset(again, ' ', 8);
        std::memcpy(again, ctx.CMDRAW + p - 1, static_cast<size_t>(tlen > 8 ? 8 : tlen));
    }
    if (tlen != firstlen || std::memcmp(again, ctx.HIDPWD, 8) != 0) { errmsh(wa, ctx, MSG_PASSWORD_MISMATCH); return; }
    ctx.HIDMOD = 1;
    SKIPLN(ctx, ctx.SCRUNT, 1);
    WRTLIN(ctx, ctx.SCRUNT, " Model is now hidden.");
    SKIPLN(ctx, ctx.SCRUNT, 1);
    ctx.TRCLVL = 0;
}

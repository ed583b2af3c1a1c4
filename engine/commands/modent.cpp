// The model text store as the command language writes it: model entry (MODEL, EXT, HMODEL,
// MIN, MAX), line deletion and line insertion.
#include <cstring>
#include "commands/commands.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/streams.h"
#include "core/tables.h"
#include "core/workarray.h"

namespace {
int32_t entry(int32_t* wa, const TVRTYPE& ctx, int32_t k) { return iget(wa, ctx, ctx.HTXLIN, k); }
void setentry(int32_t* wa, TVRTYPE& ctx, int32_t k, int32_t v) { iput(wa, ctx, ctx.HTXLIN, k, v); }

// Resizes the line table and the line-flag table to cap entries; false when either fails.
bool sizelines(int32_t* wa, TVRTYPE& ctx, int32_t cap) {
    if (setblk(ELINT, cap, wa, ctx, ctx.HTXLIN) != BLKOK) return false;
    if (setblk(ELINT, cap, wa, ctx, ctx.HTXFLG) != BLKOK) return false;
    ctx.TXLCAP = cap;
    return true;
}
bool sizechars(int32_t* wa, TVRTYPE& ctx, int32_t cap) {
    if (setblk(ELCHR, cap, wa, ctx, ctx.HTXCHR) != BLKOK) return false;
    ctx.TXCCAP = cap;
    return true;
}

// True when command file unit holds no further line.
bool atend(int32_t unit) {
    std::FILE* f = strm_file(unit);
    if (!f) return false;
    int c = std::fgetc(f);
    if (c == EOF) return true;
    std::ungetc(c, f);
    return false;
}

// Stores len characters as line n + 1 at position p; false (after message 1 or 2) at a limit.
bool storeline(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t len, int32_t& p) {
    if (ctx.NLINES >= 2147483639) { errmsh(wa, ctx, MSG_TOO_MANY_LINES); return false; }
    if (static_cast<int64_t>(p) + len >= OPENMX) { errmsh(wa, ctx, MSG_TOO_MANY_CHARS); return false; }
    ctx.NLINES += 1;
    setentry(wa, ctx, ctx.NLINES + 1, p + len);
    iput(wa, ctx, ctx.HTXFLG, ctx.NLINES, 0);
    if (len > 0) std::memcpy(blkbase(wa, ctx, ctx.HTXCHR) + (p - 1), text, static_cast<size_t>(len));
    p += len;
    return true;
}
}  // namespace

int32_t linelen(int32_t* wa, const TVRTYPE& ctx, int32_t k) { return entry(wa, ctx, k + 1) - entry(wa, ctx, k); }
const char* linetext(int32_t* wa, const TVRTYPE& ctx, int32_t k) {
    return reinterpret_cast<const char*>(blkbase(wa, ctx, ctx.HTXCHR)) + (entry(wa, ctx, k) - 1);
}

// CLRHID - the model is no longer hidden and its password is forgotten.
void CLRHID(TVRTYPE& ctx) {
    ctx.HIDMOD = 0;
    std::memset(ctx.HIDPWD, ' ', sizeof ctx.HIDPWD);
}

// MODENT - model entry: mode 1 extends the text, any other mode starts a new model. A first
// text of m > 0 characters (MIN, MAX from a command file) becomes line 1 and entry then runs
// to the end of that command source instead of to END. hidden 1 reads scrambled lines and
// takes the password from them.
void MODENT(int32_t mode, int32_t* wa, TVRTYPE& ctx, const char* first, int32_t m, int32_t hidden) {
    NULLNAME();
    int32_t state = 0, k = 0;
    int32_t p;
    if (mode == 1 && ctx.NLINES >= 1) {
        p = entry(wa, ctx, ctx.NLINES + 1);
    } else {
        FREMOD(wa, ctx);
        ctx.NLINES = 0;
        if (!sizechars(wa, ctx, 512) || !sizelines(wa, ctx, 32)) { errmsh(wa, ctx, MSG_OUT_OF_MEMORY); return; }
        p = 1;
        setentry(wa, ctx, 1, 1);
    }
    const int32_t srcunit = ctx.INPUNT, srcdepth = ctx.TAKDEP;
    bool ok = true;
    if (m > 0) ok = storeline(wa, ctx, first, m, p);
    char line[CMDCAP + 2];
    while (ok) {
        while (ctx.TXCCAP - p <= CMDCAP) {
            int32_t cap = DBLCAP(ctx.TXCCAP);
            if (cap <= ctx.TXCCAP || !sizechars(wa, ctx, cap)) { errmsh(wa, ctx, MSG_OUT_OF_MEMORY); ok = false; break; }
        }
        if (!ok) break;
        if (ctx.TXLCAP - ctx.NLINES <= 2) {
            int32_t old = ctx.TXLCAP, cap = DBLCAP(ctx.TXLCAP);
            if (cap <= old || !sizelines(wa, ctx, cap)) { ctx.TXLCAP = old; errmsh(wa, ctx, MSG_OUT_OF_MEMORY); ok = false; break; }
        }
        // A row-syntax model runs to the end of the command source that holds it.
        if (m > 0 && (ctx.INPUNT == ctx.TRMUNT || ctx.INPUNT != srcunit || ctx.TAKDEP < srcdepth ||
                      (srcunit != MEMSRC && atend(srcunit))))
            break;
        ctx.CMDLEN = 0;
        ctx.CMDPOS = 0;
        GETLIN(ctx, ctx.PRMQST, 1, 0);
        if (QUITLN(ctx)) break;
        int32_t len = ctx.CMDLEN;
        if (len > CMDCAP) len = CMDCAP;
        std::memcpy(line, ctx.CMDLIN, static_cast<size_t>(len));
        if (m == 0 && len > 0) {
            char nb[4]; int32_t c = 0; bool end = true;
            for (int32_t i = 0; i < len && end; ++i) {
                if (line[i] == ' ') continue;
                if (c == 3) { end = false; break; }
                nb[c++] = UPCHAR(line[i]);
            }
            if (end && c == 3 && nb[0] == 'E' && nb[1] == 'N' && nb[2] == 'D') break;
        }
        if (hidden == 1) {
            ++k;
            std::memset(line + len, ' ', static_cast<size_t>(CMDCAP + 2 - len));
            int32_t keych = 0;
            UNSCRM(line, len, state, keych, k);
            if (k >= 2) ctx.HIDPWD[(k - 2) % 8] = static_cast<char>(keych);
            if (len <= 0) continue;
        }
        // A listing's line-number prefix (blanks, digits, "]") is removed.
        int32_t s = 0;
        while (s < len && (line[s] == ' ' || (line[s] >= '0' && line[s] <= '9'))) ++s;
        const char* text = line;
        if (s < len && line[s] == ']') {
            text = line + s + 1;
            len -= s + 1;
            int32_t b = 0;
            while (b < len && text[b] == ' ') ++b;
            if (b == len) len = 0;
        }
        ok = storeline(wa, ctx, text, len, p);
    }
    if (!sizelines(wa, ctx, ctx.NLINES + 2)) errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
    sizechars(wa, ctx, entry(wa, ctx, ctx.NLINES + 1));
}

// DELLIN - deletes lines first to last (clipped to the text) and trims both blocks to their use.
void DELLIN(int32_t* wa, TVRTYPE& ctx, int32_t first, int32_t last) {
    const int32_t n = ctx.NLINES;
    if (n < 1) return;
    if (first < 1) first = 1;
    if (last > n) last = n;
    if (first <= last) {
        if (last == n) {
            ctx.NLINES = first - 1;
        } else {
            const int32_t from = entry(wa, ctx, last + 1), to = entry(wa, ctx, first);
            const int32_t shift = from - to, gone = last - first + 1;
            unsigned char* chr = blkbase(wa, ctx, ctx.HTXCHR);
            std::memmove(chr + (to - 1), chr + (from - 1), static_cast<size_t>(entry(wa, ctx, n + 1) - from));
            for (int32_t j = last + 1; j <= n + 1; ++j) {
                setentry(wa, ctx, j - gone, entry(wa, ctx, j) - shift);
                if (j <= n) iput(wa, ctx, ctx.HTXFLG, j - gone, iget(wa, ctx, ctx.HTXFLG, j));
            }
            ctx.NLINES = n - gone;
        }
    }
    sizechars(wa, ctx, entry(wa, ctx, ctx.NLINES + 1));
    sizelines(wa, ctx, ctx.NLINES + 2);
}

// INSLIN - inserts one line before line at (n + 1 appends). status 0 done, 1 bad arguments,
// 2 line table full, 3 no room for the characters (text unchanged).
void INSLIN(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t len, int32_t at, int32_t& status) {
    const int32_t n = ctx.NLINES;
    status = 1;
    if (at > n + 1 || len <= 0 || at <= 0) return;
    status = 2;
    if (n >= ctx.TXLCAP - 1) return;   // entry n + 2 must exist
    const int32_t e = entry(wa, ctx, n + 1);
    if (e >= ctx.TXCCAP - len) {
        status = 3;
        if (e >= OPENMX - len) return;
        if (!sizechars(wa, ctx, e + len + 1)) return;
    }
    unsigned char* chr = blkbase(wa, ctx, ctx.HTXCHR);
    const int32_t ea = entry(wa, ctx, at);
    if (at <= n) {
        std::memmove(chr + (ea - 1 + len), chr + (ea - 1), static_cast<size_t>(e - ea));
        for (int32_t j = n + 1; j >= at; --j) {
            setentry(wa, ctx, j + 1, entry(wa, ctx, j) + len);
            if (j <= n) iput(wa, ctx, ctx.HTXFLG, j + 1, iget(wa, ctx, ctx.HTXFLG, j));
        }
    }
    std::memcpy(chr + (ea - 1), text, static_cast<size_t>(len));
    setentry(wa, ctx, at + 1, ea + len);
    iput(wa, ctx, ctx.HTXFLG, at, 0);
    ctx.NLINES = n + 1;
    status = 0;
}

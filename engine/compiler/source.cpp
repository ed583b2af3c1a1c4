// Model source reading: NXTSRC turns the model text and its @FILE inclusions into one
// character stream; FILBUF keeps CMPBUF filled from it; GETKX2/GETKX3 read significant characters.
#include "source.h"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/streams.h"
#include "core/workarray.h"
#include "compiler/filtab.h"
#include "model/names.h"

namespace {
bool isquote(char c) { return c == '\'' || c == '"'; }
char clean(unsigned char c) { return (c < 32 || c == 127) ? ' ' : static_cast<char>(c); }

// Next character of a character block: blanks skipped unless keep, comments skipped;
// atend when the block ran out (the character is then a blank).
char kx3(const unsigned char* b, char comment, int32_t& pos, int32_t end, bool keep, bool& atend) {
    atend = false;
    if (pos < 0) pos = 0;
    if (pos > end) pos = end;
    while (pos < end) {
        ++pos;
        char c = clean(b[pos - 1]);
        if (c == ' ') { if (keep) return c; continue; }
        if (comment != ' ' && c == comment) {
            while (pos < end && b[pos] != ';') ++pos;
            if (pos >= end) { atend = true; return ' '; }
            ++pos;   // on the ";"
            continue;
        }
        return c;
    }
    atend = true;
    return ' ';
}

int32_t linestart(int32_t* wa, const TVRTYPE& ctx, int32_t i) { return iget(wa, ctx, ctx.HTXLIN, i); }

void setpend(TVRTYPE& ctx, const char* p, int32_t n, int32_t src) {
    std::memcpy(ctx.PNDCHR, p, n);
    ctx.NPEND = n;
    ctx.PNDNXT = 0;
    ctx.PNDSRC = src;
}

// Reads one whole line of an included file into the slot's line block; control characters
// become blanks and the line end a blank. A line past STRM_MAXLINE is a read error, as are
// bytes that no text file holds. 1 read, 0 end of file, -1 read error, -2 no memory.
int32_t readline(int32_t* wa, TVRTYPE& ctx, int32_t s) {
    const int32_t id = ctx.FTSTRM[s];
    std::string line;
    char chunk[4096];
    for (;;) {
        int32_t count = 0;
        bool ended = false;
        const StrmRead r = strm_readline(id, chunk, static_cast<int32_t>(sizeof chunk), count, ended);
        if (r == StrmRead::End) { if (line.empty()) return 0; break; }
        if (r != StrmRead::Line) return -1;
        for (int32_t i = 0; i < count; ++i) line += clean(static_cast<unsigned char>(chunk[i]));
        if (ended) break;
        if (line.size() > STRM_MAXLINE) return -1;
    }
    line += ' ';
    int32_t n = static_cast<int32_t>(line.size());
    int32_t h = ctx.FTSAVH[s];
    if (h <= 0 || ctx.BLKLEN[h] * 4 < n) {
        if (setblk_whole(ELCHR, n, wa, ctx, h) != BLKOK) return -2;
        ctx.FTSAVH[s] = h;
    }
    std::memcpy(blkbase(wa, ctx, h), line.data(), n);
    ctx.FTLLEN[s] = n;
    ctx.FTRPOS[s] = 0;
    ctx.FTQUOT[s] = 0;
    return 1;
}

// The stream of the current included file: 1 a character was delivered (maybe with one
// pending), 0 the file or its segment ended and the model text goes on, -1 error set.
int32_t filechar(int32_t* wa, TVRTYPE& ctx, char& ch, int32_t& err) {
    int32_t s = ctx.FTCUR;
    bool fresh = false;
    for (;;) {
        if (ctx.FTRPOS[s] >= ctx.FTLLEN[s]) {
            int32_t r = readline(wa, ctx, s);
            if (r == 0) { RLSFIL(ctx, s); ctx.FTCUR = 0; return 0; }
            if (r < 0) {
                err = r == -2 ? SRCFUL : SRCRED;
                int32_t n = static_cast<int32_t>(std::strlen(ctx.FTNAME[s]));
                setmsgtxt(ctx, ctx.FTNAME[s], n < 200 ? n : 200);
                return -1;
            }
            fresh = true;
        }
        const char* text = reinterpret_cast<const char*>(blkbase(wa, ctx, ctx.FTSAVH[s]));
        int32_t old = ctx.FTRPOS[s];
        char c = ' ';
        char comment = ctx.FTQUOT[s] ? ' ' : '!';
        GETKX2(wa, ctx, comment, text, ctx.FTRPOS[s], ctx.FTLLEN[s], -1, c);
        if (c == ' ') { ctx.FTRPOS[s] = ctx.FTLLEN[s]; fresh = true; continue; }
        bool skipped = fresh || ctx.FTRPOS[s] - old > 1;
        if (c == '~' && !ctx.FTQUOT[s]) { ctx.FTCUR = 0; return 0; }
        if (isquote(c)) {
            if (!ctx.FTQUOT[s]) ctx.FTQUOT[s] = c;
            else if (ctx.FTQUOT[s] == c) ctx.FTQUOT[s] = 0;
        }
        if (skipped) { ch = ' '; setpend(ctx, &c, 1, 1); }
        else ch = c;
        return 1;
    }
}

// Reads the name of an @FILE( reference from the model text after the "(" at p and enters or
// resumes the file. On success modptr is on the ")".
int32_t include(int32_t* wa, TVRTYPE& ctx, int32_t hmod, int32_t& p, int32_t modlen) {
    const unsigned char* b = blkbase(wa, ctx, hmod);
    ctx.NEXTDT += 1;
    while (p < modlen && b[p] == ' ') ++p;
    std::string name;
    char q = 0;
    if (p < modlen && isquote(static_cast<char>(b[p]))) { q = static_cast<char>(b[p]); ++p; }
    bool closed = false;
    int32_t scanned = 0;
    while (p < modlen && scanned < 257) {
        char c = static_cast<char>(b[p]);
        ++p; ++scanned;
        if (q ? c == q : c == ')') { closed = true; break; }
        name += c;
    }
    auto fail = [&](int32_t e) {
        setmsgtxt(ctx, name.data(), static_cast<int32_t>(name.size() < 200 ? name.size() : 200));
        return e;
    };
    if (!closed || name.size() > 255 || name.empty()) return fail(SRCNAM);
    if (q) {
        bool atend = false;
        char c = kx3(b, '!', p, modlen, false, atend);
        if (c != ')') return fail(SRCNAM);
    }
    std::error_code ec;
    std::string full = std::filesystem::absolute(std::filesystem::path(name), ec).lexically_normal().string();
    if (ec || full.size() > 255) return fail(SRCNAM);
    int32_t len = static_cast<int32_t>(full.size());
    int32_t s = FNDFIL(ctx, full.data(), len);
    if (s > 0) { ctx.FTCUR = s; return SRCOK; }
    if (ctx.FTFREE <= 0) return fail(SRCFUL);
    int32_t st = strm_open(full.c_str(), "rt");
    if (st == 0) return fail(SRCOPN);
    if (NEWFIL(ctx, full.data(), len, st) != 0) { strm_close(st); return fail(SRCFUL); }
    return SRCOK;
}

// Tests for FILE( after an "@" of the model text; on a match includes the file.
// 1 included (modptr past the reference), 0 no match, -1 error.
int32_t filetest(int32_t* wa, TVRTYPE& ctx, int32_t hmod, int32_t& modptr, int32_t modlen, int32_t& err) {
    if (ctx.FTINCL < 0) return 0;
    const unsigned char* b = blkbase(wa, ctx, hmod);
    int32_t p = modptr;
    static const char want[] = "FILE(";
    for (int i = 0; i < 5; ++i) {
        bool atend = false;
        char c = UPCASE(kx3(b, '!', p, modlen, false, atend));
        if (atend || c != want[i]) return 0;
    }
    err = include(wa, ctx, hmod, p, modlen);
    if (err != SRCOK) return -1;
    modptr = p;
    return 1;
}
}  // namespace

// modtxtlen - characters of all model lines.
int32_t modtxtlen(int32_t* wa, const TVRTYPE& ctx) {
    if (ctx.NLINES <= 0 || ctx.HTXLIN <= 0) return 0;
    return iget(wa, ctx, ctx.HTXLIN, ctx.NLINES + 1) - 1;
}

// CPYBYT - copy n characters.
void CPYBYT(int32_t n, const char* src, char* dst) { if (n > 0) std::memmove(dst, src, n); }

// GETKX2 - next non-blank character of a text after pos (pos left on it), a blank at the end;
// comments are skipped, line markers passed (recording the line value for their line).
void GETKX2(int32_t* wa, TVRTYPE& ctx, char comment, const char* text, int32_t& pos, int32_t end,
            int32_t linval, char& ch) {
    if (ctx.TRCLVL >= 6) {
        WRTLIN(ctx, ctx.OUTUNT, " ENTER GETKX2");
        std::string l = " KPTR, KLEN: " + std::to_string(pos) + " " + std::to_string(end);
        WRTLIN(ctx, ctx.OUTUNT, l.c_str());
        std::string t = " KTEXT:";
        for (int32_t i = 0; i < end && i < 190; ++i) t += text[i] == '\0' ? 'o' : text[i];
        WRTLIN(ctx, ctx.OUTUNT, t.c_str());
    }
    ch = ' ';
    if (pos < 0) pos = 0;
    if (pos > end) pos = end;
    while (pos < end) {
        ++pos;
        char c = text[pos - 1];
        if (c == ' ') continue;
        if (comment != ' ' && c == comment) {
            while (pos < end && text[pos] != ';') ++pos;
            if (pos >= end) break;
            ++pos;
            continue;
        }
        if (c == '\0') {
            if (pos + MRKLEN - 1 > end) { pos = end; break; }
            int32_t line = PACKLN(text + pos);
            ctx.LSTMRK = line;
            if (linval >= 0 && line > 0 && line <= ctx.NLINES && line <= ctx.TXLCAP && ctx.HTXFLG > 0)
                iput(wa, ctx, ctx.HTXFLG, line, linval);
            pos += MRKLEN - 1;
            continue;
        }
        ch = c;
        break;
    }
    if (ctx.TRCLVL >= 6) {
        char l[40]; std::snprintf(l, sizeof l, " EXIT GETKX2 - KHR: %c", ch);
        WRTLIN(ctx, ctx.OUTUNT, l);
    }
}

// GETKX3 - next character of a character block; blanks returned when keep is set, else skipped.
void GETKX3(TVRTYPE& ctx, char comment, const unsigned char* block, int32_t& pos, int32_t end,
            int32_t keep, char& ch) {
    bool atend = false;
    ch = kx3(block, comment, pos, end, keep != 0, atend);
    if (ctx.TRCLVL >= 6) {
        char l[40]; std::snprintf(l, sizeof l, " EXIT GETKX3 - KHR: %c", ch);
        WRTLIN(ctx, ctx.OUTUNT, l);
    }
}

// NXTSRC - the next character of the source stream.
void NXTSRC(int32_t* wa, TVRTYPE& ctx, char comment, int32_t hmod, int32_t& modptr, int32_t modlen,
            int32_t& follow, char& ch, int32_t& state, int32_t& err) {
    err = SRCOK;
    state = 0;
    follow = 0;
    ch = ' ';
    if (ctx.NPEND > 0) {
        ch = ctx.PNDCHR[ctx.PNDNXT++];
        ctx.NPEND -= 1;
        follow = ctx.NPEND;
        if (ctx.NPEND > 0 || ctx.PNDSRC != 0 || ch != '@') return;
        int32_t r = filetest(wa, ctx, hmod, modptr, modlen, err);
        if (r <= 0) return;
        // the file's first character stands in place of the "@"
    }
    for (;;) {
        if (ctx.FTCUR != 0) {
            int32_t r = filechar(wa, ctx, ch, err);
            if (r < 0) return;
            if (r > 0) { follow = 0; return; }
        }
        if (modptr >= modlen || ctx.NLINES <= 0) { state = -1; ch = ' '; return; }
        if (ctx.CURLIN < ctx.NLINES && modptr + 1 >= linestart(wa, ctx, ctx.CURLIN + 1)) ctx.MQUOTE = 0;
        const unsigned char* b = blkbase(wa, ctx, hmod);
        int32_t old = modptr;
        bool atend = false;
        char c = kx3(b, ctx.MQUOTE ? ' ' : comment, modptr, modlen, true, atend);
        if (atend) { modptr = modlen; state = -1; ch = ' '; return; }
        bool skipped = modptr - old > 1;
        bool newline = false;
        if (ctx.CURLIN < ctx.NLINES && modptr >= linestart(wa, ctx, ctx.CURLIN + 1)) {
            int32_t l = ctx.CURLIN + 1;
            while (l < ctx.NLINES && linestart(wa, ctx, l + 1) <= modptr) ++l;
            ctx.CURLIN = l;
            ctx.MQUOTE = 0;
            newline = true;
        }
        bool testable = c == '@' && !ctx.MQUOTE;
        if (isquote(c)) {
            if (!ctx.MQUOTE) ctx.MQUOTE = c;
            else if (ctx.MQUOTE == c) ctx.MQUOTE = 0;
        }
        int32_t src = testable ? 0 : 1;
        if (newline) {   // the marker's NUL now; its number, its NUL, a blank and c pending
            char p[MRKLEN + 1];
            UNPKLN(ctx.CURLIN, p);
            p[MRKNUM] = '\0'; p[MRKNUM + 1] = ' '; p[MRKNUM + 2] = c;
            setpend(ctx, p, MRKLEN + 1, src);
            ch = '\0';
            follow = MRKLEN + 1;
            return;
        }
        if (skipped) { ch = ' '; setpend(ctx, &c, 1, src); return; }
        if (testable) {
            int32_t r = filetest(wa, ctx, hmod, modptr, modlen, err);
            if (r < 0) return;
            if (r > 0) continue;
        }
        ch = c;
        return;
    }
}

// MORSRC - true while source remains beyond the buffer.
bool MORSRC(const TVRTYPE& ctx, int32_t modptr, int32_t modlen) {
    return ctx.FTCUR != 0 || modptr < modlen || ctx.NPEND > 0;
}

// FILBUF - move the unread tail of CMPBUF behind a marker of the last marked line and refill.
void FILBUF(int32_t* wa, TVRTYPE& ctx, int32_t hmod, int32_t& modptr, int32_t modlen, int32_t& err) {
    err = SRCOK;
    int32_t cap = ctx.CBFCAP > 0 && ctx.CBFCAP <= 800 ? ctx.CBFCAP : 800;
    int32_t from = ctx.BUFFPTR + 1, n = ctx.CBFEND - ctx.BUFFPTR;
    if (n < 0) n = 0;
    if (n > cap - 8 - MRKLEN) return;   // the buffer still holds more than a refill could add
    std::memmove(ctx.CMPBUF + MRKLEN, ctx.CMPBUF + from - 1, n);
    ctx.CMPBUF[0] = '\0';
    UNPKLN(ctx.LSTMRK, ctx.CMPBUF + 1);
    ctx.CMPBUF[MRKLEN - 1] = '\0';
    ctx.CBFEND = n + MRKLEN;
    ctx.BUFFPTR = 0;
    int32_t follow = 0, state = 0;
    char ch = ' ';
    while (ctx.CBFEND < cap - 8) {
        NXTSRC(wa, ctx, '!', hmod, modptr, modlen, follow, ch, state, err);
        if (err != SRCOK || state == -1) break;
        ctx.CMPBUF[ctx.CBFEND++] = ch;
        while (follow > 0 && ctx.CBFEND < cap) {
            NXTSRC(wa, ctx, '!', hmod, modptr, modlen, follow, ch, state, err);
            if (err != SRCOK || state == -1) break;
            ctx.CMPBUF[ctx.CBFEND++] = ch;
        }
        if (err != SRCOK || state == -1) break;
    }
    if (ctx.TRCLVL >= 6) {
        WRTLIN(ctx, ctx.OUTUNT, "");
        WRTLIN(ctx, ctx.OUTUNT, " LEAVING FILBUF:");
        for (int32_t i = 0; i < ctx.CBFEND; i += 80) {
            std::string row = "   ";
            for (int32_t k = i; k < ctx.CBFEND && k < i + 80; ++k) {
                unsigned char c = static_cast<unsigned char>(ctx.CMPBUF[k]);
                row += c == 0 ? 'o' : (c < 32 || c > 127) ? '?' : static_cast<char>(c);
            }
            WRTLIN(ctx, ctx.OUTUNT, row.c_str());
        }
    }
}

// SRCEND - true when only blanks and markers remain; refills while source is left.
bool SRCEND(int32_t* wa, TVRTYPE& ctx, int32_t hmod, int32_t& modptr, int32_t modlen, int32_t& err) {
    err = SRCOK;
    for (;;) {
        int32_t p = ctx.BUFFPTR;
        char c = ' ';
        GETKX2(wa, ctx, ' ', ctx.CMPBUF, p, ctx.CBFEND, -1, c);
        if (c != ' ') return false;
        if (!MORSRC(ctx, modptr, modlen)) return true;
        ctx.BUFFPTR = p;
        FILBUF(wa, ctx, hmod, modptr, modlen, err);
        if (err != SRCOK) return false;
    }
}

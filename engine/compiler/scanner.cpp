// The symbol scanner over CMPBUF.
#include "scanner.h"
#include <cstring>
#include <string>
#include "core/io.h"
#include "core/numfmt.h"
#include "compiler/lexical.h"
#include "model/names.h"
#include "compiler/source.h"

namespace {
void trace(TVRTYPE& ctx, const std::string& s) { WRTLIN(ctx, ctx.OUTUNT, s.c_str()); }

// Letters (after upper-casing), digits and underscore. GETSYM uses this to refuse an end token
// that is only the start of a longer name.
bool isname(char c) {
    c = UPCASE(c);
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads a text symbol whose first character is at sympos; quoted only when qonly.
bool readtext(int32_t* wa, TVRTYPE& ctx, int32_t sympos, bool qonly, int32_t linval, SYMOUT& out) {
    // CMPBUF positions are 1-based, hence the -1. A quoted text ends at the same quote character
    // it began with, while unquoted text stops before ')', ';' or ','.
    char first = ctx.CMPBUF[sympos - 1];
    bool quoted = first == '\'' || first == '"';
    if (!quoted && qonly) return false;
    int32_t start = quoted ? sympos + 1 : sympos;
    // q comes back at the position of the character read. An unquoted end leaves BUFFPTR before
    // the terminator so the caller still sees it, and a quoted end consumes the closing quote.
    int32_t p = quoted ? sympos : sympos - 1, endpos = 0;
    for (;;) {
        int32_t q = p;
        char c = ' ';
        GETKX2(wa, ctx, ' ', ctx.CMPBUF, q, ctx.CBFEND, linval, c);
        if (c == ' ') return false;   // the buffer ran out first
        if (quoted ? c == first : (c == ')' || c == ';' || c == ',')) {
            endpos = q;
            ctx.BUFFPTR = quoted ? q : q - 1;
            break;
        }
        p = q;
    }
    // For example, 'ab' at sympos 10 gives start 11 and the closing quote at 13, so n = 2.
    int32_t n = endpos - start;
    if (n < 0) n = 0;
    // The text is cut at the first NUL inside it.
    const void* nul = std::memchr(ctx.CMPBUF + start - 1, '\0', n);
    if (nul) n = static_cast<int32_t>(static_cast<const char*>(nul) - (ctx.CMPBUF + start - 1));
    // Text longer than MXTEXT fails the match instead of being truncated.
    if (n > MXTEXT) return false;
    std::memcpy(out.TEXT, ctx.CMPBUF + start - 1, n);
    out.TEXT[n] = '\0';
    out.TLEN = n;
    return true;
}
}  // namespace

// GETSYM - the first token of the acceptable list that stands at the current position.
void GETSYM(int32_t* wa, TVRTYPE& ctx, int32_t hmod, int32_t& modptr, int32_t modlen,
            const char* toktxt, const int32_t* tokbeg, const int32_t* list, int32_t nlist,
            int32_t linval, int32_t endtok, SYMOUT& out, int32_t& err) {
    // Tokens are tried in list order and the first match wins. NDXKOD becomes the match's 1-based
    // place in the list, or 0 when nothing matches.
    err = 0;
    out.NDXKOD = 0;
    bool tr = ctx.TRCLVL >= 4;
    if (tr) trace(ctx, " ENTER GETSYM, MODPTR = " + std::to_string(modptr));
    // The buffer is refilled ahead of time when 209 or fewer characters remain and more source
    // exists.
    if (ctx.CBFEND - ctx.BUFFPTR <= 209 && MORSRC(ctx, modptr, modlen)) {
        FILBUF(wa, ctx, hmod, modptr, modlen, err);
        if (err) return;
    }
    int32_t p = ctx.BUFFPTR;
    char c = ' ';
    GETKX2(wa, ctx, ' ', ctx.CMPBUF, p, ctx.CBFEND, linval, c);
    // A blank from GETKX2 means the buffer is exhausted, so refilling continues while source
    // remains.
    while (c == ' ' && MORSRC(ctx, modptr, modlen)) {   // look past runs of blank lines
        ctx.BUFFPTR = p;
        FILBUF(wa, ctx, hmod, modptr, modlen, err);
        if (err) return;
        p = ctx.BUFFPTR;
        GETKX2(wa, ctx, ' ', ctx.CMPBUF, p, ctx.CBFEND, linval, c);
    }
    if (c != ' ' && ctx.CBFEND - p < 210 && MORSRC(ctx, modptr, modlen)) {
        // the symbol lies near the buffer's end: refill so that it is never cut in two
        ctx.BUFFPTR = p - 1;
        FILBUF(wa, ctx, hmod, modptr, modlen, err);
        if (err) return;
        p = ctx.BUFFPTR;
        GETKX2(wa, ctx, ' ', ctx.CMPBUF, p, ctx.CBFEND, linval, c);
    }
    out.SYMPOS = p;
    // before is the position just ahead of the symbol. Each token attempt restarts there, so a
    // failed partial match consumes nothing.
    int32_t before = c == ' ' ? p : p - 1;
    if (c != ' ' && nlist > 0) {
        for (int32_t k = 1; k <= nlist; ++k) {
            int32_t t = list[k - 1];
            ctx.BUFFPTR = before;
            const char* tt = toktxt + tokbeg[t] - 1;
            int32_t tl = tokbeg[t + 1] - tokbeg[t];
            bool ok = false;
            // A token spelled '!' plus a digit stands for a class: 2 a name via ENKODE, 3 any
            // text, 4 quoted text only, 5 an integer, and any other digit a number. The converters
            // succeed when they report no-luck of 0 or less.
            if (tl == 2 && tt[0] == '!' && tt[1] >= '0' && tt[1] <= '9') {
                int32_t nl = 1;
                switch (tt[1]) {
                case '2':
                    ENKODE(wa, ctx, ctx.CMPBUF, ctx.BUFFPTR, ctx.CBFEND, linval, out.KNAME, out.NBYTES);
                    ok = out.NBYTES > 0;
                    if (tr) trace(ctx, " BACK FROM ENKODE - NBYTES, KNAME: " + std::to_string(out.NBYTES) +
                                           " " + std::string(out.KNAME, 8));
                    break;
                case '3': case '4':
                    ok = readtext(wa, ctx, out.SYMPOS, tt[1] == '4', linval, out);
                    break;
                case '5':
                    TXT2INT(ctx, ctx.CMPBUF, ctx.BUFFPTR, ctx.CBFEND, nl, out.IVAL);
                    ok = nl <= 0;
                    if (tr) trace(ctx, " BACK FROM TXT2INT - NOLUCK, IVAL: " + std::to_string(nl) + " " +
                                           std::to_string(out.IVAL));
                    break;
                default:
                    TXT2NM(ctx, ctx.CMPBUF, ctx.BUFFPTR, ctx.CBFEND, nl, out.VAL);
                    ok = nl <= 0;
                    if (tr) trace(ctx, " BACK FROM TXT2NM - NOLUCK, VAL: " + std::to_string(nl) + " " +
                                           fmt_shortest(out.VAL));
                    break;
                }
            } else {
                ok = true;
                // Literal tokens are compared against upper-cased input, so token text must be
                // stored in upper case. BUFFPTR advances one character per matching character.
                for (int32_t i = 0; i < tl; ++i) {
                    int32_t q = ctx.BUFFPTR;
                    char d = ' ';
                    GETKX2(wa, ctx, ' ', ctx.CMPBUF, q, ctx.CBFEND, linval, d);
                    d = UPCASE(d);
                    if (tr) trace(ctx, std::string(" COMPARE: ") + d + " " + tt[i]);
                    if (d != tt[i]) { ok = false; break; }
                    ctx.BUFFPTR = q;
                }
            }
            // The end token matches only when no name character follows it. For example, END as
            // the start of ENDX is refused.
            if (ok && t == endtok && ctx.BUFFPTR < ctx.CBFEND && isname(ctx.CMPBUF[ctx.BUFFPTR])) ok = false;
            if (ok) {
                out.NDXKOD = k;
                if (tr) trace(ctx, " EXIT GETSYM, SUCCESS: NDXKOD, MODPTR = " + std::to_string(k) + " " +
                                       std::to_string(modptr));
                return;
            }
        }
    }
    // On failure the position returns to before, so the caller can try another token list at the
    // same place.
    out.NDXKOD = 0;
    ctx.BUFFPTR = before;
    if (tr) trace(ctx, " EXIT GETSYM, NO VALID SYM");
}

// GETSTR - read one text symbol at the current position; length 0 when none stands there.
void GETSTR(int32_t* wa, TVRTYPE& ctx, int32_t hmod, int32_t& modptr, int32_t modlen, char* text,
            int32_t& len) {
    // This is a one-token table: beg gives token 1 as toktxt[0..1], that is "!3" with length 2.
    // linval and endtok are both 0, and no token is numbered 0, so the end-token check never
    // applies.
    static const char toks[] = "!3";
    static const int32_t beg[] = {0, 1, 3};
    static const int32_t list[] = {1};
    SYMOUT out;
    int32_t err = 0;
    len = 0;
    GETSYM(wa, ctx, hmod, modptr, modlen, toks, beg, list, 1, 0, 0, out, err);
    // An error and a miss both leave len at 0. The copied text gets no terminating NUL.
    if (err == 0 && out.NDXKOD == 1) {
        std::memcpy(text, out.TEXT, out.TLEN);
        len = out.TLEN;
    }
}

// SKIPBL - move the command-line position past blanks; the character there, or a blank at the end.
void SKIPBL(TVRTYPE& ctx, char& ch) {
    // CMDPOS is 1-based and is raised to 1 if lower. At the end of the line it is left at
    // CMDLEN+1.
    if (ctx.CMDPOS < 1) ctx.CMDPOS = 1;
    while (ctx.CMDPOS <= ctx.CMDLEN && ctx.CMDLIN[ctx.CMDPOS - 1] == ' ') ++ctx.CMDPOS;
    if (ctx.CMDPOS > ctx.CMDLEN) { ctx.CMDPOS = ctx.CMDLEN + 1; ch = ' '; return; }
    ch = ctx.CMDLIN[ctx.CMDPOS - 1];
}

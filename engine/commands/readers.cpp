// Command-line readers: words, line numbers and ranges (on the prompt and the number and sign
// readers of generator/cmdline.cpp), the SOLU/NONZ arguments, and the COM, CAT and PAUS outputs.
#include <cstring>
#include <string>
#include "commands/commands.h"
#include "compiler/lexical.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/messages.h"
#include "core/numfmt.h"

namespace {
char at(const TVRTYPE& ctx, int32_t p) { return ctx.CMDLIN[p - 1]; }
}

// UPCHAR - a to z become A to Z; every other character is returned unchanged.
char UPCHAR(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// NXTWRD - the next word of the command line; reads a new line with the current prompt when
// the line is used up or a comment follows.
void NXTWRD(TVRTYPE& ctx) {
    int32_t p = ctx.CMDPOS + 1;
    if (p < 1) p = 1;
    while (p <= ctx.CMDLEN && at(ctx, p) == ' ') ++p;
    ctx.CMDPOS = p;
    if (p > ctx.CMDLEN || at(ctx, p) == ctx.SPCHAR[3]) {
        ctx.CMDLEN = 0;
        GETLIN(ctx, ctx.PRMCUR, 1, 1);
    }
}

// SKIPWD - the position of the first blank after the character at the read position (one past
// the line's end when there is none); moves the read position there when update is true.
int32_t SKIPWD(TVRTYPE& ctx, int32_t update) {
    int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS + 1;
    while (p <= ctx.CMDLEN && at(ctx, p) != ' ') ++p;
    if (update & 1) ctx.CMDPOS = p;
    return p;
}

// NXTCHR - the next non-blank character after the read position, which moves to it; a blank
// at the end of the line (the position then stands one past the end).
void NXTCHR(TVRTYPE& ctx, char& ch) {
    int32_t p = ctx.CMDPOS + 1;
    if (p < 1) p = 1;
    while (p <= ctx.CMDLEN && at(ctx, p) == ' ') ++p;
    ctx.CMDPOS = p;
    ch = p <= ctx.CMDLEN ? at(ctx, p) : ' ';
}

// RDLINO - a model line number from 1 to the line count, the position one past it; else 0
// with the position unchanged.
void RDLINO(TVRTYPE& ctx, int32_t& n) {
    n = 0;
    int32_t keep = ctx.CMDPOS, status = 1;
    double v = 0;
    RDREAL(ctx, status, v);
    if (status != 0) return;
    if (v <= 2147483640.0 && v >= -2147483640.0 && v == static_cast<double>(static_cast<int64_t>(v)) &&
        v >= 1 && v <= ctx.NLINES) {
        n = static_cast<int32_t>(v);
        ctx.CMDPOS += 1;
    } else {
        ctx.CMDPOS = keep;
    }
}

// RDRNG - a line range answering "Row?": ALL, one number, or two numbers with any one
// separator; asks again after message 4; first 0 when the answer was empty.
void RDRNG(int32_t* wa, TVRTYPE& ctx, int32_t& first, int32_t& last) {
    first = last = 0;
    GETLIN(ctx, "Row?", 2, 1);
    for (;;) {
        if (ctx.CMDLEN == 0 || QUITLN(ctx)) { first = last = 0; return; }
        int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
        if (ctx.CMDLEN - p + 1 >= 3 && std::memcmp(ctx.CMDLIN + p - 1, "ALL", 3) == 0) {
            first = 1; last = ctx.NLINES; ctx.CMDPOS = p + 3;
            return;
        }
        int32_t n = 0;
        RDLINO(ctx, n);
        if (n > 0) {
            first = last = n;
            int32_t keep = ctx.CMDPOS;
            ctx.CMDPOS += 1;
            while (ctx.CMDPOS <= ctx.CMDLEN && at(ctx, ctx.CMDPOS) == ' ') ++ctx.CMDPOS;
            if (ctx.CMDPOS > ctx.CMDLEN) return;
            int32_t n2 = 0;
            RDLINO(ctx, n2);
            if (n2 == 0) { ctx.CMDPOS = keep; return; }
            if (n2 >= first) { last = n2; return; }
        }
        ctx.MSGINT[0] = ctx.NLINES;
        errmsh(wa, ctx, MSG_LINE_RANGE);
        first = last = 0;
        ctx.CMDLEN = 0;
        GETLIN(ctx, "Row?", 2, 1);
    }
}

// CMDCOL - the words of category cat in 8-character cells, as many as the width allows.
void CMDCOL(TVRTYPE& ctx, int32_t unit, int32_t cat) {
    const int32_t n = parwrk(ctx).LINLEN - 6;
    std::string buf;
    int32_t cells = 0;
    auto flush = [&]() {
        std::string l = "      " + buf;
        WRTLIN(ctx, unit, l.c_str(), static_cast<int32_t>(l.size()));
        buf.clear(); cells = 0;
    };
    for (int32_t k = 1; k <= NCMDS; ++k) {
        if (CMDTAB[k].cat != cat) continue;
        int32_t s = 1 + 8 * cells;
        std::string w = CMDTAB[k].word;
        w.resize(8, ' ');
        buf += w;
        ++cells;
        if (s > n - 16) flush();
    }
    if (cells > 0) flush();
}

// DOCAT - COM (mode 0: every category with its words) and CAT (mode 1: the categories, then
// the words of each category the user asks for) on one output unit.
void DOCAT(TVRTYPE& ctx, int32_t unit, int32_t mode) {
    ctx.PAGCNT = 2;
    SKIPLN(ctx, unit, 1);
    WRTLIN(ctx, unit, " TAVRO commands by category.  For information on a specific command, type:");
    WRTLIN(ctx, unit, " 'HELP command-name'.");
    for (int32_t c = 1; c <= NCATS; ++c) {
        SKIPLN(ctx, unit, 1);
        std::string l = " " + fmt_i(c, 3) + ") " + CMDCAT[c];
        WRTLIN(ctx, unit, l.c_str());
        if (mode == 0) CMDCOL(ctx, unit, c);
    }
    SKIPLN(ctx, unit, 1);
    if (mode != 1) return;
    for (;;) {
        std::string q = " Which category is of interest (1 to" + fmt_i(NCATS, 3) + ")?";
        WRTLIN(ctx, unit, q.c_str());
        ctx.PAGCNT = 0;
        ctx.CMDLEN = 0;
        NXTWRD(ctx);
        if (ctx.CMDLEN == 0) return;
        int32_t p = ctx.CMDPOS - 1, end = ctx.CMDLEN, noluck = 1;
        double v = 0;
        TXT2NM(ctx, ctx.CMDLIN, p, end, noluck, v);
        if (noluck != 0 || v < 1 || v >= NCATS + 1) return;
        WRTLIN(ctx, unit, " The commands in this category are:");
        CMDCOL(ctx, unit, static_cast<int32_t>(v));
    }
}

// DOPAUS - hands the host the text after the command word (up-cased) and waits for it.
void DOPAUS(TVRTYPE& ctx) {
    int32_t keep = ctx.INPUNT;
    ctx.INPUNT = ctx.TRMUNT;
    int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
    static const char kw[] = "PAUSE";
    int32_t i = 0;
    while (i < 5 && p + i <= ctx.CMDLEN && at(ctx, p + i) == kw[i]) ++i;
    int32_t start = p + i, count = ctx.CMDLEN - start + 1;
    char text[201];
    if (count <= 0) {
        text[0] = '\0';
        count = 0;
    } else {
        if (count > 200) count = 200;
        std::memcpy(text, ctx.CMDLIN + start - 1, static_cast<size_t>(count));
        text[count] = '\0';
    }
    PAWS(&ctx, text, count, &count);
    ctx.INPUNT = keep;
}

// SOLHDR - an optional quoted header after the command word (one blank, then ' or ").
void SOLHDR(TVRTYPE& ctx, char* buf, int32_t decl, int32_t& hdrlen) {
    hdrlen = 0;
    int32_t p0 = ctx.CMDPOS;
    int32_t b = SKIPWD(ctx, 1);
    int32_t q = b + 1;
    if (q + 1 <= ctx.CMDLEN && (at(ctx, q) == '\'' || at(ctx, q) == '"')) {
        char quote = at(ctx, q);
        int32_t e = q + 1;
        while (e <= ctx.CMDLEN && at(ctx, e) != quote) ++e;
        if (e <= ctx.CMDLEN) {
            hdrlen = e - q - 1;
            if (hdrlen > decl) hdrlen = decl;
            std::memcpy(buf, ctx.CMDLIN + q, static_cast<size_t>(hdrlen));
            ctx.CMDPOS = e;
            return;
        }
    }
    ctx.CMDPOS = p0;
}

// SOLPAT - the name pattern: the rest of the line after the current word, blanks dropped, up
// to a comment character.
void SOLPAT(TVRTYPE& ctx, char* buf, int32_t decl, int32_t& patlen) {
    patlen = 0;
    int32_t p = SKIPWD(ctx, 1);
    for (; p <= ctx.CMDLEN; ++p) {
        char c = at(ctx, p);
        if (c == ctx.SPCHAR[3]) break;
        if (c == ' ') continue;
        if (patlen < decl) buf[patlen++] = c;
    }
    ctx.CMDPOS = p;
}

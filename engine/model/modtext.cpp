// The model text store: hand-over of the host's text, comparison, and the host's line and name
// queries.
#include "modtext.h"
#include <algorithm>
#include <cstring>
#include "core/memory.h"
#include "core/messages.h"
#include "core/tables.h"
#include "core/workarray.h"
#include "model/names.h"

namespace {

// The host's text as characters with every line end (CR LF, LF or CR) given as one CR, and NUL
// from the text's own NUL or from the end of its buffer on.
struct HostText {
    const char* text;
    int32_t size;
    int32_t pos = 0;
    char next() {
        if (!text || pos >= size) return '\0';
        const char ch = text[pos++];
        if (ch == '\0') { pos = size; return '\0'; }
        if (ch == '\n') return '\r';
        if (ch == '\r' && pos < size && text[pos] == '\n') ++pos;
        return ch;
    }
};

// The stored text as characters: each line, a CR after every line but the last, then NUL.
struct StoredText {
    const unsigned char* lines;
    const unsigned char* chars;
    int32_t count;
    int32_t line = 1, at, end;
    StoredText(int32_t* wa, const TVRTYPE& c) : count(c.NLINES) {
        lines = count > 0 ? blkbase(wa, c, c.HTXLIN) : nullptr;
        chars = count > 0 ? blkbase(wa, c, c.HTXCHR) : nullptr;
        at = count > 0 ? IGET(lines, 1) : 0;
        end = count > 0 ? IGET(lines, 2) : 0;
    }
    char next() {
        if (line > count) return '\0';
        if (at < end) return static_cast<char>(chars[at++ - 1]);
        if (line == count) { line = count + 1; return '\0'; }
        ++line;
        at = end;
        end = IGET(lines, line + 1);
        return '\r';
    }
};

bool resize(int32_t* wa, TVRTYPE& c, int32_t type, int32_t count, int32_t& handle) {
    int32_t t = type, n = std::max(count, 1), err = 0;
    SETBLK(t, n, wa, c, handle, err);
    return err == 0;
}

void out_of_memory(int32_t* wa, TVRTYPE& c) {
    int32_t k = MSG_OUT_OF_MEMORY;
    ERRMSH(wa, c, k);
}

}  // namespace

// CMPMOD - compare the host's text with the store without copying either.
void CMPMOD(int32_t* wa, TVRTYPE& c, const char* text, int32_t size, int32_t& equal) {
    equal = LFALSE;
    StoredText m(wa, c);
    HostText h{text, size};
    bool passed = false;
    for (;;) {
        char a = m.next(), b = h.next();
        for (;;) {
            if (a != '\0' && b != '\0') break;
            if (a == '\0' && b == '\0') { equal = LTRUE; return; }
            if (passed) return;
            passed = true;                       // one trailing line end on one side
            if (a == '\r') a = m.next();
            else if (b == '\r') b = h.next();
            else return;
        }
        if (a != b) return;
    }
}

namespace {
// storetext - the host's text into the store; false when the work array has no room.
bool storetext(int32_t* wa, TVRTYPE& c, const char* text, int32_t size) {
    c.NLINES = 0;
    if (!resize(wa, c, ELCHR, size, c.HTXCHR) || !resize(wa, c, ELINT, 32, c.HTXLIN) ||
        !resize(wa, c, ELINT, 32, c.HTXFLG))
        return false;
    c.TXCCAP = std::max(size, 1);
    c.TXLCAP = 32;
    iput(wa, c, c.HTXLIN, 1, 1);
    if (size < 1 || !text) return true;

    HostText h{text, size};
    int32_t p = 0;
    for (;;) {
        if (c.TXLCAP - c.NLINES <= 2) {
            const int32_t wider = DBLCAP(c.TXLCAP);
            if (!resize(wa, c, ELINT, wider, c.HTXLIN) || !resize(wa, c, ELINT, wider, c.HTXFLG)) {
                c.NLINES = 0;
                return false;
            }
            c.TXLCAP = wider;
        }
        unsigned char* chars = blkbase(wa, c, c.HTXCHR);
        char ch;
        while ((ch = h.next()) != '\0' && ch != '\r') chars[p++] = static_cast<unsigned char>(ch == '\t' ? ' ' : ch);
        ++c.NLINES;
        iput(wa, c, c.HTXLIN, c.NLINES + 1, p + 1);
        if (ch == '\0') break;
    }

    if (!resize(wa, c, ELINT, c.NLINES + 2, c.HTXLIN) || !resize(wa, c, ELINT, c.NLINES + 2, c.HTXFLG)) {
        c.NLINES = 0;
        return false;
    }
    c.TXLCAP = c.NLINES + 2;
    unsigned char* flags = blkbase(wa, c, c.HTXFLG);
    for (int32_t i = 1; i <= c.TXLCAP; ++i) IPUT(flags, i, 0);
    if (resize(wa, c, ELCHR, p + 1, c.HTXCHR)) c.TXCCAP = p + 1;
    return true;
}
}  // namespace

// LOADMODEL - take the host's model text as the current model, unless it is the stored text.
// When the work array has no room for it (a generation that ran out of memory fills it), the
// compiled and generated model of the old text is released to make room.
void LOADMODEL(int32_t* wa, TVRTYPE& c, const char* text, int32_t& size) {
    if (c.NLINES > 0) {
        int32_t equal = LFALSE;
        CMPMOD(wa, c, text, size, equal);
        if (equal & 1) return;
    }
    if (storetext(wa, c, text, size)) return;
    FREMOD(wa, c);
    if (!storetext(wa, c, text, size)) out_of_memory(wa, c);
}

// modline - the characters of line n of the store.
int32_t modline(int32_t* wa, const TVRTYPE& c, int32_t n, const char*& chars) {
    chars = nullptr;
    if (n < 1 || n > c.NLINES) return 0;
    const unsigned char* lines = blkbase(wa, c, c.HTXLIN);
    const int32_t first = IGET(lines, n);
    chars = reinterpret_cast<const char*>(blkbase(wa, c, c.HTXCHR)) + (first - 1);
    return IGET(lines, n + 1) - first;
}

// GTLINE - one model line with CR LF for the host's window; a hidden model is refused
// (message 111) and nothing is handed out.
void GTLINE(int32_t* wa, TVRTYPE& c, int32_t& n, int32_t& pos, char* buf) {
    if (c.HIDMOD == 1) { errmsh(wa, c, MSG_HIDDEN); return; }
    const char* chars = nullptr;
    const int32_t len = modline(wa, c, n, chars);
    if (n < 1 || n > c.NLINES || !buf || pos < 0) return;
    if (len > 0) std::memcpy(buf + pos, chars, static_cast<size_t>(len));
    buf[pos + len] = '\r';
    buf[pos + len + 1] = '\n';
    pos += len + 2;
}

// GTROWN, GTATTR, GTSCLR - the 32 characters of row name, attribute or scalar variable
// `index` for the host's lists, and the name's length without trailing blanks; any other index
// gives length 0 and leaves the buffer alone.
namespace {
void hostname(int32_t* wa, TVRTYPE& ctx, NAMREF t, int32_t index, char* buf, int32_t& len) {
    len = 0;
    if (index < 1 || index > t.count || t.hname < 1) return;
    char name[NAMWID];
    getnam(wa, ctx, t, index, name, len);
    std::memcpy(buf, name, NAMWID);
}
}  // namespace
void GTROWN(int32_t* wa, TVRTYPE& ctx, int32_t& index, char* buf, int32_t& len) { hostname(wa, ctx, krname(ctx), index, buf, len); }
void GTATTR(int32_t* wa, TVRTYPE& ctx, int32_t& index, char* buf, int32_t& len) { hostname(wa, ctx, kaname(ctx), index, buf, len); }
void GTSCLR(int32_t* wa, TVRTYPE& ctx, int32_t& index, char* buf, int32_t& len) { hostname(wa, ctx, kvname(ctx), index, buf, len); }

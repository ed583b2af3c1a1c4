// Name tables: adding, finding, storing and fetching 32-character names.
#include "names.h"
#include <cstring>
#include "core/memory.h"
#include "core/messages.h"
#include "core/workarray.h"

namespace {
char* nameblk(int32_t* wa, TVRTYPE& ctx, int32_t h) {
    return reinterpret_cast<char*>(blkbase(wa, ctx, h));
}
int32_t namlen(const char* p, int32_t w) {
    int32_t n = w;
    while (n > 0 && p[n - 1] == ' ') --n;
    return n;
}
// Enters number k into the first empty slot of the probe sequence of its name.
bool enter(int32_t* wa, TVRTYPE& ctx, int32_t hhash, int32_t hsize, const char* name, int32_t len,
           int32_t k) {
    unsigned char* hb = blkbase(wa, ctx, hhash);
    int32_t s = hashnm(name, len, hsize);
    for (int32_t i = 0; i < hsize; ++i) {
        if (IGET(hb, s) == 0) { IPUT(hb, s, k); return true; }
        s = s == hsize ? 1 : s + 1;
    }
    return false;
}
}  // namespace

// hashnm - the name-table hash of the first len characters into 1..n.
int32_t hashnm(const char* text, int32_t len, int32_t n) {
    uint32_t h = 0;
    for (int32_t i = 0; i < len; ++i) {
        h = h * 128u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
        if (h & 0xFF000000u) h %= static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>((h * 128u) % static_cast<uint32_t>(n)) + 1;
}

// ADDNAM - append a name (no duplicate test); its number is the new count.
void ADDNAM(int32_t* wa, TVRTYPE& ctx, NAMREF t, const char* name, int32_t len, int32_t& err) {
    err = 0;
    if (len < 0) len = 0;
    if (len > NAMWID) len = NAMWID;
    if (t.count >= t.cap) {
        int32_t ncap = t.cap * 2 < 64 ? 64 : t.cap * 2;
        int32_t h = t.hname;
        if (setblk_whole(ELNAM, ncap * 4, wa, ctx, h) != BLKOK) { err = 1; return; }
        t.hname = h;
        t.cap = ncap;
    }
    t.count += 1;
    PUTNMW(nameblk(wa, ctx, t.hname), t.count, name, len, NAMWID);
    if (2 * t.count >= t.hsize) {
        REHASH(wa, ctx, t.hhash, t.hsize, t.hname, t.count, err);
        return;
    }
    if (!enter(wa, ctx, t.hhash, t.hsize, name, len, t.count)) {
        // cannot happen while the hash size stays above twice the count
        setmsgtxt(ctx, "ADDNAM");
        errmsh(wa, ctx, MSG_SERIOUS);
        err = 1;
    }
}

// REHASH - rebuild a hash block at least twice as large, to a prime size.
void REHASH(int32_t* wa, TVRTYPE& ctx, int32_t& hhash, int32_t& hsize, int32_t hname,
            int32_t count, int32_t& err) {
    err = 0;
    int32_t want = 2 * hsize < 64 ? 64 : 2 * hsize;
    int32_t nsize = 0;
    NXTPRM(want, nsize);
    while (2 * count >= nsize) NXTPRM(2 * nsize, nsize);
    if (hhash > 0) RLSBLK(ctx, hhash);
    hhash = 0;
    hsize = 0;
    int32_t h = 0;
    if (setblk_whole(ELINT, nsize, wa, ctx, h) != BLKOK) { err = 1; return; }
    hhash = h;
    hsize = nsize;
    unsigned char* hb = blkbase(wa, ctx, h);
    for (int32_t i = 1; i <= nsize; ++i) IPUT(hb, i, 0);
    for (int32_t k = 1; k <= count; ++k) {
        char nm[NAMWID];
        int32_t len = 0;
        GETNMW(nameblk(wa, ctx, hname), k, NAMWID, nm, len);
        enter(wa, ctx, hhash, hsize, nm, len, k);
    }
}

// FNDNMR - find a name whose number lies in [lo, hi]; > 0 found, else 0 or -(empty slot).
void FNDNMR(int32_t* wa, TVRTYPE& ctx, int32_t hname, const char* name, int32_t len,
            int32_t hhash, int32_t hsize, int32_t lo, int32_t hi, int32_t& number) {
    number = 0;
    if (hhash <= 0 || hsize <= 0 || hname <= 0) return;
    if (len > NAMWID) len = NAMWID;
    const unsigned char* hb = blkbase(wa, ctx, hhash);
    const char* nb = nameblk(wa, ctx, hname);
    int32_t s = hashnm(name, len, hsize);
    for (int32_t i = 0; i < hsize; ++i) {
        int32_t k = IGET(hb, s);
        if (k == 0) { number = -s; return; }
        if (k >= lo && k <= hi) {
            const char* e = nb + (k - 1) * NAMWID;
            if (namlen(e, NAMWID) == len && std::memcmp(e, name, len) == 0) { number = k; return; }
        }
        s = s == hsize ? 1 : s + 1;
    }
}

// FNDNAM - find a name's number (> 0), else 0 or -(empty slot that ended the search).
void FNDNAM(int32_t* wa, TVRTYPE& ctx, int32_t hname, const char* name, int32_t len,
            int32_t hhash, int32_t hsize, int32_t& number) {
    FNDNMR(wa, ctx, hname, name, len, hhash, hsize, 1, 2147483640, number);
}

// fndnam - FNDNAM over one table.
int32_t fndnam(int32_t* wa, TVRTYPE& ctx, NAMREF t, const char* name, int32_t len) {
    int32_t k = 0;
    FNDNAM(wa, ctx, t.hname, name, len, t.hhash, t.hsize, k);
    return k;
}

// getnam - name n of a table, blank when n is out of range.
void getnam(int32_t* wa, TVRTYPE& ctx, NAMREF t, int32_t n, char* out32, int32_t& len) {
    len = 0;
    if (n < 1 || n > t.count || t.hname <= 0) { std::memset(out32, ' ', NAMWID); return; }
    GETNMG(nameblk(wa, ctx, t.hname), n, out32, len);
}

// GETNMW - copy entry n of a name array of width w; len = its last non-blank position.
void GETNMW(const char* names, int32_t n, int32_t w, char* out, int32_t& len) {
    std::memcpy(out, names + static_cast<int64_t>(n - 1) * w, w);
    len = namlen(out, w);
}

// GETNMG - GETNMW with the name width.
void GETNMG(const char* names, int32_t n, char* out, int32_t& len) { GETNMW(names, n, NAMWID, out, len); }

// PUTNMW - write a name into entry n of a name array of width w, blank-padded.
void PUTNMW(char* names, int32_t n, const char* name, int32_t len, int32_t w) {
    if (len > w) len = w;
    if (len < 0) len = 0;
    char* e = names + static_cast<int64_t>(n - 1) * w;
    std::memcpy(e, name, len);
    std::memset(e + len, ' ', w - len);
}

// PUTNMG - PUTNMW with the name width.
void PUTNMG(TVRTYPE&, char* names, int32_t n, const char* name, int32_t len) {
    PUTNMW(names, n, name, len, NAMWID);
}

// LOCNAM - last entry of a plain name list that equals the name; count + 1 when none does.
void LOCNAM(const char* name, const char* names, int32_t count, int32_t w, int32_t& result) {
    result = count < 0 ? 1 : count + 1;
    for (int32_t k = count; k >= 1; --k) {
        const char* e = names + static_cast<int64_t>(k - 1) * w;
        bool eq = true;
        for (int32_t i = 0; i < w; ++i) {
            if (e[i] != name[i]) { eq = false; break; }
            if (e[i] == ' ') break;
        }
        if (eq) { result = k; return; }
    }
}

// FNDOBJ - what a name denotes: set, index name, attribute, scalar variable or row name.
void FNDOBJ(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t& kind, int32_t& number) {
    int32_t len = 0;
    while (len < NAMWID && name[len] != ' ' && name[len] != '\0') ++len;
    char nm[NAMWID];
    std::memset(nm, ' ', NAMWID);
    std::memcpy(nm, name, len);
    kind = OBJNON;
    number = 0;
    int32_t k = 0;
    if (ctx.NSETS > 0 && (k = fndnam(wa, ctx, ksname(ctx), nm, len)) > 0) { kind = OBJSET; number = k; return; }
    if (ctx.NKXNAM > 0) {
        int32_t n = ctx.NKXNAM < KXNCAP ? ctx.NKXNAM : KXNCAP;
        LOCNAM(nm, &ctx.KXNAME[0][0], n, NAMWID, k);
        if (k <= n) { kind = OBJIDX; number = k; return; }
    }
    if (ctx.NATTR > 0 && (k = fndnam(wa, ctx, kaname(ctx), nm, len)) > 0) { kind = OBJATT; number = k; return; }
    if (ctx.SC > 0 && (k = fndnam(wa, ctx, kvname(ctx), nm, len)) > 0) { kind = OBJVAR; number = k; return; }
    if (ctx.NKRNAM > 0 && (k = fndnam(wa, ctx, krname(ctx), nm, len)) > 0) { kind = OBJROW; number = k; return; }
}

// UPCASE - a..z to A..Z; every other character unchanged.
char UPCASE(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// BLANKS - blank the first n characters and zero the length field.
void BLANKS(char* text, int32_t& len, int32_t n) {
    if (n > 0) std::memset(text, ' ', n);
    len = 0;
}

// NXTPRM - n for n <= 3, else the smallest odd prime at or above n.
void NXTPRM(int32_t n, int32_t& result) {
    if (n <= 3) { result = n; return; }
    int32_t m = (n % 2) ? n : n + 1;
    for (int32_t d = 3;;) {
        if (m % d == 0) { m += 2; d = 3; continue; }
        if (m / d <= d) { result = m; return; }
        d += 2;
    }
}

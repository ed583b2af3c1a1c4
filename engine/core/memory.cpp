// The memory manager: numbered blocks of the work array, their growth, release and compaction,
// the MEM report, and the heap buffers of the instruction lists.
#include "memory.h"
#include <sys/mman.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "hostcb.h"
#include "hugeheap.h"
#include "io.h"
#include "messages.h"
#include "numfmt.h"
#include "workarray.h"

namespace {

constexpr int32_t HFIRST = 1;            // start sentinel
constexpr int32_t HLAST = 2;             // end sentinel
constexpr int64_t MAXREQ = 2147483640;   // largest request for one block, in bytes
constexpr int32_t HEAPSTEP = 32;         // growth step of heap buffers, in elements

// Width in bytes of an element type, 0 for an unknown type.
int32_t width(int32_t type) { return (type >= 1 && type <= 7) ? TYPTAB[type] : 0; }

// Last word of block h (the start sentinel ends at word 0).
int32_t blkend(const TVRTYPE& c, int32_t h) { return c.BLKSTA[h] + c.BLKLEN[h] - 1; }

// Raises a count to whole 8-byte granules; 0 stays 0 for 8-byte types.
int32_t granules(int32_t count, int32_t w) {
    int32_t g = 8 / w;
    if (count < 0) count = 0;
    if (count == 0) return w < 8 ? g : 0;
    return ((count - 1) / g + 1) * g;
}

// True when h names a block in use (not a sentinel, not a free handle).
bool inuse(const TVRTYPE& c, int32_t h) { return h > HLAST && h <= NHANDL && c.BLKSTA[h] > 0; }

// A caller handed a handle that names no block: message 9999 with the routine's name.
void badhandle(int32_t* wa, TVRTYPE& c, const char* routine) {
    setmsgtxt(c, routine);
    errmsh(wa, c, MSG_SERIOUS);
}

void report(TVRTYPE& c) {
    if (c.MFREEW < c.MLOWFW) c.MLOWFW = c.MFREEW;
    STSMEM(&c.MFREEW, &c.MSIZE);
}

// Links block h into the chain between lo and its successor.
void linkafter(TVRTYPE& c, int32_t h, int32_t lo) {
    int32_t up = c.BLKNXT[lo];
    c.BLKNXT[lo] = h; c.BLKPRV[h] = lo;
    c.BLKNXT[h] = up; c.BLKPRV[up] = h;
}

void unlink(TVRTYPE& c, int32_t h) {
    int32_t lo = c.BLKPRV[h], up = c.BLKNXT[h];
    c.BLKNXT[lo] = up; c.BLKPRV[up] = lo;
}

}  // namespace

// NEWBLK - creates a block of count elements; after a compaction that still leaves too little
// room it grants all free words (error 1) and says how many elements they hold.
void NEWBLK(int32_t& eltype, int32_t& count, int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& err) {
    int32_t w = width(eltype);
    err = BLKOK;
    if (w == 0 || count >= MAXREQ / w || ctx.MFREEW < 2) err = BLKNOMEM;
    else if (ctx.MFREEH == 0) err = BLKNOHND;
    if (err != BLKOK) {
        handle = 0; count = 0;
        report(ctx);
        return;
    }
    int32_t h = ctx.MFREEH;
    ctx.MFREEH = ctx.BLKNXT[h];
    if (ctx.MFREEH != 0) ctx.BLKPRV[ctx.MFREEH] = 0;
    ctx.MNFREH -= 1;
    if (ctx.MNFREH < ctx.MLOWFH) ctx.MLOWFH = ctx.MNFREH;

    count = granules(count, w);
    int32_t nw = static_cast<int32_t>(static_cast<int64_t>(count) * w / 4);
    bool packed = false;
    for (;;) {
        if (nw <= ctx.MFREEW) {
            for (int32_t lo = HFIRST; lo != HLAST; lo = ctx.BLKNXT[lo]) {
                int32_t up = ctx.BLKNXT[lo];
                int64_t gap = static_cast<int64_t>(ctx.BLKSTA[up]) - blkend(ctx, lo) - 1;
                if (gap >= nw) {
                    ctx.BLKSTA[h] = blkend(ctx, lo) + 1;
                    ctx.BLKLEN[h] = nw;
                    linkafter(ctx, h, lo);
                    ctx.MFREEW -= nw;
                    handle = h;
                    report(ctx);
                    return;
                }
            }
        }
        if (packed) break;   // cannot happen: after compaction the free words lie on top
        PACKMEM(wa, ctx);
        packed = true;
        if (ctx.MFREEW < nw) {
            err = BLKPART;
            count = static_cast<int32_t>(static_cast<int64_t>(ctx.MFREEW) * 4 / 8 * 8 / w);
            nw = static_cast<int32_t>(static_cast<int64_t>(count) * w / 4);
        }
    }
    // Unreachable in a consistent table; give the handle back rather than lose it.
    ctx.BLKNXT[h] = ctx.MFREEH; ctx.BLKPRV[h] = 0;
    if (ctx.MFREEH != 0) ctx.BLKPRV[ctx.MFREEH] = h;
    ctx.MFREEH = h; ctx.MNFREH += 1;
    handle = 0; count = 0; err = BLKNOMEM;
    report(ctx);
}

// SETBLK - creates (handle < 1), resizes or releases (count < 1) a block. The granted count is
// written back. Blocks may move.
void SETBLK(int32_t& eltype, int32_t& count, int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& err) {
    const EngineHold hold(ctx);
    if (!hold.held) { err = BLKNOMEM; return; }
    int32_t h = handle;
    if (h >= 1 && !inuse(ctx, h)) {
        badhandle(wa, ctx, "SETBLK");
        err = BLKNOMEM;
        return;
    }
    if (h >= 1 && count < 1) {
        RLSBLK(ctx, handle);
        err = BLKOK;
        return;
    }
    int32_t w = width(eltype);
    if (w == 0 || count >= MAXREQ / w) { err = BLKNOMEM; return; }
    if (h < 1) { NEWBLK(eltype, count, wa, ctx, handle, err); return; }

    count = granules(count, w);
    int32_t nw = static_cast<int32_t>(static_cast<int64_t>(count) * w / 4);
    int32_t delta = nw - ctx.BLKLEN[h];
    int32_t next = ctx.BLKNXT[h];
    err = BLKOK;
    if (delta < 0) {
        ctx.BLKLEN[h] = nw;
        ctx.MFREEW -= delta;
        if (next != HLAST) ctx.MNOHOL = 0;
    } else if (delta == 0) {
        // nothing to do
    } else if (static_cast<int64_t>(ctx.BLKSTA[next]) - ctx.BLKSTA[h] >= nw) {
        ctx.BLKLEN[h] = nw;
        ctx.MFREEW -= delta;
    } else {
        // relocate into the highest gap larger than the new length
        int32_t lo = 0;
        if (delta <= ctx.MFREEW) {
            for (int32_t up = HLAST; up != HFIRST; up = ctx.BLKPRV[up]) {
                int32_t l = ctx.BLKPRV[up];
                int64_t gap = static_cast<int64_t>(ctx.BLKSTA[up]) - blkend(ctx, l) - 1;
                if (gap > nw) { lo = l; break; }
            }
        }
        if (lo != 0) {
            int32_t to = blkend(ctx, lo) + 1;
            CPYUP(wa, to, ctx.BLKSTA[h], ctx.BLKLEN[h]);
            ctx.MBMOVD += 1;
            ctx.MWMOVD += ctx.BLKLEN[h];
            if (ctx.BLKPRV[h] != lo) { unlink(ctx, h); linkafter(ctx, h, lo); }
            ctx.BLKSTA[h] = to;
            ctx.BLKLEN[h] = nw;
            ctx.MFREEW -= delta;
            ctx.MNOHOL = 0;
        } else {
            PACKMEM(wa, ctx);
            if (ctx.MFREEW == 0) {
                err = BLKNOMEM;
            } else {
                int32_t grow = delta;
                if (ctx.MFREEW < delta) {
                    err = BLKPART;
                    grow = ctx.MFREEW;
                    count = static_cast<int32_t>((static_cast<int64_t>(ctx.BLKLEN[h]) + grow) * 4 / w);
                }
                if (next != HLAST) {
                    int32_t first = ctx.BLKSTA[next];
                    int32_t last = blkend(ctx, ctx.BLKPRV[HLAST]);
                    int32_t n = last - first + 1;
                    CPYDN(wa, last + grow, last, n);
                    if (n > 0) ctx.MWMOVD += n;
                    for (int32_t k = next; k != HLAST; k = ctx.BLKNXT[k]) {
                        ctx.BLKSTA[k] += grow;
                        ctx.MBMOVD += 1;
                    }
                }
                ctx.BLKLEN[h] += grow;
                ctx.MFREEW -= grow;
            }
        }
    }
    report(ctx);
}

// RLSBLK - releases a block and clears the caller's handle; a handle below 1 is left alone.
void RLSBLK(TVRTYPE& ctx, int32_t& handle) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    int32_t h = handle;
    if (h < 1) return;
    if (!inuse(ctx, h)) { badhandle(nullptr, ctx, "RLSBLK"); return; }
    if (!(ctx.MNOHOL == 1 && ctx.BLKNXT[h] == HLAST)) ctx.MNOHOL = 0;
    ctx.MFREEW += ctx.BLKLEN[h];
    ctx.BLKSTA[h] = 0;
    ctx.BLKLEN[h] = 0;
    unlink(ctx, h);
    ctx.BLKPRV[h] = 0;
    ctx.BLKNXT[h] = ctx.MFREEH;
    if (ctx.MFREEH != 0) ctx.BLKPRV[ctx.MFREEH] = h;
    ctx.MFREEH = h;
    ctx.MNFREH += 1;
    handle = 0;
    report(ctx);
}

namespace {
// Gives back the whole huge pages between word addresses a and e (exclusive), so that the
// pages of the neighbours stay whole.
void dropwords(int32_t* from, int32_t* to) {
    const uintptr_t page = uintptr_t{2} << 20;
    uintptr_t a = reinterpret_cast<uintptr_t>(from), e = reinterpret_cast<uintptr_t>(to);
    a = (a + page - 1) & ~(page - 1);
    e &= ~(page - 1);
    if (e > a) ::madvise(reinterpret_cast<void*>(a), e - a, MADV_DONTNEED);
}
}  // namespace

// FREPAGES - gives the whole pages of the free gaps back to the system. The free words hold
// nothing, and a large solve that follows needs the memory more than the work array does; a block
// that grows into a page later gets it back, zeroed.
void FREPAGES(int32_t* wa, TVRTYPE& ctx) {
    for (int32_t lo = HFIRST; lo != HLAST; lo = ctx.BLKNXT[lo])
        dropwords(wa + blkend(ctx, lo), wa + (ctx.BLKSTA[ctx.BLKNXT[lo]] - 1));
}

// DROPPAGES - the same for the whole pages of block h, whose contents are not needed: they read
// as zeros afterwards.
void DROPPAGES(int32_t* wa, TVRTYPE& ctx, int32_t h) {
    if (!inuse(ctx, h)) return;
    dropwords(wa + (ctx.BLKSTA[h] - 1), wa + blkend(ctx, h));
}

// PACKMEM - moves every block down so that all free words lie above the last block.
void PACKMEM(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.MNOHOL == 1) return;
    ctx.MCOMPS += 1;
    int32_t e = 0;
    for (int32_t h = ctx.BLKNXT[ctx.MCHAIN]; h != HLAST && h != 0; h = ctx.BLKNXT[h]) {
        if (ctx.BLKSTA[h] != e + 1) {
            CPYUP(wa, e + 1, ctx.BLKSTA[h], ctx.BLKLEN[h]);
            ctx.MWMOVD += ctx.BLKLEN[h];
            ctx.MBMOVD += 1;
            ctx.BLKSTA[h] = e + 1;
        }
        e += ctx.BLKLEN[h];
    }
    ctx.MNOHOL = 1;
}

// INTMEM - lays out an empty block table over the work array and forgets every model table.
// The blocks' contents are abandoned; heap buffers of the instruction list are freed.
void INTMEM(int32_t*, TVRTYPE& ctx) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    // The member blocks of the sets go with the rest of the work array; only their count matters.
    ctx.NSETS = 0;
    ctx.MSIZE -= ctx.MSIZE % 2;
    if (ctx.MSIZE < 0) ctx.MSIZE = 0;
    ctx.MNHAND = NHANDL;
    ctx.MLOWFW = ctx.MSIZE;
    ctx.MLOWFH = NHANDL - 2;
    ctx.MNFREH = NHANDL - 2;
    ctx.MCOMPS = 0; ctx.MWMOVD = 0; ctx.MBMOVD = 0;
    ctx.MCHAIN = HFIRST;
    ctx.BLKSTA[HFIRST] = 1; ctx.BLKLEN[HFIRST] = 0; ctx.BLKNXT[HFIRST] = HLAST; ctx.BLKPRV[HFIRST] = 0;
    ctx.BLKSTA[HLAST] = ctx.MSIZE + 1; ctx.BLKLEN[HLAST] = 0; ctx.BLKNXT[HLAST] = 0; ctx.BLKPRV[HLAST] = HFIRST;
    for (int32_t h = 3; h <= NHANDL; ++h) {
        ctx.BLKSTA[h] = 0; ctx.BLKLEN[h] = 0;
        ctx.BLKNXT[h] = h < NHANDL ? h + 1 : 0;
        ctx.BLKPRV[h] = h > 3 ? h - 1 : 0;
    }
    ctx.MFREEH = 3;
    ctx.MFREEW = ctx.MSIZE;
    ctx.MNOHOL = 1;

    // every handle, count and capacity of the model tables
    FREBUF(ctx.PINSLS); FREBUF(ctx.PNUMTB); FREBUF(ctx.PROWTY); FREBUF(ctx.PSLIDX); FREBUF(ctx.PFNDHT); ctx.FNDHTC = 0;
    FREBUF(ctx.PCOLTY); FREBUF(ctx.PCOLLB); FREBUF(ctx.PCOLUB);
    static_cast<CtxModelTables&>(ctx) = CtxModelTables{};
    ctx.NLINES = 0;
    ctx.HTXLIN = 0; ctx.HTXCHR = 0; ctx.HTXFLG = 0;
    ctx.TXCCAP = 0; ctx.TXLCAP = 0;
    ctx.HTXENT = 0; ctx.LTXENT = 0;
    ctx.HGENSN = 0; ctx.LGENSN = 0;
    ctx.HSOLSN = 0; ctx.LSOLSN = 0;
    ctx.HODBC = 0; ctx.HXLS = 0;
    // blocks of the generator and the compiler kept outside the model tables
    ctx.HBNDST = 0; ctx.NBNDST = 0;
    for (int32_t& g : ctx.GMATH) g = 0;
    ctx.HODSN = 0; ctx.LODSN = 0;
    ctx.HARGTX = 0; ctx.NARGTX = 0; ctx.ARGCAP = 0;
    ctx.HARGEN = 0; ctx.ARGECP = 0;
    for (int32_t& f : ctx.FTSAVH) f = 0;
    STSMEM(&ctx.MFREEW, &ctx.MSIZE);
}

// GETBLKADDR - the memory address of block h's first word (0 for a handle that names no block).
void GETBLKADDR(int32_t* wa, TVRTYPE& ctx, int32_t& handle, intptr_t& address) {
    int32_t h = handle;
    if (h < 1 || h > NHANDL || ctx.BLKSTA[h] < 1) { address = 0; return; }
    address = reinterpret_cast<intptr_t>(wa + (ctx.BLKSTA[h] - 1));
}

// DUPBLK - copies block src into dst, a block of 32-bit integers of the same length in words.
// On failure the target is released and its handle is 0.
void DUPBLK(int32_t* wa, TVRTYPE& ctx, int32_t& src, int32_t& dst, int32_t& err) {
    err = BLKOK;
    if (src == 0) return;
    if (!inuse(ctx, src)) { badhandle(wa, ctx, "DUPBLK"); err = 1; return; }
    int32_t type = ELINT, n = ctx.BLKLEN[src], e = 0;
    SETBLK(type, n, wa, ctx, dst, e);
    if (e != BLKOK) {
        if (dst >= 1) RLSBLK(ctx, dst);
        dst = 0;
        err = 1;
        return;
    }
    if (dst >= 1 && ctx.BLKLEN[src] > 0)
        std::memmove(wa + (ctx.BLKSTA[dst] - 1), wa + (ctx.BLKSTA[src] - 1),
                     static_cast<size_t>(ctx.BLKLEN[src]) * 4);
}

// CMPBLK - true when both blocks exist and hold the same words.
int32_t CMPBLK(int32_t* wa, TVRTYPE& ctx, int32_t& h1, int32_t& h2) {
    if (h1 == 0 || h2 == 0) return LFALSE;
    if (h1 < 1 || h1 > NHANDL || h2 < 1 || h2 > NHANDL) return LFALSE;
    int32_t n = ctx.BLKLEN[h1];
    if (n != ctx.BLKLEN[h2]) return LFALSE;
    if (n == 0) return LTRUE;
    return std::memcmp(wa + (ctx.BLKSTA[h1] - 1), wa + (ctx.BLKSTA[h2] - 1), static_cast<size_t>(n) * 4) == 0
               ? LTRUE : LFALSE;
}

// CPYUP - copies n words from word `from` on to word `to` on, lowest word first.
void CPYUP(int32_t* wa, int32_t to, int32_t from, int32_t n) {
    if (n < 1 || to == from) return;
    std::memmove(wa + (to - 1), wa + (from - 1), static_cast<size_t>(n) * 4);
}

// CPYDN - copies n words whose last words are `from` and `to`, highest word first.
void CPYDN(int32_t* wa, int32_t to, int32_t from, int32_t n) {
    if (n < 1 || to == from) return;
    std::memmove(wa + (to - n), wa + (from - n), static_cast<size_t>(n) * 4);
}

// DBLCAP - a doubled capacity, at most 2147483640.
int32_t DBLCAP(int32_t cap) { return cap > 1073741820 ? OPENMX : cap * 2; }

// DOMEM - the MEM command's report of the work array, the handles and the compactions.
void DOMEM(TVRTYPE& ctx) {
    int32_t u = ctx.OUTUNT;
    auto line = [&](const char* label, int64_t v, int w) {
        std::string s = std::string(label) + fmt_i(v, w);
        WRTLIN(ctx, u, s.c_str(), static_cast<int32_t>(s.size()));
    };
    int64_t size = ctx.MSIZE;
    SKIPLN(ctx, u, 1);
    line(" Total generator memory      ", size * 4, 12);
    line(" Peak generator memory usage ", (size - ctx.MLOWFW) * 4, 12);
    line(" Current generator memory usage", (size - ctx.MFREEW) * 4, 10);
    SKIPLN(ctx, u, 1);
    line(" Total handles       ", ctx.MNHAND, 20);
    line(" Peak handle usage   ", ctx.MNHAND - ctx.MLOWFH, 20);
    line(" Current handle usage", ctx.MNHAND - ctx.MNFREH, 20);
    SKIPLN(ctx, u, 1);
    line(" Total bytes moved   ", ctx.MWMOVD * 4, 20);
    line(" Total blocks moved  ", ctx.MBMOVD, 20);
    line(" Total heap compacts ", ctx.MCOMPS, 20);
    SKIPLN(ctx, u, 1);
    double ratio = 0;
    if (ctx.MFREEW != 0) {
        int64_t top = static_cast<int64_t>(ctx.BLKSTA[HLAST]) - blkend(ctx, ctx.BLKPRV[HLAST]) - 1;
        ratio = 1.0 - static_cast<double>(top) / static_cast<double>(ctx.MFREEW);
    }
    std::string s = " Fragmentation ratio           " + fmt_f(ratio, 10, 3);
    WRTLIN(ctx, u, s.c_str(), static_cast<int32_t>(s.size()));
    SKIPLN(ctx, u, 1);
}

// CREALC - allocates (null pointer) or reallocates a heap buffer; 1 on failure, the pointer kept.
// Buffers of 4 MB and more (the instruction list of a large model) ask for huge pages.
int32_t CREALC(void*& ptr, int64_t bytes) {
    if (bytes < 1) bytes = 1;
    void* p = ptr ? std::realloc(ptr, static_cast<size_t>(bytes)) : std::malloc(static_cast<size_t>(bytes));
    if (!p) return 1;
    if (bytes >= (int64_t{4} << 20)) hugePages(p, static_cast<size_t>(bytes));
    ptr = p;
    return 0;
}

// CFREE - frees a heap buffer.
void CFREE(void*& ptr) { std::free(ptr); }

// FREBUF - frees a heap buffer when there is one and clears the pointer.
void FREBUF(void*& ptr) {
    if (ptr) std::free(ptr);
    ptr = nullptr;
}

// GROBUF - resizes a heap buffer to the capacity rounded up to whole steps of 32 elements.
void GROBUF(int32_t eltype, int32_t& capacity, void*& ptr, int32_t& err) {
    int32_t w = width(eltype);
    if (w == 0) { err = 1; return; }
    int64_t cap = capacity < 1 ? HEAPSTEP : (static_cast<int64_t>(capacity) + HEAPSTEP - 1) / HEAPSTEP * HEAPSTEP;
    if (cap > OPENMX) cap = OPENMX;
    err = CREALC(ptr, cap * w);
    if (err == 0) capacity = static_cast<int32_t>(cap);
}

// LOCADR - the address of its argument.
void LOCADR(const void* x, intptr_t& address) { address = reinterpret_cast<intptr_t>(x); }

// setblk_whole - SETBLK that takes no partial grant.
int32_t setblk_whole(int32_t type, int32_t count, int32_t* wa, TVRTYPE& ctx, int32_t& handle) {
    const int32_t had = handle;
    const int32_t oldwords = had >= 1 ? ctx.BLKLEN[had] : 0;
    int32_t err = setblk(type, count, wa, ctx, handle);
    if (err != BLKPART) return err;
    if (had < 1) {
        RLSBLK(ctx, handle);
    } else {
        int32_t t = type, n = static_cast<int32_t>(static_cast<int64_t>(oldwords) * 4 / TYPTAB[type]), e = 0;
        SETBLK(t, n, wa, ctx, handle, e);   // shrinks in place
    }
    return BLKNOMEM;
}

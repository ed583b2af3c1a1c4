// The instruction list: its storage in either form, the append and reserve services, readers.
#include "inslst.h"
#include <algorithm>
#include "core/memory.h"
#include "core/workarray.h"

namespace {

// resize - the array (heap pointer or block handle by CHPFLG) to cap elements of type t;
// 0, 1 (work array) or 2 (heap). The capacity word receives cap on success.
int32_t resize(int32_t* wa, TVRTYPE& ctx, void*& ptr, int32_t& h, int32_t t, int32_t cap, int32_t& capw) {
    if (cap < 1) cap = 1;
    if (insheap(ctx)) {
        int32_t c = cap, err = 0;
        GROBUF(t, c, ptr, err);
        if (err != 0) return 2;
    } else {
        int32_t hh = h;
        if (setblk_whole(t, cap, wa, ctx, hh) != BLKOK) return 1;
        h = hh;
    }
    capw = cap;
    return 0;
}

// insbase - the instruction list's first word in either storage.
int32_t* insbase(int32_t* wa, const TVRTYPE& ctx) {
    return insheap(ctx) ? static_cast<int32_t*>(ctx.PINSLS)
                        : reinterpret_cast<int32_t*>(blkbase(wa, ctx, ctx.HINSLS));
}

// element - address of element k (1-based) of width w of an array in either storage.
const unsigned char* element(int32_t* wa, const TVRTYPE& ctx, const void* ptr, int32_t h, int32_t w, int32_t k) {
    const unsigned char* b = insheap(ctx) ? static_cast<const unsigned char*>(ptr) : blkbase(wa, ctx, h);
    return b + static_cast<int64_t>(k - 1) * w;
}

}  // namespace

// insgrow - resizes the instruction list.
int32_t insgrow(int32_t* wa, TVRTYPE& ctx, int32_t cap) {
    return resize(wa, ctx, ctx.PINSLS, ctx.HINSLS, ELINT, cap, ctx.INSCAP);
}

// numgrow - resizes the number table.
int32_t numgrow(int32_t* wa, TVRTYPE& ctx, int32_t cap) {
    return resize(wa, ctx, ctx.PNUMTB, ctx.HNUMTB, ELDBL, cap, ctx.NUMCAP);
}

// PSHINS - one word onto the end of the instruction list.
void PSHINS(int32_t* wa, TVRTYPE& ctx, int32_t code) {
    int32_t* b = insbase(wa, ctx);
    std::memcpy(b + ctx.NINSLS, &code, 4);
    ++ctx.NINSLS;
}

// PSHNUM - the number into the table (which doubles from 1024 when full), its index into the list.
void PSHNUM(int32_t* wa, TVRTYPE& ctx, double value, int32_t& status) {
    status = 0;
    if (ctx.NNUMTB >= ctx.NUMCAP) {
        int64_t cap = std::max<int64_t>(2 * static_cast<int64_t>(ctx.NUMCAP), 1024);
        status = numgrow(wa, ctx, static_cast<int32_t>(std::min<int64_t>(cap, OPENMX)));
        if (status != 0) return;
    }
    unsigned char* b = const_cast<unsigned char*>(element(wa, ctx, ctx.PNUMTB, ctx.HNUMTB, 8, ctx.NNUMTB + 1));
    std::memcpy(b, &value, 8);
    ++ctx.NNUMTB;
    PSHINS(wa, ctx, ctx.NNUMTB - 1);
}

// RSVINS - grows the list to max(2 x (capacity + n), 1024) when n more words would not fit.
void RSVINS(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& status) {
    status = 0;
    if (static_cast<int64_t>(ctx.NINSLS) + n <= ctx.INSCAP) return;
    int64_t cap = std::max<int64_t>(2 * (static_cast<int64_t>(ctx.INSCAP) + n), 1024);
    status = insgrow(wa, ctx, static_cast<int32_t>(std::min<int64_t>(cap, OPENMX)));
}

// FREINS - the instruction list and the number table go; a second call finds nothing to free.
void FREINS(int32_t*, TVRTYPE& ctx) {
    FREBUF(ctx.PINSLS);
    FREBUF(ctx.PNUMTB);
    RLSBLK(ctx, ctx.HINSLS);
    RLSBLK(ctx, ctx.HNUMTB);
    ctx.HINSLS = ctx.HNUMTB = 0;
    ctx.NINSLS = ctx.INSCAP = ctx.NNUMTB = ctx.NUMCAP = 0;
}

// FRESCL - every array of the list, the row starts and lengths included.
void FRESCL(int32_t* wa, TVRTYPE& ctx) {
    FREINS(wa, ctx);
    for (void** p : {&ctx.PROWTY, &ctx.PCOLTY, &ctx.PCOLLB, &ctx.PCOLUB}) FREBUF(*p);
    for (int32_t* h : {&ctx.HROWTY, &ctx.HCOLTY, &ctx.HCOLLB, &ctx.HCOLUB, &ctx.HIRSTA, &ctx.HIRLEN}) {
        RLSBLK(ctx, *h);
        *h = 0;
    }
    ctx.NROWTY = ctx.RTYCAP = ctx.NCOLTY = ctx.CTYCAP = ctx.NIRSTA = 0;
}

// insget, numget, rowtyp, coltyp, collow, colupp - element k of each array.
namespace {
template <class T>
T elem(int32_t* wa, const TVRTYPE& ctx, const void* ptr, int32_t h, int32_t k) {
    T v;
    std::memcpy(&v, element(wa, ctx, ptr, h, sizeof(T), k), sizeof(T));
    return v;
}
}  // namespace

int32_t insget(int32_t* wa, const TVRTYPE& ctx, int32_t k) { return elem<int32_t>(wa, ctx, ctx.PINSLS, ctx.HINSLS, k); }
double numget(int32_t* wa, const TVRTYPE& ctx, int32_t k) { return elem<double>(wa, ctx, ctx.PNUMTB, ctx.HNUMTB, k); }
char rowtyp(int32_t* wa, const TVRTYPE& ctx, int32_t r) { return elem<char>(wa, ctx, ctx.PROWTY, ctx.HROWTY, r); }
char coltyp(int32_t* wa, const TVRTYPE& ctx, int32_t j) { return elem<char>(wa, ctx, ctx.PCOLTY, ctx.HCOLTY, j); }
double collow(int32_t* wa, const TVRTYPE& ctx, int32_t j) { return elem<double>(wa, ctx, ctx.PCOLLB, ctx.HCOLLB, j); }
double colupp(int32_t* wa, const TVRTYPE& ctx, int32_t j) { return elem<double>(wa, ctx, ctx.PCOLUB, ctx.HCOLUB, j); }

// rowsta, rowlen - start and length of constraint r.
int32_t rowsta(int32_t* wa, const TVRTYPE& ctx, int32_t r) { return iget(wa, ctx, ctx.HIRSTA, r); }
int32_t rowlen(int32_t* wa, const TVRTYPE& ctx, int32_t r) { return iget(wa, ctx, ctx.HIRLEN, r); }

// putrowtyp - the type character of constraint r.
void putrowtyp(int32_t* wa, TVRTYPE& ctx, int32_t r, char t) {
    *const_cast<unsigned char*>(element(wa, ctx, ctx.PROWTY, ctx.HROWTY, 1, r)) = static_cast<unsigned char>(t);
}

// putcol - type and bounds of column j.
void putcol(int32_t* wa, TVRTYPE& ctx, int32_t j, char t, double lo, double up) {
    *const_cast<unsigned char*>(element(wa, ctx, ctx.PCOLTY, ctx.HCOLTY, 1, j)) = static_cast<unsigned char>(t);
    std::memcpy(const_cast<unsigned char*>(element(wa, ctx, ctx.PCOLLB, ctx.HCOLLB, 8, j)), &lo, 8);
    std::memcpy(const_cast<unsigned char*>(element(wa, ctx, ctx.PCOLUB, ctx.HCOLUB, 8, j)), &up, 8);
}

// rowtypsize - the row-type array sized to n entries.
int32_t rowtypsize(int32_t* wa, TVRTYPE& ctx, int32_t n) {
    return resize(wa, ctx, ctx.PROWTY, ctx.HROWTY, ELCHR, n, ctx.RTYCAP);
}

// colsize - the column-type and bound arrays sized to n entries each.
int32_t colsize(int32_t* wa, TVRTYPE& ctx, int32_t n) {
    int32_t st = resize(wa, ctx, ctx.PCOLTY, ctx.HCOLTY, ELCHR, n, ctx.CTYCAP);
    int32_t cap = 0;
    if (st == 0) st = resize(wa, ctx, ctx.PCOLLB, ctx.HCOLLB, ELDBL, n, cap);
    if (st == 0) st = resize(wa, ctx, ctx.PCOLUB, ctx.HCOLUB, ELDBL, n, cap);
    return st;
}

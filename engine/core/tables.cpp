// Growth of the model's table families and the release of the compiled and generated model.
#include "tables.h"
#include <algorithm>
#include <utility>
#include <initializer_list>
#include "memory.h"
#include "workarray.h"

namespace {

// Resizes one table of a family to n elements; the granted count is not handed back.
int32_t resize(int32_t* wa, TVRTYPE& ctx, int32_t type, int64_t n, int32_t& handle) {
    if (n > OPENMX) return BLKNOMEM;
    int32_t t = type, c = static_cast<int32_t>(n), err = 0;
    SETBLK(t, c, wa, ctx, handle, err);
    return err;
}

int32_t resize_all(int32_t* wa, TVRTYPE& ctx, int32_t n, std::initializer_list<int32_t*> ints,
                   std::initializer_list<int32_t*> dbls) {
    for (int32_t* h : ints)
        if (int32_t e = resize(wa, ctx, ELINT, n, *h); e != BLKOK) return e;
    for (int32_t* h : dbls)
        if (int32_t e = resize(wa, ctx, ELDBL, n, *h); e != BLKOK) return e;
    return BLKOK;
}

void release(TVRTYPE& ctx, std::initializer_list<int32_t*> handles) {
    for (int32_t* h : handles) RLSBLK(ctx, *h);
}

}  // namespace

// GROSET - grows the set tables by 32 entries.
void GROSET(int32_t* wa, TVRTYPE& ctx, int32_t& err) {
    int64_t c = static_cast<int64_t>(ctx.SETCAP) + 32;
    err = resize(wa, ctx, ELNAM, c * ctx.NAMUNT, ctx.HKSNAM);
    if (err != BLKOK) return;
    err = resize_all(wa, ctx, static_cast<int32_t>(c),
                     {&ctx.HLXSTU, &ctx.HLASTU, &ctx.HINXNT, &ctx.HKSMBL, &ctx.HINANT, &ctx.HNNTRY,
                      &ctx.HKCHST, &ctx.HKSGEN, &ctx.HCNDST},
                     {});
    if (err == BLKOK) ctx.SETCAP = static_cast<int32_t>(c);
}

// SIZVAR - resizes the variable tables to n entries; new entries are left as they are. The
// reduced costs are no part of them: a solve that has some takes their block.
void SIZVAR(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& err) {
    err = resize_all(wa, ctx, n, {&ctx.HDEFPS, &ctx.HVSTAT, &ctx.HINTFL}, {&ctx.HVVAL});
    if (err == BLKOK) ctx.VARCAP = std::max(n, 0);
}

// GROVAR - grows the variable tables by max(n, 256) entries, sets the new entries to their start
// values and moves the attribute entries at the top up with the capacity.
void GROVAR(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& err) {
    int32_t g = std::max(n, 256);
    int32_t old = ctx.VARCAP;
    if (static_cast<int64_t>(old) + g > OPENMX) { err = BLKNOMEM; return; }
    int32_t nw = old + g;
    if (resize_all(wa, ctx, nw, {&ctx.HDEFPS, &ctx.HVSTAT, &ctx.HINTFL}, {&ctx.HVVAL}) != BLKOK) {
        err = BLKNOMEM;
        return;
    }
    err = BLKOK;
    ctx.VARCAP = nw;
    unsigned char* vartb = blkbase(wa, ctx, ctx.HDEFPS);
    unsigned char* vstat = blkbase(wa, ctx, ctx.HVSTAT);
    unsigned char* vintf = blkbase(wa, ctx, ctx.HINTFL);
    unsigned char* value = blkbase(wa, ctx, ctx.HVVAL);
    for (int32_t i = old + 1; i <= nw; ++i) {
        IPUT(vartb, i, OPENMX);
        IPUT(vstat, i, 0);
        IPUT(vintf, i, 0);
        DPUT(value, i, UNSETV);
    }
    if (old > 0) {
        for (int32_t k = 1; k <= ctx.VC && k <= old; ++k) {
            int32_t from = old - k + 1, to = nw - k + 1;
            IPUT(vstat, to, IGET(vstat, from));
            IPUT(vartb, to, IGET(vartb, from));
            DPUT(value, to, DGET(value, from));
            DPUT(value, from, UNSETV);
            IPUT(vartb, from, OPENMX);
            IPUT(vstat, from, 0);
        }
    }
    if (ctx.HINANT > 0) {
        unsigned char* inant = blkbase(wa, ctx, ctx.HINANT);
        int32_t last = std::min(ctx.NSETS, ctx.SETCAP);
        for (int32_t s = 1; s <= last; ++s) {
            int32_t v = IGET(inant, s);
            if (v > 0) IPUT(inant, s, v + g);
        }
    }
    // The elements left to "?" in DATA and INIT name VARTAB entries: those of the moved top
    // group move with it.
    const int32_t top = old - ctx.VC;
    for (auto [h, n] : {std::pair{ctx.HRTDAT, ctx.NRTDAT}, std::pair{ctx.HRTSTR, ctx.NRTSTR}}) {
        if (h <= 0 || old <= 0) continue;
        unsigned char* lst = blkbase(wa, ctx, h);
        for (int32_t k = 1; k <= n; ++k) {
            int32_t v = IGET(lst, k);
            if (v > top && v <= old) IPUT(lst, k, v + g);
        }
    }
}

// SIZROW - resizes the row tables to n entries; new entries are left as they are.
void SIZROW(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& err) {
    err = resize_all(wa, ctx, n,
                     {&ctx.HRTUPS, &ctx.HRCODS, &ctx.HNRTYP, &ctx.HROWRD, &ctx.HROWIV, &ctx.HRNAME,
                      &ctx.HRVARS, &ctx.HROWCL},
                     {&ctx.HRSLAK, &ctx.HRDUAL});
    if (err == BLKOK) ctx.ROWCAP = std::max(n, 0);
}

// GROROW - resizes the row tables to max(n, 256) entries and clears the new slacks and duals.
void GROROW(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t& err) {
    int32_t c = std::max(n, 256);
    int32_t old = ctx.ROWCAP;
    SIZROW(wa, ctx, c, err);
    if (err != BLKOK) { ctx.ROWCAP = old; return; }
    ctx.ROWCAP = c;
    for (int32_t i = old + 1; i <= c; ++i) {
        dput(wa, ctx, ctx.HRSLAK, i, 0.0);
        dput(wa, ctx, ctx.HRDUAL, i, 0.0);
    }
}

// RLSLST - release the search-index block of every set that has one (the set table's KSMBLK
// column, read here by its handle).
void RLSLST(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.HKSMBL <= 0) return;
    int32_t n = ctx.NSETS < ctx.SETCAP ? ctx.NSETS : ctx.SETCAP;
    for (int32_t s = 1; s <= n; ++s) {
        int32_t h = iget(wa, ctx, ctx.HKSMBL, s);
        if (h > 0) {
            RLSBLK(ctx, h);
            iput(wa, ctx, ctx.HKSMBL, s, 0);
        }
    }
}

// FREMOD - releases every block of the compiled and generated model and zeroes the counts and
// capacities of the tables; the model text, parameters and solver environment stay.
void FREMOD(int32_t* wa, TVRTYPE& ctx) {
    // compiled code and the instruction-list counters
    release(ctx, {&ctx.HMODCD});
    ctx.NUMINS = 0; ctx.MODCAP = 0;
    ctx.NINSLS = 0; ctx.INSCAP = 0; ctx.NNUMTB = 0; ctx.NUMCAP = 0;
    ctx.NROWTY = 0; ctx.RTYCAP = 0; ctx.NCOLTY = 0; ctx.CTYCAP = 0;
    // the instruction list and its arrays, wherever they live
    FREBUF(ctx.PINSLS); FREBUF(ctx.PNUMTB); FREBUF(ctx.PROWTY); FREBUF(ctx.PSLIDX); FREBUF(ctx.PFNDHT); ctx.FNDHTC = 0;
    ctx.NSLIDX = 0; ctx.SLIDXC = 0;
    FREBUF(ctx.PCOLTY); FREBUF(ctx.PCOLLB); FREBUF(ctx.PCOLUB);
    release(ctx, {&ctx.HINSLS, &ctx.HNUMTB, &ctx.HROWTY, &ctx.HCOLTY, &ctx.HCOLLB, &ctx.HCOLUB});
    // per-row starts and lengths; expression table
    release(ctx, {&ctx.HIRSTA, &ctx.HIRLEN, &ctx.HEXPTB});
    ctx.NIRSTA = 0; ctx.NUMEXP = 0; ctx.EXPCAP = 0;
    // scalar-variable names
    release(ctx, {&ctx.HKVNAM});
    ctx.SC = 0; ctx.KVCAP = 0;
    // member blocks of the sets
    if (ctx.HKSMBL > 0) RLSLST(wa, ctx);
    ctx.NSETS = 0; ctx.SETCAP = 0;
    // set tables
    release(ctx, {&ctx.HKSNAM, &ctx.HLXSTU, &ctx.HLASTU, &ctx.HINXNT, &ctx.HKSMBL, &ctx.HINANT,
                  &ctx.HNNTRY, &ctx.HKCHST, &ctx.HKSGEN, &ctx.HCNDST, &ctx.HNDXST});
    ctx.NNDXST = 0; ctx.NDXCAP = 0;
    // KCHILD, attributes and their owners
    release(ctx, {&ctx.HKCHLD, &ctx.HKANAM, &ctx.HIDOWN});
    ctx.NKCHLD = 0; ctx.KCHCAP = 0; ctx.NATTR = 0; ctx.KACAP = 0;
    // primitive-set members, derived-set members
    release(ctx, {&ctx.HKPNAM});
    ctx.NKPNAM = 0; ctx.KPCAP = 0;
    release(ctx, {&ctx.HNDRVL});
    ctx.NNDRVL = 0; ctx.NDRCAP = 0;
    // variable tables, column order, bounds
    release(ctx, {&ctx.HDEFPS, &ctx.HVSTAT, &ctx.HINTFL, &ctx.HVVAL, &ctx.HREDCS, &ctx.HCOLRD,
                  &ctx.HCOLIV, &ctx.HLOBND, &ctx.HUPBND});
    ctx.TTL = 0; ctx.VC = 0; ctx.VARCAP = 0;
    // range blocks
    release(ctx, {&ctx.HRNGBK[0], &ctx.HRNGBK[1], &ctx.HRNGBK[2], &ctx.HRNGBK[3]});
    // row tables
    release(ctx, {&ctx.HRTUPS, &ctx.HRCODS, &ctx.HNRTYP, &ctx.HROWRD, &ctx.HROWIV, &ctx.HRNAME,
                  &ctx.HRVARS, &ctx.HROWCL, &ctx.HRSLAK, &ctx.HRDUAL});
    ctx.NUMCON = 0; ctx.ROWCAP = 0;
    // row names
    release(ctx, {&ctx.HKRNAM});
    ctx.NKRNAM = 0; ctx.KRCAP = 0;
    // row index tuples and variable lists
    release(ctx, {&ctx.HROWTP, &ctx.HROWVR});
    ctx.NROWTP = 0; ctx.ROWTPC = 0; ctx.NROWVR = 0; ctx.ROWVRC = 0;
    // snapshots of the model text
    release(ctx, {&ctx.HGENSN, &ctx.HSOLSN});
    ctx.LGENSN = 0; ctx.LSOLSN = 0;
    // run-time input lists and hash blocks
    release(ctx, {&ctx.HRTSTR, &ctx.HRTDAT, &ctx.HINTFL, &ctx.KVHASH, &ctx.KRHASH, &ctx.KSHASH,
                  &ctx.KAHASH, &ctx.KPHASH});
    ctx.NRTSTR = 0; ctx.RTSCAP = 0; ctx.NRTDAT = 0; ctx.RTDCAP = 0;
    ctx.KVHSIZ = 0; ctx.KRHSIZ = 0; ctx.KSHSIZ = 0; ctx.KAHSIZ = 0; ctx.KPHSIZ = 0;
    // generated matrix
    for (int32_t& h : ctx.GMHAND) RLSBLK(ctx, h);
    ctx.NROWS = 0; ctx.NVARS = 0; ctx.NNONZ = 0;
    // output records and text literals
    release(ctx, {&ctx.HOUTLS, &ctx.HOUTRC, &ctx.HTXTLT});
    ctx.NOUTLS = 0; ctx.OUTLCP = 0; ctx.NOUTRC = 0; ctx.OUTRCP = 0; ctx.NTXTLT = 0; ctx.TXTCAP = 0;
    // non-unique roots, membership conditions, data-base list
    release(ctx, {&ctx.HNURLS, &ctx.HCNDCD, &ctx.HDBLST});
    ctx.NUMNUR = 0; ctx.NURCAP = 0; ctx.NCNDCD = 0; ctx.CNDCAP = 0; ctx.NDBLST = 0; ctx.DBLSCP = 0;
}

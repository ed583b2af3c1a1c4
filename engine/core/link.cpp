// The host link codes.
#include "link.h"
#include <cmath>
#include "messages.h"
#include "params.h"
#include "workarray.h"

namespace {
// How a link code reaches its field.
enum LKKIND : int32_t {
    LKPINT,   // integer working field of parameter `par`; a set is kept within its bounds
    LKPREA,   // real working field of parameter `par`; a set is kept within its bounds
    LKFLD,    // another integer field of the context record
    LKFUN,    // a value computed from the state; never set
};
// When a code that cannot be set answers.
enum LKANS : int32_t {
    LKREAD,   // on a read request
    LKANY,    // whatever the request flag
    LKFLG0,   // only for a request flag of 0
};

using LKGET = int32_t (*)(int32_t* wa, const TVRTYPE& ctx);

struct LINKDEF {
    int32_t code;
    LKKIND kind;
    int32_t par;                 // LKPINT, LKPREA
    int32_t TVRTYPE::*fld;       // LKFLD
    bool settable;               // LKFLD
    LKGET get;                   // LKFUN
    LKANS ans;
};

constexpr LINKDEF pint(int32_t c, int32_t par) { return {c, LKPINT, par, nullptr, true, nullptr, LKREAD}; }
constexpr LINKDEF prea(int32_t c, int32_t par) { return {c, LKPREA, par, nullptr, true, nullptr, LKREAD}; }
constexpr LINKDEF fld(int32_t c, int32_t TVRTYPE::*f, bool set) { return {c, LKFLD, 0, f, set, nullptr, LKREAD}; }
constexpr LINKDEF fun(int32_t c, LKGET g, LKANS a = LKREAD) { return {c, LKFUN, 0, nullptr, false, g, a}; }

// validh - whether a handle lies within the block table.
bool validh(int32_t h) { return h > 0 && h <= NHANDL; }

// txtsta - the start of a block of the model text, 0 when there is no text.
int32_t txtsta(const TVRTYPE& c, int32_t h) { return c.NLINES > 0 && validh(h) ? c.BLKSTA[h] : 0; }

// The computed answers: words in use, work-array size, the starts of the line table and the
// character block, the text's character count, and whether a nonlinear model goes to the
// global solver.
int32_t wrdusd(int32_t*, const TVRTYPE& c) { return c.MSIZE - c.MFREEW; }
int32_t wrdsiz(int32_t*, const TVRTYPE& c) { return c.MSIZE; }
int32_t linsta(int32_t*, const TVRTYPE& c) { return txtsta(c, c.HTXLIN); }
int32_t chrsta(int32_t*, const TVRTYPE& c) { return txtsta(c, c.HTXCHR); }
int32_t txtchr(int32_t* wa, const TVRTYPE& c) {
    if (c.NLINES <= 0 || !validh(c.HTXLIN) || c.BLKLEN[c.HTXLIN] <= 0) return 0;
    return iget(wa, c, c.HTXLIN, c.NLINES + 1) - 1;
}
int32_t nonlin(int32_t*, const TVRTYPE& c) { return c.NNLVAR >= 1 && parwrk(c).GLOBAL >= 1 ? 1 : 0; }
// The objective's sense from its row type (-2 minimise, 2 maximise) halved; 0 without one.
int32_t objsns(int32_t* wa, const TVRTYPE& c) {
    if (c.OBJROW <= 0 || c.OBJROW > c.NUMCON || !validh(c.HNRTYP) || c.BLKLEN[c.HNRTYP] < c.OBJROW) return 0;
    return iget(wa, c, c.HNRTYP, c.OBJROW) / 2;
}
// The handles of the generated matrix's coefficient, row-index and column-start blocks.
int32_t gmcoef(int32_t*, const TVRTYPE& c) { return c.GMHAND[GMCOEF]; }
int32_t gmrowx(int32_t*, const TVRTYPE& c) { return c.GMHAND[GMROWX]; }
int32_t gmcols(int32_t*, const TVRTYPE& c) { return c.GMHAND[GMCOLS]; }

// Parameter numbers of the codes that reach a parameter.
enum : int32_t {
    PILFTOL = 1, PFLFTOL = 2, PINFTOL = 3, PFNFTOL = 4, PRELINT = 5, PITRLIM = 9, PTIMLIM = 10,
    PMXMEMB = 12, PHURDLE = 16, PIPTOLR = 18, PLENPAG = 21, PLINLEN = 22, PTERSEO = 23,
    PSTAWIN = 24, POROUTE = 26, PWNLINE = 27, PWNTRIM = 28, PERRDLG = 34, PCUTOFF = 51,
    PSCLRLM = 67, PSCLRDL = 68, PPRNCLR = 69,
};

// Counters, units and handles are the engine's own: the host may read them, never set them.
constexpr LINKDEF LNKTAB[] = {
    pint(1, PTERSEO),
    prea(2, PIPTOLR),
    pint(3, PHURDLE),
    prea(4, PHURDLE),
    fld(5, &TVRTYPE::NLINES, false),
    fld(6, &TVRTYPE::NUMCON, false),
    fld(7, &TVRTYPE::TTL, false),
    fld(8, &TVRTYPE::NINTV, false),
    fun(10, wrdusd, LKANY),
    fun(11, wrdsiz, LKANY),
    fld(14, &TVRTYPE::TRMUNT, false),
    fld(15, &TVRTYPE::INPUNT, false),
    pint(16, PLINLEN),
    prea(17, PILFTOL),
    prea(18, PFLFTOL),
    prea(19, PINFTOL),
    prea(20, PFNFTOL),
    fun(21, linsta),
    fun(22, chrsta),
    prea(23, PRELINT),
    pint(24, PLENPAG),
    fld(25, &TVRTYPE::SOLSTS, true),
    fld(26, &TVRTYPE::LNKSCR, true),
    fld(27, &TVRTYPE::OBJROW, false),
    fld(28, &TVRTYPE::NEXPVR, false),
    fld(29, &TVRTYPE::TRCLVL, true),
    fun(30, txtchr, LKFLG0),
    fld(31, &TVRTYPE::SC, false),
    fld(32, &TVRTYPE::NATTR, false),
    fld(33, &TVRTYPE::NKRNAM, false),
    pint(34, POROUTE),
    pint(35, PSTAWIN),
    pint(36, PWNLINE),
    pint(37, PWNTRIM),
    pint(38, PITRLIM),
    pint(39, PTIMLIM),
    fld(40, &TVRTYPE::NNLROW, false),
    pint(41, PERRDLG),
    fld(42, &TVRTYPE::OUTUNT, false),
    fld(43, &TVRTYPE::SCRUNT, false),
    fld(51, &TVRTYPE::NFIXVR, false),
    fun(52, gmcoef),
    fun(53, gmrowx),
    fun(54, gmcols),
    pint(60, PSCLRLM),
    fld(61, &TVRTYPE::NUMNUR, false),
    pint(62, PSCLRDL),
    pint(63, PPRNCLR),
    prea(64, PCUTOFF),
    fun(65, objsns),
    pint(66, PMXMEMB),
    fld(67, &TVRTYPE::NVARS, false),
    fld(68, &TVRTYPE::NROWS, false),
    fun(69, nonlin, LKANY),
};

constexpr int32_t LNKMAX = 71;   // highest code; codes above it and 9 are invalid

// fndlnk - the table entry of a code, null when the table has none.
const LINKDEF* fndlnk(int32_t code) {
    for (const LINKDEF& d : LNKTAB)
        if (d.code == code) return &d;
    return nullptr;
}
}  // namespace

// LINKTOTAVR - one switch over the link-code table. Sets are checked: a parameter keeps within
// its bounds, and codes that are not settable leave the state and the arguments alone.
void LINKTOTAVR(int32_t* wa, TVRTYPE& ctx, int32_t& flag, int32_t& code, double& rval, int32_t& ival) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    if (code < 1 || code > LNKMAX || code == 9) {
        setmsgtxt(ctx, "LINKTOTAVR");
        errmsh(wa, ctx, MSG_SERIOUS);
        return;
    }
    const LINKDEF* d = fndlnk(code);
    if (!d) return;   // a code the engine keeps free: nothing to answer
    const bool set = flag == 1;
    CtxParams& par = parwrk(ctx);
    switch (d->kind) {
    case LKPINT: {
        const PARDEF& p = parslot(d->par);
        int32_t& f = par.*p.ifld;
        if (!set) { ival = f; break; }
        const int32_t hi = p.type == PTONOF ? 1 : parimx(p);
        f = ival < p.imin ? p.imin : (ival > hi ? hi : ival);
        break;
    }
    case LKPREA: {
        const PARDEF& p = parslot(d->par);
        float& f = par.*p.rfld;
        if (!set) { rval = f; break; }
        if (std::isnan(rval)) break;
        const double lo = p.type == PTONOF ? -ctx.INFVAL : p.rmin;
        const double hi = p.type == PTONOF ? ctx.INFVAL : parrmx(p, ctx.INFVAL);
        f = static_cast<float>(std::fmax(lo, std::fmin(hi, rval)));
        break;
    }
    case LKFLD:
        if (!set) ival = ctx.*d->fld;
        else if (d->settable) ctx.*d->fld = ival;
        break;
    case LKFUN:
        if ((d->ans == LKANY) || (d->ans == LKREAD && !set) || (d->ans == LKFLG0 && flag == 0))
            ival = d->get(wa, ctx);
        break;
    }
}

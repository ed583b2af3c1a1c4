// Compile reset and the set-table dump.
#include "reset.h"
#include "core/status.h"
#include <cstring>
#include <string>
#include "core/io.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/workarray.h"
#include "model/names.h"
#include "model/settab.h"
#include "compiler/tables_use.h"

// CLRMOD - put the compiler state and the model counters back to an empty model.
void CLRMOD(int32_t* wa, TVRTYPE& ctx, int32_t& err) {
    // Lists are released first, then counters are zeroed and argument blocks freed, and only then
    // is GROSET run. A GROSET error returns with the counters already cleared but the stub tables
    // not seeded.
    err = 0;
    RLSLST(wa, ctx);
    ctx.NSETS = 0; ctx.NATTR = 0; ctx.NKPNAM = 0; ctx.NKRNAM = 0; ctx.SC = 0;
    ctx.NNDXST = 0; ctx.NNDRVL = 0; ctx.NKCHLD = 0; ctx.NCNDCD = 0;
    ctx.NUMINS = 0; ctx.NUMEXP = 0;
    ctx.TTL = 0; ctx.VC = 0;
    ctx.NRTDAT = 0; ctx.NRTSTR = 0;
    ctx.NKXNAM = 0;
    ctx.NEXTDT = 0;
    ctx.NOUTRC = 0; ctx.LOUTRC = 0; ctx.NTXTLT = 0;
    ctx.LTITLE = 0;   // a model without TITLE has no title, whatever the last model had
    ctx.KSHSIZ = 0; ctx.KAHSIZ = 0; ctx.KPHSIZ = 0; ctx.KRHSIZ = 0; ctx.KVHSIZ = 0;
    ctx.NUMCON = 0; ctx.NROWVR = 0; ctx.NXSLOT = 0;
    ctx.NINSTR = 0;
    ctx.NROWS = 0; ctx.NVARS = 0; ctx.MODCLS = 0;
    // Each handle is freed only when positive and then set to 0, so a second CLRMOD frees nothing
    // twice.
    if (ctx.HARGTX > 0) RLSBLK(ctx, ctx.HARGTX);
    ctx.HARGTX = 0; ctx.NARGTX = 0; ctx.ARGCAP = 0;
    if (ctx.HARGEN > 0) RLSBLK(ctx, ctx.HARGEN);
    ctx.HARGEN = 0; ctx.ARGECP = 0; ctx.NTXTLIT = 0;
    ctx.BUFFPTR = 1; ctx.CBFEND = 0; ctx.NPEND = 0; ctx.PNDNXT = 0;
    ctx.GENSET1 = -1; ctx.GENSET2 = -1;
    GROSET(wa, ctx, err);
    if (err != 0) return;
    // The first entry of each start table becomes 1. DMPSET walks a set's stubs from LXSTUB(s) to
    // LXSTUB(s+1)-1, so entry 1 = 1 makes the first set's range begin at 1.
    iput(wa, ctx, ctx.HLXSTU, 1, 1);
    iput(wa, ctx, ctx.HLASTU, 1, 1);
    iput(wa, ctx, ctx.HINXNT, 1, 1);
    iput(wa, ctx, ctx.HKCHST, 1, 1);
    iput(wa, ctx, ctx.HCNDST, 1, 1);
    ctx.NFIXVR = 0;
    RLSBLK(ctx, ctx.HREDCS);   // a new model has no reduced costs
    // The four variable tables are kept or released together. If any one handle is gone, all four
    // are released and VARCAP becomes 0, which stops the reset loop below.
    if (ctx.HDEFPS <= 0 || ctx.HVSTAT <= 0 || ctx.HINTFL <= 0 || ctx.HVVAL <= 0) {
        // a solve released the generator's part: the tables start afresh
        for (int32_t* h : {&ctx.HDEFPS, &ctx.HVSTAT, &ctx.HINTFL, &ctx.HVVAL}) RLSBLK(ctx, *h);
        ctx.VARCAP = 0;
    }
    // When the tables survive, each slot up to VARCAP is reset to OPENMX with status 0, so the
    // next model starts from those values while keeping the capacity.
    for (int32_t i = 1; i <= ctx.VARCAP && ctx.HDEFPS > 0 && ctx.HVSTAT > 0; ++i) {
        iput(wa, ctx, ctx.HDEFPS, i, OPENMX);
        iput(wa, ctx, ctx.HVSTAT, i, 0);
    }
    // Only lines within both NLINES and TXLCAP are cleared, so the loop never writes past the flag
    // table.
    if (ctx.HTXFLG > 0)
        for (int32_t l = 1; l <= ctx.NLINES && l <= ctx.TXLCAP; ++l) iput(wa, ctx, ctx.HTXFLG, l, 0);
    RSTSTS(ctx);
    // No primal or dual values stay marked available, and the solver kind returns to SKNONE.
    ctx.PRIMAV = 0; ctx.DUALAV = 0; ctx.SLVKND = SKNONE;
}

namespace {
void line(TVRTYPE& ctx, const std::string& s) { WRTLIN(ctx, ctx.OUTUNT, s.data(), static_cast<int32_t>(s.size())); }
// Always exactly 8 characters are taken, whatever length getnam reports, so the dump's columns
// stay aligned.
std::string name8(int32_t* wa, TVRTYPE& ctx, NAMREF t, int32_t n) {
    char nm[NAMWID]; int32_t len = 0;
    getnam(wa, ctx, t, n, nm, len);
    return std::string(nm, 8);
}
// Uses the length getnam reports, for lines where the whole name matters.
std::string fullname(int32_t* wa, TVRTYPE& ctx, NAMREF t, int32_t n) {
    char nm[NAMWID]; int32_t len = 0;
    getnam(wa, ctx, t, n, nm, len);
    return std::string(nm, len);
}
}

// DMPSET - trace dump of the set table, the primitive members, the derived tuples, the parent
// lists and the attributes.
void DMPSET(int32_t* wa, TVRTYPE& ctx) {
    // A model without sets prints nothing at all.
    int32_t n = ctx.NSETS;
    if (n <= 0) return;
    line(ctx, "    SETS=" + fmt_i(n, 5) + " ATTRIBUTES=" + fmt_i(ctx.NATTR, 5) + " VARS =" + fmt_i(ctx.TTL, 8));
    line(ctx, "");
    std::string h1 = std::string("                     PTR TO      ") + "PTR TO      NO. OF   START OF  START OF";
    std::string h2 = std::string("    INDEX  SET NAME  INDEX STUB  ") + "ATTR STUB   EnTRIES  INDX ENT  ATTR ENT";
    line(ctx, h1);
    line(ctx, h2);
    line(ctx, "           (KSNAME)  (LXSTUB)    (LASTUB)    (NNTRYS) (INXNTR)  (INANTR)");
    line(ctx, "    " + std::string(h2.size() - 4, '-'));
    for (int32_t s = 1; s <= n; ++s)
        line(ctx, fmt_i(s, 9) + "  " + name8(wa, ctx, ksname(ctx), s) + fmt_i(LXSTUB(wa, ctx, s), 10) +
                      fmt_i(LASTUB(wa, ctx, s), 12) + fmt_i(NNTRYS(wa, ctx, s), 10) +
                      fmt_i(INXNTR(wa, ctx, s), 10) + fmt_i(INANTR(wa, ctx, s), 10));
    // LXSTUB and LASTUB hold n+1 entries. This extra row shows the last one, which closes set n's
    // ranges.
    line(ctx, fmt_i(n + 1, 9) + std::string(10, ' ') + fmt_i(LXSTUB(wa, ctx, n + 1), 10) +
                  fmt_i(LASTUB(wa, ctx, n + 1), 12));
    line(ctx, "");
    line(ctx, "    SET        PRIM SET ELEMENTS");
    line(ctx, "    (KSNAME)   (KPNAME)");
    line(ctx, "    " + std::string(29, '-'));
    for (int32_t s = 1; s <= n; ++s) {
        // Only primitive sets (dimension 0) with entries are listed. Their members are consecutive
        // KPNAME entries starting at INXNTR(s), and the set name appears on the first line only.
        if (setdim(wa, ctx, s) != 0 || NNTRYS(wa, ctx, s) <= 0 || INXNTR(wa, ctx, s) <= 0) continue;
        int32_t first = INXNTR(wa, ctx, s);
        for (int32_t m = 0; m < NNTRYS(wa, ctx, s); ++m) {
            std::string lead = m == 0 ? "    " + name8(wa, ctx, ksname(ctx), s) + "   " : std::string(15, ' ');
            line(ctx, lead + fullname(wa, ctx, kpname(ctx), first + m));
        }
    }
    if (ctx.NNDRVL > 0) {
        line(ctx, "");
        line(ctx, "    DERIVED SET ELEMENT LIST (NDRVEL)");
        for (int32_t k = 1; k <= ctx.NNDRVL; ++k) line(ctx, fmt_i(k, 9) + fmt_i(NDRVEL(wa, ctx, k), 10));
    }
    line(ctx, "");
    line(ctx, "    INDEX STUB LIST:");
    line(ctx, "    INDEX     ID OF SET");
    line(ctx, "              (NDXSTB)");
    // Set s owns stubs LXSTUB(s) up to LXSTUB(s+1)-1. For example, LXSTUB values 4 and 6 print
    // stubs 4 and 5.
    for (int32_t s = 1; s <= n; ++s)
        for (int32_t k = LXSTUB(wa, ctx, s); k < LXSTUB(wa, ctx, s + 1); ++k)
            line(ctx, fmt_i(k, 9) + fmt_i(NDXSTB(wa, ctx, k), 12));
    line(ctx, "");
    line(ctx, "    ATTRIBUTE STUB LIST:");
    line(ctx, "    INDEX   NAME     ID OF OWNER");
    line(ctx, "            (KANAME) (IDOWNR)");
    for (int32_t a = 1; a <= ctx.NATTR; ++a)
        line(ctx, fmt_i(a, 9) + "   " + name8(wa, ctx, kaname(ctx), a) + fmt_i(IDOWNR(wa, ctx, a), 10));
}

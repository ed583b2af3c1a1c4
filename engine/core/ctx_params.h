// PARWRK - the named working fields of the parameters: the values the engine reads and sets,
// reached as parwrk(ctx).NAME. PARTAB (partab.cpp) ties each to its parameter number; DEFPAR,
// LODPAR and SAVPAR copy them from and to PARVAL. They live in the context record's room for
// them (CtxParVal::PARWKS, ctx_parval.h); include this header only where a parameter is read.
#pragma once
#include <cstdint>
#include <new>
#include "context.h"

struct CtxParams {
    // PARWRK: 4-byte reals
    float ILFTOL, FLFTOL, INFTOL, FNFTOL, RELINT, NOPTOL, ABSINT, HURDLE, IPTOLA, IPTOLR,
          CUTOFF, RCTLIM, LNBIGM, LNDLTA, GLBOPT, GLBDLT, GLBVBD;
    // PARWRK: integers (HURDLF is HURDLE's on/off flag)
    int32_t ITRSLW, DERCMP, ITRLIM, TIMLIM, OBJCTS, MXMEMB, CUTAPP, HEURIS, HURDLF, TIM2RL,
            NODESL, LENPAG, LINLEN, TERSEO, STAWIN, SPLASH, OROUTE, WNLINE, WNTRIM, STABAR,
            FILFMT, TOOLBR, CHKDUP, ECHOIN, ERRDLG, USEPNM, NSTEEP, NCRASH, NSLPDR, SELCON,
            PRBLVL, SOLVEL, REDUCE, SCALEM, PRIMPR, DUALPR, DUALCO, RCMPSN, MREGEN, BRANDR,
            BRANPR, STRONG, REOPTB, REOPTX, MAXCTP, GUBCTS, FLWCTS, LFTCTS, PLOCTS, DISCTS,
            KNPCTS, LATCTS, GOMCTS, COFCTS, GCDCTS, SCLRLM, SCLRDL, PRNCLR, MULTIS, USEQPR,
            GLOBAL, LNRISE, BASCTS, MAXCTR, HUMNTM, DECOMP, GLBUBD, GLBBRN, GLBBXS, GLBREF,
            SUBOUT;
};

static_assert(sizeof(CtxParams) <= sizeof(CtxParVal::PARWKS),
              "the working fields of CtxParams outgrow their room in the context record (CtxParVal::PARWKS)");

// The working fields of a context record.
inline CtxParams& parwrk(TVRTYPE& ctx) { return *std::launder(reinterpret_cast<CtxParams*>(ctx.PARWKS)); }
inline const CtxParams& parwrk(const TVRTYPE& ctx) {
    return *std::launder(reinterpret_cast<const CtxParams*>(ctx.PARWKS));
}

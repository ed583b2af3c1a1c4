// Parameter values of the context record: PARVAL, the numbered view (SET, the configuration
// file, the option hand-over), and PARWRK, the named working fields that the engine reads.
#pragma once
#include <cstdint>

constexpr int32_t NPARSL = 100;   // slots of the numbered view

struct CtxParams {
    int32_t PARVLI[NPARSL + 1];   // PARVAL integer values by parameter number 1..100 (0 unused)
    float   PARVLR[NPARSL + 1];   // PARVAL 4-byte real values by parameter number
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

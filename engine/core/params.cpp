// The parameter routines over PARTAB, PARVAL and the working fields.
#include "params.h"
#include "msgtab.h"
#include <cmath>
#include <cstring>
#include "io.h"
#include "messages.h"

namespace {
// kw6 - the first 6 characters of a keyword text (up to a NUL), blank-padded.
void kw6(const char* text, int32_t len, char out[6]) {
    std::memset(out, ' ', 6);
    for (int32_t i = 0; i < len && i < 6 && text[i] != '\0'; ++i) out[i] = text[i];
}
}  // namespace

// DEFPAR - every PARVAL entry from the table's defaults, then the working fields from PARVAL.
void DEFPAR(TVRTYPE& ctx) {
    for (int32_t k = 1; k <= NPARSL; ++k) {
        ctx.PARVLI[k] = k <= NPARMS ? parslot(k).idef : 0;
        ctx.PARVLR[k] = k <= NPARMS ? parslot(k).rdef : 0.0f;
    }
    LODPAR(ctx);
}

// SAVPAR - copy every working field into its PARVAL entry.
void SAVPAR(TVRTYPE& ctx) {
    CtxParams& p = parwrk(ctx);
    for (int32_t k = 1; k <= NPARMS; ++k) {
        const PARDEF& d = parslot(k);
        if (d.ifld) ctx.PARVLI[k] = p.*d.ifld;
        if (d.rfld) ctx.PARVLR[k] = p.*d.rfld;
    }
}

// LODPAR - copy every PARVAL entry in use into its working field.
void LODPAR(TVRTYPE& ctx) {
    CtxParams& p = parwrk(ctx);
    for (int32_t k = 1; k <= NPARMS; ++k) {
        const PARDEF& d = parslot(k);
        if (d.ifld) p.*d.ifld = ctx.PARVLI[k];
        if (d.rfld) p.*d.rfld = ctx.PARVLR[k];
    }
}

// FNDPAR - the parameter number of a keyword, compared exactly (case matters), or 0.
int32_t FNDPAR(TVRTYPE&, const char* keyword, int32_t len) {
    char kw[6];
    kw6(keyword, len, kw);
    for (int32_t k = 1; k <= NPARMS; ++k)
        if (std::memcmp(parslot(k).key, kw, 6) == 0) return k;
    return 0;
}

// SETPAR - set one parameter in PARVAL after the range check of its type, then reload the
// working fields. A refused value (also a NaN) changes nothing.
void SETPAR(TVRTYPE& ctx, const char* keyword, int32_t ivalue, double rvalue, int32_t& status) {
    char kw[6];
    kw6(keyword, 6, kw);
    if (std::memcmp(kw, "DEFAUL", 6) == 0) {
        DEFPAR(ctx);
        status = 0;
        return;
    }
    const int32_t k = FNDPAR(ctx, kw, 6);
    ctx.MSGINT[0] = k;
    if (k == 0) {
        setmsgnam(ctx, kw, 6);
        errmsh(nullptr, ctx, MSG_PARAM_NAME);
        status = 1;
        return;
    }
    const PARDEF& d = parslot(k);
    bool bad = false;
    switch (d.type) {
    case PTINT: bad = ivalue < d.imin || ivalue > parimx(d); break;
    case PTREAL: bad = !(rvalue >= d.rmin && rvalue <= parrmx(d, ctx.INFVAL)); break;
    default: bad = (ivalue != 0 && ivalue != 1) || std::isnan(rvalue); break;
    }
    if (bad) {
        errmsh(nullptr, ctx, MSG_PARAM_VALUE);
        SKIPLN(ctx, ctx.SCRUNT, 1);
        status = 2;
        return;
    }
    switch (d.type) {
    case PTINT: ctx.PARVLI[k] = ivalue; break;
    case PTREAL: ctx.PARVLR[k] = static_cast<float>(rvalue); break;
    default:
        // The hurdle's value has no bounds; keep it within the engine's infinity so that it
        // stays a finite 4-byte real.
        ctx.PARVLI[k] = ivalue;
        ctx.PARVLR[k] = static_cast<float>(std::fmax(-ctx.INFVAL, std::fmin(ctx.INFVAL, rvalue)));
        break;
    }
    status = 0;
    LODPAR(ctx);
}

// MSGPARRNG - type and bounds of parameter parno for the invalid-value message.
bool MSGPARRNG(TVRTYPE&, int32_t parno, MsgParRange& r) {
    if (parno < 1 || parno > NPARMS) return false;
    const PARDEF& p = parslot(parno);
    r.type = p.type;
    r.imin = p.imin; r.imax = p.imax;
    r.rmin = p.rmin; r.rmax = p.rmax;
    return true;
}

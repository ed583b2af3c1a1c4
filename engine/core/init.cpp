// The context record's start values and the windowed host's start-up exports.
#include <cstring>
#include "context.h"
#include "clock.h"
#include "memory.h"
#include "params.h"
#include "core/status.h"

int32_t LIBBLD() { return 0; }
int32_t ENGHOLD(TVRTYPE&) { return 1; }
void ENGFREE() {}

int32_t SIZEOFTVRTYPE() { return static_cast<int32_t>(sizeof(TVRTYPE)); }

// STRVAL - fill the record with start values; touches no memory block.
void STRVAL(TVRTYPE& ctx) {
    std::memset(&ctx, 0, sizeof ctx);
    // limits and capacities
    ctx.SLVENV = 0;
    ctx.MNHAND = NHANDL;
    ctx.CMPOPL = 40; ctx.CMPNXL = 48; ctx.CMPSTL = 12;
    ctx.CMDCAPY = CMDCAP;
    ctx.OPXCAP = 60; ctx.OPDCAP = 256; ctx.OPLCAP = 80;
    ctx.MXPARS = 48;
    ctx.CBFCAP = 800;
    ctx.TAKLIM = 10; ctx.DIVLIM = 10;
    ctx.DBLIM = 127;
    ctx.RECCAP = RECSIZ;
    // clocks
    GETSEC(ctx.STRTIM);
    GETDAY(ctx.STRDAY);
    ctx.CLKDAY = 0; ctx.CLKLST = 0;
    ctx.PMPLST = 0; ctx.PMPRED = 0; ctx.PMPCNT = 0; ctx.PMPSTR = 1;
    // units
    ctx.HOSTKD = 13; ctx.TRCLVL = 0; ctx.SCRUNT = 0; ctx.CMDLEN = 0; ctx.BATFLG = 0; ctx.NAMUNT = 4;
    // texts
    std::memcpy(ctx.PRMQST, "? ", 2);
    std::memcpy(ctx.PRMCMD, ": ", 2);
    std::memcpy(ctx.PRMCUR, ctx.PRMCMD, 2);
    const char sp[9] = {'\t', ']', '*', '!', '\0', '\r', '\n', '\0', '~'};
    std::memcpy(ctx.SPCHAR, sp, 9);
    // numbers
    ctx.INFVAL = 1e30;
    ctx.LNINF = 69.07755278982137;
    ctx.SOLSTS = 11;
    // counters
    ctx.TTL = 0; ctx.SC = 0; ctx.TAKDEP = 0; ctx.NVARS = 0; ctx.NROWS = 0; ctx.NINTV = 0;
    ctx.NLINES = 0; ctx.DIVDEP = 0; ctx.HIDMOD = 0; ctx.NUMCON = 0;
    ctx.NWDDBL = 2;
    ctx.CMPSTA = 11;
    ctx.USRLIB = 0;
    // data-base login
    std::memset(ctx.DBUID, ' ', 127);
    std::memset(ctx.DBPWD, ' ', 127);
    ctx.DBULEN = 0; ctx.DBPLEN = 0;
    ctx.DBUID[0] = '\0'; ctx.DBPWD[0] = '\0';
    // parameters
    DEFPAR(ctx);
    // units again
    ctx.TRMUNT = 0; ctx.SCRUNT = 0; std::memcpy(ctx.PRMCUR, ctx.PRMCMD, 2); ctx.INPUNT = 0; ctx.OUTUNT = 0;
    // host and solver state
    ctx.HOSTWD = 0;
    RSTSTS(ctx);
    ctx.MODCLS = 0;
    ctx.MSGOFF = 0;
    ctx.MSGNOPOS = 0;
    ctx.CHPFLG = LTRUE;
}

// WNDPARAM - the windowed host's file format: .tv4.
void WNDPARAM(TVRTYPE& ctx) { parwrk(ctx).FILFMT = 1; }

// TAVRSTART - take the host's work array and lay out the block table.
void TAVRSTART(int32_t* wa, TVRTYPE& ctx, int64_t& bytes, int32_t& usrlib) {
    ctx.USRLIB = usrlib;
    ctx.HOSTKD = 13;
    ctx.NSETS = 0;
    int64_t words = (bytes / 8) * 8 / 4;
    if (words > 2147483640) words = 2147483640;   // block positions are 32-bit words
    ctx.MSIZE = static_cast<int32_t>(words);
    INTMEM(wa, ctx);
    ctx.TRMUNT = 0;
    std::memcpy(ctx.PRMCUR, ctx.PRMCMD, 2);
    ctx.INPUNT = 0;
    ctx.TRCLVL = 0;
    ctx.NLINES = 0;
}

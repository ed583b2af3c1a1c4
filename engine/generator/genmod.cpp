// The model generation driver: compile, generate sets, ask "?" values, lay out the variables,
// analyse, order, translate and load.
#include "genmod.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "compiler/cmpwork.h"
#include "compiler/compmod.h"
#include "compiler/filtab.h"
#include "model/names.h"
#include "compiler/source.h"
#include "core/clock.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/workarray.h"
#include "dumps.h"
#include "gen_services.h"
#include "gensta.h"
#include "inslst.h"
#include "model/scalar_model.h"

namespace {

// trace - a trace line of the driver at TRCLVL 1: the text and its integers.
void trace(TVRTYPE& ctx, const std::string& text, std::initializer_list<int64_t> vals = {}) {
    if (ctx.TRCLVL < 1) return;
    std::string s = text;
    for (int64_t v : vals) s += " " + std::to_string(v);
    std::snprintf(ctx.SCRLIN, sizeof ctx.SCRLIN, "%s", s.c_str());
    WRTLIN(ctx, ctx.SCRUNT, ctx.SCRLIN);
    PRINTB();
}

// trim - shrinks a block to n elements; failures are not reported.
void trim(int32_t* wa, TVRTYPE& ctx, int32_t type, int32_t& h, int32_t n) {
    if (h <= 0 || n < 1) return;
    int32_t hh = h;
    if (setblk_whole(type, n, wa, ctx, hh) == BLKOK) h = hh;
}

// trimcap - shrinks a table of count entries (units words-or-names each) and its capacity.
void trimcap(int32_t* wa, TVRTYPE& ctx, int32_t type, int32_t& h, int32_t count, int32_t& cap, int32_t units) {
    if (h <= 0 || count < 1 || count >= cap) return;
    int32_t hh = h;
    if (setblk_whole(type, count * units, wa, ctx, hh) != BLKOK) return;
    h = hh;
    cap = count;
}

// sized - a block of exactly n elements (created when missing); false on failure.
bool sized(int32_t* wa, TVRTYPE& ctx, int32_t type, int32_t& h, int32_t n) {
    int32_t hh = h;
    if (setblk_whole(type, n < 1 ? 1 : n, wa, ctx, hh) != BLKOK) return false;
    h = hh;
    return true;
}

// interrupt - the message of an interrupt flag from CHKINT.
void interrupt(int32_t* wa, TVRTYPE& ctx, int32_t flag) {
    if (flag == 1) errmsh(wa, ctx, MSG_GEN_INTERRUPT);
    else if (flag == 2) errmsh(wa, ctx, MSG_TIME_LIMIT);
}

// poll - CHKINT; true (with its message) when the run must stop.
bool poll(int32_t* wa, TVRTYPE& ctx, int32_t item, int32_t value) {
    int32_t f = 0;
    CHKINT(ctx, item, value, f);
    if (f > 0) { interrupt(wa, ctx, f); return true; }
    return false;
}

// layout - moves the attribute elements down to follow the scalars and lays out the tables.
bool layout(int32_t* wa, TVRTYPE& ctx) {
    int32_t f = ctx.VARCAP - ctx.VC + 1, t = ctx.SC + 1;
    trace(ctx, "SLIDE VECTORS DOWN IN MEM, FROM, TO:", {f, t});
    if (f != t) {
        for (int32_t k = 0; k < ctx.VC; ++k) {
            dput(wa, ctx, ctx.HVVAL, t + k, dget(wa, ctx, ctx.HVVAL, f + k));
            iput(wa, ctx, ctx.HDEFPS, t + k, iget(wa, ctx, ctx.HDEFPS, f + k));
            iput(wa, ctx, ctx.HVSTAT, t + k, iget(wa, ctx, ctx.HVSTAT, f + k));
            iput(wa, ctx, ctx.HINTFL, t + k, iget(wa, ctx, ctx.HINTFL, f + k));
        }
    }
    if (ctx.NSETS > 0) {
        ctx.JSLIDE = ctx.VARCAP - ctx.VC - ctx.SC;
        trace(ctx, "ADJUSTING ARRAY PTRS, JSLIDE:", {ctx.JSLIDE});
        for (int32_t s = 1; s <= ctx.NSETS; ++s)
            iput(wa, ctx, ctx.HINANT, s, iget(wa, ctx, ctx.HINANT, s) - ctx.JSLIDE);
    } else {
        ctx.JSLIDE = 0;
    }
    trimcap(wa, ctx, ELNAM, ctx.HKVNAM, ctx.SC, ctx.KVCAP, ctx.NAMUNT > 0 ? ctx.NAMUNT : 4);
    int32_t n = ctx.TTL;
    trim(wa, ctx, ELINT, ctx.HDEFPS, n);
    trim(wa, ctx, ELINT, ctx.HVSTAT, n);
    trim(wa, ctx, ELINT, ctx.HINTFL, n);
    trim(wa, ctx, ELDBL, ctx.HVVAL, n);
    if (n > 0) ctx.VARCAP = n;
    if (!sized(wa, ctx, ELDBL, ctx.HUPBND, n) || !sized(wa, ctx, ELDBL, ctx.HLOBND, n) ||
        !sized(wa, ctx, ELINT, ctx.HCOLRD, n) || !sized(wa, ctx, ELINT, ctx.HCOLIV, n) ||
        !sized(wa, ctx, ELINT, ctx.HBNDST, n))
        return false;
    ctx.NBNDST = n;
    for (int32_t i = 1; i <= n; ++i) {
        iput(wa, ctx, ctx.HCOLRD, i, i);
        iput(wa, ctx, ctx.HCOLIV, i, i);
        dput(wa, ctx, ctx.HUPBND, i, ctx.INFVAL);
        dput(wa, ctx, ctx.HLOBND, i, 0.0);
        iput(wa, ctx, ctx.HBNDST, i, 0);
    }
    return true;
}

// fixedlists - keeps in each row's variable list only the variables the analyser fixed.
void fixedlists(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.HRVARS <= 0 || ctx.NUMCON < 1) return;
    int32_t used = 0;
    int32_t from = iget(wa, ctx, ctx.HRVARS, 1);
    for (int32_t r = 1; r <= ctx.NUMCON; ++r) {
        int32_t to = iget(wa, ctx, ctx.HRVARS, r + 1);
        iput(wa, ctx, ctx.HRVARS, r, used + 1);
        for (int32_t k = from; k < to; ++k) {
            int32_t v = iget(wa, ctx, ctx.HROWVR, k);
            if (iget(wa, ctx, ctx.HCOLIV, v) <= ctx.NFIXVR) iput(wa, ctx, ctx.HROWVR, ++used, v);
        }
        from = to;
    }
    iput(wa, ctx, ctx.HRVARS, ctx.NUMCON + 1, used + 1);
    ctx.NROWVR = used;
    trim(wa, ctx, ELINT, ctx.HROWVR, used + 1);
    if (ctx.HROWVR > 0) ctx.ROWVRC = used + 1;
}

// reserve - room on the heap for the instruction list of rows with refs variable references in
// all, enough for a linear model (a term is at most six words and one number): a list grown
// step by step is copied at every step to pages the kernel must clear again. A guess short of
// the need is grown as before; one beyond it costs address space, not pages.
void reserve(int32_t* wa, TVRTYPE& ctx, int64_t refs) {
    if (!insheap(ctx)) return;
    const int64_t rows = std::max(ctx.NUMCON - ctx.NFIXVR, 0) + 2;
    const int64_t words = std::min<int64_t>(6 * refs + 8 * rows + 1024, OPENMX);
    const int64_t nums = std::min<int64_t>(refs + rows + 1024, OPENMX);
    if (words > ctx.INSCAP) insgrow(wa, ctx, static_cast<int32_t>(words));
    if (nums > ctx.NUMCAP) numgrow(wa, ctx, static_cast<int32_t>(nums));
}

// Outcome of the middle steps.
enum class Step { Ok, Fail, Quiet };

// analysed - the message of a structural-analysis code; true when generation goes on.
bool analysed(int32_t* wa, TVRTYPE& ctx, int32_t code) {
    if (code == 0) return true;
    if (code == 5) { errmsh(wa, ctx, MSG_NONUNIQUE_ROOTS); return true; }
    if (code == 12 && ctx.GENHLT == 2) { errmsh(wa, ctx, MSG_TIME_LIMIT); return false; }
    // codes 1 to 14: the structural analyser's failures, in the order of their messages
    static constexpr MsgNo bycode[] = {
        MSG_GEN_WORKSPACE, MSG_ILL_DEFINED, MSG_FOR_NESTING, MSG_WARN_USE, MSG_NONUNIQUE_ROOTS,
        MSG_NONZERO_SPACE, MSG_MULTIPLE_OBJECTIVES, MSG_UNDEFINED_ARITHMETIC, MSG_SUBSCRIPT_RANGE,
        MSG_DOMAIN_FN_USE, MSG_FIXED_UNSOLVED, MSG_ANALYSIS_INTERRUPT, MSG_BOUND_MAGNITUDE,
        MSG_CONFLICTING_BOUNDS};
    if (code >= 1 && code <= 14) errmsh(wa, ctx, bycode[code - 1]);
    else if (code == 17) errmsh(wa, ctx, MSG_WARN_UNEVALUATED);
    else if (code == 18) errmsh(wa, ctx, MSG_IN_FN_GEN);
    else if (code == 19) errmsh(wa, ctx, MSG_CONFLICTING_BOUNDS);
    return false;
}

// Fail - the one failure exit of a generation: takes the progress bar down and reports msg
// (nothing when msg is negative).
struct Fail {
    int32_t* wa;
    TVRTYPE& ctx;
    bool& bar;
    Step operator()(int32_t msg) const {
        if (bar) { TSBREMV(); bar = false; }
        if (msg >= 0) errmsh(wa, ctx, msg);
        return Step::Fail;
    }
};

// compiled - compiles the model's statements one by one into the instruction list.
Step compiled(int32_t* wa, TVRTYPE& ctx, int32_t chars, bool& bar, const Fail& fail) {
    // statement loop
    for (;;) {
        trace(ctx, "BEGIN COMPILATION AT BUFFPTR, NUMINS:", {ctx.BUFFPTR, ctx.NUMINS});
        int32_t m = ctx.NUMINS, state = 0, sympos = 0, nerr = 0;
        COMPMOD(wa, ctx, state, sympos, nerr);
        trace(ctx, "BACK FROM COMPILER, NERR, NUMINS, VARS=", {nerr, ctx.NUMINS, ctx.SC + ctx.VC});
        TSBUPDT(&ctx.MODPTR);
        ctx.TTL = ctx.SC + ctx.VC;
        int32_t f = 0;
        CHKINT(ctx, 1, ctx.TTL, f);
        if (f <= 0) f = ctx.GENHLT;   // a set the statement generated was interrupted
        if (f > 0) { fail(-1); interrupt(wa, ctx, f); return Step::Fail; }
        if (nerr > 0) {
            if (bar) { TSBREMV(); bar = false; }
            ctx.MSGINT[0] = sympos;
            errmsh(wa, ctx, nerr + CMPMSG);
            int32_t e2 = 0;
            CLRMOD(wa, ctx, e2);
            return Step::Fail;
        }
        if (ctx.NUMINS > m) {
            ++ctx.NUMEXP;
            trace(ctx, "HAVE A NEW EXPRESSION, NUMEXP=", {ctx.NUMEXP});
            if (ctx.NUMEXP + 1 > ctx.EXPCAP || ctx.HEXPTB <= 0) {
                int32_t c = ctx.EXPCAP * 2 > 64 ? ctx.EXPCAP * 2 : 64;
                if (!sized(wa, ctx, ELINT, ctx.HEXPTB, c)) return fail(MSG_OUT_OF_MEMORY);
                ctx.EXPCAP = c;
            }
            iput(wa, ctx, ctx.HEXPTB, ctx.NUMEXP, m + 1);
            iput(wa, ctx, ctx.HEXPTB, ctx.NUMEXP + 1, ctx.NUMINS + 1);
        }
        if (state == 15) break;
        int32_t se = 0;
        if (SRCEND(wa, ctx, ctx.HTXCHR, ctx.MODPTR, chars, se)) break;
        if (se != 0) {
            ctx.MSGINT[0] = ctx.BUFFPTR;
            return fail(SRCMSG(se));
        }
    }
    return Step::Ok;
}

// allocated - generates the members of every set the compiler declared.
Step allocated(int32_t* wa, TVRTYPE& ctx, const Fail& fail) {
    for (int32_t s = 1; s <= ctx.NSETS; ++s) {
        if (ctx.TRCLVL >= 1) {
            char nm[NAMWID + 1];
            int32_t len = 0;
            GETNMG(reinterpret_cast<const char*>(blkbase(wa, ctx, ctx.HKSNAM)), s, nm, len);
            trace(ctx, "ALLOCATE SET: " + std::string(nm, len > 0 ? len : 0));
        }
        int32_t gerr = 0;
        GENSET(wa, ctx, s, gerr);
        if (gerr != 0 && ctx.GENHLT > 0) { fail(-1); interrupt(wa, ctx, ctx.GENHLT); return Step::Fail; }
        if (gerr != 0) return fail(MSG_SET_ALLOCATION);
        trace(ctx, "NUMBER OF VARS: ", {ctx.SC + ctx.VC});
    }
    return Step::Ok;
}

// trimcompiled - gives back the compiler's unused room in the code, name and set tables.
void trimcompiled(int32_t* wa, TVRTYPE& ctx) {
    trim(wa, ctx, ELINT, ctx.HMODCD, ctx.NUMINS);
    if (ctx.HMODCD > 0 && ctx.NUMINS > 0) ctx.MODCAP = ctx.NUMINS;
    const int32_t nu = ctx.NAMUNT > 0 ? ctx.NAMUNT : 4;
    trimcap(wa, ctx, ELNAM, ctx.HKPNAM, ctx.NKPNAM, ctx.KPCAP, nu);
    trimcap(wa, ctx, ELNAM, ctx.HKANAM, ctx.NATTR, ctx.KACAP, nu);
    trimcap(wa, ctx, ELNAM, ctx.HKRNAM, ctx.NKRNAM, ctx.KRCAP, nu);
    trimcap(wa, ctx, ELINT, ctx.HNDXST, ctx.NNDXST, ctx.NDXCAP, 1);
    trimcap(wa, ctx, ELINT, ctx.HNDRVL, ctx.NNDRVL, ctx.NDRCAP, 1);
    trimcap(wa, ctx, ELINT, ctx.HKCHLD, ctx.NKCHLD, ctx.KCHCAP, 1);
    trim(wa, ctx, ELINT, ctx.HIDOWN, ctx.NATTR);
    trimcap(wa, ctx, ELINT, ctx.HRTSTR, ctx.NRTSTR, ctx.RTSCAP, 1);
    trimcap(wa, ctx, ELINT, ctx.HRTDAT, ctx.NRTDAT, ctx.RTDCAP, 1);
}

// trimrows - gives back the unused room of the row tables once the analyser counted the rows.
void trimrows(int32_t* wa, TVRTYPE& ctx) {
    int32_t rn = ctx.NUMCON + 1;
    for (int32_t* h : {&ctx.HRTUPS, &ctx.HRCODS, &ctx.HNRTYP, &ctx.HROWRD, &ctx.HROWIV, &ctx.HRNAME,
                       &ctx.HRVARS, &ctx.HROWCL})
        trim(wa, ctx, ELINT, *h, rn);
    trim(wa, ctx, ELDBL, ctx.HRSLAK, rn);
    trim(wa, ctx, ELDBL, ctx.HRDUAL, rn);
    if (ctx.HRTUPS > 0) ctx.ROWCAP = rn;
}

// permuted - orders the explicit columns after the fixed ones, the parameters last.
Step permuted(int32_t* wa, TVRTYPE& ctx, int32_t& tmp, const Fail& fail) {
    ctx.NEXPVR = 0;
    ctx.NPARMV = 0;
    int32_t n = ctx.TTL - ctx.NFIXVR;
    if (n > 0) {
        if (!sized(wa, ctx, ELINT, tmp, n)) return fail(MSG_OUT_OF_MEMORY);
        for (int32_t p = ctx.NFIXVR + 1; p <= ctx.TTL; ++p) {
            int32_t v = iget(wa, ctx, ctx.HCOLRD, p);
            if (vsparam(vstat(wa, ctx, v))) {
                ++ctx.NPARMV;
                iput(wa, ctx, tmp, n - ctx.NPARMV + 1, v);
                if (poll(wa, ctx, 1, ctx.TTL - ctx.NFIXVR - ctx.NPARMV)) return Step::Fail;
            } else {
                iput(wa, ctx, tmp, ++ctx.NEXPVR, v);
            }
        }
        for (int32_t k = 1; k <= n; ++k) {
            int32_t v = iget(wa, ctx, tmp, k);
            iput(wa, ctx, ctx.HCOLRD, ctx.NFIXVR + k, v);
            iput(wa, ctx, ctx.HCOLIV, v, ctx.NFIXVR + k);
        }
    }
    return Step::Ok;
}

// loaded - builds the scalar model of the explicit rows and hands it to the solver; ldfail is
// set when the solver did not take it.
Step loaded(int32_t* wa, TVRTYPE& ctx, int64_t refs, bool& ldfail, const Fail& fail) {
    if (ctx.NUMCON - ctx.NFIXVR >= 1 || ctx.NEXPVR >= 1) {
        reserve(wa, ctx, refs);
        int32_t serr = 0;
        SCALARIZEMODEL(wa, ctx, serr);
        switch (serr) {
        case 1: return fail(MSG_OUT_OF_MEMORY);
        case 2: case 3: case 4:
            ctx.MSGINT[0] = ctx.IXDEP; ctx.MSGINT[1] = ctx.OPDEP; ctx.MSGINT[2] = ctx.LPDEP;
            return fail(MSG_STACK_OVERFLOW);
        case 5: return fail(MSG_GEN_ARITHMETIC);
        case 6: return fail(MSG_SOLVER_MEMORY);
        case 7: return Step::Fail;   // a row fault, already reported as message 9999
        case 8: fail(-1); interrupt(wa, ctx, ctx.GENHLT); return Step::Fail;
        default: break;
        }
        trace(ctx, "BACK FROM SCALARIZEMODEL, NERR=", {serr});
        if (ctx.TRCLVL >= 1) DMPSCL(wa, ctx);
        int32_t lerr = 0;
        ctx.GENSLV->load(wa, ctx, lerr);
        if (lerr == 5) {   // the solver was interrupted while it took the model
            ldfail = true;
            return fail(ctx.GENHLT == 2 ? MSG_TIME_LIMIT : MSG_SOLVER_INTERRUPT);
        }
        if (lerr != 0) {
            ldfail = true;
            static constexpr MsgNo lmsg[5] = {MSG_OUT_OF_MEMORY, MSG_OUT_OF_MEMORY, MSG_SOLVER_API,
                                              MSG_SOLVER_MEMORY, MSG_ROW_ARITHMETIC};
            return fail(lerr >= 1 && lerr <= 4 ? lmsg[lerr] : MSG_OUT_OF_MEMORY);
        }
    }
    return Step::Ok;
}

// generate - one generation from the status reset to the load; ldfail is set when the load
// failed.
Step generate(int32_t* wa, TVRTYPE& ctx, int32_t& tmp, bool& ldfail) {
    CLRSOLVETIME();
    int32_t yes = LTRUE;
    CLRSTAT(&yes);
    if (poll(wa, ctx, 0, 0)) return Step::Fail;
    int32_t chars = txtcount(wa, ctx);
    int32_t range = chars + 1;
    static const char cap[] = " Compiling model ...";
    TSBPOST(&ctx, &range, cap, 21);
    bool bar = true;
    const Fail fail{wa, ctx, bar};
    ctx.GENCMP = 0;
    FREMOD(wa, ctx);
    if (ctx.GENSLV->newmodel(ctx) != 0) return fail(MSG_MODEL_CREATE);
    ctx.MODPTR = 0;
    int32_t err = 0;
    CLRMOD(wa, ctx, err);
    if (err != 0) return fail(MSG_OUT_OF_MEMORY);
    if (ctx.GENSLV->usercb(ctx.SLVMOD, ctx) != 0) return fail(MSG_MODEL_CREATE);
    INIFTB(ctx);
    if (ctx.HEXPTB > 0 && ctx.EXPCAP > 0) iput(wa, ctx, ctx.HEXPTB, 1, 1);
    ctx.NUMEXP = 0;
    ctx.NUMINS = 0;
    // optional MODEL: header
    static const char hdr[] = "MODEL:";
    if (ctx.HTXCHR > 0) {
        for (int32_t k = 0; k < 6; ++k) {
            char ch = ' ';
            GETKX3(ctx, '!', blkbase(wa, ctx, ctx.HTXCHR), ctx.MODPTR, chars, 0, ch);
            if (UPCASE(ch) != hdr[k]) { ctx.MODPTR = 0; break; }
        }
    }
    if (compiled(wa, ctx, chars, bar, fail) != Step::Ok) return Step::Fail;
    trace(ctx, "COMPILATION COMPLETE...");
    ctx.GENCMP = 1;
    if (allocated(wa, ctx, fail) != Step::Ok) return Step::Fail;
    ctx.TTL = ctx.SC + ctx.VC;
    trace(ctx, "FINAL VAR COUNT, SC, VC, TTL: ", {ctx.SC, ctx.VC, ctx.TTL});
    TSBREMV();
    bar = false;
    if (poll(wa, ctx, -1, ctx.TTL)) return Step::Fail;
    trace(ctx, "FREEING UP UNUSED COMPILATION SPACE...");
    trimcompiled(wa, ctx);
    if (!layout(wa, ctx)) return fail(MSG_OUT_OF_MEMORY);
    if (ctx.NRTDAT > 0 && ctx.HRTDAT > 0) {
        int32_t kind = 1, rerr = 0;
        RTINPT(wa, ctx, kind, rerr);
        RLSBLK(ctx, ctx.HRTDAT);
        ctx.HRTDAT = 0;
        ctx.NRTDAT = 0;
        ctx.RTDCAP = 0;
        if (rerr != 0) return Step::Quiet;
    }
    if (ctx.TRCLVL >= 1) {
        DMPSET(wa, ctx);
        DMPCOD(wa, ctx);
        SKIPLN(ctx, ctx.OUTUNT, 1);
        PRINTB();
    }
    if (parwrk(ctx).CHKDUP == 1) { trace(ctx, "CHECK FOR DUPE NAMES..."); CHKNAM(wa, ctx); }
    trace(ctx, "CALL STRUCTURAL ANALYZER...");
    int32_t code = 0;
    STRANL(wa, ctx, code);
    trace(ctx, "BACK FROM STRUCTURAL ANALYZER, NERR:", {code});
    trace(ctx, "FIXED VARIABLE COUNT:", {ctx.NFIXVR});
    if (!analysed(wa, ctx, code)) return Step::Fail;
    trace(ctx, "FREEING UP UNUSED CONSTRAINT SPACE...");
    trimrows(wa, ctx);
    trace(ctx, "SEPARATING EXP & FIXED COL LISTS...");
    const int64_t refs = ctx.NROWVR;   // the rows' variable references, before the lists keep only the fixed
    fixedlists(wa, ctx);
    trace(ctx, "PERMUTING PARAMS TO END OF VAR LISTS...");
    if (permuted(wa, ctx, tmp, fail) != Step::Ok) return Step::Fail;
    if (poll(wa, ctx, -1, ctx.NEXPVR) || poll(wa, ctx, -2, ctx.NUMCON - ctx.NFIXVR)) return Step::Fail;
    trace(ctx, "FINAL EXPLICIT VAR COUNT:", {ctx.NEXPVR});
    trace(ctx, "FINAL EXPLICIT ROW COUNT:", {ctx.NUMCON - ctx.NFIXVR});
    trace(ctx, "CALL MATRIX GENERATOR...");
    // Explicit variables reach the solver even when every row was fixed (the dummy row holds them).
    if (loaded(wa, ctx, refs, ldfail, fail) != Step::Ok) return Step::Fail;
    FREINS(wa, ctx);
    SAVTXT(wa, ctx, ctx.HGENSN, ctx.LGENSN);
    return Step::Ok;
}

}  // namespace

// FREGEN - releases what only the generator reads of the variables: their bounds and marks and
// integer flags (the library's model has them as its columns'), the passes that defined them,
// and the column order past the explicit variables. A compilation that finds the variable
// tables incomplete starts them afresh.
void FREGEN(int32_t* wa, TVRTYPE& ctx) {
    for (int32_t* h : {&ctx.HLOBND, &ctx.HUPBND, &ctx.HBNDST, &ctx.HINTFL, &ctx.HDEFPS}) RLSBLK(ctx, *h);
    ctx.NBNDST = 0;
    trim(wa, ctx, ELINT, ctx.HCOLRD, std::min(ctx.NFIXVR + ctx.NEXPVR, ctx.TTL));
}

// GENMOD - one generation, or none when the text is unchanged and the rule allows skipping.
int32_t GENMOD(int32_t* wa, TVRTYPE& ctx) {
    const EngineHold hold(ctx);
    if (!hold.held) return LFALSE;
    GETCSC(ctx.GENSTART);
    ctx.CLKDAY = 0;
    ctx.CLKLST = ctx.GENSTART;
    if (ctx.GENSLV->modchk(wa, ctx, LTRUE) != 0) return LFALSE;
    RLSBLK(ctx, ctx.HODSN);
    ctx.HODSN = 0;
    ctx.LODSN = 0;
    ctx.USRASK = 0;
    ctx.GENHLT = 0;
    FREBUF(ctx.PSLIDX);   // member indexes of sliced loops live one generation
    FREBUF(ctx.PFNDHT);   // and so do the places of the last members looked up
    ctx.FNDHTC = 0;
    ctx.NSLIDX = 0;
    ctx.SLIDXC = 0;
    const CtxParams& par = parwrk(ctx);
    if (par.GLOBAL == 1 && par.LNRISE >= 2) errmsh(wa, ctx, MSG_LINEARIZE_GLOBAL);
    int32_t result = LFALSE;
    bool skip = false, ldfail = false;
    int32_t tmp = 0;
    if (par.MREGEN == 0 || par.MREGEN == 1) {
        if (ctx.SNPQPR != par.USEQPR || ctx.SNPLNR != par.LNRISE) {
            RLSBLK(ctx, ctx.HGENSN);
            ctx.HGENSN = 0;
        }
        if (ctx.HGENSN > 0) {
            bool same = CMPTXT(wa, ctx, ctx.HGENSN, ctx.LGENSN) != 0;
            if (same && (par.MREGEN == 0 || ctx.NEXTRF <= 0)) {
                trace(ctx, "MODELS COMPARE ... SKIPPING MODEL GENERATION...");
                skip = true;
                result = LTRUE;
            } else {
                CLRGEN(ctx);
                ctx.LGENSN = 0;
                trace(ctx, "BEGIN MODEL GENERATION...");
            }
        } else {
            trace(ctx, "BEGIN MODEL GENERATION...");
        }
    }
    if (!skip) {
        Step st = generate(wa, ctx, tmp, ldfail);
        if (st == Step::Ok) result = LTRUE;
        else CLRGEN(ctx);
    }
    CLSFTB(ctx);
    RLSBLK(ctx, tmp);
    CLSDSN(ctx);
    if (ldfail) {
        // the output records outlive the model's tables, for the solve command to name them as
        // not run; the next compilation releases them
        const int32_t keep[] = {ctx.HOUTLS, ctx.NOUTLS, ctx.OUTLCP, ctx.HOUTRC, ctx.NOUTRC, ctx.OUTRCP};
        ctx.HOUTLS = ctx.HOUTRC = 0;
        FREMOD(wa, ctx);
        ctx.HOUTLS = keep[0], ctx.NOUTLS = keep[1], ctx.OUTLCP = keep[2];
        ctx.HOUTRC = keep[3], ctx.NOUTRC = keep[4], ctx.OUTRCP = keep[5];
    }
    return result;
}

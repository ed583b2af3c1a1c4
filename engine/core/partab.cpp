// The parameter table.
#include "partab.h"
#include <cstddef>
#include <iterator>
#include "context.h"

// Builds an integer row. #K turns the keyword into its text, so the key and the working field
// CtxParams::K always share one name. The real default and bounds are 0 and rfld is null. For
// example, PINT(LINLEN, 76, 64, 200, ...) gives key "LINLEN", default 76, range 64 to 200 and ifld
// &CtxParams::LINLEN.
#define PINT(K, d, lo, hi, h) {#K, PTINT, d, lo, hi, 0.0f, 0.0f, 0.0f, h, &CtxParams::K, nullptr}
// Builds a real row the same way: the integer default and bounds are 0 and ifld is null. A hi of
// -1 means no upper limit, and parrmx then uses the engine's infinity. For example, ILFTOL accepts
// 0 up to INFVAL with default 3e-6.
#define PREA(K, d, lo, hi, h) {#K, PTREAL, 0, 0, 0, d, lo, hi, h, nullptr, &CtxParams::K}

// The position of a row is its parameter number: row k-1 is parameter k through parslot, FNDPAR
// returns that k, and PARVLI[k] and PARVLR[k] hold its values. Inserting a row renumbers every
// later parameter. HURDLE is written out by hand because its integer field (HURDLF) and its key
// differ in name. It is the one row that names both kinds of field; SETPAR range-checks its value
// against neither rmin nor rmax.
constexpr PARDEF PARTAB[] = {
    PREA(ILFTOL, 3e-6f, 0.0f, -1.0f, "Initial linear feasibility tolerance"),
    PREA(FLFTOL, 1e-7f, 0.0f, -1.0f, "Final linear feasibility tolerance"),
    PREA(INFTOL, 0.001f, 0.0f, -1.0f, "Initial nonlinear feasibility tolerance"),
    PREA(FNFTOL, 1e-6f, 0.0f, -1.0f, "Final nonlinear feasibility tolerance"),
    PREA(RELINT, 8e-6f, 0.0f, 1.0f, "Relative integrality tolerance"),
    PREA(NOPTOL, 2e-7f, 0.0f, 1.0f, "NLP optimality tolerance"),
    PINT(ITRSLW, 5, 2, -1, "Iteration limit for slow progress"),
    PINT(DERCMP, 0, 0, 1, "Derivatives (0:numerical, 1:analytical)"),
    PINT(ITRLIM, 0, 0, -1, "Iteration limit (0:no limit)"),
    PINT(TIMLIM, 0, 0, -1, "Solver time limit in seconds (0:no limit)"),
    PINT(OBJCTS, 1, 0, 1, "Objective cuts (1:yes, 0:no)"),
    PINT(MXMEMB, 32, 1, -1, "Memory limit in bytes (N/A on some machines)"),
    PINT(CUTAPP, 2, 0, 2, "Cuts appl. (0:root, 1:all, 2:solver chooses)"),
    PREA(ABSINT, 1e-6f, 0.0f, 1.0f, "Absolute integrality tolerance"),
    PINT(HEURIS, 3, 0, 100, "IP heuristic level (0:none, 100:advanced)"),
    {"HURDLE", PTONOF, 0, 0, 1, 0.0f, 1.0f, -1.0f, "IP hurdle value (use 'NONE' to disable)",
     &CtxParams::HURDLF, &CtxParams::HURDLE},
    PREA(IPTOLA, 8e-8f, 0.0f, -1.0f, "IP absolute optimality tolerance"),
    PREA(IPTOLR, 5e-8f, 0.0f, 1.0f, "IP relative optimality tolerance"),
    PINT(TIM2RL, 100, 0, -1, "Seconds before switching to IP rel opt tol"),
    PINT(NODESL, 0, 0, 3, "Node selection (O:TAVRO,1:DFS,2:worst,3:best)"),
    PINT(LENPAG, 0, 0, -1, "Terminal page length limit (0:none)"),
    PINT(LINLEN, 76, 64, 200, "Terminal page width (0:none)"),
    PINT(TERSEO, 0, 0, 1, "Output level (0:verbose, 1:terse)"),
    PINT(STAWIN, 1, 0, 1, "Post status window (Windows only)"),
    PINT(SPLASH, 1, 0, 1, "Display splash screen (Windows only)"),
    PINT(OROUTE, 0, 0, 1, "Route output to command window (Windows only)"),
    PINT(WNLINE, 800, 200, -1, "Max command window lines (Windows only)"),
    PINT(WNTRIM, 400, 100, -1, "Min command window lines (Windows only)"),
    PINT(STABAR, 1, 0, 1, "Display status bar (Windows only)"),
    PINT(FILFMT, 1, 0, 1, "File format (0:Tvr, 1:Tv4, Windows only)"),
    PINT(TOOLBR, 1, 0, 1, "Display toolbar (Windows only)"),
    PINT(CHKDUP, 0, 0, 1, "Check for model names duplicated in data"),
    PINT(ECHOIN, 0, 0, 1, "Echo command input to terminal"),
    PINT(ERRDLG, 1, 0, 1, "Route errors to a dialog box (Windows only)"),
    PINT(USEPNM, 0, 0, 1, "Allow direct use of set members in formulas"),
    PINT(NSTEEP, 0, 0, 1, "Steepest edge selection for NLPs"),
    PINT(NCRASH, 0, 0, 1, "Crash to get a good initial point in NLPs"),
    PINT(NSLPDR, 1, 0, 1, "Use SLP search direction for NLPs"),
    PINT(SELCON, 0, 0, 1, "Selective constraint evaluation"),
    PINT(PRBLVL, 0, 0, 7, "Integer probing level (0:TAVRO,1:none,7:high)"),
    PINT(SOLVEL, 0, 0, 3, "Linear solver (0:TAVRO,1:primal,2:dual,3:bar)"),
    PINT(REDUCE, 2, 0, 2, "Reduce linear models (0:no, 1:yes, 2:TAVRO)"),
    PINT(SCALEM, 1, 0, 1, "Scale linear models (1:yes, 0:no)"),
    PINT(PRIMPR, 0, 0, 2, "Primal pricing (0:TAVRO, 1:devex, 2:partial)"),
    PINT(DUALPR, 0, 0, 2, "Dual pricing (0:TAVRO, 1:Dantzig, 2:steepest)"),
    PINT(DUALCO, 1, 0, 2, "Dual computations (0:none,1:prices,2:ranges)"),
    PINT(RCMPSN, 0, 0, 1, "Use R/C type names for MPS reads (1:yes,0:no)"),
    PINT(MREGEN, 1, 0, 2, "Model regeneration (0:mod,1:mod/ext,2:always)"),
    PINT(BRANDR, 0, 0, 2, "Branch direction (0:both,1:up,2:down)"),
    PINT(BRANPR, 0, 0, 1, "Branch priority (0:TAVRO decides,1:binary)"),
    PREA(CUTOFF, 1e-9f, 0.0f, -1.0f, "Cutoff solution values smaller than this"),
    PINT(STRONG, 10, 0, -1, "Strong branching level"),
    PINT(REOPTB, 0, 0, 3, "IP warm start LP(0:TAVRO,1:prim,2:dual,3:bar)"),
    PINT(REOPTX, 0, 0, 3, "IP cold start LP(0:TAVRO,1:prim,2:dual,3:bar)"),
    PINT(MAXCTP, 200, 0, -1, "Max top cuts passes"),
    PREA(RCTLIM, 0.75f, 0.0f, -1.0f, "Relative cuts limit"),
    PINT(GUBCTS, 1, 0, 1, "GUB cuts (1:yes,0:no)"),
    PINT(FLWCTS, 1, 0, 1, "Flow cuts (1:yes,0:no)"),
    PINT(LFTCTS, 1, 0, 1, "Lift cuts (1:yes,0:no)"),
    PINT(PLOCTS, 1, 0, 1, "Plant location cuts (1:yes,0:no)"),
    PINT(DISCTS, 1, 0, 1, "Disaggregation cuts (1:yes,0:no)"),
    PINT(KNPCTS, 1, 0, 1, "Knapsack cover cuts (1:yes,0:no)"),
    PINT(LATCTS, 1, 0, 1, "Lattice cuts (1:yes,0:no)"),
    PINT(GOMCTS, 1, 0, 1, "Gomory cuts (1:yes,0:no)"),
    PINT(COFCTS, 1, 0, 1, "Coefficient reduction cuts (1:yes,0:no)"),
    PINT(GCDCTS, 1, 0, 1, "Greatest common divisor cuts (1:yes,0:no)"),
    PINT(SCLRLM, 1000, 0, -1, "Syntax coloring line limit (Windows only)"),
    PINT(SCLRDL, 0, 0, -1, "Syntax coloring time delay (Windows only)"),
    PINT(PRNCLR, 1, 0, 1, "Parenthesis coloring (1:y, 0:n, Windows only)"),
    PINT(MULTIS, 0, 0, -1, "NLP multi-start attempts (0:TAVRO,n:attempts)"),
    PINT(USEQPR, 0, 0, 1, "Use quadratic recognition (1:y, 0:n)"),
    PINT(GLOBAL, 0, 0, 1, "Use global solver on NLPs (1:y, 0:n)"),
    PINT(LNRISE, 0, 0, 3, "Linearization (0:TAVRO,1:none,2:low,3:high)"),
    PREA(LNBIGM, 1e5f, 0.0f, -1.0f, "Linearization Big M"),
    PREA(LNDLTA, 1e-6f, 0.0f, -1.0f, "Linearization Delta"),
    PINT(BASCTS, 0, 0, 1, "Basis cuts (1:yes,0:no)"),
    PINT(MAXCTR, 2, 0, -1, "Max tree cuts passes"),
    PINT(HUMNTM, 0, 0, -1, "Minimum heuristic time limit (seconds)"),
    PINT(DECOMP, 0, 0, 1, "Matrix decomposition (1:yes, 0:no)"),
    PREA(GLBOPT, 1e-6f, 0.0f, -1.0f, "Global solver optimality tolerance"),
    PREA(GLBDLT, 1e-7f, 0.0f, -1.0f, "Global solver delta tolerance"),
    PREA(GLBVBD, 1e10f, 0.0f, -1.0f, "Global solver variable bound limit"),
    PINT(GLBUBD, 2, 0, 2, "Global solver bound use (0:no, 1:all, 2:some)"),
    PINT(GLBBRN, 5, 0, 5, "Global solver branch selection (see doc)"),
    PINT(GLBBXS, 1, 0, 1, "Global solver box (0:depth, 1:worst bnd)"),
    PINT(GLBREF, 3, 0, 3, "Global solver reformulation (0:none, 3:max)"),
    PINT(SUBOUT, 1, 0, 1, "Fixed variable reduction (1:y, 0:n)"),
};

#undef PINT
#undef PREA

// Counted from the table, so a new row raises NPARMS with no other edit. extern gives this
// namespace-scope const external linkage, so the other files can read it.
extern const int32_t NPARMS = static_cast<int32_t>(std::size(PARTAB));
// Parameter k lives in PARVLI[k] and PARVLR[k], and DEFPAR fills slots 1 to NPARSL. A table with
// more rows than slots stops the build, so no parameter is left without an entry.
static_assert(std::size(PARTAB) <= NPARSL, "PARTAB has more rows than PARVLI and PARVLR have slots (NPARSL)");

namespace {
// The working fields of CtxParams: the reals from ILFTOL up to ITRSLW, the integers from ITRSLW
// to the end.
constexpr size_t NREALF = (offsetof(CtxParams, ITRSLW) - offsetof(CtxParams, ILFTOL)) / sizeof(float);
// Both counts treat the fields as runs of 4-byte values: reals from ILFTOL up to ITRSLW, and
// integers from ITRSLW to the end of the struct. They equal the number of fields only while every
// field in each run has that size and the runs have no gaps.
constexpr size_t NINTF = (sizeof(CtxParams) - offsetof(CtxParams, ITRSLW)) / sizeof(int32_t);

// Every key must be exactly 6 upper-case letters or digits. FNDPAR compares 6 bytes with memcmp
// against a blank-padded keyword, so a shorter key, or one in lower case, could never be found.
constexpr bool keywordsound() {
    for (const PARDEF& p : PARTAB) {
        // A NUL is neither a letter nor a digit, so a short key fails at its end. key[6] is
        // therefore only read for keys at least 6 characters long.
        for (int i = 0; i < 6; ++i)
            if (!(p.key[i] >= 'A' && p.key[i] <= 'Z') && !(p.key[i] >= '0' && p.key[i] <= '9')) return false;
        // A longer key would still be matched on its first 6 characters alone, so it is refused.
        if (p.key[6] != '\0') return false;
    }
    return true;
}

// fieldrows - the rows that name a working field of the kind (integer or real).
constexpr size_t fieldrows(bool real) {
    size_t n = 0;
    // Adds 1 for each row whose member pointer of that kind is set. HURDLE counts in both tallies.
    for (const PARDEF& p : PARTAB) n += real ? p.rfld != nullptr : p.ifld != nullptr;
    return n;
}

// fieldsonce - no working field is named by two rows.
constexpr bool fieldsonce() {
    // Compares every pair of rows. If two rows named one field, LODPAR would write that field
    // twice, and the higher-numbered row's PARVAL entry would win.
    for (size_t a = 0; a < std::size(PARTAB); ++a)
        for (size_t b = a + 1; b < std::size(PARTAB); ++b) {
            // The null checks stop rows that have no field of a kind, such as the real side of
            // every PINT row, from matching one another.
            if (PARTAB[a].ifld && PARTAB[a].ifld == PARTAB[b].ifld) return false;
            if (PARTAB[a].rfld && PARTAB[a].rfld == PARTAB[b].rfld) return false;
        }
    return true;
}

// A bad keyword fails the build, not a later look-up.
static_assert(keywordsound(), "a PARTAB keyword is not 6 upper-case letters or digits");
static_assert(fieldsonce(), "two PARTAB rows name the same working field");
// A field added to the integer run of CtxParams without a row, or a row without a field, fails the
// build. SAVPAR and LODPAR copy only the fields that PARTAB names, so a field with no row would
// never be loaded from PARVAL.
static_assert(fieldrows(false) == NINTF,
              "the integer working fields of CtxParams (ITRSLW to the end) and the PARTAB rows that name one differ in number");
// The same count for the real run. HURDLE's rfld is counted here and its HURDLF in the integer
// count above.
static_assert(fieldrows(true) == NREALF,
              "the real working fields of CtxParams (ILFTOL up to ITRSLW) and the PARTAB rows that name one differ in number");
}  // namespace

// parimx - upper bound of an integer parameter (the open-count marker when it has none).
int32_t parimx(const PARDEF& p) { return p.imax == -1 ? OPENMX : p.imax; }

// parrmx - upper bound of a real parameter (the engine's infinity when it has none).
double parrmx(const PARDEF& p, double infval) { return p.rmax == -1.0f ? infval : p.rmax; }

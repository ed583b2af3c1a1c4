// The parameter table: defaults, the two copies of the values, keyword look-up and SETPAR.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "core/params.h"
#include "screen_fixture.h"
#include "testhost.h"

namespace {

using testhost::messages;

// Every parameter as documented: number, keyword, type, default and its working field(s).
struct Expect {
    // Parameter number: what FNDPAR must return, and the index into PARVLI and PARVLR.
    int n;
    const char* key;
    int type;
    double def;
    // Member pointers to the working field(s) in CtxParams; a null pointer means the type has no
    // field of that kind. The PTONOF entry HURDLE has both: the integer HURDLF and the real
    // HURDLE.
    int32_t CtxParams::*ifld;
    float CtxParams::*rfld;
};
// #K gives both the keyword string and the CtxParams member, so a keyword and its working field
// must share one name.
#define I(n, K, d) {n, #K, PTINT, d, &CtxParams::K, nullptr}
#define R(n, K, d) {n, #K, PTREAL, d, nullptr, &CtxParams::K}
const Expect kParams[] = {
    R(1, ILFTOL, 3e-6), R(2, FLFTOL, 1e-7), R(3, INFTOL, 0.001), R(4, FNFTOL, 1e-6),
    R(5, RELINT, 8e-6), R(6, NOPTOL, 2e-7), I(7, ITRSLW, 5), I(8, DERCMP, 0), I(9, ITRLIM, 0),
    I(10, TIMLIM, 0), I(11, OBJCTS, 1), I(12, MXMEMB, 32), I(13, CUTAPP, 2), R(14, ABSINT, 1e-6),
    I(15, HEURIS, 3), {16, "HURDLE", PTONOF, 0, &CtxParams::HURDLF, &CtxParams::HURDLE},
    R(17, IPTOLA, 8e-8), R(18, IPTOLR, 5e-8), I(19, TIM2RL, 100), I(20, NODESL, 0),
    I(21, LENPAG, 0), I(22, LINLEN, 76), I(23, TERSEO, 0), I(24, STAWIN, 1), I(25, SPLASH, 1),
    I(26, OROUTE, 0), I(27, WNLINE, 800), I(28, WNTRIM, 400), I(29, STABAR, 1), I(30, FILFMT, 1),
    I(31, TOOLBR, 1), I(32, CHKDUP, 0), I(33, ECHOIN, 0), I(34, ERRDLG, 1), I(35, USEPNM, 0),
    I(36, NSTEEP, 0), I(37, NCRASH, 0), I(38, NSLPDR, 1), I(39, SELCON, 0), I(40, PRBLVL, 0),
    I(41, SOLVEL, 0), I(42, REDUCE, 2), I(43, SCALEM, 1), I(44, PRIMPR, 0), I(45, DUALPR, 0),
    I(46, DUALCO, 1), I(47, RCMPSN, 0), I(48, MREGEN, 1), I(49, BRANDR, 0), I(50, BRANPR, 0),
    R(51, CUTOFF, 1e-9), I(52, STRONG, 10), I(53, REOPTB, 0), I(54, REOPTX, 0), I(55, MAXCTP, 200),
    R(56, RCTLIM, 0.75), I(57, GUBCTS, 1), I(58, FLWCTS, 1), I(59, LFTCTS, 1), I(60, PLOCTS, 1),
    I(61, DISCTS, 1), I(62, KNPCTS, 1), I(63, LATCTS, 1), I(64, GOMCTS, 1), I(65, COFCTS, 1),
    I(66, GCDCTS, 1), I(67, SCLRLM, 1000), I(68, SCLRDL, 0), I(69, PRNCLR, 1), I(70, MULTIS, 0),
    I(71, USEQPR, 0), I(72, GLOBAL, 0), I(73, LNRISE, 0), R(74, LNBIGM, 1e5), R(75, LNDLTA, 1e-6),
    I(76, BASCTS, 0), I(77, MAXCTR, 2), I(78, HUMNTM, 0), I(79, DECOMP, 0), R(80, GLBOPT, 1e-6),
    R(81, GLBDLT, 1e-7), R(82, GLBVBD, 1e10), I(83, GLBUBD, 2), I(84, GLBBRN, 5), I(85, GLBBXS, 1),
    I(86, GLBREF, 3), I(87, SUBOUT, 1),
};
#undef I
#undef R


// set starts the status at -9, a value SETPAR never produces in these tests, so a call that leaves
// the status untouched fails every check.
struct Params : ScreenEngine {
    int32_t set(const char* key, int32_t iv, double rv) {
        int32_t st = -9;
        // Statuses these tests expect: 0 accepted, 1 unknown keyword (message 130), 2 value out of
        // range (message 129).
        SETPAR(c, key, iv, rv, st);
        return st;
    }
};

TEST_F(Params, EveryDefaultReachesBothCopies) {
    DEFPAR(c);
    // The table may list fewer parameters than NPARMS, never more.
    ASSERT_LE(std::size(kParams), static_cast<size_t>(NPARMS));
    CtxParams& p = parwrk(c);
    for (const Expect& x : kParams) {
        SCOPED_TRACE(x.key);
        // The length is 6, the full keyword length.
        EXPECT_EQ(FNDPAR(c, x.key, 6), x.n);
        EXPECT_EQ(parslot(x.n).type, x.type);
        // PTONOF entries take the real branch, so HURDLE's real copy is checked here and its
        // integer flag at the end of the loop.
        if (x.type == PTINT) {
            EXPECT_EQ(c.PARVLI[x.n], static_cast<int32_t>(x.def));
            EXPECT_EQ(p.*x.ifld, static_cast<int32_t>(x.def));
        } else {
            // Defaults are held as 4-byte reals, so the expected double is narrowed first; 3e-6
            // matches only after that rounding.
            EXPECT_EQ(c.PARVLR[x.n], static_cast<float>(x.def));
            EXPECT_EQ(p.*x.rfld, static_cast<float>(x.def));
        }
    }
    EXPECT_EQ(parwrk(c).HURDLF, 0);
    // Slots after the last parameter, up to NPARSL, stay zero.
    for (int k = NPARMS + 1; k <= NPARSL; ++k) {
        EXPECT_EQ(c.PARVLI[k], 0);
        EXPECT_EQ(c.PARVLR[k], 0.0f);
    }
}

TEST_F(Params, SaveAndLoadCopyEveryWorkingField) {
    CtxParams& p = parwrk(c);
    // distinct values in every working field, then SAVPAR, clear the fields, LODPAR
    for (const Expect& x : kParams) {
        // 1000 + n and 0.5 + n give each field its own value, so a field copied into another
        // parameter's slot shows up; for example, LINLEN (22) becomes 1022 and 22.5.
        if (x.ifld) p.*x.ifld = 1000 + x.n;
        if (x.rfld) p.*x.rfld = 0.5f + static_cast<float>(x.n);
    }
    SAVPAR(c);
    for (const Expect& x : kParams) {
        if (x.ifld) { EXPECT_EQ(c.PARVLI[x.n], 1000 + x.n) << x.key; p.*x.ifld = 0; }
        if (x.rfld) { EXPECT_EQ(c.PARVLR[x.n], 0.5f + x.n) << x.key; p.*x.rfld = 0; }
    }
    // The fields were cleared after SAVPAR, so every value seen after LODPAR must come from the
    // stored arrays.
    LODPAR(c);
    for (const Expect& x : kParams) {
        if (x.ifld) { EXPECT_EQ(p.*x.ifld, 1000 + x.n) << x.key; }
        if (x.rfld) { EXPECT_EQ(p.*x.rfld, 0.5f + x.n) << x.key; }
    }
    for (int k = NPARMS + 1; k <= NPARSL; ++k) EXPECT_EQ(c.PARVLI[k], 0);
    // and back to the defaults
    DEFPAR(c);
    SAVPAR(c);
    LODPAR(c);
    EXPECT_EQ(parwrk(c).LINLEN, 76);
    EXPECT_EQ(parwrk(c).ILFTOL, 3e-6f);
    EXPECT_EQ(parwrk(c).HURDLF, 0);
}

TEST_F(Params, FindsKeywordsExactly) {
    struct { const char* text; int32_t len; int32_t n; } cases[] = {
        {"ILFTOL", 6, 1}, {"LINLEN", 6, 22}, {"SUBOUT", 6, 87}, {"HURDLE", 6, 16},
        {"LINLENXYZ", 9, 22},   // only the first six characters count
        {"linlen", 6, 0}, {"LIN", 3, 0}, {"LIN 80", 6, 0}, {"      ", 6, 0}, {"", 0, 0},
    };
    // Only an exact, case-sensitive six-character match counts: "LIN" is too short, and "LIN 80"
    // differs in its fourth character.
    for (const auto& k : cases) EXPECT_EQ(FNDPAR(c, k.text, k.len), k.n) << k.text;
}

TEST_F(Params, SetChecksTheRangeOfEachType) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* key; int32_t iv; double rv; int32_t status; };
    // Bounds these cases fix: LINLEN 64 to 200, ITRLIM 0 to 2147483640, RELINT 0 to 1, ILFTOL up
    // to 1e30, NaN never accepted, and the HURDLE flag only 0 or 1 with any finite real.
    const Case cases[] = {
        {"LINLEN", 63, 0, 2}, {"LINLEN", 201, 0, 2}, {"LINLEN", 200, 0, 0}, {"LINLEN", 64, 0, 0},
        {"ITRLIM", 2147483640, 0, 0}, {"ITRLIM", 2147483641, 0, 2}, {"ITRLIM", -1, 0, 2},
        {"RELINT", 0, 1.0, 0}, {"RELINT", 0, 1.5, 2}, {"RELINT", 0, -1e-9, 2},
        {"ILFTOL", 0, 1e30, 0}, {"ILFTOL", 0, 2e30, 2}, {"ILFTOL", 0, nan, 2},
        {"HURDLE", 1, -5, 0}, {"HURDLE", 0, 3, 0}, {"HURDLE", 2, 1, 2}, {"HURDLE", -1, 1, 2},
        {"HURDLE", 1, nan, 2},
        {"XXXXXX", 1, 1, 1}, {"linlen", 80, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.key) + " " + std::to_string(k.iv) + " " + std::to_string(k.rv));
        // Defaults are restored for each case, so earlier accepted values don't carry over. ERRDLG
        // is set before testhost::reset, so only this case's messages remain.
        DEFPAR(c);
        set("ERRDLG", 0, 0);
        testhost::reset();
        const int32_t n = FNDPAR(c, k.key, 6);
        // For an unknown keyword n is 0, and the saved values serve no check.
        int32_t before_i = n ? c.PARVLI[n] : 0;
        float before_r = n ? c.PARVLR[n] : 0;
        EXPECT_EQ(set(k.key, k.iv, k.rv), k.status);
        // MSGINT[0] gets the number found, which is 0 for an unknown keyword.
        EXPECT_EQ(c.MSGINT[0], n);
        if (k.status == 0) {
            EXPECT_TRUE(messages().empty());
            const int type = parslot(n).type;
            // A PTONOF parameter passes both tests, so both of its stored values are checked.
            if (type != PTREAL) { EXPECT_EQ(c.PARVLI[n], k.iv); }
            if (type != PTINT) { EXPECT_EQ(c.PARVLR[n], static_cast<float>(k.rv)); }
        } else if (k.status == 2) {
            EXPECT_EQ(messages(), std::vector<int>{129});
            // The message is followed by an empty output line.
            EXPECT_EQ(testhost::state().lines.back(), "");   // a blank line follows the message
            // A rejected value leaves both stored values as they were.
            EXPECT_EQ(c.PARVLI[n], before_i);
            EXPECT_EQ(c.PARVLR[n], before_r);
        } else {
            EXPECT_EQ(messages(), std::vector<int>{130});
            // MSGNAM holds the keyword padded with one blank to seven characters.
            EXPECT_EQ(std::string(c.MSGNAM, 7), std::string(k.key) + " ");
        }
        // LASTMSG keeps the number of the message just shown.
        if (k.status != 0) { EXPECT_EQ(c.LASTMSG, k.status == 1 ? 130 : 129); }
    }
}

TEST_F(Params, SetLoadsTheWorkingFields) {
    EXPECT_EQ(set("LINLEN", 80, 0), 0);
    EXPECT_EQ(parwrk(c).LINLEN, 80);
    EXPECT_EQ(set("FLFTOL", 0, 0.1), 0);
    // 0.1 is narrowed to 0.1f in both copies.
    EXPECT_EQ(parwrk(c).FLFTOL, 0.1f);                       // kept as a 4-byte real
    EXPECT_EQ(static_cast<double>(c.PARVLR[2]), static_cast<double>(0.1f));
    EXPECT_EQ(set("HURDLE", 1, -3), 0);
    EXPECT_EQ(parwrk(c).HURDLF, 1);
    EXPECT_EQ(parwrk(c).HURDLE, -3.0f);
    // 1e300 is beyond the float range, yet the stored real must stay finite.
    EXPECT_EQ(set("HURDLE", 1, 1e300), 0);           // unbounded, yet a finite 4-byte real
    EXPECT_TRUE(std::isfinite(parwrk(c).HURDLE));
}

// SETPAR reloads every working field from the stored arrays, so an unsaved working change is lost
// unless SAVPAR ran first.
TEST_F(Params, SetUndoesUnsavedWorkingChanges) {
    parwrk(c).TERSEO = 1;                  // as the TERSE command does
    EXPECT_EQ(set("LINLEN", 80, 0), 0);
    EXPECT_EQ(parwrk(c).TERSEO, 0);
    parwrk(c).TERSEO = 1;
    SAVPAR(c);
    EXPECT_EQ(set("LINLEN", 90, 0), 0);
    EXPECT_EQ(parwrk(c).TERSEO, 1);
}

TEST_F(Params, DefaultRestoresEverything) {
    set("LINLEN", 80, 0);
    set("HURDLE", 1, 12.5);
    set("ILFTOL", 0, 0.5);
    // The keyword DEFAULT restores every default, including ERRDLG, without a message.
    EXPECT_EQ(set("DEFAULT", 0, 0), 0);   // only the first six characters count
    EXPECT_EQ(parwrk(c).LINLEN, 76);
    EXPECT_EQ(parwrk(c).HURDLF, 0);
    EXPECT_EQ(parwrk(c).HURDLE, 0.0f);
    EXPECT_EQ(parwrk(c).ILFTOL, 3e-6f);
    EXPECT_EQ(parwrk(c).ERRDLG, 1);
    EXPECT_TRUE(messages().empty());
}

}  // namespace

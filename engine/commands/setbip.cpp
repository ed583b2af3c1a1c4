// The SET and BIP commands: show or change one parameter, restore the defaults, set or clear
// the integer-programming hurdle.
#include <cmath>
#include <cstring>
#include <string>
#include "commands/commands.h"
#include "core/io.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "core/params.h"

namespace {
constexpr int32_t HURDNO = 16;   // HURDLE's parameter number

// A 4-byte real as a free-form item (15 columns, seven significant digits); zero shows as
// 0.0000000.
std::string freereal(float f) { return f == 0 ? fmt_f(0.0, 15, 7) : fmt_free_real(f, 15); }

void line(TVRTYPE& ctx, const std::string& s) { WRTLIN(ctx, ctx.SCRUNT, s.c_str(), static_cast<int32_t>(s.size())); }

// The current and the default value of parameter k.
void showpar(TVRTYPE& ctx, int32_t k) {
    const PARDEF& p = parslot(k);
    std::string kw(p.key, 6);
    std::string cur = "  Current value for parameter " + kw + " is: ";
    std::string def = "         Default value for parameter is: ";
    // The hurdle keeps an on/off flag in PARVLI and its value in PARVLR, so a flag of 0 shows as
    // NONE; its default is always shown as NONE.
    if (k == HURDNO) {
        cur += ctx.PARVLI[k] == 0 ? "NONE" : freereal(ctx.PARVLR[k]);
        def += "NONE";
    } else if (p.type == 1) {
        cur += fmt_i(ctx.PARVLI[k], 12);
        def += fmt_i(p.idef, 12);
    } else {
        cur += freereal(ctx.PARVLR[k]);
        def += freereal(p.rdef);
    }
    line(ctx, cur);
    line(ctx, def);
    SKIPLN(ctx, ctx.SCRUNT, 1);
}
}  // namespace

// DOSET - SET: a parameter by keyword or number, then its new value; an empty value shows the
// current and the default value; SET DEFAULT restores every default.
void DOSET(int32_t* wa, TVRTYPE& ctx) {
    SAVPAR(ctx);
    PRMPT(ctx, "Parameter?", 5);
    if (ctx.CMDLEN == 0) { errmsh(wa, ctx, MSG_DISREGARDED); return; }
    int32_t k = 0;
    for (;;) {
        int32_t status = 1;
        double v = 0;
        RDREAL(ctx, status, v);
        // A number picks a parameter by position. It is clamped to INFVAL and must be a whole
        // number from 1 to NPARMS, so 3.5 or 0 gives the index message, which also reports NPARMS.
        if (status == 0) {
            if (v > ctx.INFVAL) v = ctx.INFVAL;
            if (v >= 1 && v <= NPARMS && v == std::floor(v)) {
                k = static_cast<int32_t>(v);
                ctx.MSGINT[0] = k;
                break;
            }
            ctx.MSGINT[1] = NPARMS;
            errmsh(wa, ctx, MSG_PARAM_INDEX);
        } else {
            char kw[6];
            // Otherwise the next six characters from CMDPOS (at least 1) form the keyword, padded
            // with blanks past the line end, and CMDPOS moves on six. Since only six characters
            // are compared, DEFAULT matches "DEFAUL".
            int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
            for (int32_t i = 0; i < 6; ++i) kw[i] = p + i <= ctx.CMDLEN ? ctx.CMDLIN[p + i - 1] : ' ';
            ctx.CMDPOS = p + 6;
            if (std::memcmp(kw, "DEFAUL", 6) == 0) {
                DEFPAR(ctx);
                SKIPLN(ctx, ctx.SCRUNT, 1);
                line(ctx, "  Default parameter values restored.");
                SKIPLN(ctx, ctx.SCRUNT, 1);
                return;
            }
            k = FNDPAR(ctx, kw, 6);
            if (k > 0) break;
            setmsgnam(ctx, kw, 6);
            errmsh(wa, ctx, MSG_PARAM_NAME);
        }
        // After a rejected entry the line is dropped and the prompt repeats; an empty answer or a
        // quit line abandons the command.
        ctx.CMDLEN = 0;
        PRMPT(ctx, "Parameter?", 5);
        if (ctx.CMDLEN == 0 || QUITLN(ctx)) { errmsh(wa, ctx, MSG_DISREGARDED); return; }
    }
    const PARDEF& par = parslot(k);
    const bool hurdle = k == HURDNO, integer = par.type == 1;
    PRMPT(ctx, "New value?", 5);
    for (;;) {
        // An empty value (or a quit line) changes nothing and only shows the current and default
        // values.
        if (ctx.CMDLEN == 0 || QUITLN(ctx)) { showpar(ctx, k); return; }
        double sign = 0, x = 0;
        RDSIGN(ctx, sign);
        // RDSIGN gives 0 when no sign was typed, which counts as positive.
        if (sign == 0) sign = 1;
        int32_t status = 1;
        RDREAL(ctx, status, x);
        int32_t ival = 0, flag = 1;
        bool ok = false;
        if (status == 0) {
            if (x > ctx.INFVAL) x = ctx.INFVAL;
            // Clamping below the int32 limit before truncating keeps the cast in range. The sign
            // is applied after the clamp, so a negative value mirrors it.
            if (integer && x > 2147483640.0) x = 2147483640.0;
            double whole = std::trunc(x);
            if (whole > 2147483640.0) whole = 2147483640.0;
            ival = static_cast<int32_t>(whole);
            if (sign < 0) { x = -x; ival = -ival; }
            if (hurdle) ok = true;
            else if (integer) {
                int32_t hi = par.imax == -1 ? 2147483640 : par.imax;
                // An integer parameter must be whole: 2.5 truncates to 2, and 2.5 != 2, so it is
                // rejected. An imax of -1 leaves 2147483640 as the only upper limit.
                ok = x == static_cast<double>(ival) && ival >= par.imin && ival <= hi;
            } else {
                // An rmax of -1 means the upper limit is INFVAL.
                double hi = par.rmax == -1.0f ? ctx.INFVAL : static_cast<double>(par.rmax);
                ok = x >= static_cast<double>(par.rmin) && x <= hi;
            }
        } else if (hurdle) {
            // For the hurdle, a non-number is accepted only when its first four non-blank
            // characters from CMDPOS are NONE; this clears the flag and sets the value to 0.
            char nb[4]; int32_t c = 0;
            for (int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS; p <= ctx.CMDLEN && c < 4; ++p)
                if (ctx.CMDLIN[p - 1] != ' ') nb[c++] = ctx.CMDLIN[p - 1];
            if (c == 4 && std::memcmp(nb, "NONE", 4) == 0) { ok = true; flag = 0; x = 0; }
        }
        if (!ok) {
            ctx.MSGINT[0] = k;
            errmsh(wa, ctx, MSG_PARAM_VALUE);
            SKIPLN(ctx, ctx.SCRUNT, 1);
            ctx.CMDLEN = 0;
            PRMPT(ctx, "New value?", 5);
            continue;
        }
        // The old values are taken before SETPAR so that the report can show both.
        const int32_t oldi = ctx.PARVLI[k];
        const float oldr = ctx.PARVLR[k];
        int32_t st = 0;
        // The hurdle passes its on/off flag as the integer value, while other parameters pass the
        // truncated number; x carries the real value in every case.
        SETPAR(ctx, par.key, hurdle ? flag : ival, x, st);
        LODPAR(ctx);
        if (st != 0) { errmsh(wa, ctx, MSG_DISREGARDED); return; }
        std::string kw(par.key, 6);
        SKIPLN(ctx, ctx.SCRUNT, 1);
        line(ctx, "  Parameter        Old Value     New Value");
        std::string l = "   " + kw;
        // For the hurdle, either side of the report may be NONE: oldi 0 means there was no hurdle
        // before, and flag 0 means it has just been cleared.
        if (hurdle) {
            if (oldi == 0 && flag == 0) l += "       " + std::string("       NONE          NONE");
            else if (oldi == 0) l += "       " + std::string("       NONE    ") + fmt_g(x, 14, 6);
            else if (flag == 0) l += "        " + fmt_g(oldr, 14, 6) + "      NONE";
            else l += "        " + fmt_g(oldr, 14, 6) + fmt_g(x, 14, 6);
        } else if (integer) {
            l += fmt_i(oldi, 14) + fmt_i(ival, 14);
        } else {
            l += "       " + fmt_g(oldr, 14, 6) + fmt_g(x, 14, 6);
        }
        line(ctx, l);
        SKIPLN(ctx, ctx.SCRUNT, 1);
        return;
    }
}

// DOBIP - BIP: a number sets the hurdle on, NONE clears it.
void DOBIP(TVRTYPE& ctx) {
    PRMPT(ctx, "BIP Value?", 5);
    if (ctx.CMDLEN == 0) { errmsh(nullptr, ctx, MSG_DISREGARDED); ctx.CMDLEN = 0; return; }
    double sign = 0, x = 0;
    RDSIGN(ctx, sign);
    if (sign == 0) sign = 1;
    int32_t status = 1;
    RDREAL(ctx, status, x);
    // Any number turns the hurdle on with its signed value, without a range check.
    if (status == 0) {
        parwrk(ctx).HURDLF = 1;
        parwrk(ctx).HURDLE = static_cast<float>(sign * x);
        line(ctx, " Bound on integer solution:" + fmt_g(parwrk(ctx).HURDLE, 20, 8));
        SKIPLN(ctx, ctx.SCRUNT, 1);
        return;
    }
    int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
    // NONE is accepted only when the rest of the line from CMDPOS is exactly those four
    // characters.
    if (ctx.CMDLEN - p + 1 == 4 && std::memcmp(ctx.CMDLIN + p - 1, "NONE", 4) == 0) {
        line(ctx, " Bound on integer solution: NONE");
        SKIPLN(ctx, ctx.SCRUNT, 1);
        parwrk(ctx).HURDLF = 0;
        return;
    }
    // Anything else, such as an empty line, is disregarded, and the line is dropped.
    errmsh(nullptr, ctx, MSG_DISREGARDED);
    ctx.CMDLEN = 0;
}

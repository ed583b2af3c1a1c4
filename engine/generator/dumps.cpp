// Listings of the compiled code: every expression and every set condition, one instruction a line.
#include "dumps.h"
#include <string>
#include "model/modcod.h"
#include "model/names.h"
#include "model/settab.h"
#include "core/io.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "core/workarray.h"
#include "gensta.h"

namespace {

// name - entry k of a name table without its trailing blanks.
std::string name(int32_t* wa, TVRTYPE& ctx, int32_t h, int32_t cnt, int32_t k) {
    // Gives an empty name when there is no table, when k is below 1, or when k is past cnt; a cnt
    // of zero or less leaves k unchecked from above.
    if (h <= 0 || k < 1 || (cnt > 0 && k > cnt)) return "";
    // Entries are NAMWID bytes each, packed one after another from the block base, and the offset
    // is widened to 64 bits before it is multiplied.
    const char* p = reinterpret_cast<const char*>(blkbase(wa, ctx, h)) + static_cast<int64_t>(k - 1) * NAMWID;
    std::string s(p, NAMWID);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// dconst - a constant in 20 columns: 0.dddddddd, the letter D and a signed two-digit exponent.
std::string dconst(double v) {
    // fmt_e writes the exponent with E, and every E becomes D in the listing.
    std::string s = fmt_e(v, 20, 8);
    for (char& c : s) if (c == 'E') c = 'D';
    return s;
}

void line(TVRTYPE& ctx, const std::string& s) { WRTLIN(ctx, ctx.OUTUNT, s.c_str()); }

}  // namespace

// DMPINL - lists the instructions that start at positions first .. last of a code block.
void DMPINL(int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& first, int32_t& last) {
    // p walks the code from first, and each case sets adv to the instruction's length in words so
    // that p lands on the next op code; a wrong length would read operands as op codes.
    int32_t p = first;
    while (p <= last) {
        auto at = [&](int32_t q) { return iget(wa, ctx, handle, q); };
        int32_t c = at(p);
        // Valid codes run from -12 to OPLAST, and OPCNAM is read at c + 12, so code -12 takes its
        // first 8-character name; an illegal code ends the listing, since the lengths of what
        // follows cannot be known.
        if (c < -12 || c > OPLAST) {
            setmsgtxt(ctx, "DMPINL: ILLEGAL OP CODE");
            ctx.MSGINT[0] = c;
            errmsh(wa, ctx, MSG_SERIOUS);
            return;
        }
        std::string s = fmt_i(p, 10) + ")   " + std::string(OPCNAM[c + 12], 8);
        int32_t adv = 1;
        switch (c) {
        case ENDROW: {
            int32_t k = at(p + 1);
            s += std::string(9, ' ');
            // Row kinds -2 to 3 pick a 2-character name from ROWKNM at 2 * (k + 2), so k = 1 reads
            // from offset 6; any other kind prints only blanks.
            if (k >= -2 && k <= 3) s += std::string(ROWKNM + 2 * (k + 2), 2);
            adv = 2;
            break;
        }
        case PUSHN: {
            // The constant sits inline in the code as two words copied into a double; the
            // instruction takes 1 + NWDDBL words.
            int32_t w[2] = {at(p + 1), at(p + 2)};
            double v;
            CPY2WD(&v, w);
            s += dconst(v);
            adv = 1 + ctx.NWDDBL;
            break;
        }
        case PUSHV: s += "   " + name(wa, ctx, ctx.HKVNAM, ctx.SC, at(p + 1)); adv = 2; break;
        case PUSHS: {
            int32_t a = at(p + 1), st = at(p + 2);
            // The attribute's place in the name table is LASTUB of its set plus a - 1; a set
            // number out of range gives index 0 and so a blank name.
            int32_t k = (st >= 1 && st <= ctx.NSETS) ? LASTUB(wa, ctx, st) + a - 1 : 0;
            s += "   " + name(wa, ctx, ctx.HKANAM, ctx.NATTR, k);
            adv = 3;
            break;
        }
        // These codes carry one integer operand, printed as it stands.
        case PUSHX: case PUSHZ: case GETNXT: case GOTO: case IFGOTO: case PSHATX: case SMAX:
        case SMIN: case USER:
            s += fmt_i(at(p + 1), 8);
            adv = 2;
            break;
        case SETUP: case OPIN: s += "   " + name(wa, ctx, ctx.HKSNAM, ctx.NSETS, at(p + 1)); adv = 2; break;
        case ROWNAM: s += "   " + name(wa, ctx, ctx.HKRNAM, ctx.NKRNAM, at(p + 1)); adv = 2; break;
        case PSHSTR: {
            // The operand is the string's length, and its sign is dropped for the skip; with four
            // characters a word, 5 characters take (5 + 3) / 4 = 2 words after the two header
            // words, so adv is 4.
            int32_t n = at(p + 1);
            s += "   " + fmt_i(n, 10);
            n = n < 0 ? -n : n;
            adv = 2 + (n + 3) / 4;
            break;
        }
        default: break;
        }
        line(ctx, s);
        p += adv;
    }
}

// DMPCOD - lists every expression of MODCOD and every set condition of CNDCOD.
void DMPCOD(int32_t* wa, TVRTYPE& ctx) {
    std::string dash = "    " + std::string(18, '-');
    for (int32_t k = 1; k <= ctx.NUMEXP; ++k) {
        SKIPLN(ctx, ctx.OUTUNT, 1);
        line(ctx, "    EXPRESSION:" + fmt_i(k, 7));
        line(ctx, dash);
        // Expression k runs from entry k to just before entry k + 1, and only the magnitudes
        // count; entries 5 and -12 list positions 5 to 11.
        int32_t a = iget(wa, ctx, ctx.HEXPTB, k), b = iget(wa, ctx, ctx.HEXPTB, k + 1);
        a = a < 0 ? -a : a;
        b = (b < 0 ? -b : b) - 1;
        DMPINL(wa, ctx, ctx.HMODCD, a, b);
    }
    if (ctx.NUMEXP > 0) SKIPLN(ctx, ctx.OUTUNT, 1);
    if (ctx.HCNDST <= 0 || ctx.HCNDCD <= 0 || ctx.NSETS < 1) return;
    // The condition table needs NSETS + 1 entries, and a final entry below 2 means there is no
    // condition code at all.
    if (ctx.BLKLEN[ctx.HCNDST] < ctx.NSETS + 1 || CNDSTA(wa, ctx, ctx.NSETS + 1) < 2) return;
    for (int32_t s = 1; s <= ctx.NSETS; ++s) {
        int32_t a = CNDSTA(wa, ctx, s), b = CNDSTA(wa, ctx, s + 1) - 1;
        // An empty range means the set has no condition, and no heading is printed for it.
        if (b < a) continue;
        SKIPLN(ctx, ctx.OUTUNT, 1);
        line(ctx, "    SET CONDITION ON SET:" + fmt_i(s, 7));
        line(ctx, dash);
        DMPINL(wa, ctx, ctx.HCNDCD, a, b);
    }
}

// Trace dumps of the instruction list: the raw words, the columns and each row's instructions.
#include <algorithm>
#include <cstring>
#include <string>
#include "compiler/lexical.h"
#include "core/ctx_params.h"
#include "core/io.h"
#include "core/numfmt.h"
#include "core/workarray.h"
#include "gen_services.h"
#include "inslst.h"
#include "tavops.h"
#include "model/scalar_model.h"

// Names and numbers that the dumps borrow from the reports.
#include "model/scnames.h"
#include "core/num2tx.h"

namespace {

// line - one line to the output unit.
void line(TVRTYPE& ctx, const std::string& s) {
    WRTLIN(ctx, ctx.OUTUNT, s.c_str(), static_cast<int32_t>(s.size()));
}

// right - the text right-aligned in w columns (longer texts whole, after one blank).
std::string right(const std::string& t, size_t w) {
    return t.size() < w ? std::string(w - t.size(), ' ') + t : " " + t;
}

// rtrim - the text without its trailing blanks.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// colname - the name of solver column j (0-based), or an empty text past the explicit columns.
std::string colname(int32_t* wa, TVRTYPE& ctx, int32_t j, int32_t max) {
    if (j < 0 || j >= ctx.NEXPVR) return "<Dummy Column>";
    char t[256];
    int32_t len = std::min(max, 255);
    COLNAM(wa, ctx, COLORD(wa, ctx, ctx.NFIXVR + j + 1), t, len);
    return rtrim(std::string(t, std::max(len, 0)));
}

// words - one line per word of the list in words start+1 .. start+length.
void words(int32_t* wa, TVRTYPE& ctx, int32_t start, int32_t length) {
    for (int32_t k = start + 1; k <= start + length; ++k)
        line(ctx, "   " + fmt_i(k, 8) + ")   " + fmt_i(insget(wa, ctx, k), 11));
}

}  // namespace

// DMPROW - the objective's words, then each constraint's, one word a line.
void DMPROW(int32_t* wa, TVRTYPE& ctx) {
    SKIPLN(ctx, ctx.OUTUNT, 2);
    line(ctx, " OBJECTIVE ROW:");
    words(wa, ctx, ctx.OBJSTA, ctx.OBJLEN);
    SKIPLN(ctx, ctx.OUTUNT, 2);
    for (int32_t c = 1; c <= ctx.NIRSTA; ++c) {
        line(ctx, " CONSTRAINT:" + fmt_i(c, 8));
        words(wa, ctx, rowsta(wa, ctx, c), rowlen(wa, ctx, c));
        SKIPLN(ctx, ctx.OUTUNT, 2);
    }
}

// DMPINS - one line per instruction: its name, and the number, column name or count it carries.
void DMPINS(int32_t* wa, TVRTYPE& ctx, int32_t start, int32_t length) {
    int32_t k = start + 1;
    while (k <= start + length) {
        int32_t op = insget(wa, ctx, k);
        std::string s(200, ' ');
        const char* nm = tavops::opName(op);
        s.replace(3, std::min<size_t>(std::strlen(nm), 16), nm, std::min<size_t>(std::strlen(nm), 16));
        bool inl = tavops::opHasInline(op) && k + 1 <= start + length;
        int32_t arg = inl ? insget(wa, ctx, k + 1) : 0;
        if (inl && op == tavops::PUSHNUM) {
            double v = arg >= 0 && arg < ctx.NNUMTB ? numget(wa, ctx, arg + 1) : 0.0;
            char f[15];
            std::memset(f, ' ', sizeof f);
            int32_t n = NUM2TX(ctx, v, f);
            s.replace(19, 15, f, 15);
            if (v < 0 && n >= 1 && n < 15) s[33 - n] = '-';
        } else if (inl && op == tavops::PUSHVAR) {
            std::string c = colname(wa, ctx, arg, 173);
            s.replace(26, c.size(), c);
        } else if (inl && (op == tavops::MIN || op == tavops::MAX)) {
            char t[10];
            int32_t n = 0;
            INT2TX(arg, t, n);
            s.replace(26, n, t, n);
        }
        line(ctx, rtrim(s));
        k += tavops::opHasInline(op) ? 2 : 1;
    }
}

// DMPSCL - the whole list at a line length of 100: raw words, columns, then row by row.
void DMPSCL(int32_t* wa, TVRTYPE& ctx) {
    int32_t keep = parwrk(ctx).LINLEN;
    parwrk(ctx).LINLEN = 100;
    const std::string rule = " -----------------------------------------------------------";
    DMPROW(wa, ctx);
    SKIPLN(ctx, ctx.OUTUNT, 2);
    line(ctx, " VARIABLES IN SCALAR MODEL:");
    line(ctx, "  VARIABLE    NAME" + std::string(12, ' ') + "TYPE         LOWER                  UPPER");
    line(ctx, rule + "---------------");
    for (int32_t j = 1; j <= ctx.NEXPVR; ++j) {
        std::string n = colname(wa, ctx, j - 1, 16);
        n.resize(16, ' ');
        line(ctx, fmt_i(j - 1, 10) + "  " + n + "  " + coltyp(wa, ctx, j) +
                      right(fmt_sig(collow(wa, ctx, j), 8), 17) + right(fmt_sig(colupp(wa, ctx, j), 8), 23));
    }
    int32_t c = 0;
    for (int32_t p = ctx.NFIXVR + 1; p <= ctx.NUMCON + ctx.DUMROW; ++p) {
        bool dummy = p > ctx.NUMCON;
        int32_t row = dummy ? 0 : ROWORD(wa, ctx, p);
        bool obj = !dummy && row == ctx.OBJROW;
        SKIPLN(ctx, ctx.OUTUNT, 1);
        int32_t start, length;
        char type;
        if (obj) {
            line(ctx, " *** OBJECTIVE FUNCTION SCALAR LIST ***");
            start = ctx.OBJSTA;
            length = ctx.OBJLEN;
            type = ctx.OBJSNS == 1 ? 'L' : 'G';
        } else {
            ++c;
            line(ctx, " CONSTRAINT SCALAR INS LIST   : " + std::to_string(c));
            start = rowsta(wa, ctx, c);
            length = rowlen(wa, ctx, c);
            type = rowtyp(wa, ctx, c);
        }
        if (dummy) {
            line(ctx, "  TAVRO INTERNAL ROW: <Dummy Constraint>");
        } else {
            line(ctx, " TAVRO INTERNAL ROW: " + std::to_string(row));
            char t[200];
            int32_t len = 199;
            gnrnam(wa, ctx, row, t, len);
            line(ctx, " TAVRO ROW NAME    : " + rtrim(std::string(t, std::max(len, 0))));
        }
        line(ctx, std::string(" ROW TYPE          : ") + type);
        line(ctx, rule);
        DMPINS(wa, ctx, start, length);
    }
    parwrk(ctx).LINLEN = keep;
}

// The formulation report (GEN, GENL): the loaded model row by row as the solver library holds
// it, the objective with MAX or MIN, the constraints with their relations and right-hand
// sides, then the declarations of integer, free and bounded variables. The diagnosis uses the
// same writer to show single rows.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "core/utils.h"
#include "solve/loaded.h"
#include "solve/reports.h"
#include "core/num2tx.h"
#include "solve/solver.h"

namespace {

// The state of one call: the current row's text and where it stands.
struct Gen {
    int32_t* wa;
    TVRTYPE& ctx;
    Loaded m;
    bool squeeze;
    char label;                 // "]" for GEN, ")" for GENL
    std::string buf;            // the row's text; position p is buf[p - 1]
    int32_t last = 1;           // position of the last character, 1 when empty
    bool empty = true;
    bool first = true;          // the row's label is still to be written
    int32_t shortened = 0;      // names the squeeze shortened

    void line(const std::string& s) { WRTLIN(ctx, ctx.OUTUNT, s.data(), static_cast<int32_t>(s.size())); }

    // put - text at position p; last moves to its end.
    void put(int32_t p, const std::string& s) {
        if (static_cast<int32_t>(buf.size()) < p - 1 + static_cast<int32_t>(s.size()))
            buf.resize(p - 1 + s.size(), ' ');
        buf.replace(p - 1, s.size(), s);
        last = p - 1 + static_cast<int32_t>(s.size());
        empty = false;
    }
    int32_t next() const { return empty ? 1 : last + 2; }

    // squeezed - a name cut to 8 characters for GENL; counts the names it shortened.
    std::string squeezed(std::string s) {
        if (!squeeze || s.empty()) return s;
        int32_t n = static_cast<int32_t>(s.size()), cut = 0;
        SQZNAM(s.data(), n, cut);
        shortened += cut;
        return s.substr(0, n);
    }
    std::string colname(int32_t j) { return squeezed(VARNAM(wa, ctx, LCOLVR(wa, ctx, j))); }
    std::string rowname(int32_t i) { return squeezed(GROWNM(wa, ctx, LROWGN(wa, ctx, i))); }
};

std::string num(TVRTYPE& ctx, double x) {
    char f[15];
    int32_t n = NUM2TX(ctx, x, f);
    return std::string(f + 15 - n, n);
}

// GENROW - writes the buffered text of row i as a line (or two), the label on the row's first
// line, and empties the buffer.
void GENROW(Gen& g, int32_t i, const std::string& name) {
    std::string text = g.empty ? "" : g.buf;
    if (g.first && i == 1) {
        const char* head = g.m.sense(1) == -1 ? " MAX" : " MIN";
        if (g.last + 7 <= parwrk(g.ctx).LINLEN) {
            g.line(std::string(head) + "   " + text);
        } else {
            g.line(head);
            g.line(text);
        }
    } else if (g.first) {
        std::string lab = " " + name + g.label;
        if (static_cast<int32_t>(name.size()) + g.last + 2 <= parwrk(g.ctx).LINLEN) {
            g.line(lab + text);
        } else {
            g.line(lab);
            g.line(text);
        }
    } else {
        g.line(g.last + 6 <= parwrk(g.ctx).LINLEN ? "      " + text : text);
    }
    g.buf.clear();
    g.last = 1;
    g.empty = true;
    g.first = false;
}

// onerow - the terms, relation and right-hand side of loaded row i.
void onerow(Gen& g, const RowIndex& x, int32_t i) {
    TVRTYPE& ctx = g.ctx;
    const Loaded& m = g.m;
    g.first = true;
    std::string name = i == 1 ? (m.sense(1) == -1 ? "MAX" : "MIN") : g.rowname(i);
    bool maxobj = i == 1 && m.sense(1) == -1;
    int32_t prevcol = 0;
    bool firstterm = true;
    for (int32_t s = x.start[i]; s < x.start[i + 1]; ++s) {
        int32_t e = x.elem[s], col = x.col[s];
        if (!m.shown(e)) continue;
        if (col == prevcol) {
            g.line(" ** WARNING **  INVALID ELEMENT FOUND IN ROW!");
            g.line(" E.G., COL WITH 2 ELEMENTS IN SAME ROW.");
            col = 1;
        }
        prevcol = col;
        double a = m.coef(e);
        bool nonlinear = m.rowx(e) < 0;
        char sign = (a < 0) != maxobj ? '-' : '+';
        if (firstterm && sign == '+') sign = ' ';
        firstterm = false;
        std::string number = nonlinear ? "?" : num(ctx, a);
        bool shownum = number != "1";
        std::string cname = g.colname(col);
        int32_t need = g.last + static_cast<int32_t>(cname.size()) + (shownum ? static_cast<int32_t>(number.size()) + 1 : 0) +
                       4 + (g.first ? static_cast<int32_t>(name.size()) + 5 : 9);
        if (!g.empty && need >= parwrk(ctx).LINLEN) GENROW(g, i, name);
        int32_t p = g.next();
        std::string term = std::string(1, sign) + " " + (shownum ? number + " " : "") + cname;
        g.put(p, term);
    }
    if (i != 1) {
        double r = m.rhs(i);
        std::string number = num(ctx, r);
        const int32_t width = static_cast<int32_t>(number.size()) + 19 + (g.first ? 2 : 0);
        if (!g.empty && g.last + width >= parwrk(ctx).LINLEN)
            GENROW(g, i, name);
        int32_t p = g.next();
        int32_t sense = m.sense(i);
        std::string rel = sense == -1 ? ">=" : sense == 0 ? "=" : "<=";
        std::string group = rel + std::string(3 - rel.size(), ' ') + (r < 0 ? "-" : " ") + " " + number;
        g.put(p, group);
    }
    GENROW(g, i, name);
}

// declarations - integer, binary, free and bounded variables after END.
void declarations(Gen& g) {
    const Loaded& m = g.m;
    double inf = g.ctx.INFVAL;
    for (int32_t j = 1; j <= m.vars(); ++j) {
        char t = m.vtype(j);
        double lo = m.lower(j), up = m.upper(j);
        if (t == 'B') {
            g.line(" INTE " + g.colname(j));
            continue;
        }
        std::string name = g.colname(j);
        if (t == 'I') g.line(" GIN  " + name);
        else if (lo == 0.0 && up >= inf) continue;
        if (lo <= -inf && up >= inf) {
            g.line(" FREE " + name.substr(0, 32));
            continue;
        }
        if (lo != 0.0) g.line(" SLB " + name + " " + fmt_f(lo, 13, 3));
        if (up < inf) g.line(" SUB " + name + " " + fmt_f(up, 13, 3));
    }
}

}  // namespace

// GENREP - the formulation report of loaded rows from..to: quiet -1 writes those rows alone,
// quiet 0 the whole report; squeeze 1 cuts every name to 8 characters.
void GENREP(int32_t* wa, TVRTYPE& ctx, int32_t quiet, int32_t from, int32_t to, int32_t squeeze) {
    Gen g{wa, ctx, Loaded{wa, ctx}, squeeze == 1, squeeze == 1 ? ')' : ']', {}};
    if (!g.m.present()) return;
    bool full = quiet != -1;
    int32_t rows = g.m.rows();
    if (from < 1) from = 1;
    if (from == 1 && ctx.OBJROW <= 0) from = 2;
    if (to > rows) to = rows;
    to = std::min(to, g.m.lastrow());
    int32_t nv = g.m.vars();
    ctx.NNONZ = nv > 0 ? g.m.colstart(nv + 1) - 1 : 0;
    RowIndex x;
    ROWIDXV(g.m, x);
    bool bar = full && ctx.HOSTKD == 13;
    if (full) {
        SKIPLN(ctx, ctx.OUTUNT, 1);
        if (bar) {
            int32_t range = std::max(to - from + 1, 1);
            const char cap[] = " Building formulation report ...";
            TSBPOST(&ctx, &range, cap, static_cast<int>(sizeof cap - 1));
        }
    }
    for (int32_t i = from; i <= to; ++i) {
        if (full && i == 2) g.line(" SUBJECT TO");
        onerow(g, x, i);
        if (bar) {
            int32_t pos = i - from + 1;
            TSBUPDT(&pos);
        }
    }
    if (!full) return;
    if (to == g.m.lastrow()) {
        g.line(" END");
        if (from == 1) declarations(g);
    }
    SKIPLN(ctx, ctx.OUTUNT, 1);
    if (g.shortened > 0) errmsh(wa, ctx, MSG_NAMES_MERGED);
    if (bar) TSBREMV();
}

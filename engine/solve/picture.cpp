// The matrix picture (PICTURE): the loaded model's matrix as text, one line per row and one
// two-character cell per column, each element shown by a symbol for its order of magnitude,
// the column names written vertically above, the relation and the right-hand side's symbol at
// the end of each row. GETNOPT hands the name lists to the front end's picture window too.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "solve/loaded.h"
#include "solve/reports.h"

namespace {

// A name list copied out of its two blocks.
struct Names {
    std::vector<std::string> names;
    int32_t maxlen = 0;
};

bool names(int32_t* wa, TVRTYPE& ctx, int32_t kind, int32_t& hchars, int32_t& hoffs, Names& out) {
    int32_t count = 0, error = 0;
    GETNOPT(wa, ctx, kind, hchars, hoffs, count, out.maxlen, error);
    if (error != 0) return false;
    const unsigned char* chars = blkbase(wa, ctx, hchars);
    int32_t from = 0;
    for (int32_t k = 1; k <= count; ++k) {
        int32_t to = iget(wa, ctx, hoffs, k);
        out.names.emplace_back(reinterpret_cast<const char*>(chars) + from, to - from);
        from = to;
    }
    return true;
}

// Line - the text of one picture line by its positions (position p is text[p - 1]).
struct Line {
    std::string text;
    void put(int32_t p, char c) {
        if (static_cast<int32_t>(text.size()) < p) text.resize(p, ' ');
        text[p - 1] = c;
    }
    void put(int32_t p, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) put(p + static_cast<int32_t>(i), s[i]);
    }
};

void write(TVRTYPE& ctx, const std::string& s) {
    std::string l = " " + s;
    WRTLIN(ctx, ctx.OUTUNT, l.data(), static_cast<int32_t>(l.size()));
}

}  // namespace

// PICSYM - the symbol of a coefficient's order of magnitude.
char PICSYM(double value) {
    double a = std::fabs(value);
    if (a >= 1 && a <= 9 && a == std::floor(a)) return static_cast<char>('0' + static_cast<int>(a));
    if (a < 1e-6) return 'Z';
    static const double edges[] = {1e-5, 1e-4, 1e-3, 1e-2, 0.1, 1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    static const char symbols[] = "YXWVUTABCDEF";
    for (int i = 0; i < 12; ++i)
        if (a < edges[i]) return symbols[i];
    return 'G';
}

// GETNOPT - the names of the loaded model's columns (kind 1) or rows (any other kind), blanks
// removed, back to back in the character block; offset k is the characters up to name k's end.
// error 1 when a block was not available.
void GETNOPT(int32_t* wa, TVRTYPE& ctx, int32_t& kind, int32_t& hchars, int32_t& hoffs, int32_t& count,
             int32_t& maxlen, int32_t& error) {
    error = 0;
    maxlen = 0;
    const EngineHold hold(ctx);
    if (!hold.held) { count = 0; error = 1; return; }
    count = kind == 1 ? ctx.NVARS : ctx.NROWS;
    count = std::max(count, 0);
    if (setblk_whole(ELINT, std::max(count, 1), wa, ctx, hoffs) != BLKOK) {
        error = 1;
        return;
    }
    int32_t capacity = 0, total = 0;
    for (int32_t k = 1; k <= count; ++k) {
        std::string name = kind == 1 ? VARNAM(wa, ctx, LCOLVR(wa, ctx, k), parwrk(ctx).LINLEN)
                                     : GROWNM(wa, ctx, LROWGN(wa, ctx, k), parwrk(ctx).LINLEN);
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        int32_t n = static_cast<int32_t>(name.size());
        if (total + n > capacity) {
            while (total + n > capacity) capacity = 2 * capacity + 1024;
            if (setblk_whole(ELCHR, capacity, wa, ctx, hchars) != BLKOK) {
                error = 1;
                return;
            }
        }
        std::copy(name.begin(), name.end(), blkbase(wa, ctx, hchars) + total);
        total += n;
        iput(wa, ctx, hoffs, k, total);
        maxlen = std::max(maxlen, n);
    }
    if (setblk_whole(ELCHR, total, wa, ctx, hchars) != BLKOK) error = 1;
}

// ROWIDX - the row-wise index of the loaded matrix in three blocks: row starts, and per slot the
// element and its column. error 1 (all three released) when a block was not available.
void ROWIDX(int32_t* wa, TVRTYPE& ctx, int32_t& hstart, int32_t& helem, int32_t& hcol, int32_t& error) {
    error = 0;
    Loaded m{wa, ctx};
    int32_t nv = m.vars();
    int32_t ne = nv > 0 ? m.colstart(nv + 1) - 1 : 0;
    if (ne <= 0) return;
    RowIndex x;
    ROWIDXV(m, x);
    int32_t nr = m.rows();
    if (setblk_whole(ELINT, nr + 1, wa, ctx, hstart) != BLKOK || setblk_whole(ELINT, ne, wa, ctx, helem) != BLKOK ||
        setblk_whole(ELINT, ne, wa, ctx, hcol) != BLKOK) {
        for (int32_t* h : {&hstart, &helem, &hcol}) {
            RLSBLK(ctx, *h);
            *h = 0;
        }
        error = 1;
        return;
    }
    for (int32_t r = 1; r <= nr + 1; ++r) iput(wa, ctx, hstart, r, x.start[r]);
    for (int32_t s = 1; s <= ne; ++s) {
        iput(wa, ctx, helem, s, x.elem[s]);
        iput(wa, ctx, hcol, s, x.col[s]);
    }
}

// DOPICT - writes the picture in bands of columns that fit the page.
void DOPICT(int32_t* wa, TVRTYPE& ctx) {
    int32_t h[7] = {0, 0, 0, 0, 0, 0, 0};
    Names cols, rows;
    int32_t error = 0;
    bool ok = names(wa, ctx, 1, h[0], h[1], cols) && names(wa, ctx, 0, h[2], h[3], rows);
    if (ok) {
        ROWIDX(wa, ctx, h[4], h[5], h[6], error);
        ok = error == 0;
    }
    Loaded m{wa, ctx};
    if (!ok || !m.present()) {
        errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
        for (int32_t& k : h) RLSBLK(ctx, k);
        return;
    }
    RowIndex x;   // the index out of its blocks; an empty matrix has none
    x.start.assign(m.rows() + 2, 1);
    if (h[4] > 0) {
        for (int32_t r = 1; r <= m.rows() + 1; ++r) x.start[r] = iget(wa, ctx, h[4], r);
        int32_t ne = x.start[m.rows() + 1] - 1;
        x.elem.assign(ne + 1, 0);
        x.col.assign(ne + 1, 0);
        for (int32_t s = 1; s <= ne; ++s) {
            x.elem[s] = iget(wa, ctx, h[5], s);
            x.col[s] = iget(wa, ctx, h[6], s);
        }
    }
    for (int32_t& k : h) RLSBLK(ctx, k);

    int32_t nv = m.vars(), last = m.lastrow();
    int32_t rw = std::min(rows.maxlen, parwrk(ctx).LINLEN / 2);
    bool maxobj = m.sense(1) == -1;
    for (int32_t c0 = 1; c0 <= nv;) {
        int32_t bw = std::min(std::max((parwrk(ctx).LINLEN - rw - 3) / 2, 1), nv - c0 + 1);
        bool lastband = c0 + bw > nv;
        SKIPLN(ctx, ctx.OUTUNT, 1);
        for (int32_t p = 1; p <= cols.maxlen; ++p) {
            Line l;
            for (int32_t k = 0; k < bw; ++k) {
                const std::string& nm = cols.names[c0 + k - 1];
                int32_t s = cols.maxlen - static_cast<int32_t>(nm.size());
                if (p > s) l.put(rw + 4 + 2 * k, nm[p - s - 1]);
            }
            write(ctx, l.text);
        }
        SKIPLN(ctx, ctx.OUTUNT, 1);
        for (int32_t r = 1; r <= last; ++r) {
            Line l;   // positions from rw + 2 on; the name goes in front
            int32_t edge = rw + 3 + 2 * bw;
            int32_t step = r % 3 == 0 ? 3 : 6;
            for (int32_t p = rw + 4; p <= edge; p += step) l.put(p, '.');
            l.put(rw + 2, ':');
            for (int32_t s = x.start[r]; s < x.start[r + 1]; ++s) {
                int32_t c = x.col[s];
                if (c < c0 || c >= c0 + bw) continue;
                int32_t k = c - c0, e = x.elem[s];
                if (m.rowx(e) < 0) {
                    l.put(rw + 4 + 2 * k, '?');
                    continue;
                }
                double a = m.coef(e);
                if (r == 1 && maxobj) a = -a;
                if (a < 0) l.put(rw + 3 + 2 * k, '-');
                l.put(rw + 4 + 2 * k, PICSYM(a));
            }
            if (lastband) {
                int32_t p = rw + 5 + 2 * bw;
                l.put(p - 1, ' ');
                if (r == 1) {
                    l.put(p, maxobj ? "MAX" : "MIN");
                } else {
                    int32_t s = m.sense(r);
                    double rhs = m.rhs(r);
                    l.put(p, s == 0 ? '=' : s == 1 ? '<' : s == -1 ? '>' : ' ');
                    l.put(p + 1, rhs < 0 ? '-' : ' ');
                    l.put(p + 2, rhs == 0.0 ? '0' : PICSYM(rhs));
                }
            }
            const std::string& nm = rows.names[r - 1];
            std::string head = " " + std::string(std::max(rw - static_cast<int32_t>(nm.size()), 0), ' ') + nm;
            l.text.resize(std::max<size_t>(l.text.size(), rw + 1), ' ');
            write(ctx, head + l.text.substr(rw + 1));
        }
        c0 += bw;
    }
    SKIPLN(ctx, ctx.OUTUNT, 1);
    PRINTB();
}

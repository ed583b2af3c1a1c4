// The loaded model as the reports read it.
#include "solve/loaded.h"
#include <algorithm>
#include <vector>
#include "model/scalar_model.h"
#include "solve/solver.h"
#include "core/ctx_params.h"

// True only when every GENMAT slot from GMCOEF up to NGENMT holds a positive handle and the matrix
// has at least one row or column.
bool Loaded::present() const {
    for (int32_t s = GMCOEF; s < NGENMT; ++s)
        if (ctx.GMHAND[s] <= 0) return false;
    return ctx.NROWS > 0 || ctx.NVARS > 0;
}
int32_t Loaded::colstart(int32_t j) const { return iget(wa, ctx, h(GMCOLS), j); }
int32_t Loaded::rowx(int32_t e) const { return iget(wa, ctx, h(GMROWX), e); }
double Loaded::coef(int32_t e) const { return dget(wa, ctx, h(GMCOEF), e); }
double Loaded::rhs(int32_t r) const { return dget(wa, ctx, h(GMRHS), r); }
int32_t Loaded::sense(int32_t r) const { return iget(wa, ctx, h(GMRTYP), r); }
bool Loaded::nlrow(int32_t r) const { return iget(wa, ctx, h(GMNLRW), r) > 0; }
bool Loaded::nlvar(int32_t j) const { return iget(wa, ctx, h(GMNLVR), j) > 0; }
double Loaded::objc(int32_t j) const { return dget(wa, ctx, h(GMOBJC), j); }
double Loaded::lower(int32_t j) const { return dget(wa, ctx, h(GMLOWB), j); }
char Loaded::vtype(int32_t j) const { return bget(wa, ctx, h(GMVTYP), j); }
// upper - the stored range above a finite lower bound; the bound itself below an infinite one.
double Loaded::upper(int32_t j) const {
    double lo = lower(j), range = dget(wa, ctx, h(GMUPPB), j);
    // A range of INFVAL or more passes through unchanged, so it is never added to the lower bound.
    // With lower 2 and stored 3, upper is 5.
    if (range >= ctx.INFVAL) return range;
    return lo <= -ctx.INFVAL ? range : lo + range;
}

int32_t LROWGN(int32_t* wa, const TVRTYPE& ctx, int32_t i) {
    // Loaded rows that map to generated rows. With NUMCON 10, NFIXVR 2 and no objective, this is
    // 9: i 1 gives 0, i 5 gives ROWORD(6), and i 10 gives 11.
    int32_t explicit_rows = ctx.NUMCON - ctx.NFIXVR + (ctx.OBJROW > 0 ? 0 : 1);
    if (ctx.OBJROW <= 0 && i == 1) return 0;
    if (i > explicit_rows) return ctx.NUMCON + i - explicit_rows;
    return ROWORD(wa, ctx, ctx.NFIXVR + i - (ctx.OBJROW > 0 ? 0 : 1));
}

int32_t LCOLVR(int32_t* wa, const TVRTYPE& ctx, int32_t k) {
    // Within NEXPVR the column maps through COLORD past the fixed positions. Beyond it, columns
    // count on from TTL: with NEXPVR 5, k 6 gives TTL + 1.
    return k <= ctx.NEXPVR ? COLORD(wa, ctx, ctx.NFIXVR + k) : ctx.TTL + k - ctx.NEXPVR;
}

namespace {
std::string trimmed(const std::vector<char>& b, int32_t n) {
    // A negative count yields an empty string before trimming.
    std::string s(b.data(), std::max(n, 0));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
int32_t field(const TVRTYPE& ctx, int32_t width) {
    // A width of 0 or less selects the larger of LINLEN and 240.
    return width > 0 ? width : std::max(parwrk(ctx).LINLEN, 240);
}
}  // namespace

std::string GROWNM(int32_t* wa, TVRTYPE& ctx, int32_t g, int32_t width) {
    if (g <= 0) return "";
    int32_t n = field(ctx, width);
    std::vector<char> b(n, ' ');
    ROWNAM(wa, ctx, RPTROW(ctx, g), b.data(), n);
    return trimmed(b, n);
}

std::string VARNAM(int32_t* wa, TVRTYPE& ctx, int32_t j, int32_t width) {
    int32_t n = field(ctx, width);
    std::vector<char> b(n, ' ');
    COLNAM(wa, ctx, j, b.data(), n);
    return trimmed(b, n);
}

// ROWIDXV - the row-wise index by one counting pass over the columns.
void ROWIDXV(const Loaded& m, RowIndex& x) {
    int32_t nr = m.rows(), nv = m.vars();
    // Elements are numbered from 1, so colstart(nv + 1) - 1 is the last element.
    int32_t ne = nv > 0 ? m.colstart(nv + 1) - 1 : 0;
    x.start.assign(nr + 2, 0);
    x.elem.assign(ne + 1, 0);
    x.col.assign(ne + 1, 0);
    for (int32_t e = 1; e <= ne; ++e) {
        // Nonlinear elements carry negated rows, so abs counts them in their own row. Rows outside
        // 1..nr are ignored.
        int32_t r = std::abs(m.rowx(e));
        if (r >= 1 && r <= nr) ++x.start[r + 1];
    }
    x.start[1] = 1;
    // Counts sit one slot ahead, so this prefix sum makes start[r] the first slot of row r and
    // start[nr + 1] one past the end.
    for (int32_t r = 1; r <= nr; ++r) x.start[r + 1] += x.start[r];
    // next serves as each row's fill cursor. Walking the columns in order keeps every row's
    // elements in column order.
    std::vector<int32_t> next(x.start.begin(), x.start.end());
    for (int32_t j = 1; j <= nv; ++j)
        for (int32_t e = m.colstart(j); e < m.colstart(j + 1); ++e) {
            int32_t r = std::abs(m.rowx(e));
            if (r < 1 || r > nr) continue;
            int32_t s = next[r]++;
            x.elem[s] = e;
            x.col[s] = j;
        }
}

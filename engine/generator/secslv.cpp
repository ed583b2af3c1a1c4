// The one-variable solver: the root of one equality in one variable, within its bounds.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>
#include "core/hostcb.h"
#include "core/io.h"
#include "core/numfmt.h"
#include "gen_services.h"
#include "rowval.h"
#include "model/scalar_model.h"
#include "model/scnames.h"
#include "stranl.h"
#include "tavops.h"

namespace {

constexpr double ROOTTL = 9.999999960041972e-13;    // root test and distance test
constexpr double INTRES = 1e-9;                      // residual allowed at a whole-number root, relative
constexpr double MINSEP = 1e-11;                    // least distance of the first two points
constexpr double SHIFT2 = 0.009999999776482582;     // shift of a second point too close
constexpr double RESTRT = 0.625;                    // second point after a failed first one
constexpr int32_t MAXIT = 120;
constexpr double RELTOL = 9.9999998245167e-15;
constexpr double ABSTOL = 9.99999983775159e-18;
constexpr double PENFLR = 9.999999974752427e-07;
constexpr double INTLIM = 2147483640.0;
constexpr double MEETTL = 1e-6;                     // residual of a row that meets another's root

// A trial point and its evaluation.
struct Trial { double f, g; int32_t c; bool err; };

// dform - a value in 20 columns, 8 digits after the point, exponent letter D.
std::string dform(double v) {
    std::string s = fmt_e(v, 20, 8);
    for (char& ch : s) if (ch == 'E') ch = 'D';
    return s;
}

void traceline(TVRTYPE& ctx, const std::string& s) {
    WRTLIN(ctx, ctx.OUTUNT, s.c_str());
    PRINTB();
}

// copy - point d := point s (position, residual, penalty, sign).
void copy(double* x, double* f, double* g, int32_t* c, int d, int s) {
    x[d] = x[s]; f[d] = f[s]; g[d] = g[s]; c[d] = c[s];
}

// bracketed - the step of the bracketed state: a secant (or, where it would leave the bracket,
// a regula falsi or midpoint) step that keeps the root between points 1 and 2.
void bracketed(double* x, double* f, int32_t* c, int32_t& isfz) {
    double nw = 0;
    bool accepted = false;
    if (c[0] == c[1]) {
        nw = c[0] == c[2] ? (x[0] + x[1]) / 2 : (x[0] + x[2]) / 2;
        accepted = true;
    } else {
        int k = std::fabs(f[1]) <= std::fabs(f[2]) ? 1 : 2;
        if (f[k] != f[0]) {
            double s = (f[k] * x[0] - f[0] * x[k]) / (f[k] - f[0]);
            if (x[1] < s && s < x[2]) { nw = s; accepted = true; }
        }
    }
    if (c[0] == c[2]) { x[2] = x[0]; f[2] = f[0]; }
    else { x[1] = x[0]; f[1] = f[0]; }
    if (!accepted) nw = (f[1] * x[2] - f[2] * x[1]) / (f[1] - f[2]);
    x[0] = nw;
    if (std::fabs(nw) < ABSTOL) {
        if (std::fabs(nw - x[2]) <= ABSTOL) isfz = 0;
    } else {
        if (RELTOL * std::fabs(nw) >= std::fabs(x[1] - x[2])) isfz = 0;
        c[1] = c[0];
    }
}

}  // namespace

double INEARB(double y) {
    if (y >= INTLIM) return INTLIM;
    if (y <= -INTLIM) return -INTLIM;
    return std::round(y);
}
double ICEILB(double y) {
    if (y >= INTLIM) return INTLIM;
    if (y <= -INTLIM) return -INTLIM;
    double t = std::round(y);
    return t < y ? t + 1 : t;
}
double IFLORB(double y) {
    if (y >= INTLIM) return INTLIM;
    if (y <= -INTLIM) return -INTLIM;
    double t = std::round(y);
    return t > y ? t - 1 : t;
}

// ROOTER - proposes the next point 0 from the three points, or sets isfz 0 when point 0 is
// the root. In the bracketed state c1 carries the side of the previous trial, updated on
// every bracketed step.
void ROOTER(double* x, double* f, double* g, int32_t* c, int32_t& isfz) {
    if (c[0] != 0 && f[0] <= RELTOL && std::fabs(f[0]) <= ABSTOL * (std::fabs(x[0]) + 1)) {
        isfz = 0;
        return;
    }
    const int32_t entry = isfz;
    const int32_t p = c[0] * c[1];
    double nw = 0;

    // probe from valid point a away from invalid point b
    auto probe = [&](int a, int b) {
        double xa = x[a], fa = f[a], ga = g[a];
        int32_t ca = c[a];
        double xb = x[b], fb = f[b], gb = g[b];
        x[2] = xb; f[2] = fb; g[2] = gb; c[2] = 0;
        x[1] = xa; f[1] = fa; g[1] = ga; c[1] = ca;
        x[0] = 1.0078125 * xa - 0.0078125 * xb;
        isfz = 2;
    };
    auto penalty = [&]() {
        if (g[0] == 0 && g[1] != 0) g[0] = std::copysign(PENFLR, g[1]);
        else if (g[1] == 0 && g[0] != 0) g[1] = std::copysign(PENFLR, g[0]);
        if (std::fabs(g[0] - g[1]) > ABSTOL) {
            nw = (g[0] * x[1] - g[1] * x[0]) / (g[0] - g[1]);
            if (std::fabs(g[1]) > std::fabs(g[0])) { x[1] = x[0]; f[1] = f[0]; g[1] = g[0]; }
        } else {
            nw = -4 * x[0];
            if (nw == 0) nw = 16;
        }
    };
    auto secant = [&]() {
        double s = 0;
        if (entry != 0) {
            s = x[1];
            if (std::fabs(f[0]) < std::fabs(f[1])) { s = x[0]; f[1] = (f[0] + f[1]) / 2; }
        }
        if (std::fabs(f[0] - f[1]) <= ABSTOL) { penalty(); return; }
        nw = (f[0] * x[1] - f[1] * x[0]) / (f[0] - f[1]);
        double d = PENFLR * std::fabs(s);
        if (std::fabs(f[1]) > std::fabs(f[0])) {
            nw = x[1] > x[0] ? nw - d : nw + d;
            x[1] = x[0]; f[1] = f[0]; g[1] = g[0];
        } else {
            nw = x[1] > x[0] ? nw + d : nw - d;
        }
    };
    auto retreat = [&]() {
        x[2] = x[0]; g[2] = g[0];
        isfz = 3;
        nw = 0.25 * x[0] + 0.75 * x[1];
    };
    auto bracket = [&]() {
        isfz = 4;
        if (x[0] < x[1]) {
            x[2] = x[1]; f[2] = f[1]; c[2] = c[1];
            x[1] = x[0]; f[1] = f[0];
        } else {
            x[2] = x[0]; f[2] = f[0]; c[2] = c[0];
        }
        c[1] = 0;
        x[0] = (f[1] * x[2] - f[2] * x[1]) / (f[1] - f[2]);
    };

    switch (entry) {
    case 0:
        copy(x, f, g, c, 2, 1);
        if (c[1] != 0 && std::fabs(f[1]) <= ABSTOL) {
            x[0] = x[1]; f[0] = f[1];
            isfz = 0;
            return;
        }
        if (p == 1) { isfz = 3; secant(); break; }
        if (p == -1) { bracket(); return; }
        if (c[1] != 0) { probe(1, 0); return; }
        if (c[0] != 0) { probe(0, 1); return; }
        isfz = 1;
        penalty();
        break;
    case 1:
        if (c[0] == 0) { penalty(); break; }
        probe(0, 1);
        return;
    case 2:
        if (p == -1) { bracket(); return; }
        if (p == 1) { isfz = 3; secant(); break; }
        retreat();
        break;
    case 3:
        if (p == -1) { bracket(); return; }
        if (p == 1) { secant(); break; }
        if (std::fabs(g[0]) + ABSTOL >= std::fabs(g[2])) { retreat(); break; }
        nw = (g[0] * x[2] - g[2] * x[0]) / (g[0] - g[2]);
        x[2] = x[0]; g[2] = g[0];
        x[0] = nw;
        return;
    default:   // bracketed
        bracketed(x, f, c, isfz);
        return;
    }
    // common end of the secant, penalty and retreat steps: in the one-sided state a point
    // beyond the retained invalid point is pulled back between the retained points
    if (entry == 3) {
        bool beyond = x[2] < x[1] ? nw < x[2] : nw > x[2];
        if (beyond) nw = (x[1] + x[2]) / 2;
    }
    x[0] = nw;
}

namespace {

// OneVar - the search for a root of row r in variable v within the bounds [lo, up]: the three
// points the safeguarded step works on and the valid trial point of least residual so far.
struct OneVar {
    int32_t* wa;
    TVRTYPE& ctx;
    int32_t r, v;
    const std::vector<char>* unique = nullptr;   // variables fixed at roots shown unique
    std::vector<double>* rooms = nullptr;         // by variable: how far a fixed value may be off
    double wroom = -1;                            // the room of the residual at a whole root, once had
    double lo = 0, up = 0;
    double x[3] = {0, 0, 0}, f[3] = {0, 0, 0}, g[3] = {0, 0, 0};
    int32_t c[3] = {0, 0, 0};
    double bx = 0, bf = 0, bg = 0;
    int32_t bc = 0;

    // eval - the row's residual f with v at x; err with the violation measure in f. A row
    // that holds @EXP at its limit there has no value of its own: @EXP(X) = 2*X is no root at
    // X = 5E29.
    Trial eval(double xv) {
        setvarval(wa, ctx, v, xv);
        double val = 0, acc = 0;
        int32_t st = 0, row = r;
        const long held = tavops::saturations();
        EVLROW(wa, ctx, row, val, st, acc);
        if (st == 0 && tavops::saturations() != held) st = 1;
        Trial t{val, st != 0 ? val : acc, 0, st != 0};
        if (!t.err) t.c = val < 0 ? -1 : 1;
        return t;
    }

    // point0 - point 0 := (xr, its trial).
    void point0(double xr, const Trial& t) { x[0] = xr; f[0] = t.f; g[0] = t.g; c[0] = t.c; }

    // slopeAt - the row's slope at xr over a millionth of xr's size (0 where either side
    // cannot be evaluated).
    double slopeAt(double xr) {
        const double w = 1e-6 * std::max(std::fabs(xr), 1.0);
        Trial p = eval(xr + w), q = eval(xr - w);
        return p.err || q.err ? 0 : (p.f - q.f) / (2 * w);
    }

    // vanishes - the residual fr at xr is no more than a few units in the last place of xr
    // times the row's slope there (measured over a millionth of xr's size): a change of sign
    // across a jump or a pole is no root.
    bool vanishes(double xr, double fr) {
        const double slope = std::fabs(slopeAt(xr));
        return std::isfinite(fr) && std::fabs(fr) <= slope * 64 * DBL_EPSILON * std::max(std::fabs(xr), 1.0);
    }

    // keep - point k becomes the best valid point when its residual is the least so far.
    void keep(int k) {
        if (c[k] != 0 && std::isfinite(f[k]) && (bc == 0 || std::fabs(f[k]) < std::fabs(bf))) {
            bx = x[k]; bf = f[k]; bg = g[k]; bc = c[k];
        }
    }

    // best - point 0 := the best valid point.
    void best() { x[0] = bx; f[0] = bf; g[0] = bg; c[0] = bc; }

    // rounded - a root on a bound, where no bracket can close in on it, keeps the residual that
    // the rounding of the row's terms leaves (some 1e-16 of their size): the best point is a
    // root when the row changes sign within a few units in the last place of it.
    bool rounded() {
        if (bc == 0) return false;
        const double d = 16 * DBL_EPSILON * std::max(std::fabs(bx), 1.0);
        Trial a = eval(bx - d), b = eval(bx + d);
        if (a.err || b.err || (a.f < 0) == (b.f < 0) || !vanishes(bx, bf)) return false;
        best();
        return true;
    }

    // lastvalid - the row fails from some point between a (valid) and b on: the last point
    // before it where the row holds a value, with its trial in t; false when there is none.
    bool lastvalid(double a, double b, double& at, Trial& t) {
        double e = b;
        bool found = false;
        at = a;
        for (int32_t i = 0; i < 200; ++i) {
            const double m = at + (e - at) / 2;
            if (m == at || m == e) break;
            Trial tm = eval(m);
            if (tm.err) { e = m; continue; }
            at = m; t = tm; found = true;
        }
        return found;
    }

    // closein - bisection of the sign change between a (residual fa) and b (fb); true with
    // point 0 at the root. A change of sign across a pole or a jump is no root: the residual
    // there must have fallen far below the bracket's, or within a few units in the last place
    // of the root times the row's slope.
    bool closein(double a, double fa, double b, double fb) {
        const double edge = std::min(std::fabs(fa), std::fabs(fb));
        for (int32_t i = 0; i < 200; ++i) {
            const double m = a + (b - a) / 2;
            if (m == a || m == b) break;
            Trial tm = eval(m);
            if (tm.err) return false;
            if ((tm.f < 0) == (fa < 0)) { a = m; fa = tm.f; } else { b = m; fb = tm.f; }
        }
        const double xr = std::fabs(fa) <= std::fabs(fb) ? a : b;
        Trial tr = eval(xr);
        if (tr.err || !std::isfinite(tr.f) || (std::fabs(tr.f) > 1e-6 * edge && !vanishes(xr, tr.f)))
            return false;
        point0(xr, tr);
        return true;
    }

    // widen - the last resort when the search found no root: from the best valid point (or
    // the first point), steps that double in length go out on each side within the bounds
    // until the row changes sign, and bisection closes in on the change.
    bool widen() {
        const double o = bc != 0 ? bx : std::min(std::max(0.0, lo), up);
        const Trial t0 = eval(o);
        if (t0.err) return false;
        for (double side : {1.0, -1.0}) {
            double a = o, fa = t0.f, step = 1e-3 * std::max(std::fabs(o), 1.0);
            for (int32_t k = 0; k < 200 && std::fabs(a) < 1e30; ++k, step *= 2) {
                if ((side > 0 && a >= up) || (side < 0 && a <= lo)) break;
                double b = std::min(std::max(o + side * step, lo), up);
                Trial tb = eval(b);
                if (tb.err) {
                    double at = a;
                    if (!lastvalid(a, b, at, tb) || (tb.f < 0) == (fa < 0)) break;
                    b = at;
                }
                if ((tb.f < 0) == (fa < 0)) { a = b; fa = tb.f; continue; }
                return closein(a, fa, b, tb.f);
            }
        }
        return false;
    }

    // refine - the root at point 0 carried on while its residual falls: the search takes a
    // residual below 1e-17 for a root, which on a row of small coefficients (1E-9*X = 1E-9)
    // leaves the column a part in 1e8 off its root. Steps along the slope over a millionth of
    // the root's size, within the bounds, each halved until the residual falls (a curved row's
    // full step may overshoot); a linear row's root is then exact to its rounding.
    void refine() {
        for (int32_t k = 0; k < 8 && f[0] != 0; ++k) {
            const double slope = slopeAt(x[0]);
            if (slope == 0 || !std::isfinite(slope)) return;
            double step = -f[0] / slope;
            bool fell = false;
            for (int32_t h = 0; h < 30 && !fell; ++h, step /= 2) {
                const double xn = std::min(std::max(x[0] + step, lo), up);
                if (xn == x[0]) return;
                Trial t = eval(xn);
                if (!t.err && std::fabs(t.f) < std::fabs(f[0])) {
                    point0(xn, t);
                    fell = true;
                }
            }
            if (!fell) return;
        }
    }

    // touches - the best valid point is a root where the row touches zero without changing
    // sign (a double root): its residual is within the root test of the second point.
    bool touches() {
        if (bc == 0 || std::fabs(bf) > ROOTTL) return false;
        best();
        return true;
    }

    // start - the first two points: 0 (or the bound nearest it), then the residual there taken
    // as a position. True when the second point is already a root.
    bool start(bool whole) {
        x[0] = 0 < lo ? lo : (0 > up ? up : 0);
        Trial t = eval(x[0]);
        f[0] = t.f; g[0] = t.g; c[0] = t.c;
        keep(0);
        x[1] = t.err ? RESTRT : t.f;
        if (whole) x[1] = INEARB(x[1]);
        x[1] = std::min(std::max(x[1], lo), up);
        if (std::fabs(x[1] - x[0]) <= MINSEP) x[1] += SHIFT2;
        t = eval(x[1]);
        if (t.err) {
            f[1] = g[1] = t.f; c[1] = 0;
        } else if (std::fabs(t.f) <= ROOTTL) {
            point0(x[1], t);
            return true;
        } else if (x[1] < lo || x[1] > up) {
            f[1] = g[1] = t.f; c[1] = 0;
        } else {
            f[1] = t.f; g[1] = t.g; c[1] = t.c;
            keep(1);
        }
        return false;
    }

    // search - the safeguarded root search; whole: trial points off the whole numbers are
    // invalid. True when point 0 is a root.
    bool search(bool whole) {
        bc = 0;
        if (start(whole)) return true;
        int32_t isfz = 0;
        for (int32_t i = 1; i <= MAXIT; ++i) {
            ROOTER(x, f, g, c, isfz);
            Trial t = eval(x[0]);
            f[0] = t.f;
            if (t.err) { g[0] = t.f; c[0] = 0; }
            else if (x[0] < lo) { g[0] = lo - x[0]; c[0] = 0; }
            else if (x[0] > up) { g[0] = x[0] - up; c[0] = 0; }
            else if (whole && std::fabs(x[0] - INEARB(x[0])) > ROOTTL) { g[0] = INEARB(x[0]) - x[0]; c[0] = 0; }
            else { g[0] = t.g; c[0] = t.c; keep(0); }
            if (ctx.TRCLVL >= 3) {
                traceline(ctx, " AFTER ROOTER, I, X, F( X), ISFZ:");
                traceline(ctx, fmt_i(i, 4) + dform(x[0]) + dform(f[0]) + fmt_i(isfz, 4));
            }
            // A bracket can shrink onto a point that is no root: the last trial fell outside
            // the bounds, off the whole numbers, or failed to evaluate.
            // A bracket closed on a point whose residual is not within the root test holds a
            // root only where the residual vanishes beside the row's slope.
            if (isfz == 0 && c[0] != 0 &&
                ((f[0] <= RELTOL && std::fabs(f[0]) <= ABSTOL * (std::fabs(x[0]) + 1)) || vanishes(x[0], f[0])))
                return true;
            if (isfz == 0) break;
        }
        return !whole && (rounded() || widen() || touches());
    }

    // roomAt - how far the row's residual at xr may be from the one the decimals give: what
    // the fixed variables it reads may be off by (rooms), times its derivatives by them, and
    // the rounding of its terms; slope: its derivative by v there. 0 where the tape fails.
    double roomAt(double xr, double* slope = nullptr) {
        RowTape tape;
        if (!record(tape, xr) || !tape.derive(ctx)) return 0.0;
        bool curved = false;
        double room = 2 * DBL_EPSILON * tape.terms(curved);
        for (int32_t q = rvarst(wa, ctx, r); q < rvarst(wa, ctx, r + 1); ++q) {
            const int32_t w = ROWVAR(wa, ctx, q);
            if (w != v && rooms && w >= 0 && w < static_cast<int32_t>(rooms->size()) && (*rooms)[w] > 0)
                room += std::fabs(tape.derivative(w)) * (*rooms)[w];
        }
        if (slope) *slope = tape.derivative(v);
        return std::isfinite(room) ? room : 0.0;
    }
    // wholetol - the residual a whole root may keep at xr: a part in 1e9 of it, or the room of
    // the residual where the fixed variables the row reads carry more (X5 = 56126.33 from a
    // side of 2.17E15 less 0.24 X2 of the same size comes out 0.04 off in doubles, and
    // 72800 X4 + 8 X5 = 1.058804421064E10 then misses X4 = 145434 by 0.31).
    double wholetol(double xr) {
        const double tol = INTRES * (1 + std::fabs(xr));
        if (!rooms) return tol;
        if (wroom < 0) {
            const double keep = varval(wa, ctx, v);
            wroom = roomAt(xr);
            setvarval(wa, ctx, v, keep);
        }
        return std::max(tol, wroom);
    }

    // wholeroot - point 0 is a whole number within the bounds whose residual vanishes.
    bool wholeroot() {
        return c[0] != 0 && x[0] == INEARB(x[0]) && x[0] >= lo && x[0] <= up &&
               std::fabs(f[0]) <= wholetol(x[0]);
    }

    // wholesearch - the whole-number search can miss a root its steps never land on: search
    // the continuous root and try the whole numbers beside it.
    bool wholesearch() {
        if (search(true) && wholeroot()) return true;
        if (!search(false)) return false;
        const double near = x[0];
        for (double w : {INEARB(near), IFLORB(near), ICEILB(near)}) {
            Trial q = eval(w);
            x[0] = w; f[0] = q.f; g[0] = q.g; c[0] = q.err ? 0 : q.c;
            if (wholeroot()) return true;
        }
        x[0] = near;
        f[0] = eval(near).f;
        return false;
    }

    // record - the row evaluated at xr onto tape with v counted as fixed, so that the tape
    // encloses the row over ranges of v. False when the row fails to evaluate there.
    bool record(RowTape& tape, double xr) { return record(tape, xr, r); }
    bool record(RowTape& tape, double xr, int32_t row) {
        const int32_t vs = vstat(wa, ctx, v);
        setvstat(wa, ctx, v, VSFIXD);
        setvarval(wa, ctx, v, xr);
        double val = 0, acc = 0;
        int32_t st = 0;
        EVLROW(wa, ctx, row, val, st, acc, &tape);
        setvstat(wa, ctx, v, vs);
        return st == 0;
    }

    // excludes - the enclosures of the row leave out every root within the ranges todo (for an
    // integer variable, every whole one): ranges are bisected, up to the budget of enclosures,
    // until each is clear of zero or strictly monotone with both ends clear on one side.
    bool excludes(RowTape& tape, std::vector<std::pair<double, double>> todo, bool integer, int32_t& budget) {
        RowBox b;
        // clear - the enclosure e leaves out every residual that counts as a root on [a, z]:
        // zero, or for a whole root what SECSLV accepts there
        auto clear = [&](const RowBox& e, double a, double z) {
            const double tol = integer ? wholetol(std::fabs(a) > std::fabs(z) ? a : z) : 0.0;
            return !e.empty && (e.lo > tol || e.hi < -tol);
        };
        while (!todo.empty()) {
            auto [a, z] = todo.back();
            todo.pop_back();
            if (integer) { a = ICEILB(a); z = IFLORB(z); }
            if (a > z) continue;   // no whole number in the range
            if (--budget < 0 || !tape.enclose(v, a, z, b)) return false;
            if (b.empty || clear(b, a, z)) continue;
            if (a == z) return false;
            if (!b.partial && (b.dlo > 0 || b.dhi < 0)) {
                // strictly monotone: no root where both ends are clear on one side of zero
                RowBox ea, ez;
                budget -= 2;
                if (tape.enclose(v, a, a, ea) && tape.enclose(v, z, z, ez) && clear(ea, a, z) && clear(ez, a, z) &&
                    (ea.lo > 0) == (ez.lo > 0))
                    continue;
            }
            // split: at zero, geometrically over a wide range of one sign, else in the middle
            double m = a + (z - a) / 2;
            if (a < 0 && z > 0) m = 0;
            else if (a >= 0 && z > 16 * std::max(a, 1.0)) m = std::sqrt(std::max(a, 1.0)) * std::sqrt(z);
            else if (z <= 0 && a < 16 * std::min(z, -1.0)) m = -std::sqrt(-std::min(z, -1.0)) * std::sqrt(-a);
            // whole numbers and a row that may jump: halves that share no point, so that a jump
            // over zero between two neighbouring numbers is cleared on each side
            double n = m;
            if (integer) {
                m = std::min(std::max(IFLORB(m), a), z - 1);
                n = m + 1;
            } else if (b.jumps) {
                m = std::min(std::max(m, a), std::nextafter(z, a));
                n = std::nextafter(m, z);
            } else if (!(m > a && m < z)) {
                return false;
            }
            todo.emplace_back(a, m);
            todo.emplace_back(n, z);
        }
        return true;
    }

    // proven - the root at point 0 is shown to be the only one within the bounds (for an
    // integer variable, the only whole one): the row's derivative keeps its sign over the
    // bounds; or it does on a small range around the root, and the enclosures of the row over
    // the rest of the bounds leave out zero. Probes beside the root could only find a second
    // root; this shows there is none.
    bool proven(bool integer) {
        RowTape tape;
        if (!record(tape, x[0])) return false;
        int32_t budget = 4000;
        RowBox b;
        auto box = [&](double a, double z) { return --budget >= 0 && tape.enclose(v, a, z, b); };
        auto monotone = [&]() { return !b.empty && !b.partial && (b.dlo > 0 || b.dhi < 0); };
        if (!box(lo, up)) return false;
        if (monotone()) return true;
        const double xs = x[0];
        // a whole root has no other whole number within 1 of it; a continuous one needs a
        // range around it where the row is strictly monotone
        double nlo = xs - 1, nhi = xs + 1;
        if (!integer) {
            bool found = false;
            for (double d = 1e-2 * std::max(std::fabs(xs), 1.0); !found && d > 1e-13 * std::max(std::fabs(xs), 1.0);
                 d /= 8) {
                nlo = std::max(lo, xs - d);
                nhi = std::min(up, xs + d);
                if (!box(nlo, nhi)) return false;
                found = monotone();
            }
            // no such range (the row touches zero there, or has roots closer than its
            // rounding): the roots within a part in 1e12 of it count as this one
            if (!found) {
                nlo = std::max(lo, xs - 1e-12 * std::max(std::fabs(xs), 1.0));
                nhi = std::min(up, xs + 1e-12 * std::max(std::fabs(xs), 1.0));
            }
        }
        std::vector<std::pair<double, double>> rest;
        if (lo < nlo) rest.emplace_back(lo, nlo);
        if (nhi < up) rest.emplace_back(nhi, up);
        return excludes(tape, rest, integer, budget);
    }

    // alone - equality q reads v and no other variable but ones fixed at roots shown to be the
    // only ones (others: it reads some).
    bool alone(int32_t q, bool& others) {
        others = false;
        if (q == r || q == ctx.OBJROW || NRTYPE(wa, ctx, q) != 0) return false;
        bool reads = false;
        for (int32_t k = rvarst(wa, ctx, q), e = rvarst(wa, ctx, q + 1); k < e; ++k) {
            const int32_t w = ROWVAR(wa, ctx, k);
            if (w == v) { reads = true; continue; }
            if (!unique || w < 0 || w >= static_cast<int32_t>(unique->size()) || !(*unique)[w] ||
                vstat(wa, ctx, w) != VSFIXD)
                return false;
            others = true;
        }
        return reads;
    }

    // jointroot - other equalities that read v alone (or beside variables fixed at roots shown
    // unique) bear on it too: the root is the only point within the bounds where every such row
    // holds (to MEETTL; beside fixed variables, whose roots are known to rounding, to MEETTL of
    // the size of its terms) when the enclosures of the rows leave out every other range, and
    // what is left is a narrow range where the row is strictly monotone and has its root. Point
    // 0 is then that root.
    bool jointroot() {
        std::vector<RowTape> tapes(1);
        std::vector<double> tols(1, MEETTL);
        const double xs = x[0];
        if (!record(tapes[0], xs)) return false;
        for (int32_t q = 1; q <= ctx.NUMCON; ++q) {
            bool others = false, curved = false;
            if (!alone(q, others)) continue;
            tapes.emplace_back();
            if (!record(tapes.back(), xs, q)) return false;
            const double size = others ? tapes.back().terms(curved) : 0.0;
            if (!std::isfinite(size)) return false;
            tols.push_back(MEETTL * std::max(size, 1.0));
        }
        double ha = 0, hb = 0;
        if (tapes.size() < 2 || !isolate(tapes, tols, ha, hb)) return false;
        const double slo = lo, sup = up;
        lo = ha;
        up = hb;
        const bool found = search(false) && x[0] >= ha && x[0] <= hb && c[0] != 0;
        lo = slo;
        up = sup;
        if (!found) point0(xs, eval(xs));
        return found;
    }

    // isolate - [ha, hb]: a range narrower than a part in 1e4 of its size, where row r is
    // strictly monotone, outside which the enclosure of at least one of the rows on tapes
    // leaves out [-tol, tol] (tol its own, in tols) everywhere within the (finite) bounds:
    // ranges are halved until cleared or narrower than a part in 1e7 of their size.
    bool isolate(std::vector<RowTape>& tapes, const std::vector<double>& tols, double& ha, double& hb) {
        if (!(std::fabs(lo) <= 1e10 && std::fabs(up) <= 1e10)) return false;
        std::vector<std::pair<double, double>> todo{{lo, up}};
        int32_t budget = 4000;
        bool any = false;
        RowBox b;
        while (!todo.empty()) {
            auto [a, z] = todo.back();
            todo.pop_back();
            bool cleared = false;
            for (std::size_t i = 0; i < tapes.size() && !cleared; ++i) {
                if (--budget < 0 || !tapes[i].enclose(v, a, z, b)) return false;
                cleared = b.empty || b.lo > tols[i] || b.hi < -tols[i];
            }
            if (cleared) continue;
            if (z - a <= 1e-7 * std::max({std::fabs(a), std::fabs(z), 1.0})) {
                ha = any ? std::min(ha, a) : a;
                hb = any ? std::max(hb, z) : z;
                any = true;
                continue;
            }
            const double m = a < 0 && z > 0 ? 0.0 : a + (z - a) / 2;
            if (!(m > a && m < z)) return false;
            todo.emplace_back(a, m);
            todo.emplace_back(m, z);
        }
        if (!any || hb - ha > 1e-4 * std::max({std::fabs(ha), std::fabs(hb), 1.0})) return false;
        return --budget >= 0 && tapes[0].enclose(v, ha, hb, b) && !b.empty && !b.partial && (b.dlo > 0 || b.dhi < 0);
    }

    // absent - the search found no root: the row is shown to have none within the bounds (for
    // an integer variable, no whole one). The tape is recorded at the best point tried, else
    // at the first of a few points within the bounds where the row evaluates.
    bool absent(bool integer) {
        RowTape tape;
        std::vector<double> at;
        if (bc != 0 && bx >= lo && bx <= up) at.push_back(bx);
        for (double p : {std::min(std::max(0.0, lo), up), lo, up, lo + (up - lo) / 2}) at.push_back(p);
        bool kept = false;
        for (std::size_t i = 0; i < at.size() && !kept; ++i) {
            tape = RowTape();
            kept = std::isfinite(at[i]) && record(tape, at[i]);
        }
        int32_t budget = 4000;
        return kept && excludes(tape, {{lo, up}}, integer, budget);
    }
};

}  // namespace

// SECSLV - solves row r for variable v: a derivative-free search within v's bounds (whole
// numbers for an integer variable), then enclosures of the row over the bounds to judge
// uniqueness. status 0: a root shown to be the only one, -1: a root not shown unique, 1: none
// within the bounds (shown), -2: none found, though not shown absent.
void SECSLV(int32_t* wa, TVRTYPE& ctx, int32_t& r, int32_t& v, int32_t& status, const std::vector<char>* unique,
            std::vector<double>* rooms) {
    status = 0;
    if (ctx.TRCLVL >= 3) {
        char rn[61], cn[61];
        int32_t rl = 60, cl = 60;
        gnrnam(wa, ctx, r, rn, rl);
        COLNAM(wa, ctx, v, cn, cl);
        SKIPLN(ctx, ctx.OUTUNT, 1);
        traceline(ctx, " IN SECSLV, ROW, VAR, DTEMP:   " + std::string(rn, rl) + "   " + std::string(cn, cl) +
                           "   " + fmt_g(varval(wa, ctx, v), 15, 7));
    }
    OneVar s{wa, ctx, r, v, unique, rooms};
    varbounds(wa, ctx, v, s.lo, s.up);
    const bool integer = INTFLG(wa, ctx, v) == 1;
    if (integer) { s.lo = ICEILB(s.lo); s.up = IFLORB(s.up); }
    if (s.lo > s.up) { status = 1; return; }

    const bool root = integer ? s.wholesearch() : s.search(false);
    if (root && !integer) s.refine();
    if (root) status = s.proven(integer) || (!integer && s.jointroot()) ? 0 : -1;
    else {
        status = s.absent(integer) ? 1 : -2;
        if (s.bc != 0) s.best();   // the solver starts from the least residual found
    }
    // a continuous root is off by its row's room over the slope, and its own rounding; a
    // whole one is the whole number
    if (rooms && v >= 0 && v < static_cast<int32_t>(rooms->size())) {
        double slope = 0, room = root && !integer ? s.roomAt(s.x[0], &slope) : 0.0;
        (*rooms)[v] = std::fabs(slope) > 0 ? room / std::fabs(slope) + DBL_EPSILON * std::fabs(s.x[0]) : 0.0;
        if (!std::isfinite((*rooms)[v])) (*rooms)[v] = 0;
    }
    setvarval(wa, ctx, v, s.x[0]);
    dput(wa, ctx, ctx.HRSLAK, r, s.f[0]);
    if (ctx.TRCLVL >= 3)
        traceline(ctx, " EXIT SECSLV, NOSOLN, X, F(X):" + fmt_i(status, 3) + dform(s.x[0]) + dform(s.f[0]));
}

// BLURS - continuous v, fixed at its value with the room `room`, is too coarse for the whole
// root of an equality of rows (other than skip) that reads v and one integer column not yet
// fixed: v's error moves the row by half that column's unit or more, so more than one whole
// value of the column may meet it (X8 = 2.1E17 from 6.95E-4 X8 = 1.46E14 is some 140 off, and
// 8 X7 + X8 = 2.1E17 then lets dozens of X7 through). The column counts as fixed while the row
// is derived.
bool BLURS(int32_t* wa, TVRTYPE& ctx, int32_t v, double room, const std::vector<int32_t>& rows, int32_t skip) {
    if (!(room > 0) || INTFLG(wa, ctx, v) == 1) return false;
    RowTape tape;
    for (int32_t q : rows) {
        if (q == skip || q == ctx.OBJROW || NRTYPE(wa, ctx, q) != 0) continue;
        int32_t w = 0, open = 0;
        for (int32_t k = rvarst(wa, ctx, q), e = rvarst(wa, ctx, q + 1); k < e; ++k) {
            const int32_t u = ROWVAR(wa, ctx, k);
            if (u != v && u != w && vstat(wa, ctx, u) != VSFIXD) { w = u; ++open; }
        }
        if (open != 1 || INTFLG(wa, ctx, w) != 1) continue;
        const int32_t vs = vstat(wa, ctx, v), ws = vstat(wa, ctx, w);
        setvstat(wa, ctx, v, VSFIXD);
        setvstat(wa, ctx, w, VSFIXD);
        double val = 0, acc = 0;
        int32_t st = 0, row = q;
        EVLROW(wa, ctx, row, val, st, acc, &tape);
        const bool derived = st == 0 && tape.derive(ctx);
        setvstat(wa, ctx, v, vs);
        setvstat(wa, ctx, w, ws);
        const double unit = std::fabs(tape.derivative(w));
        if (derived && unit > 0 && 2 * std::fabs(tape.derivative(v)) * room >= unit) return true;
    }
    return false;
}

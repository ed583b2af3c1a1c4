// Enclosures of a recorded row: interval arithmetic over the operations of the tape, with the
// derivative by one element carried along, rounded outwards. Only the operations whose range
// the row evaluator's own rules let us bound are enclosed; any other ends the enclosure.
#include <algorithm>
#include <cmath>
#include <limits>
#include "model/modcod.h"
#include "rowval.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double TINY = 1e-30;        // the evaluator's zero for a divisor, a logarithm, a base
constexpr double BAND = 1.0000001e-30;   // a base this near zero passes through a power
constexpr double BIG = 1e30;          // the evaluator's bound on @EXP
constexpr double INTLIM = 2147483640.0;   // beyond it the evaluator's @FLOOR keeps its argument

struct Iv { double lo, hi; };

Iv point(double x) { return {x, x}; }
bool bad(const Iv& a) { return std::isnan(a.lo) || std::isnan(a.hi); }
// out - a by n units in the last place further out on each side; NaN becomes the whole line.
Iv out(Iv a, int n = 1) {
    if (bad(a)) return {-INF, INF};
    for (int i = 0; i < n; ++i) {
        a.lo = std::nextafter(a.lo, -INF);
        a.hi = std::nextafter(a.hi, INF);
    }
    return a;
}
Iv hull(const Iv& a, const Iv& b) { return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)}; }
Iv add(const Iv& a, const Iv& b) { return out({a.lo + b.lo, a.hi + b.hi}); }
Iv sub(const Iv& a, const Iv& b) { return out({a.lo - b.hi, a.hi - b.lo}); }
Iv neg(const Iv& a) { return {-a.hi, -a.lo}; }
// times - a product of two ends, where zero times an infinite end is zero.
double times(double x, double y) { return x == 0 || y == 0 ? 0.0 : x * y; }
Iv mul(const Iv& a, const Iv& b) {
    const double p[4] = {times(a.lo, b.lo), times(a.lo, b.hi), times(a.hi, b.lo), times(a.hi, b.hi)};
    return out({*std::min_element(p, p + 4), *std::max_element(p, p + 4)});
}
bool holds0(const Iv& a) { return a.lo <= 0 && a.hi >= 0; }
// quo - a / b for a b that keeps its sign; else the whole line.
Iv quo(const Iv& a, const Iv& b) {
    if (holds0(b)) return {-INF, INF};
    const double p[4] = {a.lo / b.lo, a.lo / b.hi, a.hi / b.lo, a.hi / b.hi};
    Iv r{*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
    return out(r);
}
// mono - f over [a, b] for f monotone there: the two ends in order.
template <class F> Iv mono(F f, double a, double b, int ulps) {
    const double x = f(a), y = f(b);
    return out({std::min(x, y), std::max(x, y)}, ulps);
}

// wave - sin or cos over [a, b]: the ends, widened to 1 or -1 where a crest or a trough may
// lie within (judged with a margin, so never missed).
Iv wave(double a, double b, bool cosine) {
    const double pi = 3.14159265358979323846, eps = 1e-9;
    const double shift = cosine ? pi / 2 : 0;   // cos z = sin(z + pi/2)
    if (!(b - a < 6) || std::fabs(a) > 1e6 || std::fabs(b) > 1e6) return {-1, 1};
    auto f = [cosine](double z) { return cosine ? std::cos(z) : std::sin(z); };
    Iv r = out({std::min(f(a), f(b)), std::max(f(a), f(b))}, 3);
    auto within = [&](double at) {   // at + 2 k pi in [a, b] for some k
        const double k = std::ceil((a - eps - at) / (2 * pi));
        return at + 2 * pi * k <= b + eps;
    };
    if (within(pi / 2 - shift)) r.hi = 1;
    if (within(-pi / 2 - shift)) r.lo = -1;
    return {std::max(r.lo, -1.0), std::min(r.hi, 1.0)};
}

// A node's enclosure: values, derivative by the element, and whether the row fails anywhere
// (partial) or everywhere (empty) in the range, and whether it may jump there.
struct Node { Iv f, d; bool empty, partial, jump = false; };

Node make(Iv f, Iv d, bool partial = false) { return {f, d, false, partial}; }

// power - y ^ c over y >= BAND, and its derivative c y^(c-1); c constant.
void powpos(double lo, double hi, double c, Iv& f, Iv& d) {
    f = mono([c](double y) { return std::pow(y, c); }, lo, hi, 3);
    d = c == 0 ? point(0) : mono([c](double y) { return c * std::pow(y, c - 1); }, lo, hi, 3);
    // the evaluator takes a power below 1e-30, or above 1e30 from a base below 1, for zero
    if (f.lo < 1e-29 || (c < 0 && f.hi > 1e29)) f = hull(f, point(0));
}

// power - base ^ c as the evaluator takes it: a base near zero passes through (an error for an
// exponent not above zero); a negative base needs an exponent whole in single precision, its
// parity the sign; far from 1 the evaluator may call the power an overflow, where the row
// fails. On such ranges the result is partial.
Node power(const Node& x, double c) {
    const float cf = static_cast<float>(c);
    const double r = std::fabs(std::fmod(static_cast<double>(cf), 2.0));
    Node n{{INF, -INF}, {INF, -INF}, true, x.partial};
    auto take = [&](Iv f, Iv d) {
        n.f = n.empty ? f : hull(n.f, f);
        n.d = n.empty ? d : hull(n.d, d);
        n.empty = false;
    };
    if (std::fabs(c) > 60) return {{-INF, INF}, {-INF, INF}, false, true};
    const double lo = x.f.lo, hi = x.f.hi;
    if (hi >= BAND) {   // positive bases
        Iv f, d;
        powpos(std::max(lo, BAND), hi, c, f, d);
        take(f, mul(d, x.d));
        if (lo < BAND) n.partial = true;
    }
    if (lo <= -BAND) {   // negative bases
        if (r == 0 || r == 1) {
            Iv f, d;
            powpos(std::max(-hi, BAND), -lo, c, f, d);
            if (r == 1) f = neg(f);
            else d = neg(d);
            take(f, mul(d, x.d));
        }
        if (hi > -BAND || (r != 0 && r != 1)) n.partial = true;
    }
    if (lo < BAND && hi > -BAND) {   // bases near zero
        n.partial = true;
        if (c > TINY) take({std::max(lo, -BAND), std::min(hi, BAND)}, {-INF, INF});
    }
    if (std::max(std::fabs(lo), std::fabs(hi)) > 1e6 || (c < 0 && holds0({lo - 1e-6, hi + 1e-6})))
        n.partial = true;
    return n;
}

}  // namespace

// enclose names the words it bounds; any other ends the enclosure. Its cases were written for
// the words up to the one named here: a new @function stops the build until it has its case
// (or is left without one on purpose) and is named here in its turn.
static_assert(OPLAST == OPIF, "a new @function: give it its case in RowTape::enclose, then name "
                              "its word in this check");

// enclose - see rowval.h. The nodes are in the order of evaluation, so one forward sweep; a
// node that v does not move keeps the value recorded.
bool RowTape::enclose(int32_t v, double a, double b, RowBox& res) {
    const int32_t root = node_.empty() ? -1 : node_[0];
    const int32_t nn = static_cast<int32_t>(code_.size());
    if (!exact_ || root < 0 || (code_[root] == 0 && elem_[root] != v)) return false;
    std::vector<Node> nb(nn);
    std::vector<char> moves(nn, 0);
    for (int32_t n = 0; n < nn; ++n) {
        if (code_[n] == 0) {   // a leaf: the element over the range, another at its value
            moves[n] = elem_[n] == v;
            nb[n] = moves[n] ? make({a, b}, point(1)) : make(point(0), point(0));
            continue;
        }
        const int32_t k = count_[n];
        for (int32_t t = 0; t < k && !moves[n]; ++t) {
            const int32_t m = arg_[first_[n] + t];
            moves[n] = m >= 0 && moves[m];
        }
        if (!moves[n]) {
            nb[n] = make(point(value_[n]), point(0));
            continue;
        }
        if (k > 2) return false;
        Node arg[2];
        bool empty = false, partial = false, jump = false;
        for (int32_t t = 0; t < k; ++t) {
            const int32_t m = arg_[first_[n] + t];
            arg[t] = m >= 0 && moves[m] ? nb[m] : make(point(argval_[first_[n] + t]), point(0));
            empty = empty || arg[t].empty;
            partial = partial || arg[t].partial;
            jump = jump || arg[t].jump;
        }
        Node& r = nb[n];
        if (empty) {
            r = {{0, 0}, {0, 0}, true, true};
            continue;
        }
        const Node& x = arg[0];
        const Node& y = arg[1];
        switch (code_[n]) {
        case ADD: r = make(add(x.f, y.f), add(x.d, y.d)); break;
        case SUB: r = make(sub(x.f, y.f), sub(x.d, y.d)); break;
        case NEGATE: r = make(neg(x.f), neg(x.d)); break;
        case MUL: r = make(mul(x.f, y.f), add(mul(x.d, y.f), mul(x.f, y.d))); break;
        case DIV: {
            // a divisor within the evaluator's zero fails the row there
            Iv q = quo(x.f, y.f);
            r = make(q, quo(sub(x.d, mul(q, y.d)), y.f), y.f.lo < TINY && y.f.hi > -TINY);
            if (y.f.lo > -TINY && y.f.hi < TINY) r.empty = true;
            break;
        }
        case POW:
            if (arg_[first_[n] + 1] >= 0 && moves[arg_[first_[n] + 1]]) return false;   // an exponent that v moves
            r = power(x, argval_[first_[n] + 1]);
            break;
        case FEXP: {
            // held at 1E30 from ln 1E30 on: the row has no value of its own there
            const double top = std::log(BIG);
            if (x.f.lo >= top) { r = {{0, 0}, {0, 0}, true, true}; break; }
            auto e = [top](double z) { return z <= -top ? 1 / BIG : z >= top ? BIG : std::exp(z); };
            Iv f = mono(e, x.f.lo, std::min(x.f.hi, top), 3);
            r = make(f, mul(f, x.d), x.f.lo <= -top || x.f.hi >= top);
            break;
        }
        case FLOG: {
            if (x.f.hi < TINY) { r = {{0, 0}, {0, 0}, true, true}; break; }
            const double lo = std::max(x.f.lo, TINY);
            r = make(mono([](double z) { return std::log(z); }, lo, x.f.hi, 3), quo(x.d, {lo, x.f.hi}),
                     x.f.lo < TINY);
            break;
        }
        case FSIN: r = make(wave(x.f.lo, x.f.hi, false), mul(wave(x.f.lo, x.f.hi, true), x.d)); break;
        case FCOS:
            r = make(wave(x.f.lo, x.f.hi, true), mul(neg(wave(x.f.lo, x.f.hi, false)), x.d));
            break;
        case FFLOOR: {
            // whole part, or the value itself beyond the evaluator's whole-number limit: never
            // decreasing, its slope 0 between jumps and 1 beyond the limit
            auto g = [](double z) { return std::fabs(z) > INTLIM ? z : std::trunc(z); };
            const double lo = g(x.f.lo), hi = g(x.f.hi);
            const bool flat = lo == hi && std::fabs(x.f.lo) <= INTLIM && std::fabs(x.f.hi) <= INTLIM;
            const bool line = x.f.lo > INTLIM || x.f.hi < -INTLIM;
            r = make({lo, hi}, flat ? point(0) : line ? x.d : Iv{-INF, INF});
            r.jump = !flat && !line;
            break;
        }
        case FABS:
            if (x.f.lo >= 0) r = make(x.f, x.d);
            else if (x.f.hi <= 0) r = make(neg(x.f), neg(x.d));
            else {
                const double m = std::max(std::fabs(x.d.lo), std::fabs(x.d.hi));
                r = make({0, std::max(-x.f.lo, x.f.hi)}, {-m, m});
            }
            break;
        default: return false;
        }
        r.partial = r.partial || partial;
        r.jump = r.jump || jump;
        if (bad(r.f)) r.f = {-INF, INF};
        if (bad(r.d)) r.d = {-INF, INF};
    }
    for (int32_t d : decided_)
        if (moves[d]) return false;   // v decides a jump: the operations hold near the point only
    const Node& t = nb[root];
    res = {t.f.lo, t.f.hi, t.d.lo, t.d.hi, t.empty, t.partial, t.jump};
    return true;
}

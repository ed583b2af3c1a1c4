// Equality-variable matching and the block order of the matched equalities.
#include <algorithm>
#include "stranl.h"

namespace {
// One-based view of a caller's array.
struct A1 {
    int32_t* p;
    int32_t& operator()(int32_t i) const { return p[i - 1]; }
};
struct C1 {
    const int32_t* p;
    int32_t operator()(int32_t i) const { return p[i - 1]; }
};
}  // namespace

// TRNREC - maximum transversal by depth-first search with look-ahead. The look-ahead start of
// an equality moves only forward (past its end once used up); the scan pointer is one past
// the entry through which the search last went down, which the path walk-back reads.
void TRNREC(int32_t& n, int32_t& m, const int32_t* lists, int32_t& listlen, const int32_t* start,
            const int32_t* length, int32_t* match, int32_t& nmatch, int32_t* parent, int32_t* look,
            int32_t* mark, int32_t* scan) {
    (void)listlen;
    C1 L{lists}, st{start}, len{length};
    A1 mt{match}, par{parent}, la{look}, mk{mark}, sc{scan};
    for (int32_t p = 1; p <= m; ++p) la(p) = st(p);
    for (int32_t v = 1; v <= n; ++v) { mt(v) = 0; mk(v) = 0; }
    nmatch = 0;
    const int32_t goal = std::min(m, n);
    if (goal <= 0) return;
    for (int32_t j0 = 1; j0 <= m; ++j0) {
        int32_t e = j0;
        par(e) = 0;
        int32_t v = 0;
        bool entering = true;
        for (;;) {
            if (entering) {
                int32_t end = st(e) + len(e);
                for (int32_t t = la(e); t < end; ++t) {
                    if (mt(L(t)) == 0) { v = L(t); la(e) = t + 1; break; }
                }
                if (v != 0) break;
                la(e) = end;
                sc(e) = st(e);
            }
            entering = false;
            int32_t end = st(e) + len(e);
            int32_t t = sc(e);
            while (t < end && mk(L(t)) == j0) ++t;
            if (t < end) {
                int32_t w = L(t);
                mk(w) = j0;
                sc(e) = t + 1;
                par(mt(w)) = e;
                e = mt(w);
                entering = true;
                continue;
            }
            sc(e) = end;
            e = par(e);
            if (e == 0) break;
        }
        if (v == 0) continue;
        mt(v) = e;
        ++nmatch;
        while (par(e) != 0) {
            e = par(e);
            mt(L(sc(e) - 1)) = e;
        }
        if (nmatch >= goal) return;
    }
}

// BLKTRI - Tarjan's strong components, iterative: visit numbers are stack depths, the order
// array holds each node's edge pointer during the search, and the stack grows from the end of
// its array towards the block starts at its front.
void BLKTRI(int32_t& nn, int32_t& nedge, const int32_t* first, const int32_t* last,
            const int32_t* edges, int32_t* order, int32_t* visit, int32_t* stack, int32_t* low,
            int32_t* parent, int32_t& nblk) {
    (void)nedge;
    const int32_t N = nn;
    C1 fst{first}, lst{last}, E{edges};
    A1 ptr{order}, num{visit}, stk{stack}, lo{low}, par{parent};
    for (int32_t k = 1; k <= N; ++k) { ptr(k) = fst(k); num(k) = 0; lo(k) = N + 1; }
    int32_t placed = 0, depth = 0;
    nblk = 0;
    for (int32_t root = 1; root <= N; ++root) {
        if (num(root) != 0) continue;
        int32_t c = root;
        par(c) = 0;
        ++depth;
        stk(N - depth + 1) = c;
        num(c) = lo(c) = depth;
        for (;;) {
            bool down = false;
            while (ptr(c) <= lst(c)) {
                int32_t w = E(ptr(c));
                ++ptr(c);
                if (num(w) == 0) {
                    par(w) = c;
                    c = w;
                    ++depth;
                    stk(N - depth + 1) = c;
                    num(c) = lo(c) = depth;
                    down = true;
                    break;
                }
                lo(c) = std::min(lo(c), lo(w));
            }
            if (down) continue;
            if (lo(c) >= num(c)) {
                int32_t bfirst = placed + 1;
                int32_t stop = num(c);
                while (depth >= stop) {
                    int32_t x = stk(N - depth + 1);
                    --depth;
                    num(x) = ++placed;
                    lo(x) = N + 1;
                }
                stk(++nblk) = bfirst;
            }
            int32_t p = par(c);
            if (p == 0) break;
            lo(p) = std::min(lo(p), lo(c));
            c = p;
        }
    }
    for (int32_t k = 1; k <= N; ++k) ptr(num(k)) = k;
}

// BLKORD - independent one-node blocks first, then the multi-node blocks with the one-node
// blocks they need, then the one-node blocks that need a multi-node block.
void BLKORD(int32_t& nn, const int32_t* edges, const int32_t* first, int32_t& nedge,
            const int32_t* last, int32_t& nblk, int32_t* order, int32_t* bstart, int32_t* status,
            int32_t* neword, int32_t* newbst) {
    (void)nedge;
    const int32_t N = nn, B = nblk;
    if (B >= N - 1) return;
    C1 E{edges}, fst{first}, lst{last};
    A1 ord{order}, bs{bstart}, sts{status}, no{neword}, nb{newbst};
    auto bend = [&](int32_t b) { return b < B ? bs(b + 1) - 1 : N; };
    for (int32_t k = 1; k <= N; ++k) sts(k) = 0;
    int32_t k = B + 1, nfront = 0, nbfront = 0;
    for (int32_t b = 1; b <= B; ++b) {
        int32_t s = bs(b), e = bend(b);
        if (s == e) {
            int32_t x = ord(s);
            sts(x) = -1;
            bool later = false;
            if (k <= B)
                for (int32_t q = fst(x); q <= lst(x) && !later; ++q) later = sts(E(q)) == 1 || sts(E(q)) == 2;
            if (later) {
                sts(x) = 1;
            } else {
                no(++nfront) = x;
                nb(++nbfront) = nfront;
            }
        } else {
            if (k == B + 1) k = b;
            for (int32_t p = s; p <= e; ++p) sts(ord(p)) = 2;
        }
    }
    if (k >= B) return;
    int32_t nback = N + 1, nbback = B + 1;
    for (int32_t p = N; p >= bs(k); --p) {
        int32_t x = ord(p);
        if (sts(x) == 2) {
            for (int32_t q = fst(x); q <= lst(x); ++q)
                if (sts(E(q)) > 0) sts(E(q)) = 2;
        } else if (sts(x) == 1) {
            no(--nback) = x;
            nb(--nbback) = nback;
        }
    }
    for (int32_t b = k; b <= B; ++b) {
        if (sts(ord(bs(b))) != 2) continue;
        nb(++nbfront) = nfront + 1;
        for (int32_t p = bs(b); p <= bend(b); ++p) no(++nfront) = ord(p);
    }
    for (int32_t i = 1; i <= N; ++i) { ord(i) = no(i); bs(i) = nb(i); }
}

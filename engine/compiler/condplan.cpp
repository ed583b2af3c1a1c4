// Membership conditions over positions and generated sets: their plan, value and candidates.
#include "condplan.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "compiler/members.h"
#include "model/modcod.h"
#include "model/settab.h"
#include "compiler/tables_use.h"
#include "core/workarray.h"
#include "model/evalops.h"
#include "model/operands.h"

namespace {

// plain - the operations a plan takes: none of them can fail or reach outside the tuple.
bool plain(int32_t w) {
    switch (w) {
    case NEGATE: case NOT: case FABS:
    case ADD: case SUB: case MUL: case CMPEQ: case CMPNE: case CMPLE: case CMPGE: case CMPLT:
    case CMPGT: case AND: case OR: case MAX: case MIN:
        return true;
    default: return false;
    }
}

// mirror - the comparison seen from its other side.
int32_t mirror(int32_t cmp) {
    switch (cmp) {
    case CMPGE: return CMPLE;
    case CMPLE: return CMPGE;
    case CMPGT: return CMPLT;
    case CMPLT: return CMPGT;
    default: return cmp;
    }
}

}  // namespace

// read - see condplan.h.
bool CondPlan::read(int32_t* wa, TVRTYPE& c, const int32_t* code, int32_t start, int32_t end, int32_t t) {
    nodes.clear();
    args.clear();
    bounds.clear();
    within = 0;
    std::vector<int32_t> stack;
    int32_t p = start;
    while (p <= end) {
        int32_t w = code[p - 1];
        Node n{w, 0, 0.0, -1, -1, 0};
        if (w == BEGCND || w == ENDCND) {   // the brackets of @IN's arguments
            p += 1;
            continue;
        } else if (w == PUSHN) {
            std::memcpy(&n.v, code + p, sizeof(double));
            p += 1 + c.NWDDBL;
        } else if (w == PSHATX) {
            n.k = code[p];
            if (n.k < 1 || n.k > t) return false;
            n.maxpos = n.k;
            p += 2;
        } else if (w == OPIN) {
            n.k = code[p];
            if (n.k < 1 || n.k > c.NSETS || ISGENS(wa, c, n.k) == 0) return false;
            int32_t d = std::max(setdim(wa, c, n.k), 1);
            if (d > MXTUPL || static_cast<int32_t>(stack.size()) < d) return false;
            n.a = static_cast<int32_t>(args.size());
            n.b = d;
            args.insert(args.end(), stack.end() - d, stack.end());
            stack.resize(stack.size() - d);
            for (int32_t i = 0; i < d; ++i) n.maxpos = std::max(n.maxpos, nodes[args[n.a + i]].maxpos);
            p += 2;
        } else if (plain(w)) {
            int32_t arity = (w == NEGATE || w == NOT || w == FABS) ? 1 : 2;
            if (static_cast<int32_t>(stack.size()) < arity) return false;
            if (arity == 2) { n.b = stack.back(); stack.pop_back(); }
            n.a = stack.back();
            stack.pop_back();
            n.maxpos = std::max(nodes[n.a].maxpos, n.b >= 0 ? nodes[n.b].maxpos : 0);
            p += 1;
        } else {
            return false;
        }
        stack.push_back(static_cast<int32_t>(nodes.size()));
        nodes.push_back(n);
    }
    if (stack.size() != 1 || stack.back() != static_cast<int32_t>(nodes.size()) - 1) return false;
    // The AND terms at the top: comparisons of the last position with earlier ones, and an
    // @IN of a set of t positions over the candidate itself.
    std::vector<int32_t> terms{stack.back()};
    while (!terms.empty()) {
        const Node& n = nodes[terms.back()];
        terms.pop_back();
        if (n.op == AND) { terms.push_back(n.a); terms.push_back(n.b); continue; }
        if (n.op == OPIN) {
            bool whole = n.b == t && setdim(wa, c, n.k) == t && KSMBLK(wa, c, n.k) > 0;
            for (int32_t i = 0; whole && i < t; ++i) {
                const Node& x = nodes[args[n.a + i]];
                whole = x.op == PSHATX && x.k == i + 1;
            }
            if (whole && within == 0) within = n.k;
            continue;
        }
        if (n.op != CMPGE && n.op != CMPGT && n.op != CMPLE && n.op != CMPLT && n.op != CMPEQ) continue;
        const Node &l = nodes[n.a], &r = nodes[n.b];
        if (l.op == PSHATX && l.k == t && r.maxpos < t) bounds.push_back({n.op, n.b});
        else if (r.op == PSHATX && r.k == t && l.maxpos < t) bounds.push_back({mirror(n.op), n.a});
    }
    return true;
}

// value - the node's value as the row evaluator computes it (the same operations and lookup).
double CondPlan::value(int32_t* wa, TVRTYPE& c, int32_t i, const int32_t* tup) const {
    const Node& n = nodes[i];
    if (n.op == PUSHN) return n.v;
    if (n.op == PSHATX) return tup[n.k - 1];
    if (n.op == OPIN) {
        int32_t m[MXTUPL];
        for (int32_t k = 0; k < n.b; ++k) {
            double v = value(wa, c, args[n.a + k], tup);
            if (!(v > -2147483640.0 && v < 2147483640.0)) return 0.0;
            m[k] = static_cast<int32_t>(v);
        }
        return fndmem(wa, c, n.k, m) > 0 ? 1.0 : 0.0;
    }
    double a[2] = {value(wa, c, n.a, tup), n.b >= 0 ? value(wa, c, n.b, tup) : 0.0};
    double r = 0, acc = 0;
    opval(c, n.op, a, n.b >= 0 ? 2 : 1, OpRule::Evaluator, r, acc);
    return r;
}

// range - see condplan.h. Bounds are widened by one: member decides at the edges.
void CondPlan::range(int32_t* wa, TVRTYPE& c, const int32_t* tup, int32_t& lo, int32_t& hi) const {
    double l = lo, h = hi;
    for (const Bound& b : bounds) {
        double e = value(wa, c, b.expr, tup);
        if (std::isnan(e)) { l = 1; h = 0; break; }
        if (b.cmp == CMPGE || b.cmp == CMPGT || b.cmp == CMPEQ) l = std::max(l, std::floor(e) - 1);
        if (b.cmp == CMPLE || b.cmp == CMPLT || b.cmp == CMPEQ) h = std::min(h, std::ceil(e) + 1);
    }
    if (l > h) { lo = 1; hi = 0; return; }
    lo = static_cast<int32_t>(l);
    hi = static_cast<int32_t>(h);
}

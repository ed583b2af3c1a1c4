// Membership conditions over positions only: their plan, value and the range of the last position.
#include "condplan.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "compiler/modcod.h"
#include "generator/evalops.h"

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
bool CondPlan::read(const int32_t* code, int32_t start, int32_t end, int32_t nwddbl, int32_t t) {
    nodes.clear();
    bounds.clear();
    std::vector<int32_t> stack;
    int32_t p = start;
    while (p <= end) {
        int32_t w = code[p - 1];
        Node n{w, 0, 0.0, -1, -1, 0};
        if (w == PUSHN) {
            std::memcpy(&n.v, code + p, sizeof(double));
            p += 1 + nwddbl;
        } else if (w == PSHATX) {
            n.k = code[p];
            if (n.k < 1 || n.k > t) return false;
            n.maxpos = n.k;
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
    // The AND terms at the top that compare the last position with earlier ones.
    std::vector<int32_t> terms{stack.back()};
    while (!terms.empty()) {
        const Node& n = nodes[terms.back()];
        terms.pop_back();
        if (n.op == AND) { terms.push_back(n.a); terms.push_back(n.b); continue; }
        if (n.op != CMPGE && n.op != CMPGT && n.op != CMPLE && n.op != CMPLT && n.op != CMPEQ) continue;
        const Node &l = nodes[n.a], &r = nodes[n.b];
        if (l.op == PSHATX && l.k == t && r.maxpos < t) bounds.push_back({n.op, n.b});
        else if (r.op == PSHATX && r.k == t && l.maxpos < t) bounds.push_back({mirror(n.op), n.a});
    }
    return true;
}

// value - the node's value as the row evaluator computes it (the same operations).
double CondPlan::value(TVRTYPE& c, int32_t i, const int32_t* tup) const {
    const Node& n = nodes[i];
    if (n.op == PUSHN) return n.v;
    if (n.op == PSHATX) return tup[n.k - 1];
    double a[2] = {value(c, n.a, tup), n.b >= 0 ? value(c, n.b, tup) : 0.0};
    double r = 0, acc = 0;
    opval(c, n.op, a, n.b >= 0 ? 2 : 1, OpRule::Evaluator, r, acc);
    return r;
}

// range - see condplan.h. Bounds are widened by one: member decides at the edges.
void CondPlan::range(TVRTYPE& c, const int32_t* tup, int32_t& lo, int32_t& hi) const {
    double l = lo, h = hi;
    for (const Bound& b : bounds) {
        double e = value(c, b.expr, tup);
        if (std::isnan(e)) { l = 1; h = 0; break; }
        if (b.cmp == CMPGE || b.cmp == CMPGT || b.cmp == CMPEQ) l = std::max(l, std::floor(e) - 1);
        if (b.cmp == CMPLE || b.cmp == CMPLT || b.cmp == CMPEQ) h = std::min(h, std::ceil(e) + 1);
    }
    if (l > h) { lo = 1; hi = 0; return; }
    lo = static_cast<int32_t>(l);
    hi = static_cast<int32_t>(h);
}

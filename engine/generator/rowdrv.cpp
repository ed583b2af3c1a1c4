// First derivatives of a generated row: its evaluation recorded on a tape, then one backward
// sweep through the recorded operations with their exact partial derivatives.
#include <algorithm>
#include <cmath>
#include "bounds.h"
#include "model/modcod.h"
#include "model/opmap.h"
#include "rowval.h"
#include "tavops.h"

// start - forgets the last evaluation's operations; the derivatives stay until derive.
void RowTape::start(int32_t slots) {
    if (static_cast<int32_t>(node_.size()) < slots) node_.resize(slots);
    std::fill(node_.begin(), node_.begin() + slots, -1);
    code_.clear();
    elem_.clear();
    first_.clear();
    count_.clear();
    arg_.clear();
    argval_.clear();
    value_.clear();
    exact_ = true;
    decided_.clear();
    steps_ = 0;
}

// element - a leaf node: the value of fixed element v.
void RowTape::element(int32_t slot, int32_t v) {
    ++steps_;
    node_[slot] = static_cast<int32_t>(code_.size());
    code_.push_back(0);
    elem_.push_back(v);
    first_.push_back(static_cast<int32_t>(arg_.size()));
    count_.push_back(0);
    value_.push_back(0.0);
}

// operation - a node for the result in slot base, unless none of its operands reads an element.
void RowTape::operation(int32_t code, int32_t base, int32_t k, const double* args, double r) {
    ++steps_;
    bool reads = false;
    for (int32_t i = 0; i < k && !reads; ++i) reads = node_[base + i] >= 0;
    if (!reads) {
        node_[base] = -1;
        return;
    }
    int32_t id = static_cast<int32_t>(code_.size());
    code_.push_back(code);
    elem_.push_back(0);
    first_.push_back(static_cast<int32_t>(arg_.size()));
    count_.push_back(k);
    value_.push_back(r);
    for (int32_t i = 0; i < k; ++i) {
        arg_.push_back(node_[base + i]);
        argval_.push_back(args[i]);
    }
    node_[base] = id;
}

// partial - d node / d operand t at the recorded point. The probability functions and @USER
// by central differences, as the solver library takes them; the rest exactly, by the library's
// opPartial through the map of opmap.h (every operation there is checked against differences
// of its values by a test); a word outside the map has none (NaN).
double RowTape::partial(TVRTYPE& ctx, int32_t n, int32_t t) {
    const int32_t c = code_[n], k = count_[n];
    double* a = argval_.data() + first_[n];
    switch (c) {
    case MAX: return tavops::opPartial(tavops::MAX, a, k, value_[n], t);
    case MIN: return tavops::opPartial(tavops::MIN, a, k, value_[n], t);
    case RAND: return 0.0;
    case USER: {
        const double save = a[t], h = 1e-6 * std::max(1.0, std::fabs(save));
        a[t] = save + h;
        const double hi = USERFN(ctx, k, a);
        a[t] = save - h;
        const double lo = USERFN(ctx, k, a);
        a[t] = save;
        return (hi - lo) / (2 * h);
    }
    default: break;
    }
    const int32_t op = insop(c);
    if (op == 0) return NAN;
    if (tavops::opIsKernel(op)) return tavops::kernelPartial(op, a, k, t);
    return tavops::opPartial(op, a, k, value_[n], t);
}

// derive - the backward sweep from the row's value (slot 0) to the elements.
bool RowTape::derive(TVRTYPE& ctx) {
    for (int32_t v : touched_) grad_[v] = 0.0;
    touched_.clear();
    if (!exact_) return false;
    const int32_t root = node_.empty() ? -1 : node_[0];
    if (root < 0) return true;   // the row reads no fixed element
    adj_.assign(root + 1, 0.0);
    adj_[root] = 1.0;
    for (int32_t n = root; n >= 0; --n) {
        const double a = adj_[n];
        if (a == 0.0) continue;
        if (code_[n] == 0) {
            const int32_t v = elem_[n];
            if (v >= static_cast<int32_t>(grad_.size())) grad_.resize(std::max<size_t>(v + 1, 2 * grad_.size()), 0.0);
            if (grad_[v] == 0.0) touched_.push_back(v);
            grad_[v] += a;
            continue;
        }
        for (int32_t t = 0; t < count_[n]; ++t) {
            const int32_t m = arg_[first_[n] + t];
            if (m < 0) continue;
            const double d = partial(ctx, n, t);
            if (!std::isfinite(d)) return false;
            adj_[m] += a * d;
        }
    }
    return true;
}

// terms - the sizes forward through the recorded operations: a sum adds its operands' sizes,
// a product multiplies them, a quotient divides by its divisor; any other operation counts as
// its value's size.
double RowTape::terms(bool& curved) const {
    curved = false;
    const int32_t root = node_.empty() ? -1 : node_[0];
    if (root < 0) return 0.0;
    std::vector<double> size(root + 1, 0.0);
    for (int32_t n = 0; n <= root; ++n) {
        const int32_t c = code_[n], k = count_[n];
        if (c == 0) continue;   // an element: its size is the one its operation reads
        double s[2] = {0, 0};
        bool reads[2] = {false, false};
        for (int32_t t = 0; t < k && t < 2; ++t) {
            const int32_t m = arg_[first_[n] + t];
            reads[t] = m >= 0;
            s[t] = m >= 0 && code_[m] != 0 ? size[m] : std::fabs(argval_[first_[n] + t]);
        }
        const double* a = argval_.data() + first_[n];
        if ((c == ADD || c == SUB) && k == 2) {
            size[n] = s[0] + s[1];
        } else if (c == NEGATE && k == 1) {
            size[n] = s[0];
        } else if (c == MUL && k == 2) {
            size[n] = s[0] * s[1];
            curved = curved || (reads[0] && reads[1]);
        } else if (c == DIV && k == 2 && a[1] != 0.0) {
            size[n] = s[0] / std::fabs(a[1]);
            curved = curved || reads[1];
        } else {
            size[n] = std::fabs(value_[n]);
            curved = true;
        }
    }
    return size[root];
}

// condplan.h - membership conditions that need nothing but the candidate's positions: read
// once from the compiled code, evaluated without the row evaluator, and able to tell the range
// of the last position that the condition's AND terms allow for given leading positions.
#pragma once
#include <cstdint>
#include <vector>
#include "core/context.h"

struct CondPlan {
    struct Node {
        int32_t op;      // compiled-code word: PUSHN, PSHATX or an operation
        int32_t k;       // PSHATX: the position (1-based)
        double v;        // PUSHN: the constant
        int32_t a, b;    // operand nodes (-1 where there is none)
        int32_t maxpos;  // the highest position the node reads (0: none)
    };
    std::vector<Node> nodes;   // postfix order: the root is the last
    struct Bound {
        int32_t cmp;     // comparison with the position on the left: CMPGE, CMPGT, CMPLE, CMPLT, CMPEQ
        int32_t expr;    // the node on the other side
    };
    std::vector<Bound> bounds;   // AND terms bounding the last position by earlier ones

    // read - the plan of code[start..end] (1-based words, the condition of a set of t
    // positions); false when the condition uses anything beyond positions, constants,
    // arithmetic, comparisons and AND, OR, NOT.
    bool read(const int32_t* code, int32_t start, int32_t end, int32_t nwddbl, int32_t t);
    // member - the condition's value for the tuple, exactly as the row evaluator computes it.
    bool member(TVRTYPE& c, const int32_t* tup) const {
        return value(c, static_cast<int32_t>(nodes.size()) - 1, tup) == 1.0;
    }
    // range - the values [lo, hi] of the last position that can satisfy the bounds, given the
    // leading positions of tup, within [lo, hi] as passed in (a superset: candidates in it are
    // still tested with member).
    void range(TVRTYPE& c, const int32_t* tup, int32_t& lo, int32_t& hi) const;

private:
    double value(TVRTYPE& c, int32_t n, const int32_t* tup) const;
};

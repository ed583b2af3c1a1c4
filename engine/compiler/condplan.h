// condplan.h - membership conditions that need nothing but the candidate's positions and the
// members of sets already generated: read once from the compiled code, evaluated without the
// row evaluator, and able to tell which candidates can pass at all: the range of the last
// position that the condition's AND terms allow for given leading positions, or the members of
// a set that an AND term @IN(S, &1, ..., &t) names whole.
#pragma once
#include <cstdint>
#include <vector>
#include "core/context.h"

struct CondPlan {
    struct Node {
        int32_t op;      // compiled-code word: PUSHN, PSHATX, OPIN or an operation
        int32_t k;       // PSHATX: the position (1-based); OPIN: the set
        double v;        // PUSHN: the constant
        int32_t a, b;    // operand nodes (-1 where there is none); OPIN: the first argument in
                         // args and their count
        int32_t maxpos;  // the highest position the node reads (0: none)
    };
    std::vector<Node> nodes;   // postfix order: the root is the last
    std::vector<int32_t> args;   // the argument nodes of the OPIN nodes
    struct Bound {
        int32_t cmp;     // comparison with the position on the left: CMPGE, CMPGT, CMPLE, CMPLT, CMPEQ
        int32_t expr;    // the node on the other side
    };
    std::vector<Bound> bounds;   // AND terms bounding the last position by earlier ones
    int32_t within = 0;          // a set whose members every passing candidate is, or 0

    // read - the plan of code[start..end] (1-based words, the condition of a set of t
    // positions); false when the condition uses anything beyond positions, constants,
    // arithmetic, comparisons, AND, OR, NOT and @IN of generated sets.
    bool read(int32_t* wa, TVRTYPE& c, const int32_t* code, int32_t start, int32_t end, int32_t t);
    // member - the condition's value for the tuple, exactly as the row evaluator computes it.
    bool member(int32_t* wa, TVRTYPE& c, const int32_t* tup) const {
        return value(wa, c, static_cast<int32_t>(nodes.size()) - 1, tup) == 1.0;
    }
    // range - the values [lo, hi] of the last position that can satisfy the bounds, given the
    // leading positions of tup, within [lo, hi] as passed in (a superset: candidates in it are
    // still tested with member).
    void range(int32_t* wa, TVRTYPE& c, const int32_t* tup, int32_t& lo, int32_t& hi) const;

private:
    double value(int32_t* wa, TVRTYPE& c, int32_t n, const int32_t* tup) const;
};

// The row evaluator: runs compiled code numerically at the current values of the variables.
#pragma once
#include <cstdint>
#include <vector>
#include "core/context.h"

// RowBox - what an enclosure gives: the row's values over a range of one element, and its
// derivative by that element. empty: the row cannot be evaluated anywhere in the range;
// partial: not everywhere (the derivative then proves nothing); jumps: the row may jump within
// the range (a whole part whose argument crosses a whole number there).
struct RowBox {
    double lo = 0, hi = 0, dlo = 0, dhi = 0;
    bool empty = false, partial = false, jumps = false;
};

// RowTape - the operations of one row evaluation that depend on the elements the structural
// analyser fixed, kept so that one backward sweep gives the row's first derivatives by them
// (every other element counts as a constant). Reused from row to row: it allocates only while
// it grows.
class RowTape {
public:
    // Hooks of ROWVAL: operand slot `slot` now holds a value that reads no fixed element, the
    // fixed element v, or the result of operation `code` on the k slots from `base` (their
    // values in args).
    void constant(int32_t slot) {
        node_[slot] = -1;
        ++steps_;
    }
    void element(int32_t slot, int32_t v);
    void operation(int32_t code, int32_t base, int32_t k, const double* args, double r);
    // An operation whose derivative is not known: the sweep gives none.
    void unknown() { exact_ = false; }
    // A jump, a subscript or a membership test decided by the value in slot `slot`: when it
    // reads a fixed element, the recorded operations hold only near the point evaluated.
    void decides(int32_t slot) {
        if (slot >= 0 && slot < static_cast<int32_t>(node_.size()) && node_[slot] >= 0) decided_.push_back(node_[slot]);
    }
    // start - an empty tape for an evaluation with room for `slots` operand slots.
    void start(int32_t slots);

    // derive - after an evaluation that ended with the row's value in slot 0: the derivative
    // by each fixed element read, kept until the next derive; false when it cannot be had.
    bool derive(TVRTYPE& ctx);
    // The derivative by element v of the last derived row (0 for an element it does not read).
    double derivative(int32_t v) const { return v >= 0 && v < static_cast<int32_t>(grad_.size()) ? grad_[v] : 0.0; }
    // Values and operations of the last evaluation: its cost, for the interrupt poll.
    int32_t steps() const { return steps_; }
    // terms - after an evaluation that ended with the row's value in slot 0: the size of the
    // row's terms (each constant and fixed element by the factors it was taken with, a
    // function's own value for a function of the fixed elements), 0 when the row reads no
    // fixed element; curved: an operation other than a sum or a product by a constant reads one.
    double terms(bool& curved) const;

    // enclose - after an evaluation recorded with element v among the fixed ones: the row's
    // values and derivative by v for v anywhere in [a, b], the other elements at their values,
    // rounded outwards (rowbox.cpp). False when the tape cannot give it: an operation it does
    // not enclose, a jump that v decides, or no operation that reads v.
    bool enclose(int32_t v, double a, double b, RowBox& out);

private:
    double partial(TVRTYPE& ctx, int32_t node, int32_t t);

    std::vector<int32_t> node_;                        // per operand slot: its node, -1 none
    std::vector<int32_t> code_, elem_, first_, count_;  // per node: operation (0 an element)
    std::vector<int32_t> arg_;                         // argument nodes (-1: no element read)
    std::vector<double> argval_, value_, adj_;
    std::vector<double> grad_;                          // by element number
    std::vector<int32_t> touched_;                      // elements with a derivative in grad_
    std::vector<int32_t> decided_;                     // nodes that decided a jump
    bool exact_ = true;
    int32_t steps_ = 0;
};

// ROWVAL - evaluates code[start .. end] (code[p - 1] is word p) up to an ENDROW; the value is
// operand entry 1. status 0, -1 (an unfixed variable was used), 1 financial argument, 2 no
// such element, 4 illegal code (message 9999 written), 5 arithmetic error (measure in entry
// 1), 8 a stack full (message 85 written), 9 @IN on a set not generated.
// With a tape, the evaluation is recorded on it for the derivatives.
void ROWVAL(int32_t* wa, TVRTYPE& ctx, const int32_t* code, int32_t& start, int32_t& end,
            int32_t& status, double& acc, RowTape* tape = nullptr);
// ROWVAL over the code block with handle hcode (MODCOD or CNDCOD), as set generation calls it.
void ROWVAL(int32_t* wa, TVRTYPE& ctx, int32_t hcode, int32_t start, int32_t end, int32_t& status,
            double& acc);
// EVLROW - the value of generated row `row` at the current point; status below 1 becomes 0.
// With a tape, the evaluation is recorded on it (RowTape::derive then gives the derivatives).
void EVLROW(int32_t* wa, TVRTYPE& ctx, int32_t& row, double& value, int32_t& status, double& acc,
            RowTape* tape = nullptr);

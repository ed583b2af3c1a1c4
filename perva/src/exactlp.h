// exactlp.h - small linear programs solved in rational arithmetic, for the diagnosis's checks
// where the simplex in doubles cannot settle a subsystem whose numbers span many magnitudes.
#pragma once
#include <utility>
#include <vector>

// min cost z subject to M z = 0 and lower <= z <= upper (an infinite bound as +-HUGE_VAL),
// started from the columns' values start (each nonbasic one within its bounds, at a bound or
// anywhere when it has none) and a basis of one column per row whose columns are +-1 in that
// row alone; the basis's values follow from M z = 0 and must lie within their bounds.
struct ExactLp {
  int rows = 0;
  std::vector<std::vector<std::pair<int, double>>> col;  // per column: (row, value)
  std::vector<double> cost, lower, upper, start;
  std::vector<int> basis;  // per row
  void column(double lo, double up, double c, double at) {
    col.emplace_back();
    lower.push_back(lo);
    upper.push_back(up);
    cost.push_back(c);
    start.push_back(at);
  }
};

// Largest programs the rational simplex takes: beyond them it declines.
constexpr int EXACT_ROWS = 60, EXACT_COLS = 300;

// solveExact - the optimum by the primal simplex in rationals with the least-index rule (no
// cycling, no tolerances): the columns' values into z and the rows' duals into y (the reduced
// cost of column j is cost_j - y M_j), both rounded to doubles, and the optimum's sign, exact,
// into sign when given; false when the program is too large, its start does not hold, it is
// unbounded, or the pivots run out.
bool solveExact(const ExactLp& p, std::vector<double>& z, std::vector<double>& y,
                int* sign = nullptr);

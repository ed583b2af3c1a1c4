// lagrange.h - a lower bound of a quadratic objective on a box through the Lagrangian of the
// model's quadratic rows. For multipliers of the right signs (>= 0 on rows bounded above, <= 0
// on rows bounded below, any on equalities), L(x) = f(x) + sum mu_i (g_i(x) - b_i) is at most
// f(x) wherever the rows hold, so its least value over a box bounds the objective there. With
// a local optimum's multipliers and a positive semidefinite Hessian of L, that least value is
// the optimum itself on every box, however many optima there are: a bound the envelopes of
// single terms, which close with the square of the box's width, cannot give.
#pragma once
#include <vector>

#include "interval/interval.h"

namespace pv::global {

class LagrangianBound {
 public:
  // The objective (minimised: sense x objective) and the rows as polynomials of degree at
  // most 2, read on box; rows of higher degree take no multiplier.
  LagrangianBound(interval::IntervalModel& im, const std::vector<interval::Ival>& box);
  // usable - the objective is a polynomial of degree at most 2 (whether the Lagrangian's
  // curved columns are few enough to handle, setMultipliers tells through ready).
  bool usable() const { return usable_; }
  // setMultipliers - the multipliers per row in the interior-point solver's signs (those of
  // the minimised objective: >= 0 at a row's upper bound, <= 0 at its lower one); a sign
  // that cannot hold counts as 0. Finds the least shift sigma for which the Lagrangian's
  // Hessian plus sigma I is proven positive semidefinite in floating point. The rows count as
  // met within delta (as the other bounds widen them).
  void setMultipliers(const std::vector<double>& lam, double delta = 0);
  bool ready() const { return ready_; }
  double shift() const { return sigma_; }
  // bound - a proven lower bound of the minimised objective at the points of box that meet
  // the rows within delta (-infinity when none); at is a point to start the convex minimisation from (may
  // be null or empty).
  double bound(const std::vector<interval::Ival>& box, const std::vector<double>* at = nullptr);

 private:
  interval::IntervalModel& im_;
  bool usable_ = false, ready_ = false;
  int n_ = 0;
  std::vector<char> quadratic_;   // per row (m + 1, the objective last): a polynomial
  std::vector<interval::QuadPoly> rows_;    // those polynomials (the objective minimised)
  // the Lagrangian for the multipliers set: constant, gradient at 0 (per column) and Hessian
  // over the columns it is curved in (cols_), each entry as an enclosure of its exact value
  interval::Ival c0_;
  std::vector<interval::Ival> lin_;
  std::vector<int> cols_;         // the curved columns
  std::vector<interval::Ival> hess_;        // k x k, row-major
  std::vector<double> mid_;       // its midpoints
  double sigma_ = 0;
  double slack_ = 0;              // delta times the rows' multipliers' magnitudes
};

}  // namespace pv::global

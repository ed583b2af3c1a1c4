// interval.h - interval arithmetic with outward rounding over the instruction list: ranges of
// rows on a box, enclosures of their first derivatives, and tightening of a box by a row's
// bounds (forward and backward through the row's code).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "api/api.h"

namespace pv::interval {

struct Ival {
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  Ival() = default;
  Ival(double a) : lo(a), hi(a) {}
  Ival(double a, double b) : lo(a), hi(b) {}
  bool empty() const { return !(lo <= hi); }
  bool whole() const { return lo == -kInf && hi == kInf; }
  double width() const { return hi - lo; }
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  static Ival none() { return Ival(kInf, -kInf); }
};

// down, up - one step outward, for results the hardware rounded to nearest (infinities and NaN
// kept): the neighbouring double, stepped on its bits (a finite double's neighbours are its
// bits' neighbours, from either zero the least subnormal), as the C library's nextafter gives
// it without its call.
inline double up(double v) {
  if (!std::isfinite(v)) return v;
  if (v == 0) return std::numeric_limits<double>::denorm_min();
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  b = v > 0 ? b + 1 : b - 1;
  std::memcpy(&v, &b, sizeof b);
  return v;
}
inline double down(double v) { return -up(-v); }

Ival operator+(Ival a, Ival b);
Ival operator-(Ival a, Ival b);
Ival operator-(Ival a);
Ival operator*(Ival a, Ival b);
Ival operator/(Ival a, Ival b);
// widening - how far wide reaches beyond its part exact on either finite side (0 when neither
// side is finite).
inline double widening(Ival wide, Ival exact) {
  return std::isfinite(wide.hi) ? wide.hi - exact.hi : std::isfinite(wide.lo) ? exact.lo - wide.lo : 0.0;
}
// meet - the common part of a and b (empty when they do not meet).
Ival meet(Ival a, Ival b);
// hull - the smallest interval holding a and b.
Ival hull(Ival a, Ival b);

// One row's code as a tree of nodes, decoded once; ranges and derivative enclosures reuse it.
class IntervalRow {
 public:
  // decode - reads code[0..len); false for malformed code.
  bool decode(const int32_t* code, int32_t len, const double* nums, int32_t nnums, int n);
  // eval - the range of the code on the box; when grad is not null the enclosures of the
  // first derivatives are added into grad[0..n) and *smooth tells whether they are sound (an
  // operation that jumps inside the box makes them useless).
  Ival eval(const Ival* box, Ival* grad, bool* smooth);
  // narrow - tightens box so that the code's value may lie in target; false when no point
  // of the box can (the box is then empty). eval must not be needed first.
  bool narrow(Ival target, Ival* box);

  // The decoded tree, for the linear relaxations: ranges(box) runs the forward pass, after
  // which node i (operands before the nodes that take them, the row last) has its code, its
  // operand nodes, its leaf (a column or a number) and its range on the box.
  void ranges(const Ival* box) { forward(box); }
  int nodes() const { return (int)nodes_.size(); }
  int32_t op(int i) const { return nodes_[i].op; }
  int count(int i) const { return nodes_[i].count; }
  const int32_t* operands(int i) const { return args_.data() + nodes_[i].arg; }
  int column(int i) const { return nodes_[i].arg; }
  double number(int i) const { return nums_[nodes_[i].arg]; }
  const Ival& value(int i) const { return val_[i]; }
  // single - the one column node i depends on: -1 none, -2 more than one.
  int single(int i) const { return col_[i]; }

 private:
  struct Node {
    int32_t op;
    int32_t arg;    // first operand in args_, or the column or number for a leaf
    int32_t count;  // operands
  };
  std::vector<Node> nodes_;
  std::vector<int32_t> args_;
  std::vector<double> nums_;
  std::vector<Ival> val_, adj_, tmp_;
  std::vector<int32_t> col_;
  // per node, when it is the logarithm of a sum of exponentials (and positive numbers), their
  // operands' nodes, -1 - k for the number nums_[k] (worked out as one function, whose range
  // and slopes need no exponential's value)
  std::vector<std::vector<int32_t>> lse_;
  std::vector<double> los_, his_;
  // exponent - the range of an exponent of lse_: a node's, or a number's logarithm
  Ival exponent(int32_t k) const {
    if (k >= 0) return val_[k];
    const double l = std::log(nums_[-1 - k]);
    return Ival(down(l), up(l));
  }
  // forward - ranges of every node on the box.
  void forward(const Ival* box);
  // backward - node ranges narrowed from the root's down; false on an empty one.
  bool backward(Ival* box);
};

// What the curvature of a quadratic part comes to whatever the box (see convex.cpp): its
// shape (CURVED, CONVEX or CONCAVE), the least shift of its Hessian that proves it, and its
// columns; known once worked out.
struct FormShape {
  bool known = false;
  int shape = 0;
  double deficit = 0;
  std::vector<int> cols;
};

// The rows of a model as interval functions: row r (m: the objective) has an activity range
// on a box (for constraints the value compared with the right-hand side).
class IntervalModel {
 public:
  explicit IntervalModel(pvModelRec& m);
  // ok - false when some row's code could not be decoded (no range is known for it).
  bool ok() const { return ok_; }
  // range - the activity of row on box, the tighter of the natural and mean-value forms; when
  // grad is not null it receives the derivative enclosures (dense, n entries), *smooth
  // whether they are sound.
  Ival range(int row, const Ival* box, std::vector<Ival>* grad = nullptr, bool* smooth = nullptr);
  // linearise - the value at the box's centre c and the derivative enclosures of row on the
  // box: row(x) lies within value + sum grad_j (x_j - c_j) over the box. With at, c is that
  // point of the box and grad encloses the derivatives there alone (a convex row lies above
  // value + grad'(x - c) all over the box, a concave one below). False when they are not sound
  // or not finite.
  bool linearise(int row, const Ival* box, std::vector<double>& c, Ival& value,
                 std::vector<Ival>& grad, const double* at = nullptr);
  // tighten - shrinks the box by every row's bounds (widened by delta) until it settles;
  // false when the box holds no point meeting them.
  bool tighten(std::vector<Ival>& box, double delta, int passes);
  // tightenObjective - shrinks the box to where an objective without code (linear and
  // quadratic parts) can take a value within target; false when it can nowhere. An objective
  // with code leaves the box as it is.
  bool tightenObjective(std::vector<Ival>& box, Ival target);
  // rowTarget - the activities row allows, widened by delta; on a box, by delta times the
  // size of the row's terms there when that is below 1.
  Ival rowTarget(int row, double delta, const Ival* box = nullptr);
  // separableLower - a lower bound of sign times coded row r on box: the summands of its
  // top-level sum that depend on one column each are grouped by column and each group's
  // least value is found by bisecting that column's range; the rest count by their ranges.
  // -infinity when the row has no such group with a curved summand.
  double separableLower(int row, const Ival* box, double sign);
  // termScale - the size of row's terms on box: the largest of its right-hand side and the
  // magnitudes of the summands of its activity.
  double termScale(int row, const Ival* box);
  // rowScale - the size of row at the point x, against which its violation is judged: the
  // larger of termScale there and its derivatives times the columns' values (at least 1).
  double rowScale(int row, const double* x);
  // capped - true when a row or the objective is worked out at the point x only through the
  // evaluator's caps: an @EXP held at 1E30 (its argument beyond the logarithm of that), or a
  // part that is not finite. Its value there is then the cap's, not the function's. With row
  // (0..m, m the objective) that row alone.
  bool capped(const double* x, int row = -1);
  // expColumns - true when an @EXP's argument reaches beyond on box; cols marks the columns
  // such arguments hold, and cap tells whether some point of box may be worked out through the
  // evaluator's caps, as far as the rows' ranges on it tell (an @EXP whose argument reaches the
  // logarithm of 1E30).
  bool expColumns(const Ival* box, double beyond, std::vector<char>& cols, bool* cap);

  // The parts of row r: its code (when coded), else its linear terms and quadratic terms
  // (positions in the model's quad).
  bool coded(int r) const { return code_[r] != 0; }
  IntervalRow& code(int r) { return rows_[r]; }
  const std::vector<std::pair<int, double>>& linear(int r) const { return lin_[r]; }
  const std::vector<int>& quadratic(int r) const { return quad_[r]; }
  // formShape - row r's FormShape, kept for the curvature analysis of every box.
  FormShape& formShape(int r) { return shapes_[r]; }
  pvModelRec& model() { return m_; }

 private:
  pvModelRec& m_;
  bool ok_ = true;
  std::vector<char> code_;
  std::vector<char> exps_;  // m + 1: the row's code holds an @EXP
  std::vector<IntervalRow> rows_;
  std::vector<std::vector<std::pair<int, double>>> lin_;   // m + 1 linear parts
  std::vector<std::vector<int>> quad_;                     // m + 1 quadratic terms
  std::vector<FormShape> shapes_;                          // m + 1, as the analysis finds them
  std::vector<Ival> g_, ptbox_;
  // natural - the plain range of row on box, derivative enclosures into grad when asked.
  Ival natural(int row, const Ival* box, Ival* grad, bool* smooth);
  // narrowLinear - tightens the box through row's linear and quadratic parts.
  bool narrowSum(int row, Ival target, std::vector<Ival>& box);
  // wholeEnds - the ends of the box's integer columns rounded in to whole numbers; false when
  // one of them is left with none.
  bool wholeEnds(std::vector<Ival>& box) const;
};

// The curvature of a model's rows on a box, as far as their composition shows it:
// a model whose objective is convex (minimised) and whose rows bound convex functions from
// above, concave ones from below and affine ones at most has every local optimum global
// (convex.cpp).

enum Curvature { CONCAVE = -1, AFFINE = 0, CONVEX = 1, CURVED = 2 };

// rowCurvature - the curvature of row (m: the objective) on box: CURVED where the rules of
// composition cannot tell. A convex (concave) answer may rest on quadratic forms whose Hessians
// are proven semidefinite only up to a small shift; *excess (when asked) then receives how far
// the row may fall below (rise above) a tangent at any point of the box, 0 when the proof is
// exact. Callers that cut with tangents widen them by it.
int rowCurvature(IntervalModel& im, int row, const Ival* box, double* excess = nullptr);

// convexModel - true when the model has no integer columns and, on box, a convex objective
// (concave for a maximisation), convex rows of type L, concave rows of type G and affine rows
// of type E; the curvature per row (m + 1 entries, the objective last) into curv, and its
// excess (see rowCurvature) into excess.
bool convexModel(IntervalModel& im, const Ival* box, std::vector<int>& curv,
                 std::vector<double>& excess);

// A polynomial of degree at most 2 in the columns: c + sum lin_j x_j + sum quad_ij x_i x_j
// (i <= j), each coefficient an enclosure of its exact value.
struct QuadPoly {
  Ival c = Ival(0);
  std::map<int, Ival> lin;
  std::map<std::pair<int, int>, Ival> quad;
  int degree() const { return !quad.empty() ? 2 : !lin.empty() ? 1 : 0; }
};

// quadraticRow - row (m: the objective) as a polynomial of degree at most 2 into out: a
// constraint's activity less its right-hand side, the objective with its constant; false when
// the row is not such a polynomial (box: the columns' ranges its code is read on). Terms whose
// enclosure is exactly 0 are left out.
bool quadraticRow(IntervalModel& im, int row, const Ival* box, QuadPoly& out);

// formHessian - the Hessian of the quadratic part quad over the columns it names (into cols,
// ascending), k x k row-major into hess, each entry an enclosure of its exact value; false
// when it names more than most columns.
bool formHessian(const std::map<std::pair<int, int>, Ival>& quad, int most, std::vector<int>& cols,
                 std::vector<Ival>& hess);

// choleskyPasses - true when the floating-point Cholesky factorisation of the symmetric k x k
// matrix a (row-major) plus t on its diagonal, less a margin for its rounding errors, runs to
// completion; then a + t I is positive definite.
bool choleskyPasses(const std::vector<double>& a, int k, double t);

// deficit - a number e >= 0 for which sign H + e I is positive semidefinite for every matrix H
// within the enclosures hess (k x k): the least shift the factorisation proves for their
// midpoints (within a tenth) plus a bound of the norm of their radii; infinity when none is
// found. mid (when asked) receives sign times the midpoints.
double deficit(const std::vector<Ival>& hess, int k, double sign, std::vector<double>* mid = nullptr);

// quadConvex - true when the quadratic model is convex: the objective's Hessian positive
// semidefinite for a minimisation (negative for a maximisation), every quadratic L row
// convex, every quadratic G row concave and no E row quadratic.
bool quadConvex(const pvModelRec& m);

}  // namespace pv::interval

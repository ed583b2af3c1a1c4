// relax.h - the linear relaxation of a model on a box. Every row is taken apart into its
// operations; each nonlinear one gets an auxiliary column bounded by its range on the box and
// tied to its operands by McCormick envelopes (products and quotients) and by tangents and
// secants (functions of one operand that are convex or concave on the box). Solved with Clp,
// its optimum bounds the objective on the box from below.
#pragma once
#include <utility>
#include <vector>

#include "interval/interval.h"

class ClpSimplex;

namespace pv::global {

// Coefficients and right-hand sides beyond this are kept out of the relaxation's simplex.
constexpr double kRelaxBig = 1e9;

// A linear program over columns with bounds, solved by the simplex but answered only as far as
// a check in interval arithmetic bears the answer out: the rows are kept as written (each
// brought to a largest coefficient near 1; a coefficient too small for the simplex, which would
// drop it and so solve a tighter program, moved into the row's bounds through its column's
// range), a lower bound comes from the simplex's row multipliers (any multipliers give a valid
// one, whatever the simplex's tolerances let pass) and an empty verdict from multipliers that
// combine the rows into one no point within the bounds meets.
class CheckedLp {
 public:
  enum Outcome { BOUND, EMPTY, NONE };
  void clear();
  // column - a new column within [lo, hi] (infinite ends allowed); its index.
  int column(double lo, double hi);
  // addRow - lo <= sum of t <= hi (t is reordered); a row whose numbers the simplex cannot
  // take is left out. give is how far lo and hi were widened beyond the row's own bounds (the
  // search's feasibility tolerance), which a bound of the points that meet the row exactly
  // takes back.
  void addRow(std::vector<std::pair<int, double>>& t, double lo, double hi, double give = 0);
  int columns() const { return (int)collb_.size(); }
  int rows() const { return (int)rlo_.size(); }
  double lower(int j) const { return collb_[j]; }
  double upper(int j) const { return colub_[j]; }
  // load - the program with objective obj (minimised) into s.
  void load(ClpSimplex& s, const double* obj) const;
  // append - the rows from the first onwards, added since the program was loaded, into s.
  void append(ClpSimplex& s, int first) const;
  // minimise - the program loaded into s solved by the dual simplex (from the basis s holds):
  // BOUND with a lower bound of obj'x in *bound that the multipliers prove and, when asked,
  // per column the interval of its reduced cost (obj - A'y); EMPTY when the simplex's ray or
  // the multipliers of the rows' least violation prove that no point meets the rows; NONE when
  // neither is proven.
  Outcome minimise(ClpSimplex& s, const double* obj, double* bound, std::vector<interval::Ival>* rc = nullptr,
                   bool exact = false) const;
  // scaleObjective - obj multiplied by a power of two that brings a small objective up (as the
  // solvers take it) and one too large for the simplex down; the factor.
  static double scaleObjective(std::vector<double>& obj);
  // bound - the lower bound of obj'x that the row multipliers y prove (-infinity when none),
  // over the points that meet the rows as widened, or with exact over those that meet them
  // within their own bounds.
  double bound(const double* obj, const double* y, std::vector<interval::Ival>* rc = nullptr,
               bool exact = false) const;
  // proveEmpty - true when the multipliers y of the rows (either orientation) combine them
  // into a row no point within the columns' bounds meets.
  bool proveEmpty(const double* y) const;

 private:
  std::vector<double> collb_, colub_, rlo_, rhi_, give_, el_;
  std::vector<int> ri_, ci_;
  bool failed_ = false;  // a row without columns fails by its bounds
  // phaseOneEmpty - true when the least violation of the rows within the columns' bounds is
  // proven above 0.
  bool phaseOneEmpty() const;
};

class BoxRelaxation {
 public:
  enum Outcome { BOUND, EMPTY, NONE };
  // level: 1 the envelopes of products and quotients, the ranges of everything else; 2 also
  // secants and tangents at the ends and the centre of convex and concave terms; 3 also
  // tangents at more points.
  BoxRelaxation(interval::IntervalModel& im, int level) : im_(im), level_(level) {}
  // A form is the operand of a function of one operand when it is linear in more than one
  // column (the sum in (a'x)^2, say). It is a quantity of the box of its own: limits, per form
  // in the order the relaxations met them (missing ones unlimited), narrow its range beyond
  // the range the columns give, so that the search can split the form's range instead of the
  // columns' when the envelopes of the form carry the largest error.
  // solve - the relaxation on box and limits with the rows widened by delta: BOUND with the
  // bound of the minimised objective (sense x objective) in *bound and the relaxation's point
  // in x (the model's columns); EMPTY when no point of the box meets the rows; NONE when it
  // tells nothing (a row it cannot follow, or a failed solve).
  Outcome solve(const std::vector<interval::Ival>& box, double delta, double* bound, std::vector<double>& x,
                const std::vector<interval::Ival>& limits = {});
  // forms - the forms met so far.
  int forms() const { return (int)formKey_.size(); }
  // formToSplit - the form whose term has the largest error (relative or not) of all the
  // terms of the last relaxation, when its range can still be split; else -1. *range is its
  // range on the box and *at its value at the relaxation's point.
  int formToSplit(bool relative, interval::Ival* range, double* at) const;
  // reducedCosts - per model column, a proven reduced cost of the last relaxation (minimised
  // objective): at any point of the box the objective is at least the bound plus its
  // magnitude times the column's distance from its lower bound (positive) or its upper bound
  // (negative); 0 where its sign is not certain.
  const std::vector<double>& reducedCosts() const { return rc_; }
  // tighten - each column with which set narrowed to the least and greatest values it takes
  // in the relaxation on box, with the objective held at cutoff (none when infinite), integer
  // columns to whole numbers; false when the box holds no point (a range of the relaxation
  // or an integer column's is empty).
  bool tighten(std::vector<interval::Ival>& box, double delta, double cutoff, const std::vector<char>& which,
               const std::vector<interval::Ival>& limits = {});
  // violation - per model column, how far the last relaxation's point is from the nonlinear
  // terms the column takes part in (relative: each term's error over its size).
  const std::vector<double>& violation(bool relative) const { return relative ? relViol_ : absViol_; }

 private:
  // A linear form over the relaxation's columns plus a constant.
  struct Lin {
    double c = 0;
    std::vector<std::pair<int, double>> t;
  };
  // A nonlinear term of the relaxation: w = f(X) (one operand) or w = X * Y or w = X / Y.
  struct Term {
    int kind;   // a function of one operand (Fn), or PRODUCT, QUOTIENT
    double e;   // the exponent, or ln of the base for a constant base
    int w;      // the auxiliary column
    Lin x, y;
    std::vector<int> deps;  // the model's columns the operands hold
    int form;               // the form x is, or -1
    int row = -1;           // the row it belongs to (the objective: the rows' count)
    double absErr = 0, relErr = 0, at = 0;  // at the last relaxation's point
  };
  interval::IntervalModel& im_;
  int level_;
  CheckedLp lp_;
  std::vector<double> scale_;  // per column of the relaxation, the size it is divided by
  std::vector<Term> terms_;
  std::vector<double> absViol_, relViol_, rc_;
  // the forms by (row, operation); per form its range on the last box
  std::vector<std::pair<int, int>> formKey_;
  std::vector<interval::Ival> formRange_;
  std::pair<int, int> node_{-1, -1};         // the operation being built
  const std::vector<interval::Ival>* limits_ = nullptr;  // the forms' limits of the box being built
  bool emptyForm_ = false;                   // a form's limit misses its range
  std::vector<unsigned char> basis_;  // the last optimal basis, and its columns
  int basisCols_ = -1;
  // form - a x + b y + c w.
  static Lin form(double a, const Lin& x, double b, const Lin& y, double c, int w);
  // column - a new column within r, divided by its size unless it is a model's column.
  int column(interval::Ival r, bool scaled = true);
  void addRow(const Lin& e, double lo, double hi, double give = 0);
  bool buildRow(int row, const std::vector<interval::Ival>& box, Lin& out);
  Lin bilinear(const Lin& x, const Lin& y, interval::Ival xr, interval::Ival yr, interval::Ival r,
               std::vector<int> deps);
  Lin quotient(const Lin& x, const Lin& y, interval::Ival yr, interval::Ival r, std::vector<int> deps);
  Lin univariate(int kind, double e, const Lin& x, interval::Ival xr, interval::Ival r, std::vector<int> deps);
  void measure(const std::vector<double>& lp);
  // tangents - cuts of the rows convex (or concave) on box at the relaxation's point x of the
  // model's columns, where x breaks them (with add); how many x breaks. Marks in met_ the
  // rows that x meets through their cuts.
  int tangents(const std::vector<interval::Ival>& box, double delta, const std::vector<double>& x, bool add);
  // curvatures - each row's curvature on box (none below level 2).
  void curvatures(const std::vector<interval::Ival>& box);
  // cutRounds - tangents at the point of the program solved in s, which is solved again from
  // its basis (by the primal simplex, or the dual), until its point meets the convex rows, a
  // solve fails or the rounds run out.
  void cutRounds(ClpSimplex& s, const std::vector<interval::Ival>& box, double delta, bool primal);
  std::vector<int> curv_;  // per row, its curvature on the box being relaxed
  std::vector<double> excess_;  // and its excess (see rowCurvature)
  std::vector<char> met_;  // per row, its cuts hold the relaxation's point to it
  // build - the relaxation's columns and rows on box, its objective (minimised) in obj and
  // *objConst; EMPTY when a column's range is empty or a form's limits miss its range, NONE
  // when a row cannot be followed.
  Outcome build(const std::vector<interval::Ival>& box, const std::vector<interval::Ival>& limits, double delta,
                std::vector<double>& obj, double* objConst);
};

}  // namespace pv::global

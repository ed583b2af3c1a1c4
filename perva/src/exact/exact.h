// exact.h - what the exact room offers the others: small linear programs in rational
// arithmetic, and work run in a helper process.
#pragma once
#include <cstdint>
#include <functional>
#include <gmpxx.h>
#include <mutex>
#include <sys/types.h>
#include <utility>
#include <vector>

struct pvModelRec;
namespace pv::form {
struct CoinForm;
}  // namespace pv::form

namespace pv::exact {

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

// Part of the objective's terms along a ray within which its gain is a tie: rounding of the
// model's decimals (a few units of 1e-16 of them), not a direction without end; a gain of 1e-12
// of them is one. solveExactForm takes such a ray for none.
constexpr double EXACT_TIE = 1e-14;

// Largest programs solveExactForm takes, and its limits of pivots and of work. Its work counts
// the operations on rationals with the limbs of their operands (see exactlp.cpp): it grows with
// the time they take (a quiet machine does some ten million a second) and is the same on any
// machine at any load.
constexpr int EXACT_FORM_ROWS = 20, EXACT_FORM_COLS = 40;
constexpr long EXACT_FORM_PIVOTS = 1000;
constexpr long long EXACT_FORM_WORK = 50000000;

// A linear program in the solvers' form for solveExactForm: min cost x subject to
// rowlb <= A x <= rowub and collb <= x <= colub (infinite sides as +-HUGE_VAL); A by columns.
// side and objective are the model's own right-hand sides and objective (with its constant),
// for the slacks and the objective value reported.
struct ExactForm {
  int rows = 0, cols = 0;
  const int* colbeg = nullptr;
  const int* rowind = nullptr;
  const double* val = nullptr;
  std::vector<double> collb, colub, cost, rowlb, rowub, side, objective;
  double constant = 0;
  // The program's numbers in rationals, for a program derived from a model in exact
  // arithmetic: where qval is not empty they stand for val, and qrowlb, qrowub and qcost for the
  // finite sides and the costs (val, the sides and cost then hold them rounded).
  std::vector<mpq_class> qval, qrowlb, qrowub, qcost;
  long long work = EXACT_FORM_WORK;  // the solve's limit of work (at most that)
  // polled at every pivot: true when the solve is to stop (the host's interrupt, the user's
  // time limit)
  std::function<bool()> stopped;
};

// The outcome of solveExactForm, every value worked out in rationals and rounded to a double at
// the end: status 0 optimal (x, slack, y the row multipliers, d the reduced costs, basic the
// basis), 1 infeasible (y a Farkas certificate: y_i > 0 holds row i at its lower side, and
// y A x <= y's sides fails for every x within the bounds), 2 unbounded (x a feasible point, ray
// an improving direction), -1 none (too large, the pivots or the work ran out, or stopped).
struct ExactOutcome {
  int status = -1;
  std::vector<double> x, slack, y, d, ray;
  std::vector<char> basic;  // per column, then per row: 1 when basic
  double value = 0;         // the objective at x
  std::vector<mpq_class> exact;  // an optimum's x as the rationals it is
  long pivots = 0;               // the simplex's pivots
  long long work = 0;            // the simplex's work, settled or not (see EXACT_FORM_WORK)
};

// solveExactForm - the program solved by the bounded primal simplex in rationals (a first
// phase on artificial columns, then the costs; the least-index rule), its outcome checked again
// in rationals before it is given: true with r filled when it is settled. A column whose ray
// is a tie (EXACT_TIE) does not enter, and an optimum gives its reduced cost as 0.
bool solveExactForm(const ExactForm& f, ExactOutcome& r);

// solveExactFromBasis - as solveExactForm, but started from a basis a floating-point solve ended
// in: status holds Clp's status per column, then per row (of the row's activity), and at the
// point's values per column, then the rows' activities; a nonbasic column or row stands at the
// bound or side nearest its value (or at its value when it has neither). The basis's solution is
// worked out in rationals and, when it holds every bound and side, carried on by the same
// simplex; pivots takes the steps it needed (0: the basis is exactly optimal). False, as there,
// when the outcome is not settled, and also when the basis is singular, has not one basic
// column or row per row, or its solution breaks a bound or side.
bool solveExactFromBasis(const ExactForm& f, const std::vector<unsigned char>& status,
                         const std::vector<double>& at, ExactOutcome& r, long& pivots);

// gaussJordan - a (k rows of 2k: [B | I]) brought by Gauss-Jordan elimination in rationals to
// [I | B^-1]; false when B is singular.
bool gaussJordan(std::vector<std::vector<mpq_class>>& a, int k);

// A small linear model settled in rational arithmetic when no floating-point
// solve's certificate checks (exactanswer.cpp).

// exactForm - t, with m's matrix, sides and objective, as the rational simplex's program,
// stopped by the host's call-back and by the linear solve's time limit (the user's), counted
// from now.
void exactForm(pvModelRec& m, const form::CoinForm& t, ExactForm& f);
// exactLpOutcome - t (the model as it stands) solved in rationals when it is small enough: Clp's
// status (0 optimal, 1 infeasible, 2 unbounded) with the outcome in r, else -1 (also when the
// host's call-back stops it).
int exactLpOutcome(pvModelRec& m, const form::CoinForm& t, ExactOutcome& r);
// exactCheck - the floating-point optimum of t at x (per column) with its basis checked in
// rationals when the model is small enough: the basis's exact solution, carried on by the
// rational simplex when it is not optimal, or else the model solved in rationals afresh. 0 when
// the point stands as it is (the model too large to check, the check cut short by its limits
// or the call-back, the basis exactly optimal with the point within a part in 1e9 of its
// exact solution, or data infeasible only within the rounding of reading them), 1 when r holds
// the exact outcome that must be given instead.
int exactCheck(pvModelRec& m, const form::CoinForm& t, const std::vector<double>& x,
               const std::vector<unsigned char>& basis, ExactOutcome& r);
// keepExact - the outcome r as the model's point, slacks, duals, reduced costs, basis and
// objective in the model's sense and units.
void keepExact(pvModelRec& m, const form::CoinForm& t, const ExactOutcome& r);

// Work run in a helper process, so that a library that asserts or faults in it ends
// the helper and never the caller (contain.cpp).

// Helper - a child process kept to serve one kind of request: it reads a request, hands back
// the numbers serve gives for it, and waits for the next. Starting a process costs more than
// most requests, so one helper serves many. The helper holds none of the caller's files (its
// standard files are /dev/null), writes nothing, leaves no core file and ends without running
// the caller's exit handlers. It leaves after a number of answers
// (so that what a library leaks does not pile up) and after idle milliseconds without a request
// (it holds the pages its caller has written since it started, which are copied for it); it
// ends early in an assertion, a fault, an exception or an exit in the library, or when killed.
// The next request starts a new one, as does a request from a child process of the caller,
// which never shares its parent's.
struct Helper {
  using Serve = std::vector<int32_t> (*)(const std::vector<char>& request);
  explicit Helper(Serve s, int idleMs = 2000) : serve(s), idle(idleMs) {}
  ~Helper();  // the helper ends once it has read its socket's end
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  Serve serve;
  int idle;          // milliseconds
  std::mutex lock;   // one request at a time
  pid_t pid = -1;    // the helper
  pid_t owner = -1;  // the process that started it
  int fd = -1;       // the caller's end of their socket
};

// What became of a request: answered, failed (no helper could start, or a new helper ended
// without handing back its whole answer: the library ended it on this request), or stopped.
enum class Served { ANSWERED, FAILED, STOPPED };

// served - serve(request) in h's helper, its numbers in out. While the answer is awaited, stop
// (when given) is asked every few milliseconds; once it says so, the helper is ended and the
// request is STOPPED.
Served served(Helper& h, const std::vector<char>& request, std::vector<int32_t>& out,
              const std::function<bool()>& stop = nullptr);

}  // namespace pv::exact

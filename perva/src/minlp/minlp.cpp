// minlp.cpp - mixed-integer quadratic and nonlinear models on Bonmin (branch and bound over
// Ipopt), with the rows as the interior-point path sees them.
#include <chrono>
#include <cmath>

#include <coin/BonBonminSetup.hpp>
#include <coin/BonCbc.hpp>
#include <coin/BonTMINLP.hpp>
#include <coin/BonTNLPSolver.hpp>

#include "input/input.h"
#include "lp/lp.h"
#include "api/api.h"
#include "nlp/nlp.h"
#include "minlp/minlppath.h"

namespace pv::minlp {

using api::callBack;
using api::douParam;
using api::intParam;
using api::keepIncumbent;

using input::startPoint;

using Ipopt::Index;
using Ipopt::Number;

namespace {

// The model as a TMINLP; minimises sense x objective, multiplied by scale (a power of two that
// brings an objective of small slope to the size the search's absolute tolerances assume).
class MixedProblem : public Bonmin::TMINLP {
 public:
  MixedProblem(pvModelRec& m, nlp::NlpRows& rows, const std::vector<double>& x0, bool* stop,
               double scale)
      : m_(m), rows_(rows), x0_(x0), stop_(stop), scale_(scale) {}

  // get_nlp_info - sizes of the problem.
  bool get_nlp_info(Index& n, Index& mm, Index& nnz_jac, Index& nnz_h,
                    Ipopt::TNLP::IndexStyleEnum& style) override {
    rows_.sizes(n, mm, nnz_jac, nnz_h);
    style = Ipopt::TNLP::C_STYLE;
    return true;
  }
  // get_variables_types - continuous, binary or general integer columns.
  bool get_variables_types(Index n, VariableType* t) override {
    // a binary column held at one value by its bounds is a general integer to the search,
    // which takes binaries only with the bounds [0, 1]
    for (int j = 0; j < n; ++j) {
      bool fullBinary = m_.lb[j] <= 0 && m_.ub[j] >= 1;
      t[j] = m_.vartype[j] == 'B' ? (fullBinary ? BINARY : INTEGER)
             : m_.vartype[j] == 'I' ? INTEGER : CONTINUOUS;
    }
    return true;
  }
  // get_variables_linearity - nonlinear where a column has second derivatives.
  bool get_variables_linearity(Index n, Ipopt::TNLP::LinearityType* t) override {
    for (int j = 0; j < n; ++j)
      t[j] = rows_.curvedColumn(j) ? Ipopt::TNLP::NON_LINEAR : Ipopt::TNLP::LINEAR;
    return true;
  }
  // get_constraints_linearity - nonlinear rows.
  bool get_constraints_linearity(Index mm, Ipopt::TNLP::LinearityType* t) override {
    for (int i = 0; i < mm; ++i)
      t[i] = rows_.curved(i) ? Ipopt::TNLP::NON_LINEAR : Ipopt::TNLP::LINEAR;
    return true;
  }
  // get_bounds_info - column and row bounds; an integer column's taken in to the whole numbers
  // within them (the search fails on a fractional bound of an integer column: 0.5 is 1).
  bool get_bounds_info(Index n, Number* xl, Number* xu, Index, Number* gl, Number* gu) override {
    pv::module::nlpBounds(m_, xl, xu, gl, gu);
    for (int j = 0; j < n; ++j) {
      if (m_.vartype[j] == 'C') continue;
      if (std::isfinite(xl[j]) && std::fabs(xl[j]) < 1e15) xl[j] = std::ceil(xl[j] - 1e-9);
      if (std::isfinite(xu[j]) && std::fabs(xu[j]) < 1e15) xu[j] = std::floor(xu[j] + 1e-9);
    }
    return true;
  }
  // get_starting_point - the loaded start.
  bool get_starting_point(Index n, bool init_x, Number* x, bool, Number*, Number*, Index, bool,
                          Number*) override {
    if (init_x) std::copy(x0_.begin(), x0_.begin() + n, x);
    return true;
  }
  // get_scaling_parameters - the rows' scales (asked only when some row has one).
  bool get_scaling_parameters(Number& objScaling, bool& useX, Index, Number*, bool& useG,
                              Index mm, Number* g) override {
    return pv::module::rowScaling(m_, objScaling, useX, useG, mm, g);
  }
  // eval_f - the objective to minimise; polls the call-back, and fails every evaluation once
  // it has asked to stop so that the search winds down.
  bool eval_f(Index, const Number* x, bool, Number& f) override {
    if (*stop_ || callBack(m_, PVLOC_MIP, false)) {
      *stop_ = true;
      return false;
    }
    double v;
    if (rows_.value(m_.m, x, &v)) return false;
    f = scale_ * m_.sense * v;
    return true;
  }
  // eval_grad_f - its gradient.
  bool eval_grad_f(Index n, const Number* x, bool, Number* g) override {
    if (*stop_ || rows_.objGradient(x, g)) return false;
    for (int j = 0; j < n; ++j) g[j] *= scale_ * m_.sense;
    return true;
  }
  // eval_g - the row activities.
  bool eval_g(Index, const Number* x, bool, Index mm, Number* g) override {
    if (*stop_) return false;
    for (int i = 0; i < mm; ++i)
      if (rows_.value(i, x, &g[i])) return false;
    return true;
  }
  // eval_jac_g - the Jacobian's pattern or values.
  bool eval_jac_g(Index, const Number* x, bool, Index, Index, Index* irow, Index* jcol,
                  Number* values) override {
    if (!values) {
      rows_.jacPattern(irow, jcol);
      return true;
    }
    return !*stop_ && rows_.jacobian(x, values) == 0;
  }
  // eval_h - the Hessian of the Lagrangian, lower triangle.
  bool eval_h(Index, const Number* x, bool, Number objf, Index, const Number* lambda, bool,
              Index, Index* irow, Index* jcol, Number* values) override {
    if (!values) {
      rows_.hessPattern(irow, jcol);
      return true;
    }
    return !*stop_ && rows_.hessian(x, objf * scale_ * m_.sense, lambda, values) == 0;
  }
  // finalize_solution - the search's end; the incumbent is read from the search itself.
  void finalize_solution(TMINLP::SolverReturn, Index, const Number*, Number) override {}
  const BranchingInfo* branchingInfo() const override { return nullptr; }
  const SosInfo* sosConstraints() const override { return nullptr; }

 private:
  pvModelRec& m_;
  nlp::NlpRows& rows_;
  const std::vector<double>& x0_;
  bool* stop_;
  double scale_;
};

}  // namespace

// Long: the search's options, its run and the reading of its end (the incumbent, its check and
// the status the end claims) share the search's state.
// branchAndBound - the search of a mixed-integer nonlinear model; *unproven where it failed by
// claiming an unbounded or infeasible relaxation that nothing shows.
int branchAndBound(pvModelRec& m, int* status, bool* unproven) {
  if (pv::module::refuseNonconvex(m, status)) return PVERR_NOT_CONVEX;
  bool convex = !m.nonlinear;
  m.convexProven = convex;
  std::unique_lock<std::mutex> lock(pv::module::nlpMutex());
  nlp::NlpRows rows(m);
  std::vector<double> x0;
  startPoint(m, x0);
  for (int j = 0; j < m.n; ++j) x0[j] = std::min(std::max(x0[j], m.lb[j]), m.ub[j]);
  bool stop = false;
  double scale = pv::module::nlpObjectiveScale(rows, x0);
  Ipopt::SmartPtr<Bonmin::TMINLP> problem = new MixedProblem(m, rows, x0, &stop, scale);
  Bonmin::BonminSetup setup;
  setup.initializeOptionsAndJournalist();
  Ipopt::SmartPtr<Ipopt::OptionsList> opts = setup.options();
  opts->SetStringValue("bonmin.algorithm", "B-BB");
  opts->SetIntegerValue("bonmin.bb_log_level", 0);
  opts->SetIntegerValue("bonmin.nlp_log_level", 0);
  opts->SetIntegerValue("bonmin.lp_log_level", 0);
  pv::module::quietNlpOptions(*opts);
  pv::module::nlpTolerances(m, *opts);
  double objScaling;
  bool useX, useG;
  if (pv::module::rowScaling(m, objScaling, useX, useG, 0, nullptr))
    opts->SetStringValue("nlp_scaling_method", "user-scaling");
  // an iteration limit set by the caller holds for every subproblem of the search
  int iterlim = intParam(m, PVPAR_NLP_ITERLIM, 0);
  if (iterlim > 0 && iterlim < 2147483640) opts->SetIntegerValue("max_iter", iterlim);
  // points exactly within the bounds: a relaxed bound makes a fixed integer look fractional
  opts->SetNumericValue("bound_relax_factor", 0.0);
  // the most fractional column: the default selection branches on fixed columns, and Cbc's
  // strong branching reads a matrix the nonlinear interface does not keep (a crash)
  opts->SetStringValue("bonmin.variable_selection", "most-fractional");
  opts->SetIntegerValue("bonmin.number_strong_branch", intParam(m, PVPAR_MIP_STRONG, 20));
  opts->SetNumericValue("bonmin.integer_tolerance", douParam(m, PVPAR_MIP_INTTOL, 1e-6));
  opts->SetNumericValue("bonmin.allowable_gap", scale * douParam(m, PVPAR_MIP_ABSGAP, 1e-10));
  opts->SetNumericValue("bonmin.allowable_fraction_gap", douParam(m, PVPAR_MIP_RELGAP, 0.0));
  int timlim = intParam(m, PVPAR_MIP_TIMLIM, -1);
  if (timlim > 0) opts->SetNumericValue("bonmin.time_limit", timlim);
  int nodelim = intParam(m, PVPAR_MIP_ITERLIM, -1);
  if (nodelim > 0) opts->SetIntegerValue("bonmin.node_limit", nodelim);
  bool cutoff = intParam(m, PVPAR_MIP_USECUTOFF, 0) != 0;
  if (cutoff)
    opts->SetNumericValue("bonmin.cutoff", scale * m.sense * douParam(m, PVPAR_MIP_CUTOFF, 0.0));
  // no options files: a stray bonmin.opt or ipopt.opt in the working folder must not change a
  // solve
  setup.readOptionsString("");
  setup.initialize(problem);
  Bonmin::Bab bb;
  m.inMip = true;
  m.lastcb = {};
  auto t0 = std::chrono::steady_clock::now();
  try {
    bb(setup);
  } catch (Bonmin::TNLPSolver::UnsolvedError* e) {
    // the search throws this error as a pointer to a new object: freeing it is ours
    delete e;
    if (!stop) {
      m.inMip = false;
      return PVERR_SOLVER_FAILED;
    }
  } catch (...) {
    // the search gives up once the evaluations fail after a stop; anything else is a failure
    if (!stop) {
      m.inMip = false;
      throw;
    }
  }
  m.inMip = false;
  m.mipSolved = true;
  m.mipNodes = bb.numNodes();
  m.mipNlpIter = bb.iterationCount();
  m.mipActive = 0;
  double bound = bb.bestBound();
  if (std::fabs(bound) < 1e29) m.mipBound = m.sense * bound / scale;
  if (bb.bestSolution()) {
    const double* bx = bb.bestSolution();
    double f;
    keepIncumbent(m, bx, rows.value(m.m, bx, &f) == 0 ? f : m.sense * bb.bestObj() / scale);
    rows.slacks(m.x.data(), m.slack);
  }
  bool timeHit = timlim > 0 && std::chrono::steady_clock::now() - t0 >= std::chrono::seconds(timlim);
  int st, code = 0;
  switch (bb.mipStatus()) {
    case Bonmin::Bab::FeasibleOptimal:
      st = stop ? PVSTATUS_FEASIBLE : convex ? PVSTATUS_GLOBAL_OPTIMUM : PVSTATUS_LOCAL_OPTIMUM;
      if (stop) code = PVERR_INTERRUPTED;
      // an optimum stands only where the continuous model with the integer columns fixed at
      // the incumbent passes the check of an optimum there (or from there, polished or solved
      // again with them fixed); else the incumbent is the feasible point it is
      if (!stop && m.haveMip) {
        lock.unlock();
        if (!pv::module::checkIncumbent(m)) st = PVSTATUS_FEASIBLE;
      }
      break;
    case Bonmin::Bab::ProvenInfeasible:
      if (stop) {
        st = PVSTATUS_UNFINISHED;
        code = PVERR_INTERRUPTED;
      } else {
        st = cutoff ? PVSTATUS_CUTOFF : convex ? PVSTATUS_INFEASIBLE : PVSTATUS_LOCAL_INFEASIBLE;
      }
      break;
    case Bonmin::Bab::UnboundedOrInfeasible:
      // a claim without a ray: no divergence with the integers fixed was found before the
      // search (nor sought under a cutoff), so the search failed rather than proved anything
      if (stop) {
        st = m.haveMip ? PVSTATUS_FEASIBLE : PVSTATUS_UNFINISHED;
        code = PVERR_INTERRUPTED;
      } else {
        st = PVSTATUS_UNFINISHED;
        code = PVERR_SOLVER_FAILED;
        *unproven = true;
      }
      break;
    default: {
      // a search ended early claims the limit that ended it: the node limit, the library's
      // iteration limit or the caller's iteration limit of its subproblems; any other end (a
      // subproblem the solver gave up on) claims none, and without a point is a failure
      st = m.haveMip ? PVSTATUS_FEASIBLE : PVSTATUS_UNFINISHED;
      int why = bb.model().secondaryStatus();
      bool iterHit = why == 3 || why == 8 || (nodelim > 0 && bb.numNodes() >= nodelim) ||
                     (iterlim > 0 && iterlim < 2147483640);
      code = lp::limitCode(stop, timeHit || why == 4, iterHit);
      if (code == 0 && st == PVSTATUS_UNFINISHED) code = PVERR_SOLVER_FAILED;
      break;
    }
  }
  m.mipstatus = st;
  return pv::module::finishNonlinear(m, st, PVLOC_MIP, code, status);
}

// divergesWithIntegersFixed - true when the continuous relaxation is unbounded and stays so
// with every integer column fixed at a whole number beside the relaxation's last point: a
// point of the model itself from which the objective improves without end. The model's
// types and bounds are restored; its point is the last solve's.
bool divergesWithIntegersFixed(pvModelRec& m) {
  const std::vector<char> types = m.vartype;
  const std::vector<double> lb = m.lb, ub = m.ub;
  std::fill(m.vartype.begin(), m.vartype.end(), 'C');
  int st = PVSTATUS_UNKNOWN;
  bool unbounded = pv::module::solveNonlinear(m, false, &st) == 0 && st == PVSTATUS_UNBOUNDED;
  if (unbounded) {
    // the whole numbers nearest the relaxation's last point, first held to a moderate size
    // (a fixed column of 1e15 defeats the interior-point method), then as they are
    const std::vector<double> last = m.x;
    unbounded = false;
    for (double cap : {1e3, PV_INFINITY}) {
      for (int j = 0; j < m.n; ++j) {
        if (types[j] == 'C') continue;
        double r = std::min(std::max(std::round(last[j]), -cap), cap);
        r = std::min(std::max(r, std::ceil(lb[j])), std::floor(ub[j]));
        m.lb[j] = m.ub[j] = r;
      }
      if ((unbounded = pv::module::solveNonlinear(m, false, &st) == 0 &&
                       st == PVSTATUS_UNBOUNDED))
        break;
    }
  }
  m.vartype = types;
  m.lb = lb;
  m.ub = ub;
  return unbounded;
}

}  // namespace pv::minlp

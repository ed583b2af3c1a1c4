// minlppath.cpp - the order of the mixed-integer nonlinear path's steps (the module's entry
// point). The other paths: lp/lppath.cpp.
#include "api/api.h"
#include "nlp/nlp.h"
#include "minlp/minlppath.h"

namespace pv::minlp {

using api::clearSolution;
using api::intParam;

// Most columns of a model whose failed search is made again as the global search.
constexpr int GLOBAL_AFTER_FAILURE = 50;

// searchMinlp - a mixed-integer quadratic or nonlinear model (the module's entry point).
int searchMinlp(pvModelRec& m, int* status) {
  // 1. a relaxation that diverges with the integers fixed at whole numbers shows a point of the
  // model from which the objective improves without end: unbounded, decided before a search
  // whose nodes would each chase the divergence to the solver's limits (the search also reads
  // such a root as infeasible)
  bool cutoff = intParam(m, PVPAR_MIP_USECUTOFF, 0) != 0;
  if (!cutoff && divergesWithIntegersFixed(m)) {
    m.mipSolved = true;
    m.mipstatus = PVSTATUS_UNBOUNDED;
    return pv::module::finishNonlinear(m, PVSTATUS_UNBOUNDED, PVLOC_MIP, 0, status);
  }
  // 2. the branch and bound over the local solves
  bool unproven = false;
  int code = branchAndBound(m, status, &unproven);
  // 3. a search that failed on its own (not stopped) is made again as the global search, whose
  // boxes branch the integer columns at whole numbers, on a model small enough for it; not
  // where its relaxation ran off (the global search takes such a model without end)
  if (code == PVERR_SOLVER_FAILED && !unproven && !m.stopAsked && m.n <= GLOBAL_AFTER_FAILURE) {
    clearSolution(m);
    code = pv::module::solveGlobal(m, status);
  }
  return code;
}

}  // namespace pv::minlp

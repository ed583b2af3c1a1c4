// modules.cpp - the nonlinear solvers and the integer searches as the rest of the library sees
// them: each call loads its module on first use (a linear model maps neither Ipopt and its
// linear algebra nor Bonmin, Cbc and Cgl; a continuous nonlinear one maps no Bonmin, Cbc or Cgl;
// and every program that links the library starts sooner) and goes on into it. Without its
// module a solve fails with 2026, whose text names the module and the loader's reason.
#include <stdexcept>

#include "global/global.h"
#include "lp/lp.h"
#include "api/api.h"
#include "nlp/nlp.h"

int solveNonlinear(pvModelRec& m, bool global, int* status) {
  const NlModule* t = nlModule();
  return t ? t->solveNonlinear(m, global, status) : moduleMissing(m, status);
}

void fixedNlp(pvModelRec& m) {
  const NlModule* t = nlModule();
  if (!t) throw std::runtime_error("nonlinear module");
  t->fixedNlp(m);
}

bool checkIncumbent(pvModelRec& m) {
  const NlModule* t = nlModule();
  if (!t) throw std::runtime_error("nonlinear module");
  return t->checkIncumbent(m);
}

int solveGlobal(pvModelRec& m, int* status) {
  const NlModule* t = nlModule();
  return t ? t->solveGlobal(m, status) : moduleMissing(m, status);
}

extern "C" {

// PVsolveMIP - solves a mixed-integer linear model: the continuous relaxation first decides
// whether the model is infeasible or unbounded, then branch and cut finds the optimum.
int PVsolveMIP(pvModel model, int* status) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.loaded) return PVERR_NO_MODEL;
  try {
    if (isLinear(m)) {
      const MipModule* t = mipModule();
      return t ? t->solveMip(m, status) : moduleMissing(m, status);
    }
    clearSolution(m);
    if (int row = sideBeyond(m); row != -2) {
      m.mipSolved = true;
      return numericStop(m, row, status);
    }
    return solveMinlp(m, status);
  } catch (const std::bad_alloc&) {
    m.inMip = false;
    return PVERR_OUT_OF_MEMORY;
  } catch (...) {
    m.inMip = false;
    return PVERR_SOLVER_FAILED;
  }
}

// PVsolveGOP - the global search: Clp or Cbc for linear models, otherwise a spatial branch and
// bound, integer columns branched as integers (status 1 once its bound meets the incumbent
// within the optimality tolerance).
int PVsolveGOP(pvModel model, int* status) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.loaded) return PVERR_NO_MODEL;
  bool integers = false;
  for (char t : m.vartype) integers = integers || t != 'C';
  bool linear = !m.nonlinear && m.quad.empty();
  if (linear) {
    // the search's counts are the global search's own: iterations and branches
    int code = !integers ? PVoptimize(model, 0, status) : PVsolveMIP(model, status);
    m.gopIter = m.mipSolved ? m.mipSimIter + m.mipNlpIter : m.simIter + m.barIter;
    m.gopBranches = m.mipSolved ? m.mipNodes : 0;
    return code;
  }
  try {
    clearSolution(m);
    if (int row = sideBeyond(m); row != -2) return numericStop(m, row, status);
    return solveGlobal(m, status);
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

}  // extern "C"

// modules.cpp - PVsolveMIP and PVsolveGOP, which pick a path by the model's linearity and go on
// into the module that holds it, loaded on first use (a linear model maps neither Ipopt and its
// linear algebra nor Bonmin, Cbc and Cgl; a continuous nonlinear one maps no Bonmin, Cbc or Cgl;
// and every program that links the library starts sooner). Without its module a solve fails
// with 2026, whose text names the module and the loader's reason.
#include "lp/lp.h"
#include "api/api.h"

using pv::api::clearSolution;
using pv::api::mipModule;
using pv::api::moduleMissing;
using pv::api::validModel;

extern "C" {

// PVsolveMIP - solves a mixed-integer linear model: the continuous relaxation first decides
// whether the model is infeasible or unbounded, then branch and cut finds the optimum.
int PVsolveMIP(pvModel model, int* status) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!m.loaded) return PVERR_NO_MODEL;
  try {
    if (pv::lp::isLinear(m)) {
      const MipModule* t = mipModule();
      return t ? t->solveMip(m, status) : moduleMissing(m, status);
    }
    clearSolution(m);
    if (int row = pv::lp::sideBeyond(m); row != -2) {
      m.mipSolved = true;
      return pv::lp::numericStop(m, row, status);
    }
    return pv::module::solveMinlp(m, status);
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
    if (int row = pv::lp::sideBeyond(m); row != -2) return pv::lp::numericStop(m, row, status);
    return pv::module::solveGlobal(m, status);
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

}  // extern "C"

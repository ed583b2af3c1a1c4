// results.cpp - the getters of a solve's results.
#include <algorithm>
#include <vector>

#include "api/api.h"
#include "nlp/nlp.h"
#include "lp/lp.h"

namespace pv::dispatch {

using api::validModel;

namespace {

// giveArray - one of the model's result arrays to out (when given), once the model has it.
int giveArray(pvModel model, bool pvModelRec::*have, std::vector<double> pvModelRec::*array,
              double* out) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (!(model->*have)) return PVERR_NO_SOLUTION;
  if (out) std::copy((model->*array).begin(), (model->*array).end(), out);
  return 0;
}

}  // namespace

}  // namespace pv::dispatch

using pv::api::validModel;

using pv::dispatch::giveArray;

extern "C" {

// PVgetSolutionStatus - the status of the last solve.
int PVgetSolutionStatus(pvModel model, int* status) {
  if (!validModel(model) || !status) return PVERR_BAD_ARGUMENT;
  *status = model->status;
  return 0;
}

// PVgetMIPSolutionStatus - the status of the last integer solve.
int PVgetMIPSolutionStatus(pvModel model, int* status) {
  if (!validModel(model) || !status) return PVERR_BAD_ARGUMENT;
  *status = model->mipSolved ? model->mipstatus : model->status;
  return 0;
}

// PVgetPrimalSolution - the column values of the last point.
int PVgetPrimalSolution(pvModel model, double* values) {
  return giveArray(model, &pvModelRec::havePoint, &pvModelRec::x, values);
}

// PVgetSlacks - right-hand side minus activity of every row at the last point.
int PVgetSlacks(pvModel model, double* slacks) {
  return giveArray(model, &pvModelRec::havePoint, &pvModelRec::slack, slacks);
}

// PVgetDualSolution - change of the optimal objective per unit of each right-hand side.
int PVgetDualSolution(pvModel model, double* duals) {
  return giveArray(model, &pvModelRec::haveDual, &pvModelRec::dual, duals);
}

// PVgetReducedCosts - change of the objective per unit of each column.
int PVgetReducedCosts(pvModel model, double* reduced) {
  return giveArray(model, &pvModelRec::haveDual, &pvModelRec::rc, reduced);
}

// PVgetMIPSolution - objective and column values of the incumbent.
int PVgetMIPSolution(pvModel model, double* objective, double* values) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (!model->haveMip) return PVERR_NO_SOLUTION;
  if (objective) *objective = model->mipobj;
  if (values) std::copy(model->mipx.begin(), model->mipx.end(), values);
  return 0;
}

// PVgetMIPSlacks - slacks of the incumbent.
int PVgetMIPSlacks(pvModel model, double* slacks) {
  return giveArray(model, &pvModelRec::haveMip, &pvModelRec::slack, slacks);
}

// PVgetDualMIPsolution - duals and reduced costs of the LP with the integers fixed at the
// incumbent (solved once, on first request); PVERR_NO_SOLUTION where the nonlinear ones do not
// pass the check of an optimum at the incumbent.
int PVgetDualMIPsolution(pvModel model, double* duals, double* reduced) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (!model->haveMip) return PVERR_NO_SOLUTION;
  try {
    if (!model->mipDualDone) {
      if (pv::lp::isLinear(*model)) pv::lp::fixedLp(*model);
      else pv::module::fixedNlp(*model);
    }
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
  if (!model->mipDualOk) return PVERR_NO_SOLUTION;
  if (duals) std::copy(model->mipdual.begin(), model->mipdual.end(), duals);
  if (reduced) std::copy(model->miprc.begin(), model->miprc.end(), reduced);
  return 0;
}

// PVgetCurrentMIPSolutionInfo - the incumbent's objective (1e30 when none) and values; also
// callable from the call-back during the search.
int PVgetCurrentMIPSolutionInfo(pvModel model, double* objective, double* values) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (!model->mipSolved && !model->inMip) return PVERR_NO_SOLUTION;
  if (objective) *objective = model->haveMip ? model->mipobj : model->mipBest;
  if (values && !model->mipx.empty()) std::copy(model->mipx.begin(), model->mipx.end(), values);
  return 0;
}

}  // extern "C"

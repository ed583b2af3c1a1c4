// nlentry.cpp - the nonlinear module's table of entry points.
#include "api/api.h"
#include "global/global.h"
#include "nlp/nlp.h"

// Exported with C linkage and default visibility, so the symbol can be looked up by its unmangled
// name.
extern "C" __attribute__((visibility("default"))) const NlModule* pvNonlinearModule() {
  // Built once, on the first call; the two sizes lead, then the entry points in NlModule's field
  // order.
  static const NlModule table{sizeof(pvModelRec), sizeof(NlModule),
                              pv::nlp::solveNonlinear, pv::nlp::fixedNlp, pv::nlp::checkIncumbent,
                              pv::global::solveGlobal, pv::nlp::nlpMutex, pv::nlp::refuseNonconvex,
                              pv::nlp::nlpBounds, pv::nlp::quietNlpOptions, pv::nlp::nlpTolerances,
                              pv::nlp::nlpObjectiveScale, pv::nlp::rowScaling,
                              pv::nlp::finishNonlinear};
  // The table is static, so every call returns the same pointer, valid for the program's lifetime.
  return &table;
}

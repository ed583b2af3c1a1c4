// nlentry.cpp - the nonlinear module's table of entry points.
#include "api/api.h"
#include "global/global.h"
#include "nlp/nlp.h"

extern "C" __attribute__((visibility("default"))) const NlModule* pvNonlinearModule() {
  static const NlModule table{sizeof(pvModelRec), sizeof(NlModule), solveNonlinear, fixedNlp,
                              checkIncumbent,
                              pv::global::solveGlobal, nlpMutex, refuseNonconvex, nlpBounds, quietNlpOptions,
                              nlpTolerances, nlpObjectiveScale, rowScaling, finishNonlinear};
  return &table;
}

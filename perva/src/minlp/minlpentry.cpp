// minlpentry.cpp - the mixed-integer nonlinear module's table of entry points, and the parts of
// the interior-point path that its search shares, taken from the nonlinear module: the same
// lock over the process's interior-point solves, and the same view of the model.
#include <stdexcept>

#include "api/api.h"
#include "nlp/nlp.h"

extern "C" __attribute__((visibility("default"))) const MinlpModule* pvMinlpModule() {
  static const MinlpModule table{sizeof(pvModelRec), sizeof(MinlpModule), searchMinlp};
  return &table;
}

namespace {

// nl - the nonlinear module's table; the search does not start without it.
const NlModule& nl() {
  const NlModule* t = nlModule();
  if (!t) throw std::runtime_error("nonlinear module");
  return *t;
}

}  // namespace

std::mutex& nlpMutex() { return nl().nlpMutex(); }

bool refuseNonconvex(pvModelRec& m, int* status) { return nl().refuseNonconvex(m, status); }

void nlpBounds(const pvModelRec& m, double* xl, double* xu, double* gl, double* gu,
               BoundRows* taken) {
  nl().nlpBounds(m, xl, xu, gl, gu, taken);
}

void quietNlpOptions(Ipopt::OptionsList& opts) { nl().quietNlpOptions(opts); }

void nlpTolerances(const pvModelRec& m, Ipopt::OptionsList& opts) {
  nl().nlpTolerances(m, opts);
}

double nlpObjectiveScale(NlpRows& rows, const std::vector<double>& x0, const double* cols) {
  return nl().nlpObjectiveScale(rows, x0, cols);
}

bool rowScaling(const pvModelRec& m, double& objScaling, bool& useX, bool& useG, int rows,
                double* scales) {
  return nl().rowScaling(m, objScaling, useX, useG, rows, scales);
}

int finishNonlinear(pvModelRec& m, int st, int location, int code, int* status) {
  return nl().finishNonlinear(m, st, location, code, status);
}

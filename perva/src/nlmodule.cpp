// nlmodule.cpp - the nonlinear solvers as the rest of the library sees them: each call loads
// the nonlinear module on first use (a linear or integer model never maps Ipopt, Bonmin and
// their linear algebra, and every program that links the library starts sooner) and goes on
// into it. Without the module a nonlinear solve fails with 2014.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "nlmodule.h"
#include "nlp.h"

namespace {

// moduleTable - the module's entry points, loaded once from beside this library; null when it
// cannot be loaded.
const NlModule* moduleTable() {
  static const NlModule* const table = []() -> const NlModule* {
    std::string path = NL_MODULE_FILE;
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&moduleTable), &self) && self.dli_fname) {
      std::string file = self.dli_fname;
      size_t slash = file.rfind('/');
      if (slash != std::string::npos) path = file.substr(0, slash + 1) + path;
    }
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) h = dlopen(NL_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    auto entry = reinterpret_cast<const NlModule* (*)()>(dlsym(h, "pvNonlinearModule"));
    const NlModule* t = entry ? entry() : nullptr;
    return t && t->recordSize == sizeof(pvModelRec) ? t : nullptr;
  }();
  return table;
}

// missing - the outcome of a nonlinear solve without the module.
int missing(pvModelRec& m, int* status) {
  setStatus(m, PVSTATUS_UNKNOWN);
  if (status) *status = PVSTATUS_UNKNOWN;
  return PVERR_SOLVER_FAILED;
}

}  // namespace

int solveNonlinear(pvModelRec& m, bool global, int* status) {
  const NlModule* t = moduleTable();
  return t ? t->solveNonlinear(m, global, status) : missing(m, status);
}

int solveMinlp(pvModelRec& m, int* status) {
  const NlModule* t = moduleTable();
  return t ? t->solveMinlp(m, status) : missing(m, status);
}

void fixedNlp(pvModelRec& m) {
  const NlModule* t = moduleTable();
  if (!t) throw std::runtime_error("nonlinear module");
  t->fixedNlp(m);
}

int solveGlobal(pvModelRec& m, int* status) {
  const NlModule* t = moduleTable();
  return t ? t->solveGlobal(m, status) : missing(m, status);
}

extern "C" {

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
    return solveGlobal(m, status);
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

}  // extern "C"

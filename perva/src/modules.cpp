// modules.cpp - the nonlinear solvers and the integer search as the rest of the library sees
// them: each call loads its module on first use (a linear model maps neither Ipopt, Bonmin and
// their linear algebra nor Cbc and Cgl, and every program that links the library starts sooner)
// and goes on into it. Without its module a solve fails with 2014.
#include <dlfcn.h>

#include <stdexcept>

#include "lpsolve.h"
#include "modload.h"
#include "modules.h"
#include "nlp.h"

namespace {

// moduleTable - a module's table of entry points, loaded from beside this library; null when it
// cannot be loaded or was built for another form of the model record.
template <class Table>
const Table* moduleTable(const char* file, const char* entry) {
  void* h = openBeside(file, reinterpret_cast<void*>(&moduleTable<Table>));
  if (!h) return nullptr;
  auto get = reinterpret_cast<const Table* (*)()>(dlsym(h, entry));
  const Table* t = get ? get() : nullptr;
  return t && t->recordSize == sizeof(pvModelRec) ? t : nullptr;
}

const NlModule* nlTable() {
  static const NlModule* const table = moduleTable<NlModule>(NL_MODULE_FILE, "pvNonlinearModule");
  return table;
}

const MipModule* mipTable() {
  static const MipModule* const table = moduleTable<MipModule>(MIP_MODULE_FILE, "pvMipModule");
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
  const NlModule* t = nlTable();
  return t ? t->solveNonlinear(m, global, status) : missing(m, status);
}

int solveMinlp(pvModelRec& m, int* status) {
  const NlModule* t = nlTable();
  return t ? t->solveMinlp(m, status) : missing(m, status);
}

void fixedNlp(pvModelRec& m) {
  const NlModule* t = nlTable();
  if (!t) throw std::runtime_error("nonlinear module");
  t->fixedNlp(m);
}

int solveGlobal(pvModelRec& m, int* status) {
  const NlModule* t = nlTable();
  return t ? t->solveGlobal(m, status) : missing(m, status);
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
      const MipModule* t = mipTable();
      return t ? t->solveMip(m, status) : missing(m, status);
    }
    clearSolution(m);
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
    return solveGlobal(m, status);
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

}  // extern "C"

// nlmodule.h - the entry points of the nonlinear module (Ipopt, Bonmin and the global search),
// a library of its own that the solver library loads the first time a model needs it.
#pragma once
#include <cstddef>

#include "model.h"

struct NlModule {
  size_t recordSize;  // sizeof(pvModelRec) as the module was built: a stale module is refused
  int (*solveNonlinear)(pvModelRec& m, bool global, int* status);
  int (*solveMinlp)(pvModelRec& m, int* status);
  void (*fixedNlp)(pvModelRec& m);
  int (*solveGlobal)(pvModelRec& m, int* status);
};

// The module's one exported symbol: its table of entry points.
extern "C" const NlModule* pvNonlinearModule();

// The file name of the module, looked for beside the solver library.
constexpr const char* NL_MODULE_FILE = "libperva_nl.so";

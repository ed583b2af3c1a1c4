// modules.h - the entry points of the solver library's modules, libraries of their own that it
// loads the first time a model needs them: the nonlinear solvers (Ipopt, Bonmin and the global
// search) and the integer search (Cbc and Cgl).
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

struct MipModule {
  size_t recordSize;
  int (*solveMip)(pvModelRec& m, int* status);
};

// Each module's one exported symbol: its table of entry points.
extern "C" const NlModule* pvNonlinearModule();
extern "C" const MipModule* pvMipModule();

// The modules' file names, looked for beside the solver library.
constexpr const char* NL_MODULE_FILE = "libperva_nl.so";
constexpr const char* MIP_MODULE_FILE = "libperva_mip.so";

// solveMip - PVsolveMIP for a linear model, in the integer module.
int solveMip(pvModelRec& m, int* status);

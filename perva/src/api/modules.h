// modules.h - the entry points of the solver library's modules, libraries of their own that it
// loads the first time a model needs them: the nonlinear solvers (Ipopt and the global search),
// the mixed-integer nonlinear search (Bonmin, with Cbc and Cgl) and the integer search (Cbc and
// Cgl).
#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "api/model.h"

namespace Ipopt {
class OptionsList;
}
class NlpRows;
struct BoundRows;

struct NlModule {
  // sizeof(pvModelRec) and of this table as the module was built: a stale module is refused
  size_t recordSize, tableSize;
  int (*solveNonlinear)(pvModelRec& m, bool global, int* status);
  void (*fixedNlp)(pvModelRec& m);
  bool (*checkIncumbent)(pvModelRec& m);
  int (*solveGlobal)(pvModelRec& m, int* status);
  // what the mixed-integer nonlinear search shares with the interior-point path (nlp.h): one
  // lock over the process's interior-point solves, and the same view of the model
  std::mutex& (*nlpMutex)();
  bool (*refuseNonconvex)(pvModelRec& m, int* status);
  void (*nlpBounds)(const pvModelRec& m, double* xl, double* xu, double* gl, double* gu,
                    BoundRows* taken);
  void (*quietNlpOptions)(Ipopt::OptionsList& opts);
  void (*nlpTolerances)(const pvModelRec& m, Ipopt::OptionsList& opts);
  double (*nlpObjectiveScale)(NlpRows& rows, const std::vector<double>& x0, const double* cols);
  bool (*rowScaling)(const pvModelRec& m, double& objScaling, bool& useX, bool& useG, int rows,
                     double* scales);
  int (*finishNonlinear)(pvModelRec& m, int st, int location, int code, int* status);
};

struct MinlpModule {
  size_t recordSize, tableSize;
  int (*solveMinlp)(pvModelRec& m, int* status);
};

struct MipModule {
  size_t recordSize, tableSize;
  int (*solveMip)(pvModelRec& m, int* status);
};

// Each module's one exported symbol: its table of entry points.
extern "C" const NlModule* pvNonlinearModule();
extern "C" const MinlpModule* pvMinlpModule();
extern "C" const MipModule* pvMipModule();

// The modules' file names, looked for beside the solver library.
constexpr const char* NL_MODULE_FILE = "libperva_nl.so";
constexpr const char* MINLP_MODULE_FILE = "libperva_minlp.so";
constexpr const char* MIP_MODULE_FILE = "libperva_mip.so";

// The modules' tables, each loaded on first use (modtables.cpp); null where the module cannot
// be loaded.
const NlModule* nlModule();
const MinlpModule* minlpModule();
const MipModule* mipModule();

// moduleMissing - the outcome of a solve whose module cannot be loaded: status unknown, 2026.
int moduleMissing(pvModelRec& m, int* status);
// moduleLoadError - which module could not be loaded last, and why; empty when none failed.
std::string moduleLoadError();

// solveMip - PVsolveMIP for a linear model, in the integer module.
int solveMip(pvModelRec& m, int* status);

// solveMinlp - PVsolveMIP for a mixed-integer quadratic or nonlinear model.
int solveMinlp(pvModelRec& m, int* status);

// searchMinlp - solveMinlp in the mixed-integer nonlinear module.
int searchMinlp(pvModelRec& m, int* status);

// api.h - what the api room offers the others: the records behind the environment and model
// handles, and the module interface.
#pragma once
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "../ops/tavops.h"
#include "perva.h"

namespace pv::api {

struct ParamSet {
  std::unordered_map<int, int> ints;
  std::unordered_map<int, double> dous;
};

}  // namespace pv::api

struct pvModelRec;

struct pvEnvRec {
  uint32_t magic;
  pv::api::ParamSet params;
  std::vector<pvModelRec*> models;  // live models; they lose the environment when it goes
};

namespace pv::api {

// The work vectors of rowHessian: the position of each column in the row's pattern (-1
// outside it), per node whether it depends on a column, first partials, adjoints, tangents
// and second-order adjoints per colour, and the accumulated Hessian products.
struct HessScratch {
  std::vector<int> pos;
  std::vector<char> live;
  std::vector<double> pd, adj, dot, adot, acc, args;
};

// One quadratic term of a row: (row, col1, col2, value); row -1 is the objective.
struct QTerm {
  int row, c1, c2;
  double v;
};

// quadValue - the value of one quadratic term at x (half of v for a square).
inline double quadValue(const QTerm& q, const double* x) {
  return (q.c1 == q.c2 ? 0.5 : 1.0) * q.v * x[q.c1] * x[q.c2];
}

// objectiveScale - the power of two (exact in binary) by which the solvers take an objective
// whose largest coefficient (or derivative) of c lies below 1e-2, bringing that one between 1
// and 2: the solvers' dual tolerances are absolute (1e-7 in the simplex, 1e-8 in the
// interior-point solver) and take a whole objective below them for zero, its optimum for any
// feasible point. An objective of zero (a feasibility model) and large ones stay as they are.
inline double objectiveScale(const double* c, int n) {
  double big = 0;
  for (int j = 0; j < n; ++j)
    if (std::isfinite(c[j])) big = std::max(big, std::fabs(c[j]));
  if (big == 0 || big >= 1e-2) return 1;
  return std::ldexp(1.0, std::min(-std::ilogb(big), 1000));  // (no overflow below the normal range)
}

// scaleObjective - c multiplied by its objectiveScale, which it returns.
inline double scaleObjective(std::vector<double>& c) {
  const double scale = objectiveScale(c.data(), (int)c.size());
  for (double& a : c) a *= scale;
  return scale;
}

// addQuadGradient - adds the first derivatives of one quadratic term at x to grad.
inline void addQuadGradient(const QTerm& q, const double* x, double* grad) {
  if (q.c1 == q.c2) {
    grad[q.c1] += q.v * x[q.c1];
  } else {
    grad[q.c1] += q.v * x[q.c2];
    grad[q.c2] += q.v * x[q.c1];
  }
}

}  // namespace pv::api

struct pvModelRec {
  uint32_t magic;
  pvEnvRec* env;
  pv::api::ParamSet params;

  // dimensions and data
  bool loaded = false;
  int n = 0, m = 0;
  int sense = 1;  // 1 minimise, -1 maximise
  double objconst = 0;
  std::vector<double> obj;            // n (empty while a simplex solve holds the only copy)
  std::vector<double> rhs;            // m
  std::vector<double> rhsRoom;        // m: how far each side may be from the one its decimals
                                      // give, by the loader's sums of constants (absent: none)
  std::vector<char> contype;          // m: 'G' 'L' 'E'
  std::vector<int> colbeg;            // n + 1, linear matrix
  std::vector<int> rowind;            // (empty while a simplex solve holds the only copy)
  std::vector<double> val;
  bool matrixLent = false;            // rowind and val are with the simplex (ModelLoan),
  bool boundsLent = false;            // lb and ub,
  bool objLent = false;               // obj
  std::vector<double> lb, ub;         // n (likewise)
  std::vector<char> vartype;          // n: 'C' 'I' 'B'
  std::vector<pv::api::QTerm> quad;   // grouped by row, objective first
  std::vector<int> nlbeg, nlrow;      // nonlinear pattern in the constraints, column-wise
  std::vector<int> nlobj;             // columns nonlinear in the objective
  std::vector<char> nlconflag;        // m: row has a nonlinear or quadratic part
  bool nonlinear = false;             // some row has a nonlinear remainder

  // the instruction lists of the rows with a nonlinear part, for evaluation and writing; every
  // other row has length 0 here and is read from the matrix and the quadratic terms
  std::vector<int> code;
  std::vector<double> numbers;
  std::vector<int> rowbeg, rowlen;    // m + 1 entries: the objective last
  std::vector<double> start;          // starting point
  tavops::EvalScratch scratch;        // evaluation scratch, reused
  unsigned long evalCount = 0;        // evaluations into scratch so far (evalRow)
  int scratchRow = -3;                // the row scratch holds (-1 the objective, -3 none)

  // names
  std::string title, objname, rhsname, rngname, bndname;
  std::vector<std::string> rownames, colnames;

  // call-backs
  pvCallback cb = nullptr;
  void* cbdata = nullptr;
  pvUserFunc userfn = nullptr;
  void* userdata = nullptr;
  std::chrono::steady_clock::time_point lastcb{};
  bool stopAsked = false;             // the call-back asked to stop during this solve
  // start of the integer search, from which its time limit counts over all of its searches
  std::chrono::steady_clock::time_point mipStart{};

  // load progress
  double loadProgress = 0;
  int loadNz = 0, loadNlNz = 0, loadNlRows = 0, loadNlVars = 0;

  // solution
  int status = PVSTATUS_UNLOADED;
  int mipstatus = PVSTATUS_UNLOADED;
  bool havePoint = false, haveDual = false, haveMip = false, mipSolved = false;
  std::vector<double> x, slack, dual, rc;
  double objval = 0;
  std::vector<double> mipx;
  double mipobj = 0;
  bool mipDualDone = false;
  bool mipDualOk = false;    // the duals of the fixed-integer solve passed their check
  std::vector<double> mipdual, miprc;
  double infeas = 0;
  int simIter = 0, barIter = 0, mipSimIter = 0, mipNodes = 0, mipActive = 0;
  double mipBest = PV_INFINITY, mipBound = PV_INFINITY;
  bool inMip = false;
  bool stallEnds = false;             // the integer search ends when it stalls, however wide
  int nlpIter = 0, mipNlpIter = 0;     // interior-point iterations (local solve, search)
  double msBest = PV_INFINITY;        // multistart: best objective, starts made
  int msStarts = 0;
  bool convexProven = false;          // the last nonlinear solve was of a convex model
  bool convexKnown = false;           // the global search proved it convex for the next solve
  int gopBranches = 0, gopIter = 0;   // global search counts: boxes, iterations, waiting boxes
  int gopActive = 0;
  double gopBest = PV_INFINITY, gopBound = -PV_INFINITY;  // incumbent and bound (own sense)
  bool gopRan = false;                // the last global search was the branch and bound
  std::vector<double> nlpLambda;      // multipliers of the last nonlinear solve (internal)
  pv::api::HessScratch hess;          // rowHessian's work vectors, reused

  // ranges and diagnosis
  std::vector<unsigned char> basis;            // optimal basis of the last LP (columns, rows)
  double lpScale = 1;                          // the scale of its right-hand sides and bounds
  std::vector<int> iisRows, iisCols, iisKind;  // the set found, sufficient members first
  int iisSufRows = 0, iisSufCols = 0;
  bool iisFound = false, iusFound = false;

  // errors
  int errorRow = -2;
  int fileLine = 0;
  std::string fileText;
};

namespace pv::api {

constexpr uint32_t ENV_MAGIC = 0x50564556u;
constexpr uint32_t MODEL_MAGIC = 0x50564d44u;

inline bool validEnv(pvEnv e) { return e && e->magic == ENV_MAGIC; }
inline bool validModel(pvModel m) { return m && m->magic == MODEL_MAGIC; }
// matrixHeld - true when the model's matrix, bounds and objective are at hand (no solve holds
// them).
inline bool matrixHeld(const pvModelRec& m) { return !m.matrixLent && !m.boundsLent && !m.objLent; }

// Parameter lookup: the model value, else the environment value, else the default.
// roomyHeap - keeps some room at the top of the process heap: the interior-point iterations and
// the branch and cut's hot starts allocate and free large work arrays on every step, and a heap
// trimmed after each of them costs a kernel call and fresh pages every time.
void roomyHeap();

int intParam(const pvModelRec& m, int id, int dflt);
double douParam(const pvModelRec& m, int id, double dflt);

// Clears results, keeps data.
void clearSolution(pvModelRec& m);
// Clears everything loaded into the model.
void clearModel(pvModelRec& m);
// Calls the progress call-back (throttled unless forced); true when it asks to stop, and from
// then on until the next solve starts.
bool callBack(pvModelRec& m, int location, bool force);
// The last progress report of a solve with its outcome st and code; a stop asked at any time of
// the solve makes the outcome interrupted. Returns the code.
int endSolve(pvModelRec& m, int location, int& st, int code);
// Objective value of x (linear and quadratic parts).
double objectiveAt(const pvModelRec& m, const double* x);
// Row activities a.x (linear and quadratic) of every constraint into act.
void activities(const pvModelRec& m, const double* x, std::vector<double>& act);
// Stores the status in the model and in its parameter 21.
void setStatus(pvModelRec& m, int status);
// Keeps an integer search's incumbent x with objective obj, also as the model's point (the
// caller fills in the slacks).
void keepIncumbent(pvModelRec& m, const double* x, double obj);

}  // namespace pv::api

// The entry points of the solver library's modules, libraries of their own that it
// loads the first time a model needs them: the nonlinear solvers (Ipopt and the global search),
// the mixed-integer nonlinear search (Bonmin, with Cbc and Cgl) and the integer search (Cbc and
// Cgl), and their loader (modtables.cpp).

namespace Ipopt {
class OptionsList;
}
namespace pv::nlp {
class NlpRows;
struct BoundRows;
}  // namespace pv::nlp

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
                    pv::nlp::BoundRows* taken);
  void (*quietNlpOptions)(Ipopt::OptionsList& opts);
  void (*nlpTolerances)(const pvModelRec& m, Ipopt::OptionsList& opts);
  double (*nlpObjectiveScale)(pv::nlp::NlpRows& rows, const std::vector<double>& x0,
                              const double* cols);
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

namespace pv::api {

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

}  // namespace pv::api


// The trampolines: functions of the modules reached through their tables, each loading its
// module on first use (modtables.cpp). The solve paths call a module's function by these
// wherever the module may not be their own.
namespace pv::module {

// In the nonlinear module: a missing module makes a solve fail with 2026 and a step throw.
int solveNonlinear(pvModelRec& m, bool global, int* status);
void fixedNlp(pvModelRec& m);
bool checkIncumbent(pvModelRec& m);
int solveGlobal(pvModelRec& m, int* status);

// solveMinlp - PVsolveMIP for a mixed-integer quadratic or nonlinear model, in the
// mixed-integer nonlinear module (which takes the nonlinear one's interior-point path too).
int solveMinlp(pvModelRec& m, int* status);

// What the mixed-integer nonlinear search shares with the interior-point path, from the
// nonlinear module (nlp.h): the same lock over the process's interior-point solves, and the
// same view of the model. Without the module they throw.
std::mutex& nlpMutex();
bool refuseNonconvex(pvModelRec& m, int* status);
void nlpBounds(const pvModelRec& m, double* xl, double* xu, double* gl, double* gu,
               nlp::BoundRows* taken = nullptr);
void quietNlpOptions(Ipopt::OptionsList& opts);
void nlpTolerances(const pvModelRec& m, Ipopt::OptionsList& opts);
double nlpObjectiveScale(nlp::NlpRows& rows, const std::vector<double>& x0,
                         const double* cols = nullptr);
bool rowScaling(const pvModelRec& m, double& objScaling, bool& useX, bool& useG, int rows,
                double* scales);
int finishNonlinear(pvModelRec& m, int st, int location, int code, int* status);

}  // namespace pv::module

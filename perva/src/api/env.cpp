// env.cpp - environments, models, parameters, call-backs and error texts.
#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>

#include "api/api.h"

namespace pv::api {

namespace {

struct ErrText {
  int code;
  const char* text;
};

constexpr ErrText ERRORS[] = {
    {0, "No error."},
    {PVERR_OUT_OF_MEMORY, "Out of memory."},
    {PVERR_CANNOT_OPEN, "Unable to open file."},
    {PVERR_BAD_ARGUMENT, "Invalid argument: bad handle, index, count or type."},
    {PVERR_BAD_PARAMETER, "Unknown parameter id."},
    {PVERR_NO_MODEL, "No model has been loaded."},
    {PVERR_NO_SOLUTION, "No solution is available."},
    {PVERR_BAD_CODE, "Malformed instruction list."},
    {PVERR_UNSUPPORTED_OPCODE, "Unsupported instruction code."},
    {PVERR_NOT_LINEAR, "The model is not linear; this solver handles linear models only."},
    {PVERR_MPS_SYNTAX, "Syntax error in model file."},
    {PVERR_CANNOT_WRITE, "Unable to write file."},
    {PVERR_NONLINEAR_MPS, "A nonlinear model cannot be written in MPS form."},
    {PVERR_CANNOT_READ, "Unable to read file."},
    {PVERR_SOLVER_FAILED, "The solver failed."},
    {PVERR_BAD_INFO_ITEM, "The information item is not available."},
    {PVERR_INTERRUPTED, "Interrupted by the call-back."},
    {PVERR_TIME_LIMIT, "Time limit reached."},
    {PVERR_NOT_CONVEX, "Quadratic model is not convex."},
    {PVERR_NUMERIC, "Numeric error in an instruction."},
    {PVERR_ITERATION_LIMIT, "Iteration limit reached."},
    {PVERR_LARGE_BOUND, "The model's bounds or right-hand sides are too large for the solver."},
    {PVERR_WHOLE_RANGE, "The model's integer variables would pass 2^53, too large to keep whole."},
    {PVERR_MODULE_LOAD, "A solver module could not be loaded."},
};

bool validParamId(int id) { return id > 0 && id < 10000; }

template <class T>
// lookup - the stored value of id, if any.
bool lookup(const std::unordered_map<int, T>& map, int id, T& out) {
  auto it = map.find(id);
  if (it == map.end()) return false;
  out = it->second;
  return true;
}

// setting - the model's setting of id, else its environment's, if either has one.
template <class T>
bool setting(const pvModelRec& m, std::unordered_map<int, T> ParamSet::*map, int id, T& out) {
  return lookup(m.params.*map, id, out) || (m.env && lookup(m.env->params.*map, id, out));
}

// storeInt / storeDou - a parameter setting into p; setting the cutoff also switches it on.
int storeInt(ParamSet& p, int id, int value) {
  if (!validParamId(id)) return PVERR_BAD_PARAMETER;
  p.ints[id] = value;
  return 0;
}

int storeDou(ParamSet& p, int id, double value) {
  if (!validParamId(id)) return PVERR_BAD_PARAMETER;
  p.dous[id] = value;
  if (id == PVPAR_MIP_CUTOFF) p.ints[PVPAR_MIP_USECUTOFF] = 1;
  return 0;
}

// release - empties the vectors and gives their memory back: a model's arrays are large, and
// the next load or solve needs the room.
template <class... V>
void release(V&... v) {
  ((v = V()), ...);
}

}  // namespace

// intParam - the effective integer parameter: the model's, else the environment's, else dflt.
int intParam(const pvModelRec& m, int id, int dflt) {
  int v;
  return setting(m, &ParamSet::ints, id, v) ? v : dflt;
}

// douParam - the effective real parameter (an integer setting counts too).
double douParam(const pvModelRec& m, int id, double dflt) {
  double d;
  int v;
  if (lookup(m.params.dous, id, d)) return d;
  if (lookup(m.params.ints, id, v)) return v;
  if (m.env && lookup(m.env->params.dous, id, d)) return d;
  if (m.env && lookup(m.env->params.ints, id, v)) return v;
  return dflt;
}

// setStatus - the status of the last solve, also as model parameter 21.
void setStatus(pvModelRec& m, int status) {
  m.status = status;
  m.params.ints[PVPAR_STATUS] = status;
}

// keepIncumbent - the incumbent as the model's integer solution and its current point.
void keepIncumbent(pvModelRec& m, const double* x, double obj) {
  m.mipx.assign(x, x + m.n);
  m.mipobj = obj;
  m.mipBest = obj;
  m.haveMip = true;
  m.x = m.mipx;
  m.havePoint = true;
  m.objval = obj;
  m.infeas = 0;
}

// clearSolution - forgets every result; the loaded data stays.
void clearSolution(pvModelRec& m) {
  m.status = m.mipstatus = PVSTATUS_UNLOADED;
  m.stopAsked = false;
  m.havePoint = m.haveDual = m.haveMip = m.mipSolved = m.mipDualDone = m.mipDualOk = false;
  release(m.x, m.slack, m.dual, m.rc, m.mipx, m.mipdual, m.miprc, m.nlpLambda);
  m.objval = m.mipobj = m.infeas = 0;
  m.simIter = m.barIter = m.mipSimIter = m.mipNodes = m.mipActive = 0;
  m.mipBest = m.mipBound = PV_INFINITY;
  m.errorRow = -2;
  m.nlpIter = m.mipNlpIter = m.msStarts = m.gopBranches = m.gopIter = m.gopActive = 0;
  m.gopRan = false;
  m.msBest = PV_INFINITY;
  m.convexProven = false;
  m.iisRows.clear(); m.iisCols.clear(); m.iisKind.clear();
  m.iisSufRows = m.iisSufCols = 0;
  m.iisFound = m.iusFound = false;
  m.basis.clear();
}

// clearModel - forgets the loaded data and every result.
void clearModel(pvModelRec& m) {
  clearSolution(m);
  m.loaded = false;
  m.n = m.m = 0;
  m.sense = 1;
  m.objconst = 0;
  release(m.obj, m.rhs, m.rhsRoom, m.contype, m.rowind, m.val, m.lb, m.ub, m.vartype, m.quad, m.nlrow,
          m.nlobj, m.nlconflag, m.code, m.numbers, m.rowbeg, m.rowlen, m.start, m.rownames,
          m.colnames);
  m.colbeg.assign(1, 0);
  m.nlbeg.assign(1, 0);
  m.nonlinear = false;
  m.title.clear(); m.objname.clear(); m.rhsname.clear(); m.rngname.clear(); m.bndname.clear();
}

// callBack - calls the progress call-back, at most every 50 ms unless forced; true when it
// asks to stop. A stop once asked holds for the rest of the solve, so that a request made in a
// phase that cannot be cut short is acted on at the next chance and never lost.
bool callBack(pvModelRec& m, int location, bool force) {
  if (!m.cb) return m.stopAsked;
  auto now = std::chrono::steady_clock::now();
  if (!force && (m.stopAsked || now - m.lastcb < std::chrono::milliseconds(50))) return m.stopAsked;
  m.lastcb = now;
  if (m.cb(&m, location, m.cbdata) != 0) m.stopAsked = true;
  return m.stopAsked;
}

// endSolve - the last progress report of a solve. When a stop was asked at any time of the
// solve, the outcome is an interrupted one even if the solver finished: an optimum becomes a
// feasible point, a proof of infeasibility or unboundedness an unfinished search.
int endSolve(pvModelRec& m, int location, int& st, int code) {
  setStatus(m, st);
  if (!callBack(m, location, true) || code != 0) return code;
  switch (st) {
    case PVSTATUS_GLOBAL_OPTIMUM:
    case PVSTATUS_OPTIMAL:
    case PVSTATUS_LOCAL_OPTIMUM:
    case PVSTATUS_FEASIBLE: st = PVSTATUS_FEASIBLE; break;
    case PVSTATUS_NUMERICAL_ERROR: return code;
    default: st = PVSTATUS_UNFINISHED; break;
  }
  if (m.mipSolved) m.mipstatus = st;
  setStatus(m, st);
  return PVERR_INTERRUPTED;
}

// objectiveAt - objective value at x, quadratic part included.
double objectiveAt(const pvModelRec& m, const double* x) {
  double s = m.objconst;
  for (int j = 0; j < m.n; ++j) s += m.obj[j] * x[j];
  for (const QTerm& q : m.quad) {
    if (q.row != -1) continue;
    s += quadValue(q, x);
  }
  return s;
}

// activities - row activities at x (linear and quadratic parts).
void activities(const pvModelRec& m, const double* x, std::vector<double>& act) {
  act.assign(m.m, 0.0);
  for (int j = 0; j < m.n; ++j)
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) act[m.rowind[k]] += m.val[k] * x[j];
  for (const QTerm& q : m.quad) {
    if (q.row < 0) continue;
    act[q.row] += quadValue(q, x);
  }
}

}  // namespace pv::api

using pv::api::ENV_MAGIC;
using pv::api::ERRORS;
using pv::api::ErrText;
using pv::api::MODEL_MAGIC;
using pv::api::ParamSet;
using pv::api::clearModel;
using pv::api::moduleLoadError;
using pv::api::setting;
using pv::api::storeDou;
using pv::api::storeInt;
using pv::api::validEnv;
using pv::api::validModel;
using pv::api::validParamId;

extern "C" {

// PVcreateEnv - a new environment with no parameters set.
pvEnv PVcreateEnv(int* error) {
  pvEnvRec* e = new (std::nothrow) pvEnvRec{};
  if (error) *error = e ? 0 : PVERR_OUT_OF_MEMORY;
  if (e) e->magic = ENV_MAGIC;
  return e;
}

// PVdeleteEnv - frees the environment and clears the caller's handle.
int PVdeleteEnv(pvEnv* env) {
  if (!env || !validEnv(*env)) return PVERR_BAD_ARGUMENT;
  for (pvModelRec* m : (*env)->models) m->env = nullptr;
  (*env)->magic = 0;
  delete *env;
  *env = nullptr;
  return 0;
}

// PVcreateModel - an empty model in the environment.
pvModel PVcreateModel(pvEnv env, int* error) {
  if (!validEnv(env)) {
    if (error) *error = PVERR_BAD_ARGUMENT;
    return nullptr;
  }
  pvModelRec* m = new (std::nothrow) pvModelRec{};
  if (!m) {
    if (error) *error = PVERR_OUT_OF_MEMORY;
    return nullptr;
  }
  m->magic = MODEL_MAGIC;
  m->env = env;
  clearModel(*m);
  env->models.push_back(m);
  if (error) *error = 0;
  return m;
}

// PVdeleteModel - frees the model and clears the caller's handle.
int PVdeleteModel(pvModel* model) {
  if (!model || !validModel(*model)) return PVERR_BAD_ARGUMENT;
  if (pvEnvRec* e = (*model)->env) e->models.erase(std::find(e->models.begin(), e->models.end(), *model));
  (*model)->magic = 0;
  delete *model;
  *model = nullptr;
  return 0;
}

// PVgetErrorMessage - the text of an error code (an unknown code has a text too).
int PVgetErrorMessage(pvEnv env, int code, char* text) {
  (void)env;
  if (!text) return PVERR_BAD_ARGUMENT;
  const char* msg = nullptr;
  for (const ErrText& e : ERRORS)
    if (e.code == code) msg = e.text;
  if (!msg) msg = "Unknown error code.";
  // which module, and the loader's reason
  std::string module = code == PVERR_MODULE_LOAD ? moduleLoadError() : std::string();
  if (!module.empty()) {
    module = "Solver module " + module + ".";
    msg = module.c_str();
  }
  std::strncpy(text, msg, PV_MAX_ERROR_MESSAGE_LENGTH - 1);
  text[PV_MAX_ERROR_MESSAGE_LENGTH - 1] = 0;
  return 0;
}

// PVsetEnvIntParameter - stores an integer parameter of the environment.
int PVsetEnvIntParameter(pvEnv env, int id, int value) {
  if (!validEnv(env)) return PVERR_BAD_ARGUMENT;
  return storeInt(env->params, id, value);
}

// PVsetEnvDouParameter - stores a real parameter of the environment.
int PVsetEnvDouParameter(pvEnv env, int id, double value) {
  if (!validEnv(env)) return PVERR_BAD_ARGUMENT;
  return storeDou(env->params, id, value);
}

// PVsetModelIntParameter - stores an integer parameter of the model (overrides the environment).
int PVsetModelIntParameter(pvModel model, int id, int value) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  return storeInt(model->params, id, value);
}

// PVsetModelDouParameter - stores a real parameter of the model (overrides the environment).
int PVsetModelDouParameter(pvModel model, int id, double value) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  return storeDou(model->params, id, value);
}

// PVgetModelIntParameter - the effective integer parameter; 21 is the last status.
int PVgetModelIntParameter(pvModel model, int id, int* value) {
  if (!validModel(model) || !value) return PVERR_BAD_ARGUMENT;
  if (!validParamId(id)) return PVERR_BAD_PARAMETER;
  if (id == PVPAR_STATUS) {
    *value = model->status;
    return 0;
  }
  int v;
  if (setting(*model, &ParamSet::ints, id, v)) {
    *value = v;
    return 0;
  }
  return PVERR_BAD_PARAMETER;
}

// PVgetModelDouParameter - the effective real parameter.
int PVgetModelDouParameter(pvModel model, int id, double* value) {
  if (!validModel(model) || !value) return PVERR_BAD_ARGUMENT;
  if (!validParamId(id)) return PVERR_BAD_PARAMETER;
  double d;
  if (setting(*model, &ParamSet::dous, id, d)) {
    *value = d;
    return 0;
  }
  return PVERR_BAD_PARAMETER;
}

// PVsetCallback - registers (or with a null function removes) the progress call-back.
int PVsetCallback(pvModel model, pvCallback fn, void* data) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  model->cb = fn;
  model->cbdata = fn ? data : nullptr;
  return 0;
}

// PVsetUserInstructCallback - registers the evaluator of USER instructions.
int PVsetUserInstructCallback(pvModel model, pvUserFunc fn, void* data) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  model->userfn = fn;
  model->userdata = data;
  return 0;
}

// PVgetInfo - one information item: integer or real as the item's type says.
int PVgetInfo(pvModel model, int item, void* value) {
  if (!validModel(model) || !value) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  auto putI = [&](int v) { *static_cast<int*>(value) = v; return 0; };
  auto putD = [&](double v) { *static_cast<double*>(value) = v; return 0; };
  switch (item) {
    case PVINF_OBJ:
      if (!m.havePoint && !m.haveMip) return PVERR_NO_SOLUTION;
      return putD(m.inMip || (!m.havePoint && m.haveMip) ? m.mipBest : m.objval);
    case PVINF_INFEASIBILITY:
      if (!m.havePoint && !m.haveMip) return PVERR_NO_SOLUTION;
      return putD(m.infeas);
    case PVINF_SIM_ITER: return putI(m.simIter);
    case PVINF_BAR_ITER: return putI(m.barIter);
    case PVINF_NLP_ITER: return putI(m.nlpIter);
    case PVINF_MIP_BEST_OBJ: return putD(m.mipBest);
    case PVINF_MIP_BOUND: return putD(m.mipBound);
    case PVINF_MIP_SIM_ITER: return putI(m.mipSimIter);
    case PVINF_MIP_BAR_ITER: return putI(0);
    case PVINF_MIP_NLP_ITER: return putI(m.mipNlpIter);
    case PVINF_MIP_BRANCHES: return putI(m.mipNodes);
    case PVINF_MIP_ACTIVE: return putI(m.mipActive);
    case PVINF_GOP_BEST:
      if (m.gopRan) return putD(m.gopBest);
      [[fallthrough]];
    case PVINF_MSW_BEST:
      // without a multistart the last point stands for the best one
      if (m.msStarts > 0) return putD(m.msBest);
      return putD(m.havePoint ? m.objval : PV_INFINITY);
    case PVINF_GOP_BOUND:
      if (m.gopRan) return putD(m.gopBound);
      // a bound is known only when the optimum is proven global
      if (m.status == PVSTATUS_GLOBAL_OPTIMUM) return putD(m.objval);
      return putD(-m.sense * PV_INFINITY);
    case PVINF_MSW_STARTS: return putI(m.msStarts);
    case PVINF_GOP_BRANCHES: return putI(m.gopBranches);
    case PVINF_GOP_ITER:
    case PVINF_GOP_SUBITER: return putI(m.gopIter);
    case PVINF_GOP_ACTIVE: return putI(m.gopActive);
    case PVINF_LOAD_PROGRESS: return putD(m.loadProgress);
    case PVINF_LOAD_NONZEROS: return putI(m.loadNz);
    case PVINF_LOAD_NLNONZ: return putI(m.loadNlNz);
    case PVINF_LOAD_NLROWS: return putI(m.loadNlRows);
    case PVINF_LOAD_NLVARS: return putI(m.loadNlVars);
    default: return PVERR_BAD_INFO_ITEM;
  }
}

// PVgetCallbackInfo - an information item read from inside a call-back.
int PVgetCallbackInfo(pvModel model, int location, int item, void* value) {
  (void)location;
  return PVgetInfo(model, item, value);
}

}  // extern "C"

namespace pv::api {

// roomyHeap - sets the pad and the trim threshold, which also fixes the C library's mapping
// threshold at its start of 128 kB: every vector of a large model, which the solvers take and
// give back many times, would otherwise be mapped afresh and its pages cleared by the kernel
// each time. Blocks below 32 MB come from the heap instead, and freed ones serve the next.
void roomyHeap() {
  static const bool padded = mallopt(M_TOP_PAD, 16 << 20) && mallopt(M_TRIM_THRESHOLD, 64 << 20) &&
                             mallopt(M_MMAP_THRESHOLD, 32 << 20);
  (void)padded;
}

}  // namespace pv::api


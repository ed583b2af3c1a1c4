// modtables.cpp - the tables of the solver library's modules, each loaded from beside this
// library the first time it is asked for, and the trampolines that reach a module's functions
// through its table: the nonlinear solves (from the library and the other modules), the
// mixed-integer nonlinear search (from the library, the integer module and the global search
// alike), and the interior-point path's parts that the mixed-integer nonlinear search shares.
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

#include "modload.h"
#include "api/api.h"

namespace pv::api {

namespace {

std::mutex loading;      // one load at a time
std::string loadError;   // why the last module that could not be loaded could not

// moduleTable - a module's table of entry points, loaded from beside this library into slot the
// first time it is asked for; null when it cannot be loaded or was built for another form of
// the model record or of its table (loadError says which module and why). A module that could
// not be loaded is tried again at the next call: a memory limit may have passed.
template <class Table>
const Table* moduleTable(std::atomic<const Table*>& slot, const char* file, const char* entry) {
  if (const Table* t = slot.load(std::memory_order_acquire)) return t;
  std::lock_guard<std::mutex> lock(loading);
  if (const Table* t = slot.load(std::memory_order_acquire)) return t;
  std::string why;
  void* h = openBeside(file, reinterpret_cast<void*>(&moduleTable<Table>), &why);
  auto get = h ? reinterpret_cast<const Table* (*)()>(dlsym(h, entry)) : nullptr;
  const Table* t = get ? get() : nullptr;
  if (h && !t) why = "it has no table of entry points";
  else if (t && (t->recordSize != sizeof(pvModelRec) || t->tableSize != sizeof(Table)))
    why = "it was built for another version of the library";
  else if (t) {
    slot.store(t, std::memory_order_release);
    return t;
  }
  loadError = std::string(file) + ": " + why;
  return nullptr;
}

std::atomic<const NlModule*> nlTable{nullptr};
std::atomic<const MinlpModule*> minlpTable{nullptr};
std::atomic<const MipModule*> mipTable{nullptr};

}  // namespace

const NlModule* nlModule() { return moduleTable(nlTable, NL_MODULE_FILE, "pvNonlinearModule"); }

const MinlpModule* minlpModule() { return moduleTable(minlpTable, MINLP_MODULE_FILE, "pvMinlpModule"); }

const MipModule* mipModule() { return moduleTable(mipTable, MIP_MODULE_FILE, "pvMipModule"); }

std::string moduleLoadError() {
  std::lock_guard<std::mutex> lock(loading);
  return loadError;
}

int moduleMissing(pvModelRec& m, int* status) {
  setStatus(m, PVSTATUS_UNKNOWN);
  if (status) *status = PVSTATUS_UNKNOWN;
  return PVERR_MODULE_LOAD;
}

}  // namespace pv::api

namespace pv::module {

using api::minlpModule;
using api::moduleMissing;
using api::nlModule;

int solveNonlinear(pvModelRec& m, bool global, int* status) {
  const NlModule* t = nlModule();
  return t ? t->solveNonlinear(m, global, status) : moduleMissing(m, status);
}

void fixedNlp(pvModelRec& m) {
  const NlModule* t = nlModule();
  if (!t) throw std::runtime_error("nonlinear module");
  t->fixedNlp(m);
}

bool checkIncumbent(pvModelRec& m) {
  const NlModule* t = nlModule();
  if (!t) throw std::runtime_error("nonlinear module");
  return t->checkIncumbent(m);
}

int solveGlobal(pvModelRec& m, int* status) {
  const NlModule* t = nlModule();
  return t ? t->solveGlobal(m, status) : moduleMissing(m, status);
}

int solveMinlp(pvModelRec& m, int* status) {
  // the search takes the nonlinear module's interior-point path too
  const MinlpModule* t = nlModule() ? minlpModule() : nullptr;
  return t ? t->solveMinlp(m, status) : moduleMissing(m, status);
}

namespace {

// nl - the nonlinear module's table; the mixed-integer nonlinear search does not start
// without it.
const NlModule& nl() {
  const NlModule* t = nlModule();
  if (!t) throw std::runtime_error("nonlinear module");
  return *t;
}

}  // namespace

std::mutex& nlpMutex() { return nl().nlpMutex(); }

bool refuseNonconvex(pvModelRec& m, int* status) { return nl().refuseNonconvex(m, status); }

void nlpBounds(const pvModelRec& m, double* xl, double* xu, double* gl, double* gu,
               nlp::BoundRows* taken) {
  nl().nlpBounds(m, xl, xu, gl, gu, taken);
}

void quietNlpOptions(Ipopt::OptionsList& opts) { nl().quietNlpOptions(opts); }

void nlpTolerances(const pvModelRec& m, Ipopt::OptionsList& opts) {
  nl().nlpTolerances(m, opts);
}

double nlpObjectiveScale(nlp::NlpRows& rows, const std::vector<double>& x0, const double* cols) {
  return nl().nlpObjectiveScale(rows, x0, cols);
}

bool rowScaling(const pvModelRec& m, double& objScaling, bool& useX, bool& useG, int rows,
                double* scales) {
  return nl().rowScaling(m, objScaling, useX, useG, rows, scales);
}

int finishNonlinear(pvModelRec& m, int st, int location, int code, int* status) {
  return nl().finishNonlinear(m, st, location, code, status);
}

}  // namespace pv::module

// modtables.cpp - the tables of the solver library's modules, each loaded from beside this
// library the first time it is asked for, and the mixed-integer nonlinear search reached
// through its table (from the library, the integer module and the global search alike).
#include <dlfcn.h>

#include "modload.h"
#include "modules.h"
#include "nlp.h"

namespace {

// moduleTable - a module's table of entry points, loaded from beside this library; null when it
// cannot be loaded or was built for another form of the model record or of its table.
template <class Table>
const Table* moduleTable(const char* file, const char* entry) {
  void* h = openBeside(file, reinterpret_cast<void*>(&moduleTable<Table>));
  if (!h) return nullptr;
  auto get = reinterpret_cast<const Table* (*)()>(dlsym(h, entry));
  const Table* t = get ? get() : nullptr;
  bool current = t && t->recordSize == sizeof(pvModelRec) && t->tableSize == sizeof(Table);
  return current ? t : nullptr;
}

}  // namespace

const NlModule* nlModule() {
  static const NlModule* const table = moduleTable<NlModule>(NL_MODULE_FILE, "pvNonlinearModule");
  return table;
}

const MinlpModule* minlpModule() {
  static const MinlpModule* const table =
      moduleTable<MinlpModule>(MINLP_MODULE_FILE, "pvMinlpModule");
  return table;
}

const MipModule* mipModule() {
  static const MipModule* const table = moduleTable<MipModule>(MIP_MODULE_FILE, "pvMipModule");
  return table;
}

int moduleMissing(pvModelRec& m, int* status) {
  setStatus(m, PVSTATUS_UNKNOWN);
  if (status) *status = PVSTATUS_UNKNOWN;
  return PVERR_SOLVER_FAILED;
}

int solveMinlp(pvModelRec& m, int* status) {
  const MinlpModule* t = minlpModule();
  return t ? t->solveMinlp(m, status) : moduleMissing(m, status);
}

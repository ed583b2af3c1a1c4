// minlpentry.cpp - the mixed-integer nonlinear module's table of entry points.
#include "api/api.h"
#include "minlp/minlppath.h"

extern "C" __attribute__((visibility("default"))) const MinlpModule* pvMinlpModule() {
  static const MinlpModule table{sizeof(pvModelRec), sizeof(MinlpModule), pv::minlp::searchMinlp};
  return &table;
}

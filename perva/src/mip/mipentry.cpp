// mipentry.cpp - the integer module's table of entry points.
#include "api/api.h"
#include "mip/mippath.h"

extern "C" __attribute__((visibility("default"))) const MipModule* pvMipModule() {
  static const MipModule table{sizeof(pvModelRec), sizeof(MipModule), pv::mip::solveMip};
  return &table;
}

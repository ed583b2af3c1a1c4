// modload.h - a library's modules, loaded the first time they are needed from beside it: the
// solver library's and the engine's.
#pragma once
#include <dlfcn.h>

#include <string>

// openBeside - the module file opened from the folder of the library that holds anchor, else by
// the loader's own search; null when it cannot be loaded.
inline void* openBeside(const char* file, void* anchor) {
  std::string path = file;
  Dl_info self;
  if (dladdr(anchor, &self) && self.dli_fname) {
    std::string lib = self.dli_fname;
    size_t slash = lib.rfind('/');
    if (slash != std::string::npos) path = lib.substr(0, slash + 1) + path;
  }
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return h ? h : dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

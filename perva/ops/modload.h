// modload.h - a library's modules, loaded the first time they are needed from beside it: the
// solver library's and the engine's.
#pragma once
#include <dlfcn.h>

#include <string>

// openBeside - the module file opened from the folder of the library that holds anchor, else by
// the loader's own search; null when it cannot be loaded, with the loader's reason in why (the
// module's file name in place of its path) when why is given.
inline void* openBeside(const char* file, void* anchor, std::string* why = nullptr) {
  std::string path = file;
  Dl_info self;
  if (dladdr(anchor, &self) && self.dli_fname) {
    std::string lib = self.dli_fname;
    size_t slash = lib.rfind('/');
    if (slash != std::string::npos) path = lib.substr(0, slash + 1) + path;
  }
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h) return h;
  // the reason of the module beside the library: the one that was meant to be loaded
  const char* e = dlerror();
  std::string reason = e ? e : "unknown reason";
  h = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (h || !why) return h;
  if (reason.compare(0, path.size() + 2, path + ": ") == 0) reason.erase(0, path.size() + 2);
  *why = reason;
  return nullptr;
}

// The user function library of @USER: "libmyuser.so" beside the program, loaded at start-up.
#include <dlfcn.h>
#include <unistd.h>
#include <climits>
#include <string>
#include "console.h"

namespace console {
namespace {
using MyUser = void (*)(const int32_t*, const double*, double*);
MyUser myuser = nullptr;
}

// load_user_library - looks for the library in the program's directory; true when its MYUSER
// function was found.
bool load_user_library() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    exe[n] = '\0';
    std::string dir(exe);
    dir.erase(dir.rfind('/') + 1);
    void* lib = dlopen((dir + "libmyuser.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    myuser = reinterpret_cast<MyUser>(dlsym(lib, "MYUSER"));
    return myuser != nullptr;
}

// call_user - the user's function; false when no library was loaded.
bool call_user(const int32_t* argc, const double* args, double* result) {
    if (!myuser) return false;
    myuser(argc, args, result);
    return true;
}
}  // namespace console

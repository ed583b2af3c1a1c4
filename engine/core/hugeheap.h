// hugeheap.h - large models touch hundreds of megabytes page by page, and on machines where a
// page fault is dear that costs more than generating and solving the model. The C library's
// allocator backs its large blocks with huge pages when its "hugetlb" tunable is set, and it reads
// tunables only at start-up: a host that wants them runs itself again, once, with the tunable
// added to whatever the user set. Nothing changes when the program cannot be run again.
// GLIBC_TUNABLES=glibc.malloc.hugetlb=0 keeps the first run (for tools that watch the process
// and do not follow it into a new program image).
#pragma once
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

inline void runWithHugePages(char** argv) {
    const char* name = "GLIBC_TUNABLES";
    const char* had = std::getenv(name);
    if (had && std::strstr(had, "glibc.malloc.hugetlb")) return;  // set: by us or by the user
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    self[n] = 0;
    std::string value = had && *had ? std::string(had) + ":glibc.malloc.hugetlb=1" : "glibc.malloc.hugetlb=1";
    if (::setenv(name, value.c_str(), 1) != 0) return;
    ::execv(self, argv);
    // not run again: carry on as we are, the tunable left for the programs we start
}

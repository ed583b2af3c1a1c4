// A check run in a child process whose memory is capped: what the test holds, plus a margin.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstddef>
#include <fstream>

// bounded - runs check in a child process that may take at most more bytes of memory beyond
// what the test holds; 0 when the check held, 1 when not, another value when the child failed.
template <class F> int bounded(F check, size_t more) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit as{};
        as.rlim_cur = as.rlim_max = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + more;
        if (setrlimit(RLIMIT_AS, &as) != 0) _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

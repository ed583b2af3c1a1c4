// Replacing a file only when its new content is complete (see filerepl.h).
#include "filerepl.h"
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <thread>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {
// replaceable - the target is missing, or a regular file with a write bit that this process may
// write (root may write any file; a read-only one is still left alone).
bool replaceable(const std::string& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 && ::access(target.c_str(), W_OK) == 0;
}
}  // namespace

std::string repl_target(const std::string& name) {
    std::string p = name;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
        if (n < 0) return p;
        std::string link(buf, static_cast<size_t>(n));
        if (link.empty() || link[0] != '/') {
            const size_t slash = p.rfind('/');
            link = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + link;
        }
        p = link;
    }
    return p;
}

int repl_begin(const std::string& target, std::string& temp) {
    if (!replaceable(target)) return -1;
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    const size_t slash = target.rfind('/');
    temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".tavro-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return -1;
    mode_t mode = 0666;
    if (exists) {
        mode = st.st_mode & 07777;
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {}   // the owner stays where this may keep it
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);
    return fd;
}

bool repl_finish(const std::string& temp, const std::string& target) {
    const int fd = ::open(temp.c_str(), O_RDONLY);   // the content on the disk before the rename
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (synced && replaceable(target) && std::rename(temp.c_str(), target.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

// The lock lives on the file that holds the content: a writer that got it on a file another
// writer has meanwhile replaced takes it again on the new one. A file system without these
// locks leaves the file unlocked, as it was before there were any.
int repl_lock(const std::string& target, int millis) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    for (;;) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat held;
        if (fd < 0) return -1;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return -1;
        }
        int r = 0;
        while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
            if (std::chrono::steady_clock::now() >= until) {
                ::close(fd);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        struct stat now;
        if (r != 0 || (::stat(target.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino))
            return fd;
        ::close(fd);
    }
}

void repl_unlock(int fd) {
    if (fd >= 0) ::close(fd);
}

// Replacing a file only when its new content is complete (see filerepl.h).
#include "filerepl.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr const char* TEMPHEAD = ".tavro-";   // the temporary files: .tavro-PID-XXXXXX

std::string dirof(const std::string& target) {
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// The temporary files this process has in hand: a signal that ends it removes them (repl_drop),
// which may read this table at any moment, so a slot is marked used only once its name is whole.
// Each slot keeps a descriptor of its file with the file's lock, which tells a writer cleaning
// up that the file is still being written.
struct Slot {
    volatile std::sig_atomic_t used = 0;
    int fd = -1;
    char path[PATH_MAX] = {};
};
Slot slots[32];

void enter(const std::string& temp, int fd) {
    if (temp.size() >= PATH_MAX) return;
    for (Slot& s : slots) {
        if (s.used) continue;
        std::memcpy(s.path, temp.c_str(), temp.size() + 1);
        s.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        s.used = 1;
        return;
    }
}

void leave(const std::string& temp) {
    for (Slot& s : slots) {
        if (!s.used || temp != s.path) continue;
        s.used = 0;
        if (s.fd >= 0) ::close(s.fd);
        s.fd = -1;
        return;
    }
}

// clean - removes the temporary files in dir that processes no longer running left (killed
// while writing): the process named in the file's name is gone and no one holds its lock.
void clean(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    const size_t head = std::strlen(TEMPHEAD);
    while (dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, TEMPHEAD, head) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(e->d_name + head, &end, 10);
        if (end == e->d_name + head || *end != '-' || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(d), e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

bool unfit(mode_t mode) { return S_ISDIR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// held - the named file opened with flags and its lock taken, waiting at most millis for
// another writer, or until stop (when given) asks; the lock is taken again when the file was
// replaced meanwhile. A device is opened without a lock (regular says which). -1 when it cannot
// be opened, the wait ran out (errno ETIMEDOUT) or stop ended it (ECANCELED).
int held(const std::string& name, int flags, int millis, bool& regular, const std::function<bool()>& stop) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    for (;;) {
        const int fd = file_open(name, flags);
        struct stat had;
        if (fd < 0) return -1;
        if (::fstat(fd, &had) != 0) {
            ::close(fd);
            return -1;
        }
        regular = S_ISREG(had.st_mode);
        if (!regular) return fd;
        int r = 0;
        while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
            const bool asked = stop && stop();
            if (asked || std::chrono::steady_clock::now() >= until) {
                ::close(fd);
                errno = asked ? ECANCELED : ETIMEDOUT;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        struct stat now;
        if (r != 0 || (::stat(name.c_str(), &now) == 0 && now.st_dev == had.st_dev && now.st_ino == had.st_ino))
            return fd;
        ::close(fd);
    }
}
}  // namespace

bool repl_replaceable(const std::string& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 && ::access(target.c_str(), W_OK) == 0;
}

int file_open(const std::string& name, int flags) {
    const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    int refused = 0;
    if (::fstat(fd, &st) != 0) refused = errno;
    else if (unfit(st.st_mode)) refused = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) refused = errno;
    if (refused == 0) return fd;
    ::close(fd);
    errno = refused;
    return -1;
}

bool file_unfit(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && unfit(st.st_mode);
}

std::string repl_target(const std::string& name) {
    std::string p = name;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
        if (n < 0) return p;
        std::string link(buf, static_cast<size_t>(n));
        if (link.empty() || link[0] != '/') link = dirof(p) + link;
        p = link;
    }
    return p;
}

int repl_begin(const std::string& target, std::string& temp) {
    if (!repl_replaceable(target)) return -1;
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    clean(dirof(target));
    temp = dirof(target) + TEMPHEAD + std::to_string(::getpid()) + "-XXXXXX";
    // signals wait while the file is made and entered, so that one which ends the program
    // always finds it in the table of files to remove
    sigset_t all, before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd >= 0) {
        ::flock(fd, LOCK_EX | LOCK_NB);
        enter(temp, fd);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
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
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);   // the content on the disk before the rename
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (synced && repl_replaceable(target) && std::rename(temp.c_str(), target.c_str()) == 0) {
        leave(temp);
        return true;
    }
    repl_abandon(temp);
    return false;
}

void repl_abandon(const std::string& temp) {
    ::unlink(temp.c_str());
    leave(temp);
}

void repl_drop() {
    for (Slot& s : slots)
        if (s.used) ::unlink(s.path);
}

// The lock lives on the file that holds the content: a writer that got it on a file another
// writer has meanwhile replaced takes it again on the new one. A file system without these
// locks leaves the file unlocked, as it was before there were any.
int repl_lock(const std::string& target, int millis, const std::function<bool()>& stop) {
    bool regular = false;
    const int fd = held(target, O_RDONLY, millis, regular, stop);
    if (fd >= 0 && !regular) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void repl_unlock(int fd) {
    if (fd >= 0) ::close(fd);
}

bool repl_append(const std::string& name, const char* data, size_t n, int millis,
                 const std::function<bool()>& stop) {
    bool regular = false;
    const int fd = held(name, O_WRONLY | O_APPEND | O_CREAT, millis, regular, stop);
    if (fd < 0) return false;
    struct stat st;
    const off_t was = regular && ::fstat(fd, &st) == 0 ? st.st_size : -1;
    bool ok = true;
    for (size_t done = 0; ok && done < n;) {
        const ssize_t k = ::write(fd, data + done, n - done);
        if (k > 0) done += static_cast<size_t>(k);
        else ok = k < 0 && errno == EINTR;
    }
    if (ok && regular) ok = ::fsync(fd) == 0;
    if (!ok && was >= 0 && ::ftruncate(fd, was) != 0) {}   // what the file held stays; a part is cut off
    ::close(fd);
    return ok;
}

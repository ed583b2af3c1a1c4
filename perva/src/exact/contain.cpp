// contain.cpp - a helper process that serves requests, its answers through a socket.
#include "exact/exact.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace pv::exact {

namespace {

// Answers after which a helper leaves, to be started afresh at the next request.
constexpr int ANSWERS = 100;
// The helper's end of its socket, and in a sanitizer build its error output.
constexpr int SOCKET = 3;
constexpr int REPORT = 4;
// What a helper sends in place of an answer when it leaves unasked: it has read no request
// since its last answer, so that one sent meanwhile is sent again to a new helper.
constexpr int32_t LEAVING = -2;

// sendAll, readAll - the whole buffer through a file descriptor; false at its end or an error.
// Sending never raises SIGPIPE: a helper that ended is a failed request, not the caller's end.
bool sendAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t k = send(fd, p, size, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    size -= (size_t)k;
  }
  return true;
}
bool readAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t k = read(fd, p, size);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    size -= (size_t)k;
  }
  return true;
}

// answering - waits for the helper's answer (or its end: the read tells), asking stop every
// POLL milliseconds; false when stop said so first.
constexpr int POLL = 50;
bool answering(int fd, const std::function<bool()>& stop) {
  if (!stop) return true;
  pollfd p = {fd, POLLIN, 0};
  for (;;) {
    int k = poll(&p, 1, POLL);
    if (k > 0 || (k < 0 && errno != EINTR)) return true;
    if (stop()) return false;
  }
}

// waiting - whether a request comes within idle milliseconds (or the caller's end: the read
// tells).
bool waiting(int idle) {
  pollfd p = {SOCKET, POLLIN, 0};
  int k;
  while ((k = poll(&p, 1, idle)) < 0 && errno == EINTR) {
  }
  return k != 0;
}

// closeAbove - closes every file descriptor above fd: by close_range, or where that is refused
// (an older kernel, a filter) by the list of those open.
void closeAbove(int fd) {
  if (close_range(fd + 1, ~0U, 0) == 0) return;
  std::vector<int> open;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) {
      int k = std::atoi(e->d_name);
      if (k > fd && k != dirfd(d)) open.push_back(k);
    }
    closedir(d);
  }
  for (int k : open) close(k);
}

// alone - the helper's files and signals set: the socket as SOCKET, the standard files on
// /dev/null, nothing else of the caller's (but in a sanitizer build the caller's error output
// as REPORT, where a memory error of the helper is reported); the caller's signal handlers,
// which may write to files the helper no longer holds, back to the defaults (but a sanitizer's
// own); an interrupt from the terminal, where the caller handles it, left to the caller.
void alone(int socket) {
  int s = fcntl(socket, F_DUPFD, REPORT + 1);
#if defined(__SANITIZE_ADDRESS__)
  if (dup2(2, REPORT) == REPORT)
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(REPORT)));
  int last = REPORT;
#else
  int last = SOCKET;
#endif
  int null = open("/dev/null", O_RDWR);
  for (int k = 0; k < SOCKET; ++k)
    if (null >= 0) dup2(null, k);
  if (s < 0 || dup2(s, SOCKET) != SOCKET) _exit(1);
  closeAbove(last);
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction now = {};
    if (sigaction(sig, nullptr, &now) != 0) continue;
#if defined(__SANITIZE_ADDRESS__)
    if (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE) continue;
#endif
    if ((now.sa_flags & SA_SIGINFO) || (now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN))
      std::signal(sig, sig == SIGINT ? SIG_IGN : SIG_DFL);
  }
}

// helper - the helper's part: alone, then a request and its answer at a time (a count, then
// the numbers) until it leaves; never returns.
[[noreturn]] void helper(Helper::Serve serve, int idle, int socket) {
  alone(socket);
  struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  // the heap the helper grows stays for its next requests, rather than shrink and grow again
  // (a kernel call and fresh pages each time) with every solve of a search
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 4 << 20);
  for (int answers = 0; answers < ANSWERS && waiting(idle); ++answers) {
    uint64_t size = 0;
    if (!readAll(SOCKET, &size, sizeof size)) _exit(0);
    std::vector<char> request(size);
    if (!readAll(SOCKET, request.data(), size)) _exit(0);
    std::vector<int32_t> out;
    try {
      out = serve(request);
    } catch (...) {
      _exit(1);
    }
    int32_t count = (int32_t)out.size();
    if (!sendAll(SOCKET, &count, sizeof count) ||
        !sendAll(SOCKET, out.data(), out.size() * sizeof(int32_t)))
      _exit(1);
  }
  sendAll(SOCKET, &LEAVING, sizeof LEAVING);
  _exit(0);
}

// drop - closes the caller's end and reaps the helper: one that left is waited for; one still
// running (its answer was not whole) is ended first (a caller that ignores its children's ends
// has them reaped unseen).
void drop(Helper& h, bool left) {
  if (h.fd >= 0) close(h.fd);
  int status = 0;
  if (left) {
    while (waitpid(h.pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else if (h.pid > 0 && waitpid(h.pid, &status, WNOHANG) == 0) {
    kill(h.pid, SIGKILL);
    while (waitpid(h.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  h.fd = -1;
  h.pid = -1;
}

// start - a new helper for h; false when none could start.
bool start(Helper& h) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) {
    close(sv[0]);
    close(sv[1]);
    return false;
  }
  if (pid == 0) helper(h.serve, h.idle, sv[1]);
  close(sv[1]);
  h.fd = sv[0];
  h.pid = pid;
  h.owner = getpid();
  return true;
}

}  // namespace

Helper::~Helper() {
  if (fd < 0) return;
  close(fd);
  int status = 0;
  if (owner == getpid()) waitpid(pid, &status, WNOHANG);
}

Served served(Helper& h, const std::vector<char>& request, std::vector<int32_t>& out,
              const std::function<bool()>& stop) {
  std::lock_guard<std::mutex> hold(h.lock);
  if (h.fd >= 0 && h.owner != getpid()) {
    // a child process of the caller: the helper is its parent's, to be neither asked nor ended
    close(h.fd);
    h.fd = -1;
    h.pid = -1;
  }
  // A helper that left is met at its word, sent before the request or after it, and the
  // request goes to a new one. One that ended without an answer ended in the library, on this
  // request, if it was new; one that had served before may have ended while it waited (killed
  // from outside), and the request goes to a new one before it is counted a failure.
  for (int tries = 0; tries < 4; ++tries) {
    bool fresh = h.fd < 0;
    if (fresh && !start(h)) return Served::FAILED;
    uint64_t size = request.size();
    int32_t count = -1;
    if (sendAll(h.fd, &size, sizeof size)) sendAll(h.fd, request.data(), size);
    if (!answering(h.fd, stop)) {
      drop(h, false);
      return Served::STOPPED;
    }
    bool read = readAll(h.fd, &count, sizeof count);
    if (read && count == LEAVING) {
      drop(h, true);
      continue;
    }
    std::vector<int32_t> in;
    try {
      in.resize(read && count > 0 ? (size_t)count : 0);
    } catch (...) {
      drop(h, false);  // the answer left unread is no later request's
      throw;
    }
    if (!read || count < 0 || !readAll(h.fd, in.data(), in.size() * sizeof(int32_t))) {
      drop(h, false);
      if (!fresh) continue;
      return Served::FAILED;
    }
    out = std::move(in);
    return Served::ANSWERED;
  }
  return Served::FAILED;
}

}  // namespace pv::exact

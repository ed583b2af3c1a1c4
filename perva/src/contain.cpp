// contain.cpp - work run in a child process, its answer through a pipe.
#include "contain.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// writeAll - the whole buffer into a file descriptor.
bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t k = write(fd, p, size);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    size -= (size_t)k;
  }
  return true;
}

// child - the child's part: the work, its answer (a count, then the numbers) into fd; never
// returns.
[[noreturn]] void child(const std::function<std::vector<int32_t>()>& work, int fd) {
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 2);
  struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  // the child lives for one answer: the heap it grows stays until it ends, rather than shrink
  // and grow again (a kernel call and fresh pages each time) with every solve of the search
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 4 << 20);
  std::vector<int32_t> out;
  try {
    out = work();
  } catch (...) {
    _exit(1);
  }
  int32_t count = (int32_t)out.size();
  bool ok = writeAll(fd, &count, sizeof count) && writeAll(fd, out.data(), out.size() * sizeof(int32_t));
  _exit(ok ? 0 : 1);
}

}  // namespace

bool contained(const std::function<std::vector<int32_t>()>& work, std::vector<int32_t>& out) {
  int fd[2];
  if (pipe(fd) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) {
    close(fd[0]);
    close(fd[1]);
    return false;
  }
  if (pid == 0) {
    close(fd[0]);
    child(work, fd[1]);
  }
  close(fd[1]);
  std::vector<char> buf;
  char chunk[4096];
  for (;;) {
    ssize_t k = read(fd[0], chunk, sizeof chunk);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    buf.insert(buf.end(), chunk, chunk + k);
  }
  close(fd[0]);
  int status = 0;
  pid_t w;
  while ((w = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // a caller that ignores its children's ends has them reaped unseen: the answer decides
  bool ended = w == pid ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : errno == ECHILD;
  std::vector<int32_t> in(buf.size() / sizeof(int32_t));
  if (!in.empty()) std::memcpy(in.data(), buf.data(), in.size() * sizeof(int32_t));
  if (!ended || buf.size() % sizeof(int32_t) != 0 || in.empty() || in[0] != (int32_t)in.size() - 1)
    return false;
  out.assign(in.begin() + 1, in.end());
  return true;
}

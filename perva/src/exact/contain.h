// contain.h - work run in a helper process, so that a library that asserts or faults in it ends
// the helper and never the caller.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Helper - a child process kept to serve one kind of request: it reads a request, hands back
// the numbers serve gives for it, and waits for the next. Starting a process costs more than
// most requests, so one helper serves many. The helper holds none of the caller's files (its
// standard files are /dev/null), writes nothing, leaves no core file and ends without running
// the caller's exit handlers. It leaves after a number of answers
// (so that what a library leaks does not pile up) and after idle milliseconds without a request
// (it holds the pages its caller has written since it started, which are copied for it); it
// ends early in an assertion, a fault, an exception or an exit in the library, or when killed.
// The next request starts a new one, as does a request from a child process of the caller,
// which never shares its parent's.
struct Helper {
  using Serve = std::vector<int32_t> (*)(const std::vector<char>& request);
  explicit Helper(Serve s, int idleMs = 2000) : serve(s), idle(idleMs) {}
  ~Helper();  // the helper ends once it has read its socket's end
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  Serve serve;
  int idle;          // milliseconds
  std::mutex lock;   // one request at a time
  pid_t pid = -1;    // the helper
  pid_t owner = -1;  // the process that started it
  int fd = -1;       // the caller's end of their socket
};

// What became of a request: answered, failed (no helper could start, or a new helper ended
// without handing back its whole answer: the library ended it on this request), or stopped.
enum class Served { ANSWERED, FAILED, STOPPED };

// served - serve(request) in h's helper, its numbers in out. While the answer is awaited, stop
// (when given) is asked every few milliseconds; once it says so, the helper is ended and the
// request is STOPPED.
Served served(Helper& h, const std::vector<char>& request, std::vector<int32_t>& out,
              const std::function<bool()>& stop = nullptr);

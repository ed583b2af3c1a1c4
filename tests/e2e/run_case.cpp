// run-case - runs one end-to-end case in a scratch directory: the host (the console host or the
// callable library's) reads CASE.tvs on standard input; its standard output and error must equal
// CASE.out.
//   run-case HOST CASE.tvs       the case; exit status 0 when it passes
//   run-case --nobanner FILE     FILE without the start-up banner, on standard output
// The optional files beside CASE.tvs:
//   CASE.X.in    copied into the scratch directory as X
//   CASE.args    extra command-line words of the host (one line)
//   CASE.env     lines NAME=VALUE set for the host
//   CASE.setup   shell commands run in the scratch directory before the host starts (a file's
//                mode, a folder, a symbolic link); a file .input it leaves there is read
//                instead of CASE.tvs ($0 names the setup, so that its .tvs can be the start)
//   CASE.timeout the seconds the case may take, when more than TAVRO_CASE_TIMEOUT (else 60)
//   CASE.show    names of scratch files whose contents follow the output, each after a line
//                "==== NAME"
//   CASE.grep    extended regular expressions, one a line: only the lines of the output that
//                match one are compared (for traces too long to review)
//   CASE.rc      the exit status the host must end with (else 0)
//   CASE.banner  the case compares the banner; every other leaves it out of both sides
// TAVRO_HOST_PRELOAD names a library put in front of the host alone (LD_PRELOAD of the host, not
// of the runner, whose clock times the case, nor of the setup's shell); a run with it only
// compares. UPDATE=1 rewrites CASE.out. A case may be a link to another's script: its name is the link's.
// The runner starts no process but the host, the setup's shell and, for a case that fails, diff:
// starting a process is most of what a short case costs.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <regex.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// readFile - the whole file; false when it cannot be read.
bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// lines - the lines of a text without their line feeds (a last line without one counts).
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

struct Regex {
  regex_t re;
  explicit Regex(const char* pattern) {
    if (regcomp(&re, pattern, REG_EXTENDED | REG_NOSUB) != 0) {
      std::cerr << "run-case: bad expression " << pattern << "\n";
      std::exit(2);
    }
  }
  ~Regex() { regfree(&re); }
  bool matches(const std::string& s) const { return regexec(&re, s.c_str(), 0, nullptr, 0) == 0; }
};

// noBanner - the text without the console host's start-up banner at its head (the version line,
// a blank line and three lines of notice); every line ends with a line feed.
std::string noBanner(const std::string& text) {
  static const Regex version("^  TAVRO [^ ]+ \\(.+\\)$");
  static const Regex notice(
      "^ ?$|^  Copyright \\(C\\) |^  This program comes with no warranty|^  Licensed under the terms");
  std::string out;
  bool head = false;
  int n = 0;
  for (const std::string& line : lines(text)) {
    ++n;
    if (n == 1 && version.matches(line)) {
      head = true;
      continue;
    }
    if (head && n <= 5 && notice.matches(line)) continue;
    head = false;
    out += line + "\n";
  }
  return out;
}

std::string work;  // the scratch directory, removed at the end

void removeWork() {
  if (work.empty()) return;
  nftw(work.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
       FTW_DEPTH | FTW_PHYS);
}

[[noreturn]] void finish(int code) {
  removeWork();
  std::exit(code);
}

// run - starts a program (argv[0] found on PATH) in the scratch directory with the environment
// given, standard input from in (none: the runner's) and standard output and error to out
// (none: the runner's); its exit status (128 + the signal that ended it), 124 when it ran out of
// the seconds limit (0: no limit) and was stopped.
int run(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& in,
        const std::string& out, int limit) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, work.c_str());
  if (!in.empty()) posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
  if (!out.empty()) {
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  }
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  sigset_t chld, old;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  sigprocmask(SIG_BLOCK, &chld, &old);
  pid_t pid;
  int err = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (err != 0) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    std::cerr << "run-case: cannot start " << args[0] << ": " << std::strerror(err) << "\n";
    return 127;
  }
  int status = 0;
  bool stopped = false;
  timespec end;
  clock_gettime(CLOCK_MONOTONIC, &end);
  end.tv_sec += limit;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    timespec now, left;
    clock_gettime(CLOCK_MONOTONIC, &now);
    left.tv_sec = end.tv_sec - now.tv_sec;
    left.tv_nsec = end.tv_nsec - now.tv_nsec;
    if (left.tv_nsec < 0) left.tv_sec--, left.tv_nsec += 1000000000L;
    if (limit > 0 && left.tv_sec < 0) {
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      stopped = true;
      break;
    }
    if (limit > 0)
      sigtimedwait(&chld, nullptr, &left);
    else
      sigwaitinfo(&chld, nullptr);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (stopped) return 124;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// environment - the runner's environment with the settings NAME=VALUE in place of its own.
std::vector<std::string> environment(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  for (const std::string& s : settings) {
    std::string name = s.substr(0, s.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    env.push_back(s);
  }
  return env;
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char here[4096];
  return std::string(getcwd(here, sizeof here) ? here : ".") + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--nobanner") {
    std::string text;
    if (!readFile(argv[2], text)) return 2;
    std::cout << noBanner(text);
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: run-case HOST CASE.tvs | run-case --nobanner FILE\n";
    return 2;
  }
  char* real = realpath(argv[1], nullptr);
  std::string host = real ? real : argv[1];
  free(real);
  std::string casePath = absolute(argv[2]);
  std::string dir = casePath.substr(0, casePath.rfind('/'));
  std::string name = casePath.substr(dir.size() + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tvs") == 0) name.resize(name.size() - 4);
  const std::string stem = dir + "/" + name;

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tmp.XXXXXXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::cerr << "run-case: no scratch directory: " << std::strerror(errno) << "\n";
    return 2;
  }
  work = pattern;

  // the case's files, without its name and .in
  std::vector<std::string> inputs;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string f = e->d_name;
      if (f.size() > name.size() + 4 && f.compare(0, name.size() + 1, name + ".") == 0 &&
          f.compare(f.size() - 3, 3, ".in") == 0)
        inputs.push_back(f);
    }
    closedir(d);
  }
  for (const std::string& f : inputs) {
    std::string text;
    if (!readFile(dir + "/" + f, text) ||
        !writeFile(work + "/" + f.substr(name.size() + 1, f.size() - name.size() - 4), text)) {
      std::cerr << "run-case: cannot copy " << f << "\n";
      finish(1);
    }
  }
  std::vector<std::string> env = environment({});
  if (exists(stem + ".setup")) run({"bash", stem + ".setup"}, env, "", "", 0);

  std::vector<std::string> args = {host};
  std::string text;
  if (readFile(stem + ".args", text)) {
    std::istringstream words(lines(text).empty() ? "" : lines(text)[0]);
    for (std::string w; words >> w;) args.push_back(w);
  }
  std::vector<std::string> settings;
  if (readFile(stem + ".env", text))
    for (const std::string& line : lines(text))
      if (!line.empty()) settings.push_back(line);
  // a case that does not end within its time hangs: it fails instead of blocking the suite
  const char* limitText = std::getenv("TAVRO_CASE_TIMEOUT");
  int limit = limitText && *limitText ? std::atoi(limitText) : 60;
  if (readFile(stem + ".timeout", text) && std::atoi(text.c_str()) > limit) limit = std::atoi(text.c_str());
  const char* preload = std::getenv("TAVRO_HOST_PRELOAD");
  if (preload && *preload) {
    const char* more = std::getenv("LD_PRELOAD");
    settings.push_back(std::string("LD_PRELOAD=") + preload + (more && *more ? std::string(":") + more : ""));
  }
  std::string input = exists(work + "/.input") ? work + "/.input" : casePath;
  const std::string actualPath = work + "/.actual";
  int rc = run(args, environment(settings), input, actualPath, limit);

  std::string actual;
  readFile(actualPath, actual);
  if (readFile(stem + ".show", text)) {
    for (const std::string& f : lines(text)) {
      if (f.empty()) continue;
      std::string shown;
      actual += "==== " + f + "\n";
      actual += readFile(work + "/" + f, shown) ? shown : "(no such file)\n";
    }
  }
  if (readFile(stem + ".grep", text)) {
    std::vector<std::unique_ptr<Regex>> keep;
    for (const std::string& p : lines(text)) keep.push_back(std::make_unique<Regex>(p.c_str()));
    std::string kept;
    for (const std::string& line : lines(actual))
      for (const auto& re : keep)
        if (re->matches(line)) {
          kept += line + "\n";
          break;
        }
    actual = kept;
  }
  std::string expectedPath = stem + ".out", expected;
  bool haveExpected = readFile(expectedPath, expected);
  if (!exists(stem + ".banner")) {
    actual = noBanner(actual);
    expected = noBanner(expected);
    if (haveExpected) {
      expectedPath = work + "/.expected";
      writeFile(expectedPath, expected);
    }
  }
  if (const char* update = std::getenv("UPDATE"); update && std::string(update) == "1" && !(preload && *preload)) {
    writeFile(stem + ".out", actual);
    finish(0);
  }
  if (!haveExpected || actual != expected) {
    writeFile(actualPath, actual);
    std::cout.flush();
    run({"diff", "-u", expectedPath, actualPath}, env, "", "", 0);
    std::cout << "e2e " << name << ": output differs\n";
    finish(1);
  }
  int want = 0;
  if (readFile(stem + ".rc", text)) want = std::atoi(text.c_str());
  if (rc != want) {
    std::cout << "e2e " << name << ": exit code " << rc << ", not " << want << "\n";
    finish(1);
  }
  finish(0);
}

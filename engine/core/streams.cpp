// Open file streams by id.
#include "streams.h"
#include "filerepl.h"
#include "tavrxl2.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
struct Stream {
    std::FILE* f = nullptr;
    std::string name;
    bool binary = false;   // a byte that no text file holds was met
    std::string target;    // a replacing stream: the file that the finished text replaces
    int lock = -1;         // ... and the writers' lock of that file, held until it is replaced
    struct Mem {              // an appending stream: the text gathers in memory and goes to
        char* p = nullptr;    // the end of target whole when it is finished
        size_t n = 0;
    };
    std::shared_ptr<Mem> mem;
    bool spoiled = false;  // a write failed: the text is not to be kept
    bool holding = false;  // a piece of a line handed back (strm_unread), read before the file
    bool held_ended = false;
    std::string held;
};
std::vector<Stream>& table() {
    static std::vector<Stream> t(1);   // id 0 is "none"
    return t;
}
Stream* slot(int32_t id) {
    auto& t = table();
    if (id <= 0 || static_cast<size_t>(id) >= t.size() || !t[id].f) return nullptr;
    return &t[id];
}
}  // namespace


static int32_t add(std::FILE* f, const std::string& name) {
    auto& t = table();
    size_t i = 1;
    while (i < t.size() && t[i].f) ++i;
    if (i == t.size()) t.emplace_back();
    t[i] = Stream();
    t[i].f = f;
    t[i].name = name;
    return static_cast<int32_t>(i);
}

// openflags - the open flags of an fopen mode ("r", "w" or "a", then "+" and "b" in any order);
// -1 for another.
static int openflags(const std::string& m) {
    const bool both = m.find('+') != std::string::npos;
    switch (m.empty() ? ' ' : m[0]) {
        case 'r': return both ? O_RDWR : O_RDONLY;
        case 'w': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        case 'a': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default: return -1;
    }
}

// skipmark - the UTF-8 byte-order mark at the start of a text file is passed over: it is no
// character of the text.
static void skipmark(int fd) {
    char head[3];
    if (::pread(fd, head, 3, 0) == 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0) ::lseek(fd, 3, SEEK_SET);
}

int32_t strm_open(const char* name, const char* mode) {
    std::string m;
    if (std::string(mode) == "wcr+") m = "w+";
    else for (const char* p = mode; *p; ++p) if (*p != 't') m += *p;
    const int flags = openflags(m);
    const int fd = flags < 0 ? -1 : file_open(name, flags);
    if (fd >= 0 && flags == O_RDONLY && m.find('b') == std::string::npos) skipmark(fd);
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, m.c_str());
    if (!f) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    return add(f, name);
}

// The writers' lock of an existing file, for a stream that replaces it; false when another
// writer held it longer than a writer waits, or stop ended the wait. A file this process may
// not read is written without the lock.
static bool takelock(const std::string& target, int& lock, const StrmStop& stop) {
    lock = repl_lock(target, STRM_LOCKWAIT, stop);
    return lock >= 0 || (errno != ETIMEDOUT && errno != ECANCELED);
}

int32_t strm_open_replace(const char* name, bool* beside, const StrmStop& stop) {
    if (beside) *beside = false;
    const std::string target = repl_target(name);
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return strm_open(name, "w");   // a device, or no file at all
    int lock = -1;
    if (exists && !takelock(target, lock, stop)) return 0;
    std::string temp;
    const int fd = repl_begin(target, temp);
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (!f) {
        if (beside) *beside = fd >= 0 || (exists && repl_replaceable(target));
        if (fd >= 0) { ::close(fd); repl_abandon(temp); }
        repl_unlock(lock);
        return 0;
    }
    const int32_t id = add(f, temp);
    table()[id].target = target;
    table()[id].lock = lock;
    return id;
}

int32_t strm_open_append(const char* name) {
    struct stat st;
    const std::string path = name, dir = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
    if (::stat(name, &st) == 0 ? file_unfit(name) || ::access(name, W_OK) != 0
                               : errno != ENOENT || ::access(dir.c_str(), W_OK | X_OK) != 0)
        return 0;   // a file that could not be written when the text is finished
    auto mem = std::make_shared<Stream::Mem>();
    std::FILE* f = ::open_memstream(&mem->p, &mem->n);
    if (!f) return 0;
    const int32_t id = add(f, name);
    table()[id].target = name;
    table()[id].mem = mem;
    return id;
}

bool strm_commit(int32_t id, const StrmStop& stop) {
    Stream* s = slot(id);
    if (!s) return false;
    if (s->target.empty()) return strm_close(id);
    bool ok = std::fflush(s->f) == 0 && !std::ferror(s->f) && !s->spoiled;
    if (s->mem) {
        ok = std::fclose(s->f) == 0 && ok && repl_append(s->target, s->mem->p, s->mem->n, STRM_LOCKWAIT, stop);
        std::free(s->mem->p);
    } else {
        ok = std::fclose(s->f) == 0 && ok;
        if (ok) ok = repl_finish(s->name, s->target);
        else repl_abandon(s->name);
        repl_unlock(s->lock);
    }
    *s = Stream();
    return ok;
}

StrmPlaced strm_replace_named(const char* name, const std::function<bool(const char*)>& write,
                              const StrmStop& stop) {
    const std::string target = repl_target(name);
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && file_unfit(target)) return StrmPlaced::NoFile;
    if (exists && !S_ISREG(st.st_mode)) return write(name) ? StrmPlaced::Done : StrmPlaced::Failed;
    int lock = -1;
    if (exists && !takelock(target, lock, stop)) return StrmPlaced::NoFile;
    std::string temp;
    const int fd = repl_begin(target, temp);
    StrmPlaced r = StrmPlaced::NoFile;
    if (fd >= 0) {
        ::close(fd);
        if (!write(temp.c_str())) { repl_abandon(temp); r = StrmPlaced::Failed; }
        else r = repl_finish(temp, target) ? StrmPlaced::Done : StrmPlaced::NotPlaced;
    }
    repl_unlock(lock);
    return r;
}

void strm_spoil(int32_t id) {
    if (Stream* s = slot(id)) s->spoiled = true;
}

extern "C" __attribute__((visibility("default"))) void DROPTEMPS() {
    repl_drop();
    XLXDROP();
}

std::FILE* strm_file(int32_t id) {
    Stream* s = slot(id);
    return s ? s->f : nullptr;
}

const char* strm_name(int32_t id) {
    Stream* s = slot(id);
    return s ? s->name.c_str() : "";
}

bool strm_close(int32_t id) {
    Stream* s = slot(id);
    if (!s) return true;
    const bool ok = std::fclose(s->f) == 0;
    if (s->mem) {
        std::free(s->mem->p);                 // an appending stream left unfinished
    } else if (!s->target.empty()) {
        repl_abandon(s->name);                // a replacing stream left unfinished
        repl_unlock(s->lock);
    }
    *s = Stream();
    return ok;
}

bool strm_failed(int32_t id) {
    Stream* s = slot(id);
    return s && (s->binary || s->spoiled || std::ferror(s->f));
}

StrmRead strm_readline(int32_t id, char* buf, int32_t n, int32_t& count, bool& ended) {
    count = 0;
    ended = false;
    Stream* s = slot(id);
    if (!s || n < 1) return StrmRead::Error;
    if (s->holding) {
        count = static_cast<int32_t>(std::min(s->held.size(), static_cast<size_t>(n - 1)));
        std::memcpy(buf, s->held.data(), static_cast<size_t>(count));
        buf[count] = '\0';
        s->held.erase(0, static_cast<size_t>(count));
        s->holding = !s->held.empty();
        ended = !s->holding && s->held_ended;
        return StrmRead::Line;
    }
    std::FILE* f = s->f;
    bool any = false;
    while (count < n - 1) {
        int c = std::fgetc(f);
        if (c == EOF) break;
        any = true;
        if (strm_binary_byte(c)) { s->binary = true; buf[count] = '\0'; return StrmRead::Binary; }
        if (c == '\r' || c == '\n') {          // CR LF, LF or CR: one line end
            if (c == '\r') {
                int d = std::fgetc(f);
                if (d != '\n' && d != EOF) std::ungetc(d, f);
            }
            ended = true;
            break;
        }
        buf[count++] = static_cast<char>(c);
    }
    if (!ended && count == n - 1) {            // the buffer is full: a line end right after it
        int c = std::fgetc(f);                 // still belongs to this line
        if (c == '\r') {
            int d = std::fgetc(f);
            if (d != '\n' && d != EOF) std::ungetc(d, f);
            ended = true;
        } else if (c == '\n') {
            ended = true;
        } else if (c != EOF) {
            std::ungetc(c, f);
        }
    }
    buf[count] = '\0';
    if (any) return StrmRead::Line;
    return std::ferror(f) ? StrmRead::Error : StrmRead::End;
}

void strm_unread(int32_t id, const char* buf, int32_t count, bool ended) {
    Stream* s = slot(id);
    if (!s) return;
    s->held.assign(buf, static_cast<size_t>(std::max(count, 0)));
    s->held_ended = ended;
    s->holding = true;
}

bool strm_getline(int32_t id, char* buf, int32_t n) {
    if (n < 1) return false;
    int32_t count = 0;
    bool ended = false;
    if (strm_readline(id, buf, n, count, ended) != StrmRead::Line) return false;
    if (ended && count < n - 1) { buf[count++] = '\n'; buf[count] = '\0'; }
    return true;
}

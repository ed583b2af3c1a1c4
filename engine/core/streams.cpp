// Open file streams by id.
#include "streams.h"
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {
std::vector<std::FILE*>& table() {
    static std::vector<std::FILE*> t(1, nullptr);   // id 0 is "none"
    return t;
}
}

int32_t strm_open(const char* name, const char* mode) {
    std::string m;
    if (std::string(mode) == "wcr+") m = "w+";
    else for (const char* p = mode; *p; ++p) if (*p != 't') m += *p;
    std::FILE* f = std::fopen(name, m.c_str());
    if (!f) return 0;
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) { std::fclose(f); return 0; }
    auto& t = table();
    for (size_t i = 1; i < t.size(); ++i)
        if (!t[i]) { t[i] = f; return static_cast<int32_t>(i); }
    t.push_back(f);
    return static_cast<int32_t>(t.size() - 1);
}

std::FILE* strm_file(int32_t id) {
    auto& t = table();
    if (id <= 0 || static_cast<size_t>(id) >= t.size()) return nullptr;
    return t[id];
}

void strm_close(int32_t id) {
    std::FILE* f = strm_file(id);
    if (!f) return;
    std::fclose(f);
    table()[id] = nullptr;
}

bool strm_getline(int32_t id, char* buf, int32_t n) {
    std::FILE* f = strm_file(id);
    if (!f || n < 1) return false;
    int32_t k = 0;
    bool any = false;
    while (k < n - 1) {
        int c = std::fgetc(f);
        if (c == EOF) break;
        any = true;
        if (c == '\r') {                       // CR or CR LF: one line end
            int d = std::fgetc(f);
            if (d != '\n' && d != EOF) std::ungetc(d, f);
            c = '\n';
        }
        buf[k++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[k] = '\0';
    return any;
}

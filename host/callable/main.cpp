// tavrd80 - a small host of the callable-library build.
//   tavrd80 [-p N=v1,v2,... | -p N:k]... [script]
// Loads Tavrfd80 and runs its main program. Command lines come from the script file, or from
// the standard input; the end of input quits. The engine writes on the standard output.
// The standard error receives, clearly marked, the text of every numbered message (SIGERROR)
// and every @POINTER output (PUTPTRVALS). -p gives pointer N its values (N=...) or k zeros
// (N:k); the model's @POINTER(N) reads and writes at most that many values. SIGINT asks the
// engine to interrupt a solve. The run ends with status 1 when a write of it failed.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "commands/commands.h"
#include "core/context.h"
#include "core/hostcb.h"
#include "hostlib/callable.h"
#include "linein.h"

namespace {
volatile std::sig_atomic_t interrupted = 0;
hostline::Reader input;                 // the script, or the standard input
std::string source = "the standard input";
std::map<int32_t, std::vector<double>> pointers;   // the @POINTER table

void on_sigint(int) { interrupted = 1; }

int usage() {
    std::fputs("usage: tavrd80 [-p N=v1,v2,... | -p N:k]... [script]\n", stderr);
    return 2;
}

// decimal - the text as a finite decimal number: a sign, digits with a point among or after
// them, an exponent, and nothing else (no blank, no hexadecimal, no inf or nan), within the
// range of a double (one too small for it is 0); false for anything else.
bool decimal(const std::string& t, double& v) {
    size_t i = t.size() > 0 && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i - from;
    };
    size_t mantissa = digits();
    if (i < t.size() && t[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    if (i != t.size()) return false;
    v = std::strtod(t.c_str(), nullptr);   // the program keeps the "C" locale
    return std::isfinite(v);
}

// pointer_arg - "N=v1,v2,..." or "N:k" into the table; false when malformed (a value that is
// no finite decimal number is named on the standard error).
bool pointer_arg(const char* arg) {
    char* end = nullptr;
    const long n = std::strtol(arg, &end, 10);
    if (end == arg || n < 1 || n > 2147483647L || (*end != '=' && *end != ':')) return false;
    std::vector<double> values;
    if (*end == ':') {
        const char* s = end + 1;
        const long k = std::strtol(s, &end, 10);
        if (end == s || *end || k < 0 || k > 10000000L) return false;
        values.assign(static_cast<size_t>(k), 0.0);
    } else {
        const std::string list(end + 1);
        size_t at = 0;
        for (;;) {
            const size_t comma = std::min(list.find(',', at), list.size());
            const std::string item = list.substr(at, comma - at);
            double v = 0;
            if (!decimal(item, v)) {
                std::fprintf(stderr, "tavrd80: -p %s: \"%s\" is not a finite decimal number\n", arg, item.c_str());
                return false;
            }
            values.push_back(v);
            if (comma == list.size()) break;
            at = comma + 1;
        }
    }
    pointers[static_cast<int32_t>(n)] = std::move(values);
    return true;
}

// pointer_block - the table's entry n when it holds count values, else null.
std::vector<double>* pointer_block(int32_t n, int32_t count) {
    auto it = pointers.find(n);
    if (it == pointers.end() || count < 0 || static_cast<size_t>(count) > it->second.size()) return nullptr;
    return &it->second;
}
}  // namespace

extern "C" {
int GETCALLINPUT(const int32_t*, char* line, int32_t, int32_t* length) {
    std::fflush(stdout);
    std::string l;
    if (!hostline::next(input, l, static_cast<size_t>(std::max(*length, 0)))) {
        hostline::tell(input, "tavrd80", source.c_str());
        l = "QUIT";
    }
    interrupted = 0;
    const size_t n = std::min(l.size(), static_cast<size_t>(*length > 0 ? *length : 0));
    std::memcpy(line, l.data(), n);
    *length = static_cast<int32_t>(n);
    return 1;
}

int SIGERROR(const int32_t*, const int32_t* msgno, const char* text, int32_t) {
    std::fflush(stdout);
    std::fprintf(stderr, "<SIGERROR %d>\n", *msgno);
    for (const char* p = text; *p;) {
        const char* e = std::strstr(p, "\r\n");
        const size_t n = e ? static_cast<size_t>(e - p) : std::strlen(p);
        std::fprintf(stderr, "%.*s\n", static_cast<int>(n), p);
        p += n + (e ? 2 : 0);
    }
    std::fputs("</SIGERROR>\n", stderr);
    return 1;
}

int SIGBOXF() { return 1; }

int WINDOZ() { return 1; }

int STSGNC(const int32_t*, const int32_t*, const int32_t*, int32_t* interrupt) {
    *interrupt = interrupted ? 1 : 0;
    return 1;
}

int NWATSUPC(const int32_t*, int32_t* slvint, double*) {
    slvint[5] = interrupted ? 1 : 0;
    return 1;
}

int WATSUPGEN(const int32_t* hostwd, int32_t* slvint, double* slvreal) {
    return NWATSUPC(hostwd, slvint, slvreal);
}

// An unknown pointer, or more values than the pointer holds, is refused (result 1).
int GETPTRVALS(const int32_t*, const int32_t* n, const int32_t* count, double* dest) {
    std::vector<double>* v = pointer_block(*n, *count);
    if (!v) return 1;
    std::copy(v->begin(), v->begin() + *count, dest);
    return 0;
}

int PUTPTRVALS(const int32_t*, const int32_t* n, const int32_t* count, const double* src) {
    std::vector<double>* v = pointer_block(*n, *count);
    if (!v) return 1;
    std::copy(src, src + *count, v->begin());
    std::fflush(stdout);
    std::fprintf(stderr, "<PUTPTRVALS %d>", *n);
    for (int32_t i = 0; i < *count; ++i) std::fprintf(stderr, " %.15g", src[i]);
    std::fputs("\n", stderr);
    return 0;
}
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
            if (!pointer_arg(argv[++i])) return usage();
        } else if (argv[i][0] == '-' || input.f != stdin) {
            return usage();
        } else {
            input.f = std::fopen(argv[i], "rb");
            if (!input.f) {
                std::fprintf(stderr, "tavrd80: cannot read %s\n", argv[i]);
                return 2;
            }
            source = argv[i];
        }
    }
    std::signal(SIGINT, on_sigint);

    std::vector<char> record(static_cast<size_t>(SIZEOFTVRTYPE()), 0);
    TVRTYPE& ctx = *reinterpret_cast<TVRTYPE*>(record.data());
    INIT(ctx);
    int32_t mode = 888;
    const int32_t ok = TAVRO(ctx, mode);
    std::fflush(stdout);
    return ok == 1 && !hostline::failed(input) && ctx.RUNERR == 0 ? 0 : 1;
}

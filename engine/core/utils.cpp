// Small engine utilities.
#include "utils.h"
#include "io.h"
#include "numfmt.h"
#include <sys/stat.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include "streams.h"
#include "workarray.h"
#include "core/num2tx.h"

// SQZNAM - squeezes a row or variable name into at most 8 characters: no blanks, no closing
// parenthesis, then commas and opening parentheses from the left while too long; the rest of
// the field is blank-filled. shortened is 1 when characters other than blanks and the
// closing parenthesis had to go.
void SQZNAM(char* name, int32_t& length, int32_t& shortened) {
    int32_t len = length < 0 ? 0 : length;
    shortened = 0;
    std::string s;
    for (int32_t i = 0; i < len; ++i)
        if (name[i] != ' ') s += name[i];
    if (!s.empty() && s.back() == ')') s.pop_back();
    if (s.size() >= 9) {
        shortened = 1;
        std::string t;
        size_t left = s.size();
        for (char c : s) {
            if ((c == ',' || c == '(') && left > 8) { --left; continue; }
            t += c;
        }
        s = t.substr(0, 8);
    }
    std::memcpy(name, s.data(), s.size());
    std::memset(name + s.size(), ' ', len - s.size());
    length = static_cast<int32_t>(s.size());
}

// NUMNAM - prefix, zeros and the number's compact text making width characters, with a NUL.
void NUMNAM(TVRTYPE& ctx, const char* prefix, int32_t width, int32_t number, char* result) {
    char field[15];
    int32_t nd = NUM2TX(ctx, static_cast<double>(number), field);
    int32_t lp = static_cast<int32_t>(std::strlen(prefix));
    std::memmove(result, prefix, lp);
    int32_t k = lp;
    for (int32_t z = width - lp - nd; z > 0; --z) result[k++] = '0';
    std::memcpy(result + k, field + 15 - nd, nd);
    result[k + nd] = '\0';
}

// CMPTUP - compares n integers of a from position offa with those of b from position offb:
// 1 when a is greater at the first difference, -1 when smaller, 0 when equal.
int32_t CMPTUP(const int32_t* a, int32_t offa, const int32_t* b, int32_t offb, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        int32_t x = a[offa - 1 + i], y = b[offb - 1 + i];
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

namespace {
// Sifts v down from position k over positions 1..m of order (1-based).
void siftdown(int32_t v, int32_t k, int32_t m, int32_t n, int32_t* order, const int32_t* keys) {
    for (;;) {
        int32_t j = 2 * k;
        if (j > m) break;
        if (j + 1 <= m && CMPTUP(keys, order[j], keys, order[j - 1], n) > 0) ++j;
        if (CMPTUP(keys, v, keys, order[j - 1], n) >= 0) break;
        order[k - 1] = order[j - 1];
        k = j;
    }
    order[k - 1] = v;
}
}  // namespace

// HEAPBD - arranges order(1..count) into a heap with the greatest tuple first.
void HEAPBD(int32_t count, int32_t n, int32_t* order, const int32_t* keys) {
    for (int32_t k = count / 2; k >= 1; --k) siftdown(order[k - 1], k, count, n, order, keys);
}

// HEAPPP - moves the greatest element to position count and restores the heap over the rest.
void HEAPPP(int32_t count, int32_t n, int32_t* order, const int32_t* keys) {
    if (count < 2) return;
    int32_t v = order[count - 1];
    order[count - 1] = order[0];
    siftdown(v, 1, count - 1, n, order, keys);
}

// HASHNM - hash of a NUL-terminated name into 1..size (bytes above 127 count negative).
int32_t HASHNM(const char* text, int32_t size) {
    if (size < 1) return 1;
    uint32_t n = static_cast<uint32_t>(size);
    uint32_t h = 0;
    for (const char* p = text; *p; ++p) {
        int32_t c = static_cast<signed char>(*p);
        h = h * 128u + static_cast<uint32_t>(c);
        if (h & 0xFF000000u) h %= n;
    }
    return static_cast<int32_t>((h * 128u) % n) + 1;
}

// LENSTR - characters before the first NUL.
int32_t LENSTR(const char* text) { return static_cast<int32_t>(std::strlen(text)); }

// CATINT - appends a blank and the number in decimal.
void CATINT(char* text, int32_t number) {
    std::string s = " " + std::to_string(number);
    std::strcat(text, s.c_str());
}

// CCUTBL - cuts the text at its first blank.
void CCUTBL(char* text) {
    if (char* p = std::strchr(text, ' ')) *p = '\0';
}

// CSTRCM - byte-by-byte comparison of two NUL-terminated texts: -1, 0 or 1.
int32_t CSTRCM(const char* a, const char* b) {
    int r = std::strcmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// LENTRM - length of a 200-character line without trailing blanks.
int32_t LENTRM(const char* line) {
    int32_t n = 200;
    while (n > 0 && line[n - 1] == ' ') --n;
    return n;
}

// ISNAN - true when the number is not a finite value (its printed form would hold an "n").
int32_t ISNAN(double x) { return std::isfinite(x) ? LFALSE : LTRUE; }

// CFOPNM - opens a file with the given mode ("rt", "wt"); the stream, 0 on failure.
int32_t CFOPNM(const char* name, const char* mode) { return strm_open(name, mode); }

// CFOPEN - flag 0 opens for binary reading, anything else for writing ("wcr+", which opens as
// "w+"). The stream replaces the flag; err 1 when nothing was opened.
void CFOPEN(const char* name, int32_t& stream, int32_t& err) {
    int32_t id = strm_open(name, stream == 0 ? "rb" : "wcr+");
    stream = id;
    err = id == 0 ? 1 : 0;
}

// CFCLOS - closes the stream.
void CFCLOS(int32_t stream) { strm_close(stream); }

// CFCLS2 - closes the stream (the spreadsheet export's close).
void CFCLS2(int32_t stream) { strm_close(stream); }

// CFGETS - reads a line of at most n - 1 characters with its line end as LF and a NUL;
// non-zero when a line was read, 0 at end of file or on error.
int32_t CFGETS(char* buf, int32_t n, int32_t stream) {
    if (n > 0) buf[0] = '\0';
    return strm_getline(stream, buf, n) ? 1 : 0;
}

// CFEOF - non-zero when the stream's end-of-file indicator is set (or it names no stream).
int32_t CFEOF(int32_t stream) {
    std::FILE* f = strm_file(stream);
    return f ? (std::feof(f) ? 1 : 0) : 1;
}

// CPUTLN - writes the text and a LF; negative on failure.
int32_t CPUTLN(const char* text, int32_t stream) {
    std::FILE* f = strm_file(stream);
    if (!f) return -1;
    if (std::fputs(text, f) < 0 || std::fputc('\n', f) == EOF) return -1;
    return 0;
}

// CEXIST - 1 when the file exists, else 0.
int32_t CEXIST(const char* name) {
    struct stat st {};
    return ::stat(name, &st) == 0 ? 1 : 0;
}

// CFULLP - expands a file name to a full path; the file need not exist.
int32_t CFULLP(char* result, const char* name, int32_t n) {
    if (n > 0) result[0] = '\0';
    if (name == nullptr || name[0] == '\0' || n < 1) return 1;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(name, ec);
    if (ec) return 1;
    std::filesystem::path q = std::filesystem::weakly_canonical(p, ec);
    if (ec) q = p.lexically_normal();
    std::string s = q.string();
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    if (static_cast<int32_t>(s.size()) >= n) return 1;
    std::memcpy(result, s.c_str(), s.size() + 1);
    return 0;
}

// SAMEPTH - 1 when both names expand to the same full path, else 0; err 1 when either name
// cannot be expanded.
int32_t SAMEPTH(const char* name1, const char* name2, int32_t& err) {
    char a[261], b[261];
    err = 0;
    if (CFULLP(a, name1, 261) != 0 || CFULLP(b, name2, 261) != 0) { err = 1; return 0; }
    return std::strcmp(a, b) == 0 ? 1 : 0;
}

// ROWPOS - position of generated row r among the solver's rows: its place in the row order
// less the rows the analyser used up, plus 1 when the model has no objective row; -1 when
// the row has no place there.
int32_t ROWPOS(int32_t* wa, TVRTYPE& ctx, int32_t row) {
    if (row < 1 || row > ctx.NUMCON || row > ctx.ROWCAP || ctx.HROWIV < 1) return -1;
    int32_t p = iget(wa, ctx, ctx.HROWIV, row) - ctx.NFIXVR;
    if (p < 1) return -1;
    if (ctx.OBJROW == 0) p += 1;
    return p;
}

// PRTNUM - one line: the label, then the number as a whole number when it is one and fits, in
// fixed point for magnitudes from 0.001 up to 1e7, else in exponent form.
void PRTNUM(TVRTYPE& ctx, int32_t unit, const char* label, double value) {
    const double a = std::fabs(value);
    std::string num;
    if (std::isfinite(value) && a < 2147483647.0 && value == std::trunc(value)) num = fmt_i(static_cast<int64_t>(value), 15);
    else if (a >= 1e-3 && a < 1e7) num = fmt_f(value, 15, 6);
    else num = fmt_e(value, 15, 7);
    WRTLIN(ctx, unit, (std::string(label) + num).c_str());
}

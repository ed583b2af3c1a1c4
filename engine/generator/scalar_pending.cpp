// Weak stand-ins for the heap buffers, the compact number text and the row names, which other
// parts of the engine provide; each real definition overrides its stand-in at link time.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/workarray.h"

#define WEAK __attribute__((weak))

WEAK int32_t CREALC(void*& ptr, int64_t bytes) {
    if (bytes < 1) bytes = 1;
    void* p = ptr ? std::realloc(ptr, static_cast<size_t>(bytes)) : std::malloc(static_cast<size_t>(bytes));
    if (!p) return 1;
    ptr = p;
    return 0;
}
WEAK void FREBUF(void*& ptr) {
    if (ptr) std::free(ptr);
    ptr = nullptr;
}
WEAK void GROBUF(int32_t eltype, int32_t& capacity, void*& ptr, int32_t& err) {
    int32_t w = eltype >= 1 && eltype <= 7 ? TYPTAB[eltype] : 0;
    if (w == 0) { err = 1; return; }
    int64_t cap = capacity < 1 ? 32 : (static_cast<int64_t>(capacity) + 31) / 32 * 32;
    err = CREALC(ptr, cap * w);
    if (err == 0) capacity = static_cast<int32_t>(cap);
}
// NUM2TX - stand-in: |x| with up to 7 significant digits, right-aligned in 15 characters.
WEAK int32_t NUM2TX(TVRTYPE&, double x, char* text) {
    double a = std::fabs(x);
    std::string s;
    if (!(a < 9999999.0)) {
        s = "*****";
    } else {
        s = fmt_sig(a, 7);
    }
    if (s.size() > 15) s.resize(15);
    std::memcpy(text + 15 - s.size(), s.data(), s.size());
    return static_cast<int32_t>(s.size());
}
// ROWNAM - stand-in: a generated name from the row number.
WEAK void ROWNAM(int32_t*, TVRTYPE&, int32_t row, char* text, int32_t& len) {
    std::string s = "R" + std::to_string(row);
    int32_t n = static_cast<int32_t>(s.size()) < len ? static_cast<int32_t>(s.size()) : len;
    std::memcpy(text, s.data(), n);
    len = n;
}

// Weak stand-ins for routines of other parts of the engine that the analyser calls; each real
// definition overrides its stand-in at link time.
#include <cstring>
#include <string>
#include "rownam.h"
#include "stranl.h"

#define WEAK __attribute__((weak))

// ROWNAM - stand-in: "R" and the row number.
WEAK void ROWNAM(int32_t*, TVRTYPE&, int32_t row, char* text, int32_t& len) {
    std::string s = "R" + std::to_string(row);
    int32_t n = static_cast<int32_t>(s.size()) < len ? static_cast<int32_t>(s.size()) : len;
    std::memcpy(text, s.data(), n);
    len = n;
}

// Compact number text.
#include "num2tx.h"
#include <cmath>
#include <string>
#include "core/numfmt.h"

// NUM2TX - the magnitude of x as compact text ending in the field's 15th character: integers
// without a point, fractions rounded so that at most 7 digits are shown, no leading zero
// before the point (.001234), values from a million on rounded to whole numbers, and from
// 9999999 on in exponent form with at most 7 digits (2e9 is 0.2E+10), so that no value is lost.
int32_t NUM2TX(TVRTYPE&, double x, char* text) {
    constexpr int32_t FIELD = 15;
    int32_t pos = FIELD;   // next character is written at text[pos - 1], leftwards
    auto put = [&](char c) { text[--pos] = c; };
    double a = std::fabs(x);
    if (!(a < 9999999.0)) {
        std::string e = std::isfinite(a) ? fmt_e(a, 0, 7) : "*****";
        size_t x10 = e.find('E'), end = x10;
        while (end != std::string::npos && e[end - 1] == '0') --end;
        if (x10 != std::string::npos) e.erase(end, x10 - end);
        for (size_t i = e.size(); i > 0; --i) put(e[i - 1]);
        return FIELD - pos;
    }
    if (a < 5e-7) { put('0'); return 1; }
    if (a >= 1000000.0) a += 0.5;
    double b = std::trunc(a), c = std::trunc(a + 0.5);
    int64_t ip;
    double f = 0;
    if (std::fabs(c - a) <= 5e-7) {
        ip = static_cast<int64_t>(c);
        if (ip == 0) { put('0'); return 1; }
    } else {
        ip = static_cast<int64_t>(b);
        f = a - b;
    }
    int32_t L = 0;
    for (int64_t t = ip; t > 0; t /= 10) ++L;
    int32_t n = 7 - L;
    if (f > 0 && n > 0) {
        int64_t p10 = 1;
        for (int32_t i = 0; i < n; ++i) p10 *= 10;
        int64_t F = static_cast<int64_t>(std::trunc(f * static_cast<double>(p10) + 0.5));
        if (F >= p10) {
            ip += 1;
        } else {
            char digits[8];
            for (int32_t i = n - 1; i >= 0; --i) { digits[i] = static_cast<char>('0' + F % 10); F /= 10; }
            int32_t keep = n;
            while (keep > 0 && digits[keep - 1] == '0') --keep;
            for (int32_t i = keep - 1; i >= 0; --i) put(digits[i]);
            if (keep > 0) put('.');
        }
    }
    for (int64_t t = ip; t > 0; t /= 10) put(static_cast<char>('0' + t % 10));
    return FIELD - pos;
}

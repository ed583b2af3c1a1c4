// Number formatting and parsing, locale free (std::to_chars / std::from_chars).
#include "numfmt.h"
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {
// Right-aligns s in a field of w characters; with w zero or less s comes back unpadded, and text
// longer than w becomes w stars.
std::string pad(const std::string& s, int w) {
    if (w <= 0) return s;
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return std::string(w - s.size(), ' ') + s;
}
std::string chars(double v, std::chars_format f, int p) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, f, p);
    return std::string(buf, r.ptr);
}
}

// Decimal exponent of |v| after rounding to d significant digits, read from the scientific text:
// 9.99999999 to 8 digits prints 1.0000000e+01, giving 1, not 0.
int exp10_rounded(double v, int d) {
    std::string sci = chars(std::fabs(v), std::chars_format::scientific, d > 0 ? d - 1 : 0);
    return std::atoi(sci.c_str() + sci.find('e') + 1);
}

std::string fmt_i(int64_t v, int w) { return pad(std::to_string(v), w); }

std::string fmt_f(double v, int w, int d) {
    if (!std::isfinite(v)) return pad(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
    std::string s = chars(v, std::chars_format::fixed, d);
    // A small negative that rounds to zero, as -0.001 at d 2 giving "-0.00", loses its sign.
    if (s == "-" + chars(0.0, std::chars_format::fixed, d)) s.erase(0, 1);   // no "-0.00"
    // Only when the text overflows the field is the zero before the point dropped: 0.25 in width 3
    // becomes ".25".
    if (w > 0 && static_cast<int>(s.size()) > w) {
        // drop an optional leading zero before the point
        if (s.rfind("0.", 0) == 0) s.erase(0, 1);
        else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    }
    return pad(s, w);
}

std::string fmt_e(double v, int w, int d) {
    if (!std::isfinite(v)) return pad(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
    std::string sign = v < 0 ? "-" : "";
    double a = std::fabs(v);
    int ex = 0;
    std::string mant;
    if (a != 0) {
        // a = 0.ddd * 10^ex, rounded to d digits
        std::string sci = chars(a, std::chars_format::scientific, d > 0 ? d - 1 : 0);
        auto epos = sci.find('e');
        int e10 = std::atoi(sci.c_str() + epos + 1);
        std::string digits;
        for (size_t i = 0; i < epos; ++i) if (sci[i] != '.') digits += sci[i];
        mant = "0." + digits.substr(0, d);
        ex = e10 + 1;
    } else {
        mant = "0." + std::string(d, '0');
    }
    char eb[8];
    auto r = std::to_chars(eb, eb + 8, std::abs(ex));
    std::string es(eb, r.ptr);
    // The exponent always shows at least two digits.
    if (es.size() < 2) es = "0" + es;
    return pad(sign + mant + "E" + (ex < 0 ? "-" : "+") + es, w);
}

std::string fmt_g(double v, int w, int d) {
    // The four blanks stand where the exponent would be, so fixed and exponent forms line up in
    // width w.
    if (v == 0) return fmt_f(v, w - 4, d > 0 ? d - 1 : 0) + "    ";
    if (std::isfinite(v) && d > 0) {
        // the digits count after rounding: 9.99999999 to 8 digits is 10.000000
        const int e10 = exp10_rounded(v, d);
        // Fixed form only when it can show d significant digits: 123.456 at d 5 has e10 2, so 2
        // decimals give 123.46.
        if (e10 >= -1 && e10 < d) return fmt_f(v, w - 4, d - 1 - e10) + "    ";
    }
    return fmt_e(v, w, d);
}

std::string fmt_es(double v, int w, int d) {
    if (!std::isfinite(v)) return pad(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
    if (d < 0) d = 0;
    std::string sci = chars(v, std::chars_format::scientific, d);   // d.ddde+xx
    auto epos = sci.find('e');
    int ex = std::atoi(sci.c_str() + epos + 1);
    char eb[8];
    auto r = std::to_chars(eb, eb + 8, std::abs(ex));
    std::string es(eb, r.ptr);
    if (es.size() < 2) es = "0" + es;
    return pad(sci.substr(0, epos) + "E" + (ex < 0 ? "-" : "+") + es, w);
}

std::string fmt_free_real(double v, int w) {
    if (!std::isfinite(v)) return pad(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
    if (v != 0) {
        // Seven significant digits; with exponent 6 no decimals remain, so a point is appended to
        // keep the text real: 1234567 gives "1234567.".
        const int ex = exp10_rounded(v, 7);
        if (ex >= -1 && ex <= 6) {
            std::string s = chars(v, std::chars_format::fixed, 6 - ex);
            if (ex == 6) s += '.';
            return pad(s, w);
        }
    }
    return fmt_es(v, w, 6);
}

std::string fmt_shortest(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string fmt_sig(double v, int p) { return chars(v, std::chars_format::general, p); }

// Returns the count of characters read, or 0 when s does not start with a number or it is out of
// range; std::from_chars takes no leading blank or plus sign.
int parse_double(const char* s, int n, double& v) {
    auto r = std::from_chars(s, s + n, v);
    if (r.ec != std::errc()) return 0;
    return static_cast<int>(r.ptr - s);
}

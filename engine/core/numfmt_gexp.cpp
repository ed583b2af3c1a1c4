// The G edit of the configuration file, locale free.
#include <charconv>
#include <cmath>
#include "numfmt.h"

// fmt_gexp - Gw.d with zero in E form and a decimal point in every F form.
std::string fmt_gexp(double v, int w, int d) {
    if (!std::isfinite(v) || v == 0 || d < 1) return fmt_e(v, w, d);
    const int e10 = exp10_rounded(v, d);
    if (e10 < -1 || e10 >= d) return fmt_e(v, w, d);
    const int dec = d - 1 - e10;
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, dec);
    std::string s(buf, r.ptr);
    if (dec == 0) s += '.';
    const int fw = w - 4;
    if (static_cast<int>(s.size()) > fw) return std::string(fw, '*') + "    ";
    return std::string(fw - s.size(), ' ') + s + "    ";
}

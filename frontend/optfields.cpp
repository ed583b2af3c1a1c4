// The option-field helpers: the None texts, and the reading and comparing of option values.
// Leading blanks are allowed before a number, trailing characters (blanks too) are not.
#include <QString>
#include <charconv>
#include <climits>
#include <cmath>
#include "options.h"

// Trimmed and compared without case, so "", "  no", "Non" and "none" all count as None; any other
// text, "0" included, does not.
bool IsNoneText(const QString& text) {
    const QString s = text.trimmed().toUpper();
    return s.isEmpty() || s == QLatin1String("NO") || s == QLatin1String("NON") || s == QLatin1String("NONE");
}

// Example: " +42" gives 42. "42 " fails because a trailing character is left. "-5" and
// "3000000000" fail the range test. A failure returns -1 with error set; a None text returns 0
// with isNone set.
int32_t ParseOptionInt(const QString& text, int32_t& isNone, int32_t& error) {
    error = 0;
    isNone = IsNoneText(text) ? 1 : 0;
    if (isNone) return 0;
    const QByteArray b = text.toLatin1();
    const char* p = b.constData();
    const char* end = p + b.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == '+') ++p;
    int64_t v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc() || r.ptr != end || p == end || *p == '-' || v < 0 || v > INT32_MAX) {
        error = 1;
        return -1;
    }
    return static_cast<int32_t>(v);
}

float ParseOptionReal(const QString& text, int32_t& isNone, int32_t& error) {
    error = 0;
    isNone = IsNoneText(text) ? 1 : 0;
    if (isNone) return 0.0f;
    const QByteArray b = text.toLatin1();
    const char* p = b.constData();
    const char* end = p + b.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool neg = false;
    // The sign is taken here and applied at the end. The test below refuses a second sign, so
    // "+-1" is an error. "-2.5e3" gives -2500.
    if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    // from_chars can read "inf" and "nan", which isfinite refuses. A magnitude above 1e30, such as
    // "1e31", is an error.
    if (p == end || *p == '+' || *p == '-' || r.ec != std::errc() || r.ptr != end || !std::isfinite(v) ||
        v > 1e30) {
        error = 1;
        isNone = 0;
        return -1.0f;
    }
    return static_cast<float>(neg ? -v : v);
}

int32_t RealsDiffer(float a, float b) {
    if (a == b) return 0;
    // Only a zero second value gets a tolerance. RealsDiffer(1e-12, 0) is 0, but RealsDiffer(0,
    // 1e-12) is 1.
    if (b == 0.0f) return std::fabs(a) > 1e-10f ? 1 : 0;
    return 1;
}


// Number formatting and parsing for every report and message: the I, F, E and G edits of
// fixed-column output, always in the "C" locale whatever the host's locale.
#pragma once
#include <cstdint>
#include <string>

// The decimal exponent of v (not zero) once rounded to d significant digits: 2 for 99.96 and 3
// for 999.96 with d = 4. Every edit that chooses its form or its decimals by the magnitude
// counts the digits after rounding.
int exp10_rounded(double v, int d);
// Iw: the integer right-aligned in w columns; w asterisks when it does not fit.
std::string fmt_i(int64_t v, int w);
// Fw.d: fixed point with d decimals right-aligned in w columns; asterisks when it does not fit.
// A value between -1 and 1 keeps its leading zero only when there is room for it.
std::string fmt_f(double v, int w, int d);
// Ew.d: 0.ddddE+xx right-aligned in w columns.
std::string fmt_e(double v, int w, int d);
// Gw.d: F form when 0.1 <= |v| < 10**d after rounding to d digits (d significant digits, four
// blanks after; zero with d - 1 decimals), else E form.
std::string fmt_g(double v, int w, int d);
// ESw.d: d.ddddE+xx (one digit before the point, d after) right-aligned in w columns.
std::string fmt_es(double v, int w, int d);
// Free-form real: seven significant digits, fixed point for 0.1 <= |v| < 10**7 (after
// rounding), else d.ddddddE+xx; right-aligned in w columns.
std::string fmt_free_real(double v, int w);
// Shortest text that reads back as the same double ("%.17g"-like, locale free).
std::string fmt_shortest(double v);
// %.<p>g-like text, locale free.
std::string fmt_sig(double v, int p);
// Parses a double from [s, s+n) in the "C" locale; returns the characters used (0 when none).
int parse_double(const char* s, int n, double& v);
// Gw.d as the configuration file writes it: E form (as fmt_e) for zero and for magnitudes below
// 0.1 or from 10**d up after rounding to d digits; otherwise F form with d significant digits,
// always with its decimal point, right-aligned in w - 4 columns and four blanks after.
std::string fmt_gexp(double v, int w, int d);

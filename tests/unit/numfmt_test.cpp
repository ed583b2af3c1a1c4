// Every numeric edit of the engine at the values where rounding carries into one more digit
// before the point: the form and the number of decimals follow the rounded value.
#include <gtest/gtest.h>
#include <string>
#include "testhost.h"
#include "core/numfmt.h"
#include "core/num2tx.h"

namespace {
std::string num2tx(double x) {
    testhost::Engine e(1 << 16);
    char f[15];
    int32_t n = NUM2TX(*e.ctx, x, f);
    return std::string(f + 15 - n, static_cast<size_t>(n));
}
std::string trim(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}
}  // namespace

TEST(NumFmt, EveryEditAtTheRoundingBoundaries) {
    const double v[] = {0.09999999999, 0.99999999999, 9.9999999999, 99999.9999999, 9999999.5, 1e8 - 0.1};
    struct Edit {
        const char* name;
        std::string (*edit)(double);
        int width;
        const char* text[6];
    };
    const Edit edits[] = {
        // the 16-column cell of @TEXT output: 8 significant digits in 12 columns and 4 blanks
        {"cell16", [](double x) { return fmt_g(x, 16, 8); }, 16,
         {"0.10000000", "1.0000000", "10.000000", "100000.00", "9999999.5", "0.10000000E+09"}},
        // G20.7 of the solution report (and G17.7 of the ranges, the same edit)
        {"G20.7", [](double x) { return fmt_gexp(x, 20, 7); }, 20,
         {"0.1000000", "1.000000", "10.00000", "100000.0", "0.1000000E+08", "0.1000000E+09"}},
        {"G17.7", [](double x) { return fmt_gexp(x, 17, 7); }, 17,
         {"0.1000000", "1.000000", "10.00000", "100000.0", "0.1000000E+08", "0.1000000E+09"}},
        {"G14.6", [](double x) { return fmt_g(x, 14, 6); }, 14,
         {"0.100000", "1.00000", "10.0000", "100000", "0.100000E+08", "0.100000E+09"}},
        // the free-form real of messages: 7 digits, d.ddddddE+xx outside 0.1 to 10**7
        {"free15", [](double x) { return fmt_free_real(x, 15); }, 15,
         {"0.1000000", "1.000000", "10.00000", "100000.0", "1.000000E+07", "1.000000E+08"}},
        {"F13.3", [](double x) { return fmt_f(x, 13, 3); }, 13,
         {"0.100", "1.000", "10.000", "100000.000", "9999999.500", "99999999.900"}},
        {"E15.7", [](double x) { return fmt_e(x, 15, 7); }, 15,
         {"0.1000000E+00", "0.1000000E+01", "0.1000000E+02", "0.1000000E+06", "0.1000000E+08", "0.1000000E+09"}},
        {"ES13.2", [](double x) { return fmt_es(x, 13, 2); }, 13,
         {"1.00E-01", "1.00E+00", "1.00E+01", "1.00E+05", "1.00E+07", "1.00E+08"}},
        {"NUM2TX", num2tx, 0, {".1", "1", "10", "100000", "0.1E+08", "0.1E+09"}},
    };
    for (const Edit& e : edits)
        for (int i = 0; i < 6; ++i) {
            std::string s = e.edit(v[i]);
            EXPECT_EQ(trim(s), e.text[i]) << e.name << " " << v[i];
            if (e.width > 0) {
                EXPECT_EQ(static_cast<int>(s.size()), e.width) << e.name << " " << v[i];
                EXPECT_EQ(trim(e.edit(-v[i])), std::string("-") + e.text[i]) << e.name << " " << -v[i];
            }
        }
    // the F forms stand in the first columns of their field, four blanks after them
    EXPECT_EQ(fmt_g(0.99999999999, 16, 8), "   1.0000000    ");
    EXPECT_EQ(fmt_gexp(9.9999999999, 20, 7), "        10.00000    ");
}

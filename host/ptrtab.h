// The pointer table of a host: numbered arrays of reals through which a model's @POINTER data
// pass to and from the program that runs it (GETPTRVALS, PUTPTRVALS). Array p is entry p - 1.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hostptr {

struct Table {
    bool active = false;                       // without a table, reads give zeros and writes vanish
    std::vector<std::vector<double>> arrays;
};

// get - count values of array p into dest; 0, or 1 when there is no array p or it holds fewer.
inline int get(const Table& t, int32_t p, int32_t count, double* dest) {
    if (count < 0) return 1;
    if (!t.active) {
        for (int32_t i = 0; i < count; ++i) dest[i] = 0.0;
        return 0;
    }
    if (p < 1 || p > static_cast<int32_t>(t.arrays.size())) return 1;
    const std::vector<double>& a = t.arrays[static_cast<size_t>(p - 1)];
    if (static_cast<size_t>(count) > a.size()) return 1;
    for (int32_t i = 0; i < count; ++i) dest[i] = a[static_cast<size_t>(i)];
    return 0;
}

// put - count values from src into the start of array p; 0, or 1 as for get.
inline int put(Table& t, int32_t p, int32_t count, const double* src) {
    if (count < 0) return 1;
    if (!t.active) return 0;
    if (p < 1 || p > static_cast<int32_t>(t.arrays.size())) return 1;
    std::vector<double>& a = t.arrays[static_cast<size_t>(p - 1)];
    if (static_cast<size_t>(count) > a.size()) return 1;
    for (int32_t i = 0; i < count; ++i) a[static_cast<size_t>(i)] = src[i];
    return 0;
}

// load - the table from a text file, one array a line (its numbers separated by blanks);
// false when the file cannot be read or holds something that is not a number.
inline bool load(Table& t, const std::string& file) {
    std::ifstream in(file);
    if (!in) return false;
    t.arrays.clear();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        ls.imbue(std::locale::classic());
        std::vector<double> a;
        double x = 0;
        while (ls >> x) a.push_back(x);
        if (!ls.eof()) return false;
        t.arrays.push_back(std::move(a));
    }
    t.active = true;
    return true;
}

// save - the table back to its file in the same form, each number as it reads back.
inline bool save(const Table& t, const std::string& file) {
    std::ofstream out(file);
    out.imbue(std::locale::classic());
    out.precision(17);
    for (const auto& a : t.arrays) {
        for (size_t i = 0; i < a.size(); ++i) out << (i ? " " : "") << a[i];
        out << '\n';
    }
    return static_cast<bool>(out);
}

}  // namespace hostptr

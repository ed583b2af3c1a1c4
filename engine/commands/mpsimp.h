// MPS import: an MPS file read by the solver library becomes the current model text.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "core/context.h"

// LOADMPS - imports the MPS file name (format 1 fixed, 0 free). status 0 imported, 1 no
// library model, 2 read-back failed, 3 error in the file, 4 file not readable, 5 no memory.
TAVRO_EXPORT void LOADMPS(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t& format, int32_t& status);
// RDMPS - the RMPS (fixed 1) and FRMPS (fixed 0) commands.
void RDMPS(TVRTYPE& ctx, int32_t* wa, int32_t& fixed);

// Generic names: prefix and a number zero-padded to the digits of count (C001..C150).
std::vector<std::string> MPSGEN(int32_t count, char prefix);
// MPSFIX - every name normalised (at most 32 characters, upper case, a leading digit behind
// "_", other characters "_"); returns the number of names that had to change.
int32_t MPSFIX(std::vector<std::string>& names);
// MPSNUM - the text of a value >= 0 with twelve significant digits.
std::string MPSNUM(double x);

// A quadratic entry of a row as the library gives it (0-based variables; a diagonal value is
// twice the coefficient).
struct MpsQuad {
    int32_t i, j;
    double v;
};

// The generated text: finished lines and the line under construction, ended before a piece
// would take it to the limit.
struct MpsText {
    int32_t limit;
    std::vector<std::string> lines;
    std::string cur;
    void put(int32_t need);
    void endline();
    void name(const std::string& n);
    void title(const std::string& t);
    void row(const std::string& rowname, char type, const std::vector<std::pair<int32_t, double>>& lin,
             const std::vector<MpsQuad>& quad, double rhs, const std::vector<std::string>& vars);
    void integers(const std::vector<char>& types, const std::vector<std::string>& vars);
    void bounds(const std::vector<double>& lo, const std::vector<double>& up, const std::vector<std::string>& vars,
                double inf);
};

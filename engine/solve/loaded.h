// The loaded model as the reports read it: the generated matrix that the model loading keeps
// (rows numbered from 1, row 1 the objective; columns as the solver library numbers them), and
// the generated row and VARTAB entry behind each of its rows and columns.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/context.h"
#include "core/workarray.h"

// Typed access to the generated matrix of the last load.
struct Loaded {
    int32_t* wa;
    const TVRTYPE& ctx;
    int32_t h(int32_t slot) const { return ctx.GMHAND[slot]; }
    bool present() const;
    int32_t rows() const { return ctx.NROWS; }            // objective row included
    int32_t vars() const { return ctx.NVARS; }
    int32_t lastrow() const { return ctx.NROWS - ctx.DUMROW; }   // without the dummy row
    int32_t colstart(int32_t j) const;                    // j = 1..vars + 1
    int32_t rowx(int32_t e) const;                        // negative: a nonlinear element
    double coef(int32_t e) const;
    double rhs(int32_t r) const;
    int32_t sense(int32_t r) const;
    bool nlrow(int32_t r) const;
    bool nlvar(int32_t j) const;
    double objc(int32_t j) const;
    double lower(int32_t j) const;
    double upper(int32_t j) const;                        // INFVAL or more: none
    char vtype(int32_t j) const;
    // An element that the reports show: a nonlinear one, or one with a nonzero coefficient.
    bool shown(int32_t e) const { return rowx(e) < 0 || coef(e) != 0.0; }
};

// The generated row behind loaded row i: 0 for the missing objective of a model without one;
// a row the loading added counts on from NUMCON.
int32_t LROWGN(int32_t* wa, const TVRTYPE& ctx, int32_t i);
// The VARTAB entry behind solver column k (from 1): beyond the explicit variables a generated one.
int32_t LCOLVR(int32_t* wa, const TVRTYPE& ctx, int32_t k);
// The row number that ROWNAM takes for generated row g.
inline int32_t RPTROW(const TVRTYPE& ctx, int32_t g) { return ctx.OBJROW > 0 ? g : g + 1; }
// Names of generated row g and of VARTAB entry j in a field of width characters (0: the
// larger of LINLEN and 240), without trailing blanks.
std::string GROWNM(int32_t* wa, TVRTYPE& ctx, int32_t g, int32_t width = 0);
std::string VARNAM(int32_t* wa, TVRTYPE& ctx, int32_t j, int32_t width = 0);

// Row-wise index of the loaded matrix: start[r] (r = 1..rows + 1, 1-based slots) and, per slot
// in row order and within a row in column order, the element and its column.
struct RowIndex {
    std::vector<int32_t> start, elem, col;
};
void ROWIDXV(const Loaded& m, RowIndex& x);

// basislu.h - the square part of a basis factored to solve its systems in long double.
#pragma once
#include <memory>
#include <vector>

#include "api/model.h"

// SquareBasis - the square part of a basis that fixes its basic columns (the rows held on a
// side by the basic columns), factored to solve its systems in long double.
struct SquareBasis {
  std::vector<int> cols, rows;  // basic columns, nonbasic rows
  int k = 0;
  virtual ~SquareBasis() = default;
  // solve - B z = v (by nonbasic row in, by basic column out), refined, in place.
  virtual void solve(std::vector<long double>& v) const = 0;
  // solveT - B' w = v (by basic column in, by nonbasic row out), refined, in place.
  virtual void solveT(std::vector<long double>& v) const = 0;
  // work - the work of its factors and of a few solves, in products.
  virtual double work() const = 0;
  // gather - the basic columns and nonbasic rows of the basis status (Clp's statuses of the
  // columns, then the rows); false when they are not as many or more than most.
  bool gather(const pvModelRec& m, const unsigned char* status, int most);
};
// DenseBasis - a square basis factored in long double.
struct DenseBasis : SquareBasis {
  std::vector<long double> mat, lu;  // B and its factors P B = L U, row-major
  std::vector<int> perm;
  // the entries that are not zero: L's and U's rows (left and right of the diagonal), U's and
  // L's columns (above and below it), B's rows and columns; each in the order of its index
  struct Pattern {
    std::vector<int> beg, at;
    std::vector<long double> val;
  };
  Pattern lowRows, upRows, upCols, lowCols, matRows, matCols;
  bool sparse = false;  // the patterns are made (every factor finite)
  // build - the factors of the basis status (Clp's statuses of the columns, then the rows);
  // false when it has more than most basic columns or is singular.
  bool build(const pvModelRec& m, const unsigned char* status, int most);
  // solve and solveT refined once
  void solve(std::vector<long double>& v) const override;
  void solveT(std::vector<long double>& v) const override;
  double work() const override { return (double)k * k * k; }
  void solveLu(std::vector<long double>& v) const;
  void solveLuT(std::vector<long double>& v) const;
};
// SparseBasis - a square basis too large for dense factors: sparse factors in double of the
// basis with its rows and columns scaled by powers of two, each solve refined on the residuals
// of the basis itself summed in long double until they stop falling.
struct SparseBasis : SquareBasis {
  SparseBasis();
  ~SparseBasis() override;
  SparseBasis(const SparseBasis&) = delete;
  SparseBasis& operator=(const SparseBasis&) = delete;
  // build - the factors of the basis status; false when it is singular, or when its size is
  // not that of a basis.
  bool build(const pvModelRec& m, const unsigned char* status);
  void solve(std::vector<long double>& v) const override;
  void solveT(std::vector<long double>& v) const override;
  double work() const override;

 private:
  struct Factors;
  Factors* f_;
};
// squareBasis - the factors of the basis status: dense ones up to most basic columns, sparse
// ones beyond; null when they cannot be made.
std::unique_ptr<SquareBasis> squareBasis(const pvModelRec& m, const unsigned char* status, int most);
// Most basic columns of a basis factored densely.
constexpr int REFINE_SIZE = 400;

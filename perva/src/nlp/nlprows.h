// nlprows.h - the rows of a quadratic or nonlinear model as the interior-point solvers see
// them: values, sparse first derivatives and the Hessian of the Lagrangian.
#pragma once
#include <algorithm>
#include <vector>

#include "api/model.h"

// The second-derivative pattern of one row: its columns, the entries (a, b), a >= b, as
// positions in cols, and a colouring of the columns for compressed Hessian products.
struct HessRow {
  std::vector<int> cols;
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> color;
  int ncolor = 0;
};

// rowHessian - adds w times the second derivatives of row's code (-1: the objective) at x to
// out (one entry per pattern pair); 0 or an error code. With taped, the model's scratch holds
// the row's evaluation at x already.
int rowHessian(pvModelRec& m, int row, const double* x, const HessRow& h, double w,
               double* out, bool taped = false);
// colourHessian - colours h's columns so that each colour's Hessian product gives its entries.
void colourHessian(HessRow& h);

// rowHessianPattern - the (row >= column) pairs of columns whose second derivative in row's
// code (-1: the objective) may be nonzero, sorted.
void rowHessianPattern(const pvModelRec& m, int row, std::vector<std::pair<int, int>>& pairs);

class NlpRows {
 public:
  // NlpRows - the patterns of the model's rows (slot m is the objective).
  explicit NlpRows(pvModelRec& m);

  int nnzJac() const { return jnz_; }
  int nnzHess() const { return (int)hrow_.size(); }
  // sizes - columns, rows, Jacobian and Hessian entries.
  void sizes(int& n, int& mm, int& nnzJ, int& nnzH) const {
    n = m_.n;
    mm = m_.m;
    nnzJ = nnzJac();
    nnzH = nnzHess();
  }
  // value - activity of constraint row (or the objective for row = m) at x; 0 or an error code.
  int value(int row, const double* x, double* v);
  // slacks - right-hand side minus activity of every row at x (0 where a row fails).
  void slacks(const double* x, std::vector<double>& slack);
  // jacPattern - row and column of every Jacobian entry.
  void jacPattern(int* irow, int* jcol) const;
  // jacobian - Jacobian values at x; 0 or an error code.
  int jacobian(const double* x, double* values);
  // objGradient - dense gradient of the objective (in its own sense) at x; 0 or an error code.
  int objGradient(const double* x, double* grad);
  // hessPattern - row and column (row >= column) of every Hessian entry.
  void hessPattern(int* irow, int* jcol) const;
  // hessian - objw times the objective's plus lambda-weighted constraints' second derivatives.
  int hessian(const double* x, double objw, const double* lambda, double* values);
  // curved - true when row (m: the objective) has second derivatives.
  bool curved(int row) const { return !hcols_[row].empty(); }
  // curvedColumn - true when column j has second derivatives in some row.
  bool curvedColumn(int j) const { return curvedCol_[j] != 0; }
  // errorRow - the row of the last failed evaluation (-1: the objective).
  int errorRow() const { return errRow_; }

 private:
  pvModelRec& m_;
  std::vector<char> code_;                 // m + 1: row evaluated through its code
  std::vector<std::vector<int>> jcols_;    // m: Jacobian columns per constraint
  std::vector<int> jbeg_;                  // m + 1: start of each row's Jacobian values
  std::vector<std::vector<int>> hcols_;    // m + 1: columns with second derivatives
  std::vector<HessRow> hrow2_;             // m + 1: second-derivative pattern of code rows
  std::vector<std::vector<int>> hpos_;     // m + 1: Hessian position of each pattern pair
  std::vector<std::vector<int>> quad_;     // m + 1: indices into m.quad
  std::vector<std::vector<int>> qpos_;     // m + 1: Hessian position of each of them
  std::vector<int> rbeg_, rcol_;           // row-wise linear matrix
  std::vector<double> rval_;
  std::vector<int> hrow_, hcol_;
  std::vector<char> curvedCol_;
  std::vector<double> grad_, tri_;
  int jnz_ = 0;
  int errRow_ = -2;
  // The objective's evaluation left in the model's scratch: at tapeX_, valid while no other
  // evaluation has taken the scratch since (the model's count was tapeCount_). Its gradient
  // and second derivatives at the same point need no evaluation of their own.
  unsigned long tapeCount_ = 0;
  std::vector<double> tapeX_;
  bool onTape(const double* x) const {
    return tapeCount_ == m_.evalCount && m_.scratchRow == -1 &&
           std::equal(x, x + m_.n, tapeX_.begin(), tapeX_.end());
  }
  void keepTape(const double* x) {
    tapeCount_ = m_.evalCount;
    tapeX_.assign(x, x + m_.n);
  }
  // slot - the row number as the evaluator knows it (-1: the objective).
  int evalRowOf(int row) const { return row == m_.m ? -1 : row; }
  // codeGrad - row's gradient by its code into grad_ (dense, zero outside the row).
  int codeGrad(int row, const double* x);
};

// input.h - what the loaded model offers the solve paths: the names of its rows and columns,
// its rows evaluated at a point, and its starting point.
#pragma once
#include <string>
#include <vector>

#include "api/api.h"

namespace pv::input {

// Names of rows and columns: the loaded name, or a generated one (R1.., C1..).
std::string pvRowName(const pvModelRec& m, int i);
std::string pvColName(const pvModelRec& m, int j);

// evalRow - value and first derivatives (added into grad, which may be null) of row (-1: the
// objective) at x; 0 or an error code (2019 sets the error row).
int evalRow(pvModelRec& m, int row, const double* x, double* value, double* grad);
// tapeGradient - first derivatives (added into grad) of the row that the last evalRow
// evaluated, at its point, without evaluating it again; 0 or an error code.
int tapeGradient(pvModelRec& m, double* grad);
// startPoint - the loaded starting point, or 0 moved into the bounds.
void startPoint(const pvModelRec& m, std::vector<double>& x);
// nonlinearValues - derivatives at the starting point of the nonlinear entries (column-wise
// order) and of the objective's nonlinear columns; 0 where a row cannot be evaluated.
void nonlinearValues(pvModelRec& m, double* value, double* objvals);

}  // namespace pv::input

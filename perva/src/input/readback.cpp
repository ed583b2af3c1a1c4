// readback.cpp - the loaded model read back: dimensions, matrix, quadratic and nonlinear
// patterns, types and names.
#include <algorithm>
#include <cstring>
#include <string>

#include "api/api.h"
#include "input/input.h"

namespace pv::input {

using api::QTerm;
using api::matrixHeld;
using api::validModel;

namespace {

// nameOf - the loaded name k, or one made of the letter and k + 1.
std::string nameOf(const std::vector<std::string>& names, int k, const char* letter) {
  if (k < (int)names.size() && !names[k].empty()) return names[k];
  return letter + std::to_string(k + 1);
}

// rowName / colName - the loaded name, or a generated one.
std::string rowName(const pvModelRec& m, int i) { return nameOf(m.rownames, i, "R"); }
std::string colName(const pvModelRec& m, int j) { return nameOf(m.colnames, j, "C"); }

using NameFn = std::string (*)(const pvModelRec&, int);

// nameBytes - the room count names take, each with its NUL.
int nameBytes(const pvModelRec& m, int count, NameFn name) {
  int s = 0;
  for (int k = 0; k < count; ++k) s += (int)name(m, k).size() + 1;
  return s;
}

// packNames - count names NUL-terminated one after the other in data, with a pointer to each
// in ptrs (when given).
void packNames(const pvModelRec& m, int count, NameFn name, char** ptrs, char* data) {
  char* p = data;
  for (int k = 0; k < count; ++k) {
    std::string s = name(m, k);
    if (ptrs) ptrs[k] = p;
    std::memcpy(p, s.c_str(), s.size() + 1);
    p += s.size() + 1;
  }
}

// keepNames - count given names as the model's (a null one: none).
void keepNames(std::vector<std::string>& names, int count, char** given) {
  names.assign(count, std::string());
  for (int k = 0; k < count; ++k)
    if (given[k]) names[k] = given[k];
}

// copyText - a NUL-terminated copy cut to the capacity.
void copyText(char* dst, const std::string& src, size_t cap) {
  if (!dst) return;
  size_t k = std::min(src.size(), cap - 1);
  std::memcpy(dst, src.data(), k);
  dst[k] = 0;
}

}  // namespace

// pvRowName / pvColName - the names as the files and read-back give them.
std::string pvRowName(const pvModelRec& m, int i) { return rowName(m, i); }
std::string pvColName(const pvModelRec& m, int j) { return colName(m, j); }

}  // namespace pv::input

using pv::api::QTerm;
using pv::api::matrixHeld;
using pv::api::validModel;

using pv::input::colName;
using pv::input::copyText;
using pv::input::keepNames;
using pv::input::nameBytes;
using pv::input::nonlinearValues;
using pv::input::packNames;
using pv::input::rowName;

extern "C" {

// PVgetDimensions - columns, rows, linear, quadratic and nonlinear counts, name data sizes.
int PVgetDimensions(pvModel model, int* nvars, int* ncons, int* nonzeros, int* qnonzeros,
                    int* nlcons_nonzeros, int* nlobj_nonzeros, int* varname_size,
                    int* conname_size) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  const pvModelRec& m = *model;
  if (nvars) *nvars = m.n;
  if (ncons) *ncons = m.m;
  if (nonzeros) *nonzeros = m.colbeg.empty() ? 0 : m.colbeg.back();
  if (qnonzeros) *qnonzeros = (int)m.quad.size();
  if (nlcons_nonzeros) *nlcons_nonzeros = (int)m.nlrow.size();
  if (nlobj_nonzeros) *nlobj_nonzeros = (int)m.nlobj.size();
  if (varname_size) *varname_size = nameBytes(m, m.n, colName);
  if (conname_size) *conname_size = nameBytes(m, m.m, rowName);
  return 0;
}

// PVgetVarType - one type character per column: C, I or B.
int PVgetVarType(pvModel model, char* vartype) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (vartype) std::copy_n(model->vartype.begin(), model->n, vartype);
  return 0;
}

// PVgetLPData - sense, objective constant and coefficients, right-hand sides (minus the row
// constants), row types, the column-wise linear matrix and the bounds (1e30 is infinite).
int PVgetLPData(pvModel model, int* objsense, double* objconst, double* c, double* rhs,
                char* contype, int* colbeg, int* collen, double* value, int* rowind,
                double* lower, double* upper) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  const pvModelRec& m = *model;
  if (!matrixHeld(m)) return PVERR_NO_MODEL;  // asked from a call-back while a solve holds it
  if (objsense) *objsense = m.sense;
  if (objconst) *objconst = m.objconst;
  if (c) std::copy(m.obj.begin(), m.obj.end(), c);
  if (rhs) std::copy(m.rhs.begin(), m.rhs.end(), rhs);
  if (contype) std::copy(m.contype.begin(), m.contype.end(), contype);
  if (colbeg) std::copy(m.colbeg.begin(), m.colbeg.end(), colbeg);
  if (collen)
    for (int j = 0; j < m.n; ++j) collen[j] = m.colbeg[j + 1] - m.colbeg[j];
  if (value) std::copy(m.val.begin(), m.val.end(), value);
  if (rowind) std::copy(m.rowind.begin(), m.rowind.end(), rowind);
  if (lower) std::copy(m.lb.begin(), m.lb.end(), lower);
  if (upper) std::copy(m.ub.begin(), m.ub.end(), upper);
  return 0;
}

// PVgetNLPData - where columns occur nonlinearly: column-wise constraint entries with their
// derivatives at the starting point, the objective's nonlinear columns likewise, and a flag
// per constraint.
int PVgetNLPData(pvModel model, int* colbeg, int* colcnt, double* value, int* rowind, int* nobj,
                 int* objcols, double* objvals, int* nlcons) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (colbeg) std::copy(m.nlbeg.begin(), m.nlbeg.end(), colbeg);
  if (colcnt)
    for (int j = 0; j < m.n; ++j) colcnt[j] = m.nlbeg[j + 1] - m.nlbeg[j];
  try {
    if (value || objvals) nonlinearValues(m, value, objvals);
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  }
  if (rowind) std::copy(m.nlrow.begin(), m.nlrow.end(), rowind);
  if (nobj) *nobj = (int)m.nlobj.size();
  if (objcols) std::copy(m.nlobj.begin(), m.nlobj.end(), objcols);
  if (nlcons)
    for (int i = 0; i < m.m; ++i) nlcons[i] = m.nlconflag[i];
  return 0;
}

// PVgetQCData - every quadratic term grouped by row (-1 the objective): off-diagonal terms
// once with their full coefficient, diagonal terms doubled.
int PVgetQCData(pvModel model, int* qrows, int* qcol1, int* qcol2, double* qval) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  int k = 0;
  for (const QTerm& q : model->quad) {
    if (qrows) qrows[k] = q.row;
    if (qcol1) qcol1[k] = q.c1;
    if (qcol2) qcol2[k] = q.c2;
    if (qval) qval[k] = q.v;
    ++k;
  }
  return 0;
}

// PVgetQCDatai - the quadratic terms of one row (-1 the objective).
int PVgetQCDatai(pvModel model, int row, int* count, int* qcol1, int* qcol2, double* qval) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (row < -1 || row >= model->m) return PVERR_BAD_ARGUMENT;
  int k = 0;
  for (const QTerm& q : model->quad) {
    if (q.row != row) continue;
    if (qcol1) qcol1[k] = q.c1;
    if (qcol2) qcol2[k] = q.c2;
    if (qval) qval[k] = q.v;
    ++k;
  }
  if (count) *count = k;
  return 0;
}

// PVloadNameData - title, objective, section names and the names of rows and columns.
int PVloadNameData(pvModel model, const char* title, const char* objname, const char* rhsname,
                   const char* rngname, const char* bndname, char** connames, char** varnames) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (title) m.title = title;
  if (objname) m.objname = objname;
  if (rhsname) m.rhsname = rhsname;
  if (rngname) m.rngname = rngname;
  if (bndname) m.bndname = bndname;
  if (connames) keepNames(m.rownames, m.m, connames);
  if (varnames) keepNames(m.colnames, m.n, varnames);
  return 0;
}

// PVgetNameData - the texts (title 260, others 256 characters with the NUL) and the row and
// column names, NUL-terminated one after the other in the data areas, with a pointer to each.
int PVgetNameData(pvModel model, char* title, char* objname, char* rhsname, char* rngname,
                  char* bndname, char** connames, char* conname_data, char** varnames,
                  char* varname_data) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  const pvModelRec& m = *model;
  copyText(title, m.title, 260);
  copyText(objname, m.objname.empty() ? std::string("OBJ") : m.objname, PV_MAX_NAME_LENGTH);
  copyText(rhsname, m.rhsname, PV_MAX_NAME_LENGTH);
  copyText(rngname, m.rngname, PV_MAX_NAME_LENGTH);
  copyText(bndname, m.bndname, PV_MAX_NAME_LENGTH);
  if (conname_data) packNames(m, m.m, rowName, connames, conname_data);
  if (varname_data) packNames(m, m.n, colName, varnames, varname_data);
  return 0;
}

}  // extern "C"

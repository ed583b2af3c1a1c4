// The scalar model: VARTAB (one entry per variable element) and ROWTAB (one entry per
// generated row), with the tuple store ROWTUP and the row-variable store ROWVAR.
// All tables are blocks indexed from 1; take values again after any call that may grow a table.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "core/workarray.h"

constexpr double UNSETV_VALUE = 1.2345678806304932;   // value of an element given none
constexpr int32_t DEFUNK = 2147483640;                 // DEFPAS of a value never known

// VSTAT codes.
enum VSTAT : int32_t { VSVAR = 0, VSFREE = 1, VSFIXD = 4, VSRUNT = 5, VSDATA = 6 };
inline bool vsparam(int32_t v) { return v == VSRUNT || v == VSDATA; }

// VARTAB fields of element i.
inline double varval(int32_t* wa, const TVRTYPE& c, int32_t i) { return dget(wa, c, c.HVVAL, i); }
inline void setvarval(int32_t* wa, const TVRTYPE& c, int32_t i, double v) { dput(wa, c, c.HVVAL, i, v); }
inline int32_t DEFPAS(int32_t* wa, const TVRTYPE& c, int32_t i) { return iget(wa, c, c.HDEFPS, i); }
inline void setdefpas(int32_t* wa, const TVRTYPE& c, int32_t i, int32_t v) { iput(wa, c, c.HDEFPS, i, v); }
inline int32_t vstat(int32_t* wa, const TVRTYPE& c, int32_t i) { return iget(wa, c, c.HVSTAT, i); }
inline void setvstat(int32_t* wa, const TVRTYPE& c, int32_t i, int32_t v) { iput(wa, c, c.HVSTAT, i, v); }
inline double redcst(int32_t* wa, const TVRTYPE& c, int32_t i) { return dget(wa, c, c.HREDCS, i); }
inline int32_t INTFLG(int32_t* wa, const TVRTYPE& c, int32_t i) { return iget(wa, c, c.HINTFL, i); }
inline double lobnd(int32_t* wa, const TVRTYPE& c, int32_t i) { return dget(wa, c, c.HLOBND, i); }
inline double upbnd(int32_t* wa, const TVRTYPE& c, int32_t i) { return dget(wa, c, c.HUPBND, i); }
// The bounds as a reader needs them: the stored pair (0, -INFVAL) is a free variable.
inline void varbounds(int32_t* wa, const TVRTYPE& c, int32_t i, double& lo, double& up) {
    lo = lobnd(wa, c, i);
    up = upbnd(wa, c, i);
    if (lo == 0.0 && up == -c.INFVAL) { lo = -c.INFVAL; up = c.INFVAL; }
}
// Element of attribute position a (1-based) for member m of a set with nat attributes.
inline int32_t attelm(int32_t inantr, int32_t nat, int32_t m, int32_t a) { return inantr + (m - 1) * nat + (a - 1); }

// ROWTAB fields of row r.
inline int32_t rtupst(int32_t* wa, const TVRTYPE& c, int32_t r) { return iget(wa, c, c.HRTUPS, r); }
inline int32_t rcodst(int32_t* wa, const TVRTYPE& c, int32_t r) { return iget(wa, c, c.HRCODS, r); }
inline int32_t NRTYPE(int32_t* wa, const TVRTYPE& c, int32_t r) { return iget(wa, c, c.HNRTYP, r); }
inline int32_t ROWORD(int32_t* wa, const TVRTYPE& c, int32_t k) { return iget(wa, c, c.HROWRD, k); }
inline int32_t rowinv(int32_t* wa, const TVRTYPE& c, int32_t r) { return iget(wa, c, c.HROWIV, r); }
inline double rslack(int32_t* wa, const TVRTYPE& c, int32_t r) { return dget(wa, c, c.HRSLAK, r); }
inline int32_t rname(int32_t* wa, const TVRTYPE& c, int32_t r) { return iget(wa, c, c.HRNAME, r); }
inline int32_t ROWCLS(int32_t* wa, const TVRTYPE& c, int32_t r) { return iget(wa, c, c.HROWCL, r); }
inline int32_t rvarst(int32_t* wa, const TVRTYPE& c, int32_t r) { return iget(wa, c, c.HRVARS, r); }
inline double rdual(int32_t* wa, const TVRTYPE& c, int32_t r) { return dget(wa, c, c.HRDUAL, r); }
// Tuple words and variables of row r: [rtupst(r), rtupst(r+1)), [rvarst(r), rvarst(r+1)).
inline int32_t ROWTUP(int32_t* wa, const TVRTYPE& c, int32_t k) { return iget(wa, c, c.HROWTP, k); }
inline int32_t ROWVAR(int32_t* wa, const TVRTYPE& c, int32_t k) { return iget(wa, c, c.HROWVR, k); }
// Column order: position -> element and element -> position.
inline int32_t COLORD(int32_t* wa, const TVRTYPE& c, int32_t k) { return iget(wa, c, c.HCOLRD, k); }
inline int32_t colinv(int32_t* wa, const TVRTYPE& c, int32_t v) { return iget(wa, c, c.HCOLIV, v); }

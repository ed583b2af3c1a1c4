// The set table: per-set columns and lists in memory blocks, read and written by set number.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "core/workarray.h"

inline int32_t LXSTUB(int32_t* wa, const TVRTYPE& c, int32_t s) { return iget(wa, c, c.HLXSTU, s); }
inline int32_t LASTUB(int32_t* wa, const TVRTYPE& c, int32_t s) { return iget(wa, c, c.HLASTU, s); }
inline int32_t INXNTR(int32_t* wa, const TVRTYPE& c, int32_t s) { return iget(wa, c, c.HINXNT, s); }
inline int32_t NNTRYS(int32_t* wa, const TVRTYPE& c, int32_t s) { return iget(wa, c, c.HNNTRY, s); }
inline int32_t KSMBLK(int32_t* wa, const TVRTYPE& c, int32_t s) { return iget(wa, c, c.HKSMBL, s); }
inline int32_t KSGENF(int32_t* wa, const TVRTYPE& c, int32_t s) { return iget(wa, c, c.HKSGEN, s); }
inline int32_t INANTR(int32_t* wa, const TVRTYPE& c, int32_t s) { return iget(wa, c, c.HINANT, s); }
inline int32_t NDXSTB(int32_t* wa, const TVRTYPE& c, int32_t k) { return iget(wa, c, c.HNDXST, k); }
inline int32_t NDRVEL(int32_t* wa, const TVRTYPE& c, int32_t k) { return iget(wa, c, c.HNDRVL, k); }
inline int32_t IDOWNR(int32_t* wa, const TVRTYPE& c, int32_t a) { return iget(wa, c, c.HIDOWN, a); }
inline int32_t KCHSTA(int32_t* wa, const TVRTYPE& c, int32_t s) { return iget(wa, c, c.HKCHST, s); }
inline int32_t KCHILD(int32_t* wa, const TVRTYPE& c, int32_t k) { return iget(wa, c, c.HKCHLD, k); }
inline int32_t CNDSTA(int32_t* wa, const TVRTYPE& c, int32_t s) { return iget(wa, c, c.HCNDST, s); }

// Dimension (0 for a primitive set) and number of attributes of set s.
inline int32_t setdim(int32_t* wa, const TVRTYPE& c, int32_t s) { return LXSTUB(wa, c, s + 1) - LXSTUB(wa, c, s); }
inline int32_t setnat(int32_t* wa, const TVRTYPE& c, int32_t s) { return LASTUB(wa, c, s + 1) - LASTUB(wa, c, s); }
// Sets named in s's declaration: KCHILD(kchbeg(s) .. kchbeg(s+1) - 1).
inline int32_t kchbeg(int32_t* wa, const TVRTYPE& c, int32_t s) { return KCHSTA(wa, c, s); }

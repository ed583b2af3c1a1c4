// Typed access to the elements of memory blocks in the work array.
// The work array is an array of 32-bit words, word 1 at wa[0]. Element i (1-based) of block h
// whose elements are w bytes wide starts at byte (BLKSTA(h) - 1) * 4 + (i - 1) * w. Blocks move
// when any block is created or grown: take a block's base again after such a call.
// Doubles and name units are moved with memcpy, never through a cast pointer.
#pragma once
#include <cstdint>
#include <cstring>
#include "context.h"

// Element types of blocks and their widths in bytes.
enum ELTYPE : int32_t { ELCHR = 1, ELINT = 2, ELI16 = 3, ELI32 = 4, ELROW = 5, ELDBL = 6, ELNAM = 7 };
constexpr int32_t TYPTAB[8] = {0, 1, 4, 2, 4, 4, 8, 8};

// Address of the first byte of block h.
inline unsigned char* blkbase(int32_t* wa, const TVRTYPE& ctx, int32_t h) {
    return reinterpret_cast<unsigned char*>(wa + (ctx.BLKSTA[h] - 1));
}

// The element accessors over a block base (element 1 at base).
inline void BGET(const unsigned char* b, int32_t i, char& v) { v = static_cast<char>(b[i - 1]); }
inline void BPUT(unsigned char* b, int32_t i, char v) { b[i - 1] = static_cast<unsigned char>(v); }
inline int32_t IGET(const unsigned char* b, int32_t i) {
    int32_t v; std::memcpy(&v, b + (i - 1) * 4, 4); return v;
}
inline void IPUT(unsigned char* b, int32_t i, int32_t v) { std::memcpy(b + (i - 1) * 4, &v, 4); }
inline double DGET(const unsigned char* b, int32_t i) {
    double v; std::memcpy(&v, b + (i - 1) * 8, 8); return v;
}
inline void DPUT(unsigned char* b, int32_t i, double v) { std::memcpy(b + (i - 1) * 8, &v, 8); }

// The same by handle: read and write element i of block h.
inline int32_t iget(int32_t* wa, const TVRTYPE& c, int32_t h, int32_t i) { return IGET(blkbase(wa, c, h), i); }
inline void iput(int32_t* wa, const TVRTYPE& c, int32_t h, int32_t i, int32_t v) { IPUT(blkbase(wa, c, h), i, v); }
inline double dget(int32_t* wa, const TVRTYPE& c, int32_t h, int32_t i) { return DGET(blkbase(wa, c, h), i); }
inline void dput(int32_t* wa, const TVRTYPE& c, int32_t h, int32_t i, double v) { DPUT(blkbase(wa, c, h), i, v); }
inline char bget(int32_t* wa, const TVRTYPE& c, int32_t h, int32_t i) { return static_cast<char>(blkbase(wa, c, h)[i - 1]); }
inline void bput(int32_t* wa, const TVRTYPE& c, int32_t h, int32_t i, char v) { blkbase(wa, c, h)[i - 1] = static_cast<unsigned char>(v); }

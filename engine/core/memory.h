// Memory blocks of the work array: creation, growth, release, compaction, and heap buffers.
#pragma once
#include <cstdint>
#include "context.h"

// Error codes of block requests.
enum : int32_t { BLKOK = 0, BLKPART = 1, BLKNOMEM = 2, BLKNOHND = 3 };

TAVRO_EXPORT void SETBLK(int32_t& eltype, int32_t& count, int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& err);
TAVRO_EXPORT void RLSBLK(TVRTYPE& ctx, int32_t& handle);
TAVRO_EXPORT void INTMEM(int32_t* wa, TVRTYPE& ctx);
TAVRO_EXPORT void GETBLKADDR(int32_t* wa, TVRTYPE& ctx, int32_t& handle, intptr_t& address);
void NEWBLK(int32_t& eltype, int32_t& count, int32_t* wa, TVRTYPE& ctx, int32_t& handle, int32_t& err);
void PACKMEM(int32_t* wa, TVRTYPE& ctx);
void FREPAGES(int32_t* wa, TVRTYPE& ctx);
void DROPPAGES(int32_t* wa, TVRTYPE& ctx, int32_t h);
void DUPBLK(int32_t* wa, TVRTYPE& ctx, int32_t& src, int32_t& dst, int32_t& err);
int32_t CMPBLK(int32_t* wa, TVRTYPE& ctx, int32_t& h1, int32_t& h2);
void CPYUP(int32_t* wa, int32_t to, int32_t from, int32_t n);
void CPYDN(int32_t* wa, int32_t to, int32_t from, int32_t n);
int32_t DBLCAP(int32_t cap);
void DOMEM(TVRTYPE& ctx);

// Convenience: SETBLK with values rather than variables; returns the error code.
inline int32_t setblk(int32_t type, int32_t count, int32_t* wa, TVRTYPE& ctx, int32_t& handle) {
    int32_t err = 0; SETBLK(type, count, wa, ctx, handle, err); return err;
}
// All or nothing: like setblk, but a partial grant is undone (a new block released, an existing
// one given back its former length) and reported as BLKNOMEM, for callers that cannot use less.
int32_t setblk_whole(int32_t type, int32_t count, int32_t* wa, TVRTYPE& ctx, int32_t& handle);

// Heap buffers (for the lists that CHPFLG keeps on the heap).
int32_t CREALC(void*& ptr, int64_t bytes);
void CFREE(void*& ptr);
void FREBUF(void*& ptr);
void GROBUF(int32_t eltype, int32_t& capacity, void*& ptr, int32_t& err);
void LOCADR(const void* x, intptr_t& address);

// FILTAB: the files that @FILE and @TEXT keep open by name during a run, and the compiler
// buffer indices.
#pragma once
#include <cstdint>

constexpr int32_t NFILSL = 256;

struct CtxFiles {
    int32_t FTCUR, FTUSED, FTFREE;          // current slot, used-list head, free-list head
    int32_t FTLLEN[NFILSL + 1];             // length of the slot's current line
    int32_t FTRPOS[NFILSL + 1];             // read position in that line
    int32_t FTSTRM[NFILSL + 1];             // open stream id
    int32_t FTNEXT[NFILSL + 1], FTPREV[NFILSL + 1];
    int32_t FTSAVH[NFILSL + 1];             // block with the saved rest of the line
    char FTNAME[NFILSL + 1][256];           // NUL-terminated full path
    // compiler buffer
    int32_t CBFCAP, BUFFPTR, CBFEND;
    int32_t FILLIN, FILPND, FILMRK;         // @FILE reading: current line, pending chars, last marked line
    char CMPBUF[800];
};

// FILTAB: the files that @FILE and @TEXT keep open by name during a run; the model-source
// reading state and the compiler's character buffer CMPBUF.
#pragma once
#include <cstdint>

constexpr int32_t NFILSL = 256;    // slots of the file table
constexpr int32_t FTNAMW = 256;    // characters of a slot's name field (NUL-terminated)

// A line marker of CMPBUF: NUL, the line number in MRKNUM bytes (low byte first), NUL.
constexpr int32_t MRKNUM = 4, MRKLEN = MRKNUM + 2;
// PACKLN - the line number that a marker's MRKNUM bytes hold.
inline int32_t PACKLN(const char* bytes) {
    uint32_t n = 0;
    for (int32_t i = MRKNUM - 1; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(bytes[i]);
    return static_cast<int32_t>(n);
}
// UNPKLN - a line number written as a marker's MRKNUM bytes.
inline void UNPKLN(int32_t n, char* bytes) {
    for (int32_t i = 0; i < MRKNUM; ++i) bytes[i] = static_cast<char>(static_cast<uint32_t>(n) >> (8 * i) & 0xFF);
}

struct CtxFiles {
    // file table
    int32_t FTUSED, FTFREE;                 // used-list head, free-list head (0: none)
    int32_t FTCUR;                          // slot being read or just entered (0: none)
    int32_t FTINCL;                         // include switch: negative turns @FILE( recognition off
    int32_t FTCAP;                          // number of slots (NFILSL)
    int32_t FTLLEN[NFILSL + 1];             // length of the slot's current line
    int32_t FTRPOS[NFILSL + 1];             // read position in that line (last character consumed)
    int32_t FTSTRM[NFILSL + 1];             // open stream id
    int32_t FTNEXT[NFILSL + 1], FTPREV[NFILSL + 1];
    int32_t FTSAVH[NFILSL + 1];             // block holding the slot's current line
    int32_t FTQUOT[NFILSL + 1];             // quote character open in that line (0: none)
    char FTNAME[NFILSL + 1][FTNAMW];        // full path, NUL-terminated
    // model source reading
    int32_t MODPTR;                         // characters of the model text consumed
    int32_t CURLIN;                         // model line of the last character delivered
    int32_t NPEND, PNDNXT;                  // pending characters left, index of the next one
    int32_t PNDSRC;                         // 0: the pending characters came from the model text
    char PNDCHR[8];                         // the rest of a line marker, a blank and a character
    int32_t LSTMRK;                         // line of the last marker passed
    int32_t MQUOTE;                         // quote character open in the model line (0: none)
    int32_t NEXTDT;                         // external-data count
    // compiler buffer
    int32_t CBFCAP, BUFFPTR, CBFEND;        // capacity (800), last consumed, last filled
    char CMPBUF[800];
};

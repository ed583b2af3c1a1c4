// The symbol scanner: finds which of the tokens a parser state allows stands next in CMPBUF.
#pragma once
#include <cstdint>
#include "core/context.h"

constexpr int32_t MXTEXT = 200;   // longest text symbol

// What GETSYM delivers besides the error.
struct SYMOUT {
    int32_t NDXKOD = 0;          // index in the acceptable list of the token matched, 0 none
    int32_t IVAL = 0;            // integer class
    double VAL = 0.0;            // number class
    char KNAME[32] = {};         // name class, blank-padded
    int32_t NBYTES = 0;
    char TEXT[MXTEXT + 1] = {};  // text classes
    int32_t TLEN = 0;
    int32_t SYMPOS = 0;          // CMPBUF position of the symbol's first character
};

// toktxt holds the token texts back to back; token t is toktxt[tokbeg[t]-1 .. tokbeg[t+1]-2]
// (tokbeg is indexed from 1). list[0..nlist-1] are the acceptable token numbers in order.
// endtok is the token that must stand as a whole word (0: none); linval < 0 records nothing.
void GETSYM(int32_t* wa, TVRTYPE& ctx, int32_t hmod, int32_t& modptr, int32_t modlen,
            const char* toktxt, const int32_t* tokbeg, const int32_t* list, int32_t nlist,
            int32_t linval, int32_t endtok, SYMOUT& out, int32_t& err);
void GETSTR(int32_t* wa, TVRTYPE& ctx, int32_t hmod, int32_t& modptr, int32_t modlen, char* text,
            int32_t& len);
void SKIPBL(TVRTYPE& ctx, char& ch);

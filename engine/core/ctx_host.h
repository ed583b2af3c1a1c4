// Fields of the context record that only the callable-library host layer (engine/hostlib) uses.
#pragma once
#include <cstdint>

constexpr int32_t RECSIZ = 4096;   // bytes of the message record buffer

struct CtxHost {
    int32_t RECFLG;          // > 0 while a message's text is being recorded
    int32_t RECLEN;          // characters in RECBUF
    int32_t RECCAP;          // capacity of RECBUF (RECSIZ, set by INIT)
    int32_t CMDSTW;          // command state: the last value given to DUINCM (0 waiting, -1 running)
    char RECBUF[RECSIZ];     // the recorded lines, each ended by CR LF; a NUL closes them when handed over
};

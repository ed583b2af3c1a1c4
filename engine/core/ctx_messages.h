// Message arguments and message state of the context record.
#pragma once
#include <cstdint>

struct MsgLookups;

struct CtxMessages {
    int32_t MSGINT[4];    // integer arguments 1..4 (index 0 = argument 1)
    char MSGTXT[200];     // text argument
    char MSGNAM[132];     // name argument
    int32_t LASTMSG;      // number of the last message written
    int32_t MSGOFF;       // bit 0 set: messages suppressed
    int32_t MSGW195;      // non-zero while message 195 is being written
    int32_t MSGNOPOS;     // non-zero: messages that point into the model text show no pointer
    const MsgLookups* MSGLKP;   // name and table look-ups of message bodies (handed over by INIT)
};

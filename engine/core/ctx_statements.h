// Statement compiler state of the context record: the "?" lists of the data sections, the model
// title and the @USER reference count.
#pragma once
#include <cstdint>

struct CtxStatements {
    int32_t HRTDAT, RTDCAP;   // RTDATA: elements left to "?" in DATA (count NRTDAT)
    int32_t HRTSTR, RTSCAP;   // RTSTRT: elements left to "?" in INIT (count NRTSTR)
    int32_t HTITLE, LTITLE;   // the model title: byte block and length (0: none)
    int32_t NUSREF;           // @USER references in the compiled code
};

// Parameter values of the context record: PARVAL, the numbered view (SET, the configuration
// file, the option hand-over), and the room of the named working fields that the engine reads.
// Their names live in ctx_params.h, included only where a parameter is read, so that a new
// parameter does not rebuild every file that sees the record.
#pragma once
#include <cstdint>

constexpr int32_t NPARSL = 100;   // slots of the numbered view

struct CtxParVal {
    int32_t PARVLI[NPARSL + 1];   // PARVAL integer values by parameter number 1..100 (0 unused)
    float   PARVLR[NPARSL + 1];   // PARVAL 4-byte real values by parameter number
    // PARWRK's room: a 4-byte working field for each parameter, and HURDLE's on/off flag
    alignas(4) unsigned char PARWKS[(NPARSL + 1) * 4];
};

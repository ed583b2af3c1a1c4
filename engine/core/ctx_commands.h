// Command-interpreter state of the context record.
#pragma once
#include <cstdint>

struct CtxCommands {
    int64_t CMDT0;         // monotonic clock reading (hundredths) when the engine started
    char HIDPWD[8];        // password of the hidden model, blank-padded; never written anywhere
    // Start-up files that a host hands to the engine's main program before it runs: a command
    // file taken after "AUTOTV.DAT" and a model file loaded as the model text (NUL-terminated,
    // empty when none).
    char STRTAK[256];
    char STRMOD[256];
};

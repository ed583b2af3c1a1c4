// Command-interpreter state of the context record.
#pragma once
#include <cstdint>

struct CtxCommands {
    int32_t CMDRSV;   // reserved; the command interpreter's fields follow
};

// Compiler state of the context record: name tables, set tables, compiled code, literal pools.
#pragma once
#include <cstdint>

struct CtxCompiler {
    int32_t CMPRSV;   // reserved; the compiler's fields follow
};

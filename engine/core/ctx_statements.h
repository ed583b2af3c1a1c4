// Statement compiler state of the context record: the "?" lists of the data sections, the model
// title and the @USER reference count.
#pragma once
#include <cstdint>

struct CtxStatements {
    // (the "?" lists RTDATA/RTSTRT and the title block are model tables: ctx_model.h)
    int32_t NUSREF;           // @USER references in the compiled code
};

// The solver instruction list (INSLST) of the scalar model: postfix code, numbers, row and
// column descriptions. Arrays live on the heap when bit 0 of CHPFLG is set, else in memory
// blocks; the per-row start and length tables are always blocks.
#pragma once
#include <cstdint>

// (the arrays' pointers, handles and counts are model tables: ctx_model.h)
struct CtxScalar {
    int32_t OBJSTA;      // 0-based offset of the objective's code in the instruction list
    int32_t OBJLEN;      // words of the objective's code
    int32_t OBJSNS;      // objective sense: 1 minimise, -1 maximise
    int32_t NINTCL;      // columns of type "I" or "B"
    int32_t DUMROW;      // 1 when the dummy row and the dummy column belong to the model
};

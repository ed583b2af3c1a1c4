// The solver instruction list (INSLST) of the scalar model: postfix code, numbers, row and
// column descriptions. Arrays live on the heap when bit 0 of CHPFLG is set, else in memory
// blocks; the per-row start and length tables are always blocks.
#pragma once
#include <cstdint>

struct CtxInsList {
    void* PINSLS;        // instruction list (heap)
    void* PNUMTB;        // number table (heap)
    void* PROWTY;        // row types (heap)
    void* PCOLTY;        // column types (heap)
    void* PCOLLB;        // column lower bounds (heap)
    void* PCOLUB;        // column upper bounds (heap)
    int32_t HINSLS, HNUMTB, HROWTY, HCOLTY, HCOLLB, HCOLUB;   // the same as blocks
    int32_t NINSLS, INSCAP;   // instructions in use and capacity
    int32_t NNUMTB, NUMCAP;   // numbers in use and capacity
    int32_t NROWTY, RTYCAP;   // row types in use and capacity
    int32_t NCOLTY, CTYCAP;   // column types (and bounds) in use and capacity
    int32_t HIRSTA, HIRLEN, NIRSTA;   // per-row start and length blocks, rows in them
};

struct CtxScalar : CtxInsList {
    int32_t OBJSTA;      // 0-based offset of the objective's code in the instruction list
    int32_t OBJLEN;      // words of the objective's code
    int32_t OBJSNS;      // objective sense: 1 minimise, -1 maximise
    int32_t NINTCL;      // columns of type "I" or "B"
    int32_t DUMROW;      // 1 when the dummy row and the dummy column belong to the model
};

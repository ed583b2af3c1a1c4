// Compiled and generated model: handles, counts and capacities of the model tables.
// Each table lives in a memory block; its handle, used count and capacity live here.
#pragma once
#include <cstdint>

struct CtxModel {
    // numeric constants
    int32_t NWDDBL;      // words per double in integer blocks (2)
    double LNINF;        // ln(INFVAL)
    double INFVAL;       // the engine's infinity
    int32_t NKXNAM;      // KXNAME count
    int32_t CMPOPL, CMPNXL, CMPSTL;   // statement compiler limits: operators, index names, set levels
    int32_t CMPSTA;      // statement compiler state word
    int32_t MXPARS;      // parent sets in one set declaration
    // evaluation stacks (OPSTK)
    int32_t OPXCAP, OPDCAP, OPLCAP;   // index slots, operand entries, set-loop words
    // counters of the scalar model
    int32_t NUMCON, TTL, NFIXVR, NEXPVR, VC, SC;
    int32_t NSETS;       // set count
    int32_t SETCAP;      // set-table capacity
    int32_t VARCAP;      // VARTAB capacity
    int32_t ROWCAP;      // ROWTAB capacity
    // MODSTAT
    int32_t NROWS, NVARS, NINTV, NNONZ, NNLROW, NNLNZ, NNLVAR, MSTOTH[8];
};

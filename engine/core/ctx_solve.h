// Solve side of the context record: the loaded model's statistics beyond the common counters,
// the widths of generated names, and the solve driver's own state.
#pragma once
#include <cstdint>

// Fields of the instruction list that its builder sets and the loader reads (objective range
// and sense, integer count, dummy flag). They leave this header once the builder's own group
// header is part of the record.
struct CtxSolveInsList {
    int32_t OBJSTA;      // 0-based offset of the objective's code in the instruction list
    int32_t OBJLEN;      // words of the objective's code
    int32_t OBJSNS;      // objective sense: 1 minimise, -1 maximise
    int32_t NINTCL;      // columns of type "I" or "B"
    int32_t DUMROW;      // 1 when the dummy row and the dummy column belong to the model
};

struct CtxSolve : CtxSolveInsList {
    int32_t NQDNZ;       // quadratic nonzeros of the loaded model
    int32_t CNMWID;      // width of generated column names ("C" and a zero-padded number)
    int32_t RNMWID;      // width of generated row names
    int32_t SLVNCO;      // library columns and constraints at the last load
    int32_t SLVNRW;
    int32_t SLVRTY;      // 1 while the solve driver runs its one extra solve
};

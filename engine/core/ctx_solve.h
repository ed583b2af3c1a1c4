// Solve side of the context record: the loaded model's statistics beyond the common counters,
// the widths of generated names, and the solve driver's own state.
#pragma once
#include <cstdint>

struct CtxSolve {
    int32_t NQDNZ;       // quadratic nonzeros of the loaded model
    int32_t CNMWID;      // width of generated column names ("C" and a zero-padded number)
    int32_t RNMWID;      // width of generated row names
    int32_t SLVNCO;      // library columns and constraints at the last load
    int32_t SLVNRW;
    int32_t SLVRTY;      // bit 0 set while the solve driver runs its one extra solve; bit 1 set
                         // when that solve failed (its message written)
};

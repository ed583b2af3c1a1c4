// Block table and memory-manager counters of the context record.
#pragma once
#include <cstdint>

constexpr int32_t NHANDL = 240;   // handles in the block table (1 and 2 are sentinels)

struct CtxMemory {
    int32_t BLKSTA[NHANDL + 1];   // 1-based word of the block's first word; 0 for a free handle
    int32_t BLKNXT[NHANDL + 1];   // next block in address order; next free handle when free
    int32_t BLKPRV[NHANDL + 1];   // previous block in address order; previous free handle when free
    int32_t BLKLEN[NHANDL + 1];   // length in words; 0 for a free handle
    // MEMCTR, in this order
    int32_t MFREEH;   // free-handle head, 0 when none
    int32_t MCHAIN;   // chain head (always 1)
    int32_t MSIZE;    // work array size in words
    int32_t MNHAND;   // handle count (240)
    int32_t MFREEW;   // free words
    int32_t MNOHOL;   // 1 when all free words lie above the last block
    int32_t MLOWFW;   // lowest free words since INTMEM
    int32_t MLOWFH;   // lowest free handles since INTMEM
    int32_t MCOMPS;   // compactions
    int64_t MWMOVD;   // words moved (64-bit: it runs on over a whole session)
    int32_t MBMOVD;   // blocks moved
    int32_t MNFREH;   // free handles
};

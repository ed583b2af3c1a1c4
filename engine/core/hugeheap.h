// hugeheap.h - large models touch hundreds of megabytes page by page, and on machines where a
// page fault is dear that costs more than generating and solving the model. hugePages asks the
// kernel to back a block with huge pages where it allows them on request; the engine's work
// array asks for them, and the hosts' allocator (host/hugenew.cpp) does for every large block
// of the engine and the solver library. A refusal changes nothing.
#pragma once
#include <sys/mman.h>
#include <cstddef>
#include <cstdint>

inline void hugePages(void* p, size_t bytes) {
    const uintptr_t huge = uintptr_t{2} << 20;
    uintptr_t a = (reinterpret_cast<uintptr_t>(p) + huge - 1) & ~(huge - 1);
    uintptr_t e = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(huge - 1);
    if (e > a) ::madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
}

// hugenew.cpp - the hosts' operator new: blocks of 4 MB and more (the solver's matrices and
// factors, the engine's tables) are backed by huge pages where the kernel gives them on
// request; the rest is the C library's malloc as before, and delete stays the library's free.
// Sanitizer builds keep their own allocator.
#include <cstdlib>
#include <new>
#include "core/hugeheap.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {
constexpr size_t LARGE = size_t{4} << 20;

void* take(size_t n) {
    for (;;) {
        if (void* p = std::malloc(n ? n : 1)) {
            if (n >= LARGE) hugePages(p, n);
            return p;
        }
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}
}  // namespace

void* operator new(size_t n) { return take(n); }
void* operator new[](size_t n) { return take(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try { return take(n); } catch (...) { return nullptr; }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try { return take(n); } catch (...) { return nullptr; }
}
#endif

// Replaces the global allocation functions of the test program by malloc/free with one armed failure.
#include "FailingAlloc.h"

#include <cstdlib>
#include <new>

namespace {
long g_countdown = -1;  // -1: never fail
bool g_fired = false;

// With FailAfter(2), two calls lower the countdown 2, 1, 0 and succeed; the third finds 0 and
// throws.
void* Allocate(std::size_t n) {
    if (g_countdown == 0) {
        // Back to -1 before the throw, so allocations made while the exception is handled succeed.
        g_countdown = -1;
        g_fired = true;
        throw std::bad_alloc();
    }
    if (g_countdown > 0) --g_countdown;
    // malloc(0) may return null, which would read as out of memory here; operator new must give a
    // non-null pointer even for size 0.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

namespace failing_alloc {
void FailAfter(long count) {
    g_fired = false;
    g_countdown = count;
}
bool Disarm() {
    g_countdown = -1;
    return g_fired;
}
}  // namespace failing_alloc

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
// Shares the countdown with the throwing forms, so an armed failure can be used up here and then
// shows as null.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

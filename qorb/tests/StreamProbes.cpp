// The allocation probe of StreamProbes.h: the global operator new of the test program, which the
// readers' buffers (std::string, std::vector, cvector) all go through.
#include "qorb/tests/StreamProbes.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_track{false};
std::atomic<std::size_t> g_largest{0};
void* TrackedAlloc(std::size_t n) {
    if (g_track.load(std::memory_order_relaxed)) {
        std::size_t cur = g_largest.load();
        while (n > cur && !g_largest.compare_exchange_weak(cur, n)) {}
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) { return TrackedAlloc(n); }
void* operator new[](std::size_t n) { return TrackedAlloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return TrackedAlloc(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace qorbtest {

LargestAllocation::LargestAllocation() {
    g_largest = 0;
    g_track = true;
}
LargestAllocation::~LargestAllocation() { g_track = false; }
std::size_t LargestAllocation::Bytes() const { return g_largest.load(); }

}  // namespace qorbtest

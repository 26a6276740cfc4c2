#include "platform/MemoryReuse.h"

#include <malloc.h>

namespace platform {

bool KeepFreedMemoryForReuse() {
    constexpr int kHeapBlockLimit = 32 << 20;  // the largest the C library takes from the heap
    constexpr int kKeptAtTop = 1 << 30;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit) == 1;
    const bool trim = mallopt(M_TRIM_THRESHOLD, kKeptAtTop) == 1;
    return mmap && trim;
}

}  // namespace platform

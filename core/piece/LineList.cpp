/*
 * Hands out a different base number on each call, from any thread.
 */
#include "core/piece/LineList.h"

#include <atomic>

namespace qorb {

std::uint64_t CLineList::NextBase() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace qorb

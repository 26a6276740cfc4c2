/*
 * Scales an int by a fraction through a 64-bit product, which two ints cannot overflow.
 */
#include "platform/WinTypes.h"

#include <climits>
#include <cstdint>

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    std::int64_t p = std::int64_t(a) * b;
    std::int64_t d = c;
    if (d < 0) { p = -p; d = -d; }
    // Round half away from zero.
    std::int64_t q = p >= 0 ? (p + d / 2) / d : (p - d / 2) / d;
    // INT_MIN is refused as well.
    if (q > INT_MAX || q < -INT_MAX) return -1;
    return int(q);
}

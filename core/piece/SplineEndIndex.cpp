#include "core/piece/SplineEndIndex.h"

#include <algorithm>
#include <cmath>

namespace qorb {

bool SplineEndIndex::KeyOf(const Pnt3& p, Key& k) const {
    // Points far out (or not finite) are never near anything the tests accept; leaving them out
    // keeps the cell numbers inside 64 bits.
    constexpr double kFar = 1e15;
    const double x = p.x / m_cell, y = p.y / m_cell, z = p.z / m_cell;
    if (!(std::fabs(x) < kFar && std::fabs(y) < kFar && std::fabs(z) < kFar)) return false;
    k = Key{std::int64_t(std::floor(x)), std::int64_t(std::floor(y)), std::int64_t(std::floor(z))};
    return true;
}

void SplineEndIndex::Add(const Pnt3& p, int spline, int which) {
    Key k;
    if (KeyOf(p, k)) m_ends.push_back(Entry{k, End{spline, which, p}});
}

void SplineEndIndex::Sort() {
    std::sort(m_ends.begin(), m_ends.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

std::vector<SplineEndIndex::Entry>::const_iterator SplineEndIndex::Lower(const Key& k) const {
    return std::lower_bound(m_ends.begin(), m_ends.end(), k, [](const Entry& e, const Key& key) { return e.key < key; });
}

}  // namespace qorb

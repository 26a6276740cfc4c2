#pragma once
// Axis-aligned box, maximum corner first. The default box is empty: its maximum is -inf and its
// minimum +inf, so it contains no point and any point extends it.
#include <limits>

#include "qorb/Pnt.h"

namespace qorb {

class CBox {
public:
    Pnt3 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity()};
    Pnt3 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity()};

    CBox() = default;
    CBox(const Pnt3& mn, const Pnt3& mx) : max(mx), min(mn) {}

    void Set(const Pnt3& mn, const Pnt3& mx) { min = mn; max = mx; }

    // Inclusive at both ends.
    bool PtInBox(const Pnt3& p) const {
        return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z &&
               p.z <= max.z;
    }
    bool BoxInBox(const CBox& b) const { return PtInBox(b.min) && PtInBox(b.max); }
    // Boxes that only touch overlap.
    bool BoxOverBox(const CBox& b) const {
        if (max.x < b.min.x || max.y < b.min.y || max.z < b.min.z) return false;
        if (min.x > b.max.x || min.y > b.max.y || min.z > b.max.z) return false;
        return true;
    }
};

} // namespace qorb

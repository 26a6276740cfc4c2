#include "render/PickCull.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Slab test of the whole line against the box grown by r.
bool LineMeetsBox(const TBBox& b, const qorb::Pnt3& o, const qorb::Pnt3& d, double r) {
    double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        const double h = b.half[a] + r, c = b.center[a];
        if (d[a] == 0) {
            if (std::fabs(o[a] - c) > h) return false;
            continue;
        }
        double t0 = (c - h - o[a]) / d[a], t1 = (c + h - o[a]) / d[a];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi) return false;
    }
    return true;
}

} // namespace

void CollectLeavesNearLine(const TBBoxTree& tree, const qorb::Pnt3& origin, const qorb::Pnt3& dir, double radius,
                           std::vector<int>& out) {
    if (dir.x == 0 && dir.y == 0 && dir.z == 0) return;
    const TBBoxInternal* root = tree.RootNode();
    if (!root) return;
    std::vector<const TBBoxNode*> stack{root};
    while (!stack.empty()) {
        const TBBoxNode* n = stack.back();
        stack.pop_back();
        if (!n || !LineMeetsBox(n->box, origin, dir, radius)) continue;
        if (n->IsLeaf()) {
            out.push_back(static_cast<const TBBoxLeaf*>(n)->index);
        } else {
            const auto* in = static_cast<const TBBoxInternal*>(n);
            stack.push_back(in->upper);
            stack.push_back(in->lower);
        }
    }
}

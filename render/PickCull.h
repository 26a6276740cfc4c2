#pragma once
// What a pick can hit, found through a box tree: the leaves whose boxes come near the line through
// the pick point. Drawing only those for a picking pass gives the same hits as drawing everything.
#include <vector>

#include "core/slice/BBoxTree.h"

// Appends the indices of the leaves whose boxes, grown by `radius` on every side, meet the line
// through `origin` along `dir` (both ways). A zero direction meets nothing.
void CollectLeavesNearLine(const TBBoxTree& tree, const qorb::Pnt3& origin, const qorb::Pnt3& dir, double radius,
                           std::vector<int>& out);

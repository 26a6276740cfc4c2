#pragma once
// Convex outline of a plane section in its cutting plane, made of the section's own points.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

#include <vector>

// The indices into pts of the outline of a closed section whose last point repeats its first
// (n > 3): from the point of smallest plane x along the upper chain to the largest x and back along
// the lower chain, the first index repeated at the end. Fewer than 4 points: all indices.
std::vector<int> ConvexOutlineIndices(const qorb::cvector<qorb::Pnt3>& pts, qorb::Pnt3 N);

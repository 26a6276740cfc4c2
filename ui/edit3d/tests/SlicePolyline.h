#pragma once
// Measures against a polyline of CGAL's Polygon_mesh_slicer: distance of a point to it with the arc
// length at the nearest point, and its length.
#include <algorithm>
#include <cmath>
#include <vector>

#include "qorb/Pnt.h"
#include "testsupport/CgalDemoObj.h"

namespace corvane::testing::slice {

using Polyline = std::vector<DemoKernel::Point_3>;

inline qorb::Pnt3 P(const DemoKernel::Point_3& q) { return qorb::Pnt3(q.x(), q.y(), q.z()); }

inline double OnPolyline(const Polyline& pl, const qorb::Pnt3& p, double* arc = nullptr) {
    double best = 1e300, at = 0, run = 0;
    for (size_t k = 0; k + 1 < pl.size(); ++k) {
        const qorb::Pnt3 a = P(pl[k]), b = P(pl[k + 1]), ab = b - a;
        const double L2 = ab.SquareMagnitude(), L = std::sqrt(L2);
        const double t = L2 > 0 ? std::clamp((p - a).dotmultiple(ab) / L2, 0.0, 1.0) : 0.0;
        const double d = (a + ab * t - p).GetLength();
        if (d < best) best = d, at = run + t * L;
        run += L;
    }
    if (arc) *arc = at;
    return best;
}

inline double Length(const Polyline& pl) {
    double run = 0;
    for (size_t k = 0; k + 1 < pl.size(); ++k) run += (P(pl[k + 1]) - P(pl[k])).GetLength();
    return run;
}

}  // namespace corvane::testing::slice

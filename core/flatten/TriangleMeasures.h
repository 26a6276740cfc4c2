#pragma once
// Small measures of triangles and faces shared by the mesh-optimisation and smoothing steps of the
// flattening engine: unit normals, corner angles and the corner of a face off an edge.
#include <algorithm>

#include "core/mesh/GeoAngles.h"
#include "core/mesh/ZElements.h"
#include "qorb/Pnt.h"

namespace qorb::tri {

inline double DotOf(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Zero for a degenerate triangle.
inline Pnt3 UnitNormal(const Pnt3& a, const Pnt3& b, const Pnt3& c) {
    const Pnt3 n = (b - a).Cross(c - a);
    const double l = n.GetLength();
    return l > 0 ? n / l : Pnt3(0, 0, 0);
}

inline double CornerAngle(const Pnt3& at, const Pnt3& u, const Pnt3& w) { return ComputeAngleOf2Vectors(u - at, w - at); }

inline double SmallestAngle(const Pnt3& a, const Pnt3& b, const Pnt3& c) {
    return std::min({CornerAngle(a, b, c), CornerAngle(b, c, a), CornerAngle(c, a, b)});
}

// The corner of f that is neither a nor b, -1 when there is none.
inline int CornerNotOn(const ZFace& f, int a, int b) {
    for (int i = 0; i < 3; ++i)
        if (f.p(i) != a && f.p(i) != b) return f.p(i);
    return -1;
}

}  // namespace qorb::tri

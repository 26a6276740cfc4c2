#pragma once
// Small measures of triangles and faces shared by the mesh-optimisation and smoothing steps of the
// flattening engine: unit normals, corner angles, the corner of a face off an edge and the nearest
// point of a triangle.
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

// The point of triangle (a, b, c) nearest to p, in double precision (by the regions of the
// triangle's plane; a triangle without area gives the nearest point of its sides).
inline Pnt3 NearestPointOnTriangle(const Pnt3& p, const Pnt3& a, const Pnt3& b, const Pnt3& c) {
    const Pnt3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = DotOf(ab, ap), d2 = DotOf(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Pnt3 bp = p - b;
    const double d3 = DotOf(ab, bp), d4 = DotOf(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Pnt3 cp = p - c;
    const double d5 = DotOf(ab, cp), d6 = DotOf(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double sum = va + vb + vc;
    if (!(sum > 0)) {
        // No area: the nearest of the three sides.
        Pnt3 best = a;
        double bestD = 1e300;
        const Pnt3* ends[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
        for (const auto& s : ends) {
            const Pnt3 d = *s[1] - *s[0];
            const double l = DotOf(d, d);
            double t = l > 0 ? DotOf(p - *s[0], d) / l : 0;
            t = std::clamp(t, 0.0, 1.0);
            const Pnt3 q = *s[0] + d * t;
            const double dq = DotOf(q - p, q - p);
            if (dq < bestD) {
                bestD = dq;
                best = q;
            }
        }
        return best;
    }
    return a + ab * (vb / sum) + ac * (vc / sum);
}

}  // namespace qorb::tri

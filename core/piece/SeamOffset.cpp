/*
 * Offsets a chain of points to the right of its direction of travel. OffsetChain sets the ends of
 * an open chain itself and takes corners from MiterPoint, which gets its distance from
 * MiterLength.
 */
#include "core/piece/SeamOffset.h"

#include <cmath>

#include "core/mesh/GeoAngles.h"

namespace qorb::seam {

namespace {
// R(d): d turned by -90 degrees about z.
Pnt3 Right(const Pnt3& d) { return Pnt3(d.y, -d.x, d.z); }
}  // namespace

double MiterLength(double w, double theta) {
    double s = std::sin(theta / 2);
    // Written as a negated test so that a NaN sine is replaced too.
    if (!(s >= kMinHalfSine)) s = kMinHalfSine;
    return w / s;
}

Pnt3 MiterPoint(const Pnt3& P, const Pnt3& C, const Pnt3& N, double w) {
    const Pnt3 a = (P - C).Normalize(), b = (N - C).Normalize();
    if (a.GetLength() < 0.01) return C + Pnt3(b.y, -b.x, 0) * w;
    if (b.GetLength() < 0.01) return C + Pnt3(-a.y, a.x, 0) * w;
    Pnt3 d = a + b;
    // On a left turn a + b points to the left, so it is flipped. For P (-1, 0), C (0, 0), N (0, 1)
    // and w = 1 the result is (1, -1).
    if ((C - P).Cross(N - C).z > 0) d = d * -1.0;
    d = d.Normalize();
    if (d.GetLength() < 0.01) d = Pnt3(-a.y, a.x, 0);  // a straight run
    return C + d * MiterLength(w, ComputeAngleOf2Vectors(P - C, N - C));
}

cvector<Pnt3> OffsetChain(const cvector<Pnt3>& p, double ws, double we, bool closedOnItself) {
    const int m = int(p.size());
    if (m < 2) return p;
    cvector<Pnt3> o(m);
    if (closedOnItself) {
        // The last point repeats the first, so the one before it is the true predecessor.
        const Pnt3 prev = m >= 3 ? p[m - 2] : p[0];
        o[0] = o[m - 1] = MiterPoint(prev, p[0], p[1], ws);
    } else {
        o[0] = p[0] + Right((p[1] - p[0]).Normalize()) * ws;
        o[m - 1] = p[m - 1] + Right((p[m - 1] - p[m - 2]).Normalize()) * we;
    }
    if (m > 2) {
        double total = 0;
        for (int k = 1; k < m; ++k) total += (p[k] - p[k - 1]).GetLength();
        double along = 0;
        for (int k = 1; k + 1 < m; ++k) {
            along += (p[k] - p[k - 1]).GetLength();
            const double t = total > 0 ? along / total : 0;
            o[k] = MiterPoint(p[k - 1], p[k], p[k + 1], (1 - t) * ws + t * we);
        }
    }
    return o;
}

double DoubledArea(const cvector<Pnt3>& pts) {
    double a = 0;
    const int n = int(pts.size());
    // No closing edge is added, so the list must end with its first point.
    for (int i = 0; i + 1 < n; ++i) a += pts[i].x * pts[i + 1].y - pts[i].y * pts[i + 1].x;
    return a;
}

}  // namespace qorb::seam

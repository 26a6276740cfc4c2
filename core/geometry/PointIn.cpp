/*
 * Decides where a point lies relative to lines, boxes, triangles, planes and polygons. The tests
 * work on their arguments alone and keep no state, so calls need no order. The two 3D face tests
 * share one helper that rejects by box, then by angle to the plane, then by side of each edge. The
 * polygon tests count edge crossings instead.
 */
#include "core/geometry/PointIn.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/GeomInternal.h"

using namespace geom_detail;
using qorb::cvector;

namespace {

bool Between(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

bool PtInTriFace(const Pnt3& P, const Pnt3& A, const Pnt3& B, const Pnt3& C, bool boxCheck,
                 double planeTol) {
    if (boxCheck) {
        for (int k = 0; k < 3; ++k) {
            double lo = std::min({A[k], B[k], C[k]}) - 1e-4, hi = std::max({A[k], B[k], C[k]}) + 1e-4;
            if (P[k] < lo || P[k] > hi) return false;
        }
    }
    Pnt3 n = (C - B).Cross(A - B).Normalize();
    // The dot product is the sine of the angle to the plane seen from a vertex, so planeTol is no
    // distance. With 1e-4 and the nearest vertex 10 away, P may lie 0.001 off the plane.
    for (const Pnt3* V : {&A, &B, &C}) {
        if (dist(P, *V) < 1e-4) continue;
        if (std::fabs(dot((P - *V).Normalize(), n)) > planeTol) return false;
    }
    // n follows the same vertex order, so the signs agree for either winding. Edges ending at a
    // vertex within 1e-4 of P are skipped, and a zero product counts as inside.
    const Pnt3* pairs[3][2] = {{&B, &A}, {&C, &B}, {&A, &C}};
    for (auto& pr : pairs) {
        const Pnt3& V = *pr[0];
        const Pnt3& W = *pr[1];
        if (dist(P, V) < 1e-4 || dist(P, W) < 1e-4) continue;
        if (dot((P - W).Cross(P - V).Normalize(), n) < 0) return false;
    }
    return true;
}

}  // namespace

bool IsPtOnLeft(Pnt2 P0, Pnt2 P1, Pnt2 P2) { return cross(sub(P1, P0), sub(P2, P0)) >= 0; }

bool InVertBetween2Verts(const Pnt3& P, const Pnt3& A, const Pnt3& B) {
    return Between(P.x, A.x, B.x) && Between(P.y, A.y, B.y) && Between(P.z, A.z, B.z);
}

bool IsPtInBoxOfTriangle(Pnt3 P, Pnt3 A, Pnt3 B, Pnt3 C) {
    return P.x >= std::min({A.x, B.x, C.x}) && P.x <= std::max({A.x, B.x, C.x}) &&
           P.y >= std::min({A.y, B.y, C.y}) && P.y <= std::max({A.y, B.y, C.y});
}

bool In2PtsOnDifferentSides(const Pnt3& P, const Pnt3& A, const Pnt3& B, const Pnt3& C) {
    // The operands of m are swapped against n, so a positive product puts P and C on opposite
    // sides of AB. The slack also accepts P on that line.
    Pnt3 n = (B - A).Cross(C - A), m = (P - A).Cross(B - A);
    return dot(n, m) >= -1e-6;
}

bool IsPtInTriangle(const Pnt3& P, const Pnt3& A, const Pnt3& B, const Pnt3& C) {
    const Pnt3* edges[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
    // Edges are settled first because the cross products below vanish on them.
    for (auto& e : edges)
        if (std::fabs(dist(P, *e[0]) + dist(*e[1], P) - dist(*e[1], *e[0])) < 1e-6) return true;
    Pnt3 N1 = (P - A).Cross(P - B).Normalize();
    Pnt3 N2 = (P - B).Cross(P - C).Normalize();
    Pnt3 N3 = (P - C).Cross(P - A).Normalize();
    return dot(N1, N2) > 1e-6 && dot(N2, N3) > 1e-6 && dot(N1, N3) > 1e-6;
}

bool IsPtIn3DTriFace(const Pnt3& P, const Pnt3& A, const Pnt3& B, const Pnt3& C, bool boxCheck) {
    return PtInTriFace(P, A, B, C, boxCheck, 1e-4);
}

bool IsPtIn3DTriangleDT(const Pnt3& P, const Pnt3& A, const Pnt3& B, const Pnt3& C, float tol) {
    return PtInTriFace(P, A, B, C, true, tol);
}

bool IsPtOnPlane(Pnt3 P, Pnt3 Q, Pnt3 n, double tol) {
    double l = n.GetLength();
    if (l == 0) return false;
    // Dividing by the length lets n be unnormalized while tol stays a distance.
    return std::fabs(dot(P - Q, n)) / l < tol;
}

bool IsPtInPolygon(Pnt2 P, const cvector<Pnt2>& poly) {
    int wn = 0;
    int n = int(poly.size());
    for (int i = 0; i + 1 < n; ++i) {
        const Pnt2& E0 = poly[i];
        const Pnt2& E1 = poly[i + 1];
        double L = (E1.x - E0.x) * (P.y - E0.y) - (P.x - E0.x) * (E1.y - E0.y);
        // Edges are half-open in y, so a vertex between two rising edges counts once: for P.y 5
        // and edges 0 to 5 and 5 to 9, only the second qualifies.
        if (E0.y <= P.y) {
            if (E1.y > P.y && L > 0) ++wn;
        } else if (E1.y <= P.y && L < 0) {
            --wn;
        }
    }
    return wn != 0;
}

bool IsPtInPolygon(Pnt3 P, const cvector<Pnt3>& poly) {
    bool inside = false;
    int n = int(poly.size());
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Pnt3& U = poly[j];
        const Pnt3& V = poly[i];
        // Once this holds the two y values differ, so the division below has a non-zero divisor.
        if ((V.y > P.y) != (U.y > P.y)) {
            double x = V.x + (P.y - V.y) * (U.x - V.x) / (U.y - V.y);
            if (P.x < x) inside = !inside;
        }
    }
    return inside;
}

bool IsVertInPolygonConvex(const cvector<Pnt2>& poly, int index) {
    int n = int(poly.size());
    if (index < 0 || index >= n) return false;
    int g = 0, f = 0, a = 0;
    double minX = 1000000, maxX = -1000000, maxY = -1000000;
    for (int i = 0; i < n; ++i) {
        if (poly[i].x < minX) { minX = poly[i].x; g = i; }
        if (poly[i].x > maxX) { maxX = poly[i].x; f = i; }
        if (poly[i].y > maxY) { maxY = poly[i].y; a = i; }
    }
    double h = (a < f || g < a) ? -1 : 1;
    const Pnt2& prev = poly[(index - 1 + n) % n];
    const Pnt2& cur = poly[index];
    const Pnt2& next = poly[(index + 1) % n];
    Pnt2 u = sub(cur, prev), w = sub(next, cur);
    double lu = len(u), lw = len(w);
    if (lu == 0 || lw == 0) return false;  // a repeated point makes no corner
    u = mul(u, 1 / lu);
    w = mul(w, 1 / lw);
    return (w.x * u.y - w.y * u.x) * h > 0;
}

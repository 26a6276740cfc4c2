/*
 * Finds where lines meet and decides whether segments cross. Line crossings share LineRatio, whose
 * callers choose their own limit for parallel lines, while the yes-or-no tests compare the sides
 * on which end points fall. Space points are often reduced to x and y, or to a chosen pair of
 * axes, before the test. The functions differ in whether touching ends count and in what they
 * return for parallel input, so they are not interchangeable.
 */
#include "core/geometry/Intersect.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/geometry/GeomInternal.h"

using namespace geom_detail;

namespace {

// Keeps the numerators apart from the denominator so that each caller can check den before
// dividing.
struct Ratio {
    double den, r1, r2;
};

// Solves A + r1 * (B - A) = C + r2 * (D - C) by cross products. For A = (0,0), B = (4,0), C =
// (1,-1), D = (1,3): den = 16 and both numerators are 4, so both ratios are 0.25 and the crossing
// is (1,0).
Ratio LineRatio(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    Ratio r;
    r.den = (bx - ax) * (dy - cy) - (by - ay) * (dx - cx);
    r.r1 = ((dx - cx) * (ay - cy) - (dy - cy) * (ax - cx));
    r.r2 = ((bx - ax) * (ay - cy) - (by - ay) * (ax - cx));
    return r;
}

// Closed ranges [a0, a1] and [b0, b1] (either order) overlap.
bool RangesOverlap(double a0, double a1, double b0, double b1) {
    return std::max(a0, a1) >= std::min(b0, b1) && std::max(b0, b1) >= std::min(a0, a1);
}

// Straddle test of two 2D segments in coordinates (u, v); collinear segments cross only when they
// overlap.
bool Straddle(const Pnt2& a0, const Pnt2& a1, const Pnt2& b0, const Pnt2& b1) {
    // Two ends on the same side give a positive product and rule out a crossing. A zero product
    // means an end touches the other line, which is let through for the other pair to decide.
    double d1 = cross(sub(a1, b0), sub(b1, b0)), d2 = cross(sub(a0, b0), sub(b1, b0));
    if (d1 * d2 > 0) return false;
    double d3 = cross(sub(b1, a0), sub(a1, a0)), d4 = cross(sub(b0, a0), sub(a1, a0));
    if (d3 * d4 > 0) return false;
    // With all four values zero the sides say nothing, so the extents along both axes decide. A
    // segment shrunk to a point on the other's line also ends up here.
    if (d1 == 0 && d2 == 0 && d3 == 0 && d4 == 0)
        return RangesOverlap(a0.x, a1.x, b0.x, b1.x) && RangesOverlap(a0.y, a1.y, b0.y, b1.y);
    return true;
}

// Gives 1 for a left turn at q, -1 for a right turn and 0 for collinear points, compared without
// tolerance.
int Orient(const Pnt2& p, const Pnt2& q, const Pnt2& r) {
    double c = cross(sub(q, p), sub(r, p));
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

bool OnSegment(const Pnt2& p, const Pnt2& q, const Pnt2& r) {  // r collinear with pq
    return RangesOverlap(p.x, q.x, r.x, r.x) && RangesOverlap(p.y, q.y, r.y, r.y);
}

// Closed segments share a point (exact orientation signs).
bool ClosedSegmentsMeet(const Pnt2& a0, const Pnt2& a1, const Pnt2& b0, const Pnt2& b1) {
    int o1 = Orient(a0, a1, b0), o2 = Orient(a0, a1, b1), o3 = Orient(b0, b1, a0), o4 = Orient(b0, b1, a1);
    // Strictly opposite signs on both segments mean a proper crossing. Any other contact has an
    // end of one segment lying on the other, which the four tests below look for.
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    if (o1 == 0 && OnSegment(a0, a1, b0)) return true;
    if (o2 == 0 && OnSegment(a0, a1, b1)) return true;
    if (o3 == 0 && OnSegment(b0, b1, a0)) return true;
    if (o4 == 0 && OnSegment(b0, b1, a1)) return true;
    return false;
}

}  // namespace

// Ignores z and refuses only exactly parallel lines. The ratios may lie outside 0 to 1, and they
// stay untouched on failure.
bool GetTwoLineIntersectRatio(const Pnt3& A, const Pnt3& B, const Pnt3& C, const Pnt3& D, double& r1,
                              double& r2) {
    Ratio r = LineRatio(A.x, A.y, B.x, B.y, C.x, C.y, D.x, D.y);
    if (r.den == 0) return false;
    r1 = r.r1 / r.den;
    r2 = r.r2 / r.den;
    return true;
}

bool Compute2LinesIntersectRatio(const Pnt2& A, const Pnt2& B, const Pnt2& C, const Pnt2& D, double& r1,
                                 double& r2) {
    Ratio r = LineRatio(A.x, A.y, B.x, B.y, C.x, C.y, D.x, D.y);
    // den is the product of both lengths and the sine of the angle between them, so this limit
    // depends on segment length as well as direction.
    if (std::fabs(r.den) < 1e-6) return false;
    r1 = r.r1 / r.den;
    r2 = r.r2 / r.den;
    return true;
}

bool Compute2Line3IntersectRatio(const Pnt3& A, const Pnt3& B, const Pnt3& C, const Pnt3& D, double& r1,
                                 double& r2) {
    return Compute2LinesIntersectRatio(Pnt2(A.x, A.y), Pnt2(B.x, B.y), Pnt2(C.x, C.y), Pnt2(D.x, D.y), r1,
                                       r2);
}

bool Compute2LinesIntersect(const Pnt2& A, const Pnt2& B, const Pnt2& C, const Pnt2& D, Pnt2& X) {
    double r1, r2;
    if (!Compute2LinesIntersectRatio(A, B, C, D, r1, r2)) return false;
    X = add(A, mul(sub(B, A), r1));
    return true;
}

bool Compute2SegmentsIntersect(const Pnt2& A, const Pnt2& B, const Pnt2& C, const Pnt2& D, Pnt2& X) {
    double r1, r2;
    if (!Compute2LinesIntersectRatio(A, B, C, D, r1, r2)) return false;
    // Keeps a margin of 1e-6 at each end, so segments that merely touch at an end do not count,
    // unlike in Is2LinesIntersectIn2D.
    if (!(r1 > 1e-6 && r1 < 0.999999 && r2 > 1e-6 && r2 < 0.999999)) return false;
    X = add(A, mul(sub(B, A), r1));
    return true;
}

// The crossing is found in x-y and then carried along AB, so its z comes from AB and CD's height
// is ignored. Parallel lines yield B.
Pnt3 GetTwoLineInterPt(Pnt3 A, Pnt3 B, Pnt3 C, Pnt3 D) {
    double r1, r2;
    if (!GetTwoLineIntersectRatio(A, B, C, D, r1, r2)) return B;
    return A + (B - A) * r1;
}

Pnt2 Compute2LinesIntersectingPt2D(Pnt2 A, Pnt2 B, Pnt2 C, Pnt2 D) {
    Pnt3 X = GetTwoLineInterPt(lift(A), lift(B), lift(C), lift(D));
    return Pnt2(X.x, X.y);
}

// P0 is also the answer when the line is too short, parallel to the plane, or starts at Q. The
// result may lie past P1: from (0,0,5) towards (3,0,1) the plane z = 0 is met at (3.75,0,0).
Pnt3 GetLineFaceIntersectPnt(const Pnt3& P0, const Pnt3& P1, const Pnt3& Q, const Pnt3& n) {
    Pnt3 d = P1 - P0;
    if (d.SquareMagnitude() < 1e-8) return P0;
    d = d.Normalize();
    if (dist2(P0, Q) < 1e-12) return P0;
    Pnt3 m = n.Normalize();
    double t = dot(m, d);
    if (std::fabs(t) < 1e-6) return P0;
    return P0 - d * (dot(m, P0 - Q) / t);
}

bool IsLineIntersectWithPlane(Pnt3 P0, Pnt3 P1, Pnt3 Q, Pnt3 n) {
    Pnt3 m = n.Normalize();
    // The vectors from Q are normalised, so the 1e-4 tolerance applies to the sine of the angle to
    // the plane and not to a distance.
    double c0 = dot((P0 - Q).Normalize(), m), c1 = dot((P1 - Q).Normalize(), m);
    return std::fabs(c0) < 1e-4 || std::fabs(c1) < 1e-4 || c0 * c1 < 0;
}

bool IntersectionBetweenCircleAndLine(Pnt3 centre, float radius, Pnt3 P0, Pnt3 P1, float& x1, float& y1,
                                      float& x2, float& y2) {
    double cx = centre.x, cy = centre.y, r = radius;
    // A line this close to vertical has no usable slope, so x is taken from P0 and only y is
    // solved for.
    if (std::fabs(P0.x - P1.x) < 0.001) {
        x1 = x2 = float(P0.x);
        double g = r * r - (x1 - cx) * (x1 - cx);
        if (g < 0) return false;
        y1 = float(cy + std::sqrt(g));
        y2 = float(cy - std::sqrt(g));
        return true;
    }
    // Substituting y - cy = k * x + l into the circle gives a quadratic in x. For a circle of
    // radius 5 about the origin and the line through (0,5) and (5,0): k = -1, l = 5, t = -10, disc
    // = 100, so X1 = 5 and X2 = 0. A tangent gives the same point twice.
    double k = (P1.y - P0.y) / (P1.x - P0.x);
    double l = P0.y - cy - P0.x * k;
    double t = 2 * k * l - 2 * cx;
    double disc = t * t - 4 * (k * k + 1) * (l * l + cx * cx - r * r);
    if (disc < 0) return false;
    double X1 = (std::sqrt(disc) - t) / (2 * (k * k + 1)), X2 = (-std::sqrt(disc) - t) / (2 * (k * k + 1));
    x1 = float(X1);
    x2 = float(X2);
    y1 = float(P0.y + (X1 - P0.x) * k);
    y2 = float(P0.y + (X2 - P0.x) * k);
    return true;
}

bool Is2LinesIntersectIn2D(Pnt3 a0, Pnt3 a1, Pnt3 b0, Pnt3 b1) {
    return Straddle(Pnt2(a0.x, a0.y), Pnt2(a1.x, a1.y), Pnt2(b0.x, b0.y), Pnt2(b1.x, b1.y));
}

bool Is2EdgesIntersect(Pnt3 a0, Pnt3 a1, Pnt3 b0, Pnt3 b1, int plane) {
    int u, v;
    switch (plane) {
        case 0: u = 0; v = 1; break;
        case 1: u = 1; v = 2; break;
        case 2: u = 2; v = 0; break;
        default: return true;
    }
    return Straddle(Pnt2(a0[u], a0[v]), Pnt2(a1[u], a1[v]), Pnt2(b0[u], b0[v]), Pnt2(b1[u], b1[v]));
}

bool IsBoxOf2SegmentsIntersect(Pnt2 a0, Pnt2 a1, Pnt2 b0, Pnt2 b1) {
    return RangesOverlap(a0.x, a1.x, b0.x, b1.x) && RangesOverlap(a0.y, a1.y, b0.y, b1.y);
}

bool Is2SegmentsIntersect(Pnt2 a0, Pnt2 a1, Pnt2 b0, Pnt2 b1) {
    if (std::fabs(a0.x - a1.x) < 1e-6) {
        if (std::fabs(a0.y - a1.y) < 1e-6) return false;
        if (!RangesOverlap(b0.x, b1.x, a0.x, a0.x)) return false;
    } else {
        if (!IsBoxOf2SegmentsIntersect(a0, a1, b0, b1)) return false;
        Pnt3 ua = (lift(a0) - lift(a1)).Normalize(), ub = (lift(b0) - lift(b1)).Normalize();
        // Catches segments running the same way on one line, whose boxes already overlap. b0 is on
        // the line when it lies the same fraction along x and y; dy must not be zero for that
        // division.
        double dy = a1.y - a0.y;
        if (std::fabs(dot(ua, ub) - 1) < 1e-4 && dy != 0 &&
            std::fabs((b0.x - a0.x) / (a1.x - a0.x) - (b0.y - a0.y) / dy) < 1e-4)
            return true;
    }
    // a1 on the line of b0b1 leaves no triangle to weigh a0 in: decide on the closed segments.
    if (cross(sub(b0, a1), sub(b1, a1)) == 0) return ClosedSegmentsMeet(a0, a1, b0, b1);
    Pnt3 w = GetBaryCoordInTriangle(lift(a0), lift(a1), lift(b0), lift(b1));
    // The weights belong to a1, b0 and b1. A weight of a1 at or below zero puts a0 across the line
    // of b0b1, and the other two keep it within the angle seen from a1. With a1 = (0,0), b0 =
    // (4,0), b1 = (0,4), a0 = (3,3) they are -0.5, 0.75 and 0.75: the segments cross.
    return w.x <= 0 && w.y >= 0 && w.z >= 0;
}

bool Is2PtsAtLineDifferentSideOnFace(const Pnt3& P1, const Pnt3& P2, const Pnt3& A, const Pnt3& B,
                                     const Pnt3& n) {
    if (dist(A, B) < 1e-4) return false;
    // m lies in the face at right angles to AB, so s1 and s2 are signed distances from that line.
    // A point within 1e-4 of it counts as being on either side.
    Pnt3 m = n.Cross(B - A).Normalize();
    double s1 = dot(m, P1 - A), s2 = dot(m, P2 - A);
    return s1 * s2 <= 0 || std::fabs(s1) <= 1e-4 || std::fabs(s2) <= 1e-4;
}

bool Is2LinesIntersectOnFace(const Pnt3& A0, const Pnt3& A1, const Pnt3& B0, const Pnt3& B1,
                             const Pnt3& n) {
    return Is2PtsAtLineDifferentSideOnFace(A0, A1, B0, B1, n) && Is2PtsAtLineDifferentSideOnFace(B0, B1, A0, A1, n);
}

void MovePtToTriangle(Pnt3& P, Pnt3 A, Pnt3 B, Pnt3 C) {
    // P counts as on an edge when the detour through it is less than 0.001 longer than the edge
    // itself. Points elsewhere are left unchanged.
    const Pnt3* edges[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
    bool onEdge = false;
    for (auto& e : edges)
        if (std::fabs(dist(P, *e[0]) + dist(P, *e[1]) - dist(*e[1], *e[0])) < 0.001) { onEdge = true; break; }
    if (!onEdge) return;
    // The centroid itself: the crossing of two medians found in x-y alone fails for a face that is
    // upright in x-y.
    Pnt3 G = (A + B + C) / 3.0;
    Pnt3 v = G - P;
    // Long vectors are cut to length 1 and short ones kept, so the step is 0.01 at most and
    // otherwise a hundredth of the way; it cannot pass the centroid.
    if (v.GetLength() >= 1) v = v.Normalize();
    P += v * 0.01;
}

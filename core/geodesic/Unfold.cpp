// Triangle unfolding and the small 2D tests on lines and windows that the sweeps are made of.
#include "core/geodesic/DsweepMmp.h"
#include "core/geodesic/GeoVec.h"

#include <cmath>

using namespace geodesic_detail;
using qorb::Pnt2;
using qorb::Pnt3;

namespace {
// A quarter turn that keeps the length of d: (1, 0) becomes (0, 1) here and (0, -1) in
// RightNormal. The rigid unfolding passes an unnormalised edge and relies on the normal being just
// as long.
Pnt2 LeftNormal(const Pnt2& d) { return Pnt2(-d.y, d.x); }
Pnt2 RightNormal(const Pnt2& d) { return Pnt2(d.y, -d.x); }
} // namespace

// Builds a frame with its origin at a, u along a-b and v perpendicular to it towards c, so c
// itself never gets a negative y in it. ComputeUVForPoint3D then reads plain lengths from it.
void CDsweepMmp::CreateUVSystemForTriangle3D(const Pnt3& a, const Pnt3& b, const Pnt3& c, Pnt3& origin, Pnt3& u,
                                             Pnt3& v) {
    origin = a;
    Pnt3 ab = b - a;
    u = ab.Normalize();
    double l2 = ab.SquareMagnitude();
    // Foot of the perpendicular from c, measured from b. With a = (0,0,0), b = (4,0,0), c =
    // (1,3,0) the factor is -12/16, so f = (1,0,0) and v points along +y. When a and b coincide
    // there is no line to project on, and b stands in for the foot.
    Pnt3 f = l2 > 0 ? b + ab * (dot(ab, c - b) / l2) : b;
    v = (c - f).Normalize();
}

void CDsweepMmp::CreateUVSystemForTriangle2D(const Pnt2& a, const Pnt2& b, const Pnt2& c, Pnt2& origin, Pnt2& u,
                                             Pnt2& v) {
    origin = a;
    Pnt2 ab = sub(b, a);
    u = unit(ab);
    double l2 = dot(ab, ab);
    Pnt2 f = l2 > 0 ? add(b, mul(ab, dot(ab, sub(c, b)) / l2)) : b;
    v = unit(sub(c, f));
}

// Unlike the unit frame, both axes are as long as a-b, so coordinates come out as fractions of
// that edge. They must be read with ComputeUVForPoint3DRigid, which divides by the squared axis
// lengths.
void CDsweepMmp::CreateUVSystemForTriangle3DRigid(const Pnt3& a, const Pnt3& b, const Pnt3& c, Pnt3& origin,
                                                  Pnt3& u, Pnt3& v) {
    origin = a;
    u = b - a;
    double l2 = u.SquareMagnitude();
    Pnt3 f = l2 > 0 ? b + u * (dot(u, c - b) / l2) : b;
    v = (c - f).Normalize() * u.GetLength();
}

// Plain dot products are coordinates only when u and v are perpendicular unit vectors, as
// CreateUVSystemForTriangle3D builds them.
void CDsweepMmp::ComputeUVForPoint3D(const Pnt3& origin, const Pnt3& u, const Pnt3& v, const Pnt3& p, double& x,
                                     double& y) {
    Pnt3 d = p - origin;
    x = dot(d, u);
    y = dot(d, v);
}

void CDsweepMmp::ComputeUVForPoint2D(const Pnt2& origin, const Pnt2& u, const Pnt2& v, const Pnt2& p, double& x,
                                     double& y) {
    Pnt2 d = sub(p, origin);
    x = dot(d, u);
    y = dot(d, v);
}

void CDsweepMmp::ComputeUVForPoint3DRigid(const Pnt3& origin, const Pnt3& u, const Pnt3& v, const Pnt3& p,
                                          double& x, double& y) {
    Pnt3 d = p - origin;
    double uu = dot(u, u), vv = dot(v, v);
    // Dividing by the squared length undoes the scale of the axis; an axis of zero length gives
    // the coordinate 0 instead of a division by zero.
    x = uu > 0 ? dot(d, u) / uu : 0;
    y = vv > 0 ? dot(d, v) / vv : 0;
}

void CDsweepMmp::FlattenTriangle(const Pnt3& origin, const Pnt3& u, const Pnt3& v, const Pnt3& a, const Pnt3& b,
                                 const Pnt3& c, Pnt2& A, Pnt2& B, Pnt2& C) {
    ComputeUVForPoint3D(origin, u, v, a, A.x, A.y);
    ComputeUVForPoint3D(origin, u, v, b, B.x, B.y);
    ComputeUVForPoint3D(origin, u, v, c, C.x, C.y);
}

// The line is unbounded: t is not clamped, so below 0 or above 1 means the foot lies outside a-b.
// When a and b coincide, t is 0 and the result is a.
Pnt3 CDsweepMmp::ProjectPointToLine(const Pnt3& a, const Pnt3& b, const Pnt3& p, double& t) {
    Pnt3 ab = b - a;
    double l2 = ab.SquareMagnitude();
    t = l2 > 0 ? dot(p - a, ab) / l2 : 0;
    return a + ab * t;
}

double CDsweepMmp::PointOnLineSegmentParmater(const Pnt2& a, const Pnt2& b, const Pnt2& p) {
    // Tolerances relative to the segment, here and below, so that they hold at every scale.
    if (std::fabs(b.x - a.x) <= 1e-6 * dist(a, b)) {
        // A segment nearly parallel to the y axis has too little x extent to divide by, so y gives
        // the parameter: a = (0,0), b = (0,4), p = (0,1) yields 0.25. Coincident ends yield 0.
        double dy = b.y - a.y;
        return dy != 0 ? (p.y - a.y) / dy : 0;
    }
    // Only one coordinate of p is read, so p has to lie on the line already. The result is not
    // clamped to 0..1.
    return (p.x - a.x) / (b.x - a.x);
}

void CDsweepMmp::FlattenTriangleVertex(const Pnt3& a3, const Pnt3& b3, const Pnt3& c3, const Pnt2& A, const Pnt2& B,
                                       Pnt2& C, int mode) {
    Pnt3 o, u, v;
    CreateUVSystemForTriangle3D(a3, b3, c3, o, u, v);
    double x, y;
    ComputeUVForPoint3D(o, u, v, c3, x, y);
    // Since d has unit length, C keeps its 3D distances from A along and across the edge, even if
    // A-B is not exactly as long as a3-b3.
    Pnt2 d = unit(sub(B, A));
    // Any other mode: the winding of the triangle's own flat layout, which is counter-clockwise (y >= 0).
    Pnt2 n = mode == 0 ? RightNormal(d) : LeftNormal(d);
    C = add(A, add(mul(d, x), mul(n, y)));
}

void CDsweepMmp::FlattenTriangleVertexRigid(const Pnt3& a3, const Pnt3& b3, const Pnt3& c3, const Pnt2& A,
                                            const Pnt2& B, Pnt2& C, int mode) {
    Pnt3 o, u, v;
    CreateUVSystemForTriangle3DRigid(a3, b3, c3, o, u, v);
    double x, y;
    ComputeUVForPoint3DRigid(o, u, v, c3, x, y);
    // Left unnormalised on purpose: x and y are fractions of the 3D edge, so the triangle is
    // scaled to fit A-B. For an edge of length 4 with c3 1 along and 3 across, x = 0.25 and y =
    // 0.75; on a 2D edge of length 8, C lands 2 along and 6 across.
    Pnt2 d = sub(B, A);
    Pnt2 n = mode == 0 ? RightNormal(d) : LeftNormal(d);
    C = add(A, add(mul(d, x), mul(n, y)));
}

void CDsweepMmp::FlattenAdjacentTriangleVertex(const Pnt3& a3, const Pnt3& b3, const Pnt3& c3, const Pnt2& A,
                                               const Pnt2& B, const Pnt2& away, Pnt2& C) {
    double t;
    Pnt3 foot = ProjectPointToLine(a3, b3, c3, t);
    double h = dist(c3, foot);
    Pnt2 d = unit(sub(B, A));
    Pnt2 n = LeftNormal(d);
    // C goes to the side of A-B opposite to `away`. If `away` is on the line itself, the left
    // normal stays, the same choice FarSideMode's -1 leads to.
    if (cross(sub(B, A), sub(away, A)) > 0) n = RightNormal(d);
    // The foot follows the 2D edge in proportion, but the height keeps its 3D length: t = 0.25 and
    // h = 3 on a 2D edge of length 8 give 2 along and 3 across.
    C = add(lerp(A, B, t), mul(n, h));
}

namespace {
// Shared layout of the three adjacent-triangle unfoldings: the common vertices keep triangle 1's
// points, the third is placed by `place` (a3, b3 the common vertices in triangle 2's order, c3 the
// third, A, B their 2D points, T the 2D point of triangle 1's third vertex).
template <class Place>
bool UnfoldAcross(const int ids1[3], const Pnt2 P1[3], const int ids2[3], const Pnt3 Q2[3], Pnt2 out[3],
                  Place place) {
    // common[i] is the corner of triangle 1 that shares its vertex id with corner i of triangle 2,
    // or -1.
    int common[3] = {-1, -1, -1};
    int n = 0, third = -1;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            if (ids2[i] == ids1[j]) common[i] = j;
        if (common[i] >= 0) ++n;
        else third = i;
    }
    // Exactly one edge must be shared. The same triangle passed twice has three common vertices
    // and fails here too; `out` is then left unwritten.
    if (n != 2 || third < 0) return false;
    int i0 = (third + 1) % 3, i1 = (third + 2) % 3;
    // Corner indices add up to 0 + 1 + 2 = 3. With ids1 = {7,8,9} and ids2 = {9,8,4}, common is
    // {2,1,-1}, so t1 = 3 - 2 - 1 = 0, the corner of vertex 7.
    int t1 = 3 - common[i0] - common[i1];  // triangle 1's third corner
    // `out` must not be the same array as P1: these copies could overwrite points that are still
    // read below.
    out[i0] = P1[common[i0]];
    out[i1] = P1[common[i1]];
    place(Q2[i0], Q2[i1], Q2[third], out[i0], out[i1], P1[t1], out[third]);
    return true;
}

// The placing mode that lands the third vertex on the far side of A-B from T (triangle 1's third
// vertex): on the right when T is on the left, and the reverse.
int FarSideMode(const Pnt2& A, const Pnt2& B, const Pnt2& T) {
    double s = cross(sub(B, A), sub(T, A));
    // The -1 for T on the line is not mode 0, so the vertex placers treat it as left.
    return s > 0 ? 0 : s < 0 ? 1 : -1;
}
} // namespace

bool CDsweepMmp::FlattenAdjacentTriangle(const int ids1[3], const Pnt2 P1[3], const int ids2[3], const Pnt3 Q2[3],
                                         Pnt2 out[3]) {
    return UnfoldAcross(ids1, P1, ids2, Q2, out,
                        [](const Pnt3& a, const Pnt3& b, const Pnt3& c, const Pnt2& A, const Pnt2& B, const Pnt2& T,
                           Pnt2& C) { FlattenTriangleVertex(a, b, c, A, B, C, FarSideMode(A, B, T)); });
}

bool CDsweepMmp::FlattenAdjacentTriangleRigid(const int ids1[3], const Pnt2 P1[3], const int ids2[3],
                                              const Pnt3 Q2[3], Pnt2 out[3]) {
    return UnfoldAcross(ids1, P1, ids2, Q2, out,
                        [](const Pnt3& a, const Pnt3& b, const Pnt3& c, const Pnt2& A, const Pnt2& B, const Pnt2& T,
                           Pnt2& C) { FlattenTriangleVertexRigid(a, b, c, A, B, C, FarSideMode(A, B, T)); });
}

bool CDsweepMmp::FlattenAdjacentTriangleWithSameHeight(const int ids1[3], const Pnt2 P1[3], const int ids2[3],
                                                       const Pnt3 Q2[3], Pnt2 out[3]) {
    return UnfoldAcross(ids1, P1, ids2, Q2, out,
                        [](const Pnt3& a, const Pnt3& b, const Pnt3& c, const Pnt2& A, const Pnt2& B, const Pnt2& T,
                           Pnt2& C) { FlattenAdjacentTriangleVertex(a, b, c, A, B, T, C); });
}

int CDsweepMmp::Direction(const Pnt2& p, const Pnt2& a, const Pnt2& b) {
    // A point exactly on the line counts as the left side, so the result is never 0.
    return cross(sub(b, a), sub(p, a)) >= 0 ? 1 : -1;
}

Pnt3 CDsweepMmp::Cross(const Pnt2& a, const Pnt2& b) { return Pnt3(0, 0, cross(a, b)); }

bool CDsweepMmp::IntersectLine2LineSeg(const Pnt2& a, const Pnt2& b, const Pnt2& c, const Pnt2& d, double& t) {
    Pnt2 ab = sub(b, a);
    double den = cross(ab, sub(d, c));
    // Parallel within a relative tolerance, since the cross product is the product of the lengths
    // times the sine of the angle. A zero-length a-b or c-d also ends here, with t unwritten.
    if (std::fabs(den) <= 1e-6 * len(ab) * dist(c, d)) return false;
    // Solves cross(ab, c + t(d - c) - a) = 0, so t runs along c-d while a-b counts as an unbounded
    // line. For a = (0,0), b = (4,0), c = (1,-1), d = (1,3) it is 4/16 = 0.25, the point (1,0).
    t = cross(ab, sub(a, c)) / den;
    return t >= -1e-6 && t <= 1.000001;
}

bool CDsweepMmp::IntersectLine2Line(const Pnt2& a, const Pnt2& b, const Pnt2& c, const Pnt2& d, Pnt2& out) {
    Pnt2 ab = sub(b, a);
    double den = cross(ab, sub(d, c));
    if (std::fabs(den) <= 1e-6 * len(ab) * dist(c, d)) return false;
    double t = cross(ab, sub(a, c)) / den;
    out = lerp(c, d, t);
    return true;
}

// `unit` is the length the tolerance is relative to; with 0, only identical points coincide.
bool CDsweepMmp::IsTwoPointCoincident(const Pnt2& a, const Pnt2& b, double unit) { return dist(a, b) <= 1e-6 * unit; }

bool CDsweepMmp::IsPointInWindowPencil2D(const Pnt2& s, const Pnt2& a, const Pnt2& b, const Pnt2& p) {
    Pnt2 sp = sub(p, s);
    double ca = cross(sp, sub(a, s)), cb = cross(sp, sub(b, s));
    // Opposite signs mean that the line through s and p separates a from b. The strict tests leave
    // out points on the two boundary rays and s itself.
    if (!((ca > 0 && cb < 0) || (ca < 0 && cb > 0))) return false;
    // The line test also accepts the cone behind s, which the bisector rules out. For s = (0,0), a
    // = (-1,1), b = (1,1), both (0,2) and (0,-2) pass the signs, but only (0,2) has a non-negative
    // dot product.
    return dot(add(unit(sub(a, s)), unit(sub(b, s))), sp) >= 0;
}

bool CDsweepMmp::IsPointAboveWindowPencilHorizon2D(const Pnt2& p, const Pnt2& a, const Pnt2& b, const Pnt2& q) {
    Pnt2 ab = sub(b, a);
    double cp = cross(ab, sub(p, a)), cq = cross(ab, sub(q, a));
    // True when p and q lie strictly on the same side of the line a-b; a point on the line gives
    // false.
    return (cp > 0 && cq > 0) || (cp < 0 && cq < 0);
}

int CDsweepMmp::GetSideExteriorPToWindow(const Pnt2& s, const Pnt2& a, const Pnt2& b, const Pnt2& p) {
    Pnt2 sp = unit(sub(p, s));
    double ca = dot(sp, unit(sub(a, s))), cb = dot(sp, unit(sub(b, s)));
    // The larger cosine is the smaller angle: 1 when p is seen from s closer to b's direction, 0
    // when closer to a's or on a tie.
    return cb > ca ? 1 : 0;
}

bool CDsweepMmp::ComputeEqualPointOf2Window(const Pnt2& s1, double sigma1, const Pnt2& s2, double sigma2, double lo,
                                            double hi, double& x) {
    // The edge is the x axis and x a point (x, 0) on it. Squaring sigma1 + |s1 - x| = sigma2 + |s2
    // - x| twice removes the roots and leaves A x² + B x + C = 0. With equal sigmas, s1 = (0,3)
    // and s2 = (4,3): K = 16, A = 16, B = -64, C = 64, giving x = 2, halfway between them.
    double ds = sigma1 - sigma2;
    double ds2 = ds * ds;
    double r1 = s1.x * s1.x + s1.y * s1.y, r2 = s2.x * s2.x + s2.y * s2.y;
    double K = r2 - r1 - ds2;
    double A = (s1.x - s2.x) * (s1.x - s2.x) - ds2;
    double B = 2 * ds2 * s1.x + (s1.x - s2.x) * K;
    double C = K * K / 4 - ds2 * r1;
    double disc = B * B - 4 * A * C;
    // Equal source distances make it zero, which rounding may take below: a double root.
    if (disc < 0 && disc >= -1e-12 * (B * B + std::fabs(4 * A * C))) disc = 0;
    if (disc < 0) return false;
    // The quadratic term vanishes when the sources' x distance equals the sigma difference; the
    // general formula would divide by zero.
    if (A == 0) {
        if (B == 0) return false;
        x = -C / B;
        return x >= lo && x <= hi;
    }
    double r = std::sqrt(disc);
    // The first root inside [lo, hi] wins. x is written before its range test, so it means nothing
    // when the result is false.
    x = (r - B) / (2 * A);
    if (x >= lo && x <= hi) return true;
    x = -(r + B) / (2 * A);
    return x >= lo && x <= hi;
}

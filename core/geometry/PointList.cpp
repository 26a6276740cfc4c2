/*
 * Works on whole point lists: thins them, orients and sorts them, averages and bounds them,
 * samples them, shifts them and compares them. Functions either return a value or change the list
 * they are given, and no state outlives a call. Orientation is read from the turn at the corner of
 * largest x, and band comparison samples both lists through the axis interpolation. The circle,
 * triangulator input, comparator and file name functions stand on their own.
 */
#include "core/geometry/PointList.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/geometry/Intersect.h"
#include "core/geometry/GeomInternal.h"

using namespace geom_detail;
using qorb::cvector;
using qorb::Pnt4;

namespace {

// Squared distance from P to the closed segment A-B.
double SegDist2(const Pnt3& P, const Pnt3& A, const Pnt3& B) {
    Pnt3 d = B - A;
    double L = d.SquareMagnitude();
    double s = dot(d, P - A);
    // This branch also takes A equal to B, where s and L are both 0, so the division by L below
    // never sees zero.
    if (s <= 0) return dist2(P, A);
    if (s >= L) return dist2(P, B);
    // Pythagoras: squared distance to A minus the squared projection. Rounding can push it
    // slightly below zero, hence the clamp.
    double r = dist2(P, A) - s * s / L;
    return r < 0 ? 0 : r;
}

template <class T>
void Reverse(cvector<T>& v) {
    int n = int(v.size());
    for (int i = 0; i < n / 2; ++i) std::swap(v[i], v[n - 1 - i]);
}

// Turn value at the corner of largest x, with neighbours farther than 0.001 from it.
double ExtremeTurn(const cvector<Pnt2>& P) {
    // A corner of largest x lies on the convex hull, so its turn gives the orientation of the
    // whole loop. Square (0,0), (1,0), (1,1), (0,1) picks (1,0) and yields 1: positive is
    // counterclockwise with y up. Skipping near neighbours keeps almost repeated points from
    // deciding the sign.
    int n = int(P.size());
    int a = 0;
    double mx = -100000000;
    for (int i = 0; i < n; ++i)
        if (P[i].x > mx) { mx = P[i].x; a = i; }
    Pnt2 N, R;
    for (int k = 1; k < n; ++k) {
        const Pnt2& q = P[(a + k) % n];
        if (dist(q, P[a]) > 0.001) { N = q; break; }
    }
    for (int k = 1; k < n; ++k) {
        const Pnt2& q = P[(a - k + n) % n];
        if (dist(q, P[a]) > 0.001) { R = q; break; }
    }
    return (N.x - P[a].x) * (R.y - P[a].y) - (N.y - P[a].y) * (R.x - P[a].x);
}

double PlainTurn(const cvector<Pnt2>& P) {
    // Same sign convention as ExtremeTurn, but it takes the direct neighbours however close they
    // are.
    int n = int(P.size());
    int a = 0;
    for (int i = 1; i < n; ++i)
        if (P[i].x > P[a].x) a = i;
    const Pnt2& R = P[(a - 1 + n) % n];
    const Pnt2& N = P[(a + 1) % n];
    return (R.y - P[a].y) * (N.x - P[a].x) - (R.x - P[a].x) * (N.y - P[a].y);
}

Pnt3 MeanOf(const Pnt3* pts, int count) {
    if (count <= 0) return Pnt3();
    int used = count;
    if (count > 1 && dist(pts[count - 1], pts[0]) < 0.001) --used;  // a closed loop repeats its start
    Pnt3 s;
    for (int i = 0; i < used; ++i) s += pts[i];
    return s / double(used);
}

}  // namespace

void SimplifyPolylineByDP(const cvector<Pnt3>& pts, int start, int end, cvector<bool>& keep, double tol) {
    int n = int(pts.size());
    if (start < 0 || end >= n || int(keep.size()) < n) return;
    double tol2 = tol * tol;
    // Ranges still to split; each is independent, so the order they are handled in does not matter.
    std::vector<std::pair<int, int>> todo{{start, end}};
    while (!todo.empty()) {
        auto [s, e] = todo.back();
        todo.pop_back();
        // Marks the farthest inner point, queues the left part and carries on with the right one.
        // An explicit stack keeps long lists from nesting calls deeply. idx lies strictly between
        // s and e, so ranges shrink and the loop ends. The ends themselves are never marked here.
        while (s + 1 < e) {
            double best = 0;
            int idx = s;
            for (int i = s + 1; i < e; ++i) {
                double d = SegDist2(pts[i], pts[s], pts[e]);
                if (d >= best) { best = d; idx = i; }
            }
            if (best <= tol2) break;
            keep[idx] = true;
            todo.push_back({s, idx});
            s = idx;
        }
    }
}

bool IsPointStoreInClockWise(const cvector<Pnt2>& pts) {
    if (pts.empty()) return false;
    // A zero turn counts as clockwise, matching StorePointOnPolygonInClockwise, which reverses
    // only on a positive one.
    return ExtremeTurn(pts) <= 0;
}

void StorePointOnPolygonInClockwise(cvector<Pnt2>& pts) {
    if (!pts.empty() && ExtremeTurn(pts) > 0) Reverse(pts);
}

void StorePtsInClockwise(const cvector<Pnt2>& ref, cvector<Pnt2>& pts, bool& reversed) {
    reversed = false;
    if (ref.empty() || pts.empty()) return;
    if (PlainTurn(ref) > 0 && PlainTurn(pts) > 0) return;
    reversed = true;
    Reverse(pts);
}

// The exchange sort of the stored formats' tools: its order among equal keys is part of the result.
void SortVts(cvector<Pnt3>& pts, int axis, int descending) {
    if (axis < 0 || axis > 2) return;
    int n = int(pts.size());
    for (int i = 0; i + 1 < n; ++i)
        for (int k = i + 1; k < n; ++k) {
            // Equal keys are not swapped directly but can still change order: ascending, 2a 2b 1
            // becomes 1 2b 2a. A library sort, stable or not, could therefore give another result.
            bool swap = descending ? pts[i][axis] < pts[k][axis] : pts[k][axis] < pts[i][axis];
            if (swap) std::swap(pts[i], pts[k]);
        }
}

Pnt3 GetCenter(const cvector<Pnt3>& pts, int count) {
    if (count > int(pts.size())) count = int(pts.size());
    return MeanOf(pts.begin(), count);
}

Pnt3 GetCenter(const Pnt3* pts, int count) { return pts ? MeanOf(pts, count) : Pnt3(); }

Pnt3 GetCenter(const cvector<Pnt3>& pts) {
    int n = int(pts.size());
    if (n == 0) return Pnt3();
    if (n == 1) return pts[0];
    // The closing gap allowed here is 0.1, against 0.001 in MeanOf. A list whose ends are 0.05
    // apart loses its last point here but not in the overloads with a count.
    int used = dist(pts[n - 1], pts[0]) < 0.1 ? n - 1 : n;
    Pnt3 s;
    for (int i = 0; i < used; ++i) s += pts[i];
    return s / double(used);
}

Pnt4 Compute2DBoundingBox(const cvector<Pnt2>& pts) {
    // An empty list returns these values, with minimum above maximum. Coordinates must stay within
    // a million either way for the starting values to give way.
    Pnt4 b(1000000, 1000000, -1000000, -1000000);
    for (const Pnt2& p : pts) {
        if (p.x < b.x) b.x = p.x;
        if (p.y < b.y) b.y = p.y;
        if (p.x > b.z) b.z = p.x;
        if (p.y > b.w) b.w = p.y;
    }
    return b;
}

void Compute3DBoundingBox(const cvector<Pnt3>& pts, Pnt3& lo, Pnt3& hi) {
    lo.Set(1000000, 1000000, 1000000);
    hi.Set(-1000000, -1000000, -1000000);
    for (const Pnt3& p : pts) {
        lo = qorb::Min(lo, p);
        hi = qorb::Max(hi, p);
    }
}

Pnt3 GetInterpolatingPt(const cvector<Pnt3>& pts, const Pnt3& Q, int axis, bool& found) {
    int n = int(pts.size());
    if (n == 0) return Pnt3();
    found = false;
    if (axis < 0 || axis > 2) return Pnt3();
    double v = Q[axis];
    const Pnt3& F = pts[0];
    const Pnt3& L = pts[n - 1];
    double lo = std::min(F[axis], L[axis]), hi = std::max(F[axis], L[axis]);
    // The range is set by the first and last points, not by the extremes of the list, and values
    // outside it return the nearer end point unchanged.
    if (v <= lo) { found = true; return F[axis] <= L[axis] ? F : L; }
    if (v >= hi) { found = true; return L[axis] >= F[axis] ? L : F; }
    for (int i = 0; i + 1 < n; ++i) {
        double a = pts[i][axis], b = pts[i + 1][axis];
        // One side of each comparison is strict, so a and b differ and the division is defined.
        // For a 2, b 6 and v 3, h is 0.25 and the first point weighs 0.75. The first matching
        // segment wins.
        if ((v > a && v <= b) || (v <= a && v > b)) {
            found = true;
            double h = std::fabs((v - a) / (b - a));
            if (h < 0.001) return pts[i];
            if (std::fabs(h - 1) < 0.001) return pts[i + 1];
            return pts[i] * (1 - h) + pts[i + 1] * h;
        }
    }
    return Pnt3();
}

Pnt3 GetPtFromPtsListByLength(double len, double total, const cvector<Pnt3>& pts) {
    int n = int(pts.size());
    if (n == 0) return Pnt3();
    if (len <= 0) return pts[0];
    if (len >= total) return pts[n - 1];
    double c = 0;
    for (int i = 0; i + 1 < n; ++i) {
        double l = dist(pts[i], pts[i + 1]);
        c += l;
        if (c > len && l > 0) {
            // r is the share of the segment still ahead. With segments 3 and 5 long and len 4, c
            // is 8 and r is 0.8, which lands 1 past the second point.
            double r = (c - len) / l;
            return pts[i] * r + pts[i + 1] * (1 - r);
        }
    }
    return pts[n - 1];
}

void OffsetPolygon(cvector<Pnt3>& pts, double dist, Pnt3 centre) {
    if (pts.empty()) return;
    bool given = centre.x + 1e7 > 1 || centre.y + 1e7 > 1 || centre.z + 1e7 > 1;
    Pnt3 c = centre;
    if (!given) {
        c = Pnt3();
        for (const Pnt3& p : pts) c += p;
        c /= double(pts.size());
    }
    // Points move along the ray from the centre, not along edge normals: around the origin, a
    // square's corner (1,1) moved by the square root of 2 reaches (2,2), while its edges move by
    // only 1. A negative dist shrinks the outline.
    for (Pnt3& p : pts) p += (p - c).Normalize() * dist;
}

bool Is2PtlistSameAtYRange(const cvector<Pnt3>& A, const cvector<Pnt3>& B, double y1, double y2, int mode) {
    if (A.size() != B.size()) return false;
    if (mode != 0 && mode != 1) return true;
    int k = mode == 0 ? 0 : 2;
    double lo = std::min(y1, y2), hi = std::max(y1, y2);
    for (unsigned i = 0; i < A.size(); ++i) {
        // The band is judged by the y of A alone; the point of B at the same index is then
        // compared whatever its own y.
        if (A[i].y < lo || A[i].y > hi) continue;
        if (std::fabs(A[i][k] - B[i][k]) > 0.01 || std::fabs(A[i].y - B[i].y) > 0.01) return false;
    }
    bool found;
    // Sampling at both band limits catches differences between stored points. If the band reaches
    // past a list, the interpolation clamps and its end point is compared.
    Pnt3 a = GetInterpolatingPt(A, Pnt3(0, hi, 0), 1, found), b = GetInterpolatingPt(B, Pnt3(0, hi, 0), 1, found);
    if (std::fabs(a[k] - b[k]) > 0.01) return false;
    a = GetInterpolatingPt(A, Pnt3(0, lo, 0), 1, found);
    b = GetInterpolatingPt(B, Pnt3(0, lo, 0), 1, found);
    return std::fabs(a[k] - b[k]) <= 0.01;
}

bool CheckLineMonotonicInYDirection(const cvector<Pnt3>& pts, bool rising) {
    if (pts.empty()) return false;
    for (unsigned i = 1; i < pts.size(); ++i) {
        if (rising ? pts[i].y < pts[i - 1].y : pts[i].y > pts[i - 1].y) return false;
    }
    return true;
}

bool CheckLineMonotonicInYDirection(const cvector<Pnt3>& pts, double y) {
    int n = int(pts.size());
    if (n == 0) return false;
    int count = 0;
    for (int i = 0; i + 1 < n; ++i) {
        double q = pts[i].y, r = pts[i + 1].y;
        // A shared vertex belongs to the segment it starts, so heights 0, 5, 9 meet y 5 once. No
        // segment follows the last one, so that one must include its end as well.
        bool last = i + 2 == n;
        bool hit;
        if (q == y && r == y) hit = true;
        else if (last) hit = y >= std::min(q, r) && y <= std::max(q, r);
        else hit = y == q || (y > std::min(q, r) && y < std::max(q, r));
        if (hit) ++count;
    }
    return count < 2;
}

bool Get3PtCenter(const Pnt2& A, const Pnt2& B, const Pnt2& C, Pnt2& centre, float& radius) {
    const float halfPi = 1.5707964f;
    float angA = float(GetAngle2D(sub(C, A), sub(B, A), false));
    float angB = float(GetAngle2D(sub(C, B), sub(A, B), false));
    float angC = float(kPi - angA - angB);
    // Without an obtuse angle the centre is where the perpendicular bisectors of AB and AC cross.
    // Otherwise the side facing the obtuse angle is the diameter: (0,0), (4,0), (1,1) gives centre
    // (2,0) and radius 2, which holds the third point.
    if (angA <= halfPi && angB <= halfPi && angC <= halfPi) {
        Pnt2 m1 = mul(add(A, B), 0.5), m2 = mul(add(A, C), 0.5);
        Pnt3 d1 = TurnZ(Pnt3(B.x - A.x, B.y - A.y, 0).Normalize(), kHalfPi);
        Pnt3 d2 = TurnZ(Pnt3(C.x - A.x, C.y - A.y, 0).Normalize(), kHalfPi);
        Pnt2 X;
        if (!Compute2LinesIntersect(m1, Pnt2(m1.x + 10 * d1.x, m1.y + 10 * d1.y), m2,
                                    Pnt2(m2.x + 10 * d2.x, m2.y + 10 * d2.y), X))
            return false;
        centre = X;
        radius = float(dist(X, A));
    } else {
        const Pnt2 *p = &A, *q = &B;
        if (angA > halfPi) { p = &B; q = &C; }
        else if (angB > halfPi) { p = &A; q = &C; }
        centre = mul(add(*p, *q), 0.5);
        radius = float(dist(*p, *q) / 2);
    }
    // Coincident points leave no angle to go by: then the circle over the farthest pair holds all three.
    double slack = 1e-6 * (1 + radius);
    // The radius was rounded to float, so an exact comparison could reject points that lie on the
    // circle; the slack grows with the radius to cover this.
    if (dist(A, centre) > radius + slack || dist(B, centre) > radius + slack || dist(C, centre) > radius + slack) {
        const Pnt2* pairs[3][2] = {{&A, &B}, {&B, &C}, {&A, &C}};
        int best = 0;
        for (int i = 1; i < 3; ++i)
            if (dist(*pairs[i][0], *pairs[i][1]) > dist(*pairs[best][0], *pairs[best][1])) best = i;
        centre = mul(add(*pairs[best][0], *pairs[best][1]), 0.5);
        radius = float(dist(*pairs[best][0], *pairs[best][1]) / 2);
    }
    return true;
}

void BuildTriangulateioInfoFromLoop(const cvector<Pnt2>& loop, qorb::triangulateio& io) {
    io.clear();
    int n = int(loop.size());
    io.numberofpoints = n;
    io.numberofsegments = n;
    io.numberofholes = 0;
    if (n == 0) return;
    io.pointlist = new double[2 * std::size_t(n)];
    io.segmentlist = new int[2 * std::size_t(n)];
    for (int i = 0; i < n; ++i) {
        // The triangulator works on single-precision coordinates.
        io.pointlist[2 * i] = double(float(loop[i].x));
        io.pointlist[2 * i + 1] = double(float(loop[i].y));
        io.segmentlist[2 * i] = i;
        // The modulo adds the closing segment, so four points give 0-1, 1-2, 2-3, 3-0 and the loop
        // should not repeat its first point.
        io.segmentlist[2 * i + 1] = (i + 1) % n;
    }
}

int CompareInterPointLength(const void* a, const void* b) {
    double x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // Comparing, rather than casting x - y to int, keeps small differences: 0.3 against 0.1 would
    // truncate to equal.
    return x > y ? 1 : (x < y ? -1 : 0);
}

qorb::String GetFilenameWithoutExt(qorb::String path) {
    std::string_view s = path.view();
    std::size_t sep = s.find_last_of("\\/");
    // A bare name without a separator gives an empty result, as does a name without a full stop;
    // "a/b.tar.gz" gives "b".
    if (sep == std::string_view::npos) return qorb::String();
    std::string_view name = s.substr(sep + 1);
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return qorb::String();
    return qorb::String(name.substr(0, dot));
}

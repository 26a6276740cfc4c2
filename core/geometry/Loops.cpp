/*
 * Reshapes point loops and derives centres, arcs and spirals from point sets. The loop-division
 * functions share one route: QuarterArcs cuts the loop where it crosses the x and z lines through
 * a centre, Assemble resamples the pieces and joins them, and the result is written to the output,
 * which stays as it was if the cut fails. The hull, offset and circle routines stand on their own.
 * Some loops repeat their first point at the end and some do not, so several functions remove or
 * add that closing point before counting.
 */
#include "core/geometry/Loops.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "core/geometry/GeomInternal.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/PointList.h"
#include "core/geometry/Polyline.h"

using namespace geom_detail;
using qorb::cvector;

namespace {

// Drops the chain elements that do not turn the hull's way; the ends stay.
std::vector<int> PruneChain(const std::vector<int>& chain, const std::vector<Pnt2>& q) {
    // The chain holds indices into q. prev and mid are the last two survivors and k is the
    // candidate after them, so the walk behaves like a stack without moving elements.
    int m = int(chain.size());
    std::vector<bool> gone(m, false);
    if (m > 2) {
        auto below = [&](int i) {
            for (int j = i - 1; j >= 0; --j)
                if (!gone[j]) return j;
            return -1;
        };
        int prev = 0, mid = 1, k = 2;
        while (k < m) {
            const Pnt2& P = q[chain[prev]];
            const Pnt2& M = q[chain[mid]];
            const Pnt2& K = q[chain[k]];
            // Positive when M lies to the left of the way from P to K, that is, when the path
            // turns clockwise there. For P = (0,0), M = (1,1), K = (2,0) it is 2 and M stays;
            // collinear points give 0 and are dropped.
            double c = (K.x - P.x) * (M.y - P.y) - (M.x - P.x) * (K.y - P.y);
            if (c <= 0) {
                gone[mid] = true;
                int nm = below(mid);
                int np = nm >= 0 ? below(nm) : -1;
                // After a removal the walk steps back and tests the previous survivor against the
                // same k. Once it is back at the first element there is nothing left to test and
                // it moves on, so that element is never dropped.
                mid = nm < 0 ? 0 : nm;
                if (np >= 0) prev = np;
                if (mid != 0) continue;
                prev = 0;
            }
            prev = mid;
            mid = k;
            ++k;
        }
    }
    std::vector<int> kept;
    for (int i = 0; i < m; ++i)
        if (!gone[i]) kept.push_back(chain[i]);
    return kept;
}

// index is the position of the loop point that follows the crossing; -1 means none was found.
struct Crossing {
    Pnt3 p;
    int index = -1;
};

// The four quarter arcs of a loop of constant y around C: x+ -> z+ -> x- -> z- -> x+.
bool QuarterArcs(const cvector<Pnt3>& loop, const Pnt3& C, bool testDirection, bool reverse, bool clean,
                 cvector<Pnt3> arcs[4]) {
    int n = int(loop.size());
    if (n <= 3) return false;
    std::vector<Pnt3> w(loop.begin(), loop.end());
    // The closing point is removed here so that reversing and thinning see each position once; it
    // is added again before the scan.
    if (dist(w.back(), w.front()) < 0.001) w.pop_back();
    if (testDirection) {
        const Pnt3& Q0 = loop[0];
        const Pnt3& Q1 = loop[n / 4];
        const Pnt3& Q2 = loop[n / 2];
        // Three points a quarter of the list apart show the sense of rotation in x-z. A negative
        // value means the loop runs from x+ towards z-, so it must be reversed. This replaces the
        // caller's reverse flag.
        reverse = (Q1.x - Q0.x) * (Q2.z - Q0.z) - (Q1.z - Q0.z) * (Q2.x - Q0.x) < 0;
    }
    // The first point stays in place, so reversing does not move the start of the loop.
    if (reverse) std::reverse(w.begin() + 1, w.end());
    if (clean) {
        std::vector<Pnt3> c{w[0]};
        for (unsigned i = 1; i < w.size(); ++i)
            if (dist(w[i], c.back()) > 0.0001) c.push_back(w[i]);
        w.swap(c);
    }
    w.push_back(w[0]);
    Crossing xp, xm, zp, zm;
    for (unsigned j = 1; j < w.size(); ++j) {
        const Pnt3& P = w[j - 1];
        const Pnt3& Q = w[j];
        if (dist(P, Q) <= 1e-6) continue;
        // The side is judged by the end point Q of the piece, and a later crossing on the same
        // side replaces an earlier one. A piece lying along the line has no unique crossing and
        // uses its start, which avoids a division by zero.
        if (C.x >= std::min(P.x, Q.x) && C.x <= std::max(P.x, Q.x)) {
            double t = Q.x == P.x ? 0 : (C.x - P.x) / (Q.x - P.x);
            (C.z < Q.z ? zp : zm) = Crossing{P + (Q - P) * t, int(j)};
        }
        if (C.z >= std::min(P.z, Q.z) && C.z <= std::max(P.z, Q.z)) {
            double t = Q.z == P.z ? 0 : (C.z - P.z) / (Q.z - P.z);
            (C.x < Q.x ? xp : xm) = Crossing{P + (Q - P) * t, int(j)};
        }
    }
    // A centre that the loop does not surround on all four sides gives no usable quarters.
    if (xp.index < 0 || xm.index < 0 || zp.index < 0 || zm.index < 0) return false;
    const Crossing* ends[5] = {&xp, &zp, &xm, &zm, &xp};
    int size = int(w.size());
    for (int a = 0; a < 4; ++a) {
        const Crossing& s = *ends[a];
        const Crossing& e = *ends[a + 1];
        cvector<Pnt3>& arc = arcs[a];
        arc.clear();
        arc.push_back(s.p);
        // The loop points between the two crossings run from s.index up to, but not including,
        // e.index. An arc that passes the end of the list continues from its beginning.
        if (e.index > s.index) {
            for (int i = s.index; i < e.index; ++i) arc.push_back(w[i]);
        } else {
            for (int i = s.index; i < size; ++i) arc.push_back(w[i]);
            for (int i = 0; i < e.index; ++i) arc.push_back(w[i]);
        }
        arc.push_back(e.p);
    }
    return true;
}

// Resamples each arc and strings them together: the first keeps all its points, the middle ones drop
// their first, the last drops its first and its last (which repeats the start).
std::vector<Pnt3> Assemble(const std::vector<const cvector<Pnt3>*>& arcs, const std::vector<int>& segments) {
    std::vector<Pnt3> all;
    int count = int(arcs.size());
    for (int a = 0; a < count; ++a) {
        cvector<Pnt3> r;
        MakePolyline(*arcs[a], r, segments[a]);
        // Neighbouring arcs share an end point, so it must be stored once. If MakePolyline yields
        // k + 1 points for k segments, four arcs of 3 give 4 + 3 + 3 + 2 = 12 points.
        int from = a == 0 ? 0 : 1;
        int to = a == count - 1 ? int(r.size()) - 1 : int(r.size());
        for (int i = from; i < to; ++i) all.push_back(r[i]);
    }
    return all;
}

// Grows the output to count but never shrinks it. Entries beyond pts keep their old contents, or a
// default point where the list was just extended.
void WriteOver(cvector<Pnt3>& out, const std::vector<Pnt3>& pts, unsigned count) {
    if (out.size() < count) {
        unsigned old = out.size();
        out.resize(count);
        for (unsigned i = old; i < count; ++i) out[i] = Pnt3();
    }
    for (unsigned i = 0; i < pts.size() && i < out.size(); ++i) out[i] = pts[i];
}

// Rounded to float so that it can be compared with the float radii in GetPtsCenter.
float Dist2f(const Pnt2& a, const Pnt2& b) { return float(dist(a, b)); }

// Smallest enclosing circle (Welzl, iterative), for point sets the replacement walk does not settle.
void MinCircle(std::vector<Pnt2> p, Pnt2& c, double& r) {
    // The fixed seed makes repeated runs visit the points in the same order, and p is a copy, so
    // the caller's order is kept. The list must not be empty.
    std::mt19937 gen(12345);
    std::shuffle(p.begin(), p.end(), gen);
    auto circle2 = [](const Pnt2& a, const Pnt2& b, Pnt2& cc, double& rr) {
        cc = mul(add(a, b), 0.5);
        rr = dist(a, b) / 2;
    };
    auto circle3 = [&](const Pnt2& a, const Pnt2& b, const Pnt2& d, Pnt2& cc, double& rr) {
        double bx = b.x - a.x, by = b.y - a.y, dx = d.x - a.x, dy = d.y - a.y;
        double den = 2 * (bx * dy - by * dx);
        if (den == 0) {  // collinear: the farthest pair
            Pnt2 c1; double r1; circle2(a, b, c1, r1);
            Pnt2 c2; double r2; circle2(a, d, c2, r2);
            Pnt2 c3; double r3; circle2(b, d, c3, r3);
            if (r1 >= r2 && r1 >= r3) { cc = c1; rr = r1; }
            else if (r2 >= r3) { cc = c2; rr = r2; }
            else { cc = c3; rr = r3; }
            return;
        }
        // Circumcentre relative to a. For a = (0,0), b = (4,0), d = (0,2): den = 16, b2 = 16, d2 =
        // 4, so the centre is (2,1).
        double b2 = bx * bx + by * by, d2 = dx * dx + dy * dy;
        cc = Pnt2(a.x + (dy * b2 - by * d2) / den, a.y + (bx * d2 - dx * b2) / den);
        rr = dist(cc, a);
    };
    const double eps = 1e-9;
    int n = int(p.size());
    c = p[0];
    r = 0;
    // A point outside the current circle must lie on the border of the next one. The outer loop
    // fixes the first border point, the middle loop the second and the inner loop the third, each
    // rechecking just the points before it. The small tolerance stops border points from
    // triggering a rebuild through rounding.
    for (int i = 1; i < n; ++i) {
        if (dist(p[i], c) <= r * (1 + eps) + eps) continue;
        c = p[i];
        r = 0;
        for (int j = 0; j < i; ++j) {
            if (dist(p[j], c) <= r * (1 + eps) + eps) continue;
            circle2(p[i], p[j], c, r);
            for (int k = 0; k < j; ++k)
                if (dist(p[k], c) > r * (1 + eps) + eps) circle3(p[i], p[j], p[k], c, r);
        }
    }
}

}  // namespace

void MakeConvex(cvector<Pnt3>& pts, Pnt3 normal) {
    int n = int(pts.size());
    if (n < 3) return;
    // The axis is the cross product of the normal and z, and the angle is the one between them, so
    // the turn is meant to lay the points flat in x-y. The normal must have unit length; the clamp
    // only absorbs rounding that would put acos out of range.
    Pnt3 axis(normal.y, -normal.x, 0);
    double angle = std::acos(std::clamp(normal.z, -1.0, 1.0));
    std::vector<Pnt2> q(n);
    for (int i = 0; i < n; ++i) {
        Pnt3 t = (pts[i] - pts[0]).RotAxis(axis, angle);
        q[i] = Pnt2(t.x, t.y);
    }
    int A = 0, B = 0;
    for (int i = 1; i < n; ++i) {
        if (q[i].x < q[A].x) A = i;
        if (q[i].x > q[B].x) B = i;
    }
    std::vector<int> above, below;
    for (int i = 0; i < n; ++i) {
        // A and B themselves give 0 and therefore land in the lower list, along with points on the
        // line between them. The upper chain has to add both ends explicitly.
        double c = (q[i].y - q[A].y) * (q[B].x - q[A].x) - (q[i].x - q[A].x) * (q[B].y - q[A].y);
        (c > 0 ? above : below).push_back(i);
    }
    std::stable_sort(above.begin(), above.end(), [&](int a, int b) { return q[a].x < q[b].x; });
    // The lower chain runs from B back to A.
    std::stable_sort(below.begin(), below.end(), [&](int a, int b) {
        // B must come first and A last even if other points share their x, because PruneChain
        // keeps whatever stands at the ends.
        if (a == B || b == A) return a != b;
        if (b == B || a == A) return false;
        return q[a].x > q[b].x;
    });
    std::vector<int> upper{A};
    upper.insert(upper.end(), above.begin(), above.end());
    upper.push_back(B);
    std::vector<int> up = PruneChain(upper, q), low = PruneChain(below, q);
    cvector<Pnt3> out;
    // The upper chain leaves out B since the lower one starts with it. The lower chain ends with
    // A, so the hull comes out closed. The original space points are stored, not the turned ones.
    for (unsigned i = 0; i + 1 < up.size(); ++i) out.push_back(pts[up[i]]);
    for (int i : low) out.push_back(pts[i]);
    pts = out;
}

void DivedeLoopByDistance(const cvector<Pnt3>& loop, cvector<Pnt3>& out, Pnt3 C, int count) {
    cvector<Pnt3> arcs[4];
    if (count < 4 || !QuarterArcs(loop, C, true, false, true, arcs)) return;
    // Each quarter gets the same number of segments, and a remainder is dropped: a count of 10
    // gives 2 per quarter while the output still has room for 10.
    int k = count / 4;
    WriteOver(out, Assemble({&arcs[0], &arcs[1], &arcs[2], &arcs[3]}, {k, k, k, k}), unsigned(count));
}

// The parameter dist hides the distance function of the same name within this body. The two arcs
// on the z+ side are split at C.x + dist and C.x - dist, so that points are spread separately on
// either side of those marks.
void DivedeLoopByDistance(const cvector<Pnt3>& loop, cvector<Pnt3>& out, Pnt3 C, double dist, int count) {
    cvector<Pnt3> arcs[4];
    if (count < 4 || !QuarterArcs(loop, C, true, false, true, arcs)) return;
    int k4 = count / 4, k8 = count / 8;
    cvector<Pnt3> a1, b1, a2, b2;
    // Needs a count of at least 8. A count of 16 gives segments of 2, 2, 2, 2, 4 and 4. If either
    // split fails, the plain division into quarters below is used.
    if (k8 > 0 && DivideOneSegment2TwoByXMid(arcs[0], a1, b1, C.x + dist) &&
        DivideOneSegment2TwoByXMid(arcs[1], a2, b2, C.x - dist)) {
        WriteOver(out, Assemble({&a1, &b1, &a2, &b2, &arcs[2], &arcs[3]}, {k8, k8, k8, k8, k4, k4}),
                  unsigned(count));
        return;
    }
    WriteOver(out, Assemble({&arcs[0], &arcs[1], &arcs[2], &arcs[3]}, {k4, k4, k4, k4}), unsigned(count));
}

// Here the caller states the direction, close points are not thinned out, and each quarter has its
// own segment count. On success the output is replaced entirely; with fewer than four counts, or
// one of the first four below 1, it is left alone.
void DivedeLoopByDistance(const cvector<Pnt3>& loop, cvector<Pnt3>& out, Pnt3 C, const cvector<int>& counts,
                          bool reverse) {
    if (counts.size() < 4) return;
    for (int i = 0; i < 4; ++i)
        if (counts[i] < 1) return;
    cvector<Pnt3> arcs[4];
    if (!QuarterArcs(loop, C, false, reverse, false, arcs)) return;
    std::vector<Pnt3> pts =
        Assemble({&arcs[0], &arcs[1], &arcs[2], &arcs[3]}, {counts[0], counts[1], counts[2], counts[3]});
    out.clear();
    for (const Pnt3& p : pts) out.push_back(p);
}

void OffsetLine(cvector<Pnt3>& loop, double d) {
    if (loop.empty()) return;
    if (loop.size() > 1 && dist(loop.back(), loop.front()) < 0.0005) loop.pop_back();
    int n = int(loop.size());
    // The sum starts with the first point and then adds all of them, so that point counts twice
    // and the divisor is n + 1.
    Pnt3 c = loop[0];
    for (const Pnt3& p : loop) c += p;
    c /= double(n + 1);
    double dy = loop[0].y - c.y;
    // Changes go into a copy because each point's direction depends on its neighbours' original
    // positions.
    cvector<Pnt3> moved(loop);
    for (int i = 0; i < n; ++i) {
        const Pnt3& prev = loop[(i - 1 + n) % n];
        const Pnt3& next = loop[(i + 1) % n];
        // The direction is the bisector of the lines from the centre to both neighbours, in x-z; y
        // stays unchanged. Zero lengths give a zero vector instead of a division by zero.
        Pnt2 u1(prev.x - c.x, prev.z - c.z), u2(next.x - c.x, next.z - c.z);
        double l1 = std::sqrt(u1.x * u1.x + u1.y * u1.y + dy * dy), l2 = std::sqrt(u2.x * u2.x + u2.y * u2.y + dy * dy);
        u1 = l1 == 0 ? Pnt2() : mul(u1, 1 / l1);
        u2 = l2 == 0 ? Pnt2() : mul(u2, 1 / l2);
        Pnt2 w = add(u1, u2);
        double lw = len(w);
        w = lw == 0 ? Pnt2() : mul(w, 1 / lw);
        Pnt2 off(d * w.x, d * w.y);
        // Outward means away from the loop's centre.
        const Pnt3& p = loop[i];
        // The flip depends on the resulting vector, so a negative d moves points outward as well.
        if (off.x * (p.x - c.x) + off.y * (p.z - c.z) < 0) off = mul(off, -1);
        moved[i].x += off.x;
        moved[i].z += off.y;
    }
    loop = moved;
    loop.push_back(loop[0]);
}

// Samples a spiral in x-y whose radius grows by pitch per full turn. Points are 15 degrees apart,
// and a remainder above a quarter step earns one more. An angle of zero or less leaves just the
// starting point.
bool GetFlouncePoints(Pnt3 C, float r0, float pitch, float angle, cvector<Pnt3>& out) {
    const float step = 0.2617994f;
    int f = angle > 0 ? int(std::trunc(angle / kPi * 12)) : 0;
    if (float(angle - f * step) > 0.06544985f) ++f;
    out.clear();
    for (int i = 0; i <= f; ++i) {
        float th = float(i) * step;
        float rho = float(r0 + (pitch / kTwoPi) * th);
        out.push_back(Pnt3(C.x + rho * float(std::cos(th)), C.y + rho * float(std::sin(th)), C.z));
    }
    if (out.size() > 2) {
        // Moves the last point to the exact angle and the one before it halfway between its
        // neighbours, so the final gaps are even. For angle 1.0, f = 4: point 3 moves to about
        // 0.762 and point 4 to 1.0.
        double ths[2] = {(angle + (f - 2) * double(step)) / 2, double(angle)};
        for (int k = 0; k < 2; ++k) {
            double th = ths[k], rho = r0 + (pitch / kTwoPi) * th;
            out[f - 1 + k] = Pnt3(C.x + rho * std::cos(th), C.y + rho * std::sin(th), C.z);
        }
    }
    return true;
}

// Builds the arc between P1 and P2 that passes through P3, using x and y only. Points closer than
// 0.001 or on a line define no circle; the function then returns false with both outputs
// untouched.
bool GetArcCenter(Pnt3 P1, Pnt3 P2, Pnt3 P3, Pnt3& centre, cvector<Pnt3>& arc) {
    Pnt2 a(P1.x, P1.y), b(P2.x, P2.y), c(P3.x, P3.y);
    if (dist(a, b) < 0.001 || dist(a, c) < 0.001 || dist(b, c) < 0.001) return false;
    auto bisector = [](const Pnt2& p, const Pnt2& q, Pnt2& m, Pnt2& m2) {
        m = mul(add(p, q), 0.5);
        Pnt2 d = sub(q, p);
        m2 = add(m, Pnt2(-d.y, d.x));
    };
    Pnt2 m1, e1, m2, e2, X;
    bisector(a, c, m1, e1);
    bisector(b, c, m2, e2);
    if (!Compute2LinesIntersect(m1, e1, m2, e2, X)) return false;
    centre = Pnt3(X.x, X.y, 0);
    double r = dist(a, X);
    float a1 = CalculateAngleOfAVector(float(X.x), float(X.y), float(a.x), float(a.y));
    float a2 = CalculateAngleOfAVector(float(X.x), float(X.y), float(b.x), float(b.y));
    float a3 = CalculateAngleOfAVector(float(X.x), float(X.y), float(c.x), float(c.y));
    float lo = std::min(a1, a2), hi = std::max(a1, a2);
    double start, end;
    // P3 decides which of the two arcs is meant. With ends at 0.5 and 2 and P3 at 4, the arc runs
    // from 2 to about 6.78, a span of 4.78, and gets 20 points. It follows increasing angle, so it
    // may begin at P2.
    if (a3 > lo && a3 < hi) { start = lo; end = hi; }
    else { start = hi; end = lo + kTwoPi; }
    double span = end - start;
    int count = span < kHalfPi ? 5 : (span < kPi ? 10 : (span < 3 * kHalfPi ? 15 : 20));
    arc.clear();
    // Dividing by count - 1 places points on both ends of the arc.
    for (int i = 0; i < count; ++i) {
        double th = start + span * i / (count - 1);
        arc.push_back(Pnt3(X.x + r * std::cos(th), X.y + r * std::sin(th), 0));
    }
    return true;
}

Pnt3 GetBarycenter(const cvector<Pnt3>& pts) {
    std::vector<Pnt3> p(pts.begin(), pts.end());
    if (p.empty()) return Pnt3();
    if (dist(p.front(), p.back()) > 0.0001) p.push_back(p.front());
    if (p.size() < 3) return Pnt3();
    Pnt3 sum;
    double wsum = 0;
    for (unsigned k = 1; k + 1 < p.size(); ++k) {
        // Fans triangles out from the first point and weights each by twice its area; the factor
        // cancels in the division. Areas are unsigned, so the result is the true centroid for flat
        // convex outlines.
        double w = (p[k] - p[0]).Cross(p[k + 1] - p[0]).GetLength();
        sum += (p[0] + p[k] + p[k + 1]) * w;
        wsum += w;
    }
    if (wsum > 0) return sum / wsum / 3.0;
    // No area (collinear points): the mean of the stored points without the closing one.
    Pnt3 m;
    for (unsigned k = 0; k + 1 < p.size(); ++k) m += p[k];
    return m / double(p.size() - 1);
}

bool GetExtremValue(const cvector<Pnt3>& pts, cvector<Pnt3>& out) {
    if (pts.empty()) return false;
    Pnt3 c = GetCenter(pts);
    out.resize(4);
    // Picks, for each side of the centre, the point closest to the axis, not the one farthest out.
    // The slots are x-, z+, x+ and z- in that order, and ties go to the later point. A side
    // without points leaves its slot unset here.
    double best[4] = {1e8, 1e8, 1e8, 1e8};
    for (const Pnt3& p : pts) {
        double dx = std::fabs(p.x - c.x), dz = std::fabs(p.z - c.z);
        if (p.z < c.z && dx <= best[3]) { best[3] = dx; out[3] = p; }
        if (p.z > c.z && dx <= best[1]) { best[1] = dx; out[1] = p; }
        if (p.x > c.x && dz <= best[2]) { best[2] = dz; out[2] = p; }
        if (p.x < c.x && dz <= best[0]) { best[0] = dz; out[0] = p; }
    }
    return true;
}

bool GetPtsCenter(cvector<Pnt2> pts, Pnt2& centre, float& radius) {
    int n = int(pts.size());
    if (n == 0) return false;
    if (n < 3) {
        centre = n == 1 ? pts[0] : mul(add(pts[0], pts[1]), 0.5);
        radius = n == 1 ? 0.f : float(dist(pts[0], pts[1]) / 2);
        return true;
    }
    Pnt2 A = pts[0], B = pts[1], C = pts[2];
    Get3PtCenter(A, B, C, centre, radius);
    // The replacement walk is not proven to settle; after this many steps the exact circle is taken.
    const int limit = 4 * n + 100;
    for (int step = 0; step < limit; ++step) {
        Pnt2 D;
        float far = 0;
        for (const Pnt2& p : pts) {
            float d = Dist2f(p, centre);
            if (d > far) { far = d; D = p; }
        }
        // The circle is finished once the farthest point fits. Otherwise D must join the border,
        // and the following tests look for a pair among A, B and C whose circle with D still holds
        // the one left out.
        if (radius >= far) return true;
        Pnt2 c1;
        float r1;
        Get3PtCenter(A, B, D, c1, r1);
        if (Dist2f(C, c1) > r1) {
            Pnt2 c2;
            float r2;
            Get3PtCenter(A, C, D, c2, r2);
            if (Dist2f(B, c2) > r2) {
                // Neither pair with A worked, so A is dropped without a check. If it ends up
                // outside, a later round can pick it again as the farthest point.
                Get3PtCenter(B, C, D, centre, radius);
                A = D;
            } else {
                centre = c2;
                radius = r2;
                B = D;
            }
        } else {
            centre = c1;
            radius = r1;
            C = D;
        }
    }
    std::vector<Pnt2> all(pts.begin(), pts.end());
    double r;
    MinCircle(all, centre, r);
    radius = float(r);
    // Single precision must not leave the farthest point just outside.
    float far = 0;
    for (const Pnt2& p : pts) far = std::max(far, Dist2f(p, centre));
    radius = std::max(radius, far);
    return true;
}

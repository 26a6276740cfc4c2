/*
 * Thins, resamples, trims, splits and intersects 3D polylines, and tests or projects points
 * against 2D outlines. The functions keep no state between calls: results go into the caller's
 * list or reference, and pairs of public functions share a worker, such as SpacedDP for thinning,
 * FirstCrossing for crossings and SplitAt for splitting. SimplifyLines and SimplifyPolyLine append
 * to out, while the other functions that build a list clear or resize it first. Plane work picks
 * two of the three coordinates by a view or type number and leaves the third alone or fills it in
 * afterwards. Several searches start from limits of 1e6, so they expect coordinates smaller than
 * that.
 */
#include "core/geometry/Polyline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/geometry/GeomInternal.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/PointList.h"

using namespace geom_detail;
using qorb::cvector;

namespace {

// Keeps the points of in spaced at least tol apart, then Douglas-Peucker with tol; appends to out.
void SpacedDP(const cvector<Pnt3>& in, cvector<Pnt3>& out, double tol) {
    // The list must not be empty, since in[0] is read at once; both callers check this.
    int n = int(in.size());
    double tol2 = tol * tol;
    cvector<Pnt3> w;
    w.push_back(in[0]);
    // Squared distances are compared, which saves a root per point. The last point is left out
    // here because it is kept whatever its spacing.
    for (int i = 1; i + 1 < n; ++i)
        if (dist2(in[i], w.back()) >= tol2) w.push_back(in[i]);
    // The end point has to stay, so a kept point closer than tol to it gives way. The first point
    // is never dropped, which means a list of one point comes out as two copies of it.
    if (dist2(in[n - 1], w.back()) < tol2 && w.size() > 1) w.pop_back();
    w.push_back(in[n - 1]);
    cvector<bool> keep(w.size(), false);
    keep[0] = true;
    keep[int(w.size()) - 1] = true;
    SimplifyPolylineByDP(w, 0, int(w.size()) - 1, keep, tol);
    for (unsigned i = 0; i < w.size(); ++i)
        if (keep[i]) out.push_back(w[i]);
}

// Numbers 1 and 2 mean the opposite planes to the type numbers of OutlineAxes: view 1 is (x, z)
// here, type 1 is (z, y) there.
Pnt2 View(const Pnt3& p, int view) {
    switch (view) {
        case 0: return Pnt2(p.x, p.y);
        case 1: return Pnt2(p.x, p.z);
        default: return Pnt2(p.z, p.y);
    }
}

// Coordinates of a point in the views of the outline projection: 0 (x, y), 1 (z, y), 2 (x, z).
bool OutlineAxes(int type, int& u, int& v) {
    switch (type) {
        case 0: u = 0; v = 1; return true;
        case 1: u = 2; v = 1; return true;
        case 2: u = 0; v = 2; return true;
        default: return false;
    }
}

// All three coordinates must be that low, so a real centre with one or two extreme coordinates is
// still used.
bool IsSentinel(const Pnt3& c) { return c.x <= -9999999 && c.y <= -9999999 && c.z <= -9999999; }

// The fallback is the mean of the vertices, not the centre of the area, so a side with many points
// pulls it towards itself. An empty outline skips the division.
Pnt2 OutlineCentre(const cvector<Pnt2>& poly, const Pnt3& centre, int u, int v) {
    if (!IsSentinel(centre)) return Pnt2(centre[u], centre[v]);
    Pnt2 c;
    for (const Pnt2& p : poly) c = add(c, p);
    return poly.empty() ? c : mul(c, 1.0 / poly.size());
}

// The first crossing pair of segments in the view; -1 when none.
bool FirstCrossing(int view, const cvector<Pnt3>& A, const cvector<Pnt3>& B, int& ia, int& jb) {
    // On a false return ia and jb are not written, so callers may read them only after true.
    if (A.size() < 2 || B.size() < 2 || view < 0 || view > 2) return false;
    std::vector<Pnt2> a(A.size()), b(B.size());
    for (unsigned i = 0; i < A.size(); ++i) a[i] = View(A[i], view);
    for (unsigned j = 0; j < B.size(); ++j) b[j] = View(B[j], view);
    int na = int(a.size()) - 1, nb = int(b.size()) - 1;
    // First means lowest segment of A, then lowest segment of B, not the crossing nearest to any
    // point.
    for (int i = 0; i < na; ++i) {
        double minx = std::min(a[i].x, a[i + 1].x), maxx = std::max(a[i].x, a[i + 1].x);
        double miny = std::min(a[i].y, a[i + 1].y), maxy = std::max(a[i].y, a[i + 1].y);
        for (int j = 0; j < nb; ++j) {
            const Pnt2& p = b[j];
            const Pnt2& q = b[j + 1];
            // A cheap box test that skips most pairs. The comparisons are strict, so segments
            // whose boxes only touch still get the full test.
            if ((p.x > maxx && q.x > maxx) || (p.x < minx && q.x < minx) || (p.y > maxy && q.y > maxy) ||
                (p.y < miny && q.y < miny))
                continue;
            if (!Is2LinesIntersectIn2D(lift(a[i]), lift(a[i + 1]), lift(p), lift(q))) continue;
            // Two polylines that end at one point meet there without crossing.
            if (i == na - 1 && j == nb - 1 && dist(a[na], b[nb]) < 1e-6) return false;
            ia = i;
            jb = j;
            return true;
        }
    }
    return false;
}

}  // namespace

bool SimplifyLines(const cvector<Pnt3>& in, cvector<Pnt3>& out, double, double tol) {
    if (in.empty()) return false;
    // Two points have nothing to thin, but a segment shorter than 1e-6 is refused and out stays as
    // it was.
    if (in.size() == 2) {
        if (dist(in[0], in[1]) < 1e-6) return false;
        out.push_back(in[0]);
        out.push_back(in[1]);
        return true;
    }
    SpacedDP(in, out, tol);
    return true;
}

void SimplifyPolyLine(const cvector<Pnt3>& in, cvector<Pnt3>& out, double tol) {
    if (in.empty()) return;
    // Unlike SimplifyLines, this accepts two coincident points, and a single point is written
    // twice so that the result still has two ends.
    if (in.size() <= 2) {
        out.push_back(in[0]);
        out.push_back(in.back());
        return;
    }
    SpacedDP(in, out, tol);
}

// Walks the points once and decides for each free one whether it extends, replaces or leaves the
// last kept point. Nearly straight points stay only when far from the last kept one; sharp corners
// stay when at least D away, and among crowded corners the sharper wins. The first, last and
// pinned points are always pushed when reached.
void SimplifyALine(const cvector<bool>& flags, const cvector<Pnt3>& in, cvector<Pnt3>& out, double angleTol,
                   double D, double) {
    out.clear();
    int n = int(in.size());
    if (n < 3) {
        out = in;
        return;
    }
    // Points past the end of flags count as free, so an empty flags list pins nothing.
    auto isFree = [&](int i) { return i >= int(flags.size()) || flags[i]; };
    double total = 0;
    for (int i = 0; i + 1 < n; ++i) total += dist(in[i], in[i + 1]);
    double half = total / 2;
    bool saved = false;
    Pnt3 S;
    const double nearTol = double(0.001f);
    for (int i = 0; i < n; ++i) {
        const Pnt3& P = in[i];
        if (i == 0 || i == n - 1 || !isFree(i)) {
            if (!isFree(i) && !out.empty() && dist(out.back(), P) < D / 5) {
                for (int j = i; j >= 0; --j) {
                    if (isFree(j) && dist(in[j], out.back()) < 0.001) {
                        out.pop_back();  // a free point that crowds a pinned one gives way
                        break;
                    }
                }
            }
            out.push_back(P);
            continue;
        }
        // From here on P is an inner free point and out is not empty, because point 0 was pushed
        // unconditionally.
        Pnt3 L = out.back();
        double d = dist(P, L);
        if (d < nearTol) continue;
        // The angle at P between the way back to the last kept point and the way on to the next
        // input point: the larger it is, the straighter the line runs through P.
        double alpha = ComputeAngleOf2Vectors(L - P, in[i + 1] - P);
        if (alpha >= angleTol) {
            // A straight stretch needs few points, so P stays only beyond 5 * D or beyond half the
            // total length. The second limit lets a line that is short compared with D keep a
            // point.
            if (d > 5 * D || d > half) {
                out.push_back(P);
                saved = false;
            }
            continue;
        }
        if (d >= D || out.size() < 2) {
            out.push_back(P);
            saved = false;
            continue;
        }
        Pnt3 L2 = out[int(out.size()) - 2];
        // The same angle at the last kept point L. If L is at least as sharp as P, P is dropped;
        // otherwise P takes its place.
        double beta = ComputeAngleOf2Vectors(P - L, L2 - L);
        if (beta <= alpha) continue;
        // S remembers the first point of a run of replacements, so that the run cannot drift away
        // from it unnoticed.
        if (!saved) {
            S = L;
            saved = true;
        }
        out.pop_back();
        // With D = 10, a corner at 0 is replaced by one 8 away, then by one 16 away. As 16 exceeds
        // 15, S is put back before the new point and the run starts afresh.
        if (dist(S, P) > 1.5 * D) {
            out.push_back(S);
            saved = false;
        }
        out.push_back(P);
    }
}

// Replaces points of line in place, so its length never changes. A point is moved when it repeats
// the one before it, or when it is nearly straight and the segment before it is more than 5 times
// the one after. The new point is the source point that lies farthest from the chord of the
// stretch concerned.
void RemoveSplineRuffle(const cvector<Pnt3>& src, cvector<Pnt3>& line, double angleTol) {
    int m = int(line.size()), ns = int(src.size());
    if (m <= 2 || ns <= 2) return;
    // Exact comparison finds line's points in src only if they were copied from it unchanged.
    // Replacements are themselves copies of src points, so later steps can still find them.
    auto same = [](const Pnt3& a, const Pnt3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    bool closed = dist(line[m - 1], line[0]) < 1e-6;
    for (int k = 1; k < m; ++k) {
        Pnt3 a = line[k - 1], b = line[k], c;
        // In a closed line the last point equals the first, so the neighbour after it is line[1].
        if (k + 1 < m) c = line[k + 1];
        else if (closed) c = line[1];
        else break;
        double lc = dist(c, b);
        // Avoids dividing by zero. The repeated pair is handled one step later, where the segment
        // before has no length and r is 0.
        if (lc == 0) continue;
        double r = dist(a, b) / lc;
        double alpha = ComputeAngleOf2Vectors(a - b, c - b);
        if (!((alpha >= angleTol && r > 5) || r == 0)) continue;
        // For a repeated point the stretch before it is empty, so the source is searched between b
        // and c instead of a and b.
        const Pnt3& from = r == 0 ? b : a;
        const Pnt3& to = r == 0 ? c : b;
        int s = -1;
        for (int i = 0; i < ns; ++i)
            if (same(src[i], from)) s = i;
        if (s < 0) continue;
        int e = -1;
        for (int i = s + 1; i < ns; ++i)
            if (same(src[i], to)) e = i;
        if (e < 0) continue;
        int far = -1;
        double best = -1;
        // Only source points strictly between the two matches qualify; if they are neighbours, far
        // stays -1 and the point is left alone.
        for (int i = s + 1; i < e; ++i) {
            double d = GetDistFromPt2Line(src[i], src[s], src[e]);
            if (d > best) { best = d; far = i; }
        }
        if (far >= 0) line[k] = src[far];
    }
}

// Writes n + 1 points at equal distances along the line's length. The walk collects segment
// lengths in acc and places a point each time acc reaches step; a negative n counts as 0.
void MakePolyline(const cvector<Pnt3>& in, cvector<Pnt3>& out, int n) {
    if (in.empty()) return;
    if (n < 0) n = 0;
    out.resize(unsigned(n + 1));
    for (Pnt3& p : out) p = Pnt3();
    int count = int(in.size());
    std::vector<double> lens(count > 1 ? count - 1 : 0);
    double total = 0;
    for (int i = 0; i + 1 < count; ++i) total += lens[i] = dist(in[i + 1], in[i]);
    // With n = 0 both writes hit the same slot, so the single result is the last input point.
    out[0] = in[0];
    out[n] = in[count - 1];
    if (n == 0) return;
    double step = total / n;
    double acc = 0;
    int k = 1;
    for (int i = 0; i + 1 < count; ++i) {
        acc += lens[i];
        // A tiny segment would make the division below unstable. Its length stays in acc and
        // counts towards the next segment.
        if (lens[i] < 1e-6 || step <= 0) continue;
        while (acc >= step && k <= n) {
            // After the subtraction acc is how far the new point lies back from in[i + 1]. For one
            // segment of length 10 and n = 4, step is 2.5 and acc falls to 7.5, which puts the
            // point 0.75 of the way back, 2.5 from the start.
            acc -= step;
            out[k] = in[i + 1] + (in[i] - in[i + 1]) * (acc / lens[i]);
            ++k;
        }
    }
    // Positions the walk could not reach (no length to share out) take the end point, not the origin.
    for (; k < n; ++k) out[k] = in[count - 1];
    if (k == n) out[n] = in[count - 1];
}

// The same walk as MakePolyline over the first m points only, with m cut to the list's size.
// Lengths are summed in float, so the two functions can place points slightly differently for the
// same line.
void CreateEqualSegments(const cvector<Pnt3>& in, int m, cvector<Pnt3>& out, int n) {
    if (m > int(in.size())) m = int(in.size());
    if (m < 1) return;
    if (n < 0) n = 0;
    out.resize(unsigned(n + 1));
    for (Pnt3& p : out) p = Pnt3();
    std::vector<float> lens(m - 1);
    float total = 0;
    for (int i = 0; i + 1 < m; ++i) total += lens[i] = float(dist(in[i + 1], in[i]));
    out[0] = in[0];
    out[n] = in[m - 1];
    if (n == 0) return;
    float step = total / float(n);
    float acc = 0;
    int k = 1;
    for (int i = 0; i + 1 < m; ++i) {
        acc += lens[i];
        if (lens[i] < 1e-6f || step <= 0) continue;
        while (acc >= step && k <= n) {
            acc = acc - step;
            out[k] = in[i + 1] + (in[i] - in[i + 1]) * (double(acc) / lens[i]);
            ++k;
        }
    }
    for (; k < n; ++k) out[k] = in[m - 1];
    if (k == n) out[n] = in[m - 1];
}

// Spaces the points evenly in one coordinate instead of along the length: from 0 to 10 with n = 4
// the inner targets are 2.5, 5 and 7.5. The first and last input points are copied exactly.
void MakePolylineByOneDirection(cvector<Pnt3> in, cvector<Pnt3>& out, int n, int axis) {
    if (in.empty()) return;
    if (n < 0) n = 0;
    unsigned old = out.size();
    out.resize(unsigned(n + 1));
    for (unsigned i = old; i < out.size(); ++i) out[i] = Pnt3();
    if (axis < 0 || axis > 2) return;
    const Pnt3 first = in[0], last = in[int(in.size()) - 1];
    out[0] = first;
    out[n] = last;
    for (int k = 1; k < n; ++k) {
        Pnt3 q;
        q[axis] = first[axis] + (last[axis] - first[axis]) * k / n;
        bool found;
        out[k] = GetInterpolatingPt(in, q, axis, found);
    }
}

// Blends points by index, so both loops need the same size and matching starts. t = 0 gives A and
// t = 1 gives B; t is not clamped, so values outside that range extrapolate.
bool InterpolateANewLoop(const cvector<Pnt3>& A, const cvector<Pnt3>& B, double t, cvector<Pnt3>& out) {
    if (A.size() != B.size()) return false;
    out.resize(A.size());
    for (unsigned i = 0; i < A.size(); ++i) out[i] = A[i] + (B[i] - A[i]) * t;
    return true;
}

// Finds where the polyline reaches Q's axisA coordinate and, if it does so several times, takes
// the place closest to Q in axisB.
Pnt3 GetInterpolatingPt(const cvector<Pnt3>& pts, Pnt3 Q, int axisA, int axisB, bool& found) {
    int n = int(pts.size());
    if (n == 0) return Pnt3();
    found = false;
    if (axisA < 0 || axisA > 2) return Pnt3();
    double v = Q[axisA];
    int lo = 0, hi = 0;
    double mx = -1e6, mn = 1e6;
    for (int i = 0; i < n; ++i) {
        if (pts[i][axisA] > mx) { mx = pts[i][axisA]; hi = i; }
        if (pts[i][axisA] < mn) { mn = pts[i][axisA]; lo = i; }
    }
    // At or beyond the extremes nothing is extrapolated: the extreme point itself is returned and
    // counts as found.
    if (v <= mn) { found = true; return pts[lo]; }
    if (v >= mx) { found = true; return pts[hi]; }
    Pnt3 best(1e6, 1e6, 1e6);
    double bestD = -1;
    for (int i = 0; i + 1 < n; ++i) {
        double a = pts[i][axisA], b = pts[i + 1][axisA];
        // Half-open test: where the line passes through a vertex at v, only one of the two
        // segments counts. It also rules out a == b, so the division below is never by zero.
        if (!((a < v && v <= b) || (b < v && v <= a))) continue;
        found = true;
        double r = std::fabs((v - a) / (b - a));
        // For a = 2, b = 6 and v = 3, r is 0.25 and the point is three parts pts[i] and one part
        // pts[i + 1]. Within 0.001 of either end the vertex is returned exactly.
        Pnt3 p = r < 0.001 ? pts[i] : (std::fabs(r - 1) < 0.001 ? pts[i + 1] : pts[i] * (1 - r) + pts[i + 1] * r);
        if (axisB < 0 || axisB > 2) continue;
        double d = std::fabs(p[axisB] - Q[axisB]);
        if (bestD < 0 ? d < std::fabs(1e6 - Q[axisB]) : d < bestD) {
            best = p;
            bestD = d;
        }
    }
    return best;
}

// Intersects the polyline with the plane through Q that has the given normal, and keeps the
// crossing closest to Q along axis. With an axis outside 0 to 2 the first crossing wins.
bool GetInterpolatingPt(Pnt3 Q, const cvector<Pnt3>& pts, Pnt3 normal, int axis, Pnt3& out) {
    int n = int(pts.size());
    if (n == 0) return false;
    // Signed side of the plane on which p lies. Axis 0 ignores z and axis 2 ignores x, so the
    // plane test then runs in (x, y) or (z, y); otherwise all three coordinates count.
    auto side = [&](const Pnt3& p) {
        Pnt3 d = Q - p;
        double s = normal.y * d.y;
        if (axis != 2) s += normal.x * d.x;
        if (axis != 0) s += normal.z * d.z;
        return s;
    };
    bool any = false;
    double bestD = 0;
    for (int i = 0; i + 1 < n; ++i) {
        double s0 = side(pts[i]), s1 = side(pts[i + 1]);
        if (s0 == s1 || !((s0 > 0 && s1 <= 0) || (s0 <= 0 && s1 > 0))) continue;
        // The two side values share the segment in proportion: 3 and -1 give t = 0.75. A t of
        // exactly 0 or 1 is then moved slightly inwards, so the result does not coincide with a
        // vertex.
        double t = std::fabs(s0) / (std::fabs(s0) + std::fabs(s1));
        if (t == 0) t = 0.00001;
        if (t == 1) t = 0.99999;
        Pnt3 X = pts[i] + (pts[i + 1] - pts[i]) * t;
        if (axis < 0 || axis > 2) {
            if (!any) out = X;
            any = true;
            continue;
        }
        double d = std::fabs(X[axis] - Q[axis]);
        if (!any || d < bestD) {
            out = X;
            bestD = d;
        }
        any = true;
    }
    if (any) return true;
    const Pnt3& F = pts[0];
    const Pnt3& L = pts[n - 1];
    // Without a crossing the return is false, yet out still receives the higher end when Q lies
    // above both ends, or the lower end when it lies below both. Otherwise out is not written.
    if (Q.y > F.y && Q.y > L.y) out = L.y >= F.y ? L : F;
    else if (Q.y < F.y && Q.y < L.y) out = F.y <= L.y ? F : L;
    return false;
}

// Cuts the line to the part between heights a and b, with a marking the start and b the end. For
// heights 0, 4, 8 with a = 2 and b = 6, S lies on the first segment and E on the second, which
// gives heights 2, 4, 6. An axis other than 1 leaves out empty.
void TrimVtList(double a, double b, int axis, const cvector<Pnt3>& in, cvector<Pnt3>& out) {
    out.clear();
    int n = int(in.size());
    if (axis != 1 || n == 0) return;
    double lo = std::min(a, b), hi = std::max(a, b);
    double y0 = in[0].y, yl = in[n - 1].y;
    // Only the heights of the two end points are compared with the range, not those of points in
    // between.
    if (std::max(y0, yl) < lo || hi < std::min(y0, yl)) return;
    bool rising = yl > y0;
    Pnt3 S, E;
    int si = 0, ei = 0;
    // When the range reaches past an end of the line, that end is the default cut; which cut it
    // serves depends on whether the line rises or falls.
    if (lo < std::min(y0, yl)) {
        if (rising) { S = in[0]; si = 0; } else { E = in[n - 1]; ei = n - 1; }
    }
    if (hi > std::max(y0, yl)) {
        if (rising) { E = in[n - 1]; ei = n - 1; } else { S = in[0]; si = 0; }
    }
    auto at = [](const Pnt3& p, const Pnt3& q, double y) {
        double d = q.y - p.y;
        // A level segment has no single point at height y, so its start is used and the division
        // avoided.
        return d == 0 ? p : p + (q - p) * ((y - p.y) / d);
    };
    for (int j = 1; j < n; ++j) {
        if (a >= std::min(in[j - 1].y, in[j].y) && a <= std::max(in[j - 1].y, in[j].y)) {
            S = at(in[j - 1], in[j], a);
            si = j;
            break;
        }
    }
    for (int k = 0; k + 1 < n; ++k) {
        if (b >= std::min(in[k].y, in[k + 1].y) && b <= std::max(in[k].y, in[k + 1].y)) {
            E = at(in[k], in[k + 1], b);
            ei = k + 1;
            break;
        }
    }
    // si is 0 only when the result starts at in[0], which the loop below copies itself; pushing S
    // as well would double it.
    if (si > 0) out.push_back(S);
    for (int i = si; i < ei; ++i) out.push_back(in[i]);
    out.push_back(E);
}

namespace {

// Both halves are cleared first and filled only after a cut is found, so they are empty on a false
// return. Without Q the first segment reaching x is cut; with Q it is the one whose point at x is
// closest to Q in z.
bool SplitAt(const cvector<Pnt3>& in, cvector<Pnt3>& left, cvector<Pnt3>& right, double x, const Pnt3* Q) {
    left.clear();
    right.clear();
    int n = int(in.size());
    if (n < 2) return false;
    // The range comes from the two end points alone, even if the line bulges beyond them in x.
    if (x < std::min(in[0].x, in[n - 1].x) || x > std::max(in[0].x, in[n - 1].x)) return false;
    int at = -1;
    Pnt3 M;
    double bestZ = 1e6;
    for (int i = 0; i + 1 < n; ++i) {
        const Pnt3& p = in[i];
        const Pnt3& q = in[i + 1];
        // The higher end of a segment is excluded, so a vertex the line passes through at x
        // belongs to one segment only.
        if (!((p.x <= x && x < q.x) || (q.x <= x && x < p.x))) continue;
        Pnt3 m = std::fabs(p.x - q.x) < 0.0001 ? p : p + (q - p) * ((x - p.x) / (q.x - p.x));
        if (!Q) { at = i; M = m; break; }
        double dz = std::fabs(m.z - Q->z);
        if (dz < bestZ) { bestZ = dz; at = i; M = m; }
    }
    if (at < 0) return false;
    for (int i = 0; i <= at; ++i) left.push_back(in[i]);
    // The cut point ends left and starts right, so the halves still join. If x falls exactly on
    // in[at], left holds that point twice.
    left.push_back(M);
    right.push_back(M);
    for (int i = at + 1; i < n; ++i) right.push_back(in[i]);
    return true;
}

}  // namespace

bool DivideOneSegment2TwoByXMid(const cvector<Pnt3>& in, cvector<Pnt3>& left, cvector<Pnt3>& right, double x) {
    return SplitAt(in, left, right, x, nullptr);
}

bool DivideOneSegment2TwoByXMid(const cvector<Pnt3>& in, cvector<Pnt3>& left, cvector<Pnt3>& right, Pnt3 Q) {
    return SplitAt(in, left, right, Q.x, &Q);
}

bool GetTwoPolyLineInterPtIn2D(int view, const cvector<Pnt3>& A, const cvector<Pnt3>& B, Pnt3& out) {
    int i, j;
    if (!FirstCrossing(view, A, B, i, j)) return false;
    Pnt2 X = Compute2LinesIntersectingPt2D(View(A[i], view), View(A[i + 1], view), View(B[j], view),
                                           View(B[j + 1], view));
    const Pnt3& a0 = A[0];
    // The view yields two coordinates; the one it cannot see is taken from A's first point, not
    // interpolated at the crossing. In view 2 the order is (z, y), hence X.x goes into z.
    if (view == 0) out = Pnt3(X.x, X.y, a0.z);
    else if (view == 1) out = Pnt3(X.x, a0.y, X.y);
    else out = Pnt3(a0.x, X.y, X.x);
    return true;
}

bool Is2CurvesIntersect(const cvector<Pnt3>& A, const cvector<Pnt3>& B, int view) {
    // A view above 2 is answered like a test that failed, with a crossing.
    if (view > 2) return true;
    try {
        int i, j;
        return FirstCrossing(view, A, B, i, j);
    } catch (...) {
        return true;  // a test that could not run must not let a crossing pass
    }
}

// Casts a ray from P towards larger x and counts the sides it meets: an odd count means inside.
// The outline need not be convex.
bool IsPtInConvexPolygon(Pnt2 P, const cvector<Pnt2>& poly) {
    double minx = 1e6, miny = 1e6, maxx = -1e6, maxy = -1e6;
    for (const Pnt2& p : poly) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    // The strict comparisons put a point on the bounding box itself outside, and spare distant
    // points the walk over the sides.
    if (!(P.x > minx && P.x < maxx && P.y > miny && P.y < maxy)) return false;
    std::vector<Pnt2> V;
    for (const Pnt2& p : poly)
        if (V.empty() || dist(p, V.back()) > 1e-6) V.push_back(p);
    int m = int(V.size());
    // Half-open crossing rule: a vertex at the ray's height counts with the edge above it only, so an
    // outline passing through it counts once and one touching it counts zero or two times.
    bool inside = false;
    for (int i = 0; i < m; ++i) {
        const Pnt2& U = V[i];
        const Pnt2& W = V[(i + 1) % m];
        if ((U.y > P.y) == (W.y > P.y)) continue;
        // The two ends lie on different sides of P's height, so the divisor cannot be 0. For a
        // side from (0, 0) to (4, 4) and P.y = 1, x is 1, and the side counts only if P lies left
        // of that.
        double x = U.x + (P.y - U.y) * (W.x - U.x) / (W.y - U.y);
        if (x > P.x) inside = !inside;
    }
    return inside;
}

// Pushes a point inside the outline outwards from the centre until it meets a side. Only the two
// coordinates of the view change, and P keeps its value on a false return.
bool GetIntersectingPtOfLineAndPolygon(const cvector<Pnt2>& poly, Pnt3& P, int type, Pnt3 centre) {
    int u, v;
    if (!OutlineAxes(type, u, v) || poly.size() < 2) return false;
    Pnt2 c = OutlineCentre(poly, centre, u, v);
    Pnt2 p(P[u], P[v]);
    if (!IsPtInConvexPolygon(p, poly)) return false;
    Pnt2 d = sub(p, c);
    double l = len(d);
    if (l == 0) return false;  // no direction to go
    d = mul(d, 1 / l);
    // The ray must leave the outline whatever its size.
    double minx = c.x, maxx = c.x, miny = c.y, maxy = c.y;
    for (const Pnt2& q : poly) {
        minx = std::min(minx, q.x);
        maxx = std::max(maxx, q.x);
        miny = std::min(miny, q.y);
        maxy = std::max(maxy, q.y);
    }
    // The box includes the centre, so its diagonal is at least the distance from there to any
    // outline point. A box of 3 by 4 gives 2 * 5 + 1 = 11.
    double reach = 2 * std::hypot(maxx - minx, maxy - miny) + 1;
    Pnt2 far = add(c, mul(d, reach));
    // Sides are tried in list order and the first hit is taken. The side from the last point back
    // to the first is tested only if the list repeats its first point.
    for (unsigned i = 0; i + 1 < poly.size(); ++i) {
        if (!Is2LinesIntersectIn2D(lift(c), lift(far), lift(poly[i]), lift(poly[i + 1]))) continue;
        Pnt2 X = Compute2LinesIntersectingPt2D(c, far, poly[i], poly[i + 1]);
        P[u] = X.x;
        P[v] = X.y;
        return true;
    }
    return false;
}

// Projects onto an outline whose vertices have each been moved by dist away from the centre. P has
// to lie inside this grown outline, not the given one. Here dist is the parameter and hides the
// function of that name, so lengths are taken with len.
bool GetIntersectingPtOfLineAndPolygon(const cvector<Pnt2>& poly, Pnt3& P, double dist, int type, Pnt3 centre) {
    int u, v;
    if (!OutlineAxes(type, u, v)) return false;
    Pnt2 c = OutlineCentre(poly, centre, u, v);
    cvector<Pnt2> grown(poly);
    for (Pnt2& q : grown) {
        Pnt2 d = sub(q, c);
        double l = len(d);
        // From a centre at (0, 0), a vertex at (3, 4) has l = 5, so dist = 5 moves it to (6, 8). A
        // vertex on the centre has no direction and stays.
        if (l > 0) q = add(q, mul(d, dist / l));
    }
    return GetIntersectingPtOfLineAndPolygon(grown, P, type, centre);
}

bool MapPtToSegment(const Pnt3& P, const Pnt3& A, const Pnt3& B, Pnt3& out) {
    Pnt3 F = GetMappedPtOnLine(P, A, B);
    // On the segment the distances to both ends add up to its length. With A at 0, B at 10 and F
    // at 12 they add up to 14, so F is rejected and out is not written.
    if (std::fabs(dist(F, A) + dist(F, B) - dist(A, B)) > 0.0001) return false;
    out = F;
    return true;
}

// Always gives a point: the mapped one when it lies within the segment, otherwise the end closer
// to it.
Pnt3 MapPtToSegment(const Pnt3& P, const Pnt3& A, const Pnt3& B) {
    Pnt3 F = GetMappedPtOnLine(P, A, B);
    if (std::fabs(dist(F, A) + dist(F, B) - dist(A, B)) <= 0.0001) return F;
    return dist(F, B) > dist(F, A) ? A : B;
}

// Finds the apex of a triangle on AB with sides la at A and lb at B, taking the angle at A from
// the law of cosines. With all sides 4 the cosine is 16 / 32 = 0.5, an angle of 60 degrees.
void Get3rdPt(const Pnt3& A, const Pnt3& B, double la, double lb, Pnt3& X1, Pnt3& X2) {
    double c = dist(B, A), e = 2 * c * la;
    double angle = kHalfPi;
    // If la or the base is close to 0 the angle is undefined; the right angle set above then
    // stands and the division is skipped.
    if (std::fabs(e) >= 1e-6) {
        // Sides that cannot close a triangle give the nearest one: flat at A.
        double cosA = (c * c + la * la - lb * lb) / e;
        angle = std::acos(std::clamp(cosA, -1.0, 1.0));
    }
    Get3rdPtByAngle(A, B, la, angle, X1, X2);
}

Pnt3 RotAxis(Pnt3 P, Pnt3 axis, double angle) { return P.RotAxis(axis, angle); }

// Points match within 1e-6, while the int overload below needs equal values.
bool IsContainedInVarray(Pnt3 P, const cvector<Pnt3>& list) {
    for (const Pnt3& q : list)
        if (dist(q, P) < 1e-6) return true;
    return false;
}

bool IsContainedInVarray(int v, const cvector<int>& list) { return GetIdxFromVarray(v, list) >= 0; }

// Gives the first position when the value occurs more than once, and -1 when it is absent.
int GetIdxFromVarray(int v, const cvector<int>& list) {
    for (unsigned i = 0; i < list.size(); ++i)
        if (list[i] == v) return int(i);
    return -1;
}

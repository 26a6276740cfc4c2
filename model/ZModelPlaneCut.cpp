// Where a cutting plane crosses the boundary of a piece, and those crossings ordered along the cut
// and paired into entries and exits.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/PointIn.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"

namespace qorb {

namespace {

// Written between groups of crossings together with edge id -1. The ordering method recognises it
// by that id, not by the coordinates.
const Pnt3 kSeparator(10000.0, 10000.0, 10000.0);

Pnt3 Unit(const Pnt3& v) {
    const double l = v.GetLength();
    // A zero vector stays zero instead of dividing by zero, and its dot products then come out as
    // 0, on neither side.
    return l > 0 ? v / l : Pnt3(0, 0, 0);
}

double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Squared, so tolerances must be squared too: a limit of 1e-8 means a distance of 1e-4.
double Dist2(const Pnt3& a, const Pnt3& b) {
    const Pnt3 d = a - b;
    return Dot(d, d);
}

// The 2D position of a 3D point of face f: its barycentric coordinates applied to the face's 2D
// corners.
Pnt3 To2D(const CToyMesh& piece, const Pnt3& p, int f) {
    double w[3] = {0, 0, 0};
    piece.Get3DBaryInfo(p, f, w[0], w[1], w[2]);
    return piece.GetVertexBy2DBaryInfo(f, w);
}

// One crossing while the crossings are ordered; exchanged as a whole.
struct Crossing {
    // The 3D point stays as found, while edge may be moved to a neighbouring boundary edge and
    // flat is computed again once the piece has been turned.
    Pnt3 point;
    int edge = -1;
    Pnt3 flat;
    Pnt3 dir;
    bool degenerate = false;
    double key = 0;
};

}  // namespace

bool ZModel::GetBoundIntersectionBetweenPlaneAndMesh(Pnt3 point, Pnt3 normal, CToyMesh& piece, cvector<Pnt3>& pts,
                                                     cvector<int>& edges, int& loopCount) {
    // Walks each boundary loop edge by edge, with -1 separating the loops in the list. loopCount
    // counts the loops that were crossed, not all loops. The result is false when the piece has no
    // loop or nothing is hit.
    loopCount = 0;
    pts.clear();
    edges.clear();
    cvector<int> loops;
    if (piece.GetLoopNum(loops, 0, 0) <= 0) return false;
    if (!m_Model.m_meanValid) m_Model.ComputeAverageEdgeLength();
    const Pnt3 n = Unit(normal);
    // Signed distance from the plane, positive on the side of the normal. It is a true length
    // because n has unit length, which the tolerances below rely on.
    auto sd = [&](int v) { return Dot(n, piece.GetV(v).Co3d() - point); };
    // Every neighbour clearly off the plane lies on one side.
    auto touching = [&](int v) {
        const Pnt3& o = piece.GetV(v).Co3d();
        // Heights are taken from the vertex itself, and neighbours within 0.01 have no say. A
        // vertex with no clear neighbour therefore counts as touching.
        int side = 0;
        for (int e : piece.GetV(v).AdjE()) {
            const double h = Dot(n, piece.GetV(piece.GetE(e).Other(v)).Co3d() - o);
            if (std::fabs(h) < 0.01) continue;
            const int s = h > 0 ? 1 : -1;
            if (side == 0) side = s;
            else if (s != side) return false;
        }
        return true;
    };

    // Runs on across loops, so a group closed by a separator may hold crossings of two loops. A
    // point stored twice raises it once.
    int c = 0;
    size_t start = 0;
    while (start < loops.size()) {
        size_t end = start;
        while (end < loops.size() && loops[end] != -1) ++end;
        const int L = int(end - start);
        const int* u = loops.begin() + start;
        start = end + 1;
        if (L < 2) continue;
        // Wraps in both directions: with L = 5, at(-1) is entry 4 and at(5) is entry 0.
        auto at = [&](int k) { return u[((k % L) + L) % L]; };
        // Marks loop positions already reported as hits. Both edges at a vertex see it on the
        // plane, and without the marks it would be reported again by the second one.
        std::vector<char> used(size_t(L), 0);
        bool crossed = false;
        for (int m = 0; m < L; ++m) {
            const int o = at(m), p = at(m + 1);
            if (used[size_t(m)] || used[size_t((m + 1) % L)]) continue;
            const Pnt3& O = piece.GetV(o).Co3d();
            const Pnt3& P = piece.GetV(p).Co3d();
            const double dO = std::fabs(sd(o)), dP = std::fabs(sd(p));
            // Only the signs are used, to tell whether the two ends lie on opposite sides.
            const double co = Dot(Unit(O - point), n), cp = Dot(Unit(P - point), n);
            int prev = o, next = p;
            // Steps back over vertices that coincide with O to within 0.001, so that prev shows
            // where the boundary really comes from. The next loop does the same forwards from P.
            for (int k = 1; k <= L; ++k) {
                prev = at(m - k);
                if (prev == o || std::sqrt(Dist2(piece.GetV(prev).Co3d(), O)) > 0.001) break;
            }
            for (int k = 2; k <= L + 1; ++k) {
                next = at(m + k);
                if (next == p || std::sqrt(Dist2(piece.GetV(next).Co3d(), P)) > 0.001) break;
            }
            // An end on the plane has no side of its own, so the vertex beyond it decides. Values
            // of 0.5 and 0.3 mean the boundary comes and leaves on the same side; 0.5 and -0.3
            // mean it passes through.
            const double sprev = dO > 0.0001 ? sd(o) : sd(prev);
            const double snext = dP > 0.0001 ? sd(p) : sd(next);
            const bool oneSide = sprev * snext > 0 && std::fabs(sprev) > 0.01 && std::fabs(snext) > 0.01;

            Pnt3 hit;
            bool twice = false, atO = false;
            // A vertex on the plane: a cusp of the boundary is met twice, a vertex the boundary only
            // touches not at all.
            auto onPlane = [&](int v, int pos) {
                // The limit is 342 degrees in radians, so a boundary that folds almost completely
                // back on itself counts as a cusp.
                if (piece.Compute3DAngleOfOneVert(v) > 5.969026041820607) {
                    used[size_t(pos)] = 1;
                    twice = true;
                    return true;
                }
                if (touching(v)) return false;
                used[size_t(pos)] = 1;
                twice = oneSide;
                return true;
            };
            // O is tested before P, so an edge with both ends on the plane is judged by O alone. A
            // vertex that is rejected is not marked, and the next edge judges it again with the
            // same touching test.
            if (dO < 0.001) {
                if (!onPlane(o, m)) continue;
                hit = O;
                atO = true;
            } else if (dP < 0.001) {
                if (!onPlane(p, (m + 1) % L)) continue;
                hit = P;
            } else {
                // Strictly opposite sides are needed, and at least one end of the stretch must be
                // clearly off the plane, which leaves out edges running almost within it.
                if (!(co * cp < 0) || (std::fabs(sprev) < 0.01 && std::fabs(snext) < 0.01)) continue;
                hit = GetLineFaceIntersectPnt(O, P, point, n);
            }
            pts.push_back(hit);
            edges.push_back(piece.GetEdgeIdBy2Pts(o, p));
            if (twice) {
                pts.push_back(hit);
                // The second copy goes to the other boundary edge at the same vertex, so that each
                // of the two edges carries one crossing.
                edges.push_back(atO ? piece.GetEdgeIdBy2Pts(at(m - 1), o) : piece.GetEdgeIdBy2Pts(p, at(m + 2)));
            }
            crossed = true;
            if (++c % 2 == 0) {
                pts.push_back(kSeparator);
                edges.push_back(-1);
            }
        }
        if (crossed) ++loopCount;
    }
    return pts.size() > 0;
}

bool ZModel::GetOnOrderIntersBetweenPlaneAndMesh(Pnt3 point, Pnt3 normal, CToyMesh& piece, cvector<Pnt3>& pts,
                                                 cvector<int>& edges) {
    // Maps the crossings into the pattern, turns the piece so that the cut runs along x, gives
    // each crossing a direction into the piece, sorts them along the cut and then brings partners
    // together as 0-1, 2-3 and so on. The output has no separators.
    pts.clear();
    edges.clear();
    int loopCount = 0;
    cvector<Pnt3> raw;
    cvector<int> rawEdges;
    if (!GetBoundIntersectionBetweenPlaneAndMesh(point, normal, piece, raw, rawEdges, loopCount)) return false;
    if (raw.size() < 2) return false;
    std::vector<Crossing> X;
    for (int i = 0; i < int(raw.size()); ++i) {
        if (rawEdges[i] == -1) continue;
        // An edge id the piece lacks cannot be mapped into the pattern.
        if (rawEdges[i] < 0 || rawEdges[i] >= piece.GetESize() || piece.GetE(rawEdges[i]).GetFIdx(0) < 0) continue;
        Crossing k;
        k.point = raw[i];
        k.edge = rawEdges[i];
        X.push_back(k);
    }
    auto emit = [&] {
        for (const Crossing& k : X) {
            pts.push_back(k.point);
            edges.push_back(k.edge);
        }
    };
    // One or two crossings need no ordering and go out in boundary order. If the filter above left
    // none, the answer is still true with empty lists.
    if (X.size() < 3) {
        emit();
        return true;
    }
    const int n = int(X.size());
    for (Crossing& k : X) k.flat = To2D(piece, k.point, piece.GetE(k.edge).GetFIdx(0));

    // The cut's direction in the pattern, every pairwise difference turned towards +x.
    Pnt3 sum;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i == j) continue;
            Pnt3 d = X[size_t(i)].flat - X[size_t(j)].flat;
            if (d.x < 0) d = d * -1.0;
            // Long differences weigh more, which steadies the direction. Points (0,0), (3,4) and
            // (6,8) give (0.6, 0.8) once scaled to unit length.
            sum += d;
        }
    const Pnt3 dir = Unit(sum);
    double angle = ComputeAngleOf2Vectors(dir, Pnt3(1, 0, 0));
    if (dir.y < 0) angle = -angle;
    // From here to the matching turn at the end the piece's 2D coordinates are changed. Any return
    // added in between must first turn the piece back by angle.
    piece.AdjustDirection(piece.GetCenterUsingBoundPts(), -angle);

    // The tangent of 10 degrees: a boundary edge flatter than this runs nearly along the cut, and
    // its inward side is hard to tell from x.
    const double kTan10 = 0.17632698070846498;
    for (Crossing& k : X) {
        int a = piece.GetE(k.edge).p(0), b = piece.GetE(k.edge).p(1);
        Pnt3 A = piece.GetV(a).Co2d(), B = piece.GetV(b).Co2d();
        if (std::fabs(A.x - B.x) > 1e-6) {
            const double s = std::fabs((A.y - B.y) / (A.x - B.x));
            if (s < kTan10) {
                // Near an end of a flat edge, the steeper boundary edge at that end carries the crossing.
                auto steeper = [&](int v, const Pnt3& V) {
                    int last = -1;
                    for (int e : piece.GetV(v).AdjE())
                        if (e != k.edge && piece.GetE(e).IsBoundary()) last = e;
                    if (last < 0) return;
                    const Pnt3& Oo = piece.GetV(piece.GetE(last).Other(v)).Co2d();
                    const bool steep = V.x == Oo.x || std::fabs((V.y - Oo.y) / (V.x - Oo.x)) > s;
                    if (steep) k.edge = last;
                };
                if (Dist2(k.point, piece.GetV(a).Co3d()) < 1e-8) steeper(a, A);
                else if (Dist2(k.point, piece.GetV(b).Co3d()) < 1e-8) steeper(b, B);
                // The edge may just have been exchanged, so its ends are read again.
                a = piece.GetE(k.edge).p(0), b = piece.GetE(k.edge).p(1);
                A = piece.GetV(a).Co2d(), B = piece.GetV(b).Co2d();
            }
        }
        const int f = piece.GetE(k.edge).GetFIdx(0);
        Pnt3 C = To2D(piece, k.point, f);
        k.flat = C;
        const ZFace& F = piece.GetF(f);
        // w becomes the corner of the face opposite the crossed edge.
        int w = F.p(0);
        for (int i = 0; i < 3; ++i)
            if (F.p(i) != a && F.p(i) != b) {
                w = F.p(i);
                break;
            }
        const Pnt3 W = piece.GetV(w).Co2d();
        const bool wBoundary = piece.GetV(w).IsOnBoundary();
        // The third corner is on the boundary and in line with the edge, so the face has almost no
        // width and its direction is doubtful. The balance check below may reverse it.
        if (wBoundary && GetDistFromPt2Line(W, A, B) < 0.0001) k.degenerate = true;
        // At an end of the edge a horizontal line might just graze the face, so the direction is
        // taken from the middle of the edge. k.flat keeps the real position for sorting.
        if (std::sqrt(Dist2(C, A)) < 1e-4 || std::sqrt(Dist2(C, B)) < 1e-4) C = (A + B) * 0.5;

        const int corner = piece.GetV(a).GetAdjFSize() == 1 ? a : b;
        auto cornerInNeighbour = [&] {
            const Pnt3& P = piece.GetV(corner).Co2d();
            for (int i = 0; i < 3; ++i) {
                const int g = F.GetAdjacent(i);
                if (g < 0 || g >= piece.GetFSize()) continue;
                const ZFace& G = piece.GetF(g);
                if (IsPtInTriangle(P, piece.GetV(G.p(0)).Co2d(), piece.GetV(G.p(1)).Co2d(), piece.GetV(G.p(2)).Co2d()))
                    return true;
            }
            return false;
        };
        // Tells whether the direction found must be turned round: by the sign of the face's 2D
        // normal as a rule, and for a span under 1e-5 by whether the corner lies inside a
        // neighbouring face.
        auto reversed = [&](double len) {
            if (len < 1e-5) return wBoundary && cornerInNeighbour();
            return piece.Compute2DFaceNormal(f) < 0;
        };
        const Pnt3 up(0, 1, 0);
        bool found = false;
        // Follows the horizontal line through C to another side of the face, which gives the way
        // into the piece. With A (0,0), B (0,2), W (3,1) and C (0,0.5), side WA is met at x = 1.5,
        // so the direction is +x.
        for (const Pnt3* end : {&A, &B}) {
            if (!IsLineIntersectWithPlane(W, *end, C, up)) continue;
            const Pnt3 D = GetLineFaceIntersectPnt(W, *end, C, up) - C;
            const double len = D.GetLength();
            if (len <= 1e-6) continue;
            k.dir = Unit(reversed(len) ? D * -1.0 : D);
            found = true;
            break;
        }
        if (!found) {
            // No side was met at a usable distance: the side of the edge on which W lies decides,
            // and if W is on the edge itself, the edge's perpendicular towards the face centroid.
            const Pnt3 proj = GetMappedPtOnLine(W, A, B);
            const double off = (W - proj).GetLength();
            if (off > 0) {
                Pnt3 d(W.x > proj.x ? 1 : -1, 0, 0);
                if (reversed(off)) d = d * -1.0;
                k.dir = d;
            } else {
                Pnt3 d = Unit(Pnt3(-(A.y - B.y), A.x - B.x, 0));
                const Pnt3 centroid = (piece.GetV(F.p(0)).Co2d() + piece.GetV(F.p(1)).Co2d() + piece.GetV(F.p(2)).Co2d()) / 3.0;
                if (Dot(d, centroid - C) < 0) d = d * -1.0;
                k.dir = d;
            }
        }
    }

    // Entries and exits point opposite ways, so half should be negative: 3 of 6. If not, the first
    // doubtful direction is reversed, and no more than that one.
    int negative = 0;
    for (const Crossing& k : X) negative += k.dir.x < 0 ? 1 : 0;
    if (negative != n / 2)
        for (Crossing& k : X)
            if (k.degenerate) {
                k.dir = k.dir * -1.0;
                k.degenerate = false;
                break;
            }

    // The key is the squared distance from the first crossing, negative for points not on the side
    // of the last one. With the first at x = 4, the last at 10 and others at 1 and 7, the keys are
    // 0, 36, -9 and 9, which sorts them as 1, 4, 7, 10.
    const Pnt3 Q0 = X.front().flat, Qn = X.back().flat;
    for (Crossing& k : X) {
        const Pnt3 d = k.flat - Q0;
        k.key = Dot(d, d);
        if (!(Dot(d, Qn - Q0) > 0)) k.key = -k.key;
    }
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (X[size_t(j)].key < X[size_t(i)].key) std::swap(X[size_t(i)], X[size_t(j)]);
    // Each even place takes as partner the nearest later crossing with an opposing direction.
    // Positions 0, 1, 5, 6 with directions +, +, -, - become 0, 5, 1, 6, so the pairs are 0-5 and
    // 1-6 and the list need not stay sorted. Without a partner the order is left alone.
    for (int i = 0; i < n; i += 2) {
        double best = 1000000.0;
        int found = -1;
        for (int k = i + 1; k < n; ++k) {
            if (!(Dot(X[size_t(k)].dir, X[size_t(i)].dir) < 0)) continue;
            const double d = (X[size_t(k)].flat - X[size_t(i)].flat).GetLength();
            if (d < best) best = d, found = k;
        }
        if (found >= 0 && found != i + 1) std::swap(X[size_t(found)], X[size_t(i + 1)]);
    }

    // Undoes the turn made above, so the caller gets the piece back in its former direction.
    piece.AdjustDirection(piece.GetCenterUsingBoundPts(), angle);
    emit();
    return true;
}

}  // namespace qorb

// The four plane slices of the mesh: walked from face to face across the edges the plane crosses, so
// the points come in the order of the cut.
#include "core/mesh/GeoAngles.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/slice/SectionOutline.h"
#include "core/slice/SliceCommon.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace qorb {

using namespace slice;

namespace {

// 1e-5 as the single-precision constant it has always been.
constexpr double kStartShift = double(1e-5f);

template <class T>
void Restart(cvector<T>& list) {
    list.resetsize();
    list.reserve(100);
}

template <class T>
void Reverse(cvector<T>& list) {
    std::reverse(list.begin(), list.end());
}

} // namespace

bool ZBaseMesh::IntersectMeshWithPlane(Pnt3 Pp, int startFace, Pnt3 N, cvector<Pnt3>& points, cvector<int>& edges,
                                       bool convex) const {
    Restart(points);
    Restart(edges);
    const ZFace& start = m_faces[startFace];

    // Move the plane onto a face that lies wholly on one side, just past its nearest vertex.
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = N.dotmultiple(P(start.GetIndex(k)) - Pp);
    const double hi = std::max({d[0], d[1], d[2]}), lo = std::min({d[0], d[1], d[2]});
    double s = 0;
    if (lo >= 0 && hi > 0)
        s = lo + kStartShift;
    else if (lo < 0 && hi < 0)
        s = hi - kStartShift;
    const Pnt3 P1 = Pp + N * s;

    auto crossing = [&](int e, const Pnt3& W, Pnt3& q) {
        const ZEdge& E = m_edges[e];
        const Pnt3 &V0 = P(E.GetIndex(0)), &V1 = P(E.GetIndex(1));
        double d0 = N.dotmultiple(V0 - W), d1 = N.dotmultiple(V1 - W);
        if (!CrossedSymmetric(d0, d1)) return false;
        q = PointOnEdge(V0, V1, EdgeRatio(d0, d1));
        return true;
    };

    int first = -1, firstFar = -1, last = -1, next = -1;
    for (int slot = 0; slot < 3; ++slot) {
        const int e = start.GetEdgeRef(slot);
        Pnt3 q;
        if (!crossing(e, P1, q)) continue;
        points.push_back(q);
        edges.push_back(e);
        next = OtherFace(m_edges[e], startFace);
        if (first == -1 && slot < 2) {
            first = e;
            firstFar = next;
        }
        last = e;
    }

    enum { kReached, kBorder, kFailed };
    // Walks from face `next` until the edge `target` is taken again or the border is met.
    auto walk = [&](int nextFace, int lastEdge, int target) {
        Pnt3 W = P1;
        bool stopped = false;
        for (int step = 1;; ++step) {
            if (step > 50000) return kFailed;
            if (nextFace == -1 || stopped) return kBorder;
            const ZFace& f = m_faces[nextFace];
            int taken = -1;
            Pnt3 q;
            for (int slot = 0; slot < 3 && taken == -1; ++slot) {
                const int e = f.GetEdgeRef(slot);
                if (e != lastEdge && crossing(e, W, q)) taken = e;
            }
            // Nothing would change on the next steps either: the step limit ends it.
            if (taken == -1) return kFailed;
            const ZEdge& E = m_edges[taken];
            const Pnt3 &V0 = P(E.GetIndex(0)), &V1 = P(E.GetIndex(1));
            if ((q - V0).GetLength() < 1e-6) {
                q += (V1 - V0).Normalize() * 1e-5;
                W = P1 + (V1 - q).Normalize() * 1e-5;
            } else if ((q - V1).GetLength() < 1e-6) {
                q += (V0 - V1).Normalize() * 1e-5;
                W = P1 + (V0 - q).Normalize() * 1e-5;
            }
            points.push_back(q);
            edges.push_back(taken);
            lastEdge = taken;
            const int far = OtherFace(E, nextFace);
            if (far == -1) stopped = true;
            nextFace = far;
            if (lastEdge == target) return kReached;
        }
    };

    if (first != -1) {
        int r = walk(next, last, first);
        if (r == kFailed) return false;
        if (r == kBorder && firstFar != -1) {
            // The other way from the start face, so the line runs from border to border.
            Reverse(points);
            Reverse(edges);
            if (walk(firstFar, first, edges[0]) == kFailed) return false;
        }
    }
    if (points.empty()) return false;
    if (convex && points.size() > 3) {
        std::vector<int> keep = ConvexOutlineIndices(points, N);
        cvector<Pnt3> outline;
        outline.reserve(unsigned(keep.size()));
        for (int i : keep) outline.push_back(points[i]);
        points = outline;
    }
    return true;
}

bool ZBaseMesh::IntersectMeshWithPlane(Pnt3 Pp, int startFace, Pnt3 N, cvector<Pnt3>& points, cvector<int>& edges,
                                       cvector<double>& params, bool raw) const {
    Restart(points);
    Restart(edges);
    Restart(params);
    const ZFace& start = m_faces[startFace];
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = N.dotmultiple(P(start.GetIndex(k)) - Pp);
    const double hi = std::max({d[0], d[1], d[2]}), lo = std::min({d[0], d[1], d[2]});
    double s = 0;
    if (lo > 0 && hi > 0)
        s = lo + kStartShift;
    else if (lo < 0 && hi < 0)
        s = hi - kStartShift;
    const Pnt3 P1 = Pp + N * s;

    // 0 untouched, 1 crossed, 2 used.
    const int ne = GetESize();
    std::vector<unsigned char> status(size_t(ne), 0);
    for (int e = 0; e < ne; ++e) {
        const ZEdge& E = m_edges[e];
        if (CrossedTouching(N.dotmultiple(P(E.GetIndex(0)) - P1), N.dotmultiple(P(E.GetIndex(1)) - P1)))
            status[size_t(e)] = 1;
    }
    int startEdge = -1;
    for (int slot = 0; slot < 3 && startEdge == -1; ++slot) {
        const int e = start.GetEdgeRef(slot);
        if (status[size_t(e)] == 1 && m_edges[e].GetFIdx(0) != -1 && m_edges[e].GetFIdx(1) != -1) startEdge = e;
    }
    if (startEdge == -1) return false;

    auto pointOf = [&](int e, double& param) {
        const ZEdge& E = m_edges[e];
        const Pnt3 &V0 = P(E.GetIndex(0)), &V1 = P(E.GetIndex(1));
        Pnt3 q = PointOnEdge(V0, V1, EdgeRatio(N.dotmultiple(V0 - P1), N.dotmultiple(V1 - P1)));
        double len = (V1 - V0).GetLength();
        param = len > 0 ? (q - V0).GetLength() / len : 0;
        return q;
    };
    auto push = [&](int e) {
        double t;
        points.push_back(pointOf(e, t));
        edges.push_back(e);
        params.push_back(t);
    };

    push(startEdge);
    int cur = OtherFace(m_edges[startEdge], startFace);
    int last = startEdge;
    int piecePoints = 1;
    int cursor = 0;  // no edge below it still has status 1, apart from the start edge
    const double maxTurn = 2 * std::numbers::pi / 3;
    for (;;) {
        bool moved = false, closed = false;
        if (cur != -1) {
            const ZFace& f = m_faces[cur];
            for (int slot = 0; slot < 3; ++slot) {
                const int e = f.GetEdgeRef(slot);
                if (e == last || status[size_t(e)] != 1) continue;
                double t;
                Pnt3 q = pointOf(e, t);
                if (piecePoints >= 2) {
                    const int n = int(points.size());
                    if (ComputeAngleOf2Vectors(q - points[n - 1], points[n - 1] - points[n - 2]) >= maxTurn) {
                        status[size_t(e)] = 2;
                        break;
                    }
                }
                push(e);
                ++piecePoints;
                status[size_t(e)] = 2;
                last = e;
                closed = e == startEdge;
                cur = OtherFace(m_edges[e], cur);
                moved = true;
                break;
            }
        }
        if (closed) break;
        if (moved) continue;
        // Go on from the lowest-numbered crossing not used yet.
        while (cursor < ne && (status[size_t(cursor)] != 1 || cursor == startEdge)) ++cursor;
        if (cursor == ne) break;
        const int e = cursor;
        cur = m_edges[e].GetFIdx(0);
        if (cur == -1) break;
        push(e);
        status[size_t(e)] = 2;
        last = e;
        piecePoints = 1;
    }

    if (!raw && points.size() > 3) {
        std::vector<int> keep = ConvexOutlineIndices(points, N);
        cvector<Pnt3> p2;
        cvector<int> e2;
        cvector<double> t2;
        for (int i : keep) {
            p2.push_back(points[i]);
            e2.push_back(edges[i]);
            t2.push_back(params[i]);
        }
        points = p2;
        edges = e2;
        params = t2;
    }
    return true;
}

bool ZBaseMesh::IntersectMeshWithPlane(Pnt3 Pp, Pnt3 N, cvector<Pnt3>& points, cvector<int>& edges) const {
    Restart(points);
    Restart(edges);
    const int ne = GetESize();
    std::vector<unsigned char> marked(size_t(ne), 0);
    int startEdge = -1;
    double best = 1e8;
    for (int e = 0; e < ne; ++e) {
        const ZEdge& E = m_edges[e];
        const Pnt3 &V0 = P(E.GetIndex(0)), &V1 = P(E.GetIndex(1));
        if (!CrossedSymmetric(N.dotmultiple(V0 - Pp), N.dotmultiple(V1 - Pp))) continue;
        marked[size_t(e)] = 1;
        double dist = std::min((Pp - V0).GetLength(), (Pp - V1).GetLength());
        if (dist < best) {
            best = dist;
            startEdge = e;
        }
    }
    if (startEdge == -1) return false;

    auto push = [&](int e) {
        const ZEdge& E = m_edges[e];
        const Pnt3 &V0 = P(E.GetIndex(0)), &V1 = P(E.GetIndex(1));
        points.push_back(PointOnEdge(V0, V1, EdgeRatio(N.dotmultiple(V0 - Pp), N.dotmultiple(V1 - Pp))));
        edges.push_back(e);
    };
    push(startEdge);
    int cur = m_edges[startEdge].GetFIdx(0), last = startEdge;
    for (long step = 1;; ++step) {
        if (cur == -1 || step > 10000000) return false;
        const ZFace& f = m_faces[cur];
        int taken = -1;
        for (int slot = 0; slot < 3 && taken == -1; ++slot) {
            const int e = f.GetEdgeRef(slot);
            if (e != last && marked[size_t(e)]) taken = e;
        }
        // With nothing to take the face repeats until the step limit, unless the loop is still at
        // its start edge.
        if (taken == -1) return last == startEdge;
        if (m_edges[taken].GetIndex(0) == -1 || m_edges[taken].GetIndex(1) == -1) return false;
        push(taken);
        marked[size_t(taken)] = 0;
        cur = OtherFace(m_edges[taken], cur);
        last = taken;
        if (last == startEdge) return true;
    }
}

bool ZBaseMesh::IntersectMeshWithPlane(Pnt3 Pp, Pnt3 N, cvector<Pnt3>& points) const {
    Restart(points);
    const int nv = GetVSize(), ne = GetESize();
    std::vector<double> value(static_cast<size_t>(nv));
    for (int v = 0; v < nv; ++v) value[size_t(v)] = N.dotmultiple(P(v) - Pp);
    auto d0 = [&](int e) { return value[size_t(m_edges[e].GetIndex(0))]; };
    auto d1 = [&](int e) { return value[size_t(m_edges[e].GetIndex(1))]; };

    std::vector<unsigned char> marked(size_t(ne), 0);
    int startEdge = -1;
    double best = 1e8;
    for (int e = 0; e < ne; ++e) {
        if (!CrossedHalfOpen(d0(e), d1(e))) continue;
        marked[size_t(e)] = 1;
        double dist = (P(m_edges[e].GetIndex(0)) - Pp).SquareMagnitude();
        if (dist < best) {
            best = dist;
            startEdge = e;
        }
    }
    if (startEdge == -1) return false;

    auto push = [&](int e) {
        const ZEdge& E = m_edges[e];
        points.push_back(PointOnEdge(P(E.GetIndex(0)), P(E.GetIndex(1)), EdgeRatio(d0(e), d1(e))));
    };
    // Every step clears a mark, so no call takes more steps than there are edges.
    long steps = 0;
    int cursor = 0;
    for (;;) {
        push(startEdge);
        int cur = m_edges[startEdge].GetFIdx(0), edge = startEdge;
        do {
            if (cur == -1 || ++steps > ne) return false;
            const ZFace& f = m_faces[cur];
            int taken = -1;
            for (int slot = 0; slot < 3 && taken == -1; ++slot) {
                const int e = f.GetEdgeRef(slot);
                if (e == edge || !marked[size_t(e)]) continue;
                const double a = d0(e), b = d1(e);
                if (((a >= 0 && b <= 0) || (a <= 0 && b >= 0)) && std::fabs(a - b) > 1e-6) taken = e;
            }
            // A face with no way on would hold the walk for ever.
            if (taken == -1) return false;
            if (m_edges[taken].GetFIdx(0) == -1 || m_edges[taken].GetFIdx(1) == -1) return false;
            cur = OtherFace(m_edges[taken], cur);
            marked[size_t(taken)] = 0;
            push(taken);
            edge = taken;
        } while (edge != startEdge);

        while (cursor < ne && !marked[size_t(cursor)]) ++cursor;
        if (cursor == ne) return true;
        startEdge = cursor;
        points.push_back(Pnt3(-10000, -10000, -10000));
    }
}

} // namespace qorb

// Stretches of a plane's trace on the mesh that move steadily forward: from one surface point to
// another, or for a length in a direction; on the 3D or on the flattened vertex positions.
#include "core/mesh/GeoAngles.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/slice/SliceCommon.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace qorb {

using namespace slice;

namespace {

constexpr unsigned kMaxPathPoints = 10000000;

struct PathWalker {
    const ZBaseMesh& mesh;
    bool flat;
    cvector<Pnt3>& points;
    cvector<int>& edges;
    cvector<int>& faces;

    const Pnt3& Pos(int v) const { return flat ? mesh.GetV(v).Co2d() : mesh.GetV(v).Co3d(); }

    void Restart() {
        points.resetsize();
        edges.resetsize();
        faces.resetsize();
        points.reserve(100);
        edges.reserve(100);
        faces.reserve(100);
    }
    void Push(const Pnt3& p, int e, int f) {
        points.push_back(p);
        edges.push_back(e);
        faces.push_back(f);
    }
    void Clear() {
        points.clear();
        edges.clear();
        faces.clear();
    }

    // Crossing of edge e by the plane through `start` with normal N; t is the raw edge ratio and q the
    // point, kept off the vertices.
    bool Crossing(int e, const Pnt3& start, const Pnt3& N, double& t, Pnt3& q) const {
        const ZEdge& E = mesh.GetE(e);
        const Pnt3 &V0 = Pos(E.GetIndex(0)), &V1 = Pos(E.GetIndex(1));
        double d0 = N.dotmultiple(start - V0), d1 = N.dotmultiple(start - V1);
        if (!CrossedTouching(d0, d1)) return false;
        t = EdgeRatio(d0, d1);
        double u = t == 0 ? 1e-5 : (t == 1 ? 0.99999 : t);
        q = PointOnEdge(V0, V1, u);
        return true;
    }

    // The first edge of face f in slot order, other than `entry`, that the plane crosses at a point
    // not behind the last path point along D; -1 when none.
    int NextEdge(int f, int entry, const Pnt3& start, const Pnt3& N, const Pnt3& D, Pnt3& q) const {
        const ZFace& face = mesh.GetF(f);
        const Pnt3 last = points.back();
        for (int slot = 0; slot < 3; ++slot) {
            const int e = face.GetEdgeRef(slot);
            double t;
            if (e != entry && Crossing(e, start, N, t, q) && D.dotmultiple(q - last) >= 0) return e;
        }
        return -1;
    }

    bool TwoPoints(const Pnt3& A, int a, const Pnt3& B, int b, bool useNormal, Pnt3 normal) {
        Restart();
        if (a == b) {
            Push(A, -1, a);
            Push(B, -1, b);
            return true;
        }
        const Pnt3 m = (mesh.GetF(a).Normal() + mesh.GetF(b).Normal()).Normalize();
        const Pnt3 D = (B - A).Normalize();
        const Pnt3 N = useNormal ? normal : m.Cross(D).Normalize();
        Push(A, -1, a);

        // In the start face, the crossing ahead that lies farthest from A.
        int first = -1;
        double best = -1;
        Pnt3 firstQ;
        const ZFace& fa = mesh.GetF(a);
        for (int slot = 0; slot < 3; ++slot) {
            const int e = fa.GetEdgeRef(slot);
            double t;
            Pnt3 q;
            if (!Crossing(e, A, N, t, q) || D.dotmultiple(q - A) <= 0) continue;
            double dist = (q - A).GetLength();
            if (dist > best) {
                best = dist;
                first = e;
                firstQ = q;
            }
        }
        if (first == -1) return false;
        int cur = OtherFace(mesh.GetE(first), a);
        Push(firstQ, first, cur);
        int entry = first;
        for (;;) {
            if (cur == b) {
                Push(B, -1, b);
                return true;
            }
            // The border, or a path that would never end, does not reach B.
            if (cur == -1 || points.size() >= kMaxPathPoints) return false;
            Pnt3 q;
            const int e = NextEdge(cur, entry, A, N, D, q);
            // Coming round to the first crossing again means the trace missed B.
            if (e == -1 || e == first) return false;
            cur = OtherFace(mesh.GetE(e), cur);
            Push(q, e, cur);
            entry = e;
        }
    }

    bool ByLength(const Pnt3& S, int s, const Pnt3& N, Pnt3 D, double L, bool nearBorder) {
        Restart();
        Push(S, -1, s);
        const ZFace& fs = mesh.GetF(s);
        int cand = -1;
        Pnt3 candQ;
        for (int pass = 0; pass < 2 && cand == -1; ++pass) {
            double best = -1;
            for (int slot = 0; slot < 3; ++slot) {
                const int e = fs.GetEdgeRef(slot);
                double t;
                Pnt3 q;
                if (!Crossing(e, S, N, t, q)) continue;
                const bool border = IsBorderEdge(mesh.GetE(e));
                const bool atVertex = std::fabs(t) < 1e-6 || std::fabs(t - 1) < 1e-6;
                if (atVertex && (pass == 0 || border)) continue;
                const double c = D.dotmultiple((q - S).Normalize());
                const double dist = (q - S).GetLength();
                if (border) {
                    if (!nearBorder && dist < L / 10) continue;
                    if (c >= 0) {
                        Push(q, -1, s);
                        return true;
                    }
                } else if (c > 0 && dist > best) {
                    best = dist;
                    cand = e;
                    candQ = q;
                }
            }
        }
        if (cand == -1) return false;
        int cur = OtherFace(mesh.GetE(cand), s);
        double sum = (candQ - S).GetLength();
        if (sum >= L) {
            Push(S + (candQ - S).Normalize() * L, -1, s);
            return true;
        }
        Push(candQ, cand, cur);
        const int first = cand;
        int entry = cand;
        for (;;) {
            if (points.size() >= kMaxPathPoints) return faces.back() != -1;
            Pnt3 q;
            const int e = NextEdge(cur, entry, S, N, D, q);
            if (e == -1) return true;  // shorter than L
            if (e == first) {
                Clear();
                return false;
            }
            const Pnt3 last = points.back();
            const double seg = (q - last).GetLength();
            if (sum + seg >= L) {
                Push(last + (q - last) * ((L - sum) / seg), -1, faces.back());
                return true;
            }
            const int far = OtherFace(mesh.GetE(e), cur);
            if (far == -1) {
                Push(q, e, faces.back());
                return true;
            }
            Push(q, e, far);
            sum += seg;
            entry = e;
            cur = far;
        }
    }
};

} // namespace

bool ZBaseMesh::PlaneIntersectionBy2Pts(const Pnt3& A, int fa, const Pnt3& B, int fb, cvector<Pnt3>& points,
                                        cvector<int>& edges, cvector<int>& faces, bool useNormal, Pnt3 normal) const {
    return PathWalker{*this, false, points, edges, faces}.TwoPoints(A, fa, B, fb, useNormal, normal);
}

bool ZBaseMesh::PlaneIntersectionBy2Pts2D(const Pnt3& A, int fa, const Pnt3& B, int fb, cvector<Pnt3>& points,
                                          cvector<int>& edges, cvector<int>& faces, bool useNormal,
                                          Pnt3 normal) const {
    return PathWalker{*this, true, points, edges, faces}.TwoPoints(A, fa, B, fb, useNormal, normal);
}

bool ZBaseMesh::IntersectMeshWithPlaneByLength(const Pnt3& S, int fs, const Pnt3& N, Pnt3 D, double L,
                                               cvector<Pnt3>& points, cvector<int>& edges, cvector<int>& faces,
                                               bool nearBorder) const {
    return PathWalker{*this, false, points, edges, faces}.ByLength(S, fs, N, D, L, nearBorder);
}

bool ZBaseMesh::PlaneIntersectionByLength2D(const Pnt3& S, int fs, const Pnt3& N, Pnt3 D, double L,
                                            cvector<Pnt3>& points, cvector<int>& edges, cvector<int>& faces,
                                            bool nearBorder) const {
    return PathWalker{*this, true, points, edges, faces}.ByLength(S, fs, N, D, L, nearBorder);
}

int ZBaseMesh::GetFaceIdByVert(int e1, int e2, Pnt3 Pt) const {
    if (e1 == -1 || e2 == -1) return -1;
    const int shared = GetEdgeIdByEdge(e1, e2);
    if (shared != -1) return shared;

    // An edge joining an end of e1 to an end of e2 that carries the point; lowest id first.
    const ZEdge &E1 = m_edges[e1], &E2 = m_edges[e2];
    auto isEndOfE1 = [&](int v) { return v == E1.GetIndex(0) || v == E1.GetIndex(1); };
    auto isEndOfE2 = [&](int v) { return v == E2.GetIndex(0) || v == E2.GetIndex(1); };
    auto joins = [&](int e) {
        const int p = m_edges[e].GetIndex(0), q = m_edges[e].GetIndex(1);
        return (isEndOfE1(p) && isEndOfE2(q)) || (isEndOfE1(q) && isEndOfE2(p));
    };
    std::vector<int> joining;
    const ZVert &a = m_vertices[E1.GetIndex(0)], &b = m_vertices[E1.GetIndex(1)];
    if (a.GetAdjESize() + b.GetAdjESize() > 0) {
        // Such an edge meets an end of e1, so the vertex adjacency holds it.
        for (const ZVert* v : {&a, &b})
            for (int i = 0; i < v->GetAdjESize(); ++i)
                if (joins(v->AdjE(i))) joining.push_back(v->AdjE(i));
        std::sort(joining.begin(), joining.end());
        joining.erase(std::unique(joining.begin(), joining.end()), joining.end());
    } else {
        for (int e = 0; e < GetESize(); ++e)
            if (joins(e)) joining.push_back(e);
    }
    for (int e : joining) {
        const Pnt3 &V0 = P(m_edges[e].GetIndex(0)), &V1 = P(m_edges[e].GetIndex(1));
        if ((Pt - V0).GetLength() + (Pt - V1).GetLength() - (V1 - V0).GetLength() <= 0.1) return m_edges[e].GetFIdx(0);
    }

    for (const ZEdge* E : {&E1, &E2})
        for (int i = 0; i < 2; ++i) {
            const int f = E->GetFIdx(i);
            if (f == -1) continue;
            const ZFace& face = m_faces[f];
            const Pnt3 V[3] = {P(face.GetIndex(0)), P(face.GetIndex(1)), P(face.GetIndex(2))};
            if ((Pt - V[0]).GetLength() < 1e-5 || (Pt - V[1]).GetLength() < 1e-5 || (Pt - V[2]).GetLength() < 1e-5)
                return f;
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += ComputeAngleOf2Vectors(V[k] - Pt, V[(k + 1) % 3] - Pt);
            if (std::fabs(sum - std::numbers::pi) <= 0.05 || std::fabs(sum - 2 * std::numbers::pi) <= 0.05) return f;
        }
    return -1;
}

} // namespace qorb

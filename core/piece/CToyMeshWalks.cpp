// Walks over a piece's mesh: one outline loop, the faces near a picked point, the edges that continue
// an edge, and the match of an unrefined pattern onto its refined counterpart.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

// Follows the outline through e from vertex to vertex and marks each edge it meets in used, so a
// caller going through all edges can tell which loops are done. An invalid edge, or no valid
// second vertex, gives an empty list.
cvector<int> CToyMesh::GerBoundPtsOfMs(cvector<bool>& used, int e) {
    cvector<int> loop;
    if (e < 0 || e >= GetESize()) return loop;
    if (!m_boundaryFlagSet) SetBoundaryFlag(0, 0, 0);
    if (int(used.size()) < GetESize()) used.resize(m_edges.size(), false);
    auto mark = [&](int edge) {
        if (edge >= 0 && edge < GetESize()) used[edge] = true;
    };
    mark(e);
    int s = m_edges[e].GetIndex(GetFstBoundVertForSearch(e));
    if (s < 0 || s >= GetVSize()) return loop;
    int b = GetAdjacentBoundaryEdge(s, e);
    mark(b);
    loop.push_back(s);
    int v = GetNextSearchVert(e, b);
    if (v < 0 || v >= GetVSize()) {
        loop.pop_back();
        return loop;
    }
    std::unordered_set<int> seen{s};  // a set, not a scan of the list: long outlines stay linear
    for (;;) {
        if (seen.count(v)) {
            // A closed outline repeats its first vertex at the end, as in 4 7 9 4. Meeting some
            // other vertex again ends the list without a repeat.
            if (v == loop[0]) loop.push_back(v);
            return loop;
        }
        loop.push_back(v);
        seen.insert(v);
        int f = GetAdjacentBoundaryEdge(v, b);
        mark(f);
        v = GetNextSearchVert(b, f);
        if (v < 0 || v >= GetVSize()) {
            // When the walk finds no valid next vertex, the vertex it got stuck at is dropped too.
            loop.pop_back();
            return loop;
        }
        b = f;
    }
}

// Collects the faces around up to ten vertices nearest to P, where only vertices of visible faces
// with a normal towards D can be chosen. Face ids come out in ascending order without duplicates.
bool CToyMesh::ObtainClosedFaceIds(const Pnt3& P, const Pnt3& D, cvector<int>& faces) const {
    faces.clear();
    constexpr double kFar = 1000000;
    const int V = GetVSize(), F = GetFSize();
    // Vertices of no candidate face keep the value kFar, which excludes them from the picks below.
    std::vector<double> dist(size_t(V), kFar);
    std::vector<int> candidates;
    for (int f = 0; f < F; ++f) {
        const ZFace& face = m_faces[f];
        if (!face.GetVisible() || face.Normal().dotmultiple(D) <= 0) continue;
        candidates.push_back(f);
        for (int i = 0; i < 3; ++i) {
            int v = face.GetIndex(i);
            dist[size_t(v)] = (m_vertices[v].Co3d() - P).GetLength();
        }
    }
    if (V < 4) {
        for (int f : candidates) faces.push_back(f);
        return true;
    }
    std::vector<char> picked(size_t(V), 0), inResult(size_t(F), 0);
    for (int pick = 0; pick < 10; ++pick) {
        int best = -1;
        // The strict comparison gives a tie to the lower index. Fewer than ten picks are made when
        // the usable vertices run out.
        for (int v = 0; v < V; ++v)
            if (!picked[size_t(v)] && dist[size_t(v)] < kFar && (best < 0 || dist[size_t(v)] < dist[size_t(best)]))
                best = v;
        if (best < 0) break;
        picked[size_t(best)] = 1;
        for (int f : m_vertices[best].AdjF())
            if (f >= 0 && f < F) inResult[size_t(f)] = 1;
    }
    for (int f = 0; f < F; ++f)
        if (inResult[size_t(f)]) faces.push_back(f);
    return true;
}

// Seeds an empty list with e, then follows at most one continuing edge from each end and recurses
// until depth is used up. Edges already listed are not followed again, which ends the walk on a
// closed ring.
void CToyMesh::ObtainAdjEdgesOfOneEdge(int e, cvector<int>& edges, int depth) const {
    if (e < 0 || e >= GetESize()) return;
    if (edges.empty()) edges.push_back(e);
    if (depth <= 0) return;
    const ZEdge& edge = m_edges[e];
    int next[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
        const int V = edge.GetIndex(k);
        const Pnt3& pv = m_vertices[V].Co3d();
        const Pnt3& pe = m_vertices[edge.Other(V)].Co3d();
        for (int c : m_vertices[V].AdjE()) {
            if (c == e) continue;
            const ZEdge& other = m_edges[c];
            // Two boundary edges continue each other whatever their angle; otherwise the angle at
            // the shared vertex must exceed 120 degrees. A straight continuation has cosine -1 and
            // passes, a right angle has 0 and does not.
            bool counts = (other.IsBoundary() && edge.IsBoundary()) ||
                          ComputeCosValOfAngleAOB(m_vertices[other.Other(V)].Co3d(), pv, pe) < -0.5;
            if (counts) next[k] = c;
        }
    }
    for (int c : next)
        if (c != -1 && std::find(edges.begin(), edges.end(), c) == edges.end()) {
            edges.push_back(c);
            ObtainAdjEdgesOfOneEdge(c, edges, depth - 1);
        }
}

// Turns and shifts the pattern U, without scaling, so that it lies over this refined mesh. Two
// corners of the first refined face, located in both patterns, fix the movement. U is left
// unchanged if either cannot be located.
void CToyMesh::ConvertRefinedMs2UnrefineMs(CToyMesh* U) const {
    if (!U || m_vertices.empty() || m_faces.empty()) return;
    const int a = m_faces[0].GetIndex(0), b = m_faces[0].GetIndex(1);
    if (a < 0 || a >= GetVSize() || b < 0 || b >= GetVSize()) return;
    // Finds where a refined vertex lies in U by weighting the 2D corners of its parent face with
    // the stored barycentric coordinates.
    auto inU = [&](const ZVert& v, Pnt3& out) {
        int f = v.parentFaceId;
        if (f < 0 || f >= U->GetFSize()) return false;
        const ZFace& face = U->GetF(f);
        out = U->GetV(face.GetIndex(0)).Co2d() * v.parentBary.x + U->GetV(face.GetIndex(1)).Co2d() * v.parentBary.y +
              U->GetV(face.GetIndex(2)).Co2d() * v.parentBary.z;
        return true;
    };
    Pnt3 Pa, Pb;
    if (!inU(m_vertices[a], Pa) || !inU(m_vertices[b], Pb)) return;
    const Pnt3 u = (Pb - Pa).Normalize(), v = (m_vertices[b].Co2d() - m_vertices[a].Co2d()).Normalize();
    // Coincident ends give no direction to turn to; the pattern is left where it is.
    if (u.SquareMagnitude() == 0 || v.SquareMagnitude() == 0) return;
    const double c = u.dotmultiple(v);
    double phi;
    // Near 1 and -1 the angle is set directly: rounding could push c outside the range of acos,
    // and for opposite directions the cross product is too close to zero to give a sign.
    if (std::fabs(c - 1) < 0.0001) phi = 0;
    else if (std::fabs(c + 1) < 0.0001) phi = double(3.1415925f);
    else {
        phi = std::acos(c);
        // acos gives no sense of rotation, so the cross product supplies it: u = (1, 0) and v =
        // (0, -1) give 90 degrees and z = -1, hence -90.
        if (u.Cross(v).z < 0) phi = -phi;
    }
    const Pnt3 origin = m_vertices[a].Co2d();
    for (int i = 0; i < U->GetVSize(); ++i) {
        Pnt3& p = U->GetV(i).Co2d();
        // Rotating about Pa and then adding origin places Pa exactly on corner a.
        p = (p - Pa).RotateZ(phi) + origin;
    }
    // The coordinates were written through references, so U has to be told of the change.
    U->MarkGeometryChanged();
}

}  // namespace qorb

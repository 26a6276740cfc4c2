// Projection of vertices onto the reference surface.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/flatten/CUnwrapMesh.h"
#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/Polyline.h"

namespace qorb {

namespace {

const Pnt3& C3(const ZBaseMesh& m, int f, int i) { return m.GetV(m.GetF(f).p(i)).Co3d(); }

// v takes the point p of the target's face f as its position and projection.
void TakePoint(ZVert& v, const ZBaseMesh& target, int f, const Pnt3& p) {
    v.Co3d() = p;
    v.parentFaceId = f;
    v.parentBary = GetBaryCoordInTriangle(p, C3(target, f, 0), C3(target, f, 1), C3(target, f, 2));
}

// The point where the line through p along n meets the face's plane (the plain projection onto the
// plane for a normal too long to trust).
Pnt3 AlongNormal(ZBaseMesh& target, int f, const Pnt3& p, const Pnt3& n) {
    const Pnt3 fn = target.ComputeFaceNormal(f);
    if (n.GetLength() > 10000) return GetMappedPtOnPlane(p, C3(target, f, 0), fn);
    // A line along the plane gives no crossing (the intersection answers p itself): the point is
    // then taken straight down onto the plane, so that every candidate lies on its face's plane.
    return GetMappedPtOnPlane(GetLineFaceIntersectPnt(p, p + n, C3(target, f, 0), fn), C3(target, f, 0), fn);
}

// Inside the face by its barycentric coordinates: the tolerance of the general point-in-triangle
// test lets points beside a corner through, which would leave them off a bent surface.
bool Inside(const ZBaseMesh& target, int f, const Pnt3& q) {
    const Pnt3 w = GetBaryCoordInTriangle(q, C3(target, f, 0), C3(target, f, 1), C3(target, f, 2));
    return w.x >= -1e-12 && w.y >= -1e-12 && w.z >= -1e-12;
}

// The candidate whose point lies nearest to one of its sides gives v the nearest point on that side.
void OntoNearestSide(ZVert& v, ZBaseMesh& target, const cvector<int>& candidates, const std::vector<Pnt3>& points) {
    int best = -1, bestEdge = -1;
    double bestD = 1e300;
    for (unsigned i = 0; i < candidates.size(); ++i) {
        const int f = candidates[int(i)];
        if (f < 0 || target.Get3DFaceArea(f) < 1e-4) continue;
        int edge = -1;
        const double d = target.GetShortestDistFromPt2EdgeInFace(points[i], f, edge);
        if (edge >= 0 && d < bestD) {
            bestD = d;
            best = int(i);
            bestEdge = edge;
        }
    }
    if (best < 0) return;
    const ZEdge& e = target.GetE(bestEdge);
    TakePoint(v, target, candidates[best], MapPtToSegment(points[size_t(best)], target.GetV(e.p(0)).Co3d(), target.GetV(e.p(1)).Co3d()));
}

}  // namespace

void CUnwrapMesh::Proj_VertOnSmMs_RefMs(int v, CToyMesh& reference, CToyMesh& working) {
    if (v < 0 || v >= working.GetVSize() || reference.GetFSize() == 0) return;
    ZVert& vert = working.GetV(v);
    const int f = vert.parentFaceId;
    cvector<int> candidates;
    if (f >= 0 && f < reference.GetFSize()) {
        const Pnt3 Q = reference.GetVertexBy3DBaryInfo(f, vert.parentBary);
        if ((Q - vert.Co3d()).GetLength() < 1e-6) return;
        candidates.push_back(f);
        reference.GetAdjFaceIds(f, candidates, 2);
    } else {
        // No usable projection yet: every face is a candidate.
        for (int g = 0; g < reference.GetFSize(); ++g) candidates.push_back(g);
    }
    const Pnt3 n = working.ComputeVertNormal(v);
    const Pnt3 p = vert.Co3d();
    std::vector<Pnt3> points(candidates.size());
    int chosen = -1;
    double nearest = 1e300;
    for (unsigned i = 0; i < candidates.size(); ++i) {
        const int g = candidates[int(i)];
        if (reference.Get3DFaceArea(g) < 1e-4) continue;
        points[i] = AlongNormal(reference, g, p, n);
        if (!Inside(reference, g, points[i])) continue;
        const double d = (points[i] - p).GetLength();
        if (d < nearest) {
            nearest = d;
            chosen = int(i);
        }
    }
    if (chosen >= 0) TakePoint(vert, reference, candidates[chosen], points[size_t(chosen)]);
    else OntoNearestSide(vert, reference, candidates, points);
}

void CUnwrapMesh::Proj_VertOntoFace(int v, CToyMesh& target, const cvector<int>& candidates, CToyMesh& mesh) {
    if (v < 0 || v >= mesh.GetVSize()) return;
    ZVert& vert = mesh.GetV(v);
    const Pnt3 n = mesh.ComputeVertNormal(v);
    const Pnt3 p = vert.Co3d();
    if (vert.GetAdjESize() != vert.GetAdjFSize()) {
        // A boundary vertex goes onto the nearest boundary side when that is near.
        int face = -1;
        Pnt3 best;
        double bestD = 1e300;
        for (int f : candidates) {
            if (f < 0 || f >= target.GetFSize()) continue;
            for (int i = 0; i < 3; ++i) {
                const int e = target.GetF(f).GetEdgeRef(i);
                if (e < 0 || e >= target.GetESize() || target.GetE(e).GetFIdx(1) >= 0) continue;
                const Pnt3 q = MapPtToSegment(p, target.GetV(target.GetE(e).p(0)).Co3d(), target.GetV(target.GetE(e).p(1)).Co3d());
                if ((q - p).GetLength() < bestD) {
                    bestD = (q - p).GetLength();
                    best = q;
                    face = f;
                }
            }
        }
        if (target.GetAverageLengthOfEdges() < 0.001) target.InitializeEdgeLength();
        if (face >= 0 && bestD < target.GetAverageLengthOfEdges() / 10) {
            TakePoint(vert, target, face, best);
            return;
        }
    }
    std::vector<Pnt3> points(candidates.size());
    for (unsigned i = 0; i < candidates.size(); ++i) {
        const int f = candidates[int(i)];
        if (f < 0 || f >= target.GetFSize() || target.Get3DFaceArea(f) < 1e-4) continue;
        points[i] = AlongNormal(target, f, p, n);
        if (Inside(target, f, points[i])) {
            TakePoint(vert, target, f, points[i]);
            return;
        }
    }
    cvector<int> valid;
    std::vector<Pnt3> validPoints;
    for (unsigned i = 0; i < candidates.size(); ++i)
        if (candidates[int(i)] >= 0 && candidates[int(i)] < target.GetFSize()) {
            valid.push_back(candidates[int(i)]);
            validPoints.push_back(points[i]);
        }
    OntoNearestSide(vert, target, valid, validPoints);
}

bool CUnwrapMesh::SwapEdges(CToyMesh& reference) {
    FitWorkingRecords();
    // A pass that removes nothing: it keeps the reference vertices and arrow points per face.
    BeginErasePass(reference);
    for (int e = 0; e < GetESize(); ++e) {
        if (e < int(m_EdgeLocks.size()) && m_EdgeLocks[e]) continue;
        if (!CanSwitchEdge(e) || !SwapEdges(e)) continue;
        cvector<int> faces;
        faces.push_back(GetE(e).GetFIdx(0));
        faces.push_back(GetE(e).GetFIdx(1));
        std::vector<int> moved;
        for (int f : faces)
            for (int r : ReferenceOnFace(f)) moved.push_back(r);
        std::sort(moved.begin(), moved.end());
        for (int r : moved) {
            ZVert& rv = reference.GetV(r);
            const Pnt3 kept = rv.Co3d();
            Proj_VertOntoFace(r, *m_pMesh, faces, reference);
            rv.Co3d() = kept;
            NoteReferenceOnFace(r);
        }
    }
    EndErasePass();
    return true;
}

}  // namespace qorb

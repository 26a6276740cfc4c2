// The two point operations of mirroring: a point's image across the symmetry plane put back on the
// mesh, and the image's attachment to the lines and the boundary already on the other side.
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/geometry/Polyline.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

bool CModelEditEngine::MirrorPointOnMesh(const qorb::CToyMesh& mesh, const Pnt3& P, const Pnt3& planePt,
                                         const Pnt3& planeNormal, const Pnt3& dir, Pnt3& out, int& face) const {
    const Pnt3 F = GetMappedPtOnPlane(P, planePt, planeNormal);
    const Pnt3 M = F * 2.0 - P;
    out = M;
    face = -1;
    cvector<int> candidates;
    if (!mesh.ObtainClosedFaceIds(M, dir, candidates) || candidates.empty()) return false;
    double best = 1e6;
    bool insideFound = false;
    Pnt3 bestPt;
    for (int f : candidates) {
        bool inside = false;
        Pnt3 Q;
        if (!MapRayToFace(M, M + mesh.GetF(f).Normal(), f, &mesh, inside, Q)) continue;
        // A projection inside a face beats every one outside.
        if (inside && !insideFound) {
            insideFound = true;
            best = 1e6;
        } else if (!inside && insideFound) {
            continue;
        }
        const double d = (Q - M).GetLength();
        if (d < best) {
            best = d;
            bestPt = Q;
            face = f;
        }
    }
    if (face < 0) return false;
    // Onto the face's own plane: its stored normal is not exact enough to land there.
    const qorb::ZFace& f = mesh.GetF(face);
    const Pnt3 &a = mesh.GetV(f.GetIndex(0)).Co3d(), &b = mesh.GetV(f.GetIndex(1)).Co3d(),
               &c = mesh.GetV(f.GetIndex(2)).Co3d();
    const Pnt3 n = (b - a).Cross(c - a);
    const double nn = n.dotmultiple(n);
    out = nn > 0 ? bestPt - n * ((bestPt - a).dotmultiple(n) / nn) : bestPt;
    // The inside test has a tolerance: a point just beyond an edge goes onto it.
    if (nn > 0) {
        const double u = (c - b).Cross(out - b).dotmultiple(n), v = (a - c).Cross(out - c).dotmultiple(n),
                     w = (b - a).Cross(out - a).dotmultiple(n);
        if (u < 0 || v < 0 || w < 0) {
            const Pnt3 e[3] = {MapPtToSegment(out, a, b), MapPtToSegment(out, b, c), MapPtToSegment(out, c, a)};
            Pnt3 nearest = e[0];
            for (const Pnt3& q : e)
                if ((q - out).GetLength() < (nearest - out).GetLength()) nearest = q;
            out = nearest;
        }
    }
    return true;
}

namespace {

// The point of the stretch a-b nearest to P, or its middle when the stretch is a mere dot.
Pnt3 StretchPoint(const Pnt3& P, const Pnt3& a, const Pnt3& b) {
    if ((a - b).GetLength() <= 0.001) return (a + b) * 0.5;
    return MapPtToSegment(P, a, b);
}

// The nearest point to P on a boundary edge (one adjacent face) of the faces sharing a vertex with
// `face`, within reach; the face of that edge, -1 when none.
int NearestBoundaryPoint(const qorb::ZBaseMesh& mesh, int face, const Pnt3& P, double reach, Pnt3& out) {
    int found = -1;
    double best = reach;
    const qorb::ZFace& f = mesh.GetF(face);
    for (int i = 0; i < 3; ++i)
        for (int g : mesh.GetV(f.GetIndex(i)).AdjF()) {
            if (g < 0 || g >= mesh.GetFSize()) continue;
            for (int k = 0; k < 3; ++k) {
                const int e = mesh.GetF(g).GetEdgeRef(k);
                if (e < 0 || e >= mesh.GetESize() || mesh.GetE(e).GetAdjFCount() != 1) continue;
                const Pnt3 q = MapPtToSegment(P, mesh.GetV(mesh.GetE(e).GetIndex(0)).Co3d(),
                                              mesh.GetV(mesh.GetE(e).GetIndex(1)).Co3d());
                const double d = (q - P).GetLength();
                if (d < best) {
                    best = d;
                    out = q;
                    found = g;
                }
            }
        }
    return found;
}

}  // namespace

bool CModelEditEngine::SnapPointToLinesOrBoundary(const Pnt3& P, int face, int layer, bool skipDarts, Pnt3& out,
                                                  int& outFace) {
    outFace = -1;
    if (!m_pDoc || !m_pDoc->GetModel()) return false;
    qorb::ZModel& model = *m_pDoc->GetModel();
    qorb::CToyMesh& mesh = model.Get3DMesh();
    const qorb::CSeamLine& net = model.GetCutLine();
    if (net.GetCLineSize() == 0 || face < 0 || face >= mesh.GetFSize()) return false;
    const double s = mesh.ComputeAverageEdgeLength() / 20.0;

    const C3DLine* stoppedAt = nullptr;
    double bestCandidate = 1e6;
    Pnt3 candidate;
    // A stretch in P's face: taken at once when within s, else kept as a candidate.
    auto stretch = [&](const Pnt3& a, const Pnt3& b) {
        const Pnt3 q = StretchPoint(P, a, b);
        const double d = (q - P).GetLength();
        if (d < s) {
            out = q;
            outFace = face;
            return true;
        }
        if (d < bestCandidate) {
            bestCandidate = d;
            candidate = q;
        }
        return false;
    };
    for (int i = int(net.GetCLineSize()) - 1; i >= 0 && !stoppedAt; --i) {
        const C3DLine& l = net.GetCLine(unsigned(i));
        if (l.layer != -1 && l.layer != layer) continue;
        if (skipDarts && l.type == C3DLine::kDart) continue;
        for (int e = 0; e < 2 && !stoppedAt; ++e) {
            if ((l.cpt[e] - P).GetLength() < s) {
                out = l.cpt[e];
                outFace = l.cf[e];
                stoppedAt = &l;
            } else if (l.cf[e] == face && stretch(l.cpt[e], l.GetCptNeighborVert(e))) {
                stoppedAt = &l;
            }
        }
        // The inner stretches: between edge points k and k + 1, in the face entered at k.
        for (int k = 0; !stoppedAt && k + 1 < l.GetiptCount(); ++k)
            if (k < l.GetifsCount() && l.ifs[unsigned(k)] == face && stretch(l.ipts[unsigned(k)], l.ipts[unsigned(k) + 1]))
                stoppedAt = &l;
    }
    if (!stoppedAt && bestCandidate < s) {
        out = candidate;
        outFace = face;
    }
    if (!stoppedAt) {
        Pnt3 q;
        const int g = NearestBoundaryPoint(mesh, face, P, 3 * s, q);
        if (g >= 0) {
            out = q;
            // The boundary point lies on its edge's face; an image attached there must keep one.
            if (outFace < 0) outFace = g;
        }
        if (outFace < 0) return false;
    } else if (stoppedAt->type == C3DLine::kBoundary && outFace >= 0 && outFace < mesh.GetFSize()) {
        Pnt3 q;
        if (NearestBoundaryPoint(mesh, outFace, out, 3 * s, q) >= 0) out = q;
    }
    return true;
}

// Arrows into the patch waiting to be flattened: the boundary point under the cursor with the
// direction into the patch there, and the arrow made from it.
#include <cmath>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

// The unit direction across the boundary edge of face f nearest to p, in the face's plane and
// towards the face; the way to the face's centre when f has no boundary edge.
Pnt3 InwardDirection(const qorb::ZBaseMesh& m, int f, const Pnt3& p) {
    const qorb::ZFace& F = m.GetF(f);
    const Pnt3 centre = (m.GetV(F.p(0)).Co3d() + m.GetV(F.p(1)).Co3d() + m.GetV(F.p(2)).Co3d()) * (1.0 / 3);
    const Pnt3 n = (m.GetV(F.p(1)).Co3d() - m.GetV(F.p(0)).Co3d()).Cross(m.GetV(F.p(2)).Co3d() - m.GetV(F.p(0)).Co3d()).Normalize();
    double best = 1e300;
    Pnt3 dir = centre - p;
    for (int k = 0; k < 3; ++k) {
        const int e = F.GetEdgeRef(k);
        if (e < 0 || e >= m.GetESize() || m.GetE(e).GetAdjFCount() != 1) continue;
        const Pnt3 a = m.GetV(m.GetE(e).p(0)).Co3d(), b = m.GetV(m.GetE(e).p(1)).Co3d();
        const Pnt3 ab = b - a;
        const double L2 = ab.SquareMagnitude();
        if (L2 <= 0) continue;
        const double t = std::fmax(0.0, std::fmin(1.0, (p - a).dotmultiple(ab) / L2));
        const double d = (a + ab * t - p).GetLength();
        if (d >= best) continue;
        best = d;
        Pnt3 in = n.Cross(ab).Normalize();
        if (in.dotmultiple(centre - a) < 0) in = in * -1.0;
        dir = in;
    }
    dir = dir - n * dir.dotmultiple(n);
    return dir.GetLength() > 0 ? dir.Normalize() : dir;
}

}  // namespace

bool CModelEditEngine::PickEdgePoint(int x, int y, qorb::CToyMesh* mesh, int* index, Pnt3* point, Pnt3* direction) {
    if (!mesh || mesh->GetFSize() == 0) return false;
    Pnt3 p;
    int face = -1;
    if (!PickMeshVertex(*mesh, CPoint(x, y), m_pickDist, p, face) || face < 0 || face >= mesh->GetFSize())
        return false;
    if (index) *index = face;
    if (point) *point = p;
    if (direction) *direction = InwardDirection(*mesh, face, p);
    return true;
}

bool CModelEditEngine::PickPatchEdgePoint(int x, int y, unsigned char* flag, int* index, Pnt3* point, Pnt3) {
    bool hit = false, onDart = false;
    int face = -1;
    Pnt3 p;
    if (!PickPatchBoundaryPoint(x, y, hit, face, p, onDart)) {
        // The arrow state (or a missing patch) refuses before anything is picked.
        if (!hit) {
            if (flag) *flag = 0;
            if (index) *index = -1;
        }
        return false;
    }
    if (flag) *flag = 1;
    if (index) *index = face;
    if (point) *point = p;
    return true;
}

bool CModelEditEngine::CreateInsideArrow(int x, int y, qorb::CToyMesh* piece) {
    if (!piece || !m_pDoc || !m_pView || !m_pDoc->GetModel()) return false;
    int face = -1;
    Pnt3 start;
    unsigned char flag = 0;
    if (!PickPatchEdgePoint(x, y, &flag, &face, &start, Pnt3()) || face < 0 || face >= piece->GetFSize()) return false;

    qorb::CToyMesh& model = m_pDoc->GetModel()->Get3DMesh();
    if (!model.IsEdgeLengthComputed() && model.GetESize() > 0) model.ComputeAverageEdgeLength();
    const double length = 2 * model.GetAverageLengthOfEdges();

    // The section plane holds the face normal and the stored direction into the patch; the z axis
    // (then the x axis) stands in when that direction runs along the normal.
    const Pnt3 N = piece->GetF(face).Normal();
    const Pnt3 D = m_pView->m_ptArrowEdgeDir;
    Pnt3 A = N.Cross(D);
    if (A.GetLength() < 1e-9) A = N.Cross(Pnt3(0, 0, 1));
    if (A.GetLength() < 1e-9) A = N.Cross(Pnt3(1, 0, 0));
    A = A.Normalize();

    qorb::CGline arrow;
    double used = 0;
    bool made = arrow.CreateInsideArrow(piece, A, D, length, start, face, used);
    if (!made) {
        arrow = qorb::CGline();
        made = arrow.CreateInsideArrow(piece, A, D * -1.0, length, start, face, used);
    }
    if (made) {
        arrow.headPlacement = m_pDoc->State().m_ArrowSetting;
        piece->m_Arrows.push_back(arrow);
        piece->m_Arrows.back().SetType(qorb::CGline::kInnerVertical);
        while (piece->m_Arrows.size() > 2) piece->m_Arrows.erase(piece->m_Arrows.begin() + 1);
        m_pView->m_nToolMode = TOOL_UNWRAP;
    }
    piece->CreateDirOfArrow2D();
    return made;
}

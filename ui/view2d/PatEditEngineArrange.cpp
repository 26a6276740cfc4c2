// Whole-piece changes of the edit engine: turning a piece to the design's grain direction, dropping
// its texture, and the mirrored copy of a piece.
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "qorb/Scene.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"

namespace {

// The 2D point of a face at barycentric weights; false for a face the piece does not have.
bool FacePoint(const qorb::CToyMesh& piece, int face, const qorb::Pnt3& w, qorb::Pnt3& out) {
    if (face < 0 || face >= piece.GetFSize()) return false;
    const qorb::ZFace& f = piece.GetF(face);
    qorb::Pnt3 p[3];
    for (int k = 0; k < 3; ++k) {
        const int v = f.GetIndex(k);
        if (v < 0 || v >= piece.GetVSize()) return false;
        p[k] = piece.GetV(v).Co2d();
    }
    // The weights blend the three corners: (1, 0, 0) gives corner 0, and (0.5, 0.5, 0) the middle
    // of the edge between corners 0 and 1.
    out = p[0] * w.x + p[1] * w.y + p[2] * w.z;
    out.z = 0;
    return true;
}

}  // namespace

bool CPatEditEngine::AdjustMeshDir(int i) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    qorb::CToyMesh* piece = model && i >= 0 && i < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(i) : nullptr;
    if (!piece || piece->m_Arrows.empty()) return false;
    const qorb::CGline& arrow = piece->m_Arrows[0];
    qorb::Pnt3 S, E;
    if (!FacePoint(*piece, arrow.endFaces[0], arrow.endBary[0], S) ||
        !FacePoint(*piece, arrow.endFaces[1], arrow.endBary[1], E))
        return false;
    const qorb::Pnt3 R(m_pDoc->State().m_GrainDown ? -1.0 : 1.0, 0, 0);
    qorb::Pnt3 G = E - S;
    // An arrow with no usable length would give no direction to normalize, so it counts as
    // pointing along +x.
    G = G.GetLength() <= 1e-6 ? qorb::Pnt3(1, 0, 0) : G.Normalize();
    double angle = ComputeAngleOf2Vectors(R, G);
    const qorb::Pnt3 cross = G * R;
    // The sign comes from which side of G the target R lies on. With G = (0, 1, 0) and R = (1, 0,
    // 0) the cross product points to -z, so the angle turns negative. Parallel or opposed vectors
    // have a zero cross product, which must not be normalized, and keep the angle as it is.
    if (cross.GetLength() > 0 && cross.Normalize().z < 0) angle = -angle;
    piece->AdjustDirection(piece->GetCenterUsingBoundPts(), angle);
    if (qorb::CToyMesh* refined = model->GetRefined3DMesh(i))
        refined->AdjustDirection(piece->GetCenterUsingBoundPts(), angle);
    RemoveMeshTexture(i);
    piece->CreateDirOfArrow2D();
    return true;
}

void CPatEditEngine::RemoveMeshTexture(int i) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    qorb::CToyMesh* piece = model && i >= 0 && i < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(i) : nullptr;
    if (!piece || piece->GetTexIdx() == -1) return;
    const int t = piece->GetTexIdx();
    // The piece gives up its index before TextureUsers is asked below, so that it does not count
    // as a user itself.
    piece->SetTexIdx(-1);
    piece->SetTexFileName(qorb::String(""));
    // A texture copied onto other pieces shares its index with them: it stays while they use it.
    qorb::C3DScene& scene = m_pDoc->GetScene();
    if (t < 0 || unsigned(t) >= scene.GetTextureCount() || m_pDoc->TextureUsers(t) > 0) return;
    scene.DeleteTexture(unsigned(t));
    // Deleting texture t moves the later ones down by one. With t = 2, index 5 becomes 4, while 1
    // and the "none" value -1 stay.
    auto lower = [t](int& index) {
        if (index > t) --index;
    };
    for (int k = 0; k < model->GetUnwrappedMeshSize(); ++k) {
        qorb::CToyMesh* other = model->GetUnwrappedMesh(k);
        if (!other) continue;
        int index = other->GetTexIdx();
        lower(index);
        other->SetTexIdx(index);
        for (int& image : other->m_TexPaint.m_ImageTextures) lower(image);
    }
    DocState& s = m_pDoc->State();
    // This must come before the shift, which leaves an index equal to t alone, and t now names the
    // texture that followed.
    if (s.m_CurTexture == t) s.m_CurTexture = -1;
    lower(s.m_CurTexture);
}

// The piece is taken by value, so the caller's own stays unmirrored and the changed copy is
// returned. The texture is dropped only together with mirrored splines.
qorb::CToyMesh CPatEditEngine::MirrorMeshX(qorb::CToyMesh piece, double X, bool withSplines) {
    piece.MirrorX(X, withSplines);
    if (withSplines) {
        piece.SetTexIdx(-1);
        piece.SetTexFileName(qorb::String(""));
    }
    // A reflection reverses the turning sense of a face's corners, so the 2D normals are computed
    // again.
    for (int f = 0; f < piece.GetFSize(); ++f) piece.Compute2DFaceNormal(f);
    piece.CreateDirOfArrow2D();
    return piece;
}

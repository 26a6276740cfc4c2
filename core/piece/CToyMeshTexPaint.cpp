// The texture-paint settings of a piece: their preparation and the paint geometry of its faces.
#include <algorithm>

#include "core/piece/CToyMesh.h"
#include "platform/WinTypes.h"

namespace qorb {

namespace {

// The settings record may still be the piece's empty stand-in; these do their work once the real
// record (with its face records) is there and nothing before.
template <class Paint>
constexpr bool kHasFaceRecords = requires(Paint& p) { p.m_FaceRecords; };

template <class Paint>
void Prepare(Paint& paint, int faces, int k) {
    if constexpr (kHasFaceRecords<Paint>) {
        paint.m_nTexWidth = 512;
        paint.m_nBlockWidth = 16;
        paint.m_nBlockSize = 32;
        paint.InitTexPaint(faces, CPoint((k % 10) * 48, (k / 10) * 16));
    }
}

template <class Paint>
void FillFaces(Paint& paint, const CToyMesh& piece) {
    if constexpr (kHasFaceRecords<Paint>) {
        const int n = std::min(int(paint.m_FaceRecords.size()), piece.GetFSize());
        for (int f = 0; f < n; ++f) {
            const CToyMesh::PaintFaceGeometry g = piece.ComputePaintFaceGeometry(f);
            auto& rec = paint.m_FaceRecords[f];
            for (int k = 0; k < 3; ++k) {
                rec.corners[k] = g.corners[k];
                rec.edgeMids[k] = g.midpoints[k];
                rec.cornerNormals[k] = g.cornerNormals[k];
                rec.edgeNormals[k] = g.edgeNormals[k];
            }
            rec.centroid = g.centroid;
            rec.centreNormal = g.centreNormal;
        }
    }
}

}  // namespace

CToyMesh::PaintFaceGeometry CToyMesh::ComputePaintFaceGeometry(int f) const {
    PaintFaceGeometry g;
    const ZFace& face = GetF(f);
    for (int k = 0; k < 3; ++k) {
        const ZVert& v = GetV(face.p(k));
        g.corners[k] = v.Co3d();
        g.cornerNormals[k] = v.Normal();
    }
    for (int k = 0; k < 3; ++k) g.midpoints[k] = (g.corners[k] + g.corners[(k + 1) % 3]) * 0.5;
    g.centroid = (g.corners[0] + g.corners[1] + g.corners[2]) / 3.0;
    for (int k = 0; k < 3; ++k)
        g.edgeNormals[k] = face.GetAdjacent(k) < 0 ? face.Normal()
                                                   : (g.cornerNormals[k] + g.cornerNormals[(k + 1) % 3]).Normalize();
    g.centreNormal = (g.edgeNormals[0] + g.edgeNormals[1] + g.edgeNormals[2]).Normalize();
    return g;
}

void CToyMesh::InitTMeshTexPaint(int k) {
    Prepare(m_TexPaint, GetFSize(), k);
    UpdatePaintFaceInfo();
}

void CToyMesh::UpdatePaintFaceInfo() { FillFaces(m_TexPaint, *this); }

}  // namespace qorb

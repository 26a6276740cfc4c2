// The texture-paint settings of a piece: their preparation and the paint geometry of its faces.
#include <algorithm>

#include "core/piece/CToyMesh.h"
#include "platform/WinTypes.h"

namespace qorb {

// Midpoint k lies between corners k and (k + 1) % 3, so the third one joins corner 2 to corner 0.
// The edge normals use the same pairing.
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
    // An edge with no neighbouring face takes the flat face normal; an inner edge takes the
    // normalized sum of its two corner normals.
    for (int k = 0; k < 3; ++k)
        g.edgeNormals[k] = face.GetAdjacent(k) < 0 ? face.Normal()
                                                   : (g.cornerNormals[k] + g.cornerNormals[(k + 1) % 3]).Normalize();
    g.centreNormal = (g.edgeNormals[0] + g.edgeNormals[1] + g.edgeNormals[2]).Normalize();
    return g;
}

// Lays the blocks out ten to a row by piece number: k = 23 gives the position (3 * 48, 2 * 16) =
// (144, 32). The face geometry is filled in last because it is written into the records of
// m_TexPaint.
void CToyMesh::InitTMeshTexPaint(int k) {
    m_TexPaint.m_nTexWidth = 512;
    m_TexPaint.m_nBlockWidth = 16;
    m_TexPaint.m_nBlockSize = 32;
    m_TexPaint.InitTexPaint(GetFSize(), CPoint((k % 10) * 48, (k / 10) * 16));
    UpdatePaintFaceInfo();
}

void CToyMesh::UpdatePaintFaceInfo() {
    // The smaller count keeps both the face and the record index in range if the two differ;
    // surplus records keep their old values.
    const int n = std::min(int(m_TexPaint.m_FaceRecords.size()), GetFSize());
    for (int f = 0; f < n; ++f) {
        const PaintFaceGeometry g = ComputePaintFaceGeometry(f);
        _TexPaintRecord& rec = m_TexPaint.m_FaceRecords[f];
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

}  // namespace qorb

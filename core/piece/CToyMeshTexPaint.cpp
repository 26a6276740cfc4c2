// The texture-paint geometry of a piece's faces.
#include "core/piece/CToyMesh.h"

namespace qorb {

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

}  // namespace qorb

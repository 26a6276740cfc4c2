// Re-meshing: the triangles of the traced polygons, each made in the plane of the face it lies in.
#include <cmath>
#include <utility>

#include "core/flatten/CNewMesh.h"
#include "core/geometry/Triangulation.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

bool CNewMesh::DoTriangulation() {
    newFaces.clear();
    bool all = true;
    for (const _Polygon& poly : polygons) {
        if (poly.face < 0 || poly.face >= GetFSize() || poly.ids.size() < 3) {
            all = false;
            continue;
        }
        const ZFace& F = GetF(poly.face);
        const Pnt3 a = GetV(F.GetIndex(0)).Co3d(), b = GetV(F.GetIndex(1)).Co3d(), c = GetV(F.GetIndex(2)).Co3d();
        // The plane frame of the face, its z along the corner order's normal.
        Pnt3 n = (b - a).Cross(c - a);
        if (n.GetLength() < 1e-300) {
            all = false;
            continue;
        }
        n = n / n.GetLength();
        Pnt3 u = b - a;
        u = u / u.GetLength();
        const Pnt3 w = n.Cross(u);
        cvector<Pnt2> loop;
        for (int id : poly.ids) {
            const Pnt3 d = PositionOf(id) - a;
            loop.push_back(Pnt2(d.dotmultiple(u), d.dotmultiple(w)));
        }
        auto emit = [&](int i, int j, int k) {
            // Counter-clockwise in the frame: the face's corner order.
            const Pnt2 p = loop[unsigned(i)], q = loop[unsigned(j)], r = loop[unsigned(k)];
            const double area = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
            if (area < 0) std::swap(j, k);
            _NewFace f;
            f.v[0] = poly.ids[unsigned(i)];
            f.v[1] = poly.ids[unsigned(j)];
            f.v[2] = poly.ids[unsigned(k)];
            f.spare = poly.face;
            newFaces.push_back(f);
        };
        if (poly.ids.size() == 3) {
            emit(0, 1, 2);
            continue;
        }
        ZBaseMesh tri;
        if (!Triangulation(loop, tri, 0)) {
            all = false;
            continue;
        }
        for (int t = 0; t < tri.GetFSize(); ++t) {
            const ZFace& T = tri.GetF(t);
            const int i = T.GetIndex(0), j = T.GetIndex(1), k = T.GetIndex(2);
            if (i < 0 || j < 0 || k < 0 || unsigned(i) >= loop.size() || unsigned(j) >= loop.size() ||
                unsigned(k) >= loop.size()) {
                all = false;
                continue;
            }
            emit(i, j, k);
        }
    }
    return all;
}

}  // namespace qorb

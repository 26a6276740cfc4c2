// Re-meshing: the triangles of the traced polygons, each made in the plane of the face it lies in.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/flatten/CNewMesh.h"
#include "core/geometry/Triangulation.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

double SignedArea(const cvector<Pnt2>& loop) {
    double a = 0;
    for (unsigned i = 0; i < loop.size(); ++i) {
        const Pnt2& p = loop[i];
        const Pnt2& q = loop[(i + 1) % loop.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

// Whether the direction from c to p lies in the angle swept counter-clockwise from c -> next to c -> prev.
bool InCornerAngle(const Pnt2& c, const Pnt2& next, const Pnt2& prev, const Pnt2& p) {
    const double kTwoPi = 6.283185307179586;
    auto angle = [&](const Pnt2& q) { return std::atan2(q.y - c.y, q.x - c.x); };
    auto sweep = [&](double from, double to) {
        double d = to - from;
        while (d < 0) d += kTwoPi;
        while (d >= kTwoPi) d -= kTwoPi;
        return d;
    };
    const double a0 = angle(next);
    double whole = sweep(a0, angle(prev));
    if (whole == 0) whole = kTwoPi;  // a slit's end: the corner turns all the way round
    return sweep(a0, angle(p)) <= whole;
}

}  // namespace

int CNewMesh::MeshId(int id) const {
    return id >= 0 && unsigned(id) < meshIds.size() ? meshIds[unsigned(id)] : id;
}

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
        // Where the polygon passes one place more than once (the two sides of a split line meeting at
        // its end, or the two records of a point of another line), the triangulation keeps the first of those corners; each
        // triangle takes the one whose corner angle holds it.
        const double area2 = SignedArea(loop);
        auto cornerFor = [&](int i, const Pnt2& inside) {
            int best = i;
            const unsigned n = loop.size();
            for (unsigned j = 0; j < n; ++j) {
                if (loop[j].x != loop[unsigned(i)].x || loop[j].y != loop[unsigned(i)].y) continue;
                Pnt2 next = loop[(j + 1) % n], prev = loop[(j + n - 1) % n];
                if (area2 < 0) std::swap(next, prev);
                if (InCornerAngle(loop[j], next, prev, inside)) best = int(j);
            }
            return best;
        };
        auto emit = [&](int i, int j, int k) {
            const Pnt2 g((loop[unsigned(i)].x + loop[unsigned(j)].x + loop[unsigned(k)].x) / 3,
                         (loop[unsigned(i)].y + loop[unsigned(j)].y + loop[unsigned(k)].y) / 3);
            i = cornerFor(i, g);
            j = cornerFor(j, g);
            k = cornerFor(k, g);
            // Counter-clockwise in the frame: the face's corner order.
            const Pnt2 p = loop[unsigned(i)], q = loop[unsigned(j)], r = loop[unsigned(k)];
            const double area = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
            if (area < 0) std::swap(j, k);
            _NewFace f;
            f.v[0] = MeshId(poly.ids[unsigned(i)]);
            f.v[1] = MeshId(poly.ids[unsigned(j)]);
            f.v[2] = MeshId(poly.ids[unsigned(k)]);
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

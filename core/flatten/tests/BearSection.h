#pragma once
// CGAL's demo bear (libcgal-demo), optionally Loop-subdivided, scaled to a 300-unit box diagonal, cut
// by our plane cut along a plane that CGAL's Polygon_mesh_slicer cuts in exactly one closed polyline:
// the network of cut lines that bounds the two halves.
#include <CGAL/Polygon_mesh_slicer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "core/lines/CSeamLine.h"
#include "core/mesh/tests/MeshFixtures.h"
#include "core/piece/CToyMesh.h"
#include "testsupport/CgalDemoObj.h"

namespace bearfix {

using qorb::Pnt3;

struct BearSection {
    qorb::CToyMesh mesh;
    qorb::CSeamLine network;  // the ring of the plane cut, linked, in layer 0
    Pnt3 P, N;                // the cutting plane
};

inline double Offset(const BearSection& b, const Pnt3& p) { return (p - b.P).dotmultiple(b.N); }

// The demo bear, optionally Loop-subdivided and scaled to a 300-unit box diagonal, as CGAL's mesh, as
// its triangle soup and as our mesh built from it; false when the demo data is missing.
inline bool LoadBear(const std::filesystem::path& dir, int loopSteps, corvane::testing::DemoMesh& sm,
                     meshfix::Soup& soup, qorb::CToyMesh& mesh) {
    std::filesystem::path obj;
    if (!corvane::testing::MakeCgalDemoObj(dir, "bear.off", loopSteps, 300, sm, obj)) return false;
    soup = meshfix::Soup();
    for (auto v : sm.vertices()) soup.pts.push_back(Pnt3(sm.point(v).x(), sm.point(v).y(), sm.point(v).z()));
    for (auto f : sm.faces()) {
        std::array<int, 3> t{};
        int k = 0;
        for (auto v : sm.vertices_around_face(sm.halfedge(f))) t[size_t(k++)] = int(v.idx());
        soup.tris.push_back(t);
    }
    mesh = qorb::CToyMesh(meshfix::Build(soup));
    return true;
}

// False when the demo data is missing or no candidate plane qualifies.
inline bool MakeBearSection(const std::filesystem::path& dir, int loopSteps, BearSection& out) {
    corvane::testing::DemoMesh sm;
    meshfix::Soup soup;
    if (!LoadBear(dir, loopSteps, sm, soup, out.mesh)) return false;
    const qorb::CToyMesh& m = out.mesh;

    using K = corvane::testing::DemoKernel;
    CGAL::Polygon_mesh_slicer<corvane::testing::DemoMesh, K> slicer(sm);
    const Pnt3 normals[] = {Pnt3(0, 0, 1), Pnt3(0, 1, 0), Pnt3(1, 0, 0), Pnt3(0.2, 1, 0.1), Pnt3(1, 0.3, 0.2)};
    const double offsets[] = {0.013, -0.051, 0.097, -0.133, 0.171, 0.0};
    for (const Pnt3& n0 : normals)
        for (double t : offsets) {
            out.N = n0.Normalize();
            out.P = Pnt3(t * 300, t * 300, t * 300);
            // No vertex on the plane, so the two sides are plain.
            double nearest = 1e300;
            for (const Pnt3& p : soup.pts) nearest = std::min(nearest, std::fabs(Offset(out, p)));
            if (nearest < 0.01) continue;
            std::vector<std::vector<K::Point_3>> polylines;
            slicer(K::Plane_3(out.N.x, out.N.y, out.N.z, -out.N.dotmultiple(out.P)), std::back_inserter(polylines));
            if (polylines.size() != 1 || polylines[0].size() < 4) continue;
            const auto& pl = polylines[0];
            if (!(pl.front() == pl.back())) continue;
            // A face the plane crosses, and a point of the section inside it.
            int face = -1;
            Pnt3 start;
            for (int f = 0; f < m.GetFSize() && face == -1; ++f) {
                Pnt3 hits[2];
                int h = 0;
                for (int k = 0; k < 3; ++k) {
                    const Pnt3 a = m.GetV(m.GetF(f).GetIndex(k)).Co3d(), b = m.GetV(m.GetF(f).GetIndex((k + 1) % 3)).Co3d();
                    const double da = Offset(out, a), db = Offset(out, b);
                    if ((da < 0) != (db < 0) && h < 2) hits[h++] = a + (b - a) * (da / (da - db));
                }
                if (h == 2 && (hits[0] - hits[1]).GetLength() > 0.5) {
                    face = f;
                    start = (hits[0] + hits[1]) * 0.5;
                }
            }
            if (face == -1) continue;
            out.network = qorb::CSeamLine();
            const Pnt3 ref = start + out.N.Cross(m.GetF(face).Normal());
            if (!out.network.PlaneCutting(&m, start, face, ref, out.N, 0) || out.network.GetCLineSize() == 0) continue;
            out.network.MakeLineLinks(true, true);
            return true;
        }
    return false;
}

}  // namespace bearfix

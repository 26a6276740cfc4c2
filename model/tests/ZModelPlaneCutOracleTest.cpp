// Boundary crossings of a cutting plane against CGAL's Polygon_mesh_slicer, on public meshes (CGAL's
// demo data) cut open by another plane: the open section polylines end exactly where the plane
// crosses the boundary.
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/mesh/tests/MeshFixtures.h"
#include "model/ZModel.h"
#include "testsupport/CgalDemoData.h"
#include "testsupport/TestHome.h"

using namespace qorb;
namespace fs = std::filesystem;

namespace {

using K = CGAL::Simple_cartesian<double>;
using SM = CGAL::Surface_mesh<K::Point_3>;
using Polyline = std::vector<K::Point_3>;

double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The mesh scaled to a size of about 1000 (the units of a pattern in millimetres), with the faces
// whose centroid lies on the positive side of the plane (centre, normal) removed; unused vertices
// stay, they touch nothing.
meshfix::Soup CutOpen(meshfix::Soup s, const Pnt3& normal, double& size, Pnt3& centre) {
    Pnt3 lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (const Pnt3& p : s.pts) lo = Min(lo, p), hi = Max(hi, p);
    const double scale = 1000 / (hi - lo).GetLength();
    for (Pnt3& p : s.pts) p = (p - lo) * scale;
    size = 1000;
    centre = (hi - lo) * scale * 0.5 + Pnt3(0.013, 0.029, 0.041);
    std::vector<std::array<int, 3>> kept;
    for (const auto& t : s.tris) {
        const Pnt3 c = (s.pts[size_t(t[0])] + s.pts[size_t(t[1])] + s.pts[size_t(t[2])]) / 3.0;
        if (Dot(c - centre, normal) < 0) kept.push_back(t);
    }
    s.tris = kept;
    return s;
}

double Nearest(const Pnt3& p, const std::vector<Pnt3>& set) {
    double best = 1e300;
    for (const Pnt3& q : set) best = std::min(best, (p - q).GetLength());
    return best;
}

}  // namespace

TEST(PlaneCutOracle, BoundaryCrossingsAgreeWithCgalSlicer) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    corvane::testing::ScopedHome home;
    const std::vector<std::string> files = {"elephant.off", "bunny00.off"};
    ASSERT_TRUE(corvane::testing::ExtractCgalDemoMeshes(home.path(), files));
    int compared = 0;
    for (const std::string& f : files) {
        double size = 0;
        Pnt3 centre;
        const Pnt3 cut = Pnt3(0.2, 1, 0.1).Normalize();
        meshfix::Soup s = CutOpen(meshfix::ReadOff((corvane::testing::CgalDemoMesh(home.path(), f)).string()), cut, size, centre);
        ASSERT_FALSE(s.tris.empty()) << f;
        CToyMesh piece(meshfix::Build(s));
        SM sm;
        std::vector<SM::Vertex_index> vs;
        for (const Pnt3& p : s.pts) vs.push_back(sm.add_vertex(K::Point_3(p.x, p.y, p.z)));
        for (const auto& t : s.tris) sm.add_face(vs[size_t(t[0])], vs[size_t(t[1])], vs[size_t(t[2])]);
        CGAL::Polygon_mesh_slicer<SM, K> slicer(sm);
        for (const Pnt3& tilt : {Pnt3(1, 0.15, -0.1), Pnt3(0.1, 0.2, 1), Pnt3(0.7, -0.3, 0.4)}) {
            const Pnt3 N = tilt.Normalize();
            const Pnt3 P = centre - cut * 40.0 + Pnt3(0.0123, 0.0456, 0.0789);
            std::vector<Polyline> polylines;
            slicer(K::Plane_3(N.x, N.y, N.z, -Dot(N, P)), std::back_inserter(polylines));
            std::vector<Pnt3> theirs;
            for (const Polyline& pl : polylines) {
                if (pl.front() == pl.back()) continue;  // a closed section does not meet the boundary
                for (const auto* q : {&pl.front(), &pl.back()}) theirs.push_back(Pnt3(q->x(), q->y(), q->z()));
            }
            ZModel m;
            cvector<Pnt3> pts;
            cvector<int> edges;
            int loops = 0;
            const bool found = m.GetBoundIntersectionBetweenPlaneAndMesh(P, tilt, piece, pts, edges, loops);
            std::vector<Pnt3> ours;
            for (int i = 0; i < int(pts.size()); ++i)
                if (edges[i] != -1) ours.push_back(pts[i]);
            EXPECT_EQ(found, !theirs.empty()) << f;
            ASSERT_EQ(ours.size(), theirs.size()) << f;
            for (const Pnt3& p : ours) EXPECT_LT(Nearest(p, theirs), 1e-9 * size) << f;
            for (const Pnt3& p : theirs) EXPECT_LT(Nearest(p, ours), 1e-9 * size) << f;
            compared += int(ours.size());
        }
    }
    EXPECT_GE(compared, 8);
}

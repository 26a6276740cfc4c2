// A notch on the seam of CGAL's demo bear cut in two by a plane: the notch point lies on the section
// CGAL's Polygon_mesh_slicer cuts with the same plane and on both pieces, the notch length is half
// the average edge length CGAL measures, and the legs open at +-15 degrees on the pattern.
#include <CGAL/Polygon_mesh_slicer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/mesh/GeoAngles.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/tests/NotchBearSeam.h"
#include "ui/view3d/tests/ViewWindow.h"

using qorb::Pnt3;

namespace {

using K = corvane::testing::DemoKernel;

double ToPolylines(const Pnt3& p, const std::vector<std::vector<K::Point_3>>& lines) {
    double best = 1e300;
    for (const auto& l : lines) {
        std::vector<Pnt3> pts;
        for (const K::Point_3& q : l) pts.push_back(Pnt3(q.x(), q.y(), q.z()));
        best = std::min(best, notchfix::DistanceToPolyline(p, pts));
    }
    return best;
}

}  // namespace

TEST(NotchBearOracle, NotchOnTheSlicedSeamOfBothPieces) {
    corvane::testing::ScopedHome home;
    bearfix::BearSection section;
    auto model = notchfix::MakeBearSeamModel(home.path(), 0, section);
    if (!model) GTEST_SKIP() << "libcgal-demo's bear is not installed";
    viewtest::ViewWindow w(false);
    w.OpenFromFront(std::move(model));
    CModelEditEngine& E = w.view->GetEditEngine();
    qorb::ZModel& M = *w.doc.GetModel();
    const qorb::C3DLine line = M.GetCutLine().GetCLine(0);

    CPoint at;
    Pnt3 target;
    ASSERT_TRUE(notchfix::SeamClickPoint(*w.view, line, M.Get3DMesh(), at, target));
    ASSERT_TRUE(E.MoveNotchAlongCLine(at.x, at.y, line, 1, 0, true));

    // The oracles: CGAL's section of the same mesh by the same plane, and its mean edge length.
    corvane::testing::DemoMesh sm;
    meshfix::Soup soup;
    qorb::CToyMesh again;
    ASSERT_TRUE(bearfix::LoadBear(home.path(), 0, sm, soup, again));
    CGAL::Polygon_mesh_slicer<corvane::testing::DemoMesh, K> slicer(sm);
    std::vector<std::vector<K::Point_3>> polylines;
    const Pnt3& N = section.N;
    slicer(K::Plane_3(N.x, N.y, N.z, -N.dotmultiple(section.P)), std::back_inserter(polylines));
    double sum = 0;
    int edges = 0;
    for (auto e : sm.edges()) {
        sum += std::sqrt(CGAL::to_double(CGAL::squared_distance(sm.point(sm.vertex(e, 0)), sm.point(sm.vertex(e, 1)))));
        ++edges;
    }
    EXPECT_NEAR(E.m_notchLength, 0.5 * sum / edges, 1e-9 * E.m_notchLength);

    const double size = 300;  // the box diagonal the demo mesh is scaled to
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        qorb::CToyMesh& piece = *w.doc.GetUnwrappedMesh(i);
        ASSERT_EQ(piece.m_Notch3D.size(), 1u);
        const qorb::CNotch3D& n = piece.m_Notch3D[0];
        EXPECT_EQ(n.clineId, line.id);
        EXPECT_EQ(n.shape, 1);
        const Pnt3 P = n.lines[0].cpt[0];
        EXPECT_LT(ToPolylines(P, polylines), 1e-9 * size);
        EXPECT_LT((notchfix::PointOn(piece, n.faces[0], n.uvw[0]) - P).GetLength(), 1e-9 * size);
        // Where the cursor put it: near the seam point under the click.
        EXPECT_LT((P - target).GetLength(), 0.05 * size);
        const Pnt3 a = n.pts2D[1] - n.pts2D[0], b = n.pts2D[2] - n.pts2D[0];
        EXPECT_NEAR(ComputeAngleOf2Vectors(a, b), 2 * 0.2617993877991494, 1e-9);
        EXPECT_NEAR(a.GetLength(), b.GetLength(), 1e-9);
    }
    EXPECT_EQ(w.doc.GetUnwrappedMesh(0)->m_Notch3D[0].groupId, w.doc.GetUnwrappedMesh(1)->m_Notch3D[0].groupId);
}

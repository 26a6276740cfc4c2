// Surface spline drawing on a real offscreen context: what is sent down the pipeline (feedback mode)
// and, where colour matters, the pixels.
#include <gtest/gtest.h>

#include "core/draw/tests/GLTestScene.h"
#include "core/lines/C3DSpline.h"
#include "core/mesh/tests/MeshFixtures.h"

using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// Two triangles over [0, 4]^2 in z = 0: face 0 below the diagonal, face 1 above it.
qorb::ZBaseMesh Square() {
    meshfix::Soup s{{Pnt3(0, 0, 0), Pnt3(4, 0, 0), Pnt3(4, 4, 0), Pnt3(0, 4, 0)}, {{{0, 1, 2}}, {{0, 2, 3}}}};
    return meshfix::Build(s);
}

C3DSpline InFaceZero() {
    cvector<Pnt3> pts;
    cvector<int> faces;
    for (const Pnt3& p : {Pnt3(1, 0.2, 0), Pnt3(2, 0.6, 0), Pnt3(3.5, 1, 0)}) {
        pts.push_back(p);
        faces.push_back(0);
    }
    return C3DSpline(pts, faces, 0, false);
}

}  // namespace

TEST(C3DSplineDraw, PathFormDrawsTheLiftedPathAndItsLength) {
    gltest::Scene scene(-1, 5, -1, 5);
    REQUIRE_SCENE(scene);
    qorb::ZBaseMesh m = Square();
    const Pnt3 eye(0, 0, 1);
    C3DSpline s = InFaceZero();
    double len = -1;
    // A path of one point draws nothing.
    s.m_PathPts.push_back(s.GetCtrlPt(0));
    s.m_PathFaces.push_back(0);
    gltest::Primitives none = gltest::Record([&] { EXPECT_FALSE(s.Draw(m, eye, true, len, false, -1, 1.0f)); });
    EXPECT_TRUE(none.lines.empty());

    ASSERT_TRUE(s.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(m, 0));
    double expected = 0;
    for (unsigned k = 0; k + 1 < s.m_PathPts.size(); ++k) expected += (s.m_PathPts[k + 1] - s.m_PathPts[k]).GetLength();
    gltest::Primitives p = gltest::Record([&] { EXPECT_TRUE(s.Draw(m, eye, true, len, false, -1, 1.0f)); });
    ASSERT_EQ(p.lines.size(), s.m_PathPts.size() - 1);
    EXPECT_NEAR(len, expected, 1e-12);
    // Lifted 0.3 towards the eye: depth of eye z 0.3.
    EXPECT_NEAR(p.lines[0].a.z, scene.ToWindow(Pnt3(0, 0, 0.3)).z, 1e-6);
    EXPECT_NEAR(p.lines[0].a.x, scene.ToWindow(s.GetCtrlPt(0)).x, 1e-3);
    gltest::Primitives q = gltest::Record([&] { EXPECT_TRUE(s.Draw(m, eye, false, len, false, -1, 1.0f)); });
    EXPECT_EQ(len, 0);
}

TEST(C3DSplineDraw, RegeneratingFormDrawsItsCutLinesAndRedControlPoints) {
    gltest::Scene scene(-1, 5, -1, 5, 128);
    REQUIRE_SCENE(scene);
    qorb::ZBaseMesh m = Square();
    const Pnt3 eye(0, 0, 1);
    cvector<Pnt3> pts;
    cvector<int> faces;
    pts.push_back(Pnt3(1, 0.5, 0));
    faces.push_back(0);
    pts.push_back(Pnt3(3, 3.6, 0));
    faces.push_back(1);
    pts.push_back(Pnt3(0.5, 3.5, 0));
    faces.push_back(1);
    C3DSpline s(pts, faces, 0, false);
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    gltest::Primitives p = gltest::Record([&] { EXPECT_TRUE(s.Draw(m, eye, true, false, 0, 0.1f)); });
    ASSERT_EQ(s.m_Clines.size(), 2u);
    EXPECT_EQ(s.m_Clines[0].GetiptCount(), 1);  // across the diagonal
    EXPECT_GT(s.m_dLength, 0);
    EXPECT_FALSE(p.lines.empty());
    EXPECT_EQ(s.m_WorkBary.size(), 3u);

    scene.Clear();
    ASSERT_TRUE(s.Draw(m, eye, false, true, 0, 0.15f));
    scene.Read();
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(scene.CountAround(s.GetCtrlPt(k).x, s.GetCtrlPt(k).y, 1, gltest::IsRed), 0) << k;

    // Control faces out of step with the points are refused before anything is drawn.
    s.m_CtrlFaces.pop_back();
    gltest::Primitives none = gltest::Record([&] { EXPECT_FALSE(s.Draw(m, eye, true, false, 0, 0.1f)); });
    EXPECT_TRUE(none.lines.empty());
    EXPECT_TRUE(s.m_Clines.empty());
}

TEST(C3DSplineDraw, RenderDrawsSpheresAtControlPointsAndOnlyAskedLines) {
    gltest::Scene scene(-1, 5, -1, 5);
    REQUIRE_SCENE(scene);
    qorb::ZBaseMesh m = Square();
    const Pnt3 eye(0, 0, 1);
    C3DSpline s = InFaceZero();
    ASSERT_TRUE(s.Draw(m, eye, false, false, 0, 0.1f));
    gltest::Primitives spheres = gltest::Record([&] { s.Render(m, eye, true, false, 0.2, 2.0f, 0.3); });
    EXPECT_GT(spheres.polygons.size(), 3u * 100);  // three 20 x 20 spheres
    EXPECT_TRUE(spheres.lines.empty());
    gltest::Primitives lines = gltest::Record([&] { s.Render(m, eye, false, true, 0.2, 2.0f, 0.3); });
    EXPECT_TRUE(lines.polygons.empty());
    EXPECT_EQ(lines.lines.size(), s.m_Clines.size());  // each line inside one face: one stretch each
}

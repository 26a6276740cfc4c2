// The control points of a piece's 2D splines drawn into a real offscreen OpenGL context: which
// points are drawn (counted through the feedback buffer), the division squares of listed splines,
// and the colours left in the framebuffer.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "PieceFixtures.h"
#include "core/draw/GLDraw.h"
#include "core/draw/tests/GLTestScene.h"

using gltest::Record;
using gltest::Rgba;
using gltest::Scene;
using namespace qorb;
using namespace piece_fixtures;

namespace {

// Spline 0: three points; spline 1: a seam-boundary spline of two points; spline 2: four points.
// Line 2 has three divisions (two division points).
CToyMesh Piece() {
    CToyMesh t;
    t.m_SplineVarray.push_back(Spline({Pnt3(-8, -8, 0), Pnt3(-8, 0, 0), Pnt3(-8, 8, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(0, -8, 0), Pnt3(0, 8, 0)}, 1, 2));
    t.m_SplineVarray.push_back(Spline({Pnt3(8, -8, 0), Pnt3(8, -2, 0), Pnt3(8, 2, 0), Pnt3(8, 8, 0)}));
    for (int i = 0; i < 3; ++i) t.m_LineArr.push_back(CLineArray2D());
    t.m_LineArr[2].divisions = 3;
    t.m_LineArr[2].divPoints.push_back(Pnt3(8, -3, 0));
    t.m_LineArr[2].divPoints.push_back(Pnt3(8, 3, 0));
    t.m_LineArr[2].divPoints.push_back(Pnt3(8, 5, 0));  // beyond divisions - 1: not drawn
    return t;
}

cvector<int> Ints(std::initializer_list<int> v) {
    cvector<int> c;
    for (int i : v) c.push_back(i);
    return c;
}

// Polygons one sphere of DrawPoint sends down the pipeline.
std::size_t SpherePolygons() { return Record([] { DrawPoint(Pnt3(0, 0, 15), 0.5); }).polygons.size(); }

bool Near(const Rgba& p, int r, int g, int b) { return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2; }

}  // namespace

TEST(ControlPointDrawing, FirstAndLastOrEveryPointSeamSplinesOnRequest) {
    Scene scene(-20, 20, -20, 20);  // room for spheres of radius 5
    REQUIRE_SCENE(scene);
    const CToyMesh t = Piece();
    const std::size_t one = SpherePolygons();
    ASSERT_GT(one, 0u);
    const struct {
        bool withSeam, all;
        std::size_t spheres;
    } cases[] = {{false, false, 4}, {false, true, 7}, {true, false, 6}, {true, true, 9}};
    for (const auto& c : cases) {
        const auto drawn = Record([&] { t.DrawCtrlPtsOfMs(c.withSeam, 0.5, c.all); });
        EXPECT_EQ(drawn.polygons.size(), c.spheres * one) << c.withSeam << c.all;
        EXPECT_EQ(drawn.lines.size(), 0u);
    }
    // The colour form draws the same points.
    const auto coloured = Record([&] { t.DrawCtrlPtsOfMs(false, 0.5, 0x0000FFul, true); });
    EXPECT_EQ(coloured.polygons.size(), 7 * one);
}

TEST(ControlPointDrawing, ListedSplinesWithTheirDivisionSquares) {
    Scene scene(-10, 10, -10, 10);
    REQUIRE_SCENE(scene);
    const CToyMesh t = Piece();
    const std::size_t one = SpherePolygons();
    const struct {
        const char* what;
        cvector<int> a, b;
        bool withSeam, all;
        std::size_t spheres, squares;
    } cases[] = {
        {"spline 2 from list b", Ints({}), Ints({2}), false, true, 4, 2},
        {"both lists, first and last", Ints({0}), Ints({2}), false, false, 4, 2},
        {"the seam spline is left out", Ints({1}), Ints({}), false, true, 0, 0},
        {"unless asked for", Ints({1}), Ints({1}), true, true, 2, 0},
        {"indices without a spline", Ints({-1, 3, 99}), Ints({}), true, true, 0, 0},
    };
    for (const auto& c : cases) {
        const auto drawn = Record([&] { t.DrawCtrlPtsOfMs(c.withSeam, 0.5, c.a, c.b, c.all); });
        EXPECT_EQ(drawn.polygons.size(), c.spheres * one) << c.what;
        EXPECT_EQ(drawn.lines.size(), 4 * c.squares) << c.what;
    }
    // A square of half-width 0.75 x size around a division point, at z = 50.
    const auto square = Record([&] { t.DrawCtrlPtsOfMs(false, 2.0, Ints({2}), Ints({}), false); });
    ASSERT_EQ(square.lines.size(), 8u);
    const Pnt3 corner = scene.ToWindow(Pnt3(8 - 1.5, -3 - 1.5, 50));
    EXPECT_NEAR(square.lines[0].a.x, corner.x, 1e-3);
    EXPECT_NEAR(square.lines[0].a.y, corner.y, 1e-3);
    EXPECT_NEAR(square.lines[0].a.z, corner.z, 1e-5);
}

TEST(ControlPointDrawing, ColoursInTheFramebuffer) {
    Scene scene(-10, 10, -10, 10, 80);
    REQUIRE_SCENE(scene);
    glDisable(GL_LIGHTING);
    const CToyMesh t = Piece();

    t.DrawCtrlPtsOfMs(false, 1.0, true);
    scene.Read();
    EXPECT_TRUE(Near(scene.Pixel(-8, 0), 128, 77, 26));   // (0.5, 0.3, 0.1)
    EXPECT_TRUE(gltest::IsBlack(scene.Pixel(0, 8)));      // the seam spline's end is not drawn
    EXPECT_TRUE(gltest::IsBlack(scene.Pixel(-4, 0)));

    // The list form: brown up to the first listed spline's points, blue after them.
    scene.Clear();
    t.DrawCtrlPtsOfMs(false, 1.0, Ints({0, 2}), Ints({}), true);
    scene.Read();
    EXPECT_TRUE(Near(scene.Pixel(-8, 8), 128, 77, 26));
    EXPECT_TRUE(Near(scene.Pixel(8, 8), 0, 0, 255));

    // The colour form: red in the low byte; spheres of radius 5 whatever the size; the colour in
    // force before comes back.
    scene.Clear();
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    t.DrawCtrlPtsOfMs(false, 0.1, 0x3366CCul, false);
    scene.Read();
    EXPECT_TRUE(Near(scene.Pixel(-8, -8), 0xCC, 0x66, 0x33));
    EXPECT_TRUE(Near(scene.Pixel(-8, -8 + 4.5), 0xCC, 0x66, 0x33));
    EXPECT_TRUE(gltest::IsBlack(scene.Pixel(-8, 0)));  // middle point: not drawn
    GLfloat now[4];
    glGetFloatv(GL_CURRENT_COLOR, now);
    EXPECT_FLOAT_EQ(now[0], 0.25f);
    EXPECT_FLOAT_EQ(now[1], 0.5f);
    EXPECT_FLOAT_EQ(now[2], 0.75f);
}

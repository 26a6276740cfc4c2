// Mesh drawing on a real offscreen context: pixels where the colour matters, primitive counts where
// the number of pieces does.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/draw/tests/GLTestScene.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/tests/MeshFixtures.h"

using gltest::Record;
using gltest::Scene;
using qorb::Pnt3;
using qorb::ZBaseMesh;

namespace {

constexpr unsigned long kRed = 0x0000FF;  // red in the lowest byte

// The unit square at z = 1 (faces 0 and 1, facing the viewer) in front of a triangle at z = 0
// (face 2) whose outline lies wholly behind the square.
ZBaseMesh SquareBeforeTriangle() {
    meshfix::Soup s = meshfix::TwoTriangles();
    for (Pnt3& p : s.pts) p.z = 1;
    const int b = int(s.pts.size());
    s.pts.push_back(Pnt3(0.2, 0.3, 0));
    s.pts.push_back(Pnt3(0.8, 0.3, 0));
    s.pts.push_back(Pnt3(0.5, 0.8, 0));
    s.tris.push_back({b, b + 1, b + 2});
    return meshfix::Build(s);
}

// Lighting as a view sets it up: the colour drives the material, one white light from the viewer.
void ViewLighting() {
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

} // namespace

TEST(MeshDraw, ShadedRedFaceGivesRedPixelsAndRestoresTheColour) {
    Scene scene(-0.5, 1.5, -0.5, 1.5);
    REQUIRE_SCENE(scene);
    ViewLighting();
    ZBaseMesh m = meshfix::Build(meshfix::TwoTriangles());
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    m.RenderShade(kRed, 2);
    scene.Read();
    const gltest::Rgba p = scene.Pixel(0.3, 0.3);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
    EXPECT_TRUE(gltest::IsBlack(scene.Pixel(1.2, 1.2)));

    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 0.1f);
    EXPECT_FLOAT_EQ(c[3], 0.4f);
    // What the style leaves behind.
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST(MeshDraw, InvisibleFacesAreNeitherShadedNorOutlined) {
    Scene scene(-0.5, 1.5, -0.5, 1.5);
    REQUIRE_SCENE(scene);
    ViewLighting();
    ZBaseMesh m = meshfix::Build(meshfix::TwoTriangles());
    m.GetF(0).GetVisible() = false;  // the lower left half

    m.RenderShade(kRed, 1);
    scene.Read();
    EXPECT_TRUE(gltest::IsBlack(scene.Pixel(0.2, 0.2)));
    EXPECT_TRUE(gltest::IsRed(scene.Pixel(0.8, 0.8)));

    scene.Clear();
    m.RenderWire(kRed, 1);
    scene.Read();
    EXPECT_EQ(scene.CountAround(0.0, 0.3, 2, gltest::IsRed), 0);  // the left edge belongs to face 0 only
    EXPECT_GT(scene.CountAround(1.0, 0.7, 2, gltest::IsRed), 0);  // the right edge to face 1

    // One visible face: one triangle in each pass, three lines in the outline.
    auto shade = Record([&] { m.RenderShade(kRed, 1); });
    EXPECT_EQ(shade.polygons.size(), 1u);
    auto wire = Record([&] { m.RenderWire(kRed, 1); });
    EXPECT_EQ(wire.polygons.size(), 1u);
    EXPECT_EQ(wire.lines.size(), 3u);
    auto data = Record([&] {
        glBegin(GL_TRIANGLES);
        m.RenderData();
        glEnd();
    });
    EXPECT_EQ(data.polygons.size(), 1u);
}

TEST(MeshDraw, WireframeHidesLinesBehindFaces) {
    Scene scene(-0.5, 1.5, -0.5, 1.5);
    REQUIRE_SCENE(scene);
    ViewLighting();
    ZBaseMesh m = SquareBeforeTriangle();
    glDepthFunc(GL_LESS);

    m.RenderWire(kRed, 1);
    scene.Read();
    // The square's own outline and diagonal show; the triangle's lower edge at y = 0.3 does not.
    EXPECT_GT(scene.CountAround(0.5, 0.0, 1, gltest::IsRed), 0);
    EXPECT_GT(scene.CountAround(0.5, 0.5, 1, gltest::IsRed), 0);
    EXPECT_EQ(scene.CountAround(0.35, 0.3, 2, gltest::IsRed), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // With the square hidden the same edge is drawn.
    m.GetF(0).GetVisible() = m.GetF(1).GetVisible() = false;
    scene.Clear();
    m.RenderWire(kRed, 1);
    scene.Read();
    EXPECT_GT(scene.CountAround(0.35, 0.3, 2, gltest::IsRed), 0);
    // Lines only: the inside of the triangle stays dark.
    EXPECT_TRUE(gltest::IsBlack(scene.Pixel(0.5, 0.5)));
}

TEST(MeshDraw, TransparentBlendsOnlyTheNearestSurface) {
    Scene scene(-0.5, 1.5, -0.5, 1.5);
    REQUIRE_SCENE(scene);
    ViewLighting();
    ZBaseMesh m = SquareBeforeTriangle();
    m.RenderTransparent(kRed, 1);
    scene.Read();
    // 0.6 red over black once (153); blending the triangle behind as well would give about 214.
    for (const gltest::Rgba& p : {scene.Pixel(0.5, 0.5), scene.Pixel(0.9, 0.9)}) {
        EXPECT_NEAR(p.r, 153, 2);
        EXPECT_EQ(p.g, 0);
        EXPECT_EQ(p.b, 0);
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
}

TEST(MeshDraw, FaceColourFromTheNormal) {
    ZBaseMesh m = meshfix::Build(meshfix::TwoTriangles(), false);
    m.GetF(0).Normal() = Pnt3(0, 0, -1);
    m.GetF(1).Normal() = Pnt3(0.6, 0.8, 0);
    m.SetFaceColor();
    const float expected[2][4] = {{0, 0, 0, 0}, {0.6f, 0.8f, 0, 0}};
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m.GetF(f).GetColor()[k], expected[f][k]) << f << " " << k;
}

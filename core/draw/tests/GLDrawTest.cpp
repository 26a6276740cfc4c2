/*
 * Checks the colour conversion against a table of reference values, and the drawing helpers
 * against what OpenGL produces. The drawing tests set up a scene first, then either capture the
 * emitted primitives with Record, which gives exact counts and window coordinates, or read back
 * pixels to judge thickness, fill and shape. Depth checks rely on the scene's eye z range of -100
 * to 100, in which a larger z gives a smaller window depth.
 */
#include "core/draw/GLDraw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/draw/tests/GLTestScene.h"

using gltest::Record;
using gltest::Scene;
using qorb::Pnt2;
using qorb::Pnt3;

namespace {

// Expected values from Python's colorsys.hls_to_rgb(h / 360, l, s).
struct HlsCase {
    float h, l, s;
    double r, g, b;
};
// The rows cover lightness on both sides of 0.5, where the formula for the high level changes, and
// hues whose shifted values wrap. With hue 260 red is read at 380, which wraps to 20: 0.2 + 0.6 *
// 20 / 60 = 0.4.
const HlsCase kColorsys[] = {
    {0, 0.5f, 1, 1.000000000, 0.000000000, 0.000000000},
    {120, 0.5f, 1, 0.000000000, 1.000000000, 0.000000000},
    {240, 0.5f, 1, 0.000000000, 0.000000000, 1.000000000},
    {30, 0.4f, 0.8f, 0.720000000, 0.400000000, 0.080000000},
    {75, 0.6f, 0.5f, 0.700000000, 0.800000000, 0.400000000},
    {150, 0.25f, 0.9f, 0.025000000, 0.475000000, 0.250000000},
    {200, 0.75f, 0.3f, 0.675000000, 0.775000000, 0.825000000},
    {260, 0.5f, 0.6f, 0.400000000, 0.200000000, 0.800000000},
    {300, 0.1f, 1, 0.200000000, 0.000000000, 0.200000000},
    {345, 0.9f, 0.7f, 0.970000000, 0.830000000, 0.865000000},
    {60, 0.5f, 1, 1.000000000, 1.000000000, 0.000000000},
    {180, 0.3f, 0.4f, 0.180000000, 0.420000000, 0.420000000},
    {359, 0.55f, 0.2f, 0.640000000, 0.460000000, 0.463000000},
    {10, 0.45f, 0.05f, 0.472500000, 0.435000000, 0.427500000},
    {100, 0.8f, 0.95f, 0.736666667, 0.990000000, 0.610000000},
    {220, 0.2f, 0.65f, 0.070000000, 0.156666667, 0.330000000},
};

} // namespace

TEST(ColourConversion, HlsMatchesColorsysForSaturatedColours) {
    for (const HlsCase& c : kColorsys) {
        // -1 lies outside the channel range, so an output left unwritten fails the comparison.
        float r = -1, g = -1, b = -1;
        ConvertHLS2RGB(c.h, c.l, c.s, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-6) << c.h << " " << c.l << " " << c.s;
        EXPECT_NEAR(g, c.g, 1e-6) << c.h << " " << c.l << " " << c.s;
        EXPECT_NEAR(b, c.b, 1e-6) << c.h << " " << c.l << " " << c.s;
    }
}

TEST(ColourConversion, ZeroSaturationIsGreyWhateverTheHue) {
    for (float h : {0.0f, 90.0f, 359.0f}) {
        float r = -1, g = -1, b = -1;
        ConvertHLS2RGB(h, 0.3f, 0, &r, &g, &b);
        // Exact equality holds because the grey branch copies l without any arithmetic.
        EXPECT_EQ(r, 0.3f) << h;
        EXPECT_EQ(g, 0.3f) << h;
        EXPECT_EQ(b, 0.3f) << h;
    }
}

TEST(ColourConversion, ValueWrapsTheHueOnce) {
    // 420 wraps to 60, where the curve has just reached hi (0.8); -30 wraps to 330, on the flat
    // part at lo (0.2).
    EXPECT_FLOAT_EQ(Value(0.2f, 0.8f, 420), Value(0.2f, 0.8f, 60));
    EXPECT_FLOAT_EQ(Value(0.2f, 0.8f, -30), Value(0.2f, 0.8f, 330));
    EXPECT_FLOAT_EQ(Value(0.2f, 0.8f, 30), 0.5f);   // rising edge
    EXPECT_FLOAT_EQ(Value(0.2f, 0.8f, 210), 0.5f);  // falling edge
}

TEST(DrawHelpers, LinesAreOnePrimitiveEach) {
    Scene scene(-2, 2, -2, 2);
    REQUIRE_SCENE(scene);
    auto three = Record([] { DrawLine(Pnt3(-1, -1, 0.5), Pnt3(1, 0.5, -0.5)); });
    ASSERT_EQ(three.lines.size(), 1u);
    // The expected point uses z = 0 although the line's ends lie at 0.5 and -0.5: depth must not
    // shift x or y in this view.
    EXPECT_NEAR(three.lines[0].a.x, scene.ToWindow(Pnt3(-1, -1, 0)).x, 1e-3);
    EXPECT_NEAR(three.lines[0].b.y, scene.ToWindow(Pnt3(1, 0.5, 0)).y, 1e-3);

    // The 2D form lies at z = 0: window depth 0.5 in this view.
    auto two = Record([] { DrawLine(Pnt2(-1, 1), Pnt2(1, -1)); });
    ASSERT_EQ(two.lines.size(), 1u);
    EXPECT_NEAR(two.lines[0].a.z, 0.5, 1e-6);
    EXPECT_NEAR(two.lines[0].b.z, 0.5, 1e-6);
}

TEST(DrawHelpers, RectDrawsThinAndRestoresTheLineWidth) {
    Scene scene(-2, 2, -2, 2);
    REQUIRE_SCENE(scene);
    glColor3f(1, 0, 0);
    // Any width other than 1 works here; with 1, a missing restore would go unnoticed.
    glLineWidth(3);
    DrawRect(Pnt3(0, 0, -7), 1.0);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);
    // A line drawn afterwards has the old width again.
    DrawLine(Pnt3(-1.5, -1.5, 0), Pnt3(1.5, -1.5, 0));
    scene.Read();

    // Thickness of a horizontal edge: the rows with red in one column.
    auto redRows = [&](double x, double y) {
        int rows = 0;
        // Nine rows around the expected one, so a line of width 3 is counted whole even if
        // rasterised slightly off centre.
        for (int r = scene.Row(y) - 4; r <= scene.Row(y) + 4; ++r)
            if (gltest::IsRed(scene.PixelXY(scene.Column(x), r))) ++rows;
        return rows;
    };
    EXPECT_EQ(redRows(0.3, 1.0), 1);    // the square's top edge, width 1
    EXPECT_EQ(redRows(0.3, -1.5), 3);   // the line after it, width 3
    EXPECT_TRUE(gltest::IsBlack(scene.Pixel(0.3, 0.3)));  // an outline, not a filled square

    // Four corners at z = 50, whatever the centre's z.
    auto rect = Record([] { DrawRect(Pnt3(0, 0, -7), 1.0); });
    // Four vertices give four lines because the loop adds the closing edge itself.
    ASSERT_EQ(rect.lines.size(), 4u);
    // Depth is (100 - 50) / 200 = 0.25; a square at the centre's z of -7 would give 0.535.
    for (const auto& l : rect.lines) EXPECT_NEAR(l.a.z, 0.25, 1e-6);  // eye z 50 of [-100, 100]
}

TEST(DrawHelpers, PointMarkersAreSpheresAndKeepTheMatrix) {
    Scene scene(-2, 2, -2, 2);
    REQUIRE_SCENE(scene);
    for (auto draw : {&DrawPoint, &DrawOnePt}) {
        // Without clearing, the second marker could pass on pixels left by the first.
        scene.Clear();
        glColor3f(1, 0, 0);
        draw(Pnt3(0.5, -0.5, 0), 0.5);
        GLdouble m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        // Elements 12 and 13 hold the x and y translation of the column-major matrix. A marker
        // that left its translation behind would show 0.5 and -0.5 here.
        EXPECT_EQ(m[12], 0.0);
        EXPECT_EQ(m[13], 0.0);
        scene.Read();
        EXPECT_TRUE(gltest::IsRed(scene.Pixel(0.5, -0.5)));
        // With radius 0.5, an offset of 0.35 is inside and 0.65 outside. The diagonal offset (0.4,
        // 0.4) is about 0.57 from the centre, so it is outside the disc but inside its bounding
        // square.
        EXPECT_TRUE(gltest::IsRed(scene.Pixel(0.5 + 0.35, -0.5)));
        EXPECT_TRUE(gltest::IsBlack(scene.Pixel(0.5 + 0.65, -0.5)));
        EXPECT_TRUE(gltest::IsBlack(scene.Pixel(0.5 + 0.4, -0.5 + 0.4)));  // round, not square
    }
    // The finer marker has more pieces.
    auto coarse = Record([] { DrawPoint(Pnt3(0, 0, 0), 0.5); });
    auto fine = Record([] { DrawOnePt(Pnt3(0, 0, 0), 0.5); });
    EXPECT_GT(fine.polygons.size(), coarse.polygons.size());
}

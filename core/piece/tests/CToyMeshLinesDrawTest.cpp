// Drawing of a piece's 2D lines on a real offscreen context: which lines, their colours, the dashes
// beside a seam boundary, and the OpenGL state left behind.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "PieceFixtures.h"
#include "core/draw/tests/GLTestScene.h"

using namespace qorb;
using namespace piece_fixtures;
using gltest::Rgba;
using gltest::Scene;

namespace {

// Line i runs along y = 8.25 + 10 i from x = 2 to 62, in two segments. Spline 0 is a seam-allowance
// spline (unless told otherwise), line 3 is marked orange, and line 4 has no spline.
CToyMesh FiveLines(int firstGenerateMode = 2) {
    CToyMesh t;
    for (int i = 0; i < 5; ++i) {
        const double y = 8.25 + 10 * i;
        CLineArray2D line;
        line.segments.push_back(Pnt4(2, y, 32, y));
        line.segments.push_back(Pnt4(32, y, 62, y));
        t.m_LineArr.push_back(line);
        if (i < 4)
            t.m_SplineVarray.push_back(Spline({Pnt3(2, y, 0), Pnt3(62, y, 0)}, 1, i == 0 ? firstGenerateMode : 0));
    }
    t.m_DiscreteFlags.push_back(0);
    t.m_DiscreteFlags.push_back(0);
    t.m_DiscreteFlags.push_back(0);
    t.m_DiscreteFlags.push_back(-1);
    return t;
}

struct Row {
    int lit = 0;
    Rgba colour{-1, -1, -1, -1};
};

// The pixels of line i's row that differ from the background, and the colour of the first one.
Row ReadRow(const Scene& s, int i, const Rgba& background) {
    Row r;
    const int row = s.Row(8.25 + 10 * i);
    for (int col = 3; col < 61; ++col) {
        const Rgba p = s.PixelXY(col, row);
        if (p.r == background.r && p.g == background.g && p.b == background.b) continue;
        if (r.lit++ == 0) r.colour = p;
    }
    return r;
}

void ExpectColour(const Rgba& p, int r, int g, int b) {
    EXPECT_NEAR(p.r, r, 1);
    EXPECT_NEAR(p.g, g, 1);
    EXPECT_NEAR(p.b, b, 1);
}

void ClearTo(float v) {
    glClearColor(v, v, v, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

cvector<int> One(int i) {
    cvector<int> v;
    v.push_back(i);
    return v;
}

}  // namespace

TEST(ToyMeshLinesDraw, FixedColoursAndWhichLines) {
    Scene scene(0, 64, 0, 64);
    REQUIRE_SCENE(scene);
    const CToyMesh t = FiveLines();
    const Rgba black{0, 0, 0, 255};
    glColor4f(0.3f, 0.4f, 0.5f, 0.75f);

    ClearTo(0);
    t.DrawDiscreteLines(false, false, cvector<int>(), cvector<int>());
    scene.Read();
    EXPECT_EQ(ReadRow(scene, 0, black).lit, 0) << "the seam-allowance line is left out";
    for (int i : {1, 2, 4}) {
        SCOPED_TRACE(i);
        const Row r = ReadRow(scene, i, black);
        EXPECT_EQ(r.lit, 58);
        ExpectColour(r.colour, 26, 26, 255);
    }
    ExpectColour(ReadRow(scene, 3, black).colour, 255, 128, 0);

    ClearTo(0);
    t.DrawDiscreteLines(true, true, One(1), One(4));
    scene.Read();
    ExpectColour(ReadRow(scene, 0, black).colour, 0, 153, 26);
    ExpectColour(ReadRow(scene, 1, black).colour, 255, 0, 26);
    ExpectColour(ReadRow(scene, 2, black).colour, 0, 153, 26);
    ExpectColour(ReadRow(scene, 3, black).colour, 255, 128, 0);
    ExpectColour(ReadRow(scene, 4, black).colour, 255, 0, 26);

    GLfloat now[4];
    glGetFloatv(GL_CURRENT_COLOR, now);
    EXPECT_FLOAT_EQ(now[0], 0.3f);
    EXPECT_FLOAT_EQ(now[1], 0.4f);
    EXPECT_FLOAT_EQ(now[2], 0.5f);
    EXPECT_FLOAT_EQ(now[3], 0.75f);

    // Two GL_LINES per drawn line, at z = 10.
    const gltest::Primitives p =
        gltest::Record([&] { t.DrawDiscreteLines(false, false, cvector<int>(), cvector<int>()); });
    ASSERT_EQ(p.lines.size(), 8u);
    for (const auto& l : p.lines) EXPECT_NEAR(l.a.z, scene.ToWindow(Pnt3(0, 0, 10)).z, 1e-6);
}

TEST(ToyMeshLinesDraw, GivenColourAndDashesBesideASeamBoundary) {
    Scene scene(0, 64, 0, 64);
    REQUIRE_SCENE(scene);
    const Rgba white{255, 255, 255, 255};
    const unsigned long colour = 0x00336699;  // red 0x99, green 0x66, blue 0x33

    const CToyMesh seam = FiveLines();
    ClearTo(1);
    seam.DrawDiscreteLines(true, true, One(2), cvector<int>(), colour);
    scene.Read();
    const Row solid = ReadRow(scene, 0, white);
    EXPECT_EQ(solid.lit, 58) << "the seam-allowance line itself is solid";
    ExpectColour(solid.colour, 153, 102, 51);
    ExpectColour(ReadRow(scene, 2, white).colour, 0, 0, 204);
    ExpectColour(ReadRow(scene, 3, white).colour, 255, 128, 0);
    for (int i : {1, 2, 3, 4}) {
        SCOPED_TRACE(i);
        const int lit = ReadRow(scene, i, white).lit;
        EXPECT_GE(lit, 27);  // pattern 0x3333: two pixels on, two off
        EXPECT_LE(lit, 31);
    }
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));

    ClearTo(1);
    seam.DrawDiscreteLines(false, false, cvector<int>(), cvector<int>(), colour);
    scene.Read();
    EXPECT_EQ(ReadRow(scene, 0, white).lit, 0);
    ExpectColour(ReadRow(scene, 1, white).colour, 0, 0, 0);

    // Without a seam boundary nothing is dashed.
    const CToyMesh plain = FiveLines(0);
    ClearTo(1);
    plain.DrawDiscreteLines(false, true, cvector<int>(), cvector<int>(), colour);
    scene.Read();
    for (int i : {0, 1, 2, 4}) {
        SCOPED_TRACE(i);
        const Row r = ReadRow(scene, i, white);
        EXPECT_EQ(r.lit, 58);
        ExpectColour(r.colour, 153, 102, 51);
    }
}

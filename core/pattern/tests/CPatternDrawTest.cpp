// Pattern pieces drawn in a real offscreen context: outline colours by pixel, primitives by feedback.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/draw/tests/GLTestScene.h"
#include "core/pattern/CPattern.h"

using gltest::Record;
using gltest::Scene;
using qorb::CPattern;
using qorb::Pnt3;
using qorb::Pnt4;

namespace {

// Draws pattern pieces into a small scene and checks them in two ways. Where colour matters, the
// scene is read back and pixels are tested; where shape matters, Record() collects the line
// primitives and the tests count them. Both need a current context, so each test creates its Scene
// before drawing.
CPattern Outline() {
    CPattern p;
    qorb::CLineArray2D l;
    l.segments.push_back(Pnt4(-20, 0, 20, 0));
    p.m_LineArr.push_back(l);
    return p;
}

// Black outlines would not show on a black background, hence the white fill.
void White(Scene&) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

TEST(CPatternDraw, OutlineColourAndStateLeftBehind) {
    Scene s(-32, 32, -32, 32);
    REQUIRE_SCENE(s);
    for (bool selected : {false, true}) {
        White(s);
        CPattern p = Outline();
        // Green is not the outline colour, which is black or, when selected, blue; it is the
        // current colour that DisplayPattern leaves behind.
        p.m_PencilColor = 0x00FF00;  // green
        p.SetSelectionStatus(selected);
        // Grey and width 3 differ from the values expected afterwards, so the state checks cannot
        // pass by accident.
        glColor3f(0.5f, 0.5f, 0.5f);
        glLineWidth(3);
        p.DisplayPattern(false);
        s.Read();
        const int want = selected ? 255 : 0;
        // The line crosses the origin, and testing for red 0 leaves out the white background.
        EXPECT_GT(s.CountAround(0, 0, 1, [&](const gltest::Rgba& px) { return px.r == 0 && px.g == 0 && px.b == want; }), 0);
        EXPECT_EQ(s.CountAround(0, 0, 1, [&](const gltest::Rgba& px) { return px.r == 0 && px.b != want; }), 0);
        GLfloat c[4], w;
        glGetFloatv(GL_CURRENT_COLOR, c);
        glGetFloatv(GL_LINE_WIDTH, &w);
        EXPECT_FLOAT_EQ(c[0], 0);
        EXPECT_FLOAT_EQ(c[1], 1);
        EXPECT_FLOAT_EQ(w, 1);
    }
}

TEST(CPatternDraw, ArrowsMarksNotchesAndButtonHoles) {
    Scene s(-64, 64, -64, 64);
    REQUIRE_SCENE(s);
    auto lines = [](const std::function<void()>& f) { return Record(f).lines.size(); };
    CPattern p;
    EXPECT_EQ(lines([&] { p.Show2DGrainLine(); }), 0u);
    qorb::C3DLine g;
    g.cpt[0] = Pnt3(0, 0, 0);
    g.cpt[1] = Pnt3(30, 0, 0);
    p.m_GLines2D.push_back(g);
    EXPECT_EQ(lines([&] { p.Show2DGrainLine(); }), 3u);
    p.m_ArrowStyle = 2;
    EXPECT_EQ(lines([&] { p.Show2DGrainLine(); }), 5u);

    qorb::CMarkPoint m;
    m.basePt2D = Pnt3(0, 0, 0);
    m.size = 10;
    EXPECT_EQ(lines([&] { p.ShowZPoint(m); }), 0u);
    m.show2D = true;
    EXPECT_EQ(lines([&] { p.ShowZPoint(m); }), 12u);

    qorb::CNotch3D n;
    n.faces[0] = 1;
    // One negative face index is enough to suppress the notch, and the line width of 4 stays
    // untouched. Index 0 counts as a valid face.
    n.faces[1] = -1;
    n.faces[2] = 2;
    n.shape = 2;
    glLineWidth(4);
    EXPECT_EQ(lines([&] { p.ShowOneNotch(n); }), 0u);
    GLfloat w;
    glGetFloatv(GL_LINE_WIDTH, &w);
    EXPECT_FLOAT_EQ(w, 4);
    n.faces[1] = 0;
    EXPECT_EQ(lines([&] { p.ShowOneNotch(n); }), 2u);

    qorb::_ButtonHole h;
    h.kind = 1;
    h.holeLength = 4;
    h.holeWidth = 2;
    h.step = Pnt3(5, 0, 0);
    p.m_ButtonHoles.push_back(h);
    EXPECT_EQ(lines([&] { p.ShowBtnHole(); }), 0u);
    p.m_ButtonHoles[0].count = 3;
    gltest::Primitives r = Record([&] { p.ShowBtnHole(); });
    ASSERT_EQ(r.lines.size(), 9u);
    // Slits 5 apart in world units.
    const double px = s.ToWindow(Pnt3(5, 0, 0)).x - s.ToWindow(Pnt3(0, 0, 0)).x;
    // Recorded coordinates are in window units, so the step of 5 is converted before comparing.
    EXPECT_NEAR(r.lines[3].a.x - r.lines[0].a.x, px, 1e-3);
    EXPECT_NEAR(r.lines[6].a.x - r.lines[0].a.x, 2 * px, 1e-3);
}

TEST(CPatternDraw, TwoDimensionalNotchIsRedTriangle) {
    Scene s(-32, 32, -32, 32);
    REQUIRE_SCENE(s);
    CPattern p;
    qorb::CNotch2D n;
    n.shape = 0;
    n.pts[0] = Pnt3(0, 10, 0);
    n.pts[1] = Pnt3(-10, -10, 0);
    n.pts[2] = Pnt3(10, -10, 0);
    p.m_Notch2D.push_back(n);
    p.Show2DNotch();
    s.Read();
    // At height 0.5 the triangle reaches 4.75 to either side, so this point lies well inside.
    EXPECT_TRUE(gltest::IsRed(s.Pixel(0.5, 0.5)));
    EXPECT_TRUE(gltest::IsBlack(s.Pixel(20, 20)));
}

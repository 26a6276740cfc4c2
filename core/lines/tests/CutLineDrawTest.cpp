// Drawing cut lines in a real offscreen context (what reaches the pipeline is read back in feedback
// mode), picking a drawn line with the selection buffer, and the point-to-line measures.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "core/draw/GLDraw.h"
#include "core/draw/tests/GLTestScene.h"
#include "core/lines/tests/CutLineFixtures.h"

using namespace cutfix;

namespace {

const Pnt3 kUp(0, 0, 1);  // the grid's normals point at the viewer

// The grid fills the 10 x 10 view, and Lines counts the line primitives that a draw call sends to
// the feedback buffer. H is cut from m in its initializer, so m must stay declared before it.
struct DrawScene {
    ZBaseMesh m = Grid();
    gltest::Scene scene{0, 10, 0, 10};
    C3DLine H = Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1);
    int Lines(const std::function<void()>& draw) { return int(gltest::Record(draw).lines.size()); }
};

}  // namespace

TEST(CutLineDraw, StretchesModesAndFacing) {
    DrawScene d;
    REQUIRE_SCENE(d.scene);
    C3DLine& H = d.H;
    // The edge points split the line between its two end points, so n of them give n + 1
    // stretches, each drawn as one line.
    const int all = int(H.ipts.size()) + 1;
    EXPECT_EQ(d.Lines([&] { H.Draw(&d.m, kUp, 0.1); }), all);
    EXPECT_EQ(d.Lines([&] { H.DrawOffByViewDir(&d.m, kUp, 0.1); }), all);
    EXPECT_EQ(d.Lines([&] { H.Draw(&d.m, 0.0); }), all);
    EXPECT_EQ(d.Lines([&] { H.Draw(&d.m, Pnt3(0, 0, -1), 0.1); }), 0);  // faces turned away

    // The lift moves every drawn point along the view direction.
    gltest::Primitives lifted = gltest::Record([&] { H.Draw(&d.m, kUp, 5.0); });
    // Feedback returns window coordinates, so the expected height 5 is projected as well before
    // the depths are compared.
    ASSERT_FALSE(lifted.lines.empty());
    EXPECT_NEAR(lifted.lines[0].a.z, d.scene.ToWindow(Pnt3(0, 0, 5)).z, 1e-4);

    H.SetMode(2);
    EXPECT_EQ(d.Lines([&] { H.Draw(&d.m, kUp, 0.1); H.Draw(&d.m, 0.0); H.DrawCpt(&d.m, kUp, 0.2f); }), 0);
    // Mode 1 draws the attached segments in place of the line, and falls back to the whole line
    // while there are none.
    H.SetMode(1);
    EXPECT_EQ(d.Lines([&] { H.Draw(&d.m, kUp, 0.1); }), all);  // nothing attached: the whole line
    qorb::cvector<qorb::_LineSegment> segs;
    segs.push_back({Pnt3(1, 5.3, 0), Pnt3(2, 5.3, 0), FaceOf(d.m, Pnt3(1.5, 5.3, 0))});
    segs.push_back({Pnt3(3, 5.3, 0), Pnt3(3.5, 5.3, 0), FaceOf(d.m, Pnt3(3.2, 5.3, 0))});
    H.AttachSegment(segs);
    EXPECT_EQ(d.Lines([&] { H.Draw(&d.m, kUp, 0.1); }), 2);

    // A stretch that starts on a border edge is not drawn.
    C3DLine border = d.H;
    // The copy of H brings mode 1 and its two segments along; mode 0 makes it draw its own
    // stretches again.
    border.SetMode(0);
    int edgeOnBorder = -1;
    for (int e = 0; e < d.m.GetESize() && edgeOnBorder == -1; ++e)
        if (d.m.GetE(e).GetAdjFCount() == 1) edgeOnBorder = e;
    // Only the edge id changes and the points stay, so just the last stretch, which starts at this
    // edge, is lost.
    border.edges[border.edges.size() - 1] = edgeOnBorder;
    EXPECT_EQ(d.Lines([&] { border.DrawOffByViewDir(&d.m, kUp, 0.1); }), all - 1);
}

TEST(CutLineDraw, OneEdgePointNeedsBothFacesFacing) {
    DrawScene d;
    REQUIRE_SCENE(d.scene);
    const C3DLine l = Section(d.m, Pnt3(3.2, 3.6, 0), Pnt3(3.2, 4.4, 0), 1);
    ASSERT_EQ(l.ipts.size(), 1u);
    EXPECT_EQ(d.Lines([&] { l.Draw(&d.m, kUp, 0.1); }), 2);
    // With a single edge point the two stretches stand or fall together on facing: one reversed
    // normal removes both. An invisible face takes away only its own stretch, and DrawOffByViewDir
    // draws even that one.
    d.m.GetF(l.cf[1]).Normal() = Pnt3(0, 0, -1);
    EXPECT_EQ(d.Lines([&] { l.Draw(&d.m, kUp, 0.1); }), 0);
    d.m.GetF(l.cf[1]).Normal() = kUp;
    d.m.GetF(l.cf[1]).GetVisible() = false;
    EXPECT_EQ(d.Lines([&] { l.Draw(&d.m, kUp, 0.1); }), 1);
    EXPECT_EQ(d.Lines([&] { l.DrawOffByViewDir(&d.m, kUp, 0.1); }), 2);
}

TEST(CutLineDraw, LevelKeepsOneSide) {
    DrawScene d;
    REQUIRE_SCENE(d.scene);
    // The line runs along y, so the level at y = 5 cuts it in two: side 0 keeps the part below,
    // side 1 the part above, and another side draws nothing.
    const C3DLine V = Section(d.m, Pnt3(4.7, 0.5, 0), Pnt3(4.7, 9.5, 0), 2);
    for (int side = 0; side < 2; ++side) {
        gltest::Primitives p = gltest::Record([&] { V.Draw(&d.m, kUp, 5.0, side, 0.0); });
        ASSERT_FALSE(p.lines.empty());
        const double level = d.scene.ToWindow(Pnt3(0, 5.0, 0)).y;
        for (const auto& s : p.lines) {
            if (side == 0) {
                EXPECT_LE(std::max(s.a.y, s.b.y), level + 1e-3);
            } else {
                EXPECT_GE(std::min(s.a.y, s.b.y), level - 1e-3);
            }
        }
    }
    EXPECT_EQ(d.Lines([&] { V.Draw(&d.m, kUp, 5.0, 2, 0.0); }), 0);

    // ay and by go in, ay2 and by2 are expected back. A rejected segment keeps its values; a kept
    // one has the end beyond the level moved onto it. For {4, 2, 3, 1} the upper side is wanted,
    // so 4 stays and 2 rises to 3.
    struct Case {
        double ay, by, level;
        int side;
        bool drawn;
        double ay2, by2;
    } cases[] = {
        {1, 2, 3, 0, true, 1, 2},    // wholly below, kept as it is
        {4, 5, 3, 0, false, 4, 5},   // wholly above
        {4, 2, 3, 0, true, 3, 2},    // the end above moves onto the level
        {2, 4, 3, 0, true, 2, 3},
        {4, 2, 3, 1, true, 4, 3},
        {4, 5, 3, 1, true, 4, 5},
        {1, 2, 3, 1, false, 1, 2},
        {1, 2, 3, 7, false, 1, 2},
    };
    for (const Case& c : cases) {
        Pnt3 a(0, c.ay, 0), b(1, c.by, 0);
        EXPECT_EQ(V.CheckUpperOrLowerYValOfOneCLine(a, b, c.level, c.side), c.drawn) << &c - cases;
        EXPECT_EQ(a.y, c.ay2);
        EXPECT_EQ(b.y, c.by2);
    }
}

TEST(CutLineDraw, ControlPoints) {
    DrawScene d;
    REQUIRE_SCENE(d.scene);
    C3DLine& H = d.H;
    // The polygons of one point serve as the unit, so the counts below hold for any tessellation;
    // the check that it is above 0 keeps them from passing on empty drawings.
    const int one = int(gltest::Record([&] { DrawPoint(Pnt3(5, 5, 0), 0.2); }).polygons.size());
    ASSERT_GT(one, 0);
    EXPECT_EQ(gltest::Record([&] { H.DrawCpt(&d.m, kUp, 0.2f); }).polygons.size(), size_t(2 * one));
    H.SetMode(1);
    qorb::cvector<qorb::_LineSegment> segs;
    // In mode 1 an end point is drawn only if an attached segment reaches it, so the end point of
    // H is left out here.
    segs.push_back({H.cpt[0], H.ipts[0], H.cf[0]});  // starts at the start point only
    H.AttachSegment(segs);
    EXPECT_EQ(gltest::Record([&] { H.DrawCpt(&d.m, kUp, 0.2f); }).polygons.size(), size_t(one));
    H.SetMode(0);
    // The lowest byte is red. The end point is drawn last, so its green is what remains as the
    // current colour.
    H.DrawCpt(&d.m, kUp, 0x0000FFul, 0x00FF00ul, 0.2f);  // red start, green end
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 0);
    EXPECT_FLOAT_EQ(c[1], 1);
    EXPECT_FLOAT_EQ(c[2], 0);
}

TEST(CutLineDraw, PickedWithTheSelectionBuffer) {
    DrawScene d;
    REQUIRE_SCENE(d.scene);
    auto hits = [&](double x, double y) {
        GLuint buf[64];
        // The buffer has to be set before entering GL_SELECT, and a name must be on the stack
        // before glLoadName can replace it.
        glSelectBuffer(64, buf);
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        const Pnt3 w = d.scene.ToWindow(Pnt3(x, y, 0));
        // The pick matrix has to come before the projection: it narrows the view to 3 x 3 pixels
        // around the point, so only what is drawn there makes a hit.
        gluPickMatrix(w.x, w.y, 3, 3, vp);
        glOrtho(0, 10, 0, 10, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadName(7);
        d.H.Draw(&d.m, kUp, 0.1);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        // Leaving selection mode returns the number of hits, or -1 if the buffer overflowed. A hit
        // record holds the name count, two depths and then the names, so buf[3] is the first name.
        // No hit gives -1 and an overflow 0, both distinct from the name 7.
        const GLint n = glRenderMode(GL_RENDER);
        return n > 0 ? int(buf[3]) : -n - 1;
    };
    EXPECT_EQ(hits(3.3, 5.3), 7);
    EXPECT_EQ(hits(3.3, 7.0), -1);
}

TEST(CutLineDraw, MeasuresAgainstThePolyline) {
    ZBaseMesh m = Grid();
    const C3DLine H = Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1);
    EXPECT_TRUE(H.IsPtIn(Pnt3(3.3, 5.31, 0), 0.02));
    EXPECT_FALSE(H.IsPtIn(Pnt3(3.3, 5.4, 0), 0.02));
    EXPECT_FALSE(H.IsPtIn(Pnt3(9.8, 5.3, 0), 0.02));  // beyond the end
    EXPECT_NEAR(H.GetMinDisFromPoint(Pnt3(3.3, 6.3, 0)), 1.0, 1e-9);
    const C3DLine one = linefix::Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 0);
    EXPECT_NEAR(one.GetMinDisFromPoint(Pnt3(2, 1, 0)), std::sqrt(2.0), 1e-12);  // clamped to the end
    double len = -1;
    EXPECT_TRUE(H.GetLengthByPoint(Pnt3(6.05, 5.3, 0), len));
    // Measured along the line from its start at x = 0.5: 6.05 - 0.5 = 5.55.
    EXPECT_NEAR(len, 5.55, 1e-9);

    C3DLine r = H;
    // Equality ignores direction, so the reversed copy still matches; one inner point shifted by
    // 0.01 then exceeds the tolerance of 0.001.
    r.ReverseCline();
    EXPECT_TRUE(H.Equals(r, 1e-9));
    EXPECT_TRUE(H.Equals(H, 1e-9));
    r.ipts[2].y += 0.01;
    EXPECT_FALSE(H.Equals(r, 1e-3));
}

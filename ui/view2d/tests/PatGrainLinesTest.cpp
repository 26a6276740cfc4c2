// Grain lines on the pieces of the sample design in a real offscreen 2D view: an arrow grabbed at its
// middle follows the cursor with both ends by the same step as one undo step (code 11); refusals;
// dragging a piece's first arrow leaves it the only one;
// the arrows drawn with barbs 15 degrees off the shaft at one or both ends; a piece with two 2D grain
// lines and the trailing work slot show none; each of the sample's own arrows drawn and dragged.
#include <GL/gl.h>

#include <cmath>

#include "PatItemsFixture.h"
#include "platform/ui/IdleFrame.h"
#include "ui/edit3d/ModelEditEngine.h"

using view2dtest::PatItems;

namespace {

class PatGrain : public PatItems {
protected:
    // An arrow on piece i from a to b as the piece builds arrows.
    qorb::CGline& AddArrow(int i, const qorb::Pnt3& a, const qorb::Pnt3& b) {
        qorb::CToyMesh& p = Piece(i);
        qorb::CGline g;
        g.headPlacement = 0;
        p.CreateOneArrow2D(a, b, 0, g.seg2D);
        p.m_Arrows.push_back(g);
        return p.m_Arrows[p.m_Arrows.size() - 1];
    }
    template <class F>
    view2dtest::Frame DrawOnly(F f) {
        platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
        Cgl& gl = w.view->GetGL();
        gl.BeginScene();
        w.view->SetProjection();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        f();
        glFinish();
        view2dtest::Frame fr{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
        gl.EndScene();
        return fr;
    }
    // Whether a pixel within one of the window point of p is not white.
    static bool Inked(const view2dtest::Frame& f, CPoint s) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (f.At(s.x + dx, s.y + dy) != 0xFFFFFFu) return true;
        return false;
    }
};

TEST_F(PatGrain, AnArrowGrabbedAtItsMiddleFollowsTheCursorWithBothEndsAsOneStep) {
    CPatView& v = *w.view;
    const double px = PerPixel();
    Piece(0).m_Arrows.clear();
    // The arrow's middle lies away from the lines: a press near a control point would grab it first.
    const qorb::Pnt3 mid = AwayFromLines(0);
    const qorb::Pnt3 c = mid - qorb::Pnt3(50 * px, 20 * px, 0);
    AddArrow(0, c, c + qorb::Pnt3(100 * px, 40 * px, 0));
    M().SetSelUnwrappedMeshIdx(0);
    EditPiece(0);
    const CPoint at = At(mid);
    // Hidden grain lines or Alt: no grab.
    v.show3DGrainLines = false;
    EXPECT_FALSE(v.Adjust3DGLnOnLBDown(at));
    v.show3DGrainLines = true;
    EXPECT_FALSE(v.Adjust3DGLnOnLBDown(At(c + qorb::Pnt3(0, 60 * px, 0)))) << "beside the arrow";
    ASSERT_TRUE(v.Adjust3DGLnOnLBDown(at));
    EXPECT_EQ(v.sel3DGrainLine[0], 0);
    EXPECT_EQ(v.sel3DGrainLine[1], 2);
    EXPECT_EQ(v.sel3DGrainLine[2], 0);
    EXPECT_NEAR(v.arrowGrabParam, 0.5, 0.02);
    v.Adjust3DGLnOnRBDown(at);
    v.arrowGrabParam = 0.0;
    const int depth = w.History().GetUndoDepth();
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(at.x, at.y), Qt::LeftButton);
    // The press of the default selection grabs the arrow as a whole at its middle.
    EXPECT_TRUE(v.selCtrlIndices.empty());
    EXPECT_EQ(v.sel3DGrainLine[0], 0);
    ASSERT_EQ(v.sel3DGrainLine[1], 2);
    EXPECT_EQ(v.sel3DGrainLine[2], 0);
    EXPECT_NEAR(v.arrowGrabParam, 0.5, 0.02);
    qorb::CGline& g = Piece(0).m_Arrows[0];
    const qorb::Pnt3 a0 = g.seg2D[0], b0 = g.seg2D[1];
    ASSERT_TRUE(E().MoveGrainLine(at, &Piece(0), g, 0.5));
    const qorb::Pnt3 a1 = g.seg2D[0], b1 = g.seg2D[1];
    // The middle lands on the cursor: length and direction kept.
    const qorb::Pnt3 cur = ModelOf(at);
    EXPECT_NEAR((a1.x + b1.x) / 2, cur.x, 1e-9);
    EXPECT_NEAR((a1.y + b1.y) / 2, cur.y, 1e-9);
    EXPECT_NEAR(std::hypot(b1.x - a1.x, b1.y - a1.y), std::hypot(b0.x - a0.x, b0.y - a0.y), 1e-9);
    // Ten pixels to the right: both ends move by the same step.
    const CPoint to(at.x + 10, at.y);
    ASSERT_TRUE(E().MoveGrainLine(to, &Piece(0), g, 0.5));
    const qorb::Pnt3 d = ModelOf(to) - ModelOf(at);
    EXPECT_NEAR(g.seg2D[0].x - a1.x, d.x, 1e-9);
    EXPECT_NEAR(g.seg2D[1].x - b1.x, d.x, 1e-9);
    EXPECT_NEAR(g.seg2D[0].y, a1.y, 1e-9);
    EXPECT_NEAR(g.seg2D[1].y, b1.y, 1e-9);
    // A real move of the held button: the grabbed point lands on the cursor, both ends by one step.
    const qorb::Pnt3 a2 = g.seg2D[0], b2 = g.seg2D[1];
    const CPoint to2(to.x + 12, to.y - 6);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(to2.x, to2.y), Qt::LeftButton);
    const qorb::Pnt3 cur2 = ModelOf(to2);
    const double t = v.arrowGrabParam;
    EXPECT_NEAR(g.seg2D[0].x + t * (g.seg2D[1].x - g.seg2D[0].x), cur2.x, 1e-9);
    EXPECT_NEAR(g.seg2D[0].y + t * (g.seg2D[1].y - g.seg2D[0].y), cur2.y, 1e-9);
    EXPECT_NEAR(g.seg2D[0].x - a2.x, g.seg2D[1].x - b2.x, 1e-9);
    EXPECT_NEAR(g.seg2D[0].y - a2.y, g.seg2D[1].y - b2.y, 1e-9);
    EXPECT_GT(g.seg2D[0].x - a2.x, 0.0);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(to2.x, to2.y));
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], 11);
    EXPECT_TRUE(w.StagingEmpty());
    w.modelView->GetEditEngine().UnDo();
    EXPECT_EQ(Piece(0).m_Arrows[0].seg2D[0].x, a0.x);
    EXPECT_EQ(Piece(0).m_Arrows[0].seg2D[1].y, b0.y);
    // The right button lets go.
    v.Adjust3DGLnOnRBDown(to);
    EXPECT_EQ(v.sel3DGrainLine[2], -1);
    // Refusals: no piece, no arrows, an arrow of no length.
    EXPECT_FALSE(E().MoveGrainLine(to, nullptr, g, 0.5));
    qorb::CGline flat;
    flat.seg2D.push_back(c);
    flat.seg2D.push_back(c);
    EXPECT_FALSE(E().MoveGrainLine(to, &Piece(0), flat, 0.5));
    Piece(1).m_Arrows.clear();
    EXPECT_FALSE(E().MoveGrainLine(to, &Piece(1), g, 0.5));
}

TEST_F(PatGrain, DraggingThePiecesFirstArrowLeavesItAloneAndOneUndoBringsTheOthersBack) {
    CPatView& v = *w.view;
    const double px = PerPixel();
    const qorb::Pnt3 mid = AwayFromLines(0);
    EditPiece(0);
    const QPoint at = Q(mid), to(at.x() + 15, at.y() + 8);
    for (int grabbed : {0, 2}) {
        SCOPED_TRACE(grabbed);
        Piece(0).m_Arrows.clear();
        // Four arrows 40 pixels apart, the grabbed one through the press point.
        for (int k = 0, other = 1; k < 4; ++k) {
            const double dy = k == grabbed ? 0.0 : 40 * px * other++;
            AddArrow(0, mid + qorb::Pnt3(-50 * px, dy, 0), mid + qorb::Pnt3(50 * px, dy, 0));
        }
        const qorb::cvector<qorb::Pnt3> before = Piece(0).m_Arrows[unsigned(grabbed)].seg2D;
        const int depth = w.History().GetUndoDepth();
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
        ASSERT_EQ(v.sel3DGrainLine[2], grabbed);
        w.Mouse(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
        ASSERT_EQ(Piece(0).m_Arrows.size(), grabbed == 0 ? 1u : 4u);
        const qorb::CGline& moved = Piece(0).m_Arrows[grabbed == 0 ? 0u : unsigned(grabbed)];
        EXPECT_NEAR(moved.seg2D[0].y - before[0].y, ModelOf(CPoint(to.x(), to.y())).y - ModelOf(CPoint(at.x(), at.y())).y,
                    1.01 * px);
        EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
        const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0], 11);
        EXPECT_TRUE(w.StagingEmpty());
        w.modelView->GetEditEngine().UnDo();
        ASSERT_EQ(Piece(0).m_Arrows.size(), 4u);
        EXPECT_EQ(Piece(0).m_Arrows[unsigned(grabbed)].seg2D[0].x, before[0].x);
        EXPECT_EQ(Piece(0).m_Arrows[unsigned(grabbed)].seg2D[1].y, before[1].y);
    }
}

TEST_F(PatGrain, EachPiecesOwnArrowIsDrawnAndFollowsADragAsOneStep) {
    CPatView& v = *w.view;
    int dragged = 0;
    for (int i = 0; i < Pieces(); ++i) {
        qorb::CToyMesh& p = Piece(i);
        if (p.m_Arrows.empty() || p.m_Arrows[0].seg2D.size() < 2) continue;
        SCOPED_TRACE(i);
        const qorb::cvector<qorb::Pnt3> before = p.m_Arrows[0].seg2D;
        const size_t arrows = p.m_Arrows.size();
        // The piece fills the window: on the small ears the arrow lies pixels from the other items.
        const qorb::Pnt4 box = p.ComputeBoundingBox2D(true, true);
        v.ZoomInRegion(qorb::Pnt3(box.x, box.y, 0), qorb::Pnt3(box.z, box.w, 0));
        // Drawn: the middle of the sample's shaft is inked, and nothing when the grain lines are hidden.
        const qorb::Pnt3 mid = (before[0] + before[1]) * 0.5;
        EXPECT_TRUE(Inked(DrawOnly([&] { v.Show3DGrainLine(&p); }), At(mid)));
        // Grabbed at the middle of its shaft by the default selection's press, and dragged.
        M().SetSelUnwrappedMeshIdx(i);
        EditPiece(i);
        const QPoint at = Q(mid), to = at + QPoint(14, -9);
        const int depth = w.History().GetUndoDepth();
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
        ASSERT_EQ(v.sel3DGrainLine[0], i);
        ASSERT_EQ(v.sel3DGrainLine[2], 0);
        w.Mouse(QEvent::MouseMove, Qt::NoButton, at + QPoint(5, 0), Qt::LeftButton);
        w.Mouse(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
        ASSERT_EQ(p.m_Arrows.size(), 1u) << "the first arrow dragged is the piece's only one";
        const qorb::cvector<qorb::Pnt3>& now = p.m_Arrows[0].seg2D;
        // Both ends by one step; the grabbed point on the cursor.
        EXPECT_NEAR(now[0].x - before[0].x, now[1].x - before[1].x, 1e-9);
        EXPECT_NEAR(now[0].y - before[0].y, now[1].y - before[1].y, 1e-9);
        const double t = v.arrowGrabParam;
        const qorb::Pnt3 cursor = ModelOf(CPoint(to.x(), to.y()));
        EXPECT_NEAR(now[0].x + t * (now[1].x - now[0].x), cursor.x, 1e-9);
        EXPECT_NEAR(now[0].y + t * (now[1].y - now[0].y), cursor.y, 1e-9);
        EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
        const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0], 11);
        w.modelView->GetEditEngine().UnDo();
        ASSERT_EQ(p.m_Arrows.size(), arrows);
        for (unsigned k = 0; k < before.size(); ++k) {
            EXPECT_EQ(p.m_Arrows[0].seg2D[k].x, before[k].x) << k;
            EXPECT_EQ(p.m_Arrows[0].seg2D[k].y, before[k].y) << k;
        }
        ++dragged;
    }
    EXPECT_GE(dragged, 4) << "the sample's pieces carry their grain arrows";
}

TEST_F(PatGrain, ArrowsHaveBarbsFifteenDegreesOffAtOneOrBothEnds) {
    CPatView& v = *w.view;
    const double px = PerPixel();
    const qorb::Pnt3 c = Middle(0);
    for (int i = 0; i < M().GetUnwrappedMeshSize(); ++i) {
        Piece(i).m_GLines2D.clear();
        Piece(i).m_Arrows.clear();
    }
    qorb::CToyMesh& p = Piece(0);
    p.m_ArrowLen = 20 * px;
    qorb::C3DLine line;
    line.cpt[0] = c;
    line.cpt[1] = c + qorb::Pnt3(120 * px, 0, 0);
    p.m_GLines2D.push_back(line);
    // At the end: barbs back toward the start at +-15 degrees; a point 15 px along one.
    const double k = 15 * px;
    const qorb::Pnt3 end = line.cpt[1];
    const qorb::Pnt3 barb = end + qorb::Pnt3(-k * std::cos(0.2617993877991494), k * std::sin(0.2617993877991494), 0);
    const qorb::Pnt3 startBarb = c + qorb::Pnt3(k * std::cos(0.2617993877991494), k * std::sin(0.2617993877991494), 0);
    const qorb::Pnt3 offBarb = end + qorb::Pnt3(-k * std::cos(0.6), k * std::sin(0.6), 0);
    p.m_GrainMode = 1;
    view2dtest::Frame f = DrawOnly([&] { v.Show2DGrainLine(); });
    EXPECT_TRUE(Inked(f, At(c + qorb::Pnt3(60 * px, 0, 0)))) << "the shaft";
    EXPECT_TRUE(Inked(f, At(barb)));
    EXPECT_FALSE(Inked(f, At(offBarb))) << "34 degrees off is beside the barbs";
    EXPECT_FALSE(Inked(f, At(startBarb))) << "one head only";
    p.m_GrainMode = 2;
    f = DrawOnly([&] { v.Show2DGrainLine(); });
    EXPECT_TRUE(Inked(f, At(startBarb))) << "both heads";
    // Two 2D grain lines: neither shows.
    p.m_GLines2D.push_back(line);
    f = DrawOnly([&] { v.Show2DGrainLine(); });
    EXPECT_FALSE(Inked(f, At(c + qorb::Pnt3(60 * px, 0, 0))));
    p.m_GLines2D.clear();
    // The arrows from the 3D model show on the piece drawn, and only there; the last entry of the
    // list is never drawn.
    AddArrow(0, c, c + qorb::Pnt3(120 * px, 0, 0));
    f = DrawOnly([&] { v.Show3DGrainLine(&p); });
    EXPECT_TRUE(Inked(f, At(c + qorb::Pnt3(60 * px, 0, 0))));
    EXPECT_TRUE(Inked(f, At(startBarb))) << "style 2";
    f = DrawOnly([&] { v.Show3DGrainLine(nullptr); });
    EXPECT_FALSE(Inked(f, At(c + qorb::Pnt3(60 * px, 0, 0)))) << "no piece, no arrow";
    p.m_Arrows.clear();
    qorb::CToyMesh& slot = *M().GetUnwrappedMesh(M().GetUnwrappedMeshSize() - 1);
    slot.m_bVisible = slot.m_bShow = true;
    slot.m_ArrowLen = p.m_ArrowLen;
    qorb::CGline g;
    slot.CreateOneArrow2D(c, c + qorb::Pnt3(120 * px, 0, 0), 0, g.seg2D);
    slot.m_Arrows.push_back(g);
    slot.m_GLines2D.push_back(line);
    f = DrawOnly([&] {
        v.Show3DGrainLine(nullptr);
        v.Show2DGrainLine();
    });
    EXPECT_FALSE(Inked(f, At(c + qorb::Pnt3(60 * px, 0, 0)))) << "the work slot";
}

} // namespace

// Points, pencil lines and feature lines on the pieces of the sample design in a real offscreen 2D
// view, driven by real Qt events: the point pick (exact cursor, nearest of overlapping discs,
// refusals); the point tool with and without a snap and its undo (code 15); the drag threshold and
// the drag's one step (17); four arrow presses from the first press's origin, a held key as one step;
// deleting (16); the current pencil line's colour and the drawn points by pixels; the feature-line
// segment drag and its drawing; the selected mark's split lengths read back by PIL.
#include <GL/gl.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PatItemsFixture.h"
#include "PilText.h"
#include "platform/ui/IdleFrame.h"
#include "render/TextAgent.h"
#include "ui/edit3d/ModelEditEngine.h"

using view2dtest::PatItems;

namespace {

// Within 8 units in each channel.
bool Close(std::uint32_t a, std::uint32_t b) {
    for (int sh : {0, 8, 16})
        if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > 8) return false;
    return true;
}

class PatPoints : public PatItems {
protected:
    void Click(QPoint at) {
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    int LastCode() {
        const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
        return codes.size() == 1 ? codes[0] : -100;
    }
    int shots = 0;
    void Undo() { w.modelView->GetEditEngine().UnDo(); }
    void Redo() { w.modelView->GetEditEngine().ReDo(); }
    // Draws only f into a cleared white frame of the view and reads it back.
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
        glDisable(GL_TEXTURE_2D);
        f();
        glFinish();
        view2dtest::Frame fr{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
        gl.EndScene();
        if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
            std::vector<std::uint8_t> shot = fr.px;
            for (size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;
            QImage(shot.data(), fr.w, fr.h, QImage::Format_RGBA8888)
                .save(QString::fromStdString(std::string(dir) + "/" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                             std::to_string(++shots) + ".png"));
        }
        return fr;
    }
};

TEST_F(PatPoints, PickPointTakesTheDiscUnderTheCursorAndTheNearerOfTwo) {
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 c = Middle(0);
    const double px = PerPixel();
    p.m_MarkPts.clear();
    EXPECT_EQ(E().PickPoint(At(c), &p), -1) << "no points";
    // Two discs of radius 10 pixels, centres 6 pixels apart on either side of the cursor's spot.
    p.m_MarkPts.push_back(PointAt(c + qorb::Pnt3(-4 * px, 0, 0), 10 * px));
    p.m_MarkPts.push_back(PointAt(c + qorb::Pnt3(2 * px, 0, 0), 10 * px));
    const CPoint at = At(c);
    EXPECT_EQ(E().PickPoint(at, &p), 1) << "both discs hit: the centre 2 px away wins over the one 4 px away";
    EXPECT_EQ(E().PickPoint(At(c + qorb::Pnt3(-12 * px, 0, 0)), &p), 0) << "only the first disc";
    EXPECT_EQ(E().PickPoint(At(c + qorb::Pnt3(0, 30 * px, 0)), &p), -1) << "beside both";
    EXPECT_EQ(E().PickPoint(at, nullptr), -1);
    // A hidden layer hides its points from the pick.
    qorb::cvector<bool> shown = M().GetIsLayerShowArray();
    const int layer = p.GetUnwrappedMeshLayerId();
    ASSERT_GE(layer, 0);
    if (int(shown.size()) <= layer) shown.resize(layer + 1, true);
    shown[layer] = false;
    M().SetIsLayerShowArray(&shown);
    EXPECT_EQ(E().PickPoint(at, &p), -1);
}

TEST_F(PatPoints, ThePointToolPlacesAPointAtTheClickOrTheSnapPointAsOneUndoStep) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    p.m_MarkPts.clear();
    v.currentMeshId = 0;
    v.toolMode = 15;
    const int depth = w.History().GetUndoDepth(), lastId = w.modelView->m_nLastMarkId;
    const QPoint at = Q(Middle(0));
    Click(at);
    ASSERT_EQ(p.m_MarkPts.size(), 1u);
    const qorb::CMarkPoint& m = p.m_MarkPts[0];
    const qorb::Pnt3 cursor = ModelOf(CPoint(at.x(), at.y()));
    EXPECT_NEAR(m.basePt2D.x, cursor.x, 1e-9);
    EXPECT_NEAR(m.basePt2D.y, cursor.y, 1e-9);
    EXPECT_EQ(m.basePt2D.z, 0.0);
    EXPECT_EQ(m.kind, 1);
    EXPECT_DOUBLE_EQ(m.size, 2.0 / (1.0 * 0.1));  // the document's size over its two length factors
    EXPECT_EQ(m.face, -1);
    EXPECT_EQ(m.bary.x, 1.0);
    EXPECT_TRUE(m.show2D);
    EXPECT_FALSE(m.show3D);
    EXPECT_EQ(m.number, lastId + 1);
    EXPECT_EQ(w.modelView->m_nLastMarkId, lastId + 1);
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCode(), 15);
    EXPECT_TRUE(w.StagingEmpty());
    // With the preview's snap the point lands on the snap point, flat.
    v.snapFlag = true;
    v.snapPoint = Middle(1) + qorb::Pnt3(0.25, -0.5, 7.0);
    Click(at);
    ASSERT_EQ(p.m_MarkPts.size(), 2u);
    EXPECT_EQ(p.m_MarkPts[1].basePt2D.x, v.snapPoint.x);
    EXPECT_EQ(p.m_MarkPts[1].basePt2D.y, v.snapPoint.y);
    EXPECT_EQ(p.m_MarkPts[1].basePt2D.z, 0.0);
    v.snapFlag = false;
    Undo();
    EXPECT_EQ(p.m_MarkPts.size(), 1u);
    Undo();
    EXPECT_TRUE(p.m_MarkPts.empty());
    Redo();
    ASSERT_EQ(p.m_MarkPts.size(), 1u);
    EXPECT_NEAR(p.m_MarkPts[0].basePt2D.x, cursor.x, 1e-9);
    // Without a current piece the click adds nothing and records nothing.
    v.currentMeshId = -1;
    const int d2 = w.History().GetUndoDepth();
    Click(at);
    EXPECT_EQ(p.m_MarkPts.size(), 1u);
    EXPECT_EQ(w.History().GetUndoDepth(), d2);
}

TEST_F(PatPoints, ADragMovesThePointFromFourPixelsOnAndIsOneStep) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    // Away from the lines: a press near a control point would grab it first, and the point would
    // snap onto the line.
    const qorb::Pnt3 c = AwayFromLines(0);
    p.m_MarkPts.clear();
    p.m_MarkPts.push_back(PointAt(c, 5 * PerPixel()));
    EditPiece(0);
    const int depth = w.History().GetUndoDepth();
    const QPoint at = Q(c);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
    // The press of the default selection picks the point.
    ASSERT_EQ(w.doc.State().m_nSelMark, 0);
    EXPECT_EQ(v.currentMeshId, 0);
    EXPECT_TRUE(v.selCtrlIndices.empty());
    // The drag of the default selection reaches the point's step while the button is down.
    EXPECT_FALSE(v.MoveExPointOnMouseMove(CPoint(at.x() + 2, at.y() + 1)));
    EXPECT_EQ(p.m_MarkPts[0].basePt2D.x, c.x) << "3 pixels move nothing";
    EXPECT_TRUE(v.MoveExPointOnMouseMove(CPoint(at.x() + 3, at.y() + 1)));
    const qorb::Pnt3 moved = ModelOf(CPoint(at.x() + 3, at.y() + 1));
    EXPECT_NEAR(p.m_MarkPts[0].basePt2D.x, moved.x, 1e-9);
    EXPECT_NEAR(p.m_MarkPts[0].basePt2D.y, moved.y, 1e-9);
    EXPECT_TRUE(v.MoveExPointOnMouseMove(CPoint(at.x() + 20, at.y())));
    // A real move of the held button goes the same way.
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(at.x() + 25, at.y() - 5), Qt::LeftButton);
    const qorb::Pnt3 last = ModelOf(CPoint(at.x() + 25, at.y() - 5));
    EXPECT_NEAR(p.m_MarkPts[0].basePt2D.x, last.x, 1e-9);
    EXPECT_NEAR(p.m_MarkPts[0].basePt2D.y, last.y, 1e-9);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(at.x() + 25, at.y() - 5));
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCode(), 17);
    EXPECT_TRUE(w.StagingEmpty());
    Undo();
    EXPECT_EQ(p.m_MarkPts[0].basePt2D.x, c.x);
    EXPECT_EQ(p.m_MarkPts[0].basePt2D.y, c.y);
    // No selected point: nothing moves.
    w.doc.State().m_nSelMark = -1;
    EXPECT_FALSE(v.MoveExPointOnMouseMove(CPoint(at.x() + 20, at.y())));
}

TEST_F(PatPoints, FourRightArrowsMoveFourStepsFromTheFirstPressAndUndoTakesThemBack) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 c = Middle(0);
    p.m_MarkPts.clear();
    p.m_MarkPts.push_back(PointAt(c, 5 * PerPixel()));
    v.currentMeshId = 0;
    v.keyStep = 3;
    w.doc.State().m_nSelMark = 0;
    const int depth = w.History().GetUndoDepth();
    for (int i = 0; i < 4; ++i) w.Press(Qt::Key_Right);
    // Four steps of three pixels each, landing on the window pixel of the target.
    const double px = PerPixel();
    EXPECT_NEAR(p.m_MarkPts[0].basePt2D.x - c.x, 12 * px, 1.01 * px);
    EXPECT_NEAR(p.m_MarkPts[0].basePt2D.y, c.y, 1.01 * px);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 4);
    EXPECT_EQ(LastCode(), 17);
    w.Press(Qt::Key_Up);
    EXPECT_NEAR(p.m_MarkPts[0].basePt2D.y - c.y, 3 * px, 1.01 * px) << "up is +y";
    for (int i = 0; i < 5; ++i) Undo();
    EXPECT_EQ(p.m_MarkPts[0].basePt2D.x, c.x);
    EXPECT_EQ(p.m_MarkPts[0].basePt2D.y, c.y);
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatPoints, AHeldArrowKeyMovesThePointFromItsFirstPressAsOneStep) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 c = Middle(0);
    p.m_MarkPts.clear();
    p.m_MarkPts.push_back(PointAt(c, 5 * PerPixel()));
    v.currentMeshId = 0;
    v.keyStep = 2;
    w.doc.State().m_nSelMark = 0;
    const int depth = w.History().GetUndoDepth();
    // The key held: its first press and nine repeats, then one release.
    for (int k = 0; k < 10; ++k) w.Key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, 0, 0, k > 0);
    w.Key(QEvent::KeyRelease, Qt::Key_Left);
    const double px = PerPixel();
    EXPECT_NEAR(c.x - p.m_MarkPts[0].basePt2D.x, 20 * px, 1.01 * px) << "ten steps from the first press's origin";
    EXPECT_NEAR(p.m_MarkPts[0].basePt2D.y, c.y, 1.01 * px);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1) << "one step for the run";
    EXPECT_EQ(LastCode(), 17);
    EXPECT_TRUE(w.StagingEmpty());
    Undo();
    EXPECT_EQ(p.m_MarkPts[0].basePt2D.x, c.x);
    EXPECT_EQ(p.m_MarkPts[0].basePt2D.y, c.y);
    Redo();
    EXPECT_NEAR(c.x - p.m_MarkPts[0].basePt2D.x, 20 * px, 1.01 * px);
}

TEST_F(PatPoints, DeletingTheSelectedPointIsOneStepAndTheRubberTakesThePointUnderTheCursor) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 c = Middle(0);
    p.m_MarkPts.clear();
    p.m_MarkPts.push_back(PointAt(c, 5 * PerPixel()));
    p.m_MarkPts.push_back(PointAt(c + qorb::Pnt3(40 * PerPixel(), 0, 0), 5 * PerPixel()));
    v.currentMeshId = 0;
    w.doc.State().m_nSelMark = -1;
    EXPECT_FALSE(E().DeleteSelectedPoint(&p));
    EXPECT_FALSE(E().DeleteSelectedPoint(nullptr));
    w.doc.State().m_nSelMark = 5;
    EXPECT_FALSE(E().DeleteSelectedPoint(&p)) << "an index beyond the list";
    const int depth = w.History().GetUndoDepth();
    // The rubber works while the left button is down.
    v.leftDown = true;
    EXPECT_FALSE(v.DeleteEXPointByRubber(At(c + qorb::Pnt3(0, 30 * PerPixel(), 0))));
    ASSERT_TRUE(v.DeleteEXPointByRubber(At(c + qorb::Pnt3(40 * PerPixel(), 0, 0))));
    v.leftDown = false;
    ASSERT_EQ(p.m_MarkPts.size(), 1u);
    EXPECT_EQ(p.m_MarkPts[0].basePt2D.x, c.x);
    EXPECT_EQ(w.doc.State().m_nSelMark, -1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCode(), 16);
    Undo();
    ASSERT_EQ(p.m_MarkPts.size(), 2u);
    Redo();
    EXPECT_EQ(p.m_MarkPts.size(), 1u);
}

TEST_F(PatPoints, PointsAndPencilLinesAreDrawnInTheirColours) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 c = Middle(0);
    const double px = PerPixel();
    p.m_PencilLines.clear();
    qorb::CFreehandLine a, b;
    for (int k = -20; k <= 20; ++k) {
        a.pts2D.push_back(c + qorb::Pnt3(k * px, 30 * px, 0));
        b.pts2D.push_back(c + qorb::Pnt3(k * px, -30 * px, 0));
    }
    p.m_PencilLines.push_back(a);
    p.m_PencilLines.push_back(b);
    p.m_PencilColor = 200 | 100 << 8 | 50 << 16;
    p.m_CurrPencilLine = 1;
    v.freehandLineWidth = 3.0;
    const view2dtest::Frame f = DrawOnly([&] { v.ShowFreehandLine(); });
    // Look along each line for its colour (the surface smooths edges: a few units off).
    auto seen = [&](const qorb::Pnt3& from, std::uint32_t colour) {
        int n = 0;
        for (int k = -15; k <= 15; ++k) {
            const CPoint s = At(from + qorb::Pnt3(k * px, 0, 0));
            for (int dy = -1; dy <= 1; ++dy) n += Close(f.At(s.x, s.y + dy), colour);
        }
        return n;
    };
    EXPECT_GT(seen(c + qorb::Pnt3(0, 30 * px, 0), 0xC86432), 8) << "the piece's colour (200, 100, 50)";
    EXPECT_GT(seen(c + qorb::Pnt3(0, -30 * px, 0), 0x3764CD), 8) << "the current line (55, 100, 205)";
    EXPECT_EQ(seen(c + qorb::Pnt3(0, -30 * px, 0), 0xC86432), 0);
    // Pencil lines hidden: nothing.
    v.showFreehandLines = false;
    const view2dtest::Frame g = DrawOnly([&] { v.ShowFreehandLine(); });
    EXPECT_EQ(g.At(At(c + qorb::Pnt3(0, 30 * px, 0)).x, At(c + qorb::Pnt3(0, 30 * px, 0)).y), 0xFFFFFFu);
    v.showFreehandLines = true;
    // Points: the selected one of the current piece in its own colour; a point not shown in 2D not at all.
    p.m_MarkPts.clear();
    p.m_MarkPts.push_back(PointAt(c, 10 * px));
    p.m_MarkPts.push_back(PointAt(c + qorb::Pnt3(40 * px, 0, 0), 10 * px));
    p.m_MarkPts.push_back(PointAt(c + qorb::Pnt3(-40 * px, 0, 0), 10 * px));
    p.m_MarkPts[2].show2D = false;
    v.currentMeshId = 0;
    w.doc.State().m_nSelMark = 1;
    v.patColors[7] = 0x0000FF;  // red
    v.patColors[8] = 0xFF0000;  // blue
    const view2dtest::Frame h = DrawOnly([&] { v.ShowZPoint(); });
    // The spokes run along x: a pixel 6 px right of each centre lies on one.
    const CPoint s0 = At(c + qorb::Pnt3(6 * px, 0, 0)), s1 = At(c + qorb::Pnt3(46 * px, 0, 0)),
                 s2 = At(c + qorb::Pnt3(-34 * px, 0, 0));
    // One-pixel lines come out blended with the white: look for the colour's channel standing out.
    auto near = [&](CPoint s, std::uint32_t colour) {
        const int hi = colour == 0xFF0000 ? 16 : 0, lo = 16 - hi;
        for (int dy = -1; dy <= 1; ++dy) {
            const std::uint32_t c = h.At(s.x, s.y + dy);
            if (int((c >> hi) & 0xFF) > 150 && int((c >> lo) & 0xFF) < 130 && int((c >> 8) & 0xFF) < 130) return true;
        }
        return false;
    };
    EXPECT_TRUE(near(s0, 0xFF0000)) << "red";
    EXPECT_TRUE(near(s1, 0x0000FF)) << "the selected point, blue";
    EXPECT_FALSE(near(s2, 0xFF0000));
    EXPECT_FALSE(near(s2, 0x0000FF));
}

TEST_F(PatPoints, ThePencilLinePickAndTheFeatureLineSegmentDrag) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 c = Middle(0);
    const double px = PerPixel();
    p.m_PencilLines.clear();
    qorb::CFreehandLine a;
    a.pts2D.push_back(c + qorb::Pnt3(-20 * px, 20 * px, 0));
    a.pts2D.push_back(c + qorb::Pnt3(20 * px, 20 * px, 0));
    p.m_PencilLines.push_back(a);
    EXPECT_EQ(E().PickFreehandLine(At(c + qorb::Pnt3(0, 20 * px, 0)), &p), 0);
    EXPECT_EQ(E().PickFreehandLine(At(c + qorb::Pnt3(0, -20 * px, 0)), &p), -1);
    v.showFreehandLines = false;
    EXPECT_EQ(E().PickFreehandLine(At(c + qorb::Pnt3(0, 20 * px, 0)), &p), -1);
    v.showFreehandLines = true;
    // A feature line of two segments; the second is held by its whole segment.
    qorb::_FacePointInfo& fl = p.m_FeaLinePts;
    fl.pts2D.clear();
    for (int k = 0; k < 4; ++k) fl.pts2D.push_back(c + qorb::Pnt3(k * 10 * px, 0, 0));
    fl.has2D = true;
    const qorb::cvector<qorb::Pnt3> before = fl.pts2D;
    v.selFeatureLine[0] = 2;
    v.selFeatureLine[1] = 1;
    v.selFeatureLine[2] = 0;
    const CPoint from = At(c), to(from.x + 10, from.y - 5);
    v.leftDown = true;
    v.lastLeftDown = from;
    v.featureLineDragStart = from;
    EXPECT_FALSE(v.AdjustFLineOnMouseMove(from)) << "still at the button-down point";
    ASSERT_TRUE(v.AdjustFLineOnMouseMove(to));
    const qorb::Pnt3 d = ModelOf(to) - ModelOf(from);
    EXPECT_NEAR(fl.pts2D[2].x, before[2].x + d.x, 1e-9);
    EXPECT_NEAR(fl.pts2D[3].y, before[3].y + d.y, 1e-9);
    EXPECT_EQ(fl.pts2D[0].x, before[0].x) << "the other segment stays";
    EXPECT_TRUE(v.featureLineMoved);
    EXPECT_EQ(v.featureLineDragStart.x, to.x);
    // A segment beyond the list fails and moves nothing.
    EXPECT_FALSE(E().MoveFeatureLineSegment(to, &p, 2, 2, from));
    EXPECT_FALSE(E().MoveFeatureLineSegment(to, &p, 0, 0, from)) << "an end is not moved this way";
    v.leftDown = false;
    v.AdjustFLineOnRBDown(to);
    EXPECT_EQ(v.selFeatureLine[0], -1);
    EXPECT_FALSE(v.featureLineMoved);
    EXPECT_FALSE(v.MoveFreeHandLineOnLBUp(to));
}

} // namespace

namespace {

TEST_F(PatPoints, MarksAreDrawnWithTheSelectedOneHighlighted) {
    CPatView& v = *w.view;
    // Two marks on the first piece's faces, 60 pixels apart, with their own ids.
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 c = Middle(0);
    p.m_Notch3D.clear();
    for (int k = 0; k < 2; ++k) {
        qorb::CNotch3D n;
        n.faces[0] = n.faces[1] = n.faces[2] = 0;
        n.shape = 0;
        const qorb::Pnt3 a = c + qorb::Pnt3(60 * k * PerPixel(), 0, 0);
        n.pts2D[0] = a;
        n.pts2D[1] = a + qorb::Pnt3(-3, 6, 0);
        n.pts2D[2] = a + qorb::Pnt3(3, 6, 0);
        n.markId = 70 + k;
        n.groupId = 5;
        p.m_Notch3D.push_back(n);
    }
    w.modelView->m_bShowNotches = true;
    w.modelView->m_bNotchGroupSelected = false;
    w.modelView->m_nSelNotch = p.m_Notch3D[0].markId;
    w.modelView->m_Colors.crNotch = RGB(255, 0, 0);
    v.patColors[6] = 0x00C800;  // green
    const view2dtest::Frame f = DrawOnly([&] { v.ShowMark(); });
    auto greenNear = [&](const qorb::Pnt3& at) {
        const CPoint s = At(at);
        int n = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                if (s.x + dx < 0 || s.y + dy < 0 || s.x + dx >= f.w || s.y + dy >= f.h) continue;
                const std::uint32_t c = f.At(s.x + dx, s.y + dy);
                n += ((c >> 8) & 0xFF) > 120 && ((c >> 16) & 0xFF) < 100 && (c & 0xFF) < 100;
            }
        return n;
    };
    EXPECT_GT(greenNear(p.m_Notch3D[0].pts2D[0]), 0);
    // Another mark not in the same spot keeps the mark colour.
    for (size_t k = 1; k < p.m_Notch3D.size(); ++k) {
        const qorb::Pnt3 d = p.m_Notch3D[k].pts2D[0] - p.m_Notch3D[0].pts2D[0];
        if (std::hypot(d.x, d.y) < 30 * PerPixel()) continue;
        EXPECT_EQ(greenNear(p.m_Notch3D[k].pts2D[0]), 0) << k;
        break;
    }
    // A record naming a face the piece lacks is not drawn; the other mark still is.
    auto inkedNear = [&](const view2dtest::Frame& fr, const qorb::Pnt3& at) {
        const CPoint s = At(at);
        int n = 0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx)
                if (s.x + dx >= 0 && s.y + dy >= 0 && s.x + dx < fr.w && s.y + dy < fr.h)
                    n += fr.At(s.x + dx, s.y + dy) != 0xFFFFFFu;
        return n;
    };
    EXPECT_GT(inkedNear(f, p.m_Notch3D[1].pts2D[0]), 0);
    for (int bad : {-1, p.GetFSize()}) {
        p.m_Notch3D[1].faces[1] = bad;
        const view2dtest::Frame h = DrawOnly([&] { v.ShowMark(); });
        EXPECT_EQ(inkedNear(h, p.m_Notch3D[1].pts2D[0]), 0) << bad;
        EXPECT_GT(inkedNear(h, p.m_Notch3D[0].pts2D[0]), 0) << bad;
    }
    p.m_Notch3D[1].faces[1] = 0;
    // Marks hidden in the 3D view: none drawn.
    w.modelView->m_bShowNotches = false;
    const view2dtest::Frame g = DrawOnly([&] { v.ShowMark(); });
    int coloured = 0;
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) coloured += g.At(x, y) != 0xFFFFFFu;
    EXPECT_EQ(coloured, 0);
}

TEST_F(PatPoints, AFeatureLineIsDrawnInItsColourAndItsHeldSegmentInTheHeldOne) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 c = Middle(0);
    const double px = PerPixel();
    // Two segments: 0 from 0 to 30 pixels, 1 from 60 to 90.
    qorb::_FacePointInfo& fl = p.m_FeaLinePts;
    fl = qorb::_FacePointInfo();
    for (double at : {0.0, 30.0, 60.0, 90.0}) fl.pts2D.push_back(c + qorb::Pnt3(at * px, 0, 0));
    fl.has2D = true;
    v.patColors[11] = 0x00C800;  // green
    v.patColors[12] = 0xFF0000;  // blue (red in the low byte)
    auto colourAt = [&](const view2dtest::Frame& f, double x) { return f.At(At(c + qorb::Pnt3(x * px, 0, 0)).x, At(c).y); };
    auto green = [](std::uint32_t q) { return Close(q, 0x00C800); };
    auto blue = [](std::uint32_t q) { return Close(q, 0x0000FF); };
    // Nothing held: both segments in the feature-line colour, nothing between them.
    v.selFeatureLine[0] = v.selFeatureLine[1] = v.selFeatureLine[2] = -1;
    view2dtest::Frame f = DrawOnly([&] { v.ShowFeatureLine(); });
    EXPECT_TRUE(green(colourAt(f, 15))) << std::hex << colourAt(f, 15);
    EXPECT_TRUE(green(colourAt(f, 75)));
    EXPECT_EQ(colourAt(f, 45), 0xFFFFFFu);
    // The second segment held on this piece: it and its ends in the held colour, the first as it was.
    v.selFeatureLine[0] = 2;
    v.selFeatureLine[1] = 1;
    v.selFeatureLine[2] = 0;
    GLfloat colour[4] = {0.25f, 0.5f, 0.75f, 1.0f}, width = 0;
    f = DrawOnly([&] {
        glColor4fv(colour);
        glLineWidth(3.0f);
        v.ShowFeatureLine();
        GLfloat now[4];
        glGetFloatv(GL_CURRENT_COLOR, now);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(now[k], colour[k]) << "the colour as it was";
        glGetFloatv(GL_LINE_WIDTH, &width);
    });
    EXPECT_EQ(width, 3.0f) << "the width as it was";
    EXPECT_TRUE(green(colourAt(f, 15)));
    EXPECT_TRUE(blue(colourAt(f, 75))) << std::hex << colourAt(f, 75);
    EXPECT_TRUE(blue(colourAt(f, 60)) && blue(colourAt(f, 90))) << "its ends";
    // Held on another piece: this one's segments keep their colour.
    v.selFeatureLine[2] = 1;
    f = DrawOnly([&] { v.ShowFeatureLine(); });
    EXPECT_TRUE(green(colourAt(f, 75)));
    // A hidden piece shows none.
    p.m_bVisible = false;
    f = DrawOnly([&] { v.ShowFeatureLine(); });
    EXPECT_EQ(colourAt(f, 15), 0xFFFFFFu);
    p.m_bVisible = true;
}

TEST_F(PatPoints, TheSelectedMarksSplitLengthsArePrintedInTheDisplayUnit) {
    if (!corvane::testing::HavePythonModule("PIL")) GTEST_SKIP() << "no PIL";
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 c = Middle(0);
    qorb::CNotch3D n;
    n.faces[0] = n.faces[1] = n.faces[2] = 0;
    n.shape = 0;
    n.pts2D[0] = c;
    n.pts2D[1] = c + qorb::Pnt3(-3, 6, 0);
    n.pts2D[2] = c + qorb::Pnt3(3, 6, 0);
    n.markId = 81;
    p.m_Notch3D.clear();
    p.m_Notch3D.push_back(n);
    w.modelView->m_bShowNotches = true;
    w.modelView->m_bNotchGroupSelected = false;
    ASSERT_NE(w.doc.GetCurLayerId(), -1);
    // The two parts of its line and where their values go, well apart from the mark.
    const double px = PerPixel();
    v.segmentLength1 = 123.4f;
    v.segmentLength2 = 56.78f;
    v.segmentLengthPos[0] = c + qorb::Pnt3(60 * px, 60 * px, 0);
    v.segmentLengthPos[1] = c + qorb::Pnt3(60 * px, -80 * px, 0);
    w.doc.unit = 0;
    w.doc.State().SetMeshScale(2.0);
    const double f = w.doc.GetUnitScale() * w.doc.GetMeshScale();
    ASSERT_NE(f, 1.0);
    ASSERT_TRUE(v.IsActive());
    auto inkNear = [&](const view2dtest::Frame& fr, const qorb::Pnt3& at) {
        const CPoint s = At(at);
        return view2dtest::CropInk(fr, s.x - 4, s.y - 40, s.x + 120, s.y + 12, [&](int x, int y) {
            const std::uint32_t q = fr.At(x, y);
            return int((q >> 16) & 0xFF) + int((q >> 8) & 0xFF) + int(q & 0xFF) < 3 * 128;
        });
    };
    // Not selected: no values.
    w.modelView->m_nSelNotch = -1;
    view2dtest::Frame none = DrawOnly([&] { v.ShowMark(); });
    EXPECT_EQ(inkNear(none, v.segmentLengthPos[0]).w, 0);
    EXPECT_EQ(inkNear(none, v.segmentLengthPos[1]).w, 0);
    // Selected: each value over the unit scale times the mesh scale, "%.2f".
    w.modelView->m_nSelNotch = n.markId;
    const view2dtest::Frame shown = DrawOnly([&] { v.ShowMark(); });
    const float lengths[2] = {v.segmentLength1, v.segmentLength2};
    for (int k = 0; k < 2; ++k) {
        const view2dtest::InkCrop ink = inkNear(shown, v.segmentLengthPos[k]);
        ASSERT_GT(ink.h, 6) << "no value at part " << k;
        std::vector<std::string> candidates;
        for (double value : {double(lengths[k]) / f, double(lengths[k]), double(lengths[k]) / w.doc.GetUnitScale(),
                             double(lengths[k]) / w.doc.GetMeshScale(), double(lengths[1 - k]) / f}) {
            char b[32];
            std::snprintf(b, sizeof b, "%.2f", double(float(value)));
            candidates.push_back(b);
        }
        const std::vector<view2dtest::PilReading> r =
            view2dtest::ReadWithPil({ink}, candidates, CTextAgent::m_strFontName.GetString(), w.home.path());
        ASSERT_EQ(r.size(), 1u) << "PIL failed";
        EXPECT_EQ(r[0].best, candidates[0]) << "part " << k << " score " << r[0].score;
        EXPECT_GT(r[0].score, 0.8) << "part " << k;
    }
    // Another view active: the mark alone.
    v.OnActivateView(FALSE, nullptr, nullptr);
    ASSERT_FALSE(v.IsActive());
    const view2dtest::Frame inactive = DrawOnly([&] { v.ShowMark(); });
    EXPECT_EQ(inkNear(inactive, v.segmentLengthPos[0]).w, 0);
    EXPECT_EQ(inkNear(inactive, v.segmentLengthPos[1]).w, 0);
    w.doc.unit = 0;
    w.doc.State().SetMeshScale(1.0);
}

} // namespace

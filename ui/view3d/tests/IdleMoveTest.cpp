// Moving what the idle click selected, with real Qt mouse and key events in the design window: a line
// end dragged and dropped on the surface (one undo step), a move under a pixel or onto the line's own
// other end changing nothing, the snap onto another line's end and the snap switch, the drag preview's
// one label per dragged item, and the arrow keys (whole pixels from the key move's origin, one step
// at the release, none for a release without a key move), a drop snapped onto a rim vertex landing just
// inside, and a boundary line's end that is not dragged. A control point's preview closes its spline when
// the dragged end meets the other end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/ui/IdleFrame.h"
#include "sys/SysManager.h"
#include "ui/edit3d/tests/LineMakingFixture.h"

using qorb::C3DLine;
using qorb::Pnt3;

namespace {

// The manager made before the test's home, so that its work folder outlives this test (it keeps
// the folder of the home it first sees).
class IdleMove : linetest::ManagerFirst, public linetest::LineMaking {
protected:
    void SetUp() override {
        LineMaking::SetUp();
        // The pane the pointer works in, as after a click into it.
        w.frame.SetActiveView(nullptr);
        w.frame.SetActiveView(w.view);
    }
    QPoint Q(const Pnt3& p) {
        const CPoint s = Screen(p);
        return QPoint(s.x, s.y);
    }
    void Press(QPoint at) { w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton); }
    void Move(QPoint at) { w.Mouse(QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton); }
    void Release(QPoint at) { w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at, Qt::NoButton); }
    // A press on from, moves in steps to to, the release there.
    void Drag(QPoint from, QPoint to, int steps = 4) {
        Press(from);
        for (int k = 1; k <= steps; ++k) Move(from + (to - from) * k / steps);
        Release(to);
    }
    int Counter() { return w.doc.modifyCount; }
    const C3DLine& L(unsigned i) { return Net().GetCLine(i); }
    static bool Same(const Pnt3& a, const Pnt3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

TEST_F(IdleMove, ALineEndDraggedOnTheSurfaceIsOneUndoStep) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    const Pnt3 start = L(0).cpt[0];
    const int before = Counter();
    Drag(Q(Pnt3(50.6, 0.7, 0)), Q(Pnt3(50.6, 40.7, 0)));
    ASSERT_EQ(Net().GetCLineSize(), 1u);
    EXPECT_TRUE(Same(L(0).cpt[0], start));
    const double px = UnitsPerPixel();
    EXPECT_NEAR(L(0).cpt[1].x, 50.6, 1.5 * px);
    EXPECT_NEAR(L(0).cpt[1].y, 40.7, 1.5 * px);
    EXPECT_EQ(L(0).cpt[1].z, 0);
    EXPECT_EQ(Counter(), before + 1);
    E().UnDo();
    ASSERT_EQ(Net().GetCLineSize(), 1u);
    EXPECT_NEAR(L(0).cpt[1].y, 0.7, 1e-9);
}

TEST_F(IdleMove, NoMoveUnderAPixelAndNoDropOntoTheOwnOtherEnd) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    const C3DLine line = L(0);
    const int before = Counter();
    struct Row {
        const char* what;
        Pnt3 to;
    } rows[] = {{"press and release in place", Pnt3(50.6, 0.7, 0)}, {"onto the line's start", Pnt3(-49.6, 1.2, 0)}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Drag(Q(Pnt3(50.6, 0.7, 0)), Q(r.to));
        ASSERT_EQ(Net().GetCLineSize(), 1u);
        EXPECT_TRUE(Same(L(0).cpt[1], line.cpt[1]));
        EXPECT_EQ(L(0).id, line.id);
        EXPECT_EQ(Counter(), before);
        EXPECT_TRUE(w.doc.State().m_Pending.cutlines.lines.empty());
    }
}

TEST_F(IdleMove, TheDropSnapsOntoAnotherLinesEndUnlessSnappingIsOff) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    ASSERT_EQ(Line(-50.3, 50.7, 60.4, 50.7), 1);
    const Pnt3 target = L(1).cpt[1];
    const QPoint near = Q(target) + QPoint(3, 2);
    Drag(Q(Pnt3(50.6, 0.7, 0)), near);
    ASSERT_EQ(Net().GetCLineSize(), 2u);
    const C3DLine* moved = nullptr;
    for (unsigned i = 0; i < 2; ++i)
        if (Same(L(i).cpt[0], Pnt3(-50.3, 0.7, 0))) moved = &L(i);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(Same(moved->cpt[1], target));

    // With snapping off the end goes to the surface point under the cursor.
    E().UnDo();
    w.doc.State().m_bSnap = false;
    Drag(Q(Pnt3(50.6, 0.7, 0)), near);
    moved = nullptr;
    for (unsigned i = 0; i < Net().GetCLineSize(); ++i)
        if (Same(L(i).cpt[0], Pnt3(-50.3, 0.7, 0))) moved = &L(i);
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(Same(moved->cpt[1], target));
    EXPECT_GT((moved->cpt[1] - target).GetLength(), 2 * UnitsPerPixel());
}

TEST_F(IdleMove, TheDragPreviewShowsOneLabelPerDraggedItemEachFrame) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    const QPoint from = Q(Pnt3(50.6, 0.7, 0));
    Press(from);
    w.view->Render();
    EXPECT_TRUE(w.view->m_LengthLabels.empty());  // a press without movement shows nothing
    for (int k = 1; k <= 5; ++k) {
        Move(from + QPoint(0, -8 * k));
        w.view->Render();
        w.view->Render();
        ASSERT_EQ(w.view->m_LengthLabels.size(), 1u) << k;
        const double len = w.view->m_PreviewLine.GetLength();
        EXPECT_GT(len, 100);
        EXPECT_EQ(w.view->m_LengthLabels[0].text, w.view->FormatDisplayLength(w.view->ToDisplayLength(len)));
    }
    Release(from + QPoint(0, -40));
    w.view->Render();
    EXPECT_TRUE(w.view->m_LengthLabels.empty());
}

TEST_F(IdleMove, ArrowKeysMoveWholePixelsFromTheOriginAndCommitOnceAtTheRelease) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    const QPoint end = Q(Pnt3(50.6, 0.7, 0));
    w.Click(Qt::LeftButton, end);
    ASSERT_FALSE(E().m_selCtrlPtIds.empty());
    const int before = Counter();
    // A release of another key while nothing was nudged records nothing.
    w.Press(Qt::Key_Shift);
    EXPECT_EQ(Counter(), before);
    // Held: presses with auto-repeat and no release between them.
    for (int k = 0; k < 5; ++k) w.Key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 0, 0, k > 0);
    EXPECT_EQ(Counter(), before);
    w.Key(QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(Counter(), before + 1);
    ASSERT_EQ(Net().GetCLineSize(), 1u);
    const C3DLine& l = L(0);
    EXPECT_TRUE(Same(l.cpt[0], Pnt3(-50.3, 0.7, 0)));
    const CPoint at = Screen(l.cpt[1]);
    EXPECT_NEAR(at.x, end.x() + 5, 1);
    EXPECT_NEAR(at.y, end.y(), 1);
    E().UnDo();
    EXPECT_NEAR(L(0).cpt[1].x, 50.6, 1e-9);
}

TEST_F(IdleMove, ASplineControlPointDraggedShowsOneLabelAndMovesAsOneStep) {
    qorb::cvector<Pnt3> pts;
    qorb::cvector<int> faces;
    for (const auto& [x, y] : {std::pair{-60.3, -20.7}, {-30.4, 10.6}, {0.6, -15.3}, {30.2, 12.4}, {60.7, -18.2}}) {
        pts.push_back(Pnt3(x, y, 0));
        faces.push_back(Face(x, y));
    }
    ASSERT_TRUE(E().AddSplineFromPoints(pts, faces, 0, false, true));
    const Pnt3 c = Model()->GetOneFitSpline(0).GetCtrlPt(2);
    const QPoint from = Q(c), to = Q(c + Pnt3(4.3, 25.1, 0));
    const int before = Counter();
    Press(from);
    ASSERT_EQ(E().m_selCtrlPtIds.size(), 1u);
    for (int k = 1; k <= 4; ++k) {
        Move(from + (to - from) * k / 4);
        w.view->Render();
        ASSERT_EQ(w.view->m_LengthLabels.size(), 1u) << k;
    }
    Release(to);
    EXPECT_EQ(Counter(), before + 1);
    const Pnt3 moved = Model()->GetOneFitSpline(0).GetCtrlPt(2);
    EXPECT_NEAR(moved.y, c.y + 25.1, 1.5 * UnitsPerPixel());
    EXPECT_TRUE(Same(Model()->GetOneFitSpline(0).GetCtrlPt(0), pts[0]));
    E().UnDo();
    EXPECT_NEAR((Model()->GetOneFitSpline(0).GetCtrlPt(2) - c).GetLength(), 0, 1e-9);
}

TEST_F(IdleMove, TheControlPointPreviewClosesTheSplineWhenItsEndsMeet) {
    // An open spline whose last point is dragged back onto its first; the oracle of the closed
    // preview's length is the closed spline through the first four points moved by nine grid cells
    // (the same lines on the flat grid).
    qorb::cvector<Pnt3> pts, loop;
    qorb::cvector<int> faces, loopFaces;
    for (const auto& [x, y] : {std::pair{-70.3, -30.7}, {-70.6, 30.2}, {-20.4, 30.6}, {-20.2, -30.3}, {-45.7, -40.4}}) {
        pts.push_back(Pnt3(x, y, 0));
        faces.push_back(Face(x, y));
    }
    for (unsigned i = 0; i < 5; ++i) {
        const Pnt3 p = pts[i % 4] + Pnt3(90, 0, 0);
        loop.push_back(p);
        loopFaces.push_back(Face(p.x, p.y));
    }
    ASSERT_TRUE(E().AddSplineFromPoints(loop, loopFaces, 0, false, false));
    ASSERT_TRUE(E().AddSplineFromPoints(pts, faces, 0, false, true));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 2);
    const qorb::C3DSpline& closed = Model()->GetOneFitSpline(0);
    ASSERT_TRUE(closed.IsClosed());
    double closedLength = 0;
    for (int id : closed.m_ClineIds)
        for (unsigned i = 0; i < Net().GetCLineSize(); ++i)
            if (Net().GetCLine(i).id == id) closedLength += Net().GetCLine(i).GetLength();
    ASSERT_GT(closedLength, 150);

    const QPoint from = Q(pts[4]);
    Press(from);
    ASSERT_EQ(E().m_selCtrlPtIds.size(), 1u);
    Move(from + QPoint(0, -6));
    // The cursor exactly on the first point (a window point cannot hit it exactly), then at 0.01 off it.
    auto previewAt = [&](const Pnt3& p) {
        w.view->m_bSnapFound = false;
        w.view->m_ptCursor = p;
        w.view->m_nCursorFace = faces[0];
        w.view->Render();
        platform::ui::DrawPendingFrames();
        EXPECT_EQ(w.view->m_LengthLabels.size(), 1u);
        return w.view->m_LengthLabels.empty() ? std::string() : w.view->m_LengthLabels[0].text.str();
    };
    const auto label = [&](double len) { return w.view->FormatDisplayLength(w.view->ToDisplayLength(len)).str(); };
    // The open spline with its end 0.01 off the start is about 1% shorter; the closed preview matches.
    const double tolerance = w.view->ToDisplayLength(0.004 * closedLength);
    const std::string meeting = previewAt(pts[0]);
    const std::string apart = previewAt(pts[0] + Pnt3(0.01, 0, 0));
    Release(from + QPoint(0, -6));
    const double meetingValue = std::atof(meeting.c_str()), apartValue = std::atof(apart.c_str());
    const double shown = std::atof(label(closedLength).c_str());
    EXPECT_NEAR(meetingValue, shown, tolerance) << meeting << " vs " << label(closedLength);
    EXPECT_GT(std::fabs(apartValue - shown), tolerance) << apart << " vs " << label(closedLength);
}

TEST_F(IdleMove, ADropOnARimVertexLandsJustInsideAndABoundaryEndDragsNothing) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    // A line ending on the grid's rim vertex (100, 20): the end snapped onto it lands 0.01 along a rim
    // edge from it.
    ASSERT_EQ(Line(60.3, -30.7, 100, 20), 1);
    ASSERT_TRUE(Same(L(1).cpt[1], Pnt3(100, 20, 0)));
    Drag(Q(Pnt3(50.6, 0.7, 0)), Q(Pnt3(100, 20, 0)));
    const C3DLine* moved = nullptr;
    for (unsigned i = 0; i < Net().GetCLineSize(); ++i)
        if (Same(L(i).cpt[0], Pnt3(-50.3, 0.7, 0))) moved = &L(i);
    ASSERT_NE(moved, nullptr);
    const Pnt3 end = moved->cpt[1];
    EXPECT_NEAR((end - Pnt3(100, 20, 0)).GetLength(), 0.01, 1e-9) << end.x << " " << end.y;
    EXPECT_EQ(end.x, 100);
    EXPECT_GE(moved->cf[1], 0);

    // A boundary line's end is not picked: a drag from it draws no preview line and no label and
    // records nothing.
    E().UnDo();
    for (unsigned i = 0; i < Net().GetCLineSize(); ++i)
        if (Same(L(i).cpt[0], Pnt3(-50.3, 0.7, 0))) Net().GetCLine(i).type = C3DLine::kBoundary;
    const int before = Counter();
    const QPoint from = Q(Pnt3(50.6, 0.7, 0));
    Press(from);
    EXPECT_TRUE(E().m_selCtrlPtIds.empty());  // not picked: nothing to drag
    for (int k = 1; k <= 3; ++k) {
        Move(from + QPoint(0, -8 * k));
        w.view->Render();
        EXPECT_TRUE(w.view->m_LengthLabels.empty()) << k;
    }
    Release(from + QPoint(0, -24));
    EXPECT_EQ(Counter(), before);
}

TEST_F(IdleMove, AClickKeepsNothingOfAnotherLayerSelected) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    ASSERT_EQ(Line(-50.3, 40.7, 50.6, 40.7), 1);
    const int layer = w.doc.GetCurLayerId();
    Net().GetCLine(1).layer = layer + 1;
    const C3DLine other = L(1);
    // A click on the other layer's line selects nothing; a drag from its end moves nothing.
    w.Click(Qt::LeftButton, Q(Pnt3(0.6, 40.7, 0)));
    EXPECT_TRUE(E().m_selCLines.empty());
    EXPECT_TRUE(E().m_selCtrlPtIds.empty());
    const int before = Counter();
    Drag(Q(Pnt3(50.6, 40.7, 0)), Q(Pnt3(50.6, 70.7, 0)));
    EXPECT_TRUE(Same(L(1).cpt[1], other.cpt[1]));
    EXPECT_EQ(Counter(), before);
    // Both selected before (by a command, say): a Shift click off the lines, which keeps a selection,
    // drops the other layer's line and keeps the current layer's.
    E().m_selCLines.clear();
    E().m_selCLines.push_back(0);
    E().m_selCLines.push_back(1);
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    w.Click(Qt::LeftButton, Q(Pnt3(-20.3, -60.7, 0)), Qt::ShiftModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    ASSERT_EQ(E().m_selCLines.size(), 1u);
    EXPECT_EQ(E().m_selCLines[0], 0);
}

} // namespace

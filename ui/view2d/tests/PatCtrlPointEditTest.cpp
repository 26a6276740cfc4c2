// Control-point editing in the 2D view on pieces of the sample design, driven by real Qt mouse events
// offscreen and picked through Mesa's GL_SELECT: the previews of modes 3, 4 and 5, insertion (select
// first, insert next; never on a control point; a closed spline's last span; a straight line split;
// an index equal to the count refused), breaking, undo of 46 or {46, 8, 53} through the real history,
// the drag rules of MoveCtrlPointsTo, the covered-line test, the drag snap with and without shift and
// along a line's axis, and the highlighted point by its pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "TestValues.h"
#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/IdleFrame.h"

using qorb::Pnt3;
using view2dtest::PatViewWindow;
using view2dtest::WindowOf;
using view2dtest::A;
using view2dtest::V;
using view2dtest::CV;

namespace {

class PatCtrlPoints : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
        M().SetSelUnwrappedMeshIdx(2);
        u = 2 * w.view->GetViewSize() / w.view->GetGL().Width();
        ASSERT_TRUE(w.view->IsActive());
    }
    CPatEditEngine& E() { return w.view->GetEditEngine(); }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh* P() { return M().GetUnwrappedMesh(2); }
    QPoint At(const Pnt3& p) {
        const Pnt3 s = WindowOf(*w.view, Pnt3(p.x, p.y, 0));
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    CPoint C(const Pnt3& p) {
        const QPoint q = At(p);
        return CPoint(q.x(), q.y());
    }
    void Move(QPoint at) { w.Mouse(QEvent::MouseMove, Qt::NoButton, at); }
    void Click(QPoint at) {
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    std::vector<int> LastCodes() { return V(w.History().GetStepCodes(w.History().GetCurrentStep())); }
    // A spline of the given points and mode with its polyline, appended to the piece.
    int Add(const std::vector<Pnt3>& pts, unsigned mode) {
        qorb::CSpline s;
        for (const Pnt3& q : pts) s.AddCtrlPt(q);
        s.ChangeMode(mode);
        qorb::CLineArray2D line;
        P()->ConvertSpl2Lines(s, line);
        P()->GetSplineVarray().push_back(s);
        P()->GetLineArr().push_back(line);
        return P()->GetSplineSize() - 1;
    }
    // The middle of the piece's box, away from its lines.
    Pnt3 Middle() {
        const qorb::Pnt4 b = P()->ComputeBoundingBox2D(true, false);
        return Pnt3((b.x + b.z) / 2, (b.y + b.w) / 2, 0);
    }
    // The piece's outline spline with the most control points (rank 0), or the next one (rank 1): its
    // two centre seams.
    int Seam(int rank) {
        std::vector<std::pair<int, int>> bySize;
        for (int i = 0; i < P()->GetSplineSize(); ++i)
            if (!P()->IsSeamBoundarySpl(i)) bySize.push_back({-P()->GetSpline(i).size(), i});
        std::sort(bySize.begin(), bySize.end());
        return bySize[size_t(rank)].second;
    }
    // The widest span of spline s (between control points k and k + 1, neither an end) and the
    // polyline point nearest its middle, clear of the control points.
    Pnt3 MidSpan(int s, int& k) {
        const qorb::CSpline& sp = P()->GetSpline(s);
        k = 1;
        for (int i = 1; i + 2 < sp.size(); ++i)
            if ((sp.p(i + 1) - sp.p(i)).GetLength() > (sp.p(k + 1) - sp.p(k)).GetLength()) k = i;
        const Pnt3 between = (sp.p(k) + sp.p(k + 1)) * 0.5;
        Pnt3 best = between;
        double d = 1e300;
        for (int j = 0; j < int(P()->GetLine(s).segments.size()); ++j)
            if ((OnLine(s, j) - between).GetLength() < d) d = (OnLine(s, j) - between).GetLength(), best = OnLine(s, j);
        return best;
    }
    // The polyline point halfway along segment j of line s.
    Pnt3 OnLine(int s, int j) {
        const qorb::Pnt4& g = P()->GetLine(s).segments[j];
        return Pnt3((g.x + g.z) / 2, (g.y + g.w) / 2, 0);
    }
    PatViewWindow w;
    double u = 1;
};

TEST_F(PatCtrlPoints, TheFirstClickSelectsTheNextInsertsAndUndoRestores) {
    w.view->toolMode = 3;
    const int s = Seam(0);
    const qorb::CSpline before = P()->GetSpline(s);
    const int n = before.size();
    // Between control points k and k + 1, on the polyline.
    int k = 0;
    const QPoint at = At(MidSpan(s, k));
    // No spline selected: the move snaps nothing, the first click only selects.
    Move(at);
    EXPECT_FALSE(w.view->snapFlag);
    const int depth = w.History().GetUndoDepth();
    Click(at);
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{s});
    EXPECT_EQ(P()->GetSpline(s).size(), n);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    EXPECT_EQ(M().GetSelUnwrappedMeshIdxArr().size(), 1u);
    // Now the move snaps onto the polyline and the click inserts there.
    Move(at);
    ASSERT_TRUE(w.view->snapFlag);
    EXPECT_FALSE(w.view->snapCtlPntFlag);
    Click(at);
    ASSERT_EQ(P()->GetSpline(s).size(), n + 1);
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{s});
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    // The line's 2D notches followed it: their list is part of the step.
    bool notched = false;
    for (const qorb::CNotch2D& nt : P()->m_Notch2D) notched = notched || nt.lineIndex == s;
    EXPECT_EQ(LastCodes(), notched ? (std::vector<int>{46, 53}) : std::vector<int>{46});
    EXPECT_TRUE(w.StagingEmpty());
    const Pnt3 added = P()->GetSpline(s).p(k + 1);
    EXPECT_LT((added - w.view->snapPoint).GetLength(), 1.5 * u);
    for (int i = 0; i <= k; ++i) EXPECT_EQ(A(P()->GetSpline(s).p(i)), A(before.p(i)));
    for (int i = k + 1; i < n; ++i) EXPECT_EQ(A(P()->GetSpline(s).p(i + 1)), A(before.p(i)));
    // The polyline follows the new curve through the new point.
    double near = 1e300;
    for (const qorb::Pnt4& g : P()->GetLine(s).segments) near = std::min(near, std::hypot(g.x - added.x, g.y - added.y));
    EXPECT_LT(near, 0.01);
    // A click on a control point inserts nothing.
    Click(At(before.p(k + 2)));
    EXPECT_EQ(P()->GetSpline(s).size(), n + 1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    // Undo and redo through the shared history.
    w.view->UnDo();
    EXPECT_EQ(P()->GetSpline(s).size(), n);
    for (int k = 0; k < n; ++k) EXPECT_EQ(A(P()->GetSpline(s).p(k)), A(before.p(k)));
    w.view->ReDo();
    EXPECT_EQ(P()->GetSpline(s).size(), n + 1);
    // The piece drawn with the new point among its control points.
    for (int i = 0; i < M().GetUnwrappedMeshSize() - 1; ++i) w.doc.State().m_EditPieces.push_back(i);
    w.view->selLines = CV({s});
    const view2dtest::Frame f = view2dtest::RenderAndRead(*w.view, "ctrl_point_inserted");
    const QPoint shown = At(P()->GetSpline(s).p(k + 1));
    int marked = 0;
    for (int y = shown.y() - 2; y <= shown.y() + 2; ++y)
        for (int x = shown.x() - 2; x <= shown.x() + 2; ++x) marked += f.At(x, y) != 0xFFFFFFu;
    EXPECT_GT(marked, 10);
}

TEST_F(PatCtrlPoints, ClosedLastSpanStraightSplitAndAnIndexAtTheCountIsRefused) {
    const Pnt3 c = Middle();
    const int closed = Add({c + Pnt3(-30 * u, -30 * u, 0), c + Pnt3(30 * u, -30 * u, 0), c + Pnt3(30 * u, 30 * u, 0), c + Pnt3(-30 * u, 30 * u, 0)}, 4);
    const qorb::CSpline ring = P()->GetSpline(closed);
    // The last span runs from point 3 back to point 0: its middle, on the curve.
    const Pnt3 mid = ring.GetPoint(3, 0.5);
    ASSERT_TRUE(E().InsertCtrlPoint(P(), C(mid), mid, closed));
    const qorb::CSpline& now = P()->GetSpline(closed);
    ASSERT_EQ(now.size(), 5);
    EXPECT_EQ(now.GetMode(), 4u);
    EXPECT_LT((now.p(4) - mid).GetLength(), 1.5 * u);
    // Its tangent points from point 3 to point 0, with half their distance as magnitude.
    const Pnt3 d = ring.p(0) - ring.p(3);
    const Pnt3 t = now.GetTangentOfCtrlPnt(4);
    EXPECT_NEAR(t.x, d.x / d.GetLength(), 1e-9);
    EXPECT_NEAR(t.y, d.y / d.GetLength(), 1e-9);
    EXPECT_NEAR(now.GetMagnitudeOfTangent(4, 0), d.GetLength() / 2, 1e-9);
    EXPECT_NEAR(now.GetMagnitudeOfTangent(4, 1), d.GetLength() / 2, 1e-9);
    EXPECT_EQ(LastCodes(), std::vector<int>{46});

    // A straight line becomes two lines meeting at the point.
    const Pnt3 a = c + Pnt3(-60 * u, 50 * u, 0), b = c + Pnt3(60 * u, 50 * u, 0);
    const int line = Add({a, b}, 0);
    const int count = P()->GetSplineSize();
    const Pnt3 x = c + Pnt3(10 * u, 50 * u, 0);
    ASSERT_TRUE(E().InsertCtrlPoint(P(), C(x), x, line));
    ASSERT_EQ(P()->GetSplineSize(), count + 1);
    ASSERT_EQ(P()->GetLineSize(), count + 1);
    const qorb::CSpline &first = P()->GetSpline(line), &second = P()->GetSpline(count);
    EXPECT_EQ(first.GetMode(), 0u);
    EXPECT_EQ(second.GetMode(), 0u);
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(A(first.p(0)), A(a));
    EXPECT_EQ(A(first.p(1)), A(second.p(0)));
    EXPECT_EQ(A(second.p(1)), A(b));
    // On the line itself (the refinement projects onto its chord).
    EXPECT_NEAR(first.p(1).y, a.y, 1e-9);
    EXPECT_NEAR(first.p(1).x, x.x, 1.5 * u);

    // An index equal to the count, a negative one, no piece: refused, nothing recorded.
    const int depth = w.History().GetUndoDepth();
    EXPECT_FALSE(E().InsertCtrlPoint(P(), C(x), x, P()->GetSplineSize()));
    EXPECT_FALSE(E().InsertCtrlPoint(P(), C(x), x, -1));
    EXPECT_FALSE(E().InsertCtrlPoint(nullptr, C(x), x, 0));
    // Away from every span.
    EXPECT_FALSE(E().InsertCtrlPoint(P(), C(c), c, line));
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatCtrlPoints, MarksAndNotchesOnTheLineMakeTheListStep) {
    const int s = Seam(0);
    // A 2D notch on the line, and a mark of kind 0 on it (which the insertion removes).
    bool notchOnLine = false;
    for (const qorb::CNotch2D& nt : P()->m_Notch2D) notchOnLine = notchOnLine || nt.lineIndex == s;
    if (!notchOnLine) {
        ASSERT_FALSE(P()->m_Notch2D.empty());
        P()->m_Notch2D[0].lineIndex = s;
    }
    qorb::CNotch3D mark;
    mark.id2D = s;
    mark.shape = 0;
    P()->m_Notch3D.push_back(mark);
    const qorb::cvector<qorb::CNotch2D> notches = P()->m_Notch2D;
    int k = 0;
    const Pnt3 at = MidSpan(s, k);
    ASSERT_TRUE(E().InsertCtrlPoint(P(), C(at), at, s));
    EXPECT_EQ(LastCodes(), (std::vector<int>{46, 8, 53}));
    EXPECT_TRUE(P()->m_Notch3D.empty());
    EXPECT_TRUE(w.StagingEmpty());
    w.view->UnDo();
    ASSERT_EQ(P()->m_Notch3D.size(), 1u);
    EXPECT_EQ(P()->m_Notch3D[0].id2D, s);
    ASSERT_EQ(P()->m_Notch2D.size(), notches.size());
    for (int k = 0; k < int(notches.size()); ++k)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(A(P()->m_Notch2D[k].pts[i]), A(notches[k].pts[i]));
}

TEST_F(PatCtrlPoints, PreviewsAndTheBreakClick) {
    const int s = Seam(0);
    const qorb::CSpline before = P()->GetSpline(s);
    const int n = before.size(), count = P()->GetSplineSize();
    w.view->selLines = CV({s});
    // Mode 4 and 5 previews: the control point under the cursor, nothing between them.
    for (int mode : {4, 5}) {
        w.view->toolMode = mode;
        Move(At(before.p(5)));
        EXPECT_TRUE(w.view->snapFlag) << mode;
        EXPECT_TRUE(w.view->snapCtlPntFlag) << mode;
        EXPECT_EQ(A(w.view->snapPoint), A(before.p(5))) << mode;
        Move(At((before.p(5) + before.p(6)) * 0.5) + QPoint(0, 30));
        EXPECT_FALSE(w.view->snapFlag) << mode;
    }
    // With the snap setting off nothing snaps.
    w.doc.State().m_bSnap = false;
    Move(At(before.p(5)));
    EXPECT_FALSE(w.view->snapFlag);
    w.doc.State().m_bSnap = true;
    // The break click: the spline ends at point 5 and the next one starts there.
    const int depth = w.History().GetUndoDepth(), modified = w.doc.modifyCount;
    Click(At(before.p(5)));
    ASSERT_EQ(P()->GetSplineSize(), count + 1);
    EXPECT_EQ(P()->GetSpline(s).size(), 6);
    EXPECT_EQ(A(P()->GetSpline(s).pBack()), A(before.p(5)));
    EXPECT_EQ(A(P()->GetSpline(s + 1).p(0)), A(before.p(5)));
    EXPECT_EQ(P()->GetSpline(s + 1).size(), n - 5);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(w.doc.modifyCount, modified + 2);
    EXPECT_TRUE(w.StagingEmpty());
    // An open end cannot be broken: nothing recorded, nothing staged.
    w.view->selLines = CV({s});
    Click(At(P()->GetSpline(s).p(0)));
    EXPECT_EQ(P()->GetSplineSize(), count + 1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_TRUE(w.StagingEmpty());
    w.view->UnDo();
    ASSERT_EQ(P()->GetSplineSize(), count);
    EXPECT_EQ(P()->GetSpline(s).size(), n);
    // The right button ends the tool.
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5), Qt::RightButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(5, 5));
    EXPECT_EQ(w.view->toolMode, -1);
}

TEST_F(PatCtrlPoints, TheDragRules) {
    const Pnt3 o(1000, 1000, 0);
    const std::vector<Pnt3> five{o, o + Pnt3(10, 0, 0), o + Pnt3(20, 5, 0), o + Pnt3(10, 15, 0), o + Pnt3(0, 10, 0)};
    const int open = Add(five, 1);
    const int square = Add({o, o + Pnt3(10, 0, 0), o + Pnt3(10, 10, 0), o + Pnt3(0, 10, 0)}, 4);
    const int line = Add({o, o + Pnt3(10, 0, 0)}, 0);
    const int three = Add({o, o + Pnt3(10, 0, 0), o + Pnt3(5, 8, 0)}, 1);
    qorb::CToyMesh* p = P();
    qorb::cvector<int> c;
    // The last point of an open curve onto the first: closed, the index becomes 0.
    c = CV({4});
    EXPECT_TRUE(E().MoveCtrlPointsTo(p, o + Pnt3(0.005, 0, 0), CV({open}), c));
    EXPECT_EQ(p->GetSpline(open).GetMode(), 4u);
    EXPECT_EQ(p->GetSpline(open).size(), 4);
    EXPECT_EQ(V(c), std::vector<int>{0});
    // The first onto the last of a fresh copy: the index becomes the new last.
    const int open2 = Add(five, 1);
    c = CV({0});
    EXPECT_TRUE(E().MoveCtrlPointsTo(p, five[4], CV({open2}), c));
    EXPECT_EQ(p->GetSpline(open2).GetMode(), 4u);
    EXPECT_EQ(V(c), std::vector<int>{3});
    EXPECT_EQ(A(p->GetSpline(open2).p(0)), A(five[1]));
    // Three points closing leave two: a straight line.
    c = CV({2});
    EXPECT_TRUE(E().MoveCtrlPointsTo(p, o, CV({three}), c));
    EXPECT_EQ(p->GetSpline(three).GetMode(), 0u);
    EXPECT_EQ(p->GetSpline(three).size(), 2);
    // A corner of the closed square onto the opposite one: three open points, the merged in the middle.
    c = CV({1});
    EXPECT_TRUE(E().MoveCtrlPointsTo(p, o + Pnt3(0, 10.004, 0), CV({square}), c));
    const qorb::CSpline& sq = p->GetSpline(square);
    EXPECT_EQ(sq.GetMode(), 1u);
    ASSERT_EQ(sq.size(), 3);
    EXPECT_EQ(A(sq.p(0)), A(o + Pnt3(10, 10, 0)));
    EXPECT_EQ(A(sq.p(1)), A(o + Pnt3(0, 10, 0)));
    EXPECT_EQ(A(sq.p(2)), A(o));
    EXPECT_EQ(V(c), std::vector<int>{1});
    // A two-point line's end to 0.5 from the other end: the whole move is refused.
    c = CV({1, 1});
    const qorb::CSpline lineBefore = p->GetSpline(line), sqBefore = p->GetSpline(square);
    EXPECT_FALSE(E().MoveCtrlPointsTo(p, o + Pnt3(0.5, 0, 0), CV({square, line}), c));
    EXPECT_EQ(A(p->GetSpline(line).p(1)), A(lineBefore.p(1)));
    EXPECT_EQ(A(p->GetSpline(square).p(1)), A(sqBefore.p(1)));
    // Less than 0.01: no change; further: moved.
    c = CV({1});
    EXPECT_FALSE(E().MoveCtrlPointsTo(p, lineBefore.p(1) + Pnt3(0.006, 0, 0), CV({line}), c));
    EXPECT_EQ(A(p->GetSpline(line).p(1)), A(lineBefore.p(1)));
    EXPECT_TRUE(E().MoveCtrlPointsTo(p, o + Pnt3(20, 3, 0), CV({line}), c));
    EXPECT_EQ(A(p->GetSpline(line).p(1)), A(o + Pnt3(20, 3, 0)));
    EXPECT_FALSE(E().MoveCtrlPointsTo(nullptr, o, CV({line}), c));
}

TEST_F(PatCtrlPoints, ACoveredLineAndTheDragSnap) {
    qorb::CToyMesh* p = P();
    const int one = Seam(0), two = Seam(1);
    // The outline alone: the seam allowance's straight corner joins lie along the seams' ends.
    unsigned outline = 0;
    while (outline < unsigned(p->GetSplineSize()) && !p->IsSeamBoundarySpl(int(outline))) ++outline;
    p->GetSplineVarray().resize(outline);
    p->GetLineArr().resize(outline);
    // A straight line from one polyline vertex of a seam to another lies along it.
    const qorb::cvector<qorb::Pnt4> segs = p->GetLine(one).segments;
    const int j = int(segs.size()) / 2;
    const int covering = Add({Pnt3(segs[j].x, segs[j].y, 0), Pnt3(segs[j + 3].z, segs[j + 3].w, 0)}, 0);
    EXPECT_TRUE(E().IsSplineCoveredByLine(one, p));
    // Its end moved off across the seam, it no longer does.
    const Pnt3 along = Pnt3(segs[j + 3].z - segs[j].x, segs[j + 3].w - segs[j].y, 0).Normalize();
    p->GetSpline(covering).p(1) = p->GetSpline(covering).p(1) + Pnt3(-along.y, along.x, 0) * (40 * u);
    p->ConvertSpl2Lines(p->GetSpline(covering), p->GetLine(covering));
    EXPECT_FALSE(E().IsSplineCoveredByLine(one, p));
    EXPECT_FALSE(E().IsSplineCoveredByLine(p->GetSplineSize(), p));

    // The drag snap: a spline that is not selected snaps without shift, a selected one only with it.
    w.view->selLines = CV({one});
    w.view->selCtrlIndices = CV({3});
    const CPoint onTwo = C(OnLine(two, int(p->GetLine(two).segments.size()) / 2));
    const CPoint onOne = C(OnLine(one, int(segs.size()) / 3));
    struct Row {
        CPoint at;
        bool shift, snaps;
    } rows[] = {{onTwo, false, true}, {onTwo, true, false}, {onOne, false, false}, {onOne, true, true}};
    for (const Row& r : rows) {
        w.view->shiftDown = r.shift;
        w.view->AdjustSplineOnMouseMove(r.at);
        EXPECT_EQ(w.view->snapFlag, r.snaps) << r.shift;
        EXPECT_EQ(w.view->snapLineIndex >= 0, r.snaps) << r.shift;
    }
    w.view->shiftDown = false;
    // A control point of the hovered spline is a control-point snap with its split lengths.
    EXPECT_TRUE(w.view->AdjustSplineOnMouseMove(C(p->GetSpline(two).p(4))));
    EXPECT_EQ(A(w.view->snapPoint), A(p->GetSpline(two).p(4)));
    EXPECT_NEAR(w.view->segmentLength1 + w.view->segmentLength2, p->ObtainLengthOfSelLine(two), 1e-2);

    // Dragging one end of a two-point line aligns it with the other end: 20 right, 4 up.
    const Pnt3 c = Middle();
    const int line = Add({c, c + Pnt3(0, 80 * u, 0)}, 0);
    w.view->selLines = CV({line});
    w.view->selCtrlIndices = CV({1});
    w.view->leftDown = true;
    const CPoint ref = C(c);
    w.view->AdjustSplineOnMouseMove(CPoint(ref.x + 20, ref.y - 4));
    EXPECT_TRUE(w.view->snapFlag);
    EXPECT_FALSE(w.view->snapCtlPntFlag);
    EXPECT_TRUE(w.view->aidLinesValid);
    EXPECT_EQ(w.view->snapPoint.y, c.y);
    EXPECT_EQ(A(w.view->mousePoint), A(w.view->snapPoint));
    w.view->AdjustSplineOnMouseMove(CPoint(ref.x + 20, ref.y - 6));
    EXPECT_FALSE(w.view->aidLinesValid);
    w.view->leftDown = false;
    // Snap off: nothing.
    w.doc.State().m_bSnap = false;
    EXPECT_FALSE(w.view->AdjustSplineOnMouseMove(C(p->GetSpline(two).p(4))));
    EXPECT_FALSE(w.view->snapFlag);
    w.doc.State().m_bSnap = true;
    // The adjusted end: only the first or the last control point.
    w.view->selLines = CV({2});
    w.view->snapFlag = false;
    w.view->SetAdjustCtrlPnt(1);
    EXPECT_FALSE(w.view->snapFlag);
    w.view->SetAdjustCtrlPnt(p->GetSpline(2).size() - 1);
    EXPECT_TRUE(w.view->snapFlag && w.view->snapCtlPntFlag);
    EXPECT_EQ(A(w.view->snapPoint), A(p->GetSpline(2).pBack()));
}

TEST_F(PatCtrlPoints, TheHighlightedPointAndTheMovingSplines) {
    CPatView& v = *w.view;
    Cgl& gl = v.GetGL();
    const Pnt3 at = Middle();
    platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
    gl.BeginScene();
    v.SetProjection();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3d(0, 0, 1);
    glPointSize(2.0f);
    v.HighlightCtrlP(at, Pnt3(0, 0, 50.0));
    GLfloat size = 0, colour[4];
    glGetFloatv(GL_POINT_SIZE, &size);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glFinish();
    gl.EndScene();
    EXPECT_EQ(size, 2.0f);
    EXPECT_EQ(colour[2], 1.0f);
    const std::vector<std::uint8_t> px = gl.GetSurface()->ReadPixels();
    const QPoint c = At(at);
    int black = 0;
    for (int y = c.y() - 10; y <= c.y() + 10; ++y)
        for (int x = c.x() - 10; x <= c.x() + 10; ++x) black += px[(size_t(y) * gl.Width() + x) * 4 + 2] < 60;
    // A square point 1.2 times the point size across.
    const double side = 1.2 * v.pointSize;
    EXPECT_NEAR(black, side * side, 2 * side + 1) << v.pointSize;

    // During a drag the selected splines are drawn with the picked point at the drag position, and
    // each gets its length read-out.
    v.selLines = CV({Seam(0), Seam(1)});
    v.selCtrlIndices = CV({3, 4});
    v.ctrlPointsMoving = true;
    v.currentMeshId = 2;
    v.mousePoint = P()->GetSpline(Seam(0)).p(3) + Pnt3(5, 0, 0);
    gl.BeginScene();
    v.SetProjection();
    v.ShowMovingSplines();
    gl.EndScene();
    EXPECT_EQ(v.lengthRecords.size(), 2u);
    EXPECT_TRUE(v.movingLengthsShown);
    EXPECT_EQ(A(P()->GetSpline(Seam(0)).p(3)), A(v.mousePoint - Pnt3(5, 0, 0)));
    v.ctrlPointsMoving = false;
}

} // namespace

// Reshaping the lines of a piece of the sample design in a real offscreen 2D view, driven by Qt mouse
// and key events: dragging control points (a click, a short drag, a snap onto a neighbour, closing a
// spline), the arrow keys with and without Shift, merging lines and deleting a control point, and a
// cut-line notch drag the model refuses. Every step and its undo go through the real history and are
// compared as piece records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "TestValues.h"
#include "model/ZModel.h"
#include "qorb/Stream.h"

using qorb::Pnt3;
using view2dtest::PatViewWindow;
using view2dtest::WindowOf;
using view2dtest::V;
using view2dtest::CV;

namespace {

// The piece's lines, splines, notches and button holes as one text.
std::string Record(const qorb::CToyMesh& p) {
    qorb::CmemStream s;
    for (const qorb::CSpline& sp : p.GetSplineVarray()) {
        s << "S " << int(sp.GetMode()) << " " << sp.size();
        for (int k = 0; k < sp.size(); ++k) s << " " << sp.p(k).x << " " << sp.p(k).y;
        s << "\n";
    }
    for (const qorb::CLineArray2D& l : p.GetLineArr()) {
        s << "L " << int(l.segments.size());
        for (const qorb::Pnt4& g : l.segments) s << " " << g.x << " " << g.y << " " << g.z << " " << g.w;
        s << "\n";
    }
    for (const qorb::CNotch3D& n : p.m_Notch3D) n.SaveV100(s);
    for (const qorb::CNotch2D& n : p.m_Notch2D) n.SaveV100(s);
    for (const qorb::_ButtonHole& h : p.m_ButtonHoles) h.SaveV100(s);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

class PatLineEdits : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
        for (int i = 0; i + 1 < M().GetUnwrappedMeshSize(); ++i) w.doc.State().m_EditPieces.push_back(M().GetUnwrappedMesh(i)->m_MeshId);
        M().SetSelUnwrappedMeshIdx(2);
        M().ClearSelUnwrappedMeshIdxArr();
        M().AddSelUnwrappedMeshIdx(2);
        u = 2 * w.view->GetViewSize() / w.view->GetGL().Width();
        const qorb::Pnt4 b = P()->ComputeBoundingBox2D(true, false);
        c = Pnt3((b.x + b.z) / 2, (b.y + b.w) / 2, 0);
    }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh* P() { return M().GetUnwrappedMesh(2); }
    QPoint At(const Pnt3& p) {
        const Pnt3 s = WindowOf(*w.view, Pnt3(p.x, p.y, 0));
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    void Press(QPoint at) { w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton); }
    void Drag(QPoint to) { w.Mouse(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton); }
    void Release(QPoint at) { w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at); }
    void Click(QPoint at) {
        Press(at);
        Release(at);
    }
    std::vector<int> LastCodes() { return V(w.History().GetStepCodes(w.History().GetCurrentStep())); }
    int Depth() { return w.History().GetUndoDepth(); }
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
    // A slit on line a quarter along it, away from the middle control points the tests press on.
    void NotchOn(int line) {
        const auto& segs = P()->GetLine(line).segments;
        const qorb::Pnt4& g = segs[segs.size() / 4];
        qorb::CNotch2D n;
        n.lineIndex = line;
        n.lineParam = 0.25;
        n.pts[0] = Pnt3((g.x + g.z) / 2, (g.y + g.w) / 2, 0);
        n.pts[1] = n.pts[2] = n.pts[0] + Pnt3(0, 10, 0);
        P()->m_Notch2D.push_back(n);
    }
    // A mark (a cut-line notch record) on line, held by the piece's face farthest from c so that a
    // click near c never picks it.
    void MarkOn(int line) {
        int far = 0;
        double best = -1;
        for (int f = 0; f < P()->GetFSize(); ++f) {
            const Pnt3 q = P()->GetV(P()->GetF(f).GetIndex(0)).Co2d();
            if (std::hypot(q.x - c.x, q.y - c.y) > best) best = std::hypot(q.x - c.x, q.y - c.y), far = f;
        }
        qorb::CNotch3D m;
        m.faces[0] = m.faces[1] = m.faces[2] = far;
        for (Pnt3& b : m.bary) b = Pnt3(1.0 / 3, 1.0 / 3, 1.0 / 3);
        for (Pnt3& q : m.pts2D) q = P()->GetV(P()->GetF(far).GetIndex(0)).Co2d();
        m.id2D = line;
        m.ratio = 0.9;
        P()->m_Notch3D.push_back(m);
    }
    PatViewWindow w;
    double u = 1;
    Pnt3 c;
};

TEST_F(PatLineEdits, AReleaseThatMovesNothingStagesAndRecordsNothing) {
    const int s = Add({c, c + Pnt3(40 * u, 0, 0), c + Pnt3(40 * u, 40 * u, 0)}, 1);
    NotchOn(s);
    const std::string before = Record(*P());
    const int depth = Depth();
    const QPoint last = At(P()->GetSpline(s).p(2)), middle = At(P()->GetSpline(s).p(1));
    struct Row {
        const char* what;
        QPoint to;
        bool shift;
    } rows[] = {
        {"click", last, false},
        {"3 pixels", last + QPoint(2, 1), false},
        {"onto the neighbour", middle, true},
    };
    for (const Row& r : rows) {
        Press(last);
        ASSERT_EQ(V(w.view->selCtrlIndices), std::vector<int>{2}) << r.what;
        if (r.shift) w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        if (r.to != last) {
            Drag(last + QPoint(1, 0));
            Drag(r.to);
        }
        Release(r.to);
        if (r.shift) w.Key(QEvent::KeyRelease, Qt::Key_Shift);
        EXPECT_EQ(Record(*P()), before) << r.what;
        EXPECT_EQ(Depth(), depth) << r.what;
        EXPECT_TRUE(w.StagingEmpty()) << r.what;
        EXPECT_FALSE(w.view->dragStep.IsOpen()) << r.what;
        // A snap onto a neighbour drops the selection; a click keeps it for the keys.
        EXPECT_EQ(w.view->selCtrlIndices.empty(), r.shift) << r.what;
    }
}

TEST_F(PatLineEdits, DroppingTheLastPointOnTheFirstClosesAndUndoRestoresTheSplineAndItsNotches) {
    const int s = Add({c, c + Pnt3(40 * u, 0, 0), c + Pnt3(40 * u, 40 * u, 0)}, 1);
    NotchOn(s);
    const std::string before = Record(*P());
    const Pnt3 first = P()->GetSpline(s).p(0);
    const QPoint last = At(P()->GetSpline(s).p(2));
    Press(last);
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    Drag(last + QPoint(-5, 5));
    Drag(At(first));
    ASSERT_TRUE(w.view->snapFlag && w.view->snapCtlPntFlag);
    Release(At(first));
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    // The dropped point goes; two points remain, a straight line, its notch moved with it.
    const qorb::CSpline& closed = P()->GetSpline(s);
    ASSERT_EQ(closed.size(), 2);
    EXPECT_EQ(int(closed.GetMode()), 0);
    EXPECT_EQ(closed.p(0).x, first.x);
    EXPECT_EQ(LastCodes(), (std::vector<int>{46, 53}));
    EXPECT_TRUE(w.StagingEmpty());
    const std::string after = Record(*P());
    w.view->UnDo();
    EXPECT_EQ(Record(*P()), before);
    w.view->ReDo();
    EXPECT_EQ(Record(*P()), after);
}

TEST_F(PatLineEdits, ADragMovesThePointsOnReleaseAsOneStep) {
    const int s = Add({c, c + Pnt3(40 * u, 0, 0), c + Pnt3(80 * u, 0, 0)}, 1);
    const std::string before = Record(*P());
    const int depth = Depth(), modified = int(w.doc.modifyCount);
    const QPoint middle = At(P()->GetSpline(s).p(1));
    Press(middle);
    for (int k = 1; k <= 30; ++k) Drag(middle + QPoint(0, -k));
    // The piece does not change while the button is down.
    EXPECT_EQ(Record(*P()), before);
    Release(middle + QPoint(0, -30));
    EXPECT_EQ(Depth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{46});
    EXPECT_NEAR(P()->GetSpline(s).p(1).y - c.y, 30 * u, u);
    EXPECT_EQ(int(w.doc.modifyCount), modified + 2);
    EXPECT_TRUE(w.StagingEmpty());
    w.view->UnDo();
    EXPECT_EQ(Record(*P()), before);
}

TEST_F(PatLineEdits, AMoveTheEngineRefusesOrThatLaysALineAlongAnotherIsNoStep) {
    const int t = Add({c + Pnt3(10 * u, 0, 0), c + Pnt3(30 * u, 0, 0)}, 0);
    const int s = Add({c, c + Pnt3(40 * u, 30 * u, 0)}, 0);
    NotchOn(s);
    const std::string before = Record(*P());
    const int depth = Depth(), modified = int(w.doc.modifyCount);
    struct Row {
        const char* what;
        Pnt3 to;
    } rows[] = {
        {"along the other line", c + Pnt3(40 * u, 0, 0)},
        {"shorter than 1", c + Pnt3(0.5, 0, 0)},
        {"by less than 0.01", c + Pnt3(40 * u + 0.004, 30 * u, 0)},
    };
    for (const Row& r : rows) {
        w.view->selLines = CV({s});
        w.view->selCtrlIndices = CV({1});
        EXPECT_FALSE(w.view->AdjustSpline(r.to)) << r.what;
        EXPECT_EQ(Record(*P()), before) << r.what;
        EXPECT_EQ(V(w.view->selCtrlIndices), std::vector<int>{1}) << r.what;
        EXPECT_FALSE(w.view->keyMoveStep.IsOpen()) << r.what;
        EXPECT_TRUE(w.StagingEmpty()) << r.what;
        EXPECT_EQ(Depth(), depth) << r.what;
        EXPECT_EQ(int(w.doc.modifyCount), modified) << r.what;
    }
    // Away from the other line the same end moves.
    w.view->selLines = CV({s});
    w.view->selCtrlIndices = CV({1});
    EXPECT_TRUE(w.view->AdjustSpline(c + Pnt3(40 * u, 10 * u, 0)));
    (void)t;
}

TEST_F(PatLineEdits, ArrowKeysMoveByTheStepAndEachReleaseRecordsByTheNotchFlags) {
    struct Row {
        bool notch, mark;
        std::vector<int> codes;
    } rows[] = {{false, false, {46}}, {true, false, {46, 53}}, {false, true, {46, 8}}, {true, true, {46, 8, 53}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "notch " << r.notch << " mark " << r.mark);
        const int s = Add({c, c + Pnt3(40 * u, 0, 0), c + Pnt3(80 * u, 0, 0)}, 1);
        if (r.notch) NotchOn(s);
        if (r.mark) MarkOn(s);
        const Pnt3 base = P()->GetSpline(s).p(1);
        Click(At(base));
        ASSERT_EQ(V(w.view->selLines), std::vector<int>{s});
        ASSERT_FALSE(w.view->selCtrlPoints.empty());
        const std::string before = Record(*P());
        const int depth = Depth();
        for (int k = 0; k < 3; ++k) {
            w.Press(Qt::Key_Right);
            EXPECT_EQ(LastCodes(), r.codes);
        }
        EXPECT_EQ(Depth(), depth + 3);
        EXPECT_NEAR(P()->GetSpline(s).p(1).x - base.x, 3 * u, 1e-6 * u);
        EXPECT_EQ(P()->GetSpline(s).p(1).y, base.y);
        EXPECT_TRUE(w.StagingEmpty());
        for (int k = 0; k < 3; ++k) w.view->UnDo();
        EXPECT_EQ(Record(*P()), before);
        // Clean slate for the next row.
        P()->GetSplineVarray().pop_back();
        P()->GetLineArr().pop_back();
        P()->m_Notch2D.clear();
        P()->m_Notch3D.clear();
    }
}

TEST_F(PatLineEdits, ShiftSnapsAKeyMoveOntoAnotherLine) {
    // The moved line runs along the other one, a pixel and a half below it: after one step up the
    // other line is the nearer.
    const int other = Add({c + Pnt3(-50 * u, 1.5 * u, 0), c + Pnt3(50 * u, 1.5 * u, 0)}, 0);
    const int s = Add({c + Pnt3(-40 * u, 0, 0), c}, 0);
    Click(At(P()->GetSpline(s).p(1)));
    ASSERT_EQ(V(w.view->selCtrlIndices), std::vector<int>{1});
    const Pnt3 start = P()->GetSpline(s).p(1);
    // Without Shift one step; with it the step lands on the line under it.
    w.Press(Qt::Key_Right);
    EXPECT_NEAR(P()->GetSpline(s).p(1).y, start.y, 1e-9);
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    w.Key(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(w.view->snapFlag);
    EXPECT_NEAR(P()->GetSpline(s).p(1).y, P()->GetSpline(other).p(0).y, 1e-9);
    w.Key(QEvent::KeyRelease, Qt::Key_Up, Qt::ShiftModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatLineEdits, MergingKeepsLastRepeatsAndRefusesLinesThatDoNotMeet) {
    const int a = Add({c, c + Pnt3(40 * u, 0, 0)}, 0);
    const int b = Add({c + Pnt3(40 * u, 0, 0), c + Pnt3(40 * u, 40 * u, 0)}, 0);
    const int far = Add({c + Pnt3(-60 * u, -60 * u, 0), c + Pnt3(-20 * u, -60 * u, 0)}, 0);
    const int lines = P()->GetSplineSize();
    // Lines that do not meet: nothing changes, only the last picked stays picked.
    const std::string before = Record(*P());
    const int depth = Depth();
    w.view->selLines = CV({a, far});
    EXPECT_TRUE(w.view->MergeMultiSplines());
    EXPECT_EQ(Record(*P()), before);
    EXPECT_EQ(Depth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{far});
    // {b, a, b}: a and b, the merged line last, one step 45; a notch on a adds its list (52).
    NotchOn(a);
    const std::string notched = Record(*P());
    w.view->selLines = CV({b, a, b});
    EXPECT_TRUE(w.view->MergeMultiSplines());
    EXPECT_EQ(P()->GetSplineSize(), lines - 1);
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{lines - 2});
    EXPECT_EQ(P()->GetSpline(lines - 2).size(), 3);
    // The last b kept: joined as {a, b}, from a's free end through the corner to b's. With the first b
    // kept, {b, a} would start at b's free end.
    EXPECT_EQ(P()->GetSpline(lines - 2).p(0).x, c.x);
    EXPECT_EQ(P()->GetSpline(lines - 2).p(0).y, c.y);
    EXPECT_EQ(P()->GetSpline(lines - 2).pBack().y, (c + Pnt3(40 * u, 40 * u, 0)).y);
    EXPECT_EQ(LastCodes(), (std::vector<int>{52, 45}));
    EXPECT_TRUE(w.StagingEmpty());
    w.view->UnDo();
    EXPECT_EQ(Record(*P()), notched);
    // Without notches on them the step is 45 alone; two pieces selected: no merge at all.
    P()->m_Notch2D.pop_back();
    w.view->selLines = CV({a, b});
    EXPECT_TRUE(w.view->MergeMultiSplines());
    EXPECT_EQ(LastCodes(), std::vector<int>{45});
    M().AddSelUnwrappedMeshIdx(1);
    EXPECT_FALSE(w.view->MergeMultiSplines());
}

// The merge's code list by what sits on the merged lines: a mark adds 8, a 2D notch 52, both 8 and 52,
// always in the order 8, 52, 45; undo gives the piece back as it was.
TEST_F(PatLineEdits, AMergesCodesFollowTheMarksAndNotchesOnItsLines) {
    struct Row {
        bool notch, mark;
        std::vector<int> codes;
    } rows[] = {{false, false, {45}}, {true, false, {52, 45}}, {false, true, {8, 45}}, {true, true, {8, 52, 45}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "notch " << r.notch << " mark " << r.mark);
        const int lines = P()->GetSplineSize();
        const int a = Add({c, c + Pnt3(40 * u, 0, 0)}, 0);
        const int b = Add({c + Pnt3(40 * u, 0, 0), c + Pnt3(40 * u, 40 * u, 0)}, 0);
        if (r.notch) NotchOn(a);
        if (r.mark) MarkOn(b);
        const std::string before = Record(*P());
        const int depth = Depth();
        w.view->selLines = CV({a, b});
        EXPECT_TRUE(w.view->MergeMultiSplines());
        EXPECT_EQ(P()->GetSplineSize(), lines + 1);
        EXPECT_EQ(Depth(), depth + 1);
        EXPECT_EQ(LastCodes(), r.codes);
        EXPECT_TRUE(w.StagingEmpty());
        const std::string after = Record(*P());
        w.view->UnDo();
        EXPECT_EQ(Record(*P()), before);
        w.view->ReDo();
        EXPECT_EQ(Record(*P()), after);
        w.view->UnDo();
        // Clean slate for the next row.
        for (int k = 0; k < 2; ++k) {
            P()->GetSplineVarray().pop_back();
            P()->GetLineArr().pop_back();
        }
        P()->m_Notch2D.clear();
        P()->m_Notch3D.clear();
    }
}

TEST_F(PatLineEdits, TheMergeToolMergesOnTheSecondClick) {
    const int a = Add({c, c + Pnt3(40 * u, 0, 0)}, 0);
    const int b = Add({c + Pnt3(40 * u, 0, 0), c + Pnt3(40 * u, 40 * u, 0)}, 0);
    const int lines = P()->GetSplineSize();
    w.view->toolMode = 6;
    w.view->selLines.clear();
    Click(At(c + Pnt3(20 * u, 0, 0)));
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{a});
    const int modified = int(w.doc.modifyCount);
    Click(At(c + Pnt3(40 * u, 20 * u, 0)));
    EXPECT_EQ(P()->GetSplineSize(), lines - 1);
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{lines - 2});
    EXPECT_EQ(LastCodes(), std::vector<int>{45});
    EXPECT_EQ(int(w.doc.modifyCount), modified + 2) << "once by the history, once by the tool";
    // Beside every line: without Shift the pick stays; with Shift it empties, unless control points
    // are selected.
    const qorb::Pnt4 box = P()->ComputeBoundingBox2D(true, true);
    const QPoint beside = At(Pnt3(box.z + 20 * u, box.w + 20 * u, 0));
    ASSERT_TRUE(beside.x() < w.view->GetGL().Width() && beside.y() > 0);
    const int depth = Depth();
    Click(beside);
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{lines - 2});
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    w.view->selCtrlPoints.push_back(c);
    Click(beside);
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{lines - 2});
    w.view->selCtrlPoints.clear();
    Click(beside);
    EXPECT_TRUE(w.view->selLines.empty());
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_EQ(Depth(), depth);
    (void)b;
}

TEST_F(PatLineEdits, DeletingTheCommonEndJoinsTheLinesAsOneStep) {
    const int a = Add({c, c + Pnt3(40 * u, 0, 0)}, 0);
    const int b = Add({c + Pnt3(40 * u, 0, 0), c + Pnt3(40 * u, 40 * u, 0)}, 0);
    const int lines = P()->GetSplineSize();
    const std::string before = Record(*P());
    w.view->toolMode = 4;
    w.view->selLines.clear();
    // The first click picks the line; a click on a point of another line changes nothing.
    Click(At(c + Pnt3(20 * u, 0, 0)));
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{a});
    const int depth = Depth(), modified = int(w.doc.modifyCount);
    EXPECT_FALSE(w.view->DelSplCtrlPntOnLBDown(CPoint(At(P()->GetSpline(b).p(1)).x(), At(P()->GetSpline(b).p(1)).y())));
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{a});
    EXPECT_EQ(Record(*P()), before);
    // The common end: one joined line, picked, one step {46, 8, 53, 59}, the counter two higher.
    Click(At(c + Pnt3(40 * u, 0, 0)));
    EXPECT_EQ(P()->GetSplineSize(), lines - 1);
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{lines - 2});
    EXPECT_EQ(Depth(), depth + 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{46, 8, 53, 59}));
    EXPECT_EQ(int(w.doc.modifyCount), modified + 2);
    EXPECT_TRUE(w.StagingEmpty());
    w.view->UnDo();
    EXPECT_EQ(Record(*P()), before);
    // An open end the piece refuses: nothing recorded, the pick stays.
    w.view->selLines = CV({a});
    const int kept = Depth();
    Click(At(c));
    EXPECT_EQ(Depth(), kept);
    EXPECT_EQ(Record(*P()), before);
    EXPECT_TRUE(w.StagingEmpty());
}

// Ends 0.0005 apart meet (the tolerance is 0.001): deleting the point there joins the two lines into
// the one picked afterwards.
TEST_F(PatLineEdits, EndsWithinAThousandthMeetAndTheirCommonPointJoinsThem) {
    const int a = Add({c, c + Pnt3(40 * u, 0, 0)}, 0);
    Add({c + Pnt3(40 * u + 0.0005, 0, 0), c + Pnt3(40 * u, 40 * u, 0)}, 0);
    const int lines = P()->GetSplineSize();
    const std::string before = Record(*P());
    w.view->toolMode = 4;
    w.view->selLines.clear();
    Click(At(c + Pnt3(20 * u, 0, 0)));
    ASSERT_EQ(V(w.view->selLines), std::vector<int>{a});
    const int depth = Depth();
    Click(At(c + Pnt3(40 * u, 0, 0)));
    EXPECT_EQ(P()->GetSplineSize(), lines - 1);
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{lines - 2});
    const qorb::CSpline& joined = P()->GetSpline(lines - 2);
    ASSERT_EQ(joined.size(), 2);
    EXPECT_NEAR((joined.p(0) - joined.p(1)).GetLength(), 40 * u * std::sqrt(2.0), 0.001);
    EXPECT_EQ(Depth(), depth + 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{46, 8, 53, 59}));
    EXPECT_TRUE(w.StagingEmpty());
    w.view->UnDo();
    EXPECT_EQ(Record(*P()), before);
}

TEST_F(PatLineEdits, ACutLineNotchTheModelCannotTakeStaysWhereItWas) {
    // A piece without cut-line traces (as older designs' are): the model refuses every new place.
    qorb::CToyMesh& p = *M().GetUnwrappedMesh(0);
    p.m_ClineInfo2D.clear();
    M().SetSelUnwrappedMeshIdx(0);
    qorb::CNotch3D n;
    n.faces[0] = n.faces[1] = n.faces[2] = 0;
    const auto& segs = p.GetLine(1).segments;
    const qorb::Pnt4& g = segs[segs.size() / 2];
    n.pts2D[0] = Pnt3((g.x + g.z) / 2, (g.y + g.w) / 2, 0);
    n.pts2D[1] = n.pts2D[0] + Pnt3(3, 10, 0);
    n.pts2D[2] = n.pts2D[0] + Pnt3(-3, 10, 0);
    n.id2D = 1;
    n.ratio = 0.5;
    p.m_Notch3D.push_back(n);
    const std::string before = Record(p);
    const int depth = Depth();
    const int index = int(p.m_Notch3D.size()) - 1;
    w.view->leftDown = true;
    w.view->lastLeftDown = CPoint(At(n.pts2D[0]).x(), At(n.pts2D[0]).y());
    const qorb::Pnt4& h = segs[segs.size() / 3];
    const QPoint to = At(Pnt3((h.x + h.z) / 2, (h.y + h.w) / 2, 0));
    // On the press point, nothing; elsewhere on a line the model refuses and the record stays.
    EXPECT_FALSE(w.view->MoveNotchOnMouseMove(w.view->lastLeftDown, index));
    EXPECT_FALSE(w.view->MoveNotchOnMouseMove(CPoint(to.x(), to.y()), index));
    EXPECT_EQ(Record(p), before);
    EXPECT_FALSE(w.view->notchMoving);
    w.view->DefaultSelOnLBUp(CPoint(to.x(), to.y()));
    w.view->leftDown = false;
    EXPECT_EQ(Depth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
    EXPECT_FALSE(w.view->dragStep.IsOpen());
}

TEST_F(PatLineEdits, TheNotchAndButtonHoleStartersToggleTheirModes) {
    w.view->selLines = CV({1});
    w.view->currentMeshId = 2;
    w.view->DrawBtnHole();
    EXPECT_EQ(w.view->GetToolMode(), 51);
    EXPECT_EQ(w.view->currentMeshId, 2);
    EXPECT_EQ(V(w.view->selLines), std::vector<int>{1});
    w.view->DrawNotch();
    EXPECT_EQ(w.view->GetToolMode(), 50);
    EXPECT_TRUE(w.view->selLines.empty());
    w.view->DrawNotch();
    EXPECT_EQ(w.view->GetToolMode(), -1);
    w.view->DrawBtnHole();
    w.view->DrawBtnHole();
    EXPECT_EQ(w.view->GetToolMode(), -1);
}

} // namespace

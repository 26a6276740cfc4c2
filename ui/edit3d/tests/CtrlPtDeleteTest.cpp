// Deleting control points and joints on the sphere, with the pick ids the delete tool collects under
// the cursor: the table of what can go and what it leaves, failures that leave the saved records byte
// for byte as they were, and undo through the real history.
#include "ui/edit3d/tests/CtrlPtEditFixture.h"

using namespace ctrlptfix;

namespace {

class Delete : public CtrlPtEdit {
protected:
    // Deletes what lies under p as the tool does; the ids picked there are left in picked.
    bool DeleteAt(const Pnt3& p) {
        const CPoint at = Screen(p);
        picked.clear();
        E().PickSplineCtrlPoint(at.x, at.y, picked, false);
        if (picked.empty()) return false;
        return E().DeleteCtrlPt(at, picked);
    }
    int Count(int type) {
        return int(std::count_if(Net().clines.begin(), Net().clines.end(), [&](const C3DLine& l) { return l.type == type; }));
    }
    cvector<int> picked;
};

}  // namespace

TEST_F(Delete, WhatAPointOfOneSplineLeaves) {
    const struct {
        const char* what;
        int points;
        bool dart, duplicateEnds;
        int at;            // the control point clicked
        bool deleted;
        int splinePoints;  // points left on the spline, 0: it became a straight line
    } rows[] = {
        {"first point of an open spline", 5, false, false, 0, false, 5},
        {"last point of an open spline", 5, false, false, 4, false, 5},
        {"inner point", 5, false, false, 2, true, 4},
        {"inner point of three", 3, false, false, 1, true, 0},
        {"inner point of a dart of three", 3, true, false, 1, true, 0},
        {"four points whose ends meet", 4, false, true, 1, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        M().Get3DSplineArray().clear();
        Net().Clear();
        Pending().cutlines.Clear();
        std::vector<At> at = Arc(r.points, 1);
        if (r.duplicateEnds) {
            at = {Surface(-0.6, 0, 1), Surface(0, 0.6, 1), Surface(0.6, 0, 1), Surface(-0.6, 0, 1)};
        }
        const int s = AddSpline(at, false, r.dart);
        ASSERT_EQ(Spline(s).GetCtrlPtCount(), r.points);
        const std::string before = Saved();
        EXPECT_EQ(DeleteAt(Spline(s).GetCtrlPt(r.at)), r.deleted);
        if (!r.deleted) {
            EXPECT_EQ(Saved(), before);
            EXPECT_TRUE(Pending().cutlines.lines.empty());
            continue;
        }
        if (r.splinePoints == 0) {
            EXPECT_EQ(M().GetFitsplineVarraySize(), 0);
            ASSERT_EQ(Net().GetCLineSize(), 1u);
            EXPECT_EQ(Net().GetCLine(0).type, r.dart ? C3DLine::kDart : C3DLine::kCuttingLine);
            // The spline goes as removed: undo brings it back.
            EXPECT_EQ(V(Pending().cutlines.splineKinds), (std::vector<int>{4, -1}));
        } else {
            ASSERT_EQ(M().GetFitsplineVarraySize(), 1);
            EXPECT_EQ(Spline(0).GetCtrlPtCount(), r.splinePoints);
            ExpectSplineLinesJoin(0);
            EXPECT_EQ(V(Pending().cutlines.splineKinds), (std::vector<int>{5, -1, 5}));
        }
        const std::vector<int> after = Ids();
        ASSERT_EQ(E().RecordCutlineStep(), 1);
        E().UnDo();
        ASSERT_EQ(M().GetFitsplineVarraySize(), 1);
        EXPECT_EQ(Spline(0).GetCtrlPtCount(), r.points);
        ExpectSplineLinesJoin(0);
        E().ReDo();
        EXPECT_EQ(Ids(), after);
    }
}

TEST_F(Delete, TheJointOfTwoSplinesOnOneLayerLeavesOneSpline) {
    const std::vector<At> a = {Surface(-0.8, 0.1, 1), Surface(-0.5, 0.3, 1), Surface(-0.2, 0.2, 1)};
    const std::vector<At> b = {a.back(), Surface(0.2, 0.35, 1), Surface(0.6, 0.1, 1)};
    AddSpline(a);
    AddSpline(b);
    const Pnt3 joint = a.back().p;
    ASSERT_TRUE(DeleteAt(joint));
    ASSERT_EQ(M().GetFitsplineVarraySize(), 1);
    const C3DSpline& s = Spline(0);
    ASSERT_EQ(s.GetCtrlPtCount(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_GT((s.GetCtrlPt(k) - joint).GetLength(), 1.0);
    ExpectSplineLinesJoin(0);
    // One end at each far end.
    const Pnt3 e0 = s.GetCtrlPt(0), e1 = s.GetCtrlPt(3);
    EXPECT_LT(std::min((e0 - a.front().p).GetLength(), (e1 - a.front().p).GetLength()), 1e-9);
    EXPECT_LT(std::min((e0 - b.back().p).GetLength(), (e1 - b.back().p).GetLength()), 1e-9);
    ASSERT_EQ(E().RecordCutlineStep(), 1);
    E().UnDo();
    EXPECT_EQ(M().GetFitsplineVarraySize(), 2);
    for (int k = 0; k < 2; ++k) ExpectSplineLinesJoin(k);
}

TEST_F(Delete, JointsThatCannotGoChangeNothing) {
    const std::vector<At> a = {Surface(-0.8, 0.1, 1), Surface(-0.5, 0.3, 1), Surface(-0.2, 0.2, 1)};
    const std::vector<At> b = {a.back(), Surface(0.2, 0.35, 1), Surface(0.6, 0.1, 1)};
    AddSpline(a);
    M().SetCurLayerId(1);
    AddSpline(b);
    M().SetCurLayerId(0);
    // Splines on two layers are not joined: the first loses the point, which is its end.
    std::string before = Saved();
    EXPECT_FALSE(DeleteAt(a.back().p));
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(Pending().cutlines.lines.empty() && Pending().cutlines.splines.empty());

    // The free end of a plain line; three line ends meeting.
    M().Get3DSplineArray().clear();
    Net().Clear();
    const At c = Surface(0, 0.2, 1);
    AddLine(Surface(-0.7, 0.2, 1), c);
    before = Saved();
    EXPECT_FALSE(DeleteAt(Surface(-0.7, 0.2, 1).p));
    EXPECT_EQ(Saved(), before);
    AddLine(c, Surface(0.7, 0.3, 1));
    AddLine(c, Surface(0.1, -0.6, 1));
    before = Saved();
    EXPECT_FALSE(DeleteAt(c.p));
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(E().m_undo.GetUndoDepth(), 0);
}

TEST_F(Delete, TheJointOfTwoLinesLeavesOneStraightLine) {
    const struct {
        const char* what;
        At a, joint, b;
        bool deleted;
    } rows[] = {
        {"a bend", Surface(-0.7, 0.1, 1), Surface(0, 0.4, 1), Surface(0.7, 0.1, 1), true},
        {"a right angle", Surface(-0.6, -0.3, 1), Surface(0.3, -0.3, 1), Surface(0.3, 0.6, 1), true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Net().Clear();
        Pending().cutlines.Clear();
        AddLine(r.a, r.joint);
        AddLine(r.joint, r.b);
        Net().MakeLineLinks(true, true);
        const std::string before = Saved();
        EXPECT_EQ(DeleteAt(r.joint.p), r.deleted);
        if (!r.deleted) {
            EXPECT_EQ(Saved(), before);
            continue;
        }
        ASSERT_EQ(Net().GetCLineSize(), 1u);
        const C3DLine& l = Net().GetCLine(0);
        EXPECT_LT((l.cpt[0] - r.a.p).GetLength(), 1e-9);
        EXPECT_LT((l.cpt[1] - r.b.p).GetLength(), 1e-9);
        EXPECT_EQ(V(Pending().cutlines.lineKinds), (std::vector<int>{4, 4, 3}));
    }
}

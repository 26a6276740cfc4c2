// Deleting a picked control point: inner points, ends of open splines, joints that merge two
// splines (a straight piece kept apart), stacked identical splines, a pick within the hit
// tolerance but off the point, and the refusals that leave the piece as it was.
#include <gtest/gtest.h>

#include <vector>

#include "PieceFixtures.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

void AddSpline(CToyMesh& t, std::initializer_list<Pnt3> pts, unsigned mode = 1) {
    t.m_SplineVarray.push_back(Spline(pts, mode));
    CLineArray2D line;
    t.ConvertSpl2Lines(t.m_SplineVarray.back(), line);
    line.direction = 1;
    t.m_LineArr.push_back(line);
}

std::vector<std::vector<Pnt3>> Curves(const CToyMesh& t) {
    std::vector<std::vector<Pnt3>> out;
    for (const CSpline& s : t.m_SplineVarray)
        out.emplace_back(s.GetCtrlPointArr().begin(), s.GetCtrlPointArr().end());
    return out;
}

void ExpectCurves(const CToyMesh& t, const std::vector<std::vector<Pnt3>>& want) {
    const auto got = Curves(t);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << "spline " << i;
        for (size_t k = 0; k < want[i].size(); ++k) EXPECT_PNT_NEAR(got[i][k], want[i][k], 1e-12);
    }
    ASSERT_EQ(t.GetLineSize(), t.GetSplineSize());
    // Every line is the sampling of its spline.
    for (int i = 0; i < t.GetLineSize(); ++i) {
        CLineArray2D line;
        CToyMesh().ConvertSpl2Lines(t.m_SplineVarray[i], line);
        ASSERT_EQ(line.segments.size(), t.m_LineArr[i].segments.size()) << "line " << i;
    }
}

std::vector<int> MarkLines(const CToyMesh& t) {
    std::vector<int> v;
    for (const CNotch3D& m : t.m_Notch3D) v.push_back(m.id2D);
    return v;
}

std::vector<int> NotchLines(const CToyMesh& t) {
    std::vector<int> v;
    for (const CNotch2D& n : t.m_Notch2D) v.push_back(n.lineIndex);
    return v;
}

void AddRecords(CToyMesh& t, std::initializer_list<int> lines) {
    for (int l : lines) {
        CNotch3D m;
        m.id2D = l;
        m.ratio = 0.5;
        t.m_Notch3D.push_back(m);
        CNotch2D n;
        n.lineIndex = l;
        n.lineParam = 0.5;
        t.m_Notch2D.push_back(n);
    }
}

const Pnt3 A0(0, 0, 0), A1(5, 2, 0), J(10, 0, 0), B1(15, -2, 0), B2(20, 0, 0);

}  // namespace

TEST(ToyMeshCtrlPtDelete, InnerPoints) {
    // The middle point of five, picked exactly and picked 0.0005 off it: the hit point goes.
    for (double off : {0.0, 0.0005}) {
        SCOPED_TRACE(off);
        CToyMesh t;
        AddSpline(t, {A0, A1, J, B1, B2});
        AddRecords(t, {0});
        EXPECT_TRUE(t.DeleteSplineCtrlPt(J + Pnt3(0, off, 0), 1.0));
        ExpectCurves(t, {{A0, A1, B1, B2}});
        EXPECT_EQ(t.m_SplineVarray[0].GetMode(), 1u);
        EXPECT_EQ(MarkLines(t), std::vector<int>{0});
        // The notch follows the new line (a tip within 0.0001 past a segment's end stays on it).
        EXPECT_PNT_NEAR(t.m_Notch2D[0].pts[0], t.ObtainPosOfSelLineByLength(t.ObtainLengthOfSelLine(0) / 2, 0), 1e-4);
    }
    // Three points leave a straight piece.
    CToyMesh three;
    AddSpline(three, {A0, A1, J});
    EXPECT_TRUE(three.DeleteSplineCtrlPt(A1, 1.0));
    ExpectCurves(three, {{A0, J}});
    EXPECT_EQ(three.m_SplineVarray[0].GetMode(), 0u);
    // Any point of a closed spline may go, its first one too; the last of a two-point closed
    // spline takes the spline, its line and its records with it.
    CToyMesh closed;
    AddSpline(closed, {A0, J, B1}, 4);
    EXPECT_TRUE(closed.DeleteSplineCtrlPt(A0, 1.0));
    ExpectCurves(closed, {{J, B1}});
    EXPECT_EQ(closed.m_SplineVarray[0].GetMode(), 0u);
    CToyMesh pair;
    AddSpline(pair, {A0, J}, 4);
    AddSpline(pair, {B1, B2});
    AddRecords(pair, {0, 1});
    EXPECT_TRUE(pair.DeleteSplineCtrlPt(A0, 1.0));
    ExpectCurves(pair, {{B1, B2}});
    EXPECT_EQ(MarkLines(pair), std::vector<int>{0});
    EXPECT_EQ(NotchLines(pair), std::vector<int>{0});
}

TEST(ToyMeshCtrlPtDelete, JointMergesTwoSplines) {
    // The pick lies exactly on the joint, and within the hit tolerance but off it: either way the
    // joint goes once and the result is true.
    for (double off : {0.0, 0.0005}) {
        SCOPED_TRACE(off);
        CToyMesh t;
        AddSpline(t, {J, A1, A0});                                       // joint at its start
        AddSpline(t, {Pnt3(0, 9, 0), Pnt3(5, 9, 0), Pnt3(9, 9, 0)});     // elsewhere
        AddSpline(t, {J, B1, B2});                                       // joint at its start
        AddRecords(t, {0, 1, 2});
        EXPECT_TRUE(t.DeleteSplineCtrlPt(J + Pnt3(off, 0, 0), 1.0));
        ExpectCurves(t, {{Pnt3(0, 9, 0), Pnt3(5, 9, 0), Pnt3(9, 9, 0)}, {A0, A1, B1, B2}});
        EXPECT_EQ(MarkLines(t), std::vector<int>{0});
        EXPECT_EQ(NotchLines(t), std::vector<int>{0});
    }
}

TEST(ToyMeshCtrlPtDelete, StraightPieceStaysApart) {
    CToyMesh t;
    AddSpline(t, {Pnt3(0, 5, 0), A0}, 0);      // a straight piece ending at the joint
    AddSpline(t, {A0, A1, J, B1});
    EXPECT_TRUE(t.DeleteSplineCtrlPt(A0, 1.0));
    // The curve loses the joint; the straight piece now ends where the curve begins.
    ExpectCurves(t, {{A1, J, B1}, {Pnt3(0, 5, 0), A1}});
}

TEST(ToyMeshCtrlPtDelete, StackedIdenticalSplines) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        CToyMesh t;
        AddSpline(t, {A0, A1, J, B1});
        if (reversed)
            AddSpline(t, {B1, J, A1, A0});
        else
            AddSpline(t, {A0, A1, J, B1});
        EXPECT_TRUE(t.DeleteSplineCtrlPt(A1, 1.0));
        ExpectCurves(t, {{A0, J, B1}, reversed ? std::vector<Pnt3>{B1, J, A1, A0} : std::vector<Pnt3>{A0, A1, J, B1}});
    }
}

TEST(ToyMeshCtrlPtDelete, RefusalsLeaveThePieceAsItWas) {
    struct Row {
        const char* what;
        CToyMesh piece;
        Pnt3 pick;
    };
    CToyMesh lone;
    AddSpline(lone, {A0, A1, J});
    CToyMesh closedJoint;
    AddSpline(closedJoint, {A0, A1, J}, 4);
    AddSpline(closedJoint, {J, B1, B2});
    CToyMesh notAtEnd;
    AddSpline(notAtEnd, {A0, A1, J});
    AddSpline(notAtEnd, {B1, J, B2});
    CToyMesh threeHits;
    AddSpline(threeHits, {A0, J});
    AddSpline(threeHits, {J, B1});
    AddSpline(threeHits, {J, A1});
    CToyMesh lonePair;  // two straight pieces on top of each other, drawn opposite ways
    AddSpline(lonePair, {A0, J}, 0);
    AddSpline(lonePair, {J, Pnt3(0, 0, 0)}, 0);
    std::vector<Row> rows = {
        {"the first point of an open spline", lone, A0},
        {"the last point of an open spline", lone, J},
        {"nothing near the pick", lone, Pnt3(3, 3, 0)},
        {"a joint with a closed spline", closedJoint, J},
        {"a joint inside one of the splines", notAtEnd, J},
        {"three splines at the pick", threeHits, J},
        {"the ends of two stacked straight pieces", lonePair, J},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.what);
        AddRecords(r.piece, {0, 1});
        const auto before = Curves(r.piece);
        const int lines = r.piece.GetLineSize();
        EXPECT_FALSE(r.piece.DeleteSplineCtrlPt(r.pick, 1.0));
        ExpectCurves(r.piece, before);
        EXPECT_EQ(r.piece.GetLineSize(), lines);
        EXPECT_EQ(MarkLines(r.piece), (std::vector<int>{0, 1}));
        EXPECT_EQ(NotchLines(r.piece), (std::vector<int>{0, 1}));
    }
}

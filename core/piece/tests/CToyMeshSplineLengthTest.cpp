// Spline length adjustment: an isolated spline scaled, one joint moved with the neighbour turned
// about its far end, both joints of an outline spline moved, and the refusals (no triangle, the
// same neighbour at both ends, zero lengths) with their message and nothing changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PieceFixtures.h"
#include "platform/Prompt.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

const std::string kCannot = "无法自动调整该线的长度！请用其它方式调整。";

void AddSpline(CToyMesh& t, std::initializer_list<Pnt3> pts, unsigned mode = 0) {
    t.m_SplineVarray.push_back(Spline(pts, mode));
    CLineArray2D line;
    t.ConvertSpl2Lines(t.m_SplineVarray.back(), line);
    t.m_LineArr.push_back(line);
}

std::vector<Pnt3> Points(const CToyMesh& t) {
    std::vector<Pnt3> out;
    for (const CSpline& s : t.m_SplineVarray)
        for (const Pnt3& p : s.GetCtrlPointArr()) out.push_back(p);
    for (const CLineArray2D& l : t.m_LineArr)
        for (const Pnt4& s : l.segments) out.push_back(Pnt3(s.x + s.z, s.y + s.w, 0));
    return out;
}

void ExpectSame(const std::vector<Pnt3>& a, const std::vector<Pnt3>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_PNT_NEAR(a[i], b[i], 0);
}

// Left side down, bottom (spline 1, the one adjusted), right side up.
CToyMesh ThreeSides() {
    CToyMesh t;
    AddSpline(t, {Pnt3(0, 10, 0), Pnt3(0, 0, 0)});
    AddSpline(t, {Pnt3(0, 0, 0), Pnt3(10, 0, 0)});
    AddSpline(t, {Pnt3(10, 0, 0), Pnt3(10, 10, 0)});
    return t;
}

}  // namespace

TEST(ToyMeshSplineLength, IsolatedSplines) {
    platform::PromptRecorder prompts;
    bool marks = false, notches = false;
    // A closed square outline of length 100 in one spline grows to 150 about its control points' mean.
    CToyMesh t;
    AddSpline(t, {Pnt3(0, 0, 0), Pnt3(25, 0, 0), Pnt3(25, 25, 0), Pnt3(0, 25, 0), Pnt3(0, 0, 0)});
    const CSpline before = t.m_SplineVarray[0];
    ASSERT_NEAR(t.ObtainLengthOfSelLine(0), 100, 1e-9);
    ASSERT_TRUE(t.AdjustLengthOfSplineByMoveOnePt(0, 2, 150, 1, marks, notches));
    const Pnt3 mean = Pnt3(50, 50, 0) / 5.0;
    for (int k = 0; k < 5; ++k) EXPECT_PNT_NEAR(t.m_SplineVarray[0].p(k), mean + (before.p(k) - mean) * 1.5, 1e-9);
    EXPECT_NEAR(t.ObtainLengthOfSelLine(0), 150, 1e-9);

    // An open curve is scaled about control point p until it has the length, in the user's unit.
    for (int p : {0, 2}) {
        CToyMesh c;
        AddSpline(c, {Pnt3(0, 0, 0), Pnt3(3, 2, 0), Pnt3(6, -1, 0), Pnt3(9, 1, 0)}, 1);
        const Pnt3 fixed = c.m_SplineVarray[0].p(p);
        ASSERT_TRUE(c.AdjustLengthOfSplineByMoveOnePt(0, p, 7, 2, marks, notches));
        EXPECT_PNT_NEAR(c.m_SplineVarray[0].p(p), fixed, 0);
        EXPECT_NEAR(c.ObtainLengthOfSelLine(0) / 2, 7, 0.0005);
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST(ToyMeshSplineLength, OneJointMoves) {
    struct Row {
        int p;
        Pnt3 fixed;      // the end of spline 1 that stays
        int neighbour;   // the spline that turns
        Pnt3 farEnd;
    };
    for (const Row& r : {Row{0, Pnt3(0, 0, 0), 2, Pnt3(10, 10, 0)}, Row{1, Pnt3(10, 0, 0), 0, Pnt3(0, 10, 0)}}) {
        SCOPED_TRACE(r.p);
        platform::PromptRecorder prompts;
        CToyMesh t = ThreeSides();
        t.m_Notch3D.push_back(CNotch3D());
        t.m_Notch3D[0].id2D = 1;
        t.m_Notch3D[0].ratio = 0.5;
        bool marks = false, notches = true;
        ASSERT_TRUE(t.AdjustLengthOfSplineByMoveOnePt(1, r.p, 12, 1, marks, notches));
        const CSpline& s = t.m_SplineVarray[1];
        const CSpline& n = t.m_SplineVarray[r.neighbour];
        const Pnt3 moved = r.p == 0 ? s.pBack() : s.p(0);
        EXPECT_PNT_NEAR(r.p == 0 ? s.p(0) : s.pBack(), r.fixed, 1e-12);
        EXPECT_NEAR(t.ObtainLengthOfSelLine(1), 12, 1e-9);
        // The joint is shared again; the neighbour kept its far end and its length.
        const Pnt3 joint = r.p == 0 ? n.p(0) : n.pBack();
        EXPECT_PNT_NEAR(joint, moved, 1e-9);
        EXPECT_PNT_NEAR(r.p == 0 ? n.pBack() : n.p(0), r.farEnd, 1e-9);
        EXPECT_NEAR(t.ObtainLengthOfSelLine(r.neighbour), 10, 1e-9);
        // The mark moved with its line; no 2D notch changed, so the caller's value stays.
        EXPECT_TRUE(marks);
        EXPECT_TRUE(notches);
        EXPECT_PNT_NEAR(t.m_Notch3D[0].pts2D[0], (s.p(0) + s.pBack()) * 0.5, 1e-9);
        EXPECT_TRUE(prompts.Messages().empty());
    }
}

TEST(ToyMeshSplineLength, OutlineSplineBothJointsMove) {
    platform::PromptRecorder prompts;
    CToyMesh t = ThreeSides();
    bool marks = false, notches = false;
    ASSERT_TRUE(t.AdjustLengthOfBoundSpline(1, 13, 1, marks, notches));
    const CSpline &l = t.m_SplineVarray[0], &s = t.m_SplineVarray[1], &r = t.m_SplineVarray[2];
    EXPECT_NEAR(t.ObtainLengthOfSelLine(1), 13, 1e-9);
    EXPECT_PNT_NEAR(l.pBack(), s.p(0), 1e-9);
    EXPECT_PNT_NEAR(r.p(0), s.pBack(), 1e-9);
    EXPECT_PNT_NEAR(l.p(0), Pnt3(0, 10, 0), 1e-12);
    EXPECT_PNT_NEAR(r.pBack(), Pnt3(10, 10, 0), 1e-12);
    EXPECT_FALSE(marks);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST(ToyMeshSplineLength, RefusalsShowTheMessageAndChangeNothing) {
    struct Row {
        const char* what;
        CToyMesh piece;
        int spline;
        bool bound;
        double a, b;
    };
    CToyMesh loop;  // spline 0's two ends meet the same neighbour
    AddSpline(loop, {Pnt3(0, 0, 0), Pnt3(10, 0, 0)});
    AddSpline(loop, {Pnt3(10, 0, 0), Pnt3(5, 5, 0), Pnt3(0, 0, 0)});
    CToyMesh point;  // a spline without length
    AddSpline(point, {Pnt3(1, 1, 0), Pnt3(1, 1, 0)});
    std::vector<Row> rows = {
        {"no triangle", ThreeSides(), 1, false, 100, 1},
        {"no triangle for the end joint", ThreeSides(), 1, true, 100, 1},
        {"the same neighbour at both ends", loop, 0, true, 12, 1},
        {"a line without length", point, 0, false, 5, 1},
        {"a line without length, outline form", point, 0, true, 5, 1},
        {"a zero unit", ThreeSides(), 1, false, 12, 0},
        {"a zero target", ThreeSides(), 1, true, 0, 1},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.what);
        platform::PromptRecorder prompts;
        const std::vector<Pnt3> before = Points(r.piece);
        bool marks = true, notches = false;
        const bool ok = r.bound ? r.piece.AdjustLengthOfBoundSpline(r.spline, r.a, r.b, marks, notches)
                                : r.piece.AdjustLengthOfSplineByMoveOnePt(r.spline, 0, r.a, r.b, marks, notches);
        EXPECT_FALSE(ok);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{kCannot});
        ExpectSame(Points(r.piece), before);
        EXPECT_TRUE(marks);
        EXPECT_FALSE(notches);
    }
    // An index or control point out of range is refused quietly.
    platform::PromptRecorder prompts;
    CToyMesh t = ThreeSides();
    bool marks = false, notches = false;
    EXPECT_FALSE(t.AdjustLengthOfSplineByMoveOnePt(-1, 0, 5, 1, marks, notches));
    EXPECT_FALSE(t.AdjustLengthOfSplineByMoveOnePt(1, 2, 5, 1, marks, notches));
    EXPECT_FALSE(t.AdjustLengthOfBoundSpline(3, 5, 1, marks, notches));
    EXPECT_TRUE(prompts.Messages().empty());
}

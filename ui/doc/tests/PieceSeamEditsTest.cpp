// The seam edits of a piece: one line's widths and corners with its neighbours' matching corners,
// and the allowance of the whole outline held to GEOS's mitred buffer.
#include <gtest/gtest.h>

#include "ui/doc/PieceSeamEdits.h"
#include "ui/doc/tests/PieceOracle.h"

using namespace pieceoracle;

TEST(PieceSeamEdits, OneLineTakesWidthsAndItsNeighboursTheMatchingCorners) {
    EXPECT_EQ(patedit::MatchingCornerType(1), 1);
    EXPECT_EQ(patedit::MatchingCornerType(2), 3);
    EXPECT_EQ(patedit::MatchingCornerType(3), 2);
    EXPECT_EQ(patedit::MatchingCornerType(4), 4);
    qorb::CToyMesh t = PolygonPiece(Rect(100, 50), 4, 1);
    ASSERT_TRUE(patedit::SetSeamMarginForOneBoundary(t, 0, 6, 9, 2, 4));
    EXPECT_EQ(t.GetSpline(0).m_dStartSeamWidth, 6);
    EXPECT_EQ(t.GetSpline(0).m_dEndSeamWidth, 9);
    EXPECT_EQ(t.GetSpline(3).m_nEndCornerType, 3);    // meets line 0's start
    EXPECT_EQ(t.GetSpline(1).m_nStartCornerType, 4);  // meets its end
    EXPECT_EQ(t.GetSpline(1).m_nEndCornerType, 1);    // away from it
    EXPECT_EQ(t.GetSpline(2).m_dStartSeamWidth, 4);
    EXPECT_FALSE(patedit::SetSeamMarginForOneBoundary(t, 4, 1, 1, 1, 1));
    EXPECT_FALSE(patedit::SetSeamMarginForOneBoundary(t, -1, 1, 1, 1, 1));
}

// Two lines closing a piece: the straight one from A to B and a curve back from B to A, whose ends
// lie gap from A and B. Within a thousandth they meet: the curve takes both mirrored kinds.
TEST(PieceSeamEdits, ANeighbourAtBothEndsTakesBothKindsAndEndsWithinAThousandthMeet) {
    const struct {
        double gap;
        int start, end;          // given to the straight line
        int curveStart, curveEnd;  // the curve's kinds afterwards (1 before)
    } rows[] = {
        {0.0, 2, 3, 2, 3},    {0.0009, 2, 3, 2, 3}, {0.0009, 3, 2, 3, 2},
        {0.0, 1, 4, 4, 1},    {0.0, 4, 4, 4, 4},    {0.0011, 2, 3, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.gap);
        qorb::CToyMesh t = PolygonPiece({Pnt3(0, 0, 0), Pnt3(100, 0, 0)}, 4, 1);
        qorb::CSpline back;
        back.AddCtrlPt(Pnt3(100 + r.gap, 0, 0));
        back.AddCtrlPt(Pnt3(50, 40, 0));
        back.AddCtrlPt(Pnt3(0, r.gap, 0));
        back.ChangeMode(1);
        back.m_nStartCornerType = back.m_nEndCornerType = 1;
        back.m_dStartSeamWidth = back.m_dEndSeamWidth = 4;
        t.m_SplineVarray[1] = back;
        t.ConvertAllSpls2Lines();
        ASSERT_TRUE(patedit::SetSeamMarginForOneBoundary(t, 0, 6, 9, r.start, r.end));
        EXPECT_EQ(t.GetSpline(0).m_nStartCornerType, r.start);
        EXPECT_EQ(t.GetSpline(0).m_nEndCornerType, r.end);
        // The curve's end lies at the line's start, its start at the line's end.
        EXPECT_EQ(t.GetSpline(1).m_nEndCornerType, r.curveEnd);
        EXPECT_EQ(t.GetSpline(1).m_nStartCornerType, r.curveStart);
        EXPECT_EQ(t.GetSpline(1).m_dStartSeamWidth, 4) << "the neighbour keeps its widths";
    }
}

TEST(PieceSeamEdits, AllowanceIsTheMitredBufferAndOneWiderLineMovesOut) {
    const std::vector<std::vector<Pnt3>> shapes{
        Rect(100, 50),
        {Pnt3(0, 0, 0), Pnt3(100, 0, 0), Pnt3(100, 50, 0), Pnt3(50, 50, 0), Pnt3(50, 100, 0), Pnt3(0, 100, 0)},
        {Pnt3(0, 0, 0), Pnt3(120, 0, 0), Pnt3(150, 60, 0), Pnt3(90, 130, 0), Pnt3(10, 100, 0)},
    };
    for (const auto& ring : shapes) {
        qorb::CToyMesh t = PolygonPiece(ring, 0, 1);
        ASSERT_TRUE(patedit::CreateSeamBoundary(t, 8));
        EXPECT_LT(DistanceToBuffer(t, ring, 8), 1e-6);
        // Again with another width: the old allowance is replaced.
        ASSERT_TRUE(patedit::CreateSeamBoundary(t, 5));
        EXPECT_LT(DistanceToBuffer(t, ring, 5), 1e-6);
    }
    qorb::CToyMesh t = PolygonPiece(Rect(100, 50), 5, 1);
    ASSERT_TRUE(patedit::SetSeamMarginForOneBoundary(t, 0, 12, 12, 1, 1));
    ASSERT_TRUE(patedit::RegenerateSeamAllowance(t));
    bool bottom = false, top = false;
    for (const qorb::CSpline& s : t.m_SplineVarray) {
        if (s.GetSplineGenerateMd() != 2) continue;
        for (const Pnt3& p : s.GetCtrlPointArr()) {
            EXPECT_GE(p.y, -12 - 1e-9);
            bottom |= std::fabs(p.y + 12) < 1e-9;
            top |= std::fabs(p.y - 55) < 1e-9;
        }
    }
    EXPECT_TRUE(bottom);
    EXPECT_TRUE(top);
    // An outline that does not close gives no allowance and changes nothing.
    qorb::CToyMesh open = PolygonPiece(Rect(100, 50), 5, 1);
    open.m_SplineVarray.pop_back();
    open.ConvertAllSpls2Lines();
    const int before = open.GetSplineSize();
    EXPECT_FALSE(patedit::CreateSeamBoundary(open, 5));
    EXPECT_EQ(open.GetSplineSize(), before);
}

// Outline splines found as loops of spline indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/tests/PieceFixtures.h"

using namespace qorb;
using piece_fixtures::Spline;

namespace {

void AddRing(CToyMesh& t, const std::vector<Pnt3>& c) {
    for (size_t k = 0; k < c.size(); ++k) t.m_SplineVarray.push_back(Spline({c[k], c[(k + 1) % c.size()]}));
}

std::vector<int> Ints(const cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

}  // namespace

TEST(SplineLoops, ClosedSplineAndCounterClockwiseSquare) {
    CToyMesh one;
    one.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0)}, 4));
    one.ConvertAllSpls2Lines();
    cvector<cvector<int>> loops;
    ASSERT_TRUE(one.GetBoundLines(loops));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(Ints(loops[0]), (std::vector<int>{0}));

    CToyMesh sq;
    AddRing(sq, {Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(0, 10, 0)});
    sq.ConvertAllSpls2Lines();
    loops.clear();
    ASSERT_TRUE(sq.GetBoundLines(loops));
    ASSERT_EQ(loops.size(), 1u);
    // reversed for its positive area, reversed again as the outer loop
    EXPECT_EQ(Ints(loops[0]), (std::vector<int>{0, 1, 2, 3}));
}

TEST(SplineLoops, TheOnlyOutlineSplineIsTheLoopWhateverItsIndex) {
    CToyMesh t;
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(5, 5, 0)}, 1, 2));  // seam allowance
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0)}, 4));
    t.ConvertAllSpls2Lines();
    cvector<cvector<int>> loops;
    ASSERT_TRUE(t.ObtainBoundLpSplIdx(loops));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(Ints(loops[0]), (std::vector<int>{1}));
}

TEST(SplineLoops, OuterFirstHolesAfterAndShortSplinesMerged) {
    CToyMesh t;
    AddRing(t, {Pnt3(40, 40, 0), Pnt3(60, 40, 0), Pnt3(60, 60, 0), Pnt3(40, 60, 0)});
    // outer square with two short splines (0.2 each) in its bottom side
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(50, 0, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(50, 0, 0), Pnt3(50.2, 0, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(50.2, 0, 0), Pnt3(50.4, 0, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(50.4, 0, 0), Pnt3(100, 0, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(100, 0, 0), Pnt3(100, 100, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(100, 100, 0), Pnt3(0, 100, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 100, 0), Pnt3(0, 0, 0)}));
    t.ConvertAllSpls2Lines();
    cvector<cvector<int>> loops;
    ASSERT_TRUE(t.GetBoundLines(loops));
    EXPECT_EQ(t.GetSplineSize(), 4 + 2 + 3);
    EXPECT_EQ(t.GetLineSize(), t.GetSplineSize());
    // the neighbours of the short splines meet at their midpoints
    EXPECT_PNT_NEAR(t.m_SplineVarray[4].pBack(), t.m_SplineVarray[5].p(0), 1e-9);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].size(), 5u);
    EXPECT_GE(loops[0][0], 4);  // the outer loop comes first
    EXPECT_EQ(loops[1].size(), 4u);
}

TEST(SplineLoops, FreeEndAndFigureEightFail) {
    CToyMesh open;
    open.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0)}));
    open.m_SplineVarray.push_back(Spline({Pnt3(10, 0, 0), Pnt3(10, 10, 0)}));
    open.m_SplineVarray.push_back(Spline({Pnt3(10, 10, 0), Pnt3(0, 10, 0)}));
    open.ConvertAllSpls2Lines();
    cvector<cvector<int>> loops;
    EXPECT_FALSE(open.GetBoundLines(loops));

    CToyMesh eight;
    AddRing(eight, {Pnt3(0, 0, 0), Pnt3(10, 10, 0), Pnt3(10, 0, 0), Pnt3(0, 10, 0)});
    eight.ConvertAllSpls2Lines();
    loops.clear();
    EXPECT_FALSE(eight.GetBoundLines(loops));
}

TEST(SplineLoops, RecursiveSearchFindsTheLoopBack) {
    CToyMesh t;
    AddRing(t, {Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(0, 10, 0)});
    cvector<int> states(4, 0);
    // from the last end of spline 0 round to its first end
    EXPECT_TRUE(t.GetSplinesLoopRecursion(states, 0, 1, 0, 1));
    EXPECT_TRUE(t.GetBoundarySearchIdx(9, 0).empty());
}

TEST(SplineLoops, WalkFromTheLeftmostSplineFindsOuterAndHoleLoops) {
    CToyMesh t;
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(5, 5, 0)}, 1, 2));  // seam allowance: left out
    AddRing(t, {Pnt3(40, 40, 0), Pnt3(60, 40, 0), Pnt3(60, 60, 0), Pnt3(40, 60, 0)});        // 1..4
    AddRing(t, {Pnt3(0, 0, 0), Pnt3(100, 0, 0), Pnt3(100, 100, 0), Pnt3(0, 100, 0)});        // 5..8
    t.m_SplineVarray.push_back(Spline({Pnt3(100, 100, 0), Pnt3(130, 130, 0)}));               // 9: dead end
    t.ConvertAllSpls2Lines();
    cvector<cvector<int>> loops;
    ASSERT_TRUE(t.GetOuterBoundarySplineIdx(loops));
    ASSERT_EQ(loops.size(), 2u);
    // The leftmost spline starts the first walk: the outer square, then the hole.
    std::vector<int> outer = Ints(loops[0]), hole = Ints(loops[1]);
    std::sort(outer.begin(), outer.end());
    std::sort(hole.begin(), hole.end());
    EXPECT_EQ(outer, (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(hole, (std::vector<int>{1, 2, 3, 4}));
    // Each loop is a chain: consecutive splines share an end.
    for (const cvector<int>& l : loops)
        for (unsigned k = 0; k < l.size(); ++k) {
            const CSpline &a = t.m_SplineVarray[l[k]], &b = t.m_SplineVarray[l[(k + 1) % l.size()]];
            const bool meet = Is2PtsVeryNear(a.p(0), b.p(0)) || Is2PtsVeryNear(a.p(0), b.pBack()) ||
                              Is2PtsVeryNear(a.pBack(), b.p(0)) || Is2PtsVeryNear(a.pBack(), b.pBack());
            EXPECT_TRUE(meet) << k;
        }

    // One closed outline spline: the loop {0} unless its line crosses itself.
    CToyMesh one;
    one.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0)}, 4));
    one.ConvertAllSpls2Lines();
    loops.clear();
    ASSERT_TRUE(one.GetOuterBoundarySplineIdx(loops));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(Ints(loops[0]), (std::vector<int>{0}));
    CToyMesh eight;
    eight.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0)}, 4));
    eight.ConvertAllSpls2Lines();
    CLineArray2D bow;  // a bow tie: its second and fourth sides cross
    bow.segments.push_back(Pnt4(0, 0, 10, 0));
    bow.segments.push_back(Pnt4(10, 0, 0, 10));
    bow.segments.push_back(Pnt4(0, 10, 10, 10));
    bow.segments.push_back(Pnt4(10, 10, 0, 0));
    eight.m_LineArr[0] = bow;
    loops.clear();
    EXPECT_FALSE(eight.GetOuterBoundarySplineIdx(loops));
}

TEST(SplineLoops, SelectionOrderedIntoOneChain) {
    CToyMesh t;
    AddRing(t, {Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(0, 10, 0)});
    t.m_SplineVarray.push_back(Spline({Pnt3(10, 10, 0), Pnt3(20, 20, 0)}));  // 4, off the chain
    t.ConvertAllSpls2Lines();
    cvector<int> sel;
    for (int i : {2, 0, 3, 1}) sel.push_back(i);
    ASSERT_TRUE(t.GetOuterBoundarySplineIdx_Old(sel));
    ASSERT_EQ(sel.size(), 4u);
    std::vector<int> order = Ints(sel);
    // Leftmost start (spline 0 or 3, both at x = 0), then each next spline continues the free end.
    for (unsigned k = 0; k + 1 < order.size(); ++k) {
        const int a = order[k], b = order[k + 1];
        EXPECT_TRUE(b == (a + 1) % 4 || a == (b + 1) % 4) << a << " " << b;
    }
    // A selection whose chain breaks, or one with a bad index, stays as it was.
    cvector<int> broken;
    for (int i : {0, 2}) broken.push_back(i);
    EXPECT_FALSE(t.GetOuterBoundarySplineIdx_Old(broken));
    EXPECT_EQ(Ints(broken), (std::vector<int>{0, 2}));
    cvector<int> bad;
    for (int i : {0, 7}) bad.push_back(i);
    EXPECT_FALSE(t.GetOuterBoundarySplineIdx_Old(bad));
    EXPECT_EQ(Ints(bad), (std::vector<int>{0, 7}));
}

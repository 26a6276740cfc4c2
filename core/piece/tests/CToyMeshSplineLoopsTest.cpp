// Outline splines found as loops of spline indices.
#include <gtest/gtest.h>

#include <vector>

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

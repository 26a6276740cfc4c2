// Line directions: loops chained end to end and oriented (outer counter-clockwise, holes
// clockwise), the nearest-edge vote against the directed outline edges of the flattened mesh, and
// the copy of the first cut-line network.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "PieceFixtures.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

// Appends one spline through pts with its sampled line.
void AddLine(CToyMesh& t, std::initializer_list<Pnt3> pts, unsigned mode = 0, int generate = 0) {
    t.m_SplineVarray.push_back(Spline(pts, mode, generate));
    CLineArray2D line;
    t.ConvertSpl2Lines(t.m_SplineVarray.back(), line);
    t.m_LineArr.push_back(line);
}

std::vector<int> Directions(const CToyMesh& t) {
    std::vector<int> d;
    for (const CLineArray2D& l : t.m_LineArr) d.push_back(l.direction);
    return d;
}

// The n x m grid as a flattened piece whose outline edges are directed counter-clockwise.
CToyMesh DirectedGrid(int n, int m) {
    CToyMesh t(Grid(n, m));
    const Pnt3 centre(n / 2.0, m / 2.0, 0);
    for (int e = 0; e < t.GetESize(); ++e) {
        const ZEdge& E = t.GetE(e);
        if (E.GetAdjFCount() != 1) continue;
        const Pnt3 a = t.GetV(E.GetIndex(0)).Co2d(), b = t.GetV(E.GetIndex(1)).Co2d();
        const Pnt3 d = b - a, c = centre - a;
        t.m_LineLoopDirs.push_back(IntVec2(e, d.x * c.y - d.y * c.x > 0 ? 1 : 0));
    }
    return t;
}

}  // namespace

TEST(ToyMeshLineDirections, ClockwiseRectangleRunsCounterClockwise) {
    CToyMesh t;
    AddLine(t, {Pnt3(0, 0, 0), Pnt3(0, 10, 0)});     // up the left side: clockwise
    AddLine(t, {Pnt3(10, 10, 0), Pnt3(0, 10, 0)});   // right to left along the top: counter-clockwise
    AddLine(t, {Pnt3(10, 10, 0), Pnt3(10, 0, 0)});   // down the right side: clockwise
    AddLine(t, {Pnt3(0, 0, 0), Pnt3(10, 0, 0)});     // along the bottom: counter-clockwise
    cvector<cvector<int>> loops;
    int outer = -1;
    EXPECT_TRUE(t.MakeLinesDirUsingLinkage(&loops, &outer));
    EXPECT_EQ(Directions(t), (std::vector<int>{0, 1, 0, 1}));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u);
    EXPECT_EQ(outer, 0);
}

TEST(ToyMeshLineDirections, HoleRunsClockwiseAndOuterLoopReachesHighest) {
    CToyMesh t;
    // The hole first, drawn counter-clockwise, so that the outer loop is loop 1.
    AddLine(t, {Pnt3(3, 3, 0), Pnt3(6, 3, 0), Pnt3(6, 6, 0)});
    AddLine(t, {Pnt3(6, 6, 0), Pnt3(3, 6, 0), Pnt3(3, 3, 0)});
    // The outer rectangle, drawn clockwise.
    AddLine(t, {Pnt3(0, 0, 0), Pnt3(0, 10, 0), Pnt3(10, 10, 0)});
    AddLine(t, {Pnt3(10, 10, 0), Pnt3(10, 0, 0), Pnt3(0, 0, 0)});
    cvector<cvector<int>> loops;
    int outer = -1;
    EXPECT_TRUE(t.MakeLinesDirUsingLinkage(&loops, &outer));
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(Directions(t), (std::vector<int>{0, 0, 0, 0}));
}

TEST(ToyMeshLineDirections, SingleClosedLineAndOpenChain) {
    for (bool clockwise : {false, true}) {
        CToyMesh t;
        if (clockwise)
            AddLine(t, {Pnt3(0, 0, 0), Pnt3(0, 5, 0), Pnt3(5, 5, 0), Pnt3(0, 0, 0)});
        else
            AddLine(t, {Pnt3(0, 0, 0), Pnt3(5, 5, 0), Pnt3(0, 5, 0), Pnt3(0, 0, 0)});
        int outer = -1;
        EXPECT_TRUE(t.MakeLinesDirUsingLinkage(nullptr, &outer));
        EXPECT_EQ(Directions(t), std::vector<int>{1}) << clockwise;
        EXPECT_EQ(outer, 0);
    }
    // Three sides of a rectangle, two drawn against the chain: it never closes.
    CToyMesh gap;
    AddLine(gap, {Pnt3(0, 0, 0), Pnt3(10, 0, 0)});
    AddLine(gap, {Pnt3(10, 10, 0), Pnt3(10, 0, 0)});
    AddLine(gap, {Pnt3(0, 10, 0), Pnt3(10, 10, 0)});
    cvector<cvector<int>> loops;
    EXPECT_FALSE(gap.MakeLinesDirUsingLinkage(&loops, nullptr));
    EXPECT_TRUE(loops.empty());
    EXPECT_EQ(Directions(gap), (std::vector<int>{1, 1, 1}));
}

TEST(ToyMeshLineDirections, SeamAllowanceSplineStartsNoChainButCloses) {
    CToyMesh t;
    AddLine(t, {Pnt3(0, 0, 0), Pnt3(4, 0, 0)}, 0, 2);  // a seam-allowance spline
    AddLine(t, {Pnt3(4, 0, 0), Pnt3(0, 4, 0)});
    AddLine(t, {Pnt3(0, 4, 0), Pnt3(0, 0, 0)});
    cvector<cvector<int>> loops;
    EXPECT_TRUE(t.MakeLinesDirUsingLinkage(&loops, nullptr));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(std::vector<int>(loops[0].begin(), loops[0].end()), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Directions(t), (std::vector<int>{1, 1, 1}));
}

TEST(ToyMeshLineDirections, NearestEdgeVote) {
    CToyMesh t = DirectedGrid(10, 5);
    AddLine(t, {Pnt3(1, 0.2, 0), Pnt3(9, 0.2, 0)});              // along the bottom, with the loop
    AddLine(t, {Pnt3(9, 4.8, 0), Pnt3(1, 4.8, 0)});              // along the top, with the loop
    AddLine(t, {Pnt3(0.2, 1, 0), Pnt3(0.2, 4, 0)});              // up the left side, against it
    AddLine(t, {Pnt3(9.8, 1, 0), Pnt3(9.8, 2, 0), Pnt3(9.8, 2.5, 0), Pnt3(9.8, 4, 0)});   // three points
    cvector<Pnt3> many;
    for (int i = 0; i <= 8; ++i) many.push_back(Pnt3(8.5 - i, 0.3, 0));
    t.m_SplineVarray.push_back(CSpline());
    t.m_SplineVarray.back().SetCtrlPointArr(many);
    t.m_LineArr.push_back(CLineArray2D());
    EXPECT_TRUE(t.MakeLineDirUsingNearestEdge());
    EXPECT_EQ(Directions(t), (std::vector<int>{1, 1, 0, 1, 0}));

    // Refused: an index out of range, a spline of one point, no directed edges.
    EXPECT_FALSE(t.MakeSingleLineDirUsingNearestEdge(-1));
    EXPECT_FALSE(t.MakeSingleLineDirUsingNearestEdge(t.GetLineSize()));
    AddLine(t, {Pnt3(1, 1, 0)});
    EXPECT_FALSE(t.MakeSingleLineDirUsingNearestEdge(t.GetLineSize() - 1));
    t.m_LineLoopDirs.clear();
    t.m_LineArr[0].direction = -1;
    EXPECT_FALSE(t.MakeSingleLineDirUsingNearestEdge(0));
    EXPECT_EQ(t.m_LineArr[0].direction, -1);
}

// Short lines at random places near the outline of a large grid: the vote follows the side the
// line lies next to, found through the box tree among 160 outline edges.
TEST(ToyMeshLineDirections, NearestEdgeFollowsTheNearSide) {
    CToyMesh t = DirectedGrid(40, 40);
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> along(3, 37), off(0.05, 1.5), turn(-0.6, 0.6);
    std::vector<int> expected;
    for (int k = 0; k < 200; ++k) {
        const int side = k % 4;
        const double s = along(rng), o = off(rng), a = turn(rng);
        // The side's counter-clockwise tangent and the point next to it, inside the piece.
        const Pnt3 tangents[4] = {Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(-1, 0, 0), Pnt3(0, -1, 0)};
        const Pnt3 starts[4] = {Pnt3(s, o, 0), Pnt3(40 - o, s, 0), Pnt3(s, 40 - o, 0), Pnt3(o, s, 0)};
        const bool with = rng() % 2 == 0;
        const Pnt3 d = tangents[side].RotateZ(a) * (with ? 1.0 : -1.0);
        AddLine(t, {starts[side], starts[side] + d});
        t.m_LineArr.back().direction = -1;
        expected.push_back(with ? 1 : 0);
    }
    EXPECT_TRUE(t.MakeLineDirUsingNearestEdge());
    EXPECT_EQ(Directions(t), expected);
}

TEST(ToyMeshLineDirections, MakeDirOfLines) {
    // Every line decided: nothing changes.
    CToyMesh t = DirectedGrid(4, 4);
    AddLine(t, {Pnt3(0, 0, 0), Pnt3(4, 0, 0)});
    t.m_LineArr[0].direction = 0;
    EXPECT_TRUE(t.MakeDirOfLines());
    EXPECT_EQ(Directions(t), std::vector<int>{0});
    // An open chain: the undecided line goes to the nearest edges (down the right side, against
    // the loop), the decided one keeps its direction.
    AddLine(t, {Pnt3(4, 4, 0), Pnt3(4, 0, 0)});
    t.m_LineArr[1].direction = -1;
    EXPECT_TRUE(t.MakeDirOfLines());
    EXPECT_EQ(Directions(t), (std::vector<int>{0, 0}));
    // Lines in a closed loop take the loop's directions.
    AddLine(t, {Pnt3(0, 0, 0), Pnt3(4, 4, 0)});
    t.m_LineArr[1].direction = -1;
    EXPECT_TRUE(t.MakeDirOfLines());
    EXPECT_EQ(Directions(t), (std::vector<int>{1, 0, 0}));
    // A piece without vertices has nothing to decide by.
    CToyMesh bare;
    AddLine(bare, {Pnt3(0, 0, 0), Pnt3(1, 0, 0)});
    EXPECT_TRUE(bare.MakeDirOfLines());
    EXPECT_EQ(Directions(bare), std::vector<int>{-1});
}

TEST(ToyMeshLineDirections, FirstCutLineNetwork) {
    CToyMesh t;
    CSeamLine out;
    out.clines.push_back(C3DLine());
    EXPECT_FALSE(t.GetOri3DClineForTp(out, nullptr));
    EXPECT_TRUE(out.clines.empty());
    C3DLine a;
    a.cpt[0] = Pnt3(0, 0, 0);
    a.cpt[1] = Pnt3(1, 0, 0);
    t.m_Ori3DCline.clines.push_back(a);
    t.m_Ori3DCline.clines.push_back(a);
    ASSERT_TRUE(t.GetOri3DClineForTp(out, nullptr));
    EXPECT_EQ(out.clines.size(), 2u);
    EXPECT_EQ(out.cptLinks[0].size(), 2u);
}

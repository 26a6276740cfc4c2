// Outline splines rebuilt from traces, from boundary runs and as mirror images.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/piece/CToyMesh.h"
#include "core/piece/tests/PieceFixtures.h"

using namespace qorb;
using piece_fixtures::Grid;
using piece_fixtures::Spline;

namespace {

// A disc (inner 0: a fan about the centre) or a ring of n rim vertices, flat in z = 0.
ZBaseMesh Round(int n, double inner, double outer) {
    ZBaseMesh g;
    auto add = [&](double r, int k) {
        ZVert v;
        // Vertices run counter-clockwise from the positive x axis, and their 2D and 3D places are
        // equal, so traces of either space give the same outline.
        const double a = 2 * M_PI * k / n;
        v.Co3d() = v.Co2d() = Pnt3(r * std::cos(a), r * std::sin(a), 0);
        g.SetV(v);
    };
    for (int k = 0; k < n; ++k) add(outer, k);
    if (inner == 0) {
        // The centre is added after the n rim vertices, so its index is n, which the fan's faces
        // use as their first corner.
        ZVert c;
        g.SetV(c);
        for (int k = 0; k < n; ++k) {
            ZFace f;
            // The remainder closes the fan: for n = 24 the last face joins rim vertices 23 and 0.
            f.SetVertex(n, k, (k + 1) % n);
            g.SetF(f);
        }
    } else {
        for (int k = 0; k < n; ++k) add(inner, k);
        for (int k = 0; k < n; ++k) {
            // Outer vertices have indices 0 to n - 1 and inner ones n to 2n - 1, so d lies inward
            // of a and c inward of b. Each quad is split along the diagonal d-b, and both
            // triangles wind counter-clockwise.
            const int a = k, b = (k + 1) % n, c = n + (k + 1) % n, d = n + k;
            ZFace f1, f2;
            f1.SetVertex(d, a, b);
            f2.SetVertex(d, b, c);
            g.SetF(f1);
            g.SetF(f2);
        }
    }
    // Edge data is derived from the faces, so it is built after the last one is in; the boundary
    // runs that the tests count depend on it.
    g.CreateEdgeInfoOfMesh();
    return g;
}

_clineInformIn2D Trace(std::initializer_list<int> vertices, int cline, int type, int lineType = 0) {
    _clineInformIn2D t;
    for (int v : vertices) t.vertexIds.push_back(v);
    t.clineId = cline;
    t.type = type;
    t.lineType = lineType;
    return t;
}

}  // namespace

// The factor follows three ranges of the edge count nb: a sine of nb / 200 below 200, a tangent of
// nb / 2000 from 200 to 2000, and 1 above. It jumps at both limits, from about 0.2 to 0.27 at 200
// and from 0.5 to 1 at 2001, so the cases sit on either side of each.
TEST(OutlineRebuild, ToleranceFollowsTheBoundaryEdgeCount) {
    struct Case {
        int nb;
        double c, tol;
    } cases[] = {
        {150, 2.0, 0.38478},  // 2 (0.1 + 0.1 sin(0.75 pi/2))
        {199, 2.0, 0.39999},  // just below the jump
        {200, 2.0, 0.53936},  // 2 (0.25 + 0.25 tan(0.1 pi/4))
        {2000, 2.0, 1.0},
        {2001, 2.0, 2.0},
        {0, 2.0, 0.2},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(k.c * CToyMesh::TraceToleranceFactor(k.nb), k.tol, 1e-4) << k.nb;
}

TEST(OutlineRebuild, BoundaryRunsGiveOneSplinePerRunAndLinesInStep) {
    CToyMesh disc(Round(24, 0, 10));
    // Stale lines left from before: the rebuild has to end with one line for its one spline, not
    // add to these five.
    disc.m_LineArr.resize(5);
    disc.SetSpinle2D();
    EXPECT_EQ(disc.GetSplineSize(), 1);
    EXPECT_EQ(disc.GetLineSize(), 1);
    CToyMesh ring(Round(24, 5, 10));
    ring.SetSpinle2D();
    ASSERT_EQ(ring.GetSplineSize(), 2);
    EXPECT_EQ(ring.GetLineSize(), 2);
    // one spline on each rim
    std::set<long> radii;
    // The distance of a spline's first control point from the origin tells which rim it follows.
    // Collecting the rounded radii in a set makes the check independent of the order in which the
    // rims are found.
    for (const CSpline& s : ring.m_SplineVarray) radii.insert(std::lround(s.GetCtrlPt(0).GetLength()));
    EXPECT_EQ(radii, (std::set<long>{5, 10}));

    // no face: splines and lines both empty, stale lines included
    CToyMesh empty;
    empty.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0)}));
    empty.m_LineArr.resize(3);
    empty.SetSpinle2D();
    EXPECT_EQ(empty.GetSplineSize(), 0);
    EXPECT_EQ(empty.GetLineSize(), 0);
}

TEST(OutlineRebuild, KindThreeSquareTraceSplitsAtItsCorners) {
    // 4 x 4 grid, the trace once around the boundary from the corner (0, 0)
    CToyMesh t(Grid(4, 4));
    t.m_Type = 3;
    _clineInformIn2D tr;
    // A 4 x 4 grid has five vertices in a row, so column i of row j is vertex 5j + i.
    auto id = [](int i, int j) { return j * 5 + i; };
    for (int i = 0; i < 4; ++i) tr.vertexIds.push_back(id(i, 0));
    for (int j = 0; j < 4; ++j) tr.vertexIds.push_back(id(4, j));
    for (int i = 4; i > 0; --i) tr.vertexIds.push_back(id(i, 4));
    // This side runs down to j = 0 and so repeats vertex 0, which closes the trace. The three
    // earlier sides stop one short, leaving each corner to the next side, for 17 vertices in all.
    for (int j = 4; j >= 0; --j) tr.vertexIds.push_back(id(0, j));
    tr.clineId = 7;
    t.m_ClineInfo2D.push_back(tr);
    t.Set2DPatBoundary();
    ASSERT_EQ(t.m_ClineInfo2D.size(), 4u);
    for (const _clineInformIn2D& s : t.m_ClineInfo2D) {
        EXPECT_EQ(s.lineType, 2);
        // Neighbouring pieces both keep the corner where they were split: 17 vertices plus three
        // shared corners make four sides of five.
        EXPECT_EQ(s.vertexIds.size(), 5u);
    }
    EXPECT_EQ(t.m_ClineInfo2D[0].clineId, 7);
    // Only the first piece inherits the cut line's id; the next one is marked with -1.
    EXPECT_EQ(t.m_ClineInfo2D[1].clineId, -1);
    ASSERT_EQ(t.GetSplineSize(), 4);
    ASSERT_EQ(t.GetLineSize(), 4);
    // one straight side each
    EXPECT_PNT_NEAR(t.GetSpline(1).GetCtrlPt(0), Pnt3(4, 0, 0), 1e-12);
    EXPECT_PNT_NEAR(t.GetSpline(1).pBack(), Pnt3(4, 4, 0), 1e-12);

    // a straight trace has no corner and stays whole
    CToyMesh s(Grid(4, 4));
    s.m_Type = 3;
    s.m_ClineInfo2D.push_back(Trace({0, 1, 2, 3, 4}, 3, 0));
    s.Set2DPatBoundary();
    EXPECT_EQ(s.m_ClineInfo2D.size(), 1u);
    EXPECT_EQ(s.GetSplineSize(), 1);
}

// Two of the four traces give nothing: one has no length and the other names vertex 99 where the
// grid has only 0 to 24. The lines that remain must carry the data of the trace they came from,
// not that of the trace at the same index.
TEST(OutlineRebuild, CoincidentTraceMakesNoSplineAndLaterLinesKeepTheirOwnIds) {
    CToyMesh t(Grid(4, 4));
    t.m_ClineInfo2D.push_back(Trace({0, 1, 2}, 10, 1, 0));
    t.m_ClineInfo2D.push_back(Trace({6, 6}, 11, 2, 0));  // two equal points
    t.m_ClineInfo2D.push_back(Trace({4, 9, 14}, 12, 3, 2));
    t.m_ClineInfo2D.push_back(Trace({20, 99}, 13, 4, 0));  // names a vertex the piece lacks
    t.Set2DPatBoundary();
    ASSERT_EQ(t.GetSplineSize(), 2);
    ASSERT_EQ(t.GetLineSize(), 2);
    EXPECT_EQ(t.GetLine(0).clineId, 10);
    EXPECT_EQ(t.GetLine(0).type, 1);
    EXPECT_EQ(t.GetLine(0).innerId, 0);
    EXPECT_EQ(t.GetLine(1).clineId, 12);
    EXPECT_EQ(t.GetLine(1).type, 3);
    EXPECT_EQ(t.GetLine(1).lineType, 2);
    // The third trace made the second spline, so its line's inner id is 1 and not the trace's
    // original position 2.
    EXPECT_EQ(t.GetLine(1).innerId, 1);
    // straight traces simplify to their ends
    EXPECT_EQ(t.GetSpline(0).size(), 2);
    EXPECT_EQ(t.GetSpline(0).GetMode(), 1u);
}

namespace {

// A 10 x 10 square of four splines, the first from (0, 0) to (10, 0).
void AddSquare(CToyMesh& t) {
    // The four sides take indices 0 to 3, which the loops below refer to. Splines added later,
    // such as darts, follow from index 4 and are not listed in the loop.
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(10, 0, 0), Pnt3(10, 10, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 10, 0), Pnt3(10, 10, 0)}));  // runs the other way
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 10, 0), Pnt3(0, 0, 0)}));
}

}  // namespace

TEST(OutlineRebuild, SymmetricLoopKeepsDartsOnTheKeptSideTwice) {
    CToyMesh t;
    AddSquare(t);
    // Mirroring about x = 5 takes x to 10 - x, so this dart from (7, 2) to (8, 3) is expected
    // again from (3, 2) to (2, 3).
    t.m_SplineVarray.push_back(Spline({Pnt3(7, 2, 0), Pnt3(8, 3, 0)}, 1, 4));  // right of x = 5
    t.m_SplineVarray.push_back(Spline({Pnt3(4, 2, 0), Pnt3(6, 2, 0)}, 1, 4));  // straddles it
    t.ConvertAllSpls2Lines();
    cvector<cvector<int>> loops(1);
    for (int i = 0; i < 4; ++i) loops[0].push_back(i);
    ASSERT_TRUE(t.CreateSymBoundLoop(loops, Pnt2(5, 0), 0, 1));
    // At least one spline for the loop plus the two copies of the dart. The loop's own count is
    // left open, so the checks below index from the end.
    ASSERT_GE(t.GetSplineSize(), 3);
    EXPECT_EQ(t.GetLineSize(), t.GetSplineSize());
    const int n = t.GetSplineSize();
    // the loop's splines first, then the kept dart as it was and mirrored
    for (int i = 0; i < n - 2; ++i) EXPECT_EQ(t.GetSpline(i).GetSplineGenerateMd(), 0) << i;
    EXPECT_PNT_NEAR(t.GetSpline(n - 2).GetCtrlPt(0), Pnt3(7, 2, 0), 0);
    EXPECT_PNT_NEAR(t.GetSpline(n - 1).GetCtrlPt(0), Pnt3(3, 2, 0), 0);
    EXPECT_PNT_NEAR(t.GetSpline(n - 1).pBack(), Pnt3(2, 3, 0), 0);
    EXPECT_EQ(t.GetSpline(n - 1).GetSplineGenerateMd(), 4);
    // A segment keeps its start in x and y and its end in z and w, so these two values are the
    // start's x and the end's x of the mirrored dart.
    EXPECT_NEAR(t.GetLine(n - 1).segments[0].x, 3, 1e-12);
    EXPECT_NEAR(t.GetLine(n - 1).segments[0].z, 2, 1e-12);
    // the loop was clockwise-tested and ended counter-clockwise as the outer loop
    EXPECT_EQ(loops[0].size(), 4u);
}

TEST(OutlineRebuild, SymmetricLoopRefusesACrossingLoopAndLeavesThePiece) {
    CToyMesh t;
    // a bow tie: (0,0) (10,10) (10,0) (0,10)
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 10, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(10, 10, 0), Pnt3(10, 0, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(10, 0, 0), Pnt3(0, 10, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 10, 0), Pnt3(0, 0, 0)}));
    t.ConvertAllSpls2Lines();
    const CToyMesh before = t;
    cvector<cvector<int>> loops(1);
    for (int i = 0; i < 4; ++i) loops[0].push_back(i);
    const cvector<cvector<int>> loopsBefore = loops;
    EXPECT_FALSE(t.CreateSymBoundLoop(loops, Pnt2(5, 0), 0, 1));
    EXPECT_EQ(t.GetSplineSize(), before.GetSplineSize());
    EXPECT_EQ(t.GetLineSize(), before.GetLineSize());
    EXPECT_PNT_NEAR(t.GetSpline(0).pBack(), Pnt3(10, 10, 0), 0);
    // The loops are passed as a modifiable list, so a refusal has to leave them alone as well as
    // the piece.
    EXPECT_EQ(loops[0][0], loopsBefore[0][0]);

    cvector<cvector<int>> none;
    EXPECT_FALSE(t.CreateSymBoundLoop(none, Pnt2(5, 0), 0, 1));
    cvector<cvector<int>> bad(1);
    // Index 9 names no spline, since the piece has only four; an empty list and a bad index must
    // both be refused without touching it.
    bad[0].push_back(9);
    EXPECT_FALSE(t.CreateSymBoundLoop(bad, Pnt2(5, 0), 0, 1));
    EXPECT_EQ(t.GetSplineSize(), 4);
}

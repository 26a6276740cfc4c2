// Crossings of a cutting plane with the boundary of a piece, raw and ordered into pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "model/tests/ModelFixtures.h"

using namespace qorb;
using piece_fixtures::Grid;

namespace {

const Pnt3 kSep(10000, 10000, 10000);

// A fan of 24 sectors about the origin with the sector around +x left out: the centre is a
// boundary vertex whose angle sum is 345 degrees.
CToyMesh SlitDisc() {
    ZBaseMesh g;
    ZVert c;
    g.SetV(c);
    for (int k = 0; k < 24; ++k) {
        ZVert v;
        const double a = (15.0 * k + 7.5) * M_PI / 180;
        v.Co3d() = v.Co2d() = Pnt3(10 * std::cos(a), 10 * std::sin(a), 0);
        g.SetV(v);
    }
    for (int k = 1; k < 24; ++k) {
        ZFace f;
        f.SetVertex(0, k, k + 1);
        g.SetF(f);
    }
    g.CreateEdgeInfoOfMesh();
    return CToyMesh(g);
}

// 5 x 3 squares without the two cells above the middle of the bottom row: a U open at the top.
CToyMesh U() {
    ZBaseMesh g;
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 5; ++i) {
            ZVert v;
            v.Co3d() = v.Co2d() = Pnt3(i, j, 0);
            g.SetV(v);
        }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) {
            if (i == 2 && j > 0) continue;
            int a = j * 6 + i, b = a + 1, c = a + 7, d = a + 6;
            ZFace f1, f2;
            f1.SetVertex(a, b, c);
            f2.SetVertex(a, c, d);
            g.SetF(f1);
            g.SetF(f2);
        }
    g.CreateEdgeInfoOfMesh();
    return CToyMesh(g);
}

}  // namespace

TEST(PlaneCut, ConvexPieceTouchingVertexAndCusp) {
    ZModel m;
    CToyMesh sq(Grid(4, 4));
    cvector<Pnt3> pts;
    cvector<int> edges;
    int loops = -1;
    ASSERT_TRUE(m.GetBoundIntersectionBetweenPlaneAndMesh(Pnt3(1.5, 0, 0), Pnt3(2, 0, 0), sq, pts, edges, loops));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(edges[2], -1);
    EXPECT_PNT_NEAR(pts[2], kSep, 0);
    std::set<double> ys{pts[0].y, pts[1].y};
    EXPECT_EQ(ys, (std::set<double>{0.0, 4.0}));
    EXPECT_NEAR(pts[0].x, 1.5, 1e-12);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(sq.GetE(edges[k]).GetAdjFCount(), 1);

    // a plane through the corner that the boundary only touches gives nothing
    EXPECT_FALSE(m.GetBoundIntersectionBetweenPlaneAndMesh(Pnt3(0, 0, 0), Pnt3(1, 1, 0), sq, pts, edges, loops));
    EXPECT_EQ(pts.size(), 0u);
    EXPECT_EQ(loops, 0);

    // through the slit disc's centre: the centre twice, once per boundary edge there, and the far rim
    CToyMesh d = SlitDisc();
    ASSERT_TRUE(m.GetBoundIntersectionBetweenPlaneAndMesh(Pnt3(0, 0, 0), Pnt3(0, 1, 0), d, pts, edges, loops));
    std::set<int> centreEdges;
    int far = 0;
    for (size_t k = 0; k < pts.size(); ++k) {
        if (edges[k] == -1) continue;
        if (pts[k].GetLength() < 1e-12) centreEdges.insert(edges[k]);
        else if (std::fabs(pts[k].x + 10 * std::cos(7.5 * M_PI / 180)) < 1e-9) ++far;
    }
    EXPECT_EQ(centreEdges, (std::set<int>{d.GetEdgeIdBy2Pts(0, 1), d.GetEdgeIdBy2Pts(0, 24)}));
    EXPECT_EQ(far, 1);
    EXPECT_EQ(pts.size(), 4u);  // three crossings, a separator after the second

    // no boundary: nothing
    CToyMesh none;
    EXPECT_FALSE(m.GetBoundIntersectionBetweenPlaneAndMesh(Pnt3(0, 0, 0), Pnt3(0, 1, 0), none, pts, edges, loops));
}

TEST(PlaneCut, OrderedCrossingsPairAlongTheCutAndThePatternTurnsBack) {
    ZModel m;
    CToyMesh u = U();
    // the pattern lies turned by 30 degrees in its plane
    const double t = M_PI / 6;
    for (int v = 0; v < u.GetVSize(); ++v) {
        const Pnt3 p = u.GetV(v).Co3d();
        u.GetV(v).Co2d() = Pnt3(p.x * std::cos(t) - p.y * std::sin(t) + 7, p.x * std::sin(t) + p.y * std::cos(t) - 3, 0);
    }
    std::vector<Pnt3> before;
    for (int v = 0; v < u.GetVSize(); ++v) before.push_back(u.GetV(v).Co2d());

    cvector<Pnt3> pts;
    cvector<int> edges;
    ASSERT_TRUE(m.GetOnOrderIntersBetweenPlaneAndMesh(Pnt3(0, 2.5, 0), Pnt3(0, 1, 0), u, pts, edges));
    ASSERT_EQ(pts.size(), 4u);
    for (int v = 0; v < u.GetVSize(); ++v) EXPECT_PNT_NEAR(u.GetV(v).Co2d(), before[size_t(v)], 1e-9);
    // in order along the cut, entry and exit of each arm together
    std::vector<double> xs;
    for (const Pnt3& p : pts) xs.push_back(p.x);
    if (xs.front() > xs.back()) std::reverse(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{0, 2, 3, 5}));
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(pts[k].y, 2.5, 1e-12);
        EXPECT_TRUE(u.GetE(edges[k]).IsBoundary());
    }

    // two crossings come back as they are; a plane that misses fails
    CToyMesh sq(Grid(2, 2));
    ASSERT_TRUE(m.GetOnOrderIntersBetweenPlaneAndMesh(Pnt3(0, 1.5, 0), Pnt3(0, 1, 0), sq, pts, edges));
    EXPECT_EQ(pts.size(), 2u);
    EXPECT_FALSE(m.GetOnOrderIntersBetweenPlaneAndMesh(Pnt3(0, 9, 0), Pnt3(0, 1, 0), sq, pts, edges));
}

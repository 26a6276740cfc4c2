// The whole-mesh section ordered into border-to-border pieces or one loop.
#include "core/slice/tests/SliceFixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace slicefix;

namespace {
// The compare is exact, so a section point that merely comes close to the marker does not count as
// one.
bool IsSeparator(const Pnt3& p) { return p.x == 1000000 && p.y == 1000000 && p.z == 1000000; }

// Counts pieces by their end markers. The last piece has one too, so two pieces give 2, and a
// closed loop, which has none, gives 0. Each marker must be paired with edge -1.
int Pieces(const cvector<Pnt3>& pts, const cvector<int>& edges) {
    int n = 0;
    for (unsigned i = 0; i < pts.size(); ++i) {
        if (IsSeparator(pts[int(i)])) {
            EXPECT_EQ(edges[int(i)], -1);
            ++n;
        }
    }
    return n;
}
} // namespace

TEST(SortIntersectingPts, ClosedMeshesGiveOneLoopFromTheLowestCrossedEdge) {
    // The tube is open at both ends, yet the plane z = 1.013 runs between its vertex rings at 1
    // and 1.5 and meets no border, so its section is a loop as well.
    struct Case {
        const char* name;
        ZBaseMesh mesh;
        Pnt3 P, N;
    } cases[] = {{"sphere", meshfix::Build(meshfix::CubeSphere(6)), {0.01, 0.02, 0.03}, Pnt3(0.2, 0.1, 1).Normalize()},
                 {"tube across", meshfix::Build(Cylinder(1, 0, 2, 16, 4, false)), {0, 0, 1.013}, {0, 0, 1}}};
    for (Case& c : cases) {
        cvector<Pnt3> pts;
        cvector<int> edges;
        // Starts as the opposite of the expected result, so the call itself has to set it.
        bool closed = false;
        ASSERT_TRUE(c.mesh.SortIntersectingPts(c.P, c.N, pts, edges, closed)) << c.name;
        EXPECT_TRUE(closed) << c.name;
        EXPECT_EQ(Pieces(pts, edges), 0) << c.name;
        // A loop that listed its first edge again at the end would leave this set one smaller than
        // the list.
        std::set<int> distinct(edges.begin(), edges.end());
        EXPECT_EQ(distinct.size(), edges.size()) << c.name << ": first point not repeated";
        int lowest = -1;
        for (int e = 0; e < c.mesh.GetESize() && lowest == -1; ++e) {
            double a = Value(c.P, c.N, c.mesh.GetV(c.mesh.GetE(e).GetIndex(0)).Co3d());
            double b = Value(c.P, c.N, c.mesh.GetV(c.mesh.GetE(e).GetIndex(1)).Co3d());
            // A vertex exactly on the plane counts with the negative side, so an edge is crossed
            // only if one end is strictly above. Edges are tried in index order, so the first hit
            // is the lowest.
            if ((a > 0) != (b > 0)) lowest = e;
        }
        EXPECT_EQ(edges.front(), lowest) << c.name;
        // The tolerance leaves room for points shifted 1e-4 along their edge near a vertex. N has
        // unit length, so such a shift changes the plane value by no more than that.
        ExpectWalkOnMesh(c.mesh, pts, edges, c.P, c.N, 1e-3);
    }
}

TEST(SortIntersectingPts, OpenMeshesGiveBorderToBorderPieces) {
    struct Case {
        const char* name;
        ZBaseMesh mesh;
        Pnt3 P, N;
        // The sheet is cut from y = 1.5 at x = 0 to y = 1.1 at x = 4, one piece. The plane x =
        // 0.013 cuts the tube wall on both sides of the axis, giving 2.
        int pieces;
    } cases[] = {{"sheet across", meshfix::Build(Grid(4, 4, 4, 4)), {0, 1.5, 0}, Pnt3(0.1, 1, 0).Normalize(), 1},
                 {"through border vertices", meshfix::Build(Grid(4, 4, 4, 4)), {1, 0, 0}, {1, 0, 0}, 1},
                 {"tube along", meshfix::Build(Cylinder(1, 0, 2, 16, 4, false)), {0.013, 0, 0}, {1, 0, 0}, 2}};
    for (Case& c : cases) {
        cvector<Pnt3> pts;
        cvector<int> edges;
        bool closed = true;
        ASSERT_TRUE(c.mesh.SortIntersectingPts(c.P, c.N, pts, edges, closed)) << c.name;
        EXPECT_FALSE(closed) << c.name;
        EXPECT_EQ(Pieces(pts, edges), c.pieces) << c.name;
        ASSERT_FALSE(pts.empty());
        EXPECT_TRUE(IsSeparator(pts.back())) << c.name;
        // Every piece starts and ends on a border edge.
        bool atStart = true;
        for (unsigned i = 0; i < edges.size(); ++i) {
            int e = edges[int(i)];
            if (e == -1) {
                // The marker follows a piece's last point, so the entry before it is that piece's
                // final edge. A second face index of -1 means the edge has one face only.
                int before = edges[int(i) - 1];
                EXPECT_EQ(c.mesh.GetE(before).GetFIdx(1), -1) << c.name;
                atStart = true;
                continue;
            }
            if (atStart) {
                EXPECT_EQ(c.mesh.GetE(e).GetFIdx(1), -1) << c.name;
            }
            atStart = false;
            // Markers have already been skipped, so their far-off coordinates are not measured
            // against the plane.
            EXPECT_LT(std::fabs(Value(c.P, c.N, pts[int(i)])), 1e-3) << c.name;
        }
    }
}

TEST(SortIntersectingPts, MissingPlaneFailsAndPointsNextToVerticesArePlaced) {
    ZBaseMesh m = meshfix::Build(Grid(4, 4, 4, 4));
    cvector<Pnt3> pts;
    cvector<int> edges;
    bool closed = true;
    // The sheet lies at z = 0 and the plane at z = 1, so every vertex has the value -1 and no edge
    // is crossed.
    EXPECT_FALSE(m.SortIntersectingPts(Pnt3(0, 0, 1), Pnt3(0, 0, 1), pts, edges, closed));
    EXPECT_TRUE(pts.empty());
    EXPECT_TRUE(edges.empty());
    EXPECT_FALSE(closed);

    // 5e-5 past the grid line x = 1: walk points on horizontal edges move 1e-4 further along them.
    ASSERT_TRUE(m.SortIntersectingPts(Pnt3(1.00005, 0, 0), Pnt3(1, 0, 0), pts, edges, closed));
    int moved = 0;
    // The first entry is where the walk starts, so the shift is not expected of it.
    for (unsigned i = 1; i < pts.size(); ++i) {
        if (edges[int(i)] == -1 || m.GetE(edges[int(i)]).GetFIdx(1) == -1) continue;
        const qorb::ZEdge& e = m.GetE(edges[int(i)]);
        // Diagonals are crossed too, but a shift along one is split between x and y and would not
        // end at x = 1.00015.
        if (m.GetV(e.GetIndex(0)).Co3d().y != m.GetV(e.GetIndex(1)).Co3d().y) continue;
        EXPECT_NEAR(pts[int(i)].x, 1.00015, 1e-12);
        ++moved;
    }
    // Without this the test would pass even if the filters above had skipped every point.
    EXPECT_GE(moved, 1);

    // On edges of 0.0003 or less the midpoint is used.
    ZBaseMesh tiny = meshfix::Build(Grid(2, 2, 0.0004, 1));
    ASSERT_TRUE(tiny.SortIntersectingPts(Pnt3(0.00005, 0, 0), Pnt3(1, 0, 0), pts, edges, closed));
    int mids = 0;
    for (unsigned i = 1; i + 1 < pts.size(); ++i) {
        if (edges[int(i)] == -1 || tiny.GetE(edges[int(i)]).GetFIdx(1) == -1) continue;
        const qorb::ZEdge& e = tiny.GetE(edges[int(i)]);
        // Columns are 0.0002 wide and rows 0.5 high, so of the crossed edges only the horizontal
        // ones are this short. The inner one is cut at x = 0.00005, but its point must be at x =
        // 0.0001.
        if ((tiny.GetV(e.GetIndex(0)).Co3d() - tiny.GetV(e.GetIndex(1)).Co3d()).GetLength() > 0.0003) continue;
        Pnt3 mid = (tiny.GetV(e.GetIndex(0)).Co3d() + tiny.GetV(e.GetIndex(1)).Co3d()) * 0.5;
        EXPECT_LT((pts[int(i)] - mid).GetLength(), 1e-15);
        ++mids;
    }
    EXPECT_GE(mids, 1);
}

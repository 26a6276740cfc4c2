// The four plane slices and the convex outline of a section.
#include "core/mesh/GeoAngles.h"
#include "core/slice/SectionOutline.h"
#include "core/slice/tests/SliceFixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace slicefix;

namespace {

const double kShift = double(1e-5f);

int CountCrossedEdges(const ZBaseMesh& m, const Pnt3& P, const Pnt3& N) {
    int n = 0;
    for (int e = 0; e < m.GetESize(); ++e) {
        double a = Value(P, N, m.GetV(m.GetE(e).GetIndex(0)).Co3d()), b = Value(P, N, m.GetV(m.GetE(e).GetIndex(1)).Co3d());
        n += (a > 0) != (b > 0);
    }
    return n;
}

bool IsBorder(const ZBaseMesh& m, int e) { return m.GetE(e).GetFIdx(0) == -1 || m.GetE(e).GetFIdx(1) == -1; }

// Splits a list at the separator points.
std::vector<std::vector<Pnt3>> SplitLoops(const cvector<Pnt3>& pts) {
    std::vector<std::vector<Pnt3>> loops(1);
    for (const Pnt3& p : pts) {
        if (p.x == -10000 && p.y == -10000 && p.z == -10000)
            loops.emplace_back();
        else
            loops.back().push_back(p);
    }
    return loops;
}

} // namespace

TEST(FaceStartedSlice, ClosedMeshGivesOneLoopEndingOnItsFirstEdge) {
    ZBaseMesh m = meshfix::Build(meshfix::CubeSphere(6));
    const Pnt3 P(0.01, 0.02, 0.03), N = Pnt3(0.2, 0.3, 1).Normalize();
    const int f = CrossedFace(m, P, N);
    ASSERT_GE(f, 0);
    cvector<Pnt3> pts;
    cvector<int> edges;
    ASSERT_TRUE(m.IntersectMeshWithPlane(P, f, N, pts, edges, false));
    EXPECT_EQ(edges.front(), edges.back());
    std::set<int> distinct(edges.begin(), edges.end());
    EXPECT_EQ(int(distinct.size()), CountCrossedEdges(m, P, N));
    EXPECT_EQ(pts.size(), distinct.size() + 1);
    ExpectWalkOnMesh(m, pts, edges, P, N, 1e-4);

    // The convex form keeps the raw edge list and never more points.
    cvector<Pnt3> hull;
    cvector<int> hullEdges;
    ASSERT_TRUE(m.IntersectMeshWithPlane(P, f, N, hull, hullEdges, true));
    EXPECT_EQ(hullEdges.size(), edges.size());
    EXPECT_LE(hull.size(), pts.size());
    EXPECT_GT(hull.size(), 3u);
    EXPECT_LT((hull.front() - hull.back()).GetLength(), 1e-12);
}

TEST(FaceStartedSlice, StartFaceOnOneSideIsCutJustPastItsNearestVertex) {
    ZBaseMesh m = meshfix::Build(Grid(4, 4, 4, 4));
    const Pnt3 N(1, 0, 0);
    struct Case {
        double planeX;
        int square;      // x index of the start face's square (row 1)
        double expectX;  // where the walk cuts
    } cases[] = {{0.5, 2, 2 + kShift}, {3.5, 0, 1 - kShift}};
    for (const Case& c : cases) {
        const int f = 2 * (4 * 1 + c.square);
        cvector<Pnt3> pts;
        cvector<int> edges;
        ASSERT_TRUE(m.IntersectMeshWithPlane(Pnt3(c.planeX, 0, 0), f, N, pts, edges, false)) << c.planeX;
        for (const Pnt3& p : pts) EXPECT_NEAR(p.x, c.expectX, 1e-12) << c.planeX;
        EXPECT_TRUE(IsBorder(m, edges.front()));
        EXPECT_TRUE(IsBorder(m, edges.back()));
        EXPECT_EQ(pts.size(), 9u);  // 5 horizontal grid lines and 4 diagonals
    }
    // A face in the plane is not moved and not crossed.
    cvector<Pnt3> pts;
    cvector<int> edges;
    EXPECT_FALSE(m.IntersectMeshWithPlane(Pnt3(0, 0, 0), 0, Pnt3(0, 0, 1), pts, edges, false));
    EXPECT_TRUE(pts.empty());
}

TEST(FaceStartedSlice, OpenSheetRunsBorderToBorderAndThroughAVertexGivesThreeStartPoints) {
    ZBaseMesh m = meshfix::Build(Grid(4, 4, 4, 4));
    // Face 1 of square (0,0) is (0,0),(1,1),(0,1): its last crossed edge is the border x = 0, so the
    // first walk ends at once and the second one lays the whole line.
    cvector<Pnt3> pts;
    cvector<int> edges;
    ASSERT_TRUE(m.IntersectMeshWithPlane(Pnt3(0, 0.5, 0), 1, Pnt3(0, 1, 0), pts, edges, false));
    ASSERT_EQ(pts.size(), 9u);
    EXPECT_TRUE(IsBorder(m, edges.front()));
    EXPECT_TRUE(IsBorder(m, edges.back()));
    EXPECT_NEAR(pts.front().x, 0, 1e-12);
    EXPECT_NEAR(pts.back().x, 4, 1e-12);
    for (unsigned i = 1; i < pts.size(); ++i) EXPECT_GT(pts[int(i)].x, pts[int(i) - 1].x);
    ExpectWalkOnMesh(m, pts, edges, Pnt3(0, 0.5, 0), Pnt3(0, 1, 0), 1e-12);

    // x + y = 1 through corner (1,0) of face 0 (0,0),(1,0),(1,1), between its other two corners.
    const Pnt3 N = Pnt3(1, 1, 0).Normalize();
    ASSERT_TRUE(m.IntersectMeshWithPlane(Pnt3(1, 0, 0), 0, N, pts, edges, false));
    int atCorner = 0;
    for (const Pnt3& p : pts) atCorner += (p - Pnt3(1, 0, 0)).GetLength() < 1e-12;
    EXPECT_EQ(atCorner, 2);
}

TEST(FaceStartedSlice, CrossingNextToAVertexIsNudgedAlongItsEdge) {
    ZBaseMesh m = meshfix::Build(Grid(4, 4, 4, 4));
    // Through (0.5, 0) and the vertices (1,1) and (2,3), started in square (0,0)'s upper face
    // away from those vertices.
    const Pnt3 P(0.5, 0, 0), N = Pnt3(3, -1.5, 0).Normalize();
    cvector<Pnt3> pts;
    cvector<int> edges;
    ASSERT_TRUE(m.IntersectMeshWithPlane(P, 0, N, pts, edges, false));
    ExpectWalkOnMesh(m, pts, edges, P, N, 3e-5);
    int nudged = 0, onVertex = 0;
    for (const Pnt3& p : pts) {
        double d = (p - Pnt3(2, 3, 0)).GetLength();
        nudged += d > 0.9e-5 && d < 1.1e-5;
        onVertex += d < 1e-6;
    }
    EXPECT_GE(nudged, 1);
    EXPECT_EQ(onVertex, 0);
}

TEST(ParameterSlice, PointsCarryTheirEdgeParameterAndLoopsClose) {
    ZBaseMesh m = meshfix::Build(meshfix::CubeSphere(5));
    const Pnt3 P(0.01, 0.02, 0.03), N = Pnt3(0.1, -0.2, 1).Normalize();
    const int f = CrossedFace(m, P, N);
    cvector<Pnt3> pts;
    cvector<int> edges;
    cvector<double> params;
    ASSERT_TRUE(m.IntersectMeshWithPlane(P, f, N, pts, edges, params, true));
    ASSERT_EQ(params.size(), pts.size());
    EXPECT_EQ(edges.front(), edges.back());
    for (unsigned i = 0; i < pts.size(); ++i) {
        const qorb::ZEdge& e = m.GetE(edges[int(i)]);
        Pnt3 V0 = m.GetV(e.GetIndex(0)).Co3d(), V1 = m.GetV(e.GetIndex(1)).Co3d();
        EXPECT_LT((V0 + (V1 - V0) * params[int(i)] - pts[int(i)]).GetLength(), 1e-12);
    }
    // The outline form rebuilds edges and parameters to follow the kept points.
    ASSERT_TRUE(m.IntersectMeshWithPlane(P, f, N, pts, edges, params, false));
    EXPECT_EQ(edges.size(), pts.size());
    EXPECT_EQ(params.size(), pts.size());
}

TEST(ParameterSlice, SharpTurnStopsTheWalk) {
    // A narrow wedge folded along the y axis: across it the section turns by 150 degrees at the fold.
    Soup s;
    const double th = 15 * M_PI / 180;
    const double col[5][2] = {{2 * std::cos(th), 2 * std::sin(th)}, {std::cos(th), std::sin(th)}, {0, 0},
                              {std::cos(th), -std::sin(th)}, {2 * std::cos(th), -2 * std::sin(th)}};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) s.pts.push_back(Pnt3(col[i][0], j, col[i][1]));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) {
            int a = j * 5 + i;
            s.tris.push_back({a, a + 1, a + 6});
            s.tris.push_back({a, a + 6, a + 5});
        }
    ZBaseMesh m = meshfix::Build(s);
    const Pnt3 P(0, 0.5, 0), N(0, 1, 0);
    cvector<Pnt3> pts;
    cvector<int> edges;
    cvector<double> params;
    ASSERT_TRUE(m.IntersectMeshWithPlane(P, 1, N, pts, edges, params, true));
    int walkedTriples = 0;
    for (unsigned i = 1; i + 1 < pts.size(); ++i) {
        int a = edges[int(i) - 1], b = edges[int(i)], c = edges[int(i) + 1];
        if (m.GetEdgeIdByEdge(a, b) == -1 || m.GetEdgeIdByEdge(b, c) == -1) continue;
        ++walkedTriples;
        double turn = ComputeAngleOf2Vectors(pts[int(i) + 1] - pts[int(i)], pts[int(i)] - pts[int(i) - 1]);
        EXPECT_LT(turn, 2 * M_PI / 3) << i;
    }
    EXPECT_GE(walkedTriples, 1);
}

TEST(NearestLoopSlice, StartsAtTheCrossingNearestThePointAndCloses) {
    ZBaseMesh m = meshfix::Build(meshfix::CubeSphere(6));
    const Pnt3 P(0.9, 0.1, 0.03), N = Pnt3(0.05, 0.1, 1).Normalize();
    cvector<Pnt3> pts;
    cvector<int> edges;
    ASSERT_TRUE(m.IntersectMeshWithPlane(P, N, pts, edges));
    EXPECT_EQ(edges.front(), edges.back());
    ExpectWalkOnMesh(m, pts, edges, P, N, 1e-12);
    double best = 1e300;
    int bestEdge = -1;
    for (int e = 0; e < m.GetESize(); ++e) {
        Pnt3 a = m.GetV(m.GetE(e).GetIndex(0)).Co3d(), b = m.GetV(m.GetE(e).GetIndex(1)).Co3d();
        if ((Value(P, N, a) > 0) == (Value(P, N, b) > 0)) continue;
        double d = std::min((P - a).GetLength(), (P - b).GetLength());
        if (d < best) best = d, bestEdge = e;
    }
    EXPECT_EQ(edges.front(), bestEdge);
    // A plane that misses the mesh.
    EXPECT_FALSE(m.IntersectMeshWithPlane(Pnt3(0, 0, 5), Pnt3(0, 0, 1), pts, edges));
}

TEST(AllLoopsSlice, TorusGivesTwoLoopsWithTheSeparator) {
    ZBaseMesh m = meshfix::Build(Torus(2, 0.5, 24, 12));
    cvector<Pnt3> pts;
    // Through the hole along the axis: the two circles of the tube.
    ASSERT_TRUE(m.IntersectMeshWithPlane(Pnt3(0.013, 0, 0), Pnt3(1, 0, 0), pts));
    auto loops = SplitLoops(pts);
    ASSERT_EQ(loops.size(), 2u);
    for (const auto& l : loops) {
        ASSERT_GT(l.size(), 3u);
        EXPECT_LT((l.front() - l.back()).GetLength(), 1e-12);
        for (const Pnt3& p : l) EXPECT_NEAR(p.x, 0.013, 1e-12);
    }
    // Across the tube: the inner and the outer circle.
    ASSERT_TRUE(m.IntersectMeshWithPlane(Pnt3(0, 0, 0.013), Pnt3(0, 0, 1), pts));
    EXPECT_EQ(SplitLoops(pts).size(), 2u);
}

TEST(AllLoopsSlice, EndsOnEveryMeshAndFailsAtABorder) {
    // Planes through vertices and along faces of a cube leave faces with no way on; the walk must
    // end all the same.
    ZBaseMesh cube = meshfix::Build(meshfix::Cube());
    const struct {
        Pnt3 P, N;
    } planes[] = {{{0, 0, 0}, {0, 0, 1}},   {{0, 0, 1}, {0, 0, 1}}, {{0, 0, 0}, {1, 1, 1}},
                  {{1, 1, 1}, {1, 1, 1}},   {{0.5, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, -1, 0}}};
    for (const auto& pl : planes) {
        cvector<Pnt3> pts;
        cube.IntersectMeshWithPlane(pl.P, pl.N, pts);  // returns, whatever it finds
    }
    cvector<Pnt3> pts;
    ASSERT_TRUE(cube.IntersectMeshWithPlane(Pnt3(0.5, 0.5, 0.37), Pnt3(0, 0, 1), pts));
    EXPECT_EQ(SplitLoops(pts).size(), 1u);

    ZBaseMesh sheet = meshfix::Build(Grid(3, 3, 3, 3));
    EXPECT_FALSE(sheet.IntersectMeshWithPlane(Pnt3(1.5, 0, 0), Pnt3(1, 0, 0), pts));
}

TEST(ConvexOutline, CasesOfTheOutline) {
    auto make = [](std::initializer_list<Pnt3> l) {
        cvector<Pnt3> v;
        for (const Pnt3& p : l) v.push_back(p);
        return v;
    };
    // A square whose sides carry further points: its four corners, from the lowest x.
    cvector<Pnt3> square = make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0},
                                 {0, 1, 0}, {0, 0, 0}});
    EXPECT_EQ(ConvexOutlineIndices(square, Pnt3(0, 0, 1)), (std::vector<int>{0, 6, 4, 2, 0}));
    // Three points or fewer stay as they are.
    cvector<Pnt3> tri = make({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(ConvexOutlineIndices(tri, Pnt3(0, 0, 1)), (std::vector<int>{0, 1, 2}));
    // A dent is cut off; the start is the point of lowest plane x.
    cvector<Pnt3> dented = make({{1, 0, 0}, {2, 1, 0}, {1.2, 0.6, 0}, {1, 2, 0}, {0, 1, 0}, {1, 0, 0}});
    EXPECT_EQ(ConvexOutlineIndices(dented, Pnt3(0, 0, 1)), (std::vector<int>{4, 3, 1, 5, 4}));
    // Seen from below (normal -z) the plane coordinates turn over: x and y change sign.
    EXPECT_EQ(ConvexOutlineIndices(dented, Pnt3(0, 0, -2)), (std::vector<int>{1, 5, 4, 3, 1}));
    // A tilted plane: the outline of a regular polygon with a dent keeps every point but the dent.
    const Pnt3 N = Pnt3(1, 2, 3).Normalize(), u = N.Cross(Pnt3(0, 0, 1)).Normalize(), v = N.Cross(u);
    cvector<Pnt3> tilted;
    for (int i = 0; i <= 7; ++i) {
        double a = 2 * M_PI * (i % 7) / 7 + 0.1, r = i == 3 ? 0.5 : 1.0;
        tilted.push_back(u * (r * std::cos(a)) + v * (r * std::sin(a)) + Pnt3(5, 6, 7));
    }
    std::vector<int> out = ConvexOutlineIndices(tilted, N);
    EXPECT_EQ(out.size(), 7u);
    EXPECT_EQ(std::count(out.begin(), out.end(), 3), 0);
    EXPECT_LT((tilted[out.front()] - tilted[out.back()]).GetLength(), 1e-12);
}

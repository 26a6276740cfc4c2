// Plane paths between two surface points and by length, and the face between two edges.
#include "core/slice/SliceCommon.h"
#include "core/slice/tests/SliceFixtures.h"

#include <gtest/gtest.h>

using namespace slicefix;

namespace {
// Face of the grid that holds p (grids of unit squares from the origin).
int GridFace(int nx, const Pnt3& p) {
    int i = int(p.x), j = int(p.y);
    double fx = p.x - i, fy = p.y - j;
    return 2 * (j * nx + i) + (fy > fx ? 1 : 0);
}
double PathLength(const cvector<Pnt3>& pts) {
    double s = 0;
    for (unsigned i = 1; i < pts.size(); ++i) s += (pts[int(i)] - pts[int(i) - 1]).GetLength();
    return s;
}
} // namespace

TEST(PlaneIntersectionBy2Pts, ReachesTheTargetFaceByFace) {
    ZBaseMesh m = meshfix::Build(Grid(4, 4, 4, 4));
    cvector<Pnt3> pts;
    cvector<int> edges, faces;
    // Same face.
    Pnt3 A(0.6, 0.2, 0), B(0.8, 0.3, 0);
    ASSERT_TRUE(m.PlaneIntersectionBy2Pts(A, GridFace(4, A), B, GridFace(4, B), pts, edges, faces, false, Pnt3()));
    EXPECT_EQ(pts.size(), 2u);
    EXPECT_EQ(edges[0], -1);
    EXPECT_EQ(edges[1], -1);
    EXPECT_EQ(faces[0], GridFace(4, A));
    EXPECT_EQ(faces[1], GridFace(4, A));
    // The face next door: A, the crossing, B.
    B = Pnt3(0.3, 0.6, 0);
    ASSERT_TRUE(m.PlaneIntersectionBy2Pts(A, GridFace(4, A), B, GridFace(4, B), pts, edges, faces, false, Pnt3()));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(faces[1], GridFace(4, B));
    // Across the grid through the vertex (2, 1): no point lands on a vertex.
    A = Pnt3(0.5, 0.25, 0);
    B = Pnt3(3.5, 1.75, 0);
    ASSERT_TRUE(m.PlaneIntersectionBy2Pts(A, GridFace(4, A), B, GridFace(4, B), pts, edges, faces, false, Pnt3()));
    EXPECT_EQ((pts.back() - B).GetLength(), 0);
    EXPECT_EQ(faces.back(), GridFace(4, B));
    const Pnt3 D = (B - A).Normalize();
    for (unsigned i = 1; i + 1 < pts.size(); ++i) {
        EXPECT_EQ(faces[int(i)], slice::OtherFace(m.GetE(edges[int(i)]), faces[int(i) - 1])) << i;
        EXPECT_GT(D.dotmultiple(pts[int(i)] - pts[int(i) - 1]), -1e-12) << i;
        for (int v = 0; v < m.GetVSize(); ++v) EXPECT_GT((pts[int(i)] - m.GetV(v).Co3d()).GetLength(), 1e-7);
    }
    double nearVertex = 1;
    for (const Pnt3& p : pts) nearVertex = std::min(nearVertex, (p - Pnt3(2, 1, 0)).GetLength());
    EXPECT_LT(nearVertex, 2e-5);
}

TEST(PlaneIntersectionBy2Pts, PathThatMissesTheTargetFails) {
    ZBaseMesh m = meshfix::Build(meshfix::CubeSphere(4));
    // The given plane y = A.y goes round the sphere without passing the target's face.
    const Pnt3 N(0, 1, 0);
    const int a = CrossedFace(m, Pnt3(0, 0.1, 0), N);
    ASSERT_GE(a, 0);
    const qorb::ZFace& fa = m.GetF(a);
    const Pnt3 A = (m.GetV(fa.GetIndex(0)).Co3d() + m.GetV(fa.GetIndex(1)).Co3d() + m.GetV(fa.GetIndex(2)).Co3d()) / 3.0;
    int b = -1;
    for (int f = 0; f < m.GetFSize() && b == -1; ++f)
        if (m.GetV(m.GetF(f).GetIndex(0)).Co3d().y > A.y + 0.4) b = f;
    ASSERT_GE(b, 0);
    cvector<Pnt3> pts;
    cvector<int> edges, faces;
    EXPECT_FALSE(m.PlaneIntersectionBy2Pts(A, a, m.GetV(m.GetF(b).GetIndex(0)).Co3d(), b, pts, edges, faces, true, N));
}

TEST(IntersectMeshWithPlaneByLength, PathIsExactlyTheLengthWhenReached) {
    ZBaseMesh m = meshfix::Build(Grid(6, 6, 6, 6));
    const Pnt3 S(0.4, 0.3, 0), D = Pnt3(1, 0.37, 0).Normalize(), N = D.Cross(Pnt3(0, 0, 1)).Normalize();
    cvector<Pnt3> pts;
    cvector<int> edges, faces;
    for (double L : {0.01, 1.0, 3.7}) {
        ASSERT_TRUE(m.IntersectMeshWithPlaneByLength(S, GridFace(6, S), N, D, L, pts, edges, faces, true)) << L;
        EXPECT_NEAR(PathLength(pts), L, 1e-12) << L;
        EXPECT_EQ(edges.back(), -1);
        EXPECT_EQ(faces.back(), faces[int(faces.size()) - 2 >= 0 ? int(faces.size()) - 2 : 0]);
        if (L == 0.01) {
            // The first crossing is already farther: two points, the second exactly L away.
            ASSERT_EQ(pts.size(), 2u);
            EXPECT_EQ(faces[1], GridFace(6, S));
        }
    }
    // A border crossing ahead gives the two-point path; with the near-border flag clear a border
    // closer than L/10 is passed over.
    const Pnt3 S2(0.5, 0.05, 0), down(0, -1, 0), Nd(1, 0, 0);
    ASSERT_TRUE(m.IntersectMeshWithPlaneByLength(S2, GridFace(6, S2), Nd, down, 2.0, pts, edges, faces, true));
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(pts[1].y, 0, 1e-12);
    EXPECT_EQ(edges[1], -1);
    // Passed over, and the only inner crossing lies behind.
    EXPECT_FALSE(m.IntersectMeshWithPlaneByLength(S2, GridFace(6, S2), Nd, down, 2.0, pts, edges, faces, false));
    // Flag clear with a longer way ahead: the border is passed over and the path goes up.
    ASSERT_TRUE(m.IntersectMeshWithPlaneByLength(S2, GridFace(6, S2), Nd, Pnt3(0, 1, 0), 2.0, pts, edges, faces, false));
    EXPECT_NEAR(PathLength(pts), 2.0, 1e-12);
    EXPECT_GT(pts.back().y, 2.0);
}

TEST(IntersectMeshWithPlaneByLength, TraceThatTurnsBackGivesTheShorterPath) {
    ZBaseMesh m = meshfix::Build(meshfix::CubeSphere(8));
    // From the top along +x in the plane y = const: forward motion ends at the equator.
    const Pnt3 N(0, 1, 0), D(1, 0, 0);
    int s = -1;
    Pnt3 S;
    for (int f = 0; f < m.GetFSize() && s == -1; ++f) {
        const qorb::ZFace& face = m.GetF(f);
        Pnt3 c = (m.GetV(face.GetIndex(0)).Co3d() + m.GetV(face.GetIndex(1)).Co3d() + m.GetV(face.GetIndex(2)).Co3d()) / 3.0;
        if (c.z > 0.9 && std::fabs(c.x) < 0.2) {
            s = f;
            S = c;
        }
    }
    ASSERT_GE(s, 0);
    cvector<Pnt3> pts;
    cvector<int> edges, faces;
    ASSERT_TRUE(m.IntersectMeshWithPlaneByLength(S, s, N, D, 10.0, pts, edges, faces, true));
    EXPECT_LT(PathLength(pts), 2.0);
    EXPECT_GT(pts.back().x, 0.8);
    for (unsigned i = 1; i < pts.size(); ++i) EXPECT_GE(pts[int(i)].x - pts[int(i) - 1].x, -1e-12);
}

TEST(GetFaceIdByVert, SharedFaceOrNone) {
    ZBaseMesh m = meshfix::Build(Grid(3, 3, 3, 3));
    const qorb::ZFace& f = m.GetF(4);
    EXPECT_EQ(m.GetFaceIdByVert(f.GetEdgeRef(0), f.GetEdgeRef(2), Pnt3(100, 100, 100)), 4);
    EXPECT_EQ(m.GetFaceIdByVert(-1, f.GetEdgeRef(0), Pnt3()), -1);
    const qorb::ZFace& far = m.GetF(m.GetFSize() - 1);
    EXPECT_EQ(m.GetFaceIdByVert(m.GetF(0).GetEdgeRef(0), far.GetEdgeRef(1), Pnt3(50, 50, 50)), -1);
    // A point inside one of the edges' faces is found by its angles.
    const qorb::ZFace& g = m.GetF(0);
    Pnt3 c = (m.GetV(g.GetIndex(0)).Co3d() + m.GetV(g.GetIndex(1)).Co3d() + m.GetV(g.GetIndex(2)).Co3d()) / 3.0;
    int got = m.GetFaceIdByVert(g.GetEdgeRef(0), far.GetEdgeRef(1), c);
    EXPECT_EQ(got, 0);
}

TEST(PlanePaths2D, FlattenedFormsWalkTheFlattenedPositions) {
    ZBaseMesh flat = meshfix::Build(Grid(5, 5, 5, 5));
    ZBaseMesh bumpy = flat;
    for (int v = 0; v < bumpy.GetVSize(); ++v) {
        bumpy.GetV(v).Co2d() = bumpy.GetV(v).Co3d();
        Pnt3& p = bumpy.GetV(v).Co3d();
        p.z = 0.3 * std::sin(p.x) * std::cos(p.y);
    }
    const Pnt3 A(0.4, 0.3, 0), B(4.2, 3.1, 0), N = (B - A).Cross(Pnt3(0, 0, 1)).Normalize();
    cvector<Pnt3> p3, p2;
    cvector<int> e3, e2, f3, f2;
    ASSERT_TRUE(flat.PlaneIntersectionBy2Pts(A, GridFace(5, A), B, GridFace(5, B), p3, e3, f3, true, N));
    ASSERT_TRUE(bumpy.PlaneIntersectionBy2Pts2D(A, GridFace(5, A), B, GridFace(5, B), p2, e2, f2, true, N));
    ASSERT_EQ(p2.size(), p3.size());
    for (unsigned i = 0; i < p2.size(); ++i) {
        EXPECT_LT((p2[int(i)] - p3[int(i)]).GetLength(), 1e-12);
        EXPECT_EQ(e2[int(i)], e3[int(i)]);
        EXPECT_EQ(f2[int(i)], f3[int(i)]);
    }
    const Pnt3 D = (B - A).Normalize();
    ASSERT_TRUE(flat.IntersectMeshWithPlaneByLength(A, GridFace(5, A), N, D, 2.5, p3, e3, f3, true));
    ASSERT_TRUE(bumpy.PlaneIntersectionByLength2D(A, GridFace(5, A), N, D, 2.5, p2, e2, f2, true));
    ASSERT_EQ(p2.size(), p3.size());
    for (unsigned i = 0; i < p2.size(); ++i) EXPECT_LT((p2[int(i)] - p3[int(i)]).GetLength(), 1e-12);
    EXPECT_NEAR(PathLength(p2), 2.5, 1e-12);
}

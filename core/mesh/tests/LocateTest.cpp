/*
 * Checks areas, barycentric weights, bounds, centres, point location and plane cuts on small
 * meshes whose answers can be worked out by hand. Build turns a list of points and triangles into
 * a mesh with edges and normals. It fills only the 3D positions, so tests of the flattened ones
 * write Co2d themselves before they query. Several queries report an edge or a count through a
 * reference argument, and the tests also pin what that argument holds when nothing is found.
 */
#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qorb;
using meshfix::Build;

namespace {
constexpr double kPi = 3.141592653589793;
}

TEST(MeshAreas, AreaBaryAndVolume) {
    ZBaseMesh m = Build(meshfix::Soup{{Pnt3(0, 0, 0), Pnt3(2, 0, 0), Pnt3(0, 2, 0)}, {{{0, 1, 2}}}});
    EXPECT_DOUBLE_EQ(m.Get3DFaceArea(0), 2);
    double w0, w1, w2;
    // The weights follow the corner order: w1 = 0.5 / 2 and w2 = 0.5 / 2 for the corners at
    // distance 2 along x and y, and w0 is the remaining 0.5.
    m.Get3DBaryInfo(Pnt3(0.5, 0.5, 0), 0, w0, w1, w2);
    EXPECT_DOUBLE_EQ(w0, 0.5);
    EXPECT_DOUBLE_EQ(w1, 0.25);
    EXPECT_DOUBLE_EQ(w2, 0.25);
    Pnt3 p = m.GetVertexBy3DBaryInfo(0, Pnt3(0.5, 0.25, 0.25));
    EXPECT_DOUBLE_EQ(p.x, 0.5);
    EXPECT_DOUBLE_EQ(p.y, 0.5);
    const double w[3] = {0.5, 0.25, 0.25};
    EXPECT_DOUBLE_EQ(m.GetVertexBy3DBaryInfo(0, w).y, 0.5);

    // Three collinear corners have no area to divide by, so the weights fall back to one third
    // each, wherever the point is.
    ZBaseMesh line = Build(meshfix::Soup{{Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(2, 0, 0)}, {{{0, 1, 2}}}});
    line.Get3DBaryInfo(Pnt3(5, 5, 5), 0, w0, w1, w2);
    EXPECT_EQ(w0, 0.3333333333333333);
    EXPECT_EQ(w2, 0.3333333333333333);

    // Flattened corners clockwise give the same coordinates as the mirrored counter-clockwise face.
    ZBaseMesh flat = Build(meshfix::TwoTriangles());
    flat.GetV(0).Co2d() = Pnt3(0, 0, 0);
    flat.GetV(1).Co2d() = Pnt3(0, 2, 0);
    flat.GetV(2).Co2d() = Pnt3(2, 0, 0);
    flat.Get2DBaryInfo(Pnt3(0.5, 0.5, 0), 0, w0, w1, w2);
    EXPECT_DOUBLE_EQ(w0, 0.5);
    EXPECT_DOUBLE_EQ(w1, 0.25);
    // With the whole weight on corner 1 the result is that corner's flattened position, (0, 2).
    EXPECT_DOUBLE_EQ(flat.GetVertexBy2DBaryInfo(0, Pnt3(0, 1, 0)).y, 2);

    ZBaseMesh cube = Build(meshfix::Cube());
    EXPECT_NEAR(cube.Get3DVolume(), 1.0, 1e-12);
    EXPECT_NEAR(cube.Get3DArea(), 6.0, 1e-12);
    meshfix::Soup open = meshfix::Cube();
    // The last two triangles form the x = 1 side. Without them the surface is not closed, and the
    // volume is reported as 0 rather than as a partial sum.
    open.tris.pop_back();
    open.tris.pop_back();
    ZBaseMesh o = Build(open);
    EXPECT_EQ(o.Get3DVolume(), 0);
}

TEST(MeshAreas, BoundsCentresAndDirection) {
    ZBaseMesh m = Build(meshfix::Soup{{Pnt3(0, 0, 0), Pnt3(4, 1, 0), Pnt3(2, 3, 0)}, {{{0, 1, 2}}}});
    for (int v = 0; v < 3; ++v) m.GetV(v).Co2d() = m.GetV(v).Co3d();
    // The rectangle is packed as smallest x, largest y, largest x, smallest y.
    Pnt4 r = m.GetRect();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 3);
    EXPECT_EQ(r.z, 4);
    EXPECT_EQ(r.w, 0);
    Pnt3 hi(9, 9, 9), lo(9, 9, 9);
    // A mesh without vertices leaves both corners as the caller set them, so they need a value
    // beforehand.
    ZBaseMesh().GetRect3D(hi, lo);
    EXPECT_EQ(hi.x, 9);
    m.GetRect3D(hi, lo);
    EXPECT_EQ(hi.x, 4);
    EXPECT_EQ(lo.y, 0);
    EXPECT_EQ(ZBaseMesh().GetRect().x, 0);
    Pnt3 c = m.GetMeshCenter();
    EXPECT_DOUBLE_EQ(c.x, 2);
    // Moving a flattened vertex does not refresh the stored centre. Only after ResetCentre does it
    // become (100 + 4 + 2) / 3.
    m.GetV(0).Co2d() = Pnt3(100, 0, 0);
    EXPECT_DOUBLE_EQ(m.GetMeshCenter().x, 2);  // cached
    m.ResetCentre();
    EXPECT_DOUBLE_EQ(m.GetMeshCenter().x, 106.0 / 3);
    // This is the mean of the vertices, (0 + 1 + 3) / 3, whereas the box centre would have y =
    // 1.5.
    EXPECT_DOUBLE_EQ(m.GetMeshCenter3D().y, 4.0 / 3);
    EXPECT_DOUBLE_EQ(m.Get3DBoxCenter().x, 2);

    EXPECT_DOUBLE_EQ(m.CalculateAngleOfAVector(0, 0, 0, 1), kPi / 2);
    EXPECT_DOUBLE_EQ(m.CalculateAngleOfAVector(0, 0, -1, 0), kPi);
    EXPECT_EQ(m.CalculateAngleOfAVector(0, 0, 1e-7, 0), 0);
    EXPECT_DOUBLE_EQ(m.CalculateAngleOfAVector(0, 0, 0, -1), 3 * kPi / 2);
}

TEST(MeshLocate, InsideLineAndNearestSide) {
    ZBaseMesh m = Build(meshfix::Soup{{Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0)}, {{{0, 1, 2}}}});
    int e = -5;
    // A point on a corner counts as inside.
    EXPECT_TRUE(m.IsPtInside(Pnt3(0, 0, 0), e, 0));
    EXPECT_FALSE(m.IsPtInside(Pnt3(0.6, 0.6, 0), e, 0));
    // The point is outside because 0.6 + 0.6 > 1, and the edge reported is the one it lies beyond,
    // the side from corner 1 to corner 2.
    EXPECT_EQ(e, m.GetF(0).GetEdgeRef(1));
    // Both points lie above the face, so the hit at z = 0 is found on the endless line through
    // them, not on the segment between them.
    Pnt3 x = m.IntersectWithOneLine(Pnt3(0.2, 0.2, 1), Pnt3(0.2, 0.2, 2), 0);
    EXPECT_NEAR(x.x, 0.2, 1e-15);
    EXPECT_NEAR(x.z, 0, 1e-15);
    x = m.IntersectWithOneLine(Pnt3(0.2, 0.2, 1), Pnt3(0.2, 0.2, -3), 0);
    EXPECT_NEAR(x.z, 0, 1e-15);
    double d = m.GetShortestDistFromPt2EdgeInFace(Pnt3(0.5, -2, 0), 0, e);
    EXPECT_DOUBLE_EQ(d, 2);
    EXPECT_EQ(e, m.GetF(0).GetEdgeRef(0));
    // The distance is capped at 1e8. Beyond that no edge is chosen and the index is -1, so callers
    // must test it before using it.
    d = m.GetShortestDistFromPt2EdgeInFace(Pnt3(5e8, 0, 0), 0, e);
    EXPECT_EQ(d, 1e8);
    EXPECT_EQ(e, -1);

    for (int v = 0; v < 3; ++v) m.GetV(v).Co2d() = m.GetV(v).Co3d();
    EXPECT_TRUE(m.IsPtInTriangle2D(Pnt3(0.2, 0.2, 0), 0));
    EXPECT_FALSE(m.IsPtInTriangle2D(Pnt3(2, 2, 0), 0));
    EXPECT_EQ(m.GetTriangleContainsOnePoint(Pnt3(0.2, 0.2, 0), m), 0);
    EXPECT_EQ(m.GetTriangleContainsOnePoint(Pnt3(3, 0, 0), m), 0);     // nearest boundary edge
    // The fallback to the nearest boundary edge has a limit: a point 2 away from the triangle is
    // accepted, one about 9000 away is not.
    EXPECT_EQ(m.GetTriangleContainsOnePoint(Pnt3(9000, 0, 0), m), -1);

    ZBaseMesh sq = Build(meshfix::TwoTriangles());
    Pnt3 n = sq.GetIntersectingPlaneNormal(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 1);
    EXPECT_NEAR(n.y, 1, 1e-15);  // (0,0,1) x (1,0,0)
    sq.GetF(0).Normal() = sq.GetF(1).Normal() = Pnt3(1, 0, 0);
    n = sq.GetIntersectingPlaneNormal(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 1, 3);
    EXPECT_EQ(n.x, 1);  // the mean lost its x part: the fallback of unit
}

TEST(MeshLocate, PlaneWalkAroundATube) {
    // A closed tube (the cube sphere) cut by the plane z = 0.1: one point per crossed edge, ending
    // on the start edge, all on the plane.
    ZBaseMesh m = Build(meshfix::CubeSphere(6));
    cvector<Pnt3> pts;
    int count = -1;
    // The plane passes between vertex rows: the row at z = 0 and the next one, whose lowest vertex
    // is at about 0.229. No vertex lies on the plane, so the crossed edges can be counted by
    // comparing their ends.
    ASSERT_TRUE(m.IntersectCurLoop(Pnt3(0, 0, 0.1), Pnt3(0, 0, 1), pts, count));
    int crossing = 0;
    for (int e = 0; e < m.GetESize(); ++e)
        crossing += (m.GetV(m.GetE(e).p(0)).Co3d().z > 0.1) != (m.GetV(m.GetE(e).p(1)).Co3d().z > 0.1);
    // The extra point is the start, repeated to close the loop.
    EXPECT_EQ(count, crossing + 1);
    ASSERT_EQ(int(pts.size()), count);
    for (const Pnt3& p : pts) EXPECT_NEAR(p.z, 0.1, 1e-12);
    EXPECT_NEAR(pts[0].x, pts[count - 1].x, 1e-15);

    cvector<Pnt3> none;
    int untouched = 77;
    // The sphere has radius 1, so a plane at z = 5 misses it, and the count must keep the caller's
    // value.
    EXPECT_FALSE(m.IntersectCurLoop(Pnt3(0, 0, 5), Pnt3(0, 0, 1), none, untouched));
    EXPECT_EQ(untouched, 77);
}

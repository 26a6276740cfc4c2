// Working meshes with the picked points as vertices, and the point/triangle tests.
#include "core/geodesic/PreprocessMesh.h"
#include "core/geodesic/tests/GeoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using qorb::Pnt3;
using qorb::ZBaseMesh;

// The result code says where the point lies: 0 at a vertex, 1 on an edge, 2 inside, 3 outside. For
// 0 and 1, which names the vertex or the edge, edge i running from corner i to the next one; for 2
// and 3 it is -1.
TEST(Preprocess, PointTriangleRelationship) {
    const Pnt3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case { Pnt3 p; int result, which; } cases[] = {
        {Pnt3(1e-7, 0, 0), 0, 0},
        {Pnt3(1, 1e-7, 0), 0, 1},
        {Pnt3(0, 1, 1e-7), 0, 2},
        // Detour along a-b of about 0.5 % (slightly outside the triangle): on edge 0.
        {Pnt3(0.5, -0.05, 0), 1, 0},
        {Pnt3(0.5, 0.5, 0), 1, 1},
        {Pnt3(0, 0.5, 0), 1, 2},
        {Pnt3(0.25, 0.25, 0), 2, -1},
        {Pnt3(2, 2, 0), 3, -1},
    };
    for (const Case& k : cases) {
        // Reset for each case, so an index left from the case before cannot satisfy the check.
        int which = -1;
        EXPECT_EQ(GetPointTriangleRelationShip(a, b, c, k.p, which), k.result) << k.p.x << " " << k.p.y;
        EXPECT_EQ(which, k.which);
    }
    // 5 % tolerance of the inside test: 4 % outside still in, 6 % out.
    EXPECT_TRUE(PointInTriangle(a, b, c, Pnt3(0.3, -0.04, 0)));
    EXPECT_FALSE(PointInTriangle(a, b, c, Pnt3(0.3, -0.06, 0)));
    // Beyond edge b-c the excess shows in the weight of a: 1 - 0.52 - 0.52 = -0.04 is still within
    // 5 %, while 0.54 twice gives -0.08 and is out.
    EXPECT_TRUE(PointInTriangle(a, b, c, Pnt3(0.52, 0.52, 0)));
    EXPECT_FALSE(PointInTriangle(a, b, c, Pnt3(0.54, 0.54, 0)));
}

TEST(Preprocess, PointToLineDistance) {
    const Pnt3 a(0, 0, 0), b(10, 0, 0);
    // Half a degree off the line, seen from a. At distance 5 the true offset is about 0.044, yet
    // exactly 0 is expected: so small an angle counts as on the line.
    double half = 0.5 * M_PI / 180;
    EXPECT_EQ(Point2LineDis3D(Pnt3(5 * std::cos(half), 5 * std::sin(half), 0), a, b), 0);
    EXPECT_NEAR(Point2LineDis3D(Pnt3(3, 2, 0), a, b), 2, 1e-12);
    // The point coincides with a, so there is no direction to take an angle from; the result must
    // still be 0.
    EXPECT_EQ(Point2LineDis3D(a, a, b), 0);
}

TEST(Preprocess, TwoPointSplitCounts) {
    // 100 vertices and 150 faces (a 9 x 9 grid has 100 vertices and 162 faces; drop 12).
    geofix::Soup s = geofix::Grid(9, 9);
    s.tris.resize(150);
    ZBaseMesh m = geofix::Build(s);
    ASSERT_EQ(m.GetVSize(), 100);
    ZBaseMesh* out = nullptr;
    int from, to, f1, f2;
    const qorb::ZFace& a = m.GetF(10);
    const qorb::ZFace& b = m.GetF(77);
    auto centre = [&](const qorb::ZFace& f) {
        // The centroid lies strictly inside its face, so each point splits one face into three.
        return (m.GetV(f.GetIndex(0)).Co3d() + m.GetV(f.GetIndex(1)).Co3d() + m.GetV(f.GetIndex(2)).Co3d()) / 3;
    };
    ASSERT_TRUE(PreprocessMesh(&m, out, from, to, f1, f2, 10, centre(a), 77, centre(b)));
    // The caller owns the returned mesh; taking it here frees it even if a later check ends the
    // test.
    std::unique_ptr<ZBaseMesh> own(out);
    EXPECT_EQ(out->GetVSize(), 102);
    // Each split replaces one face by three, a net gain of two: 150 + 2 * 2 = 154.
    EXPECT_EQ(out->GetFSize(), 154);
    EXPECT_EQ(from, 100);
    EXPECT_EQ(to, 101);
    // The first split appends faces 150 and 151, the second 152 and 153; f1 and f2 are the first
    // appended of each pair.
    EXPECT_EQ(f1, 150);
    EXPECT_EQ(f2, 152);
    // The split keeps the face id for its first part; the three parts hold the new vertex.
    for (int f : {10, 150, 151}) EXPECT_GE(out->GetF(f).CornerOf(100), 0);
    for (int f : {77, 152, 153}) EXPECT_GE(out->GetF(f).CornerOf(101), 0);
    EXPECT_EQ(out->GetV(100).GetAdjFSize(), 3);
    // Other faces are unchanged.
    for (int f = 0; f < 150; ++f)
        if (f != 10 && f != 77) {
            // Compared corner by corner, so the order of the indices must survive too.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(out->GetF(f).GetIndex(i), m.GetF(f).GetIndex(i));
        }
}

TEST(Preprocess, InvalidOrEqualFacesAreRefused) {
    ZBaseMesh m = geofix::Build(geofix::Grid(3, 3));
    // A non-null start value, so the null check below passes only if the refused call resets out.
    ZBaseMesh* out = reinterpret_cast<ZBaseMesh*>(1);
    int a, b, c, d;
    const Pnt3 p(0.5, 0.2, 0);
    EXPECT_FALSE(PreprocessMesh(&m, out, a, b, c, d, 2, p, 2, p));
    EXPECT_EQ(out, nullptr);
    // The face count is one past the last valid id.
    EXPECT_FALSE(PreprocessMesh(&m, out, a, b, c, d, 0, p, unsigned(m.GetFSize()), p));
    EXPECT_FALSE(PreprocessMesh(nullptr, out, a, b, c, d, 0, p, 1, p));
    qorb::cvector<Pnt3> pts;
    qorb::cvector<int> faces, nv, pf;
    pts.push_back(p);
    pts.push_back(p);
    faces.push_back(0);
    faces.push_back(0);
    PreprocessMesh(&m, out, pts, faces, nv, pf);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(nv.empty());
    // The two ids now differ, which leaves the negative one as the reason for refusal.
    faces[1] = -1;
    PreprocessMesh(&m, out, pts, faces, nv, pf);
    EXPECT_EQ(out, nullptr);
}

TEST(Preprocess, ManyPointsAreMovedOffEdgesAndVertices) {
    ZBaseMesh m = geofix::Build(geofix::Grid(3, 3));
    const qorb::ZFace& f0 = m.GetF(0);
    const qorb::ZFace& f5 = m.GetF(5);
    const Pnt3 a = m.GetV(f0.GetIndex(0)).Co3d(), b = m.GetV(f0.GetIndex(1)).Co3d(), c = m.GetV(f0.GetIndex(2)).Co3d();
    qorb::cvector<Pnt3> pts;
    qorb::cvector<int> faces, nv, pf;
    pts.push_back((a + b) * 0.5);             // on edge a-b of face 0
    pts.push_back(m.GetV(f5.GetIndex(1)).Co3d());  // on a vertex of face 5
    faces.push_back(0);
    faces.push_back(5);
    ZBaseMesh* out = nullptr;
    PreprocessMesh(&m, out, pts, faces, nv, pf);
    ASSERT_NE(out, nullptr);
    std::unique_ptr<ZBaseMesh> own(out);
    EXPECT_EQ(out->GetVSize(), m.GetVSize() + 2);
    EXPECT_EQ(out->GetFSize(), m.GetFSize() + 4);
    EXPECT_EQ(nv[0], m.GetVSize());
    EXPECT_EQ(pf[1], 5);
    // The point on edge a-b moves a thousandth of the way to the opposite corner c; left on the
    // edge, it would form a triangle of zero area with a and b.
    Pnt3 moved = pts[0] + (c - pts[0]) * 0.001;
    EXPECT_NEAR((out->GetV(nv[0]).Co3d() - moved).GetLength(), 0, 1e-15);
    // A point on a corner moves by the same fraction towards the middle of the opposite edge,
    // which takes it off both edges meeting there.
    const Pnt3 v = pts[1], mid = (m.GetV(f5.GetIndex(2)).Co3d() + m.GetV(f5.GetIndex(0)).Co3d()) * 0.5;
    EXPECT_NEAR((out->GetV(nv[1]).Co3d() - (v + (mid - v) * 0.001)).GetLength(), 0, 1e-15);
}

#include "core/geometry/Triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "core/geometry/PointList.h"

using qorb::cvector;
using qorb::Pnt2;
using qorb::ZBaseMesh;

namespace {

cvector<Pnt2> Loop(std::initializer_list<Pnt2> pts) {
    cvector<Pnt2> v;
    for (const Pnt2& p : pts) v.push_back(p);
    return v;
}

double Area(const ZBaseMesh& m) {
    double a = 0;
    for (int f = 0; f < m.GetFSize(); ++f) {
        qorb::ZFace face = m.GetF(f);
        const qorb::Pnt3& A = m.GetV(face.Corner(0)).Co3d();
        const qorb::Pnt3& B = m.GetV(face.Corner(1)).Co3d();
        const qorb::Pnt3& C = m.GetV(face.Corner(2)).Co3d();
        double s = ((B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y)) / 2;
        EXPECT_GT(s, 0) << "face " << f << " is not counter-clockwise";
        a += s;
    }
    return a;
}

// Each face as its sorted corner triple.
std::set<std::array<int, 3>> Faces(const ZBaseMesh& m) {
    std::set<std::array<int, 3>> out;
    for (int f = 0; f < m.GetFSize(); ++f) {
        qorb::ZFace face = m.GetF(f);
        std::array<int, 3> t{face.Corner(0), face.Corner(1), face.Corner(2)};
        std::sort(t.begin(), t.end());
        out.insert(t);
    }
    return out;
}

}  // namespace

TEST(Triangulation, Square) {
    ZBaseMesh m;
    ASSERT_TRUE(Triangulation(Loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), m, 0));
    EXPECT_EQ(m.GetVSize(), 4);
    EXPECT_EQ(m.GetFSize(), 2);
    EXPECT_EQ(m.GetESize(), 5);
    for (int v = 0; v < 4; ++v) EXPECT_TRUE(m.GetV(v).IsOnBoundary());
    EXPECT_DOUBLE_EQ(Area(m), 1);
}

TEST(Triangulation, LShapeKeepsOnlyTheInside) {
    ZBaseMesh m;
    ASSERT_TRUE(Triangulation(Loop({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}), m, 0));
    EXPECT_EQ(m.GetVSize(), 6);
    EXPECT_EQ(m.GetFSize(), 4);  // n - 2 triangles, none in the notch
    EXPECT_DOUBLE_EQ(Area(m), 3);
    for (const auto& t : Faces(m)) {
        // Every centroid lies inside the L.
        double cx = 0, cy = 0;
        for (int v : t) {
            cx += m.GetV(v).Co3d().x / 3;
            cy += m.GetV(v).Co3d().y / 3;
        }
        EXPECT_FALSE(cx > 1 && cy > 1);
    }
}

TEST(Triangulation, LoopAroundAHole) {
    // An outer square and an inner one joined by a slit walked both ways.
    cvector<Pnt2> loop = Loop({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}, {1, 2}, {1, 3}, {3, 3}, {3, 1}, {1, 1}, {1, 2}, {0, 2}});
    ZBaseMesh m;
    ASSERT_TRUE(Triangulation(loop, m, 0));
    EXPECT_EQ(m.GetVSize(), int(loop.size()));
    EXPECT_DOUBLE_EQ(Area(m), 16 - 4);
    for (const auto& t : Faces(m)) {
        double cx = 0, cy = 0;
        for (int v : t) {
            EXPECT_LT(v, 10);  // the repeated slit points are not used: their first numbers are
            cx += m.GetV(v).Co3d().x / 3;
            cy += m.GetV(v).Co3d().y / 3;
        }
        EXPECT_FALSE(cx > 1 && cx < 3 && cy > 1 && cy < 3) << "a triangle in the hole";
    }
    EXPECT_EQ(m.GetFSize(), 10);  // ten corners around one hole: 10 + 2 - 2 triangles
}

TEST(Triangulation, RefusedInput) {
    ZBaseMesh m;
    ASSERT_TRUE(Triangulation(Loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), m, 0));
    EXPECT_FALSE(Triangulation(Loop({{0, 0}, {1, 0}}), m, 0));
    EXPECT_EQ(m.GetFSize(), 2);  // untouched
    // Sides that cross would need points on them: refused, the mesh is kept.
    EXPECT_FALSE(Triangulation(Loop({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), m, 0));
    EXPECT_EQ(m.GetFSize(), 2);
    // Points alone give no segment list, which the mesh builder refuses.
    EXPECT_FALSE(Triangulation(Loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), m, 2));
    EXPECT_EQ(m.GetFSize(), 0);
    EXPECT_FALSE(Triangulation(Loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), m, 1));
    // Coordinates go through single precision.
    ASSERT_TRUE(Triangulation(Loop({{0.1, 0}, {1, 0}, {1, 1}}), m, 0));
    EXPECT_EQ(m.GetV(0).Co3d().x, double(0.1f));
}

TEST(Triangulation, MeshFromRecord) {
    ZBaseMesh m;
    qorb::triangulateio out;
    EXPECT_FALSE(AddTriInfoForMesh(&m, out));
    EXPECT_FALSE(AddTriInfoForMesh(nullptr, out));
    BuildTriangulateioInfoFromLoop(Loop({{0, 0}, {1, 0}, {0, 1}}), out);
    out.numberoftriangles = 1;
    out.numberofcorners = 3;
    out.trianglelist = new int[3]{0, 1, 7};  // a corner outside the point list
    out.numberofedges = 3;
    out.edgelist = new int[6]{0, 1, 1, 2, 2, 0};
    EXPECT_FALSE(AddTriInfoForMesh(&m, out));
    out.trianglelist[2] = 2;
    ASSERT_TRUE(AddTriInfoForMesh(&m, out));
    EXPECT_EQ(m.GetFSize(), 1);
    EXPECT_EQ(m.GetESize(), 3);
}

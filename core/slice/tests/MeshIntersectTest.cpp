// Mesh/mesh intersection into cut lines, against CGAL's surface_intersection on the same meshes.
#include "core/slice/MeshIntersect.h"
#include "core/slice/tests/SoupCgal.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Polygon_mesh_processing/intersection.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <gtest/gtest.h>

#include <vector>

using namespace slicefix;
using qorb::C3DLine;

namespace {
using K = CGAL::Simple_cartesian<double>;
using SM = CGAL::Surface_mesh<K::Point_3>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, CGAL::AABB_face_graph_triangle_primitive<SM>>>;

Soup Moved(Soup s, const Pnt3& d) {
    for (Pnt3& p : s.pts) p += d;
    return s;
}

// All points of a chain: start points, edge points, end points.
std::vector<Pnt3> ChainPoints(const cvector<C3DLine>& lines) {
    std::vector<Pnt3> out;
    for (const C3DLine& l : lines) {
        out.push_back(l.Getcpt(0));
        for (int k = 0; k < l.GetiptCount(); ++k) out.push_back(l.GetOneIPt(k));
    }
    return out;
}

// The lines join end to end and close; each keeps the cut-line invariants on its mesh.
void ExpectClosedChain(const ZBaseMesh& m, const cvector<C3DLine>& lines, unsigned from, unsigned to) {
    ASSERT_LT(from, to);
    for (unsigned i = from; i < to; ++i) {
        const C3DLine& l = lines[int(i)];
        const C3DLine& n = lines[int(i + 1 < to ? i + 1 : from)];
        EXPECT_LT((l.Getcpt(1) - n.Getcpt(0)).GetLength(), 1e-9) << i;
        ASSERT_EQ(l.GetedgesCount(), l.GetiptCount());
        EXPECT_EQ(l.GetifsCount(), std::max(0, l.GetiptCount() - 1));
        for (int k = 0; k < l.GetiptCount(); ++k) {
            const qorb::ZEdge& e = m.GetE(l.Getedges(k));
            EXPECT_LT(DistToSegment(l.GetOneIPt(k), m.GetV(e.GetIndex(0)).Co3d(), m.GetV(e.GetIndex(1)).Co3d()), 1e-9);
        }
        EXPECT_NE(l.Getcf(0), -1);
        EXPECT_NE(l.Getcf(1), -1);
    }
}

struct Pair {
    Soup a, b;
};
// A sphere of radius 0.5 sitting on the wall of a capped cylinder of radius 1: one closed curve.
Pair SphereOnCylinderWall() {
    return {Cylinder(1, -2, 2, 40, 8, true), Moved(meshfix::CubeSphere(8, 0.5), Pnt3(1.003, 0.011, 0.017))};
}
// A cylinder of radius 0.4 through a unit sphere: two closed curves on each.
Pair CylinderThroughSphere() {
    return {Moved(meshfix::CubeSphere(10), Pnt3(0.011, -0.007, 0.013)), Moved(Cylinder(0.4, -2, 2, 32, 8, true), Pnt3(0.03, 0.02, 0))};
}
} // namespace

TEST(MeshInterClines, SphereThroughCylinderGivesOneClosedChainPerMeshOnBothSurfaces) {
    Pair pr = SphereOnCylinderWall();
    ZBaseMesh A = meshfix::Build(pr.a), B = meshfix::Build(pr.b);
    cvector<C3DLine> linesA, linesB;
    bool noOverlap = true;
    ASSERT_TRUE(MeshInterClines(A, B, linesA, linesB, &noOverlap));
    EXPECT_FALSE(noOverlap);
    ExpectClosedChain(A, linesA, 0, linesA.size());
    ExpectClosedChain(B, linesB, 0, linesB.size());

    SM ca = ToCgal(pr.a), cb = ToCgal(pr.b);
    Tree ta(faces(ca).first, faces(ca).second, ca), tb(faces(cb).first, faces(cb).second, cb);
    std::vector<std::vector<K::Point_3>> polylines;
    CGAL::Polygon_mesh_processing::surface_intersection(ca, cb, std::back_inserter(polylines));
    ASSERT_EQ(polylines.size(), 1u);
    std::vector<K::Point_3> ref = polylines[0];
    if (ref.size() > 1 && ref.front() == ref.back()) ref.pop_back();

    for (const cvector<C3DLine>* lines : {&linesA, &linesB}) {
        std::vector<Pnt3> ours = ChainPoints(*lines);
        // The chain holds every crossing of an edge of one mesh with a face of the other, once.
        EXPECT_EQ(ours.size(), ref.size());
        for (const Pnt3& p : ours) {
            K::Point_3 q(p.x, p.y, p.z);
            EXPECT_LT(ta.squared_distance(q), 1e-18);
            EXPECT_LT(tb.squared_distance(q), 1e-18);
            double best = 1e300;
            for (const K::Point_3& r : ref) best = std::min(best, CGAL::squared_distance(q, r));
            EXPECT_LT(best, 1e-18);
        }
    }
}

TEST(MeshInterClines, SecondWalkFindsTheSecondCurve) {
    Pair pr = CylinderThroughSphere();
    ZBaseMesh A = meshfix::Build(pr.a), B = meshfix::Build(pr.b);
    TBBoxTree ta, tb;
    BuildTree(A, ta);
    BuildTree(B, tb);
    InterLineSegLists segsA, segsB;
    BuildSplitGroup(A, B, ta, tb, segsB, segsA);
    cvector<C3DLine> lines;
    ASSERT_TRUE(GetIntersect3DClines(A, B, segsA, segsB, lines));
    const unsigned first = lines.size();
    ASSERT_TRUE(GetIntersect3DClines(A, B, segsA, segsB, lines));
    ExpectClosedChain(A, lines, 0, first);
    ExpectClosedChain(A, lines, first, lines.size());
    // The two curves lie at opposite ends of the cylinder.
    EXPECT_LT(lines[0].Getcpt(0).z * lines[int(first)].Getcpt(0).z, 0);
    EXPECT_FALSE(GetIntersect3DClines(A, B, segsA, segsB, lines));

    // The entry matches the curves it walked on both meshes.
    cvector<C3DLine> linesA, linesB;
    ASSERT_TRUE(MeshInterClines(A, B, linesA, linesB));
    double za = linesA[0].Getcpt(0).z, zb = linesB[0].Getcpt(0).z;
    EXPECT_GT(za * zb, 0);
}

TEST(MeshInterClines, MeshesThatDoNotMeetAreReportedWithoutChangingTheLists) {
    ZBaseMesh A = meshfix::Build(meshfix::CubeSphere(3)), B = meshfix::Build(Moved(meshfix::CubeSphere(3), Pnt3(5, 0, 0)));
    cvector<C3DLine> linesA, linesB;
    linesA.push_back(C3DLine());
    bool noOverlap = false;
    EXPECT_FALSE(MeshInterClines(A, B, linesA, linesB, &noOverlap));
    EXPECT_TRUE(noOverlap);
    EXPECT_EQ(linesA.size(), 1u);
    EXPECT_EQ(linesB.size(), 0u);
    // Touching along coplanar faces gives no segment either.
    ZBaseMesh C = meshfix::Build(meshfix::Cube()), D = meshfix::Build(Moved(meshfix::Cube(), Pnt3(1, 0, 0)));
    EXPECT_FALSE(MeshInterClines(C, D, linesA, linesB, &noOverlap));
    EXPECT_TRUE(noOverlap);
    ZBaseMesh empty;
    EXPECT_FALSE(MeshInterClines(A, empty, linesA, linesB, &noOverlap));
    EXPECT_TRUE(noOverlap);
    EXPECT_EQ(BuildUnion(A, B, true).GetFSize(), 0);
}

TEST(IntersectPolyWithLine2d, EdgesInsideCornersAtTheEnds) {
    ZBaseMesh m = meshfix::Build(meshfix::TwoTriangles());  // face 0: (0,0),(1,0),(0,1)
    TPlane3 plane(Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0));
    double lo, hi;
    InterLineSeg seg;
    // Across two edges.
    ASSERT_TRUE(IntersectPolyWithLine2d(&m, 0, TLine3(Pnt3(0.2, -1, 0), Pnt3(0, 1, 0), false, false), plane, lo, hi, seg));
    EXPECT_NEAR(lo, 1, 1e-12);
    EXPECT_NEAR(hi, 1.8, 1e-12);
    EXPECT_EQ(seg.startEdge, 0);
    EXPECT_EQ(seg.endEdge, 1);
    EXPECT_EQ(seg.startCorner, -1);
    // Through corner 0: the corner is recorded and the edges stay unset.
    InterLineSeg c;
    ASSERT_TRUE(IntersectPolyWithLine2d(&m, 0, TLine3(Pnt3(-1, -1, 0), Pnt3(1, 1, 0), false, false), plane, lo, hi, c));
    EXPECT_EQ(c.startCorner, 0);
    EXPECT_EQ(c.endCorner, -1);
    EXPECT_EQ(c.startEdge, -1);
    EXPECT_EQ(c.endEdge, -1);
    EXPECT_NEAR(lo, 1, 1e-12);
    EXPECT_NEAR(hi, 1.5, 1e-12);
    // Missing the face: no crossing.
    EXPECT_FALSE(IntersectPolyWithLine2d(&m, 0, TLine3(Pnt3(5, 5, 0), Pnt3(1, -1, 0), false, false), plane, lo, hi, c));
    EXPECT_GT(lo, hi);
}

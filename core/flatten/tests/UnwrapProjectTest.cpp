// Projection onto the reference surface, checked with CGAL's AABB tree, and switches that keep the
// reference's projections on the working mesh.
#include <gtest/gtest.h>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <random>

#include "core/flatten/tests/FlattenFixtures.h"
#include "core/flatten/tests/MeshChecks.h"
#include "core/geometry/Distance.h"

using namespace qorb;

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<SurfaceMesh>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

}  // namespace

TEST(UnwrapProject, ProjectedVerticesLieOnTheReference) {
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes({"nefertiti.off", "mushroom.off"});
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    for (const meshfix::Soup& raw : soups) {
        const meshfix::Soup s = flatfix::Scaled(raw, 300);
        CToyMesh reference = flatfix::Piece(s);
        SurfaceMesh sm;
        std::vector<SurfaceMesh::Vertex_index> vs;
        for (const Pnt3& p : s.pts) vs.push_back(sm.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
        for (const auto& t : s.tris)
            ASSERT_NE(sm.add_face(vs[size_t(t[0])], vs[size_t(t[1])], vs[size_t(t[2])]), SurfaceMesh::null_face());
        Tree tree(faces(sm).first, faces(sm).second, sm);
        tree.accelerate_distance_queries();

        // Each vertex pushed off the surface along its normal and sideways by a tenth of an edge,
        // its projection the first of its faces at its own corner.
        CToyMesh working = reference;
        reference.InitializeEdgeLength();
        const double m = reference.GetAverageLengthOfEdges();
        std::mt19937 rng(106);
        std::uniform_real_distribution<double> shift(-0.1 * m, 0.1 * m);
        for (int v = 0; v < working.GetVSize(); ++v) {
            ZVert& z = working.GetV(v);
            const int f = z.AdjF(0);
            z.parentFaceId = f;
            const int k = working.GetF(f).CornerOf(v);
            z.parentBary = Pnt3(k == 0, k == 1, k == 2);
            z.Co3d() = z.Co3d() + z.Normal() * shift(rng) + Pnt3(shift(rng), shift(rng), shift(rng)) * 0.5;
        }
        int moved = 0;
        for (int v = 0; v < working.GetVSize(); ++v) {
            const Pnt3 before = working.GetV(v).Co3d();
            CUnwrapMesh::Proj_VertOnSmMs_RefMs(v, reference, working);
            const ZVert& z = working.GetV(v);
            moved += (z.Co3d() - before).GetLength() > 0;
            const Kernel::Point_3 q(z.Co3d().x, z.Co3d().y, z.Co3d().z);
            EXPECT_LT(std::sqrt(tree.squared_distance(q)), 1e-6) << v;
            // The recorded projection names the same point.
            const Pnt3 again = reference.GetVertexBy3DBaryInfo(z.parentFaceId, z.parentBary);
            EXPECT_LT((again - z.Co3d()).GetLength(), 1e-6) << v;
            // Already on it: not projected again.
            const Pnt3 on = z.Co3d();
            CUnwrapMesh::Proj_VertOnSmMs_RefMs(v, reference, working);
            EXPECT_EQ(working.GetV(v).Co3d().x, on.x);
        }
        EXPECT_GT(moved, working.GetVSize() / 2);
    }
}

TEST(UnwrapProject, SwitchesKeepTheReferenceProjectedOntoTheWorkingMesh) {
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes({"mushroom.off"});
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    const meshfix::Soup s = flatfix::Scaled(soups[0], 300);
    CToyMesh working = flatfix::Piece(s);
    CToyMesh reference = working;
    for (int v = 0; v < reference.GetVSize(); ++v) {
        const int f = reference.GetV(v).AdjF(0);
        const int k = reference.GetF(f).CornerOf(v);
        reference.GetV(v).parentFaceId = f;
        reference.GetV(v).parentBary = Pnt3(k == 0, k == 1, k == 2);
    }
    CUnwrapMesh u(working);
    u.InitFeatureInfo();
    const int edges = working.GetESize();
    EXPECT_TRUE(u.SwapEdges(reference));
    EXPECT_EQ(working.GetESize(), edges);
    flatfix::ExpectConsistent(working, "mushroom");
    int changed = 0;
    for (int f = 0; f < working.GetFSize(); ++f)
        for (int i = 0; i < 3; ++i) changed += working.GetF(f).p(i) != s.tris[size_t(f)][size_t(i)];
    EXPECT_GT(changed, 0);
    // Every reference vertex keeps its place and is projected onto a face that holds it.
    for (int v = 0; v < reference.GetVSize(); ++v) {
        const ZVert& z = reference.GetV(v);
        EXPECT_EQ(z.Co3d().x, s.pts[size_t(v)].x);
        ASSERT_GE(z.parentFaceId, 0);
        const Pnt3 at = working.GetVertexBy3DBaryInfo(z.parentFaceId, z.parentBary);
        EXPECT_LT((at - z.Co3d()).GetLength(), 1e-6) << v;
    }
}

namespace {

// The face of the mesh whose triangle holds p (in its plane), with p's barycentric coordinates.
bool Locate(const CToyMesh& m, const Pnt3& p, int& face, Pnt3& bary) {
    for (int f = 0; f < m.GetFSize(); ++f) {
        const Pnt3 &a = m.GetV(m.GetF(f).p(0)).Co3d(), &b = m.GetV(m.GetF(f).p(1)).Co3d(), &c = m.GetV(m.GetF(f).p(2)).Co3d();
        const Pnt3 w = GetBaryCoordInTriangle(p, a, b, c);
        if (w.x < -1e-12 || w.y < -1e-12 || w.z < -1e-12) continue;
        if ((a * w.x + b * w.y + c * w.z - p).GetLength() > 1e-9) continue;
        face = f;
        bary = w;
        return true;
    }
    return false;
}

}  // namespace

TEST(UnwrapProject, EdgeLengthsAlongTheReferenceSurface) {
    // The reference: a roof of 4 x 2 unit squares folded up by 40 degrees along x = 2, and a flat
    // island apart from it. Points are given by their unfolded x.
    const double t = 40 * M_PI / 180;
    const auto onRoof = [&](double x, double y) {
        return x <= 2 ? Pnt3(x, y, 0) : Pnt3(2 + (x - 2) * std::cos(t), y, (x - 2) * std::sin(t));
    };
    meshfix::Soup s = flatfix::GridSoup(4, 2);
    for (Pnt3& p : s.pts) p = onRoof(p.x, p.y);
    const int island = int(s.pts.size());
    for (const Pnt3& p : flatfix::GridSoup(1, 1).pts) s.pts.push_back(p + Pnt3(10, 0, 0));
    s.tris.push_back({island, island + 1, island + 3});
    s.tris.push_back({island, island + 3, island + 2});
    CToyMesh reference = flatfix::Piece(s);

    // The working piece: edges from A to points across the ridge, beside A, on the island and in
    // A's own face, each end projected onto the reference face that holds it.
    const Pnt3 A = onRoof(0.5, 0.8), B = onRoof(3.5, 0.8), C = onRoof(0.5, 1.7), D(10.5, 0.5, 0), E = onRoof(0.7, 0.9);
    meshfix::Soup w;
    w.pts = {A, B, C, D, E};
    w.tris = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    CToyMesh working = flatfix::Piece(w);
    for (int v = 0; v < working.GetVSize(); ++v)
        ASSERT_TRUE(Locate(reference, working.GetV(v).Co3d(), working.GetV(v).parentFaceId, working.GetV(v).parentBary)) << v;
    ASSERT_EQ(working.GetV(0).parentFaceId, working.GetV(4).parentFaceId);
    CUnwrapMesh u(working);

    struct Case {
        int end;
        double expected;
        const char* what;
    };
    const Case cases[] = {
        {1, 3.0, "across the ridge: the unfolded distance, longer than the chord"},
        {2, 0.9, "on the flat part: the straight length"},
        {3, (D - A).GetLength(), "to the island: no path, the straight length"},
        {4, (E - A).GetLength(), "in one face: the straight length"},
    };
    for (const Case& c : cases) {
        const int e = working.GetEdgeIdBy2Pts(0, c.end);
        ASSERT_GE(e, 0) << c.what;
        EXPECT_NEAR(u.ComputEdgeLenOfOptMeshOnOriSurf(e, reference), c.expected, 1e-9) << c.what;
    }
    EXPECT_LT((B - A).GetLength(), 3.0 - 0.1);
    // An end without a projection gives the straight length.
    working.GetV(1).parentFaceId = -1;
    EXPECT_NEAR(u.ComputEdgeLenOfOptMeshOnOriSurf(working.GetEdgeIdBy2Pts(0, 1), reference), (B - A).GetLength(), 1e-12);
}

// Projection onto the reference surface, checked with CGAL's AABB tree, and switches that keep the
// reference's projections on the working mesh.
#include <gtest/gtest.h>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <random>

#include "core/flatten/tests/FlattenFixtures.h"
#include "core/flatten/tests/MeshChecks.h"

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

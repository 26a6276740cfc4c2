// Mirroring points across the symmetry plane onto public meshes (CGAL's demo ellipsoid and bear):
// the image is Eigen's reflection before it is put on the surface and lies on CGAL's surface after;
// inside projections beat outside ones; images attach to the network's line ends and segments.
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>

#include <cmath>
#include <filesystem>

#include "testsupport/CgalDemoObj.h"
#include "ui/doc/CDataIO.h"
#include "ui/edit3d/tests/SeamEditFixture.h"

using namespace seamfix;

namespace {

Eigen::Vector3d E3(const Pnt3& p) { return {p.x, p.y, p.z}; }

// A flat triangle, counter-clockwise seen from +z.
void AddTriangle(qorb::ZBaseMesh& m, Pnt3 a, Pnt3 b, Pnt3 c) {
    const int base = m.GetVSize();
    for (const Pnt3& p : {a, b, c}) {
        qorb::ZVert v;
        v.Co3d() = p;
        m.SetV(v);
    }
    qorb::ZFace f;
    f.SetVertex(base, base + 1, base + 2);
    m.SetF(f);
}

}  // namespace

TEST(MirrorPointOnMesh, ImagesAreReflectionsThenPointsOfTheSurface) {
    namespace fs = std::filesystem;
    using namespace corvane::testing;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<DemoKernel, CGAL::AABB_face_graph_triangle_primitive<DemoMesh>>>;
    ASSERT_TRUE(HaveCgalDemoData()) << "libcgal-demo is not installed";
    corvane::testing::ScopedHome home;
    const fs::path dir = fs::path(::testing::TempDir()) / "corvane-mirror-oracle";
    fs::create_directories(dir);
    constexpr double kDiagonal = 300;
    CModelEditEngine engine;
    for (const char* name : {"ellipsoid.off", "bear.off"}) {
        SCOPED_TRACE(name);
        DemoMesh sm;
        fs::path obj;
        ASSERT_TRUE(MakeCgalDemoObj(dir, name, 0, kDiagonal, sm, obj));
        qorb::CToyMesh mesh;
        ASSERT_TRUE(CDataIO::GetInstance()->ReadObj(CString(obj.c_str()), mesh));
        Tree tree(faces(sm).first, faces(sm).second, sm);
        tree.accelerate_distance_queries();
        // The plane x = 0 through the box centre, and an oblique one.
        const struct {
            Pnt3 point, normal;
        } planes[] = {{{0, 0, 0}, {1, 0, 0}}, {{3, -2, 1}, Pnt3(1, 0.4, -0.2).Normalize()}};
        for (const auto& pl : planes) {
            const Eigen::Hyperplane<double, 3> oracle(E3(pl.normal), E3(pl.point));
            int placed = 0;
            for (int f = 0; f < mesh.GetFSize(); f += std::max(1, mesh.GetFSize() / 60)) {
                const qorb::ZFace& face = mesh.GetF(f);
                const Pnt3 P = (mesh.GetV(face.GetIndex(0)).Co3d() + mesh.GetV(face.GetIndex(1)).Co3d() +
                                mesh.GetV(face.GetIndex(2)).Co3d()) *
                               (1.0 / 3);
                const Eigen::Vector3d image = 2 * oracle.projection(E3(P)) - E3(P);
                // Before the surface: with no face to take it (none faces a zero direction) the out
                // point is the image itself.
                Pnt3 out;
                int at = 7;
                EXPECT_FALSE(engine.MirrorPointOnMesh(mesh, P, pl.point, pl.normal, Pnt3(0, 0, 0), out, at));
                EXPECT_EQ(at, -1);
                EXPECT_LT((E3(out) - image).norm(), 1e-9 * kDiagonal);
                // On the surface: the faces facing the mirrored normal of P's face.
                const Pnt3 n = face.Normal();
                const Pnt3 dir = n - pl.normal * (2 * n.dotmultiple(pl.normal));
                if (!engine.MirrorPointOnMesh(mesh, P, pl.point, pl.normal, dir, out, at)) continue;
                ++placed;
                ASSERT_GE(at, 0);
                ASSERT_LT(at, mesh.GetFSize());
                const DemoKernel::Point_3 q(out.x, out.y, out.z);
                EXPECT_LT(std::sqrt(tree.squared_distance(q)), 1e-9 * kDiagonal);
                // Never nearer the image than CGAL's nearest surface point.
                const DemoKernel::Point_3 im(image.x(), image.y(), image.z());
                EXPECT_GE((E3(out) - image).norm(), std::sqrt(tree.squared_distance(im)) - 1e-9 * kDiagonal);
            }
            EXPECT_GT(placed, 40);
        }
        // A point on the plane is its own image.
        Pnt3 out;
        int at = 0;
        engine.MirrorPointOnMesh(mesh, Pnt3(0, 5, 7), Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 0, 0), out, at);
        EXPECT_EQ(out.x, 0);
        EXPECT_EQ(out.y, 5);
        EXPECT_EQ(out.z, 7);
    }
}

TEST(MirrorPointOnMesh, AProjectionInsideAFaceBeatsNearerOnesOutside) {
    // The image of the origin across x = 0 is the origin. B lies nearer but not under it; A and C
    // lie under it, C nearer.
    const Pnt3 A[3] = {{-10, -10, -5}, {10, -10, -5}, {0, 10, -5}};
    const Pnt3 B[3] = {{2, 2, -1}, {4, 2, -1}, {2, 4, -1}};
    const Pnt3 C[3] = {{-1, -1, -3}, {1, -1, -3}, {0, 1, -3}};
    const struct {
        std::vector<const Pnt3*> faces;
        int expect;
    } rows[] = {{{A, B}, 0}, {{A, B, C}, 2}, {{B}, 0}, {{B, A}, 1}};
    CModelEditEngine engine;
    for (const auto& r : rows) {
        qorb::CToyMesh mesh;
        for (const Pnt3* t : r.faces) AddTriangle(mesh, t[0], t[1], t[2]);
        mesh.CreateEdgeInfoOfMesh();
        mesh.ComputeNormals(false, true);
        Pnt3 out;
        int face = -1;
        ASSERT_TRUE(engine.MirrorPointOnMesh(mesh, Pnt3(0, 0, 0), Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 0, 1), out,
                                             face));
        EXPECT_EQ(face, r.expect) << r.faces.size();
    }
}

TEST_F(SeamEdit, MirroredPointsAttachToLineEndsAndSegments) {
    const int i = AddLine(Surface(-1, 0.2, 1), Surface(1, 0.2, 1));
    const C3DLine line = Net().GetCLine(unsigned(i));
    const double s = Mesh().ComputeAverageEdgeLength() / 20;
    Pnt3 out;
    int face = -1;
    // Within s of the start: exactly the start, though its own segment passes nearer.
    const Pnt3 side = (line.GetCptNeighborVert(0) - line.cpt[0]).Cross(Mesh().GetF(line.cf[0]).Normal()).Normalize();
    ASSERT_TRUE(E().SnapPointToLinesOrBoundary(line.cpt[0] + side * (0.5 * s), line.cf[0], 0, false, out, face));
    EXPECT_EQ(out.x, line.cpt[0].x);
    EXPECT_EQ(out.y, line.cpt[0].y);
    EXPECT_EQ(out.z, line.cpt[0].z);
    EXPECT_EQ(face, line.cf[0]);
    // Near a segment in the point's face: the point of the segment, in that face.
    ASSERT_GE(line.GetiptCount(), 3);
    const Pnt3 mid = (line.ipts[1] + line.ipts[2]) * 0.5;
    const int midFace = line.ifs[1];
    ASSERT_TRUE(E().SnapPointToLinesOrBoundary(mid + side * (0.3 * s), midFace, 0, false, out, face));
    EXPECT_EQ(face, midFace);
    EXPECT_LT((out - mid).GetLength(), 0.31 * s);
    // A line of another layer, and a dart when darts are skipped, are not snapped to.
    EXPECT_FALSE(E().SnapPointToLinesOrBoundary(line.cpt[0], line.cf[0], 1, false, out, face));
    Net().GetCLine(unsigned(i)).type = C3DLine::kDart;
    EXPECT_FALSE(E().SnapPointToLinesOrBoundary(line.cpt[0], line.cf[0], 0, true, out, face));
    // In the middle of a face far from every line on a closed model: nothing.
    const At far = Surface(0, 0, -1);
    EXPECT_FALSE(E().SnapPointToLinesOrBoundary(far.p, far.face, 0, false, out, face));
    EXPECT_EQ(face, -1);
}

// Mirroring points across the symmetry plane onto public meshes (CGAL's demo ellipsoid and bear):
// the image is Eigen's reflection before it is put on the surface and lies on CGAL's surface after;
// inside projections beat outside ones; images attach to the network's line ends and segments.
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Polygon_mesh_slicer.h>

#include <cmath>
#include <filesystem>

#include "ui/edit3d/tests/DemoToyMesh.h"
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
        qorb::CToyMesh mesh;
        ASSERT_TRUE(ReadCgalDemoToyMesh(dir, name, kDiagonal, sm, mesh));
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

namespace {

using K = CGAL::Simple_cartesian<double>;
using SM = CGAL::Surface_mesh<K::Point_3>;

class Mirroring : public SeamEdit {
protected:
    // The model mesh as CGAL's surface mesh, the same triangles in the same order.
    SM Cgal() {
        SM sm;
        std::vector<SM::Vertex_index> vs;
        for (int v = 0; v < Mesh().GetVSize(); ++v) {
            const Pnt3& p = Mesh().GetV(v).Co3d();
            vs.push_back(sm.add_vertex(K::Point_3(p.x, p.y, p.z)));
        }
        for (int f = 0; f < Mesh().GetFSize(); ++f) {
            const qorb::ZFace& F = Mesh().GetF(f);
            sm.add_face(vs[size_t(F.GetIndex(0))], vs[size_t(F.GetIndex(1))], vs[size_t(F.GetIndex(2))]);
        }
        return sm;
    }
    // Mirrors copies of the lines of the indices; the indices of the lines it added.
    std::vector<int> MirrorLines(std::vector<int> indices, bool expect = true) {
        cvector<C3DLine> lines;
        cvector<C3DSpline> none;
        for (int i : indices) lines.push_back(Net().GetCLine(unsigned(i)));
        const unsigned before = Net().GetCLineSize();
        EXPECT_EQ(E().MirrorCutlines(none, lines, 0), expect);
        std::vector<int> added;
        for (unsigned i = before; i < Net().GetCLineSize(); ++i) added.push_back(int(i));
        return added;
    }
    static Pnt3 Reflect(const Pnt3& p) { return Pnt3(-p.x, p.y, p.z); }
};

double DistanceToPolylines(const Pnt3& p, const std::vector<std::vector<K::Point_3>>& polylines) {
    double best = 1e300;
    for (const auto& pl : polylines)
        for (size_t k = 0; k + 1 < pl.size(); ++k) {
            const Pnt3 a(pl[k].x(), pl[k].y(), pl[k].z()), b(pl[k + 1].x(), pl[k + 1].y(), pl[k + 1].z());
            const Pnt3 d = b - a;
            const double t = std::clamp((p - a).dotmultiple(d) / std::max(d.dotmultiple(d), 1e-300), 0.0, 1.0);
            best = std::min(best, (a + d * t - p).GetLength());
        }
    return best;
}

}  // namespace

TEST_F(Mirroring, ALineGoesAcrossOntoTheMirroredPlaneSection) {
    // The sphere's vertices are symmetric about x = 0, so the image of a face centre is the centre
    // of the mirrored face.
    const At a = Surface(-1, 0.5, 0.5), b = Surface(-0.4, -0.6, 0.8);
    const int i = AddLine(a, b);
    const C3DLine source = Net().GetCLine(unsigned(i));
    const std::vector<int> added = MirrorLines({i});
    ASSERT_EQ(added.size(), 1u);
    const C3DLine& image = Net().GetCLine(unsigned(added[0]));
    EXPECT_LT((image.cpt[0] - Reflect(source.cpt[0])).GetLength(), 1e-6);
    EXPECT_LT((image.cpt[1] - Reflect(source.cpt[1])).GetLength(), 1e-6);
    EXPECT_EQ(image.type, C3DLine::kCuttingLine);
    EXPECT_EQ(image.layer, 0);
    // Its plane is the source's plane mirrored, and its path the section CGAL's slicer finds there.
    const Pnt3 n = image.GetNorm().Normalize(), m = Reflect(source.GetNorm()).Normalize();
    EXPECT_LT((n - m).GetLength(), 1e-9);
    SM sm = Cgal();
    CGAL::Polygon_mesh_slicer<SM, K> slicer(sm);
    std::vector<std::vector<K::Point_3>> section;
    slicer(K::Plane_3(n.x, n.y, n.z, -n.dotmultiple(image.cpt[0])), std::back_inserter(section));
    ASSERT_FALSE(section.empty());
    ASSERT_GT(image.GetiptCount(), 3);
    for (const Pnt3& p : image.ipts) EXPECT_LT(DistanceToPolylines(p, section), 1e-9);
    // Recorded as added; one undo takes it away again.
    ASSERT_EQ(Pending().cutlines.lines.size(), 1u);
    EXPECT_EQ(Pending().cutlines.lineKinds[0], 3);
    EXPECT_EQ(E().RecordCutlineStep(), 1);
    E().UnDo();
    EXPECT_EQ(Net().GetCLineSize(), 1u);
}

TEST_F(Mirroring, FeatureBoundaryAndMirroredLinesStay) {
    const int f = AddLine(Surface(-1, 0.5, 0.5), Surface(-0.4, -0.6, 0.8));
    const int g = AddLine(Surface(-1, -0.5, -0.5), Surface(-0.4, 0.6, -0.8));
    const int h = AddLine(Surface(-1, 0.2, -0.1), Surface(-0.5, 0.9, 0.1));
    Net().GetCLine(unsigned(f)).layer = -1;
    Net().GetCLine(unsigned(g)).type = C3DLine::kBoundary;
    Net().GetCLine(unsigned(h)).symLine = true;
    const std::string before = Saved();
    EXPECT_TRUE(MirrorLines({f, g, h}, false).empty());
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(Pending().cutlines.lines.empty());
}

TEST_F(Mirroring, DartsKeepTheirKindWithTheSubtypeOfTheirSource) {
    // A plain dart: subtype 0. A dart spline's lines: subtype 5.
    const int d = AddLine(Surface(-1, 0.5, 0.5), Surface(-0.6, 0.1, 0.9), 0, C3DLine::kDart);
    const std::vector<int> added = MirrorLines({d});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(Net().GetCLine(unsigned(added[0])).type, C3DLine::kDart);
    EXPECT_EQ(Net().GetCLine(unsigned(added[0])).sourceType, 0);

    const int s = AddSpline({Surface(-1, -0.5, 0.5), Surface(-0.8, -0.3, 0.6), Surface(-0.6, -0.1, 0.9)}, false, true);
    cvector<C3DSpline> splines;
    splines.push_back(M().GetOneFitSpline(s));
    splines.back().SetDartFlag(true);
    cvector<C3DLine> none;
    Pending().cutlines.Clear();
    const unsigned lines = Net().GetCLineSize();
    ASSERT_TRUE(E().MirrorCutlines(splines, none, 0));
    ASSERT_EQ(M().GetFitsplineVarraySize(), 2);
    const C3DSpline& image = M().GetOneFitSpline(1);
    EXPECT_TRUE(image.IsDartSpl());
    ASSERT_EQ(image.GetCtrlPtCount(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_LT((image.GetCtrlPt(k) - Reflect(M().GetOneFitSpline(0).GetCtrlPt(k))).GetLength(), 1e-6) << k;
    ASSERT_EQ(Net().GetCLineSize(), lines + 2);
    for (unsigned i = lines; i < Net().GetCLineSize(); ++i) {
        EXPECT_EQ(Net().GetCLine(i).type, C3DLine::kDart);
        EXPECT_EQ(Net().GetCLine(i).sourceType, C3DLine::kFitSpline);
    }
    EXPECT_EQ(Pending().cutlines.splines.size(), 1u);
    EXPECT_EQ(Pending().cutlines.lines.size(), 2u);
}

TEST_F(Mirroring, ALineNearThePlaneGetsAMiddlePoint) {
    // Both ends within 3 of x = 0 (points on faces next to the plane): the image runs through the
    // mirror of the source's stretch farthest from the plane, as two lines.
    auto nearPlane = [&](double y, double z) {
        const At c = Surface(0.001, y, z);
        const qorb::ZFace& F = Mesh().GetF(c.face);
        // The face's vertex nearest the plane, pulled a little inside.
        Pnt3 v = Mesh().GetV(F.GetIndex(0)).Co3d();
        for (int k = 1; k < 3; ++k)
            if (std::fabs(Mesh().GetV(F.GetIndex(k)).Co3d().x) < std::fabs(v.x)) v = Mesh().GetV(F.GetIndex(k)).Co3d();
        return At{v * 0.9 + c.p * 0.1, c.face};
    };
    const At a = nearPlane(1, 0.3), b = nearPlane(-0.2, 1);
    ASSERT_LT(std::fabs(a.p.x), 3.0);
    ASSERT_LT(std::fabs(b.p.x), 3.0);
    const int i = AddLine(a, b);
    EXPECT_EQ(MirrorLines({i}).size(), 2u);
}

TEST_F(Mirroring, ALineEndingOnAnotherSelectedLineGoesAfterIt) {
    const int a = AddLine(Surface(-1, 0.6, 0.3), Surface(-1, -0.6, 0.3));
    const C3DLine A = Net().GetCLine(unsigned(a));
    ASSERT_GT(A.GetiptCount(), 4);
    const unsigned k = unsigned(A.GetiptCount() / 2);
    const int b = AddLine(At{(A.ipts[k] + A.ipts[k + 1]) * 0.5, A.ifs[k]}, Surface(-0.5, 0, 0.9));
    const C3DLine B = Net().GetCLine(unsigned(b));
    // The meeting as a crossing record of a: b crosses it at b's start.
    C3DLine& onA = Net().GetCLine(unsigned(a));
    onA.interClineIds.push_back(B.id);
    onA.interp.push_back(B.cpt[0]);
    onA.interpInFIds.push_back(-1);
    // Listed first, mirrored second: its image starts on the image of a.
    const std::vector<int> added = MirrorLines({b, a});
    ASSERT_EQ(added.size(), 2u);
    const C3DLine& first = Net().GetCLine(unsigned(added[0]));
    const C3DLine& second = Net().GetCLine(unsigned(added[1]));
    EXPECT_LT((first.cpt[0] - Reflect(A.cpt[0])).GetLength(), 1e-6);
    EXPECT_LT((second.cpt[1] - Reflect(B.cpt[1])).GetLength(), 1e-6);
    EXPECT_LT(first.GetMinDisFromPoint(second.cpt[0]), 1e-6);
}

TEST_F(SeamEdit, MirroredDartEndsAreTestedAlongTheirChains) {
    // A chain of darts P-J, J-K, K-L and L-J (a loop behind the first dart): a walk along it ends.
    const At P = Surface(0.5, 0.1, 1), J = Surface(0.3, 0.3, 1), K = Surface(0.1, 0.6, 1), L = Surface(0.5, 0.6, 1);
    for (auto [u, v] : {std::pair{P, J}, std::pair{J, K}, std::pair{K, L}, std::pair{L, J}})
        AddLine(u, v, 0, C3DLine::kDart);
    cvector<Pnt3> pts;
    cvector<int> faces;
    const At far = Surface(1, -0.5, 0.2);
    for (const At& at : {P, far}) {
        pts.push_back(at.p);
        faces.push_back(at.face);
    }
    EXPECT_FALSE(E().CheckMirroredLineEnds(pts, faces, 0, true));
    // Unchecked, or nothing near the points: true; lists of different length: false.
    EXPECT_TRUE(E().CheckMirroredLineEnds(pts, faces, 0, false));
    pts[0] = Surface(-0.7, -0.5, 0.3).p;
    faces[0] = Surface(-0.7, -0.5, 0.3).face;
    EXPECT_TRUE(E().CheckMirroredLineEnds(pts, faces, 0, true));
    faces.push_back(3);
    EXPECT_FALSE(E().CheckMirroredLineEnds(pts, faces, 0, true));
    // A point in the middle of a dart fails.
    cvector<Pnt3> three;
    cvector<int> threeFaces;
    const C3DLine& jk = Net().GetCLine(1);
    ASSERT_GT(jk.GetiptCount(), 1);
    for (const At& at : {far, At{jk.ipts[0], jk.ifs[0]}, Surface(1, 0.5, -0.2)}) {
        three.push_back(at.p);
        threeFaces.push_back(at.face);
    }
    EXPECT_FALSE(E().CheckMirroredLineEnds(three, threeFaces, 0, true));
}

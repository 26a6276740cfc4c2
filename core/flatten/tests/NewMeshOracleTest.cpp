// Re-meshing public meshes (CGAL's demo data) along a dart and a cut line across it, and along a
// ring of linked lines round the bear: the new faces cover each crossed face, and CGAL finds the
// result a valid mesh, open along the darts and, with them closed again, as before.
#include <gtest/gtest.h>

#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/flatten/CNewMesh.h"
#include "core/flatten/tests/BearSection.h"
#include "core/flatten/tests/FlattenFixtures.h"
#include "core/flatten/tests/NewMeshProbe.h"
#include "core/flatten/tests/NewMeshResult.h"
#include "core/lines/C3DLine.h"
#include "core/lines/tests/CutLineFixtures.h"
#include "core/lines/CSeamLine.h"
#include "testsupport/TestHome.h"

using namespace qorb;

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// False when a face cannot join the mesh (an edge run three times or twice the same way).
bool ToCgal(const meshfix::Soup& s, SurfaceMesh& sm) {
    // Handles are kept in soup order, so a corner index of a triangle picks its vertex directly;
    // corners are never matched by position, and two points at the same place stay two vertices.
    std::vector<SurfaceMesh::Vertex_index> vs;
    for (const Pnt3& p : s.pts) vs.push_back(sm.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    for (const auto& t : s.tris)
        if (sm.add_face(vs[size_t(t[0])], vs[size_t(t[1])], vs[size_t(t[2])]) == SurfaceMesh::null_face()) return false;
    return true;
}

// CGAL hands back one halfedge for each closed loop of border edges, so the size counts the loops
// however long they are; a closed mesh gives 0.
int BorderCycles(const SurfaceMesh& sm) {
    std::vector<SurfaceMesh::Halfedge_index> cycles;
    CGAL::Polygon_mesh_processing::extract_boundary_cycles(sm, std::back_inserter(cycles));
    return int(cycles.size());
}

// The mean of the corners lies strictly inside any triangle that has area, so a line started there
// begins on neither an edge nor a vertex.
Pnt3 Centroid(const CToyMesh& m, int f) {
    return (m.GetV(m.GetF(f).GetIndex(0)).Co3d() + m.GetV(m.GetF(f).GetIndex(1)).Co3d() +
            m.GetV(m.GetF(f).GetIndex(2)).Co3d()) /
           3;
}

// Plain scan over the centres. The strict comparison keeps the lowest index on a tie, and a mesh
// without faces gives -1, which Line turns down.
int NearestFace(const CToyMesh& m, const Pnt3& p) {
    int best = -1;
    double d = 1e300;
    for (int f = 0; f < m.GetFSize(); ++f)
        if ((Centroid(m, f) - p).GetLength() < d) {
            d = (Centroid(m, f) - p).GetLength();
            best = f;
        }
    return best;
}

// Half the length of the cross product of two sides, so the sign of the winding is lost; facing
// has to be tested separately.
double Area(const Pnt3& a, const Pnt3& b, const Pnt3& c) { return 0.5 * (b - a).Cross(c - a).GetLength(); }

// A plane-section line between the centres of the faces nearest a and b.
bool Line(const CToyMesh& m, const Pnt3& a, const Pnt3& b, int type, int id, C3DLine& l) {
    const int fa = NearestFace(m, a), fb = NearestFace(m, b);
    if (fa < 0 || fb < 0 || fa == fb) return false;
    const Pnt3 pa = Centroid(m, fa), pb = Centroid(m, fb);
    // The sum of both face normals stands for the surface direction between the ends. Crossing it
    // with the chord gives a plane that holds both centres and stands up from the surface.
    const Pnt3 n = m.GetF(fa).Normal() + m.GetF(fb).Normal();
    const Pnt3 N = (pb - pa).Cross(n);
    // The product vanishes when the chord runs along the summed normals or the normals cancel out;
    // no plane is defined then, and there is nothing to normalize.
    if (N.GetLength() == 0) return false;
    if (!l.Create(&m, unsigned(fa), pa, unsigned(fb), pb, N.Normalize(), type, 0)) return false;
    l.id = id;
    // A line that counts fewer than three edges is refused too, so callers get one that really
    // runs across several faces.
    return l.GetedgesCount() > 2;
}

}  // namespace

TEST(NewMeshOracle, DartAndCutLineOnPublicMeshes) {
    const std::vector<std::string> names{"mesh_with_border.off", "mushroom.off"};
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes(names);
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    for (size_t i = 0; i < names.size(); ++i) {
        CToyMesh piece = flatfix::Piece(soups[i]);
        SurfaceMesh before;
        // The untouched soup gives the reference count of border loops that the re-meshed results
        // are compared with.
        ASSERT_TRUE(ToCgal(soups[i], before)) << names[i];
        // The dart through the middle of the mesh, eight edges long; the cut line across its middle.
        double edge = 0;
        for (int e = 0; e < piece.GetESize(); ++e)
            edge += (piece.GetV(piece.GetE(e).GetIndex(1)).Co3d() - piece.GetV(piece.GetE(e).GetIndex(0)).Co3d()).GetLength();
        // Offsets are measured in mean edges so that they suit a mesh of any scale: with a mean
        // edge of 0.5 the dart aims 2 units to each side of the middle.
        edge /= piece.GetESize();
        Pnt3 mid(0, 0, 0);
        for (int v = 0; v < piece.GetVSize(); ++v) mid = mid + piece.GetV(v).Co3d();
        mid = mid / piece.GetVSize();
        // The mean of the vertices may lie off a curved surface; taking the nearest face brings
        // the middle back onto it.
        const int f0 = NearestFace(piece, mid);
        const Pnt3 n0 = piece.GetF(f0).Normal();
        Pnt3 t = (piece.GetV(piece.GetF(f0).GetIndex(1)).Co3d() - piece.GetV(piece.GetF(f0).GetIndex(0)).Co3d());
        // Taking out the part along the normal and normalizing leaves a unit direction in the
        // face's plane. Its cross product with the normal is then the perpendicular one, so the
        // two lines are aimed across each other at this face.
        t = (t - n0 * t.dotmultiple(n0)).Normalize();
        const Pnt3 side = n0.Cross(t);
        C3DLine dart, cut;
        ASSERT_TRUE(Line(piece, Centroid(piece, f0) - t * (4 * edge), Centroid(piece, f0) + t * (4 * edge), C3DLine::kDart, 1, dart))
            << names[i];
        ASSERT_TRUE(Line(piece, Centroid(piece, f0) - side * (3 * edge), Centroid(piece, f0) + side * (3 * edge),
                         C3DLine::kCuttingLine, 2, cut))
            << names[i];
        CSeamLine net;
        net.AddCLine(dart);
        net.AddCLine(cut);
        net.SetMaxId(2);

        CNewMesh nm(piece);
        NewMeshProbe probe(nm);
        nm.FillFacePoints(net);
        // Adding the comparison counts 1 for each record that two lines run through. It is read
        // straight after the points are filled in, before the sides are labelled.
        int crossings = 0;
        for (const _FacePolygons& fp : nm.facePoints)
            for (const _IntersectionPoint& p : fp.points) crossings += p.lines.size() == 2;
        EXPECT_EQ(crossings, 4) << names[i] << ": one crossing, four records";
        probe.LabelLeftAndRightPts(net);
        nm.GetPolygons(net);
        EXPECT_TRUE(nm.DoTriangulation()) << names[i];
        // Each crossed face is covered by its new faces, in its plane and facing its way.
        std::vector<double> covered(size_t(piece.GetFSize()), 0);
        // Each new face names in spare the face it was cut from, so areas add up per old face. The
        // strict test on the normal also fails a new face of no area.
        for (const _NewFace& f : nm.newFaces) {
            const Pnt3 a = nm.pointPositions[unsigned(f.v[0])], b = nm.pointPositions[unsigned(f.v[1])],
                       c = nm.pointPositions[unsigned(f.v[2])];
            covered[size_t(f.spare)] += Area(a, b, c);
            EXPECT_GT((b - a).Cross(c - a).dotmultiple(piece.GetF(f.spare).Normal()), 0) << names[i];
        }
        int flagged = 0;
        for (int f = 0; f < piece.GetFSize(); ++f) {
            // Faces without the flag keep their own corners and receive no new faces, so their sum
            // of 0 must not be compared.
            if (!nm.facePoints[unsigned(f)].remesh) continue;
            ++flagged;
            const ZFace& F = piece.GetF(f);
            const double area = Area(piece.GetV(F.GetIndex(0)).Co3d(), piece.GetV(F.GetIndex(1)).Co3d(),
                                     piece.GetV(F.GetIndex(2)).Co3d());
            // The tolerance is relative for large faces and absolute for small ones: an area of 4
            // allows 4e-9, an area of 0.01 allows 1e-9.
            EXPECT_NEAR(covered[size_t(f)], area, 1e-9 * std::max(1.0, area)) << names[i] << " face " << f;
        }
        // Guards the loop above, which would pass without checking anything if no face were
        // flagged.
        EXPECT_GT(flagged, 10) << names[i];

        SurfaceMesh open, glued;
        ASSERT_TRUE(ToCgal(newmeshfix::Remeshed(piece, nm), open)) << names[i];
        EXPECT_TRUE(CGAL::is_valid_polygon_mesh(open)) << names[i];
        // A slit that stays inside the surface adds one border loop. The cut line crossing it must
        // add none, so the expected rise is exactly one.
        EXPECT_EQ(BorderCycles(open), BorderCycles(before) + 1) << names[i] << ": open along the dart";
        // Gluing maps each copied point back to its original, so the slit closes and the first
        // count of border loops returns.
        ASSERT_TRUE(ToCgal(newmeshfix::Remeshed(piece, nm, true), glued)) << names[i];
        EXPECT_TRUE(CGAL::is_valid_polygon_mesh(glued)) << names[i];
        EXPECT_EQ(BorderCycles(glued), BorderCycles(before)) << names[i];
        // Asked of the glued mesh alone, since in the open one the two sides of the slit run along
        // the same place.
        EXPECT_FALSE(CGAL::Polygon_mesh_processing::does_self_intersect(glued)) << names[i];
    }
}

TEST(NewMeshOracle, RingOfLinkedDartsCutsTheBearInTwo) {
    // The plane section of the bear: a closed ring of lines linked end to end.
    corvane::testing::ScopedHome home;
    bearfix::BearSection b;
    if (!bearfix::MakeBearSection(home.path(), 0, b)) GTEST_SKIP() << "libcgal-demo is not installed";
    // With a single line there would be no link between lines to test.
    ASSERT_GT(b.network.GetCLineSize(), 1u);
    for (int type : {C3DLine::kDart, C3DLine::kCuttingLine}) {
        // Network and mesh are copied on each pass, so neither the changed type nor the re-meshing
        // carries over to the next one.
        CSeamLine net = b.network;
        for (unsigned i = 0; i < net.GetCLineSize(); ++i) net.GetCLine(i).type = type;
        CToyMesh piece = b.mesh;
        CNewMesh nm(piece);
        NewMeshProbe probe(nm);
        nm.FillFacePoints(net);
        probe.LabelLeftAndRightPts(net);
        nm.GetPolygons(net);
        EXPECT_TRUE(nm.DoTriangulation());
        std::vector<double> covered(size_t(piece.GetFSize()), 0);
        for (const _NewFace& f : nm.newFaces)
            covered[size_t(f.spare)] += Area(nm.pointPositions[unsigned(f.v[0])], nm.pointPositions[unsigned(f.v[1])],
                                             nm.pointPositions[unsigned(f.v[2])]);
        // Same cover test as for the public meshes: overlapping new faces would raise the sum
        // above the old area, gaps would lower it.
        for (int f = 0; f < piece.GetFSize(); ++f) {
            if (!nm.facePoints[unsigned(f)].remesh) continue;
            const ZFace& F = piece.GetF(f);
            const double area = Area(piece.GetV(F.GetIndex(0)).Co3d(), piece.GetV(F.GetIndex(1)).Co3d(),
                                     piece.GetV(F.GetIndex(2)).Co3d());
            EXPECT_NEAR(covered[size_t(f)], area, 1e-9 * std::max(1.0, area)) << "face " << f;
        }
        SurfaceMesh open, glued;
        ASSERT_TRUE(ToCgal(newmeshfix::Remeshed(piece, nm), open));
        EXPECT_TRUE(CGAL::is_valid_polygon_mesh(open));
        // The bear starts closed. A ring of darts separates it into two parts with one border loop
        // each, while cutting lines re-mesh the faces but leave the surface joined, hence 0.
        EXPECT_EQ(BorderCycles(open), type == C3DLine::kDart ? 2 : 0) << "the two halves, each with its border";
        ASSERT_TRUE(ToCgal(newmeshfix::Remeshed(piece, nm, true), glued));
        EXPECT_TRUE(CGAL::is_valid_polygon_mesh(glued));
        EXPECT_EQ(BorderCycles(glued), 0);
    }
}

TEST(NewMeshOracle, LinkedDartsMeetAtOnePoint) {
    // Two darts across the 4 x 4 grid, the second going on from where the first ends inside a face.
    CToyMesh piece{cutfix::Grid(4)};
    const Pnt3 a(0.2, 1.5, 0), joint(2.3, 1.6, 0), c(3.7, 2.6, 0);
    CSeamLine net = cutfix::Network({cutfix::Section(piece, a, joint, 1, 0, C3DLine::kDart),
                                     cutfix::Section(piece, joint, c, 2, 0, C3DLine::kDart)});
    CNewMesh nm(piece);
    NewMeshProbe probe(nm);
    nm.FillFacePoints(net);
    int records = 0;
    // Ids are gathered beside the record count to tell a true copy, which has an id of its own,
    // from one point recorded twice.
    std::set<int> ids;
    for (const _FacePolygons& fp : nm.facePoints)
        for (const _IntersectionPoint& p : fp.points)
            if ((p.position - joint).GetLength() < 1e-12) {
                ++records;
                ids.insert(p.id);
                EXPECT_EQ(p.lines.size(), 2u) << "both lines run through it";
            }
    EXPECT_EQ(records, 2) << "the joint and its copy";
    EXPECT_EQ(ids.size(), 2u);
    probe.LabelLeftAndRightPts(net);
    nm.GetPolygons(net);
    EXPECT_TRUE(nm.DoTriangulation());
    SurfaceMesh before, open;
    // An object on which no step has run flags no face, so this gives the plain grid as the
    // reference.
    ASSERT_TRUE(ToCgal(newmeshfix::Remeshed(piece, CNewMesh(piece)), before));
    ASSERT_TRUE(ToCgal(newmeshfix::Remeshed(piece, nm), open));
    EXPECT_TRUE(CGAL::is_valid_polygon_mesh(open));
    // Separate slits would add two loops, and a slit reaching the outer border would merge with it
    // and add none; one more loop means the darts opened as a single inner slit.
    EXPECT_EQ(BorderCycles(open), BorderCycles(before) + 1) << "one slit along both darts";
}

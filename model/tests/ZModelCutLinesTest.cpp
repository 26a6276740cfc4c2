// Cut lines the design model builds on its mesh: border lines of flat squares and smooth discs, lines
// of a surface spline with their refusals, a plane line from the boundary, and the ordinary-line test.
#include <gtest/gtest.h>
#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/geodesic/tests/GeoFixtures.h"
#include "core/lines/C3DSpline.h"
#include "core/lines/tests/CutLineFixtures.h"
#include "core/mesh/tests/MeshFixtures.h"
#include "core/piece/tests/AnalysisFixtures.h"
#include "model/ZModel.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;
using qorb::ZBaseMesh;
using qorb::ZModel;

namespace {

// The square runs from the origin to n * h on each axis. The tests keep h at 1, so a point such as
// (1.5, 0.1) can be read as cell 1 along x, cell 0 along y.
ZBaseMesh FlatGrid(int n, double h = 1.0) { return cutfix::WithNormals(geofix::Grid(n, n, h)); }

// Assigning through the ZBaseMesh reference replaces just that part of the model's mesh; whatever
// the model's own mesh type adds to it is left alone.
void SetMesh(ZModel& model, const ZBaseMesh& mesh) { static_cast<ZBaseMesh&>(model.Get3DMesh()) = mesh; }

// Compares by distance and not per coordinate; a distance of exactly tol already counts as
// different.
bool Same(const Pnt3& a, const Pnt3& b, double tol = 1e-9) { return (a - b).GetLength() < tol; }

// Every edge point of a border line sits on a mesh vertex on the boundary, every crossed edge is an
// inner edge at that vertex, and the faces between run one fewer than the edge points.
void ExpectAlongBoundary(const ZBaseMesh& m, const C3DLine& l) {
    // The loop below indexes edges by the edge point number, so unequal counts end the helper
    // here. ASSERT returns from this helper alone; the calling test runs on with the failure
    // recorded.
    ASSERT_EQ(l.GetedgesCount(), l.GetiptCount());
    // Without edge points the formula would ask for -1 faces, so an empty run is left out.
    if (l.GetiptCount() > 0) {
        EXPECT_EQ(l.GetifsCount(), l.GetiptCount() - 1);
    }
    for (int k = 0; k < l.GetiptCount(); ++k) {
        const qorb::ZEdge& e = m.GetE(l.edges[k]);
        EXPECT_EQ(e.GetAdjFCount(), 2) << "edge point " << k;
        // Takes the edge's first end if the point lies there and otherwise assumes the second. The
        // next check catches a point that lies on neither end, for instance halfway along the
        // edge.
        const int v = Same(m.GetV(e.p(0)).Co3d(), l.ipts[k]) ? e.p(0) : e.p(1);
        EXPECT_TRUE(Same(m.GetV(v).Co3d(), l.ipts[k])) << "edge point " << k;
        EXPECT_TRUE(m.GetV(v).IsOnBoundary()) << "edge point " << k;
    }
    // Each end of the line must name a face of the mesh; a negative index would mean that none was
    // set.
    for (int end = 0; end < 2; ++end) ASSERT_GE(l.cf[end], 0);
}

// A spline over a flat grid through points given in grid coordinates, sampled on the mesh.
C3DSpline SampledSpline(const ZBaseMesh& m, std::initializer_list<Pnt3> pts) {
    // p and f run in parallel: entry k of f is the face that holds control point k, so both must
    // be filled in the same step.
    cvector<Pnt3> p;
    cvector<int> f;
    for (const Pnt3& q : pts) {
        p.push_back(q);
        f.push_back(cutfix::FaceOf(m, q));
    }
    C3DSpline s(p, f, 0, false);
    // ASSERT cannot be used in a function that returns a value, so a failed sampling is recorded
    // and the spline is handed back all the same.
    EXPECT_TRUE(s.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(m, 0));
    return s;
}

}  // namespace

TEST(ModelBorderLines, FlatSquareGivesFourLinesCornerToCorner) {
    // With n = 1 each side is a single mesh edge; with n = 4 it has three vertices between the
    // corners, which must not split it into more lines.
    for (int n : {1, 4}) {
        SCOPED_TRACE(n);
        ZModel model;
        const ZBaseMesh mesh = FlatGrid(n);
        SetMesh(model, mesh);
        model.MakeBorderLine(0, 0, 0);
        // This is a reference into the model, so the later calls that add and delete lines show
        // through it without fetching it again.
        const qorb::CSeamLine& net = model.GetCutLine();
        ASSERT_EQ(net.GetCLineSize(), 4u);
        std::set<int> ids;
        std::vector<Pnt3> starts;
        for (unsigned i = 0; i < 4; ++i) {
            const C3DLine& l = net.GetCLine(i);
            EXPECT_TRUE(l.IsBoundary());
            EXPECT_EQ(l.layer, 0);
            ids.insert(l.id);
            starts.push_back(l.cpt[0]);
            EXPECT_NEAR(l.GetLength(), double(n), 1e-9);
            // Consecutive lines join end to start, the last back to the first.
            EXPECT_TRUE(Same(l.cpt[1], net.GetCLine((i + 1) % 4).cpt[0])) << i;
            // Joined ends must agree on the face as well as on the position, since a corner vertex
            // can belong to more than one face.
            EXPECT_EQ(l.cf[1], net.GetCLine((i + 1) % 4).cf[0]) << i;
            ExpectAlongBoundary(mesh, l);
        }
        // A set drops repeats, so four entries prove that the four ids differ.
        EXPECT_EQ(ids.size(), 4u);
        // The corners are looked up in any order, because which one the first line starts from is
        // left open. Four starts and four corners found mean each corner starts exactly one line.
        for (const Pnt3& c : {Pnt3(0, 0, 0), Pnt3(n, 0, 0), Pnt3(n, n, 0), Pnt3(0, n, 0)}) {
            bool found = false;
            for (const Pnt3& s : starts) found = found || Same(s, c);
            EXPECT_TRUE(found) << c.x << " " << c.y;
        }
        // Border lines by themselves do not count as ordinary cutting lines.
        EXPECT_FALSE(model.IsExistNonBoundAndFeatureCuttingline());

        // Made again (as after reading the design back), the lines already there are not doubled.
        model.MakeBorderLine(0, 0, 0);
        EXPECT_EQ(net.GetCLineSize(), 4u);
        // Any one of the sides will do here. The next call must add just the side that is gone:
        // three lines stay and one is made, giving four again.
        model.GetCutLine().DeleteCLine(2);
        model.MakeBorderLine(0, 0, 0);
        EXPECT_EQ(net.GetCLineSize(), 4u) << "the missing side comes back";
    }
}

TEST(ModelBorderLines, SmoothLoopGetsOneCornerAndOneClosedLine) {
    // A flat disc: every rim point turns by 15 degrees, too little for a corner; the one pulled out a
    // little is the sharpest and becomes the only corner.
    meshfix::Soup disc = meshfix::FlatFan(24);
    // Scaling by 1.02 moves rim point 6 away from the origin, which sharpens the turn there and
    // flattens it at its two neighbours.
    disc.pts[6] = disc.pts[6] * 1.02;
    ZModel model;
    const ZBaseMesh mesh = meshfix::Build(disc);
    SetMesh(model, mesh);
    model.MakeBorderLine(0, 0, 0);
    ASSERT_EQ(model.GetCutLine().GetCLineSize(), 1u);
    const C3DLine& l = model.GetCutLine().GetCLine(0);
    EXPECT_TRUE(Same(l.cpt[0], mesh.GetV(6).Co3d()));
    EXPECT_TRUE(Same(l.cpt[1], l.cpt[0]));
    EXPECT_EQ(l.cf[0], l.cf[1]) << "past the last spoke it is back in the face it started in";
    // One edge point per spoke, the corner's own included.
    EXPECT_EQ(l.GetiptCount(), 24);
    double rim = 0;
    // The rim points are entries 1 to 24, with entry 0 left out. The modulo closes the loop: i =
    // 23 joins point 24 to point 1. The sum is taken after the pull, so it includes the two
    // changed edges.
    for (int i = 0; i < 24; ++i) rim += (disc.pts[1 + i] - disc.pts[1 + (i + 1) % 24]).GetLength();
    EXPECT_NEAR(l.GetLength(), rim, 1e-9);
    ExpectAlongBoundary(mesh, l);
}

TEST(ModelBorderLines, OnlyThePartFromTheFirstIndicesIsBordered) {
    ZModel model;
    ZBaseMesh mesh = FlatGrid(2);
    // Taken before the second grid is added, these sizes are the first vertex, face and edge index
    // of the part to be bordered.
    const int V = mesh.GetVSize(), F = mesh.GetFSize(), E = mesh.GetESize();
    geofix::Soup far = geofix::Grid(3, 3);
    // The shift puts the second grid at x from 10 to 13, clear of the first, which ends at x = 2.
    // A line's x therefore tells which grid it borders.
    for (Pnt3& p : far.pts) p.x += 10;
    mesh.AddMesh(geofix::Build(far));
    // The added faces need edge data and boundary flags before the mesh goes to the model, as the
    // border lines are built from them.
    mesh.CreateEdgeInfoOfMesh();
    mesh.SetBoundaryFlag(0, 0, 0);
    SetMesh(model, mesh);
    model.MakeBorderLine(V, F, E);
    // Two separate squares would give eight lines; four means the first one was passed over. The
    // length of 3 below confirms it, since the first square's sides measure 2.
    ASSERT_EQ(model.GetCutLine().GetCLineSize(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
        const C3DLine& l = model.GetCutLine().GetCLine(i);
        EXPECT_GE(l.cpt[0].x, 10);
        EXPECT_NEAR(l.GetLength(), 3, 1e-9);
    }
}

TEST(ModelBorderLines, CoverTheBoundaryCgalFindsOnAMeshCutOpen) {
    const meshfix::Soup part = analysis_fixtures::CgalElephantCutOpen();
    if (part.tris.empty()) GTEST_SKIP() << "CGAL's demo data is not installed";

    using K = CGAL::Simple_cartesian<double>;
    using Mesh = CGAL::Surface_mesh<K::Point_3>;
    Mesh sm;
    std::vector<Mesh::Vertex_index> vi;
    // Vertices go into an empty CGAL mesh in order, so their indices equal those of the part's
    // points. The comparison of the two vertex sets at the end rests on this.
    for (const Pnt3& p : part.pts) vi.push_back(sm.add_vertex(K::Point_3(p.x, p.y, p.z)));
    // CGAL returns the null face when a triangle would break the manifold structure. The test
    // stops then, because the boundary found on an incomplete mesh would be no reference.
    for (const auto& f : part.tris) ASSERT_NE(sm.add_face(vi[f[0]], vi[f[1]], vi[f[2]]), Mesh::null_face());
    std::vector<Mesh::Halfedge_index> cycles;
    // This yields one halfedge per boundary loop; the loop itself is walked below.
    CGAL::Polygon_mesh_processing::extract_boundary_cycles(sm, std::back_inserter(cycles));
    ASSERT_GE(cycles.size(), 2u);
    std::set<int> cgalVerts;
    double cgalLength = 0;
    // Walking around the "face" of a border halfedge follows the hole's rim. Each step adds its
    // target vertex and its own length, so each rim edge is counted once.
    for (auto h : cycles)
        for (auto e : CGAL::halfedges_around_face(h, sm)) {
            cgalVerts.insert(int(sm.target(e)));
            cgalLength += std::sqrt(CGAL::squared_distance(sm.point(sm.source(e)), sm.point(sm.target(e))));
        }

    ZModel model;
    const ZBaseMesh mesh = meshfix::Build(part);
    SetMesh(model, mesh);
    model.MakeBorderLine(0, 0, 0);
    const qorb::CSeamLine& net = model.GetCutLine();
    // A loop gives at least one line and more when it has several corners, so the loop count is
    // just a lower bound.
    ASSERT_GE(net.GetCLineSize(), cycles.size());
    // The lookup uses exact coordinates with no tolerance: a border point must carry the very
    // numbers of a mesh vertex to be found.
    std::map<std::vector<double>, int> byPosition;
    for (int v = 0; v < mesh.GetVSize(); ++v) {
        const Pnt3& p = mesh.GetV(v).Co3d();
        byPosition[{p.x, p.y, p.z}] = v;
    }
    auto vertexAt = [&](const Pnt3& p) {
        auto it = byPosition.find({p.x, p.y, p.z});
        // No CGAL vertex has index -1, so a single point off the vertices makes the two sets
        // differ.
        return it == byPosition.end() ? -1 : it->second;
    };
    std::set<int> ours;
    double length = 0;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& l = net.GetCLine(i);
        length += l.GetLength();
        for (int e = 0; e < 2; ++e) ours.insert(vertexAt(l.cpt[e]));
        for (const Pnt3& q : l.ipts) ours.insert(vertexAt(q));
        ExpectAlongBoundary(mesh, l);
    }
    // Every boundary vertex passed, nothing else, and every boundary edge walked once.
    EXPECT_EQ(ours, cgalVerts);
    // The sets cannot show an edge walked twice, but the summed length can. The tolerance is
    // relative because the size of the model is not fixed here.
    EXPECT_NEAR(length, cgalLength, 1e-9 * cgalLength);
}

TEST(ModelSplineLines, AddedOnceThenRefusedAsDuplicate) {
    const ZBaseMesh mesh = FlatGrid(6);
    // Adding a spline writes ids and lines into it, so each attempt starts from a freshly made
    // one. Three control points give two lines, one per stretch between neighbours.
    auto spline = [&] { return SampledSpline(mesh, {Pnt3(0.5, 0.6, 0), Pnt3(2.3, 1.4, 0), Pnt3(3.6, 3.2, 0)}); };
    ZModel model;
    SetMesh(model, mesh);
    C3DSpline s = spline();
    ASSERT_TRUE(model.Add3DSplineClinesToCutLine(s, false));
    qorb::CSeamLine& net = model.GetCutLine();
    ASSERT_EQ(net.GetCLineSize(), 2u);
    ASSERT_EQ(s.m_ClineIds.size(), 2u);
    ASSERT_EQ(s.m_Clines.size(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_TRUE(net.GetCLine(i).IsFitSpline());
        // The network, the spline's id list and its own line copies must agree on the ids, in the
        // same order.
        EXPECT_EQ(net.GetCLine(i).id, s.m_ClineIds[i]);
        EXPECT_EQ(s.m_Clines[i].id, s.m_ClineIds[i]);
    }
    EXPECT_TRUE(model.IsExistNonBoundAndFeatureCuttingline());

    // The same spline again repeats its own lines.
    C3DSpline again = spline();
    const int maxId = net.GetMaxId();
    EXPECT_FALSE(model.Add3DSplineClinesToCutLine(again, false));
    EXPECT_EQ(net.GetCLineSize(), 2u);
    EXPECT_TRUE(again.m_ClineIds.empty());
    EXPECT_GT(net.GetMaxId(), maxId) << "the ids drawn stay used";

    // A spline without a sampled path generates nothing.
    C3DSpline unsampled(s);
    EXPECT_FALSE(model.Add3DSplineClinesToCutLine(unsampled, false));
    EXPECT_EQ(net.GetCLineSize(), 2u);

    // Lying on base feature lines does not count as a repeat, even beside an ordinary line.
    ZModel withCentral;
    SetMesh(withCentral, mesh);
    C3DSpline first = spline();
    ASSERT_TRUE(withCentral.Add3DSplineClinesToCutLine(first, false));
    for (unsigned i = 0; i < withCentral.GetCutLine().GetCLineSize(); ++i)
        withCentral.GetCutLine().GetCLine(i).type = C3DLine::kCentral + int(i);
    // This line stays near x = 5.3, away from the spline, whose control points end at x = 3.6, so
    // no crossing rule comes into play.
    withCentral.GetCutLine().AddCLine(cutfix::Section(mesh, Pnt3(5.2, 0.3, 0), Pnt3(5.4, 5.5, 0), 100));
    // The counter is raised to the id just used by hand; otherwise new lines could be given an id
    // that is already taken.
    withCentral.GetCutLine().SetMaxId(100);
    C3DSpline second = spline();
    EXPECT_TRUE(withCentral.Add3DSplineClinesToCutLine(second, false));
    // Two retyped lines, the ordinary one and two new ones make five.
    EXPECT_EQ(withCentral.GetCutLine().GetCLineSize(), 5u);
}

TEST(ModelSplineLines, ForbiddenCrossingRestoresTheNetwork) {
    struct Case {
        const char* name;
        int existingType;
        // Passed on as the second argument of the add call: true adds the spline's lines as dart
        // lines, false as fit-spline lines.
        bool dart;
        bool refused;
    } cases[] = {
        {"fit-spline line over a dart", C3DLine::kDart, false, true},
        {"fit-spline line over a tuck", C3DLine::kTuck, false, true},
        {"fit-spline line over a cutting line", C3DLine::kCuttingLine, false, false},
        {"dart line over a cutting line", C3DLine::kCuttingLine, true, true},
    };
    const ZBaseMesh mesh = FlatGrid(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZModel model;
        SetMesh(model, mesh);
        qorb::CSeamLine& net = model.GetCutLine();
        net.AddCLine(cutfix::Section(mesh, Pnt3(3.1, 0.4, 0), Pnt3(3.3, 5.6, 0), 1, 0, c.existingType));
        net.SetMaxId(1);
        // The spline runs across that line.
        C3DSpline s = SampledSpline(mesh, {Pnt3(0.7, 2.1, 0), Pnt3(2.2, 2.6, 0), Pnt3(5.3, 2.9, 0)});
        // A real copy, not a reference, as net itself is changed by the call.
        const qorb::CSeamLine before = net;
        EXPECT_EQ(model.Add3DSplineClinesToCutLine(s, c.dart), !c.refused);
        if (c.refused) {
            EXPECT_EQ(net.GetCLineSize(), 1u);
            EXPECT_TRUE(s.m_ClineIds.empty());
            EXPECT_EQ(net.GetCLine(0).interClineIds.size(), before.GetCLine(0).interClineIds.size());
            // Unlike the duplicate refusal, which leaves the drawn ids used, this refusal winds
            // the counter back to 1.
            EXPECT_EQ(net.GetMaxId(), before.maxId) << "the backup puts the id counter back too";
        } else {
            EXPECT_EQ(net.GetCLineSize(), 3u);
            EXPECT_FALSE(net.GetCLine(0).interClineIds.empty()) << "the crossing is mirrored";
        }
    }
}

TEST(ModelPlaneLine, FromTheBoundaryOnlyAndWithinItsCrossingRules) {
    const ZBaseMesh mesh = FlatGrid(4);
    {
        ZModel model;
        SetMesh(model, mesh);
        const int face = cutfix::FaceOf(mesh, Pnt3(1.5, 0.1, 0));
        // The plane through (1.5, 0.1) with normal (1, 0, 0) is x = 1.5, so the line crosses the 4
        // by 4 square from y = 0 to y = 4 and measures 4.
        ASSERT_TRUE(model.CreateLineFromBoundary(face, Pnt3(1.5, 0.1, 0), Pnt3(1, 0, 0), C3DLine::kCuttingLine, 3));
        ASSERT_EQ(model.GetCutLine().GetCLineSize(), 1u);
        const C3DLine& l = model.GetCutLine().GetCLine(0);
        EXPECT_EQ(l.type, C3DLine::kCuttingLine);
        EXPECT_EQ(l.layer, 3);
        EXPECT_EQ(l.id, 1);
        // The ends are sorted by y first, because the direction in which the line runs is left
        // open.
        const double ys[2] = {std::fmin(l.cpt[0].y, l.cpt[1].y), std::fmax(l.cpt[0].y, l.cpt[1].y)};
        EXPECT_NEAR(ys[0], 0, 1e-9);
        EXPECT_NEAR(ys[1], 4, 1e-9);
        EXPECT_NEAR(l.cpt[0].x, 1.5, 1e-9);
        EXPECT_NEAR(l.GetLength(), 4, 1e-9);
        EXPECT_EQ(l.GetifsCount(), l.GetiptCount() - 1);
        cutfix::ExpectOnEdges(mesh, l);
    }
    {
        // A closed mesh has no boundary: the section starts on an edge with two faces.
        ZModel model;
        const ZBaseMesh ball = meshfix::Build(meshfix::CubeSphere(4));
        SetMesh(model, ball);
        const qorb::ZFace& f0 = ball.GetF(0);
        // The average of the three corners lies inside face 0, so the point matches the face index
        // passed with it.
        const Pnt3 inFace0 = (ball.GetV(f0.p(0)).Co3d() + ball.GetV(f0.p(1)).Co3d() + ball.GetV(f0.p(2)).Co3d()) / 3.0;
        EXPECT_FALSE(model.CreateLineFromBoundary(0, inFace0, Pnt3(0.3, 1, 0.2).Normalize(),
                                                  C3DLine::kCuttingLine, 0));
        EXPECT_EQ(model.GetCutLine().GetCLineSize(), 0u);
        // Back to the flat mesh, where this point and plane gave a line above, to try the indices
        // just outside the valid range of 0 to GetFSize() - 1.
        SetMesh(model, mesh);
        EXPECT_FALSE(model.CreateLineFromBoundary(-1, Pnt3(1.5, 0.1, 0), Pnt3(1, 0, 0), 0, 0));
        EXPECT_FALSE(model.CreateLineFromBoundary(mesh.GetFSize(), Pnt3(1.5, 0.1, 0), Pnt3(1, 0, 0), 0, 0));
    }
    {
        // A dart may only touch another line at its own ends; a cutting line may not cross a dart.
        ZModel model;
        SetMesh(model, mesh);
        // The dart runs from x = 0.3 to 3.7 at a height of about 2.3, so the plane x = 1.5 meets
        // it well inside both lines and not at an end.
        model.GetCutLine().AddCLine(cutfix::Section(mesh, Pnt3(0.3, 2.2, 0), Pnt3(3.7, 2.4, 0), 1, 0, C3DLine::kDart));
        model.GetCutLine().SetMaxId(1);
        const int face = cutfix::FaceOf(mesh, Pnt3(1.5, 0.1, 0));
        EXPECT_FALSE(model.CreateLineFromBoundary(face, Pnt3(1.5, 0.1, 0), Pnt3(1, 0, 0), C3DLine::kDart, 0));
        EXPECT_FALSE(model.CreateLineFromBoundary(face, Pnt3(1.5, 0.1, 0), Pnt3(1, 0, 0), C3DLine::kCuttingLine, 0));
        EXPECT_EQ(model.GetCutLine().GetCLineSize(), 1u);
        // The very same section passes as an inner dart, so the two refusals came from the line
        // types and not from the geometry.
        EXPECT_TRUE(model.CreateLineFromBoundary(face, Pnt3(1.5, 0.1, 0), Pnt3(1, 0, 0), C3DLine::kInnerDart, 0));
        EXPECT_EQ(model.GetCutLine().GetCLineSize(), 2u);
    }
}

TEST(ModelCutLines, OrdinaryCuttingLineTypes) {
    const ZBaseMesh mesh = FlatGrid(2);
    for (int type = 0; type <= 8; ++type) {
        ZModel model;
        SetMesh(model, mesh);
        EXPECT_FALSE(model.IsExistNonBoundAndFeatureCuttingline());
        // A default line with just its type set: the answer needs no points or edges on the line.
        C3DLine l;
        l.type = type;
        model.GetCutLine().AddCLine(l);
        // That leaves types 2, 3, 6 and 7, which the model must not report.
        const bool ordinary = type == 0 || type == 1 || type == 4 || type == 5 || type == 8;
        EXPECT_EQ(model.IsExistNonBoundAndFeatureCuttingline(), ordinary) << type;
    }
}

TEST(ModelCutLines, SplinesAndLinesFollowADeformedMesh) {
    ZModel model;
    ZBaseMesh mesh = FlatGrid(6);
    SetMesh(model, mesh);
    model.GetCutLine().AddCLine(cutfix::Section(mesh, Pnt3(3.1, 0.4, 0), Pnt3(3.3, 5.6, 0), 1));
    model.GetCutLine().SetMaxId(1);
    C3DSpline s = SampledSpline(mesh, {Pnt3(0.7, 2.1, 0), Pnt3(2.2, 2.6, 0), Pnt3(5.3, 2.9, 0)});
    model.m_FitSplines.push_back(s);  // its lines are generated by the bookkeeping
    // This has to run while the mesh is still in its old shape, since the stored barycentric
    // positions are relative to it. The update after the move reads them back.
    model.CalSplineAndClinesBarycoord();
    ASSERT_EQ(model.m_FitSplines[0].m_Clines.size(), 2u);

    // An affine map keeps barycentric positions: every point must land on the mapped point.
    auto move = [](const Pnt3& p) { return Pnt3(2 * p.x + 0.5 * p.y + 1, p.y + 0.25 * p.x, 0.1 * p.x - 2); };
    // Both are copies, because the update overwrites the model's line and spline in place and the
    // old points are needed for the comparison.
    const C3DLine line0 = model.GetCutLine().GetCLine(0);
    const C3DSpline spline0 = model.m_FitSplines[0];
    // The old positions are read from the local mesh, which stays undeformed; just vertex
    // positions change, so face and edge indices on the lines remain valid.
    for (int v = 0; v < model.Get3DMesh().GetVSize(); ++v) model.Get3DMesh().GetV(v).Co3d() = move(mesh.GetV(v).Co3d());
    model.UpdateSplineAndClineAfterDeformMesh();
    const C3DLine& line1 = model.GetCutLine().GetCLine(0);
    for (int e = 0; e < 2; ++e) EXPECT_TRUE(Same(line1.cpt[e], move(line0.cpt[e]), 1e-7)) << e;
    ASSERT_EQ(line1.ipts.size(), line0.ipts.size());
    for (unsigned k = 0; k < line0.ipts.size(); ++k) EXPECT_TRUE(Same(line1.ipts[k], move(line0.ipts[k]), 1e-7)) << k;
    // Control points must follow the mesh too, not just the lines derived from them.
    for (int k = 0; k < spline0.GetCtrlPtCount(); ++k)
        EXPECT_TRUE(Same(model.m_FitSplines[0].GetCtrlPt(k), move(spline0.GetCtrlPt(k)), 1e-7)) << k;
}

/*
 * Pins down what the mesh derives from its face list: edge numbering, adjacency, boundary loops,
 * hole filling, compaction, joining, and the stamp that follows geometry changes. Most tests turn
 * a small soup into a mesh with Build and compare it with ids worked out by hand. Where Build gets
 * false, the test calls InitMesh itself to control scaling and hole filling. Edge ids follow the
 * order in which sides first appear in the faces, so reordering the triangles of a fixture changes
 * the expected numbers.
 */
#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace qorb;
using meshfix::Build;

namespace {
// Copies into a std::vector so that gtest can compare with a literal list and print both on
// failure.
std::vector<int> List(const cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); }
} // namespace

TEST(MeshRecords, DefaultsAndListEdits) {
    // -1 stands for no vertex, edge or neighbour, so a fresh face refers to nothing.
    ZFace f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.p(i), -1);
        EXPECT_EQ(f.GetEdgeRef(i), -1);
        EXPECT_EQ(f.GetAdjacent(i), -1);
    }
    EXPECT_TRUE(f.GetVisible());
    EXPECT_EQ(f.GetSubMeshID(), -1);
    EXPECT_EQ(f.sourceFaceId, -1);
    EXPECT_EQ(f.GetColor()[3], 1.0f);

    ZEdge e;
    EXPECT_EQ(e.GetAdjFCount(), 0);
    // The slots are filled by plain assignment and the count follows, so it is derived from the
    // slots, not stored beside them.
    e.GetFIdx(0) = 4;
    EXPECT_EQ(e.GetAdjFCount(), 1);
    e.GetFIdx(1) = 5;
    EXPECT_EQ(e.GetAdjFCount(), 2);

    ZVert v;
    for (int id : {3, 7, 9, 7}) v.AddAdjE(id);
    // DelAdjE removes the first match only: 3, 7, 9, 7 becomes 3, 9, 7. An id that is not in the
    // list changes nothing.
    v.DelAdjE(7);
    EXPECT_EQ(List(v.AdjE()), (std::vector<int>{3, 9, 7}));
    v.DelAdjE(42);
    EXPECT_EQ(v.GetAdjESize(), 3);
    ZVert copy = v;
    copy.AddAdjE(11);
    EXPECT_EQ(v.GetAdjESize(), 3);  // deep copy

    ZFaceEx fx;
    for (int id : {3, 7, 9, 7}) fx.GetVList.push_back(id);
    // Unlike DelAdjE, this removes both sevens, and the result tells whether anything was found,
    // so the second call gives false.
    EXPECT_TRUE(fx.RemoveFromVList(7));
    EXPECT_EQ(List(fx.GetVList), (std::vector<int>{3, 9}));
    EXPECT_FALSE(fx.RemoveFromVList(7));
}

TEST(MeshRecords, TriangulateioCopiesOwnTheirArrays) {
    triangulateio a;
    // The counts give the array lengths for the copy: 2 points with 2 coordinates make 4 doubles,
    // and 1 triangle with 3 corners makes 3 ints. They must agree with the arrays set beside them.
    a.numberofpoints = 2;
    a.pointlist = new double[4]{1, 2, 3, 4};
    a.numberoftriangles = 1;
    a.numberofcorners = 3;
    a.trianglelist = new int[3]{0, 1, 1};
    triangulateio b;
    b = a;
    ASSERT_NE(b.pointlist, a.pointlist);
    // Looking at the last entry of both arrays shows that the copy took their full length.
    EXPECT_EQ(b.pointlist[3], 4);
    EXPECT_EQ(b.trianglelist[2], 1);
    a.clear();
    EXPECT_EQ(a.pointlist, nullptr);
    EXPECT_EQ(a.numberofpoints, 0);
    EXPECT_EQ(b.pointlist[0], 1);  // b still holds its own copy; both destructors run under ASan
}

TEST(MeshTopology, TwoTrianglesEdgeOrderAndAdjacency) {
    ZBaseMesh m = Build(meshfix::TwoTriangles());
    ASSERT_EQ(m.GetESize(), 5);
    // Face 0 is 0, 1, 2 and makes edges 0 to 2. Face 1 is 2, 1, 3; its first side is edge 1 again,
    // so it adds just 1-3 and 3-2. An edge keeps the direction of the face that made it, hence 1,
    // 2 and not 2, 1.
    const int ends[5][2] = {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 2}};
    for (int e = 0; e < 5; ++e) {
        EXPECT_EQ(m.GetE(e).p(0), ends[e][0]) << e;
        EXPECT_EQ(m.GetE(e).p(1), ends[e][1]) << e;
    }
    EXPECT_EQ(m.GetE(1).GetFIdx(0), 0);
    EXPECT_EQ(m.GetE(1).GetFIdx(1), 1);
    // Slot i of a face belongs to the side from corner i to corner i + 1, so the shared edge is
    // slot 1 of face 0 but slot 0 of face 1.
    EXPECT_EQ(m.GetF(0).GetAdjacent(1), 1);
    EXPECT_EQ(m.GetF(1).GetAdjacent(0), 0);
    EXPECT_EQ(m.GetF(1).GetEdgeRef(0), 1);
    EXPECT_EQ(List(m.GetV(1).AdjE()), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(List(m.GetV(1).AdjF()), (std::vector<int>{0, 1}));

    int boundaryEdges = 0;
    for (int e = 0; e < 5; ++e) boundaryEdges += m.GetE(e).IsBoundary();
    EXPECT_EQ(boundaryEdges, 4);
    for (int v = 0; v < 4; ++v) EXPECT_TRUE(m.GetV(v).IsOnBoundary());
    EXPECT_TRUE(m.GetF(0).IsBoundary() && m.GetF(1).IsBoundary());
}

TEST(MeshTopology, TwoTrianglesAdjacencyQueries) {
    ZBaseMesh m = Build(meshfix::TwoTriangles());
    EXPECT_EQ(m.GetEdgeIdBy2Pts(1, 2), 1);
    // Vertices 0 and 3 are the far corners of the sheet and no edge joins them, which gives -1 and
    // not an error.
    EXPECT_EQ(m.GetEdgeIdBy2Pts(0, 3), -1);
    EXPECT_EQ(m.GetEdgeIdByEdge(0, 1), 0);
    EXPECT_EQ(m.GetEdgeIdByEdge(0, 3), -1);
    EXPECT_EQ(m.GetEdgeIdByEdge(-1, 1), -1);
    EXPECT_EQ(m.GetEdgeIdByEdge(1, 0, 2), 0);
    EXPECT_EQ(m.GetSharedEdgeOf2Faces(0, 1), 1);
    EXPECT_TRUE(m.Is2FacesAdjacent(0, 1));
    EXPECT_TRUE(m.IsEdgeOnFace(1, 1));
    EXPECT_FALSE(m.IsEdgeOnFace(0, 1));
    EXPECT_FALSE(m.IsEdgeOnFace(-1, 1));
    EXPECT_EQ(m.GetVertIdOf2AdjFaces(1, 1), 3);
    EXPECT_EQ(m.GetOppositeEdgeID(0, 0), 1);
    EXPECT_EQ(m.GetAnotherEdgeOnVert(0, 1, 0), 1);
    EXPECT_EQ(m.GetAnotherEdgeOnVert(-1, 1, 0), -1);
    // Edges 0, 1 and 3 meet at vertex 1. Edge 1 is interior, so the boundary continues from edge 0
    // to edge 3.
    EXPECT_EQ(m.GetAdjacentBoundaryEdge(1, 0), 3);
    EXPECT_EQ(m.GetFaceAnotherVert(2, 0), 1);
    EXPECT_EQ(m.GetFaceAnotherVert(0, 3), -1);

    // -9 is neither a valid id nor the -1 for none, so an output that was not written would fail
    // the checks.
    int corner = -9, other = -9, opposite = -9;
    m.GetVertIdOf2AdjFaces(0, 1, 1, corner, other, opposite);
    EXPECT_EQ(other, 2);
    EXPECT_EQ(corner, 2);
    EXPECT_EQ(opposite, 3);

    cvector<bool> visited(2, false);
    EXPECT_EQ(m.GetAdjFaceID(visited, 0, 1), 1);
    // Face 1 is the only neighbour, so once it is marked as visited the answer is -1.
    visited[1] = true;
    EXPECT_EQ(m.GetAdjFaceID(visited, 0, 1), -1);

    int e1, e2;
    EXPECT_TRUE(m.GetBoundaryEdgeIdOnVert(1, e1, e2));
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(e2, 3);
    EXPECT_TRUE(m.GetBoundaryEdgeIdOnVert(2, e1, e2));
    EXPECT_EQ(e1, 2);
    EXPECT_EQ(e2, 4);

    cvector<int> out;
    m.GetEdgeIdByVertAndFace(1, 1, out);
    EXPECT_EQ(List(out), (std::vector<int>{1, 3}));

    cvector<int> loop;
    EXPECT_EQ(m.GetLoopNum(loop, 0, 0), 1);
    // The loop holds vertex ids, with -1 after its last vertex. The ids are sorted before
    // comparing, so the test does not depend on where the walk starts or which way it goes.
    ASSERT_EQ(loop.size(), 5u);
    EXPECT_EQ(loop[4], -1);
    std::vector<int> seen(loop.begin(), loop.begin() + 4);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));

    cvector<int> nb;
    // Edge 0, the first edge of vertex 1, lies on the boundary, so a walk from there crosses the
    // whole fan and meets 0, 2 and 3.
    ASSERT_TRUE(m.GetAdjVertByClockwise(1, nb));
    EXPECT_EQ(List(nb), (std::vector<int>{0, 2, 3}));
    // Vertex 2's first edge (1-2) is interior: the walk stops at the boundary before covering all.
    EXPECT_FALSE(m.GetAdjVertByClockwise(2, nb));

    cvector<int> fanEdges, fanFaces;
    // The walk starts at edge 0, crosses face 0 to edge 1 and face 1 to edge 3. No face follows
    // edge 3, so the face list repeats 1 and both lists have equal length.
    ASSERT_TRUE(m.GetEdgeIdOnClockwise(1, 0, fanEdges, fanFaces));
    EXPECT_EQ(List(fanEdges), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(List(fanFaces), (std::vector<int>{0, 1, 1}));
    // Edge 4 joins 3 and 2 and does not touch vertex 1, so it cannot start a walk around it.
    EXPECT_FALSE(m.GetEdgeIdOnClockwise(1, 4, fanEdges, fanFaces));

    cvector<int> rings;
    m.GetAdjFaceIds(0, rings, 0);
    EXPECT_EQ(List(rings), (std::vector<int>{0, 1}));
    cvector<int> verts;
    verts.push_back(3);
    verts.push_back(0);
    // The result follows the order of the given vertices: 3 lies on face 1 alone and 0 on face 0
    // alone.
    m.GetAdjFaceIds(verts, out);
    EXPECT_EQ(List(out), (std::vector<int>{1, 0}));

    EXPECT_TRUE(m.Check2PtsOnSameMesh(0, Pnt3(), 1, Pnt3()));
    // The ids are faces. The sheet has faces 0 and 1, so 2 is past the end and gives false, as
    // does -1.
    EXPECT_FALSE(m.Check2PtsOnSameMesh(0, Pnt3(), 2, Pnt3()));
    EXPECT_FALSE(m.Check2PtsOnSameMesh(-1, Pnt3(), 1, Pnt3()));
}

TEST(MeshTopology, SeparateShellsAreNotConnected) {
    meshfix::Soup s = meshfix::TwoTriangles();
    s.pts.push_back(Pnt3(5, 5, 5));
    s.pts.push_back(Pnt3(6, 5, 5));
    s.pts.push_back(Pnt3(5, 6, 5));
    // This face shares no vertex with the sheet, so it becomes face 2 in a shell of its own, with
    // a second boundary loop.
    s.tris.push_back({4, 5, 6});
    ZBaseMesh m = Build(s);
    EXPECT_FALSE(m.Check2PtsOnSameMesh(0, Pnt3(), 2, Pnt3()));
    cvector<int> loops;
    EXPECT_EQ(m.GetLoopNum(loops, 0, 0), 2);
}

// Edge ids follow the first appearance of each vertex pair in face order, whatever the degree of a
// vertex and however many faces share a pair; checked against a plain search over the edges so far.
TEST(MeshTopology, EdgeNumberingOnFanAndSharedSides) {
    const int n = 40;  // vertex 0 touches far more sides than a regular mesh
    ZBaseMesh m;
    m.SetVSize(n + 3);
    std::vector<std::array<int, 3>> tris;
    // 7 and 40 have no common factor, so k * 7 % n takes each value from 0 to 39 once. The faces
    // close a full ring around vertex 0, but neighbours do not come one after the other.
    for (int k = 0; k < n; ++k) tris.push_back({0, 1 + (k * 7) % n, 1 + (k * 7 + 1) % n});
    tris.push_back({1, 2, n + 1});  // a third face on side 1-2
    tris.push_back({n + 2, 2, 1});
    tris.push_back({0, 0, n + 2});  // a side from a vertex to itself
    m.SetFSize(int(tris.size()));
    for (int f = 0; f < int(tris.size()); ++f) m.GetF(f).SetVertex(tris[f][0], tris[f][1], tris[f][2]);
    m.CreateEdgeInfoOfMesh();

    std::vector<std::array<int, 4>> edges;  // ends, first face, last other face
    std::vector<std::array<int, 3>> refs(tris.size());
    for (int f = 0; f < int(tris.size()); ++f)
        for (int i = 0; i < 3; ++i) {
            const int a = tris[f][i], b = tris[f][(i + 1) % 3];
            int e = 0;
            // A pair matches in either direction, since two faces with the same orientation run
            // along their shared side in opposite ways.
            while (e < int(edges.size()) && !((edges[e][0] == a && edges[e][1] == b) || (edges[e][0] == b && edges[e][1] == a)))
                ++e;
            // Later faces overwrite the second slot. Side 1-2 is made by face 0, then met by faces
            // 40 and 41, so it ends with 0 and 41. In the last face, side 0-42 occurs twice, and
            // both slots hold face 42.
            if (e == int(edges.size()))
                edges.push_back({a, b, f, -1});
            else
                edges[e][3] = f;
            refs[f][i] = e;
        }
    ASSERT_EQ(m.GetESize(), int(edges.size()));
    for (int e = 0; e < m.GetESize(); ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(m.GetE(e).GetIndex(0), edges[e][0]);
        EXPECT_EQ(m.GetE(e).GetIndex(1), edges[e][1]);
        EXPECT_EQ(m.GetE(e).GetFIdx(0), edges[e][2]);
        EXPECT_EQ(m.GetE(e).GetFIdx(1), edges[e][3]);
    }
    for (int f = 0; f < int(tris.size()); ++f)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m.GetF(f).GetEdgeRef(i), refs[f][i]) << f << " " << i;
}

TEST(MeshTopology, EmptyAndInvalidFaceLists) {
    ZBaseMesh m;
    m.SetVSize(3);
    // No faces means no edges, and the call must accept that without throwing.
    m.CreateEdgeInfoOfMesh();
    EXPECT_EQ(m.GetESize(), 0);
    m.SetFSize(1);
    // With three vertices the valid corners are 0 to 2, so 3 is the first bad value.
    m.GetF(0).SetVertex(0, 1, 3);  // corner 3 is no vertex
    EXPECT_THROW(m.CreateEdgeInfoOfMesh(), std::out_of_range);
}

TEST(MeshTopology, InitMeshScalesByHeight) {
    struct Case {
        double height;
        double scale;
    };
    // The two long constants are what 0.1f and 0.01f become when widened to double, which is why
    // the scale can be compared exactly.
    const Case cases[] = {{1.5, 1000}, {1000, 1.0}, {5000, 0.10000000149011612}, {50000, 0.009999999776482582}};
    for (const Case& c : cases) {
        meshfix::Soup s{{Pnt3(10, 10, 10), Pnt3(12, 10 + c.height, 10), Pnt3(11, 10, 11)}, {{{0, 1, 2}}}};
        ZBaseMesh m = Build(s, false);
        Pnt3 centre;
        m.InitMesh(true, centre, true, false);
        EXPECT_EQ(m.GetScale(), c.scale) << c.height;
        // For a height of 1.5 the box centre is y = 10.75 and vertex 1 lies at 11.5. The
        // difference of 0.75 times 1000 gives 750, so vertices are moved to the centre and then
        // scaled.
        EXPECT_DOUBLE_EQ(m.GetV(1).Co3d().y, c.height / 2 * c.scale) << c.height;
        EXPECT_DOUBLE_EQ(m.GetV(0).Co3d().x, -1 * c.scale) << c.height;
        // The centre comes back in scaled units: x = 11 becomes 11000 at a scale of 1000.
        EXPECT_DOUBLE_EQ(centre.x, 11 * c.scale) << c.height;
        EXPECT_EQ(m.GetESize(), 3);
    }
}

TEST(MeshTopology, InitMeshBoxOfFarCoordinates) {
    // Coordinates beyond one million still give their own box and centre.
    meshfix::Soup s{{Pnt3(2e6, 2e6, 2e6), Pnt3(2e6 + 2, 2e6 + 1, 2e6), Pnt3(2e6, 2e6, 2e6 + 1)}, {{{0, 1, 2}}}};
    ZBaseMesh m = Build(s, false);
    Pnt3 centre;
    m.InitMesh(true, centre, false, false);
    // m_modelCentre stays in input units. Vertex 1 lies 1 to the right of it, and the height of 1
    // gives a scale of 1000, hence the 1000 below.
    EXPECT_DOUBLE_EQ(m.m_modelCentre.x, 2e6 + 1);
    EXPECT_DOUBLE_EQ(m.GetV(1).Co3d().x, 1000);
}

TEST(MeshTopology, FillHolesKeepsOrientationAndSkipsLoneFaces) {
    // A closed cube with one triangle removed: the hole is closed by a face oriented like the rest,
    // so the enclosed volume is positive again.
    meshfix::Soup s = meshfix::Cube();
    const auto removed = s.tris[5];
    s.tris.erase(s.tris.begin() + 5);
    ZBaseMesh m = Build(s, false);
    Pnt3 centre;
    m.InitMesh(false, centre, true, true);
    ASSERT_EQ(m.GetFSize(), 12);
    // Eleven faces were left after the removal, so the face that closes the hole is appended at
    // index 11.
    const ZFace& nf = m.GetF(11);
    // The same triangle, up to rotation of its corners.
    bool same = false;
    // The three rotations keep the orientation; a face with its corners reversed would match none
    // of them.
    for (int r = 0; r < 3; ++r)
        same |= nf.p(r) == removed[0] && nf.p((r + 1) % 3) == removed[1] && nf.p((r + 2) % 3) == removed[2];
    EXPECT_TRUE(same);
    for (int e = 0; e < m.GetESize(); ++e) EXPECT_NE(m.GetE(e).GetFIdx(1), -1) << e;
    // Around a vertex inside a closed surface there are as many faces as edges; at an open border
    // there would be one edge more.
    EXPECT_EQ(m.GetV(removed[0]).GetAdjFSize(), m.GetV(removed[0]).GetAdjESize());
    EXPECT_NEAR(m.Get3DVolume(), 1.0, 1e-12);

    // The two-triangle sheet has no hole: its boundary is a square, and its faces are not holes.
    ZBaseMesh sheet = Build(meshfix::TwoTriangles(), false);
    sheet.InitMesh(false, centre, true, true);
    EXPECT_EQ(sheet.GetFSize(), 2);
    // A lone triangle also has a boundary of three edges, like the hole in the cube, but filling
    // it would lay a second face over the first.
    ZBaseMesh single = Build(meshfix::Soup{{Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0)}, {{{0, 1, 2}}}}, false);
    single.InitMesh(false, centre, true, true);
    EXPECT_EQ(single.GetFSize(), 1);
}

TEST(MeshTopology, InitMeshIsolatedVertexHasNoNaN) {
    meshfix::Soup s = meshfix::Cube();
    s.pts.push_back(Pnt3(9, 9, 9));  // a vertex no face uses
    ZBaseMesh m = Build(s, false);
    Pnt3 centre;
    m.InitMesh(true, centre, true, true);
    // The cube has vertices 0 to 7, so the added one is 8. With no face around it, averaging or
    // normalising over its neighbours would divide zero by zero.
    const Pnt3& n = m.GetV(8).Normal();
    EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
    m.ComputeVertexCurvature();
    m.InitializeAllFaceAngles();
    m.ComputerCurvatureOfVert();
    m.SmoothMesh(2);
    EXPECT_FALSE(std::isnan(m.GetV(8).GetCurvature()));
    EXPECT_FALSE(std::isnan(m.GetV(8).Co3d().x));
}

TEST(MeshTopology, ReorganizeMaps) {
    ZBaseMesh m = Build(meshfix::TwoTriangles());
    ZBaseMesh same = m;
    // Nothing is marked as deleted, so sizes, ids and adjacency have to stay as they were.
    same.ReorganizeMesh();
    ASSERT_EQ(same.GetFSize(), 2);
    EXPECT_EQ(same.GetESize(), 5);
    EXPECT_EQ(same.GetF(1).GetAdjacent(0), 0);

    // Three faces in a strip; deleting the first shifts the others down and their adjacency with them.
    meshfix::Soup s = meshfix::TwoTriangles();
    s.pts.push_back(Pnt3(2, 1, 0));
    s.tris.push_back({1, 4, 3});
    ZBaseMesh strip = Build(s);
    ASSERT_EQ(strip.GetF(2).GetAdjacent(2), 1);
    // Deleting means setting marks, and ReorganizeMesh then compacts the lists. Edges 0 and 2 and
    // vertex 0 belong to face 0 alone; edge 1 stays because face 1 still uses it.
    strip.GetF(0).deleted = 1;
    strip.GetV(0).deleted = 1;
    for (int e : {0, 2}) strip.GetE(e).deleted = 1;
    // Vertex 1 and 2 still list the removed edges and face; they map to none.
    strip.ReorganizeMesh();
    ASSERT_EQ(strip.GetFSize(), 2);
    EXPECT_EQ(strip.GetF(0).p(0), 1);      // old vertex 2
    EXPECT_EQ(strip.GetF(1).GetAdjacent(2), 0);  // old face 1 is face 0 now
    EXPECT_EQ(strip.GetF(0).GetAdjacent(1), 1);
    EXPECT_EQ(strip.GetF(0).GetAdjacent(0), -1);  // across the removed face
}

TEST(MeshTopology, AddMeshAndClear) {
    ZBaseMesh a = Build(meshfix::TwoTriangles());
    ZBaseMesh b = Build(meshfix::Cube());
    a.SetSmoothAngle(30);
    a.GetScale() = 7;
    a.AddMesh(b);
    EXPECT_EQ(a.GetVSize(), 12);
    EXPECT_EQ(a.GetFSize(), 14);
    // The triangulated cube has 18 edges, 12 sides and 6 diagonals, and shares none with the
    // sheet.
    EXPECT_EQ(a.GetESize(), 5 + 18);
    // Corners of the added mesh shift by the 4 vertices already present, so corner 0 becomes 4.
    EXPECT_EQ(a.GetF(2).p(0), 4);
    // Source and target are the same mesh here, so the faces must double exactly once, from 14 to
    // 28, though the source grows during the call.
    a.AddMesh(a);
    EXPECT_EQ(a.GetFSize(), 28);
    ZBaseMesh copy;
    a.CopyMesh(copy);
    EXPECT_EQ(copy.GetFSize(), 28);
    a.clear();
    EXPECT_EQ(a.GetVSize(), 0);
    // clear() drops the geometry but keeps the smooth angle and the scale.
    EXPECT_EQ(a.GetSmoothAngle(), 30);
    EXPECT_EQ(a.GetScale(), 7);
    EXPECT_EQ(copy.GetV(0).GetAdjESize(), 2);
}

TEST(MeshGeometryStamp, ChangesWithGeometryCopiesShareItMovesRenewTheSource) {
    ZBaseMesh a = Build(meshfix::Cube());
    const uint64_t s0 = a.GetGeometryStamp();
    ZBaseMesh copy = a;
    EXPECT_EQ(copy.GetGeometryStamp(), s0);
    ZBaseMesh other = Build(meshfix::TwoTriangles());
    EXPECT_NE(other.GetGeometryStamp(), s0);
    // Reading changes nothing; every writer of vertices or faces gives a value never seen before.
    (void)a.GetV(0).Co3d();
    (void)a.GetTotalAngleOfOneVert(0);
    EXPECT_EQ(a.GetGeometryStamp(), s0);
    std::vector<uint64_t> seen{s0, other.GetGeometryStamp()};
    // Records the stamp it checks, so later calls compare with all stamps seen so far. A second
    // call without a change in between would give false.
    auto fresh = [&](const ZBaseMesh& m) {
        const bool isNew = std::find(seen.begin(), seen.end(), m.GetGeometryStamp()) == seen.end();
        seen.push_back(m.GetGeometryStamp());
        return isNew;
    };
    a.SetV(ZVert());
    EXPECT_TRUE(fresh(a));
    a.SmoothMesh(1);
    EXPECT_TRUE(fresh(a));
    // GetV hands out a reference without renewing the stamp, as the read above shows, so a write
    // through it has to be followed by MarkGeometryChanged.
    a.GetV(0).Co3d().x += 1;
    a.MarkGeometryChanged();
    EXPECT_TRUE(fresh(a));
    // The stamp goes with the geometry. The emptied source needs a new one, or it would pass for
    // the cube it no longer holds.
    ZBaseMesh moved = std::move(copy);
    EXPECT_EQ(moved.GetGeometryStamp(), s0);
    EXPECT_TRUE(fresh(copy));  // now empty
    copy = other;
    EXPECT_EQ(copy.GetGeometryStamp(), other.GetGeometryStamp());
    copy.clear();
    // This mesh was empty once before, after the move, yet the stamp differs from that one too:
    // being empty has no fixed stamp.
    EXPECT_TRUE(fresh(copy));
}

// The engine's pickers through the 3D view's real selection buffer (Mesa, offscreen EGL): mapping the
// cursor onto a face, faces in front of and behind each other, boundary corners and edges, pieces
// (never the work slot), points, pick ids, marks and arrows.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>

#include <QImage>

#include <cmath>
#include <memory>

#include "model/ZModel.h"
#include "ui/doc/tests/DocFixture.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/view3d/tests/ViewWindow.h"

using qorb::Pnt3;

namespace {

// A flat triangle per entry of corners; normals from the winding.
void AddFlatFaces(qorb::ZBaseMesh& mesh, std::initializer_list<std::array<Pnt3, 3>> tris) {
    for (const auto& t : tris) {
        const int base = mesh.GetVSize();
        for (const Pnt3& p : t) {
            qorb::ZVert v;
            v.Co3d() = p;
            v.Co2d() = Pnt3(p.x, p.y, 0);
            mesh.SetV(v);
        }
        qorb::ZFace f;
        f.SetVertex(base, base + 1, base + 2);
        mesh.SetF(f);
    }
    mesh.CreateEdgeInfoOfMesh();
    mesh.ComputeNormals(false, true);
}

// Counter-clockwise seen from +z (towards the viewer of the front view), or the other way round.
std::array<Pnt3, 3> Front(double x0, double y0, double s, double z) {
    return {Pnt3(x0, y0, z), Pnt3(x0 + s, y0, z), Pnt3(x0, y0 + s, z)};
}
std::array<Pnt3, 3> Back(double x0, double y0, double s, double z) {
    return {Pnt3(x0, y0, z), Pnt3(x0, y0 + s, z), Pnt3(x0 + s, y0, z)};
}

class Picking : public ::testing::Test {
protected:
    // A design with the given model mesh and pieces (each in front of the work slot, which gets
    // workSlot's faces), seen from the front and zoomed to the box from (-100,-100) to (100,100).
    void Open(const qorb::ZBaseMesh& modelMesh, std::vector<qorb::CToyMesh*> pieces = {},
              const qorb::ZBaseMesh* workSlot = nullptr) {
        auto model = std::make_unique<qorb::ZModel>();
        model->SetZModelMesh(modelMesh);
        for (qorb::CToyMesh* p : pieces) model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, p);
        if (workSlot) model->GetUnwrappedMesh(model->GetUnwrappedMeshSize() - 1)->GetDataFromZBaseMesh(*workSlot);
        w.OpenFromFront(std::move(model));
    }
    CModelEditEngine& E() { return w.view->GetEditEngine(); }
    qorb::ZModel* Model() { return w.doc.GetModel(); }
    CPoint Screen(const Pnt3& p) {
        Cgl& gl = w.view->GetGL();
        gl.BeginScene();
        w.view->SetProjection();
        w.view->SetModelView();
        w.view->RotAxis();
        int x = 0, y = 0;
        double depth = 0;
        gl.Conv3Dto2D(&x, &y, &depth, &p);
        gl.EndScene();
        return CPoint(x, y);
    }
    // The view ray through a window point in model coordinates, from the nearest to the farthest depth.
    void Ray(CPoint at, Pnt3& from, Pnt3& to) {
        Cgl& gl = w.view->GetGL();
        gl.BeginScene();
        w.view->SetProjection();
        w.view->SetModelView();
        w.view->RotAxis();
        double M[16], P[16];
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, M);
        glGetDoublev(GL_PROJECTION_MATRIX, P);
        glGetIntegerv(GL_VIEWPORT, vp);
        gl.EndScene();
        gluUnProject(at.x, vp[3] - at.y, 0, M, P, vp, &from.x, &from.y, &from.z);
        gluUnProject(at.x, vp[3] - at.y, 1, M, P, vp, &to.x, &to.y, &to.z);
    }
    corvane::testing::ScopedHome home;
    viewtest::ViewWindow w{false};
};

// Corners that fix the zoom: the model box is always (-100,-100) to (100,100) in x and y.
std::array<Pnt3, 3> Frame1() { return Front(-100, -100, 1, -50); }
std::array<Pnt3, 3> Frame2() { return Front(99, 99, 1, -50); }

} // namespace

TEST(MapRayToFace, InsideExactOutsidePulledInParallelRefused) {
    CModelEditEngine e;
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(0, 0, 10, 0)});
    struct Case {
        Pnt3 p1, p2;
        bool ok, inside;
        Pnt3 expect;
    } cases[] = {
        {{2, 2, 5}, {2, 2, -5}, true, true, {2, 2, 0}},
        // Both on one side: the line met beyond the segment.
        {{2, 2, 5}, {2, 2, 3}, true, true, {2, 2, 0}},
        // Beyond edge AB: its foot moved 1% towards C.
        {{5, -3, 5}, {5, -3, -5}, true, false, {4.95, 0.1, 0}},
        // Beyond corner A: 1% along AB, then 1% towards C.
        {{-3, -3, 5}, {-3, -3, -5}, true, false, {0.099, 0.1, 0}},
        // Parallel to the plane, in it and above it: no point, no NaN.
        {{2, 2, 5}, {3, 2, 5}, false, false, {7, 7, 7}},
        {{2, 2, 0}, {3, 2, 0}, false, false, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        bool inside = true;
        Pnt3 out(7, 7, 7);
        EXPECT_EQ(e.MapRayToFace(c.p1, c.p2, 0, &m, inside, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(inside, c.inside);
        }
        EXPECT_NEAR(out.x, c.expect.x, 1e-12);
        EXPECT_NEAR(out.y, c.expect.y, 1e-12);
        EXPECT_NEAR(out.z, c.expect.z, 1e-12);
    }
    bool inside = false;
    Pnt3 out;
    EXPECT_FALSE(e.MapRayToFace(Pnt3(2, 2, 5), Pnt3(2, 2, -5), -1, &m, inside, out));
    EXPECT_FALSE(e.MapRayToFace(Pnt3(2, 2, 5), Pnt3(2, 2, -5), 1, &m, inside, out));
    EXPECT_FALSE(e.MapRayToFace(Pnt3(2, 2, 5), Pnt3(2, 2, -5), 0, nullptr, inside, out));
}

TEST_F(Picking, FrontFacesOnlyForTheModelNearestWhateverForAMesh) {
    qorb::ZBaseMesh m;
    // 0: a back face nearer the viewer over 1, a front face; 2: a lone back face; 3 and 4: two
    // coplanar front faces over each other.
    AddFlatFaces(m, {Back(-60, -60, 40, 10), Front(-60, -60, 40, 0), Back(30, -60, 30, 0), Front(-60, 30, 40, 5),
                     Front(-60, 30, 40, 5), Frame1(), Frame2()});
    Open(m);
    const CPoint both = Screen(Pnt3(-50, -50, 0)), lone = Screen(Pnt3(35, -50, 0)), tie = Screen(Pnt3(-50, 40, 5));
    EXPECT_EQ(E().PickModelFace(both, true, 0.001), 1);
    EXPECT_EQ(E().PickMeshFace(both, Model()->Get3DMesh()), 0);
    EXPECT_EQ(E().PickModelFace(lone, true, 0.001), -1);
    EXPECT_EQ(E().PickMeshFace(lone, Model()->Get3DMesh()), 2);
    EXPECT_EQ(E().PickModelFace(tie, true, 0.001), 3);
    EXPECT_EQ(E().PickMeshFace(tie, Model()->Get3DMesh()), 3);
    EXPECT_EQ(E().PickModelFace(Screen(Pnt3(0, 90, 0)), true, 0.001), -1);
    // A hidden face is passed over by the shown-only pick.
    Model()->Get3DMesh().GetF(1).GetVisible() = false;
    EXPECT_EQ(E().PickModelFace(both, true, 0.001), -1);
    EXPECT_EQ(E().PickModelFace(both, false, 0.001), 1);
    // The mapped point lies on the face under the cursor.
    Pnt3 p;
    E().GetPickedPointOnFace(p, both.x, both.y, 1);
    EXPECT_NEAR(p.z, 0, 1e-9);
    EXPECT_NEAR(p.x, -50, 1.0);
    EXPECT_NEAR(p.y, -50, 1.0);
    // The same answers with every face drawn.
    E().m_bPickCull = false;
    EXPECT_EQ(E().PickModelFace(both, false, 0.001), 1);
    EXPECT_EQ(E().PickMeshFace(both, Model()->Get3DMesh()), 0);
    EXPECT_EQ(E().PickModelFace(tie, true, 0.001), 3);
}

TEST_F(Picking, TheBoxTreeIsBuiltOnceAndAgainOnlyWhenVerticesMove) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-60, -60, 40, 0), Frame1(), Frame2()});
    Open(m);
    const CPoint at = Screen(Pnt3(-50, -50, 0));
    const int before = E().PickTrees().BuildCount();
    EXPECT_EQ(E().PickModelFace(at, true, 0.001), 0);
    EXPECT_EQ(E().PickModelFace(at, true, 0.001), 0);
    EXPECT_EQ(E().PickTrees().BuildCount(), before + 1);
    // Moved out from under the cursor: the tree follows.
    for (int k = 0; k < 3; ++k) Model()->Get3DMesh().GetV(k).Co3d().x += 50;
    EXPECT_EQ(E().PickModelFace(at, true, 0.001), -1);
    EXPECT_EQ(E().PickModelFace(Screen(Pnt3(0, -50, 0)), true, 0.001), 0);
    EXPECT_EQ(E().PickTrees().BuildCount(), before + 2);
}

TEST_F(Picking, MeshVertexSnapsToSharpCornersElseOntoTheBoundary) {
    // A 100 x 50 strip of two squares: sharp corners at its four ends, straight boundary at x = 0.
    qorb::ZBaseMesh m;
    const Pnt3 pts[6] = {{-100, -50, 0}, {0, -50, 0}, {100, -50, 0}, {-100, 50, 0}, {0, 50, 0}, {100, 50, 0}};
    const int faces[4][3] = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}};
    doctest::AddTriangleMesh(m, pts, 6, faces, 4);
    m.ComputeNormals(false, true);
    Open(m);
    qorb::ZBaseMesh& mesh = Model()->Get3DMesh();
    Pnt3 out;
    int face = -1;
    ASSERT_TRUE(E().PickMeshVertex(mesh, Screen(Pnt3(-98, -48, 0)), 10, out, face));
    EXPECT_EQ(out.x, -100);
    EXPECT_EQ(out.y, -50);
    EXPECT_EQ(face, mesh.GetV(0).AdjF(0));
    // The straight boundary vertex is no corner: onto the edge, at the cursor's foot.
    ASSERT_TRUE(E().PickMeshVertex(mesh, Screen(Pnt3(2, -48, 0)), 10, out, face));
    EXPECT_NEAR(out.y, -50, 1e-9);
    EXPECT_NEAR(out.x, 2, 1.0);
    EXPECT_GE(face, 0);
    // Far from the boundary nothing snaps; off the model there is no cursor point.
    EXPECT_FALSE(E().PickMeshVertex(mesh, Screen(Pnt3(-50, 0, 0)), 10, out, face));
    EXPECT_EQ(face, -1);
    EXPECT_FALSE(E().PickMeshVertex(mesh, Screen(Pnt3(-50, 80, 0)), 10, out, face));
}

TEST_F(Picking, PiecesNeverTheWorkSlotAndTurnedAwayIsNothing) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-100, -100, 200, -20), Frame2()});
    auto piece = [](std::initializer_list<std::array<Pnt3, 3>> tris) {
        auto* p = new qorb::CToyMesh;
        AddFlatFaces(*p, tris);
        return p;
    };
    std::vector<qorb::CToyMesh*> pieces;
    for (int i = 0; i < 6; ++i) pieces.push_back(piece({Front(-90 + 25 * i, 60, 10, 0)}));
    // Pieces 2 and 5 lie over each other at (0, 0), 5 nearer; piece 0 turns away at (-60, -60).
    pieces[2]->clear();
    AddFlatFaces(*pieces[2], {Front(-10, -10, 30, 0)});
    pieces[5]->clear();
    AddFlatFaces(*pieces[5], {Front(-10, -10, 30, 10)});
    pieces[0]->clear();
    AddFlatFaces(*pieces[0], {Back(-70, -70, 30, 0)});
    qorb::ZBaseMesh work;
    AddFlatFaces(work, {Front(-10, -10, 30, 30), Front(40, -70, 30, 0)});
    Open(m, pieces, &work);
    ASSERT_EQ(w.doc.GetUnwrappedMeshSize(), 7);
    const CPoint stack = Screen(Pnt3(0, 0, 0)), workOnly = Screen(Pnt3(45, -65, 0));
    EXPECT_EQ(E().PickUnwrappedPiece(stack), 5);
    EXPECT_EQ(E().PickUnwrappedPiece(workOnly), -1);
    EXPECT_EQ(E().PickUnwrappedPiece(Screen(Pnt3(-65, -65, 0))), -1);
    EXPECT_EQ(E().PickUnwrappedPiece(Screen(Pnt3(-63, 62, 0))), 1);
    qorb::cvector<int> hits;
    EXPECT_TRUE(E().PickTexturedPiece(stack, hits));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], 5);
    hits.clear();
    EXPECT_FALSE(E().PickTexturedPiece(workOnly, hits));
    EXPECT_TRUE(hits.empty());
    // A hidden piece or layer is not picked.
    w.doc.GetUnwrappedMesh(5)->m_bShow = false;
    EXPECT_EQ(E().PickUnwrappedPiece(stack), 2);
}

TEST_F(Picking, SurfacePointsAndLineEnds) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-100, -100, 200, 0), Back(50, 50, 40, 5), Frame2()});
    Open(m);
    qorb::cvector<Pnt3> pts;
    qorb::cvector<int> faces;
    pts.push_back(Pnt3(-50, -50, 0));
    faces.push_back(0);
    pts.push_back(Pnt3(10, 10, 0));
    faces.push_back(0);
    pts.push_back(Pnt3(60, 60, 5));  // on a face turned away
    faces.push_back(1);
    int out = 7;
    EXPECT_EQ(E().PickSurfacePoint(Screen(pts[0]), pts, faces, out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(E().PickSurfacePoint(Screen(Pnt3(12, 8, 0)), pts, faces, out), 1);
    EXPECT_EQ(E().PickSurfacePoint(Screen(pts[2]), pts, faces, out), -1);
    EXPECT_EQ(E().PickSurfacePoint(Screen(Pnt3(-20, 40, 0)), pts, faces, out), -1);
    EXPECT_EQ(out, -1);
    // Lists of different length: a failure, never point 0, and the out value untouched.
    faces.pop_back();
    out = 7;
    EXPECT_EQ(E().PickSurfacePoint(Screen(pts[0]), pts, faces, out), -1);
    EXPECT_EQ(out, 7);
    // The hidden face hides its point.
    faces.push_back(1);
    Model()->Get3DMesh().GetF(0).GetVisible() = false;
    EXPECT_EQ(E().PickSurfacePoint(Screen(pts[0]), pts, faces, out), -1);
    Model()->Get3DMesh().GetF(0).GetVisible() = true;

    qorb::C3DLine line;
    line.cpt[0] = Pnt3(-50, 0, 0);
    line.cpt[1] = Pnt3(50, 0, 0);
    line.cf[0] = line.cf[1] = 0;
    Pnt3 end;
    int face = -1;
    EXPECT_TRUE(E().PickCLineEnd(Screen(Pnt3(48, 1, 0)), line, end, face));
    EXPECT_EQ(end.x, 50);
    EXPECT_EQ(face, 0);
    EXPECT_FALSE(E().PickCLineEnd(Screen(Pnt3(0, 0, 0)), line, end, face));
    EXPECT_EQ(face, -1);

    qorb::CToyMesh piece;
    AddFlatFaces(piece, {Front(-100, -100, 200, 0)});
    piece.Get3DCline().AddCLine(line);
    qorb::C3DLine boundary = line;
    boundary.type = qorb::C3DLine::kBoundary;
    piece.Get3DCline().AddCLine(boundary);
    qorb::cvector<int> ends;
    EXPECT_TRUE(E().PickPieceCLineEnds(piece, Screen(Pnt3(-49, 0, 0)), ends));
    ASSERT_EQ(ends.size(), 1u);  // the boundary line's end at the same place is not pickable
    EXPECT_EQ(ends[0], 0);
    EXPECT_FALSE(E().PickPieceCLineEnds(piece, Screen(Pnt3(0, 30, 0)), ends));
}

TEST_F(Picking, PickIdsNameLineEndsThenControlPoints) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Frame1(), Frame2()});
    Open(m);
    for (int i = 0; i < 5; ++i) Model()->GetCutLine().AddCLine(qorb::C3DLine());
    for (int count : {4, 3}) {
        qorb::C3DSpline s;
        for (int k = 0; k < count; ++k) s.AddCtrlPt(Pnt3(k, 0, 0));
        Model()->AddA3DSpline(s);
    }
    struct Case {
        int id;
        bool isCtrlPt;
        int spline, point;
    } cases[] = {{9, false, -1, -1}, {10, true, 0, 0}, {13, true, 0, 3}, {14, true, 1, 0}, {16, true, 1, 2},
                 {17, false, -1, -1}};
    for (const Case& c : cases) {
        int s = 5, k = 5;
        EXPECT_EQ(E().GetSplineCtrlPtByPickId(c.id, s, k), c.isCtrlPt) << c.id;
        EXPECT_EQ(s, c.spline) << c.id;
        EXPECT_EQ(k, c.point) << c.id;
        s = k = 5;
        E().GetFitSplineCtrlPtByPickId(c.id, s, k);
        EXPECT_EQ(s, c.id < 10 ? 5 : c.spline) << c.id;  // a line end leaves the outs as they were
        EXPECT_EQ(k, c.id < 10 ? 5 : c.point) << c.id;
    }
    qorb::CSeamLine three;
    for (int i = 0; i < 3; ++i) three.AddCLine(qorb::C3DLine());
    int s = 5, k = 5;
    E().GetFitSplineCtrlPtByLineCount(9, s, k, three);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(k, 3);
}

TEST_F(Picking, MarksAndArrows) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-100, -100, 200, 0), Frame2()});
    Open(m);
    qorb::CToyMesh piece;
    AddFlatFaces(piece, {Front(-100, -100, 200, 0), Back(60, -100, 40, 0)});
    auto mark = [](int kind, Pnt3 c) {
        qorb::CMarkPoint mk;
        mk.kind = kind;
        mk.show3D = true;
        mk.face = 0;
        mk.ctrlPts[0] = c;
        for (int j = 1; j <= 8; ++j)
            mk.ctrlPts[j] = c + Pnt3(5 * std::cos(M_PI / 4 * (j - 1)), 5 * std::sin(M_PI / 4 * (j - 1)), 0);
        return mk;
    };
    piece.m_MarkPts.push_back(mark(0, Pnt3(-50, -50, 1)));
    piece.m_MarkPts.push_back(mark(1, Pnt3(50, 50, 1)));
    EXPECT_EQ(E().PickMarkPoint(Screen(Pnt3(-49, -51, 1)), piece), 0);
    EXPECT_EQ(E().PickMarkPoint(Screen(Pnt3(51, 49, 1)), piece), 1);
    EXPECT_EQ(E().PickMarkPoint(Screen(Pnt3(0, 0, 0)), piece), -1);
    piece.m_MarkPts[0].show3D = false;
    EXPECT_EQ(E().PickMarkPoint(Screen(Pnt3(-49, -51, 1)), piece), -1);

    int arrow = 5, part = 5;
    EXPECT_FALSE(E().PickArrowEnd(0, 0, &piece, arrow, part));  // no arrows
    EXPECT_EQ(arrow, -1);
    auto arrowAt = [](Pnt3 a, Pnt3 b, int fa, int fb) {
        qorb::CGline g;
        g.kind = qorb::CGline::kInner;
        g.endPts[0] = a;
        g.endPts[1] = b;
        g.endFaces[0] = fa;
        g.endFaces[1] = fb;
        g.endFaces[2] = g.endFaces[3] = -1;
        return g;
    };
    // Arrow 0 ends where arrow 1 starts; arrow 2 starts on a face turned away.
    piece.m_Arrows.push_back(arrowAt(Pnt3(-80, 0, 0), Pnt3(-40, 0, 0), 0, 0));
    piece.m_Arrows.push_back(arrowAt(Pnt3(-40, 1, 0), Pnt3(0, 1, 0), 0, 0));
    qorb::CGline headed = arrowAt(Pnt3(70, -90, 0), Pnt3(20, 20, 0), 1, 0);
    headed.endPts[2] = Pnt3(10, 30, 0);
    headed.endPts[3] = Pnt3(40, 30, 0);
    headed.endFaces[2] = headed.endFaces[3] = 0;
    piece.m_Arrows.push_back(headed);
    const CPoint shared = Screen(Pnt3(-40, 0, 0));
    EXPECT_TRUE(E().PickArrowEnd(shared.x, shared.y, &piece, arrow, part));
    EXPECT_EQ(arrow, 0);
    EXPECT_EQ(part, 1);
    const CPoint s1 = Screen(Pnt3(-80, 1, 0));
    EXPECT_TRUE(E().PickArrowEnd(s1.x, s1.y, &piece, arrow, part));
    EXPECT_EQ(arrow, 0);
    EXPECT_EQ(part, 0);
    const CPoint away = Screen(Pnt3(70, -90, 0));
    EXPECT_FALSE(E().PickArrowEnd(away.x, away.y, &piece, arrow, part));
    const CPoint head = Screen(Pnt3(25, 27, 0));
    EXPECT_TRUE(E().PickArrowHandle(head.x, head.y, &piece, arrow, part));
    EXPECT_EQ(arrow, 2);
    EXPECT_EQ(part, 2);
    const CPoint tip = Screen(Pnt3(21, 21, 0));
    EXPECT_TRUE(E().PickArrowHandle(tip.x, tip.y, &piece, arrow, part));
    EXPECT_EQ(arrow, 2);
    EXPECT_EQ(part, 1);
    // Vertical arrows are never grabbed by an end.
    piece.m_Arrows[0].kind = qorb::CGline::kInnerVertical;
    EXPECT_TRUE(E().PickArrowEnd(shared.x, shared.y, &piece, arrow, part));
    EXPECT_EQ(arrow, 1);
    EXPECT_EQ(part, 0);
}

// CGAL's AABB tree casts the view ray through pixels of the real demo meshes, imported from OBJ: where
// its first hit lies well inside a face that faces the viewer, the pick gives that face and the
// mapped point is the hit.
TEST_F(Picking, FirstRayHitOfCgalsTreeOnTheDemoMeshes) {
    namespace fs = std::filesystem;
    using namespace corvane::testing;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<DemoKernel, CGAL::AABB_face_graph_triangle_primitive<DemoMesh>>>;
    ASSERT_TRUE(HaveCgalDemoData()) << "libcgal-demo is not installed";
    const fs::path dir = fs::path(::testing::TempDir()) / "corvane-pick-oracle";
    fs::create_directories(dir);
    constexpr double kDiagonal = 300;
    for (const char* name : {"bear.off", "refined_elephant.off", "blobby_3cc.off"}) {
        SCOPED_TRACE(name);
        DemoMesh sm;
        qorb::CToyMesh mesh;
        ASSERT_TRUE(ReadCgalDemoToyMesh(dir, name, kDiagonal, sm, mesh));
        ASSERT_EQ(mesh.GetFSize(), int(sm.number_of_faces()));
        Open(mesh);
        Tree tree(faces(sm).first, faces(sm).second, sm);
        const Pnt3 view = w.view->GetViewDirection();
        const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
        unsigned seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % unsigned(n));
        };
        int checked = 0, fullPasses = 0;
        for (int attempt = 0; attempt < 600 && checked < 40; ++attempt) {
            const CPoint at(next(W), next(H));
            Pnt3 a, b;
            Ray(at, a, b);
            const DemoKernel::Ray_3 ray(DemoKernel::Point_3(a.x, a.y, a.z), DemoKernel::Point_3(b.x, b.y, b.z));
            const auto hit = tree.first_intersection(ray);
            if (!hit) {
                EXPECT_EQ(E().PickModelFace(at, true, 0.001), -1) << at.x << "," << at.y;
                continue;
            }
            const DemoKernel::Point_3* q = boost::get<DemoKernel::Point_3>(&hit->first);
            if (!q) continue;
            const int face = int(hit->second.idx());
            // Well inside a face turned towards the viewer, by the face's own corners.
            DemoKernel::Point_3 c[3];
            int k = 0;
            for (auto v : sm.vertices_around_face(sm.halfedge(hit->second))) c[k++] = sm.point(v);
            const auto n = CGAL::cross_product(c[1] - c[0], c[2] - c[0]);
            const double len = std::sqrt(n.squared_length());
            if (!(len > 0) || (n.x() * view.x + n.y() * view.y + n.z() * view.z) / len < 0.1) continue;
            const double area = len;
            bool inside = true;
            for (int e = 0; e < 3 && inside; ++e) {
                const auto m = CGAL::cross_product(c[(e + 1) % 3] - c[e], *q - c[e]);
                inside = (m * n) / (area * area) > 0.02;
            }
            if (!inside) continue;
            EXPECT_EQ(E().PickModelFace(at, true, 0.001), face) << at.x << "," << at.y;
            Pnt3 p;
            E().GetPickedPointOnFace(p, at.x, at.y, face);
            const double d = std::sqrt((p.x - q->x()) * (p.x - q->x()) + (p.y - q->y()) * (p.y - q->y()) +
                                       (p.z - q->z()) * (p.z - q->z()));
            EXPECT_LT(d, 1e-9 * kDiagonal) << at.x << "," << at.y;
            if (fullPasses < 2) {
                E().m_bPickCull = false;
                EXPECT_EQ(E().PickModelFace(at, true, 0.001), face) << "drawing every face";
                E().m_bPickCull = true;
                ++fullPasses;
            }
            ++checked;
        }
        EXPECT_GE(checked, 40);
    }
    fs::remove_all(dir);
}

// The marks as the view draws them: a red disc and a red cross on a white view, read back.
TEST_F(Picking, MarkPointsDrawADiscAndACross) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Frame1(), Frame2()});
    Open(m);
    auto mark = [](int kind, Pnt3 c) {
        qorb::CMarkPoint mk;
        mk.kind = kind;
        mk.show3D = true;
        mk.ctrlPts[0] = c;
        for (int j = 1; j <= 8; ++j)
            mk.ctrlPts[j] = c + Pnt3(20 * std::cos(M_PI / 4 * (j - 1)), 20 * std::sin(M_PI / 4 * (j - 1)), 0);
        return mk;
    };
    const qorb::CMarkPoint disc = mark(0, Pnt3(-50, 0, 0)), cross = mark(1, Pnt3(50, 0, 0));
    qorb::CMarkPoint hiddenMark = mark(0, Pnt3(0, 60, 0));
    hiddenMark.show3D = false;
    const qorb::CMarkPoint& hidden = hiddenMark;
    Cgl& gl = w.view->GetGL();
    const int W = gl.Width(), H = gl.Height();
    std::vector<unsigned char> rgb(size_t(W) * size_t(H) * 3);
    gl.BeginScene();
    w.view->SetProjection();
    w.view->SetModelView();
    w.view->RotAxis();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glColor3f(1, 0, 0);
    for (const qorb::CMarkPoint* mk : {&disc, &cross, &hidden}) w.view->DrawMarkPoint(*mk);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    gl.EndScene();
    EXPECT_EQ(width, 1.0f);  // the cross puts the line width back
    auto red = [&](const Pnt3& p) {
        const CPoint s = Screen(p);
        const unsigned char* px = &rgb[(size_t(H - 1 - s.y) * size_t(W) + size_t(s.x)) * 3];
        return px[0] > 200 && px[1] < 60 && px[2] < 60;
    };
    EXPECT_TRUE(red(Pnt3(-50, 0, 0)));
    EXPECT_TRUE(red(Pnt3(-40, 8, 0)));   // inside the disc, off its axes
    EXPECT_FALSE(red(Pnt3(-50, 25, 0))); // beyond its rim
    EXPECT_TRUE(red(Pnt3(50, 0, 0)));    // where the two strokes cross
    EXPECT_TRUE(red(Pnt3(60, 0, 0)));    // on the stroke from rim point 1 to 5
    EXPECT_FALSE(red(Pnt3(60, 8, 0)));   // between the strokes
    EXPECT_FALSE(red(Pnt3(0, 60, 0)));   // not shown in 3D
    if (const char* out = std::getenv("CORVANE_SNAPSHOT_DIR")) {
        QImage img(rgb.data(), W, H, W * 3, QImage::Format_RGB888);
        img.mirrored().save(QString(out) + "/mark_points.png");
    }
}

TEST_F(Picking, PatchFacesPatchPointsAndPointsMovedOntoTheMesh) {
    qorb::ZBaseMesh m;
    const Pnt3 pts[6] = {{-100, -50, 0}, {0, -50, 0}, {100, -50, 0}, {-100, 50, 0}, {0, 50, 0}, {100, 50, 0}};
    const int faces[4][3] = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}};
    doctest::AddTriangleMesh(m, pts, 6, faces, 4);
    m.ComputeNormals(false, true);
    Open(m);
    qorb::ZBaseMesh& patch = Model()->Get3DMesh();
    qorb::cvector<unsigned char> candidates;
    for (unsigned char c : {1, 1, 0, 0}) candidates.push_back(c);
    EXPECT_EQ(E().PickFaceOfPatch(Screen(Pnt3(-90, 30, 0)), patch, candidates), 1);
    EXPECT_EQ(E().PickFaceOfPatch(Screen(Pnt3(90, -30, 0)), patch, candidates), -1);  // not a candidate
    Pnt3 out;
    int face = -1;
    // Near a corner it snaps; inside it takes the cursor's own point.
    ASSERT_TRUE(E().PickPatchPoint(Screen(Pnt3(-98, -48, 0)), patch, out, face));
    EXPECT_EQ(out.x, -100);
    EXPECT_EQ(out.y, -50);
    ASSERT_TRUE(E().PickPatchPoint(Screen(Pnt3(99, 49, 0)), patch, out, face));
    EXPECT_EQ(out.x, 100);
    EXPECT_EQ(out.y, 50);
    ASSERT_TRUE(E().PickPatchPoint(Screen(Pnt3(-40, 10, 0)), patch, out, face));
    EXPECT_NEAR(out.x, -40, 1.0);
    EXPECT_NEAR(out.y, 10, 1.0);
    EXPECT_EQ(out.z, 0);
    EXPECT_GE(face, 0);
    EXPECT_FALSE(E().PickPatchPoint(Screen(Pnt3(0, 90, 0)), patch, out, face));
    // A point above the strip comes down onto it where the screen shows it.
    E().ProjectFreehandPointsToMesh(Pnt3(30, 20, 40), Pnt3(0, 0, 1), patch, face, out);
    ASSERT_GE(face, 2);
    EXPECT_NEAR(out.x, 30, 1.0);
    EXPECT_NEAR(out.y, 20, 1.0);
    EXPECT_NEAR(out.z, 0, 1e-9);
    E().ProjectFreehandPointsToMesh(Pnt3(30, 20, 40), Pnt3(0, 0, -1), patch, face, out);
    EXPECT_EQ(face, -1);  // no face turns that way
}

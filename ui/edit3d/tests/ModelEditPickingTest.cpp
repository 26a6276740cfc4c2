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
    Model()->Get3DMesh().MarkGeometryChanged();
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
    const fs::path dir = home.path() / "pick-oracle";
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

namespace {

// A line on model face 0 with the given points as edge points (all on face 0).
qorb::C3DLine LineOnFace(int id, int type, int layer, const Pnt3& a, const Pnt3& b) {
    qorb::C3DLine l;
    l.cpt[0] = a;
    l.cpt[1] = b;
    l.cf[0] = l.cf[1] = 0;
    l.SetId(id);
    l.SetType(type);
    l.SetLayerIndex(layer);
    return l;
}

qorb::C3DSpline SplineOnFace(std::initializer_list<Pnt3> pts, int layer, bool closed,
                             std::initializer_list<int> lineIds = {}) {
    qorb::C3DSpline s;
    for (const Pnt3& p : pts) {
        s.AddCtrlPt(p);
        s.m_CtrlFaces.push_back(0);
    }
    if (closed) s.ChangeMode(4);
    s.SetLayerIndex(layer);
    qorb::cvector<int> ids;
    for (int id : lineIds) ids.push_back(id);
    s.SetClineIdOf3DSpline(ids);
    return s;
}

} // namespace

TEST_F(Picking, LineEndMarkersAndFitSplineMembership) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-100, -100, 200, 0), Frame2()});
    Open(m);
    qorb::CSeamLine& net = Model()->GetCutLine();
    // Ids 10..13: a boundary line, a super line of a spline, a super line of none, a dart, a cut line.
    const int types[5] = {qorb::C3DLine::kBoundary, qorb::C3DLine::kSuper, qorb::C3DLine::kSuper,
                          qorb::C3DLine::kDart, qorb::C3DLine::kCuttingLine};
    for (int i = 0; i < 5; ++i)
        net.AddCLine(LineOnFace(10 + i, types[i], 1, Pnt3(-90 + 10 * i, -50, 0), Pnt3(-90 + 10 * i, -20, 0)));
    EXPECT_FALSE(E().CanBreakSelCLine());
    Model()->AddA3DSpline(SplineOnFace({{-80, -80, 0}, {-70, -80, 0}, {-60, -80, 0}, {-50, -80, 0}}, 1, false, {11}));
    Model()->AddA3DSpline(SplineOnFace({{-80, -70, 0}, {-70, -70, 0}, {-60, -70, 0}}, 1, false, {14, 11}));
    EXPECT_TRUE(E().CanBreakSelCLine());
    EXPECT_TRUE(E().IsCLineInFitSpline(11));
    EXPECT_TRUE(E().IsCLineInFitSpline(14));
    EXPECT_FALSE(E().IsCLineInFitSpline(12));
    EXPECT_FALSE(E().IsCLineInFitSpline(-1));

    // Ids 3, 12, 1: line 1's end, control point 2 of spline 0; the 1 after it is ignored.
    qorb::cvector<int> ids;
    for (int id : {3, 12, 1}) ids.push_back(id);
    E().SetCLineEndFlags(ids);
    EXPECT_EQ(net.GetCLine(1).pickedEnd, 1);
    EXPECT_EQ(net.GetCLine(0).pickedEnd, -1);
    EXPECT_EQ(Model()->GetOneFitSpline(0).m_nPickedCtrlPt, 2);
    EXPECT_EQ(Model()->GetOneFitSpline(1).m_nPickedCtrlPt, -1);

    // The control point at a place: the last spline holding the line is named even without a point.
    int s = -7, k = -7;
    E().FindFitSplineCtrlPt(11, Pnt3(-70, -80, 0), s, k);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(k, 1);
    s = k = -7;
    E().FindFitSplineCtrlPt(11, Pnt3(0, 0, 0), s, k);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(k, -7);

    // Picked ends of the boundary line go; others, and control points, stay in order.
    E().m_selCtrlPtIds.clear();
    for (int id : {1, 2, 0, 9, 12}) E().m_selCtrlPtIds.push_back(id);
    E().RemoveType2LineEnds();
    EXPECT_EQ(std::vector<int>(E().m_selCtrlPtIds.begin(), E().m_selCtrlPtIds.end()), (std::vector<int>{2, 9, 12}));

    // Only super lines change: to fit-spline lines when a spline holds them.
    E().ResetSplineLineFlags();
    const int after[5] = {qorb::C3DLine::kBoundary, qorb::C3DLine::kFitSpline, qorb::C3DLine::kCuttingLine,
                          qorb::C3DLine::kDart, qorb::C3DLine::kCuttingLine};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(net.GetCLine(unsigned(i)).GetType(), after[i]) << i;

    // A dart crossed by a line of its layer; a dart or another layer listing it does not count.
    qorb::CSeamLine crossings;
    qorb::C3DLine dart = LineOnFace(20, qorb::C3DLine::kDart, 2, Pnt3(), Pnt3(1, 0, 0));
    qorb::C3DLine otherDart = LineOnFace(21, qorb::C3DLine::kDart, 2, Pnt3(), Pnt3(1, 0, 0));
    qorb::C3DLine otherLayer = LineOnFace(22, qorb::C3DLine::kCuttingLine, 3, Pnt3(), Pnt3(1, 0, 0));
    otherDart.SetInterClineId(20);
    otherLayer.SetInterClineId(20);
    crossings.AddCLine(otherDart);
    crossings.AddCLine(otherLayer);
    EXPECT_FALSE(E().IsCrossedOnLayer(crossings, dart));
    qorb::C3DLine cut = LineOnFace(23, qorb::C3DLine::kCuttingLine, 2, Pnt3(), Pnt3(1, 0, 0));
    cut.SetInterClineId(20);
    crossings.AddCLine(cut);
    EXPECT_TRUE(E().IsCrossedOnLayer(crossings, dart));
    EXPECT_FALSE(E().IsCrossedOnLayer(crossings, cut));  // not a dart

    // A piece's line leads to the design line it was made from; tuck lines and far lines do not.
    qorb::CToyMesh piece;
    qorb::C3DLine near = LineOnFace(0, qorb::C3DLine::kCuttingLine, 1, Pnt3(0, 0, 0), Pnt3(10, 0, 0));
    near.SetFatherId(13);
    qorb::C3DLine tuck = LineOnFace(1, qorb::C3DLine::kTuck, 1, Pnt3(0, 1, 0), Pnt3(10, 1, 0));
    tuck.SetFatherId(12);
    piece.Get3DCline().AddCLine(tuck);
    piece.Get3DCline().AddCLine(near);
    EXPECT_EQ(E().FindNearestPieceCLine(piece, Pnt3(5, 1.5, 0), 5), 3);
    EXPECT_EQ(E().FindNearestPieceCLine(piece, Pnt3(5, 9, 0), 5), -1);
    piece.Get3DCline().GetCLine(1).SetFatherId(99);
    EXPECT_EQ(E().FindNearestPieceCLine(piece, Pnt3(5, 1.5, 0), 5), -1);

    // A line end near a point, by 1/400 of the view's half width.
    const double tol = w.view->GetViewSize() / 400;
    const Pnt3* end = E().FindCtrlPtNear(Pnt3(-60 + 0.5 * tol, -20, 0));
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(IsSamePnt3(*end, Pnt3(-60, -20, 0)));
    EXPECT_EQ(E().FindCtrlPtNear(Pnt3(-60 + 1.5 * tol, -20, 0)), nullptr);
    EXPECT_FALSE(IsSamePnt3(Pnt3(1, 2, 3), Pnt3(1, 2, std::nextafter(3.0, 4.0))));
}

TEST_F(Picking, RepeatedSplinesAndNeighboursOfPickedPoints) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-100, -100, 200, 0), Frame2()});
    Open(m);
    Model()->AddA3DSpline(SplineOnFace({{-80, -20, 0}, {-50, -40, 0}, {-20, -60, 0}}, 1, false));
    // Six points round a ring, closed.
    Model()->AddA3DSpline(SplineOnFace({{-60, -60, 0}, {-50, -70, 0}, {-40, -70, 0}, {-30, -60, 0}, {-40, -50, 0},
                                        {-50, -50, 0}},
                                       1, true));
    auto list = [](std::initializer_list<Pnt3> pts, qorb::cvector<Pnt3>& p, qorb::cvector<int>& f) {
        p.clear();
        f.clear();
        for (const Pnt3& q : pts) {
            p.push_back(q);
            f.push_back(0);
        }
    };
    qorb::cvector<Pnt3> pts;
    qorb::cvector<int> faces;
    list({{-80, -20, 0}, {-50, -40, 0}, {-20, -60, 0}}, pts, faces);
    EXPECT_FALSE(E().CheckSplinePointsOnScreen(pts, faces, 1, false));
    EXPECT_TRUE(E().CheckSplinePointsOnScreen(pts, faces, 2, false));  // another layer
    faces.pop_back();
    EXPECT_FALSE(E().CheckSplinePointsOnScreen(pts, faces, 2, false));  // lists of different length
    // One point elsewhere: its pick finds nothing, so the spline is not repeated.
    list({{-80, -20, 0}, {-50, -40, 0}, {-20, -20, 0}}, pts, faces);
    EXPECT_TRUE(E().CheckSplinePointsOnScreen(pts, faces, 1, false));
    // Closed: the last point, on the first, is dropped and only the closed ring is compared.
    list({{-80, -20, 0}, {-50, -40, 0}, {-80, -20, 0}}, pts, faces);
    EXPECT_TRUE(E().CheckSplinePointsOnScreen(pts, faces, 1, false));
    list({{-60, -60, 0}, {-50, -70, 0}, {-40, -70, 0}, {-30, -60, 0}, {-40, -50, 0}, {-50, -50, 0}, {-60, -60, 0}},
         pts, faces);
    EXPECT_FALSE(E().CheckSplinePointsOnScreen(pts, faces, 1, false));
    EXPECT_TRUE(E().CheckSplinePointsOnScreen(pts, faces, 1, true));  // kept: seven points, open

    // Moving a picked point onto its neighbour: points 0 and 5 of the closed ring are neighbours.
    Model()->GetCutLine().AddCLine(LineOnFace(0, qorb::C3DLine::kCuttingLine, 1, Pnt3(-90, -5, 0), Pnt3(-10, -85, 0)));
    const int firstCtrlId = 2 * 1 + 3;  // after one line's ends and spline 0's three points
    E().m_selCtrlPtIds.clear();
    E().m_selCtrlPtIds.push_back(firstCtrlId);
    const CPoint p5 = Screen(Pnt3(-50, -50, 0)), p1 = Screen(Pnt3(-50, -70, 0)), p3 = Screen(Pnt3(-30, -60, 0));
    EXPECT_TRUE(E().PickCtrlPointForMove(p5.x, p5.y));
    EXPECT_TRUE(E().PickCtrlPointForMove(p1.x, p1.y));
    EXPECT_FALSE(E().PickCtrlPointForMove(p3.x, p3.y));
    // A line's picked start: near when the cursor reaches its end.
    E().m_selCtrlPtIds.clear();
    E().m_selCtrlPtIds.push_back(0);
    const CPoint lineEnd = Screen(Pnt3(-10, -85, 0)), lineStart = Screen(Pnt3(-90, -5, 0));
    EXPECT_TRUE(E().PickCtrlPointForMove(lineEnd.x + 3, lineEnd.y));
    EXPECT_FALSE(E().PickCtrlPointForMove(lineStart.x, lineStart.y));
}

TEST_F(Picking, PointsOnALineStayInsideItsVisibleStretches) {
    qorb::ZBaseMesh m;
    // Face 0 faces the viewer, face 1 (upper right, behind) turns away.
    AddFlatFaces(m, {Front(-100, -100, 200, 0), Back(20, 20, 60, -10), Frame2()});
    Open(m);
    const qorb::ZBaseMesh& mesh = Model()->Get3DMesh();
    // Start at x = -80, an edge point at -40, one at -39.5 (a stretch 0.5 long), end at 0; all on
    // face 0 but the last stretch, given face 1.
    qorb::C3DLine line = LineOnFace(0, qorb::C3DLine::kBoundary, -1, Pnt3(-80, -50, 0), Pnt3(40, 40, -10));
    line.ipts.push_back(Pnt3(-40, -50, 0));
    line.ipts.push_back(Pnt3(-39.5, -50, 0));
    line.ipts.push_back(Pnt3(30, 30, -10));
    line.ifs.push_back(0);
    line.ifs.push_back(0);
    line.ifs.push_back(1);
    line.cf[1] = 1;
    qorb::cvector<qorb::_LineSegment> segs;
    qorb::cvector<int> faces;
    E().CollectVisibleSegments(mesh, CPoint(), line, segs, faces);
    // The stretch from (-39.5, -50) to (30, 30) has one visible end; the last has none.
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[2].end.x, 30);
    EXPECT_EQ(std::vector<int>(faces.begin(), faces.end()), (std::vector<int>{0, 0, 0}));

    Pnt3 out;
    // Inside a long stretch: the cursor's foot.
    ASSERT_TRUE(E().PickPointOnCLine(mesh, Screen(Pnt3(-60, -49, 0)), line, 10, out));
    EXPECT_NEAR(out.y, -50, 1e-9);
    EXPECT_NEAR(out.x, -60, 1.0);
    // Beyond the start: 1% of the stretch's 40 inside it.
    ASSERT_TRUE(E().PickPointOnCLine(mesh, Screen(Pnt3(-81, -50, 0)), line, 10, out));
    EXPECT_NEAR(out.x, -79.6, 1e-9);
    EXPECT_NEAR(out.y, -50, 1e-9);
    // On the 0.5 stretch every candidate keeps 0.02 from the ends.
    ASSERT_TRUE(E().PickPointOnCLine(mesh, Screen(Pnt3(-39.75, -50, 0)), line, 10, out));
    EXPECT_NEAR(out.y, -50, 1e-9);
    EXPECT_TRUE(std::fabs(out.x + 40) >= 0.02 - 1e-12 && std::fabs(out.x + 39.5) >= 0.02 - 1e-12) << out.x;
    // Nothing of the line under the cursor.
    EXPECT_FALSE(E().PickPointOnCLine(mesh, Screen(Pnt3(-60, -20, 0)), line, 10, out));
}

TEST_F(Picking, TheFixedPickFlagLooksAtFiveByFivePixels) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-60, -60, 40, 0), Frame1(), Frame2()});
    Open(m);
    // A pixel left of the face's left edge.
    const CPoint edge = Screen(Pnt3(-60, -50, 0));
    const CPoint off(edge.x - 1, edge.y);
    EXPECT_EQ(E().PickModelFace(off, true, 0.001), -1);
    w.view->SetFixedPick(true);
    EXPECT_EQ(E().PickModelFace(off, true, 0.001), 0);
    // A point 4 pixels off the cursor is within a 10-pixel pick but not within the fixed 5.
    qorb::cvector<Pnt3> pts;
    qorb::cvector<int> faces;
    pts.push_back(Pnt3(-50, -50, 0));
    faces.push_back(0);
    const CPoint at = Screen(pts[0]);
    int hit = -1;
    EXPECT_EQ(E().PickSurfacePoint(CPoint(at.x + 4, at.y), pts, faces, hit), -1);
    w.view->SetFixedPick(false);
    EXPECT_EQ(E().PickSurfacePoint(CPoint(at.x + 4, at.y), pts, faces, hit), 0);
}

TEST_F(Picking, FacesAroundTheCursorFaceTheViewerAndHangTogether) {
    qorb::ZBaseMesh m;
    // A front square of two faces, a front face 20 behind it, and a face turned away in front.
    AddFlatFaces(m, {Front(-60, -60, 40, 0), {Pnt3(-20, -60, 0), Pnt3(-20, -20, 0), Pnt3(-60, -20, 0)},
                     Front(-60, -60, 40, -20), Back(30, 30, 40, 10), Frame1(), Frame2()});
    Open(m);
    const qorb::ZBaseMesh& mesh = Model()->Get3DMesh();
    qorb::cvector<int> out;
    E().m_pickedFacesValid = false;
    ASSERT_TRUE(E().PickFacesAroundCursor(Screen(Pnt3(-50, -50, 0)).x, Screen(Pnt3(-50, -50, 0)).y, mesh, out));
    // The face behind is hit too but lies apart from the nearest one.
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), std::vector<int>{0});
    EXPECT_TRUE(E().m_pickedFacesValid);
    EXPECT_EQ(std::vector<int>(E().m_pickedFaces.begin(), E().m_pickedFaces.end()), std::vector<int>{0});
    // On the diagonal of the square, whose halves share no vertex: the second half joins through the
    // edge they have in common.
    const CPoint diag = Screen(Pnt3(-40, -40, 0));
    ASSERT_TRUE(E().PickFacesAroundCursor(diag.x, diag.y, mesh, out));
    std::vector<int> got(out.begin(), out.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{0, 1}));
    // Over the face turned away: nothing.
    const CPoint away = Screen(Pnt3(35, 35, 10));
    EXPECT_FALSE(E().PickFacesAroundCursor(away.x, away.y, mesh, out));
    EXPECT_TRUE(out.empty());
}

TEST_F(Picking, CutLinesUnderTheCursorByLayerKindAndSide) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-100, -100, 200, 0), Back(20, 20, 60, -10), Frame2()});
    Open(m);
    Model()->SetCurLayerId(1);
    qorb::CSeamLine& net = Model()->GetCutLine();
    // 0: layer 1 along y = -50; 1: layer 2 crossing it; 2: a boundary line along y = -60;
    // 3: layer 1, a symmetry line through the same crossing; 4: on the face turned away.
    net.AddCLine(LineOnFace(10, qorb::C3DLine::kCuttingLine, 1, Pnt3(-90, -50, 0), Pnt3(-10, -50, 0)));
    net.AddCLine(LineOnFace(11, qorb::C3DLine::kCuttingLine, 2, Pnt3(-50, -90, 0), Pnt3(-50, -10, 0)));
    net.AddCLine(LineOnFace(12, qorb::C3DLine::kBoundary, 1, Pnt3(-90, -60, 0), Pnt3(-10, -60, 0)));
    qorb::C3DLine sym = LineOnFace(13, qorb::C3DLine::kCuttingLine, 1, Pnt3(-90, -10, 0), Pnt3(-10, -90, 0));
    sym.SetSymLine(true);
    net.AddCLine(sym);
    qorb::C3DLine back = LineOnFace(14, qorb::C3DLine::kCuttingLine, 1, Pnt3(30, 30, -10), Pnt3(40, 40, -10));
    back.cf[0] = back.cf[1] = 1;
    net.AddCLine(back);
    auto lines = [&](const Pnt3& p, bool boundary) {
        qorb::cvector<int> out;
        const CPoint at = Screen(p);
        E().PickCLines(at.x, at.y, out, boundary);
        return std::vector<int>(out.begin(), out.end());
    };
    const Pnt3 crossing(-50, -50, 0);
    EXPECT_EQ(lines(crossing, false), (std::vector<int>{0, 1, 3}));  // feature lines shown: every layer
    Model()->SetShowFeatureLine(false);
    EXPECT_EQ(lines(crossing, false), (std::vector<int>{0, 3}));
    EXPECT_EQ(lines(Pnt3(-30, -60, 0), false), std::vector<int>{});
    EXPECT_EQ(lines(Pnt3(-30, -60, 0), true), std::vector<int>{2});
    EXPECT_EQ(lines(Pnt3(35, 35, -10), true), std::vector<int>{});  // behind: never
    // The boundary picker takes only the boundary line, from the cache of this cursor position.
    const CPoint onBoundary = Screen(Pnt3(-30, -60, 0));
    E().m_pickedFacesValid = false;
    EXPECT_EQ(E().PickCLineSegment(onBoundary.x, onBoundary.y), 2);
    EXPECT_EQ(E().PickCLineSegment(Screen(crossing).x, Screen(crossing).y), -1);
    // The preferred line: the symmetry line at the crossing, the first line elsewhere, the line
    // whose end is under the cursor before both.
    const CPoint c = Screen(crossing);
    EXPECT_EQ(E().PickCLineEndPoint(c.x, c.y), 3);
    net.GetCLine(3).SetSymLine(false);
    EXPECT_EQ(E().PickCLineEndPoint(c.x, c.y), 0);
    net.GetCLine(3).cpt[1] = Pnt3(-48, -52, 0);
    EXPECT_EQ(E().PickCLineEndPoint(c.x, c.y), 3);
    EXPECT_EQ(E().PickCLineEndPoint(onBoundary.x, onBoundary.y), -1);
}

TEST_F(Picking, PencilLinesDivisionPointsAndNotchesOnPieceLines) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-100, -100, 200, 0), Frame2()});
    auto* piece = new qorb::CToyMesh;
    piece->GetDataFromZBaseMesh(m);
    Open(m, {piece});
    // Pencil lines: one under the cursor; two there at one depth are a tie.
    qorb::CFreehandLine pencil;
    pencil.pts3D.push_back(Pnt3(-80, -50, 0));
    pencil.pts3D.push_back(Pnt3(-20, -50, 0));
    piece->m_PencilLines.push_back(pencil);
    const CPoint on = Screen(Pnt3(-50, -50, 0));
    EXPECT_EQ(E().PickFreehandLine(on.x, on.y, piece), 0);
    EXPECT_EQ(E().PickFreehandLine(Screen(Pnt3(-50, -20, 0)).x, Screen(Pnt3(-50, -20, 0)).y, piece), -1);
    piece->m_PencilLines.push_back(pencil);
    EXPECT_EQ(E().PickFreehandLine(on.x, on.y, piece), -1);
    piece->m_PencilLines.pop_back();
    w.doc.State().m_bShowPencil = false;
    EXPECT_EQ(E().PickFreehandLine(on.x, on.y, piece), -1);

    // Division points of a fit spline: none below two divisions.
    qorb::C3DSpline s = SplineOnFace({{-80, -80, 0}, {-20, -80, 0}}, 0, false);
    s.m_nDivCount = 1;
    s.m_DivPts.push_back(Pnt3(-50, -80, 0));
    Model()->AddA3DSpline(s);
    Pnt3 pt;
    int face = 7, kind = 7;
    const CPoint div = Screen(Pnt3(-50, -80, 0));
    EXPECT_FALSE(E().PickCLinePoint(Model()->Get3DMesh(), div.x, div.y, 0, 10, pt, face, kind));
    EXPECT_EQ(kind, 7);
    Model()->GetOneFitSpline(0).m_nDivCount = 2;
    ASSERT_TRUE(E().PickCLinePoint(Model()->Get3DMesh(), div.x + 2, div.y, 0, 10, pt, face, kind));
    EXPECT_TRUE(IsSamePnt3(pt, Pnt3(-50, -80, 0)));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(face, 0);

    // A piece line backed by a network line: the notch hover lands on it, or on its end.
    Model()->SetCurLayerId(-1);
    Model()->GetCutLine().AddCLine(LineOnFace(30, qorb::C3DLine::kBoundary, -1, Pnt3(-90, -30, 0), Pnt3(-10, -30, 0)));
    qorb::C3DLine seam = LineOnFace(0, qorb::C3DLine::kCuttingLine, -1, Pnt3(-90, -30, 0), Pnt3(-10, -30, 0));
    seam.SetFatherId(31);
    piece->Get3DCline().AddCLine(seam);
    int line = 7, p = 7;
    const CPoint mid = Screen(Pnt3(-50, -30, 0));
    EXPECT_EQ(E().PickPieceBoundaryCLine(mid.x, mid.y, 0, p), -1);  // its network line is gone
    EXPECT_EQ(p, 0);
    piece->Get3DCline().GetCLine(0).SetFatherId(30);
    EXPECT_EQ(E().PickPieceBoundaryCLine(mid.x, mid.y, 0, p), 0);
    bool mayPlace = false, found = false;
    ASSERT_TRUE(E().PickNotchOnBoundary(mid.x, mid.y + 1, line, mayPlace, pt, found));
    EXPECT_EQ(line, 0);
    EXPECT_TRUE(found);
    EXPECT_TRUE(mayPlace);
    EXPECT_NEAR(pt.y, -30, 1e-9);
    EXPECT_EQ(w.view->m_ptHoverMark, Screen(pt));
    const CPoint end = Screen(Pnt3(-10, -30, 0));
    ASSERT_TRUE(E().PickNotchOnBoundary(end.x - 1, end.y, line, mayPlace, pt, found));
    EXPECT_FALSE(mayPlace);
    EXPECT_TRUE(IsSamePnt3(pt, Pnt3(-10, -30, 0)));
    w.doc.State().m_bSnap = false;
    EXPECT_FALSE(E().PickNotchOnBoundary(mid.x, mid.y, line, mayPlace, pt, found));
    EXPECT_FALSE(found);
}

TEST_F(Picking, SnapsToCrossingsEndsAndInsideSegments) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-100, -100, 200, 0), Back(20, 20, 60, -10), Frame2()});
    Open(m);
    const qorb::ZBaseMesh& mesh = Model()->Get3DMesh();
    qorb::C3DLine line = LineOnFace(10, qorb::C3DLine::kCuttingLine, 0, Pnt3(-90, -30, 0), Pnt3(-10, -30, 0));
    for (double cx : {-50.0, -49.0}) {
        line.AddInterPt(Pnt3(cx, -30, 0));
        line.Setinterpinfid(0);
    }
    Pnt3 out;
    int face = 7, kind = 7;
    auto snap = [&](const qorb::C3DLine& l, const Pnt3& at) {
        const CPoint p = Screen(at);
        E().m_bSnapOnCrossing = false;
        return E().SnapToCLineOrVertex(mesh, p.x, p.y, l, E().m_pickDist, out, face, kind);
    };
    // The first crossing under the cursor, unless the first picked point sits on it.
    ASSERT_TRUE(snap(line, Pnt3(-49.5, -30, 0)));
    EXPECT_EQ(kind, 1);
    EXPECT_TRUE(IsSamePnt3(out, Pnt3(-50, -30, 0)));
    EXPECT_TRUE(E().m_bSnapOnCrossing);
    E().m_selCtrlPtIds.push_back(0);
    w.view->m_ptSelCtrlPt = Pnt3(-50, -30, 0.005);
    ASSERT_TRUE(snap(line, Pnt3(-49.5, -30, 0)));
    EXPECT_TRUE(IsSamePnt3(out, Pnt3(-49, -30, 0)));
    const CPoint c = Screen(Pnt3(-49.5, -30, 0));
    ASSERT_TRUE(E().SnapToCLine(mesh, c.x, c.y, line, E().m_pickDist, out, face));
    EXPECT_TRUE(IsSamePnt3(out, Pnt3(-50, -30, 0)));
    E().m_selCtrlPtIds.clear();
    // Past the end: the end, bitwise, while control points are shown; else a point 1% of the
    // 80-long line inside it.
    ASSERT_TRUE(snap(line, Pnt3(-9.7, -30.2, 0)));
    EXPECT_EQ(kind, 2);
    EXPECT_TRUE(IsSamePnt3(out, line.cpt[1]));
    EXPECT_FALSE(E().m_bSnapOnCrossing);
    w.view->m_bShowCtrlPoints = false;
    ASSERT_TRUE(snap(line, Pnt3(-9.7, -30.2, 0)));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(face, 0);
    EXPECT_NEAR(out.y, -30, 1e-12);
    EXPECT_NEAR(out.x, -10.8, 1e-9);

    // Feet beyond an end: 1% of a 5-long segment inside, 0.02 inside a 0.5-long one; a segment
    // shorter than 0.1 is never a target.
    struct Case {
        double from, to, cursor;
        bool ok;
        double expect;
    } cases[] = {{-60, -55, -54.6, true, -55.05}, {-55.5, -55, -54.6, true, -55.02}, {-55.05, -55, -54.9, false, 0}};
    for (const Case& k : cases) {
        const qorb::C3DLine l = LineOnFace(11, qorb::C3DLine::kCuttingLine, 0, Pnt3(k.from, -60, 0), Pnt3(k.to, -60, 0));
        EXPECT_EQ(snap(l, Pnt3(k.cursor, -60.2, 0)), k.ok) << k.from;
        if (k.ok) {
            EXPECT_EQ(kind, 0);
            EXPECT_NEAR(out.x, k.expect, 1e-9) << k.from;
            EXPECT_NEAR(out.y, -60, 1e-12);
        } else {
            EXPECT_EQ(kind, -1);
        }
    }
    // The cursor right on the line is no target; behind the model nothing is.
    const CPoint px = Screen(Pnt3(-40, -70, 0));
    Pnt3 under;
    E().GetPickedPointOnFace(under, px.x, px.y, 0);
    const qorb::C3DLine through =
        LineOnFace(12, qorb::C3DLine::kCuttingLine, 0, Pnt3(-80, under.y, 0), Pnt3(-10, under.y, 0));
    EXPECT_FALSE(E().SnapToCLineOrVertex(mesh, px.x, px.y, through, E().m_pickDist, out, face, kind));
    qorb::C3DLine behind = LineOnFace(13, qorb::C3DLine::kCuttingLine, 0, Pnt3(30, 30, -10), Pnt3(40, 40, -10));
    behind.cf[0] = behind.cf[1] = 1;
    EXPECT_FALSE(snap(behind, Pnt3(35, 35, -10)));
    w.view->m_bShowCtrlPoints = true;

    // Through the window: the line's point nearest the cursor.
    const CPoint near = Screen(Pnt3(-40, -28, 0));
    ASSERT_TRUE(E().MapCursorToCLine(mesh, near.x, near.y, line, out, face));
    EXPECT_EQ(face, 0);
    EXPECT_NEAR(out.y, -30, 1e-12);
    EXPECT_NEAR(out.x, -40, 0.5);
    EXPECT_FALSE(E().MapCursorToCLine(mesh, near.x, near.y, behind, out, face));
    EXPECT_EQ(face, -1);
}

TEST_F(Picking, PieceFaceOnASeamAndThePickedPointReference) {
    qorb::ZBaseMesh m;
    // Two faces meeting along x = 0 from (0, -50) to (0, 50).
    AddFlatFaces(m, {{Pnt3(-40, 0, 0), Pnt3(0, -50, 0), Pnt3(0, 50, 0)},
                     {Pnt3(0, -50, 0), Pnt3(40, 0, 0), Pnt3(0, 50, 0)}, Frame1(), Frame2()});
    qorb::CToyMesh piece;
    piece.GetDataFromZBaseMesh(m);
    qorb::C3DLine modelLine = LineOnFace(10, qorb::C3DLine::kCuttingLine, 0, Pnt3(0, -50, 0), Pnt3(0, 50, 0));
    const Pnt3 p(0, 10, 0);
    EXPECT_EQ(E().FindPieceFaceOnCLine(piece, modelLine, p, Pnt3(1, 10, 0)), -1);
    qorb::C3DLine left = modelLine, right = modelLine;
    left.SetFatherId(10);
    right.SetFatherId(10);
    right.cf[0] = right.cf[1] = 1;
    piece.Get3DCline().AddCLine(left);
    EXPECT_EQ(E().FindPieceFaceOnCLine(piece, modelLine, p, Pnt3(1, 10, 0)), 0);
    piece.Get3DCline().AddCLine(right);
    EXPECT_EQ(E().FindPieceFaceOnCLine(piece, modelLine, p, Pnt3(1, 10, 0)), 1);
    EXPECT_EQ(E().FindPieceFaceOnCLine(piece, modelLine, p, Pnt3(-1, 10, 0)), 0);
    EXPECT_EQ(E().FindPieceFaceOnCLine(piece, modelLine, p, p), 1);  // no side: the last found
    EXPECT_EQ(E().FindPieceFaceOnCLine(piece, modelLine, Pnt3(5, 10, 0), Pnt3(1, 10, 0)), -1);
    piece.Get3DCline().GetCLine(1).SetType(qorb::C3DLine::kDart);
    EXPECT_EQ(E().FindPieceFaceOnCLine(piece, modelLine, p, Pnt3(1, 10, 0)), -2);

    // The first picked id decides the reference: a line's end, a control point counted over the
    // splines in order; an id naming nothing keeps it.
    Open(m);
    for (int i = 0; i < 2; ++i)
        Model()->GetCutLine().AddCLine(LineOnFace(i, 0, 0, Pnt3(-10 * i, 0, 0), Pnt3(-10 * i, 20, 0)));
    Model()->AddA3DSpline(SplineOnFace({{1, 1, 0}, {2, 2, 0}}, 0, false));
    Model()->AddA3DSpline(SplineOnFace({{3, 3, 0}, {4, 4, 0}, {5, 5, 0}}, 0, false));
    struct Case {
        int id;
        Pnt3 expect;
    } cases[] = {{3, {-10, 20, 0}}, {2, {-10, 0, 0}}, {6, {3, 3, 0}}, {8, {5, 5, 0}}, {9, {5, 5, 0}}};
    for (const Case& c : cases) {
        E().m_selCtrlPtIds.clear();
        E().m_selCtrlPtIds.push_back(c.id);
        E().m_selCtrlPtIds.push_back(0);
        w.view->UpdatePickedCtrlPtRef();
        EXPECT_TRUE(IsSamePnt3(w.view->m_ptSelCtrlPt, c.expect)) << c.id;
    }
}

TEST_F(Picking, ControlPointsUnderTheCursorAndTheLineSelectionClick) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-100, -100, 200, 0), Frame2()});
    Open(m);
    qorb::cvector<bool> shown;
    shown.push_back(true);
    Model()->SetIsLayerShowArray(&shown);
    Model()->SetCurLayerId(0);
    qorb::CSeamLine& net = Model()->GetCutLine();
    // 0, 1: the two lines of spline 0; 2: a plain cut line; 3: a line of the feature layer.
    net.AddCLine(LineOnFace(10, qorb::C3DLine::kFitSpline, 0, Pnt3(-80, -50, 0), Pnt3(-50, -50, 0)));
    net.AddCLine(LineOnFace(11, qorb::C3DLine::kFitSpline, 0, Pnt3(-50, -50, 0), Pnt3(-20, -50, 0)));
    net.AddCLine(LineOnFace(12, qorb::C3DLine::kCuttingLine, 0, Pnt3(-70, -30, 0), Pnt3(-70, -10, 0)));
    net.AddCLine(LineOnFace(13, qorb::C3DLine::kCuttingLine, -1, Pnt3(-90, -95, 0), Pnt3(-10, -95, 0)));
    Model()->AddA3DSpline(SplineOnFace({{-80, -50, 0}, {-50, -50, 0}, {-20, -50, 0}}, 0, false, {10, 11}));
    // Spline 1 starts where spline 2 ends, 2 from the start of line 2.
    Model()->AddA3DSpline(SplineOnFace({{-68, -30, 0}, {-90, -40, 0}}, 0, false));
    Model()->AddA3DSpline(SplineOnFace({{-90, -80, 0}, {-68, -30, 0}}, 0, false));
    auto ids = [](const qorb::cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); };
    qorb::cvector<int> out;
    const CPoint spot = Screen(Pnt3(-68, -30, 0));
    // Ids: line ends 0..7, spline 0 from 8, spline 1 from 11, spline 2 from 13. The spline lines'
    // ends and the feature line's are not drawn. A pick 20 pixels wide reaches the line's start.
    E().m_pickDist = 20;
    ASSERT_TRUE(E().PickSplineCtrlPoint(spot.x, spot.y, out, false));
    EXPECT_EQ(ids(out), (std::vector<int>{4, 11, 14}));
    ASSERT_TRUE(E().PickSplineCtrlPoint(spot.x, spot.y, out, true));
    EXPECT_EQ(ids(out), (std::vector<int>{11, 14}));
    E().m_pickDist = 10;
    ASSERT_TRUE(E().PickCtrlPointAt3DPoint(Pnt3(-50, -50, 0), out, true));
    EXPECT_EQ(ids(out), std::vector<int>{9});

    // Picked points on the selected lines.
    E().m_selCLines.clear();
    E().m_selCLines.push_back(2);
    for (int id : {4, 9, 5}) E().m_selCtrlPtIds.push_back(id);
    E().KeepCtrlPtsOnSelLines();
    EXPECT_EQ(ids(E().m_selCtrlPtIds), (std::vector<int>{4, 5}));
    E().m_selCLines[0] = 0;
    E().m_selCtrlPtIds.push_back(9);
    E().KeepCtrlPtsOnSelLines();
    EXPECT_EQ(ids(E().m_selCtrlPtIds), std::vector<int>{9});
    E().m_selCLines.clear();
    E().KeepCtrlPtsOnSelLines();
    EXPECT_EQ(ids(E().m_selCtrlPtIds), std::vector<int>{9});

    // A click on a spline's line selects the spline and all its lines; Shift adds to that.
    int line = -7, spline = -7;
    E().m_selCtrlPtIds.clear();
    const CPoint onSpline = Screen(Pnt3(-65, -50, 0)), onPlain = Screen(Pnt3(-70, -20, 0));
    E().ToggleCLineSelection(onSpline.x, onSpline.y, line, spline);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(spline, 0);
    EXPECT_EQ(ids(E().m_selCLines), (std::vector<int>{0, 1}));
    EXPECT_EQ(ids(E().m_selSplines), std::vector<int>{0});
    {
        platform::ScopedKeyDown shift(VK_SHIFT);
        E().ToggleCLineSelection(onPlain.x, onPlain.y, line, spline);
    }
    EXPECT_EQ(line, 2);
    EXPECT_EQ(spline, -1);
    EXPECT_EQ(ids(E().m_selCLines), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(ids(E().m_selSplines), std::vector<int>{0});
    // With points picked, only the lines next to them: the middle point of spline 0 touches both
    // its lines, the start of line 2 none of them.
    E().m_selCtrlPtIds.push_back(4);
    E().ToggleCLineSelection(onSpline.x, onSpline.y, line, spline);
    EXPECT_TRUE(E().m_selCLines.empty());
    E().m_selCtrlPtIds[0] = 9;
    E().ToggleCLineSelection(onSpline.x, onSpline.y, line, spline);
    EXPECT_EQ(ids(E().m_selCLines), (std::vector<int>{0, 1}));
    // On nothing: the selection goes, and so do picked ends of feature-layer lines.
    E().m_selCtrlPtIds.clear();
    for (int id : {4, 6, 9}) E().m_selCtrlPtIds.push_back(id);
    const CPoint empty = Screen(Pnt3(-20, -80, 0));
    E().ToggleCLineSelection(empty.x, empty.y, line, spline);
    EXPECT_EQ(line, -1);
    EXPECT_EQ(spline, -1);
    EXPECT_TRUE(E().m_selCLines.empty());
    EXPECT_TRUE(E().m_selSplines.empty());
    EXPECT_EQ(ids(E().m_selCtrlPtIds), (std::vector<int>{4, 9}));
}

TEST_F(Picking, NotchPickGivesTheGroupOnlyForAGroupThatLiesTogether) {
    qorb::ZBaseMesh m;
    AddFlatFaces(m, {Front(-100, -100, 200, 0), Frame2()});
    auto* piece = new qorb::CToyMesh;
    piece->GetDataFromZBaseMesh(m);
    // A notch whose first corner is (x, y), the others 4 away along x and y (towards -x and -y for a
    // negative sign), by weights on face 0, whose corners are (-100,-100), (100,-100), (-100,100).
    auto notchAt = [](double x, double y, double sign, int mark, int group) {
        qorb::CNotch3D n;
        const double d[3][2] = {{0, 0}, {4 * sign, 0}, {0, 4 * sign}};
        for (int k = 0; k < 3; ++k) {
            const double b1 = (x + d[k][0] + 100) / 200, b2 = (y + d[k][1] + 100) / 200;
            n.faces[k] = 0;
            n.bary[k] = Pnt3(1 - b1 - b2, b1, b2);
        }
        n.markId = mark;
        n.groupId = group;
        return n;
    };
    piece->m_Notch3D.push_back(notchAt(-52, -52, 1, 5, 9));
    piece->m_Notch3D.push_back(notchAt(-51.5, -52, -1, 6, 9));
    Open(m, {piece});
    const CPoint at = Screen(Pnt3(-50.5, -50.5, 0));
    EXPECT_EQ(E().SelectPatchFaces(at.x, at.y), 5);
    EXPECT_FALSE(w.view->m_bNotchGroupSelected);
    {
        platform::ScopedKeyDown shift(VK_SHIFT);
        EXPECT_EQ(E().SelectPatchFaces(at.x, at.y), 9);
        EXPECT_TRUE(w.view->m_bNotchGroupSelected);
        w.doc.GetUnwrappedMesh(0)->m_Notch3D[1] = notchAt(-30, -50, 1, 6, 9);
        EXPECT_EQ(E().SelectPatchFaces(at.x, at.y), 5);
        EXPECT_FALSE(w.view->m_bNotchGroupSelected);
    }
    EXPECT_EQ(E().SelectPatchFaces(Screen(Pnt3(-20, -80, 0)).x, Screen(Pnt3(-20, -80, 0)).y), -1);
}

// Moving, scaling and rotating one part of CGAL's demo mesh of three separate parts with real Qt
// clicks and drags: exactly the vertices of the faces of the part that CGAL's connected_components
// gives move, rotations agree with Eigen's AngleAxisd, and the code-49 undo gives every vertex back
// bitwise. The gizmos are checked by their pixels.
#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qorb/Stream.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/view3d/tests/FrameCapture.h"

using corvane::testing::DemoKernel;
using corvane::testing::DemoMesh;
using qorb::C3DLine;
using qorb::Pnt3;

namespace {

using FaceIndex = DemoMesh::Face_index;

class ModelTransform : public linetest::LineMaking {
protected:
    void SetUp() override {}
    // Opens the demo mesh; part[v] is CGAL's component of each vertex.
    bool Load() {
        qorb::CToyMesh mesh;
        if (!ReadCgalDemoToyMesh(home.path(), "blobby_3cc.off", 300, sm, mesh) ||
            mesh.GetFSize() != int(sm.number_of_faces()))
            return false;
        Open(mesh);
        // The pane the frame made active, as a click on it makes it.
        w.view->OnActivateView(TRUE, w.view, nullptr);
        auto label = sm.add_property_map<FaceIndex, std::size_t>("f:cc", 0).first;
        if (CGAL::Polygon_mesh_processing::connected_components(sm, label) != 3) return false;
        faceLabel.clear();
        for (auto f : sm.faces()) faceLabel.push_back(int(label[f]));
        return true;
    }
    std::vector<Pnt3> Vertices() {
        std::vector<Pnt3> out;
        for (const qorb::ZVert& v : Model()->Get3DMesh().m_vertices) out.push_back(v.Co3d());
        return out;
    }
    // The vertices of the faces of one CGAL component, and the mean of those faces' corners.
    std::set<int> PartVertices(int part, Pnt3* centre = nullptr) {
        std::set<int> out;
        Pnt3 sum;
        int n = 0;
        const qorb::CToyMesh& m = Model()->Get3DMesh();
        for (int f = 0; f < m.GetFSize(); ++f) {
            if (faceLabel[size_t(f)] != part) continue;
            for (int k = 0; k < 3; ++k) {
                out.insert(m.GetF(f).p(k));
                sum += m.GetV(m.GetF(f).p(k)).Co3d();
                ++n;
            }
        }
        if (centre) *centre = sum / double(n);
        return out;
    }
    // A window point on each component (the first found scanning the window), -1 x where none.
    std::vector<CPoint> PointPerPart() {
        std::vector<CPoint> out(3, CPoint(-1, -1));
        const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
        for (int y = 30; y < H - 30; y += 17)
            for (int x = 30; x < W - 30; x += 17) {
                const int f = E().PickModelFace(CPoint(x, y), true, 0.001);
                if (f >= 0 && out[size_t(faceLabel[size_t(f)])].x < 0) out[size_t(faceLabel[size_t(f)])] = CPoint(x, y);
            }
        return out;
    }
    // Window points on one component, scanning the window in steps of 5 pixels.
    std::vector<CPoint> PointsOnPart(int part) {
        std::vector<CPoint> out;
        const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
        for (int y = 30; y < H - 30; y += 5)
            for (int x = 30; x < W - 30; x += 5) {
                const int f = E().PickModelFace(CPoint(x, y), true, 0.001);
                if (f >= 0 && faceLabel[size_t(f)] == part) out.push_back(CPoint(x, y));
            }
        return out;
    }
    // The surface point and face under a window point.
    int Surface(CPoint at, Pnt3& p) {
        const int f = E().PickModelFace(at, true, 0.001);
        if (f >= 0) E().GetPickedPointOnFace(p, at.x, at.y, f);
        return f;
    }
    // The CGAL component a line starts on.
    int PartOf(const C3DLine& l) { return faceLabel[size_t(l.Getcf(0))]; }
    // A real cursor passes over the point before the button goes down there.
    void Press(QPoint at) {
        Hover(at);
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton); }
    void DragTo(QPoint at) { w.Mouse(QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton); }
    void Release(QPoint at) { w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at); }
    void Hover(QPoint at) { w.Mouse(QEvent::MouseMove, Qt::NoButton, at); }
    // The window position of a model point, unrounded.
    void ScreenOf(const Pnt3& p, double& x, double& y) {
        CScreenProjection proj;
        double depth = 0;
        ASSERT_TRUE(proj.Capture(w.view) && proj.Project(p, x, y, depth));
    }
    // Model units per pixel of the front view.
    double Scale() { return 2 * w.view->GetViewSize() / w.view->GetGL().Width(); }

    // A straight line across a part, between two of its window points.
    void Straight(const std::vector<CPoint>& pts) {
        Pnt3 p0, p1;
        const int f0 = Surface(pts[pts.size() / 4], p0);
        int f1 = Surface(pts[3 * pts.size() / 4], p1);
        ASSERT_GE(f0, 0);
        ASSERT_GE(f1, 0);
        ASSERT_TRUE(E().CreateStraightCLine(f0, p0, f1, p1, p1, 0, w.doc.GetCurLayerId(), false, Pnt3()));
    }
    // An open fit spline through three of a part's window points.
    void Spline(const std::vector<CPoint>& pts) {
        qorb::cvector<Pnt3> points;
        qorb::cvector<int> faces;
        for (size_t k : {pts.size() / 5, pts.size() / 2, 4 * pts.size() / 5}) {
            Pnt3 p;
            const int f = Surface(pts[k], p);
            ASSERT_GE(f, 0);
            points.push_back(p);
            faces.push_back(f);
        }
        ASSERT_TRUE(E().AddSplineFromPoints(points, faces, -1, false, true));
    }
    // The model's one piece entry, given an id that the notch backups find it by.
    qorb::CToyMesh& NotchHolder() {
        qorb::CToyMesh& piece = *Model()->GetUnwrappedMesh(0);
        piece.m_MeshId = 10;
        return piece;
    }
    // A notch on the line with the id, its numbers not round so that a copy shows.
    void NotchOn(int clineId, int markId) {
        qorb::CNotch3D n;
        n.clineId = clineId;
        n.markId = n.groupId = markId;
        for (int k = 0; k < 3; ++k) {
            n.faces[k] = k;
            n.uvw[k] = Pnt3(1.0 / 3 + k, 2.0 / 7, 0.1 * markId);
            n.bary[k] = Pnt3(0.2, 0.3, 0.5);
        }
        n.ratio = 1.0 / 9;
        NotchHolder().m_Notch3D.push_back(n);
    }
    // The notches as their writer puts them.
    std::string Notches() {
        qorb::CmemStream s;
        for (const qorb::CNotch3D& n : NotchHolder().m_Notch3D) n.SaveV100(s);
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }

    DemoMesh sm;
    std::vector<int> faceLabel;
};

// Only the part's vertices changed, each by f; every other vertex is the same bitwise.
template <class F>
void ExpectOnlyPartMoved(const std::vector<Pnt3>& before, const std::vector<Pnt3>& after, const std::set<int>& part,
                         F expected, double tol) {
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        if (part.count(int(i))) {
            const Pnt3 e = expected(before[i]);
            ASSERT_LT((after[i] - e).GetLength(), tol) << "vertex " << i;
        } else {
            ASSERT_EQ(std::memcmp(&before[i], &after[i], sizeof(Pnt3)), 0) << "vertex " << i;
        }
    }
}

void ExpectBitwise(const std::vector<Pnt3>& a, const std::vector<Pnt3>& b) {
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Pnt3)), 0);
}

TEST_F(ModelTransform, MovesScalesAndRotatesOnlyThePartUnderTheClick) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    ASSERT_TRUE(Load());
    const std::vector<CPoint> at = PointPerPart();
    int parts = 0;
    for (int part = 0; part < 3; ++part) {
        if (at[size_t(part)].x < 0) continue;
        ++parts;
        const QPoint p(at[size_t(part)].x, at[size_t(part)].y);
        const std::vector<Pnt3> original = Vertices();
        Pnt3 c;
        const std::set<int> verts = PartVertices(part, &c);
        const int undoBefore = E().m_undo.CanUndo() ? 1 : 0;

        // The command twice leaves the tool.
        w.view->OnModelMove();
        w.view->OnModelMove();
        EXPECT_EQ(w.view->m_nToolMode, TOOL_NONE);
        // Move: the first click chooses the part and records nothing; a free drag moves it in the screen plane.
        w.view->OnModelMove();
        ASSERT_EQ(w.view->m_nToolMode, TOOL_MODEL_MOVE);
        Press(p);
        Release(p);
        ASSERT_TRUE(w.view->m_bTransformTarget);
        EXPECT_LT((w.view->m_TransformCenter - c).GetLength(), 1e-8 * 300);
        EXPECT_EQ(E().m_undo.CanUndo() ? 1 : 0, undoBefore);
        ExpectBitwise(original, Vertices());
        Press(p);
        DragTo(p + QPoint(7, -5));
        Release(p + QPoint(7, -5));
        const double s = Scale();
        const Pnt3 t(7 * s, 5 * s, 0);
        ExpectOnlyPartMoved(original, Vertices(), verts, [&](const Pnt3& q) { return q + t; }, 1e-8 * 300);
        ASSERT_TRUE(E().m_undo.CanUndo());
        w.view->UnDo();
        ExpectBitwise(original, Vertices());

        // Scale: dragging right or up enlarges uniformly about the centre, left or down shrinks.
        for (const auto& [drag, sign] : {std::pair{QPoint(6, 0), 1}, std::pair{QPoint(0, -6), 1},
                                         std::pair{QPoint(-6, 0), -1}, std::pair{QPoint(0, 6), -1}}) {
            SCOPED_TRACE(testing::Message() << drag.x() << "," << drag.y());
            w.view->OnModelScale();
            Press(p);
            Release(p);
            Press(p);
            DragTo(p + drag);
            Release(p + drag);
            const double k = 1 + sign * 6 * s / w.view->GetViewSize();
            ExpectOnlyPartMoved(original, Vertices(), verts, [&](const Pnt3& q) { return c + (q - c) * k; }, 1e-8 * 300);
            w.Click(Qt::RightButton, p);
            EXPECT_EQ(w.view->m_nToolMode, TOOL_NONE);
            EXPECT_FALSE(w.view->m_bTransformTarget);
            w.view->UnDo();
            ExpectBitwise(original, Vertices());
        }

        // Rotate about the view direction with the screen ring: one step turns by the angle the
        // cursor swept about the centre, as Eigen's AngleAxisd turns.
        w.view->OnModelRotate();
        Press(p);
        Release(p);
        double cx = 0, cy = 0;
        ScreenOf(c, cx, cy);
        const double ringPx = 1.2 * 150 * w.view->GetViewSize() / 700 / s;
        const QPoint r0(int(std::lround(cx + ringPx)), int(std::lround(cy)));
        Hover(r0);
        ASSERT_EQ(w.view->m_nGizmoHandle, 3);
        const QPoint r1(int(std::lround(cx + ringPx * std::cos(0.3))), int(std::lround(cy - ringPx * std::sin(0.3))));
        Press(r0);
        DragTo(r1);
        Release(r1);
        // Window y grows downwards and model y upwards; the view looks along -z.
        const double a0 = std::atan2(-(r0.y() - cy), r0.x() - cx), a1 = std::atan2(-(r1.y() - cy), r1.x() - cx);
        const Eigen::AngleAxisd turn(a1 - a0, Eigen::Vector3d(0, 0, 1));
        ExpectOnlyPartMoved(
            original, Vertices(), verts,
            [&](const Pnt3& q) {
                const Eigen::Vector3d v = turn * Eigen::Vector3d(q.x - c.x, q.y - c.y, q.z - c.z);
                return c + Pnt3(v.x(), v.y(), v.z());
            },
            1e-8 * 300);
        w.view->UnDo();
        ExpectBitwise(original, Vertices());
        w.Click(Qt::RightButton, p);
    }
    EXPECT_GE(parts, 2);
}

// The x handle dragged while the view looks almost along x: the part moves along x only, by at most
// ten times the cursor's displacement (the divisor's floor of 0.1).
TEST_F(ModelTransform, AxisSeenEndOnMovesAtMostTenTimesTheCursor) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    ASSERT_TRUE(Load());
    const std::vector<CPoint> at = PointPerPart();
    int part = 0;
    while (part < 3 && at[size_t(part)].x < 0) ++part;
    ASSERT_LT(part, 3);
    const QPoint p(at[size_t(part)].x, at[size_t(part)].y);
    w.view->OnModelMove();
    Press(p);
    Release(p);
    ASSERT_TRUE(w.view->m_bTransformTarget);
    const std::set<int> verts = PartVertices(part);
    // Turned until x is 0.03 rad from the view direction.
    w.view->GetGL().BeginScene();
    w.view->GetNavigationNode().Rotate(&w.view->GetNavigationNode(), Pnt3(0, 1, 0), M_PI / 2 - 0.03);
    w.view->GetGL().EndScene();
    w.view->SetViewDir();
    ASSERT_GT(std::fabs(w.view->GetViewDirection().x), 0.999);
    const std::vector<Pnt3> before = Vertices();
    Press(QPoint(300, 240));
    w.view->m_nGizmoHandle = 0;  // the x axis held, as a hover over it leaves it
    DragTo(QPoint(310, 240));
    Release(QPoint(310, 240));
    const std::vector<Pnt3> after = Vertices();
    const double cursor = 10 * Scale();
    double tx = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const Pnt3 dv = after[i] - before[i];
        if (!verts.count(int(i))) {
            ASSERT_EQ(std::memcmp(&before[i], &after[i], sizeof(Pnt3)), 0);
            continue;
        }
        EXPECT_EQ(dv.y, 0);
        EXPECT_EQ(dv.z, 0);
        tx = dv.x;
    }
    // The screen move has sin(0.03) of its length along x, divided by the floor 0.1, not by sin(0.03).
    EXPECT_NEAR(std::fabs(tx), cursor * std::sin(0.03) / 0.1, 1e-6 * cursor);
    EXPECT_LE(std::fabs(tx), 10 * cursor);
}

bool SamePoints(const qorb::cvector<Pnt3>& a, const qorb::cvector<Pnt3>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(&a[0], &b[0], a.size() * sizeof(Pnt3)) == 0);
}

// Lines on a scaled part are made again: new ids, on the scaled surface (CGAL's distance to the
// mesh), the lines of the other part left alone; one undo gives back every line with its id.
TEST_F(ModelTransform, ScaleRemakesThePartsLinesAndUndoGivesThemBack) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    ASSERT_TRUE(Load());
    std::vector<std::vector<CPoint>> on;
    for (int part = 0; part < 3; ++part) on.push_back(PointsOnPart(part));
    std::vector<int> parts;
    for (int part = 0; part < 3; ++part)
        if (on[size_t(part)].size() >= 40) parts.push_back(part);
    ASSERT_GE(parts.size(), 2u);
    const int A = parts[0], B = parts[1];
    // A straight line across each of the two parts, and a fit spline on the first.
    ASSERT_NO_FATAL_FAILURE(Straight(on[size_t(A)]));
    ASSERT_NO_FATAL_FAILURE(Straight(on[size_t(B)]));
    ASSERT_NO_FATAL_FAILURE(Spline(on[size_t(A)]));
    // A notch on the straight line of each part: the first goes with its remade line.
    ASSERT_GE(Model()->GetUnwrappedMeshSize(), 1);
    NotchOn(Net().GetCLine(0).id, 1);
    NotchOn(Net().GetCLine(1).id, 2);
    const std::string notches0 = Notches();
    const qorb::cvector<C3DLine> lines0 = Net().clines;
    const qorb::cvector<qorb::C3DSpline> splines0 = Model()->Get3DSplineArray();
    const std::vector<Pnt3> vertices0 = Vertices();
    std::set<int> oldIds;
    std::map<int, int> onA;  // lines per part before
    for (const C3DLine& l : lines0) {
        oldIds.insert(l.id);
        ++onA[PartOf(l)];
    }
    ASSERT_GE(onA[A], 2);
    ASSERT_GE(onA[B], 1);

    const QPoint p(on[size_t(A)][on[size_t(A)].size() / 2].x, on[size_t(A)][on[size_t(A)].size() / 2].y);
    w.view->OnModelScale();
    Press(p);
    Release(p);
    ASSERT_TRUE(w.view->m_bTransformTarget);
    Press(p);
    DragTo(p + QPoint(20, 0));
    DragTo(p + QPoint(40, 0));
    Release(p + QPoint(40, 0));
    ASSERT_FALSE(w.view->m_bRebuildLinesOnUp);

    // The other part's line is the same record; the first part's lines are new, as many as before.
    std::map<int, int> after;
    DemoMesh now;
    {
        const qorb::CToyMesh& m = Model()->Get3DMesh();
        std::vector<DemoMesh::Vertex_index> vs;
        for (int i = 0; i < m.GetVSize(); ++i) {
            const Pnt3& q = m.GetV(i).Co3d();
            vs.push_back(now.add_vertex(DemoKernel::Point_3(q.x, q.y, q.z)));
        }
        for (int f = 0; f < m.GetFSize(); ++f)
            now.add_face(vs[size_t(m.GetF(f).p(0))], vs[size_t(m.GetF(f).p(1))], vs[size_t(m.GetF(f).p(2))]);
    }
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<DemoKernel, CGAL::AABB_face_graph_triangle_primitive<DemoMesh>>>;
    Tree tree(faces(now).first, faces(now).second, now);
    for (const C3DLine& l : Net().clines) {
        const int part = PartOf(l);
        ++after[part];
        if (part == A) {
            EXPECT_FALSE(oldIds.count(l.id)) << "line " << l.id << " kept its id";
            ASSERT_GE(l.ipts.size(), 2u);
            for (const Pnt3& q : l.ipts)
                EXPECT_LT(std::sqrt(tree.squared_distance(DemoKernel::Point_3(q.x, q.y, q.z))), 1e-9 * 300);
        } else {
            const C3DLine* was = nullptr;
            for (const C3DLine& o : lines0)
                if (o.id == l.id) was = &o;
            ASSERT_NE(was, nullptr) << "line " << l.id << " of another part is new";
            // Recomputed from its faces' corners, which did not move: the same points to rounding.
            ASSERT_EQ(was->ipts.size(), l.ipts.size());
            for (unsigned k = 0; k < l.ipts.size(); ++k) EXPECT_LT((was->ipts[k] - l.ipts[k]).GetLength(), 1e-12 * 300);
        }
    }
    EXPECT_EQ(after, onA);
    ASSERT_EQ(NotchHolder().m_Notch3D.size(), 1u);
    EXPECT_EQ(NotchHolder().m_Notch3D[0].clineId, lines0[1].id);
    const std::string notches1 = Notches();
    ASSERT_EQ(Model()->Get3DSplineArray().size(), splines0.size());
    EXPECT_NE(Model()->Get3DSplineArray().back().GetID(), splines0.back().GetID());
    EXPECT_EQ(Model()->Get3DSplineArray().back().GetLayerIndex(), splines0.back().GetLayerIndex());
    // The remade lines lie on the scaled part, not where the old ones were.
    for (const C3DLine& l : Net().clines)
        if (PartOf(l) == A) {
            bool moved = false;
            for (const C3DLine& o : lines0) moved = moved || (o.Getcpt(0) - l.Getcpt(0)).GetLength() < 1e-9;
            EXPECT_FALSE(moved);
        }

    // One undo: the vertices bitwise, every line and spline back with its id and path.
    w.view->UnDo();
    ExpectBitwise(vertices0, Vertices());
    ASSERT_EQ(Net().GetCLineSize(), lines0.size());
    for (unsigned i = 0; i < lines0.size(); ++i) {
        EXPECT_EQ(Net().GetCLine(i).id, lines0[i].id);
        EXPECT_TRUE(SamePoints(Net().GetCLine(i).ipts, lines0[i].ipts)) << "line " << i;
    }
    ASSERT_EQ(Model()->Get3DSplineArray().size(), splines0.size());
    for (unsigned s = 0; s < splines0.size(); ++s)
        EXPECT_EQ(Model()->Get3DSplineArray()[s].GetID(), splines0[s].GetID());
    EXPECT_NE(Net().GetCLineById(lines0[0].id), nullptr);
    // The notch of the remade line is back, as it was.
    EXPECT_EQ(Notches(), notches0);
    // Redo puts the remade lines back.
    w.view->ReDo();
    EXPECT_EQ(Notches(), notches1);
    std::map<int, int> redone;
    for (const C3DLine& l : Net().clines) {
        ++redone[PartOf(l)];
        if (PartOf(l) == A) { EXPECT_FALSE(oldIds.count(l.id)); }
    }
    EXPECT_EQ(redone, onA);
    w.view->UnDo();

    // A move keeps the lines: they follow the faces with their ids.
    w.Click(Qt::RightButton, p);
    w.view->OnModelMove();
    Press(p);
    Release(p);
    Press(p);
    DragTo(p + QPoint(15, 4));
    Release(p + QPoint(15, 4));
    const std::vector<Pnt3> moved = Vertices();
    ASSERT_NE(std::memcmp(moved.data(), vertices0.data(), moved.size() * sizeof(Pnt3)), 0);
    ASSERT_EQ(Net().GetCLineSize(), lines0.size());
    for (unsigned i = 0; i < lines0.size(); ++i) EXPECT_EQ(Net().GetCLine(i).id, lines0[i].id);
}

// A rotation remakes the part's lines as a scale does: a straight line and a closed fit spline
// come back with new ids where the turned surface carried them, the spline still closed.
TEST_F(ModelTransform, ARotationRemakesThePartsLinesAndAClosedSplineStaysClosed) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    ASSERT_TRUE(Load());
    int A = -1;
    std::vector<CPoint> on;
    for (int part = 0; part < 3 && A < 0; ++part)
        if ((on = PointsOnPart(part)).size() >= 40) A = part;
    ASSERT_GE(A, 0);
    ASSERT_NO_FATAL_FAILURE(Straight(on));
    // The closed spline through four points round the middle of the part on the screen, the first
    // given again at the end.
    int x0 = 1 << 30, x1 = -x0, y0 = x0, y1 = -x0;
    for (const CPoint& q : on) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2, r = std::min(x1 - x0, y1 - y0) / 5;
    qorb::cvector<Pnt3> points;
    qorb::cvector<int> faces;
    for (const CPoint& at : {CPoint(mx + r, my), CPoint(mx, my - r), CPoint(mx - r, my), CPoint(mx, my + r)}) {
        Pnt3 q;
        const int f = Surface(at, q);
        ASSERT_GE(f, 0);
        ASSERT_EQ(faceLabel[size_t(f)], A);
        points.push_back(q);
        faces.push_back(f);
    }
    points.push_back(points[0]);
    faces.push_back(faces[0]);
    ASSERT_TRUE(E().AddSplineFromPoints(points, faces, -1, false, false));
    ASSERT_EQ(Model()->Get3DSplineArray().size(), 1u);
    const qorb::C3DSpline spline0 = Model()->Get3DSplineArray()[0];
    ASSERT_EQ(spline0.GetMode(), 4u);
    const qorb::cvector<C3DLine> lines0 = Net().clines;
    const std::vector<Pnt3> vertices0 = Vertices();
    std::set<int> oldIds;
    for (const C3DLine& l : lines0) oldIds.insert(l.id);

    // A turn with the screen ring about the part's centre.
    const QPoint p(on[on.size() / 2].x, on[on.size() / 2].y);
    w.view->OnModelRotate();
    Press(p);
    Release(p);
    ASSERT_TRUE(w.view->m_bTransformTarget);
    const Pnt3 c = w.view->m_TransformCenter;
    double cx = 0, cy = 0;
    ScreenOf(c, cx, cy);
    const double ringPx = 1.2 * 150 * w.view->GetViewSize() / 700 / Scale();
    const QPoint r0(int(std::lround(cx + ringPx)), int(std::lround(cy)));
    Hover(r0);
    ASSERT_EQ(w.view->m_nGizmoHandle, 3);
    const QPoint r1(int(std::lround(cx + ringPx * std::cos(0.4))), int(std::lround(cy - ringPx * std::sin(0.4))));
    Press(r0);
    DragTo(r1);
    Release(r1);
    ASSERT_FALSE(w.view->m_bRebuildLinesOnUp);
    const double a0 = std::atan2(-(r0.y() - cy), r0.x() - cx), a1 = std::atan2(-(r1.y() - cy), r1.x() - cx);
    const Eigen::AngleAxisd turn(a1 - a0, Eigen::Vector3d(0, 0, 1));
    auto turned = [&](const Pnt3& q) {
        const Eigen::Vector3d v = turn * Eigen::Vector3d(q.x - c.x, q.y - c.y, q.z - c.z);
        return c + Pnt3(v.x(), v.y(), v.z());
    };

    // Every line of the part is new, as many as before.
    ASSERT_EQ(Net().GetCLineSize(), lines0.size());
    for (const C3DLine& l : Net().clines) EXPECT_FALSE(oldIds.count(l.id)) << "line " << l.id << " kept its id";
    // The straight line between its old ends turned.
    const C3DLine* straight = nullptr;
    for (const C3DLine& l : Net().clines)
        if (!Model()->Get3DSplineArray()[0].IsClineInSplArray(l.id)) straight = &l;
    ASSERT_NE(straight, nullptr);
    for (int k = 0; k < 2; ++k)
        EXPECT_LT((straight->Getcpt(k) - turned(lines0[0].Getcpt(k))).GetLength(), 1e-6 * 300) << k;
    // The spline: new id, closed, its control points the old ones turned, its lines a closed chain.
    ASSERT_EQ(Model()->Get3DSplineArray().size(), 1u);
    const qorb::C3DSpline& spline1 = Model()->Get3DSplineArray()[0];
    EXPECT_NE(spline1.GetID(), spline0.GetID());
    EXPECT_EQ(spline1.GetLayerIndex(), spline0.GetLayerIndex());
    EXPECT_EQ(spline1.GetMode(), 4u) << "the remade spline is closed";
    ASSERT_EQ(spline1.GetCtrlPtCount(), spline0.GetCtrlPtCount());
    for (int k = 0; k < spline0.GetCtrlPtCount(); ++k)
        EXPECT_LT((spline1.GetCtrlPt(k) - turned(spline0.GetCtrlPt(k))).GetLength(), 1e-6 * 300) << k;
    ASSERT_GT(spline1.GetCLineSize(), 1);
    const C3DLine* first = Net().GetCLineById(spline1.GetCLineId(0));
    const C3DLine* last = Net().GetCLineById(spline1.GetCLineId(spline1.GetCLineSize() - 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_LT((first->Getcpt(0) - last->Getcpt(1)).GetLength(), 1e-9 * 300) << "the chain closes";

    // One undo: the vertices bitwise, the lines and the spline with their ids.
    w.view->UnDo();
    ExpectBitwise(vertices0, Vertices());
    ASSERT_EQ(Net().GetCLineSize(), lines0.size());
    for (unsigned i = 0; i < lines0.size(); ++i) EXPECT_EQ(Net().GetCLine(i).id, lines0[i].id);
    ASSERT_EQ(Model()->Get3DSplineArray().size(), 1u);
    EXPECT_EQ(Model()->Get3DSplineArray()[0].GetID(), spline0.GetID());
    EXPECT_EQ(Model()->Get3DSplineArray()[0].GetMode(), 4u);
}

// A line too short to be made again once its part shrinks (the engine refuses ends less than 0.001
// apart on one face): the rebuild is taken back, so every line, spline and notch of the part stays
// with its id, following the surface; undo and redo give the two states back bitwise.
TEST_F(ModelTransform, ALineThatCannotBeRemadeKeepsThePartsLines) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    ASSERT_TRUE(Load());
    int A = -1;
    std::vector<CPoint> on;
    for (int part = 0; part < 3 && A < 0; ++part) {
        on = PointsOnPart(part);
        if (on.size() >= 40) A = part;
    }
    ASSERT_GE(A, 0);
    ASSERT_NO_FATAL_FAILURE(Straight(on));
    ASSERT_NO_FATAL_FAILURE(Spline(on));
    // Last in the network, so that the lines before it have been made again when it is refused.
    {
        Pnt3 p0;
        const int f = Surface(on[on.size() / 3], p0);
        ASSERT_GE(f, 0);
        const qorb::CToyMesh& m = Model()->Get3DMesh();
        const Pnt3 mid = (m.GetV(m.GetF(f).p(0)).Co3d() + m.GetV(m.GetF(f).p(1)).Co3d() + m.GetV(m.GetF(f).p(2)).Co3d()) / 3.0;
        ASSERT_GT((mid - p0).GetLength(), 0.01);
        Pnt3 p1 = p0 + (mid - p0) / (mid - p0).GetLength() * 1.02e-3;
        int f1 = f;
        ASSERT_TRUE(E().CreateStraightCLine(f, p0, f1, p1, p1, 0, w.doc.GetCurLayerId(), false, Pnt3()));
    }
    ASSERT_GE(Model()->GetUnwrappedMeshSize(), 1);
    NotchOn(Net().GetCLine(0).id, 1);
    const std::string notches0 = Notches();
    const qorb::cvector<C3DLine> lines0 = Net().clines;
    const qorb::cvector<qorb::C3DSpline> splines0 = Model()->Get3DSplineArray();
    const std::vector<Pnt3> vertices0 = Vertices();
    for (const C3DLine& l : lines0) ASSERT_EQ(PartOf(l), A);

    // Dragging left shrinks the part by about a tenth.
    const QPoint p(on[on.size() / 2].x, on[on.size() / 2].y);
    w.view->OnModelScale();
    Press(p);
    Release(p);
    ASSERT_TRUE(w.view->m_bTransformTarget);
    Press(p);
    DragTo(p - QPoint(20, 0));
    DragTo(p - QPoint(40, 0));
    Release(p - QPoint(40, 0));
    ASSERT_NE(std::memcmp(Vertices().data(), vertices0.data(), vertices0.size() * sizeof(Pnt3)), 0);
    const C3DLine& tiny = Net().GetCLine(Net().GetCLineSize() - 1);
    ASSERT_LT((tiny.Getcpt(1) - tiny.Getcpt(0)).GetLength(), 1e-3) << "the short line did not shrink";

    // Every line and spline is still there with its id; the lines moved with the surface.
    ASSERT_EQ(Net().GetCLineSize(), lines0.size());
    for (unsigned i = 0; i < lines0.size(); ++i) {
        EXPECT_EQ(Net().GetCLine(i).id, lines0[i].id);
        EXPECT_GT((Net().GetCLine(i).Getcpt(0) - lines0[i].Getcpt(0)).GetLength(), 0) << "line " << i << " did not follow";
    }
    ASSERT_EQ(Model()->Get3DSplineArray().size(), splines0.size());
    for (unsigned k = 0; k < splines0.size(); ++k)
        EXPECT_EQ(Model()->Get3DSplineArray()[k].GetID(), splines0[k].GetID());
    EXPECT_EQ(Notches(), notches0);
    // Nothing of the rebuild waits in the backup for a later step.
    EXPECT_TRUE(w.doc.State().m_Pending.notchPieces.empty());
    const qorb::cvector<C3DLine> lines1 = Net().clines;
    const std::vector<Pnt3> vertices1 = Vertices();

    auto expectLines = [&](const qorb::cvector<C3DLine>& want) {
        ASSERT_EQ(Net().GetCLineSize(), want.size());
        for (unsigned i = 0; i < want.size(); ++i) {
            EXPECT_EQ(Net().GetCLine(i).id, want[i].id);
            EXPECT_TRUE(SamePoints(Net().GetCLine(i).ipts, want[i].ipts)) << "line " << i;
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(std::memcmp(&Net().GetCLine(i).cpt[k], &want[i].cpt[k], sizeof(Pnt3)), 0) << "line " << i;
        }
    };
    w.view->UnDo();
    ExpectBitwise(vertices0, Vertices());
    expectLines(lines0);
    EXPECT_EQ(Notches(), notches0);
    w.view->ReDo();
    ExpectBitwise(vertices1, Vertices());
    expectLines(lines1);
    EXPECT_EQ(Notches(), notches0);
}

// The colour of the frame at a window point, as 0..255 components.
struct Px {
    int r, g, b;
};
Px At(const std::vector<std::uint8_t>& px, int W, int x, int y) {
    const size_t i = (size_t(y) * size_t(W) + size_t(x)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
}
// How many pixels within d of (x, y) are of the colour.
int CountNear(const std::vector<std::uint8_t>& px, int W, int H, int x, int y, int d, bool (*is)(Px)) {
    int n = 0;
    for (int j = std::max(0, y - d); j <= std::min(H - 1, y + d); ++j)
        for (int i = std::max(0, x - d); i <= std::min(W - 1, x + d); ++i) n += is(At(px, W, i, j)) ? 1 : 0;
    return n;
}
bool Red(Px p) { return p.r > 150 && p.g < 60 && p.b < 60; }
bool Green(Px p) { return p.g > 150 && p.r < 60 && p.b < 60; }
bool Blue(Px p) { return p.b > 150 && p.r < 60 && p.g < 60; }
bool Magenta(Px p) { return p.r > 150 && p.b > 150 && p.g < 60; }
bool Cyan(Px p) { return p.g > 150 && p.b > 150 && p.r < 60; }
bool Black(Px p) { return p.r < 30 && p.g < 30 && p.b < 30; }

TEST_F(ModelTransform, GizmosShowTheirAxesRingsAndTheHoveredHandle) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    ASSERT_TRUE(Load());
    const std::vector<CPoint> at = PointPerPart();
    int part = 0;
    while (part < 3 && at[size_t(part)].x < 0) ++part;
    ASSERT_LT(part, 3);
    const QPoint p(at[size_t(part)].x, at[size_t(part)].y);
    const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
    // Without a part nothing is drawn: the frame is the idle one.
    const std::vector<std::uint8_t> idle = viewtest::RenderAndRead(*w.view);
    w.view->OnModelMove();
    EXPECT_EQ(viewtest::RenderAndRead(*w.view), idle);
    Press(p);
    Release(p);
    ASSERT_TRUE(w.view->m_bTransformTarget);
    double cx = 0, cy = 0;
    ScreenOf(w.view->m_TransformCenter, cx, cy);
    const int gx = int(std::lround(cx)), gy = int(std::lround(cy));
    const double s = Scale(), u = w.view->GetViewSize() / 700 / s;  // the gizmo unit in pixels
    // Away from the gizmo: every axis in its colour, the ring magenta.
    Hover(QPoint(2, 2));
    ASSERT_EQ(w.view->m_nGizmoHandle, -1);
    std::vector<std::uint8_t> px = viewtest::RenderAndRead(*w.view, "move_gizmo");
    const int axisPx = int(100 * u);  // half way along the 200u axis
    EXPECT_GT(CountNear(px, W, H, gx + axisPx, gy, 2, Red), 0);
    EXPECT_GT(CountNear(px, W, H, gx, gy - axisPx, 2, Green), 0);
    EXPECT_GT(CountNear(px, W, H, gx, gy - int(20 * u), 2, Magenta), 0);
    // The x axis hovered: drawn alone in black with the ring black; the y axis is gone.
    Hover(QPoint(gx + axisPx, gy));
    ASSERT_EQ(w.view->m_nGizmoHandle, 0);
    px = viewtest::RenderAndRead(*w.view, "move_gizmo_x");
    EXPECT_GT(CountNear(px, W, H, gx + axisPx, gy, 2, Black), 0);
    EXPECT_EQ(CountNear(px, W, H, gx + axisPx, gy, 2, Red), 0);
    EXPECT_EQ(CountNear(px, W, H, gx, gy - axisPx, 2, Green), 0);
    EXPECT_EQ(CountNear(px, W, H, gx, gy - int(20 * u), 2, Magenta), 0);
    w.Click(Qt::RightButton, p);
    EXPECT_EQ(viewtest::RenderAndRead(*w.view), idle);

    // Scale: balls at the axis ends, the ring at 40u; a hovered axis alone in black with a black ring,
    // the hovered centre turns every axis black.
    w.view->OnModelScale();
    Press(p);
    Release(p);
    Hover(QPoint(2, 2));
    ASSERT_EQ(w.view->m_nGizmoHandle, -1);
    px = viewtest::RenderAndRead(*w.view, "scale_gizmo");
    const int endPx = int(200 * u);
    EXPECT_GT(CountNear(px, W, H, gx + axisPx, gy, 2, Red), 0);
    EXPECT_GT(CountNear(px, W, H, gx + endPx, gy, 3, Red), 4);
    EXPECT_GT(CountNear(px, W, H, gx, gy - endPx, 3, Green), 4);
    EXPECT_GT(CountNear(px, W, H, gx, gy - int(40 * u), 2, Magenta), 0);
    Hover(QPoint(gx, gy - axisPx));
    ASSERT_EQ(w.view->m_nGizmoHandle, 1);
    px = viewtest::RenderAndRead(*w.view, "scale_gizmo_y");
    EXPECT_GT(CountNear(px, W, H, gx, gy - axisPx, 2, Black), 0);
    EXPECT_GT(CountNear(px, W, H, gx, gy - endPx, 3, Black), 4);
    EXPECT_EQ(CountNear(px, W, H, gx + endPx, gy, 3, Red), 0);
    EXPECT_EQ(CountNear(px, W, H, gx, gy - int(40 * u), 2, Magenta), 0);
    EXPECT_GT(CountNear(px, W, H, gx - int(40 * u), gy, 2, Black), 0);
    Hover(QPoint(gx - 8, gy + 8));
    ASSERT_EQ(w.view->m_nGizmoHandle, 3);
    px = viewtest::RenderAndRead(*w.view, "scale_gizmo_centre");
    EXPECT_GT(CountNear(px, W, H, gx + endPx, gy, 3, Black), 4);
    EXPECT_GT(CountNear(px, W, H, gx, gy - endPx, 3, Black), 4);
    EXPECT_EQ(CountNear(px, W, H, gx + endPx, gy, 3, Red), 0);
    EXPECT_EQ(CountNear(px, W, H, gx, gy - endPx, 3, Green), 0);
    w.Click(Qt::RightButton, p);
    EXPECT_EQ(viewtest::RenderAndRead(*w.view), idle);

    // Rotate: the black outline ring always, the cyan screen ring at 1.2 times its radius.
    w.view->OnModelRotate();
    Press(p);
    Release(p);
    Hover(QPoint(2, 2));
    px = viewtest::RenderAndRead(*w.view, "rotate_gizmo");
    const int R = int(150 * u), R2 = int(180 * u);
    EXPECT_GT(CountNear(px, W, H, gx + int(R * 0.7071), gy - int(R * 0.7071), 2, Black), 0);
    EXPECT_GT(CountNear(px, W, H, gx - R2, gy, 2, Cyan), 0);
    // The view looks exactly along z, and the z half ring is still drawn (its start direction shifted).
    EXPECT_GT(CountNear(px, W, H, gx + R, gy, 2, Blue), 0);
    // The screen ring hovered turns black; the outline stays.
    Hover(QPoint(gx + R2, gy));
    ASSERT_EQ(w.view->m_nGizmoHandle, 3);
    px = viewtest::RenderAndRead(*w.view, "rotate_gizmo_ring");
    EXPECT_GT(CountNear(px, W, H, gx - R2, gy, 2, Black), 0);
    EXPECT_EQ(CountNear(px, W, H, gx - R2, gy, 2, Cyan), 0);
    EXPECT_GT(CountNear(px, W, H, gx + int(R * 0.7071), gy - int(R * 0.7071), 2, Black), 0);
    // Merely hovered, the drag point is the centre and the drag line has no length; dragging along
    // the screen ring draws it magenta from the centre to the ring point under the drag.
    const double a = 0.5;
    const int mx = gx + int(0.5 * R * std::cos(a)), my = gy - int(0.5 * R * std::sin(a));
    EXPECT_EQ(CountNear(px, W, H, mx, my, 2, Magenta), 0);
    const QPoint r1(int(std::lround(cx + R2 * std::cos(a))), int(std::lround(cy - R2 * std::sin(a))));
    Press(QPoint(gx + R2, gy));
    DragTo(r1);
    px = viewtest::RenderAndRead(*w.view, "rotate_gizmo_drag");
    EXPECT_GT(CountNear(px, W, H, mx, my, 2, Magenta), 0);
    EXPECT_GT(CountNear(px, W, H, gx + int(0.8 * R * std::cos(a)), gy - int(0.8 * R * std::sin(a)), 2, Magenta), 0);
    EXPECT_EQ(CountNear(px, W, H, gx + int(0.5 * R), gy + int(0.5 * R), 2, Magenta), 0) << "only along the drag";
    Release(r1);
    w.view->UnDo();
    w.Click(Qt::RightButton, p);

    // The move gizmo seen from above the x axis, so that z shows: the hovered z axis is black and
    // the ring keeps its magenta, as it does for no handle.
    w.view->OnModelMove();
    Press(p);
    Release(p);
    ASSERT_TRUE(w.view->m_bTransformTarget);
    w.view->GetGL().BeginScene();
    w.view->GetNavigationNode().Rotate(&w.view->GetNavigationNode(), Pnt3(1, 0, 0), 0.6);
    w.view->GetGL().EndScene();
    w.view->SetViewDir();
    ASSERT_LT(std::fabs(w.view->GetViewDirection().z), 0.9);
    const double gu = w.view->GetViewSize() / 700;  // the gizmo unit in model units
    double zx = 0, zy = 0;
    ScreenOf(w.view->m_TransformCenter, cx, cy);
    ScreenOf(w.view->m_TransformCenter + Pnt3(0, 0, 200 * gu), zx, zy);
    const double zl = std::hypot(zx - cx, zy - cy);
    ASSERT_GT(zl, 40);
    Hover(QPoint(int(std::lround((cx + zx) / 2)), int(std::lround((cy + zy) / 2))));
    ASSERT_EQ(w.view->m_nGizmoHandle, 2);
    px = viewtest::RenderAndRead(*w.view, "move_gizmo_z");
    EXPECT_GT(CountNear(px, W, H, int(std::lround((cx + zx) / 2)), int(std::lround((cy + zy) / 2)), 2, Black), 0);
    // A ring point across from the z axis.
    const double rx = cx - (zy - cy) / zl * 20 * u, ry = cy + (zx - cx) / zl * 20 * u;
    EXPECT_GT(CountNear(px, W, H, int(std::lround(rx)), int(std::lround(ry)), 2, Magenta), 0);
}

}  // namespace

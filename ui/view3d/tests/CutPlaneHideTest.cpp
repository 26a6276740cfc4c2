// Hiding part of CGAL's demo bear by a cutting plane, driven by real Qt clicks: the section against
// CGAL's Polygon_mesh_slicer, the hidden side against CGAL's connected_components with the faces on
// the cut as the border, the dashed section and the hidden faces by pixels, undo and "Show all".
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/ZModel.h"
#include "testsupport/TestHome.h"
#include "ui/doc/UndoHistory.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/edit3d/tests/SlicePolyline.h"
#include "ui/view3d/tests/FrameCapture.h"
#include "ui/view3d/tests/ViewWindow.h"

using corvane::testing::DemoKernel;
using corvane::testing::DemoMesh;
using qorb::Pnt3;

namespace {

constexpr double kSize = 300;  // box diagonal of the bear

std::vector<unsigned char> Shown(const qorb::ZBaseMesh& m) {
    std::vector<unsigned char> s(size_t(m.GetFSize()));
    for (int f = 0; f < m.GetFSize(); ++f) s[size_t(f)] = m.GetF(f).GetVisible() ? 1 : 0;
    return s;
}

// The window point of p in the view.
bool WindowOf(CModelView& view, const Pnt3& p, CPoint& out) {
    CScreenProjection proj;
    double x = 0, y = 0, depth = 0;
    if (!proj.Capture(&view) || !proj.Project(p, x, y, depth)) return false;
    out = CPoint(int(std::lround(x)), int(std::lround(y)));
    return true;
}

// Dark pixels (all channels below 40) of the frame's row y (rows from the top) between columns x0 and x1.
int DarkInRow(const std::vector<std::uint8_t>& px, int width, int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) {
        const std::uint8_t* p = &px[size_t(4 * (y * width + x))];
        if (p[0] < 40 && p[1] < 40 && p[2] < 40) ++n;
    }
    return n;
}

class CutPlaneHide : public ::testing::Test {
protected:
    void SetUp() override {
        if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
        qorb::CToyMesh mesh;
        ASSERT_TRUE(ReadCgalDemoToyMesh(home.path(), MeshName(), kSize, sm, mesh));
        auto model = std::make_unique<qorb::ZModel>();
        model->SetZModelMesh(mesh);
        model->AddLayer();
        w.OpenFromFront(std::move(model));
        V().SetShadedRenderMode();
        ASSERT_EQ(int(sm.number_of_faces()), Mesh().GetFSize());
        ASSERT_TRUE(WindowOf(V(), Pnt3(0, 0, 0), centre));
        V().Render();
    }
    virtual const char* MeshName() const { return "bear.off"; }
    CModelView& V() { return *w.view; }
    qorb::ZModel& Model() { return *V().GetModel(); }
    qorb::CToyMesh& Mesh() { return Model().Get3DMesh(); }
    QPoint Q(CPoint p) const { return QPoint(p.x, p.y); }
    void ClickAt(CPoint p) {
        w.Mouse(QEvent::MouseMove, Qt::NoButton, Q(p));
        w.Click(Qt::LeftButton, Q(p));
    }
    // The plane tool on, two clicks across the window's centre row (a plane through the view
    // direction and the screen's horizontal); true when the tool reached the side click.
    bool SetPlane(int dy, int halfSpan = 25) {
        if (V().m_nToolMode != TOOL_CUT_PLANE) V().OnHidePart();
        ClickAt(CPoint(centre.x - halfSpan, centre.y + dy));
        ClickAt(CPoint(centre.x + halfSpan, centre.y + dy));
        return V().m_nToolMode == TOOL_CUT_SIDE;
    }
    // The plane the model was cut with: through the first point, containing the view direction and
    // the farthest-apart section points.
    DemoKernel::Plane_3 CutPlane() {
        const auto& P = Model().m_PlaneCutPoints;
        Pnt3 far = P[0];
        for (const Pnt3& p : P)
            if ((p - P[0]).GetLength() > (far - P[0]).GetLength()) far = p;
        const Pnt3 n = V().GetViewDirection().Cross(far - P[0]).Normalize();
        const Pnt3& a = V().m_ptSegStart;
        return DemoKernel::Plane_3(n.x, n.y, n.z, -n.dotmultiple(a));
    }
    // The faces CGAL puts in the component of face seed when every edge of a face with two or more
    // vertices on crossed edges of the plane is a border.
    std::vector<unsigned char> CgalSide(const DemoKernel::Plane_3& pl, int seed) {
        using V_ = DemoMesh::Vertex_index;
        std::vector<unsigned char> onCut(sm.number_of_vertices(), 0);
        for (auto e : sm.edges()) {
            const V_ a = sm.vertex(e, 0), b = sm.vertex(e, 1);
            const auto sa = pl.oriented_side(sm.point(a)), sb = pl.oriented_side(sm.point(b));
            if (sa != sb) onCut[a.idx()] = onCut[b.idx()] = 1;
        }
        std::vector<bool> border(sm.number_of_faces(), false);
        for (auto f : sm.faces()) {
            int n = 0;
            for (auto v : sm.vertices_around_face(sm.halfedge(f))) n += onCut[v.idx()];
            border[f.idx()] = n >= 2;
        }
        auto ecm = sm.add_property_map<DemoMesh::Edge_index, bool>("e:cut", false).first;
        for (auto e : sm.edges())
            for (int k = 0; k < 2; ++k)
                if (auto f = sm.face(sm.halfedge(e, k)); f != DemoMesh::null_face() && border[f.idx()]) ecm[e] = true;
        auto fcc = sm.add_property_map<DemoMesh::Face_index, std::size_t>("f:cc", 0).first;
        CGAL::Polygon_mesh_processing::connected_components(sm, fcc,
                                                            CGAL::parameters::edge_is_constrained_map(ecm));
        std::vector<unsigned char> hidden(sm.number_of_faces(), 0);
        const std::size_t c = fcc[DemoMesh::Face_index(seed)];
        for (auto f : sm.faces()) hidden[f.idx()] = fcc[f] == c && !border[f.idx()];
        sm.remove_property_map(ecm);
        sm.remove_property_map(fcc);
        return hidden;
    }

    corvane::testing::ScopedHome home;
    viewtest::ViewWindow w{false};
    DemoMesh sm;
    CPoint centre{0, 0};
};

// CGAL's figure eight (two holes, genus 2), lying along z.
class CutPlaneHideEight : public CutPlaneHide {
protected:
    const char* MeshName() const override { return "eight.off"; }
};

}  // namespace

// Seen from above, a plane across one bar near an end of the eight cuts the surface along one loop
// that does not separate it: the side click hides all of the surface but the faces on the cut.
TEST_F(CutPlaneHideEight, ACutThatDoesNotSeparateTheSurfaceHidesAllOfIt) {
    V().GetGL().BeginScene();
    V().GetNavigationNode().Rotate(&V().GetNavigationNode(), Pnt3(1, 0, 0), M_PI / 2);
    V().GetGL().EndScene();
    V().SetViewDir();
    ASSERT_GT(std::fabs(V().GetViewDirection().y), 0.999);
    V().ZoomToModel();
    V().Render();
    ASSERT_TRUE(WindowOf(V(), Pnt3(0, 0, 0), centre));
    // The first row from the top whose plane leaves one surface apart from its cut faces.
    const qorb::CToyMesh& m = Mesh();
    std::vector<unsigned char> side;
    int nonBorder = 0, row = 0;
    for (int dy = -200; dy < 0 && nonBorder == 0; dy += 4) {
        if (!SetPlane(dy, 20)) {
            if (V().m_nToolMode == TOOL_CUT_PLANE && V().m_nClickCount > 0) w.Click(Qt::RightButton, Q(centre));
            continue;
        }
        const DemoKernel::Plane_3 plane = CutPlane();
        int seed = -1;
        std::vector<unsigned char> border(size_t(m.GetFSize()), 0), onCut(size_t(m.GetVSize()), 0);
        for (int e : Model().m_PlaneCutEdges) onCut[size_t(m.GetE(e).GetIndex(0))] = onCut[size_t(m.GetE(e).GetIndex(1))] = 1;
        int free = 0;
        for (int f = 0; f < m.GetFSize(); ++f) {
            const qorb::ZFace& F = m.GetF(f);
            border[size_t(f)] = onCut[size_t(F.GetIndex(0))] + onCut[size_t(F.GetIndex(1))] + onCut[size_t(F.GetIndex(2))] >= 2;
            if (!border[size_t(f)]) ++free, seed = f;
        }
        if (!Model().m_PlaneCutEdges.empty() && seed >= 0) {
            side = CgalSide(plane, seed);
            int n = 0;
            for (unsigned char h : side) n += h;
            if (n == free) nonBorder = free;
        }
        if (nonBorder == 0) w.Click(Qt::RightButton, Q(centre));  // the tool ends; the next row starts it anew
        else row = centre.y + dy;
    }
    ASSERT_GT(nonBorder, 0) << "no plane across one bar alone";
    ASSERT_EQ(V().m_nToolMode, TOOL_CUT_SIDE);
    // The side click on a face away from the cut.
    CPoint at;
    bool found = false;
    for (int f = 0; f < m.GetFSize() && !found; ++f) {
        if (!side[size_t(f)]) continue;
        const qorb::ZFace& F = m.GetF(f);
        const Pnt3 c = (m.GetV(F.GetIndex(0)).Co3d() + m.GetV(F.GetIndex(1)).Co3d() + m.GetV(F.GetIndex(2)).Co3d()) / 3;
        found = WindowOf(V(), c, at) && V().GetEditEngine().PickModelFace(at, true, 0.001) == f &&
                std::abs(at.y - row) > 30;
    }
    ASSERT_TRUE(found);
    ClickAt(at);
    viewtest::RenderAndRead(V(), "eight_cut_hidden");
    const std::vector<unsigned char> shown = Shown(m);
    int wrong = 0, hidden = 0;
    for (size_t f = 0; f < shown.size(); ++f) {
        wrong += (shown[f] == 0) != (side[f] == 1);
        hidden += shown[f] == 0;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(hidden, nonBorder) << "every face but those on the cut";
    V().UnDo();
    for (unsigned char s : Shown(m)) ASSERT_EQ(s, 1);
}

TEST_F(CutPlaneHide, BearSideIsCgalsComponentSectionIsTheSlicersAndUndoRestores) {
    V().OnHidePart();
    EXPECT_EQ(V().m_nToolMode, TOOL_CUT_PLANE);
    EXPECT_EQ(w.Prompt(), CString("左击物体的表面设置切割面的第一个点，或者右击结束操作。"));
    ClickAt(CPoint(centre.x - 25, centre.y - 40));
    EXPECT_EQ(V().m_nClickCount, 1);
    EXPECT_EQ(w.Prompt(), CString("左击物体的表面设置切割面的第二个点，或者右击取消操作。"));
    const std::vector<std::uint8_t> before = viewtest::RenderAndRead(V());
    ClickAt(CPoint(centre.x + 25, centre.y - 40));
    ASSERT_EQ(V().m_nToolMode, TOOL_CUT_SIDE);
    EXPECT_EQ(w.Prompt(), CString("准备"));

    // The section lies on one of the slicer's polylines and is as long as it.
    const auto& P = Model().m_PlaneCutPoints;
    ASSERT_GT(P.size(), 10u);
    const DemoKernel::Plane_3 plane = CutPlane();
    std::vector<corvane::testing::slice::Polyline> loops;
    CGAL::Polygon_mesh_slicer<DemoMesh, DemoKernel> slicer(sm);
    slicer(plane, std::back_inserter(loops));
    ASSERT_FALSE(loops.empty());
    size_t best = 0;
    double d = 1e300;
    for (size_t k = 0; k < loops.size(); ++k)
        if (const double e = corvane::testing::slice::OnPolyline(loops[k], P[P.size() / 2]); e < d) d = e, best = k;
    double ours = 0;
    for (unsigned i = 0; i < P.size(); ++i) {
        EXPECT_LT(corvane::testing::slice::OnPolyline(loops[best], P[i]), 1e-9 * kSize) << i;
        if (i + 1 < P.size()) ours += (P[i + 1] - P[i]).GetLength();
    }
    const double theirs = corvane::testing::slice::Length(loops[best]);
    EXPECT_NEAR(ours + (P[P.size() - 1] - P[0]).GetLength(), theirs, 1e-6 * theirs);

    // The black dashed section crosses the clicked row (right of the ruler): dark runs with gaps,
    // none before the cut.
    const int W = V().GetGL().Width();
    const std::vector<std::uint8_t> cut = viewtest::RenderAndRead(V(), "cut-plane-section");
    int dark = 0, darkBefore = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        dark = std::max(dark, DarkInRow(cut, W, centre.y - 40 + dy, 40, W - 1));
        darkBefore = std::max(darkBefore, DarkInRow(before, W, centre.y - 40 + dy, 40, W - 1));
    }
    EXPECT_GT(dark, 20);
    EXPECT_LT(dark, W / 2);  // stippled, not solid
    EXPECT_LT(darkBefore, 3);

    // The side click above the cut hides CGAL's component of the clicked face.
    const CPoint head(centre.x, centre.y - 90);
    const int seed = V().GetEditEngine().PickModelFace(head, true, 0.001);
    ASSERT_GE(seed, 0);
    const std::vector<unsigned char> all = Shown(Mesh());
    const int steps = V().GetEditEngine().m_undo.GetUndoDepth();
    ClickAt(head);
    const std::vector<unsigned char> expectHidden = CgalSide(plane, seed);
    const std::vector<unsigned char> after = Shown(Mesh());
    int hidden = 0, mismatched = 0;
    for (size_t f = 0; f < after.size(); ++f) {
        hidden += after[f] == 0;
        mismatched += (after[f] == 0) != (expectHidden[f] != 0);
    }
    EXPECT_GT(hidden, 100);
    EXPECT_LT(hidden, int(after.size()) / 2 + int(after.size()) / 3);
    EXPECT_EQ(mismatched, 0);
    EXPECT_TRUE(Model().m_PlaneCutPoints.empty());
    EXPECT_EQ(V().m_nToolMode, TOOL_CUT_PLANE);
    EXPECT_TRUE(V().m_bFirstPoint);
    EXPECT_EQ(V().GetEditEngine().m_undo.GetUndoDepth(), steps + 1);
    EXPECT_TRUE(w.doc.State().m_Pending.faceFlags.empty());

    // In the wire mode the head's pixel is dark with the head shown and the background once hidden.
    V().SetWireRenderMode();
    const std::vector<std::uint8_t> gone = viewtest::RenderAndRead(V(), "cut-plane-hidden");
    const int headY = head.y;
    EXPECT_EQ(DarkInRow(gone, W, headY, head.x - 3, head.x + 3), 0);
    // Undo gives back every face, redo hides the same ones; "Show all" shows them without a step.
    V().UnDo();
    EXPECT_EQ(Shown(Mesh()), all);
    V().ReDo();
    EXPECT_EQ(Shown(Mesh()), after);
    V().OnShowAll();
    EXPECT_EQ(Shown(Mesh()), all);
    const std::vector<std::uint8_t> back = viewtest::RenderAndRead(V(), "cut-plane-show-all");
    EXPECT_GT(DarkInRow(back, W, headY, head.x - 3, head.x + 3), 0);
}

TEST_F(CutPlaneHide, ClicksOffTheModelRightClicksAndAFaceOnTheCut) {
    // A first click on the background places nothing.
    V().OnHidePart();
    ClickAt(CPoint(3, 3));
    EXPECT_EQ(V().m_nClickCount, 0);
    EXPECT_EQ(V().m_nToolMode, TOOL_CUT_PLANE);
    // A right click with one point drops it; one more ends the tool.
    ClickAt(CPoint(centre.x, centre.y));
    ASSERT_EQ(V().m_nClickCount, 1);
    w.Click(Qt::RightButton, Q(centre));
    EXPECT_EQ(V().m_nClickCount, 0);
    EXPECT_EQ(V().m_nToolMode, TOOL_CUT_PLANE);
    w.Click(Qt::RightButton, Q(centre));
    EXPECT_EQ(V().m_nToolMode, TOOL_NONE);
    // The command in the plane mode leaves it.
    V().OnHidePart();
    V().OnHidePart();
    EXPECT_EQ(V().m_nToolMode, TOOL_NONE);

    // A second click on the background still gives the plane through the first point.
    V().OnHidePart();
    ClickAt(CPoint(centre.x, centre.y - 40));
    ClickAt(CPoint(3, centre.y - 40));
    ASSERT_EQ(V().m_nToolMode, TOOL_CUT_SIDE);
    ASSERT_FALSE(Model().m_PlaneCutPoints.empty());

    // A click on a face with two vertices on the cut hides nothing and keeps the side mode.
    const qorb::CToyMesh& m = Mesh();
    std::vector<unsigned char> onCut(size_t(m.GetVSize()), 0);
    for (int e : Model().m_PlaneCutEdges) onCut[size_t(m.GetE(e).GetIndex(0))] = onCut[size_t(m.GetE(e).GetIndex(1))] = 1;
    CPoint onBorder;
    bool found = false;
    for (int f = 0; f < m.GetFSize() && !found; ++f) {
        const qorb::ZFace& F = m.GetF(f);
        if (onCut[size_t(F.GetIndex(0))] + onCut[size_t(F.GetIndex(1))] + onCut[size_t(F.GetIndex(2))] < 2) continue;
        const Pnt3 c = (m.GetV(F.GetIndex(0)).Co3d() + m.GetV(F.GetIndex(1)).Co3d() + m.GetV(F.GetIndex(2)).Co3d()) / 3;
        found = WindowOf(V(), c, onBorder) && V().GetEditEngine().PickModelFace(onBorder, true, 0.001) == f;
    }
    ASSERT_TRUE(found);
    const std::vector<unsigned char> all = Shown(m);
    const int steps = V().GetEditEngine().m_undo.GetUndoDepth();
    ClickAt(onBorder);
    EXPECT_EQ(Shown(m), all);
    EXPECT_EQ(V().m_nToolMode, TOOL_CUT_SIDE);
    EXPECT_EQ(V().GetEditEngine().m_undo.GetUndoDepth(), steps);
    // Right click in the side mode ends the tool.
    w.Click(Qt::RightButton, Q(centre));
    EXPECT_EQ(V().m_nToolMode, TOOL_NONE);
}

// Many hides keep no more history than the undo ring: each step holds its before and after flags
// and the document keeps nothing once the step took them; the oldest steps fall out of the ring.
TEST_F(CutPlaneHide, HideHistoryStaysWithinTheUndoRing) {
    ASSERT_TRUE(SetPlane(-40));
    const CPoint head(centre.x, centre.y - 90);
    const std::vector<unsigned char> all = Shown(Mesh());
    std::vector<unsigned char> hiddenOnce;
    for (int k = 0; k < CUndoHistory::kSteps + 5; ++k) {
        V().m_nToolMode = TOOL_CUT_SIDE;
        V().HideModelSide(head.x, head.y);
        ASSERT_NE(Shown(Mesh()), all) << k;
        if (k == 0) hiddenOnce = Shown(Mesh());
        EXPECT_LE(w.doc.State().m_Pending.faceFlags.size(), 1u);
        V().OnShowAll();
    }
    EXPECT_LE(V().GetEditEngine().m_undo.GetUndoDepth(), CUndoHistory::kSteps);
    // Redo after one undo of the last step hides the same faces as the first hide.
    V().UnDo();
    EXPECT_EQ(Shown(Mesh()), all);
    V().ReDo();
    EXPECT_EQ(Shown(Mesh()), hiddenOnce);
}
